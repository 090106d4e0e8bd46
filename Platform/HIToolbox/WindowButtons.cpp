#include "HIToolbox/WindowButtons.h"

#include "HIToolbox/WindowProperties.h"

namespace {

constexpr PropertyCreator kButtonsCreator = 'btns';
constexpr PropertyTag kDefaultTag = 'dflt';
constexpr PropertyTag kCancelTag = 'cncl';

// Bounded by the views of the window; pointers are only compared.
bool IsInTree(HIViewRef root, HIViewRef control, int depth) {
    if (root == control)
        return true;
    if (depth > 256)
        return false;
    for (HIViewRef child = HIViewGetFirstSubview(root); child; child = HIViewGetNextView(child))
        if (IsInTree(child, control, depth + 1))
            return true;
    return false;
}

OSStatus SetButton(WindowRef window, PropertyTag tag, ControlRef control) {
    if (!IsValidWindowPtr(window))
        return errInvalidWindowRef;
    if (!control) {
        const OSStatus status = RemoveWindowProperty(window, kButtonsCreator, tag);
        return status == errWindowPropertyNotFound ? OSStatus(noErr) : status;
    }
    HIViewRef root = HIViewGetRoot(window);
    if (!root || !IsInTree(root, control, 0))
        return paramErr;
    return SetWindowProperty(window, kButtonsCreator, tag, sizeof control, &control);
}

OSStatus GetButton(WindowRef window, PropertyTag tag, ControlRef* outControl) {
    if (!outControl)
        return paramErr;
    *outControl = nullptr;
    if (!IsValidWindowPtr(window))
        return errInvalidWindowRef;
    ControlRef control = nullptr;
    ByteCount size = 0;
    if (GetWindowPropertySize(window, kButtonsCreator, tag, &size) != noErr || size != sizeof control ||
        GetWindowProperty(window, kButtonsCreator, tag, sizeof control, nullptr, &control) != noErr)
        return errWindowPropertyNotFound;
    // A button disposed of since is no button any more.
    HIViewRef root = HIViewGetRoot(window);
    if (!root || !IsInTree(root, control, 0))
        return errWindowPropertyNotFound;
    *outControl = control;
    return noErr;
}

}  // namespace

OSStatus SetWindowDefaultButton(WindowRef window, ControlRef control) { return SetButton(window, kDefaultTag, control); }

OSStatus SetWindowCancelButton(WindowRef window, ControlRef control) { return SetButton(window, kCancelTag, control); }

OSStatus GetWindowDefaultButton(WindowRef window, ControlRef* outControl) {
    return GetButton(window, kDefaultTag, outControl);
}

OSStatus GetWindowCancelButton(WindowRef window, ControlRef* outControl) {
    return GetButton(window, kCancelTag, outControl);
}
