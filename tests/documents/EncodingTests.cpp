/*
 * Checks the two halves of encoding support: the numbers, names and lists by which encodings are
 * chosen, and the converter that turns bytes into UTF-16 and back. The name tests go from name to
 * number and from number to name, and see which encodings are kept from the user's list. The
 * converter tests feed it broken or unmappable input and compare the error and the position it
 * reports. The list of encodings is shared, so the test that builds it also disposes of it.
 */
#include "CoreFoundation/CFArray.h"
#include "CoreFoundation/CFNumber.h"
#include "CoreServices/TextEncodingConverter.h"
#include "DocumentsTestSupport.h"
#include "documents/TextEncodings.h"

#include <gtest/gtest.h>

using doctest::U16;

namespace {

std::string Str(CFStringRef s) { return s ? CFStringGetUTF8(s) : std::string("(null)"); }

TEST(TextEncodingNames, PseudoEncodingsInOrderWithTheirNames) {
    CFArrayRef list = GetUnicodePseudoEncodings();
    ASSERT_EQ(CFArrayGetCount(list), 6);
    const UInt32 expected[] = {'08nb', 'utf8', 'ut16', '16nb', '61tu', '61nb'};
    const char* names[] = {"Unicode (UTF-8)",
                           "Unicode (UTF-8, with BOM)",
                           "Unicode (UTF-16)",
                           "Unicode (UTF-16, no BOM)",
                           "Unicode (UTF-16 Little-Endian)",
                           "Unicode (UTF-16 Little-Endian, no BOM)"};
    for (CFIndex i = 0; i < 6; ++i) {
        SInt32 value = 0;
        CFNumberGetValue(static_cast<CFNumberRef>(CFArrayGetValueAtIndex(list, i)), kCFNumberSInt32Type, &value);
        // The list holds the numbers as signed values, hence the cast before they are compared.
        EXPECT_EQ(static_cast<UInt32>(value), expected[i]);
        EXPECT_EQ(Str(GetPseudoEncodingDisplayName(expected[i])), names[i]);
    }
    // Zero is Mac OS Roman, a real encoding, so it has no name among the pseudo encodings.
    EXPECT_EQ(GetPseudoEncodingDisplayName(0), nullptr);
    EXPECT_EQ(GetUnicodePseudoEncodings(), list);  // made once
}

TEST(TextEncodingNames, IANANamesBothWaysKeepThePlatformNumbers) {
    // Several spellings lead to one number, whatever their case. The name utf-8 gives the platform
    // number 0x08000100, while the UTF-16 names give pseudo encodings. An unknown name gives
    // 0xFFFF.
    struct Case {
        const char* name;
        TextEncoding encoding;
    } cases[] = {
        {"macintosh", 0},         {"iso-8859-1", 0x0201},   {"ISO_8859-1", 0x0201},  {"latin1", 0x0201},
        {"windows-1252", 0x0500}, {"shift_jis", 0x0A01},    {"Shift_JIS", 0x0A01},   {"euc-jp", 0x0920},
        {"utf-8", 0x08000100},    {"UTF8", 0x08000100},     {"iso-8859-2", 0x0202},  {"koi8-r", 0x0A02},
        {"utf-16", 'ut16'},       {"utf-16le", '61nb'},     {"utf-16be", '16nb'},    {"no-such-set", 0xFFFF},
    };
    for (const auto& c : cases) {
        CFStringRef name = CFStringCreateWithUTF8(c.name);
        EXPECT_EQ(TextEncodingFromIANACharsetName(name, 0), c.encoding) << c.name;
        CFRelease(name);
    }
    for (TextEncoding encoding : {TextEncoding(0), TextEncoding(0x0500), TextEncoding(0x0A01)}) {
        CFStringRef name = CopyTextEncodingCharsetName(encoding, 0);
        // The way back is checked by number, since one encoding can have more than one name.
        EXPECT_EQ(TextEncodingFromIANACharsetName(name, 0), encoding) << Str(name);
        CFRelease(name);
    }
    CFStringRef none = CopyTextEncodingCharsetName(0x7777, 0);
    EXPECT_EQ(Str(none), "");
    CFRelease(none);
}

TEST(TextEncodingNames, FromNameTriesDisplayNamesThenCharsets) {
    TextEncoding found = 1;
    EXPECT_TRUE(TextEncodingFromName(CFSTR("Western (Mac OS Roman)"), &found));
    EXPECT_EQ(found, 0u);
    // As a display name, the little-endian form is the one with a BOM, '61tu'. The charset name
    // utf-16le gives '61nb' in the test above, the form without one.
    EXPECT_TRUE(TextEncodingFromName(CFSTR("Unicode (UTF-16 Little-Endian)"), &found));
    EXPECT_EQ(found, UInt32('61tu'));
    EXPECT_TRUE(TextEncodingFromName(CFSTR("windows-1251"), &found));
    EXPECT_EQ(found, 0x0502u);
    EXPECT_FALSE(TextEncodingFromName(CFSTR("Martian"), &found));
    EXPECT_EQ(found, 0xFFFFu);

    CFStringRef name = nullptr;
    ASSERT_TRUE(CopyEncodingName(0x0201, &name));
    EXPECT_EQ(Str(name), "Western (ISO Latin 1)");
    CFRelease(name);
    EXPECT_FALSE(CopyEncodingName(0x7777, &name));
}

TEST(TextEncodingNames, ExcludedEncodings) {
    // The flag lets in UTF-8 and UTF-16 but neither UTF-7 nor the UTF-32 forms. A number that
    // names no encoding, 0x7777, counts as excluded.
    struct Case {
        TextEncoding encoding;
        bool allowSomeUnicode;
        bool excluded;
    } cases[] = {
        {0x08000100, false, true},  {0x08000100, true, false}, {0x04000100, true, true},  // UTF-7
        {0x0c000100, true, true},   {0x18000100, true, true},  {0x1c000100, true, true},  // UTF-32 forms
        {0x10000100, true, false},  {4, false, true},          {5, false, true},          {1049, false, true},
        {0, false, false},          {0x0500, false, false},    {0x7777, false, true},     {2080, false, false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(IsEncodingExcluded(c.encoding, c.allowSomeUnicode), c.excluded) << std::hex << c.encoding;
}

TEST(TextEncodingNames, EnabledListPutsThePseudoEncodingsFirstAndSortsTheRest) {
    const TextEncodingsList* list = GetEnabledTextEncodingsList();
    ASSERT_GT(list->GetCount(), 20);
    for (SInt32 i = 0; i < 6; ++i)
        EXPECT_TRUE(list->GetItemAt(i).isPseudoEncoding);
    // The pseudo encodings fill 0 to 5, so 7 is the first index at which the entry before is an
    // ordinary one too. Equal names next to each other would pass.
    for (SInt32 i = 7; i < list->GetCount(); ++i) {
        TextEncodingListEntry a = list->GetItemAt(i - 1), b = list->GetItemAt(i);
        EXPECT_FALSE(a.isPseudoEncoding || b.isPseudoEncoding);
        EXPECT_NE(CFStringCompare(a.displayName, b.displayName, kCFCompareCaseInsensitive), kCFCompareGreaterThan);
        EXPECT_FALSE(IsEncodingExcluded(static_cast<TextEncoding>(b.encoding), false));
        EXPECT_TRUE(b.isEnabled);  // no preference: all enabled
    }
    // From here on the pointer in list must not be used; the next call builds a new list.
    DisposeTextEncodingsList();
    EXPECT_NE(GetEnabledTextEncodingsList(), nullptr);
    DisposeTextEncodingsList();
}

TEST(TextEncodingConverter, StrictConversionsSayWhereTheyStop) {
    std::u16string text;
    size_t offset = 0;
    // The accented letter takes bytes 3 and 4. The bad sequence begins with 0xC3 at 11, and that
    // is the offset reported, not the 0x28 at 12 that breaks it.
    const std::string invalid = "ok \xC3\xA9 then \xC3\x28 rest";
    EXPECT_EQ(TECConvertBytesToUnicode(0x08000100, invalid.data(), invalid.size(), text, &offset),
              kTextMalformedInputErr);
    EXPECT_EQ(offset, 11u);
    EXPECT_TRUE(text.empty());

    const std::string shiftJIS = "\x82\xA0\x82";  // a character cut short
    EXPECT_EQ(TECConvertBytesToUnicode(0x0A01, shiftJIS.data(), shiftJIS.size(), text, &offset),
              kTextMalformedInputErr);
    // The first two bytes are a whole character, so the one cut short begins at 2.
    EXPECT_EQ(offset, 2u);

    std::string bytes;
    size_t index = 99;
    // Positions count UTF-16 units, in which the accented letter is one, so the euro sign stands
    // at 5. ISO Latin 1 lacks that sign; Windows Latin 1 has it at 0x80.
    std::u16string euro = U16("caf\xC3\xA9 \xE2\x82\xAC");
    EXPECT_EQ(TECConvertUnicodeToBytes(0x0201, euro.data(), euro.size(), bytes, &index), kTECUnmappableElementErr);
    EXPECT_EQ(index, 5u);
    EXPECT_EQ(TECCheckUnicodeToBytes(0x0201, euro.data(), euro.size(), &index), kTECUnmappableElementErr);
    EXPECT_EQ(TECCheckUnicodeToBytes(0x0500, euro.data(), euro.size(), &index), noErr);
    EXPECT_EQ(TECConvertUnicodeToBytes(0x0500, euro.data(), euro.size(), bytes, &index), noErr);
    EXPECT_EQ(bytes, "caf\xE9 \x80");

    // UTF-16 carries even a lone surrogate; UTF-8 cannot.
    const std::u16string lone = {u'a', char16_t(0xD800), u'b'};
    EXPECT_EQ(TECConvertUnicodeToBytes(0x10000100, lone.data(), lone.size(), bytes, &index), noErr);
    // The length 6 is given because the bytes contain zeros, and the string would otherwise end at
    // the first one.
    EXPECT_EQ(bytes, std::string("\x00" "a" "\xD8\x00" "\x00" "b", 6));
    EXPECT_EQ(TECConvertUnicodeToBytes(0x08000100, lone.data(), lone.size(), bytes, &index), kTECUnmappableElementErr);
    EXPECT_EQ(index, 1u);
    EXPECT_EQ(TECConvertBytesToUnicode(0x7777, "x", 1, text, &offset), kTextUnsupportedEncodingErr);
}

// A chunk ends where no sequence runs past it: an unfinished sequence at the
// end is left for the next chunk; whole ones, ASCII and stray bytes are not.
// Decoding the whole of the ASCII fast path's blocks and what follows them
// is the same as decoding unit by unit.
TEST(TextEncodingConverter, ChunksOfUTF8EndOnWholeSequences) {
    // The number is how many bytes can be decoded now. In the case ending in E2 82, those two
    // begin a sequence of three, so just the one byte before them counts.
    const std::pair<std::string, size_t> cases[] = {
        {"", 0},
        {"abc", 3},
        {"ab\xC3", 2},
        {"ab\xC3\xA9", 4},
        {"a\xE2\x82", 1},
        {"a\xE2\x82\xAC", 4},
        {"\xF0\x9F\x98", 0},
        {"\xF0\x9F\x98\x80", 4},
        {"a\x80\x80\x80", 4},  // stray continuations: the decoder refuses them
    };
    for (const auto& [bytes, whole] : cases)
        EXPECT_EQ(TECWholeUTF8Length(bytes.data(), bytes.size()), whole) << bytes;

    // The runs lie just below, at and above 32 and at greater lengths, so the first non-ASCII byte
    // falls at different places in or after a block.
    for (size_t asciiRun : {0, 31, 32, 33, 64, 100}) {
        const std::string bytes = std::string(asciiRun, 'q') + "\xC3\xA9" + std::string(40, 'z') + "\xF0\x9F\x98\x80!";
        std::u16string expected = std::u16string(asciiRun, u'q') + u"\u00E9" + std::u16string(40, u'z') + u"\U0001F600!";
        // One unit for each byte is room enough: a sequence of four bytes gives two units, and a
        // shorter one gives one.
        std::u16string out(bytes.size(), u'\0');
        ASSERT_EQ(TECDecodeUTF8Into(bytes.data(), bytes.size(), out.data()), expected.size());
        EXPECT_EQ(out.substr(0, expected.size()), expected);
        const std::string bad = std::string(asciiRun, 'q') + "\xC3\x28";
        // An error comes back as the largest size_t, which no real count of units can reach here.
        EXPECT_EQ(TECDecodeUTF8Into(bad.data(), bad.size(), out.data()), static_cast<size_t>(-1));
    }
}

}  // namespace
