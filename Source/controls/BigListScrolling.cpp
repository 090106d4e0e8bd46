// The list engine's scrolling: the vertical bar's value is the number of
// visible rows above the top row, so hidden rows never take scroll space.

#include "controls/BigListInternal.h"

#include "HIToolbox/CarbonEvents.h"
#include "HIToolbox/KeyModifiers.h"

#include <algorithm>
#include <cmath>

// Turns a row number into a scroll position by taking off the hidden rows before it. With rows 1
// and 3 hidden, row 4 gives 4 - 2 = 2. The clamp keeps the count inside the hidden array and lets
// rowCount itself stand for the number of visible rows. Only flags equal to 1 are counted, so
// hidden rows must be marked with exactly that value.
int BigListVisibleRowsAbove(const BigListRec* record, int row) {
    row = std::clamp(row, 0, record->rowCount);
    if (record->hiddenCount == 0)
        return row;
    return row - int(std::count(record->hidden.begin(), record->hidden.begin() + row, uint8_t(1)));
}

namespace {

int VisibleRowCount(const BigListRec* record) { return record->rowCount - record->hiddenCount; }

// The row whose ordinal among the visible rows is `ordinal` (the ordinal
// itself, past the rows, when they run out).
int RowOfVisibleOrdinal(const BigListRec* record, int ordinal) {
    if (record->hiddenCount == 0)
        return ordinal;
    int seen = 0;
    for (int row = 0; row < record->rowCount; ++row) {
        if (record->hidden[size_t(row)])
            continue;
        // Tested before counting, so seen is the number of visible rows above this one.
        if (seen == ordinal)
            return row;
        ++seen;
    }
    // Numbering goes on past the end: with 5 rows, 2 of them hidden, ordinal 4 leaves seen at 3
    // and gives 5 + 1 = 6.
    return record->rowCount + (ordinal - seen);
}

void InvalidateBar(BigListRec* record, ControlRef bar) {
    if (bar)
        record->delegate->InvalidateRect(record->delegate->GetControlBounds(bar), false);
}

}  // namespace

// Works only when the need for the bar changes, so repeated calls with the same sizes and rows
// cause no redraw. A needed bar still stays invisible while the list is hidden.
void BigListUpdateVScrollNeed(BigListRec* record, bool noInvalidate) {
    const bool needed = BigListContentHeight(record) > 48 && record->fullRowsPerPage < VisibleRowCount(record);
    if (needed == record->vScrollNeeded)
        return;
    record->vScrollNeeded = needed;
    if (!noInvalidate)
        InvalidateBar(record, record->vScrollBar);
    record->delegate->SetControlVisible(record->vScrollBar, record->shown && needed);
    // Without a host view the bar takes its width out of the row area, so contentRect must follow
    // it; with one, contentRect is left alone here.
    if (!record->hostView)
        record->contentRect.right = needed ? record->bounds.right - record->scrollBarWidth : record->bounds.right;
}

void BigListUpdateVScroll(BigListRec* record) {
    if (record->updateDepth > 0)
        return;
    BigListGraphicsDelegate* delegate = record->delegate;
    // The highest position still shows a full page: 100 rows with 10 hidden and 20 full rows per
    // page give 70. If the bar already has this maximum, its value and view size are left as they
    // are.
    const SInt32 maximum = std::max(VisibleRowCount(record) - record->fullRowsPerPage, 0);
    if (delegate->GetControlMaximum(record->vScrollBar) == maximum)
        return;
    const SInt32 oldValue = delegate->GetControlValue(record->vScrollBar);
    if (maximum == 0) {
        delegate->SetControlMaximum(record->vScrollBar, 0);
        delegate->SetControlValue(record->vScrollBar, 0);
    } else {
        delegate->SetControlMaximum(record->vScrollBar, maximum);
        // The maximum goes in before the value, because a control holds its value within its range
        // and could cut a larger one down to the old maximum. firstRow is a row number, so it is
        // converted to a count of visible rows.
        delegate->SetControlValue(record->vScrollBar,
                                  BigListVisibleRowsAbove(record, std::min(record->firstRow, record->rowCount)));
    }
    delegate->SetControlViewSize(record->vScrollBar, record->fullRowsPerPage);
    // The value is read back because the control may have kept a different one; firstRow must then
    // follow the bar.
    if (delegate->GetControlValue(record->vScrollBar) != oldValue)
        BigListSyncFirstRow(record);
    InvalidateBar(record, record->vScrollBar);
}

// The bar's value is the master and firstRow is derived from it, so code that scrolls sets the bar
// first and then calls this. extendValid is dropped even when the top row stays the same.
void BigListSyncFirstRow(BigListRec* record) {
    record->extendValid = false;
    const int value = record->delegate->GetControlValue(record->vScrollBar);
    const int first = RowOfVisibleOrdinal(record, value);
    if (first == record->firstRow)
        return;
    record->firstRow = first;
    if (record->shown)
        BigListInvalidateContent(record, record->renderNow);
}

// delta counts visible rows, not row numbers. The sum is made in 64 bits so that a huge delta
// cannot overflow, and the sync reads back what the bar kept. The scroll block runs even if the
// top row did not change.
void BigListScrollRows(BigListRec* record, int delta) {
    const SInt32 value = record->delegate->GetControlValue(record->vScrollBar);
    record->delegate->SetControlValue(record->vScrollBar, SInt32(std::clamp<int64_t>(int64_t(value) + delta,
                                                                                     INT32_MIN, INT32_MAX)));
    BigListSyncFirstRow(record);
    if (record->scrollBlock)
        record->scrollBlock(record->refCon);
}

// Closes the gap left below the last row, for example after rows go away. With 30 visible rows, 10
// full rows per page and row 25 on top, target is 20 and the list moves by -5. It never scrolls
// further down.
void BigListClampScroll(BigListRec* record) {
    if (BigListPageEnd(record, record->rowsPerPage) != record->rowCount)
        return;
    const int target = std::max(VisibleRowCount(record) - record->fullRowsPerPage, 0);
    const int current = BigListVisibleRowsAbove(record, record->firstRow);
    if (target < current)
        BigListScrollRows(record, target - current);
}

void BigListScrollToRowEx(BigListRec* record, int row, int mode, int modeIfBelow, bool fullRowsOnly) {
    if (!BigListValidRow(record, row))
        return;
    const int n = fullRowsOnly ? record->fullRowsPerPage : record->rowsPerPage;
    // The first row past the page, so a row equal to end is already below it.
    const int end = BigListPageEnd(record, n);
    int useMode;
    if (row < record->firstRow)
        useMode = mode;
    else if (row >= end)
        useMode = modeIfBelow;
    else if (mode == kBigListScrollToTopAlways && row != record->firstRow)
        useMode = mode;
    else
        return;
    // With no hidden rows and n = 10, row 50 gets target 45 for the middle and 41 for the bottom,
    // which makes it the last of rows 41 to 50. A target below 0 is clamped by
    // BigListVisibleRowsAbove.
    int target = row;
    if (useMode == kBigListScrollToMiddle)
        target = row - n / 2;
    else if (useMode == kBigListScrollToBottom)
        target = row - (n - 1);
    int delta = BigListVisibleRowsAbove(record, target) - BigListVisibleRowsAbove(record, record->firstRow);
    // Going down, no more rows may pass than lie below the page. From row 0 of 100 with n = 10,
    // bringing row 95 to the top asks for 95 but moves 90.
    if (delta > 0)
        delta = std::min(delta, BigListVisibleRowsAbove(record, record->rowCount) - BigListVisibleRowsAbove(record, end));
    BigListScrollRows(record, delta);
}

// A row cut off at the bottom of the page counts as off it here, and as on it in
// BigListScrollToRowPartial.
void BigListScrollToRow(BigListRec* record, int row, int mode, int modeIfBelow) {
    BigListScrollToRowEx(record, row, mode, modeIfBelow, true);
}

void BigListScrollToRowPartial(BigListRec* record, int row, int mode, int modeIfBelow) {
    BigListScrollToRowEx(record, row, mode, modeIfBelow, false);
}

void BigListScrollByPart(BigListRec* record, ControlPartCode part) {
    // Only the arrow parts take the modifiers: option gives 3 rows, command 2, both together 6.
    int step = 1;
    if (part == kBigListPartUpArrow || part == kBigListPartDownArrow) {
        const UInt32 modifiers = GetCurrentEventKeyModifiers();
        if (modifiers & optionKey)
            step *= 3;
        if (modifiers & cmdKey)
            step *= 2;
    }
    int delta = 0;
    // A pending wheel count replaces the part's own distance and is used up at once, so the next
    // call does not scroll by it again.
    if (record->wheelCount != 0) {
        delta = step * record->wheelCount;
        record->wheelCount = 0;
    } else {
        const int value = record->delegate->GetControlValue(record->vScrollBar);
        switch (part) {
        case kBigListPartUpArrow:
            delta = -step;
            break;
        case kBigListPartDownArrow:
            delta = step;
            break;
        case kBigListPartPageUp:
            // One row less than a page, so a row of the old page stays in view.
            delta = -(record->rowsPerPage - 1);
            break;
        case kBigListPartPageDown:
            delta = record->rowsPerPage - 1;
            break;
        case kBigListPartToTop:
            delta = -value;
            break;
        case kBigListPartToBottom:
            // Asks for more than the last position and relies on the bar holding its value to its
            // maximum.
            delta = record->rowCount - value;
            break;
        // The thumb lands here with delta 0; BigListScrollRows still brings firstRow into line
        // with the bar's value.
        default:
            break;
        }
    }
    BigListScrollRows(record, delta);
}

void BigListSetWheelCount(BigListRec* record, int count) { record->wheelCount = count; }

void BigListSetScrollBlock(BigListRec* record, BigListScrollBlock block) { record->scrollBlock = std::move(block); }

void BigListSetKeyScrollModes(BigListRec* record, int mode, int modeIfBelow) {
    record->keyScrollMode = mode;
    record->keyScrollModeIfBelow = modeIfBelow;
}

void BigListGetKeyScrollModes(const BigListRec* record, int* mode, int* modeIfBelow) {
    if (mode)
        *mode = record->keyScrollMode;
    if (modeIfBelow)
        *modeIfBelow = record->keyScrollModeIfBelow;
}

// --- Horizontal scrolling ------------------------------------------------------------

void BigListUpdateHScroll(BigListRec* record, bool invalidate) {
    if (record->updateDepth > 0 || !record->hScrollBar)
        return;
    BigListGraphicsDelegate* delegate = record->delegate;
    if (record->rowCount == 0) {
        BigListScrollHorizontally(record, -record->hOffset);
        delegate->SetControlMaximum(record->hScrollBar, 0);
    } else {
        delegate->SetControlMaximum(record->hScrollBar, record->hScrollWidth);
    }
    delegate->SetControlViewSize(record->hScrollBar, SInt32(record->bounds.right - record->bounds.left));
    if (invalidate)
        InvalidateBar(record, record->hScrollBar);
}

void BigListScrollHorizontally(BigListRec* record, float delta) {
    if (!record->hScrollBar)
        return;
    // A negative maximum counts as 0, since std::clamp needs its lower bound not to exceed the
    // upper one.
    const float maximum = float(std::max<SInt32>(record->delegate->GetControlMaximum(record->hScrollBar), 0));
    const float old = record->hOffset;
    const float offset = std::clamp(old + delta, 0.0f, maximum);
    // Moves within the same whole point are dropped and hOffset keeps its old value: 10.0 + 0.4
    // stays 10.0.
    if (std::trunc(offset) - std::trunc(old) == 0)
        return;
    record->hOffset = offset;
    record->delegate->SetControlValue(record->hScrollBar, SInt32(offset));
    BigListInvalidateBounds(record, false);
    if (record->hScrollProc)
        record->hScrollProc(record, short(offset - old));
}

void BigListHScrollByPart(BigListRec* record, ControlPartCode part) {
    if (!record->hScrollBar)
        return;
    const UInt32 modifiers = GetCurrentEventKeyModifiers();
    float step = (modifiers & optionKey) ? 48 : 16;
    if (modifiers & cmdKey)
        step *= 2;
    float delta = 0;
    if (record->wheelCount != 0) {
        delta = step * float(record->wheelCount);
        record->wheelCount = 0;
    } else {
        float visible = std::ceil(record->bounds.right) - std::floor(record->bounds.left);
        if (record->shown && record->vScrollNeeded)
            visible -= record->scrollBarWidth;
        // Whole 16-point steps, less one for overlap: 500 visible points give 31 * 16 - 16 = 480.
        const float page = std::floor(visible / 16) * 16 - 16;
        const float maximum = float(record->delegate->GetControlMaximum(record->hScrollBar));
        switch (part) {
        case kBigListPartUpArrow:
            delta = -step;
            break;
        case kBigListPartDownArrow:
            delta = step;
            break;
        case kBigListPartPageUp:
            delta = -page;
            break;
        case kBigListPartPageDown:
            delta = page;
            break;
        case kBigListPartToTop:
            delta = -record->hOffset;
            break;
        case kBigListPartToBottom:
            delta = maximum - record->hOffset;
            break;
        case kBigListPartThumb:
            // The bar's value has moved but hOffset has not, so their difference is the distance
            // to scroll.
            delta = float(record->delegate->GetControlValue(record->hScrollBar)) - record->hOffset;
            break;
        default:
            return;
        }
    }
    if (delta != 0)
        BigListScrollHorizontally(record, delta);
}

void BigListSetHScrollWidth(BigListRec* record, short width) {
    record->hScrollWidth = width;
    if (!record->hScrollBar)
        return;
    if (record->hOffset > width)
        BigListScrollHorizontally(record, float(width) - record->hOffset);
    // Set directly because BigListUpdateHScroll does nothing while a batch is open.
    record->delegate->SetControlMaximum(record->hScrollBar, record->rowCount == 0 ? 0 : width);
    BigListUpdateHScroll(record, true);
}

// With a bar this is its current maximum, not the stored hScrollWidth. Without one it is the width
// left for content: bounds 300 wide and a 15-point bar give 300 - 4 - 15 = 281.
int BigListGetHScrollWidth(const BigListRec* record) {
    if (record->hScrollBar)
        return record->delegate->GetControlMaximum(record->hScrollBar);
    return int(record->bounds.right - record->bounds.left - 4 - record->scrollBarWidth);
}

void BigListSetHScrollProc(BigListRec* record, BigListHScrollProc proc) { record->hScrollProc = proc; }
