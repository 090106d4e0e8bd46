#pragma once
// What the menu tests read of the bar: the shortcut an item of a command
// shows, and shortcuts written out.

#include "HIToolbox/Menus.h"
#include "app/CMenuManager.h"
#include "app/MenuKeystrokes.h"

namespace apptest {

inline KeystrokeRecord Keystroke(SInt16 modifiers, UInt8 character, SInt16 keyCode = 0) {
    KeystrokeRecord keystroke;
    keystroke.modifiers = modifiers;
    keystroke.character = character;
    keystroke.keyCode = keyCode;
    return keystroke;
}

// The shortcut of the first item carrying the command (none: the empty one).
inline KeystrokeRecord ItemKeystroke(UInt32 command) {
    MenuRef menu = nullptr;
    MenuItemIndex item = 0;
    KeystrokeRecord keystroke;
    if (GetIndMenuItemWithCommandID(nullptr, command, 1, &menu, &item) == noErr)
        CMenuManager::GetItemKeystroke(menu, item, &keystroke);
    return keystroke;
}

}  // namespace apptest
