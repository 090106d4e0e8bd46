#pragma once
// Keyboard layouts: the current layout as an input source, and the
// translation of a Mac virtual key code under modifiers into the characters
// the layout types (UCKeyTranslate).
//
// A layout is an XKB keymap. When the toolkit runs on X11 it is the X
// server's keymap, asked again at most twice a second; otherwise (Wayland,
// headless) it is compiled by libxkbcommon from the rule names the session
// gives (XKB_DEFAULT_RULES, _MODEL, _LAYOUT, _VARIANT, _OPTIONS; "us" on the
// evdev rules without them), read again at every request. Either way a
// change of layout is a new input source. Key codes are positions (the Mac's
// codes of the US keyboard), so they are looked up at the key of the same
// place on a PC keyboard. Modifiers translate as Shift -> Shift, Caps Lock ->
// Lock, Option -> the third level (AltGr), Control -> Control (control
// characters), Command -> nothing. Num Lock is always on, so the keypad types
// digits as on the Mac.
//
// Layouts here always carry Unicode ('uchr') data and never the older
// 'KCHR' form. Input sources and layouts live for the process once made
// (one for each set of rule names). Main thread only.

#include "CoreFoundation/CFData.h"
#include "CoreFoundation/CFString.h"
#include "CoreServices/UnicodeUtilities.h"

using OptionBits = UInt32;

class TISInputSource;
using TISInputSourceRef = TISInputSource*;
struct UCKeyboardLayout;

// Property keys of an input source.
extern CFStringRef const kTISPropertyUnicodeKeyLayoutData;  // CFData over the UCKeyboardLayout
// CFString: "xkb:<rules>/<model>/<layout>/<variant>/<options>"
extern CFStringRef const kTISPropertyInputSourceID;

// The current layout (+1), or null when no keymap can be compiled.
TISInputSourceRef TISCopyCurrentKeyboardLayoutInputSource();
// Ours: from now on the layout is the keymap of the X server of the display
// (":1"), falling back to the rule names when it cannot be had; null goes
// back to the rule names (or to the toolkit's own X server on X11).
void TISUseKeyboardOfX11Display(const char* display);
// The property, not retained, or null for a key the source does not have.
CFTypeRef TISGetInputSourceProperty(TISInputSourceRef source, CFStringRef key);

// The keyboard type of the hardware: always the ANSI type here.
enum : UInt8 { kKeyboardANSI = 40 };
UInt8 LMGetKbdType();

enum : UInt16 {
    kUCKeyActionDown = 0,
    kUCKeyActionUp = 1,
    kUCKeyActionAutoKey = 2,
    kUCKeyActionDisplay = 3,
};
enum : OptionBits { kUCKeyTranslateNoDeadKeysMask = 1 };
enum : OSStatus { kUCKeyLayoutBadErr = -25341 };

// Translates the key at keyCode with modifierKeyState (the Carbon modifier
// bits shifted right by 8) into at most maxStringLength units. Dead keys:
// with the key-down and auto-key actions and without
// kUCKeyTranslateNoDeadKeysMask, a dead key stores itself in *deadKeyState
// and types nothing; the next key types its character combined with the
// accent when Unicode has one, else the accent and the character, and clears
// the state. The display action never uses or changes the state (a dead key
// shows its accent). Keys without text type the character codes the Mac
// gives them (Return 0x0D, arrows 0x1C-0x1F, F-keys 0x10), except F17 to F19;
// a key that types nothing (modifiers, F17-F19) answers noErr with length 0,
// and so does a key up.
// paramErr for null arguments; kUCKeyLayoutBadErr for a layout that is not
// one of these; kUCOutputBufferTooSmall when the characters do not fit
// (nothing is written then).
OSStatus UCKeyTranslate(const UCKeyboardLayout* keyLayoutPtr, UInt16 virtualKeyCode, UInt16 keyAction,
                        UInt32 modifierKeyState, UInt32 keyboardType, OptionBits keyTranslateOptions,
                        UInt32* deadKeyState, UniCharCount maxStringLength, UniCharCount* actualStringLength,
                        UniChar unicodeString[]);
