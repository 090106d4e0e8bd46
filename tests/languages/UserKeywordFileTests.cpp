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

// The language map loaded with the plug-ins of the build tree.
XQLanguageMap* LoadedMap() {
    InstallLanguageHooks();
    XQLanguageMap* map = XQLanguageMap::sharedLanguageMap();
    map->loadXQLMs(NSArray::array());
    map->waitForLoad();
    return map;
}

TEST(UserKeywordFileTest, FilesGoToTheLanguageOfTheirModeLineOrName) {
    XQLanguageMap* map = LoadedMap();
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
    LoadedMap();
    EXPECT_TRUE(FileNameIsText(CFSTR("SConstruct")));  // no extension: only the map knows it
    EXPECT_TRUE(FileNameIsText(CFSTR("tool.py")));
    EXPECT_FALSE(FileNameIsText(CFSTR(".DS_Store")));
    EXPECT_FALSE(FileNameIsText(CFSTR("picture.zzzq")));
}

}  // namespace

#include "CoreServices/FileErrors.h"
#include "CoreServices/Files.h"
#include "foundation/CPrefManager.h"

#include <filesystem>
#include <set>

namespace {

std::set<std::string> PathsOf(const VArray<FSRef>& refs) {
    std::set<std::string> paths;
    for (SInt32 i = 0; i < refs.GetCount(); ++i) {
        FSRef ref = refs.GetItemAt(i);
        UInt8 path[1024] = {};
        if (FSRefMakePath(&ref, path, sizeof path) == noErr)
            paths.insert(std::filesystem::path(reinterpret_cast<const char*>(path)).filename().string());
    }
    return paths;
}

// A language's tag files: the regular files of its folder in the user's
// completion data (a link to a file counts as the file; hidden files,
// sub-folders and links to folders do not).
TEST(TagFileTest, TheUsersCompletionDataOfTheLanguage) {
    XQLanguageMap* map = LoadedMap();
    CPlugInLanguageModule* python = map->moduleForCode('Pyth');
    ASSERT_NE(python, nullptr);
    NSURL* completion = CPrefManager::SupportItemURL(S("Completion Data"), true);
    ASSERT_NE(completion, nullptr);
    const std::filesystem::path folder = std::filesystem::path(completion->path()->UTF8String()) /
                                         map->languageName('Pyth')->UTF8String();
    std::filesystem::create_directories(folder / "sub");
    std::ofstream(folder / "stdlib.tags") << "open\tio.py\t1\n";
    std::ofstream(folder / ".hidden") << "x\n";
    const auto elsewhere = testsupport::MakeTemporaryFolder("tags-elsewhere");
    std::ofstream(elsewhere / "project.tags") << "main\tmain.py\t3\n";
    std::filesystem::create_symlink(elsewhere / "project.tags", folder / "linked");
    std::filesystem::create_directory_symlink(elsewhere, folder / "linked-folder");

    VArray<FSRef> tagFiles;
    ASSERT_EQ(python->CollectTagFiles(&tagFiles), noErr);
    EXPECT_EQ(PathsOf(tagFiles), (std::set<std::string>{"stdlib.tags", "project.tags"}));

    VArray<FSRef> none;
    EXPECT_EQ(CPlugInLanguageModule::AddTagFilesInFolder(nullptr, &none), paramErr);
    EXPECT_EQ(CPlugInLanguageModule::AddTagFilesInFolder(NSURL::URLWithString(S("https://example.org/tags")), &none),
              dirNFErr);
    EXPECT_EQ(CPlugInLanguageModule::AddTagFilesInFolder(NSURL::fileURLWithPath(S("/no/such/folder"), true), &none),
              noErr);
    EXPECT_EQ(none.GetCount(), 0);
}

}  // namespace

namespace {

// A language whose name is not a plain file name picks no folder: its tag
// files never come from outside the completion data.
TEST(TagFileTest, ALanguageNameWithSlashesPicksNoFolder) {
    XQLanguageMap* map = LoadedMap();
    const auto plist = testsupport::MakeTemporaryFolder("slashed") / "slashed.plist";
    std::ofstream(plist) << "<?xml version=\"1.0\" encoding=\"UTF-8\"?><plist version=\"1.0\"><dict>"
                            "<key>XQLMLanguageCode</key><string>Slsh</string>"
                            "<key>XQLMLanguageDisplayName</key><string>../Outside</string>"
                            "<key>XQLMKeywordList</key><array><string>w</string></array>"
                            "<key>Language Features</key><dict>"
                            "<key>Open Strings 1</key><string>\"</string><key>Close Strings 1</key><string>\"</string>"
                            "</dict></dict></plist>";
    map->processPlugInArray(NSArray::arrayWithObject(NSURL::fileURLWithPath(S(plist.c_str()), false)), nullptr);
    CPlugInLanguageModule* slashed = map->moduleForCode('Slsh');
    ASSERT_NE(slashed, nullptr);
    ASSERT_EQ(map->languageName('Slsh')->UTF8String(), std::string("../Outside"));
    NSURL* completion = CPrefManager::SupportItemURL(S("Completion Data"), true);
    ASSERT_NE(completion, nullptr);
    const std::filesystem::path outside = std::filesystem::path(completion->path()->UTF8String()).parent_path() / "Outside";
    std::filesystem::create_directories(outside);
    std::ofstream(outside / "secret.tags") << "x\n";
    VArray<FSRef> tagFiles;
    EXPECT_EQ(slashed->CollectTagFiles(&tagFiles), noErr);
    EXPECT_EQ(tagFiles.GetCount(), 0);
}

}  // namespace
