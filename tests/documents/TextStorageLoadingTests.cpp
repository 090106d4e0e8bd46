// A text storage loading files through the documents' text-file reader, as
// the application installs it: every encoding and line-break form comes in
// with LF breaks, and a file that cannot be read leaves the text as it was.

#include "../textengine/TextStorageTestSupport.h"

#include "CoreServices/Files.h"
#include "TestSupport.h"
#include "documents/TextFileReader.h"
#include "textengine/TextStorageFiles.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

namespace {
using testsupport::WriteFile;

namespace fs = std::filesystem;

std::string UTF16(const std::u16string& text, bool bigEndian) {
    std::string bytes;
    for (char16_t unit : text) {
        const char high = static_cast<char>(unit >> 8), low = static_cast<char>(unit & 0xFF);
        bytes += bigEndian ? high : low;
        bytes += bigEndian ? low : high;
    }
    return bytes;
}

FSRef RefTo(const fs::path& path) {
    FSRef ref{};
    EXPECT_EQ(_FSPathMakeRef(path.string(), kFSPathMakeRefDefaultOptions, &ref, nullptr), noErr);
    return ref;
}

std::string Narrow(const std::u16string& text) {
    std::string out;
    for (char16_t c : text)
        out += c < 128 ? static_cast<char>(c) : '?';
    return out;
}

class TextStorageLoading : public ::testing::Test {
protected:
    void SetUp() override { InstallTextStorageFileReader(); }
    void TearDown() override { SetTextStorageFileReader(nullptr); }
};

TEST_F(TextStorageLoading, LoadsEveryEncodingAndLineBreakFormWithLFBreaks) {
    const fs::path folder = testsupport::MakeTemporaryFolder("load");
    const std::u16string expected = u"caf\u00e9 \u65e5\u672c\nsecond\nthird";
    struct Form {
        const char* name;
        std::string bytes;
    } forms[] = {
        {"utf8-lf.txt", "caf\xc3\xa9 \xe6\x97\xa5\xe6\x9c\xac\nsecond\nthird"},
        {"utf8-bom-crlf.txt", "\xef\xbb\xbf" "caf\xc3\xa9 \xe6\x97\xa5\xe6\x9c\xac\r\nsecond\r\nthird"},
        {"utf16le-bom-cr.txt", "\xff\xfe" + UTF16(u"caf\u00e9 \u65e5\u672c\rsecond\rthird", false)},
        {"utf16be-bom-mixed.txt", "\xfe\xff" + UTF16(u"caf\u00e9 \u65e5\u672c\r\nsecond\rthird", true)},
        {"utf8-unicode-breaks.txt", "caf\xc3\xa9 \xe6\x97\xa5\xe6\x9c\xac\xe2\x80\xa8second\xe2\x80\xa9third"},
    };
    for (const Form& form : forms) {
        WriteFile(folder / form.name, form.bytes);
        SmartPtr<CTextStorage> storage = CTextStorage::Create(nullptr);
        MessageRecorder recorder(storage.Get());
        const FSRef ref = RefTo(folder / form.name);
        ASSERT_EQ(storage->LoadFromFSRef(&ref), noErr) << form.name;
        EXPECT_EQ(TextOf(storage.Get()), expected) << form.name << ": " << Narrow(TextOf(storage.Get()));
        EXPECT_EQ(storage->GetLineBreakCount(), 2) << form.name;
        EXPECT_EQ(recorder.Count(u"TextStorageContentsReplaced"), 1) << form.name;
    }
}

TEST_F(TextStorageLoading, AFileThatCannotBeReadKeepsTheText) {
    const fs::path folder = testsupport::MakeTemporaryFolder("load");
    WriteFile(folder / "empty.txt", "");
    SmartPtr<CTextStorage> storage = CTextStorage::Create(nullptr);
    CFStringRef text = MakeString(u"kept");
    storage->SetText(text);
    CFRelease(text);

    const FSRef empty = RefTo(folder / "empty.txt");
    WriteFile(folder / "gone.txt", "x");
    const FSRef gone = RefTo(folder / "gone.txt");
    fs::remove(folder / "gone.txt");
    EXPECT_NE(storage->LoadFromFSRef(&gone), noErr);
    EXPECT_EQ(TextOf(storage.Get()), u"kept");
    EXPECT_EQ(storage->LoadFromFSRef(nullptr), paramErr);
    EXPECT_EQ(TextOf(storage.Get()), u"kept");

    ASSERT_EQ(storage->LoadFromFSRef(&empty), noErr);
    EXPECT_EQ(TextOf(storage.Get()), u"");
}

}  // namespace
