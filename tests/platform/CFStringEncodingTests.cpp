/*
 * Checks conversion between bytes and strings in both directions. Most tests go through two
 * helpers: one decodes bytes into a new string, or null when they are malformed, and the other
 * encodes a string after a first call has measured the space. A table runs both directions for a
 * list of encodings; the remaining tests cover byte order marks, malformed input, characters the
 * target set lacks, short buffers, encoding identifiers and buffer ownership. Counts of converted
 * text are in UTF-16 units, not bytes.
 */
#include "CoreFoundation/CFString.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

using Bytes = std::vector<UInt8>;

// Takes over a reference the caller has created. Null is accepted, since decoding can give none
// and a failed ASSERT then still unwinds through the destructor. Copying is deleted to keep one
// release per reference.
struct Released {
    CFStringRef string;
    explicit Released(CFStringRef s) : string(s) {}
    ~Released() {
        if (string)
            CFRelease(string);
    }
    Released(const Released&) = delete;
    Released& operator=(const Released&) = delete;
};

// The caller owns the result and must release it unless it is null. With external set, a leading
// byte order mark is taken as a mark and not as text.
CFStringRef Make(const Bytes& bytes, CFStringEncoding encoding, bool external = false) {
    return CFStringCreateWithBytes(kCFAllocatorDefault, bytes.data(), static_cast<CFIndex>(bytes.size()), encoding,
                                   external);
}

// Encodes the whole string in two passes. A lossByte of 0 makes the conversion stop at the first
// character the encoding lacks, so converted, counted in UTF-16 units, shows how far it got.
Bytes Encode(CFStringRef string, CFStringEncoding encoding, UInt8 lossByte = 0, bool external = false,
             CFIndex* converted = nullptr) {
    CFIndex needed = 0;
    CFRange all = CFRangeMake(0, CFStringGetLength(string));
    // With no buffer and no capacity the call writes nothing and only reports the bytes needed.
    CFStringGetBytes(string, all, encoding, lossByte, external, nullptr, 0, &needed);
    Bytes out(static_cast<size_t>(needed));
    CFIndex used = 0;
    CFIndex n = CFStringGetBytes(string, all, encoding, lossByte, external, out.data(), needed, &used);
    out.resize(static_cast<size_t>(used));
    if (converted)
        *converted = n;
    return out;
}

// ---------------------------------------------------------------------------

struct RoundTrip {
    // Becomes part of the test name, so it must be unique in the table and hold only letters,
    // digits or underscores.
    const char* name;
    CFStringEncoding encoding;
    std::u16string text;
    Bytes bytes;
};

class EncodingRoundTrip : public ::testing::TestWithParam<RoundTrip> {};

TEST_P(EncodingRoundTrip, DecodesAndEncodesTheSameBytes) {
    const RoundTrip& c = GetParam();
    ASSERT_TRUE(CFStringIsEncodingAvailable(c.encoding));
    Released decoded(Make(c.bytes, c.encoding));
    ASSERT_NE(decoded.string, nullptr);
    EXPECT_EQ(CFStringGetU16(decoded.string), c.text);
    // Encoding starts from a string built from the expected text, not from the decoded one, so two
    // errors that cancel out cannot pass.
    Released source(CFStringCreateWithCharacters(nullptr, reinterpret_cast<const UniChar*>(c.text.data()),
                                                 static_cast<CFIndex>(c.text.size())));
    CFIndex converted = 0;
    EXPECT_EQ(Encode(source.string, c.encoding, 0, false, &converted), c.bytes);
    EXPECT_EQ(converted, static_cast<CFIndex>(c.text.size()));
}

INSTANTIATE_TEST_SUITE_P(
    Table, EncodingRoundTrip,
    ::testing::Values(
        RoundTrip{"UTF8", kCFStringEncodingUTF8, u"h\u00e9\u20ac\U0001F600", {'h', 0xC3, 0xA9, 0xE2, 0x82, 0xAC, 0xF0, 0x9F, 0x98, 0x80}},
        RoundTrip{"ASCII", kCFStringEncodingASCII, u"plain", {'p', 'l', 'a', 'i', 'n'}},
        RoundTrip{"MacRoman", kCFStringEncodingMacRoman, u"\u00c4\u00e9\u2020\u20ac\uf8ff\u02c7",
                  {0x80, 0x8E, 0xA0, 0xDB, 0xF0, 0xFF}},
        RoundTrip{"Latin1", kCFStringEncodingISOLatin1, u"\u00e9\u00ff", {0xE9, 0xFF}},
        RoundTrip{"WindowsLatin1", kCFStringEncodingWindowsLatin1, u"\u20ac\u2019\u00e9", {0x80, 0x92, 0xE9}},
        RoundTrip{"UTF16BE", kCFStringEncodingUTF16BE, u"A\u00e9", {0x00, 'A', 0x00, 0xE9}},
        RoundTrip{"UTF16LE", kCFStringEncodingUTF16LE, u"A\u00e9", {'A', 0x00, 0xE9, 0x00}},
        RoundTrip{"UTF32BE", kCFStringEncodingUTF32BE, u"A\U0001F600", {0, 0, 0, 'A', 0, 0x01, 0xF6, 0x00}},
        RoundTrip{"UTF32LE", kCFStringEncodingUTF32LE, u"A", {'A', 0, 0, 0}},
        RoundTrip{"ShiftJIS", kCFStringEncodingShiftJIS, u"\u65e5\u672c", {0x93, 0xFA, 0x96, 0x7B}},
        RoundTrip{"NonLossyASCII", kCFStringEncodingNonLossyASCII, u"a\\\u00e9\u20ac",
                  {'a', '\\', '\\', '\\', '3', '5', '1', '\\', 'u', '2', '0', 'a', 'c'}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(CFStringEncoding, MacRomanRoundTripsEveryByte) {
    // The counter is an int because a UInt8 would wrap from 255 to 0 and the loop would not end.
    for (int b = 0; b < 256; ++b) {
        UInt8 byte = static_cast<UInt8>(b);
        Released ours(CFStringCreateWithBytes(nullptr, &byte, 1, kCFStringEncodingMacRoman, false));
        ASSERT_EQ(CFStringGetLength(ours.string), 1);
        Bytes back = Encode(ours.string, kCFStringEncodingMacRoman);
        ASSERT_EQ(back, Bytes{byte}) << "byte " << b;
    }
}

TEST(CFStringEncoding, UTF16HonoursAByteOrderMarkAndDropsIt) {
    Released big(Make({0xFE, 0xFF, 0x00, 'A', 0x00, 'B'}, kCFStringEncodingUTF16));
    EXPECT_EQ(CFStringGetU16(big.string), u"AB");
    Released little(Make({0xFF, 0xFE, 'A', 0x00, 'B', 0x00}, kCFStringEncodingUTF16));
    EXPECT_EQ(CFStringGetU16(little.string), u"AB");
    // Without a mark: the host's order (little-endian here).
    Released host(Make({'A', 0x00}, kCFStringEncodingUTF16));
    EXPECT_EQ(CFStringGetU16(host.string), u"A");
    // The explicit forms keep a mark as a character.
    Released explicitBE(Make({0xFE, 0xFF, 0x00, 'A'}, kCFStringEncodingUTF16BE));
    EXPECT_EQ(CFStringGetU16(explicitBE.string), u"\ufeffA");
    // The generic UTF-32 form likewise reads the order from the mark, big-endian here, and drops
    // it.
    Released utf32(Make({0x00, 0x00, 0xFE, 0xFF, 0, 0, 0, 'Z'}, kCFStringEncodingUTF32));
    EXPECT_EQ(CFStringGetU16(utf32.string), u"Z");
}

TEST(CFStringEncoding, ExternalRepresentationLeadsWithAByteOrderMark) {
    CFStringRef text = CFSTR("A");
    // Only the form without a fixed order gets a mark, FF FE for the little-endian host; UTF-16BE
    // already names its order and UTF-8 has none to state.
    EXPECT_EQ(Encode(text, kCFStringEncodingUTF16, 0, true), (Bytes{0xFF, 0xFE, 'A', 0x00}));
    EXPECT_EQ(Encode(text, kCFStringEncodingUTF16BE, 0, true), (Bytes{0x00, 'A'}));
    EXPECT_EQ(Encode(text, kCFStringEncodingUTF8, 0, true), (Bytes{'A'}));
    Released back(Make({0xFF, 0xFE, 'A', 0x00}, kCFStringEncodingUTF16, true));
    EXPECT_EQ(CFStringGetU16(back.string), u"A");
    Released utf8(Make({0xEF, 0xBB, 0xBF, 'x'}, kCFStringEncodingUTF8, true));
    EXPECT_EQ(CFStringGetU16(utf8.string), u"x");
}

TEST(CFStringEncoding, MalformedInputGivesNoString) {
    struct Case {
        Bytes bytes;
        CFStringEncoding encoding;
    };
    // The values behind the rows: C0 AF would decode to 0x2F, which fits in one byte; ED A0 80 is
    // U+D800, half of a surrogate pair; F4 90 80 80 and the UTF-32 row are both 0x110000, one past
    // the last code point. The Shift JIS row starts with a valid pair, so a good beginning must
    // not yield a partial string.
    const Case cases[] = {
        {{0xC3}, kCFStringEncodingUTF8},                    // truncated
        {{0xC0, 0xAF}, kCFStringEncodingUTF8},              // overlong
        {{0xED, 0xA0, 0x80}, kCFStringEncodingUTF8},        // surrogate
        {{0xF4, 0x90, 0x80, 0x80}, kCFStringEncodingUTF8},  // past U+10FFFF
        {{0x80}, kCFStringEncodingASCII},
        {{'A', 0x00, 'B'}, kCFStringEncodingUTF16LE},  // odd length
        {{0x00, 0x11, 0x00, 0x00}, kCFStringEncodingUTF32BE},  // past U+10FFFF
        {{0x82, 0xA0, 0xFF}, kCFStringEncodingShiftJIS},
    };
    for (const Case& c : cases) {
        CFStringRef string = Make(c.bytes, c.encoding);
        EXPECT_EQ(string, nullptr) << "encoding " << c.encoding << " first byte " << int(c.bytes[0]);
        if (string)
            CFRelease(string);
    }
    EXPECT_EQ(CFStringCreateWithCString(nullptr, "\xff", kCFStringEncodingUTF8), nullptr);
}

TEST(CFStringEncoding, GetBytesStopsAtTheFirstUnconvertibleCharacterOrUsesTheLossByte) {
    Released text(CFStringCreateWithUTF8("ab\u4e2dcd"));  // a CJK character Mac Roman lacks
    CFIndex converted = 0;
    EXPECT_EQ(Encode(text.string, kCFStringEncodingMacRoman, 0, false, &converted), (Bytes{'a', 'b'}));
    EXPECT_EQ(converted, 2);
    // The loss byte stands in for the missing character, which still counts as converted, so all
    // five units are consumed.
    EXPECT_EQ(Encode(text.string, kCFStringEncodingMacRoman, '?', false, &converted),
              (Bytes{'a', 'b', '?', 'c', 'd'}));
    EXPECT_EQ(converted, 5);
    // Through the converter library as well.
    EXPECT_EQ(Encode(text.string, kCFStringEncodingWindowsLatin1, 0, false, &converted), (Bytes{'a', 'b'}));
    EXPECT_EQ(converted, 2);
    EXPECT_EQ(Encode(text.string, kCFStringEncodingWindowsLatin1, '?'), (Bytes{'a', 'b', '?', 'c', 'd'}));
}

TEST(CFStringEncoding, GetBytesWritesOnlyWholeCharactersThatFit) {
    Released text(CFStringCreateWithUTF8("a\u00e9\U0001F600"));  // 1 + 2 + 4 bytes in UTF-8
    UInt8 buffer[8] = {};
    CFIndex used = 0;
    CFRange all = CFRangeMake(0, CFStringGetLength(text.string));
    EXPECT_EQ(CFStringGetBytes(text.string, all, kCFStringEncodingUTF8, 0, false, buffer, 2, &used), 1);
    EXPECT_EQ(used, 1);
    EXPECT_EQ(CFStringGetBytes(text.string, all, kCFStringEncodingUTF8, 0, false, buffer, 6, &used), 2);
    EXPECT_EQ(used, 3);
    EXPECT_EQ(CFStringGetBytes(text.string, all, kCFStringEncodingUTF8, 0, false, buffer, 7, &used), 4);
    EXPECT_EQ(used, 7);
    // A range inside the string.
    EXPECT_EQ(CFStringGetBytes(text.string, CFRangeMake(1, 1), kCFStringEncodingMacRoman, 0, false, buffer, 8, &used),
              1);
    EXPECT_EQ(buffer[0], 0x8E);
}

// Mac Roman has no combining accent, so e and U+0301 must be joined and come out as the single
// byte 0x8E, the same as the precomposed letter.
TEST(CFStringEncoding, DecomposedLettersStillConvertToSingleByteSets) {
    Released decomposed(CFStringCreateWithUTF8("e\u0301t\u00e9"));
    EXPECT_EQ(Encode(decomposed.string, kCFStringEncodingMacRoman), (Bytes{0x8E, 't', 0x8E}));
}

TEST(CFStringEncoding, CStringsFitWithTheirTerminatorOrFail) {
    char buffer[4];
    // Three letters and the terminator fill the four bytes exactly; a fourth letter would need
    // five.
    EXPECT_TRUE(CFStringGetCString(CFSTR("abc"), buffer, sizeof buffer, kCFStringEncodingUTF8));
    EXPECT_STREQ(buffer, "abc");
    EXPECT_FALSE(CFStringGetCString(CFSTR("abcd"), buffer, sizeof buffer, kCFStringEncodingUTF8));
    EXPECT_FALSE(CFStringGetCString(CFSTR("\u4e2d"), buffer, sizeof buffer, kCFStringEncodingMacRoman));
    Released made(CFStringCreateWithCString(nullptr, "\x8e\x74\x83", kCFStringEncodingMacRoman));
    EXPECT_EQ(CFStringGetUTF8(made.string), "\u00e9t\u00c9");
}

TEST(CFStringEncoding, MaximumSizesAndSystemEncoding) {
    // The maximum is per UTF-16 unit. Three bytes suffice for UTF-8 because a unit on its own
    // needs at most 3, and a surrogate pair needs 4 for its two units.
    EXPECT_EQ(CFStringGetMaximumSizeForEncoding(10, kCFStringEncodingUTF8), 30);
    EXPECT_EQ(CFStringGetMaximumSizeForEncoding(10, kCFStringEncodingUTF16), 20);
    EXPECT_EQ(CFStringGetMaximumSizeForEncoding(10, kCFStringEncodingMacRoman), 10);
    EXPECT_EQ(CFStringGetMaximumSizeForEncoding(10, kCFStringEncodingUTF32), 40);
    EXPECT_EQ(CFStringGetSystemEncoding(), kCFStringEncodingUTF8);
    EXPECT_FALSE(CFStringIsEncodingAvailable(kCFStringEncodingInvalidId));
    EXPECT_FALSE(CFStringIsEncodingAvailable(kCFStringEncodingMacJapanese));  // no converter for it here
    char path[16];
    EXPECT_TRUE(CFStringGetFileSystemRepresentation(CFSTR("/tmp/\u00e9"), path, sizeof path));
    EXPECT_STREQ(path, "/tmp/\xc3\xa9");
    EXPECT_GE(CFStringGetMaximumSizeOfFileSystemRepresentation(CFSTR("/tmp/\u00e9")), 8);
}

TEST(CFStringEncoding, NSStringEncodingsMapBothWays) {
    struct Pair {
        NSStringEncoding ns;
        CFStringEncoding cf;
    };
    // Both directions are checked, so a row must name the identifier each side really returns:
    // NSShiftJISStringEncoding goes with kCFStringEncodingDOSJapanese, not
    // kCFStringEncodingShiftJIS.
    const Pair pairs[] = {
        {NSUTF8StringEncoding, kCFStringEncodingUTF8},
        {NSMacOSRomanStringEncoding, kCFStringEncodingMacRoman},
        {NSISOLatin1StringEncoding, kCFStringEncodingISOLatin1},
        {NSWindowsCP1252StringEncoding, kCFStringEncodingWindowsLatin1},
        {NSUnicodeStringEncoding, kCFStringEncodingUnicode},
        {NSUTF16BigEndianStringEncoding, kCFStringEncodingUTF16BE},
        {NSUTF32LittleEndianStringEncoding, kCFStringEncodingUTF32LE},
        {NSShiftJISStringEncoding, kCFStringEncodingDOSJapanese},
        {NSASCIIStringEncoding, kCFStringEncodingASCII},
    };
    for (const Pair& p : pairs) {
        EXPECT_EQ(CFStringConvertEncodingToNSStringEncoding(p.cf), p.ns);
        EXPECT_EQ(CFStringConvertNSStringEncodingToEncoding(p.ns), p.cf);
    }
    // An encoding can also travel as an NSStringEncoding with the high bit set over its CF value;
    // converting back strips that bit.
    EXPECT_EQ(CFStringConvertNSStringEncodingToEncoding(0x80000000UL | kCFStringEncodingKOI8_R),
              kCFStringEncodingKOI8_R);
    EXPECT_EQ(CFStringGetUTF8(CFStringConvertEncodingToIANACharSetName(kCFStringEncodingMacRoman)), "macintosh");
    EXPECT_EQ(CFStringConvertIANACharSetNameToEncoding(CFSTR("UTF-8")), kCFStringEncodingUTF8);
    EXPECT_EQ(CFStringConvertIANACharSetNameToEncoding(CFSTR("no-such-set")), kCFStringEncodingInvalidId);
}

TEST(CFStringEncoding, StatefulSetsCloseTheirShift) {
    Released text(CFStringCreateWithUTF8("a\u65e5b"));
    Bytes bytes = Encode(text.string, kCFStringEncodingISO_2022_JP);
    Released back(Make(bytes, kCFStringEncodingISO_2022_JP));
    ASSERT_NE(back.string, nullptr);
    EXPECT_EQ(CFStringGetUTF8(back.string), "a\u65e5b");
    // ISO-2022-JP switches to a two-byte set by an escape sequence and must switch back before the
    // b; otherwise b would be read as half of a Japanese character.
    EXPECT_EQ(bytes.back(), 'b');
}

TEST(CFStringEncoding, NoCopyBytesAreHandedOverWithAMallocDeallocator) {
    auto* bytes = static_cast<UInt8*>(std::malloc(3));
    std::memcpy(bytes, "xyz", 3);
    // The string takes over the malloc block, which is freed through the given allocator, so the
    // test must not free it itself.
    Released string(CFStringCreateWithBytesNoCopy(nullptr, bytes, 3, kCFStringEncodingASCII, false,
                                                  kCFAllocatorMalloc));
    EXPECT_EQ(CFStringGetUTF8(string.string), "xyz");  // decoded before the buffer went
    UInt8 kept[] = {'k'};
    // The null allocator frees nothing, as a stack array requires. The array is declared first, so
    // it outlives the string.
    Released borrowed(CFStringCreateWithBytesNoCopy(nullptr, kept, 1, kCFStringEncodingASCII, false,
                                                    kCFAllocatorNull));
    EXPECT_EQ(CFStringGetUTF8(borrowed.string), "k");
}

}  // namespace
