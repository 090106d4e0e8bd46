#pragma once
// The modifier keys held down now, as the Carbon modifier bits of
// HIToolbox/Events.h (cmdKey is the Ctrl key, controlKey the Meta key).

#include "CoreFoundation/CFBase.h"

UInt32 GetCurrentEventKeyModifiers();
