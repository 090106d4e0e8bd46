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
#include <vector>

namespace {
using testsupport::WriteFile;

namespace fs = std::filesystem;

// Splits each unit into two bytes in the order asked for, so U+65E5 gives 65 E5 when bigEndian is
// true and E5 65 otherwise. It adds no byte order mark; callers put that in front.
std::string UTF16(const std::u16string& text, bool bigEndian) {
    std::string bytes;
    for (char16_t unit : text) {
        const char high = static_cast<char>(unit >> 8), low = static_cast<char>(unit & 0xFF);
        bytes += bigEndian ? high : low;
        bytes += bigEndian ? low : high;
    }
    return bytes;
}

// The file must exist when this is called. It uses EXPECT because gtest's ASSERT macros cannot be
// used in a function that returns a value, so after a failure the caller still gets a reference
// and carries on.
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
    // The installed reader is held outside the fixture, so it is cleared here to keep it from
    // reaching tests that run later in the same process.
    void TearDown() override { SetTextStorageFileReader(nullptr); }
};

TEST_F(TextStorageLoading, LoadsEveryEncodingAndLineBreakFormWithLFBreaks) {
    const fs::path folder = testsupport::MakeTemporaryFolder("load");
    const std::u16string expected = u"caf\u00e9 \u65e5\u672c\nsecond\nthird";
    // In the mixed form CRLF must become one LF; counting CR and LF apart would give 3 breaks
    // instead of 2. The byte order mark of the second form is a separate literal because the "c",
    // "a" and "f" after it are hex digits and would join the escape.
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
        // Attached before the load so that it sees the message. Storage and recorder are new for
        // each form, which keeps the count at 1 per load.
        MessageRecorder recorder(storage.Get());
        const FSRef ref = RefTo(folder / form.name);
        ASSERT_EQ(storage->LoadFromFSRef(&ref), noErr) << form.name;
        EXPECT_EQ(TextOf(storage.Get()), expected) << form.name << ": " << Narrow(TextOf(storage.Get()));
        EXPECT_EQ(storage->GetLineBreakCount(), 2) << form.name;
        EXPECT_EQ(recorder.Count(u"TextStorageContentsReplaced"), 1) << form.name;
    }
}

// A file of several 64 K-unit pages whose lines end in LF, CR and CRLF in
// turn, one line longer than a page among them: every line starts where the
// text's LF breaks say, before and after an edit in the file's middle.
TEST_F(TextStorageLoading, LinesOfAManyPageFileWithEveryBreakForm) {
    const fs::path folder = testsupport::MakeTemporaryFolder("load");
    static const char* const kBreaks[] = {"\n", "\r", "\r\n"};
    std::string bytes;
    std::u16string expected;
    for (int line = 0; bytes.size() < 400000; ++line) {
        const std::string body(line == 40 ? 70000 : 10 + line % 97, char('a' + line % 26));
        bytes += body + kBreaks[line % 3];
        expected += std::u16string(body.begin(), body.end()) + u"\n";
    }
    WriteFile(folder / "pages.txt", bytes);
    SmartPtr<CTextStorage> storage = CTextStorage::Create(nullptr);
    const FSRef ref = RefTo(folder / "pages.txt");
    ASSERT_EQ(storage->LoadFromFSRef(&ref), noErr);
    ASSERT_EQ(TextOf(storage.Get()), expected);
    // Works out the line starts by scanning for LF and checks the record's lookups in both
    // directions. For "ab\ncd\n" the starts are 0, 3 and 6 with 2 breaks; the last start is the
    // empty line after the final break. A failed ASSERT leaves only this lambda, not the test.
    auto expectLines = [&](const std::u16string& text) {
        std::vector<SInt32> starts{0};
        for (size_t i = 0; i < text.size(); ++i)
            if (text[i] == u'\n')
                starts.push_back(static_cast<SInt32>(i + 1));
        const PERec* record = storage->GetRecord();
        ASSERT_EQ(storage->GetLineBreakCount(), static_cast<SInt32>(starts.size() - 1));
        for (size_t line = 0; line < starts.size(); ++line) {
            ASSERT_EQ(PEGetOffsetOfHardLine(record, static_cast<SInt32>(line)), starts[line]) << line;
            ASSERT_EQ(PEGetHardLineOfOffset(record, starts[line]), static_cast<SInt32>(line)) << line;
        }
    };
    expectLines(expected);
    const SInt32 middle = static_cast<SInt32>(expected.size() / 2);
    const std::u16string typed = u"x\ny\n";
    // Replaces 3 units with 4, so every line start beyond the edit moves by one, and the two new
    // breaks change the line numbers after it. The end offset is exclusive, matching the length of
    // 3 in the replace on the expected text.
    ASSERT_EQ(PEReplaceRange(storage->GetRecord(), middle, middle + 3, reinterpret_cast<const UniChar*>(typed.data()),
                             static_cast<SInt32>(typed.size())),
              noErr);
    expected.replace(static_cast<size_t>(middle), 3, typed);
    expectLines(expected);
}

TEST_F(TextStorageLoading, AFileThatCannotBeReadKeepsTheText) {
    const fs::path folder = testsupport::MakeTemporaryFolder("load");
    WriteFile(folder / "empty.txt", "");
    SmartPtr<CTextStorage> storage = CTextStorage::Create(nullptr);
    CFStringRef text = MakeString(u"kept");
    storage->SetText(text);
    CFRelease(text);

    const FSRef empty = RefTo(folder / "empty.txt");
    // The file has to exist while its reference is made and is removed afterwards, which leaves a
    // valid-looking reference to nothing.
    WriteFile(folder / "gone.txt", "x");
    const FSRef gone = RefTo(folder / "gone.txt");
    fs::remove(folder / "gone.txt");
    EXPECT_NE(storage->LoadFromFSRef(&gone), noErr);
    EXPECT_EQ(TextOf(storage.Get()), u"kept");
    EXPECT_EQ(storage->LoadFromFSRef(nullptr), paramErr);
    EXPECT_EQ(TextOf(storage.Get()), u"kept");

    // An empty file is a successful load, not a failure, so it does replace the text. It comes
    // last because the checks above need "kept" to be still in place.
    ASSERT_EQ(storage->LoadFromFSRef(&empty), noErr);
    EXPECT_EQ(TextOf(storage.Get()), u"");
}

}  // namespace
