// The keyboard focus of a window's views.

#include "HIToolbox/HIView.h"

#include "HIToolbox/HIViewInternal.h"
#include "HIToolbox/MacWindowInternal.h"

#include <algorithm>

// ---------------------------------------------------------------------------
// Keyboard focus

namespace {

// Asks the view to take the focus; the part it took, or 0 when it refuses.
ControlPartCode OfferFocus(OpaqueControlRef* view, ControlFocusPart part) {
    // Starting from no part means that any status other than noErr or eventNotHandledErr counts as
    // a refusal.
    ControlPartCode taken = kControlFocusNoPart;
    const OSStatus status = SendControlEvent(
        view, kEventControlSetFocusPart,
        [&](EventRef e) {
            SetEventParameterValue(e, kEventParamControlPart, typeControlPartCode, part);
            SetEventParameterValue(e, kEventParamControlFocusEverything, typeBoolean, Boolean(false));
        },
        [&](EventRef e, OSStatus result) {
            if (result == noErr && !GetEventParameterValue(e, kEventParamControlPart, typeControlPartCode, &taken))
                taken = part;
        });
    // With no handler, the feature bit alone decides. A negative part is a direction such as next
    // or previous, not a real part, so it becomes part 1, while a request for part 3 stays 3.
    if (status == eventNotHandledErr && (view->features & kControlSupportsFocus))
        taken = part < 0 ? ControlPartCode(1) : part;
    return taken;
}

}  // namespace

OSStatus ClearKeyboardFocus(WindowRef window) {
    MacWindow* w = MacWindowOf(window);
    if (!w)
        return errInvalidWindowRef;
    OpaqueControlRef* old = w->focusView;
    if (!old)
        return noErr;
    // The record is emptied before the event goes out, so a handler that asks for the focus finds
    // none, and one that calls back in here returns at the null check instead of recursing.
    w->focusView = nullptr;
    old->focusPart = kControlFocusNoPart;
    SendControlEvent(old, kEventControlSetFocusPart, [](EventRef e) {
        SetEventParameterValue(e, kEventParamControlPart, typeControlPartCode, ControlPartCode(kControlFocusNoPart));
    });
    return noErr;
}

OSStatus SetKeyboardFocus(WindowRef window, ControlRef control, ControlFocusPart part) {
    MacWindow* w = MacWindowOf(window);
    if (!w)
        return errInvalidWindowRef;
    if (!control || part == kControlFocusNoPart)
        return ClearKeyboardFocus(window);
    if (HIViewGetWindow(control) != window)
        return paramErr;
    // The new view is asked before the old one loses anything, so a refusal leaves the existing
    // focus as it was.
    const ControlPartCode taken = OfferFocus(control, part);
    if (taken == kControlFocusNoPart)
        return errCouldntSetFocus;
    // Moving to another part of the same view skips the clearing, which would send that view a
    // no-part event after it had just accepted.
    if (w->focusView != control)
        ClearKeyboardFocus(window);
    w->focusView = control;
    control->focusPart = taken;
    return noErr;
}

OSStatus GetKeyboardFocus(WindowRef window, ControlRef* outControl) {
    MacWindow* w = MacWindowOf(window);
    if (!w)
        return errInvalidWindowRef;
    if (!outControl)
        return paramErr;
    *outControl = w->focusView;
    return noErr;
}

OSStatus HIViewAdvanceFocus(HIViewRef rootForFocus, EventModifiers modifiers) {
    WindowRef window = HIViewGetWindow(rootForFocus);
    MacWindow* w = MacWindowOf(window);
    if (!w)
        return paramErr;
    std::vector<OpaqueControlRef*> views;
    Collect(rootForFocus, views);
    std::erase_if(views, [](OpaqueControlRef* v) {
        return v->isRoot || !EffectivelyVisible(v) || !EffectivelyEnabled(v);
    });
    const bool backward = (modifiers & shiftKey) != 0;
    // Reversing the list lets the one forward scan below serve both directions.
    if (backward)
        std::reverse(views.begin(), views.end());
    if (views.empty())
        return errCouldntSetFocus;
    auto current = std::find(views.begin(), views.end(), w->focusView);
    // Scanning starts just after the focused view and wraps. With four views and the focus at
    // index 2, start is 3 and the order is 3, 0, 1, then 2, which is skipped. Without a focused
    // view in the list it starts at 0.
    size_t start = current == views.end() ? 0 : size_t(current - views.begin()) + 1;
    for (size_t i = 0; i < views.size(); ++i) {
        OpaqueControlRef* candidate = views[(start + i) % views.size()];
        if (candidate == w->focusView)
            continue;
        if (SetKeyboardFocus(window, candidate, backward ? kControlFocusPrevPart : kControlFocusNextPart) == noErr)
            return noErr;
    }
    return errCouldntSetFocus;
}
