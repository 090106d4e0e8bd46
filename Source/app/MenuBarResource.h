#pragma once
// The menu bar as the resources describe it (Resources/MenuBar.plist, the
// text form of 'MBAR' 128 and its 'BMnu' menus): menus in order, each with
// its items, their commands and key equivalents. Command is the Ctrl key
// here. Read once; a missing or malformed resource gives an empty bar.

#include "CoreFoundation/CFBase.h"

#include <string>
#include <vector>

struct MenuItemDefinition {
    std::string title;  // empty: a separator
    UInt32 command = 0;
    char16_t key = 0;   // lower case; 0: none
    bool shift = false;
};

struct MenuDefinition {
    SInt16 menuID = 0;
    std::string title;
    std::vector<MenuItemDefinition> items;
};

// The menus of the bar, in order (read on first use).
const std::vector<MenuDefinition>& GetMenuBarDefinition();
// The command of the key equivalent (the character as typed, and the Carbon
// modifiers: cmdKey required, shiftKey as the item says); 0 when none.
UInt32 CommandForKeyEquivalent(char16_t character, UInt32 modifiers);
