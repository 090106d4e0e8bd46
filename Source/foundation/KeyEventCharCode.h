#pragma once
// The character a key event stands for: what menu shortcuts, keyboard
// navigation in lists and the Emacs bindings compare against. The character
// comes from the current keyboard layout (HIToolbox/KeyboardLayouts.h) at
// the event's key code, so that a shortcut is found whatever modifiers are
// held; the event's own character is the fallback.
//
// The layout last used and one dead-key state are kept for the process and
// reset when the layout changes; main thread only. The Mac OS Roman
// conversions may be used from any thread.

#include "CoreFoundation/CFBase.h"
#include "HIToolbox/CarbonEvents.h"
#include "HIToolbox/KeyboardLayouts.h"

class NSEvent;

enum : UInt32 {
    kKeyCharAsIfCommandOnly = 0x01,   // translate with Command alone: the unshifted character
    kKeyCharIgnoreControl = 0x02,     // translate without the Control key
    kKeyCharUppercaseLetters = 0x04,  // a to z become A to Z
    kKeyCharMacRoman = 0x08,          // the Mac OS Roman byte in place of the character (fallback and Cocoa paths)
    kKeyCharUseCocoaEvent = 0x10,     // the characters ignoring every modifier, function keys as 0x10
};

// The function-key character the Mac gives F1 to F20.
enum : UniChar { kFunctionKeyCharCode = 0x10 };

// True when the character came from the keyboard layout (or, with
// kKeyCharUseCocoaEvent, from the Cocoa event's characters); false when the
// event could not be translated, and *out is then the event's own character
// (0 when the event has none). False, with *out untouched, for an event
// without key code, modifiers or character.
bool GetKeyEventCharCode(EventRef keyEvent, UInt32 options, UniChar* out);
// The same for a Cocoa key event.
bool GetNSEventCharCode(const NSEvent* event, UInt32 options, UniChar* out);

// The current layout and its data: the Unicode layout (null when absent), the
// input source (not retained; sources live for the process), and the older
// KCHR data, which layouts here never have (always null). True when there is
// a layout with data. Any output may be null.
bool GetCurrentKeyboardLayoutData(const UCKeyboardLayout** uchrData, TISInputSourceRef* layout,
                                  const void** kchrData);

// The Mac OS Roman byte of a unit (0 when it has none), and the unit of a
// byte; each answer is cached.
UInt8 UniCharToMacRoman(UniChar c);
UniChar MacRomanToUniChar(UInt8 byte);
