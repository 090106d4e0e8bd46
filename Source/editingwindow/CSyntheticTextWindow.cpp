/*
 * Builds a window around a private text storage and a view on it, so that text operations can run
 * without a document. FinishCreate makes the storage first, then the view, and gives the view to
 * the view manager; Finalize deletes the view before the base finishes. The local view class joins
 * CTextView with the interface that GetFocusTextView returns.
 */
#include "editingwindow/CSyntheticTextWindow.h"

#include "foundation/Exception.h"
#include "textengine/CTextStorage.h"
#include "documents/DocumentTextView.h"
#include "foundation/CRangeList.h"
#include "textview/CTextView.h"

#include <memory>

namespace {

// The synthetic window's view, as the documents' scripting objects see it.
class CSyntheticTextView final : public CTextView, public DocumentTextView {
public:
    CSyntheticTextView(CWindow* window, CTextStorage* storage) : CTextView(window, storage, nullptr, true, false) {}
    bool CanModifyText() override { return CTextView::CanModifyText(); }
    CTextStorage* GetTextStorage() override { return CTextView::GetTextStorage(); }
    // The base returns a new list, which is owned here and copied into the caller's; without a
    // list, the base's error is returned.
    OSErr CopySelectionRanges(CRangeList& out) override {
        OSErr err = noErr;
        const std::unique_ptr<CRangeList> ranges(CTextView::CopySelectionRanges(&err));
        return ranges ? out.Assign(*ranges) : err;
    }
    void ApplyDocumentState(CFDictionaryRef, const AERecord*, CFArrayRef, CFArrayRef) override {}
    CFDictionaryRef CopyDocumentState() override { return nullptr; }
};

}  // namespace

CSyntheticTextWindow::CSyntheticTextWindow()
    : CWindow(CFSTR("BasicWindows"), CFSTR("BasicDocumentWindow"), false, CFSTR("")) {}

CSyntheticTextWindow::~CSyntheticTextWindow() { fStorage = SmartPtr<CTextStorage>(); }

SmartPtr<CWindow> CSyntheticTextWindow::Make() { return SmartPtr<CWindow>(new CSyntheticTextWindow); }

void CSyntheticTextWindow::FinishCreate() {
    CWindow::FinishCreate();
    fStorage = CTextStorage::Create(nullptr);
    // Raising here leaves fTextView null, so Finalize has no view to delete.
    if (!fStorage.Get())
        RaiseOSErr(CODE_LOCATION, memFullErr);
    fTextView = new CSyntheticTextView(this, fStorage.Get());
    fTextView->InitPEView();
    GetViewManager()->AddView(fTextView, nullptr, nullptr, false);
}

void CSyntheticTextWindow::Finalize() {
    if (fTextView) {
        GetViewManager()->DeleteView(fTextView);
        // Clearing the pointer keeps a later call from deleting the view twice.
        fTextView = nullptr;
    }
    CWindow::Finalize();
}

// The cast gives null before the view is made and after Finalize.
DocumentTextView* CSyntheticTextWindow::GetFocusTextView() { return dynamic_cast<CSyntheticTextView*>(fTextView); }
