/*
 * Converts between bytes in a numbered text encoding and UTF-16, and translates encoding numbers
 * to and from internet names. Public calls first map the number through StringEncodingFor to an
 * encoding the conversion table knows. UTF-16 is then handled here unit for unit, UTF-8 goes to
 * strict decoding or a surrogate check, and the rest goes to the general converter. The offset of
 * bad input is searched for in a separate pass after a conversion has failed, so good input does
 * not pay for it. The one lasting state is a name table built on first use.
 */
#include "CoreServices/TextEncodingConverter.h"

#include "CoreFoundation/CFStringEncodingConverter.h"

#include <unicode/ucnv.h>

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <mutex>

namespace {

// An encoding number packs three fields: base in bits 0 to 15, variant in bits 16 to 25, format in
// bits 26 to 31. Base 0x100 with variant 0 and format 2 gives 0x08000100.
constexpr UInt32 kBaseMask = 0xFFFF;
constexpr UInt32 kVariantShift = 16;
constexpr UInt32 kVariantMask = 0x3FF;
constexpr UInt32 kFormatShift = 26;
constexpr UInt32 kFormatMask = 0x3F;

// The string encoding that converts the text encoding: the number itself
// when the table knows it, else the number without its variant; the plain
// Unicode number is big-endian UTF-16 as bytes.
CFStringEncoding StringEncodingFor(TextEncoding encoding) {
    if (encoding == kTextEncodingUnicodeDefault)
        return kCFStringEncodingUTF16BE;
    if (cfenc::IsAvailable(encoding))
        return encoding;
    TextEncoding plain = CreateTextEncoding(GetTextEncodingBase(encoding), kTextEncodingDefaultVariant,
                                            GetTextEncodingFormat(encoding));
    // Dropping the variant can leave the plain Unicode number, so the test from the top is made
    // again.
    if (plain == kTextEncodingUnicodeDefault)
        return kCFStringEncodingUTF16BE;
    return cfenc::IsAvailable(plain) ? plain : kCFStringEncodingInvalidId;
}

// ---------------------------------------------------------------------------
// UTF-16, unit for unit.

void DecodeUTF16Units(const UInt8* bytes, size_t units, bool bigEndian, std::u16string& out) {
    // The caller must provide 2 * units bytes. The bytes 00 41 give 0x0041 when big-endian and
    // 0x4100 when little-endian.
    out.resize(units);
    UniChar* o = out.data();
    if (bigEndian) {
        for (size_t i = 0; i < units; ++i)
            o[i] = static_cast<UniChar>((bytes[2 * i] << 8) | bytes[2 * i + 1]);
    } else {
        for (size_t i = 0; i < units; ++i)
            o[i] = static_cast<UniChar>(bytes[2 * i] | (bytes[2 * i + 1] << 8));
    }
}

// Surrogates are not checked: a lone one is written like any other unit. U+20AC becomes 20 AC when
// big-endian and AC 20 when little-endian.
void EncodeUTF16Units(const UniChar* text, size_t length, bool bigEndian, std::string& out) {
    out.resize(length * 2);
    auto* o = reinterpret_cast<UInt8*>(out.data());
    for (size_t i = 0; i < length; ++i) {
        UniChar c = text[i];
        o[2 * i] = static_cast<UInt8>(bigEndian ? c >> 8 : c & 0xFF);
        o[2 * i + 1] = static_cast<UInt8>(bigEndian ? c & 0xFF : c >> 8);
    }
}

// ---------------------------------------------------------------------------
// Where conversions stop.

// The offset of the first byte that does not start or continue a well-formed
// UTF-8 sequence (no overlongs, surrogates or values past U+10FFFF); the
// length when all are well formed.
size_t FirstInvalidUTF8Byte(const UInt8* p, size_t length) {
    size_t i = 0;
    while (i < length) {
        UInt8 b = p[i];
        if (b < 0x80) {
            ++i;
            continue;
        }
        size_t need;
        // The range allowed for the second byte; some lead bytes narrow it below. Later bytes may
        // be anything from 0x80 to 0xBF.
        UInt8 lo = 0x80, hi = 0xBF;
        // C0 and C1 are left out because they could only begin overlong forms of ASCII.
        if (b >= 0xC2 && b <= 0xDF) {
            need = 1;
        } else if (b >= 0xE0 && b <= 0xEF) {
            need = 2;
            // After E0 a second byte below A0 would be an overlong form of a value under U+0800;
            // after ED one above 9F would encode a surrogate.
            lo = b == 0xE0 ? 0xA0 : 0x80;
            hi = b == 0xED ? 0x9F : 0xBF;
        } else if (b >= 0xF0 && b <= 0xF4) {
            need = 3;
            // After F0 a second byte below 90 would be an overlong form of a value under U+10000;
            // after F4 one above 8F would pass U+10FFFF.
            lo = b == 0xF0 ? 0x90 : 0x80;
            hi = b == 0xF4 ? 0x8F : 0xBF;
        } else {
            return i;
        }
        for (size_t k = 1; k <= need; ++k) {
            // A sequence cut off by the end is reported at its lead byte, as is one with a wrong
            // later byte: 41 E2 82 and 41 E2 28 A1 both answer 1.
            if (i + k >= length)
                return i;
            UInt8 c = p[i + k];
            bool ok = k == 1 ? (c >= lo && c <= hi) : (c & 0xC0) == 0x80;
            if (!ok)
                return i;
        }
        i += need + 1;
    }
    return length;
}

struct ConverterCloser {
    void operator()(UConverter* converter) const { ucnv_close(converter); }
};
using ConverterPtr = std::unique_ptr<UConverter, ConverterCloser>;

// Null when the name is null or ICU cannot open it.
ConverterPtr OpenStrictConverter(const char* name) {
    if (!name)
        return nullptr;
    UErrorCode status = U_ZERO_ERROR;
    ConverterPtr converter(ucnv_open(name, &status));
    if (U_FAILURE(status))
        return nullptr;
    // ICU's default callbacks substitute bad input and carry on; the stop callbacks turn it into
    // an error. ICU calls do nothing once status holds a failure, so one check after both is
    // enough.
    ucnv_setToUCallBack(converter.get(), UCNV_TO_U_CALLBACK_STOP, nullptr, nullptr, nullptr, &status);
    ucnv_setFromUCallBack(converter.get(), UCNV_FROM_U_CALLBACK_STOP, nullptr, nullptr, nullptr, &status);
    return U_SUCCESS(status) ? std::move(converter) : nullptr;
}

// The offset of the first byte ICU refuses in the encoding; -1 when it
// cannot tell.
size_t FirstInvalidByteThroughICU(CFStringEncoding encoding, const UInt8* bytes, size_t length) {
    if (encoding == kCFStringEncodingASCII) {
        // ASCII needs no converter: the first byte with its high bit set is the bad one, or the
        // length when there is none.
        const UInt8* high = std::find_if(bytes, bytes + length, [](UInt8 b) { return b >= 0x80; });
        return static_cast<size_t>(high - bytes);
    }
    ConverterPtr converter = OpenStrictConverter(cfenc::IANANameOfEncoding(encoding));
    if (!converter)
        return static_cast<size_t>(-1);
    const char* source = reinterpret_cast<const char*>(bytes);
    const char* sourceEnd = source + length;
    UChar buffer[4096];
    for (;;) {
        UChar* target = buffer;
        UErrorCode status = U_ZERO_ERROR;
        // Flushing is on because the whole input is given at once; a sequence cut off at the end
        // then counts as an error.
        ucnv_toUnicode(converter.get(), &target, buffer + 4096, &source, sourceEnd, nullptr, true, &status);
        // A full buffer is not a failure. ICU has moved source forward and keeps its state, and
        // the text is thrown away, since only the position matters here.
        if (status == U_BUFFER_OVERFLOW_ERROR)
            continue;
        // ICU accepted the whole input although the caller's converter had refused it, so there is
        // no offset to give.
        if (U_SUCCESS(status))
            return static_cast<size_t>(-1);
        char invalid[32];
        int8_t invalidLength = sizeof invalid;
        UErrorCode ignored = U_ZERO_ERROR;
        ucnv_getInvalidChars(converter.get(), invalid, &invalidLength, &ignored);
        // source stands behind the refused bytes, so their number is taken off: 5 bytes consumed
        // with 2 invalid gives offset 3. The result is held at 0 if more are reported than were
        // consumed.
        size_t consumed = static_cast<size_t>(source - reinterpret_cast<const char*>(bytes));
        return consumed >= static_cast<size_t>(invalidLength) ? consumed - invalidLength : 0;
    }
}

bool IsHighSurrogate(UniChar c) { return c >= 0xD800 && c <= 0xDBFF; }
bool IsLowSurrogate(UniChar c) { return c >= 0xDC00 && c <= 0xDFFF; }

// The index of the first unpaired surrogate; the length when there is none.
size_t FirstLoneSurrogate(const UniChar* text, size_t length) {
    for (size_t i = 0; i < length; ++i) {
        UniChar c = text[i];
        if (c < 0xD800 || c > 0xDFFF)
            continue;
        // A proper pair is stepped over as two units. A low surrogate met on its own, or a high
        // one without its partner, falls through to the return.
        if (IsHighSurrogate(c) && i + 1 < length && IsLowSurrogate(text[i + 1])) {
            ++i;
            continue;
        }
        return i;
    }
    return length;
}

// The index of the first character the encoding cannot hold; the length when
// it holds them all.
size_t FirstUnmappableCharacter(CFStringEncoding encoding, const UniChar* text, size_t length) {
    std::u16string_view units(text, length);
    // No output buffer is passed: only the count of converted units is wanted, which is also the
    // index of the first unit refused.
    cfenc::EncodeResult counted = cfenc::Encode(encoding, units, 0, false, nullptr, 0);
    return static_cast<size_t>(counted.unitsConverted);
}

// *bigEndian is written only when the answer is true, so callers give it a value beforehand.
bool IsUTF16(CFStringEncoding encoding, bool* bigEndian) {
    if (encoding == kCFStringEncodingUTF16BE || encoding == kCFStringEncodingUTF16LE) {
        *bigEndian = encoding == kCFStringEncodingUTF16BE;
        return true;
    }
    return false;
}

// The first byte of a Pascal string is its length and the text follows without a terminator.
std::string PascalToString(ConstStr255Param name) { return std::string(reinterpret_cast<const char*>(name + 1), name[0]); }

// ICU's canonical converter name for a charset name or alias; empty when
// ICU does not know it.
std::string CanonicalConverterName(const std::string& name) {
    UErrorCode status = U_ZERO_ERROR;
    ConverterPtr converter(ucnv_open(name.c_str(), &status));
    if (U_FAILURE(status) || !converter)
        return {};
    // The name belongs to the converter; the returned string copies it before the converter is
    // closed.
    const char* canonical = ucnv_getName(converter.get(), &status);
    return U_SUCCESS(status) && canonical ? canonical : std::string();
}

// The table's encodings keyed by ICU's canonical name of their IANA names.
const std::map<std::string, TextEncoding>& EncodingsByCanonicalName() {
    // Built once, on first use; C++ makes other threads wait while a function's static is
    // initialised.
    static const std::map<std::string, TextEncoding> table = [] {
        std::map<std::string, TextEncoding> byName;
        for (const CFStringEncoding* e = cfenc::ListOfAvailableEncodings(); *e != kCFStringEncodingInvalidId; ++e) {
            const char* iana = cfenc::IANANameOfEncoding(*e);
            if (!iana)
                continue;
            // emplace keeps the first entry, so when several encodings share a canonical name the
            // one listed earliest wins.
            std::string canonical = CanonicalConverterName(iana);
            if (!canonical.empty())
                byName.emplace(canonical, *e);
        }
        return byName;
    }();
    return table;
}

}  // namespace

TextEncoding CreateTextEncoding(TextEncodingBase base, TextEncodingVariant variant, TextEncodingFormat format) {
    // Bits beyond a field's width are dropped, so a value too large cannot spill into its
    // neighbour.
    return (base & kBaseMask) | ((variant & kVariantMask) << kVariantShift) | ((format & kFormatMask) << kFormatShift);
}

TextEncodingBase GetTextEncodingBase(TextEncoding encoding) { return encoding & kBaseMask; }
TextEncodingVariant GetTextEncodingVariant(TextEncoding encoding) {
    return (encoding >> kVariantShift) & kVariantMask;
}
TextEncodingFormat GetTextEncodingFormat(TextEncoding encoding) { return (encoding >> kFormatShift) & kFormatMask; }

bool TECIsTextEncodingConvertible(TextEncoding encoding) {
    return StringEncodingFor(encoding) != kCFStringEncodingInvalidId;
}

OSStatus TECCountAvailableTextEncodings(ItemCount* count) {
    if (!count)
        return paramErr;
    *count = 0;
    for (const CFStringEncoding* e = cfenc::ListOfAvailableEncodings(); *e != kCFStringEncodingInvalidId; ++e)
        ++*count;
    return noErr;
}

OSStatus TECGetAvailableTextEncodings(TextEncoding available[], ItemCount maxAvailable, ItemCount* actual) {
    if (!actual || (!available && maxAvailable))
        return paramErr;
    *actual = 0;
    for (const CFStringEncoding* e = cfenc::ListOfAvailableEncodings(); *e != kCFStringEncodingInvalidId; ++e) {
        // Tested only while another entry is waiting, so a buffer of exactly the right size ends
        // with noErr. On a full buffer *actual still tells how many entries were written.
        if (*actual == maxAvailable)
            return kTECOutputBufferFullStatus;
        available[(*actual)++] = *e;
    }
    return noErr;
}

OSStatus TECGetTextEncodingInternetName(TextEncoding encoding, Str255 name) {
    if (!name)
        return paramErr;
    name[0] = 0;
    CFStringEncoding known = StringEncodingFor(encoding);
    const char* iana = known == kCFStringEncodingInvalidId ? nullptr : cfenc::IANANameOfEncoding(known);
    if (!iana)
        return kTextUnsupportedEncodingErr;
    // The length must fit the single leading byte of a Str255, so longer names are cut at 255.
    size_t length = std::min<size_t>(255, std::strlen(iana));
    name[0] = static_cast<unsigned char>(length);
    std::memcpy(name + 1, iana, length);
    return noErr;
}

OSStatus TECGetTextEncodingFromInternetName(TextEncoding* encoding, ConstStr255Param name) {
    if (!encoding || !name)
        return paramErr;
    CFStringRef text = CFStringCreateWithUTF8(PascalToString(name));
    *encoding = TECGetTextEncodingFromInternetNameString(text);
    CFRelease(text);
    return *encoding == kTextEncodingUnknown ? OSStatus(kTextUnsupportedEncodingErr) : OSStatus(noErr);
}

CFStringRef TECGetTextEncodingInternetNameString(TextEncoding encoding) {
    CFStringEncoding known = StringEncodingFor(encoding);
    return known == kCFStringEncodingInvalidId ? nullptr : CFStringConvertEncodingToIANACharSetName(known);
}

TextEncoding TECGetTextEncodingFromInternetNameString(CFStringRef name) {
    if (!name || CFStringGetLength(name) == 0)
        return kTextEncodingUnknown;
    std::string text = CFStringGetUTF8(name);
    // The table's own lookup comes first. Failing that, ICU reduces the name to its canonical
    // form, which is matched against the canonical forms of the table's names, so an alias known
    // only to ICU can still be found.
    CFStringEncoding direct = cfenc::EncodingForIANAName(text);
    if (direct != kCFStringEncodingInvalidId && cfenc::IsAvailable(direct))
        return direct;
    std::string canonical = CanonicalConverterName(text);
    if (canonical.empty())
        return kTextEncodingUnknown;
    const auto& table = EncodingsByCanonicalName();
    auto found = table.find(canonical);
    return found == table.end() ? kTextEncodingUnknown : found->second;
}

CFStringRef TECGetTextEncodingDisplayName(TextEncoding encoding) {
    CFStringEncoding known = StringEncodingFor(encoding);
    return known == kCFStringEncodingInvalidId ? nullptr : CFStringGetNameOfEncoding(known);
}

namespace {

// What every decoding checks first: the bytes are there, the encoding is
// known (*known, and for a UTF-16 form *bigEndian), and a UTF-16 form has
// whole units. noErr, or the status to answer.
OSStatus CheckDecodable(TextEncoding encoding, const void* bytes, size_t length, CFStringEncoding* known,
                        bool* bigEndian, size_t* badByteOffset) {
    // Null bytes are accepted for an empty input only.
    if (!bytes && length)
        return paramErr;
    *known = StringEncodingFor(encoding);
    if (*known == kCFStringEncodingInvalidId)
        return kTextUnsupportedEncodingErr;
    // An odd byte count leaves half a unit at the end, and that last byte is the bad one: 5 bytes
    // give offset 4.
    if (IsUTF16(*known, bigEndian) && length % 2) {
        if (badByteOffset)
            *badByteOffset = length - 1;
        return kTextMalformedInputErr;
    }
    return noErr;
}

}  // namespace

// On failure out is left empty. *badByteOffset is set for malformed input only, not for a null
// pointer or an unknown encoding.
OSStatus TECConvertBytesToUnicode(TextEncoding encoding, const void* bytes, size_t length, std::u16string& out,
                                  size_t* badByteOffset) {
    out.clear();
    CFStringEncoding known = kCFStringEncodingInvalidId;
    bool bigEndian = false;
    if (OSStatus status = CheckDecodable(encoding, bytes, length, &known, &bigEndian, badByteOffset))
        return status;
    const auto* p = static_cast<const UInt8*>(bytes);
    // CheckDecodable has refused odd lengths, so halving the length loses no byte.
    if (IsUTF16(known, &bigEndian)) {
        DecodeUTF16Units(p, length / 2, bigEndian, out);
        return noErr;
    }
    if (known == kCFStringEncodingUTF8) {
        if (cfenc::DecodeUTF8Strict(std::string_view(static_cast<const char*>(bytes), length), out))
            return noErr;
        out.clear();
        if (badByteOffset)
            *badByteOffset = FirstInvalidUTF8Byte(p, length);
        return kTextMalformedInputErr;
    }
    if (cfenc::Decode(known, p, length, false, out))
        return noErr;
    out.clear();
    // This may store size_t(-1) when ICU cannot name the position, so callers must not use the
    // offset as an index unchecked.
    if (badByteOffset)
        *badByteOffset = FirstInvalidByteThroughICU(known, p, length);
    return kTextMalformedInputErr;
}

namespace {

// Blocks come from malloc because ShrinkUnits uses realloc on them, so they must go back through
// free, not delete.
struct FreeBlock {
    void operator()(UniChar* units) const { std::free(units); }
};
using Block = std::unique_ptr<UniChar[], FreeBlock>;

Block AllocateUnits(size_t count) {
    // Keeps the multiplication below from wrapping round to a small allocation.
    if (count > SIZE_MAX / sizeof(UniChar))
        return nullptr;
    // At least one unit is requested, because malloc(0) may answer null and null must mean only
    // that memory ran out.
    return Block(static_cast<UniChar*>(std::malloc(std::max<size_t>(count, 1) * sizeof(UniChar))));
}

// The block cut down to what it holds and its spare room (large blocks are
// remapped, not copied).
Block ShrinkUnits(Block block, size_t count) {
    // If realloc fails the old block is untouched and still owned by block.
    void* smaller = std::realloc(block.get(), std::max<size_t>(count, 1) * sizeof(UniChar));
    if (!smaller)
        return block;  // the larger block holds the units as well
    // realloc has already disposed of the old pointer; without this release the deleter would free
    // it a second time.
    block.release();
    return Block(static_cast<UniChar*>(smaller));
}

}  // namespace

// Decodes into a malloc block that passes to the caller, who gives it back with free. The block
// has room for spare units behind the text. The three results stay null and zero until the end, so
// a failure hands over nothing.
OSStatus TECConvertBytesToUnicodeBlock(TextEncoding encoding, const void* bytes, size_t length, size_t spare,
                                       UniChar** block, size_t* units, size_t* capacity, size_t* badByteOffset) {
    *block = nullptr;
    *units = 0;
    *capacity = 0;
    CFStringEncoding known = kCFStringEncodingInvalidId;
    bool bigEndian = false;
    if (OSStatus status = CheckDecodable(encoding, bytes, length, &known, &bigEndian, badByteOffset))
        return status;
    const auto* p = static_cast<const UInt8*>(bytes);
    Block out;
    size_t count = 0;
    if (IsUTF16(known, &bigEndian)) {
        count = length / 2;
        out = AllocateUnits(count + spare);
        if (!out)
            return memFullErr;
        UniChar* o = out.get();
        if (bigEndian) {
            for (size_t i = 0; i < count; ++i)
                o[i] = static_cast<UniChar>((p[2 * i] << 8) | p[2 * i + 1]);
        } else if constexpr (std::endian::native == std::endian::little) {
            // On a little-endian machine the bytes already have the layout of the units and can be
            // copied whole.
            std::memcpy(o, p, count * sizeof(UniChar));
        } else {
            for (size_t i = 0; i < count; ++i)
                o[i] = static_cast<UniChar>(p[2 * i] | (p[2 * i + 1] << 8));
        }
    } else if (known == kCFStringEncodingUTF8) {
        // A UTF-8 byte never makes more than one UTF-16 unit.
        out = AllocateUnits(length + spare);
        if (!out)
            return memFullErr;
        // Decoding happens in one pass into a block sized for the worst case, with size_t(-1)
        // marking malformed input.
        count = cfenc::DecodeUTF8StrictInto(std::string_view(static_cast<const char*>(bytes), length), out.get());
        if (count == static_cast<size_t>(-1)) {
            if (badByteOffset)
                *badByteOffset = FirstInvalidUTF8Byte(p, length);
            return kTextMalformedInputErr;
        }
        // Gives back the excess: two euro signs are 6 bytes but 2 units, so the block goes from 6
        // + spare to 2 + spare units.
        out = ShrinkUnits(std::move(out), count + spare);
    } else {
        // Other encodings have no bound on their unit count here, so they are decoded into a
        // string first and then copied to a block of the exact size.
        std::u16string text;
        if (OSStatus status = TECConvertBytesToUnicode(encoding, bytes, length, text, badByteOffset))
            return status;
        count = text.size();
        out = AllocateUnits(count + spare);
        if (!out)
            return memFullErr;
        std::memcpy(out.get(), text.data(), count * sizeof(UniChar));
    }
    *units = count;
    *capacity = count + spare;
    *block = out.release();
    return noErr;
}

// Tells how many leading bytes can be decoded now when the input may stop in the middle of a
// character. It steps back from the end to the nearest lead byte and compares the length that byte
// announces with the bytes present. For 41 E2 82 it finds E2 at back 2, needing 3, and answers 1;
// for E2 82 AC nothing is lacking and it answers 3.
size_t TECWholeUTF8Length(const void* bytes, size_t length) {
    const auto* p = static_cast<const UInt8*>(bytes);
    // A sequence is at most four bytes: only the last three can start one
    // that runs past the end.
    for (size_t back = 1; back <= std::min<size_t>(3, length); ++back) {
        const UInt8 b = p[length - back];
        // An ASCII byte ends any sequence, so nothing after it can be waiting for more bytes.
        if (b < 0x80)
            return length;
        if (b >= 0xC0) {
            const size_t need = b >= 0xF0 ? 4 : b >= 0xE0 ? 3 : 2;
            return need > back ? length - back : length;
        }
    }
    // No lead byte in reach: the input is empty, ends in a complete four-byte sequence or is
    // malformed. The full length leaves malformed bytes for the decoder to report.
    return length;
}

// out must have room for length units, the most that many bytes can make. size_t(-1) reports
// failure.
size_t TECDecodeUTF8Into(const void* bytes, size_t length, UniChar* out) {
    if (!bytes && length)
        return static_cast<size_t>(-1);
    return cfenc::DecodeUTF8StrictInto(std::string_view(static_cast<const char*>(bytes), length), out);
}

OSStatus TECConvertUnicodeToBytes(TextEncoding encoding, const UniChar* text, size_t length, std::string& out,
                                  size_t* badCharacterIndex) {
    out.clear();
    if (!text && length)
        return paramErr;
    CFStringEncoding known = StringEncodingFor(encoding);
    if (known == kCFStringEncodingInvalidId)
        return kTextUnsupportedEncodingErr;
    bool bigEndian = false;
    if (IsUTF16(known, &bigEndian)) {
        EncodeUTF16Units(text, length, bigEndian, out);
        return noErr;
    }
    std::u16string_view units(text, length);
    if (known == kCFStringEncodingUTF8) {
        // The encoder called below returns only a string and no failure, so lone surrogates have
        // to be found before it runs.
        size_t lone = FirstLoneSurrogate(text, length);
        if (lone < length) {
            if (badCharacterIndex)
                *badCharacterIndex = lone;
            return kTECUnmappableElementErr;
        }
        out = cfenc::EncodeUTF8Lossy(units);
        return noErr;
    }
    if (cfenc::EncodeAll(known, units, 0, false, out))
        return noErr;
    out.clear();
    // The encoding that failed is run again only to find where it stopped, and only when the
    // caller wants the index.
    if (badCharacterIndex)
        *badCharacterIndex = FirstUnmappableCharacter(known, text, length);
    return kTECUnmappableElementErr;
}

bool TECConvertsCharacterByCharacter(TextEncoding encoding) {
    const CFStringEncoding known = StringEncodingFor(encoding);
    return known != kCFStringEncodingInvalidId && cfenc::EncodesCharacterByCharacter(known);
}

// Gives the verdict of TECConvertUnicodeToBytes without handing back any bytes.
OSStatus TECCheckUnicodeToBytes(TextEncoding encoding, const UniChar* text, size_t length, size_t* badCharacterIndex) {
    if (!text && length)
        return paramErr;
    CFStringEncoding known = StringEncodingFor(encoding);
    if (known == kCFStringEncodingInvalidId)
        return kTextUnsupportedEncodingErr;
    bool bigEndian = false;
    // UTF-16 output takes any unit, lone surrogates included, so there is nothing to look for.
    if (IsUTF16(known, &bigEndian))
        return noErr;
    size_t first = known == kCFStringEncodingUTF8 ? FirstLoneSurrogate(text, length)
                                                  : FirstUnmappableCharacter(known, text, length);
    // Both searches answer the length when they find nothing to refuse.
    if (first >= length)
        return noErr;
    if (badCharacterIndex)
        *badCharacterIndex = first;
    return kTECUnmappableElementErr;
}
