/*
 * Shows a scrolling list whose rows carry panes of widgets, and keeps those panes lying on their
 * rows. The list does the scrolling and selecting; after a scroll, insertion, deletion or resize
 * the panes are placed again, which moves their widgets and then hides the controls not wholly
 * inside the list. Focus has two levels: this widget holds it in the owner pane's edit group, and
 * a row's pane holds it among its own widgets. Commands are offered to the focused row's pane
 * before the base class. A list that cannot be created is dropped, and the widget goes on without
 * one.
 */
#include "windows/widgets/CPaneListWidget.h"

#include "HIToolbox/KeyModifiers.h"
#include "HIToolbox/ClassicToolboxCalls.h"
#include "windows/CWindow.h"
#include "windows/widgets/CControlWidget.h"

#include <cmath>

namespace {

constexpr UniChar kHomeChar = 1, kEndChar = 4, kTabChar = 9, kPageUpChar = 11, kPageDownChar = 12;

// Rounded outward to whole points, kept as 16-bit values (all zero when not finite).
Rect RoundPaneFrame(float top, float left, float bottom, float right) {
    const float t = std::floor(top), l = std::floor(left);
    if (!std::isfinite(t) || !std::isfinite(l))
        return Rect();
    // An empty extent stays empty: top and bottom both at 10.4 give 10 and 10, while 10.4 to 20.2
    // gives 10 to 21.
    const float b = bottom == top ? t : std::ceil(bottom);
    const float r = right == left ? l : std::ceil(right);
    return Rect(float(SInt16(t)), float(SInt16(l)), float(SInt16(b)), float(SInt16(r)));
}

}  // namespace

// ---------------------------------------------------------------------------
// The pane of one row

bool CPaneListPane::DrawBackground() {
    NormalizeThemeDrawingState();
    if (item && item->IsSelected() && item->GetList()) {
        item->PrepareColors();
        SetThemeBackground(item->GetList()->GetRowColors().backgroundBrush, 0, false);
    }
    return true;
}

bool CPaneListPane::HandleKey(UniChar charCode, UInt32 keyCode, UInt32 modifiers, double time) {
    // Tab walks the widgets inside this pane. A pane left without focus afterwards is the sign for
    // CPaneListWidget::KeyDown to go on to another row.
    if (charCode == kTabChar)
        return HasFocus() ? FocusNext() : FocusFirst();
    return CWidgetPane::HandleKey(charCode, keyCode, modifiers, time);
}

bool CPaneListPane::SetFrame(float top, float left, float bottom, float right) {
    if (frame == Rect(top, left, bottom, right))
        return false;
    const Rect old = frame;
    frame = RoundPaneFrame(top, left, bottom, right);
    // The widgets move with the pane (to or from a frame that was not
    // finite, all zero, they stay where they are).
    const float dv = frame.top - old.top, dh = frame.left - old.left;
    // The offsets come from rounded frames: from top 10, a new top of 34.6 becomes 34 and each
    // widget moves down by 24, so widgets do not drift against their pane over many scrolls.
    if ((dv != 0 || dh != 0) && !(frame == Rect()) && !(old == Rect()))
        for (CWidget* widget = widgets.GetFirstWidget(); widget; widget = widgets.GetWidgetAfter(widget)) {
            const Rect& at = widget->GetFrameRect();
            widget->MoveTo(at.left + dh, at.top + dv);
        }
    return true;
}

void CPaneListPane::ClipWidgetsTo(const Rect& area) {
    for (CWidget* widget = widgets.GetFirstWidget(); widget; widget = widgets.GetWidgetAfter(widget))
        if (auto* control = dynamic_cast<CControlWidget*>(widget)) {
            const Rect& at = control->GetFrameRect();
            // A control draws itself and is shown or hidden as a whole, so one that is partly
            // outside counts as clipped. With an area bottom of 200, a control from 190 to 210 is
            // hidden.
            control->SetClipped(!(at.top >= area.top && at.left >= area.left && at.bottom <= area.bottom &&
                                  at.right <= area.right));
        }
}

void CPaneListItem::Draw(Rect&, HIShapeRef update, CGContextRef context) {
    if (pane)
        pane->Draw(update, context);
}

// ---------------------------------------------------------------------------

CPaneListWidget::CPaneListWidget(CWidgetPane* owner, CFlatList* flatList, bool acceptsDrops, float height)
    : CWidget(owner), list(flatList), paneHeight(height) {
    if (!list)
        return;
    if (list->Create(acceptsDrops) != noErr) {
        list.reset();
        return;
    }
    frame = BigListGetBounds(list->GetRecord());
    ShortenScrollBar();
    // However the list scrolls (the wheel, an autoscroll), the panes follow.
    BigListSetScrollBlock(list->GetRecord(), [this](void*) {
        list->DidScroll();
        LayoutPanes();
    });
}

CPaneListWidget::~CPaneListWidget() = default;

// Each call takes one point off the bar's present height, 200 becoming 199. Call it once after the
// list has been created or resized, as the constructor and SetSize do; a second call would take
// off another point.
void CPaneListWidget::ShortenScrollBar() {
    ControlRef bar = BigListGetVScrollBar(list->GetRecord());
    QDRect bounds;
    if (bar && GetControlBounds(bar, &bounds) == noErr)
        SizeControl(bar, SInt16(bounds.right - bounds.left), SInt16(bounds.bottom - bounds.top - 1));
}

bool CPaneListWidget::IsOwnersFocus() const { return pane && pane->GetEditGroup().GetFocus() == this; }

bool CPaneListWidget::IsKeyWindow() const {
    return pane && pane->GetCWindow() && GetUserFocusWindow() == pane->GetCWindow()->GetWindowRef();
}

CPaneListPane* CPaneListWidget::GetPaneAtRow(CFlatList* flatList, int row) {
    if (!flatList || row == -1)
        return nullptr;
    auto* item = dynamic_cast<CPaneListItem*>(flatList->GetItem(row));
    return item ? item->GetPane() : nullptr;
}

// A null list answers null, which lets the command methods and LoseFocus call this without testing
// the list.
CPaneListPane* CPaneListWidget::FindFocusedPane(CFlatList* flatList) {
    if (!flatList)
        return nullptr;
    for (int row = 0; row < flatList->CountRows(); ++row)
        if (CPaneListPane* each = GetPaneAtRow(flatList, row); each && each->HasFocus())
            return each;
    return nullptr;
}

CPaneListItem* CPaneListWidget::CreatePaneItem(float top, float left, float bottom, float right) {
    const Rect rounded = RoundPaneFrame(top, left, bottom, right);
    const QDRect qd = {SInt16(rounded.top), SInt16(rounded.left), SInt16(rounded.bottom), SInt16(rounded.right)};
    auto* newPane = new CPaneListPane(pane ? pane->GetCWindow() : nullptr, &qd, false,
                                      pane ? pane->GetInvalidator() : nullptr);
    return new CPaneListItem(list.get(), newPane);
}

CPaneListItem* CPaneListWidget::InsertPane(int row) {
    if (!list)
        return nullptr;
    // The focus is dropped before the rows shift, and taken back below only when a pane has it
    // after the insertion.
    if (CEditGroup* group = OwnerEditGroup())
        group->ClearFocus();
    CPaneListItem* item = CreatePaneItem(frame.top, frame.left, frame.top + GetPaneHeight(), frame.right);
    // The pane needs its item to find its row, both for the selected background and for moving the
    // focus between rows.
    item->GetPane()->SetItem(item);
    if (pane && pane->IsActive())
        item->GetPane()->Activate();
    // Row 3 goes after the item at row 2. When no such item exists the new one goes to the end.
    auto* before = row > 0 ? dynamic_cast<CFlatListItem*>(list->GetItem(row - 1)) : nullptr;
    if (row <= 0)
        list->InsertFirst(item);
    else if (before)
        before->InsertAfter(item);
    else
        list->Append(item);
    BigListScrollToRowPartial(list->GetRecord(), item->GetRow(), 0, 2);
    LayoutPanes();
    if (HasFocusedPane() && pane)
        pane->GetEditGroup().SetFocus(this);
    Invalidate();
    return item;
}

void CPaneListWidget::RemovePane(int row) {
    if (!list)
        return;
    // The focus is given up while the row and its widgets still exist, so none is left in a pane
    // that is about to go.
    if (CEditGroup* group = OwnerEditGroup())
        group->ClearFocus();
    list->DeleteRows(row, 1);
    // Fewer rows can leave the list scrolled past its new end, and the layout needs the corrected
    // position.
    BigListClampScroll(list->GetRecord());
    LayoutPanes();
}

void CPaneListWidget::RemovePaneItem(CPaneListItem* item) {
    if (item)
        RemovePane(item->GetRow());
}

bool CPaneListWidget::HasFocusedPane() { return list && FindFocusedPane(list.get()); }

// Rows above the visible range are parked just over the list, visible rows lie on their row
// frames, and rows below are parked just under the list. With bounds from 100 to 300 and a height
// of 40 the parked frames are 60 to 100 and 300 to 340, so the clipping at the end hides their
// controls.
void CPaneListWidget::LayoutPanes() {
    if (!list || list->CountRows() == 0)
        return;
    BigListRec* record = list->GetRecord();
    Rect bounds = BigListGetBounds(record);
    float height = GetPaneHeight();
    int first = 0, last = -1;
    BigListGetVisibleRange(record, &first, &last);
    for (int row = 0; row < first; ++row)
        if (CPaneListPane* each = GetPaneAtRow(list.get(), row))
            each->SetFrame(bounds.top - height, bounds.left, bounds.top, bounds.right);
    for (int row = first; row <= last; ++row) {
        // With a range of -1 to -1 nothing is placed here, and the last loop starts at row 0 and
        // parks each pane under the list.
        if (row == -1)
            continue;
        if (CPaneListPane* each = GetPaneAtRow(list.get(), row)) {
            const Rect r = BigListGetRowFrame(record, row);
            each->SetFrame(r.top, r.left - 4.0f, r.bottom, r.right);
        }
    }
    bounds = BigListGetBounds(record);
    height = GetPaneHeight();
    for (int row = last + 1; row < list->CountRows(); ++row)
        if (CPaneListPane* each = GetPaneAtRow(list.get(), row))
            each->SetFrame(bounds.bottom, bounds.left, bounds.bottom + height, bounds.right);
    ClipPanesToList();
}

// The caller must have tested the list. This has to run after the panes have moved, since it
// compares the widgets' present frames with the list's bounds.
void CPaneListWidget::ClipPanesToList() {
    const Rect bounds = BigListGetBounds(list->GetRecord());
    for (int row = 0; row < list->CountRows(); ++row)
        if (CPaneListPane* each = GetPaneAtRow(list.get(), row))
            each->ClipWidgetsTo(bounds);
}

void CPaneListWidget::PlacePanesOnRows() {
    for (int row = 0; list && row < list->CountRows(); ++row)
        if (CPaneListPane* each = GetPaneAtRow(list.get(), row)) {
            const Rect r = list->GetItem(row)->GetFrame();
            each->SetFrame(r.top, r.left, r.bottom, r.right);
        }
    if (list)
        ClipPanesToList();
}

void CPaneListWidget::ScrollPaneIntoView(CPaneListPane* target) {
    CPaneListItem* item = target ? target->GetItem() : nullptr;
    if (!item || item->GetRow() < 0 || BigListIsRowOnPage(list->GetRecord(), item->GetRow()))
        return;
    // The focused widget is remembered and the focus cleared while the panes move and the clipping
    // shows or hides controls; the same widget then gets it back.
    CWidget* focused = target->GetEditGroup().GetFocus();
    target->GetEditGroup().ClearFocus();
    BigListScrollToRowPartial(list->GetRecord(), item->GetRow(), 0, 2);
    LayoutPanes();
    target->GetEditGroup().SetFocus(focused);
}

// Walks the rows by step until a pane accepts the focus. A pane with nothing to focus is passed
// over, and a row without a pane ends the walk. With 3 rows, going on from row 2 starts at row 3,
// so the loop does not run and the owner pane's focus is cleared. setOwnerFocus is for entering
// the list from outside.
bool CPaneListWidget::FocusPaneFrom(int row, int step, bool setOwnerFocus) {
    for (; row >= 0 && row < list->CountRows(); row += step) {
        CPaneListPane* each = GetPaneAtRow(list.get(), row);
        if (!each)
            break;
        each->FocusFirst();
        if (each->HasFocus()) {
            ScrollPaneIntoView(each);
            if (setOwnerFocus && pane)
                pane->GetEditGroup().SetFocus(this);
            return true;
        }
    }
    if (pane)
        pane->ClearFocus();
    return false;
}

bool CPaneListWidget::FocusFirstPane() { return list && FocusPaneFrom(0, 1, true); }

bool CPaneListWidget::FocusLastPane() { return list && FocusPaneFrom(list->CountRows() - 1, -1, true); }

bool CPaneListWidget::FocusNextPane(CPaneListPane* from) {
    if (!list || !from || !from->GetItem() || from->GetItem()->GetRow() < 0)
        return false;
    return FocusPaneFrom(from->GetItem()->GetRow() + 1, 1, false);
}

bool CPaneListWidget::FocusPreviousPane(CPaneListPane* from) {
    if (!list || !from || !from->GetItem() || from->GetItem()->GetRow() < 0)
        return false;
    return FocusPaneFrom(from->GetItem()->GetRow() - 1, -1, false);
}

// --- Selection ---------------------------------------------------------------

bool CPaneListWidget::HasSelection() const { return list && BigListHasSelection(list->GetRecord()); }

int CPaneListWidget::GetFirstSelectedRow() const {
    if (!list)
        return -1;
    CBigListItem* item = list->GetFirstSelectedItem();
    return item ? BigListFindRowItem(list->GetRecord(), item) : -1;
}

int CPaneListWidget::CountPanes() const { return list ? BigListCountRows(list->GetRecord()) : 0; }

bool CPaneListWidget::IsRowSelected(int row) const {
    CBigListItem* item = list ? list->GetItem(row) : nullptr;
    return item && item->IsSelected();
}

void CPaneListWidget::SetRowSelected(int row, bool selected) {
    if (list)
        list->SetRowSelected(row, selected);
}

void CPaneListWidget::DeselectAll() {
    if (list)
        list->SetAllSelected(false);
}

bool CPaneListWidget::IsPointInScrollBar(float v, float h) const {
    ControlRef bar = list ? BigListGetVScrollBar(list->GetRecord()) : nullptr;
    QDRect bounds;
    if (!bar || GetControlBounds(bar, &bounds) != noErr)
        return false;
    // The point is cut to whole points and all four edges count as inside: with a right edge of
    // 200, 200.9 still hits.
    const SInt16 pv = SInt16(v), ph = SInt16(h);
    return pv >= bounds.top && pv <= bounds.bottom && ph >= bounds.left && ph <= bounds.right;
}

void CPaneListWidget::HandleListKey(UniChar charCode, UInt32 keyCode, UInt32 modifiers, double time) {
    if (!list)
        return;
    list->HandleKeyDown(charCode, UInt16(keyCode), modifiers, time);
    LayoutPanes();
}

// --- Events --------------------------------------------------------------------

void CPaneListWidget::KeyDown(UniChar charCode, UInt32 keyCode, UInt32 modifiers, double time) {
    if (!list)
        return;
    // These keys go to the list even while a widget in a row has the focus, so the focused pane is
    // not offered them.
    if (charCode == kHomeChar || charCode == kEndChar || charCode == kPageUpChar || charCode == kPageDownChar) {
        HandleListKey(charCode, keyCode, modifiers, time);
        return;
    }
    CPaneListPane* focused = FindFocusedPane(list.get());
    if (!focused)
        return;
    focused->HandleKey(charCode, keyCode, modifiers, time);
    // While Tab still finds a widget in the same pane, the focus stays in the row. Once the pane
    // has lost it, the neighbouring row is tried, the previous one with Shift.
    if (charCode == kTabChar && !focused->HasFocus()) {
        if (modifiers & shiftKey)
            FocusPreviousPane(focused);
        else
            FocusNextPane(focused);
    }
}

void CPaneListWidget::Click(const FloatPoint* point, UInt32 modifiers, double time) {
    if (!list || !point)
        return;
    // A click in the scroll bar leaves the focus alone, so scrolling does not interrupt typing in
    // a row.
    const bool inScrollBar = IsPointInScrollBar(point->v, point->h);
    if (!inScrollBar && pane)
        pane->GetEditGroup().SetFocus(this);
    bool doubleClick = false;
    if (inScrollBar) {
        list->Click(*point, modifiers, time, &doubleClick);
        BigListClampScroll(list->GetRecord());
        LayoutPanes();
        return;
    }
    const int row = BigListRowAtPoint(list->GetRecord(), point->v, point->h);
    CPaneListPane* clicked = GetPaneAtRow(list.get(), row);
    CPaneListPane* focusedBefore = FindFocusedPane(list.get());
    // The old row lets go of the focus before the new pane sees the click. A click on no pane
    // clears it too, as clicked is then null.
    if (focusedBefore && focusedBefore != clicked && pane)
        pane->GetEditGroup().ClearFocus();
    if (!clicked)
        return;
    // The pane is offered the click first; only when it answers false does the list get it, for
    // selecting rows.
    if (clicked->Click(point, modifiers, time)) {
        // Clearing the old row's focus above also took it from this widget in the owner's edit
        // group, so it is set again once the clicked pane has the focus.
        if (HasFocusedPane() && clicked != focusedBefore && pane)
            pane->GetEditGroup().SetFocus(this);
    } else {
        list->Click(*point, modifiers, time, &doubleClick);
    }
}

NSCursor* CPaneListWidget::CopyCursorAt(FloatPoint point, UInt32 modifiers) {
    if (!list || (modifiers & optionKey))
        return NSCursor::arrowCursor();
    CPaneListPane* under = GetPaneAtRow(list.get(), BigListRowAtPoint(list->GetRecord(), point.v, point.h));
    return under ? under->CopyCursorAt(point, modifiers) : NSCursor::arrowCursor();
}

OSStatus CPaneListWidget::GetCommandStatus(const HICommandExtended* command, UInt32 modifiers) {
    if (CPaneListPane* focused = FindFocusedPane(list.get())) {
        const OSStatus status = focused->GetCommandStatus(command, modifiers);
        if (status != eventNotHandledErr)
            return status;
    }
    return CWidget::GetCommandStatus(command, modifiers);
}

bool CPaneListWidget::ObeyCommand(UInt32 command, int* result) {
    if (CPaneListPane* focused = FindFocusedPane(list.get()); focused && focused->ObeyCommand(command, result))
        return true;
    return CWidget::ObeyCommand(command, result);
}

// --- State -----------------------------------------------------------------------

void CPaneListWidget::Show() {
    if (visible)
        return;
    CWidget::Show();
    if (list)
        BigListShow(list->GetRecord());
}

void CPaneListWidget::Hide() {
    if (!visible)
        return;
    CWidget::Hide();
    if (list)
        BigListHide(list->GetRecord());
}

void CPaneListWidget::Disable() {
    if (!enabled)
        return;
    CWidget::Disable();
    if (list)
        list->SetAllSelected(false);
}

void CPaneListWidget::Activate() {
    if (active)
        return;
    CWidget::Activate();
    if (!list)
        return;
    list->Activate(true, IsOwnersFocus(), IsKeyWindow());
    for (int row = 0; row < list->CountRows(); ++row)
        if (CPaneListPane* each = GetPaneAtRow(list.get(), row))
            each->Activate();
}

void CPaneListWidget::Deactivate() {
    if (!active)
        return;
    CWidget::Deactivate();
    if (!list)
        return;
    list->Activate(false, IsOwnersFocus(), IsKeyWindow());
    for (int row = 0; row < list->CountRows(); ++row)
        if (CPaneListPane* each = GetPaneAtRow(list.get(), row))
            each->Deactivate();
}

void CPaneListWidget::TakeFocus() {
    if (list)
        list->Activate(true, true, IsKeyWindow());
}

void CPaneListWidget::LoseFocus() {
    // The row's pane must give up its focus too, or KeyDown would still find it and send it keys.
    if (CPaneListPane* focused = FindFocusedPane(list.get()))
        focused->ClearFocus();
}

void CPaneListWidget::Draw(HIShapeRef update, CGContextRef context) {
    if (visible && list)
        list->Draw(update, context);
}

void CPaneListWidget::MoveTo(float h, float v) {
    CWidget::MoveTo(h, v);
    if (!list)
        return;
    // The list moves first, because the panes take their places from the row frames it reports.
    BigListMoveTo(list->GetRecord(), h, v);
    PlacePanesOnRows();
}

void CPaneListWidget::SetSize(float width, float height) {
    CWidget::SetSize(width, height);
    if (!list)
        return;
    BigListSetSize(list->GetRecord(), width, height);
    // The order matters: the rows get their new layout, the panes are placed on them, and the
    // scroll bar is shortened last, after the resize.
    list->AdjustLayout();
    PlacePanesOnRows();
    ShortenScrollBar();
}
