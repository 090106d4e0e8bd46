/*
 * Fits a document's text view into its window's text area and answers the document's questions
 * about selection and display lines through the text view base classes. The window owns the
 * geometry: Layout reads the text area afresh, and a view that becomes visible is laid out before
 * its scroll bars are adjusted.
 */
#include "editingwindow/CEditingTextView.h"

#include "HIToolbox/HIView.h"
#include "documents/CTextDocument.h"
#include "editingwindow/CTolvarEditingWindow.h"
#include "foundation/Exception.h"
#include "foundation/CRangeList.h"

#include <memory>

CEditingTextView::CEditingTextView(CTolvarEditingWindow* window, CTextDocument* document)
    : CZendrelTextView(window, document->GetTextStorage(), document, true, true), fEditingWindow(window) {}

void CEditingTextView::Layout() {
    const Rect area = fEditingWindow->GetTextAreaBounds();
    if (!(area == GetFrame()))
        SetFrame(area);
    CZendrelTextView::Layout();
}

// A hidden view's scroll bars go with it; a shown one lays them out again.
void CEditingTextView::VisibilityChanged() {
    CZendrelTextView::VisibilityChanged();
    if (IsVisible()) {
        Layout();
        AdjustScrollBars(true);
        return;
    }
    for (SInt16 index = 0; index < kMaxPanes; ++index)
        if (ControlRef bar = GetPaneScrollBar(index))
            HIViewSetVisible(bar, false);
    if (ControlRef bar = GetHorizontalScrollBar())
        HIViewSetVisible(bar, false);
}

OSErr CEditingTextView::CopySelectionRanges(CRangeList& out) {
    OSErr err = noErr;
    // The base returns a list that this method must delete, which the unique_ptr does. Without a
    // list, out stays as it was and the base's error is returned.
    const std::unique_ptr<CRangeList> ranges(CTextView::CopySelectionRanges(&err));
    return ranges ? out.Assign(*ranges) : err;
}

void CEditingTextView::ApplyDocumentState(CFDictionaryRef state, const AERecord*, CFArrayRef selectionRanges,
                                          CFArrayRef foldRanges) {
    if (OSErr err = CTextView::ApplyDocumentState(state, selectionRanges, foldRanges))
        LogErrorAtLocation(CODE_LOCATION, err);
}

bool CEditingTextView::GetDisplayLineRange(long line, long* start, long* end) {
    const SInt32 count = GetLineCount();
    if (line < 0 || line >= count || !start || !end)
        return false;
    CTextStorage* storage = CTextView::GetTextStorage();
    *start = GetLineOffset(SInt32(line));
    long next = line + 1 < count ? GetLineOffset(SInt32(line + 1)) : storage->GetTextLength();
    // The test against start protects an empty last line: the character before it is the previous
    // line's break, and dropping it would put the end before the start.
    if (next > *start && storage->GetCharacter(SInt32(next - 1)) == u'\n')
        --next;
    *end = next;
    return true;
}
