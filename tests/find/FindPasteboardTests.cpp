// The find pasteboard between two of this program's processes, as two
// pasteboards over one private file.
#include "find/FindPasteboard.h"

#include "CoreFoundation/CFNumber.h"
#include "CoreFoundation/CFPreferences.h"
#include "find/SearchParameters.h"
#include "foundation/StringEscaping.h"
#include "scripting/CAERecord.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <sys/stat.h>
#include <thread>

namespace fs = std::filesystem;

namespace {

// Checks how search text and options pass between two pasteboard objects that share nothing but
// one file. Each test writes through one object, imports through another into a settings record,
// and then checks the text, the mode and the flags in that record. The fixture gives each test its
// own temporary folder and turns the grep preference off. Tests that need the preference turn it
// on before importing, since it decides whether plain text is escaped or the mode becomes literal.
class FindPasteboardTest : public ::testing::Test {
protected:
    FindPasteboardTest() {
        // A writable array is needed because mkdtemp replaces the X's in place.
        char pattern[] = "/tmp/findpb.XXXXXX";
        folder = mkdtemp(pattern);
        path = (folder / "find-pasteboard.plist").string();
        // The preference belongs to the application and not to the fixture, so a value set by an
        // earlier test would otherwise carry over.
        SetPreservesGrep(false);
        InitTextUtilCharacterSets();  // made at start-up by the application
    }
    ~FindPasteboardTest() override { fs::remove_all(folder); }
    static void SetPreservesGrep(bool on) {
        CFPreferencesSetAppValue(CFSTR("FindDialog_ImportFindScrapPreservesGrepSetting"),
                                 on ? kCFBooleanTrue : kCFBooleanFalse, kCFPreferencesCurrentApplication);
    }
    // Another process puts text (and maybe options) on the pasteboard.
    void OtherPuts(CFStringRef text, CFDictionaryRef options = nullptr) {
        // This object is gone when the helper returns, so a later import can get the text only
        // from the file.
        FindPasteboard other(path);
        ASSERT_EQ(other.Write(text, options), 0);
    }
    // Leaves 'Case' and 'Wrds' unset, so a test that reads them sees either what an import stored
    // or the default it passes.
    static void Settings(CAERecord& settings, CFStringRef search, OSType mode) {
        settings.PutCFString(keyDirectObject, search, 0);
        settings.PutEnum('SMod', mode, 0);
    }
    fs::path folder;
    std::string path;
};

TEST_F(FindPasteboardTest, PlainTextInGrepModeIsEscapedWhenTheGrepSettingIsKept) {
    SetPreservesGrep(true);
    FindPasteboard ours(path);
    OtherPuts(CFSTR("a.b"));
    CAETempRecord settings;
    Settings(settings, CFSTR("x+"), kSearchModeGrep);
    ASSERT_TRUE(ImportFindPasteboard(ours, settings, false));
    // The dot is escaped so that, with the mode still grep, the pattern matches the literal text
    // a.b and not, say, axb.
    EXPECT_TRUE(CFEqual(Adopt(settings.CopyCFString(keyDirectObject, 0)).Get(), CFSTR("a\\.b")));
    EXPECT_EQ(settings.GetEnum('SMod', 0, 0), static_cast<OSType>(kSearchModeGrep));
    struct stat info {};
    ASSERT_EQ(stat(path.c_str(), &info), 0);
    // The mask keeps the permission bits alone; 0600 means only the owner can read or write the
    // file.
    EXPECT_EQ(info.st_mode & 0777, 0600u);
}

TEST_F(FindPasteboardTest, PlainTextIsLiteralWithoutTheGrepSetting) {
    FindPasteboard ours(path);
    OtherPuts(CFSTR("a.b"));
    CAETempRecord settings;
    Settings(settings, CFSTR("x+"), kSearchModeGrep);
    ASSERT_TRUE(ImportFindPasteboard(ours, settings, false));
    // The preference is still off here, so the text arrives unescaped and the mode drops from grep
    // to literal instead.
    EXPECT_TRUE(CFEqual(Adopt(settings.CopyCFString(keyDirectObject, 0)).Get(), CFSTR("a.b")));
    EXPECT_EQ(settings.GetEnum('SMod', 0, 0), static_cast<OSType>(kSearchModeLiteral));
    // Unchanged since: nothing more unless forced; the same text is no import.
    EXPECT_FALSE(ImportFindPasteboard(ours, settings, false));
    EXPECT_FALSE(ImportFindPasteboard(ours, settings, true));
}

TEST_F(FindPasteboardTest, OptionsTravelWithTheText) {
    FindPasteboard ours(path), other(path);
    CAETempRecord exported;
    Settings(exported, CFSTR("word"), kSearchModeGrep);
    exported.PutBoolean('Case', true, 0);
    ExportFindPasteboard(other, exported);
    auto options = Adopt(CreateFindPasteboardOptions(exported));
    // The option has the opposite sense to 'Case': a case-sensitive search is stored as
    // case-insensitive false.
    EXPECT_EQ(CFDictionaryGetValue(options, CFSTR("NSFindPanelCaseInsensitiveSearch")), kCFBooleanFalse);

    CAETempRecord settings;
    Settings(settings, CFSTR("old"), kSearchModeLiteral);
    ASSERT_TRUE(ImportFindPasteboard(ours, settings, false));
    // Each default is the opposite of the expected value, so these checks pass only if the import
    // stored both flags. 'Wrds' was never set in the exported record and still arrives as false.
    EXPECT_TRUE(settings.GetBoolean('Case', false, 0));
    EXPECT_FALSE(settings.GetBoolean('Wrds', true, 0));
    // The preference is off and the mode was literal, so grep can only have come from the options
    // written with the text.
    EXPECT_EQ(settings.GetEnum('SMod', 0, 0), static_cast<OSType>(kSearchModeGrep));

    // "Starts with" (1) is not entire word; an unknown mode (2) is literal and never escapes.
    SetPreservesGrep(true);
    auto startsWith = Adopt(CFDictionaryCreateMutable(nullptr, 0, &kCFTypeDictionaryKeyCallBacks,
                                                      &kCFTypeDictionaryValueCallBacks));
    SInt32 one = 1, two = 2;
    CFDictionarySetValue(startsWith, CFSTR("NSFindPanelSubstringMatch"),
                         Adopt(CFNumberCreate(nullptr, kCFNumberSInt32Type, &one)).Get());
    CFDictionarySetValue(startsWith, CFSTR("com.orvane.search-options.search-mode"),
                         Adopt(CFNumberCreate(nullptr, kCFNumberSInt32Type, &two)).Get());
    // Sets the two writes apart in time, since the unforced import below must see the second one
    // as a change.
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
    OtherPuts(CFSTR("a.c"), startsWith);
    // Set to true first, so that reading false afterwards shows the import cleared it.
    settings.PutBoolean('Wrds', true, 0);
    ASSERT_TRUE(ImportFindPasteboard(ours, settings, false));
    EXPECT_FALSE(settings.GetBoolean('Wrds', true, 0));
    EXPECT_TRUE(CFEqual(Adopt(settings.CopyCFString(keyDirectObject, 0)).Get(), CFSTR("a.c")));
    EXPECT_EQ(settings.GetEnum('SMod', 0, 0), static_cast<OSType>(kSearchModeLiteral));
}

TEST_F(FindPasteboardTest, AFileOthersCouldWriteIsNotRead) {
    FindPasteboard ours(path);
    OtherPuts(CFSTR("injected"));
    // Adds write permission for group and others. The import below is forced, so it is refused
    // because of the file's mode and not because the content is unchanged.
    chmod(path.c_str(), 0666);
    CAETempRecord settings;
    Settings(settings, CFSTR("mine"), kSearchModeLiteral);
    EXPECT_FALSE(ImportFindPasteboard(ours, settings, true));
    FindPasteboard none{std::string()};
    EXPECT_FALSE(ImportFindPasteboard(none, settings, true));
}

}  // namespace
