// The reader of an Xcode project's "project.pbxproj" on real files: the group
// tree resolved by source tree, nested groups with their own folders, the
// text-only option, the faults of a malformed project, and the bridge that
// answers quietly because Xcode does not run here.

#include "TestSupport.h"
#include "foundation/ObjectRef.h"
#include "languages/builtin/XcodeIntegration.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <vector>

namespace fs = std::filesystem;
using testsupport::MakeTemporaryFolder;
using testsupport::WriteFile;

namespace {

// The main group G0 holds main.c (group-relative), the group "lib" (folder
// lib) with util.c and icon.png, README by SOURCE_ROOT and /usr/include/stdio.h
// absolute.
const char* const kProject = R"(// !$*UTF8*$!
{
	archiveVersion = 1;
	objects = {
		ROOT /* Project object */ = { isa = PBXProject; mainGroup = G0; };
		G0 = { isa = PBXGroup; children = ( F1, G1, F4, F5, MISSING, ); sourceTree = "<group>"; };
		F1 /* main.c */ = { isa = PBXFileReference; path = main.c; sourceTree = "<group>"; };
		G1 = { isa = PBXGroup; children = ( F2, F3 ); path = lib; sourceTree = "<group>"; };
		F2 = { isa = PBXFileReference; path = "util.c"; sourceTree = "<group>"; };
		F3 = { isa = PBXFileReference; path = icon.png; sourceTree = "<group>"; };
		F4 = { isa = PBXFileReference; path = README; sourceTree = SOURCE_ROOT; };
		F5 = { isa = PBXFileReference; path = /usr/include/stdio.h; sourceTree = "<absolute>"; };
		D1 = { isa = PBXBuildFile; data = <0a0B 0c>; };
	};
	rootObject = ROOT /* Project object */;
}
)";

// Turns the URLs into sorted path strings, so that the comparisons don't depend on the order in
// which the reader walks the groups. A null array gives an empty list, because the count is then
// taken as 0.
std::vector<std::string> Paths(CFArrayRef urls) {
    std::vector<std::string> paths;
    for (CFIndex i = 0, n = urls ? CFArrayGetCount(urls) : 0; i < n; ++i)
        paths.push_back(_CFURLGetFileSystemPath(static_cast<CFURLRef>(CFArrayGetValueAtIndex(urls, i))));
    std::sort(paths.begin(), paths.end());
    return paths;
}

// Makes an owned URL from a POSIX path. The last argument marks it as a folder, which suits a
// project because an .xcodeproj is a bundle folder and the reader finds project.pbxproj inside it.
ObjectRef<CFURLRef> FolderURL(const fs::path& path) {
    auto string = Adopt(CFStringCreateWithUTF8(path.string()));
    return Adopt(CFURLCreateWithFileSystemPath(nullptr, string, kCFURLPOSIXPathStyle, true));
}

}  // namespace

// Follows each kind of source tree to a full path. F2 gets its folder from the group around it, so
// "lib" and "util.c" give root/lib/util.c. SOURCE_ROOT is the folder that holds App.xcodeproj, and
// the absolute path is taken as it stands. The child MISSING has no object, and it is passed over
// without an error.
TEST(XcodeProjectReader, FilesResolveByTheirSourceTreesAndGroupFolders) {
    const fs::path root = MakeTemporaryFolder("xc");
    fs::create_directories(root / "App.xcodeproj");
    fs::create_directories(root / "lib");
    WriteFile(root / "App.xcodeproj" / "project.pbxproj", kProject);
    WriteFile(root / "main.c", "int main;\n");
    WriteFile(root / "lib" / "util.c", "void util;\n");
    // The length is given because the bytes include nulls. Built from the literal alone, the
    // string would end at the first one and hold four bytes instead of six.
    WriteFile(root / "lib" / "icon.png", std::string("\x89PNG\0\0", 6));
    WriteFile(root / "README", "read me\n");
    const std::string r = root.string();
    // Starts as a value other than noErr, so the check after the call proves that the reader set
    // it.
    OSStatus error = -1;
    auto files = Adopt(ReadXcodeProjectFiles(FolderURL(root / "App.xcodeproj"), 0, &error));
    ASSERT_EQ(noErr, error);
    EXPECT_EQ((std::vector<std::string>{r + "/README", r + "/lib/icon.png", r + "/lib/util.c", r + "/main.c",
                                        "/usr/include/stdio.h"}),
              Paths(files));
    // The option drops icon.png and keeps the other four. README stays although it has no
    // extension.
    auto text = Adopt(ReadXcodeProjectFiles(FolderURL(root / "App.xcodeproj"), kXcodeReadTextFilesOnly, &error));
    EXPECT_EQ((std::vector<std::string>{r + "/README", r + "/lib/util.c", r + "/main.c", "/usr/include/stdio.h"}),
              Paths(text));
    auto entries = Adopt(CopyXcodeProjectFileEntries(FolderURL(root / "App.xcodeproj"), 0, &error));
    ASSERT_TRUE(entries);
    // One entry for each of the five files. The groups, the missing child and the build file
    // object add none.
    EXPECT_EQ(5, CFArrayGetCount(entries));
    EXPECT_TRUE(IsXcodeProject(FolderURL(root / "App.xcodeproj")));
    // A plain folder isn't taken for a project, even when it lies beside one.
    EXPECT_FALSE(IsXcodeProject(FolderURL(root / "lib")));
}

// The rows follow the reader from the outside in: the objects, the root object, its main group,
// the group's children, then a child's kind, source tree and path. Each text is valid up to the
// point it tests, so the code tells how far the reader came. The fifth row has a root without an
// isa and still reaches the main group, so the missing isa isn't reported first.
TEST(XcodeProjectReader, AMalformedProjectGivesItsFault) {
    const fs::path root = MakeTemporaryFolder("xcbad");
    struct Case {
        const char* text;
        OSStatus error;
    } cases[] = {
        {"{ rootObject = R; }", kXcodeNoObjectsErr},
        {"{ objects = { }; }", kXcodeNoRootObjectErr},
        {"{ objects = { }; rootObject = R; }", kXcodeBadRootObjectErr},
        {"{ objects = { R = { isa = PBXProject; }; }; rootObject = R; }", kXcodeNoMainGroupErr},
        {"{ objects = { R = { mainGroup = G; }; }; rootObject = R; }", kXcodeBadMainGroupErr},
        {"{ objects = { R = { mainGroup = G; }; G = { isa = PBXGroup; }; }; rootObject = R; }",
         kXcodeGroupWithoutChildrenErr},
        {"{ objects = { R = { mainGroup = G; }; G = { children = (F); }; F = { path = a; }; }; rootObject = R; }",
         kXcodeChildWithoutKindErr},
        {"{ objects = { R = { mainGroup = G; }; G = { children = (F); }; F = { isa = PBXFileReference; path = a; "
         "}; }; rootObject = R; }",
         kXcodeItemWithoutSourceTreeErr},
        {"{ objects = { R = { mainGroup = G; }; G = { children = (F); }; F = { isa = PBXFileReference; "
         "sourceTree = \"<group>\"; }; }; rootObject = R; }",
         kXcodeFileWithoutPathErr},
        {"{ objects = { ", kXcodeNoObjectsErr},  // not a property list: no objects
    };
    int n = 0;
    for (const Case& c : cases) {
        // A bundle of its own for each text, P1.xcodeproj to P10.xcodeproj, so no case can read
        // the project of the one before.
        const fs::path bundle = root / ("P" + std::to_string(++n) + ".xcodeproj");
        fs::create_directories(bundle);
        WriteFile(bundle / "project.pbxproj", c.text);
        // Set afresh for each case, so that a code left by the previous one can't pass for this
        // one's.
        OSStatus error = noErr;
        auto files = Adopt(ReadXcodeProjectFiles(FolderURL(bundle), 0, &error));
        EXPECT_FALSE(files) << c.text;
        EXPECT_EQ(c.error, error) << c.text;
    }
    OSStatus error = noErr;
    // A project that doesn't exist is a bad argument, reported apart from the faults of a project
    // that was read.
    EXPECT_FALSE(Adopt(ReadXcodeProjectFiles(FolderURL(root / "none.xcodeproj"), 0, &error)));
    EXPECT_EQ(paramErr, error);
}

TEST(XcodeProjectReader, DeeplyNestedTextIsRefusedWithoutExhaustingTheStack) {
    // A parser that calls itself for each open parenthesis would go 100000 levels deep here. The
    // answer must be null, given before the stack runs out.
    std::string text(100000, '(');
    EXPECT_FALSE(Adopt(CreatePropertyListFromOldStyleText(text)));
    // A shallow text with an array, an escaped quote and data still parses, so the refusal above
    // isn't a refusal of nesting as such.
    auto list = Adopt(CreatePropertyListFromOldStyleText("{ a = (b, \"c\\\"d\"); e = <00ff>; }"));
    ASSERT_TRUE(list);
    EXPECT_EQ(CFDictionaryGetTypeID(), CFGetTypeID(list));
}

// Having no files to offer counts as success: the call returns true and leaves the list empty.
// Testing a path answers false, yet sets the error to 0. The script handler differs and returns
// paramErr for these arguments.
TEST(XcodeBridge, WithoutARunningXcodeTheAnswersAreQuiet) {
    VArray<FSRef> files;
    EXPECT_TRUE(XcodeCopyFileRefsForBaseName(CFSTR("main"), files));
    EXPECT_EQ(0, files.GetCount());
    OSErr error = -1;
    EXPECT_FALSE(XcodeTestFilePath("/tmp/x.c", &error));
    EXPECT_EQ(0, error);
    EXPECT_EQ(paramErr, RunXcodeScriptHandler(CFSTR("h"), CFSTR("s"), CFSTR("")));
    EXPECT_FALSE(Adopt(XcodeCopyStringList(CFSTR("x"), &error)));
    auto recent = Adopt(CopyRecentXcodeProjects());
    // No recent projects means an empty array and not null, so a caller can count it without a
    // check.
    EXPECT_EQ(0, CFArrayGetCount(recent));
}
