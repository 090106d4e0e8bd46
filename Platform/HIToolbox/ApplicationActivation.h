#pragma once
// The application's activation events: once started, every change of the
// toolkit's application state between active and inactive is sent to the
// application event target as ('appl', kEventAppActivated) or
// ('appl', kEventAppDeactivated), stamped with the time of the change.
// Main thread.

#include "CoreFoundation/CFBase.h"

enum : UInt32 {
    kEventAppActivated = 1,
    kEventAppDeactivated = 2,
};

// Once per process; later calls do nothing.
void StartApplicationActivationEvents();
