// The hex dump listing: row layout, offsets, groups and shown characters.

#include "transforms/HexDump.h"

#include "foundation/ObjectRef.h"

#include <gtest/gtest.h>

namespace {

std::u16string Dump(const std::string& bytes, HexDumpOptions options) {
    std::u16string out;
    EXPECT_EQ(FormatHexDumpCore(bytes, options, nullptr, nullptr, &out), noErr);
    return out;
}

// Sets just the row layout; the remaining options keep their defaults.
HexDumpOptions Rows(UInt16 perRow, bool blank = false, UInt16 interval = 0) {
    HexDumpOptions options;
    options.bytesPerRow = perRow;
    options.blankLines = blank;
    options.blankLineInterval = interval;
    return options;
}

// A missing byte takes three spaces, as a printed one does: 3 of 16 bytes leave 13 * 3 = 39. No
// bytes give no rows at all.
TEST(HexDump, TheLastPartialRowIsPaddedSoTheCharactersLineUp) {
    EXPECT_EQ(Dump("AB\n", Rows(16)), u"0000: 41 42 0A " + std::u16string(39, u' ') + u"\tAB\u00AC\n");
    EXPECT_EQ(Dump("0123456789", Rows(4)),
              u"0000: 30 31 32 33 \t0123\n0004: 34 35 36 37 \t4567\n0008: 38 39       \t89\n");
    EXPECT_EQ(Dump("", Rows(16)), u"");
}

// The number of bytes decides, not the last offset: with 65536 bytes the last row starts at FFF0,
// which would fit four digits, yet the offsets have eight.
TEST(HexDump, OffsetsGrowToEightDigitsFrom65536Bytes) {
    const std::u16string small = Dump(std::string(65535, 'x'), Rows(16));
    const std::u16string large = Dump(std::string(65536, 'x'), Rows(16));
    EXPECT_EQ(small.substr(0, 6), u"0000: ");
    EXPECT_EQ(large.substr(0, 10), u"00000000: ");
    EXPECT_NE(large.find(u"\n0000FFF0: "), std::u16string::npos);
}

TEST(HexDump, BlankLinesSeparateGroupsOfRows) {
    // 40 bytes make five rows of 8. An empty line follows the second and the fourth row, at
    // indexes 2 and 5, which gives seven lines; the last row starts at byte 32, hence 0020.
    const std::u16string out = Dump(std::string(40, 'a'), Rows(8, true, 2));
    std::vector<std::u16string> lines;
    size_t start = 0;
    for (size_t feed; (feed = out.find(u'\n', start)) != std::u16string::npos; start = feed + 1)
        lines.push_back(out.substr(start, feed - start));
    ASSERT_EQ(lines.size(), 7u);
    EXPECT_TRUE(lines[2].empty());
    EXPECT_TRUE(lines[5].empty());
    EXPECT_EQ(lines[6].substr(0, 4), u"0020");
}

TEST(HexDump, ShownCharactersForControlAnd8BitBytes) {
    const std::string bytes = "\t\r\x0C\x01\x7F\xC3\xA9";
    // The cut at 27 skips the offset (6 characters) and seven bytes of three characters each,
    // leaving the tab and the shown characters. The two bytes C3 A9 appear as two characters, as
    // they are not decoded as UTF-8.
    EXPECT_EQ(Dump(bytes, Rows(7)).substr(27), u"\t\u0394\u00AC\u00B6\u00BF\u007F\u00C3\u00A9\n");
    HexDumpOptions dots = Rows(7);
    dots.dotForControlCharacters = true;
    dots.dotFor8bitCharacters = true;
    // The byte 7F is shown unchanged even with both dot options on, so it counts neither as a
    // control character nor as an 8-bit one.
    EXPECT_EQ(Dump(bytes, dots).substr(27), u"\t....\u007F..\n");
}

TEST(HexDump, ValuesNoDialogMakesAndACancelAreRefused) {
    std::u16string out;
    EXPECT_EQ(FormatHexDumpCore("abc", Rows(0), nullptr, nullptr, &out), paramErr);
    // An interval of 0 is refused only together with blank lines; the other tests use it with
    // blank lines off.
    EXPECT_EQ(FormatHexDumpCore("abc", Rows(4, true, 0), nullptr, nullptr, &out), paramErr);
    std::atomic<bool> cancel{true};
    EXPECT_EQ(FormatHexDumpCore("abc", Rows(4), &cancel, nullptr, &out), userCanceledErr);
    OSErr err = noErr;
    // Null data is refused with a null listing and paramErr.
    EXPECT_EQ(FormatHexDump(nullptr, Rows(4), &err), nullptr);
    EXPECT_EQ(err, paramErr);
}

// Goes through the CFData and CFString entry point instead of the core. Five of eight bytes leave
// 3 * 3 = 9 spaces of padding after the last byte's own space.
TEST(HexDump, FormatHexDumpRunsTheWorkerAndAnswersTheListing) {
    const std::string bytes = "hello";
    const ObjectRef<CFDataRef> data =
        Adopt(CFDataCreate(nullptr, reinterpret_cast<const UInt8*>(bytes.data()), CFIndex(bytes.size())));
    OSErr err = noErr;
    const ObjectRef<CFStringRef> listing = Adopt(FormatHexDump(data.Get(), Rows(8), &err));
    ASSERT_TRUE(listing);
    EXPECT_EQ(CFStringGetU16(listing.Get()), u"0000: 68 65 6C 6C 6F          \thello\n");
}

TEST(HexDump, FrontDocumentTextInUTF16LittleEndianAndAnEncodingThatCannotHoldIt) {
    const ObjectRef<CFStringRef> text = Adopt(CFStringCreateWithU16(u"A\n\u00E9"));
    OSErr err = noErr;
    const ObjectRef<CFDataRef> little = Adopt(CreateHexDumpBytes(text.Get(), '61nb', &err));
    ASSERT_TRUE(little);
    std::u16string dump;
    const std::string bytes(reinterpret_cast<const char*>(CFDataGetBytePtr(little.Get())),
                            size_t(CFDataGetLength(little.Get())));
    ASSERT_EQ(FormatHexDumpCore(bytes, Rows(16), nullptr, nullptr, &dump), noErr);
    // The bytes start directly with the letter A, without a byte order mark, and the low byte of
    // each unit comes first. The 24 characters are the offset and six bytes.
    EXPECT_EQ(dump.substr(0, 24), u"0000: 41 00 0A 00 E9 00 ");
    const ObjectRef<CFDataRef> utf8 = Adopt(CreateHexDumpBytes(text.Get(), 'utf8', &err));
    ASSERT_TRUE(utf8);
    // One byte each for A and the line feed, two for the accented letter.
    EXPECT_EQ(CFDataGetLength(utf8.Get()), 4);
    // ASCII has no accented e, so the whole conversion is refused with a null result rather than
    // done with a substitute.
    const ObjectRef<CFDataRef> ascii = Adopt(CreateHexDumpBytes(text.Get(), kCFStringEncodingASCII, &err));
    EXPECT_FALSE(ascii);
    EXPECT_EQ(err, -8754);
}

}  // namespace
