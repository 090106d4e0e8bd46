#pragma once
// The key-binding table: the shortcut of every menu command, the built-in
// one (made from the menu bar's resources) and the user's, stored as the
// data "KeyBindingsDataBlob" of the binary property list "Menu Shortcuts.plist"
// in the support folder. The stored form is one block, big-endian: 2 bytes
// not read, the table version (2), the entry count (2), then 44-byte entries:
// kind (2; 0 a command, 1 a menu, 2 a dynamic entry), nesting level (2),
// command (4), modifiers (2, Carbon event modifier bits; a menu entry's menu
// ID), key code (1), character (1; 0: no shortcut), title (a length byte and
// up to 31 Mac Roman characters).
//
// At launch UpdateKeyBindingsFromDefaults loads the user's table, merges a
// newer built-in one into it and applies it to the menu bar. An earlier
// version kept the table in the user defaults ("KBnd:129"): without the
// property list that one is read and moved into it. Every operation loads
// the table afresh. Main thread.

#include "CoreFoundation/CFString.h"
#include "app/MenuKeystrokes.h"

#include "HIToolbox/Menus.h"

#include <set>
#include <string>
#include <vector>

struct MenuKeyEntry {
    UInt16 kind = 0;
    UInt16 level = 0;
    UInt32 command = 0;
    UInt16 modifiers = 0;
    UInt8 keyCode = 0;
    UInt8 character = 0;
    std::string title;  // UTF-8 here; Mac Roman when stored

    bool HasShortcut() const { return character != 0; }
    KeystrokeRecord Keystroke() const;
    void SetKeystroke(const KeystrokeRecord& keystroke);
};

enum : UInt16 { kMenuKeyCommandEntry = 0, kMenuKeyMenuEntry = 1, kMenuKeyDynamicEntry = 2 };

struct MenuKeyTable {
    UInt16 version = 0;
    std::vector<MenuKeyEntry> entries;
};

// The stored form, and back: false (the table untouched) for a block that
// is shorter than its header or its entries say.
std::vector<UInt8> EncodeMenuKeyTable(const MenuKeyTable& table);
bool DecodeMenuKeyTable(const std::vector<UInt8>& bytes, MenuKeyTable* table);

// The table of the menu bar's resources: a menu entry for each menu, a
// command entry for each item with a command, in menu order.
MenuKeyTable BuiltInMenuKeyTable();
// The user's table: the property list's; without one (or when it cannot be
// read) the user defaults' older one, then written into the property list;
// otherwise the built-in one.
MenuKeyTable LoadKeyBindings();
// Writes the user's table (replacing the file whole); the failure's status.
OSStatus SaveKeyBindings(const MenuKeyTable& table);
// Loads, merges a built-in table of a higher version (the user's shortcuts
// win; a built-in shortcut the user gave another command goes) and applies.
void UpdateKeyBindingsFromDefaults();
// Sets every command's shortcut on its menu items (unusable ones are
// cleared on the items, not in the table); 'hide', 'hido' and 'quit' get
// theirs wherever their items are.
void ApplyKeyBindings(const MenuKeyTable& table);
// Applies the built-in table and stores it as the user's.
void RestoreDefaultKeyBindings();

// The commands of the built-in table's command entries (made once).
const std::set<UInt32>& BuiltInCommandSet();

// A menu item the tables speak of: its menu (not retained), index and command.
struct MenuItemEntry {
    MenuRef menu;
    MenuItemIndex index;
    UInt32 command;
};
// The commands whose items carried the alternates' attributes.
struct MenuItemAttributeRecord {
    std::set<UInt32> dynamic;
    std::set<UInt32> notPreviousAlternate;
};
// The items of the menu and its submenus, depth first, whose command is a
// built-in one, sorted by command (items of one command in menu order);
// record (may be null) takes the attributes of each. The first failure's status.
OSStatus CollectMenuItemList(MenuRef root, std::vector<MenuItemEntry>* list, MenuItemAttributeRecord* record);
// The entry's display name (+1).
CFStringRef CopyMenuKeyEntryName(const MenuKeyEntry& entry);
