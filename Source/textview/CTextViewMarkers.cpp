// CZendrelTextView: markers (named ranges the text storage keeps with the
// document) and Find & Mark, which marks every match of a grep pattern. The
// search itself belongs to the grep engine, reached through the document's
// 'Q*lt'/'F&Mk' event; the name prompt and the Find & Mark dialog are
// panels above this layer, installed as hooks.

#include "textview/CZendrelTextView.h"

#include "documents/CTextDocument.h"
#include "foundation/CPrefManager.h"
#include "foundation/ErrorAlerts.h"
#include "foundation/Exception.h"
#include "scripting/AEUtilities.h"
#include "scripting/CAEObjectSpecifier.h"
#include "scripting/CAERecord.h"

namespace {

constexpr SInt32 kMarkerWordMode = 1;  // the word at or around the selection

CZendrelTextView::MarkerPanels& Panels() {
    static CZendrelTextView::MarkerPanels panels;
    return panels;
}

}  // namespace

void CZendrelTextView::SetMarkerPanels(MarkerPanels panels) { Panels() = std::move(panels); }

void CZendrelTextView::SetMarker(bool fromSelection) {
    OSStatus status = noErr;
    try {
        SInt32 start = 0, end = 0;
        GetSelection(&start, &end);
        OSStatus wordErr = noErr;
        auto name = Adopt(GetTextStorage()->CopyWordText(kMarkerWordMode, start, end, nullptr, nullptr, &wordErr));
        if (!name)
            name = Adopt(CFStringCreateWithCharacters(nullptr, nullptr, 0));
        if (!name)
            RaiseOSErr(CODE_LOCATION, memFullErr);
        if (fromSelection && start != end) {
            status = GetTextStorage()->AddMarker(start, end, name.Get(), true);
            if (status == noErr)
                MarkDocumentDirty();
        } else if (Panels().askName) {
            status = Panels().askName(this, start, end, name.Get());
        } else {
            status = unimpErr;  // no name prompt in this program
        }
    } catch (const Exception& exception) {
        status = exception.GetError();
    }
    ShowErrorAlert(status);
}

void CZendrelTextView::ClearAllMarkers() {
    CTextStorage* storage = GetTextStorage();
    if (storage->CountMarkers() > 0 && storage->ClearMarkers() == noErr)
        MarkDocumentDirty();
}

OSStatus CZendrelTextView::FindAndMark(bool showDialog) {
    try {
        CPrefManager* prefs = CPrefManager::Shared();
        auto search = Adopt(prefs ? prefs->CopyString(CFSTR("FindAndMark_SearchFor"), nullptr) : nullptr);
        auto markWith = Adopt(prefs ? prefs->CopyString(CFSTR("FindAndMark_MarkWith"), nullptr) : nullptr);
        const bool saved = search && markWith && CFStringGetLength(search.Get()) > 0 &&
                           CFStringGetLength(markWith.Get()) > 0;
        if (showDialog || !saved) {
            const OSStatus status = Panels().findAndMark ? Panels().findAndMark(this) : OSStatus(unimpErr);
            if (status != noErr)
                RaiseOSErr(CODE_LOCATION, status);
            return noErr;
        }
        CTextDocument* document = GetDocument();
        CAEObjectSpecifier specifier;
        if (!document || !document->MakeSpecifier(specifier, 0, nullptr, nullptr))
            RaiseOSErr(CODE_LOCATION, errAENoSuchObject);
        CAETempRecord options;
        options.PutCFString(keyDirectObject, search.Get(), 0);
        options.PutCFString('Repl', markWith.Get(), 0);
        options.PutBoolean('ClMk', prefs->GetBoolean(CFSTR("FindAndMark_ClearOldMarkers")), 0);
        if (OSErr err = AESendToSelf('Q*lt', 'F&Mk', kAENoReply, nullptr, "'----':@, 'FMKo':@", specifier.Ptr(),
                                     options.Ptr()))
            RaiseOSErr(CODE_LOCATION, err);
    } catch (const Exception& exception) {
        exception.Log(false);
    }
    return noErr;
}

void CZendrelTextView::GoToMarker(SInt32 index) {
    SInt32 start = 0, end = 0;
    CFStringRef name = nullptr;
    if (GetTextStorage()->GetMarker(index, &start, &end, &name))
        SetSelection(start, end, -1, true, true);
}
