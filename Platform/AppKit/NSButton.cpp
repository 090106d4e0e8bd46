#include "AppKit/NSButton.h"

void NSButton::performClick(NSObject*) {
    if (fType == NSButtonTypeRadio)
        fState = NSControlStateValueOn;
    else if (fType == NSButtonTypeSwitch)
        fState = fState == NSControlStateValueOn ? NSControlStateValueOff : NSControlStateValueOn;
    if (fAction)
        fAction(fTarget, this);
}
