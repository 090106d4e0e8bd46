#pragma once
// UTF-8 and UTF-16 conversion by hand: converters that work in bounded
// steps over caller buffers (so that a long text converts chunk by chunk),
// replace malformed input with U+FFFD instead of failing and can record where
// they did; a whole-buffer decoder; the UTF-8 form of one or two units; and
// a quick validity test of UTF-8 bytes.
//
// Statuses: noErr; paramErr for an odd UTF-16 byte count or a zero or odd
// UTF-16 capacity; kTECUnmappableElementErr when at least one replacement was
// made (the conversion is otherwise complete).

#include "CoreFoundation/CFBase.h"

#include <cstddef>
#include <memory>

// Where replacements were made, collected over one or more calls.
struct UTFConversionErrorLog {
    UInt32 count = 0;              // positions recorded so far
    UInt32 capacity = 0;           // room in positions; later replacements are not recorded
    SInt32* positions = nullptr;   // owned by the caller; null records nothing
    SInt32 total = 0;              // UTF-16 units converted by earlier calls
};

// UTF-16 to UTF-8 (RFC 3629). A surrogate that is not half of a pair becomes
// U+FFFD (EF BF BD) and is logged at its unit index. The conversion stops
// before a unit that does not fit. A null destination measures (unlimited
// room; destinationBytesUsed gives the bytes needed).
OSStatus ConvertUTF16ToUTF8(const UniChar* source, UInt32 sourceBytes, UInt32* sourceBytesUsed, char* destination,
                            UInt32 destinationCapacity, SInt32* destinationBytesUsed, UTFConversionErrorLog* log);
// UTF-8 to UTF-16. Malformed sequences (overlong forms, encoded surrogates,
// beyond U+10FFFF, 5- and 6-byte forms, U+FFFE and U+FFFF, stray or missing
// continuation bytes) each become one U+FFFD, logged at its index; a sequence
// cut off by the end of the source stays unconsumed for the next call. A
// null destination measures.
OSStatus ConvertUTF8ToUTF16(const char* source, UInt32 sourceBytes, UInt32* sourceBytesUsed, UniChar* destination,
                            UInt32 destinationBytes, UInt32* destinationBytesUsed, UTFConversionErrorLog* log);
// The whole of bytes as UTF-16 (unitCount units), or null with the status:
// kTECUnmappableElementErr for malformed input, memFullErr without memory.
std::unique_ptr<UniChar[]> CopyUTF16FromUTF8(const char* bytes, SInt32 byteCount, UInt32* unitCount, OSStatus* err);

// Up to six UTF-8 bytes, with their count.
struct UTF8Sequence {
    UInt8 count = 0;
    UInt8 bytes[7] = {};
};

// The UTF-8 of one unit; a surrogate becomes U+FFFD (EF BF BD).
UTF8Sequence UTF8ForUnit(UniChar c);
// A lead and a trail surrogate become one four-byte character. Otherwise each
// unit is converted on its own (a surrogate that is not part of the pair
// becoming U+FFFD) and the second is appended to the first.
UTF8Sequence UTF8ForUnitPair(UniChar lead, UniChar second);

// Lead bytes 00-7F stand alone, C0-DF take one, E0-EF two and F0-FF three
// continuation bytes (80-BF); a stray continuation byte or a cut-off sequence
// is ill-formed. Overlong forms and encoded surrogates are not looked for.
// allASCII (when given) tells whether every byte was below 0x80; it is set
// only when the bytes are valid. An empty buffer is valid ASCII.
bool IsValidUTF8(const UInt8* bytes, size_t length, bool* allASCII);
