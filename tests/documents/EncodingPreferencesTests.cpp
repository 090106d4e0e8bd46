#include "CoreFoundation/CFArray.h"
#include "CoreFoundation/CFNumber.h"
#include "DocumentsTestSupport.h"
#include "Foundation/NSUserDefaults.h"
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
    EXPECT_EQ(ReadEncoding(sjis, &source), 0u);  // Mac OS Roman, by the default fallbacks or the last step

    CPrefManager::Shared()->SetUInt32(CFSTR("WriteTextEncodingValue"), 0x0201);
    PutNumbers(CFSTR("ReadTextEncodingFallbacks"), {0x0600 /* ASCII: refuses */, 0x0A01});
    EXPECT_EQ(ReadEncoding(ascii, &source), 0x0201u);
    EXPECT_EQ(ReadEncoding(sjis, &source), 0x0A01u);
    EXPECT_EQ(source, kEncodingFromFallbacks);

    // A UTF-16 default does not apply to ASCII bytes.
    CPrefManager::Shared()->SetUInt32(CFSTR("WriteTextEncodingValue"), 'ut16');
    EXPECT_EQ(ReadEncoding(ascii, &source), UInt32('08nb'));
}

}  // namespace
