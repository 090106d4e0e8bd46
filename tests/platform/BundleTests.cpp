/*
 * Exercises bundle lookup, version packing, localized strings, string lists and the standard
 * folder paths against the project's own Resources folder and a bundle written to a temporary
 * folder. Most checks turn a CF result into UTF-8 text first; Taken and PathOf also release the
 * object they are given, which suits the Copy functions. Results of Get functions are borrowed and
 * are not released.
 */
#include "CoreFoundation/CFArray.h"
#include "CoreFoundation/CFBundle.h"
#include "CoreFoundation/CFNumber.h"
#include "CoreServices/TextUtils.h"
#include "Foundation/NSPathUtilities.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <optional>

namespace fs = std::filesystem;

namespace {

// Resolves the ".." parts and symbolic links up front, because the tests compare paths as plain
// text.
const std::string kResources = fs::weakly_canonical(fs::path(QL_TEST_FIXTURES_DIR) / ".." / ".." / "Resources").string();

// Consumes the caller's reference. A null string becomes nullopt, so a missing result can't be
// mistaken for an empty one.
std::optional<std::string> Taken(CFStringRef string) {
    if (!string)
        return std::nullopt;
    std::string text = CFStringGetUTF8(string);
    CFRelease(string);
    return text;
}

// Consumes the URL's reference after reading the path, so a Copy call can be passed straight in.
std::string PathOf(CFURLRef url) {
    std::string path = _CFURLGetFileSystemPath(url);
    if (url)
        CFRelease(url);
    return path;
}

// The string belongs to the autorelease pool, so callers must not release it.
CFStringRef String(const char* text) { return static_cast<CFStringRef>(CFAutorelease(CFStringCreateWithUTF8(text))); }

TEST(CFBundle, MainBundleReadsItsIdentityFromInfoPlist) {
    NSAutoreleasePool pool;
    CFBundleRef main = CFBundleGetMainBundle();
    ASSERT_TRUE(main);
    // Repeated calls must return the same object, not an equal one.
    EXPECT_EQ(main, CFBundleGetMainBundle());
    EXPECT_EQ(CFStringGetUTF8(CFBundleGetIdentifier(main)), "com.orvane.Quillet");
    auto* name = static_cast<CFStringRef>(CFBundleGetValueForInfoDictionaryKey(main, kCFBundleNameKey));
    EXPECT_EQ(CFStringGetUTF8(name), "Quillet");
    EXPECT_EQ(CFStringGetUTF8(CFBundleGetDevelopmentRegion(main)), "English");
    EXPECT_EQ(CFBundleGetValueForInfoDictionaryKey(main, String("NoSuchKey")), nullptr);
    // Major 0 packs as 00, minor 1 and the absent third part as 10, then 80 for a version without
    // a stage letter and 00 for its number.
    EXPECT_EQ(CFBundleGetVersionNumber(main), 0x00108000u);  // "0.1"
    EXPECT_EQ(PathOf(CFBundleCopyResourcesDirectoryURL(main)), kResources);
    EXPECT_EQ(CFStringGetUTF8(NSBundle::mainBundle()->bundleIdentifier()), "com.orvane.Quillet");
}

TEST(CFBundle, PacksVersionsInTheVersForm) {
    // The packed form is two decimal digits of major version, one of minor, one of fix, a stage
    // byte and a release byte. So 1.2.3b4 gives 01, 23, 60 for b, and 04; d packs as 20, a as 40,
    // and f or no letter as 80. Anything that doesn't fit gives 0: 100 needs three digits, 10.11.6
    // has a two-digit minor part, and 256 exceeds the last byte.
    const std::pair<const char*, UInt32> cases[] = {
        {"1.2.3b4", 0x01236004}, {"3.1", 0x03108000}, {"3.1.4d3", 0x03142003}, {"3.1.4a3", 0x03144003},
        {"10", 0x10008000},      {"2.0f1", 0x02008001}, {"100", 0},           {"10.11.6", 0},
        {"1.2.3x", 0},           {"1.2.3b256", 0},      {"", 0},              {"1.", 0},
    };
    for (const auto& [text, packed] : cases) {
        SCOPED_TRACE(text);
        EXPECT_EQ(_CFBundleVersionNumberFromString(String(text)), packed);
    }
}

TEST(CFBundle, FindsResourcesByNameTypeAndFolder) {
    NSAutoreleasePool pool;
    CFBundleRef main = CFBundleGetMainBundle();
    const std::string resources = kResources;
    EXPECT_EQ(PathOf(CFBundleCopyResourceURL(main, CFSTR("Info"), CFSTR("plist"), nullptr)), resources + "/Info.plist");
    // Localized folders are searched after the top level.
    EXPECT_EQ(PathOf(CFBundleCopyResourceURL(main, CFSTR("StringLists"), CFSTR(".plist"), nullptr)),
              resources + "/English.lproj/StringLists.plist");
    // The extension may also be part of the name, with a null type. The call before this one shows
    // that a type may carry its leading dot.
    EXPECT_EQ(PathOf(CFBundleCopyResourceURL(main, CFSTR("StringLists.plist"), nullptr, nullptr)),
              resources + "/English.lproj/StringLists.plist");
    EXPECT_EQ(CFBundleCopyResourceURL(main, CFSTR("Missing"), CFSTR("plist"), nullptr), nullptr);
    // Names the localized folder explicitly, so the search order plays no part here.
    EXPECT_EQ(CFStringGetUTF8(NSBundle::mainBundle()->pathForResource(NSSTR("StringLists"), NSSTR("plist"),
                                                                      NSSTR("English.lproj"))),
              resources + "/English.lproj/StringLists.plist");
}

TEST(CFBundle, ReadsBundleFoldersWithLocalizedTablesAndHelpers) {
    auto folder = testsupport::MakeTemporaryFolder("bundle");
    fs::path contents = folder / "Plug.bundle" / "Contents";
    fs::create_directories(contents / "Resources" / "English.lproj");
    fs::create_directories(contents / "Resources" / "Sub");
    fs::create_directories(contents / "Helpers");
    // Holds exactly four keys of three value types; the dictionary count below depends on that
    // number.
    std::ofstream(contents / "Info.plist") << R"(<?xml version="1.0" encoding="UTF-8"?>
<plist version="1.0"><dict>
<key>CFBundleIdentifier</key><string>com.example.plug</string>
<key>CFBundleVersion</key><string>2.1.3b7</string>
<key>Count</key><integer>3</integer>
<key>Kinds</key><array><string>a</string></array>
</dict></plist>)";
    // The table has one filled and one empty entry, because an empty translation must be told
    // apart from a missing one.
    std::ofstream(contents / "Resources" / "English.lproj" / "Messages.plist") << R"(<?xml version="1.0"?>
<plist version="1.0"><dict><key>Hello</key><string>Grüß dich</string><key>Empty</key><string></string></dict></plist>)";
    std::ofstream(contents / "Resources" / "Sub" / "data.txt") << "x";
    std::ofstream(contents / "Helpers" / "tool") << "#!/bin/sh\n";

    NSAutoreleasePool pool;
    // The path goes in as bytes with an explicit length, and the last argument marks it as a
    // directory.
    CFURLRef url = CFURLCreateFromFileSystemRepresentation(
        kCFAllocatorDefault, reinterpret_cast<const UInt8*>((folder / "Plug.bundle").c_str()),
        static_cast<CFIndex>((folder / "Plug.bundle").string().size()), true);
    CFBundleRef bundle = CFBundleCreate(kCFAllocatorDefault, url);
    // The URL is released before the bundle is used, so the bundle must not rely on the caller's
    // reference.
    CFRelease(url);
    ASSERT_TRUE(bundle);
    EXPECT_EQ(CFStringGetUTF8(CFBundleGetIdentifier(bundle)), "com.example.plug");
    // 2.1.3b7 packs as 02, 13, 60 for b, and 07.
    EXPECT_EQ(CFBundleGetVersionNumber(bundle), 0x02136007u);
    CFTypeRef count = CFBundleGetValueForInfoDictionaryKey(bundle, CFSTR("Count"));
    ASSERT_TRUE(count);
    EXPECT_EQ(CFGetTypeID(count), CFNumberGetTypeID());
    CFTypeRef kinds = CFBundleGetValueForInfoDictionaryKey(bundle, CFSTR("Kinds"));
    ASSERT_TRUE(kinds);
    EXPECT_EQ(CFArrayGetCount(static_cast<CFArrayRef>(kinds)), 1);
    // Just the four keys of the file: the loaded dictionary must hold no extra entries.
    EXPECT_EQ(CFDictionaryGetCount(CFBundleGetInfoDictionary(bundle)), 4);
    EXPECT_EQ(PathOf(CFBundleCopyResourceURL(bundle, CFSTR("data"), CFSTR("txt"), CFSTR("Sub"))),
              (contents / "Resources" / "Sub" / "data.txt").string());
    // The tool is looked up by bare name and found in Contents/Helpers.
    EXPECT_EQ(PathOf(CFBundleCopyAuxiliaryExecutableURL(bundle, CFSTR("tool"))), (contents / "Helpers" / "tool").string());

    EXPECT_EQ(Taken(CFBundleCopyLocalizedString(bundle, CFSTR("Hello"), CFSTR("fallback"), CFSTR("Messages"))),
              "Grüß dich");
    EXPECT_EQ(Taken(CFBundleCopyLocalizedString(bundle, CFSTR("Other"), CFSTR("fallback"), CFSTR("Messages"))),
              "fallback");
    // With no entry and an empty fallback, the key itself is returned. The same holds below for a
    // null fallback and a table that doesn't exist.
    EXPECT_EQ(Taken(CFBundleCopyLocalizedString(bundle, CFSTR("Other"), CFSTR(""), CFSTR("Messages"))), "Other");
    EXPECT_EQ(Taken(CFBundleCopyLocalizedString(bundle, CFSTR("Other"), nullptr, CFSTR("NoTable"))), "Other");
    // The entry exists but is empty, so it wins over the fallback "v".
    EXPECT_EQ(Taken(CFBundleCopyLocalizedString(bundle, CFSTR("Empty"), CFSTR("v"), CFSTR("Messages"))), "");
    CFRelease(bundle);

    EXPECT_EQ(CFBundleCreate(kCFAllocatorDefault, nullptr), nullptr);
}

TEST(CFBundle, MapsTheContentsFolderOntoTheInstalledLayout) {
    NSAutoreleasePool pool;
    NSBundle* main = NSBundle::mainBundle();
    const auto& layout = main->layout();
    EXPECT_EQ(CFStringGetUTF8(main->pathForContentsItem(NSSTR("Contents/Helpers/crashwatch"))),
              layout.helpersPath + "/crashwatch");
    // Naming the folder alone gives the mapped folder with no trailing slash.
    EXPECT_EQ(CFStringGetUTF8(main->pathForContentsItem(NSSTR("Contents/Resources"))), layout.resourcesPath);
    EXPECT_EQ(CFStringGetUTF8(main->pathForContentsItem(NSSTR("Contents/Info.plist"))), layout.infoPlistPath);
    // The leading "Contents/" may be left out.
    EXPECT_EQ(CFStringGetUTF8(main->pathForContentsItem(NSSTR("PlugIns/x.bundle"))), layout.plugInsPath + "/x.bundle");
    // Frameworks has no folder of its own in the layout, so it lands under the support files.
    EXPECT_EQ(CFStringGetUTF8(main->pathForContentsItem(NSSTR("Contents/Frameworks"))),
              layout.supportFilesPath + "/Frameworks");
}

TEST(TextUtils, ReadsStringListItemsAsPascalStrings) {
    Str255 text;
    GetIndString(text, 501, 3);
    // A Pascal string keeps its length in byte 0 and its characters from byte 1, with no
    // terminator, so the length must be passed on.
    EXPECT_EQ(std::string(reinterpret_cast<char*>(text + 1), text[0]), "Delete");
    GetIndString(text, 202, 2);  // the apostrophe U+2019 is 0xD5 in Mac OS Roman
    std::string item(reinterpret_cast<char*>(text + 1), text[0]);
    // The hex escape ends before the t, which isn't a hex digit, so this searches for byte D5
    // between "don" and "t".
    EXPECT_NE(item.find("don\xD5t"), std::string::npos);
    // Items count from 1, so index 0 is invalid, as are an index past the end and an unknown list.
    // The buffer still holds the previous item at first, so a length of 0 proves it was
    // overwritten.
    for (auto [list, index] : {std::pair<SInt16, SInt16>{501, 0}, {501, 99}, {9999, 1}}) {
        GetIndString(text, list, index);
        EXPECT_EQ(text[0], 0);
    }
}

TEST(PathUtilities, SearchTheLibraryFoldersOfTheDomains) {
    NSAutoreleasePool pool;
    const std::string home = testsupport::TemporaryHome().string();
    // Only the first path is compared, which pins the user's domain ahead of the local one.
    NSArray* expanded = NSSearchPathForDirectoriesInDomains(NSLibraryDirectory, NSUserDomainMask | NSLocalDomainMask, true);
    ASSERT_EQ(CFArrayGetCount(expanded), 2);
    EXPECT_EQ(CFStringGetUTF8(static_cast<CFStringRef>(CFArrayGetValueAtIndex(expanded, 0))),
              home + "/.local/share/quillet");
    // Without tilde expansion the home folder stays as "~".
    NSArray* tilde = NSSearchPathForDirectoriesInDomains(NSApplicationSupportDirectory, NSUserDomainMask, false);
    ASSERT_EQ(CFArrayGetCount(tilde), 1);
    EXPECT_EQ(CFStringGetUTF8(static_cast<CFStringRef>(CFArrayGetValueAtIndex(tilde, 0))), "~/.local/share/quillet");
    // A domain without folders gives an empty array.
    EXPECT_EQ(CFArrayGetCount(NSSearchPathForDirectoriesInDomains(NSLibraryDirectory, NSNetworkDomainMask, true)), 0);
}

TEST(PathUtilities, NameTheHomeAndTemporaryFolders) {
    NSAutoreleasePool pool;
    EXPECT_EQ(CFStringGetUTF8(NSHomeDirectory()), testsupport::TemporaryHome().string());
    std::string temporary = CFStringGetUTF8(NSTemporaryDirectory());
    // The trailing slash lets callers append a file name directly.
    EXPECT_EQ(temporary.back(), '/');
    EXPECT_TRUE(fs::is_directory(temporary));
}

}  // namespace
