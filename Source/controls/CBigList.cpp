// CBigList and CBigListItem: rows and items, selection, colours, the engine's
// callbacks, type-to-select and wheel scrolling. Dragging and dropping rows
// is in CBigListDragging.cpp.

#include "controls/CBigList.h"

#include "Graphics/NSFont.h"
#include "CoreFoundation/CFDate.h"
#include "Foundation/NSString.h"
#include "HIToolbox/HITheme.h"
#include "HIToolbox/KeyModifiers.h"
#include "controls/ListMouseTracking.h"
#include "controls/NSFont-XQExtensions.h"
#include "controls/NSImage-XQExtensions.h"
#include "foundation/DrawingUtilities.h"
#include "foundation/StCGContextGStateSaver.h"
#include "HIToolbox/ThemeCursor.h"
#include "HIToolbox/WindowEvents.h"
#include "foundation/BroadcastMessages.h"
#include "foundation/CPrefManager.h"

#include <algorithm>
#include <cctype>
#include <climits>
#include <cmath>
#include <cwctype>

// The first two messages carry the list's pointer. The third carries a BigListHoverClick that
// exists only while the message is being sent, so a listener must copy what it wants to keep.
const CFStringRef kMsgBigListDidChangeSelectedItems = CFSTR("BigListDidChangeSelectedItems");
const CFStringRef kMsgBigListDidChangeHoverItem = CFSTR("BigListDidChangeHoverItem");
const CFStringRef kMsgBigListHoverItemClicked = CFSTR("BigListHoverItemClicked");

namespace {

const CFStringRef kListDisplayFontKey = CFSTR("ListDisplayFont");
constexpr OSType kNoLanguage = 'null';

// The list that received the last typed key (null or a live list).
CBigList* gLastTypingList = nullptr;
float gRingGrayLevel = 0.5f;  // read from the preferences when the first list is made

CBigList* ListOf(BigListRec* record) { return static_cast<CBigList*>(BigListGetRefCon(record)); }

}  // namespace

// --- CBigListItem -------------------------------------------------------------------

namespace {

const CFStringRef kModifiedSuffix = CFSTR("_Modified");

// The image name for the button's look: "<base>Hover<suffix>" under the
// mouse, "<base>Selected<suffix>" on a selected row, else the name itself.
ObjectRef<CFStringRef> ButtonImageName(CFStringRef name, bool hover, bool selected, bool* modified) {
    // Inserts the look before the suffix, so "Note_Modified" under the mouse becomes
    // "NoteHover_Modified". Hover wins over selection. The modified flag is set in all cases and
    // tells the caller whether to draw the ring.
    ObjectRef<CFStringRef> base(name);
    CFStringRef suffix = CFSTR("");
    *modified = CFStringHasSuffix(name, kModifiedSuffix);
    if (*modified) {
        suffix = kModifiedSuffix;
        const CFIndex length = CFStringGetLength(name) - CFStringGetLength(kModifiedSuffix);
        base = Adopt(CFStringCreateWithSubstring(nullptr, name, CFRangeMake(0, length)));
    }
    if (hover)
        return Adopt(CFStringCreateWithFormat(nullptr, nullptr, CFSTR("%@Hover%@"), base.Get(), suffix));
    if (selected)
        return Adopt(CFStringCreateWithFormat(nullptr, nullptr, CFSTR("%@Selected%@"), base.Get(), suffix));
    return ObjectRef<CFStringRef>(name);
}

}  // namespace

// Draws just the row's button: its image in the fitting look, then the ring of a modified item.
// Nothing is drawn while the list renders a drag image, and a null update shape skips the clipping
// test, as DrawRowItem and DrawForDragImage rely on.
void CBigListItem::Draw(Rect& rowRect, HIShapeRef update, CGContextRef context) {
    if (!fList || !context || fList->IsRenderingDragImage())
        return;
    CFStringRef name = GetImageName();
    if (!name)
        return;
    const Rect button = CBigList::RowButtonRect(rowRect);
    const CGRect buttonRect = button.ToCGRect();
    if (update && !HIShapeIntersectsRect(update, &buttonRect))
        return;
    const bool active = IsWindowActive(fList->GetWindow());
    const bool selected = IsSelected();
    const bool pressed = fList->IsRowButtonPressed(fRow);
    bool modified = false;
    ObjectRef<CFStringRef> look =
        ButtonImageName(name, active && fList->GetHoverRow() == fRow, selected, &modified);
    NSImage* image = fList->GetImageNamed(look.Get());
    const unsigned transform = pressed ? NSImageXQExtensions::kImageTransformDarker
                               : !active ? NSImageXQExtensions::kImageTransformLighter
                                         : NSImageXQExtensions::kImageTransformNone;
    if (image && transform != NSImageXQExtensions::kImageTransformNone)
        image = NSImageXQExtensions::imageByApplyingTransform(image, transform);
    if (image)
        NSImageXQExtensions::drawInCGContext(image, context, button);
    if (!modified)
        return;
    StCGContextGStateSaver saver(context);
    // A selected row gets a darker ring. From the default level 0.5 it is 0.25 when selected and
    // 0.1 when also pressed; a level of 0.2 would go negative and is held at 0.
    const float less = selected ? (pressed ? 0.4f : 0.25f) : 0.0f;
    CGContextSetGrayStrokeColor(context, std::max(CBigList::ModifiedRingGrayLevel() - less, 0.0f), 1);
    CGContextSetLineWidth(context, 2);
    // Insetting by half the line width keeps the whole stroke inside the button.
    CGContextStrokeEllipseInRect(context, CGRectInset(buttonRect, 1, 1));
}

void CBigListItem::DrawForDragImage(Rect& rowRect, CGContextRef context) {
    fDrawingForDragImage = true;
    Draw(rowRect, nullptr, context);
    fDrawingForDragImage = false;
}

void CBigListItem::PrepareColors() {
    if (fList)
        fList->PrepareRowColors(fRow);
}

// Answers false for all rows during drag image rendering, even those not selected. An item without
// a list counts as unselected.
bool CBigListItem::IsDrawnUnselected() { return !(fList && fList->IsRenderingDragImage()) && !IsSelected(); }

void CBigListItem::AdjustDropLine(float*, float*, float*, float*) {}

bool CBigListItem::IsSelected() const { return fList && BigListIsRowSelected(fList->GetRecord(), fRow); }

bool CBigListItem::IsVisibleOnScreen() const { return fList && BigListIsRowOnPage(fList->GetRecord(), fRow); }

bool CBigListItem::SetSelected(bool selected) { return fList && fList->SetRowSelected(fRow, selected); }

bool CBigListItem::SelectOnly() { return fList && fList->SelectOnlyRow(fRow); }

void CBigListItem::SetRowVisible(bool visible) {
    if (fList)
        BigListSetRowVisible(fList->GetRecord(), fRow, visible);
}

// The four neighbour searches start one row away from the item, so it is never its own answer. The
// backward ones give up at row 0, which has nothing before it.
CBigListItem* CBigListItem::GetNextSelectedItem() const {
    return fList ? fList->GetItem(BigListNextSelectedRow(fList->GetRecord(), fRow + 1)) : nullptr;
}
CBigListItem* CBigListItem::GetPreviousSelectedItem() const {
    return fList && fRow > 0 ? fList->GetItem(BigListPrevSelectedRow(fList->GetRecord(), fRow - 1)) : nullptr;
}
CBigListItem* CBigListItem::GetNextUnselectedItem() const {
    return fList ? fList->GetItem(BigListNextUnselectedRow(fList->GetRecord(), fRow + 1)) : nullptr;
}
CBigListItem* CBigListItem::GetPreviousUnselectedItem() const {
    return fList && fRow > 0 ? fList->GetItem(BigListPrevUnselectedRow(fList->GetRecord(), fRow - 1)) : nullptr;
}

void CBigListItem::Redraw() {
    if (fList)
        fList->RedrawRow(fRow);
}

// Asks for rendering at once, where Redraw only marks the row for the next update. It also does
// without Redraw's test for a row on the page.
void CBigListItem::RedrawNow() {
    if (fList && fRow >= 0)
        fList->InvalidateRect(GetFrame(), true);
}

Rect CBigListItem::GetFrame() const { return fList ? BigListGetRowFrame(fList->GetRecord(), fRow) : Rect(); }

// --- CBigList: construction ------------------------------------------------------------

CBigList::CBigList(Rect bounds, BigListGraphicsDelegate* delegate, bool typeToSelect, float rowHeight,
                   bool followsListFont, bool dragEnabled, OSType dragFlavor)
    : fBounds(bounds), fFollowsListFont(followsListFont), fDragEnabled(dragEnabled), fDragFlavor(dragFlavor),
      fWindow(delegate ? delegate->GetWindow() : nullptr), fDelegate(delegate), fMinimumRowHeight(rowHeight),
      fTypeToSelect(typeToSelect) {
    CommonInit();
}

CBigList::CBigList(HIViewRef hostView, BigListGraphicsDelegate* delegate, bool typeToSelect, float rowHeight,
                   bool followsListFont, bool dragEnabled, OSType dragFlavor)
    : fBounds(0, 0, 100, 100), fFollowsListFont(followsListFont), fDragEnabled(dragEnabled),
      fDragFlavor(dragFlavor), fWindow(hostView ? GetControlOwner(hostView) : nullptr), fHostView(hostView),
      fDelegate(delegate), fMinimumRowHeight(rowHeight), fTypeToSelect(typeToSelect) {
    // The host view's frame replaces the 100 by 100 placeholder, in the order top, left, bottom,
    // right. Each edge is cut to a whole number by itself: y 10.6 and height 20.6 give 10 to 31.
    HIRect frame;
    if (hostView && HIViewGetFrame(hostView, &frame) == noErr)
        fBounds = Rect(std::trunc(float(frame.origin.y)), std::trunc(float(frame.origin.x)),
                       std::trunc(float(frame.origin.y + frame.size.height)),
                       std::trunc(float(frame.origin.x + frame.size.width)));
    CommonInit();
}

// A fixed height is used exactly as given, unlike the computed one, which is always made even. The
// computed height applies if the list follows the list font or was given 0. Only a list that
// follows the font listens for preference changes.
void CBigList::CommonInit() {
    const float computed = ComputeRowHeight();
    fRowHeight = (fFollowsListFont || fMinimumRowHeight == 0) ? computed : fMinimumRowHeight;
    if (fFollowsListFont && CPrefManager::Shared())
        CPrefManager::Shared()->AddListener(this);
}

// The order matters. The handler and timers go first because they hold a pointer to this list, and
// the rows go before the record because DeleteRows finds the items to delete through it. The
// update begun here is never ended, as the record is disposed of.
CBigList::~CBigList() {
    if (fHoverHandler)
        RemoveEventHandler(fHoverHandler);
    delete fDragTrackingTimer;
    delete fClickTimer;
    delete fSelectionTimer;
    ClearMatchTypingList();
    if (gLastTypingList == this)
        gLastTypingList = nullptr;
    if (fRecord) {
        BigListBeginUpdate(fRecord);
        DeleteRows(0, CountRows());
        RemoveDragHandlers();
        BigListDispose(fRecord);
        fRecord = nullptr;
    }
}

float CBigList::ModifiedRingGrayLevel() { return gRingGrayLevel; }

OSStatus CBigList::Create(bool acceptsDrops) {
    // Runs once per process, at the first Create. Later changes of the preference are not picked
    // up, and without a preference manager at that moment the ring level stays at 0.5.
    static const bool kRingGrayRead = [] {
        if (CPrefManager* prefs = CPrefManager::Shared())
            gRingGrayLevel = std::clamp(prefs->GetFloat(CFSTR("GrayLevelForModifiedRingsInListWidgets")), 0.0f, 1.0f);
        return true;
    }();
    (void)kRingGrayRead;
    if (fRecord || !fWindow || !fDelegate)
        return paramErr;
    fAcceptsDrops = acceptsDrops;
    const short controlSize = fScrollBarSize == 1 ? 1 : 0;
    OSStatus status = BigListNew(fBounds, fHostView, fDelegate, fRowHeight, UsesRowItems(), controlSize,
                                 fHasHorizontalScrollBar, DrawProc, &fRecord);
    if (status != noErr)
        return status;
    // ListOf finds the list through this refcon, so it is set before the other callbacks are
    // installed. DrawProc is already known to the engine by now and therefore copes with a null
    // list.
    BigListSetRefCon(fRecord, this);
    BigListSetScrollBlock(fRecord, [](void* refCon) { static_cast<CBigList*>(refCon)->DidScroll(); });
    BigListSetHScrollProc(fRecord, HScrollProc);
    BigListSetSelectionChangedProc(fRecord, SelectionChangedProc);
    if (fDragEnabled) {
        InstallDragHandlers();
        BigListSetDropProcs(fRecord, DropRowProc, DropFeedbackProc);
    }
    static const EventTypeSpec kCursorChange[] = {{kEventClassWindow, kEventWindowCursorChange}};
    // The handler keeps a bare pointer to this list, so the destructor has to remove it.
    InstallEventHandler(GetWindowEventTarget(fWindow), HoverHandler, 1, kCursorChange, this, &fHoverHandler);
    return noErr;
}

// --- Hover over row buttons ----------------------------------------------------------------

OSStatus CBigList::HoverHandler(EventHandlerCallRef call, EventRef event, void* data) {
    if (GetEventClass(event) != kEventClassWindow || GetEventKind(event) != kEventWindowCursorChange)
        return eventNotHandledErr;
    HIPoint mouse = CGPointZero;
    if (GetEventParameter(event, kEventParamMouseLocation, typeHIPoint, nullptr, sizeof mouse, nullptr, &mouse) ==
        noErr) {
        const Point quick = CGPointToQDPoint(mouse);
        static_cast<CBigList*>(data)->TrackHover(CGPointMake(quick.h, quick.v));
    }
    // Other handlers of the window still get the event, but their answer is dropped and noErr is
    // returned.
    CallNextEventHandler(call, event);
    return noErr;
}

void CBigList::TrackHover(HIPoint screenPoint) {
    if (!fRecord || !IsWindowActive(fWindow))
        return;
    const FloatPoint point = ListPointFromScreen(screenPoint);
    const Rect& b = fRecord->bounds;
    const bool inside = point.v >= b.top && point.v < b.bottom && point.h >= b.left && point.h < b.right;
    const int hover = inside && IsPointInRowButton(point) ? BigListRowAtPoint(fRecord, point.v, point.h) : -1;
    if (hover != fHoverRow) {
        const int old = fHoverRow;
        // An item's Draw asks the list for its hover row, so the field changes before the redraws.
        // Both rows are redrawn, one to lose the hover look and one to gain it.
        fHoverRow = hover;
        RedrawRow(old);
        RedrawRow(hover);
        BroadcastMessageWithPointer(kMsgBigListDidChangeHoverItem, this);
    }
    if (inside)
        SetThemeCursor(kThemeArrowCursor);
}

// --- Fonts and row height -----------------------------------------------------------

float CBigList::ComputeRowHeight() {
    if (fRowHeightValid)
        return fComputedRowHeight;
    NSFont* fallback = NSFont::systemFontOfSize(NSFont::smallSystemFontSize());
    NSFont* font = fallback;
    if (fFollowsListFont && CPrefManager::Shared())
        font = CPrefManager::Shared()->GetFontForLanguage(kNoLanguage, kListDisplayFontKey, fallback);
    const float cellHeight = float(NSFontXQExtensions::cellHeight(font));
    // The height is cut to a whole number, then raised to an even one, and is at least 2: with a
    // smaller minimum, a cell height of 15.2 gives 15 and then 16, while 14.9 gives 14.
    int height = int(std::trunc(std::max(fMinimumRowHeight, cellHeight)));
    if (height & 1)
        ++height;
    fComputedRowHeight = float(std::max(height, 2));
    fRowHeightValid = true;
    return fComputedRowHeight;
}

void CBigList::ListenToMessage(CFStringRef message, TObject*, void* param) {
    if (!fFollowsListFont || CFStringCompare(message, kMsgPrefChanged, 0) != kCFCompareEqualTo)
        return;
    const auto* change = static_cast<const PrefChangeParam*>(param);
    if (!change || !change->key || CFStringCompare(change->key, kListDisplayFontKey, 0) != kCFCompareEqualTo)
        return;
    // Without clearing the flag first, ComputeRowHeight would return the old cached height.
    fRowHeightValid = false;
    fRowHeight = ComputeRowHeight();
    if (fRecord) {
        BigListSetRowHeight(fRecord, fRowHeight);
        InvalidateAll();
    }
}

// --- Rows and items ---------------------------------------------------------------------

CBigListItem* CBigList::GetItem(int row) const {
    return static_cast<CBigListItem*>(BigListGetRowItem(fRecord, row));
}

// The list takes over the item: DeleteRows later destroys it with delete, so it must come from
// new. The item learns its row here, which its own drawing and selection calls depend on. Null
// empties the row.
void CBigList::SetRowItem(int row, CBigListItem* item) {
    if (!fRecord || row < 0 || row >= CountRows())
        return;
    BigListSetRowItem(fRecord, row, item);
    if (item)
        item->SetRow(row);
}

OSErr CBigList::InsertRows(int first, int count) {
    if (!fRecord || count <= 0)
        return fRecord ? noErr : paramErr;
    first = std::clamp(first, 0, CountRows());
    const int rows = CountRows();
    // Items store their row, so those from first on are renumbered while GetItem still finds them
    // at their old places. Inserting 3 rows at 2 in a list of 5 turns rows 2 to 4 into 5 to 7. If
    // the engine refuses, the loop below puts the old numbers back.
    for (int row = first; row < rows; ++row)
        if (CBigListItem* item = GetItem(row))
            item->SetRow(row + count);
    const OSStatus status = BigListInsertRows(fRecord, first, count);
    if (status != noErr) {
        for (int row = first; row < rows; ++row)
            if (CBigListItem* item = GetItem(row))
                item->SetRow(row);
        return OSErr(status);
    }
    ClearMatchTypingList();
    return noErr;
}

void CBigList::DeleteRows(int first, int count) {
    if (!fRecord || count < 1 || first >= CountRows())
        return;
    first = std::max(first, 0);
    // The range is cut at the end of the list: with 10 rows, first 8 and count 5 delete only rows
    // 8 and 9.
    count = std::min(count, CountRows() - first);
    for (int row = first; row < first + count; ++row) {
        CBigListItem* item = GetItem(row);
        // The row lets go of its item before the item is destroyed, so the engine is not left with
        // a dangling pointer.
        BigListSetRowItem(fRecord, row, nullptr);
        delete item;
    }
    for (int row = first + count; row < CountRows(); ++row)
        if (CBigListItem* item = GetItem(row))
            item->SetRow(row - count);
    BigListDeleteRows(fRecord, first, count);
    ClearMatchTypingList();
}

// Works from the bottom up, so that a deletion does not shift the rows still to be examined. Each
// pass deletes one run, and hidden rows between two selected ones go with it: with 3 and 5
// selected and 4 hidden, rows 3 to 5 are deleted in one call. A hidden row above the run's topmost
// selected row is not drawn into it.
void CBigList::DeleteSelectedRows() {
    if (!fRecord)
        return;
    int last = BigListGetLastSelectedRow(fRecord);
    while (last >= 0) {
        int first = last;
        for (int prev = first - 1; prev >= 0; --prev) {
            if (BigListIsRowHidden(fRecord, prev))
                continue;
            if (!BigListIsRowSelected(fRecord, prev))
                break;
            first = prev;
        }
        DeleteRows(first, last - first + 1);
        last = BigListPrevSelectedRow(fRecord, first - 1);
    }
}

void CBigList::DrawRowItem(int row, const Rect& rect, CGContextRef context) {
    if (CBigListItem* item = GetItem(row)) {
        Rect drawn = rect;
        item->Draw(drawn, nullptr, context);
    }
}

// --- Selection ---------------------------------------------------------------------------

bool CBigList::SetRowSelected(int row, bool selected) { return BigListSetRowSelected(fRecord, row, selected); }
bool CBigList::SetRowsSelected(int first, int last, bool selected) {
    return fRecord && BigListSetRangeSelected(fRecord, first, last, selected);
}
bool CBigList::SetAllSelected(bool selected) { return fRecord && BigListSetAllSelected(fRecord, selected); }
bool CBigList::SelectOnlyRow(int row) { return fRecord && BigListSelectOnly(fRecord, row); }

CBigListItem* CBigList::GetFirstSelectedItem() const { return GetItem(BigListGetFirstSelectedRow(fRecord)); }
CBigListItem* CBigList::GetLastSelectedItem() const { return GetItem(BigListGetLastSelectedRow(fRecord)); }
CBigListItem* CBigList::GetFirstUnselectedItem() const { return GetItem(BigListGetFirstUnselectedRow(fRecord)); }
CBigListItem* CBigList::GetLastUnselectedItem() const { return GetItem(BigListGetLastUnselectedRow(fRecord)); }

// A burst of changes ends in one message. The first change starts a timer that carries its changed
// flag, and further ones are ignored while that timer is pending, so their flags do not count.
// Nothing is scheduled while suppression is in force.
void CBigList::SelectionChangedProc(BigListRec* record, bool changed) {
    CBigList* list = ListOf(record);
    if (!list || list->fSelectionNotifySuppression != 0 || list->fSelectionTimer)
        return;
    list->fSelectionTimer = CTimer::NewTimer(list, changed ? 1 : 0, nullptr, 0, false);
}

void CBigList::TimerFired(CTimer* timer, UInt32 message, void*) {
    if (timer == fSelectionTimer) {
        const bool saved = fSelectionChangeFlag;
        fSelectionChangeFlag = message != 0;
        // Clearing the field before the broadcast lets a listener that changes the selection
        // schedule a new message. The change flag holds the timer's value only during the
        // broadcast and is then restored.
        fSelectionTimer = nullptr;
        BroadcastMessageWithPointer(kMsgBigListDidChangeSelectedItems, this);
        fSelectionChangeFlag = saved;
        delete timer;
    } else if (timer == fClickTimer) {
        fClickTimer = nullptr;
        ResetClickState();
        delete timer;
    } else if (timer == fDragTrackingTimer && fDragTrackingDrag) {
        // This timer is kept, not deleted: each firing repeats the in-window tracking step for the
        // current drag.
        DragTrackingHandler(kDragTrackingInWindow, fDragTrackingWindow, fDragTrackingDrag);
    }
}

// --- Drawing -----------------------------------------------------------------------------

bool CBigList::HasActiveLook() const {
    // Focus is not required of a list whose look follows its window.
    return fRecord && fRecord->active && (fRecord->focused || fRecord->followsWindowActivity);
}

// Fills fRowColors, one set shared by all rows, so it must run before the row that uses it is
// drawn and after the previous one is done. Selection is applied last and replaces the alternating
// background. In source list style a selected row has white text even without the active look.
void CBigList::PrepareRowColors(int row) {
    fRowColors = RowColors();
    if (!fRecord)
        return;
    if (fRecord->alternatingRows)
        fRowColors.backgroundBrush = ThemeBrush((row & 1) ? kThemeBrushListViewOddRowBackground
                                                          : kThemeBrushListViewEvenRowBackground);
    if (BigListIsRowSelected(fRecord, row)) {
        const bool activeLook = HasActiveLook();
        if (activeLook || fRecord->sourceListStyle)
            fRowColors.textBrush = fRowColors.secondTextBrush = kThemeBrushWhite;
        fRowColors.backgroundBrush =
            activeLook ? kThemeBrushAlternatePrimaryHighlightColor : kThemeBrushSecondaryHighlightColor;
    }
}

void CBigList::DrawProc(BigListRec* record, int row, const Rect* frame, short part, HIShapeRef update,
                        CGContextRef context, void* item) {
    CBigList* list = ListOf(record);
    if (!list)
        return;
    Rect rect = *frame;
    list->DrawRowPart(row, rect, part, update, context, item);
}

void CBigList::DrawRowPart(int, Rect& rect, short part, HIShapeRef update, CGContextRef context, void* item) {
    auto* rowItem = static_cast<CBigListItem*>(item);
    if (!rowItem)
        return;
    // The prepare part must come before the background part of the same row, because the
    // background uses the colours left in fRowColors. A row without an item gets neither.
    switch (part) {
    case kBigListPartPrepare:
        rowItem->PrepareColors();
        break;
    case kBigListPartBackground:
        if (context) {
            HIThemeSetFill(fRowColors.backgroundBrush, nullptr, context, kHIThemeOrientationNormal);
            CGContextFillRect(context, rect.ToCGRect());
        }
        break;
    case kBigListPartContent:
    case kBigListPartSelectedContent:
        rowItem->Draw(rect, update, context);
        break;
    default:
        break;
    }
}

void CBigList::Draw(HIShapeRef update, CGContextRef context) {
    if (fRecord)
        BigListDraw(fRecord, update, context);
}

void CBigList::InvalidateAll() {
    if (!fRecord || !IsShown())
        return;
    // Rounding outward covers partly filled units: 10.4 to 50.2 becomes 10 to 51.
    const Rect& b = fRecord->bounds;
    fDelegate->InvalidateRect(Rect(std::floor(b.top), std::floor(b.left), std::ceil(b.bottom), std::ceil(b.right)),
                              false);
}

void CBigList::RedrawRow(int row) {
    if (fRecord && IsShown() && BigListIsRowOnPage(fRecord, row))
        fDelegate->InvalidateRect(BigListGetRowFrame(fRecord, row), false);
}

void CBigList::InvalidateRect(const Rect& rect, bool renderNow) {
    if (fDelegate)
        fDelegate->InvalidateRect(rect, renderNow);
}

void CBigList::InvalidateScrollBars() {
    if (!fRecord)
        return;
    BigListUpdateVScroll(fRecord);
    BigListUpdateHScroll(fRecord, true);
}

Rect CBigList::GetRowFrame(int row) { return BigListGetRowFrame(fRecord, row); }

// --- Activation, clicks and the wheel ----------------------------------------------------

void CBigList::Activate(bool windowActive, bool focused, bool keyOrFloating) {
    if (fRecord)
        BigListActivate(fRecord, windowActive, focused, keyOrFloating);
    // The hover row is forgotten without a message; a later cursor event over a button sets it
    // again.
    fHoverRow = -1;
}

OSStatus CBigList::Click(FloatPoint point, UInt32 modifiers, double time, bool* doubleClick) {
    if (!fRecord)
        return paramErr;
    fInClick = true;
    OSStatus result = noErr;
    // A press on a row button is tracked on its own and does not reach the engine's click
    // handling, so it is never reported as a double click.
    if (IsPointInRowButton(point)) {
        if (doubleClick)
            *doubleClick = false;
        TrackRowButton(BigListRowAtPoint(fRecord, point.v, point.h), point);
    } else {
        delete fClickTimer;
        fClickTimer = CTimer::NewTimer(this, 0, nullptr, 0, false);
        result = BigListClick(fRecord, point.v, point.h, modifiers, time, doubleClick);
    }
    fInClick = false;
    return result;
}

// Follows the mouse until ListTrackMouse ends and sends the clicked message only if the mouse is
// then over the same row's button. Another row's button counts as outside.
void CBigList::TrackRowButton(int row, FloatPoint point) {
    const bool wasTracking = fButtonTracking;
    PrepareRowColors(row);
    fButtonTracking = fButtonPressed = true;
    fButtonRow = row;
    RedrawRow(row);
    const auto insideButton = [&](FloatPoint where) {
        return IsPointInRowButton(where) && BigListRowAtPoint(fRecord, where.v, where.h) == row;
    };
    FloatPoint where = point;
    while (ListTrackMouse(kEventDurationForever, &where)) {
        if (insideButton(where) != fButtonPressed) {
            fButtonPressed = !fButtonPressed;
            RedrawRow(row);
        }
    }
    fButtonTracking = wasTracking;
    const bool released = insideButton(where);
    // The pressed state is cleared before listeners run, so a listener finds the press already
    // finished.
    fButtonPressed = false;
    RedrawRow(row);
    fButtonRow = -1;
    if (released) {
        BigListHoverClick click = {this, row, GetItem(row)};
        BroadcastMessageWithTransientData(kMsgBigListHoverItemClicked, nullptr, &click);
    }
    fButtonClicked = true;
}

void CBigList::GetScrollTarget(WindowRef* outWindow, QDRect* outBounds) {
    if (outWindow)
        *outWindow = IsShown() ? fWindow : nullptr;
    if (!outBounds)
        return;
    *outBounds = QDRect{0, 0, 0, 0};
    if (!IsShown())
        return;
    const Rect& b = fRecord->bounds;
    HIPoint topLeft = CGPointMake(b.left, b.top);
    HIViewRef content = nullptr;
    if (fHostView && HIViewFindByID(HIViewGetRoot(fWindow), kHIViewWindowContentID, &content) == noErr && content)
        HIViewConvertPoint(&topLeft, fHostView, content);
    // The list's bounds are in host view coordinates, so the shift of the top-left corner is added
    // to each side. The result is rounded outward: with a shift of 40, 0.5 to 100.5 becomes 40 to
    // 141. Without a host view the shift is zero.
    const float dv = float(topLeft.y) - b.top, dh = float(topLeft.x) - b.left;
    *outBounds = QDRect{SInt16(std::floor(b.top + dv)), SInt16(std::floor(b.left + dh)),
                        SInt16(std::ceil(b.bottom + dv)), SInt16(std::ceil(b.right + dh))};
}

OSStatus CBigList::ScrollByWheel(EventRef, EventMouseWheelAxis axis, SInt32 delta) {
    if (!fRecord)
        return noErr;
    // The count is given to the engine before the scroll call. A positive delta scrolls like the
    // up arrow, and for axis 0 the same two parts stand for the horizontal direction.
    BigListSetWheelCount(fRecord, -delta);
    const ControlPartCode part = delta > 0 ? kBigListPartUpArrow : kBigListPartDownArrow;
    if (axis == 0)
        BigListHScrollByPart(fRecord, part);
    else if (axis == 1)
        BigListScrollByPart(fRecord, part);
    return noErr;
}

void CBigList::HScrollProc(BigListRec* record, short delta) {
    if (CBigList* list = ListOf(record))
        list->DidScrollHorizontally(delta);
}

// --- Row buttons -----------------------------------------------------------------------------

Rect CBigList::RowButtonRect(const Rect& row) {
    // A 16 by 16 square, 3 units from the row's right edge and centred in its height. A row from
    // 40 to 57 with right edge 200 gives 97 / 2 - 8 = 40.5, cut to 40, so the button spans 40 to
    // 56 down and 181 to 197 across.
    const float top = std::floor((row.top + row.bottom) / 2 - 8);
    return Rect(top, row.right - 3 - 16, top + 16, row.right - 3);
}

NSImage* CBigList::GetImageNamed(CFStringRef name) { return NSImage::imageNamed(NSStringFromCFString(name)); }

bool CBigList::GetHelpTag(FloatPoint point, CFStringRef* outText, Rect* outRect) {
    *outText = nullptr;
    const int row = fRecord ? BigListRowAtPoint(fRecord, point.v, point.h) : -1;
    if (row < 0)
        return false;
    if (outRect)
        *outRect = GetRowFrame(row);
    return CopyHelpTagContent(row, outText) && *outText;
}

bool CBigList::CopyHelpTagContent(int, CFStringRef* outText) {
    *outText = nullptr;
    return false;
}

CFStringRef CBigList::GetRowImageName(int row) {
    CBigListItem* item = GetItem(row);
    return item ? item->GetImageName() : nullptr;
}

bool CBigList::IsPointInRowButton(FloatPoint point) {
    const int row = BigListRowAtPoint(fRecord, point.v, point.h);
    if (row < 0 || !RowHasButton(row))
        return false;
    const Rect button = RowButtonRect(BigListCalcRowFrame(fRecord, row));
    return point.v >= button.top && point.v < button.bottom && point.h >= button.left && point.h < button.right;
}

// --- Keys and type-to-select -------------------------------------------------------------------

double CBigList::TypingTimeout() {
    // Two and a half times the key repeat delay: 0.5 seconds gives 1.25. A delay above 5 is
    // treated as 1, so that a very long setting does not keep old characters alive.
    const double delay = ListKeyRepeatDelay();
    return delay > 5 ? 2.5 : 2.5 * delay;
}

void CBigList::ResetTyping() {
    fTypedText.clear();
    fLastTypedTime = 0;
}

bool CBigList::IsTypingInProgress() const {
    // The last typed time comes from the caller of AppendTypedCharacter, so it has to be on the
    // same clock as CFAbsoluteTimeGetCurrent.
    return fTypeToSelect && gLastTypingList == this &&
           CFAbsoluteTimeGetCurrent() - fLastTypedTime <= TypingTimeout();
}

// Starts a new word when another list got the last key or the pause was too long. With a timeout
// of 1.25, "a" at 10.0 and "b" at 11.0 make "ab", but "b" at 11.5 stands alone.
void CBigList::AppendTypedCharacter(UInt16 character, double time) {
    if (gLastTypingList != this || time - TypingTimeout() > fLastTypedTime)
        fTypedText.clear();
    gLastTypingList = this;
    fLastTypedTime = time;
    fTypedText.push_back(char16_t(character & 0xFF));
}

// The index entries hold row numbers, so InsertRows and DeleteRows drop them all. The index is
// rebuilt when a key next needs it.
void CBigList::ClearMatchTypingList() {
    fMatchTypingItems.clear();
    fMatchTypingValid = false;
}

OSErr CBigList::AddMatchTypingText(int row, CFStringRef text) {
    // A row without text is left out of the index, so SelectAdjacentMatch can neither reach it nor
    // start from it.
    if (!text)
        return noErr;
    ObjectRef<CFMutableStringRef> lowered = Adopt(CFStringCreateMutableCopy(nullptr, 0, text));
    if (!lowered)
        return memFullErr;
    CFStringLowercase(lowered.Get(), nullptr);
    fMatchTypingItems.push_back({row, ObjectRef<CFStringRef>(lowered.Get())});
    return noErr;
}

OSErr CBigList::BuildMatchTypingList() {
    for (int row = 0; row < CountRows(); ++row) {
        CBigListItem* item = GetItem(row);
        if (OSErr err = AddMatchTypingText(row, item ? item->GetMatchText() : nullptr))
            return err;
    }
    return noErr;
}

namespace {

// The order of the index: the localized standard comparison, ties by row.
constexpr CFStringCompareFlags kMatchOrder = kCFCompareCaseInsensitive | kCFCompareNumerically | kCFCompareLocalized;

}  // namespace

void CBigList::EnsureMatchTypingList() {
    if (fMatchTypingValid || CountRows() == 0)
        return;
    ClearMatchTypingList();
    // A partly built index is thrown away and stays invalid, so the next key tries again.
    if (BuildMatchTypingList() != noErr) {
        ClearMatchTypingList();
        return;
    }
    // Numbers inside the text compare by value, so "item 2" comes before "item 10".
    // SelectTypedMatch relies on this order and compares with the same flags.
    std::sort(fMatchTypingItems.begin(), fMatchTypingItems.end(), [](const MatchTypingItem& a, const MatchTypingItem& b) {
        const CFComparisonResult order = CFStringCompare(a.text.Get(), b.text.Get(), kMatchOrder);
        return order != kCFCompareEqualTo ? order == kCFCompareLessThan : a.row < b.row;
    });
    fMatchTypingValid = true;
}

bool CBigList::SelectTypedMatch() {
    if (!fRecord || CountRows() == 0)
        return false;
    EnsureMatchTypingList();
    if (!fMatchTypingValid)
        return false;
    CFStringRef typed = CFStringCreateWithCharacters(nullptr, reinterpret_cast<const UniChar*>(fTypedText.data()),
                                                     CFIndex(fTypedText.size()));
    CFMutableStringRef lowered = CFStringCreateMutableCopy(nullptr, 0, typed);
    CFRelease(typed);
    CFStringLowercase(lowered, nullptr);
    // Takes the first entry in sorted order that is not less than the typed text; it need not
    // begin with that text. Among "apple", "cherry" and "melon", "d" picks "melon". When all
    // entries are less, as for "z", the last row of the list is chosen, whatever its text.
    int row = CountRows() - 1;
    for (const MatchTypingItem& entry : fMatchTypingItems) {
        if (CFStringCompare(lowered, entry.text.Get(), kMatchOrder) != kCFCompareGreaterThan) {
            row = entry.row;
            break;
        }
    }
    CFRelease(lowered);
    BigListSelectOnly(fRecord, row);
    BigListScrollToRow(fRecord, row, kBigListScrollToMiddle, kBigListScrollToMiddle);
    return true;
}

bool CBigList::SelectAdjacentMatch(bool forward) {
    if (!fRecord || CountRows() == 0 || !BigListHasSelection(fRecord))
        return false;
    EnsureMatchTypingList();
    if (!fMatchTypingValid)
        return false;
    // Moves in sorted order, not row order. If rows 0 to 2 read "pear", "apple" and "melon", going
    // forward from row 1 leads to 2, then to 0, and then fails, as there is no wrapping. With
    // several rows selected, the start is the last one going forward and the first going back.
    const int start = forward ? BigListGetLastSelectedRow(fRecord) : BigListGetFirstSelectedRow(fRecord);
    const auto found = std::find_if(fMatchTypingItems.begin(), fMatchTypingItems.end(),
                                    [start](const MatchTypingItem& entry) { return entry.row == start; });
    if (found == fMatchTypingItems.end())
        return false;
    if (forward ? found + 1 == fMatchTypingItems.end() : found == fMatchTypingItems.begin())
        return false;
    const int row = (forward ? found + 1 : found - 1)->row;
    BigListSelectOnly(fRecord, row);
    BigListScrollToRow(fRecord, row, kBigListScrollToTop, kBigListScrollToBottom);
    return true;
}

// Type-to-select gets the first chance at printable characters and tabs; what it cannot use goes
// on to the engine, such as a tab past the last match or a key held with command. Tab moves
// forward, shift-tab back.
bool CBigList::HandleKeyDown(UInt16 charCode, UInt16, UInt32 modifiers, double time) {
    if (!fRecord)
        return false;
    if (!(modifiers & cmdKey) && fTypeToSelect) {
        // isprint must not be given values beyond an unsigned char, so codes from 128 up take the
        // wide-character test.
        const bool printable = charCode < 128 ? std::isprint(charCode) != 0 : std::iswprint(wint_t(charCode)) != 0;
        if (printable) {
            AppendTypedCharacter(charCode, time);
            if (SelectTypedMatch())
                return true;
        } else if (charCode == '\t' && BigListHasSelection(fRecord)) {
            if (SelectAdjacentMatch(!(modifiers & shiftKey)))
                return true;
        }
    }
    return BigListHandleKey(fRecord, charCode, modifiers);
}
