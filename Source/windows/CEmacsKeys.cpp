/*
 * Keeps 128-entry key tables in one vector and refers to a table by its position plus 0x8000, so a
 * reference holds only until a table before it is removed. ReadEmacsKeyEvent turns a key event
 * into a table index, Lookup answers with a further table or a command number, and GetEmacsCommand
 * translates that number into a program command. The editing methods go through Unbind, which
 * removes a prefix key's tables and renumbers the rest. Until LoadDefaultBindings has run there
 * are no tables and lookups answer 0.
 */
#include "windows/CEmacsKeys.h"

#include "HIToolbox/KeyModifiers.h"
#include "foundation/KeyEventCharCode.h"

#include <new>

namespace {

struct DefaultBinding {
    UInt8 key;
    UInt16 entry;
};

// The references depend on the push order in LoadDefaultBindings: 0x8001 at key 24 is
// kControlXBindings and 0x8002 at key 27 is kEscapeBindings.
constexpr DefaultBinding kRootBindings[] = {
    {1, 1},   {2, 2},   {4, 4},   {5, 6},   {6, 7},   {7, 10},  {11, 11}, {12, 12},         {14, 13}, {15, 14}, {16, 15},
    {18, 16}, {19, 17}, {20, 18}, {21, 19}, {22, 20}, {23, 21}, {24, 0x8001}, {25, 22}, {27, 0x8002}, {31, 23},
};
constexpr DefaultBinding kControlXBindings[] = {{3, 24}, {6, 25}, {7, 10}, {19, 26}, {23, 27}};
constexpr DefaultBinding kEscapeBindings[] = {{7, 10},  {8, 5},   {60, 28}, {62, 29}, {66, 3},  {68, 9},
                                              {70, 8},  {81, 30}, {84, 34}, {86, 31}, {87, 32}, {89, 33}};

template <size_t N>
CEmacsKeys::EmacsBindingTable MakeTable(const DefaultBinding (&bindings)[N]) {
    // Value-initialised, so keys not listed stay 0, not bound.
    CEmacsKeys::EmacsBindingTable table{};
    for (const DefaultBinding& binding : bindings)
        table[binding.key] = binding.entry;
    return table;
}

bool IsMapRef(UInt16 entry) { return (entry & CEmacsKeys::kMapFlag) != 0; }

struct CommandTranslation {
    UInt16 emacs;
    UInt32 kind;
    UInt32 command;  // 0: 2600 + the Emacs command number
};

// In the order the table is searched.
constexpr CommandTranslation kCommands[] = {
    {1, 1, 0},       {2, 1, 0},       {3, 1, 0},       {4, 1, 0},       {5, 1, 0},      {6, 1, 0},
    {7, 1, 0},       {8, 1, 0},       {9, 1, 0},       {10, 6, 0},      {11, 1, 0},     {12, 5, 0},
    {13, 1, 0},      {14, 1, 0},      {15, 1, 0},      {16, 1, 437},    {17, 1, 436},   {18, 1, 303},
    {34, 1, 304},    {19, 12, 0},     {20, 5, 0},      {21, 5, 'cut '}, {22, 5, 'past'}, {23, 5, 'undo'},
    {24, 5, 'quit'}, {25, 5, 'open'}, {26, 5, 'save'}, {27, 5, 'svas'}, {28, 5, 0},     {29, 5, 0},
    {30, 5, 312},    {31, 5, 0},      {32, 5, 'copy'}, {33, 5, 0},
};

constexpr UInt32 kEmacsCommandBase = 2600;

}  // namespace

// --- Maps -------------------------------------------------------------------------------------------

CEmacsKeys::EmacsBindingTable* CEmacsKeys::Map(UInt16 mapRef) {
    return const_cast<EmacsBindingTable*>(static_cast<const CEmacsKeys*>(this)->Map(mapRef));
}

// The pointer goes into fTables and may dangle after a push_back or a DeleteMap, so the editing
// methods ask for it again.
const CEmacsKeys::EmacsBindingTable* CEmacsKeys::Map(UInt16 mapRef) const {
    if (fStatus != noErr || !IsMapRef(mapRef))
        return nullptr;
    const size_t index = mapRef - kMapFlag;
    return index < fTables.size() ? &fTables[index] : nullptr;
}

OSErr CEmacsKeys::LoadDefaultBindings() {
    if (fStatus != noErr)
        return memFullErr;
    fTables.clear();
    // All three or none: a failure halfway leaves no tables, so no prefix key can point at a
    // missing one.
    try {
        fTables.push_back(MakeTable(kRootBindings));
        fTables.push_back(MakeTable(kControlXBindings));
        fTables.push_back(MakeTable(kEscapeBindings));
    } catch (const std::bad_alloc&) {
        fTables.clear();
        return memFullErr;
    }
    return noErr;
}

UInt16 CEmacsKeys::Lookup(UInt16 mapRef, UInt8 keyCode) const {
    const EmacsBindingTable* map = Map(mapRef);
    return map && keyCode < map->size() ? (*map)[keyCode] : 0;
}

OSErr CEmacsKeys::Unbind(UInt16 mapRef, UInt8 keyCode) {
    EmacsBindingTable* map = Map(mapRef);
    if (!map || keyCode >= map->size())
        return paramErr;
    // The entry is cleared before DeleteMap, which replaces the tables under this pointer and
    // leaves entries equal to the deleted reference alone.
    const UInt16 entry = (*map)[keyCode];
    (*map)[keyCode] = 0;
    if (IsMapRef(entry))
        DeleteMap(entry);
    return noErr;
}

OSErr CEmacsKeys::MakePrefixKey(UInt16 mapRef, UInt8 keyCode, UInt16* outNewMapRef) {
    if (OSErr err = Unbind(mapRef, keyCode))
        return err;
    try {
        fTables.push_back(EmacsBindingTable{});
    } catch (const std::bad_alloc&) {
        return memFullErr;
    }
    // Worked out after Unbind, which may have removed tables: with the three defaults, making key
    // 24 of the root a prefix again drops table 1, moves the Escape table to 0x8001 and gives the
    // new one 0x8002.
    const UInt16 made = UInt16(kMapFlag + fTables.size() - 1);
    if (outNewMapRef)
        *outNewMapRef = made;
    (*Map(mapRef))[keyCode] = made;
    return noErr;
}

OSErr CEmacsKeys::BindKey(UInt16 mapRef, UInt8 keyCode, UInt16 entry) {
    // Checked before Unbind, so a refused entry leaves the key as it was.
    if (!IsMapRef(entry))
        return paramErr;
    if (OSErr err = Unbind(mapRef, keyCode))
        return err;
    (*Map(mapRef))[keyCode] = entry;
    return noErr;
}

void CEmacsKeys::DeleteMap(UInt16 mapRef) {
    if (!Map(mapRef))
        return;
    // The map and every map reached from it through prefix keys (each once,
    // so maps bound to each other cannot loop).
    std::vector<bool> doomed(fTables.size(), false);
    std::vector<size_t> pending = {size_t(mapRef - kMapFlag)};
    while (!pending.empty()) {
        const size_t index = pending.back();
        pending.pop_back();
        if (doomed[index])
            continue;
        doomed[index] = true;
        for (UInt16& entry : fTables[index])
            if (IsMapRef(entry)) {
                if (size_t(entry - kMapFlag) < fTables.size())
                    pending.push_back(size_t(entry - kMapFlag));
                entry = 0;
            }
    }
    // Every remaining reference moves down past the maps removed before it;
    // one to a removed map (other than the key that led here, the caller's)
    // is cleared.
    std::vector<UInt16> newRef(fTables.size(), 0);
    // Deleting 0x8001 of the three default tables makes newRef 0x8000, 0, 0x8001, so the root's
    // entry 0x8002 for Escape becomes 0x8001.
    UInt16 kept = 0;
    for (size_t index = 0; index < fTables.size(); ++index)
        newRef[index] = doomed[index] ? 0 : UInt16(kMapFlag + kept++);
    std::vector<EmacsBindingTable> remaining;
    remaining.reserve(kept);
    for (size_t index = 0; index < fTables.size(); ++index)
        if (!doomed[index])
            remaining.push_back(fTables[index]);
    for (EmacsBindingTable& table : remaining)
        for (UInt16& entry : table)
            if (IsMapRef(entry) && entry != mapRef && size_t(entry - kMapFlag) < newRef.size())
                entry = newRef[size_t(entry - kMapFlag)];
    fTables.swap(remaining);
}

// --- Searches -----------------------------------------------------------------------------------------

bool CEmacsKeys::BindingIterator::Next() {
    // One past the last map, or the root itself under an error status, so that the search then
    // ends at once.
    const UInt16 end = UInt16(kMapFlag + (keys && keys->fStatus == noErr ? keys->fTables.size() : 0));
    if (key < 127) {
        ++key;
    } else {
        key = 0;
        ++mapRef;
    }
    if (mapRef >= end) {
        // From this position a further call runs past the end again, so the answer stays false.
        mapRef = end;
        key = 127;
        return false;
    }
    return true;
}

bool CEmacsKeys::FindBinding(UInt16 entry, BindingIterator* iterator) const {
    iterator->keys = this;
    // Next moves before the first test, so repeated calls give successive matches. With the
    // defaults and a fresh iterator, entry 10 is found at key 7 of 0x8000, then of 0x8001, then of
    // 0x8002; key 0 of the root is passed over.
    while (iterator->Next())
        if (Lookup(iterator->mapRef, UInt8(iterator->key)) == entry)
            return true;
    return false;
}

bool CEmacsKeys::FindKeyForMap(UInt16 mapRef, BindingIterator* iterator) const {
    if (!Map(mapRef))
        return false;
    *iterator = BindingIterator{this, kRootMap, 0};
    return FindBinding(mapRef, iterator);
}

bool CEmacsKeys::FindNextKeyFor(UInt16 entry, BindingIterator* iterator) const {
    return IsMapRef(entry) || FindBinding(entry, iterator);
}

// --- Key events and commands ---------------------------------------------------------------------------

bool ReadEmacsKeyEvent(EventRef event, UniChar* outCharacter, UInt8* outControlCode) {
    *outCharacter = 0;
    *outControlCode = 0;
    UInt32 modifiers = 0;
    if (GetEventParameter(event, kEventParamKeyModifiers, typeUInt32, nullptr, sizeof modifiers, nullptr, &modifiers) !=
        noErr)
        return false;
    // The character from the layout, else the event's own (0 for none).
    UniChar character = 0;
    if (modifiers & controlKey) {
        GetKeyEventCharCode(event, kKeyCharIgnoreControl | kKeyCharUppercaseLetters, &character);
        // Control with x is read as X, 88, and gives 24, the root key of the Control-X table. A
        // character outside 64 to 95 falls through to the plain reading.
        if (character >= 64 && character <= 95) {
            *outCharacter = character;
            *outControlCode = UInt8(character - 64);
            return true;
        }
        character = 0;
    }
    GetKeyEventCharCode(event, kKeyCharUppercaseLetters, &character);
    *outCharacter = character;
    return false;
}

UInt32 GetEmacsCommand(UInt16 emacsCommand, UInt32* outKind) {
    for (const CommandTranslation& row : kCommands)
        if (row.emacs == emacsCommand) {
            if (outKind)
                *outKind = row.kind;
            // Number 7 has command 0 in its row and becomes 2607, while 21 gives 'cut ' as it
            // stands. Its kind 5 is the bits 1 and 4 together.
            return row.command ? row.command : kEmacsCommandBase + emacsCommand;
        }
    return 0;
}
