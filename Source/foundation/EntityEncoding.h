#pragma once
// HTML character entities: named entities (&amp;), decimal (&#38;) and
// hexadecimal (&#x26;) character references, both ways.
//
// The names come from the resource "EntityTable.plist" of the main bundle: a
// dictionary from character codes (in decimal) to their named entities
// ("&amp;"). The table is loaded once, in the background, when something first
// needs it; every accessor waits for that load. A missing or unreadable
// resource gives an empty table (numeric references still work).

#include "CoreFoundation/CFArray.h"
#include "CoreFoundation/CFDictionary.h"
#include "CoreFoundation/CFString.h"

class VBuffer;

// Encoding methods.
enum : int {
    kEntityMethodNamed = 1,
    kEntityMethodHexadecimal = 3,
    kEntityMethodDecimal = 0,  // any other value too
};

// Encoding options.
enum : UInt8 {
    kEntityEncodeAngleBrackets = 0x01,   // "<" and ">"
    kEntityEncodeAmpersands = 0x02,      // "&", unless it begins an entity already
    kEntityKeepLatin1 = 0x10,            // characters 128-255 stay
    kEntityEncodeAboveLatin1 = 0x20,     // with kEntityKeepLatin1: characters above 255 are encoded
};

// Decoding options.
enum : NSUInteger {
    kEntityDecodeStrict = 0x01,  // an entity must end in ";"
};

// Encoding modes.
enum : int {
    kEntityModeTest = 0,
    kEntityModeBuild = 1,
};

// Keys of the table's records (each record is an NSDictionary of four strings).
extern NSString* const kEntityCharacterStringKey;  // "characterString": the character
extern NSString* const kEntityNameStringKey;       // "entityString": the named entity
extern NSString* const kEntityDecimalStringKey;    // "decimalString": "&#38;" ("38" in the list)
extern NSString* const kEntityHexStringKey;        // "hexString": "&#x26;" ("26" in the list)

// The loaded table: immutable, safe to read from any thread.
class EntityTable {
public:
    // Takes over one reference to each (the lookup dictionary from NSNumber
    // codes to records, the list records).
    EntityTable(NSDictionary* lookup, NSArray* list);
    ~EntityTable();
    EntityTable(const EntityTable&) = delete;
    EntityTable& operator=(const EntityTable&) = delete;

    // The character's named entity, hexadecimal or decimal reference by
    // method (autoreleased); for a character the table lacks, "&#x%X;" when
    // the numeric fallback is asked for, else nil.
    NSString* EntityForCharacter(UniChar character, int method, bool numericFallback) const;
    // The character an entity stands for (the text "&...;"), 0 when none: a
    // named entity or decimal reference of the table exactly, a hexadecimal
    // one without regard to case; else a numeric reference up to 0xFFFF.
    UniChar CharacterForEntity(NSString* entity) const;

    NSDictionary* GetLookup() const { return fLookup; }
    NSArray* GetList() const { return fList; }

private:
    NSDictionary* fLookup;
    NSArray* fList;
};

// The table (waits for the load, starting it when needed); null once released.
EntityTable* GetEntityTable();
// The list records, in the resource dictionary's order (not retained); nil
// once released.
NSArray* GetEntityList();
// Waits for the load, then releases the table.
void ReleaseEntityTable();

// Mode 0 (test): answers nil, with *found and *index at the first character
// that would be encoded. Mode 1 (build): the encoded text (a copy when nothing
// needed it), *found when something was encoded, *index at the last encoded
// position. paramErr in *err without the table, or in mode 0 without `found`.
NSString* EncodeEntities(UInt32 count, const UniChar* text, int mode, int method, UInt8 options, bool* found,
                         UInt32* index, OSStatus* err);
// Mode 0 with named entities: whether something would be encoded, and where first.
bool TextNeedsEntityEncoding(const UniChar* text, UInt32 count, UInt8 options, UInt32* firstIndex);
// Encodes the buffer's text in place (only rewritten when something changed).
OSStatus VBufferEncodeEntities(VBuffer* buffer, UInt8 options, int method);
// Decodes the buffer's text in place; coreFoundationUnknownErr when it cannot become a string.
OSStatus VBufferDecodeEntities(VBuffer* buffer, NSUInteger options);

// The category on NSString; a nil receiver gives nil.
namespace EntityEncoding {

// The characters encoded (mode 1), or nil on error.
NSString* stringFromCharactersWithEntitiesEncoded(const UniChar* characters, NSUInteger length, NSUInteger options,
                                                  NSInteger method);
// The receiver encoded; the receiver itself on error.
NSString* stringWithEntitiesEncoded(NSString* self, NSUInteger options, NSInteger method);
// The receiver with its entities decoded; the receiver itself without a table.
NSString* stringWithEntitiesDecoded(NSString* self, NSUInteger options);

}  // namespace EntityEncoding
