/*
 * Moves real files, folders and links into a trash below a temporary home and examines the result
 * on disk. Each test makes an item, turns its path into an FSRef and passes that to
 * FSMoveObjectToTrashSync, which fills in a second FSRef for the new place. The item itself goes
 * under "files" and a text record under "info". The tests share one trash, so names left by one
 * can affect the next.
 */
#include "CoreServices/Trash.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>

namespace fs = std::filesystem;

namespace {
using testsupport::ReadFile;

// The leaf link is not followed, so a reference to a link means the link itself. The path must
// exist. A failure is recorded with EXPECT because ASSERT cannot be used in a function that
// returns a value.
FSRef RefFor(const fs::path& path) {
    FSRef ref;
    EXPECT_EQ(_FSPathMakeRef(path.string(), kFSPathMakeRefDoNotFollowLeafSymlink, &ref, nullptr), noErr);
    return ref;
}

fs::path HomeTrash() { return testsupport::TemporaryHome() / ".local/share/Trash"; }

TEST(Trash, KeepsARecordOfWhereEachItemCameFrom) {
    auto folder = testsupport::MakeTemporaryFolder("trash record");
    const fs::path item = folder / "100% sure & done.txt";
    std::ofstream(item) << "contents";
    FSRef source = RefFor(item), target;
    ASSERT_EQ(FSMoveObjectToTrashSync(&source, &target, kFSFileOperationDefaultOptions), noErr);
    EXPECT_FALSE(fs::exists(item));
    const fs::path trashed = _FSRefGetPath(&target);
    EXPECT_EQ(trashed, HomeTrash() / "files" / item.filename());
    EXPECT_EQ(ReadFile(trashed), "contents");

    const std::string record = ReadFile(HomeTrash() / "info" / (item.filename().string() + ".trashinfo"));
    std::smatch match;
    // The whole record must match, so extra or missing lines fail. The time has no zone or
    // fraction.
    ASSERT_TRUE(std::regex_match(record, match,
                                 std::regex("\\[Trash Info\\]\nPath=(.*)\nDeletionDate=(\\d{4}-\\d\\d-\\d\\dT\\d\\d:\\d\\d:\\d\\d)\n")))
        << record;
    // The folder name contributes spaces alone to be escaped. In the item's name '%' becomes %25,
    // a space %20 and '&' %26, while slashes stay as separators.
    const std::string escapedFolder = std::regex_replace(folder.string(), std::regex(" "), "%20");
    EXPECT_EQ(match[1].str(), escapedFolder + "/100%25%20sure%20%26%20done.txt");
}

TEST(Trash, GivesEveryItemANameOfItsOwn) {
    auto folder = testsupport::MakeTemporaryFolder("trash names");
    std::vector<std::string> names;
    for (int i = 0; i < 3; ++i) {
        fs::create_directories(folder / std::to_string(i));
        const fs::path item = folder / std::to_string(i) / "report.final.txt";
        std::ofstream(item) << i;
        FSRef source = RefFor(item), target;
        ASSERT_EQ(FSMoveObjectToTrashSync(&source, &target, 0), noErr);
        names.push_back(fs::path(_FSRefGetPath(&target)).filename().string());
        // Each file holds its own number, so this shows that the returned reference leads to the
        // item just moved and not to one of the same name.
        EXPECT_EQ(ReadFile(_FSRefGetPath(&target)), std::to_string(i));
        EXPECT_TRUE(fs::exists(HomeTrash() / "info" / (names.back() + ".trashinfo")));
    }
    // The first may find the name taken by an earlier test's item: only distinctness is promised.
    EXPECT_NE(names[0], names[1]);
    EXPECT_NE(names[1], names[2]);
    EXPECT_NE(names[0], names[2]);
    for (const auto& name : names)
        EXPECT_NE(name.find("report"), std::string::npos);
}

TEST(Trash, TakesFoldersWholeAndLinksAsLinks) {
    auto folder = testsupport::MakeTemporaryFolder("trash folders");
    fs::create_directories(folder / "project/src");
    std::ofstream(folder / "project/src/main.c") << "int main;";
    std::ofstream(folder / "kept") << "kept";
    fs::create_symlink(folder / "kept", folder / "link");
    // `target` is shared by both moves, so the folder's result must be checked before the second
    // move overwrites it.
    FSRef project = RefFor(folder / "project"), link = RefFor(folder / "link"), target;
    ASSERT_EQ(FSMoveObjectToTrashSync(&project, &target, 0), noErr);
    EXPECT_TRUE(fs::exists(fs::path(_FSRefGetPath(&target)) / "src/main.c"));
    ASSERT_EQ(FSMoveObjectToTrashSync(&link, &target, 0), noErr);
    EXPECT_TRUE(fs::is_symlink(_FSRefGetPath(&target)));
    EXPECT_EQ(ReadFile(folder / "kept"), "kept");  // the link went, not what it points to
}

TEST(Trash, RefusesWhatCannotGo) {
    auto folder = testsupport::MakeTemporaryFolder("trash refused");
    FSRef root = RefFor("/");
    EXPECT_EQ(FSMoveObjectToTrashSync(&root, nullptr, 0), paramErr);
    // The trash must exist before RefFor can make a reference to it.
    fs::create_directories(HomeTrash() / "files");
    FSRef trash = RefFor(HomeTrash());
    EXPECT_EQ(FSMoveObjectToTrashSync(&trash, nullptr, 0), paramErr);
    std::ofstream(folder / "gone") << "x";
    // The reference is made while the file exists and used after it is gone, which gives fnfErr. A
    // zeroed one that never named a file gives errFSBadFSRef instead.
    FSRef gone = RefFor(folder / "gone");
    fs::remove(folder / "gone");
    EXPECT_EQ(FSMoveObjectToTrashSync(&gone, nullptr, 0), fnfErr);
    FSRef zero{};
    EXPECT_EQ(FSMoveObjectToTrashSync(&zero, nullptr, 0), errFSBadFSRef);
}

}  // namespace
