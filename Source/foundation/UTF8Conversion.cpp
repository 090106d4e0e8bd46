#include "foundation/UTF8Conversion.h"

namespace {

constexpr UniChar kReplacementCharacter = 0xFFFD;

bool IsLeadSurrogate(UniChar c) { return c >= 0xD800 && c <= 0xDBFF; }
bool IsTrailSurrogate(UniChar c) { return c >= 0xDC00 && c <= 0xDFFF; }
bool IsSurrogate(UniChar c) { return c >= 0xD800 && c <= 0xDFFF; }

void Append(UTF8Sequence& out, UInt32 codePoint) {
    UInt8* p = out.bytes + out.count;
    if (codePoint < 0x80) {
        p[0] = static_cast<UInt8>(codePoint);
        out.count += 1;
    } else if (codePoint < 0x800) {
        p[0] = static_cast<UInt8>(0xC0 | (codePoint >> 6));
        p[1] = static_cast<UInt8>(0x80 | (codePoint & 0x3F));
        out.count += 2;
    } else if (codePoint < 0x10000) {
        p[0] = static_cast<UInt8>(0xE0 | (codePoint >> 12));
        p[1] = static_cast<UInt8>(0x80 | ((codePoint >> 6) & 0x3F));
        p[2] = static_cast<UInt8>(0x80 | (codePoint & 0x3F));
        out.count += 3;
    } else {
        p[0] = static_cast<UInt8>(0xF0 | (codePoint >> 18));
        p[1] = static_cast<UInt8>(0x80 | ((codePoint >> 12) & 0x3F));
        p[2] = static_cast<UInt8>(0x80 | ((codePoint >> 6) & 0x3F));
        p[3] = static_cast<UInt8>(0x80 | (codePoint & 0x3F));
        out.count += 4;
    }
}

void AppendUnit(UTF8Sequence& out, UniChar c) { Append(out, IsSurrogate(c) ? kReplacementCharacter : c); }

// The length of the sequence a lead byte starts; 0 for a continuation byte.
size_t SequenceLength(UInt8 lead) {
    switch (lead >> 4) {
    case 0x8:
    case 0x9:
    case 0xA:
    case 0xB:
        return 0;
    case 0xC:
    case 0xD:
        return 2;
    case 0xE:
        return 3;
    case 0xF:
        return 4;
    default:
        return 1;
    }
}

}  // namespace

UTF8Sequence ConvertCharacterToUTF8(UniChar c) {
    UTF8Sequence out;
    AppendUnit(out, c);
    return out;
}

UTF8Sequence ConvertCharacterToUTF8(UniChar lead, UniChar second) {
    UTF8Sequence out;
    if (IsLeadSurrogate(lead) && IsTrailSurrogate(second)) {
        Append(out, 0x10000 + ((UInt32(lead) - 0xD800) << 10) + (UInt32(second) - 0xDC00));
        return out;
    }
    AppendUnit(out, lead);
    AppendUnit(out, second);
    return out;
}

bool IsValidUTF8(const UInt8* bytes, size_t length, bool* allASCII) {
    if (!bytes && length != 0)
        return false;
    bool ascii = true;
    for (size_t i = 0; i < length;) {
        const size_t sequence = SequenceLength(bytes[i]);
        if (sequence == 0 || sequence > length - i)
            return false;
        if (sequence > 1)
            ascii = false;
        for (size_t k = 1; k < sequence; ++k)
            if ((bytes[i + k] & 0xC0) != 0x80)
                return false;
        i += sequence;
    }
    if (allASCII)
        *allASCII = ascii;
    return true;
}
