/*
 * Connects a list engine to the view system in both directions. Drawing, clicks, keys, layout and
 * commands come in through the view's overrides and are passed to the list or its record, while
 * the engine's own requests for redrawing and scroll bar control go back out through ListHost to
 * the view. Most entry points accept a view whose list has not been set yet and then do nothing or
 * fall back to CView. After a click or key that the list handled, the scroll position is clamped
 * again. The outline view replaces only the click path, so that a click on a triangle can open or
 * close a node.
 */
#include "windows/CBigListView.h"

#include "HIToolbox/HITheme.h"
#include "HIToolbox/KeyModifiers.h"
#include "HIToolbox/Menus.h"
#include "controls/CHierList.h"
#include "windows/CViewManager.h"
#include "windows/CWindow.h"

#include <cmath>

namespace {

enum : UInt32 { kCommandSelectAll = 'sall', kCommandSelectNone = 223 };

// Rounds to whole coordinates without cutting anything off: top 10.4, left 3.2, bottom 20.1, right
// 30.5 becomes 10, 3, 21, 31.
Rect Outward(const Rect& r) {
    return Rect(std::floor(r.top), std::floor(r.left), std::ceil(r.bottom), std::ceil(r.right));
}

}  // namespace

CBigListView::CBigListView(CWindow* window, int borderStyle) : CView(window), fBorderStyle(borderStyle) {}

CBigListView::~CBigListView() {
    // Deleted in the destructor's body, while fHost and the printer are still alive, because
    // members are destroyed only afterwards. The list can therefore still reach its graphics
    // delegate as it goes.
    delete fList;
}

OSStatus CBigListView::SetList(CBigList* list, bool acceptsDrops) {
    // Stored before Create runs and kept even when Create fails, so the view deletes the list in
    // either case and the caller must not.
    fList = list;
    if (!list)
        return paramErr;
    return list->Create(acceptsDrops);
}

void CBigListView::ClampScroll() {
    if (fList && fList->GetRecord())
        BigListClampScroll(fList->GetRecord());
}

// --- Drawing and layout -----------------------------------------------------------------

void CBigListView::Draw(CGContextRef context) {
    if (fList)
        fList->Draw(GetViewManager() ? GetViewManager()->GetDrawingShape() : nullptr, context);
    DrawBorder(context, false);
}

bool CBigListView::DrawCustomFocusRing(CGContextRef context, bool focused, Rect) {
    // Focus is shown by redrawing the border rather than by a separate ring. Only
    // kThemeFrameWithFocus looks different when focused.
    DrawBorder(context, focused);
    return false;
}

void CBigListView::DrawBorder(CGContextRef context, bool focused) {
    if (!fList || !fList->GetRecord() || !context)
        return;
    // The border follows the list record's bounds, not the view's frame, so it is right only once
    // Layout has passed the frame on.
    const Rect bounds = fList->GetRecord()->bounds;
    switch (fBorderStyle) {
    case kThemeFrame:
    case kThemeFrameWithFocus: {
        FillBackground(context);
        const CGRect frame = (fBorderStyle == kThemeFrame ? bounds : Outward(bounds)).ToCGRect();
        HIThemeFrameDrawInfo info;
        info.kind = kHIThemeFrameListBox;
        info.state = IsActive() ? kThemeStateActive : kThemeStateInactive;
        info.isFocused = fBorderStyle == kThemeFrameWithFocus && focused;
        HIThemeDrawFrame(&frame, &info, context, kHIThemeOrientationNormal);
        break;
    }
    case kGrayLine:
        CGContextSaveGState(context);
        CGContextSetRGBStrokeColor(context, 0.8, 0.8, 0.8, 1);
        CGContextSetLineWidth(context, 1);
        // The negative inset puts the line outside the list: with a left edge at 10 the path runs
        // at 9, and the stroke covers 8.5 to 9.5.
        CGContextStrokeRect(context, CGRectInset(bounds.ToCGRect(), -1, -1));
        CGContextRestoreGState(context);
        break;
    default:
        break;
    }
}

void CBigListView::Layout() {
    if (!fList || !fList->GetRecord())
        return;
    // The engine gets whole coordinates. A frame from left 10.5 to right 110.25 becomes left 10
    // and width 101, so the list covers the whole frame. AdjustLayout comes last because it has to
    // work with the new position and size.
    const Rect frame = Outward(GetFrame());
    BigListMoveTo(fList->GetRecord(), frame.left, frame.top);
    BigListSetSize(fList->GetRecord(), frame.right - frame.left, frame.bottom - frame.top);
    fList->AdjustLayout();
}

void CBigListView::FrameChanged(const Rect* oldFrame, const Rect* newFrame) {
    if (!oldFrame || !newFrame)
        return;
    // Stays at 15 if the theme does not supply a width.
    SInt32 width = 15;
    GetThemeMetric(kThemeMetricScrollBarWidth, &width);
    const float bar = float(width);
    const bool sourceList = fList && fList->GetRecord() && BigListGetSourceListStyle(fList->GetRecord());
    const bool heightChanged = oldFrame->bottom - oldFrame->top != newFrame->bottom - newFrame->top;
    const bool widthChanged = oldFrame->right - oldFrame->left != newFrame->right - newFrame->left;
    // Strips are not enough when the top moves or when a source list changes height; the old and
    // the new area are then redrawn whole.
    if ((sourceList && heightChanged) || oldFrame->top != newFrame->top) {
        CView::InvalidateRect(*oldFrame);
        CView::InvalidateRect(*newFrame);
        return;
    }
    // Otherwise only the edges where the scroll bars lie are redrawn, in the old frame to remove
    // them and in the new one to show them. With a bar of 15 and a bottom edge going from 200 to
    // 300, the strips are 185 to 200 and 285 to 300.
    for (const Rect* f : {oldFrame, newFrame}) {
        if (heightChanged)
            CView::InvalidateRect(Rect(f->bottom - bar, f->left, f->bottom, f->right));
        if (widthChanged)
            CView::InvalidateRect(Rect(f->top, f->right - bar, f->bottom, f->right));
    }
}

// --- Input and activation -------------------------------------------------------------------

bool CBigListView::MouseDown(const FloatPoint* where, UInt32 modifiers, double when) {
    // CView gets the click first, and a click it takes never reaches the list.
    if (CView::MouseDown(where, modifiers, when))
        return true;
    // Cleared here so that a single click does not keep the answer of an earlier double click;
    // Click sets it again if needed.
    fDoubleClick = false;
    if (!fList || !where)
        return false;
    if (fList->Click(*where, modifiers, when, &fDoubleClick) != noErr)
        return false;
    ClampScroll();
    return true;
}

bool CBigListView::HandleKeyDown(UniChar character, UInt32 keyCode, UInt32 modifiers, double when) {
    if (!fList || !fList->HandleKeyDown(character, UInt16(keyCode), modifiers, when))
        return false;
    ClampScroll();
    return true;
}

void CBigListView::ActiveStateChanged(bool active) {
    if (!fList)
        return;
    CWindow* window = CView::GetWindow();
    // A floating window counts like the key window here, so the list is told the same for both.
    const bool keyOrFloating = window && (window->IsKeyWindow() || window->IsFloating());
    fList->Activate(active, IsFocus(), keyOrFloating);
}

bool CBigListView::GetHelpTagContent(FloatPoint where, CFStringRef* mainText, CFStringRef* extendedText, Rect* area,
                                     short* placement) {
    // The list's own tag comes first. It has no extended text, so that is set to null, and the
    // placement stays as the caller set it.
    if (fList && fList->GetHelpTag(where, mainText, area)) {
        *extendedText = nullptr;
        return true;
    }
    return CView::GetHelpTagContent(where, mainText, extendedText, area, placement);
}

bool CBigListView::HasHelpTagAt(FloatPoint where) {
    return (fList && fList->IsPointInRowButton(where)) || CView::HasHelpTagAt(where);
}

bool CBigListView::CanStartDragAt(FloatPoint where) {
    if (!fList || !fList->GetRecord())
        return false;
    BigListRec* record = fList->GetRecord();
    // In this mode any point in the list's area will do, selected row or not, but the scroll bars
    // are excluded. With a bottom edge of 200 and a bar of 15, a point at 184 is inside and one at
    // 185 is not.
    if (TakesContextClickAnywhere()) {
        Rect area = record->bounds;
        if (record->hScrollBar)
            area.bottom -= record->scrollBarWidth;
        if (record->vScrollNeeded)
            area.right -= record->scrollBarWidth;
        return where.v >= area.top && where.v < area.bottom && where.h >= area.left && where.h < area.right;
    }
    // A negative row means that the point is on no row. Otherwise a drag can start only on a row
    // that is already selected.
    const int row = BigListRowAtPoint(record, where.v, where.h);
    return row >= 0 && BigListIsRowSelected(record, row);
}

OSStatus CBigListView::GetCommandStatus(const HICommandExtended* command, UInt32 modifiers, bool windowIsUserFocus) {
    if (!command || (command->commandID != kCommandSelectAll && command->commandID != kCommandSelectNone))
        return CView::GetCommandStatus(command, modifiers, windowIsUserFocus);
    // Select All is always available, even without a list; Select None needs a selection.
    const bool enable = command->commandID == kCommandSelectAll ||
                        (fList && BigListHasSelection(fList->GetRecord()));
    // The menu item is updated only when the command comes from a menu.
    if (command->source.menu.menuRef)
        enable ? EnableMenuItem(command->source.menu.menuRef, command->source.menu.menuItemIndex)
               : DisableMenuItem(command->source.menu.menuRef, command->source.menu.menuItemIndex);
    return enable ? noErr : OSStatus(eventNotHandledErr);
}

bool CBigListView::ObeyCommand(UInt32 command, int* result) {
    if (command != kCommandSelectAll && command != kCommandSelectNone)
        return CView::ObeyCommand(command, result);
    if (fList)
        fList->SetAllSelected(command == kCommandSelectAll);
    if (result)
        *result = 0;
    // Both commands count as handled even when there is no list to change.
    return true;
}

void CBigListView::AncestorVisibilityChanged() {
    CView::AncestorVisibilityChanged();
    if (!fList || !fList->GetRecord())
        return;
    // The list's record keeps its own shown or hidden state, so it is brought in line with the
    // view after CView has dealt with the change.
    IsVisible() ? BigListShow(fList->GetRecord()) : BigListHide(fList->GetRecord());
}

// --- The graphics delegate ----------------------------------------------------------------------

WindowRef CBigListView::ListHost::GetWindow() { return fOwner->GetWindowRef(); }

HIViewRef CBigListView::ListHost::GetView() {
    CWindow* window = fOwner->CView::GetWindow();
    return window ? window->GetContentHIView() : nullptr;
}

void CBigListView::ListHost::InvalidateShape(HIShapeRef shape, bool renderNow) {
    // Naming CView in these forwarding calls picks its version directly, without virtual dispatch,
    // so an override in a list view does not see the engine's requests.
    fOwner->CView::InvalidateShape(shape);
    if (renderNow)
        fOwner->DrawImmediately();
}

bool CBigListView::ListHost::SetControlActive(ControlRef control, bool active) {
    return fOwner->CView::SetControlActive(control, active);
}
bool CBigListView::ListHost::SetControlVisible(ControlRef control, bool visible) {
    return fOwner->CView::SetControlVisible(control, visible);
}
Rect CBigListView::ListHost::GetControlBounds(ControlRef control) { return fOwner->GetControlFrame(control); }
void CBigListView::ListHost::SetControlBounds(ControlRef control, const Rect& bounds) {
    fOwner->SetControlFrame(control, bounds);
}
void CBigListView::ListHost::SetControlValue(ControlRef control, SInt32 value) {
    fOwner->CView::SetControlValue(control, value);
}
SInt32 CBigListView::ListHost::GetControlValue(ControlRef control) { return fOwner->CView::GetControlValue(control); }
void CBigListView::ListHost::SetControlMaximum(ControlRef control, SInt32 maximum) {
    fOwner->CView::SetControlMaximum(control, maximum);
}
SInt32 CBigListView::ListHost::GetControlMaximum(ControlRef control) {
    return fOwner->CView::GetControlMaximum(control);
}
void CBigListView::ListHost::SetControlViewSize(ControlRef control, SInt32 size) {
    fOwner->CView::SetControlViewSize(control, size);
}
void CBigListView::ListHost::DisposeControl(ControlRef control) { fOwner->CView::DisposeControl(control); }

void CBigListView::ListHost::DrawShapeWithBlock(HIShapeRef shape, const BigListDrawBlock& block) {
    // Without a view manager the block is not run and nothing is drawn.
    if (CViewManager* manager = fOwner->GetViewManager())
        manager->RedrawShapeWithBlock(shape, block);
}

// --- The wheel -------------------------------------------------------------------------------------

// --- Outlines ---------------------------------------------------------------------------------------

bool CHierListView::MouseDown(const FloatPoint* where, UInt32 modifiers, double when) {
    // A list that is not an outline, or no list at all, is handled by the plain list's click path.
    auto* outline = dynamic_cast<CHierList*>(fList);
    if (!outline)
        return CBigListView::MouseDown(where, modifiers, when);
    if (CView::MouseDown(where, modifiers, when))
        return true;
    if (!where)
        return false;
    // Stays -1 unless the click hit a triangle, since row 0 is a valid answer.
    int toggled = -1;
    if (outline->TrackTwistClick(*where, modifiers, when, &fDoubleClick, &toggled) != noErr)
        return false;
    if (toggled >= 0) {
        if (CHierNode* node = outline->GetNodeOfRow(toggled)) {
            // With the Option key down, the nodes below are opened or closed too.
            const bool recursive = modifiers & optionKey;
            node->IsExpanded() ? node->Collapse(recursive) : node->Expand(recursive);
        }
    }
    // Collapsing a node can leave fewer rows than the current scroll position needs.
    ClampScroll();
    return true;
}
