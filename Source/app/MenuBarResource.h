#pragma once
// The menu bar as the resources describe it (Resources/MenuBar.plist, the
// text form of 'MBAR' 128 and of its 'BMnu' menus): the menu IDs of the bar in
// order, and each menu with its title and items. An item gives its text, its
// command (four characters or a number), its key equivalent (a character, or
// the name of a key such as "F5" or "Return"; Command is the Ctrl key here)
// with the modifiers added to or taken from Command, its submenu, indent and
// item attributes. Read once; a missing or malformed resource gives an empty
// bar, a malformed menu or item is left out.

#include "CoreFoundation/CFURL.h"

#include <map>
#include <string>
#include <vector>

struct MenuItemDefinition {
    std::string text;        // empty: a separator
    UInt32 command = 0;
    UInt16 character = 0;    // the key equivalent's character (upper case); 0: none
    SInt16 glyph = 0;        // or its key glyph (kMenu...Glyph)
    UInt8 modifiers = 0;     // kMenuShiftModifier ... kMenuNoCommandModifier
    SInt16 submenu = 0;      // the submenu's menu ID; 0: none
    UInt32 indent = 0;
    UInt32 attributes = 0;   // MenuItemAttributes
};

struct MenuDefinition {
    SInt16 menuID = 0;
    std::string title;
    std::vector<MenuItemDefinition> items;
};

struct MenuBarDefinition {
    std::vector<SInt16> order;                // 'MBAR' 128
    std::map<SInt16, MenuDefinition> menus;   // 'BMnu' by ID
};

// The bar of the application's resources (read on first use).
const MenuBarDefinition& GetMenuBarDefinition();
// The bar of a property list file in that form (tests, other bundles);
// empty when it cannot be read.
MenuBarDefinition ReadMenuBarDefinition(CFURLRef url);

// The command events ('AEMC' in text form, Resources/CommandEvents.plist):
// the Apple events to the application itself that commands nobody carried
// out become. Each entry gives the command, the event's class and ID, its
// flags and its parameters in the build syntax (AEBuild.h); the resources
// stay in their index order. Entries without command, class or ID are left out.
enum : UInt32 {
    kCommandEventAdjustedByManager = 0x1,  // HandleDocumentCommand sees the event first
    kCommandEventFrontWindowTarget = 0x2,  // the front window is the direct object
};

struct CommandEventEntry {
    UInt32 command = 0;
    UInt32 eventClass = 0;
    UInt32 eventID = 0;
    UInt32 flags = 0;
    std::string parameters;  // empty: none
};

using CommandEventTable = std::vector<std::vector<CommandEventEntry>>;

// The application's table (read on first use), and that of a file in the form.
const CommandEventTable& GetCommandEventTable();
CommandEventTable ReadCommandEventTable(CFURLRef url);
