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
    kMenuItemAttrIgnoreMeta = 1u << 8,  // 0x100
    kMenuItemAttrAutoRepeat = 1u << 9,  // 0x200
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

// ---------------------------------------------------------------------------
// Menu attributes, item modifiers, submenus and contextual menus.

#include "HIToolbox/Events.h"

#include <functional>

struct AEDesc;
using ConstStr255Param = const unsigned char*;

enum : MenuAttributes {
    kMenuAttrExcludesMarkColumn = 1u << 0,
    kMenuAttrCondenseSeparators = 1u << 5,
    kMenuAttrDoNotUseUserCommandKeys = 1u << 7,
};

enum : UInt8 {
    kMenuNoModifiers = 0,
    kMenuShiftModifier = 1u << 0,
    kMenuOptionModifier = 1u << 1,
    kMenuControlModifier = 1u << 2,
    kMenuNoCommandModifier = 1u << 3,
};

// Contextual menu help items and answers.
enum : UInt32 {
    kCMHelpItemNoHelp = 0,
    kCMHelpItemAppleGuide = 1,
    kCMHelpItemOtherHelp = 2,
    kCMHelpItemRemoveHelp = 3,
};
enum : UInt32 {
    kCMNothingSelected = 0,
    kCMMenuItemSelected = 1,
    kCMShowHelpSelected = 3,
};

// The attributes the menu was made with.
MenuAttributes GetMenuAttributes(MenuRef menu);
OSStatus SetMenuItemModifiers(MenuRef menu, MenuItemIndex item, UInt8 modifiers);
OSStatus GetMenuItemModifiers(MenuRef menu, MenuItemIndex item, UInt8* outModifiers);
// The item keeps a reference to its submenu (null detaches it).
OSStatus SetMenuItemHierarchicalMenu(MenuRef menu, MenuItemIndex item, MenuRef submenu);
// The submenu is not retained for the caller.
OSStatus GetMenuItemHierarchicalMenu(MenuRef menu, MenuItemIndex item, MenuRef* outSubmenu);

// Who picks an item of a contextual menu in place of a person (tests and
// scripted input): answers true with the chosen menu ID and item, false for
// a menu dismissed without a choice. An empty chooser removes it; the
// previous one is answered.
using ContextualMenuChooser =
    std::function<bool(MenuRef menu, Point globalLocation, MenuID* outMenuID, MenuItemIndex* outItem)>;
ContextualMenuChooser SetContextualMenuChooser(ContextualMenuChooser chooser);

// Shows the menu at a global point and answers the choice (the help item is
// not offered). With a chooser installed it decides; on a display-less
// platform nobody can choose and the answer is userCanceledErr, as for a
// menu dismissed with Escape. The menu and items are those of submenus too.
OSStatus ContextualMenuSelect(MenuRef menu, Point globalLocation, Boolean reserved, UInt32 helpType,
                              ConstStr255Param helpItemString, const AEDesc* selection, UInt32* outUserSelectionType,
                              MenuID* outMenuID, MenuItemIndex* outMenuItem);

// ---------------------------------------------------------------------------
// Item properties (bytes stored under a creator and a tag) and indentation.

using PropertyCreator = OSType;
using PropertyTag = OSType;
using ByteCount = unsigned long;

enum : OSStatus {
    menuItemPropertyNotFoundErr = -5604,
};

enum : MenuItemAttributes {
    kMenuItemAttrSubmenuParentChoosable = 1u << 2,
};

// Item 0 is the menu itself.
OSStatus SetMenuItemProperty(MenuRef menu, MenuItemIndex item, PropertyCreator creator, PropertyTag tag,
                             ByteCount size, const void* data);
// menuItemPropertyNotFoundErr when the item has no such property.
OSStatus GetMenuItemPropertySize(MenuRef menu, MenuItemIndex item, PropertyCreator creator, PropertyTag tag,
                                 ByteCount* outSize);
// errDataSizeMismatch when the buffer is smaller than the stored value (the size is still answered).
OSStatus GetMenuItemProperty(MenuRef menu, MenuItemIndex item, PropertyCreator creator, PropertyTag tag,
                             ByteCount bufferSize, ByteCount* outActualSize, void* outData);
OSStatus RemoveMenuItemProperty(MenuRef menu, MenuItemIndex item, PropertyCreator creator, PropertyTag tag);
// Levels of indentation in front of the item's text.
OSStatus SetMenuItemIndent(MenuRef menu, MenuItemIndex item, UInt32 indent);
OSStatus GetMenuItemIndent(MenuRef menu, MenuItemIndex item, UInt32* outIndent);

// Replaces the item's text (kept literally).
OSStatus SetMenuItemTextWithCFString(MenuRef menu, MenuItemIndex item, CFStringRef text);
void EnableMenuItem(MenuRef menu, MenuItemIndex item);
void DisableMenuItem(MenuRef menu, MenuItemIndex item);
// Sets, then clears, attribute bits of the item.
OSStatus ChangeMenuItemAttributes(MenuRef menu, MenuItemIndex item, MenuItemAttributes setTheseAttributes,
                                  MenuItemAttributes clearTheseAttributes);
