// Writing a text in chunks gives the bytes of writing it whole, in every
// encoding form, line-break style and compression; a file that a rename would
// harm (hard links) is rewritten in place, keeping its links and mode.

#include "DocumentsTestSupport.h"
#include "documents/LineBreakChunks.h"
#include "documents/LineBreakUtilities.h"
#include "documents/TextEncodings.h"
#include "documents/TextFileReader.h"
#include "documents/TextFileWriter.h"

#include "CoreServices/FileErrors.h"
#include "CoreServices/Folders.h"
#include "Posix/TerminationSignals.h"

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>

#include <cerrno>

namespace fs = std::filesystem;
using doctest::ReadFile;
using doctest::U16;
using doctest::URL;
using doctest::WriteFile;

namespace {

struct FormCase {
    const char* label;
    SInt32 kind;
    UInt32 encoding;
    bool unicode;
    const char* line;  // UTF-8
};

// Unicode lines have pairs of surrogates that the cuts of small chunks meet.
const char kUnicodeLine[] = "Gr\xC3\xBC\xC3\x9F" "e \xF0\x9F\x98\x80 \xE2\x82\xAC \xF0\x9F\x98\x80" "x";
const char kJapaneseLine[] = "plain \xE6\x97\xA5\xE6\x9C\xAC\xE8\xAA\x9E text \xE6\x97\xA5";

const FormCase kForms[] = {
    {"UTF-8", kTextFileKindUTF8, 0xFFFF, true, kUnicodeLine},
    {"UTF-8 BOM", kTextFileKindUTF8WithBOM, 0xFFFF, true, kUnicodeLine},
    {"UTF-16BE BOM", kTextFileKindUTF16BEWithBOM, 0xFFFF, true, kUnicodeLine},
    {"UTF-16LE", kTextFileKindUTF16LE, 0xFFFF, true, kUnicodeLine},
    {"Mac OS Roman", kTextFileKindMacRoman, 0xFFFF, false, "Caf\xC3\xA9 \xE2\x88\x82 plain text"},
    {"Shift JIS", kTextFileKindOtherEncoding, 0x0A01, false, kJapaneseLine},
    {"ISO-2022-JP", kTextFileKindOtherEncoding, 0x0820, false, kJapaneseLine},
};

// Lines enough to cross many chunks.
std::u16string SampleText(const char* utf8Line) {
    const std::u16string line = U16(utf8Line);
    std::u16string text;
    for (int i = 0; i < 40; ++i)
        text += line + (i % 7 == 0 ? u"\n\n" : u"\n");
    return text + u"no break at the end";
}

class ChunkedSave : public ::testing::Test {
protected:
    void SetUp() override { fFolder = testsupport::MakeTemporaryFolder("chunks"); }
    fs::path fFolder;
};

TEST_F(ChunkedSave, ChunksGiveTheBytesOfTheWholeTextInEveryFormStyleAndCompression) {
    for (const FormCase& form : kForms) {
        const std::u16string text = SampleText(form.line);
        for (int style = kLineBreakStyleCR; style <= kLineBreakStyleUnicode; ++style) {
            if (style == kLineBreakStyleUnicode && !form.unicode)
                continue;
            for (int compression = 0; compression <= 2; ++compression) {
                for (size_t chunkUnits : {size_t(3), size_t(64), LineBreakChunks::kDefaultChunkUnits}) {
                    SCOPED_TRACE(std::string(form.label) + " style " + std::to_string(style) + " compression " +
                                 std::to_string(compression) + " chunk " + std::to_string(chunkUnits));
                    const UInt32 format = UInt32(form.kind) | UInt32(compression << kTextFileCompressionShift);
                    const std::u16string whole = TextWithLineBreakStyle(text, style);
                    std::string expected;
                    ASSERT_EQ(EncodeTextFileContents(whole.data(), long(whole.size()), format, form.encoding,
                                                     expected, nullptr),
                              noErr);
                    const fs::path path = fFolder / "chunks.txt";
                    WriteFile(path, "old");
                    LineBreakChunks chunks(text, nullptr, style, chunkUnits);
                    TextFileConversionRecord record;
                    ASSERT_EQ(WriteTextChunksToURL(chunks, format, URL(path), form.encoding, &record), noErr);
                    EXPECT_EQ(ReadFile(path), expected);
                }
            }
        }
    }
}

TEST_F(ChunkedSave, RememberedBreakFormsCarryAcrossChunks) {
    const std::u16string text = u"a\nbb\nccc\nd\ne\n";
    const std::vector<LineBreakForm> forms = {LineBreakForm::crlf, LineBreakForm::cr, LineBreakForm::ofStyle,
                                              LineBreakForm::paragraphSeparator, LineBreakForm::lf};
    const std::u16string whole = TextWithLineBreakForms(text, forms, kLineBreakStyleCRLF);
    std::string expected;
    ASSERT_EQ(EncodeTextFileContents(whole.data(), long(whole.size()), kTextFileKindUTF16LE, 0xFFFF, expected, nullptr),
              noErr);
    for (size_t chunkUnits : {size_t(2), size_t(3), size_t(5), size_t(100)}) {
        SCOPED_TRACE(chunkUnits);
        const fs::path path = fFolder / "forms.txt";
        LineBreakChunks chunks(text, &forms, kLineBreakStyleCRLF, chunkUnits);
        ASSERT_EQ(WriteTextChunksToURL(chunks, kTextFileKindUTF16LE, URL(path), 0xFFFF, nullptr), noErr);
        EXPECT_EQ(ReadFile(path), expected);
    }
}

// The check reads every chunk before anything is written: a character the
// encoding cannot hold in the last chunk leaves the old file, tells where it
// is in the whole text, and leaves no temporary file.
TEST_F(ChunkedSave, ACharacterThatCannotBeConvertedInALaterChunkWritesNothing) {
    const fs::path path = fFolder / "latin.txt";
    WriteFile(path, "old contents\n");
    const std::u16string text = std::u16string(1000, u'a') + U16("\n\xE6\x97\xA5\n");
    for (SInt32 kind : {SInt32(kTextFileKindMacRoman), SInt32(kTextFileKindMacRoman | (1 << 16))}) {
        LineBreakChunks chunks(text, nullptr, kLineBreakStyleCRLF, 16);
        TextFileConversionRecord record;
        EXPECT_EQ(WriteTextChunksToURL(chunks, UInt32(kind), URL(path), 0xFFFF, &record), kTECUnmappableElementErr);
        EXPECT_EQ(record.unmappableCharacterIndex, 1002);  // after the CRLF
        EXPECT_EQ(ReadFile(path), "old contents\n");
    }
    EXPECT_EQ(std::distance(fs::directory_iterator(fFolder), fs::directory_iterator()), 1);
}

// A rename would leave the other name with the old text: the file is
// rewritten in place and every name sees the new text, with the mode kept.
TEST_F(ChunkedSave, AFileWithSeveralLinksIsRewrittenInPlace) {
    const fs::path path = fFolder / "linked.txt";
    const fs::path other = fFolder / "other name.txt";
    WriteFile(path, std::string(5000, 'o'));
    ASSERT_EQ(chmod(path.c_str(), 0640), 0);
    fs::create_hard_link(path, other);
    struct stat before {};
    ASSERT_EQ(stat(path.c_str(), &before), 0);
    for (const std::u16string& text : {std::u16string(u"shorter\n"), std::u16string(20000, u'n')}) {
        LineBreakChunks chunks(text, nullptr, kLineBreakStyleLF, 1000);
        ASSERT_EQ(WriteTextChunksToURL(chunks, kTextFileKindUTF8, URL(path), 0xFFFF, nullptr), noErr);
        const std::string expected(text.begin(), text.end());
        EXPECT_EQ(ReadFile(path), expected);
        EXPECT_EQ(ReadFile(other), expected);
        struct stat after {};
        ASSERT_EQ(stat(path.c_str(), &after), 0);
        EXPECT_EQ(after.st_ino, before.st_ino);
        EXPECT_EQ(after.st_nlink, 2u);
        EXPECT_EQ(after.st_mode & 07777, 0640u);
    }
    const std::u16string whole = u"whole\n";
    ASSERT_EQ(WriteTextToURL(whole.data(), long(whole.size()), kTextFileKindUTF8, URL(path), 0xFFFF), noErr);
    EXPECT_EQ(ReadFile(other), "whole\n");
    EXPECT_EQ(std::distance(fs::directory_iterator(fFolder), fs::directory_iterator()), 2);
}

size_t CountBackups() {
    size_t count = 0;
    std::error_code ignored;
    for (const auto& entry : fs::directory_iterator(Folders::TemporaryItemsFolder(), ignored))
        count += entry.path().extension() == ".backup" ? 1 : 0;
    return count;
}

// The file-size limit lowered for the scope (the signal ignored, as the
// application has it), the old one back at the end.
class StFileSizeLimit {
public:
    explicit StFileSizeLimit(rlim_t bytes) {
        IgnoreFileSizeLimitSignal();
        getrlimit(RLIMIT_FSIZE, &fOld);
        struct rlimit lowered = fOld;
        lowered.rlim_cur = bytes;
        fSet = setrlimit(RLIMIT_FSIZE, &lowered) == 0;
    }
    ~StFileSizeLimit() { setrlimit(RLIMIT_FSIZE, &fOld); }
    bool IsSet() const { return fSet; }

private:
    struct rlimit fOld {};
    bool fSet = false;
};

// A write that fails half-way (here at the file-size limit) puts the old
// contents back, for both kinds of save, and reports the failure.
TEST_F(ChunkedSave, AWritePastTheFileSizeLimitFailsAndKeepsTheOldContents) {
    const fs::path linked = fFolder / "linked.txt";
    const fs::path plain = fFolder / "plain.txt";
    const std::string old(3000, 'o');
    WriteFile(linked, old);
    WriteFile(plain, old);
    fs::create_hard_link(linked, fFolder / "second name.txt");
    const size_t backups = CountBackups();
    const std::u16string text(100000, u'n');
    {
        StFileSizeLimit limit(16384);
        ASSERT_TRUE(limit.IsSet());
        for (const fs::path& path : {linked, plain}) {
            SCOPED_TRACE(path.filename().string());
            LineBreakChunks chunks(text, nullptr, kLineBreakStyleLF, 4096);
            EXPECT_EQ(WriteTextChunksToURL(chunks, kTextFileKindUTF8, URL(path), 0xFFFF, nullptr),
                      OSStatusFromErrno(EFBIG));
        }
    }
    EXPECT_EQ(ReadFile(linked), old);
    EXPECT_EQ(ReadFile(fFolder / "second name.txt"), old);
    EXPECT_EQ(ReadFile(plain), old);
    EXPECT_EQ(CountBackups(), backups);
    EXPECT_EQ(std::distance(fs::directory_iterator(fFolder), fs::directory_iterator()), 3);
}

}  // namespace
