#pragma once
// The Text Encoding Converter of the Carbon core, on ICU.
//
// Text encodings keep the platform's numbers (they are stored in preferences
// and file attributes): the base in bits 0-15, the variant in bits 16-25 and
// the format in bits 26-31. The numbers are the Core Foundation string
// encodings of CoreFoundation/CFString.h, whose table (names, IANA names,
// converters) this converter shares. Unicode forms are base 0x100 with a
// format: UTF-8 0x08000100, UTF-16BE 0x10000100, UTF-16LE 0x14000100; the
// plain Unicode number 0x100 is UTF-16 big-endian as bytes.
//
// The whole-buffer conversions below are strict: a byte sequence that is not
// valid in the encoding, or a character the encoding cannot hold, stops the
// conversion with a status and the place where it stopped; nothing is
// replaced or dropped silently. UTF-16 is converted unit for unit, so even an
// unpaired surrogate survives a round trip.

#include "CoreFoundation/CFString.h"
#include "CoreServices/Files.h"
#include "CoreServices/TextUtils.h"

#include <string>

using TextEncodingBase = UInt32;
using TextEncodingVariant = UInt32;
using TextEncodingFormat = UInt32;
using ItemCount = unsigned long;

enum : TextEncodingBase {
    kTextEncodingMacRoman = 0,
    kTextEncodingUnicodeDefault = 0x0100,
    kTextEncodingISOLatin1 = 0x0201,
    kTextEncodingWindowsLatin1 = 0x0500,
    kTextEncodingUS_ASCII = 0x0600,
    kTextEncodingShiftJIS = 0x0A01,
};

enum : TextEncodingFormat {
    kUnicode16BitFormat = 0,
    kUnicodeUTF7Format = 1,
    kUnicodeUTF8Format = 2,
    kUnicode32BitFormat = 3,
    kUnicodeUTF16BEFormat = 4,
    kUnicodeUTF16LEFormat = 5,
    kUnicodeUTF32BEFormat = 6,
    kUnicodeUTF32LEFormat = 7,
};

enum : TextEncodingVariant {
    kTextEncodingDefaultVariant = 0,
};

enum : OSStatus {
    kTextUnsupportedEncodingErr = -8738,
    kTextMalformedInputErr = -8739,
    kTECUnmappableElementErr = -8754,
    kTECOutputBufferFullStatus = -8785,
};

TextEncoding CreateTextEncoding(TextEncodingBase base, TextEncodingVariant variant, TextEncodingFormat format);
TextEncodingBase GetTextEncodingBase(TextEncoding encoding);
TextEncodingVariant GetTextEncodingVariant(TextEncoding encoding);
TextEncodingFormat GetTextEncodingFormat(TextEncoding encoding);

// Whether text can be converted both ways between the encoding and Unicode.
bool TECIsTextEncodingConvertible(TextEncoding encoding);

// The encodings the converter can convert, in the table's order.
OSStatus TECCountAvailableTextEncodings(ItemCount* count);
OSStatus TECGetAvailableTextEncodings(TextEncoding available[], ItemCount maxAvailable, ItemCount* actual);

// The encoding's preferred IANA charset name as a Pascal string;
// kTextUnsupportedEncodingErr when it has none.
OSStatus TECGetTextEncodingInternetName(TextEncoding encoding, Str255 name);
// The encoding for an IANA charset name or one of its aliases (compared
// without regard to case); kTextUnsupportedEncodingErr when none is known.
OSStatus TECGetTextEncodingFromInternetName(TextEncoding* encoding, ConstStr255Param name);
// The same for names held in CF strings (not owned; null when none).
CFStringRef TECGetTextEncodingInternetNameString(TextEncoding encoding);
TextEncoding TECGetTextEncodingFromInternetNameString(CFStringRef name);  // kTextEncodingUnknown when none
// The name shown to the user ("Western (Mac OS Roman)"); not owned, null when unknown.
CFStringRef TECGetTextEncodingDisplayName(TextEncoding encoding);

// Bytes -> UTF-16. On kTextMalformedInputErr *badByteOffset (when given) is the
// offset of the first byte that is not valid (or (size_t)-1 when the
// converter cannot tell); kTextUnsupportedEncodingErr for an encoding that
// cannot be converted. `out` holds the whole text only on noErr.
OSStatus TECConvertBytesToUnicode(TextEncoding encoding, const void* bytes, size_t length, std::u16string& out,
                                  size_t* badByteOffset);

// The same into a malloc block for the caller to take over (and free):
// *block holds *units units and room for `spare` more after them, *capacity
// units in all. UTF-8 and UTF-16 are decoded straight into the block, which
// is never filled before it is written; other encodings are decoded as above
// and copied in. Null *block unless noErr.
OSStatus TECConvertBytesToUnicodeBlock(TextEncoding encoding, const void* bytes, size_t length, size_t spare,
                                       UniChar** block, size_t* units, size_t* capacity, size_t* badByteOffset);

// Strict UTF-8 -> UTF-16 a chunk at a time, for text decoded as it is read:
// TECWholeUTF8Length is how much of the chunk ends on a sequence's end (an
// unfinished sequence at the end waits for the next chunk); TECDecodeUTF8Into
// decodes bytes into `out` (room for `length` units) and answers the units
// written, or (size_t)-1 when the bytes are not strict UTF-8.
size_t TECWholeUTF8Length(const void* bytes, size_t length);
size_t TECDecodeUTF8Into(const void* bytes, size_t length, UniChar* out);

// UTF-16 -> bytes. On kTECUnmappableElementErr *badCharacterIndex (when
// given) is the UTF-16 index of the first character the encoding cannot hold
// (a lone surrogate counts as one for every form but UTF-16). `out` holds the
// whole text only on noErr.
OSStatus TECConvertUnicodeToBytes(TextEncoding encoding, const UniChar* text, size_t length, std::string& out,
                                  size_t* badCharacterIndex);

// Whether the text may be converted to bytes chunk by chunk (each chunk of
// whole characters) with the bytes of a conversion at once: encodings
// without shift state or byte-order mark.
bool TECConvertsCharacterByCharacter(TextEncoding encoding);

// Only the check of the conversion to bytes: noErr or kTECUnmappableElementErr
// (with the index as above), kTextUnsupportedEncodingErr.
OSStatus TECCheckUnicodeToBytes(TextEncoding encoding, const UniChar* text, size_t length, size_t* badCharacterIndex);
