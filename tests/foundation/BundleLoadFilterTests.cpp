// The bundle-load filter: real bundles with a real shared object as their
// executable, one in an add-on place of the user's Library folder (refused,
// with the refusal error) and one elsewhere (loaded).

#include "foundation/BundleLoadFilter.h"

#include "Foundation/NSPathUtilities.h"

#include <TestSupport.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

namespace {

std::string UserLibrary() {
    NSArray* folders = NSSearchPathForDirectoriesInDomains(NSLibraryDirectory, NSUserDomainMask, true);
    for (NSString* folder : NSArrayItems<NSString>(folders))
        return folder->UTF8String();
    return {};
}

// A bundle folder whose executable is a copy of a system library.
std::filesystem::path MakeBundle(const std::filesystem::path& folder) {
    std::filesystem::create_directories(folder / "Contents/MacOS");
    testsupport::WriteFile(folder / "Contents/Info.plist", R"(<?xml version="1.0" encoding="UTF-8"?>
<plist version="1.0"><dict>
<key>CFBundleIdentifier</key><string>com.example.addon</string>
<key>CFBundleExecutable</key><string>addon</string>
</dict></plist>)");
    std::filesystem::copy_file("/usr/lib/x86_64-linux-gnu/libz.so.1", folder / "Contents/MacOS/addon");
    return folder;
}

}  // namespace

TEST(BundleLoadFilter, RefusedPlacesAreMatchedWithoutRegardToCase) {
    const std::string library = UserLibrary();
    ASSERT_FALSE(library.empty());
    struct Case {
        std::string path;
        bool refused;
    } cases[] = {
        {library + "/Input Managers/Thing.bundle", true},
        {library + "/inputmanagers/Thing.bundle", true},
        {library + "/Internet Plug-Ins/Flash Player.plugin", true},
        {library + "/ScriptingAdditions/SIMBL.osax", true},
        {library + "/QuickTimeX/Codec.component", true},  // "QuickTime/" appended as a path component
        {library + "/Application Support/Other/Plugin.bundle", false},
        {"/opt/Input Managers/Thing.bundle", false},
        {"", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(IsRefusedBundlePath(c.path), c.refused) << c.path;
}

TEST(BundleLoadFilter, ARefusedBundleDoesNotLoadAndSaysWhy) {
    if (!std::filesystem::exists("/usr/lib/x86_64-linux-gnu/libz.so.1"))
        GTEST_SKIP() << "no shared object to load";
    const std::filesystem::path refused = MakeBundle(std::filesystem::path(UserLibrary()) / "Input Managers/Addon.bundle");
    const std::filesystem::path allowed = MakeBundle(testsupport::MakeTemporaryFolder("bundles") / "Addon.bundle");
    ASSERT_TRUE(InstallBundleLoadPatch());
    EXPECT_TRUE(InstallBundleLoadPatch()) << "installed before";

    NSBundle* bad = NSBundle::bundleWithPath(NSString::stringWithUTF8String(refused.c_str()));
    ASSERT_NE(bad, nullptr);
    CFErrorRef error = nullptr;
    EXPECT_FALSE(CFBundleLoadExecutableAndReturnError(bad, &error));
    ASSERT_NE(error, nullptr);
    EXPECT_EQ(CFErrorGetCode(error), kRefusedBundleErrorCode);
    EXPECT_EQ(CFStringGetUTF8(CFErrorGetDomain(error)), "com.example.addon");
    CFDictionaryRef info = CFErrorCopyUserInfo(error);
    ASSERT_NE(info, nullptr);
    const std::string path = CFStringGetUTF8(static_cast<CFStringRef>(CFDictionaryGetValue(info, CFSTR("path"))));
    EXPECT_TRUE(path.ends_with("/Input Managers/Addon.bundle")) << path;
    EXPECT_NE(CFDictionaryGetValue(info, CFSTR("url")), nullptr);
    CFRelease(info);
    CFRelease(error);
    EXPECT_FALSE(CFBundleLoadExecutable(bad));

    NSBundle* good = NSBundle::bundleWithPath(NSString::stringWithUTF8String(allowed.c_str()));
    ASSERT_NE(good, nullptr);
    EXPECT_TRUE(CFBundleLoadExecutableAndReturnError(good, &error));
    EXPECT_EQ(error, nullptr);
    EXPECT_NE(CFBundleGetFunctionPointerForName(good, CFSTR("zlibVersion")), nullptr);
}
