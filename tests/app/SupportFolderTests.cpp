// The support folder and the log file on real folders of the test's HOME.

#include "app/CLogFile.h"
#include "app/SupportFolders.h"

#include "CoreServices/FileErrors.h"
#include "CoreServices/Folders.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>

#include <sys/stat.h>

namespace fs = std::filesystem;

namespace {

// A null URL gives an empty string, so a caller can check for a missing URL and a missing path in
// one test. The cast goes through const void* because static_cast does not convert between
// unrelated pointer types directly.
std::string PathOf(NSURL* url) {
    return url ? CFStringGetUTF8(static_cast<CFStringRef>(static_cast<const void*>(url->path()))) : std::string();
}

// Builds the expected path without creating anything, so it can be used before the folder exists
// and after it is deleted.
std::string Support() { return Folders::PathOf(Folders::Place::kApplicationSupport) + "/Quillet"; }

class SupportFolders : public ::testing::Test {
protected:
    // The remembered state is released before the folder is deleted, so the next set-up starts
    // from the disk as on a fresh account. Items placed beside the folder, such as "elsewhere",
    // are not cleared here. If the previous test left a link at this path, remove_all deletes the
    // link and not the folder it points to.
    void SetUp() override {
        ReleaseSupportFolders();
        std::error_code ignored;
        fs::remove_all(Support(), ignored);
    }
    void TearDown() override { ReleaseSupportFolders(); }
};

TEST_F(SupportFolders, AFreshAccountGetsTheFolderAndItsDataFolder) {
    EXPECT_EQ(InitSupportFolders(), noErr);
    EXPECT_EQ(SupportFolderSetUpStatus(), noErr);
    EXPECT_TRUE(fs::is_directory(Support()));
    EXPECT_TRUE(fs::is_directory(Support() + "/Data"));
    EXPECT_TRUE(IsSupportDataFolderAvailable());
    std::string seen;
    // 7 is neither noErr nor the dirNFErr passed in, so getting it back shows that the callback
    // ran and that its own status is handed through.
    EXPECT_EQ(WithSupportDataFolder(dirNFErr, [&](const FSRef* folder) {
                  seen = _FSRefGetPath(folder);
                  return OSStatus(7);
              }),
              7);
    // Compared as fs::path, element by element, so a doubled slash in one of the two does not
    // matter.
    EXPECT_EQ(fs::path(seen), fs::path(Support() + "/Data"));
    EXPECT_EQ(fs::path(PathOf(SupportFolderURL(false))), fs::path(Support()));
}

// A file that is missing or cannot be opened reads as an empty string.
std::string Contents(const std::string& path) {
    std::ifstream in(path);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

TEST_F(SupportFolders, ANewFolderIsSeededAndTheReadMeIsCopiedAgainOnlyWhenNewer) {
    ASSERT_EQ(InitSupportFolders(), noErr);
    for (const char* name : {"Scripts", "Text Filters", "Menu Scripts", "Shutdown Items", "Data"})
        EXPECT_TRUE(fs::is_directory(Support() + "/" + name)) << name;
    const std::string readMe = Support() + "/Read Me.txt";
    ASSERT_TRUE(fs::exists(readMe));
    struct stat info {};
    ASSERT_EQ(stat(readMe.c_str(), &info), 0);
    // The mask drops the file type bits and leaves the permissions: the seeded copy is read-only
    // even for its owner, which is why the test changes the mode before writing to it.
    EXPECT_EQ(info.st_mode & 0777, 0444u);
    EXPECT_EQ(GetTextFileVersion(readMe), 1);
    // A copy the user changed (of no higher version) stays at the next launch,
    // and a folder that is no longer new gets no seed folders again.
    chmod(readMe.c_str(), 0644);
    { std::ofstream(readMe) << "-*- version: 1 -*-\nmine\n"; }
    // fs::remove deletes a folder only when it is empty, so this also relies on the seeded folder
    // having no contents.
    fs::remove(Support() + "/Text Filters");
    // Releasing and initialising again stands for the next launch within one process.
    ReleaseSupportFolders();
    ASSERT_EQ(InitSupportFolders(), noErr);
    EXPECT_EQ(Contents(readMe), "-*- version: 1 -*-\nmine\n");
    EXPECT_FALSE(fs::exists(Support() + "/Text Filters"));
    // An older copy is replaced.
    { std::ofstream(readMe) << "old\n"; }
    ReleaseSupportFolders();
    ASSERT_EQ(InitSupportFolders(), noErr);
    // "old" carries no version line and so counts as older than version 1, while the user's copy
    // above, with an equal version 1, was kept.
    EXPECT_NE(Contents(readMe), "old\n");
}

// Scripts and filters move by folder, text factories by content: one that lists
// TextTransformSources goes to Scripts, one without goes to Text Filters. The old layout has to be
// on disk before InitSupportFolders, which does the copying.
TEST_F(SupportFolders, AnOlderLayoutIsCopiedIntoTheCurrentOneOnce) {
    fs::create_directories(Support() + "/Unix Support/Unix Scripts");
    fs::create_directories(Support() + "/Unix Support/Unix Filters");
    fs::create_directories(Support() + "/Text Factories");
    { std::ofstream(Support() + "/Unix Support/Unix Scripts/deploy.sh") << "#!/bin/sh\n"; }
    { std::ofstream(Support() + "/Unix Support/Unix Filters/upper.py") << "print()\n"; }
    { std::ofstream(Support() + "/Text Factories/plain.textfactory") << "<plist version=\"1.0\"><dict/></plist>\n"; }
    {
        std::ofstream(Support() + "/Text Factories/sourced.textfactory")
            << "<plist version=\"1.0\"><dict><key>TextTransformSources</key><array><string>a</string></array></dict></plist>\n";
    }
    ASSERT_EQ(InitSupportFolders(), noErr);
    EXPECT_TRUE(fs::exists(Support() + "/Scripts/deploy.sh"));
    EXPECT_TRUE(fs::exists(Support() + "/Text Filters/upper.py"));
    EXPECT_TRUE(fs::exists(Support() + "/Text Filters/plain.textfactory"));
    EXPECT_TRUE(fs::exists(Support() + "/Scripts/sourced.textfactory"));
    EXPECT_TRUE(fs::exists(Support() + "/Unix Support/Unix Scripts/deploy.sh"));  // the old folders stay
    EXPECT_TRUE(fs::exists(Support() + "/SupportFolderMigration.txt"));
    // Done once: what the old folders get later is not copied.
    { std::ofstream(Support() + "/Unix Support/Unix Scripts/later.sh") << "#!/bin/sh\n"; }
    ReleaseSupportFolders();
    ASSERT_EQ(InitSupportFolders(), noErr);
    EXPECT_FALSE(fs::exists(Support() + "/Scripts/later.sh"));
}

TEST_F(SupportFolders, SubfoldersAreMadeOnRequestAndLinksAmongThemAreRefusedAndListed) {
    ASSERT_EQ(InitSupportFolders(), noErr);
    FSRef made;
    // With false a missing subfolder is reported as fnfErr and not made; the same call with true
    // creates it.
    EXPECT_EQ(FindSupportSubfolderNamed(kUserDomain, NSSTR("Stationery"), false, &made), fnfErr);
    EXPECT_EQ(FindSupportSubfolderNamed(kUserDomain, NSSTR("Stationery"), true, &made), noErr);
    EXPECT_TRUE(fs::is_directory(Support() + "/Stationery"));

    const fs::path elsewhere = fs::path(Support()).parent_path() / "elsewhere";
    fs::create_directories(elsewhere);
    // The link leads to a real folder, so the refusal below is due to the link itself and not to a
    // missing target.
    fs::create_directory_symlink(elsewhere, Support() + "/Clippings");
    FSRef linked;
    EXPECT_EQ(FindSupportSubfolderNamed(kUserDomain, NSSTR("Clippings"), true, &linked), dirNFErr);
    EXPECT_EQ(FindSupportSubfolderNamed(kUserDomain, NSSTR("Clippings"), true, &linked), dirNFErr);
    // The caller owns the returned array and releases it, after reading the URL that it holds.
    NSArray* items = CopyAliasedSupportItems();
    ASSERT_EQ(items->count(), 1u);  // once, however often it was met
    EXPECT_EQ(PathOf(static_cast<NSURL*>(items->objectAtIndex(0))), Support() + "/Clippings");
    items->release();
    // The conventional place is answered all the same.
    EXPECT_EQ(PathOf(SupportFolderItemURL(NSSTR("Clippings"), true)), Support() + "/Clippings");
    // A name that would climb out of the support folder is refused as a bad name, even when
    // creation is requested.
    EXPECT_EQ(FindSupportSubfolderNamed(kUserDomain, NSSTR("../out"), true, &made), bdNamErr);
}

// Unlike a subfolder, the top folder may be a link. InitSupportFolders is not called here: asking
// for the status does the set-up, and Data appears in the link's target.
TEST_F(SupportFolders, TheSupportFolderItselfMayBeALinkToAFolder) {
    const fs::path real = fs::path(Support()).parent_path() / "real support";
    fs::create_directories(real);
    fs::create_directory_symlink(real, Support());
    EXPECT_EQ(SupportFolderSetUpStatus(), noErr);
    EXPECT_TRUE(fs::is_directory(real / "Data"));
}

TEST(LogFile, LinesAreAppendedInOrderWithTimestampsToAFileOnlyItsOwnerReads) {
    // The inner scope destroys the log before its file is read back.
    std::string path;
    {
        CLogFile log(NSSTR("Transcript.log"));
        path = PathOf(log.GetURL());
        ASSERT_FALSE(path.empty());
        log.LogCString("first", true, true);
        // LogFormat takes its flags first, as the variable arguments must come last. False, true
        // gives "second 2" with a line break and no timestamp.
        log.LogFormat(false, true, "%s %d", "second", 2);
        log.LogString(NSSTR("third"), false, false);
    }
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    // regex_match has to cover the whole text, so extra output before, between or after the three
    // entries fails, as does a line break after "third".
    EXPECT_TRUE(std::regex_match(text.str(), std::regex(R"(\d{4}-\d\d-\d\d \d\d:\d\d:\d\d\.\d{3}: first\nsecond 2\nthird)")))
        << text.str();
    struct stat info {};
    ASSERT_EQ(stat(path.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0600u);
    EXPECT_NE(path.find("/Logs/Quillet/"), std::string::npos);
}

TEST(LogFile, ALogThatCannotOpenItsFileWritesNothingAndDoesNotBlock) {
    CLogFile log(NSSTR("Blocked.log"));
    const std::string path = PathOf(log.GetURL());
    // This works because neither the constructor nor GetURL has created the file yet; a regular
    // file at this path would make create_directories fail.
    fs::create_directories(path);  // a folder where the file would be
    log.LogCString("lost", true, true);
    // The second call checks that logging still returns once an attempt to open the file has
    // failed.
    log.LogCString("lost too", true, true);
    EXPECT_TRUE(fs::is_directory(path));
}

}  // namespace

namespace {

TEST(LogFile, ALinkInTheLogsPlaceIsNotFollowed) {
    const fs::path target = fs::path(Folders::PathOf(Folders::Place::kApplicationSupport)) / "elsewhere.txt";
    fs::create_directories(target.parent_path());
    // The temporary stream closes at the end of the statement, so "kept" is on disk before the log
    // is used.
    std::ofstream(target) << "kept";
    {
        CLogFile log(NSSTR("Linked.log"));
        const std::string path = PathOf(log.GetURL());
        // The link has to be in place before the first logged line, while the path is still free;
        // create_symlink throws if something exists there.
        fs::create_symlink(target, path);
        log.LogCString("never", true, true);
    }
    std::ifstream in(target);
    std::stringstream text;
    text << in.rdbuf();
    // Had the link been followed, the target would now hold the logged line or have lost its text.
    EXPECT_EQ(text.str(), "kept");
}

}  // namespace
