/*
 * Accepts ASCII letters and digits for a live window and passes them to PlatformDeliverKey, adding
 * shiftKey for an upper case letter and leaving the caller's other modifiers as they are.
 */
#include "HIToolbox/KeyPressSimulation.h"

#include "CoreServices/Events.h"
#include "HIToolbox/HIViewExtras.h"
#include "HIToolbox/MacWindowInternal.h"

OSStatus HIWindowSimulateKeyPress(WindowRef window, char16_t character, UInt32 modifiers) {
    MacWindow* w = MacWindowOf(window);
    if (!w || !w->widget)
        return errInvalidWindowRef;
    const bool lower = character >= u'a' && character <= u'z';
    const bool upper = character >= u'A' && character <= u'Z';
    const bool digit = character >= u'0' && character <= u'9';
    if (!lower && !upper && !digit)
        return paramErr;
    return PlatformDeliverKey(window, UniChar(character), upper ? modifiers | shiftKey : modifiers, true);
}
