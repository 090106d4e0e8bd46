#pragma once
// The keyboard shortcuts of menu commands: a KeystrokeRecord is what a
// person pressed (Carbon modifiers, the character, and for a function key
// its virtual key code), and the key glyphs of menu items that stand for
// keys without a printable character. CMenuManager's keystroke operations
// (CMenuManager.h) read and write them on menu items.

#include "CoreFoundation/CFString.h"
#include "foundation/ObjectRef.h"

struct KeystrokeRecord {
    SInt16 modifiers = 0;  // cmdKey 0x100, shiftKey 0x200, optionKey 0x800, controlKey 0x1000
    SInt8 reserved = 0;
    UInt8 character = 0;   // 0: no shortcut; 16: a function key
    SInt16 keyCode = 0;    // the function key's virtual key code; otherwise 0

    bool IsEmpty() const { return character == 0 && keyCode == 0; }
};

inline bool operator==(const KeystrokeRecord& a, const KeystrokeRecord& b) {
    return a.modifiers == b.modifiers && a.character == b.character && a.keyCode == b.keyCode;
}

// The glyph of the character (and for character 16 the function key's
// code); false and glyph 0 for characters without one.
bool KeyCharToMenuGlyph(UInt8 character, SInt16 keyCode, UInt16* glyph);
// The character (and function key code) of a glyph; false for other glyphs.
// F16 to F19 give character 16 with key code 0.
bool MenuGlyphToKeyChar(UInt16 glyph, UInt8* character, SInt16* keyCode);

// The text every part of the program shows a shortcut with: the modifier
// glyphs (control U+2303, option U+2325, shift U+21E7, command U+2318, in that
// order) and the key (a function key as "F5", a key without a character as
// its glyph, any other character as itself); empty without a character.
ObjectRef<CFStringRef> KeystrokeDisplayString(const KeystrokeRecord& keystroke);
// The same modifiers and character (letters in either case); for a function
// key (a's character 16) the same key code too.
bool KeystrokeEquals(const KeystrokeRecord& a, const KeystrokeRecord& b);
