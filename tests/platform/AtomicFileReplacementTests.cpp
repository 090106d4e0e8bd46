/*
 * Checks on real files that a replacement swaps the contents but keeps the mode, the extended
 * attributes and a symbolic link, and that a replacement which is dropped, vetoed or impossible
 * leaves the old bytes. Counting the folder's entries exposes a temporary file left behind.
 */
#include "Posix/AtomicFileReplacement.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/xattr.h>

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

namespace fs = std::filesystem;

namespace {
using testsupport::ReadFile;
using testsupport::WriteFile;

// The empty braces become a default directory_iterator, which is the end position. Subfolders
// count as one entry each.
size_t EntriesIn(const fs::path& folder) {
    return static_cast<size_t>(std::distance(fs::directory_iterator(folder), {}));
}

mode_t ModeOf(const fs::path& path) {
    // The mask drops the file type and keeps the permission, setuid, setgid and sticky bits.
    struct stat info{};
    EXPECT_EQ(stat(path.c_str(), &info), 0);
    return info.st_mode & 07777;
}

}  // namespace

TEST(AtomicFileReplacementTest, AReplacementKeepsTheOldFilesModeAndAttributes) {
    auto folder = testsupport::MakeTemporaryFolder("replace keeps");
    const fs::path file = folder / "notes.txt";
    WriteFile(file, "old");
    ASSERT_EQ(chmod(file.c_str(), 0640), 0);
    // Some file systems refuse user attributes; the attribute check below is then skipped instead
    // of failing.
    const bool attributes = setxattr(file.c_str(), "user.test.colour", "blue", 4, 0) == 0;

    const std::string bytes = "new contents";
    ASSERT_EQ(ReplaceFileAtomically(file.string(), bytes.data(), bytes.size()), 0);

    EXPECT_EQ(ReadFile(file), bytes);
    EXPECT_EQ(ModeOf(file), 0640u);
    if (attributes) {
        char value[8] = {};
        // The stored value has no terminator, so its length of 4 is checked and then used to build
        // the string.
        EXPECT_EQ(getxattr(file.c_str(), "user.test.colour", value, sizeof value), 4);
        EXPECT_EQ(std::string(value, 4), "blue");
    }
    EXPECT_EQ(EntriesIn(folder), 1u);
}

TEST(AtomicFileReplacementTest, ALinkedTargetIsReplacedAndTheLinkStays) {
    auto folder = testsupport::MakeTemporaryFolder("replace link");
    fs::create_directory(folder / "elsewhere");
    WriteFile(folder / "elsewhere" / "real", "old");
    fs::create_symlink(folder / "elsewhere" / "real", folder / "link");

    ASSERT_EQ(ReplaceFileAtomically((folder / "link").string(), "new", 3), 0);

    EXPECT_TRUE(fs::is_symlink(folder / "link"));
    EXPECT_EQ(ReadFile(folder / "elsewhere" / "real"), "new");
}

TEST(AtomicFileReplacementTest, AFailedOrAbandonedReplacementLeavesTheOldFileAndNoTemporary) {
    auto folder = testsupport::MakeTemporaryFolder("replace fails");
    const fs::path file = folder / "keep.txt";
    WriteFile(file, "precious");
    {
        // Leaves the scope without a commit, so the destructor has to remove the temporary.
        StAtomicFileReplacement abandoned(file.string());
        ASSERT_EQ(abandoned.begin(), 0);
        ASSERT_EQ(abandoned.write("lost", 4), 0);
        // While it is written the new contents are the user's alone.
        ASSERT_EQ(EntriesIn(folder), 2u);
        for (const auto& entry : fs::directory_iterator(folder)) {
            if (entry.path() != file) {
                EXPECT_EQ(ModeOf(entry.path()), 0600u);
            }
        }
    }
    EXPECT_EQ(EntriesIn(folder), 1u);

    StAtomicFileReplacement vetoed(file.string());
    ASSERT_EQ(vetoed.begin(), 0);
    ASSERT_EQ(vetoed.write("lost", 4), 0);
    // A nonzero result from the callback cancels the commit and comes back as its error.
    EXPECT_EQ(vetoed.commit([] { return EDQUOT; }), EDQUOT);
    EXPECT_EQ(vetoed.descriptor(), -1);

    EXPECT_EQ(ReplaceFileAtomically((folder / "missing folder" / "keep.txt").string(), "lost", 4), ENOENT);

    EXPECT_EQ(ReadFile(file), "precious");
    // The vetoed object is still alive here, so commit itself must have removed the temporary, not
    // the destructor.
    EXPECT_EQ(EntriesIn(folder), 1u);
}
