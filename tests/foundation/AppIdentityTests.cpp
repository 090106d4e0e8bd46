/*
 * Checks the services that tell the program who and where it is: its name and versions, the system
 * version, the tick clock, the helper tools in its bundle, batched screen updates and the mute
 * state of the sound output. Some expectations rest on the bundle the tests run in, others on
 * bundles, property lists and scripts written to temporary folders. Two small helpers convert
 * between C++ text and CFString and settle who releases what.
 */
#include "CoreFoundation/NSException.h"
#include "HIToolbox/ScreenUpdates.h"
#include "TestSupport.h"
#include "foundation/AppIdentity.h"
#include "foundation/Exception.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <stdexcept>

namespace fs = std::filesystem;

namespace {

// Takes over the reference and releases it, so it suits results of Copy and Create functions but
// not of Get functions. Null becomes "<null>", which keeps it apart from an empty string.
std::string Taken(CFStringRef string) {
    std::string text = string ? CFStringGetUTF8(string) : "<null>";
    if (string)
        CFRelease(string);
    return text;
}

// The string is autoreleased, so callers do not release it, and it stays valid until the
// surrounding pool drains.
CFStringRef Text(const char* utf8) { return static_cast<CFStringRef>(CFAutorelease(CFStringCreateWithUTF8(utf8))); }

TEST(AppIdentity, NamesTheProductAndFillsItIntoTexts) {
    NSAutoreleasePool pool;
    EXPECT_EQ(Taken(CopyApplicationName()), "Quillet");
    // The name replaces the first @ alone; a second one stays as text.
    EXPECT_EQ(Taken(CFStringCreateByInsertingAppName(Text("Welcome to @ and @"))), "Welcome to Quillet and @");
    EXPECT_EQ(Taken(CFStringCreateByInsertingAppName(Text("No placeholder"))), "No placeholder");
    EXPECT_EQ(Taken(CFStringCreateFromStringListResourceWithAppName(kCFAllocatorDefault, 2002, 1)), "Quillet");
    // A missing list gives an empty string and not null.
    EXPECT_EQ(Taken(CFStringCreateFromStringListResourceWithAppName(kCFAllocatorDefault, 9999, 1)), "");

    HFSUniStr255 name;
    EXPECT_TRUE(GetStringListResourceAsHFSUniStr255WithAppName(&name, 2002, 1));
    EXPECT_EQ(std::u16string(name.unicode, name.length), u"Quillet");
    // The plain variant shows what the resource really holds, a bare @, which the variant above
    // replaced with the name.
    EXPECT_TRUE(GetStringListResourceAsHFSUniStr255(&name, 2002, 1));
    EXPECT_EQ(std::u16string(name.unicode, name.length), u"@");
    // On failure the length is set to 0, so the text of the previous call does not linger in the
    // buffer.
    EXPECT_FALSE(GetStringListResourceAsHFSUniStr255(&name, 2002, 9));
    EXPECT_EQ(name.length, 0);
}

TEST(AppIdentity, ReadsTheBuildAndMarketingVersionsFromInfoPlist) {
    NSAutoreleasePool pool;
    ASSERT_NE(GetProductBuildNumberString(), nullptr);
    EXPECT_EQ(CFStringGetUTF8(GetProductBuildNumberString()), "100");
    EXPECT_EQ(GetProductBuildNumber(), 100);
    EXPECT_FALSE(IsPrereleaseBuild());  // an even build
    char buffer[8];
    EXPECT_TRUE(CopyProductBuildNumberCString(buffer, sizeof buffer));
    EXPECT_STREQ(buffer, "100");
    // "100" needs four bytes with its terminator. With three the call fails and leaves an empty
    // string instead of a shortened number.
    EXPECT_FALSE(CopyProductBuildNumberCString(buffer, 3));  // no room for the terminator
    EXPECT_EQ(buffer[0], '\0');
    EXPECT_EQ(CFStringGetUTF8(GetMarketingVersion()), "0.1");
    EXPECT_EQ(CFStringGetUTF8(GetShortMarketingVersion()), "0.1");

    // The short form keeps at most two components.
    const std::pair<const char*, const char*> versions[] = {
        {"3.1", "3.1"}, {"3.1.4", "3.1"}, {"3.1.4.5", "3.1"}, {"7", "7"}};
    for (const auto& [version, shortForm] : versions)
        EXPECT_EQ(Taken(CFStringCreateShortVersion(Text(version))), shortForm) << version;

    bool isPacked = false;
    // In the packed layout 00 is the major version, the next digit 1 the minor and 80 the release
    // stage, so this is 0.1, in line with the marketing version.
    EXPECT_EQ(GetBundleVersionNumber(CFBundleGetMainBundle(), &isPacked), 0x00108000u);
    EXPECT_TRUE(isPacked);
}

TEST(AppIdentity, ReadsUnpackedBundleVersionsAsNumbers) {
    auto folder = testsupport::MakeTemporaryFolder("versions");
    const std::pair<const char*, UInt32> cases[] = {{"<string>100</string>", 100},
                                                    {"<string>2.5.1.7</string>", 2},
                                                    {"<integer>42</integer>", 42},
                                                    {"<real>7.9</real>", 7},
                                                    {"<string>abc</string>", 0},
                                                    {"<array/>", 0}};
    int n = 0;
    for (const auto& [version, expected] : cases) {
        SCOPED_TRACE(version);
        // Each case gets a bundle path of its own, since a bundle once opened at a path may be
        // handed out again with its old property list.
        fs::path bundle = folder / ("B" + std::to_string(++n) + ".bundle");
        fs::create_directories(bundle / "Contents");
        // The stream is a temporary, so the file is written and closed at the end of this
        // statement, before the bundle is opened.
        std::ofstream(bundle / "Contents" / "Info.plist")
            << "<?xml version=\"1.0\"?><plist version=\"1.0\"><dict><key>CFBundleVersion</key>" << version
            << "</dict></plist>";
        NSAutoreleasePool pool;
        NSBundle* b = NSBundle::bundleWithPath(const_cast<NSString*>(Text(bundle.c_str())));
        ASSERT_TRUE(b);
        bool isPacked = false;
        EXPECT_EQ(GetBundleVersionNumber(b, &isPacked), expected);
        EXPECT_EQ(isPacked, expected == 0);  // a usable number is not packed
    }
}

TEST(AppIdentity, WritesPackedVersionsAsText) {
    // 0x03142003 reads as major 03, minor 1, fix 4, stage 20 for d and revision 03. A fix of 0 is
    // left out, and stage 80 shows a suffix only when its revision is not 0. Stages 00 and A0 give
    // no suffix, whatever the revision. The major byte is taken as a plain number, so 0x10 is 16.
    const std::pair<UInt32, const char*> cases[] = {
        {0x03142003, "3.1.4d3"}, {0x03144003, "3.1.4a3"}, {0x03146003, "3.1.4b3"}, {0x03108000, "3.1"},
        {0x03108001, "3.1f1"},   {0x03100005, "3.1"},     {0x10236004, "16.2.3b4"}, {0x0314A003, "3.1.4"},
    };
    for (const auto& [packed, text] : cases)
        EXPECT_EQ(Taken(CopyVersionString(packed)), text) << std::hex << packed;
}

TEST(AppIdentity, PacksSystemVersions) {
    // The major version keeps its decimal digits in the high byte, and minor and fix take one hex
    // digit each: 10.11.6 becomes 10, B, 6. A missing fix counts as 0. Text with one component or
    // with four gives 0.
    const std::pair<const char*, UInt32> cases[] = {
        {"10.11.6", 0x10B6}, {"10.12", 0x10C0}, {"10.9.6", 0x1096}, {"10", 0}, {"10.1.2.3", 0}, {"11.0.1", 0x1101},
    };
    for (const auto& [text, packed] : cases)
        EXPECT_EQ(PackOSVersion(Text(text)), packed) << text;
    EXPECT_EQ(GetOSVersionFromPlist(testsupport::Fixture("SystemVersion-10.11.6.plist").c_str()), 0x10B6u);
    // A file that cannot be read gives 0 and no error.
    EXPECT_EQ(GetOSVersionFromPlist("/nonexistent/SystemVersion.plist"), 0u);
    EXPECT_GE(GetOSVersion(), 0x1090u);
    EXPECT_EQ(GetOSVersion(), GetOSVersion());
}

TEST(AppIdentity, ConvertsTicksToTime) {
    // The conversion is set up before the factors are read. The expected factors make one tick a
    // nanosecond.
    InitTickConversion();
    EXPECT_DOUBLE_EQ(static_cast<double>(GetMicrosecondsPerTick()), 0.001);
    EXPECT_DOUBLE_EQ(static_cast<double>(GetMillisecondsPerTick()), 0.000001);
    UInt64 first = GetMachineTicks();
    // Two readings may fall on the same tick, so equality is allowed.
    EXPECT_GE(GetMachineTicks(), first);
}

TEST(AppIdentity, FindsHelpersInTheBundle) {
    NSAutoreleasePool pool;
    OSStatus err = noErr;
    EXPECT_EQ(CopyHelperURL(nullptr, &err), nullptr);
    EXPECT_EQ(err, paramErr);
    EXPECT_EQ(CopyHelperURL(CFSTR(""), &err), nullptr);
    EXPECT_EQ(err, paramErr);
    CFURLRef url = CopyHelperURL(CFSTR("crashwatch"), &err);
    ASSERT_TRUE(url);
    EXPECT_EQ(err, noErr);
    const std::string expected = CFBundleGetMainBundle()->layout().helpersPath + "/crashwatch";
    EXPECT_EQ(_CFURLGetFileSystemPath(url), expected);
    // CopyHelperURL hands over a reference, which the caller has to release.
    CFRelease(url);
    char path[1024];
    EXPECT_EQ(GetHelperPath(CFSTR("crashwatch"), path, sizeof path), noErr);
    EXPECT_EQ(std::string(path), expected);
    // A buffer too small for the path is reported as a file not found, and the path is emptied, so
    // a cut-off path cannot be used by mistake.
    EXPECT_EQ(GetHelperPath(CFSTR("crashwatch"), path, 4), fnfErr);
    EXPECT_STREQ(path, "");

    auto folder = testsupport::MakeTemporaryFolder("helpers");
    fs::path helpers = folder / "App.bundle" / "Contents" / "Helpers";
    fs::create_directories(helpers);
    std::ofstream(helpers / "tool") << "#!/bin/sh\n";
    std::ofstream(helpers / "tool.sh") << "#!/bin/sh\n";
    NSBundle* bundle = NSBundle::bundleWithPath(const_cast<NSString*>(Text((folder / "App.bundle").c_str())));
    ASSERT_TRUE(bundle);
    EXPECT_EQ(CFStringGetUTF8(NSBundleHelpers::helperPath(bundle)), helpers.string());
    EXPECT_EQ(CFStringGetUTF8(NSBundleHelpers::pathForHelper(bundle, NSSTR("tool"))), (helpers / "tool").string());
    // An empty extension means the same as none: the name is used without a trailing dot.
    EXPECT_EQ(CFStringGetUTF8(NSBundleHelpers::pathForHelper(bundle, NSSTR("tool"), NSSTR(""))),
              (helpers / "tool").string());
    EXPECT_EQ(CFStringGetUTF8(NSBundleHelpers::pathForHelper(bundle, NSSTR("tool"), NSSTR("sh"))),
              (helpers / "tool.sh").string());
    // An absent helper gives null, so a path that is returned belongs to an existing file.
    EXPECT_EQ(NSBundleHelpers::pathForHelper(bundle, NSSTR("absent")), nullptr);
    EXPECT_EQ(NSBundleHelpers::pathForHelper(bundle, nullptr), nullptr);
    EXPECT_FALSE(IsXcodeRunning());
    EXPECT_EQ(CopyXcodeURL(), nullptr);
}

TEST(AppIdentity, BatchesScreenUpdatesAndRestoresThemOnEveryWayOut) {
    EXPECT_FALSE(IsInScreenUpdateBatch());
    bool ranInside = false;
    PerformWithScreenUpdatesDisabled([&] {
        // The state is recorded before the exception is raised, because nothing after the raise
        // runs. The nested batch then has to end without upsetting the outer one.
        ranInside = IsInScreenUpdateBatch() && _ScreenUpdatesDisabledDepth() == 1;
        PerformWithScreenUpdatesDisabled([] {});
        // The exception does not leave the batch: the test carries on below and finds the depth
        // back at 0.
        NSException::raise(NSSTR("TestException"), NSSTR("thrown inside the batch"));
    });
    EXPECT_TRUE(ranInside);
    EXPECT_FALSE(IsInScreenUpdateBatch());
    EXPECT_EQ(_ScreenUpdatesDisabledDepth(), 0);

    PerformWithScreenUpdatesDisabled([] { RaiseOSErr(CODE_LOCATION, -36); });  // logged and swallowed
    EXPECT_EQ(_ScreenUpdatesDisabledDepth(), 0);

    // A C++ exception of another type does reach the caller, but the depth is restored on its way
    // out.
    EXPECT_THROW(PerformWithScreenUpdatesDisabled([] { throw std::runtime_error("passes on"); }),
                 std::runtime_error);
    EXPECT_FALSE(IsInScreenUpdateBatch());
    EXPECT_EQ(_ScreenUpdatesDisabledDepth(), 0);
    PlayAlertSound();
}

// The mixer is asked through pactl from PATH; anything but a clear answer is "not muted".
TEST(EnvironmentServices, SoundIsMutedOnlyWhenPactlSaysSo) {
    const fs::path folder = testsupport::MakeTemporaryFolder("pactl");
    // The value is copied into a string at once, because the pointer from getenv may no longer be
    // valid after setenv.
    const char* oldPath = std::getenv("PATH");
    const std::string savedPath = oldPath ? oldPath : "";
    struct Case {
        const char* name;
        const char* script;  // null: no pactl at all
        bool muted;
    };
    const Case cases[] = {
        {"muted", "printf 'Mute: yes\\n'", true},
        {"not muted", "printf 'Mute: no\\n'", false},
        {"no sound server", "echo 'Connection failure' >&2; exit 1", false},
        {"an answer of another kind", "printf 'Stumm: ja\\n'", false},
        {"no pactl", nullptr, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const fs::path pactl = folder / "pactl";
        // The script of the previous case has to go first, or the case without pactl would still
        // find one.
        fs::remove(pactl);
        if (c.script) {
            // It answers only the question about the default output.
            std::ofstream(pactl) << "#!/bin/sh\n[ \"$*\" = 'get-sink-mute @DEFAULT_SINK@' ] || exit 2\n"
                                 << c.script << "\n";
            // Without the execute permission the script could not be run as a command.
            fs::permissions(pactl, fs::perms::owner_all);
        }
        // PATH holds this folder alone, so a real pactl on the machine cannot answer. The scripts
        // still run, because they name /bin/sh in full and use commands built into the shell.
        setenv("PATH", folder.c_str(), 1);
        const bool muted = IsSoundOutputMuted();
        // PATH is put back before the check, so the rest of the process does not depend on its
        // outcome.
        setenv("PATH", savedPath.c_str(), 1);
        EXPECT_EQ(muted, c.muted);
    }
}

}  // namespace
