#pragma once
// Menus of text encodings, all made from the one list of enabled encodings
// (GetEnabledTextEncodingsList): the Unicode forms first, a separator line,
// then the other encodings, each item carrying the encoding's display name.

#include "HIToolbox/Menus.h"
#include "documents/TextEncodings.h"

// Appends the enabled encodings, each item's command being its encoding; the
// current one is checked, those of the hide list (ended by 0xFFFF; null for
// none) are left out. The number of encoding items appended.
UInt32 AppendEncodingsToMenu(MenuRef menu, UInt32 current, const UInt32* hide);

// The same with the command given to every item (0: each item's encoding);
// *err (when asked) is noErr or why an item could not be appended.
UInt32 AppendEncodingMenuItems(MenuRef menu, MenuCommand command, UInt32 current, const UInt32* hide, OSStatus* err);

// Empties the menu and fills it as AppendEncodingsToMenu does. The target is
// where the window layer sends the items' commands (not used here).
OSStatus BuildTextEncodingMenu(MenuRef menu, void* target, UInt32 selected, const UInt32* hide);

// The item of the encoding (by its command, else by its name): true with
// *outItem, else false with *outItem 0.
bool FindEncodingMenuItem(MenuRef menu, UInt32 encoding, SInt16* outItem);

// The encoding an item names (by its text); false for an item naming none.
bool GetEncodingOfMenuItem(MenuRef menu, MenuItemIndex item, UInt32* outEncoding);

// Whether the encoding is on a hide list ended by 0xFFFF (null: none).
bool IsEncodingHidden(UInt32 encoding, const UInt32* hide);
