// The launch sweep of save temporaries: saves note their folders, and the
// sweep removes every stale temporary of ours there, of any file, and nothing
// else.

#include "documents/RecentSaveFolders.h"
#include "documents/TextFileReader.h"
#include "documents/TextFileWriter.h"

#include "CoreServices/Folders.h"
#include "TestSupport.h"

#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <filesystem>
#include <string>

namespace fs = std::filesystem;
using testsupport::FileURL;
using testsupport::ReadFile;
using testsupport::WriteFile;

namespace {

// Goes through the real writer, because it is the write that notes the folder; the tests never add
// to the list themselves.
void Save(const fs::path& path) {
    const std::u16string text = u"saved\n";
    ASSERT_EQ(WriteTextToURL(reinterpret_cast<const UniChar*>(text.data()), static_cast<long>(text.size()),
                             kTextFileKindUTF8, FileURL(path), 0xFFFF),
              noErr);
}

// The tests remove this file or write it by hand, so the path has to be the one that
// RecentSaveFolders reads.
fs::path ListFile() { return fs::path(Folders::PathOf(Folders::Place::kCaches)) / "Recently Saved Folders"; }

}  // namespace

TEST(RecentSaveFolders, SavesNoteTheirFoldersLatestFirstOnceEach) {
    fs::remove(ListFile());  // the saves of tests before this one are not its business
    const fs::path first = testsupport::MakeTemporaryFolder("first");
    const fs::path second = testsupport::MakeTemporaryFolder("second");
    Save(first / "a.txt");
    Save(second / "b.txt");
    Save(first / "c.txt");
    Save(first / "a.txt");
    // The saves went to first, second, first, first. A folder saved to again moves to the front
    // and keeps a single line.
    EXPECT_EQ(RecentSaveFolders(), (std::vector<std::string>{first.string(), second.string()}));

    // Three folders more than the list holds, each a new one, so the oldest have to drop out.
    for (size_t i = 0; i < kRecentSaveFolderLimit + 3; ++i)
        Save(testsupport::MakeTemporaryFolder("many") / "x.txt");
    EXPECT_EQ(RecentSaveFolders().size(), kRecentSaveFolderLimit);
}

TEST(RecentSaveFolders, AListThatIsNotOursIsReadOnlyForItsAbsoluteFolders) {
    const fs::path folder = testsupport::MakeTemporaryFolder("kept");
    fs::create_directories(ListFile().parent_path());
    // Five lines, of which one folder comes back: a relative path, an empty line, the folder twice
    // and a path with a NUL in it. The length 9 is given because a C string would end at the NUL.
    WriteFile(ListFile(), "relative/folder\n\n" + folder.string() + "\n" + folder.string() + "\n" +
                              std::string("/with\0nul", 9) + "\n");
    EXPECT_EQ(RecentSaveFolders(), std::vector<std::string>{folder.string()});
}

TEST(RecentSaveFolders, TheSweepRemovesOurStaleTemporariesOfAnyFileAndNothingElse) {
    const fs::path folder = testsupport::MakeTemporaryFolder("sweep");
    Save(folder / "saved.txt");
    // A temporary of ours is a dot, the file's name, a dot, twelve lowercase hex digits and
    // ".tmp". The kept names each miss by one point: capitals, eleven digits, no leading dot, or a
    // further ending. The held one fits the pattern and is spared only by its lock.
    const std::vector<std::string> stale = {".saved.txt.0123456789ab.tmp", ".never-saved.md.cccccccccccc.tmp"};
    const std::vector<std::string> kept = {".saved.txt.0123456789AB.tmp", ".x.0123456789a.tmp", "plain.0123456789ab.tmp",
                                           "..0123456789ab.tmp.bak", ".held.txt.aaaaaaaaaaaa.tmp", "saved.txt"};
    for (const std::string& name : stale)
        WriteFile(folder / name, "left by a killed save");
    // saved.txt is already there from the real save and must not be overwritten, as its text is
    // compared at the end.
    for (const std::string& name : kept)
        if (!fs::exists(folder / name))
            WriteFile(folder / name, "not a leftover");
    // A save under way holds its temporary locked.
    const int held = open((folder / ".held.txt.aaaaaaaaaaaa.tmp").c_str(), O_RDONLY | O_CLOEXEC);
    ASSERT_GE(held, 0);
    // An flock lock belongs to the open file description, so the sweep meets it even though it
    // runs in this same process.
    ASSERT_EQ(flock(held, LOCK_EX), 0);

    EXPECT_EQ(RemoveStaleTemporariesInRecentSaveFolders(), 2);
    for (const std::string& name : stale)
        EXPECT_FALSE(fs::exists(folder / name)) << name;
    for (const std::string& name : kept)
        EXPECT_TRUE(fs::exists(folder / name)) << name;
    EXPECT_EQ(ReadFile(folder / "saved.txt"), "saved\n");
    close(held);
}
