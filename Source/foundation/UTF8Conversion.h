#pragma once
// Small UTF-8 helpers: the UTF-8 form of one or two UTF-16 units, and a
// quick validity test of UTF-8 bytes.

#include "CoreFoundation/CFBase.h"

#include <cstddef>

// Up to six UTF-8 bytes, with their count.
struct UTF8Sequence {
    UInt8 count = 0;
    UInt8 bytes[7] = {};
};

// The UTF-8 of one unit; a surrogate becomes U+FFFD (EF BF BD).
UTF8Sequence ConvertCharacterToUTF8(UniChar c);
// A lead and a trail surrogate become one four-byte character. Otherwise each
// unit is converted on its own (a surrogate that is not part of the pair
// becoming U+FFFD) and the second is appended to the first.
UTF8Sequence ConvertCharacterToUTF8(UniChar lead, UniChar second);

// Lead bytes 00-7F stand alone, C0-DF take one, E0-EF two and F0-FF three
// continuation bytes (80-BF); a stray continuation byte or a cut-off sequence
// is ill-formed. Overlong forms and encoded surrogates are not looked for.
// allASCII (when given) tells whether every byte was below 0x80; it is set
// only when the bytes are valid. An empty buffer is valid ASCII.
bool IsValidUTF8(const UInt8* bytes, size_t length, bool* allASCII);
