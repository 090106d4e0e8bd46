#pragma once
// The Menu Manager: menus of items with text, a mark, attributes and a
// command, on Qt menus. Only what the application code calls so far.

#include "CoreFoundation/CFString.h"
#include "Graphics/CGImage.h"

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
    menuNotFoundErr = -5623,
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
// The character a mark shows: a mark from 0x80 to 0xFF is a character of the
// Mac Roman set (0xA5 the bullet, 0xC5 the approximately-equal sign), any
// other a UTF-16 unit.
UniChar MenuMarkCharacter(CharParameter markChar);
// Whether the item is shown as a separator line.
bool IsMenuItemSeparator(MenuRef menu, MenuItemIndex item);

// ---------------------------------------------------------------------------
// Menu attributes, item modifiers, submenus and contextual menus.

#include "CoreServices/Events.h"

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

// An image shown before the item's text (a copy is kept; null removes it);
// a mark set later takes its place. MenuItemHasIcon: whether one shows.
OSStatus SetMenuItemIconImage(MenuRef menu, MenuItemIndex item, CGImageRef image);
Boolean MenuItemHasIcon(MenuRef menu, MenuItemIndex item);

// The menu's size as it would pop up. SetMenuFont gives its items the
// system font at the size in points (0: the toolkit's); CalcMenuSize
// measures the items as they are now, and GetMenuWidth and GetMenuHeight
// answer that measure in pixels (0 for a null menu).
OSStatus SetMenuFont(MenuRef menu, SInt16 fontID, UInt16 fontSize);
void CalcMenuSize(MenuRef menu);
SInt16 GetMenuWidth(MenuRef menu);
SInt16 GetMenuHeight(MenuRef menu);

// Of each run of dynamic alternates (consecutive items with
// kMenuItemAttrDynamic; kMenuItemAttrNotPreviousAlternate starts a new run)
// shows the one whose modifiers are the Option, Shift and Control keys held
// (Carbon modifiers; the first of the run when none is) and hides the
// others. ContextualMenuSelect does it with the keys held when it pops up.
void ShowDynamicAlternates(MenuRef menu, UInt32 keyModifiers);
// Whether the item shows when the menu opens (hidden items and the
// alternates not chosen do not).
Boolean IsMenuItemShown(MenuRef menu, MenuItemIndex item);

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

// ---------------------------------------------------------------------------
// The menu bar, commands and key equivalents of items, and menu events.
//
// The root menu holds the menus of the bar, in order, as the submenus of its
// items; a menu inserted with kInsertHierarchicalMenu is known by its ID
// (GetMenuRef) without being in the bar. On Linux the bar is shown by a
// toolkit menu bar across the top of each document window, above the
// content (ShowMenuBarInDocumentWindows): one model, many bars.
//
// Choosing an item sends kEventCommandProcess with its HICommand (marked
// kHICommandFromMenu) to the user focus target. Before a menu opens
// (UpdateMenuItemsStatus) its event target gets kEventMenuPopulate and then
// kEventMenuEnableItems, and each item with a command is asked about with
// kEventCommandUpdateStatus at the user focus target; both carry the menu
// context. A menu's target passes events on to the application's.
// Main thread only.

struct OpaqueEventTargetRef;
using EventTargetRef = OpaqueEventTargetRef*;
struct OpaqueEventRef;
using EventRef = OpaqueEventRef*;
struct OpaqueWindowPtr;
using WindowRef = OpaqueWindowPtr*;
using MenuEventOptions = UInt32;

enum : MenuID { kInsertHierarchicalMenu = -1 };
enum : MenuAttributes { kMenuAttrHidden = 1u << 4 };
enum : MenuItemAttributes {
    kMenuItemAttrDynamic = 1u << 3,                // one of a run of alternates shown by the keys held
    kMenuItemAttrNotPreviousAlternate = 1u << 4,   // starts a new run of alternates
    kMenuItemAttrHidden = 1u << 5,                 // not shown, and matches no key
    kMenuItemAttrSectionHeader = 1u << 7,          // a heading over the items below it, never chosen
    kMenuItemAttrFormatMark = 1u << 11,
    // The menu's handlers measure the item (kEventMenuMeasureItemWidth and
    // Height) and draw its content (kEventMenuDrawItemContent).
    kMenuItemAttrCustomDraw = 1u << 15,
};
enum : MenuEventOptions { kMenuEventQueryOnly = 1u << 0 };

// Menu events (kEventClassMenu) and their menu context (kEventParamMenuContext, typeUInt32).
enum : UInt32 {
    kEventMenuBeginTracking = 1,
    kEventMenuEndTracking = 2,
    kEventMenuMatchKey = 7,  // before a key is matched against the menu's items (kEventParamEventRef: the key)
    kEventMenuEnableItems = 8,
    kEventMenuPopulate = 9,
    // A custom-drawn item: kEventParamMenuItemIndex; the handler answers
    // kEventParamMenuItemWidth or Height (typeSInt16) on the event.
    kEventMenuMeasureItemWidth = 100,
    kEventMenuMeasureItemHeight = 101,
    // A custom-drawn item's content: kEventParamMenuItemIndex, the context
    // (kEventParamCGContextRef; y up from the item's bottom edge) and the
    // item's bounds in it (kEventParamMenuItemBounds, typeQDRectangle, top 0).
    // The item under the mouse is the menu's tracking data's selected item.
    kEventMenuDrawItemContent = 103,
};
enum : UInt32 {
    kEventParamMenuContext = 'mctx',
    kEventParamMenuItemIndex = 'item',
    kEventParamMenuItemWidth = 'mitw',
    kEventParamMenuItemHeight = 'mith',
    kEventParamMenuItemBounds = 'mitb',
    typeMenuItemIndex = 'midx',
};
enum : UInt32 {
    kMenuContextMenuBar = 1u << 0,
    kMenuContextPullDown = 1u << 8,
    kMenuContextKeyMatching = 1u << 18,
    kMenuContextCommandIDSearch = 1u << 20,
};

// Key glyphs of items (the key equivalents that are not characters).
enum : SInt16 {
    kMenuNullGlyph = 0,
    kMenuTabRightGlyph = 2,
    kMenuEnterGlyph = 4,
    kMenuSpaceGlyph = 9,
    kMenuDeleteRightGlyph = 10,
    kMenuReturnGlyph = 11,
    kMenuDownwardArrowGlyph = 16,
    kMenuDeleteLeftGlyph = 23,
    kMenuLeftArrowGlyph = 24,
    kMenuUpArrowGlyph = 25,
    kMenuRightArrowGlyph = 26,
    kMenuEscapeGlyph = 27,
    kMenuPageUpGlyph = 98,
    kMenuNorthwestArrowGlyph = 102,  // home
    kMenuHelpGlyph = 103,
    kMenuSoutheastArrowGlyph = 105,  // end
    kMenuPageDownGlyph = 107,
    kMenuF1Glyph = 111,
    kMenuF12Glyph = 122,
    kMenuF13Glyph = 135,
    kMenuF15Glyph = 137,
    kMenuF16Glyph = 143,
    kMenuF19Glyph = 146,
};

// The root menu (+1 for the caller).
MenuRef AcquireRootMenu();
// Puts the menu in the bar before the menu of beforeID (0 or an ID not in
// the bar: at the end), or with kInsertHierarchicalMenu among the submenus
// known by ID. The bar keeps a reference; a menu already there stays put.
OSStatus InsertMenu(MenuRef menu, MenuID beforeID);
// Takes the menu of the ID out of the bar (or the submenus) and lets it go.
void DeleteMenu(MenuID menuID);
void ClearMenuBar();
// The menu of the ID in the bar or among the submenus; null when none (not retained).
MenuRef GetMenuRef(MenuID menuID);
// The toolkit bars show the root menu as it is now.
void DrawMenuBar();
OSStatus SetMenuTitleWithCFString(MenuRef menu, CFStringRef title);
OSStatus CopyMenuTitleAsCFString(MenuRef menu, CFStringRef* outTitle);
// kMenuAttrHidden takes the menu out of the bars (it keeps its key equivalents).
OSStatus ChangeMenuAttributes(MenuRef menu, MenuAttributes setTheseAttributes, MenuAttributes clearTheseAttributes);
// Item 0 is the whole menu (EnableMenuItem / DisableMenuItem with item 0 too).
Boolean IsMenuItemEnabled(MenuRef menu, MenuItemIndex item);

OSStatus SetMenuItemCommandID(MenuRef menu, MenuItemIndex item, MenuCommand command);
// The key equivalent's character (virtualKey must be false: keys are given
// by character or by glyph); 0 removes it. The item shows it after its text
// as the toolkit writes shortcuts (Command as Ctrl, Option as Alt, Control as Meta).
OSStatus SetMenuItemCommandKey(MenuRef menu, MenuItemIndex item, Boolean virtualKey, UInt16 key);
OSStatus GetMenuItemCommandKey(MenuRef menu, MenuItemIndex item, Boolean getVirtualKey, UInt16* outKey);
// A glyph key equivalent (kMenuNullGlyph: none); it takes precedence over the character.
OSStatus SetMenuItemKeyGlyph(MenuRef menu, MenuItemIndex item, SInt16 glyph);
OSStatus GetMenuItemKeyGlyph(MenuRef menu, MenuItemIndex item, SInt16* outGlyph);
// The key a glyph stands for: its character code, or 16 with the function
// key's virtual key code for F1 to F19; false for other glyphs.
bool KeyGlyphCharacter(SInt16 glyph, UInt8* outCharacter, SInt16* outKeyCode);
// The glyph of a key's name as shortcuts show it ("Return", "Tab", "F5" ...);
// kMenuNullGlyph for other names.
SInt16 MenuKeyGlyphNamed(const char* name);

// The index-th item (from 1) carrying the command in the menu and its
// submenus (null: the root menu), depth first; menuItemNotFoundErr when none.
OSStatus GetIndMenuItemWithCommandID(MenuRef menu, MenuCommand command, UInt32 index, MenuRef* outMenu,
                                     MenuItemIndex* outIndex);
// Every item carrying the command (null menu: the whole bar).
void EnableMenuCommand(MenuRef menu, MenuCommand command);
void DisableMenuCommand(MenuRef menu, MenuCommand command);
// The first such item's state; false when none.
Boolean IsMenuCommandEnabled(MenuRef menu, MenuCommand command);

EventTargetRef GetMenuEventTarget(MenuRef menu);

// What happens before the menu opens (see above), with the context given.
OSStatus UpdateMenuItemsStatus(MenuRef menu, UInt32 context);
// Whether the raw key event is the key equivalent of an item (searched from
// startMenu, null: the root menu, through submenus): the item's menu gets
// kEventMenuEnableItems and the item kEventCommandUpdateStatus with
// kMenuContextKeyMatching, and the answer is whether it is enabled then.
// kMenuEventQueryOnly answers only whether an item has the key.
Boolean IsMenuKeyEvent(MenuRef startMenu, EventRef event, MenuEventOptions options, MenuRef* outMenu,
                       MenuItemIndex* outItem);
// Chooses the item as a person does in a shown menu: its menu's status is
// updated first, and a disabled item (or menu) is not chosen (false).
Boolean ChooseMenuItem(MenuRef menu, MenuItemIndex item);

// The application's Help menu (not retained), put at the end of the bar on
// first use: titled "Help", with the item "<CFBundleName> Help" (command
// kHICommandAppHelp); *outFirstCustomItemIndex is the index the
// application's own items start at. Deleting the menu (DeleteMenu) lets the
// next call make it again.
enum : MenuID { kHMHelpMenuID = -5 };
OSStatus HMGetHelpMenu(MenuRef* outHelpMenu, MenuItemIndex* outFirstCustomItemIndex);

// With show, every document window (those there are and those to come)
// carries a toolkit menu bar showing the root menu.
void ShowMenuBarInDocumentWindows(bool show);
Boolean WindowHasMenuBar(WindowRef window);
