// Counterpart files over real folders: the file's folder and its siblings
// with conventional names, the name tests, the order and the preferences.

#include "CoreServices/FileErrors.h"
#include "foundation/CPrefManager.h"
#include "foundation/ObjectRef.h"
#include "languages/builtin/CounterpartFiles.h"

#include "BuiltInModuleHarness.h"

#include <TestSupport.h>
#include <gtest/gtest.h>

#include <filesystem>

namespace fs = std::filesystem;

namespace {

// Each test builds a small tree under its own temporary root with Make, then compares the list
// Find returns, in order. Paths come back relative to the root, so expectations don't depend on
// where the temporary folder lies.
class CounterpartFiles : public ::testing::Test {
protected:
    void SetUp() override {
        LoadBuiltInLanguages();
        if (!CPrefManager::Shared())
            CPrefManager::MakeShared();
        // lexically_relative in Find compares path text without looking at the disk. If the root
        // were spelled through a link, results spelled with the real path would come out as chains
        // of "..".
        fRoot = fs::canonical(testsupport::MakeTemporaryFolder("counterparts"));
    }
    void TearDown() override {
        // The shared preference manager outlives the fixture, so a value left behind would change
        // the search in the tests that follow.
        CPrefManager::Shared()->RemovePref(CFSTR("StrictCounterpartMatchingForCLanguages"));
        CPrefManager::Shared()->RemovePref(CFSTR("CounterpartSiblingSearchNames"));
    }
    void Make(std::initializer_list<const char*> files) {
        for (const char* file : files) {
            fs::create_directories((fRoot / file).parent_path());
            testsupport::WriteFile(fRoot / file, "");
        }
    }
    // The counterparts relative to the root.
    std::vector<std::string> Find(const char* file, UInt32 options, CFStringRef base = nullptr) {
        // Both start at values other than those expected below, so the checks prove that the call
        // wrote them.
        OSErr err = -1;
        int index = 0;
        std::vector<std::string> out;
        for (const std::string& path : FindCounterpartFiles((fRoot / file).string(), options, base, &index, &err))
            out.push_back(fs::path(path).lexically_relative(fRoot).generic_string());
        EXPECT_EQ(err, noErr);
        EXPECT_EQ(index, -1);
        return out;
    }
    fs::path fRoot;
};

using Paths = std::vector<std::string>;

}  // namespace

TEST_F(CounterpartFiles, TheFilesFolderAndItsConventionalSiblingsAreSearched) {
    Make({"src/foo.m", "src/foobar.h", "src/bar.h", "include/foo.h", "other/foo.h", "Resources/foo.xib",
          "myprivate/foo_p.h"});
    // A matching base name outranks nearness: include/foo.h comes before src/foobar.h, though the
    // latter lies beside foo.m. other/foo.h is absent because its folder is not searched, and
    // foo.m is not its own counterpart.
    EXPECT_EQ(Find("src/foo.m", 0), (Paths{"include/foo.h", "Resources/foo.xib", "myprivate/foo_p.h", "src/foobar.h"}));
    EXPECT_EQ(Find("src/foo.m", kCounterpartExactBaseName), (Paths{"include/foo.h", "Resources/foo.xib"}));
    // A caller's base name: only files of exactly that name.
    EXPECT_EQ(Find("src/foo.m", 0, CFSTR("foo.h")), (Paths{"include/foo.h"}));
}

TEST_F(CounterpartFiles, SameBaseNamesComeFirstByExtensionThenTheBestAbbreviations) {
    // fxoxo.h holds the letters of foo in order but scattered, which is too weak a match to be
    // listed.
    Make({"lib/foo.c", "lib/foo.h", "lib/foo.cpp", "lib/foobar.h", "lib/fxoxo.h"});
    EXPECT_EQ(Find("lib/foo.c", 0), (Paths{"lib/foo.cpp", "lib/foo.h", "lib/foobar.h"}));
}

TEST_F(CounterpartFiles, StrictMatchingKeepsTheCFamilyTogether) {
    Make({"a/foo.c", "a/foo.h", "a/foo.txt", "p/tool.py", "p/tool.txt"});
    CPrefManager::Shared()->SetBoolean(CFSTR("StrictCounterpartMatchingForCLanguages"), true);
    EXPECT_EQ(Find("a/foo.c", kCounterpartStrictLanguage), (Paths{"a/foo.h"}));
    // The preference is still on here, yet foo.txt returns: strictness needs the option as well.
    EXPECT_EQ(Find("a/foo.c", 0), (Paths{"a/foo.h", "a/foo.txt"}));
    // A Python file keeps its .txt counterpart even with both set, as the restriction concerns the
    // C family.
    EXPECT_EQ(Find("p/tool.py", kCounterpartStrictLanguage), (Paths{"p/tool.txt"}));
}

TEST_F(CounterpartFiles, SiblingNamesFromThePreferenceWidenTheSearch) {
    Make({"src/foo.c", "headers/foo.h"});
    EXPECT_EQ(Find("src/foo.c", 0), Paths{});
    CPrefManager::Shared()->SetString(CFSTR("CounterpartSiblingSearchNames"), NSSTR(""));
    EXPECT_EQ(Find("src/foo.c", 0), Paths{});
    // Names are separated by commas, the spaces around them are ignored, and head* matches
    // headers. There is no docs folder, which is no error.
    CPrefManager::Shared()->SetString(CFSTR("CounterpartSiblingSearchNames"), NSSTR(" docs , head* "));
    EXPECT_EQ(Find("src/foo.c", 0), (Paths{"headers/foo.h"}));
}

TEST_F(CounterpartFiles, BackupsLinksAndBadPathsAreLeftOut) {
    Make({"src/foo.c", "src/foo.h", "src/foo.h~", "src/foo~.m", "src/foo.m", "include/foo.hpp", "include~/foo.hh",
          "outside/foo.x"});
    fs::create_directory_symlink(fRoot / "outside", fRoot / "incl");
    // Extensions are ordered across folders: h, hpp, m, so include/foo.hpp stands between two
    // files of src.
    EXPECT_EQ(Find("src/foo.c", 0), (Paths{"src/foo.h", "include/foo.hpp", "src/foo.m"}));
    // These calls go round Find, which expects noErr. They also show that the index pointer may be
    // null.
    OSErr err = noErr;
    EXPECT_TRUE(FindCounterpartFiles("", 0, nullptr, nullptr, &err).empty());
    EXPECT_EQ(err, paramErr);
    EXPECT_TRUE(FindCounterpartFiles((fRoot / "gone" / "foo.c").string(), 0, nullptr, nullptr, &err).empty());
    EXPECT_EQ(err, dirNFErr);
}
