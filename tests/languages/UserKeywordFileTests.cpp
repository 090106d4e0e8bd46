// The user's keyword files: each file of the folder goes to the language its
// Emacs mode line names, else to its file name's language; a file of no
// language is logged and skipped.

#include "TestSupport.h"
#include "foundation/FileTypeTests.h"
#include "languages/CPlugInLanguageModule.h"
#include "languages/LanguageHooks.h"
#include "languages/XQLanguageMap.h"

#include <gtest/gtest.h>

#include <fstream>

namespace {

NSString* S(const char* text) { return NSString::stringWithUTF8String(text); }

TEST(UserKeywordFileTest, FilesGoToTheLanguageOfTheirModeLineOrName) {
    InstallLanguageHooks();
    XQLanguageMap* map = XQLanguageMap::sharedLanguageMap();
    map->loadXQLMs(NSArray::array());
    map->waitForLoad();
    CPlugInLanguageModule* python = map->moduleForCode('Pyth');
    ASSERT_NE(python, nullptr);
    const auto folder = testsupport::MakeTemporaryFolder("keywords");
    std::ofstream(folder / "extra.py") << "spam\neggs\n";
    std::ofstream(folder / "words.txt") << "# -*- mode: python -*-\nham\n";
    std::ofstream(folder / ".hidden.py") << "secret\n";
    std::ofstream(folder / "unknown.zzz") << "nowhere\n";
    std::ofstream(folder / "empty.py");
    EXPECT_EQ(python->LookUpKeyword(S("spam")), nullptr);
    testing::internal::CaptureStderr();
    map->loadUserKeywordFiles(NSURL::fileURLWithPath(S(folder.c_str()), true));
    const std::string log = testing::internal::GetCapturedStderr();
    EXPECT_NE(python->LookUpKeyword(S("spam")), nullptr);
    EXPECT_NE(python->LookUpKeyword(S("eggs")), nullptr);
    EXPECT_NE(python->LookUpKeyword(S("ham")), nullptr);
    EXPECT_EQ(python->LookUpKeyword(S("secret")), nullptr);
    EXPECT_EQ(python->LookUpKeyword(S("nowhere")), nullptr);
    EXPECT_NE(log.find("unknown.zzz does not map to a language; skipping."), std::string::npos) << log;
    EXPECT_EQ(log.find("empty.py"), std::string::npos) << log;
}

}  // namespace

namespace {

// The file-type tests ask the language map for a name's language.
TEST(FileNameLanguageTest, ANameTheLanguageMapKnowsIsText) {
    InstallLanguageHooks();
    XQLanguageMap* map = XQLanguageMap::sharedLanguageMap();
    map->loadXQLMs(NSArray::array());
    map->waitForLoad();
    EXPECT_TRUE(FileNameIsText(CFSTR("SConstruct")));  // no extension: only the map knows it
    EXPECT_TRUE(FileNameIsText(CFSTR("tool.py")));
    EXPECT_FALSE(FileNameIsText(CFSTR(".DS_Store")));
    EXPECT_FALSE(FileNameIsText(CFSTR("picture.zzzq")));
}

}  // namespace
