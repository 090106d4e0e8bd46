#pragma once
// Internal to the CoreFoundation stand-in: byte <-> UTF-16 conversion for the
// string encodings. UTF-8/16/32, ASCII, ISO Latin 1, Mac Roman and the
// non-lossy ASCII form are converted here; the other sets go through ICU.

#include "CoreFoundation/CFString.h"

#include <string>
#include <string_view>

namespace cfenc {

// UTF-8 -> UTF-16, malformed sequences becoming U+FFFD.
std::u16string DecodeUTF8Lossy(std::string_view in);
// UTF-8 -> UTF-16; false (and `out` unspecified) for malformed input.
bool DecodeUTF8Strict(std::string_view in, std::u16string& out);
// The same into `out`, which has room for in.size() units; the units
// written, or (size_t)-1 for malformed input.
size_t DecodeUTF8StrictInto(std::string_view in, UniChar* out);
// UTF-16 -> UTF-8, unpaired surrogates becoming U+FFFD.
std::string EncodeUTF8Lossy(std::u16string_view in);

bool IsAvailable(CFStringEncoding encoding);
// Bytes per UTF-16 unit in the worst case.
CFIndex MaxBytesPerUnit(CFStringEncoding encoding);

// Decodes bytes; false when they are not valid in the encoding (or it is unknown).
bool Decode(CFStringEncoding encoding, const UInt8* bytes, size_t length, bool isExternalRepresentation,
            std::u16string& out);

struct EncodeResult {
    CFIndex unitsConverted = 0;
    CFIndex bytesUsed = 0;
};

// Encodes whole characters of `units` into `buffer` (at most maxLength bytes;
// with a null buffer only counts). Unconvertible characters become lossByte or,
// when it is 0, end the conversion.
EncodeResult Encode(CFStringEncoding encoding, std::u16string_view units, UInt8 lossByte,
                    bool isExternalRepresentation, UInt8* buffer, CFIndex maxLength);

// The whole text encoded (lossy with lossByte, else strict); false when a
// character could not be converted with lossByte 0.
bool EncodeAll(CFStringEncoding encoding, std::u16string_view units, UInt8 lossByte, bool isExternalRepresentation,
               std::string& out);

// Whether the encoding turns each character into bytes of its own, without
// state carried from one to the next (no shift sequences, no byte-order
// mark), so that a text encoded chunk by chunk, cut between characters, gives
// the bytes of the whole; false for unknown encodings.
bool EncodesCharacterByCharacter(CFStringEncoding encoding);

const char* NameOfEncoding(CFStringEncoding encoding);  // null when unknown
const char* IANANameOfEncoding(CFStringEncoding encoding);
CFStringEncoding EncodingForIANAName(std::string_view name);
const CFStringEncoding* ListOfAvailableEncodings();

}  // namespace cfenc
