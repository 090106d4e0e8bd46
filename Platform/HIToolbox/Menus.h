#pragma once
// The Menu Manager: menus of items with text, a mark, attributes and a
// command, on Qt menus. Only what the application code calls so far.

#include "CoreFoundation/CFString.h"

struct OpaqueMenuRef;
using MenuRef = OpaqueMenuRef*;
using MenuID = SInt16;
using MenuItemIndex = UInt16;
using MenuAttributes = UInt32;
using MenuItemAttributes = UInt32;
using MenuCommand = UInt32;
using CharParameter = SInt16;
using ItemCount = unsigned long;

enum : MenuItemAttributes {
    kMenuItemAttrDisabled = 1u << 0,
    kMenuItemAttrSeparator = 1u << 6,  // the item is a separator line
    kMenuItemAttrIgnoreMeta = 1u << 9,
};

enum : CharParameter {
    noMark = 0,
    checkMark = 18,
};

enum : OSStatus {
    menuItemNotFoundErr = -5620,
};

// A new menu owned by the caller (release it with ReleaseMenu).
OSStatus CreateNewMenu(MenuID menuID, MenuAttributes attributes, MenuRef* outMenu);
OSStatus RetainMenu(MenuRef menu);
OSStatus ReleaseMenu(MenuRef menu);
MenuID GetMenuID(MenuRef menu);

UInt16 CountMenuItems(MenuRef menu);
// Items are counted from 1; an index outside the menu is ignored.
void DeleteMenuItem(MenuRef menu, MenuItemIndex item);
OSStatus DeleteMenuItems(MenuRef menu, MenuItemIndex firstItem, ItemCount numItems);
// The text is shown as it is (no meta-characters are read from it). With
// kMenuItemAttrSeparator the item is a separator line (its text is kept).
OSStatus AppendMenuItemTextWithCFString(MenuRef menu, CFStringRef text, MenuItemAttributes attributes,
                                        MenuCommand command, MenuItemIndex* outNewItem);
OSStatus CopyMenuItemTextAsCFString(MenuRef menu, MenuItemIndex item, CFStringRef* outString);
OSStatus GetMenuItemAttributes(MenuRef menu, MenuItemIndex item, MenuItemAttributes* outAttributes);
OSStatus GetMenuItemCommandID(MenuRef menu, MenuItemIndex item, MenuCommand* outCommand);
// The check mark (18) shows the item checked; another character is shown
// in front of the item; noMark clears it.
void SetItemMark(MenuRef menu, MenuItemIndex item, CharParameter markChar);
void GetItemMark(MenuRef menu, MenuItemIndex item, CharParameter* markChar);
// Whether the item is shown as a separator line.
bool IsMenuItemSeparator(MenuRef menu, MenuItemIndex item);
