// The list engine while a drag passes over it: the drop row, the insertion
// line or the owner's feedback, the whole-list highlight, and autoscrolling
// at the top and bottom edges after 0.15 s.

#include "controls/BigListInternal.h"

#include "CoreFoundation/CFDate.h"
#include "HIToolbox/HIViewExtras.h"
#include "HIToolbox/MacWindows.h"

#include <algorithm>
#include <cmath>

namespace {

// Shared by all lists: the last autoscroll direction and when it was first seen.
SInt16 gAutoscrollDirection = 0;
// Holds the moment of the last change of direction, a change back to 0 included, so leaving the
// edge restarts the wait.
CFAbsoluteTime gAutoscrollSince = 0;

constexpr double kAutoscrollDelay = 0.15;

// Rounds outward to whole points, then leaves out the bars. Bounds from 5.2 to 300.6 across become
// 5 to 301, and a 15-point bar brings the right edge to 286.
Rect HighlightRect(const BigListRec* record) {
    Rect r(std::floor(record->bounds.top), std::floor(record->bounds.left), std::ceil(record->bounds.bottom),
           std::ceil(record->bounds.right));
    if (record->vScrollNeeded)
        r.right -= record->scrollBarWidth;
    if (record->hScrollBar)
        r.bottom -= record->scrollBarWidth;
    return r;
}

// Null and the no-feedback marker both count as not custom, but they differ in drawing: null gives
// the insertion line, the marker gives nothing.
bool CustomFeedback(const BigListRec* record) {
    return record->dropFeedbackProc && record->dropFeedbackProc != kBigListNoDropFeedback;
}

void ShowHighlight(BigListRec* record) {
    const CGRect rect = HighlightRect(record).ToCGRect();
    // The record owns one shape reference, so the old shape goes before the new one is stored.
    if (record->dropHiliteShape)
        CFRelease(record->dropHiliteShape);
    record->dropHiliteShape = HIShapeCreateWithRect(&rect);
    record->dropHiliteShown = true;
    BigListInvalidateBounds(record, true);
}

void RemoveHighlight(BigListRec* record) {
    if (record->dropHiliteShape) {
        CFRelease(record->dropHiliteShape);
        record->dropHiliteShape = nullptr;
        BigListInvalidateBounds(record, true);
    }
    record->dropHiliteShown = false;
}

bool LeftSenderWindow(DragRef drag) {
    DragAttributes attributes = 0;
    // A null drag or a failed query counts as not having left the window.
    return drag && GetDragAttributes(drag, &attributes) == noErr && (attributes & kDragHasLeftSenderWindow);
}

// Erases the old feedback and draws the new one, with the highlight taken
// down and put back around it.
void ReplaceFeedback(BigListRec* record, int oldRow, bool oldBetween, int newRow, bool newBetween) {
    // Read first, because RemoveHighlight clears the flag that decides whether to put the
    // highlight back.
    const bool highlighted = record->dropHiliteShown;
    if (highlighted)
        RemoveHighlight(record);
    if (oldRow >= 0)
        BigListDrawDropFeedback(record, oldRow, false, oldBetween);
    if (newRow >= 0)
        BigListDrawDropFeedback(record, newRow, true, newBetween);
    if (highlighted)
        ShowHighlight(record);
}

SInt16 AutoscrollDirection(const BigListRec* record, float v) {
    const float top = std::floor(record->bounds.top);
    const float bottom = std::ceil(record->bounds.bottom) - (record->hScrollBar ? record->scrollBarWidth : 0);
    if (record->firstRow > 0 && v < top)
        return -1;
    // With 100 rows, 10 full rows per page and firstRow at 90, 90 + 10 is not below 100, so the
    // end of the list stops downward scrolling.
    if (v >= bottom && record->firstRow + record->fullRowsPerPage < record->rowCount)
        return 1;
    return 0;
}

}  // namespace

void BigListSetDropProcs(BigListRec* record, BigListDropRowProc rowProc, BigListDropFeedbackProc feedbackProc) {
    // A null rowProc selects the built-in geometry of BigListDropRowAt.
    record->dropRowProc = rowProc;
    record->dropFeedbackProc = feedbackProc;
}

int BigListDropRowAt(BigListRec* record, float v, float h, bool* between) {
    bool ignored = false;
    bool& isBetween = between ? *between : ignored;
    if (record->dropRowProc)
        return record->dropRowProc(record, v, h, &isBetween);
    isBetween = true;
    const float top = std::floor(record->bounds.top);
    const float bottom = std::ceil(record->bounds.bottom) - (record->hScrollBar ? record->scrollBarWidth : 0);
    // Wide enough that firstRow plus a page cannot overflow before the clamp below.
    int64_t row;
    // Inside the page, the half row added picks the nearest gap between rows. With top 0,
    // rowHeight 20 and firstRow 5, v = 29 gives 6 and v = 30 gives 7.
    if (v < top)
        row = record->firstRow;
    else if (v >= bottom)
        row = int64_t(record->firstRow) + record->rowsPerPage;
    else
        row = int64_t(std::trunc((record->rowHeight * 0.5f + (v - top)) / record->rowHeight + float(record->firstRow)));
    // The result may equal rowCount, which stands for the gap after the last row.
    return int(std::min<int64_t>(row, record->rowCount));
}

void BigListDrawDropFeedback(BigListRec* record, int row, bool show, bool between) {
    if (record->dropFeedbackProc == kBigListNoDropFeedback)
        return;
    if (record->dropFeedbackProc) {
        record->dropFeedbackProc(record, row, show, between);
        return;
    }
    if (row < record->firstRow || row > BigListPageEnd(record, record->rowsPerPage))
        return;
    // Only the state changes here; the line itself appears or vanishes when the invalidated strip
    // is redrawn.
    record->insertionRow = show ? row : -1;
    const float y = record->bounds.top + record->rowHeight * float(row - record->firstRow) - 1;
    const float right = record->vScrollNeeded ? record->bounds.right - 1 - record->scrollBarWidth
                                              : record->bounds.right - 1;
    record->delegate->InvalidateRect(Rect(y - 3, record->bounds.left, y + 3, right), true);
}

OSStatus BigListDragTrack(BigListRec* record, DragRef drag, float v, float h) {
    bool between = false;
    int row = BigListDropRowAt(record, v, h, &between);

    // Once shown, the highlight stays until a row with custom feedback comes up or tracking ends.
    if (!record->dropHiliteShown) {
        if (LeftSenderWindow(drag) && !(row >= 0 && CustomFeedback(record)))
            ShowHighlight(record);
    } else if (row >= 0 && CustomFeedback(record)) {
        RemoveHighlight(record);
    }

    int previousRow = record->dropRow;
    bool previousBetween = record->dropBetween;
    // The first call of a drag has no previous row, so it never scrolls.
    if (previousRow >= 0) {
        const SInt16 direction = AutoscrollDirection(record, v);
        const CFAbsoluteTime now = CFAbsoluteTimeGetCurrent();
        if (direction != gAutoscrollDirection) {
            gAutoscrollDirection = direction;
            gAutoscrollSince = now;
        } else if (direction != 0 && now - gAutoscrollSince >= kAutoscrollDelay) {
            // The start time is not reset after a scroll. With the edge first seen at 10.00, a
            // call at 10.10 waits, while calls at 10.16 and 10.17 both scroll.
            const bool highlighted = record->dropHiliteShown;
            record->renderNow = true;
            // Must come before the scroll: feedback is placed relative to firstRow, so afterwards
            // the same row would map to another spot.
            BigListDrawDropFeedback(record, previousRow, false, previousBetween);
            if (highlighted)
                RemoveHighlight(record);
            BigListScrollRows(record, direction);
            if (highlighted)
                ShowHighlight(record);
            record->renderNow = false;
            // The old feedback is already erased, so this keeps ReplaceFeedback from erasing it
            // again.
            previousRow = -1;
        }
    }

    // Asked again because scrolling can put another row under the same point.
    row = BigListDropRowAt(record, v, h, &between);
    if (row != previousRow || between != previousBetween)
        ReplaceFeedback(record, previousRow, previousBetween, row, between);
    record->dropRow = row;
    record->dropBetween = between;
    return noErr;
}

int BigListEndDragTrack(BigListRec* record) {
    // Kept before the reset below, since the caller gets the last drop row, or -1 if there was
    // none.
    const int row = record->dropRow;
    if (row >= 0)
        BigListDrawDropFeedback(record, row, false, record->dropBetween);
    RemoveHighlight(record);
    if (record->window)
        HIWindowFlush(record->window);
    record->dropRow = -1;
    record->dropHiliteShown = false;
    return row;
}
