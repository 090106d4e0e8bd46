/*
 * Checks text-file writing by comparing the bytes left on disk. The main test sends text through a
 * line-break style and an encoder into a file, reads it back, and writes it again using only the
 * kind, encoding and style the reader reported, so a wrong report shows up as different bytes. The
 * other tests cover the error side: a call that returns an error must leave existing files and
 * folders as they were. The tests work in a temporary folder that the fixture makes before each
 * one.
 */
#include "DocumentsTestSupport.h"
#include "documents/LineBreakUtilities.h"
#include "documents/TextEncodings.h"
#include "documents/TextFileReader.h"
#include "documents/TextFileWriter.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <memory>

namespace fs = std::filesystem;
using doctest::ReadFile;
using doctest::U16;
using doctest::URL;
using doctest::WriteFile;

namespace {

// One row of the round-trip table, giving the text, how it is encoded and what the reader must
// report for it.
struct EncodingCase {
    const char* label;
    SInt32 kind;
    UInt32 encoding;    // the encoding value the reader reports
    UInt32 encodingIn;  // what the reader is told (127: detect)
    const char* sample;  // UTF-8
    // False leaves out kLineBreakStyleUnicode for the row. The ASCII row is of the UTF-8 kind but
    // still has false here, so its file holds nothing beyond ASCII.
    bool unicode;
};

// Rows whose encodingIn is not kDetectTextEncoding tell the reader the encoding up front, as the
// two UTF-16 forms without a byte order mark do. Some literals are split before an "e" because a
// hex escape takes in every hex digit that follows it, and "\x9Fe" would be read as one escape.
const EncodingCase kEncodings[] = {
    {"UTF-8", kTextFileKindUTF8, '08nb', kDetectTextEncoding, "Gr\xC3\xBC\xC3\x9F" "e \xE2\x82\xAC \xF0\x9F\x98\x80", true},
    {"UTF-8 BOM", kTextFileKindUTF8WithBOM, 'utf8', kDetectTextEncoding, "Gr\xC3\xBC\xC3\x9F" "e", true},
    {"UTF-16BE BOM", kTextFileKindUTF16BEWithBOM, 'ut16', kDetectTextEncoding, "\xE6\x97\xA5\xE6\x9C\xAC x", true},
    {"UTF-16LE BOM", kTextFileKindUTF16LEWithBOM, '61tu', kDetectTextEncoding, "\xE6\x97\xA5\xE6\x9C\xAC x", true},
    {"UTF-16BE", kTextFileKindUTF16BE, '16nb', '16nb', "plain \xE2\x82\xAC", true},
    {"UTF-16LE", kTextFileKindUTF16LE, '61nb', '61nb', "plain \xE2\x82\xAC", true},
    {"ASCII", kTextFileKindUTF8, '08nb', kDetectTextEncoding, "just ascii", false},
    {"Mac OS Roman", kTextFileKindMacRoman, 0, kDetectTextEncoding, "Caf\xC3\xA9 \xE2\x88\x82", false},
    {"Windows Latin 1", kTextFileKindOtherEncoding, 0x0500, 0x0500, "Caf\xC3\xA9 \xE2\x82\xAC", false},
    {"ISO Latin 2", kTextFileKindOtherEncoding, 0x0202, 0x0202, "Za\xC5\xBC\xC3\xB3\xC5\x82\xC4\x87", false},
    {"Shift JIS", kTextFileKindOtherEncoding, 0x0A01, 0x0A01, "\xE6\x97\xA5\xE6\x9C\xAC\xE8\xAA\x9E", false},
};

class TextFileWrite : public ::testing::Test {
protected:
    void SetUp() override { fFolder = testsupport::MakeTemporaryFolder("write"); }
    fs::path fFolder;
};

// Each form of file is read and written back unchanged, byte for byte, in
// every line-break style and compression.
TEST_F(TextFileWrite, ReadThenWriteGivesTheSameBytes) {
    int cases = 0;
    for (const auto& encoding : kEncodings) {
        for (int style = 0; style <= 3; ++style) {
            if (style == kLineBreakStyleUnicode && !encoding.unicode)
                continue;
            for (int compression = 0; compression <= 2; ++compression) {
                SCOPED_TRACE(std::string(encoding.label) + " style " + std::to_string(style) + " compression " +
                             std::to_string(compression));
                std::u16string sample = U16(encoding.sample);
                // The sample appears twice, followed by an empty line and a last line with no
                // break, so single breaks, adjacent breaks and an unterminated end are all
                // covered.
                std::u16string text = sample + u"\n" + sample + u"\n\nlast";
                std::u16string onDisk = TextWithLineBreakStyle(text, style);
                // Kind and compression share one value, with the compression shifted above the
                // kind. The reader must report the same combined value in fileKind.
                UInt32 format = static_cast<UInt32>(encoding.kind | (compression << kTextFileCompressionShift));
                std::string original;
                ASSERT_EQ(EncodeTextFileContents(onDisk.data(), static_cast<long>(onDisk.size()), format,
                                                 encoding.encoding, original, nullptr),
                          noErr);
                // The names "first" and "second" are reused for every case, so the writer creates
                // "second" once and replaces it from then on.
                fs::path first = fFolder / "first";
                WriteFile(first, original);

                TextFileReadInfo info;
                info.encodingIn = encoding.encodingIn;
                OSStatus err = noErr;
                std::unique_ptr<UniChar[]> read(ReadTextFileFromURL(URL(first), &info, &err));
                ASSERT_EQ(err, noErr);
                // The comparison is with the LF text, not with onDisk: the reader turns each style
                // into LF and reports the style separately. The length comes from info.length, so
                // no terminator is relied on.
                ASSERT_EQ(std::u16string(read.get(), info.length), text);
                EXPECT_EQ(info.encodingFound, encoding.encoding);
                EXPECT_EQ(static_cast<UInt32>(info.fileKind), format);
                EXPECT_EQ(info.lineBreakStyle, style);

                // The writer takes no style argument, so the reported style has to be put back
                // into the text first. Without this step a CR file, for example, would come back
                // with LF breaks and differ from the original.
                std::u16string back = TextWithLineBreakStyle(std::u16string_view(read.get(), info.length),
                                                             info.lineBreakStyle);
                fs::path second = fFolder / "second";
                ASSERT_EQ(WriteTextToURL(back.data(), static_cast<long>(back.size()), info.fileKind, URL(second),
                                         info.encodingFound),
                          noErr);
                EXPECT_EQ(ReadFile(second), original);
                ++cases;
            }
        }
    }
    // Guards against combinations being skipped unnoticed. Six Unicode rows take 4 styles and five
    // other rows take 3, which is 24 + 15 = 39, and 3 compressions make 117. Adding a row or style
    // means changing this sum.
    EXPECT_EQ(cases, (6 * 4 + 5 * 3) * 3);
}

TEST_F(TextFileWrite, UnrepresentableCharacterWritesNothing) {
    fs::path path = fFolder / "latin1.txt";
    WriteFile(path, "old contents\n");
    std::u16string text = U16("price: 5 \xE2\x82\xAC\n");
    TextFileConversionRecord record;
    EXPECT_EQ(CheckTextFileConversion(text.data(), static_cast<long>(text.size()), kTextFileKindOtherEncoding, nullptr,
                                      0x0201, &record),
              kTECUnmappableElementErr);
    // The index counts from zero in UTF-16 units: "price: 5 " fills 0 to 8, so the euro sign is at
    // 9.
    EXPECT_EQ(record.unmappableCharacterIndex, 9);
    // The same failure with a compression set, aimed at a file that already exists, whose old
    // contents must survive.
    EXPECT_EQ(WriteTextToURL(text.data(), static_cast<long>(text.size()), kTextFileKindOtherEncoding | (1 << 16),
                             URL(path), 0x0201),
              kTECUnmappableElementErr);
    EXPECT_EQ(ReadFile(path), "old contents\n");
    fs::path fresh = fFolder / "fresh.txt";
    EXPECT_EQ(WriteTextToURL(text.data(), static_cast<long>(text.size()), kTextFileKindMacRoman, URL(fresh), 0xFFFF),
              noErr);  // Mac OS Roman has the euro sign
    std::u16string cjk = U16("\xE6\x97\xA5");
    fs::path none = fFolder / "none.txt";
    EXPECT_EQ(WriteTextToURL(cjk.data(), 1, kTextFileKindMacRoman, URL(none), 0xFFFF), kTECUnmappableElementErr);
    EXPECT_FALSE(fs::exists(none));
    // Every Unicode form holds everything, so the check passes.
    EXPECT_EQ(CheckTextFileConversion(cjk.data(), 1, kTextFileKindUTF16LE, nullptr, 0xFFFF, nullptr), noErr);
    // The two entries are latin1.txt and fresh.txt, as none.txt was never created. The count needs
    // a folder that starts out empty.
    size_t entries = std::distance(fs::directory_iterator(fFolder), fs::directory_iterator());
    EXPECT_EQ(entries, 2u);  // no temporary files left behind
}

TEST_F(TextFileWrite, ReplacementKeepsPermissionsAndFailuresKeepTheOldFile) {
    fs::path path = fFolder / "kept.txt";
    WriteFile(path, "before\n");
    // The mode is set explicitly because chmod ignores the umask, so the expected value does not
    // depend on the environment.
    ASSERT_EQ(chmod(path.c_str(), 0640), 0);
    std::u16string text = u"after\n";
    ASSERT_EQ(WriteTextToURL(text.data(), 6, kTextFileKindUTF8, URL(path), 0xFFFF), noErr);
    EXPECT_EQ(ReadFile(path), "after\n");
    struct stat info {};
    ASSERT_EQ(stat(path.c_str(), &info), 0);
    // The mask drops the file-type bits of st_mode and keeps the permission bits together with
    // set-user-ID, set-group-ID and sticky.
    EXPECT_EQ(info.st_mode & 07777, 0640u);

    // A folder in the way: the write fails with a status and nothing changes.
    fs::path folder = fFolder / "folder.txt";
    fs::create_directory(folder);
    // The file inside would reveal a writer that cleared the folder away before failing.
    WriteFile(folder / "inside", "x");
    OSErr err = WriteTextToURL(text.data(), 6, kTextFileKindUTF8, URL(folder), 0xFFFF);
    EXPECT_NE(err, noErr);
    EXPECT_TRUE(fs::is_directory(folder));
    EXPECT_EQ(ReadFile(folder / "inside"), "x");
    // A folder that does not exist.
    EXPECT_NE(WriteTextToURL(text.data(), 6, kTextFileKindUTF8, URL(fFolder / "no" / "such.txt"), 0xFFFF), noErr);
    // Bad arguments.
    EXPECT_EQ(WriteTextToURL(nullptr, 3, kTextFileKindUTF8, URL(path), 0xFFFF), paramErr);
    // The first test shows compressions 0 to 2 accepted; 7 in the same position must be refused as
    // a bad argument.
    EXPECT_EQ(WriteTextToURL(text.data(), 6, kTextFileKindUTF8 | (7 << 16), URL(path), 0xFFFF), paramErr);
    EXPECT_EQ(ReadFile(path), "after\n");
}

TEST_F(TextFileWrite, FSRefFormWritesTheReferencedFile) {
    fs::path path = fFolder / "ref.txt";
    WriteFile(path, "x");
    FSRef ref;
    // A reference can only be made to a file that exists, which is why the file is written first.
    ASSERT_EQ(FSPathMakeRef(reinterpret_cast<const UInt8*>(path.c_str()), &ref, nullptr), noErr);
    std::u16string text = U16("\xC3\xA9\n");
    ASSERT_EQ(WriteTextToFile(text.data(), 2, kTextFileKindUTF16BEWithBOM, &ref, 0xFFFF), noErr);
    // The explicit length of 6 is needed because the bytes contain zeros, at which a plain C
    // string would end. They are the mark FE FF, then 00 E9 and 00 0A for the two units.
    EXPECT_EQ(ReadFile(path), std::string("\xFE\xFF\x00\xE9\x00\n", 6));
    EXPECT_EQ(WriteTextToFile(text.data(), 2, kTextFileKindUTF8, nullptr, 0xFFFF), paramErr);
}

}  // namespace
