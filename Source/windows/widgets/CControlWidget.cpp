/*
 * Keeps a toolbox control and its widget in step in both directions. A change made on the widget
 * is passed on to the control, and a hit on the control comes back through an event handler
 * installed when the control is embedded in the window. Visibility and clipping are kept apart,
 * and the control shows only when the widget is visible and not clipped. The pop-up variant stores
 * no items: it fetches the menu from the control for each operation and hands it back after a
 * change.
 */
#include "windows/widgets/CControlWidget.h"

#include "HIToolbox/ClassicToolboxCalls.h"
#include "foundation/Exception.h"
#include "foundation/ObjectRef.h"
#include "windows/CWindow.h"
#include "windows/ViewGeometry.h"
#include "windows/widgets/CWidgetPane.h"

#include <algorithm>

namespace {

constexpr ControlPartCode kInactiveHilite = 255;

QDRect ToQDRect(const Rect& rect) {
    const Rect r = RoundRectOutward(rect);
    return {SInt16(r.top), SInt16(r.left), SInt16(r.bottom), SInt16(r.right)};
}

WindowRef PaneWindow(const CWidgetPane* pane) {
    return pane && pane->GetCWindow() ? pane->GetCWindow()->GetWindowRef() : nullptr;
}

}  // namespace

CControlWidget::CControlWidget(CWidgetPane* owner, ControlRef theControl) : CWidget(owner), control(theControl) {
    AttachControl(control && IsControlVisible(control));
}

CControlWidget::~CControlWidget() {
    // The handler was installed with this widget as its data, so it is removed before the control
    // is disposed of and no event can reach a half-destroyed widget.
    if (handler)
        RemoveEventHandler(handler);
    if (control)
        DisposeControl(control);
}

void CControlWidget::AttachControl(bool controlVisible) {
    if (!control)
        return;
    if (!controlVisible)
        visible = false;
    if (!active)
        DeactivateControl(control);
    if (CWindow* window = pane ? GetCWindowFromWindowRef(PaneWindow(pane)) : nullptr) {
        HIViewAddSubview(window->GetContentHIView(), control);
        const EventTypeSpec hit = {kEventClassControl, kEventControlHit};
        InstallControlEventHandler(control, ControlEventHandler, 1, &hit, this, &handler);
    }
    // The control's bounds decide the first frame; when they cannot be read, the frame stays as
    // the base class left it.
    QDRect bounds;
    if (GetControlBounds(control, &bounds) == noErr)
        frame = Rect(bounds.top, bounds.left, bounds.bottom, bounds.right);
}

OSStatus CControlWidget::ControlEventHandler(EventHandlerCallRef callRef, EventRef event, void* widget) {
    return static_cast<CControlWidget*>(widget)->HandleControlEvent(callRef, event);
}

OSStatus CControlWidget::HandleControlEvent(EventHandlerCallRef, EventRef event) {
    if (GetEventClass(event) != kEventClassControl || GetEventKind(event) != kEventControlHit)
        return eventNotHandledErr;
    // The toolbox calls in through a C callback, so an exception raised by Hit is caught here and
    // does not unwind through toolbox frames.
    try {
        Hit();
    } catch (Exception& e) {
        e.Display();
    }
    return noErr;
}

void CControlWidget::Show() {
    if (visible)
        return;
    visible = true;
    InvalidateThroughPane(frame);
    // A widget shown while clipped counts as visible, but its control stays hidden until
    // SetClipped(false).
    if (control)
        HIViewSetVisible(control, !clipped);
}

void CControlWidget::SetClipped(bool clip) {
    if (clip == clipped)
        return;
    // The flag is kept even while the widget is hidden; Show applies it later.
    clipped = clip;
    if (control && visible)
        HIViewSetVisible(control, !clipped);
}

void CControlWidget::Hide() {
    if (!visible)
        return;
    visible = false;
    if (control)
        HIViewSetVisible(control, false);
}

void CControlWidget::Enable() {
    if (enabled)
        return;
    CWidget::Enable();
    if (control)
        EnableControl(control);
}

void CControlWidget::Disable() {
    if (!enabled)
        return;
    CWidget::Disable();
    if (control)
        DisableControl(control);
}

void CControlWidget::Activate() {
    CWidget::Activate();
    if (control && !IsControlActive(control))
        ActivateControl(control);
}

void CControlWidget::Deactivate() {
    CWidget::Deactivate();
    if (control && IsControlActive(control))
        DeactivateControl(control);
}

void CControlWidget::TakeFocus() {
    WindowRef window = PaneWindow(pane);
    ControlRef focused = nullptr;
    // Asking for the next focus part again would move the focus on from where it is, so a control
    // that already has it is left alone.
    if (control && window && GetKeyboardFocus(window, &focused) == noErr && focused != control)
        SetKeyboardFocus(window, control, focusPart);
}

void CControlWidget::LoseFocus() {
    WindowRef window = PaneWindow(pane);
    ControlRef focused = nullptr;
    if (control && window && GetKeyboardFocus(window, &focused) == noErr && focused == control)
        SetKeyboardFocus(window, control, kControlFocusNoPart);
}

void CControlWidget::ChangeFrame(const Rect& newFrame) {
    // The old area must be invalidated before frame is overwritten, or the place the widget leaves
    // would not be redrawn.
    if (visible)
        InvalidateThroughPane(frame);
    frame = newFrame;
    if (control) {
        const QDRect bounds = ToQDRect(frame);
        SetControlBounds(control, &bounds);
    }
    if (visible)
        InvalidateThroughPane(frame);
}

void CControlWidget::MoveTo(float h, float v) {
    if (frame.top == v && frame.left == h)
        return;
    // The size is kept. From top 10, left 20, bottom 30, right 100, MoveTo(50, 40) gives top 40,
    // left 50, bottom 60, right 130.
    ChangeFrame(Rect(v, h, v + (frame.bottom - frame.top), h + (frame.right - frame.left)));
}

void CControlWidget::SetSize(float width, float height) {
    if (frame.right - frame.left == width && frame.bottom - frame.top == height)
        return;
    ChangeFrame(Rect(frame.top, frame.left, frame.top + height, frame.left + width));
}

void CControlWidget::Click(const FloatPoint* point, UInt32 modifiers, double) {
    if (!control || !point)
        return;
    if (HandleControlClick(control, point->ToQDPoint(), EventModifiers(modifiers), GetControlAction(control)) !=
        kControlNoPart)
        Hit();
}

void CControlWidget::KeyDown(UniChar charCode, UInt32 keyCode, UInt32 modifiers, double) {
    if (control && HandleControlKey(control, SInt16(keyCode), SInt16(charCode), EventModifiers(modifiers)) !=
                       kControlNoPart)
        Hit();
}

SInt16 CControlWidget::GetValue() const { return control ? SInt16(GetControl32BitValue(control)) : 0; }

bool CControlWidget::LookUpAdjustedHelp(bool useValue, Str255 help, Str255 extendedHelp, Rect* area) {
    SInt16 delta = 0;
    // Being inactive wins over the value. A help index of 10 becomes 11 when inactive, 12 for
    // value 1, 13 for value 2 or more, and stays 10 for value 0. Index 0 stays 0 in each state.
    if (control && GetControlHilite(control) == kInactiveHilite)
        delta = 1;
    else if (useValue && GetValue() == 1)
        delta = 2;
    else if (useValue && GetValue() >= 2)
        delta = 3;
    auto adjusted = [&](SInt16 index) { return index == 0 ? index : SInt16(index + delta); };
    if (!LookUpHelpStrings(adjusted(helpStrings[1]), adjusted(helpStrings[3]), help, extendedHelp))
        return false;
    if (area)
        *area = frame;
    return true;
}

bool CControlWidget::GetHelpTagStrings(FloatPoint, Str255 help, Str255 extendedHelp, Rect* area, short*) {
    return LookUpAdjustedHelp(true, help, extendedHelp, area);
}

// ---------------------------------------------------------------------------

bool CPopupMenuWidget::GetHelpTagStrings(FloatPoint, Str255 help, Str255 extendedHelp, Rect* area, short*) {
    return LookUpAdjustedHelp(false, help, extendedHelp, area);
}

MenuRef CPopupMenuWidget::GetMenu() const {
    MenuRef menu = nullptr;
    if (!GetControl() ||
        GetControlData(GetControl(), 0, kControlPopupButtonMenuRefTag, sizeof menu, &menu, nullptr) != noErr)
        return nullptr;
    return menu;
}

SInt16 CPopupMenuWidget::CountItems() const {
    MenuRef menu = GetMenu();
    return menu ? SInt16(CountMenuItems(menu)) : 0;
}

void CPopupMenuWidget::GetItemText(Str255 text) const {
    // The length byte is cleared first, so each early return leaves a valid empty Pascal string.
    text[0] = 0;
    MenuRef menu = GetMenu();
    CFStringRef copied = nullptr;
    if (!menu || CopyMenuItemTextAsCFString(menu, MenuItemIndex(GetValue()), &copied) != noErr || !copied)
        return;
    auto item = Adopt(copied);
    CFIndex used = 0;
    // A Pascal string holds at most 255 bytes and Mac Roman uses one byte per character, so a
    // longer title is cut at 255. A character outside Mac Roman becomes '?'.
    CFStringGetBytes(item.Get(), CFRangeMake(0, std::min<CFIndex>(CFStringGetLength(item.Get()), 255)),
                     kCFStringEncodingMacRoman, '?', false, text + 1, 255, &used);
    text[0] = static_cast<unsigned char>(used);
}

void CPopupMenuWidget::InsertItem(const Str255 text, SInt16 afterItem) {
    MenuRef menu = GetMenu();
    if (!menu)
        return;
    auto item = Adopt(CFStringCreateWithBytes(nullptr, text + 1, text[0], kCFStringEncodingMacRoman, false));
    // Zero inserts before the first item, and a negative afterItem is made to do the same.
    InsertMenuItemTextWithCFString(menu, item.Get(), MenuItemIndex(std::max<SInt16>(afterItem, 0)), 0, 0);
    // The button rebuilds its items from the menu.
    SetControlData(GetControl(), 0, kControlPopupButtonMenuRefTag, sizeof menu, &menu);
    // A control pins its value to its maximum, so without this the new last item could not be
    // selected by value.
    SetControl32BitMaximum(GetControl(), CountItems());
}

void CPopupMenuWidget::DeleteItem(SInt16 item) {
    MenuRef menu = GetMenu();
    if (!menu)
        return;
    DeleteMenuItem(menu, MenuItemIndex(item));
    SetControlData(GetControl(), 0, kControlPopupButtonMenuRefTag, sizeof menu, &menu);
    SetControl32BitMaximum(GetControl(), CountItems());
}

void CPopupMenuWidget::SetValue(SInt16 item) {
    // With 4 items the values 0 to 4 are accepted, and 5 leaves the present value alone. Without a
    // menu the count is 0, so only 0 passes.
    if (item < 0 || !GetControl() || item > CountItems())
        return;
    if (visible)
        InvalidateThroughPane(frame);
    SetControl32BitValue(GetControl(), item);
}
