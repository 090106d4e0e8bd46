#pragma once
// The preferences that switch the items of a text window's navigation bar
// and text status bar, each with the window property (its scripting code)
// that shows or hides the item. Windows that show such bars follow a change
// of one of these preferences by setting the property.

#include "CoreFoundation/CFString.h"

#include <span>

struct StatusItemPreference {
    CFStringRef key;
    OSType property;
};

// In lookup order: the navigation bar's seven switches first.
std::span<const StatusItemPreference> StatusItemPreferences();
