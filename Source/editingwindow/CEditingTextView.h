#pragma once
// CEditingTextView: the text view an editing window makes for each of its
// documents. All of them lie in the window's text area (below the
// navigation bar, above the quick-find bar); only the current document's is
// visible, and only a visible one takes the keyboard focus. It is the
// application's text view (markers, definitions, the bars' item switches and
// pop-ups, the document commands); to the document it is the
// DocumentTextView that shows it.
//
// Life: made by CTolvarEditingWindow::NewTextView, owned by the window's
// view manager, deleted when its document leaves the window.

#include "documents/DocumentTextView.h"
#include "textview/CZendrelTextView.h"

class CTolvarEditingWindow;

class CEditingTextView : public CZendrelTextView, public DocumentTextView {
public:
    CEditingTextView(CTolvarEditingWindow* window, CTextDocument* document);

    void Layout() override;
    bool CanTakeFocus() override { return IsVisible(); }
    void VisibilityChanged() override;

    bool CanModifyText() override { return CTextView::CanModifyText(); }
    CTextStorage* GetTextStorage() override { return CTextView::GetTextStorage(); }
    OSErr CopySelectionRanges(CRangeList& out) override;
    void ApplyDocumentState(CFDictionaryRef state, const AERecord* locationSettings, CFArrayRef selectionRanges,
                            CFArrayRef foldRanges) override;
    CFDictionaryRef CopyDocumentState() override { return CTextView::CopyDocumentState(false, nullptr); }
    // Display lines as the view shows them, without their line break.
    bool GetDisplayLineRange(long line, long* start, long* end) override;
    long CountDisplayLines() override { return GetLineCount(); }

private:
    CTolvarEditingWindow* fEditingWindow;
};
