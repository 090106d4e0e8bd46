/*
 * Keeps the three functions the application installs for the bars' items and finds the file path
 * of a view's document. The getters return references to the stored functions, which may be empty;
 * a caller must test them first, since calling an empty std::function throws.
 */
#include "editingwindow/StatusItemActions.h"

#include "documents/CTextDocument.h"
#include "foundation/ObjectRef.h"
#include "textview/CTextView.h"

#include <string>

namespace {

DocumentInfoPresenterAction gInfoPresenter;
DocumentFileAction gRevealer;
GoToLinePresenter gGoToLine;

}  // namespace

void SetDocumentInfoPresenter(DocumentInfoPresenterAction presenter) { gInfoPresenter = std::move(presenter); }
void SetDocumentFileRevealer(DocumentFileAction revealer) { gRevealer = std::move(revealer); }
void SetGoToLinePresenter(GoToLinePresenter presenter) { gGoToLine = std::move(presenter); }

const DocumentInfoPresenterAction& DocumentInfoPresenter() { return gInfoPresenter; }
const DocumentFileAction& DocumentFileRevealer() { return gRevealer; }
const GoToLinePresenter& GoToLinePanelPresenter() { return gGoToLine; }

std::string DocumentFilePath(CTextView* view) {
    CTextDocument* document = view ? view->GetDocument() : nullptr;
    OSErr err = noErr;
    // A missing view, document or URL ends in the same empty string, and Adopt releases the copied
    // URL on return.
    auto url = Adopt(document ? document->CopyFileURL(&err) : nullptr);
    if (!url)
        return std::string();
    auto path = Adopt(CFURLCopyFileSystemPath(url, kCFURLPOSIXPathStyle));
    return path ? CFStringGetUTF8(path) : std::string();
}
