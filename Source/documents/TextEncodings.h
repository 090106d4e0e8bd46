#pragma once
// The program's text encodings: the converter's encoding numbers plus the
// program's own codes for the Unicode forms ("pseudo-encodings"), their
// names, and the list of encodings the user has enabled.
//
// An encoding value is either a converter number (Mac OS Roman 0, UTF-8
// 0x08000100, ...) or one of the six four-character codes below; both kinds
// are stored in preferences and file attributes and must keep their values.

#include "CoreFoundation/CFString.h"
#include "CoreServices/TextEncodingConverter.h"
#include "foundation/VArray.h"

#include <string>

enum : UInt32 {
    kPseudoEncodingUTF8 = '08nb',          // UTF-8, no byte-order mark
    kPseudoEncodingUTF8BOM = 'utf8',       // UTF-8 with byte-order mark
    kPseudoEncodingUTF16BOM = 'ut16',      // UTF-16 big-endian with byte-order mark
    kPseudoEncodingUTF16 = '16nb',         // UTF-16 big-endian, no byte-order mark
    kPseudoEncodingUTF16LEBOM = '61tu',    // UTF-16 little-endian with byte-order mark
    kPseudoEncodingUTF16LE = '61nb',       // UTF-16 little-endian, no byte-order mark
    kNoTextEncoding = 0xFFFF,
    kTextEncodingUTF8 = 0x08000100,
    kTextEncodingUTF16BE = 0x10000100,
    kTextEncodingUTF16LE = 0x14000100,
};

// The six pseudo-encodings ('08nb', 'utf8', 'ut16', '16nb', '61tu', '61nb'),
// as numbers; made once, not owned.
CFArrayRef GetUnicodePseudoEncodings();
// Their display names; null for any other value.
CFStringRef GetPseudoEncodingDisplayName(UInt32 encoding);
bool IsPseudoEncoding(UInt32 encoding);

// How an encoding value is written: the converter encoding of its bytes and
// whether a byte-order mark leads them. A converter number answers itself
// without mark; the pseudo-encodings their Unicode form.
struct EncodingForm {
    TextEncoding converterEncoding;
    bool byteOrderMark;
};
EncodingForm EncodingFormOf(UInt32 encoding);
// The byte-order mark of a Unicode form ("" for the others).
std::string ByteOrderMarkFor(TextEncoding converterEncoding);

// Whether an encoding is left out of the lists offered to the user. Unicode
// bases (256-511) are left out unless some forms are allowed, then exactly
// the formats 1, 3, 6 and 7; a fixed set of bases always; and every encoding
// the converter cannot convert both ways.
bool IsEncodingExcluded(TextEncoding encoding, bool allowSomeUnicodeForms);

// One entry of the enabled-encodings list.
struct TextEncodingListEntry {
    UInt8 isPseudoEncoding;
    UInt8 isEnabled;  // named by the preference "EnabledTextEncodings" (all, when unset)
    SInt32 encoding;
    CFStringRef ianaName;     // owned by the list; "" when none
    CFStringRef displayName;  // owned by the list
};
using TextEncodingsList = VArray<TextEncodingListEntry>;

// The pseudo-encodings first, then every encoding the converter offers that is
// not excluded, sorted by display name. Built once and kept until disposed
// (or rebuilt on "EncodingsListChanged"); not owned by the caller.
const TextEncodingsList* GetEnabledTextEncodingsList();
void DisposeTextEncodingsList();
// Drops the list so that the next request builds it again, and broadcasts
// "TextEncodingsChanged".
void RebuildTextEncodingsList();

// Names.
// The encoding by display name from the program's list, then by IANA name;
// false (out kNoTextEncoding) when none.
bool TextEncodingFromName(CFStringRef name, TextEncoding* outEncoding);
// The encoding for an IANA charset name (or alias); kNoTextEncoding when none.
// "utf-16" names the form with a byte-order mark, "utf-16be"/"utf-16le" the
// forms without.
TextEncoding TextEncodingFromIANACharsetName(CFStringRef name, long flags);
// The encoding's IANA charset name (+1); "" when none.
CFStringRef CopyTextEncodingCharsetName(TextEncoding encoding, int usage);
// The display name (+1 in *outName); false when there is none.
bool CopyEncodingName(TextEncoding encoding, CFStringRef* outName);
