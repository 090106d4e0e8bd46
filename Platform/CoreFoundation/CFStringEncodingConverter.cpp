/*
 * Converts between UTF-16 text and bytes in the encodings of one static table, and answers
 * questions about them. A row's Kind picks the route: Unicode forms, ASCII, Latin 1, Mac Roman and
 * escaped ASCII are coded by hand, the rest go through an ICU converter. Decoding fills a string
 * and reports failure with false. Encoding writes through a sink that can also merely count, so
 * EncodeAll measures before it writes, and its result tells how many units were taken. The shared
 * state consists of statics built on first use: the reverse Mac Roman table, the record of known
 * converters and the encodings list.
 */
#include "CoreFoundation/CFStringEncodingConverter.h"
#include "CoreFoundation/CFStringInternal.h"

#include <unicode/ucnv.h>
#include <unicode/unorm2.h>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include <algorithm>
#include <array>
#include <bit>
#include <cctype>
#include <cstring>
#include <memory>
#include <mutex>
#include <unordered_map>
#include <vector>

namespace cfenc {

namespace {

// ---------------------------------------------------------------------------
// The encoding table.

enum class Kind { UTF8, UTF16, UTF16BE, UTF16LE, UTF32, UTF32BE, UTF32LE, ASCII, Latin1, MacRoman, NonLossyASCII, ICU };

// One row per encoding. Rows live in static storage, so the strings handed out from them stay
// valid and must not be freed.
struct EncodingEntry {
    CFStringEncoding encoding;
    Kind kind;
    // Set for rows of kind ICU and null for the others, so check the kind before using it.
    const char* icuName;
    // May be null, as it is for non-lossy ASCII, which then cannot be looked up by name.
    const char* iana;
    const char* name;
    UInt8 maxBytesPerUnit;
};

// The order shows outside: lookups take the first row that fits, and the list of available
// encodings follows the rows.
constexpr EncodingEntry kEncodings[] = {
    {kCFStringEncodingMacRoman, Kind::MacRoman, nullptr, "macintosh", "Western (Mac OS Roman)", 1},
    {kCFStringEncodingUTF8, Kind::UTF8, nullptr, "utf-8", "Unicode (UTF-8)", 3},
    {kCFStringEncodingUTF16, Kind::UTF16, nullptr, "utf-16", "Unicode (UTF-16)", 2},
    {kCFStringEncodingUTF16BE, Kind::UTF16BE, nullptr, "utf-16be", "Unicode (UTF-16BE)", 2},
    {kCFStringEncodingUTF16LE, Kind::UTF16LE, nullptr, "utf-16le", "Unicode (UTF-16LE)", 2},
    {kCFStringEncodingUTF32, Kind::UTF32, nullptr, "utf-32", "Unicode (UTF-32)", 4},
    {kCFStringEncodingUTF32BE, Kind::UTF32BE, nullptr, "utf-32be", "Unicode (UTF-32BE)", 4},
    {kCFStringEncodingUTF32LE, Kind::UTF32LE, nullptr, "utf-32le", "Unicode (UTF-32LE)", 4},
    {kCFStringEncodingASCII, Kind::ASCII, nullptr, "us-ascii", "Western (ASCII)", 1},
    {kCFStringEncodingISOLatin1, Kind::Latin1, nullptr, "iso-8859-1", "Western (ISO Latin 1)", 1},
    {kCFStringEncodingNonLossyASCII, Kind::NonLossyASCII, nullptr, nullptr, "Non-lossy ASCII", 6},

    {kCFStringEncodingWindowsLatin1, Kind::ICU, "windows-1252", "windows-1252", "Western (Windows Latin 1)", 1},
    {kCFStringEncodingWindowsLatin2, Kind::ICU, "windows-1250", "windows-1250", "Central European (Windows Latin 2)", 1},
    {kCFStringEncodingWindowsCyrillic, Kind::ICU, "windows-1251", "windows-1251", "Cyrillic (Windows)", 1},
    {kCFStringEncodingWindowsGreek, Kind::ICU, "windows-1253", "windows-1253", "Greek (Windows)", 1},
    {kCFStringEncodingWindowsLatin5, Kind::ICU, "windows-1254", "windows-1254", "Turkish (Windows Latin 5)", 1},
    {kCFStringEncodingWindowsHebrew, Kind::ICU, "windows-1255", "windows-1255", "Hebrew (Windows)", 1},
    {kCFStringEncodingWindowsArabic, Kind::ICU, "windows-1256", "windows-1256", "Arabic (Windows)", 1},
    {kCFStringEncodingWindowsBalticRim, Kind::ICU, "windows-1257", "windows-1257", "Baltic (Windows)", 1},
    {kCFStringEncodingWindowsVietnamese, Kind::ICU, "windows-1258", "windows-1258", "Vietnamese (Windows)", 1},

    {kCFStringEncodingMacGreek, Kind::ICU, "x-mac-greek", "x-mac-greek", "Greek (Mac OS)", 1},
    {kCFStringEncodingMacCyrillic, Kind::ICU, "x-mac-cyrillic", "x-mac-cyrillic", "Cyrillic (Mac OS)", 1},
    {kCFStringEncodingMacCentralEurRoman, Kind::ICU, "x-mac-centraleurroman", "x-mac-ce",
     "Central European (Mac OS)", 1},
    {kCFStringEncodingMacTurkish, Kind::ICU, "x-mac-turkish", "x-mac-turkish", "Turkish (Mac OS)", 1},

    {kCFStringEncodingISOLatin2, Kind::ICU, "ISO-8859-2", "iso-8859-2", "Central European (ISO Latin 2)", 1},
    {kCFStringEncodingISOLatin3, Kind::ICU, "ISO-8859-3", "iso-8859-3", "Western (ISO Latin 3)", 1},
    {kCFStringEncodingISOLatin4, Kind::ICU, "ISO-8859-4", "iso-8859-4", "Central European (ISO Latin 4)", 1},
    {kCFStringEncodingISOLatinCyrillic, Kind::ICU, "ISO-8859-5", "iso-8859-5", "Cyrillic (ISO 8859-5)", 1},
    {kCFStringEncodingISOLatinArabic, Kind::ICU, "ISO-8859-6", "iso-8859-6", "Arabic (ISO 8859-6)", 1},
    {kCFStringEncodingISOLatinGreek, Kind::ICU, "ISO-8859-7", "iso-8859-7", "Greek (ISO 8859-7)", 1},
    {kCFStringEncodingISOLatinHebrew, Kind::ICU, "ISO-8859-8", "iso-8859-8", "Hebrew (ISO 8859-8)", 1},
    {kCFStringEncodingISOLatin5, Kind::ICU, "ISO-8859-9", "iso-8859-9", "Turkish (ISO Latin 5)", 1},
    {kCFStringEncodingISOLatin6, Kind::ICU, "ISO-8859-10", "iso-8859-10", "Nordic (ISO Latin 6)", 1},
    {kCFStringEncodingISOLatinThai, Kind::ICU, "ISO-8859-11", "iso-8859-11", "Thai (ISO 8859-11)", 1},
    {kCFStringEncodingISOLatin7, Kind::ICU, "ISO-8859-13", "iso-8859-13", "Baltic (ISO Latin 7)", 1},
    {kCFStringEncodingISOLatin8, Kind::ICU, "ISO-8859-14", "iso-8859-14", "Celtic (ISO Latin 8)", 1},
    {kCFStringEncodingISOLatin9, Kind::ICU, "ISO-8859-15", "iso-8859-15", "Western (ISO Latin 9)", 1},

    {kCFStringEncodingDOSLatinUS, Kind::ICU, "IBM437", "cp437", "Latin-US (DOS)", 1},
    {kCFStringEncodingDOSGreek, Kind::ICU, "IBM737", "cp737", "Greek (DOS)", 1},
    {kCFStringEncodingDOSBalticRim, Kind::ICU, "IBM775", "cp775", "Baltic (DOS)", 1},
    {kCFStringEncodingDOSLatin1, Kind::ICU, "IBM850", "cp850", "Western (DOS Latin 1)", 1},
    {kCFStringEncodingDOSLatin2, Kind::ICU, "IBM852", "cp852", "Central European (DOS Latin 2)", 1},
    {kCFStringEncodingDOSCyrillic, Kind::ICU, "IBM855", "cp855", "Cyrillic (DOS)", 1},
    {kCFStringEncodingDOSTurkish, Kind::ICU, "IBM857", "cp857", "Turkish (DOS)", 1},
    {kCFStringEncodingDOSRussian, Kind::ICU, "IBM866", "cp866", "Russian (DOS)", 1},
    {kCFStringEncodingDOSThai, Kind::ICU, "windows-874", "windows-874", "Thai (Windows, DOS)", 1},
    {kCFStringEncodingDOSJapanese, Kind::ICU, "windows-31j", "cp932", "Japanese (Windows, DOS)", 2},
    {kCFStringEncodingDOSChineseSimplif, Kind::ICU, "windows-936", "gbk", "Simplified Chinese (Windows, DOS)", 2},
    {kCFStringEncodingDOSKorean, Kind::ICU, "windows-949", "cp949", "Korean (Windows, DOS)", 2},
    {kCFStringEncodingDOSChineseTrad, Kind::ICU, "windows-950", "cp950", "Traditional Chinese (Windows, DOS)", 2},

    {kCFStringEncodingGB_18030_2000, Kind::ICU, "GB18030", "gb18030", "Chinese (GB 18030)", 4},
    {kCFStringEncodingISO_2022_JP, Kind::ICU, "ISO-2022-JP", "iso-2022-jp", "Japanese (ISO 2022-JP)", 8},
    {kCFStringEncodingISO_2022_KR, Kind::ICU, "ISO-2022-KR", "iso-2022-kr", "Korean (ISO 2022-KR)", 8},
    {kCFStringEncodingEUC_JP, Kind::ICU, "EUC-JP", "euc-jp", "Japanese (EUC)", 3},
    {kCFStringEncodingEUC_CN, Kind::ICU, "EUC-CN", "gb2312", "Simplified Chinese (GB 2312)", 2},
    {kCFStringEncodingEUC_KR, Kind::ICU, "EUC-KR", "euc-kr", "Korean (EUC)", 2},
    {kCFStringEncodingShiftJIS, Kind::ICU, "Shift_JIS", "shift_jis", "Japanese (Shift JIS)", 2},
    {kCFStringEncodingKOI8_R, Kind::ICU, "KOI8-R", "koi8-r", "Cyrillic (KOI8-R)", 1},
    {kCFStringEncodingBig5, Kind::ICU, "Big5", "big5", "Traditional Chinese (Big 5)", 2},
    {kCFStringEncodingHZ_GB_2312, Kind::ICU, "HZ-GB-2312", "hz-gb-2312", "Simplified Chinese (HZ GB 2312)", 4},
    {kCFStringEncodingBig5_HKSCS_1999, Kind::ICU, "Big5-HKSCS", "big5-hkscs", "Traditional Chinese (Big 5 HKSCS)",
     2},
    {kCFStringEncodingKOI8_U, Kind::ICU, "KOI8-U", "koi8-u", "Ukrainian (KOI8-U)", 1},
    {kCFStringEncodingUTF7, Kind::ICU, "UTF-7", "utf-7", "Unicode (UTF-7)", 8},
};

// A linear scan. Null means an unknown encoding, which each caller checks before touching the row.
const EncodingEntry* Lookup(CFStringEncoding encoding) {
    for (const auto& entry : kEncodings)
        if (entry.encoding == encoding)
            return &entry;
    return nullptr;
}

// ---------------------------------------------------------------------------
// ICU converters.

struct ConverterCloser {
    void operator()(UConverter* converter) const { ucnv_close(converter); }
};
using ConverterPtr = std::unique_ptr<UConverter, ConverterCloser>;

ConverterPtr OpenConverter(const char* name) {
    UErrorCode status = U_ZERO_ERROR;
    UConverter* converter = ucnv_open(name, &status);
    if (U_FAILURE(status))
        return nullptr;
    // Ownership is taken before the settings are applied, so a converter whose setup fails is
    // closed on return.
    ConverterPtr owned(converter);
    // By default ICU would put in substitute characters and carry on. The stop callbacks turn
    // malformed or unmappable input into an error instead, which the callers need in order to
    // return false or apply their own loss byte.
    ucnv_setToUCallBack(converter, UCNV_TO_U_CALLBACK_STOP, nullptr, nullptr, nullptr, &status);
    ucnv_setFromUCallBack(converter, UCNV_FROM_U_CALLBACK_STOP, nullptr, nullptr, nullptr, &status);
    // Fallback mappings are one-way approximations. With them off, a character that has no exact
    // counterpart counts as not convertible.
    ucnv_setFallback(converter, false);
    return U_SUCCESS(status) ? std::move(owned) : nullptr;
}

// Whether ICU's alias table names the converter. Opening one to see that it
// is there would read its table: the encodings list asks about every encoding
// at launch, and the eastern tables hold megabytes. A table missing from a
// trimmed data build shows as a failed conversion.
bool ICUConverterKnown(const char* name) {
    UErrorCode status = U_ZERO_ERROR;
    return ucnv_countAliases(name, &status) > 0 && U_SUCCESS(status);
}

// Remembers the answer per name for the life of the process. The mutex covers both the lookup and
// the first query, so concurrent callers cannot see the placeholder false before it is filled in.
bool ICUConverterExists(const char* name) {
    static std::mutex m;
    static std::unordered_map<std::string, bool> known;
    std::lock_guard lock(m);
    auto [it, inserted] = known.try_emplace(name, false);
    if (inserted)
        it->second = ICUConverterKnown(name);
    return it->second;
}

// Runs an ICU conversion into `out` from its start, doubling `out` while ICU
// runs out of room (the step carries on from where it stopped); false when
// the conversion fails.
template <class Unit, class Step> bool ConvertGrowing(std::basic_string<Unit>& out, Step step) {
    // The string must not be empty on entry, as doubling a size of zero would never make room.
    // Both callers start with at least 16 units.
    size_t written = 0;
    for (;;) {
        // Worked out afresh in each round, because resize may have moved the storage.
        Unit* target = out.data() + written;
        // ICU does nothing when it is given a failure status, so the overflow of the last round
        // must not carry over.
        UErrorCode status = U_ZERO_ERROR;
        step(&target, out.data() + out.size(), &status);
        written = static_cast<size_t>(target - out.data());
        if (status == U_BUFFER_OVERFLOW_ERROR) {
            out.resize(out.size() * 2);
            continue;
        }
        if (U_FAILURE(status))
            return false;
        break;
    }
    // Cuts off the unused part of the buffer. On failure the string keeps its full size and its
    // contents mean nothing.
    out.resize(written);
    return true;
}

bool DecodeICU(const char* name, const UInt8* bytes, size_t length, std::u16string& out) {
    ConverterPtr converter = OpenConverter(name);
    if (!converter)
        return false;
    // Two units per byte is a first guess, not a limit; ConvertGrowing enlarges the buffer when it
    // falls short. The floor of 16 keeps it from being empty for empty input.
    out.assign(std::max<size_t>(16, length * 2), u'\0');
    const char* source = reinterpret_cast<const char*>(bytes);
    const char* sourceEnd = source + length;
    return ConvertGrowing(out, [&](UChar** target, UChar* targetEnd, UErrorCode* status) {
        // source is captured by reference, so a repeated call after an overflow goes on where ICU
        // stopped. The flush argument is true because no more input follows, which makes a
        // sequence cut off at the end an error.
        ucnv_toUnicode(converter.get(), target, targetEnd, &source, sourceEnd, nullptr, true, status);
    });
}

// ---------------------------------------------------------------------------
// Mac OS Roman.

constexpr UniChar kMacRomanHigh[128] = {
    0x00C4, 0x00C5, 0x00C7, 0x00C9, 0x00D1, 0x00D6, 0x00DC, 0x00E1, 0x00E0, 0x00E2, 0x00E4, 0x00E3, 0x00E5, 0x00E7,
    0x00E9, 0x00E8, 0x00EA, 0x00EB, 0x00ED, 0x00EC, 0x00EE, 0x00EF, 0x00F1, 0x00F3, 0x00F2, 0x00F4, 0x00F6, 0x00F5,
    0x00FA, 0x00F9, 0x00FB, 0x00FC, 0x2020, 0x00B0, 0x00A2, 0x00A3, 0x00A7, 0x2022, 0x00B6, 0x00DF, 0x00AE, 0x00A9,
    0x2122, 0x00B4, 0x00A8, 0x2260, 0x00C6, 0x00D8, 0x221E, 0x00B1, 0x2264, 0x2265, 0x00A5, 0x00B5, 0x2202, 0x2211,
    0x220F, 0x03C0, 0x222B, 0x00AA, 0x00BA, 0x03A9, 0x00E6, 0x00F8, 0x00BF, 0x00A1, 0x00AC, 0x221A, 0x0192, 0x2248,
    0x2206, 0x00AB, 0x00BB, 0x2026, 0x00A0, 0x00C0, 0x00C3, 0x00D5, 0x0152, 0x0153, 0x2013, 0x2014, 0x201C, 0x201D,
    0x2018, 0x2019, 0x00F7, 0x25CA, 0x00FF, 0x0178, 0x2044, 0x20AC, 0x2039, 0x203A, 0xFB01, 0xFB02, 0x2021, 0x00B7,
    0x201A, 0x201E, 0x2030, 0x00C2, 0x00CA, 0x00C1, 0x00CB, 0x00C8, 0x00CD, 0x00CE, 0x00CF, 0x00CC, 0x00D3, 0x00D4,
    0xF8FF, 0x00D2, 0x00DA, 0x00DB, 0x00D9, 0x0131, 0x02C6, 0x02DC, 0x00AF, 0x02D8, 0x02D9, 0x02DA, 0x00B8, 0x02DD,
    0x02DB, 0x02C7,
};

// Unicode -> Mac OS Roman byte; 0 for characters outside the set (and NUL).
const std::array<UInt8, 0x10000>& MacRomanFromUnicode() {
    // The static local is initialized once even when several threads call at the same time, and
    // the table is only read after that. At 64 KB it is kept on the heap, and one index then
    // replaces a search through the 128 high characters.
    static const auto table = [] {
        auto t = std::make_unique<std::array<UInt8, 0x10000>>();
        t->fill(0);
        // Starts at 1 because 0 stands for no mapping. SingleByteFor deals with NUL before it
        // looks here.
        for (int c = 1; c < 0x80; ++c)
            (*t)[c] = static_cast<UInt8>(c);
        for (int i = 0; i < 128; ++i)
            (*t)[kMacRomanHigh[i]] = static_cast<UInt8>(0x80 + i);
        return t;
    }();
    return *table;
}

// ---------------------------------------------------------------------------
// Single-byte sets we convert ourselves.

// The byte for a character, or -1 when the set has none.
int SingleByteFor(Kind kind, UniChar c) {
    // Both halves of a surrogate pair lie outside these three sets, so a lead unit passed in from
    // a pair yields -1.
    switch (kind) {
    case Kind::ASCII:
        return c < 0x80 ? c : -1;
    case Kind::Latin1:
        return c < 0x100 ? c : -1;
    case Kind::MacRoman:
        // The table holds 0 both for NUL and for characters outside the set, so NUL has to be
        // answered first.
        if (c == 0)
            return 0;
        return MacRomanFromUnicode()[c] ? MacRomanFromUnicode()[c] : -1;
    default:
        return -1;
    }
}

bool IsCombiningDiacritic(UniChar c) { return c >= 0x0300 && c <= 0x036F; }

// A base character followed by combining diacritics, composed to one character
// when Unicode has one (so that decomposed names still convert).
int ComposedSingleByte(Kind kind, std::u16string_view units, size_t i, size_t* consumed) {
    // Takes in the whole run of marks after the base. For e and U+0301, end - i is 2, NFC gives
    // U+00E9, and Latin 1 answers 0xE9 with 2 units consumed.
    size_t end = i + 1;
    while (end < units.size() && IsCombiningDiacritic(units[end]))
        ++end;
    if (end == i + 1)
        return -1;
    UErrorCode status = U_ZERO_ERROR;
    const UNormalizer2* nfc = unorm2_getNFCInstance(&status);
    UChar composed[8];
    int32_t n = unorm2_normalize(nfc, units.data() + i, static_cast<int32_t>(end - i), composed, 8, &status);
    // One byte can stand for the sequence only if it composes to a single unit. If a mark is left
    // over, or the result overflows the small buffer, the answer is -1 and the caller encodes the
    // base on its own.
    if (U_FAILURE(status) || n != 1)
        return -1;
    int byte = SingleByteFor(kind, composed[0]);
    // consumed is written on success alone, so the caller may rely on it only when the byte is not
    // negative.
    if (byte >= 0)
        *consumed = end - i;
    return byte;
}

// ---------------------------------------------------------------------------
// Output helpers.

class ByteSink {
public:
    ByteSink(UInt8* buffer, CFIndex maxLength) : fBuffer(buffer), fMax(maxLength) {}
    // False (nothing written) when the bytes do not fit.
    bool put(const UInt8* bytes, size_t n) {
        // With a null buffer the sink just counts: nothing is copied, and the maximum is ignored.
        // EncodeAll uses this to learn the size before it allocates.
        if (fBuffer) {
            if (fUsed + static_cast<CFIndex>(n) > fMax)
                return false;
            std::memcpy(fBuffer + fUsed, bytes, n);
        }
        fUsed += static_cast<CFIndex>(n);
        return true;
    }
    bool putByte(UInt8 byte) {
        if (fBuffer) {
            if (fUsed >= fMax)
                return false;
            fBuffer[fUsed] = byte;
        }
        ++fUsed;
        return true;
    }
    // In counting mode this is the size the output would need.
    CFIndex used() const { return fUsed; }

private:
    // Borrowed from the caller, who keeps it alive and frees it.
    UInt8* fBuffer;
    CFIndex fMax;
    CFIndex fUsed = 0;
};

bool IsHighSurrogate(UniChar c) { return c >= 0xD800 && c <= 0xDBFF; }
bool IsLowSurrogate(UniChar c) { return c >= 0xDC00 && c <= 0xDFFF; }
bool IsSurrogate(UniChar c) { return c >= 0xD800 && c <= 0xDFFF; }

// The length of the character at i (2 for a surrogate pair), and whether it is
// a lone surrogate.
size_t CharacterLength(std::u16string_view units, size_t i, bool* lone) {
    // Needs i below units.size(). A lone surrogate has length 1, so the loops that add this length
    // move forward through malformed text as well.
    UniChar c = units[i];
    if (IsHighSurrogate(c) && i + 1 < units.size() && IsLowSurrogate(units[i + 1])) {
        *lone = false;
        return 2;
    }
    *lone = IsSurrogate(c);
    return 1;
}

char32_t CodePointAt(std::u16string_view units, size_t i, size_t length) {
    // The two halves carry ten bits each. For D83D DE00 that is 0x10000 + (0x3D << 10) + 0x200 =
    // 0x1F600.
    if (length == 2)
        return 0x10000 + ((static_cast<char32_t>(units[i]) - 0xD800) << 10) + (units[i + 1] - 0xDC00);
    return units[i];
}

// Needs room for four bytes and does not check for surrogates, so callers must sort out lone ones
// first. U+20AC falls in the three-byte branch and becomes E2 82 AC.
size_t PutUTF8(char32_t cp, UInt8* out) {
    if (cp < 0x80) {
        out[0] = static_cast<UInt8>(cp);
        return 1;
    }
    if (cp < 0x800) {
        out[0] = static_cast<UInt8>(0xC0 | (cp >> 6));
        out[1] = static_cast<UInt8>(0x80 | (cp & 0x3F));
        return 2;
    }
    if (cp < 0x10000) {
        out[0] = static_cast<UInt8>(0xE0 | (cp >> 12));
        out[1] = static_cast<UInt8>(0x80 | ((cp >> 6) & 0x3F));
        out[2] = static_cast<UInt8>(0x80 | (cp & 0x3F));
        return 3;
    }
    out[0] = static_cast<UInt8>(0xF0 | (cp >> 18));
    out[1] = static_cast<UInt8>(0x80 | ((cp >> 12) & 0x3F));
    out[2] = static_cast<UInt8>(0x80 | ((cp >> 6) & 0x3F));
    out[3] = static_cast<UInt8>(0x80 | (cp & 0x3F));
    return 4;
}

constexpr bool kHostIsLittleEndian = std::endian::native == std::endian::little;

// U+FEFF is written as FE FF in big-endian order and as FF FE otherwise; the decoders recognize a
// byte order mark by that difference.
void PutUnit16(UniChar u, bool bigEndian, UInt8* out) {
    out[bigEndian ? 0 : 1] = static_cast<UInt8>(u >> 8);
    out[bigEndian ? 1 : 0] = static_cast<UInt8>(u & 0xFF);
}

void PutUnit32(char32_t u, bool bigEndian, UInt8* out) {
    // k counts from the most significant byte: k = 0 shifts by 24 and lands at index 0 in
    // big-endian order, at index 3 in little-endian.
    for (int k = 0; k < 4; ++k) {
        UInt8 byte = static_cast<UInt8>((u >> (8 * (3 - k))) & 0xFF);
        out[bigEndian ? k : 3 - k] = byte;
    }
}

// Encodes one character (units [i, i + length)) into `out`; answers the byte
// count, or 0 when the encoding cannot hold it.
size_t EncodeNativeCharacter(Kind kind, std::u16string_view units, size_t i, size_t length, bool lone,
                             UInt8* out) {
    switch (kind) {
    case Kind::UTF8:
        // UTF-8 has no form for half a pair, so a lone surrogate is reported as not encodable.
        return lone ? 0 : PutUTF8(CodePointAt(units, i, length), out);
    case Kind::UTF16:
    case Kind::UTF16BE:
    case Kind::UTF16LE: {
        bool big = kind == Kind::UTF16BE || (kind == Kind::UTF16 && !kHostIsLittleEndian);
        // UTF-16 copies units as they are, so here a lone surrogate does go through, unlike in
        // UTF-8 and UTF-32.
        for (size_t k = 0; k < length; ++k)
            PutUnit16(units[i + k], big, out + 2 * k);
        return 2 * length;
    }
    case Kind::UTF32:
    case Kind::UTF32BE:
    case Kind::UTF32LE: {
        if (lone)
            return 0;
        bool big = kind == Kind::UTF32BE || (kind == Kind::UTF32 && !kHostIsLittleEndian);
        PutUnit32(CodePointAt(units, i, length), big, out);
        return 4;
    }
    case Kind::NonLossyASCII: {
        UniChar c = units[i];
        // The backslash introduces the escapes, so a literal one has to be doubled for the decoder
        // to tell them apart.
        if (c == '\\') {
            out[0] = out[1] = '\\';
            return 2;
        }
        if (c < 0x80) {
            out[0] = static_cast<UInt8>(c);
            return 1;
        }
        // From U+0080 to U+00FF the escape has three octal digits. U+00E9 splits into 3, 5 and 1
        // and is written as \351.
        if (c < 0x100) {
            out[0] = '\\';
            out[1] = static_cast<UInt8>('0' + (c >> 6));
            out[2] = static_cast<UInt8>('0' + ((c >> 3) & 7));
            out[3] = static_cast<UInt8>('0' + (c & 7));
            return 4;
        }
        static const char kHex[] = "0123456789abcdef";
        out[0] = '\\';
        out[1] = 'u';
        for (int k = 0; k < 4; ++k)
            out[2 + k] = static_cast<UInt8>(kHex[(c >> (12 - 4 * k)) & 0xF]);
        return 6;
    }
    default: {
        int byte = SingleByteFor(kind, units[i]);
        if (byte < 0)
            return 0;
        out[0] = static_cast<UInt8>(byte);
        return 1;
    }
    }
}

bool IsSingleByteKind(Kind kind) { return kind == Kind::ASCII || kind == Kind::Latin1 || kind == Kind::MacRoman; }

// The loss byte is widened to a full code unit of the encoding. A single byte in UTF-16 or UTF-32
// would shift everything after it: '?' becomes 3F 00 in UTF-16LE.
void PutLossByte(Kind kind, UInt8 lossByte, ByteSink& sink, bool* fits) {
    UInt8 bytes[4];
    size_t n = 1;
    if (kind == Kind::UTF16 || kind == Kind::UTF16BE || kind == Kind::UTF16LE) {
        PutUnit16(lossByte, kind == Kind::UTF16BE || (kind == Kind::UTF16 && !kHostIsLittleEndian), bytes);
        n = 2;
    } else if (kind == Kind::UTF32 || kind == Kind::UTF32BE || kind == Kind::UTF32LE) {
        PutUnit32(lossByte, kind == Kind::UTF32BE || (kind == Kind::UTF32 && !kHostIsLittleEndian), bytes);
        n = 4;
    } else {
        bytes[0] = lossByte;
    }
    *fits = sink.put(bytes, n);
}

EncodeResult EncodeNative(Kind kind, std::u16string_view units, UInt8 lossByte, bool external, ByteSink& sink) {
    EncodeResult result;
    // A byte order mark is written for UTF-16 and UTF-32 without a fixed order and for no other
    // kind. It is in the host's order, as are the units after it. If it does not fit, no unit is
    // converted.
    if (external) {
        UInt8 bom[4];
        if (kind == Kind::UTF16) {
            PutUnit16(0xFEFF, !kHostIsLittleEndian, bom);
            if (!sink.put(bom, 2))
                return result;
        } else if (kind == Kind::UTF32) {
            PutUnit32(0xFEFF, !kHostIsLittleEndian, bom);
            if (!sink.put(bom, 4))
                return result;
        }
    }
    size_t i = 0;
    UInt8 bytes[8];
    // ASCII is itself in UTF-8, ASCII, Latin 1 and Mac Roman.
    bool asciiIsIdentity = kind == Kind::UTF8 || IsSingleByteKind(kind);
    while (i < units.size()) {
        // The shortcut steps aside when a combining mark follows in a single-byte set, because the
        // pair may have one byte of its own: e and U+0301 must become 0xE9 in Latin 1, not e and
        // then a failure. UTF-8 can hold marks, so it has no such exception.
        if (asciiIsIdentity && units[i] < 0x80 &&
            (kind == Kind::UTF8 || i + 1 == units.size() || !IsCombiningDiacritic(units[i + 1]))) {
            if (!sink.putByte(static_cast<UInt8>(units[i])))
                break;
            result.unitsConverted = static_cast<CFIndex>(++i);
            continue;
        }
        bool lone = false;
        size_t length = CharacterLength(units, i, &lone);
        size_t n = 0;
        if (IsSingleByteKind(kind) && i + 1 < units.size() && IsCombiningDiacritic(units[i + 1])) {
            size_t consumed = 0;
            int byte = ComposedSingleByte(kind, units, i, &consumed);
            if (byte >= 0) {
                bytes[0] = static_cast<UInt8>(byte);
                n = 1;
                // The base and its marks are used up together. Without this the marks would be
                // visited again and fail on their own.
                length = consumed;
            }
        }
        if (n == 0)
            n = EncodeNativeCharacter(kind, units, i, length, lone, bytes);
        if (n == 0) {
            // A loss byte of 0 means that no loss is allowed, and conversion stops in front of the
            // character. For "a" and U+20AC to ASCII this gives 1 unit and 1 byte; with '?' it
            // gives 2 units and "a?".
            if (lossByte == 0)
                break;
            bool fits = false;
            PutLossByte(kind, lossByte, sink, &fits);
            if (!fits)
                break;
        } else if (!sink.put(bytes, n)) {
            break;
        }
        // Moves on only after the bytes are in the sink. Whatever ended the loop, unitsConverted
        // thus matches the bytes written and does not split a surrogate pair.
        i += length;
        result.unitsConverted = static_cast<CFIndex>(i);
    }
    result.bytesUsed = sink.used();
    return result;
}

// The slower route, used when the whole text does not convert or does not fit. It finds the exact
// character where conversion stops, or puts the loss byte in its place.
EncodeResult EncodeICUCharacterwise(const char* name, std::u16string_view units, UInt8 lossByte, ByteSink& sink) {
    EncodeResult result;
    ConverterPtr converter = OpenConverter(name);
    if (!converter)
        return result;
    size_t i = 0;
    char bytes[64];
    while (i < units.size()) {
        bool lone = false;
        size_t length = CharacterLength(units, i, &lone);
        size_t n = 0;
        bool convertible = !lone;
        if (convertible) {
            char* target = bytes;
            const UChar* source = units.data() + i;
            UErrorCode status = U_ZERO_ERROR;
            // The same converter serves the whole loop and flush is false, so the shift state of
            // sets such as ISO-2022-JP carries over from one character to the next.
            ucnv_fromUnicode(converter.get(), &target, bytes + sizeof bytes, &source, units.data() + i + length,
                             nullptr, false, &status);
            convertible = U_SUCCESS(status);
            n = static_cast<size_t>(target - bytes);
        }
        if (!convertible) {
            ucnv_resetFromUnicode(converter.get());
            if (lossByte == 0)
                break;
            // Sets reached through ICU get the loss byte as a single byte, without widening.
            bytes[0] = static_cast<char>(lossByte);
            n = 1;
        }
        if (!sink.put(reinterpret_cast<const UInt8*>(bytes), n))
            break;
        i += length;
        result.unitsConverted = static_cast<CFIndex>(i);
    }
    // The closing shift sequence of stateful sets, when it still fits.
    char* target = bytes;
    const UChar* source = units.data();
    UErrorCode status = U_ZERO_ERROR;
    // With no input left and flush set, the converter has nothing to give out but its return to
    // the initial state. For sets without shift states that is zero bytes.
    ucnv_fromUnicode(converter.get(), &target, bytes + sizeof bytes, &source, source, nullptr, true, &status);
    if (U_SUCCESS(status))
        sink.put(reinterpret_cast<const UInt8*>(bytes), static_cast<size_t>(target - bytes));
    result.bytesUsed = sink.used();
    return result;
}

// The whole text through ICU in one go; false when some character is not in the set.
bool EncodeICUWhole(const char* name, std::u16string_view units, std::string& out) {
    ConverterPtr converter = OpenConverter(name);
    if (!converter)
        return false;
    // Again a starting size that ConvertGrowing may double. After a failure the contents are of no
    // use, and both callers overwrite or ignore them.
    out.assign(std::max<size_t>(16, units.size() * 2), '\0');
    const UChar* source = units.data();
    const UChar* sourceEnd = source + units.size();
    return ConvertGrowing(out, [&](char** target, char* targetEnd, UErrorCode* status) {
        ucnv_fromUnicode(converter.get(), target, targetEnd, &source, sourceEnd, nullptr, true, status);
    });
}

// ---------------------------------------------------------------------------
// Decoding our own forms.

// Widens the run of ASCII bytes at p into *o, sixteen at a time, up to the
// first byte that is not ASCII (or the last block of fewer than sixteen);
// answers where it stopped and moves *o on as far. A block is written whole
// even when it holds other bytes: the units past the run are written over
// later, and there is room for them, since no byte makes more than one unit.
const UInt8* WidenASCII(const UInt8* p, const UInt8* end, UniChar** o) {
#if defined(__SSE2__)
    UniChar* out = *o;
    const __m128i zero = _mm_setzero_si128();
    while (end - p >= 16) {
        const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
        // Interleaving with zero bytes turns each byte into a 16-bit unit with the byte in its low
        // half, as stored on little-endian x86. The two stores cover 16 units.
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out), _mm_unpacklo_epi8(bytes, zero));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + 8), _mm_unpackhi_epi8(bytes, zero));
        // Gathers the top bit of each byte into a mask. If the sixth byte is the first one outside
        // ASCII, the lowest set bit is 5, so five units are kept and both pointers move on by 5.
        const unsigned high = static_cast<unsigned>(_mm_movemask_epi8(bytes));
        const int run = high ? std::countr_zero(high) : 16;
        out += run;
        p += run;
        if (high)
            break;
    }
    *o = out;
#else
    (void)end;
    (void)o;
#endif
    return p;
}

// Decodes into o (room for in.size() units); the end of what it wrote, or
// null when Strict meets malformed input.
template <bool Strict> UniChar* DecodeUTF8To(std::string_view in, UniChar* o) {
    // There is no bounds check on o. It holds because no step writes more units than the bytes it
    // takes: one for one in ASCII and for a replacement, and two units for a sequence of four
    // bytes.
    const auto* p = reinterpret_cast<const UInt8*>(in.data());
    const auto* end = p + in.size();
    auto isCont = [](UInt8 b) { return (b & 0xC0) == 0x80; };
    while (p < end) {
        // Runs of ASCII, sixteen and then eight bytes at a time.
        p = WidenASCII(p, end, &o);
        while (end - p >= 8) {
            uint64_t word;
            std::memcpy(&word, p, 8);
            // The mask tests the top bit of eight bytes at once, which works in either byte order.
            // One set bit leaves the block to the loop below, which goes byte by byte.
            if (word & 0x8080808080808080ULL)
                break;
            for (int k = 0; k < 8; ++k)
                o[k] = p[k];
            o += 8;
            p += 8;
        }
        while (p < end && *p < 0x80)
            *o++ = *p++;
        if (p == end)
            break;
        UInt8 b = *p;
        // Two-byte sequences (Latin, Greek, Cyrillic ...) the short way.
        if (b >= 0xC2 && b <= 0xDF && end - p >= 2 && isCont(p[1])) {
            *o++ = static_cast<UniChar>(((b & 0x1F) << 6) | (p[1] & 0x3F));
            p += 2;
            continue;
        }
        // Lead byte: the sequence length and the allowed range of the first
        // continuation byte (no overlongs, no surrogates, nothing past U+10FFFF).
        size_t need;
        // The default range fits most lead bytes; E0, ED, F0 and F4 narrow it further down.
        UInt8 lo = 0x80, hi = 0xBF;
        char32_t cp;
        // Complete two-byte sequences were handled above, so one that arrives here has a missing
        // or wrong second byte and will fail in the loop.
        if (b >= 0xC2 && b <= 0xDF) {
            need = 1;
            cp = b & 0x1F;
        } else if (b >= 0xE0 && b <= 0xEF) {
            need = 2;
            cp = b & 0x0F;
            // After E0 a byte below A0 would spell a character that fits in two bytes. After ED a
            // byte above 9F would spell a surrogate, D800 or higher.
            if (b == 0xE0)
                lo = 0xA0;
            else if (b == 0xED)
                hi = 0x9F;
        } else if (b >= 0xF0 && b <= 0xF4) {
            need = 3;
            cp = b & 0x07;
            // After F0 a byte below 90 would give a character under U+10000, and after F4 a byte
            // above 8F would go past U+10FFFF.
            if (b == 0xF0)
                lo = 0x90;
            else if (b == 0xF4)
                hi = 0x8F;
        } else {
            // Here are the bytes that cannot start a sequence: 80 to C1 and F5 to FF. The lossy
            // form replaces them one by one.
            if (Strict)
                return nullptr;
            *o++ = 0xFFFD;
            ++p;
            continue;
        }
        // When the loop stops early, k is the number of bytes accepted so far, lead included. For
        // E2 82 41 it stops at k = 2, so two bytes become one U+FFFD and 41 is then read as A.
        size_t k = 1;
        bool ok = true;
        for (; k <= need; ++k) {
            if (p + k >= end) {
                ok = false;
                break;
            }
            UInt8 c = p[k];
            if (k == 1 ? (c < lo || c > hi) : !isCont(c)) {
                ok = false;
                break;
            }
            // Each continuation byte adds six bits. For E2 82 AC the value grows from 2 to 0x82 to
            // 0x20AC.
            cp = (cp << 6) | (c & 0x3F);
        }
        if (!ok) {
            if (Strict)
                return nullptr;
            *o++ = 0xFFFD;  // one replacement for the maximal valid prefix
            p += k;
            continue;
        }
        p += need + 1;
        if (cp >= 0x10000) {
            // Splits the 20 bits that remain after the subtraction. U+1F600 leaves 0xF600, whose
            // upper ten bits are 0x3D and lower ten 0x200, giving D83D DE00.
            cp -= 0x10000;
            *o++ = static_cast<UniChar>(0xD800 + (cp >> 10));
            *o++ = static_cast<UniChar>(0xDC00 + (cp & 0x3FF));
        } else {
            *o++ = static_cast<UniChar>(cp);
        }
    }
    return o;
}

template <bool Strict> bool DecodeUTF8(std::string_view in, std::u16string& out) {
    // One unit per byte is the upper bound that DecodeUTF8To relies on. The string is cut to the
    // true length afterwards.
    out.resize(in.size());
    UniChar* end = DecodeUTF8To<Strict>(in, out.data());
    // Only the strict form answers null. The string then still has its enlarged size, so callers
    // must not use it after false.
    if (!end)
        return false;
    out.resize(static_cast<size_t>(end - out.data()));
    return true;
}

bool DecodeUTF16(const UInt8* bytes, size_t length, Kind kind, std::u16string& out) {
    // Half a unit at the end makes the whole input invalid. Empty input passes and gives an empty
    // string.
    if (length % 2)
        return false;
    bool big = kind == Kind::UTF16BE || (kind == Kind::UTF16 && !kHostIsLittleEndian);
    // A byte order mark counts only when the encoding leaves the order open; it then overrides the
    // host order and is dropped. In the BE and LE kinds the same bytes stay in the text as U+FEFF.
    if (kind == Kind::UTF16 && length >= 2) {
        if (bytes[0] == 0xFE && bytes[1] == 0xFF) {
            big = true;
            bytes += 2;
            length -= 2;
        } else if (bytes[0] == 0xFF && bytes[1] == 0xFE) {
            big = false;
            bytes += 2;
            length -= 2;
        }
    }
    out.resize(length / 2);
    for (size_t i = 0; i < out.size(); ++i) {
        UInt8 a = bytes[2 * i], b = bytes[2 * i + 1];
        // Units are taken over without pairing them up, so lone surrogates survive, just as the
        // UTF-16 encoder lets them through.
        out[i] = big ? static_cast<UniChar>((a << 8) | b) : static_cast<UniChar>((b << 8) | a);
    }
    return true;
}

bool DecodeUTF32(const UInt8* bytes, size_t length, Kind kind, std::u16string& out) {
    if (length % 4)
        return false;
    bool big = kind == Kind::UTF32BE || (kind == Kind::UTF32 && !kHostIsLittleEndian);
    if (kind == Kind::UTF32 && length >= 4) {
        // The four bytes FF FE 00 00 mean little-endian and 00 00 FE FF big-endian. As with
        // UTF-16, the mark is removed and the explicit kinds skip this test.
        if (bytes[0] == 0 && bytes[1] == 0 && bytes[2] == 0xFE && bytes[3] == 0xFF) {
            big = true;
            bytes += 4;
            length -= 4;
        } else if (bytes[0] == 0xFF && bytes[1] == 0xFE && bytes[2] == 0 && bytes[3] == 0) {
            big = false;
            bytes += 4;
            length -= 4;
        }
    }
    out.clear();
    // One unit per four bytes is the least that is needed; characters beyond U+FFFF take two, and
    // the string grows for them.
    out.reserve(length / 4);
    for (size_t i = 0; i < length; i += 4) {
        // The casts come before the shifts because a byte would otherwise be promoted to int, and
        // 0x80 or more shifted by 24 does not fit there.
        char32_t cp = big ? (char32_t(bytes[i]) << 24) | (char32_t(bytes[i + 1]) << 16) |
                                (char32_t(bytes[i + 2]) << 8) | bytes[i + 3]
                          : (char32_t(bytes[i + 3]) << 24) | (char32_t(bytes[i + 2]) << 16) |
                                (char32_t(bytes[i + 1]) << 8) | bytes[i];
        // Stricter than UTF-16 decoding: surrogate values and anything past U+10FFFF fail the
        // whole input.
        if (cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF))
            return false;
        if (cp >= 0x10000) {
            cp -= 0x10000;
            out.push_back(static_cast<UniChar>(0xD800 + (cp >> 10)));
            out.push_back(static_cast<UniChar>(0xDC00 + (cp & 0x3FF)));
        } else {
            out.push_back(static_cast<UniChar>(cp));
        }
    }
    return true;
}

bool DecodeNonLossyASCII(const UInt8* bytes, size_t length, std::u16string& out) {
    out.clear();
    out.reserve(length);
    for (size_t i = 0; i < length; ++i) {
        UInt8 b = bytes[i];
        if (b >= 0x80)
            return false;
        // A backslash as the last byte has nothing to escape and is kept. This check also makes
        // the read of the next byte valid.
        if (b != '\\' || i + 1 >= length) {
            out.push_back(b);
            continue;
        }
        UInt8 next = bytes[i + 1];
        if (next == '\\') {
            out.push_back('\\');
            ++i;
        } else if ((next == 'u' || next == 'U') && i + 5 < length) {
            int value = 0;
            bool ok = true;
            for (size_t k = 0; k < 4 && ok; ++k) {
                int h = cfstr::HexDigitValue(bytes[i + 2 + k]);
                ok = h >= 0;
                // A bad digit adds -1 here, which does no harm: ok is already false and the value
                // is thrown away.
                value = value * 16 + h;
            }
            if (!ok) {
                out.push_back(b);
                continue;
            }
            out.push_back(static_cast<UniChar>(value));
            // Five here and one from the loop skip the six bytes of the escape.
            i += 5;
        } else if (next >= '0' && next <= '3' && i + 3 < length && bytes[i + 2] >= '0' && bytes[i + 2] <= '7' &&
                   bytes[i + 3] >= '0' && bytes[i + 3] <= '7') {
            // \351 gives 3 * 64 + 5 * 8 + 1 = 233, which is U+00E9. Requiring the first digit to
            // be 3 or less keeps the value within 0xFF.
            out.push_back(static_cast<UniChar>(((next - '0') << 6) | ((bytes[i + 2] - '0') << 3) | (bytes[i + 3] - '0')));
            i += 3;
        } else {
            out.push_back(b);
        }
    }
    return true;
}

}  // namespace

// ---------------------------------------------------------------------------
// Public (to the stand-in) entry points.

std::u16string DecodeUTF8Lossy(std::string_view in) {
    std::u16string out;
    // The result can be ignored, since the lossy form replaces malformed bytes and has no way to
    // fail.
    DecodeUTF8<false>(in, out);
    return out;
}

bool DecodeUTF8Strict(std::string_view in, std::u16string& out) { return DecodeUTF8<true>(in, out); }

// For callers with their own storage: out must have room for in.size() units, even if fewer are
// written. Failure is the largest size_t value, because 0 is a proper answer for empty input.
size_t DecodeUTF8StrictInto(std::string_view in, UniChar* out) {
    UniChar* end = DecodeUTF8To<true>(in, out);
    return end ? static_cast<size_t>(end - out) : static_cast<size_t>(-1);
}

std::string EncodeUTF8Lossy(std::u16string_view in) {
    // Three bytes per unit is the worst case. A pair takes 4 bytes out of the 6 set aside for its
    // two units, and U+FFFD in place of a lone surrogate takes 3. PutUTF8 can therefore write
    // without checks.
    std::string out(in.size() * 3, '\0');
    auto* o = reinterpret_cast<UInt8*>(out.data());
    size_t i = 0;
    while (i < in.size()) {
        UniChar c = in[i];
        if (c < 0x80) {
            *o++ = static_cast<UInt8>(c);
            ++i;
            continue;
        }
        bool lone = false;
        size_t length = CharacterLength(in, i, &lone);
        o += PutUTF8(lone ? 0xFFFD : CodePointAt(in, i, length), o);
        i += length;
    }
    out.resize(static_cast<size_t>(o - reinterpret_cast<UInt8*>(out.data())));
    return out;
}

// Kinds converted by hand are there in any case; for the others the ICU alias table decides.
bool IsAvailable(CFStringEncoding encoding) {
    const EncodingEntry* entry = Lookup(encoding);
    if (!entry)
        return false;
    return entry->kind != Kind::ICU || ICUConverterExists(entry->icuName);
}

// Multiplied by the number of units this bounds the converted text; a byte order mark comes on top
// of it. Zero marks an unknown encoding.
CFIndex MaxBytesPerUnit(CFStringEncoding encoding) {
    const EncodingEntry* entry = Lookup(encoding);
    return entry ? entry->maxBytesPerUnit : 0;
}

bool Decode(CFStringEncoding encoding, const UInt8* bytes, size_t length, bool isExternalRepresentation,
            std::u16string& out) {
    const EncodingEntry* entry = Lookup(encoding);
    if (!entry)
        return false;
    switch (entry->kind) {
    case Kind::UTF8: {
        std::string_view in(reinterpret_cast<const char*>(bytes), length);
        // In UTF-8 the mark is dropped only from an external representation; elsewhere it stays in
        // the text as U+FEFF. UTF-16 and UTF-32 take theirs off without looking at this flag.
        if (isExternalRepresentation && in.size() >= 3 && in.substr(0, 3) == "\xEF\xBB\xBF")
            in.remove_prefix(3);
        return DecodeUTF8Strict(in, out);
    }
    case Kind::UTF16:
    case Kind::UTF16BE:
    case Kind::UTF16LE:
        return DecodeUTF16(bytes, length, entry->kind, out);
    case Kind::UTF32:
    case Kind::UTF32BE:
    case Kind::UTF32LE:
        return DecodeUTF32(bytes, length, entry->kind, out);
    case Kind::ASCII:
        // A high byte ends this with false after some units have been filled in, so out must not
        // be read then.
        out.resize(length);
        for (size_t i = 0; i < length; ++i) {
            if (bytes[i] >= 0x80)
                return false;
            out[i] = bytes[i];
        }
        return true;
    case Kind::Latin1:
        // Latin 1 bytes equal the first 256 code points, so widening them is the whole conversion
        // and it cannot fail.
        out.assign(bytes, bytes + length);
        return true;
    case Kind::MacRoman:
        out.resize(length);
        // Mac Roman assigns a character to each of its 256 bytes, so this cannot fail either. The
        // high half is read from the table at byte - 0x80.
        for (size_t i = 0; i < length; ++i)
            out[i] = bytes[i] < 0x80 ? bytes[i] : kMacRomanHigh[bytes[i] - 0x80];
        return true;
    case Kind::NonLossyASCII:
        return DecodeNonLossyASCII(bytes, length, out);
    case Kind::ICU:
        return DecodeICU(entry->icuName, bytes, length, out);
    }
    return false;
}

EncodeResult Encode(CFStringEncoding encoding, std::u16string_view units, UInt8 lossByte,
                    bool isExternalRepresentation, UInt8* buffer, CFIndex maxLength) {
    const EncodingEntry* entry = Lookup(encoding);
    ByteSink sink(buffer, maxLength);
    if (!entry)
        return {};
    if (entry->kind != Kind::ICU)
        return EncodeNative(entry->kind, units, lossByte, isExternalRepresentation, sink);
    // Whole-text conversion first; character by character only when some
    // character does not convert or the result does not fit.
    std::string whole;
    // The whole result is built in a string first, so nothing has reached the sink when this
    // attempt is given up and the slower route starts at the beginning.
    if (EncodeICUWhole(entry->icuName, units, whole) &&
        (!buffer || static_cast<CFIndex>(whole.size()) <= maxLength)) {
        // Cannot be refused: the size was checked just above, or the sink is only counting.
        sink.put(reinterpret_cast<const UInt8*>(whole.data()), whole.size());
        return {static_cast<CFIndex>(units.size()), sink.used()};
    }
    return EncodeICUCharacterwise(entry->icuName, units, lossByte, sink);
}

// Gives the text in one string. It is true only when all units were taken; otherwise out holds the
// part up to the first character that could not be encoded.
bool EncodeAll(CFStringEncoding encoding, std::u16string_view units, UInt8 lossByte, bool isExternalRepresentation,
               std::string& out) {
    const EncodingEntry* entry = Lookup(encoding);
    if (!entry)
        return false;
    if (entry->kind == Kind::UTF8 && !isExternalRepresentation) {
        // Fast path: lone surrogates are the only thing UTF-8 cannot hold.
        bool clean = true;
        for (size_t i = 0; i < units.size() && clean; ++i) {
            bool lone = false;
            // Together with the loop's own step this moves over a whole pair, so its trail is not
            // mistaken for a lone surrogate.
            i += CharacterLength(units, i, &lone) - 1;
            clean = !lone;
        }
        if (clean) {
            // With no lone surrogate in the text, the lossy encoder has nothing to replace and its
            // output is exact.
            out = EncodeUTF8Lossy(units);
            return true;
        }
    }
    if (entry->kind == Kind::ICU && EncodeICUWhole(entry->icuName, units, out))
        return true;
    // The first pass counts and the second writes. Both must get the same arguments, or the size
    // would not fit what is written. A loss byte, where given, is applied in both.
    EncodeResult size = Encode(encoding, units, lossByte, isExternalRepresentation, nullptr, 0);
    out.assign(static_cast<size_t>(size.bytesUsed), '\0');
    EncodeResult written = Encode(encoding, units, lossByte, isExternalRepresentation,
                                  reinterpret_cast<UInt8*>(out.data()), size.bytesUsed);
    out.resize(static_cast<size_t>(written.bytesUsed));
    return written.unitsConverted == static_cast<CFIndex>(units.size());
}

bool EncodesCharacterByCharacter(CFStringEncoding encoding) {
    const EncodingEntry* entry = Lookup(encoding);
    if (!entry)
        return false;
    // UTF-16 and UTF-32 without a fixed order fall to the default and answer false; they are the
    // kinds that EncodeNative may begin with a byte order mark.
    switch (entry->kind) {
    case Kind::UTF8:
    case Kind::UTF16BE:
    case Kind::UTF16LE:
    case Kind::UTF32BE:
    case Kind::UTF32LE:
    case Kind::ASCII:
    case Kind::Latin1:
    case Kind::MacRoman:
        return true;
    case Kind::ICU:
        break;
    default:
        return false;
    }
    // The answer for ICU kinds depends on the converter type, so one is opened on each call and
    // its table loaded, which the availability check avoids.
    ConverterPtr converter = OpenConverter(entry->icuName);
    if (!converter)
        return false;
    // These types carry no shift state between characters. Stateful ones such as ISO-2022, HZ and
    // UTF-7 report other types and answer false, since their bytes depend on what came before.
    switch (ucnv_getType(converter.get())) {
    case UCNV_SBCS:
    case UCNV_DBCS:
    case UCNV_MBCS:
    case UCNV_LATIN_1:
    case UCNV_US_ASCII:
        return true;
    default:
        return false;
    }
}

const char* NameOfEncoding(CFStringEncoding encoding) {
    const EncodingEntry* entry = Lookup(encoding);
    return entry ? entry->name : nullptr;
}

// Null has two meanings: an unknown encoding, or a known one without a registered name.
const char* IANANameOfEncoding(CFStringEncoding encoding) {
    const EncodingEntry* entry = Lookup(encoding);
    return entry ? entry->iana : nullptr;
}

CFStringEncoding EncodingForIANAName(std::string_view name) {
    auto equalIgnoringCase = [](std::string_view a, std::string_view b) {
        // The lengths are compared first because std::equal reads as many characters from b as a
        // has. The casts are needed since tolower is undefined for negative values, which a plain
        // char can hold.
        return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
                   return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
               });
    };
    // Names from the table win over the aliases below. Apart from case they must match exactly:
    // "utf8" is found as an alias, while " utf-8" with a space is not found at all.
    for (const auto& entry : kEncodings)
        if (entry.iana && equalIgnoringCase(entry.iana, name))
            return entry.encoding;
    // A few common aliases.
    struct Alias {
        const char* name;
        CFStringEncoding encoding;
    };
    static constexpr Alias kAliases[] = {
        {"utf8", kCFStringEncodingUTF8},         {"ascii", kCFStringEncodingASCII},
        {"latin1", kCFStringEncodingISOLatin1},  {"iso_8859-1", kCFStringEncodingISOLatin1},
        {"mac", kCFStringEncodingMacRoman},      {"x-mac-roman", kCFStringEncodingMacRoman},
        {"cp1252", kCFStringEncodingWindowsLatin1}, {"sjis", kCFStringEncodingShiftJIS},
        {"unicode", kCFStringEncodingUTF16},
    };
    for (const auto& alias : kAliases)
        if (equalIgnoringCase(alias.name, name))
            return alias.encoding;
    // Tells an unknown name apart from Mac Roman, UTF-8 and the other real answers; callers should
    // test for it before using the value.
    return kCFStringEncodingInvalidId;
}

const CFStringEncoding* ListOfAvailableEncodings() {
    static const std::vector<CFStringEncoding> list = [] {
        std::vector<CFStringEncoding> l;
        for (const auto& entry : kEncodings)
            if (IsAvailable(entry.encoding))
                l.push_back(entry.encoding);
        // The list has no separate count, so readers run up to this closing value. It must stay
        // last.
        l.push_back(kCFStringEncodingInvalidId);
        return l;
    }();
    // The vector is built once and not changed afterwards, so the pointer stays valid and belongs
    // to this function, not to the caller.
    return list.data();
}

}  // namespace cfenc
