#pragma once
// CEmacsKeys: the key maps the Emacs key emulation looks keys up in. A map
// is 128 entries indexed by a 7-bit key code (1 to 31 the control
// characters, Control-A being 1 and Escape 27; other codes upper-case
// characters). An entry is 0 (not bound), a map reference 0x8000 + n (a
// prefix key: the next key is looked up in map n) or an Emacs command number
// that GetEmacsCommand translates into a program command. The root map is
// 0x8000; the defaults add Control-X (0x8001) and Escape (0x8002) maps.
//
// Life: embedded in the application object; the maps are its own.
// Failure: a non-zero status disables the tables: lookups answer 0 (not
// bound), editing answers paramErr and loading memFullErr. Main thread only.

#include "HIToolbox/CarbonEvents.h"

#include <array>
#include <vector>

class CEmacsKeys {
public:
    enum : UInt16 { kRootMap = 0x8000, kMapFlag = 0x8000 };
    using EmacsBindingTable = std::array<UInt16, 128>;

    // A position in the maps for the searches: a map and a key of it.
    struct BindingIterator {
        const CEmacsKeys* keys = nullptr;
        UInt16 mapRef = kRootMap;
        SInt32 key = 0;
        // The next key (after key 127, key 0 of the next map); false, at the
        // last map's key 127, when the maps ran out.
        bool Next();
    };

    // Replaces every map with the three default ones.
    OSErr LoadDefaultBindings();
    // The entry of the key in the map; 0 for a map that is not one or does
    // not exist, and for key codes of 128 and above.
    UInt16 Lookup(UInt16 mapRef, UInt8 keyCode) const;

    // Editing (no part of the program needs it; the defaults are the maps).
    // A prefix key's map goes with it.
    OSErr Unbind(UInt16 mapRef, UInt8 keyCode);
    // The key becomes a prefix to a new empty map, whose reference is given.
    OSErr MakePrefixKey(UInt16 mapRef, UInt8 keyCode, UInt16* outNewMapRef);
    // Binds a map reference (bit 15 set) only; paramErr for a command number.
    OSErr BindKey(UInt16 mapRef, UInt8 keyCode, UInt16 entry);
    // Removes the map and its sub-maps; the maps behind move down and every
    // reference to them follows (the key that led to the map is the caller's
    // to clear; other references to removed maps are cleared).
    void DeleteMap(UInt16 mapRef);

    // The next position (after the iterator's) whose entry is the one asked.
    bool FindBinding(UInt16 entry, BindingIterator* iterator) const;
    // The prefix key leading to the map, searched from the root's key 1.
    bool FindKeyForMap(UInt16 mapRef, BindingIterator* iterator) const;
    bool FindNextKeyFor(UInt16 entry, BindingIterator* iterator) const;

    OSErr GetStatus() const { return fStatus; }
    void SetStatus(OSErr status) { fStatus = status; }
    UInt16 CountMaps() const { return UInt16(fTables.size()); }

private:
    EmacsBindingTable* Map(UInt16 mapRef);
    const EmacsBindingTable* Map(UInt16 mapRef) const;

    OSErr fStatus = noErr;
    std::vector<EmacsBindingTable> fTables;
};

// The key of a key event as the maps name it: with the Control key down and
// a character from "@" to "_", the character and its control code
// (character - 64), answering true; otherwise the upper-cased character and
// false. False, with both 0, when the event has no modifiers.
bool ReadEmacsKeyEvent(EventRef event, UniChar* outCharacter, UInt8* outControlCode);

// Kind bits of a translated command.
enum : UInt32 {
    kEmacsCommandThroughMenus = 1,
    kEmacsCommandBeeps = 2,
    kEmacsCommandRunsOnce = 4,
    kEmacsCommandStartsRepeatCount = 8,
};
// The program command of an Emacs command number (0, *outKind untouched, for
// a number not in the table).
UInt32 GetEmacsCommand(UInt16 emacsCommand, UInt32* outKind);
