// The preference store with the languages' hooks installed as the
// application installs them: language names from the language map, and the
// migrations of older colour preferences and schemes.

#include "CoreFoundation/CFBundle.h"
#include "CoreFoundation/CFNumber.h"
#include "CoreFoundation/CFPropertyList.h"
#include "Foundation/NSUserDefaults.h"
#include "TestSupport.h"
#include "foundation/CPrefManager.h"
#include "languages/ColorPreferenceMigrations.h"
#include "languages/LanguageHooks.h"
#include "languages/XQLanguageMap.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

namespace fs = std::filesystem;
using testsupport::MakeTemporaryFolder;

namespace {
using testsupport::ReadFile;

NSString* S(const char* text) { return NSString::stringWithUTF8String(text); }
NSNumber* N(long long value) { return NSNumber::numberWithLongLong(value); }

// Writes the list as an XML property list, replacing whatever file is at the path. The folder has
// to exist already, since an ofstream creates none. The data comes from a Create call and is
// released here; the list stays the caller's.
void WritePlist(const fs::path& path, CFPropertyListRef list) {
    CFDataRef data = CFPropertyListCreateData(nullptr, list, kCFPropertyListXMLFormat_v1_0, 0, nullptr);
    std::ofstream(path, std::ios::binary) << data->view();
    CFRelease(data);
}

// Gives null where the file can't be read as a dictionary, so callers assert on the result before
// they look inside it.
NSDictionary* PlistAt(const fs::path& path) { return NSDictionary::dictionaryWithContentsOfFile(S(path.c_str())); }

// Each test has its own preferences and support folders and the languages'
// hooks; the store is made on first use and destroyed afterwards.
class LanguagePrefsTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The old store goes before the folders change, so that a store left by an earlier test
        // can't carry on into this one. Both variables and the defaults are then reset before
        // anything here can make a new store.
        CPrefManager::DisposeShared();
        fConfig = MakeTemporaryFolder("config");
        fData = MakeTemporaryFolder("data");
        setenv("QUILLET_CONFIG_DIR", fConfig.c_str(), 1);
        setenv("QUILLET_DATA_DIR", fData.c_str(), 1);
        NSUserDefaults::resetStandardUserDefaults();
        InstallLanguageHooks();
    }
    void TearDown() override {
        CPrefManager::DisposeShared();
        NSUserDefaults::resetStandardUserDefaults();
        unsetenv("QUILLET_CONFIG_DIR");
        unsetenv("QUILLET_DATA_DIR");
    }
    // Makes the store on the first call instead of in SetUp, so that a test can first put files
    // into the configuration folder and see what making the store does with them.
    CPrefManager& Store() {
        if (!CPrefManager::Shared()) {
            EXPECT_EQ(CPrefManager::MakeShared(), noErr);
        }
        return *CPrefManager::Shared();
    }
    NSUserDefaults* Defaults() { return NSUserDefaults::standardUserDefaults(); }
    // Writes straight to the defaults, past CPrefManager, the way a value stored earlier would be
    // found.
    void Put(const char* key, const NSObject* value) { Defaults()->setObject(value, S(key)); }

    fs::path fConfig;
    fs::path fData;
};

TEST_F(LanguagePrefsTest, PerLanguageKeysCarryTheNameTheLanguageMapGives) {
    NSMutableDictionary* plist = NSMutableDictionary::dictionary();
    plist->setObject(S("QlLg"), S("XQLMLanguageCode"));
    plist->setObject(S("Quillang"), S("XQLMLanguageDisplayName"));
    // The map is shared by the whole process, so this language stays registered until the
    // unloadModule call further down.
    ASSERT_TRUE(XQLanguageMap::sharedLanguageMap()->addLanguagePropertyList(plist, nullptr, nullptr, nullptr));
    struct Row {
        OSType language;
        const char* expected;
    };
    // Only a language the map can name gets a suffix: 'QlLg' gives TabWidth_Quillang, while the
    // unregistered 'Zzzz' and the code 'null' both give the bare key.
    for (const Row& row : {Row{'QlLg', "TabWidth_Quillang"}, Row{'Zzzz', "TabWidth"}, Row{'null', "TabWidth"}}) {
        CFStringRef key = CPrefManager::CopyKeyForLanguage(row.language, CFSTR("TabWidth"));
        EXPECT_EQ(CFStringGetUTF8(key), row.expected);
        CFRelease(key);
    }
    CPrefManager& store = Store();
    Put("TabWidth", N(4));
    // The bare key holds 4 and the suffixed one 8, so the reads below show which key was used: 8
    // for 'QlLg', and 4 for 'Zzzz', which has no name.
    store.SetValueForLanguage('QlLg', CFSTR("TabWidth"), N(8));
    EXPECT_EQ(Defaults()->integerForKey(S("TabWidth_Quillang")), 8);
    EXPECT_EQ(store.GetShortForLanguage('QlLg', CFSTR("TabWidth")), 8);
    EXPECT_EQ(store.GetShortForLanguage('Zzzz', CFSTR("TabWidth")), 4);
    // Without the language its name is gone too, so the key is the bare one again and the read
    // gives 4, although TabWidth_Quillang still holds 8.
    XQLanguageMap::sharedLanguageMap()->unloadModule('QlLg');
    EXPECT_EQ(store.GetShortForLanguage('QlLg', CFSTR("TabWidth")), 4);
}

TEST_F(LanguagePrefsTest, MakingTheStoreMigratesOldColours) {
    fs::create_directories(fConfig);
    // The preferences file is named after the main bundle's identifier. It has to be written
    // before Store() is called, because making the store is what runs the migration.
    const std::string identifier = CFStringGetUTF8(CFBundleGetIdentifier(CFBundleGetMainBundle()));
    WritePlist(fConfig / (identifier + ".plist"), NSDictionary::dictionaryWithObject(S("rgb(7,8,9)"), S("StringColor")));
    Store();
    EXPECT_EQ(Defaults()->integerForKey(S("ColorSchemeFormatVersion")), 3);
    // The new key is the run kind com.orvane.xqlm.string with bullets (U+2022) in place of its
    // dots.
    EXPECT_TRUE(S("rgb(7,8,9)")->isEqual(Defaults()->objectForKey(S("com\u2022orvane\u2022xqlm\u2022string"))));
    EXPECT_TRUE(fs::is_directory(fData / "Quillet" / "Color Schemes"));
}

TEST_F(LanguagePrefsTest, OldColourKeysAreCopiedToRunKindKeysUntilTheFormatIsCurrent) {
    Store();
    // Making the store has already set the version to 3, and with that in place the migration
    // would do nothing. Removing it makes the preferences look old again.
    Defaults()->removeObjectForKey(S("ColorSchemeFormatVersion"));
    Put("CommentsColor", S("rgb(1,2,3)"));
    MigrateColorPreferencesToRunKinds();
    EXPECT_TRUE(S("rgb(1,2,3)")->isEqual(Defaults()->objectForKey(S("com\u2022orvane\u2022xqlm\u2022comment"))));
    // The value is copied, not moved: the old key keeps its colour.
    EXPECT_TRUE(S("rgb(1,2,3)")->isEqual(Defaults()->objectForKey(S("CommentsColor"))));
    EXPECT_EQ(Defaults()->integerForKey(S("ColorSchemeFormatVersion")), 3);

    Put("KeywordsColor", S("rgb(4,5,6)"));
    // The version is 3 again by now, so this second call leaves KeywordsColor alone and no run
    // kind key appears for it.
    MigrateColorPreferencesToRunKinds();
    EXPECT_EQ(Defaults()->objectForKey(S("com\u2022orvane\u2022xqlm\u2022keyword")), nullptr);
}

TEST_F(LanguagePrefsTest, OldColourSchemeFilesAreConvertedBesideThemOnce) {
    // The store is made while the folder holds none of the files below, so what happens to them
    // comes from the explicit conversion call alone.
    Store();
    NSURL* folderURL = CPrefManager::SupportItemURL(S("Color Schemes"), true);
    ASSERT_NE(folderURL, nullptr);
    fs::path folder = CFStringGetUTF8(folderURL->path());
    ASSERT_TRUE(fs::is_directory(folder));
    EXPECT_EQ(folder, fData / "Quillet" / "Color Schemes");

    NSMutableDictionary* old = NSMutableDictionary::dictionary();
    // Components run to 65535, so this is full blue: hue 240 of 360 is the 0.67 expected below,
    // with saturation 1.00. The third number is brightness, since a lightness of 1.00 would be
    // white.
    old->setObject(S("rgb(0,0,65535)"), S("Color:Comment"));
    old->setObject(S("x"), S("Color:Three:Parts"));
    old->setObject(N(1), S("ColorSchemeFormatVersion"));
    // One file for each case. Mine is converted; Factory Defaults has the same contents and is
    // passed over for its name; Kept already has a new scheme beside it; Current has format
    // version 3.
    WritePlist(folder / "Mine.xqcolors", old);
    WritePlist(folder / "Factory Defaults.xqcolors", old);
    WritePlist(folder / "Kept.xqcolors", old);
    WritePlist(folder / "Kept.xqColorScheme", NSDictionary::dictionaryWithObject(S("mine"), S("Marker")));
    WritePlist(folder / "Current.xqcolors", NSDictionary::dictionaryWithObject(N(3), S("ColorSchemeFormatVersion")));
    WritePlist(folder / "Broken.xqcolors", old);
    std::ofstream(folder / "Broken.xqColorScheme") << "damaged scheme";
    std::ofstream(folder / "Unreadable.xqcolors") << "not a plist";

    // Keeps anything the conversion writes to stderr out of the test's output. The captured text
    // is dropped, not checked.
    testing::internal::CaptureStderr();
    ConvertOldColorSchemeFiles();
    testing::internal::GetCapturedStderr();

    NSDictionary* converted = PlistAt(folder / "Mine.xqColorScheme");
    ASSERT_NE(converted, nullptr);
    EXPECT_TRUE(S("hsla(0.67, 1.00, 1.00, 1.00)")->isEqual(converted->objectForKey(S("com.orvane.xqlm.comment"))));
    EXPECT_EQ(converted->objectForKey(S("Color:Three:Parts")), nullptr);
    EXPECT_TRUE(fs::exists(folder / "Mine.xqcolors"));
    EXPECT_FALSE(fs::exists(folder / "Factory Defaults.xqColorScheme"));
    EXPECT_FALSE(fs::exists(folder / "Current.xqColorScheme"));
    // A count of 1 means the file still holds just its Marker entry and was not written over.
    EXPECT_EQ(PlistAt(folder / "Kept.xqColorScheme")->count(), 1u);
    // That a new scheme file exists is enough to stop the conversion, even when its contents are
    // no property list.
    EXPECT_EQ(ReadFile(folder / "Broken.xqColorScheme"), "damaged scheme");
    NSDictionary* fromUnreadable = PlistAt(folder / "Unreadable.xqColorScheme");
    ASSERT_NE(fromUnreadable, nullptr);
    // An old file that can't be parsed still gets a new scheme beside it, an empty one.
    EXPECT_EQ(fromUnreadable->count(), 0u);
}

}  // namespace
