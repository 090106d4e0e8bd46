/*
 * Checks how stored preferences steer the choice of a text encoding, and that the choice brings
 * text and bytes through opening and saving intact. The fixture gives each test its own preference
 * store in temporary folders. A test stores numbers in it, reads a file, and looks at the encoding
 * chosen and the step that settled it. The last test works with whole documents: it opens them,
 * edits and saves one, and then makes the store anew to see what was kept.
 */
#include "CoreFoundation/CFArray.h"
#include "CoreFoundation/CFNumber.h"
#include "DocumentsTestSupport.h"
#include "Foundation/NSUserDefaults.h"
#include "CoreFoundation/ModalAnswers.h"
#include "documents/CZendrelTextDocument.h"
#include "documents/TextEncodings.h"
#include "documents/TextFileReader.h"
#include "foundation/CPrefManager.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <initializer_list>
#include <memory>

namespace fs = std::filesystem;
using doctest::URL;
using doctest::WriteFile;

namespace {

// A preference store of its own for each test.
class EncodingPreferences : public ::testing::Test {
protected:
    // The order matters: the old store goes first, then the environment names the new folders, and
    // the new store is made after that, so it starts without stored values. The list of encodings
    // is dropped too, or one built from another test's preference could be used again.
    void SetUp() override {
        CPrefManager::DisposeShared();
        fConfig = testsupport::MakeTemporaryFolder("config");
        fData = testsupport::MakeTemporaryFolder("data");
        setenv("QUILLET_CONFIG_DIR", fConfig.c_str(), 1);
        setenv("QUILLET_DATA_DIR", fData.c_str(), 1);
        NSUserDefaults::resetStandardUserDefaults();
        ASSERT_EQ(CPrefManager::MakeShared(), noErr);
        DisposeTextEncodingsList();
    }
    void TearDown() override {
        DisposeTextEncodingsList();
        CPrefManager::DisposeShared();
        NSUserDefaults::resetStandardUserDefaults();
        unsetenv("QUILLET_CONFIG_DIR");
        unsetenv("QUILLET_DATA_DIR");
    }
    // The array retains its numbers, so each one can be released right after it is added.
    static void PutNumbers(CFStringRef key, std::initializer_list<SInt32> values) {
        CFMutableArrayRef array = CFArrayCreateMutable(nullptr, 0, &kCFTypeArrayCallBacks);
        for (SInt32 value : values) {
            CFNumberRef number = CFNumberCreate(nullptr, kCFNumberSInt32Type, &value);
            CFArrayAppendValue(array, number);
            CFRelease(number);
        }
        CPrefManager::Shared()->SetArray(key, array);
        CFRelease(array);
    }
    // The text itself is freed on return. What counts is the encoding found and, through source,
    // the step that decided on it.
    static UInt32 ReadEncoding(const fs::path& path, UInt32* source) {
        TextFileReadInfo info;
        OSStatus err = noErr;
        std::unique_ptr<UniChar[]> text(ReadTextFileFromURL(URL(path), &info, &err));
        EXPECT_EQ(err, noErr);
        *source = info.account.encodingSource;
        return info.encodingFound;
    }

    fs::path fConfig, fData;
};

TEST_F(EncodingPreferences, EnabledListFollowsThePreference) {
    PutNumbers(CFSTR("EnabledTextEncodings"), {0x0500, SInt32('08nb')});
    const TextEncodingsList* list = GetEnabledTextEncodingsList();
    int enabled = 0;
    for (SInt32 i = 0; i < list->GetCount(); ++i) {
        TextEncodingListEntry entry = list->GetItemAt(i);
        if (entry.isEnabled) {
            ++enabled;
            EXPECT_TRUE(entry.encoding == 0x0500 || entry.encoding == SInt32('08nb'));
        }
    }
    // The loop would also pass with no entry enabled; the count shows that both were found.
    EXPECT_EQ(enabled, 2);
}

TEST_F(EncodingPreferences, DefaultAndFallbacksDecideWhatTheBytesDoNot) {
    fs::path folder = testsupport::MakeTemporaryFolder("prefs");
    fs::path ascii = folder / "ascii.txt";
    WriteFile(ascii, "plain\n");
    fs::path sjis = folder / "sjis.txt";
    WriteFile(sjis, "\x93\xFA\x96\x7B\x8C\xEA\n");  // not UTF-8
    UInt32 source = 0;
    EXPECT_EQ(ReadEncoding(ascii, &source), UInt32('08nb'));
    EXPECT_EQ(source, kEncodingFromASCIIDefault);
    EXPECT_EQ(ReadEncoding(sjis, &source), 0x0500u);  // Windows Latin 1, the fresh store's fallback
    EXPECT_EQ(source, kEncodingFromFallbacks);

    CPrefManager::Shared()->SetUInt32(CFSTR("WriteTextEncodingValue"), 0x0201);
    // The fallbacks are tried in order: ASCII has no 0x93, the first byte of the file, so the
    // second entry is taken.
    PutNumbers(CFSTR("ReadTextEncodingFallbacks"), {0x0600 /* ASCII: refuses */, 0x0A01});
    EXPECT_EQ(ReadEncoding(ascii, &source), 0x0201u);
    // The default just stored, 0x0201, does not decide here as it did for the ASCII file.
    EXPECT_EQ(ReadEncoding(sjis, &source), 0x0A01u);
    EXPECT_EQ(source, kEncodingFromFallbacks);

    // A UTF-16 default does not apply to ASCII bytes.
    CPrefManager::Shared()->SetUInt32(CFSTR("WriteTextEncodingValue"), 'ut16');
    EXPECT_EQ(ReadEncoding(ascii, &source), UInt32('08nb'));
}

}  // namespace

// A fresh store falls back to Windows Latin 1, so the text of Windows and Latin-1 files comes out right
// (Windows Latin 1 decodes every byte); a list the user stored is kept.
TEST_F(EncodingPreferences, AFreshStoreOpensWindowsLatin1FilesRightAndAStoredListIsKept) {
    fs::path folder = testsupport::MakeTemporaryFolder("cp1252");
    fs::path path = folder / "quotes.txt";
    // The literals are split because a hex escape takes in all hex digits that follow it: the C, a
    // and f after \x93 would become part of the number.
    WriteFile(path, "\x93" "Caf\xE9" "\x94 \x80" "5\n");
    auto open = [&] {
        SmartPtr<CZendrelTextDocument> document = CZendrelTextDocument::New();
        AEFileRecord file((NSURL*)(CFURLRef)URL(path));
        document->OpenFromFile(file, nullptr);
        OSStatus err = noErr;
        CFStringRef text = document->GetTextStorage()->CopyText(&err);
        std::string utf8 = text ? CFStringGetUTF8(text) : std::string();
        if (text)
            CFRelease(text);
        UInt32 encoding = document->GetTextEncoding();
        document->Close(0, nullptr);
        return std::make_pair(encoding, utf8);
    };
    // Three of the characters lie outside ISO Latin 1: 0x93 and 0x94 are the curly quotes and 0x80
    // is the euro sign.
    EXPECT_EQ(open(), std::make_pair(UInt32(0x0500), std::string("\u201C" "Caf\u00E9\u201D \u20AC" "5\n")));

    // These 128 bytes include the ones to which Windows Latin 1 assigns no character, such as
    // 0x81, and those must not make it refuse the file.
    std::string every;
    for (int value = 0x80; value < 0x100; ++value)
        every.push_back(char(value));
    fs::path bytes = folder / "every.bin";
    WriteFile(bytes, every);
    UInt32 source = 0;
    EXPECT_EQ(ReadEncoding(bytes, &source), 0x0500u);

    // So a file that is no text comes back byte for byte but for the user's edit (with its breaks kept).
    std::string binary;
    for (int value = 0; value < 0x100; ++value)
        binary.push_back(char(value));
    // CR, CR LF and LF stand side by side here, so a save that made the breaks alike would change
    // the bytes.
    binary += "\r\r\n\n";
    WriteFile(bytes, binary);
    {
        SmartPtr<CZendrelTextDocument> document = CZendrelTextDocument::New();
        AEFileRecord file((NSURL*)(CFURLRef)URL(bytes));
        document->OpenFromFile(file, nullptr);
        ASSERT_EQ(document->GetTextEncoding(), 0x0500u);
        ASSERT_EQ(document->GetTextStorage()->ReplaceRange(0, 1, reinterpret_cast<const UniChar*>(u"X"), 1), noErr);
        document->SetDirty(true);
        // A question asked during the save is answered with its default button, so no user is
        // needed. The object has to live until the save is done.
        StModalResponder keep([](const ModalQuestion& question) { return question.defaultButton; });
        ASSERT_EQ(document->SaveToFileRecord(nullptr), noErr);
        EXPECT_EQ(doctest::ReadFile(bytes), "X" + binary.substr(1));
        document->Close(0, nullptr);
    }

    // The user's list, stored, is what a new store of the same preferences reads.
    PutNumbers(CFSTR("ReadTextEncodingFallbacks"), {0});
    // The folders stay the same, so the new store can know the list only from what the old one
    // left in them, not from memory.
    CPrefManager::DisposeShared();
    NSUserDefaults::resetStandardUserDefaults();
    ASSERT_EQ(CPrefManager::MakeShared(), noErr);
    // In Mac OS Roman, encoding 0, the same bytes are other characters: 0x93 is U+00EC, 0xE9 is
    // U+00C8, 0x94 is U+00EE and 0x80 is U+00C4.
    EXPECT_EQ(open(), std::make_pair(UInt32(0), std::string("\u00EC" "Caf\u00C8\u00EE \u00C4" "5\n")));
}
