#pragma once
// SingleRangeDocumentTextView: the application's text view as the document
// layer sees it in windows whose document state is not the view's to keep
// (a browser's embedded editor, a reference window): its one selection
// range, its own modifiability and text storage, document state read from
// the view and none applied to it. Subclasses place the view (Layout).
//
// Life, ownership and failure as CZendrelTextView's.

#include "documents/DocumentTextView.h"
#include "foundation/CRangeList.h"
#include "textview/CZendrelTextView.h"

class SingleRangeDocumentTextView : public CZendrelTextView, public DocumentTextView {
public:
    using CZendrelTextView::CZendrelTextView;

    bool CanModifyText() override { return CTextView::CanModifyText(); }
    CTextStorage* GetTextStorage() override { return CTextView::GetTextStorage(); }
    OSErr CopySelectionRanges(CRangeList& out) override {
        SInt32 start = 0, end = 0;
        GetSelection(&start, &end);
        out.AddRange(start, end);
        return noErr;
    }
    void ApplyDocumentState(CFDictionaryRef, const AERecord*, CFArrayRef, CFArrayRef) override {}
    CFDictionaryRef CopyDocumentState() override { return CTextView::CopyDocumentState(false, nullptr); }
};
