// Colour scheme files: listed, loaded from the user's folder before the
// factory one, migrated and completed (and written back once), and applied
// as preference defaults.

#include "CoreFoundation/CFNumber.h"
#include "Foundation/NSUserDefaults.h"
#include "TestSupport.h"
#include "languages/ColorSchemes.h"
#include "languages/RunKinds.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace fs = std::filesystem;

namespace {

// Runs the colour scheme loader against real files. A reference dictionary says which scheme is
// wanted, a temporary folder plays the user's folder and the source resources supply the factory
// one. Each loaded scheme is read back as strings, and file write times show whether loading
// touched the disk. The last test goes through the shared user defaults instead, where the chosen
// scheme's colours are looked up under converted run-kind keys.
NSString* S(const char* text) { return NSString::stringWithUTF8String(text); }

// The name is the file name without folder or extension, so "/elsewhere/Mine.xqcolors" gives
// "Mine", while the path is kept in full.
NSDictionary* Reference(const std::string& path) {
    NSMutableDictionary* reference = NSMutableDictionary::dictionary();
    reference->setObject(S(fs::path(path).stem().c_str()), S("name"));
    reference->setObject(S(path.c_str()), S("path"));
    return reference;
}

// A missing key and a value that is not a string both give "", so a check against "" proves that
// the key is present and holds text.
std::string Text(NSDictionary* scheme, const char* key) {
    auto* value = dynamic_cast<NSString*>(scheme->objectForKey(S(key)));
    return value ? value->UTF8String() : "";
}

NSURL* BuiltInFolder() {
    return NSURL::fileURLWithPath(S((std::string(QL_SOURCE_RESOURCES) + "/Color Schemes").c_str()), true);
}

TEST(ColorSchemeLoadingTest, TheFactorySchemesAreListedInFinderOrder) {
    NSArray* schemes = ListBuiltInColorSchemes();
    // Stops the test here on a wrong count, since the lines below index the array.
    ASSERT_EQ(schemes->count(), 2u);
    EXPECT_EQ(Text(static_cast<NSDictionary*>(schemes->objectAtIndex(0)), "name"), "Zendrel Dark");
    EXPECT_EQ(Text(static_cast<NSDictionary*>(schemes->objectAtIndex(1)), "name"), "Zendrel Light");
    // A folder that does not exist gives an empty array rather than null; the result is
    // dereferenced at once.
    EXPECT_EQ(ListColorSchemesInFolder(NSURL::fileURLWithPath(S("/nonexistent/folder"), true))->count(), 0u);
}

TEST(ColorSchemeLoadingTest, AnOldUserSchemeIsMigratedCompletedFromTheDarkSchemeAndWrittenBackOnce) {
    const fs::path user = testsupport::MakeTemporaryFolder("schemes");
    const fs::path file = user / "Mine.xqColorScheme";
    // The stream is a temporary, so the file is flushed and closed at the end of this statement,
    // before anything loads it. The scheme has a near-black background and no keyword colour, so
    // that colour has to come from completion.
    std::ofstream(file) << "<?xml version=\"1.0\" encoding=\"UTF-8\"?><plist version=\"1.0\"><dict>"
                           "<key>BackgroundColor</key><string>hsla(0.00, 0.00, 0.05, 1.00)</string>"
                           "<key>Color:Comment</key><string>rgb(0,65535,0)</string>"
                           "<key>Color:Old:Part</key><string>x</string>"
                           "<key>SpellingColor_Ruby</key><string>x</string>"
                           "</dict></plist>";
    NSURL* userFolder = NSURL::fileURLWithPath(S(user.c_str()), true);
    // The old extension finds the scheme of the same name.
    NSDictionary* scheme =
        LoadColorSchemeFromFolders(Reference("/elsewhere/Mine.xqcolors"), true, true, userFolder, BuiltInFolder());
    ASSERT_NE(scheme, nullptr);
    // Searching backwards from position 0 can match only at the start, so this is a prefix test:
    // the old rgb( value must have become an hsla( one under the new key.
    EXPECT_EQ(Text(scheme, "com.orvane.xqlm.comment").rfind("hsla(", 0), 0u) << Text(scheme, "com.orvane.xqlm.comment");
    EXPECT_EQ(scheme->objectForKey(S("Color:Old:Part")), nullptr);
    EXPECT_EQ(scheme->objectForKey(S("SpellingColor_Ruby")), nullptr);
    EXPECT_EQ(Text(scheme, "com.orvane.xqlm.keyword"), "hsla(0.58, 0.80, 0.72, 1.00)");  // the dark defaults
    EXPECT_NE(Text(scheme, "DifferenceHighlightColor"), "");

    // Taken after the first load has written the file, so the comparison at the end detects a
    // second write.
    const auto written = fs::last_write_time(file);
    NSDictionary* again = NSDictionary::dictionaryWithContentsOfFile(S(file.c_str()));
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(Text(again, "com.orvane.xqlm.keyword"), "hsla(0.58, 0.80, 0.72, 1.00)");  // it was written back
    // Starts as true so that the check below proves the call itself clears it.
    bool changed = true;
    CompleteColorScheme(again, &changed);
    EXPECT_FALSE(changed);
    // This reference names the user file itself, now complete, and loading it must find nothing to
    // change.
    LoadColorSchemeFromFolders(Reference(file.string()), true, true, userFolder, BuiltInFolder());
    EXPECT_EQ(fs::last_write_time(file), written);  // nothing more to write
}

TEST(ColorSchemeLoadingTest, AWhiteSchemeIsCompletedFromTheLightSchemeAndAFactorySchemeIsNeverWritten) {
    const fs::path user = testsupport::MakeTemporaryFolder("schemes");
    NSURL* userFolder = NSURL::fileURLWithPath(S(user.c_str()), true);
    // The user folder is empty and the path "x/..." only supplies a name, so the scheme has to
    // come from the factory folder.
    NSDictionary* light =
        LoadColorSchemeFromFolders(Reference("x/Zendrel Light.xqColorScheme"), true, true, userFolder, BuiltInFolder());
    ASSERT_NE(light, nullptr);
    EXPECT_EQ(Text(light, "com.orvane.xqlm.keyword"), "hsla(0.66, 0.90, 0.80, 1.00)");
    EXPECT_NE(Text(light, "DifferenceHighlightColor"), "");
    // Loading a factory scheme must not leave a copy in the user's folder either.
    EXPECT_FALSE(fs::exists(user / "Zendrel Light.xqColorScheme"));
    // A name that neither folder holds gives null, not a scheme made of defaults alone.
    EXPECT_EQ(LoadColorSchemeFromFolders(Reference("x/None.xqColorScheme"), true, true, userFolder, BuiltInFolder()),
              nullptr);
}

TEST(ColorSchemeLoadingTest, TheChosenSchemeBecomesThePreferenceDefaults) {
    NSUserDefaults* defaults = NSUserDefaults::standardUserDefaults();
    defaults->setObject(Reference(std::string(QL_SOURCE_RESOURCES) + "/Color Schemes/Zendrel Dark.xqColorScheme"),
                        S("SelectedColorScheme"));
    ASSERT_TRUE(RegisterGlobalColorSchemeDefaults(false));
    ASSERT_TRUE(RegisterGlobalColorSchemeDefaults(true));
    // Colours are registered under the converted key, with the dots of the run kind replaced, so a
    // lookup by the plain kind would not test the same entry.
    auto* keyword = dynamic_cast<NSString*>(defaults->objectForKey(RunKindColorKey(S("com.orvane.xqlm.keyword"))));
    ASSERT_NE(keyword, nullptr);
    EXPECT_TRUE(keyword->isEqualToString(S("hsla(0.58, 0.80, 0.72, 1.00)")));
    EXPECT_TRUE(defaults->boolForKey(S("UseCustomHighlightColor")));
    EXPECT_NE(defaults->objectForKey(S("DifferenceHighlightColor")), nullptr);  // from the completed pass
    // The standard defaults are shared by the whole process, so the choice is taken out again
    // before other tests run.
    defaults->removeObjectForKey(S("SelectedColorScheme"));
    EXPECT_FALSE(RegisterLanguageSchemeDefaults('ZZZZ'));
}

}  // namespace
