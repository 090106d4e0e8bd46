#pragma once
// The one table between the toolkit's keys and the Mac's: virtual key codes
// (positions on the US keyboard), the character codes the Mac gives keys
// without text, and the modifier bits of Events.h. Command is the Ctrl key
// and Control the Meta key; Option is Alt.

#include "CoreFoundation/CFBase.h"

#include <map>

enum : UInt16 {
    kVK_ANSI_A = 0x00,
    kVK_ANSI_Z = 0x06,
    kVK_ANSI_1 = 0x12,
    kVK_Return = 0x24,
    kVK_Tab = 0x30,
    kVK_Space = 0x31,
    kVK_Delete = 0x33,
    kVK_Escape = 0x35,
    kVK_Command = 0x37,
    kVK_Shift = 0x38,
    kVK_CapsLock = 0x39,
    kVK_Option = 0x3A,
    kVK_Control = 0x3B,
    kVK_ANSI_KeypadEnter = 0x4C,
    kVK_F17 = 0x40,
    kVK_F18 = 0x4F,
    kVK_F19 = 0x50,
    kVK_F20 = 0x5A,
    kVK_F1 = 0x7A,
    kVK_Help = 0x72,
    kVK_Home = 0x73,
    kVK_PageUp = 0x74,
    kVK_ForwardDelete = 0x75,
    kVK_End = 0x77,
    kVK_PageDown = 0x79,
    kVK_LeftArrow = 0x7B,
    kVK_RightArrow = 0x7C,
    kVK_DownArrow = 0x7D,
    kVK_UpArrow = 0x7E,
    kVK_None = 0xFFFF,  // ours: a key without a Mac key code
};

// The key code of a toolkit key (a Qt::Key value; keypad: from the keypad),
// or kVK_None. Shifted symbols map to the key that types them ('!' -> 1).
// This reads the key as it is labelled on a US keyboard; the position of the
// key (below) is what a Mac key code means, so that one comes first.
UInt16 MacKeyCodeFromQtKey(int qtKey, bool keypad);
// The key code of the key at an XKB key code (the native scan code of the
// toolkit's key events on X11 and Wayland: evdev code + 8), or kVK_None.
UInt16 MacKeyCodeFromXkbKeycode(UInt32 xkbKeycode);
// Every evdev key code that has a Mac key code, with it.
const std::map<UInt16, UInt16>& MacKeyCodesOfEvdevKeys();
// The character code of a key that types no text (Return 0x0D, left arrow
// 0x1C, F-keys 0x10, ...), or 0.
UInt8 MacCharCodeOfKey(UInt16 keyCode);
// Modifier bits (cmdKey ...) of toolkit modifiers (a Qt::KeyboardModifiers value).
UInt32 MacModifiersFromQt(int qtModifiers);
// The modifier bit that a modifier key itself stands for (0 for other keys).
UInt32 MacModifierOfQtKey(int qtKey);

// A key as the handlers see it: Mac key code and modifier bits.
struct KeyStroke {
    UInt16 keyCode;
    UInt32 modifiers;
    bool operator==(const KeyStroke&) const = default;
};

// The PC keyboard's meanings. Ctrl stays Command, but where a PC key means
// what another stroke means on a Mac, the key becomes that stroke before any
// handler sees it: Ctrl-Left and -Right move by word (Option-Left, -Right),
// Ctrl-Backspace and -Delete delete by word (Option-Delete, Option-Forward
// Delete), Ctrl-Home and -End go to the text's ends (Command-Up, -Down);
// Shift is kept. Menu bar titles get mnemonics (Alt and a letter opens the
// menu). Off, as at the start, keys keep their Mac meanings. Main thread.
void SetPCKeyboardMeanings(bool on);
bool PCKeyboardMeaningsOn();
// The stroke that carries the PC meaning of the stroke, or the stroke itself
// when none does (this reads the table whether or not the meanings are on).
KeyStroke MacStrokeOfPCStroke(KeyStroke pc);
