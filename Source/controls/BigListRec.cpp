// The list engine's record: creation, geometry, rows and selection. Scrolling
// is in BigListScrolling.cpp, drawing in BigListDrawing.cpp, the mouse and the
// keyboard in BigListClicks.cpp and BigListKeys.cpp, drag feedback in
// BigListDragFeedback.cpp.

#include "controls/BigListRec.h"

#include "controls/BigListInternal.h"
#include "HIToolbox/HITheme.h"
#include "HIToolbox/HIObject.h"
#include "HIToolbox/StandardControls.h"

#include <algorithm>
#include <utility>
#include <climits>
#include <cmath>
#include <new>

// An all-ones pointer value that is a marker to compare against, distinct from null. It must not
// be called, because no function lives at that address.
const BigListDropFeedbackProc kBigListNoDropFeedback =
    reinterpret_cast<BigListDropFeedbackProc>(static_cast<intptr_t>(-1));

// Wraps the rectangle in a temporary shape and hands it to InvalidateShape. When the shape cannot
// be created, nothing is invalidated. The shape is released right after the call, so an
// implementation that keeps it longer has to retain it.
void BigListGraphicsDelegate::InvalidateRect(const Rect& rect, bool renderNow) {
    const CGRect cg = rect.ToCGRect();
    HIShapeRef shape = HIShapeCreateWithRect(&cg);
    if (!shape)
        return;
    InvalidateShape(shape, renderNow);
    CFRelease(shape);
}

// Takes just the size from the window's port region and puts the origin at 0,0. Rect takes top,
// left, bottom, right, hence height before width. If the window cannot report its bounds, the
// result is a default Rect.
Rect BigListGraphicsDelegate::GetWindowPortBounds() {
    HIRect port = CGRectZero;
    if (HIWindowGetBounds(GetWindow(), kWindowGlobalPortRgn, kHICoordSpaceWindow, &port) != noErr)
        return Rect();
    return Rect(0, 0, float(port.size.height), float(port.size.width));
}

// --- Internal helpers shared by the engine's files ------------------------------

void BigListInvalidateBounds(BigListRec* record, bool renderNow) {
    record->delegate->InvalidateRect(record->bounds, renderNow);
}

void BigListInvalidateContent(BigListRec* record, bool renderNow) {
    record->delegate->InvalidateRect(record->contentRect, renderNow);
}

// The gate to use before indexing the per-row arrays, which hold one entry for each of the
// rowCount rows. It also rejects a null record, so callers can pass one through.
bool BigListValidRow(const BigListRec* record, int row) { return record && row >= 0 && row < record->rowCount; }

bool BigListIsVisibleRow(const BigListRec* record, int row) {
    return BigListValidRow(record, row) && !record->hidden[size_t(row)];
}

float BigListContentHeight(const BigListRec* record) { return record->contentRect.bottom - record->contentRect.top; }

// The width runs from the left of the bounds to the right of the content, and must exceed 48: at
// exactly 48 the horizontal bar is hidden.
bool BigListHScrollBarVisibleWidth(const BigListRec* record) {
    return record->contentRect.right - record->bounds.left > 48;
}

// Rows per page from the content height; the row height is never below 1.
void BigListRecomputeRowsPerPage(BigListRec* record) {
    // A partly visible row at the bottom counts in rowsPerPage but not in fullRowsPerPage. With a
    // height of 105 and rows of 20 the results are 6 and 5; with a height of 100 both are 5. A
    // negative height is taken as 0 and gives 0 for both.
    const float height = std::max(0.0f, BigListContentHeight(record));
    const float rowHeight = std::max(1.0f, record->rowHeight);
    record->fullRowsPerPage = int(std::trunc(height / rowHeight));
    const bool exact = std::fmod(height, rowHeight) == 0;
    record->rowsPerPage = record->fullRowsPerPage + (exact ? 0 : 1);
}

// Both bars depend on record->shown, so it must be set before this is called. The vertical bar
// must exist; the horizontal one is optional.
void BigListSetBarsVisibility(BigListRec* record) {
    record->delegate->SetControlVisible(record->vScrollBar, record->shown && record->vScrollNeeded);
    if (record->hScrollBar)
        record->delegate->SetControlVisible(record->hScrollBar, record->shown && BigListHScrollBarVisibleWidth(record));
}

namespace {

// The creator and tag under which each scroll bar stores its record pointer. MakeScrollBar writes
// with this pair and BigListFromControl reads with it, so they must stay the same on both sides.
constexpr OSType kRecordPropertyCreator = 'Q*lt';
constexpr OSType kRecordPropertyTag = 'BLst';

// A controlSize of 1 asks the theme for the small bar and other values for the regular one. If the
// theme gives no metric, 15 is used.
float ScrollBarWidthFor(short controlSize) {
    SInt32 metric = 0;
    const ThemeMetric which = controlSize == 1 ? kThemeMetricSmallScrollBarWidth : kThemeMetricScrollBarWidth;
    if (GetThemeMetric(which, &metric) != noErr)
        return 15;
    return float(metric);
}

// The fallback is returned just when the window's class cannot be read; a class not listed here
// gets 15. Drawers get 0, which means no room is kept for a grow box.
float GrowBoxSizeFor(WindowRef window, float fallback) {
    WindowClass windowClass = 0;
    if (GetWindowClass(window, &windowClass) != noErr)
        return fallback;
    switch (windowClass) {
    case kFloatingWindowClass:
        return 11;
    case kDrawerWindowClass:
        return 0;
    default:
        return 15;
    }
}

// Builds a bar whose range starts at 0, and places it in the delegate's view, or in the host view
// if the delegate has none. With neither, the bar is created without a parent. Returns null if the
// control cannot be created; otherwise the record has to dispose of the bar.
ControlRef MakeScrollBar(BigListRec* record, const QDRect& frame, SInt32 maximum, SInt32 viewSize,
                         ControlActionUPP action) {
    HIObjectRef object = nullptr;
    if (HIObjectCreate(kHIScrollBarClassID, nullptr, &object) != noErr || !object)
        return nullptr;
    ControlRef bar = reinterpret_cast<ControlRef>(object);
    SetControl32BitMinimum(bar, 0);
    SetControl32BitMaximum(bar, maximum);
    SetControl32BitValue(bar, 0);
    SetControlViewSize(bar, viewSize);
    SetControlAction(bar, action);
    // The property holds the bytes of the pointer itself, so the address of a local copy is
    // passed. The record must stay at the same address for as long as the bar can look it up.
    BigListRec* self = record;
    SetControlProperty(bar, kRecordPropertyCreator, kRecordPropertyTag, sizeof self, &self);
    HIViewRef parent = record->delegate->GetView();
    if (!parent)
        parent = record->hostView;
    if (parent)
        HIViewAddSubview(parent, bar);
    SetControlBounds(bar, &frame);
    return bar;
}

// Grow-box room for the vertical bar at creation, in whole points.
void LeaveGrowBoxRoom(BigListRec* record, QDRect* bar) {
    // Shortens the bar when it would run into the window's grow box at the bottom right. With a
    // port bottom of 400 and a grow size of 15, a bar ending at 400 on the right edge is cut to 15
    // above the bottom of the bounds. A bar ending at 385 beside that edge keeps its length, since
    // the port bottom is first taken as 410.
    const Rect port = record->delegate->GetWindowPortBounds();
    int portBottom = int(port.bottom);
    const int portRight = int(port.right);
    const int grow = int(record->growBoxSize);
    if (bar->bottom < portBottom && portBottom - bar->bottom <= 10 + grow && bar->right < portRight)
        portBottom += 10;
    if (bar->bottom < portBottom && portBottom - bar->bottom <= 10 + grow)
        portBottom += 10;
    if (bar->bottom > portBottom - grow && bar->right >= portRight - grow)
        bar->bottom = SInt16(std::trunc(record->bounds.bottom - record->growBoxSize));
}

// Also used by BigListNew on a partly built record, so either bar may still be null. The bars and
// the click timer go before the record is deleted, because the bars hold a pointer to it. Row
// items and the delegate are not freed here and remain the caller's.
void DisposeRecord(BigListRec* record) {
    if (record->vScrollBar)
        record->delegate->DisposeControl(record->vScrollBar);
    if (record->hScrollBar)
        record->delegate->DisposeControl(record->hScrollBar);
    BigListRemoveClickTimer(record);
    if (record->dropHiliteShape)
        CFRelease(record->dropHiliteShape);
    delete record;
}

}  // namespace

// Finds the record from one of its scroll bars through the property set in MakeScrollBar. A
// control without that property gives null.
BigListRec* BigListFromControl(ControlRef control) {
    BigListRec* record = nullptr;
    if (GetControlProperty(control, kRecordPropertyCreator, kRecordPropertyTag, sizeof record, nullptr, &record) !=
        noErr)
        return nullptr;
    return record;
}

// --- Lifetime and appearance ----------------------------------------------------

OSStatus BigListNew(Rect bounds, HIViewRef hostView, BigListGraphicsDelegate* delegate, float rowHeight,
                    bool hasItems, short controlSize, bool hasHorizontalScrollBar, BigListDrawProc drawProc,
                    BigListRec** out) {
    if (!out)
        return paramErr;
    *out = nullptr;
    // The output is already null here, so a caller sees null after this or any later failure. It
    // receives the record at the very end, when everything has been built.
    if (!delegate || !drawProc)
        return paramErr;
    WindowRef window = delegate->GetWindow();
    if (!window)
        return paramErr;
    BigListRec* record = new (std::nothrow) BigListRec;
    if (!record)
        return memFullErr;
    // Both rectangles start out equal. The content is then cut back for the horizontal bar, while
    // bounds keeps the full area.
    record->bounds = record->contentRect = bounds;
    record->hostView = hostView;
    record->window = window;
    record->delegate = delegate;
    record->rowHeight = std::max(1.0f, rowHeight);
    record->hasItems = hasItems;
    record->drawProc = drawProc;
    record->active = IsWindowHilited(window);
    // The order matters: the grow box size falls back to the scroll bar width, and a controlSize
    // of -1 then derives the bar width from the grow box size. A floating window has a grow size
    // of 11 and gets a bar of 11; a drawer has 0 and gets 15.
    record->scrollBarWidth = ScrollBarWidthFor(controlSize);
    record->growBoxSize = GrowBoxSizeFor(window, record->scrollBarWidth);
    if (controlSize == -1)
        record->scrollBarWidth = (record->growBoxSize > 11 || record->growBoxSize == 0) ? 15 : 11;

    // The frame reaches one point past the right of the bounds. With a right edge of 300 and a bar
    // width of 15 it spans 285 to 301.
    QDRect vFrame = {SInt16(std::trunc(bounds.top)), SInt16(std::trunc(bounds.right - record->scrollBarWidth)),
                     SInt16(std::trunc(bounds.bottom)), SInt16(std::trunc(bounds.right + 1))};
    // The vertical bar stops where the horizontal bar begins, leaving the corner between them
    // free.
    if (hasHorizontalScrollBar)
        vFrame.bottom = SInt16(std::trunc(bounds.bottom - record->scrollBarWidth));
    LeaveGrowBoxRoom(record, &vFrame);
    record->vScrollBar = MakeScrollBar(record, vFrame, 0, 0, BigListVScrollAction);
    if (!record->vScrollBar) {
        DisposeRecord(record);
        return memFullErr;
    }
    // The record has not been shown yet, so the bar stays hidden until BigListShow or a later
    // update decides otherwise.
    record->delegate->SetControlVisible(record->vScrollBar, false);
    BigListUpdateVScroll(record);

    if (hasHorizontalScrollBar) {
        const QDRect hFrame = {
            SInt16(std::trunc(bounds.bottom - record->scrollBarWidth)), SInt16(std::trunc(bounds.left - 1)),
            SInt16(std::trunc(bounds.bottom + 1)), SInt16(std::trunc(bounds.right - record->scrollBarWidth + 1))};
        record->hScrollBar = MakeScrollBar(record, hFrame, 5000, 5000, BigListHScrollAction);
        if (!record->hScrollBar) {
            DisposeRecord(record);
            return memFullErr;
        }
        HIViewSetVisible(record->hScrollBar, true);
        record->hScrollWidth = 5000;
        BigListUpdateHScroll(record, false);
        record->contentRect.bottom -= record->scrollBarWidth;
    }
    // Has to follow the cut to contentRect.bottom above, or the page would count rows that lie
    // under the horizontal bar.
    BigListRecomputeRowsPerPage(record);
    *out = record;
    return noErr;
}

void BigListDispose(BigListRec* record) {
    if (record)
        DisposeRecord(record);
}

// The flag is set first because the bar visibility is computed from it.
void BigListShow(BigListRec* record) {
    record->shown = true;
    BigListSetBarsVisibility(record);
    BigListUpdateVScroll(record);
    BigListUpdateHScroll(record, true);
    BigListInvalidateBounds(record, false);
}

void BigListHide(BigListRec* record) {
    record->shown = false;
    BigListSetBarsVisibility(record);
    BigListUpdateVScroll(record);
    BigListUpdateHScroll(record, true);
    BigListInvalidateBounds(record, false);
}

bool BigListIsShown(const BigListRec* record) { return record && record->shown; }

void BigListBeginUpdate(BigListRec* record) {
    // Only the outermost call saves the shown state. A nested call would otherwise save the false
    // that was set here, and the list would stay hidden after the last BigListEndUpdate.
    if (record->updateDepth++ == 0) {
        record->savedShown = record->shown;
        record->shown = false;
    }
}

void BigListEndUpdate(BigListRec* record) {
    // A call without a matching begin is ignored, and inner calls of a nested pair just lower the
    // depth. The work below runs when the depth returns to 0.
    if (record->updateDepth <= 0 || --record->updateDepth > 0)
        return;
    // The state saved by the outermost begin is put back before the bars are updated, since their
    // visibility depends on it.
    record->shown = record->savedShown;
    if (record->shown)
        BigListInvalidateBounds(record, false);
    BigListSetBarsVisibility(record);
    BigListInvalidateBounds(record, false);
    BigListUpdateVScroll(record);
    BigListUpdateHScroll(record, true);
}

void BigListActivate(BigListRec* record, bool active, bool focused, bool enableScrollBars) {
    record->extendValid = false;
    BigListSetBarsVisibility(record);
    // The results of both calls are gathered, so that a change in either bar causes a redraw even
    // if the list's own state is the same.
    bool barsChanged = record->delegate->SetControlActive(record->vScrollBar, enableScrollBars);
    // The call stands to the left of the || so that it runs even when the vertical bar has already
    // reported a change.
    if (record->hScrollBar)
        barsChanged = record->delegate->SetControlActive(record->hScrollBar, enableScrollBars) || barsChanged;
    // A list in an inactive state cannot be focused, whatever the caller passes.
    const bool newFocused = focused && active;
    if (active != record->active || newFocused != record->focused || barsChanged) {
        record->active = active;
        record->focused = newFocused;
        BigListInvalidateBounds(record, false);
    }
}

bool BigListIsActive(const BigListRec* record) { return record->active; }
bool BigListIsFocused(const BigListRec* record) { return record->focused; }
bool BigListIsActiveAndFocused(const BigListRec* record) { return record->active && record->focused; }

void BigListSetUseWindowActiveState(BigListRec* record, bool follows) {
    if (record->followsWindowActivity == follows)
        return;
    record->followsWindowActivity = follows;
    BigListInvalidateBounds(record, false);
}

bool BigListGetUseWindowActiveState(const BigListRec* record) { return record->followsWindowActivity; }

// Returns the previous setting and does not redraw, so the caller invalidates the list if the
// change should appear. The alternating-rows setter works the same way.
bool BigListSetSourceListStyle(BigListRec* record, bool on) { return std::exchange(record->sourceListStyle, on); }
bool BigListGetSourceListStyle(const BigListRec* record) { return record->sourceListStyle; }
bool BigListSetAlternatingRows(BigListRec* record, bool on) { return std::exchange(record->alternatingRows, on); }
bool BigListGetAlternatingRows(const BigListRec* record) { return record->alternatingRows; }

// Asks for immediate rendering just when the list is shown; otherwise the content is invalidated
// without it.
void BigListInvalidate(BigListRec* record) { BigListInvalidateContent(record, record->shown); }

void BigListInvalidateRect(BigListRec* record, const Rect& rect, bool renderNow) {
    record->delegate->InvalidateRect(rect, renderNow);
}

// --- Geometry ---------------------------------------------------------------------

void BigListSetSize(BigListRec* record, float width, float height) {
    // The old bounds are kept to work out, at the end, which strips need redrawing.
    const Rect old = record->bounds;
    Rect port = record->delegate->GetWindowPortBounds();
    record->extendValid = false;
    record->bounds.right = record->bounds.left + width;
    record->bounds.bottom = record->bounds.top + height;
    // The steps from here build on one another: the content height gives the rows per page, these
    // come before the decision whether the vertical bar is needed, and that decision sets the
    // right edge of the content.
    record->contentRect.bottom = record->hScrollBar ? record->bounds.bottom - record->scrollBarWidth
                                                    : record->bounds.bottom;
    BigListRecomputeRowsPerPage(record);
    BigListUpdateVScrollNeed(record, true);
    record->contentRect.right =
        record->vScrollNeeded ? record->bounds.right - record->scrollBarWidth : record->bounds.right;

    Rect bar(record->bounds.top, record->bounds.right - record->scrollBarWidth, record->bounds.bottom,
             record->bounds.right);
    if (record->hScrollBar)
        bar.bottom -= record->scrollBarWidth;
    // A bar that ends a little above the window's bottom and inside its right edge does not meet
    // the grow box. Moving the assumed port bottom down by 10 makes the test below less likely to
    // shorten it.
    if (bar.bottom < port.bottom && port.bottom - bar.bottom <= 10 + record->growBoxSize &&
        record->bounds.right < port.right)
        port.bottom += 10;
    WindowAttributes attributes = 0;
    GetWindowAttributes(record->window, &attributes);
    // Room is kept just in resizable windows, and when the bar reaches into the grow box both
    // vertically and horizontally. With a port of 400 by 400 and a grow size of 15, a list filling
    // the port has its bar end at 385.
    if ((attributes & kWindowResizableAttribute) && bar.bottom > port.bottom - record->growBoxSize &&
        record->bounds.right >= port.right - record->growBoxSize)
        bar.bottom = record->bounds.bottom - record->growBoxSize;
    // Away from the window's right edge the bar moves one point left, so it stays inside the
    // bounds there.
    if (record->bounds.right < port.right) {
        bar.left -= 1;
        bar.right -= 1;
    }
    record->delegate->SetControlBounds(record->vScrollBar, bar);

    if (record->hScrollBar) {
        record->delegate->SetControlBounds(record->hScrollBar,
                                           Rect(record->contentRect.bottom, record->bounds.left,
                                                record->bounds.bottom, record->contentRect.right));
        record->delegate->SetControlVisible(record->hScrollBar,
                                            record->shown && BigListHScrollBarVisibleWidth(record));
    }

    // The strip starts left of the smaller right edge so that it covers the bar's place before and
    // after the change. Going from a right edge of 400 to 300 with a bar width of 15, it runs from
    // 249 to 400.
    if (old.right != record->bounds.right)
        record->delegate->InvalidateRect(
            Rect(old.top, std::min(old.right, record->bounds.right) - (record->scrollBarWidth + 36), old.bottom,
                 std::max(old.right, record->bounds.right)),
            false);
    // Covers just the band between the old and the new bottom, whichever of them is lower.
    if (old.bottom != record->bounds.bottom)
        record->delegate->InvalidateRect(Rect(std::min(old.bottom, record->bounds.bottom), old.left,
                                              std::max(old.bottom, record->bounds.bottom), old.right),
                                         false);
    if (record->shown)
        BigListUpdateVScroll(record);
    // Runs after the page size is known, since a larger page can leave the old scroll position too
    // far down.
    BigListClampScroll(record);
    if (record->shown)
        BigListUpdateHScroll(record, true);
}

void BigListMoveTo(BigListRec* record, float left, float top) {
    const float dh = left - record->bounds.left;
    const float dv = top - record->bounds.top;
    // Dropped even when the position turns out to be unchanged.
    record->extendValid = false;
    if (dh == 0 && dv == 0)
        return;
    auto offset = [&](Rect& r) {
        r.left += dh;
        r.right += dh;
        r.top += dv;
        r.bottom += dv;
    };
    offset(record->bounds);
    offset(record->contentRect);
    for (ControlRef bar : {record->vScrollBar, record->hScrollBar}) {
        if (!bar)
            continue;
        // Shifting the bar's present frame, and not computing a new one, keeps any shortening made
        // for the grow box.
        Rect frame = record->delegate->GetControlBounds(bar);
        offset(frame);
        record->delegate->SetControlBounds(bar, frame);
    }
}

Rect BigListGetBounds(const BigListRec* record) { return record->bounds; }

void BigListSetRowHeight(BigListRec* record, float rowHeight) {
    // Limited before the comparison, so that asking for 0 when the height is already 1 counts as
    // no change.
    rowHeight = std::max(1.0f, rowHeight);
    if (rowHeight == record->rowHeight)
        return;
    record->extendValid = false;
    record->rowHeight = rowHeight;
    BigListRecomputeRowsPerPage(record);
    if (record->shown)
        BigListUpdateVScroll(record);
    BigListClampScroll(record);
}

float BigListGetRowHeight(const BigListRec* record) { return record->rowHeight; }
int BigListGetRowsPerPage(const BigListRec* record) { return record->rowsPerPage; }
int BigListGetFullRowsPerPage(const BigListRec* record) { return record->fullRowsPerPage; }

Rect BigListCalcRowFrame(const BigListRec* record, int row) {
    // With no hidden rows the position is plain arithmetic. With a top of 100, a first row of 10
    // and rows of 20, row 12 starts at 140. The row is not checked, so rows above the page get
    // frames above the bounds.
    if (record->hiddenCount == 0) {
        Rect frame;
        frame.top = record->bounds.top + float(row - record->firstRow) * record->rowHeight;
        frame.bottom = frame.top + record->rowHeight;
        frame.left = record->bounds.left - record->hOffset;
        frame.right = record->contentRect.right;
        return frame;
    }
    // A hidden row takes no space and has no frame.
    if (BigListValidRow(record, row) && record->hidden[size_t(row)])
        return Rect();
    // Indexes outside the list count as visible, so a position past the last row still moves by a
    // full row height and the arrays are not read out of range.
    auto visibleAt = [&](int index) { return index >= record->rowCount || index < 0 || !record->hidden[size_t(index)]; };
    float top = record->contentRect.top;
    // Walks from the first row on the page to the wanted one, adding a height for each visible row
    // between them. The cost grows with that distance.
    if (row >= record->firstRow) {
        for (int index = record->firstRow; index < row; ++index)
            if (visibleAt(index))
                top += record->rowHeight;
    } else {
        // For a row above the page the walk goes upward and includes the row itself, since its top
        // lies one height above its bottom edge.
        for (int index = record->firstRow - 1; index >= row; --index)
            if (visibleAt(index))
                top -= record->rowHeight;
    }
    return Rect(top, record->contentRect.left - record->hOffset, top + record->rowHeight, record->contentRect.right);
}

Rect BigListGetRowFrame(const BigListRec* record, int row) {
    // Unlike BigListCalcRowFrame, this returns an empty frame for rows out of range, and it insets
    // the left edge by 4.
    if (!BigListIsVisibleRow(record, row))
        return Rect();
    Rect frame = BigListCalcRowFrame(record, row);
    frame.left += 4;
    return frame;
}

namespace {

// The bounds less the visible vertical bar's strip and the horizontal bar's strip.
Rect HitArea(const BigListRec* record) {
    Rect area = record->bounds;
    if (record->shown && record->vScrollNeeded)
        area.right -= record->scrollBarWidth;
    if (record->hScrollBar)
        area.bottom -= record->scrollBarWidth;
    return area;
}

}  // namespace

int BigListRowAtPoint(const BigListRec* record, float v, float h) {
    if (!record)
        return -1;
    const Rect area = HitArea(record);
    // The top and left edges are inside and the bottom and right edges outside, so a point on a
    // shared border belongs to one area.
    if (v < area.top || v >= area.bottom || h < area.left || h >= area.right)
        return -1;
    float top = record->bounds.top;
    // Hidden rows are skipped without moving down. With a top of 0, rows of 20, a first row of 5
    // and row 6 hidden, a v of 25 gives row 7. A point below the last row gives -1.
    for (int row = record->firstRow; row < record->rowCount && top < area.bottom; ++row) {
        if (record->hidden[size_t(row)])
            continue;
        if (v >= top && v < top + record->rowHeight)
            return row;
        top += record->rowHeight;
    }
    return -1;
}

// Gives a nearest position where BigListRowAtPoint would give -1: points above the list map to the
// first row on the page, and points below the last row give rowCount. Callers must therefore not
// index the arrays with the result unchecked.
int BigListRowAtV(const BigListRec* record, float v) {
    if (record->hiddenCount == 0) {
        const int offset = int(std::floor((v - record->bounds.top) / record->rowHeight));
        // With a top of 0, a first row of 0 and rows of 20, a v of 40 gives an offset of 2, which
        // the test below lowers to row 1. A v of 41 stays at row 2.
        int row = record->firstRow + std::max(0, offset);
        // The band's bottom edge belongs to the row above.
        if (offset > 0 && record->bounds.top + float(offset) * record->rowHeight == v)
            --row;
        return std::min(row, record->rowCount);
    }
    float top = record->bounds.top;
    int row = record->firstRow;
    for (; row < record->rowCount; ++row) {
        if (record->hidden[size_t(row)])
            continue;
        // The <= keeps the same rule as above: the bottom edge belongs to the row that ends there.
        if (v <= top + record->rowHeight)
            return row;
        top += record->rowHeight;
    }
    return row;
}

// Returns the index just past the nth visible row counted from the first row, limited to rowCount.
// With a first row of 0, row 1 hidden and n of 3, the rows counted are 0, 2 and 3, so the result
// is 4.
int BigListPageEnd(const BigListRec* record, int n) {
    // The sum is made in 64 bits because n may be large enough to overflow an int when added to
    // the first row.
    if (record->hiddenCount == 0)
        return int(std::min<int64_t>(int64_t(record->firstRow) + std::max(n, 0), record->rowCount));
    int counted = 0;
    int index = record->firstRow;
    while (counted < n && index < record->rowCount) {
        if (!record->hidden[size_t(index)])
            ++counted;
        ++index;
    }
    return std::min(index, record->rowCount);
}

// Both ends are inclusive and either pointer may be null. For an empty list the last row comes out
// one less than the first, so callers should loop with first <= last.
void BigListGetVisibleRange(const BigListRec* record, int* first, int* last) {
    if (first)
        *first = record->firstRow;
    if (last)
        *last = BigListPageEnd(record, record->rowsPerPage) - 1;
}

void BigListGetFullyVisibleRange(const BigListRec* record, int* first, int* last) {
    if (first)
        *first = record->firstRow;
    if (last)
        *last = BigListPageEnd(record, record->fullRowsPerPage) - 1;
}

// Compares indexes alone, so a hidden row lying between visible ones also counts as being on the
// page.
bool BigListIsRowOnPage(const BigListRec* record, int row) {
    return row >= record->firstRow && row < BigListPageEnd(record, record->rowsPerPage);
}

bool BigListIsRowFullyOnPage(const BigListRec* record, int row) {
    return row >= record->firstRow && row < BigListPageEnd(record, record->fullRowsPerPage);
}

ControlRef BigListGetVScrollBar(const BigListRec* record) { return record->vScrollBar; }
ControlRef BigListGetHScrollBar(const BigListRec* record) { return record->hScrollBar; }

// --- Rows ---------------------------------------------------------------------------

OSStatus BigListInsertRows(BigListRec* record, int at, int count) {
    // A null record or a count of 0 or less is a successful no-op, not an error.
    if (!record || count <= 0)
        return noErr;
    // The sum is widened first, so that the check itself cannot overflow.
    if (int64_t(record->rowCount) + count > INT32_MAX)
        return memFullErr;
    // Positions outside the list are moved to its start or end, so a very large value appends.
    at = std::clamp(at, 0, record->rowCount);
    try {
        // Grow every array first, so that a failure leaves them all as they were.
        const size_t newSize = size_t(record->rowCount) + size_t(count);
        // Reserves at least twice the old capacity, so that adding rows one at a time does not
        // reallocate on each call. Growing from a capacity of 100 to 101 rows reserves 200.
        auto grow = [newSize](auto& array) {
            if (array.capacity() < newSize)
                array.reserve(std::max(newSize, array.capacity() * 2));
        };
        grow(record->selected);
        grow(record->hidden);
        if (record->hasItems)
            grow(record->items);
    } catch (const std::bad_alloc&) {
        return memFullErr;
    }
    // From here on nothing needs more memory, so the record can be changed. Row numbers held from
    // before the insertion may now name other rows, which is why the timer, extendValid and the
    // anchor are reset.
    BigListRemoveClickTimer(record);
    record->extendValid = false;
    record->anchorRow = -1;
    // New rows start unselected, visible and with a null item. As none of them is hidden,
    // hiddenCount stays as it is.
    record->selected.insert(record->selected.begin() + at, size_t(count), 0);
    record->hidden.insert(record->hidden.begin() + at, size_t(count), 0);
    if (record->hasItems)
        record->items.insert(record->items.begin() + at, size_t(count), nullptr);
    record->rowCount += count;
    BigListUpdateVScrollNeed(record, false);
    if (record->shown) {
        // Rows from the insertion point down have moved, so the redraw runs to the bottom of the
        // bounds. An insertion above the page has a frame above the bounds, and the top is limited
        // to them.
        const Rect frame = BigListCalcRowFrame(record, at);
        record->delegate->InvalidateRect(
            Rect(std::max(frame.top, record->bounds.top), record->bounds.left, record->bounds.bottom,
                 record->bounds.right),
            false);
        BigListUpdateVScroll(record);
        BigListUpdateHScroll(record, true);
    }
    return noErr;
}

void BigListDeleteRows(BigListRec* record, int first, int count) {
    if (!record || count < 1 || first >= record->rowCount)
        return;
    first = std::max(first, 0);
    // Written as a subtraction so that a huge count cannot overflow; it then means up to the last
    // row.
    count = std::min(count, record->rowCount - first);
    BigListRemoveClickTimer(record);
    record->extendValid = false;
    record->anchorRow = -1;
    const auto begin = record->hidden.begin() + first;
    // The hidden rows must be counted before their flags are erased. The count looks for the value
    // 1, so the hidden flags have to be stored as exactly 0 or 1.
    record->hiddenCount -= int(std::count(begin, begin + count, uint8_t(1)));
    record->hidden.erase(begin, begin + count);
    // The three arrays and rowCount have to shrink together, since a row number indexes all of
    // them. The selection callback is not called from here, even when selected rows go.
    record->selected.erase(record->selected.begin() + first, record->selected.begin() + first + count);
    if (record->hasItems)
        record->items.erase(record->items.begin() + first, record->items.begin() + first + count);
    record->rowCount -= count;
    // Keeps the first row within the list after the end has moved up; it may equal rowCount, which
    // loops over the page treat as empty.
    if (record->firstRow > record->rowCount)
        record->firstRow = record->rowCount;
    BigListUpdateVScrollNeed(record, false);
    if (record->shown) {
        BigListInvalidateBounds(record, false);
        BigListUpdateVScroll(record);
        BigListUpdateHScroll(record, true);
    }
}

void BigListDeleteSelectedRows(BigListRec* record) {
    // Works from the end toward the start, so that a deletion does not shift the rows still to be
    // handled. With rows 2, 3 and 7 selected, row 7 goes first and then 2 and 3 as a single run.
    int last = BigListPrevSelectedRow(record, record->rowCount - 1);
    while (last >= 0) {
        int first = last;
        while (first > 0 && record->selected[size_t(first - 1)])
            --first;
        BigListDeleteRows(record, first, last - first + 1);
        // When the run began at row 0 this searches from -1, which finds nothing and ends the
        // loop.
        last = BigListPrevSelectedRow(record, first - 1);
    }
}

int BigListCountRows(const BigListRec* record) { return record ? record->rowCount : 0; }

bool BigListIsRowHidden(const BigListRec* record, int row) {
    return BigListValidRow(record, row) && record->hidden[size_t(row)];
}

bool BigListSetRowVisible(BigListRec* record, int row, bool visible) {
    // The return value is the earlier visibility, and false also stands for a row out of range.
    if (!BigListValidRow(record, row))
        return false;
    const bool wasVisible = !record->hidden[size_t(row)];
    if (wasVisible == visible)
        return wasVisible;
    // A row is deselected before it is hidden, so a hidden row does not stay selected. This goes
    // through the selection code and can therefore call the selection callback.
    if (!visible && record->selected[size_t(row)])
        BigListSetRangeSelectedEx(record, row, row, false, true);
    record->hidden[size_t(row)] = visible ? 0 : 1;
    // hiddenCount must match the flags exactly, because a count of 0 switches the geometry
    // functions to arithmetic that ignores the flags.
    record->hiddenCount += visible ? -1 : 1;
    BigListUpdateVScrollNeed(record, false);
    BigListUpdateVScroll(record);
    BigListInvalidateBounds(record, false);
    return wasVisible;
}

void BigListSetRowItem(BigListRec* record, int row, void* item) {
    // Does nothing in a list created without items, as its items array is not filled along with
    // the rows.
    if (!record || !record->hasItems || !BigListValidRow(record, row))
        return;
    record->extendValid = false;
    record->items[size_t(row)] = item;
    if (record->shown && BigListIsRowOnPage(record, row))
        record->delegate->InvalidateRect(BigListCalcRowFrame(record, row), false);
}

void* BigListGetRowItem(const BigListRec* record, int row) {
    if (!record || !record->hasItems || !BigListValidRow(record, row))
        return nullptr;
    return record->items[size_t(row)];
}

int BigListFindRowItem(const BigListRec* record, const void* item) {
    if (!record || !record->hasItems)
        return -1;
    // A linear search that returns the first match. Searching for null finds the first row that
    // has no item.
    const auto found = std::find(record->items.begin(), record->items.end(), item);
    return found == record->items.end() ? -1 : int(found - record->items.begin());
}

void BigListSetRefCon(BigListRec* record, void* refCon) { record->refCon = refCon; }
void* BigListGetRefCon(const BigListRec* record) { return record->refCon; }

// --- Selection ---------------------------------------------------------------------

bool BigListSetRangeSelectedEx(BigListRec* record, int first, int last, bool value, bool notify) {
    if (!record)
        return false;
    record->extendValid = false;
    // The range is clipped to the list, so callers can pass ends beyond it. In an empty list the
    // last row becomes -1 and the range is rejected.
    first = std::max(first, 0);
    last = std::min(record->rowCount - 1, last);
    if (first > last)
        return false;
    bool changed = false;
    for (int row = first; row <= last; ++row) {
        // Selecting a range passes over its hidden rows: their target is false, so they stay
        // unselected.
        const bool target = value && !record->hidden[size_t(row)];
        uint8_t& flag = record->selected[size_t(row)];
        if (bool(flag) == target)
            continue;
        flag = target ? 1 : 0;
        changed = true;
        // Source lists skip the single rows, because their whole bounds are invalidated once after
        // the loop.
        if (!record->sourceListStyle && record->shown && BigListIsRowOnPage(record, row))
            record->delegate->InvalidateRect(BigListCalcRowFrame(record, row), false);
        // While notifications are deferred the callback is held back, and this flag records that
        // something changed in the meantime.
        if (record->deferNotify)
            record->changedWhileDeferred = true;
    }
    if (!changed)
        return false;
    if (record->sourceListStyle || record->hostView)
        BigListInvalidateBounds(record, false);
    // The anchor stands for a lone selected row, so a change made here invalidates it.
    // BigListSelectOnly has to set it again after its own calls.
    record->anchorRow = -1;
    // Called last, when the flags and the anchor are already up to date, so the callback can query
    // the selection.
    if (notify && !record->deferNotify && record->selectionChangedProc)
        record->selectionChangedProc(record, true);
    return true;
}

bool BigListSetRangeSelected(BigListRec* record, int first, int last, bool value) {
    return BigListSetRangeSelectedEx(record, first, last, value, true);
}

bool BigListSetRowSelected(BigListRec* record, int row, bool value) {
    if (!BigListValidRow(record, row))
        return false;
    return BigListSetRangeSelectedEx(record, row, row, value, true);
}

bool BigListSetAllSelected(BigListRec* record, bool value) {
    // The range is clipped to the rows that exist, and hidden rows remain unselected.
    return BigListSetRangeSelectedEx(record, 0, kBigListLastRow, value, true);
}

// Clears the other selected rows and selects this one, calling the callback at most once at the
// end. A row out of range, such as -1, clears the whole selection.
bool BigListSelectOnly(BigListRec* record, int row) {
    if (!record)
        return false;
    bool changed = false;
    // Only the rows that are selected need clearing; walk them, not every row.
    for (int other = BigListNextSelectedRow(record, 0); other >= 0; other = BigListNextSelectedRow(record, other + 1)) {
        if (other == row)
            continue;
        // The call comes before the || so that each row is cleared even after an earlier one has
        // set changed. Passing false for notify avoids a callback per row.
        changed = BigListSetRangeSelectedEx(record, other, other, false, false) || changed;
    }
    if (BigListValidRow(record, row)) {
        // The anchor is set after this call, because a change inside it resets the anchor to -1.
        changed = BigListSetRangeSelectedEx(record, row, row, true, false) || changed;
        record->anchorRow = row;
    }
    if (changed && !record->deferNotify && record->selectionChangedProc)
        record->selectionChangedProc(record, true);
    return changed;
}

bool BigListIsRowSelected(const BigListRec* record, int row) {
    return BigListIsVisibleRow(record, row) && record->selected[size_t(row)];
}

int BigListCountSelectedRows(const BigListRec* record) {
    if (!record)
        return 0;
    int count = 0;
    for (int row = 0; row < record->rowCount; ++row)
        if (record->selected[size_t(row)] && !record->hidden[size_t(row)])
            ++count;
    return count;
}

bool BigListHasSelection(const BigListRec* record) {
    // A set anchor answers at once; otherwise the rows are searched.
    return record && (record->anchorRow >= 0 || BigListNextSelectedRow(record, 0) >= 0);
}

int BigListGetFirstSelectedRow(const BigListRec* record) {
    if (!record)
        return -1;
    // After BigListSelectOnly the anchor is both the first and the last selected row, so both
    // getters can return it without a search.
    return record->anchorRow >= 0 ? record->anchorRow : BigListNextSelectedRow(record, 0);
}

int BigListGetLastSelectedRow(const BigListRec* record) {
    if (!record)
        return -1;
    return record->anchorRow >= 0 ? record->anchorRow : BigListPrevSelectedRow(record, record->rowCount - 1);
}

namespace {

// The search includes the starting row, so to continue after a match pass the row after it. A
// negative start begins at row 0, and hidden rows are skipped whichever flag is wanted.
int NextWithFlag(const BigListRec* record, int from, bool selected) {
    if (!record)
        return -1;
    for (int row = std::max(from, 0); row < record->rowCount; ++row)
        if (!record->hidden[size_t(row)] && bool(record->selected[size_t(row)]) == selected)
            return row;
    return -1;
}

// The same search toward the start. A start beyond the end begins at the last row, and a negative
// one finds nothing.
int PrevWithFlag(const BigListRec* record, int from, bool selected) {
    if (!record)
        return -1;
    for (int row = std::min(from, record->rowCount - 1); row >= 0; --row)
        if (!record->hidden[size_t(row)] && bool(record->selected[size_t(row)]) == selected)
            return row;
    return -1;
}

}  // namespace

int BigListNextSelectedRow(const BigListRec* record, int from) { return NextWithFlag(record, from, true); }
int BigListPrevSelectedRow(const BigListRec* record, int from) { return PrevWithFlag(record, from, true); }
int BigListNextUnselectedRow(const BigListRec* record, int from) { return NextWithFlag(record, from, false); }
int BigListPrevUnselectedRow(const BigListRec* record, int from) { return PrevWithFlag(record, from, false); }
int BigListGetFirstUnselectedRow(const BigListRec* record) { return NextWithFlag(record, 0, false); }
int BigListGetLastUnselectedRow(const BigListRec* record) {
    // The null check is needed here because rowCount is read before PrevWithFlag can make its own
    // check.
    return record ? PrevWithFlag(record, record->rowCount - 1, false) : -1;
}

// Unlike the searches for selected rows, this one leaves out the given row. Passing -1 finds the
// first visible row.
int BigListNextVisibleRow(const BigListRec* record, int row) {
    if (!record)
        return -1;
    for (int next = std::max(row + 1, 0); next < record->rowCount; ++next)
        if (!record->hidden[size_t(next)])
            return next;
    return -1;
}

// Leaves out the given row as well, so passing rowCount finds the last visible row.
int BigListPrevVisibleRow(const BigListRec* record, int row) {
    if (!record)
        return -1;
    for (int prev = std::min(row - 1, record->rowCount - 1); prev >= 0; --prev)
        if (!record->hidden[size_t(prev)])
            return prev;
    return -1;
}

// A null procedure turns the callback off, since it is tested before each call.
void BigListSetSelectionChangedProc(BigListRec* record, BigListSelectionChangedProc proc) {
    record->selectionChangedProc = proc;
}
