// File parameters: which texts are POSIX and which HFS paths, and which
// descriptors may name a file.

#include "scripting/AEFileParameter.h"

#include "CoreServices/Volumes.h"

#include "ScriptingTestSupport.h"
#include "TestSupport.h"

#include <filesystem>
#include <fstream>
#include <optional>
#include <string>

using namespace scripting_test;

namespace {

// Checks how text and Apple event descriptors are turned into file paths. The text helpers wrap a
// std::string in a temporary CFString and hand back plain values that a table of cases can
// compare. The HFS rows need a real volume name, so they are built at run time from a mounted
// volume. The descriptor tests pass a descriptor through Read, which also disposes it, and compare
// the path that the record then holds.
struct MountedVolume {
    std::string name;
    std::string root;
};

// A mounted volume other than the root one, with a name usable in an HFS path.
std::optional<MountedVolume> SomeNamedVolume() {
    // Volume indexes start at 1, and the loop has no bound of its own: it ends when
    // FSGetVolumeInfo fails for an index past the last volume or when a usable name is found.
    for (ItemCount index = 1;; ++index) {
        HFSUniStr255 name{};
        FSRef root{};
        if (FSGetVolumeInfo(kFSInvalidVolumeRefNum, index, nullptr, kFSVolInfoNone, nullptr, &name, &root) != noErr)
            return std::nullopt;
        CFStringRef text = CFStringCreateWithCharacters(kCFAllocatorDefault, name.unicode, name.length);
        std::string utf8 = CFStringGetUTF8(text);
        CFRelease(text);
        UInt8 path[4096];
        // A colon would split the name into two HFS parts, a slash would make the whole text
        // POSIX, and a tilde could be taken for a home folder, so such volumes are passed over.
        if (utf8.empty() || utf8.find_first_of(":/~") != std::string::npos ||
            FSRefMakePath(&root, path, sizeof path) != noErr)
            continue;
        return MountedVolume{utf8, reinterpret_cast<const char*>(path)};
    }
}

std::optional<std::string> PathOfText(const std::string& text) {
    CFStringRef string = CFStringCreateWithUTF8(text);
    NSURL* url = AEFileURLFromText(string);
    CFRelease(string);
    if (!url)
        return std::nullopt;
    return CFStringGetUTF8(url->path());
}

AEFilePathForm FormOfText(const std::string& text) {
    CFStringRef string = CFStringCreateWithUTF8(text);
    AEFilePathForm form = AEFilePathFormOfText(string);
    CFRelease(string);
    return form;
}

TEST(AEFileParameterTest, PathFormDecisionTable) {
    NSAutoreleasePool pool;
    const std::string cwd = std::filesystem::current_path().string();
    const std::string home = CFStringGetUTF8(NSSTR("~")->stringByExpandingTildeInPath());
    struct Case {
        std::string text;
        AEFilePathForm form;
        std::optional<std::string> path;
    };
    std::vector<Case> cases = {
        {"/tmp/a:b:c", AEFilePathForm::kPOSIX, "/tmp/a:b:c"},
        {"~/notes:old.txt", AEFilePathForm::kPOSIX, home + "/notes:old.txt"},
        {"folder/a:b", AEFilePathForm::kPOSIX, cwd + "/folder/a:b"},
        {"no-such-volume-qz:b:c", AEFilePathForm::kPOSIX, cwd + "/no-such-volume-qz:b:c"},
        {"plain name", AEFilePathForm::kPOSIX, cwd + "/plain name"},
        {"", AEFilePathForm::kPOSIX, std::nullopt},
    };
    if (auto volume = SomeNamedVolume()) {
        // A root of "/" is emptied so that the expected path has one leading slash: "" + "/sub"
        // gives "/sub", where "/" would give "//sub".
        const std::string root = volume->root == "/" ? "" : volume->root;
        cases.push_back({volume->name + ":sub:file.txt", AEFilePathForm::kHFS, root + "/sub/file.txt"});
        cases.push_back({volume->name + ":sub:", AEFilePathForm::kHFS, root + "/sub"});
        // Form and path are judged apart: a doubled colon or a ".." part still counts as HFS, yet
        // no URL comes from it.
        cases.push_back({volume->name + ":sub::x", AEFilePathForm::kHFS, std::nullopt});
        cases.push_back({volume->name + ":..:etc", AEFilePathForm::kHFS, std::nullopt});
        // A "/" anywhere makes the text POSIX even when it begins with a volume name.
        cases.push_back({volume->name + ":a/b", AEFilePathForm::kPOSIX, cwd + "/" + volume->name + ":a/b"});
    } else {
        ADD_FAILURE() << "no named volume is mounted: the HFS rows were not tried";
    }
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(FormOfText(c.text), c.form);
        EXPECT_EQ(PathOfText(c.text), c.path);
    }
}

class AEFileParameterDescTest : public ::testing::Test {
protected:
    NSAutoreleasePool pool;
    std::filesystem::path folder = testsupport::MakeTemporaryFolder("fileparam");

    static AEDesc Make(DescType type, const void* data, Size size) {
        AEDesc desc{typeNull, nullptr};
        EXPECT_EQ(AECreateDesc(type, data, size, &desc), noErr);
        return desc;
    }
    // Takes over the descriptor and disposes it whatever the result, so a caller must not use it
    // again.
    static OSErr Read(AEDesc desc, bool fromOutside, AEFileRecord* out) {
        const OSErr err = AEFileRecordFromDesc(desc, fromOutside, out);
        AEDisposeDesc(&desc);
        return err;
    }
    static std::string PathOf(const AEFileRecord& record) {
        return record.IsSet() ? CFStringGetUTF8(record.GetURL()->path()) : std::string();
    }
};

TEST_F(AEFileParameterDescTest, FileURLsAndTextNameFiles) {
    const auto path = folder / "a b.txt";
    CFStringRef text = CFStringCreateWithUTF8(path.string());
    AEFileRecord source(NSURL::fileURLWithPath(const_cast<NSString*>(text)));
    CFRelease(text);
    AERecord params{typeNull, nullptr};
    ASSERT_EQ(AECreateList(nullptr, 0, true, &params), noErr);
    ASSERT_EQ(source.PutAsFileURLParam(&params, keyDirectObject), noErr);
    AEDesc furl{typeNull, nullptr};
    // The wildcard keeps the stored type, so Read sees the descriptor just as PutAsFileURLParam
    // made it. It is a copy, which is why params can be disposed first.
    ASSERT_EQ(AEGetParamDesc(&params, keyDirectObject, typeWildCard, &furl), noErr);
    AEDisposeDesc(&params);

    AEFileRecord fromURL;
    EXPECT_EQ(Read(furl, true, &fromURL), noErr);
    EXPECT_EQ(PathOf(fromURL), path.string());

    const std::string utf8 = path.string();
    AEFileRecord fromText;
    EXPECT_EQ(Read(Make(typeUTF8Text, utf8.data(), Size(utf8.size())), true, &fromText), noErr);
    EXPECT_EQ(PathOf(fromText), path.string());
}

TEST_F(AEFileParameterDescTest, ReferencesAndOtherURLsAreRefused) {
    const auto path = folder / "real";
    std::ofstream(path) << "x";
    FSRef ref{};
    ASSERT_EQ(FSPathMakeRef(reinterpret_cast<const UInt8*>(path.c_str()), &ref, nullptr), noErr);

    AEFileRecord record;
    EXPECT_EQ(Read(Make(typeFSRef, &ref, sizeof ref), true, &record), errAEWrongDataType);
    EXPECT_FALSE(record.IsSet());
    EXPECT_EQ(Read(Make(typeFSS, &ref, 70), false, &record), errAEWrongDataType);
    // The type and size are right here and fromOutside is false, so the refusal rests on the bytes
    // themselves.
    FSRef forged{};
    for (UInt8& byte : forged.hidden)
        byte = 0xA5;
    EXPECT_EQ(Read(Make(typeFSRef, &forged, sizeof forged), false, &record), errAEWrongDataType);
    EXPECT_FALSE(record.IsSet());
    const std::string web = "https://example.com/file";
    EXPECT_EQ(Read(Make(typeFileURL, web.data(), Size(web.size())), true, &record), errAECoercionFail);
    EXPECT_FALSE(record.IsSet());

    // The same bytes were refused above with fromOutside true; only the flag differs.
    EXPECT_EQ(Read(Make(typeFSRef, &ref, sizeof ref), false, &record), noErr);
    EXPECT_EQ(PathOf(record), path.string());
}

}  // namespace
