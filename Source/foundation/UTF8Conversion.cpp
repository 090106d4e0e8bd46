/*
 * Converts between UTF-8 and UTF-16 one character at a time and checks the form of UTF-8 bytes.
 * Both converters advance their read and write counters only when a whole character fits, so a
 * caller can resume from the reported source count. Encoding goes through Append, for the unit and
 * pair functions as well as for ConvertUTF16ToUTF8. CopyUTF16FromUTF8 runs ConvertUTF8ToUTF16 once
 * over a buffer of sufficient size and turns a replacement or an unread tail into failure.
 * IsValidUTF8 uses a looser length table than the decoder.
 */
#include "foundation/UTF8Conversion.h"

#include "CoreServices/TextEncodingConverter.h"

#include <algorithm>
#include <cstdint>
#include <new>

namespace {

constexpr UniChar kReplacementCharacter = 0xFFFD;

bool IsLeadSurrogate(UniChar c) { return c >= 0xD800 && c <= 0xDBFF; }
bool IsTrailSurrogate(UniChar c) { return c >= 0xDC00 && c <= 0xDFFF; }
bool IsSurrogate(UniChar c) { return c >= 0xD800 && c <= 0xDFFF; }

// Writes after the bytes already in out, so two calls build one result; two three-byte units make
// six bytes, within the seven there. Surrogates are not caught here, so callers replace them
// first. U+20AC takes the third branch and gives E2 82 AC.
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

UTF8Sequence UTF8ForUnit(UniChar c) {
    UTF8Sequence out;
    AppendUnit(out, c);
    return out;
}

UTF8Sequence UTF8ForUnitPair(UniChar lead, UniChar second) {
    UTF8Sequence out;
    if (IsLeadSurrogate(lead) && IsTrailSurrogate(second)) {
        // D83D DE00 gives 0x10000 + (0x3D << 10) + 0x200 = 0x1F600, written as F0 9F 98 80.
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
        // Comparing with the bytes left, which cannot wrap because i is below length, keeps the
        // loop below from reading past the end.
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

// ---------------------------------------------------------------------------
// Converters

namespace {

void LogReplacement(UTFConversionErrorLog* log, SInt32 position) {
    // total still counts only earlier calls, since the converters add their own units at the end:
    // with total 100, a replacement at 5 is recorded as 105.
    if (log && log->positions && log->count < log->capacity)
        log->positions[log->count++] = log->total + position;
}

// The limits must match those in Append: ConvertUTF16ToUTF8 checks the room with this length, and
// WriteUTF8 then writes what Append produces.
UInt32 UTF8LengthOf(UInt32 codePoint) {
    return codePoint < 0x80 ? 1 : codePoint < 0x800 ? 2 : codePoint < 0x10000 ? 3 : 4;
}

void WriteUTF8(char* out, UInt32 codePoint) {
    UTF8Sequence sequence;
    Append(sequence, codePoint);
    for (UInt8 i = 0; i < sequence.count; ++i)
        out[i] = static_cast<char>(sequence.bytes[i]);
}

// The length a UTF-8 lead byte announces; 0 for a byte that cannot lead.
UInt32 LeadLength(UInt8 lead) {
    // Five- and six-byte leads keep their announced length although they are malformed, so the
    // decoder can skip the whole run as one replacement.
    if (lead < 0x80)
        return 1;
    if (lead < 0xC0)
        return 0;
    if (lead < 0xE0)
        return 2;
    if (lead < 0xF0)
        return 3;
    if (lead < 0xF8)
        return 4;
    if (lead < 0xFC)
        return 5;
    if (lead < 0xFE)
        return 6;
    return 0;
}

// Whether the second byte is allowed after the lead (overlong, surrogate
// and range checks that the lead alone cannot make).
bool SecondByteAllowed(UInt8 lead, UInt8 second) {
    // E0 80 to E0 9F would encode values below U+0800, ED A0 starts the surrogates, F0 80 to F0 8F
    // stay below U+10000, and F4 90 is already U+110000.
    switch (lead) {
    case 0xE0:
        return second >= 0xA0;
    case 0xED:
        return second < 0xA0;
    case 0xF0:
        return second >= 0x90;
    case 0xF4:
        return second < 0x90;
    default:
        return true;
    }
}

}  // namespace

OSStatus ConvertUTF16ToUTF8(const UniChar* source, UInt32 sourceBytes, UInt32* sourceBytesUsed, char* destination,
                            UInt32 destinationCapacity, SInt32* destinationBytesUsed, UTFConversionErrorLog* log) {
    if (sourceBytesUsed)
        *sourceBytesUsed = 0;
    if (destinationBytesUsed)
        *destinationBytesUsed = 0;
    if (sourceBytes == 0)
        return noErr;
    if ((sourceBytes & 1) || !source)
        return paramErr;
    const UInt32 units = sourceBytes / 2;
    const bool measuring = destination == nullptr;
    OSStatus status = noErr;
    UInt32 i = 0, written = 0;
    while (i < units) {
        UniChar c = source[i];
        UInt32 codePoint = c;
        UInt32 consumed = 1;
        bool replaced = false;
        // A lead in the last unit has no partner to look at and is replaced, so a text converted
        // in chunks must not be divided inside a pair.
        if (IsLeadSurrogate(c) && i + 1 < units && IsTrailSurrogate(source[i + 1])) {
            codePoint = 0x10000 + ((UInt32(c) - 0xD800) << 10) + (UInt32(source[i + 1]) - 0xDC00);
            consumed = 2;
        } else if (IsSurrogate(c)) {
            codePoint = kReplacementCharacter;
            replaced = true;
        }
        const UInt32 length = UTF8LengthOf(codePoint);
        // The test comes before the logging, so a replacement that does not fit is recorded once,
        // by the call that writes it. written never exceeds the capacity, so the subtraction
        // cannot wrap.
        if (!measuring && destinationCapacity - written < length)
            break;
        if (replaced) {
            LogReplacement(log, SInt32(i));
            status = kTECUnmappableElementErr;
        }
        if (!measuring)
            WriteUTF8(destination + written, codePoint);
        written += length;
        i += consumed;
    }
    if (sourceBytesUsed)
        *sourceBytesUsed = i * 2;
    if (destinationBytesUsed)
        *destinationBytesUsed = SInt32(written);
    if (log)
        log->total += SInt32(i);
    return status;
}

OSStatus ConvertUTF8ToUTF16(const char* source, UInt32 sourceBytes, UInt32* sourceBytesUsed, UniChar* destination,
                            UInt32 destinationBytes, UInt32* destinationBytesUsed, UTFConversionErrorLog* log) {
    if (sourceBytesUsed)
        *sourceBytesUsed = 0;
    if (destinationBytesUsed)
        *destinationBytesUsed = 0;
    if (sourceBytes == 0)
        return noErr;
    const bool measuring = destination == nullptr;
    if (!measuring && (destinationBytes == 0 || (destinationBytes & 1)))
        return paramErr;
    if (!source)
        return paramErr;
    const auto* bytes = reinterpret_cast<const UInt8*>(source);
    const UInt32 room = measuring ? UINT32_MAX : destinationBytes / 2;
    OSStatus status = noErr;
    UInt32 i = 0, units = 0;
    auto put = [&](UniChar unit) {
        if (!measuring)
            destination[units] = unit;
        ++units;
    };
    while (i < sourceBytes && units < room) {
        const UInt8 lead = bytes[i];
        const UInt32 length = LeadLength(lead);
        if (length == 1) {
            put(lead);
            ++i;
            continue;
        }
        if (length > 1 && sourceBytes - i < length)
            break;  // cut off: left for the next call
        // Walk the continuation bytes; a bad one ends the sequence as malformed.
        bool malformed = length == 0 || lead == 0xC0 || lead == 0xC1 || lead > 0xF4 || length > 4;
        // read counts the bytes taken by the sequence, lead included: E2 82 41 stops at 2, so one
        // U+FFFD replaces E2 82 and 41 is decoded as "A".
        UInt32 read = 1;
        UInt32 codePoint = length == 2 ? lead & 0x1F : length == 3 ? lead & 0x0F : lead & 0x07;
        for (; length > 1 && read < length; ++read) {
            const UInt8 next = bytes[i + read];
            if ((next & 0xC0) != 0x80) {
                malformed = true;  // this byte is read again as the next lead
                break;
            }
            if (read == 1 && !SecondByteAllowed(lead, next))
                malformed = true;  // a whole sequence, but not a character
            // For E2 82 AC the value goes 0x02, 0x82, 0x20AC.
            codePoint = (codePoint << 6) | (next & 0x3F);
        }
        if (!malformed && (codePoint == 0xFFFE || codePoint == 0xFFFF))
            malformed = true;
        if (malformed) {
            // Logged before put, while units is still the index the replacement will have; the
            // loop condition has ensured room for one unit.
            LogReplacement(log, SInt32(units));
            put(kReplacementCharacter);
            status = kTECUnmappableElementErr;
            i += std::max<UInt32>(read, 1);
            continue;
        }
        if (codePoint >= 0x10000) {
            // The loop guarantees one free unit only. Leaving i where it is makes the next call
            // read the character again, so a pair is never divided between buffers.
            if (room - units < 2)
                break;
            // 0x1F600 leaves 0xF600, which splits into 0x3D and 0x200: D83D DE00.
            codePoint -= 0x10000;
            put(UniChar(0xD800 + (codePoint >> 10)));
            put(UniChar(0xDC00 + (codePoint & 0x3FF)));
        } else {
            put(UniChar(codePoint));
        }
        i += length;
    }
    if (sourceBytesUsed)
        *sourceBytesUsed = i;
    if (destinationBytesUsed)
        *destinationBytesUsed = units * 2;
    if (log)
        log->total += SInt32(units);
    return status;
}

std::unique_ptr<UniChar[]> CopyUTF16FromUTF8(const char* bytes, SInt32 byteCount, UInt32* unitCount, OSStatus* err) {
    OSStatus ignored = noErr;
    if (!err)
        err = &ignored;
    if (unitCount)
        *unitCount = 0;
    if (byteCount < 0 || (!bytes && byteCount > 0)) {
        *err = paramErr;
        return nullptr;
    }
    // No character gives more units than it has bytes, so one unit per byte holds the whole result
    // in a single call. The extra unit keeps the allocation from being empty; no terminator is
    // written to it.
    std::unique_ptr<UniChar[]> units(new (std::nothrow) UniChar[size_t(byteCount) + 1]);
    if (!units) {
        *err = memFullErr;
        return nullptr;
    }
    UInt32 used = 0, written = 0;
    *err = byteCount == 0 ? noErr
                          : ConvertUTF8ToUTF16(bytes, UInt32(byteCount), &used, units.get(), UInt32(byteCount) * 2,
                                               &written, nullptr);
    if (*err == noErr && used != UInt32(byteCount))
        *err = kTECUnmappableElementErr;  // a sequence cut off by the end
    // A replacement counts as failure here: the converted text is dropped and unitCount stays 0.
    if (*err != noErr)
        return nullptr;
    if (unitCount)
        *unitCount = written / 2;
    return units;
}
