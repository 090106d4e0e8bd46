// The list engine under the mouse: clicks with Command toggling and Shift
// extending, drag selection with autoscroll, double clicks, the deferred
// select-alone of a click on one row of a multiple selection, and the scroll
// bars' action procedures.

#include "controls/BigListInternal.h"

#include "HIToolbox/CarbonEvents.h"
#include "HIToolbox/KeyModifiers.h"
#include "controls/ListMouseTracking.h"

#include <algorithm>
#include <cmath>

namespace {

// Rounds away from the centre to whole coordinates: top 10.4 becomes 10 and bottom 20.2 becomes
// 21.
Rect Outward(const Rect& r) {
    return Rect(std::floor(r.top), std::floor(r.left), std::ceil(r.bottom), std::ceil(r.right));
}

// Outside the bounds, or in a scroll bar's strip.
bool OutsideRows(const BigListRec* record, float v, float h) {
    const Rect bounds = Outward(record->bounds);
    // The top and left edges count as inside, the bottom and right edges as outside.
    if (v < bounds.top || v >= bounds.bottom || h < bounds.left || h >= bounds.right)
        return true;
    if (record->vScrollNeeded && record->shown && h >= bounds.right - record->scrollBarWidth)
        return true;
    if (record->hScrollBar && v >= bounds.bottom - record->scrollBarWidth)
        return true;
    return false;
}

// Unlike OutsideRows, this uses the exact bounds and counts the scroll bars' strips as inside.
// BigListClick takes its tracking timeout from it.
bool InsideBounds(const BigListRec* record, const FloatPoint& point) {
    const Rect& b = record->bounds;
    return point.v >= b.top && point.v < b.bottom && point.h >= b.left && point.h < b.right;
}

void ClickTimerFired(EventLoopTimerRef, void* data) {
    auto* record = static_cast<BigListRec*>(data);
    // Clears the stored timer before the selection changes, so no later call removes a timer that
    // has already fired.
    BigListRemoveClickTimer(record);
    BigListSelectOnly(record, record->pendingSelectRow);
}

void InstallClickTimer(BigListRec* record, int row) {
    BigListRemoveClickTimer(record);
    record->pendingSelectRow = row;
    // An interval of 0 makes the timer fire once, after the time in which a second click would
    // make a double click.
    InstallEventLoopTimer(GetMainEventLoop(), ListDoubleClickInterval(), 0, ClickTimerFired, record,
                          &record->clickTimer);
}

// Step 3 of a click: the selection by modifiers. Answers the anchor the track
// procedure gets; *changed tells whether the selection changed.
int SelectForClick(BigListRec* record, int row, UInt32 modifiers, bool* changed) {
    if (modifiers & cmdKey) {
        // Command toggles the row. The key anchor moves only when the row becomes selected, but
        // the row is the drag's anchor either way.
        const bool select = !BigListIsRowSelected(record, row);
        *changed = BigListSetRangeSelectedEx(record, row, row, select, true);
        if (select)
            record->keyAnchor = row;
        return row;
    }
    if (modifiers & shiftKey) {
        int s, e;
        // A known anchor is a span of one row; otherwise the span runs from the first to the last
        // selected row. With nothing selected, the clicked row starts a new selection.
        if (record->anchorRow >= 0) {
            s = e = record->anchorRow;
        } else {
            s = BigListNextSelectedRow(record, 0);
            e = BigListPrevSelectedRow(record, record->rowCount - 1);
            if (s < 0) {
                *changed = BigListSetRangeSelectedEx(record, row, row, true, true);
                record->keyAnchor = row;
                return row;
            }
        }
        // With a span of 3 to 8, a click on 5 selects 3 to 5, clears 6 to 8 and keeps 3 as anchor.
        // A click on 1 selects 1 to 8 and makes 8 the anchor.
        if (s < row) {
            *changed = BigListSetRangeSelectedEx(record, s, row, true, true);
            if (row < e)
                *changed = BigListSetRangeSelectedEx(record, row + 1, e, false, true) || *changed;
            record->keyAnchor = s;
            return s;
        }
        *changed = BigListSetRangeSelectedEx(record, row, e, true, true);
        record->keyAnchor = e;
        return e;
    }
    // A row already selected leaves the selection alone, so that several rows can be dragged;
    // BigListClick may reduce it later by timer.
    if (!BigListIsRowSelected(record, row))
        *changed = BigListSelectOnly(record, row);
    record->keyAnchor = row;
    return row;
}

}  // namespace

void BigListRemoveClickTimer(BigListRec* record) {
    if (record && record->clickTimer) {
        RemoveEventLoopTimer(record->clickTimer);
        record->clickTimer = nullptr;
    }
}

void BigListSetTrackProc(BigListRec* record, BigListTrackProc proc) { record->trackProc = proc; }

short BigListClick(BigListRec* record, float v, float h, UInt32 modifiers, double eventTime, bool* doubleClick) {
    bool ignored = false;
    bool& isDouble = doubleClick ? *doubleClick : ignored;
    // Stays set until the single notification at the end, which is sent even when the click hit no
    // row.
    record->deferNotify = true;
    isDouble = false;
    // A new click cancels the select-alone left pending by the previous one.
    BigListRemoveClickTimer(record);
    short result = 0;
    if (record->shown && !OutsideRows(record, v, h)) {
        record->extendValid = false;
        const int row = BigListRowAtV(record, v);
        // A click below the last row clears the selection and leaves the remembered last click as
        // it was.
        if (row >= record->rowCount) {
            BigListSetAllSelected(record, false);
        } else {
            bool changed = false;
            const int trackAnchor = SelectForClick(record, row, modifiers, &changed);
            // The previous click is read before it is overwritten, since the double-click test
            // below compares the two.
            const double previousTime = record->lastClickTime;
            const UInt32 previousModifiers = record->lastClickModifiers;
            const int previousRow = record->lastClickRow;
            // Clicks that differ only in the bits 0x81 count as having equal modifiers: 0x181 and
            // 0x100 both become 0x100.
            const UInt32 cleaned = modifiers & ~UInt32(0x81);
            record->lastClickRow = row;
            record->lastClickTime = eventTime;
            record->lastClickModifiers = cleaned;
            if (changed)
                BigListInvalidateContent(record, record->shown);

            const bool contextual = IsShowContextualMenuEvent(GetCurrentEvent());
            // The unequal start values keep a contextual click, which is not tracked, from looking
            // like a press and release on one row.
            int rowDown = -1, rowUp = -2;
            if (!contextual) {
                rowDown = BigListRowAtPoint(record, v, h);
                record->trackLeftClickedRow = false;
                FloatPoint point = {v, h};
                const BigListTrackProc track = record->trackProc ? record->trackProc : BigListDefaultTrackProc;
                // The track procedure runs at least once, even when the mouse does not move. A
                // result other than 0 ends the tracking and also skips the double click, timer and
                // scrolling below.
                for (;;) {
                    result = track(record, point.v, point.h, short(modifiers), trackAnchor);
                    if (result != 0)
                        break;
                    BigListInvalidateContent(record, record->shown);
                    // Inside the bounds the loop can wait for the mouse. Outside, a timeout of 0
                    // keeps calling the track procedure, so autoscroll goes on while the mouse
                    // rests.
                    const EventTimeout timeout = InsideBounds(record, point) ? kEventDurationForever : 0;
                    if (!ListTrackMouse(timeout, &point))
                        break;
                }
                rowUp = BigListRowAtPoint(record, point.v, point.h);
            }
            if (result == 0) {
                const bool plain = !contextual && !(modifiers & (cmdKey | shiftKey));
                if (!plain || !BigListIsRowSelected(record, row)) {
                    // A time of 0 fails the previousTime test, so the next click cannot complete a
                    // double click.
                    record->lastClickTime = 0;
                } else {
                    // With an interval of 0.5 seconds, clicks at 10.0 and 10.3 on one row make a
                    // double click, while clicks at 10.0 and 10.5 do not.
                    if (row == previousRow && cleaned == previousModifiers && previousTime > 0 &&
                        eventTime - previousTime < ListDoubleClickInterval()) {
                        isDouble = true;
                        // A third quick click starts a new pair instead of making a second double
                        // click.
                        record->lastClickTime = 0;
                    }
                    // A plain click on one row of a multiple selection keeps it
                    // for a drag, and reduces it to that row only when no drag
                    // and no second click follows.
                    if (rowDown == rowUp && !isDouble && BigListCountSelectedRows(record) > 1)
                        InstallClickTimer(record, rowUp);
                }
                if (BigListCountSelectedRows(record) == 1)
                    BigListScrollToRow(record, BigListGetFirstSelectedRow(record), kBigListScrollToTop,
                                       kBigListScrollToBottom);
            }
        }
    }
    if (record->selectionChangedProc)
        record->selectionChangedProc(record, record->changedWhileDeferred);
    record->changedWhileDeferred = false;
    record->deferNotify = false;
    return result;
}

short BigListDefaultTrackProc(BigListRec* record, float v, float h, short modifiers, int anchorRow) {
    if (record->hScrollBar) {
        // Scrolling left begins only a scroll bar's width beyond the edge, scrolling right
        // directly past it.
        if (h < record->bounds.left - record->scrollBarWidth)
            BigListHScrollByPart(record, kBigListPartUpArrow);
        else if (h > record->bounds.right)
            BigListHScrollByPart(record, kBigListPartDownArrow);
    }
    if (record->rowCount == 0)
        return 0;
    const float bottom = record->bounds.bottom - (record->hScrollBar ? record->scrollBarWidth : 0);
    int target;
    if (v < record->bounds.top) {
        // Above the list the target is one row before the first visible one, so each call scrolls
        // a little further until row 0.
        target = std::max(record->firstRow - 1, 0);
    } else if (v >= bottom) {
        target = std::min(BigListPageEnd(record, record->rowsPerPage), record->rowCount - 1);
    } else {
        // A fixed horizontal position just inside the left edge finds the row wherever the mouse
        // is sideways.
        target = BigListRowAtPoint(record, v, record->bounds.left + 1);
        if (target < 0)
            target = record->rowCount - 1;
    }
    const int low = std::min(anchorRow, target);
    const int high = std::max(anchorRow, target);
    if (modifiers & cmdKey) {
        // All rows between anchor and target take the anchor's state, which the click has just
        // toggled. After dragging from 4 to 7 and back to 5, rows 6 and 7 keep that state.
        BigListSetRangeSelected(record, low, high, BigListIsRowSelected(record, anchorRow));
    } else if (modifiers & shiftKey) {
        int spanFirst = anchorRow, spanLast = anchorRow;
        // Without a stored anchor, the selected span is cut down to the dragged range: with 3 to 8
        // selected and a drag from 3 back to 5, rows 6 to 8 are cleared. With a stored anchor, the
        // span is the anchor row alone and nothing is cut.
        if (record->anchorRow < 0) {
            spanFirst = BigListNextSelectedRow(record, 0);
            spanLast = BigListPrevSelectedRow(record, record->rowCount - 1);
        }
        if (spanFirst >= 0 && spanFirst < low)
            BigListSetRangeSelected(record, spanFirst, low - 1, false);
        BigListSetRangeSelected(record, low, high, true);
        if (spanLast > high)
            BigListSetRangeSelected(record, high + 1, spanLast, false);
    } else {
        // Until the drag reaches another row the selection stays untouched. After that the flag
        // remains set, so returning to the first row selects that row alone.
        if (target != anchorRow)
            record->trackLeftClickedRow = true;
        if (record->trackLeftClickedRow)
            BigListSelectOnly(record, target);
    }
    BigListScrollToRowEx(record, target, kBigListScrollToTop, kBigListScrollToBottom, target == record->rowCount - 1);
    return 0;
}

// --- Scroll-bar action procedures ------------------------------------------------

namespace {

template <typename Scroll>
void RunBarAction(ControlRef control, Scroll scroll) {
    BigListRec* record = BigListFromControl(control);
    if (!record)
        return;
    record->renderNow = true;
    // Scrolling drops a pending select-alone, so a multiple selection survives it.
    BigListRemoveClickTimer(record);
    scroll(record);
    BigListInvalidateContent(record, record->shown);
    record->renderNow = false;
}

}  // namespace

void BigListVScrollAction(ControlRef control, ControlPartCode part) {
    RunBarAction(control, [part](BigListRec* record) { BigListScrollByPart(record, part); });
}

void BigListHScrollAction(ControlRef control, ControlPartCode part) {
    RunBarAction(control, [part](BigListRec* record) { BigListHScrollByPart(record, part); });
}
