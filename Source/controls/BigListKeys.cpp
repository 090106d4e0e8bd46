// The list engine's keyboard: Home, End and the page keys scroll; the arrows
// move the selection (Command by pages, Command-Option to the ends) and with
// Shift extend or shrink it between a fixed and a moving end.

#include "controls/BigListInternal.h"

#include "HIToolbox/KeyModifiers.h"

#include <algorithm>
#include <utility>

namespace {

// Turns key presses into scrolling or selection changes and reports whether the key was used.
// BigListHandleKey sorts the keys, and HandleArrow finds the ends of the current selection, then
// calls MoveSelection, or ExtendSelection when Shift is down. Extending keeps keyAnchor fixed and
// moves keyEnd; both stay in the record between presses and count only while extendValid is set.
// Home, End and the page keys clear that flag, so the next Shift-arrow works out both ends afresh.
enum : UInt16 {
    kHomeKey = 1,
    kEndKey = 4,
    kBackspaceKey = 8,
    kPageUpKey = 11,
    kPageDownKey = 12,
    kControlNKey = 14,
    kControlPKey = 16,
    kUpArrowKey = 30,
    kDownArrowKey = 31,
};

// The search leaves out its starting row, so it begins one before the first row, and below one
// past the last.
int FirstVisibleRow(const BigListRec* record) { return BigListNextVisibleRow(record, -1); }
int LastVisibleRow(const BigListRec* record) { return BigListPrevVisibleRow(record, record->rowCount); }
// The nearest visible row at or above `row`.
int VisibleAtOrAbove(const BigListRec* record, int row) { return BigListPrevVisibleRow(record, row + 1); }

void SelectAloneAndShow(BigListRec* record, int row, int mode, int modeIfBelow) {
    // A negative row means that no target was found; the selection then stays as it is.
    if (row < 0)
        return;
    BigListSelectOnly(record, row);
    BigListScrollToRow(record, row, mode, modeIfBelow);
}

// The selected run holding `row` (hidden rows inside do not break it).
void SelectedRun(const BigListRec* record, int row, int* first, int* last) {
    *first = *last = row;
    // Each walk ends at a visible unselected row or at the end of the list. With 3, 4 and 6
    // selected and 5 hidden, starting from 4 gives 3 to 6.
    for (int prev = BigListPrevVisibleRow(record, row); prev >= 0 && record->selected[size_t(prev)];
         prev = BigListPrevVisibleRow(record, prev))
        *first = prev;
    for (int next = BigListNextVisibleRow(record, row); next >= 0 && record->selected[size_t(next)];
         next = BigListNextVisibleRow(record, next))
        *last = next;
}

void MoveSelection(BigListRec* record, bool up, UInt32 modifiers, int r, int q) {
    const bool command = modifiers & cmdKey;
    const bool option = modifiers & optionKey;
    if (command && option) {
        SelectAloneAndShow(record, up ? FirstVisibleRow(record) : LastVisibleRow(record), kBigListScrollToTop,
                           kBigListScrollToTop);
        // Goes on to the very end of the content after the row has been selected.
        BigListScrollByPart(record, up ? kBigListPartToTop : kBigListPartToBottom);
        return;
    }
    if (command) {
        if (up) {
            // The first press goes to the top of the page, the next a page higher. With r and
            // firstRow at 20 and 10 rows per page, the target is 11, which leaves row 20 as the
            // last of ten.
            const int t = r == record->firstRow ? std::max(r + 1 - record->rowsPerPage, 0) : record->firstRow;
            SelectAloneAndShow(record, VisibleAtOrAbove(record, t), kBigListScrollToTop, kBigListScrollToTop);
        } else {
            int t = BigListPageEnd(record, record->fullRowsPerPage) - 1;
            // Already on the last full row, so move a page on: from 29 with 10 full rows the
            // target is 38, capped at the last row.
            if (q == t)
                t = std::min(q - 1 + record->fullRowsPerPage, record->rowCount - 1);
            SelectAloneAndShow(record, VisibleAtOrAbove(record, t), kBigListScrollToBottom, kBigListScrollToBottom);
        }
        return;
    }
    // Up starts from the top of the selection and down from its bottom, so several selected rows
    // collapse to the one just beyond them.
    const int next = up ? BigListPrevVisibleRow(record, r) : BigListNextVisibleRow(record, q);
    SelectAloneAndShow(record, next, record->keyScrollMode, record->keyScrollModeIfBelow);
}

void ExtendSelection(BigListRec* record, bool up, UInt32 modifiers, int r, int q) {
    const bool command = modifiers & cmdKey;
    const bool option = modifiers & optionKey;
    if (!record->extendValid) {
        // The fixed end goes to the side away from the movement. With 4 to 7 selected and
        // Shift-Up, the anchor becomes 7 and the moving end 4, so row 3 is added next.
        if (BigListIsRowSelected(record, record->keyAnchor)) {
            int first, last;
            SelectedRun(record, record->keyAnchor, &first, &last);
            record->keyAnchor = up ? last : first;
        } else {
            record->keyAnchor = up ? q : r;
        }
        // Looked up again because the anchor may just have changed; the moving end is the far end
        // of its run.
        int first = record->keyAnchor, last = record->keyAnchor;
        if (BigListIsRowSelected(record, record->keyAnchor))
            SelectedRun(record, record->keyAnchor, &first, &last);
        record->keyEnd = up ? first : last;
    }
    const int a = record->keyAnchor;
    int e = record->keyEnd;
    // The page steps below are measured from firstRow, so the moving end is brought into view
    // first.
    if (command && !option && !BigListIsRowOnPage(record, e))
        BigListScrollToRow(record, e, kBigListScrollToMiddle, kBigListScrollToMiddle);
    const int lastVisible = LastVisibleRow(record);
    if (command && option) {
        if (up) {
            // Rows on the other side of the anchor are dropped first. With a = 5 and e = 8, rows 6
            // to 8 are cleared, then 0 to 5 selected.
            if (a < e)
                BigListSetRangeSelected(record, a + 1, e, false);
            BigListSetRangeSelected(record, 0, a, true);
            e = 0;
        } else {
            if (e < a)
                BigListSetRangeSelected(record, e, a - 1, false);
            BigListSetRangeSelected(record, a, lastVisible, true);
            e = lastVisible;
        }
    } else if (command) {
        if (up) {
            const int t = e == record->firstRow ? std::max(e + 1 - record->fullRowsPerPage, 0) : record->firstRow;
            // Three cases: grow away from the anchor, cross it, or shrink towards it. With a = 10
            // and e = 25, a target of 5 clears 11 to 25 and selects 5 to 10, while a target of 20
            // only clears 21 to 25.
            if (a >= e) {
                BigListSetRangeSelected(record, t, e - 1, true);
            } else if (t < a) {
                BigListSetRangeSelected(record, a + 1, e, false);
                BigListSetRangeSelected(record, t, a, true);
            } else {
                BigListSetRangeSelected(record, t + 1, e, false);
            }
            e = t;
        } else {
            const int lastFull = BigListPageEnd(record, record->fullRowsPerPage) - 1;
            int t = e == lastFull ? e - 1 + record->fullRowsPerPage : lastFull;
            t = std::min(t, lastVisible);
            // The mirror image of the upward cases. With a = 20 and e = 5, a target of 12 clears 5
            // to 11, while 29 clears 5 to 19 and selects 20 to 29.
            if (e >= a) {
                BigListSetRangeSelected(record, e + 1, t, true);
            } else if (t < a) {
                BigListSetRangeSelected(record, e, t - 1, false);
            } else {
                BigListSetRangeSelected(record, e, a - 1, false);
                BigListSetRangeSelected(record, a, t, true);
            }
            e = t;
        }
    } else if (up) {
        // Moving back towards the anchor gives up the end row before stepping; moving away selects
        // the row stepped to, and does nothing at the edge of the list.
        if (a < e) {
            BigListSetRangeSelected(record, e, e, false);
            e = BigListPrevVisibleRow(record, e);
        } else if (const int p = BigListPrevVisibleRow(record, e); p >= 0) {
            e = p;
            BigListSetRangeSelected(record, e, e, true);
        }
    } else {
        if (e < a) {
            BigListSetRangeSelected(record, e, e, false);
            e = BigListNextVisibleRow(record, e);
        } else if (const int n = BigListNextVisibleRow(record, e); n >= 0) {
            e = n;
            BigListSetRangeSelected(record, e, e, true);
        }
    }
    BigListScrollToRow(record, e, kBigListScrollToTop, kBigListScrollToBottom);
    // Saved so that the next Shift-arrow continues from here.
    record->keyEnd = e;
    record->extendValid = true;
}

bool HandleArrow(BigListRec* record, bool up, UInt32 modifiers) {
    int r = record->anchorRow, q = record->anchorRow;
    // An anchor row serves as both ends; without one, the first and last selected rows do.
    if (r < 0) {
        r = BigListNextSelectedRow(record, 0);
        q = BigListPrevSelectedRow(record, record->rowCount - 1);
    }
    const bool shift = modifiers & shiftKey;
    // Command without Shift goes on even with no selection, as its targets come from the page or
    // the list's ends.
    if (r < 0 && (shift || !(modifiers & (cmdKey | optionKey)))) {
        if (up)
            SelectAloneAndShow(record, LastVisibleRow(record), kBigListScrollToBottom, kBigListScrollToBottom);
        else
            SelectAloneAndShow(record, FirstVisibleRow(record), kBigListScrollToTop, kBigListScrollToTop);
        record->extendValid = false;
        return true;
    }
    if (shift)
        ExtendSelection(record, up, modifiers, r, q);
    else
        MoveSelection(record, up, modifiers, r, q);
    return true;
}

}  // namespace

bool BigListHandleKey(BigListRec* record, UInt16 charCode, UInt32 modifiers) {
    if (!record)
        return false;
    // Done before the test for a shown list, so even a key that is then refused cancels the timer.
    BigListRemoveClickTimer(record);
    if (!record->shown)
        return false;
    if (modifiers & controlKey) {
        if (charCode == kControlNKey)
            charCode = kDownArrowKey;
        else if (charCode == kControlPKey)
            charCode = kUpArrowKey;
        else if (charCode == kBackspaceKey)
            return false;
    }
    switch (charCode) {
    case kHomeKey:
        record->extendValid = false;
        BigListScrollByPart(record, kBigListPartToTop);
        return true;
    case kEndKey:
        record->extendValid = false;
        BigListScrollByPart(record, kBigListPartToBottom);
        return true;
    case kPageUpKey:
        record->extendValid = false;
        BigListScrollByPart(record, kBigListPartPageUp);
        return true;
    case kPageDownKey:
        record->extendValid = false;
        if (record->wheelCount != 0) {
            // A pending wheelCount replaces the page step and is reset to 0 in the same move, so
            // it is used once.
            BigListScrollRows(record, std::exchange(record->wheelCount, 0));
        } else {
            // One row less than a page, so with 10 rows per page the list moves 9 and one row
            // stays in view.
            BigListScrollRows(record, record->rowsPerPage - 1);
        }
        return true;
    case kUpArrowKey:
        return HandleArrow(record, true, modifiers);
    case kDownArrowKey:
        return HandleArrow(record, false, modifiers);
    default:
        return false;
    }
}
