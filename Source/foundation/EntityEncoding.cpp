/*
 * Converts UTF-16 text to and from HTML entities with a table that is read from a bundled property
 * list on a background queue. The first call that needs the table starts the load, and it and
 * later callers block until the load has finished. Encoding runs from EncodeEntities through
 * ShouldEncode, which judges one character at a time, to EntityForCharacter, which supplies the
 * replacement. Decoding walks the text backwards and asks CharacterForEntity what each candidate
 * stands for. Once ReleaseEntityTable has run, the table is not loaded again: encoding then fails
 * with paramErr and string decoding hands back its input.
 */
#include "foundation/EntityEncoding.h"

#include "CoreFoundation/CFBundle.h"
#include "CoreFoundation/CFNumber.h"
#include "Dispatch/Dispatch.h"
#include "CoreFoundation/NSLog.h"
#include "foundation/ObjectRef.h"
#include "foundation/VBuffer.h"

#include <mutex>
#include <string>

NSString* const kEntityCharacterStringKey = NSSTR("characterString");
NSString* const kEntityNameStringKey = NSSTR("entityString");
NSString* const kEntityDecimalStringKey = NSSTR("decimalString");
NSString* const kEntityHexStringKey = NSSTR("hexString");

namespace {


// --- Loading ------------------------------------------------------------------

struct TableState {
    dispatch_once_t once = 0;
    // Created inside the once block, so it may be used only after dispatch_once has returned.
    dispatch_group_t group = nullptr;
    EntityTable* table = nullptr;
    // Serialises deletion of the table, so that two releases cannot delete the same object.
    std::mutex releaseLock;
};

TableState& State() {
    // Allocated on the heap and never destroyed, so a load still running at process exit cannot
    // touch a dead mutex or table pointer.
    static TableState* state = new TableState;  // lives for the process
    return *state;
}

// Builds the record for one code. For code 160 the lookup form holds "&#160;" and "&#xA0;", which
// decoding compares with the text, while the list form holds the bare "160" and "A0".
NSDictionary* MakeRecord(UniChar code, NSString* entity, bool forList) {
    NSMutableDictionary* record = NSMutableDictionary::dictionary();
    record->setObject(NSString::stringWithCharacters(&code, 1), kEntityCharacterStringKey);
    record->setObject(entity, kEntityNameStringKey);
    record->setObject(NSString::stringWithFormat(forList ? NSSTR("%i") : NSSTR("&#%i;"), int(code)),
                      kEntityDecimalStringKey);
    record->setObject(NSString::stringWithFormat(forList ? NSSTR("%X") : NSSTR("&#x%X;"), unsigned(code)),
                      kEntityHexStringKey);
    return static_cast<NSDictionary*>(record->copy());
}

NSDictionary* ReadEntityResource() {
    auto url = Adopt(CFBundleCopyResourceURL(CFBundleGetMainBundle(), CFSTR("EntityTable"), CFSTR("plist"), nullptr));
    if (!url) {
        NSLog(NSSTR("The entity table resource is missing; only numeric character references are available."));
        return nullptr;
    }
    auto path = Adopt(CFStringCreateWithUTF8(_CFURLGetFileSystemPath(url)));
    NSDictionary* resource = NSDictionary::dictionaryWithContentsOfFile(path);
    if (!resource)
        NSLog(NSSTR("The entity table resource cannot be read; only numeric character references are available."));
    return resource;
}

// Builds both tables from the resource; pairs that are not a code and an
// entity string are skipped.
EntityTable* LoadEntityTable() {
    // The load runs on a dispatch worker, so it drains its own temporaries. The two collections
    // below are created with new and are not affected by the drain.
    NSAutoreleasePool pool;
    NSMutableDictionary* lookup = new NSMutableDictionary();
    NSMutableArray* list = new NSMutableArray();
    if (NSDictionary* resource = ReadEntityResource()) {
        for (auto [key, value] : *resource) {
            auto* codeText = NSDynamicCast<NSString>(key);
            auto* entity = NSDynamicCast<NSString>(value);
            if (!codeText || !entity || entity->length() == 0)
                continue;
            // Text that does not start with a number gives 0 and is skipped below. Zero must stay
            // out of the table because CharacterForEntity uses it to say "no match".
            auto code = static_cast<UniChar>(codeText->intValue());
            if (code == 0)
                continue;
            // Two keys with the same value, such as "38" and "038", share one lookup record, the
            // later replacing the earlier, but each adds its own entry to the list.
            lookup->setObject(MakeRecord(code, entity, false), NSNumber::numberWithUnsignedShort(code));
            list->addObject(MakeRecord(code, entity, true));
        }
    }
    // The table takes over the references that the two copies return, so just the mutable
    // originals are released here.
    auto* table = new EntityTable(static_cast<NSDictionary*>(lookup->copy()), static_cast<NSArray*>(list->copy()));
    lookup->release();
    list->release();
    return table;
}

// Starts the load once; every caller then waits for it.
void WaitForEntityTable() {
    TableState& state = State();
    // The group is created before dispatch_once returns, so no caller can reach the wait below
    // with a null group. The loader stores the table before its block leaves the group, which
    // makes the pointer visible after the wait. Once the group is empty, later waits return at
    // once.
    dispatch_once(&state.once, [&state] {
        state.group = dispatch_group_create();
        dispatch_group_async(state.group, dispatch_get_global_queue(DISPATCH_QUEUE_PRIORITY_DEFAULT, 0),
                             [&state] { state.table = LoadEntityTable(); });
    });
    dispatch_group_wait(state.group, DISPATCH_TIME_FOREVER);
}

// --- Encoding -----------------------------------------------------------------

bool IsASCIILetter(UniChar c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool IsASCIIDigit(UniChar c) { return c >= '0' && c <= '9'; }
bool IsHexDigit(UniChar c) { return IsASCIIDigit(c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'); }

// Whether the "&" at `at` begins a reference ("&#38;", "&#x26;", also "&#;")
// or a named entity (a letter, at least one more letter or digit, ";").
bool BeginsEntity(const UniChar* text, UInt32 count, UInt32 at) {
    UInt32 i = at + 1;
    if (i >= count)
        return false;
    if (text[i] == '#') {
        ++i;
        // The x must be lower case: "&#X26;" does not count as a reference, so its ampersand can
        // still be encoded.
        bool hex = i < count && text[i] == 'x';
        if (hex)
            ++i;
        while (i < count && (hex ? IsHexDigit(text[i]) : IsASCIIDigit(text[i])))
            ++i;
        return i < count && text[i] == ';';
    }
    if (!IsASCIILetter(text[i]))
        return false;
    ++i;
    // One letter is not enough: "&a;" is plain text, while "&lt;" and "&frac12;" are taken as
    // entities.
    if (i >= count || !(IsASCIILetter(text[i]) || IsASCIIDigit(text[i])))
        return false;
    while (i < count && (IsASCIILetter(text[i]) || IsASCIIDigit(text[i])))
        ++i;
    return i < count && text[i] == ';';
}

// Decides from the options and the following text whether the character at i is to be replaced. A
// test is narrower than a build: it ignores ">" and a no-break space kept by kEntityKeepLatin1, so
// it can answer no for text that a build would change.
bool ShouldEncode(const UniChar* text, UInt32 count, UInt32 i, UInt8 options, bool testing) {
    UniChar c = text[i];
    switch (c) {
    case '&':
        // With fewer than two characters after the ampersand no entity can follow, as even "&#;"
        // needs two, so the scan is skipped.
        return (options & kEntityEncodeAmpersands) && (i + 2 >= count || !BeginsEntity(text, count, i));
    case '<':
        return options & kEntityEncodeAngleBrackets;
    case '>':
        return !testing && (options & kEntityEncodeAngleBrackets);
    // The no-break space is in the Latin-1 range, yet a build replaces it even when
    // kEntityKeepLatin1 is set.
    case 0x00A0:
        return !testing || !(options & kEntityKeepLatin1);
    default:
        break;
    }
    if (c <= 127)
        return false;
    // Without kEntityKeepLatin1 everything above 127 is encoded, whether or not
    // kEntityEncodeAboveLatin1 is set.
    if (!(options & kEntityKeepLatin1))
        return true;
    // With Latin-1 kept, 0xE9 stays as it is and 0x2014 is encoded only on request.
    return c > 255 && (options & kEntityEncodeAboveLatin1);
}

// Repeats the rule of ShouldEncode for characters above 127. An ASCII character such as "<", or a
// no-break space under kEntityKeepLatin1, gets no numeric fallback and stays unchanged when the
// table lacks it.
bool WantsNumericFallback(UniChar c, UInt8 options) {
    return (c > 255 && (options & kEntityEncodeAboveLatin1)) || (c > 127 && !(options & kEntityKeepLatin1));
}

// Copies the unchanged runs between replacements in one piece each. With "&lt;" in the table,
// "a<b" appends "a", then the entity, sets copiedUpTo to 2 and finally appends the tail "b".
NSString* BuildEncoded(const EntityTable& table, UInt32 count, const UniChar* text, int method, UInt8 options,
                       bool* found, UInt32* index) {
    NSMutableString* out = nullptr;
    UInt32 copiedUpTo = 0;
    for (UInt32 i = 0; i < count; ++i) {
        if (!ShouldEncode(text, count, i, options, false))
            continue;
        NSString* entity = table.EntityForCharacter(text[i], method, WantsNumericFallback(text[i], options));
        if (!entity)
            continue;  // the table lacks it: the character stays
        // The output is created at the first replacement, so text that needs none takes the plain
        // copy at the end.
        if (!out)
            out = NSMutableString::stringWithCapacity(count + 16);
        out->appendUnits({text + copiedUpTo, i - copiedUpTo});
        out->appendString(entity);
        copiedUpTo = i + 1;
        if (found)
            *found = true;
        if (index)
            *index = i;
    }
    if (!out)
        return NSString::stringWithCharacters(text, count);
    out->appendUnits({text + copiedUpTo, count - copiedUpTo});
    return out;
}

// --- Decoding -----------------------------------------------------------------

bool IsEntityBreak(UniChar c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

// The numeric reference "&#65;" / "&#x41;" (lower-case x) up to 0xFFFF; 0 when
// it is not one.
UniChar NumericReferenceValue(std::u16string_view entity) {
    // The shortest reference with a digit has four characters. The search for ";" also rejects
    // text with a second semicolon before the last.
    if (entity.size() <= 3 || entity.substr(0, 2) != u"&#" || entity.back() != ';' ||
        entity.find(';') != entity.size() - 1)
        return 0;
    bool hex = entity[2] == 'x';
    // Strips the prefix and the semicolon: "&#x41;" has 6 units, so 2 are taken from offset 3,
    // giving "41" and the value 4 * 16 + 1 = 65. "&#x;" leaves no digits and ends as 0.
    std::u16string_view digits = entity.substr(hex ? 3 : 2, entity.size() - (hex ? 4 : 3));
    UInt32 value = 0;
    for (char16_t c : digits) {
        if (hex ? !IsHexDigit(c) : !IsASCIIDigit(c))
            return 0;
        UInt32 digit = IsASCIIDigit(c) ? UInt32(c - '0') : UInt32((c | 0x20) - 'a' + 10);
        value = value * (hex ? 16 : 10) + digit;
        // Checking after each digit keeps the value within 16 bits, so the next multiplication
        // cannot overflow. "&#65536;" is rejected here.
        if (value > 0xFFFF)
            return 0;
    }
    return static_cast<UniChar>(value);
}

void DecodeInPlace(const EntityTable& table, NSMutableString* text, NSUInteger options) {
    std::u16string& units = text->storage();
    // Going backwards keeps the positions still to be visited valid while the text behind them
    // shrinks. A decoded "&" is not examined again, so "&amp;lt;" becomes "&lt;" and not "<".
    for (size_t i = units.size(); i-- > 0;) {
        if (units[i] != '&')
            continue;
        size_t end = i + 1;
        while (end < units.size() && units[end] != ';' && !IsEntityBreak(units[end]))
            ++end;
        // A candidate that runs to the end of the text without a semicolon or white space stays as
        // it is, even when decoding is not strict.
        if (end == units.size())
            continue;
        bool implied = units[end] != ';';
        if (implied && (options & kEntityDecodeStrict))
            continue;
        // An implied end leaves the white space out of the replaced range: "&lt b" looks up "&lt;"
        // but replaces three units, giving "< b".
        size_t length = end - i + (implied ? 0 : 1);
        std::u16string candidate = units.substr(i, length);
        if (implied)
            candidate.push_back(';');
        UniChar character = table.CharacterForEntity(NSStringWithU16(candidate));
        if (character != 0)
            units.replace(i, length, 1, character);
    }
    // The loop edits the storage directly, so the string is told once, after the last edit.
    text->storageChanged();
}

}  // namespace

// --- The table ----------------------------------------------------------------

EntityTable::EntityTable(NSDictionary* lookup, NSArray* list) : fLookup(lookup), fList(list) {}

EntityTable::~EntityTable() {
    if (fLookup)
        fLookup->release();
    if (fList)
        fList->release();
}

NSString* EntityTable::EntityForCharacter(UniChar character, int method, bool numericFallback) const {
    auto* record = NSDynamicCast<NSDictionary>(fLookup->objectForKey(NSNumber::numberWithUnsignedShort(character)));
    // The fallback is hexadecimal whatever the method: 0x2014 gives "&#x2014;" even when decimal
    // was asked for.
    if (!record)
        return numericFallback ? NSString::stringWithFormat(NSSTR("&#x%X;"), unsigned(character)) : nullptr;
    NSString* key = method == kEntityMethodNamed         ? kEntityNameStringKey
                    : method == kEntityMethodHexadecimal ? kEntityHexStringKey
                                                         : kEntityDecimalStringKey;
    return NSDynamicCast<NSString>(record->objectForKey(key));
}

UniChar EntityTable::CharacterForEntity(NSString* entity) const {
    if (!entity || entity->length() == 0)
        return 0;
    // The lookup is keyed by code, so finding an entity means scanning the records, once for each
    // candidate in the text.
    for (auto [code, value] : *fLookup) {
        auto* record = NSDynamicCast<NSDictionary>(value);
        if (!record)
            continue;
        auto* name = NSDynamicCast<NSString>(record->objectForKey(kEntityNameStringKey));
        auto* decimal = NSDynamicCast<NSString>(record->objectForKey(kEntityDecimalStringKey));
        auto* hex = NSDynamicCast<NSString>(record->objectForKey(kEntityHexStringKey));
        // Names are compared exactly because case tells "&Eacute;" from "&eacute;". In a
        // hexadecimal reference case carries no meaning.
        if ((name && entity->isEqualToString(name)) || (decimal && entity->isEqualToString(decimal)) ||
            (hex && entity->caseInsensitiveCompare(hex) == NSOrderedSame)) {
            auto* number = NSDynamicCast<NSNumber>(code);
            return number ? number->unsignedShortValue() : 0;
        }
    }
    return NumericReferenceValue(entity->view());
}

// The pointer is borrowed. ReleaseEntityTable deletes the object, so it must not be kept or used
// beyond that call.
EntityTable* GetEntityTable() {
    WaitForEntityTable();
    return State().table;
}

NSArray* GetEntityList() {
    EntityTable* table = GetEntityTable();
    return table ? table->GetList() : nullptr;
}

void ReleaseEntityTable() {
    // Waiting first ensures that the loader cannot store a table after the deletion. A second call
    // finds null, and deleting null does nothing.
    WaitForEntityTable();
    TableState& state = State();
    std::lock_guard<std::mutex> lock(state.releaseLock);
    delete state.table;
    state.table = nullptr;
}

// --- Encoding and decoding --------------------------------------------------------

NSString* EncodeEntities(UInt32 count, const UniChar* text, int mode, int method, UInt8 options, bool* found,
                         UInt32* index, OSStatus* err) {
    if (err)
        *err = noErr;
    EntityTable* table = GetEntityTable();
    // Null text is accepted when count is 0. A test has no other way than found to report its
    // result, so it cannot do without it.
    if (!table || (mode == kEntityModeTest && !found) || (!text && count > 0)) {
        if (err)
            *err = paramErr;
        return nullptr;
    }
    if (found)
        *found = false;
    // Any mode other than kEntityModeTest builds.
    if (mode != kEntityModeTest)
        return BuildEncoded(*table, count, text, method, options, found, index);
    for (UInt32 i = 0; i < count; ++i) {
        if (ShouldEncode(text, count, i, options, true)) {
            *found = true;
            // The index is written just on a hit, so the caller's value survives when nothing
            // needs encoding.
            if (index)
                *index = i;
            break;
        }
    }
    return nullptr;
}

bool TextNeedsEntityEncoding(const UniChar* text, UInt32 count, UInt8 options, UInt32* firstIndex) {
    bool found = false;
    OSStatus err = noErr;
    EncodeEntities(count, text, kEntityModeTest, kEntityMethodNamed, options, &found, firstIndex, &err);
    return err == noErr && found;
}

OSStatus VBufferEncodeEntities(VBuffer* buffer, UInt8 options, int method) {
    if (!buffer)
        return paramErr;
    // The encoded string must live until it has been appended. The pool drains when the function
    // returns, after that append.
    NSAutoreleasePool pool;
    bool found = false;
    OSStatus err = noErr;
    UInt32 count = buffer->GetLength();
    UniChar* characters = buffer->LockChars();
    NSString* encoded = EncodeEntities(count, characters, kEntityModeBuild, method, options, &found, nullptr, &err);
    buffer->UnlockChars();
    // When nothing was replaced this returns noErr and leaves the buffer untouched.
    if (err != noErr || !found || !encoded)
        return err;
    if (OSStatus removed = buffer->RemoveAll(); removed != noErr)
        return removed;
    return buffer->AppendNSString(encoded);
}

OSStatus VBufferDecodeEntities(VBuffer* buffer, NSUInteger options) {
    if (!buffer)
        return paramErr;
    NSAutoreleasePool pool;
    NSString* text = buffer->GetString();
    if (!text)
        return coreFoundationUnknownErr;
    NSString* decoded = EntityEncoding::stringWithEntitiesDecoded(text, options);
    if (OSStatus removed = buffer->RemoveAll(); removed != noErr)
        return removed;
    return buffer->AppendNSString(decoded);
}

namespace EntityEncoding {

NSString* stringFromCharactersWithEntitiesEncoded(const UniChar* characters, NSUInteger length, NSUInteger options,
                                                  NSInteger method) {
    // EncodeEntities counts in 32 bits, so a longer length would be cut by the cast below.
    if (length > UINT32_MAX)
        return nullptr;
    bool found = false;
    OSStatus err = noErr;
    NSString* encoded = EncodeEntities(static_cast<UInt32>(length), characters, kEntityModeBuild,
                                       static_cast<int>(method), static_cast<UInt8>(options), &found, nullptr, &err);
    return err == noErr ? encoded : nullptr;
}

NSString* stringWithEntitiesEncoded(NSString* self, NSUInteger options, NSInteger method) {
    if (!self)
        return nullptr;
    NSString* encoded = stringFromCharactersWithEntitiesEncoded(self->units(), static_cast<NSUInteger>(self->length()),
                                                                options, method);
    return encoded ? encoded : self;
}

NSString* stringWithEntitiesDecoded(NSString* self, NSUInteger options) {
    if (!self)
        return nullptr;
    EntityTable* table = GetEntityTable();
    if (!table)
        return self;
    // Decoding works on a mutable copy, so the receiver keeps its text.
    NSMutableString* text = NSMutableString::stringWithString(self);
    DecodeInPlace(*table, text, options);
    return text;
}

}  // namespace EntityEncoding
