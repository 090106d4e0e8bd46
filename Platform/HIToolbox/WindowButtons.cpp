// The default and cancel buttons of a window, kept as window properties and
// clicked from the keyboard by a handler on the window.

#include "HIToolbox/StandardControls.h"

#include "HIToolbox/HIViewInternal.h"
#include "HIToolbox/MacWindowInternal.h"

#include <algorithm>
#include <vector>

namespace {

constexpr PropertyCreator kButtonsCreator = 'QBtn';
constexpr PropertyTag kDefaultRole = 'dflt';
constexpr PropertyTag kCancelRole = 'cncl';
constexpr PropertyTag kHandlerInstalled = 'hndl';

// The button of the role, when it is still a view of the window.
ControlRef ButtonOf(WindowRef window, PropertyTag role) {
    MacWindow* w = MacWindowOf(window);
    ControlRef control = nullptr;
    if (!w || !w->root ||
        GetWindowProperty(window, kButtonsCreator, role, sizeof control, nullptr, &control) != noErr || !control)
        return nullptr;
    // The stored pointer is only compared with the views now in the window, never read through, so
    // a control that has since been removed gives null.
    std::vector<OpaqueControlRef*> views;
    Collect(w->root, views);
    return std::find(views.begin(), views.end(), control) != views.end() ? control : nullptr;
}

// Text input that reached the window: Return and Enter for the default
// button, Escape and Command-period for the cancel button.
OSStatus HandleButtonKeys(EventHandlerCallRef, EventRef event, void* userData) {
    auto* window = static_cast<WindowRef>(userData);
    UniChar character = 0;
    if (GetEventParameter(event, kEventParamTextInputSendText, typeUnicodeText, nullptr, sizeof character, nullptr,
                          &character) != noErr)
        return eventNotHandledErr;
    // The modifiers come from the raw key event nested in the text event. Without one they stay 0,
    // so a period is then not taken as Command-period.
    UInt32 modifiers = 0;
    EventRef rawKey = nullptr;
    if (GetEventParameterValue(event, kEventParamTextInputSendKeyboardEvent, typeEventRef, &rawKey) && rawKey)
        GetEventParameterValue(rawKey, kEventParamKeyModifiers, typeUInt32, &modifiers);
    PropertyTag role = 0;
    // 0x03 is the character of the Enter key. Command with Return or Enter is left alone, while
    // Escape counts with or without modifiers.
    if ((character == '\r' || character == 0x03) && !(modifiers & cmdKey))
        role = kDefaultRole;
    else if (character == 0x1B || (character == '.' && (modifiers & cmdKey)))
        role = kCancelRole;
    ControlRef button = role ? ButtonOf(window, role) : nullptr;
    // A disabled or hidden button leaves the key unhandled, so it can go on to other handlers.
    if (!button || !IsControlEnabled(button) || !HIViewIsVisible(button))
        return eventNotHandledErr;
    HIViewSimulateClick(button, kControlButtonPart, modifiers, nullptr);
    return noErr;
}

// Shared by both roles. Only the default role also changes how the button is drawn, through its
// push-button default tag.
OSStatus SetButton(WindowRef window, ControlRef control, PropertyTag role) {
    if (!MacWindowOf(window))
        return errInvalidWindowRef;
    if (control && HIViewGetWindow(control) != window)
        return paramErr;
    const Boolean isDefault = true;
    const Boolean notDefault = false;
    // The previous default button loses its mark before the property is overwritten, since
    // afterwards ButtonOf could no longer find it. Setting the same button again skips this step.
    if (role == kDefaultRole)
        if (ControlRef old = ButtonOf(window, role); old && old != control)
            SetControlData(old, kControlEntireControl, kControlPushButtonDefaultTag, sizeof notDefault, &notDefault);
    if (!control) {
        RemoveWindowProperty(window, kButtonsCreator, role);  // absent is fine
        return noErr;
    }
    SetWindowProperty(window, kButtonsCreator, role, sizeof control, &control);
    if (role == kDefaultRole)
        SetControlData(control, kControlEntireControl, kControlPushButtonDefaultTag, sizeof isDefault, &isDefault);
    Boolean installed = false;
    // The handler serves both roles, so it is installed once per window, and the property records
    // that. Clearing a button leaves it installed; with no button for the role it passes the key
    // on.
    if (GetWindowProperty(window, kButtonsCreator, kHandlerInstalled, sizeof installed, nullptr, &installed) != noErr) {
        static const EventTypeSpec kTextInput[] = {{kEventClassTextInput, kEventTextInputUnicodeForKeyEvent}};
        // The window is passed as user data because HandleButtonKeys reads its window from there.
        InstallWindowEventHandler(window, HandleButtonKeys, 1, kTextInput, window, nullptr);
        installed = true;
        SetWindowProperty(window, kButtonsCreator, kHandlerInstalled, sizeof installed, &installed);
    }
    return noErr;
}

OSStatus GetButton(WindowRef window, ControlRef* outControl, PropertyTag role) {
    if (!MacWindowOf(window))
        return errInvalidWindowRef;
    if (!outControl)
        return paramErr;
    *outControl = ButtonOf(window, role);
    return noErr;
}

}  // namespace

OSStatus SetWindowDefaultButton(WindowRef window, ControlRef control) { return SetButton(window, control, kDefaultRole); }
OSStatus SetWindowCancelButton(WindowRef window, ControlRef control) { return SetButton(window, control, kCancelRole); }
OSStatus GetWindowDefaultButton(WindowRef window, ControlRef* outControl) {
    return GetButton(window, outControl, kDefaultRole);
}
OSStatus GetWindowCancelButton(WindowRef window, ControlRef* outControl) {
    return GetButton(window, outControl, kCancelRole);
}
