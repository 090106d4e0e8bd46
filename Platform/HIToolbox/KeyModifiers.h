#pragma once
// The modifier keys of the current input, as the Carbon modifier bits of
// HIToolbox/Events.h (cmdKey is the Ctrl key, controlKey the Meta key). The
// functions belong to the Carbon Event Manager; the key table is in
// KeyTranslation.

#include "HIToolbox/CarbonEvents.h"
