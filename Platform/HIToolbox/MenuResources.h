#pragma once
// Menus from the text-form menu resources: the 'BMnu' menus of property lists
// in the form of Resources/MenuBar.plist (a dictionary 'BMnu' of menus by
// their ID, each with a "Title" and "Items"; an item gives its "Title" (none:
// a separator), "Command" (four characters or a number), "Key" (a character
// or a key's name) with "Shift", "Option", "Control" and "NoCommand",
// "Indent" and "Attributes"). Main thread only.

#include "CoreFoundation/CFURL.h"
#include "HIToolbox/Menus.h"

// A new menu (+1, released by the caller) made from the menu resource with
// the ID: the first resource file that has it, searched in the order files
// were added, then the main bundle's "MenuBar.plist". Null when no file has
// it or the menu cannot be made.
MenuRef GetMenu(MenuID menuID);

// Adds a resource file to those GetMenu searches (read when first searched);
// nothing for null or a file already added.
void UseMenuResourceFile(CFURLRef url);

// What the text form says of one item, for readers that build menus of their
// own from it: a code given as four characters or a number (0 when neither),
// and the item's modifier keys (Command unless "NoCommand", the others added).
UInt32 MenuResourceItemCode(CFDictionaryRef item, CFStringRef key);
UInt8 MenuResourceItemModifiers(CFDictionaryRef item);
