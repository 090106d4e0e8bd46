#pragma once
// The application's commands for the shared panels: 'shfp' shows the font
// panel, or hides it when it is showing, and a shown panel works on the
// front window's text view (no target without one); 329 shows or hides the
// spelling panel. Both are always enabled, and outside key matching the item
// says what choosing it would do ("Show ..." or "Hide ..."). Main thread.

#include "CoreFoundation/CFString.h"
#include "foundation/ObjectRef.h"

#include <cstdint>

enum : uint32_t {
    kCommandToggleFontPanel = 'shfp',
    kCommandToggleSpellingPanel = 329,
};

bool IsPanelCommand(uint32_t command);
// Carries the command out (nothing for another command).
void TogglePanel(uint32_t command);
// The item's text for the panel's state now (null for another command).
ObjectRef<CFStringRef> CopyPanelCommandText(uint32_t command);
