// Saves in a second process: killed at a random moment, or refused by the
// folder. The file afterwards is the old one or the new one, whole.

#include "DocumentsTestSupport.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <random>
#include <string>
#include <thread>
#include <vector>

extern char** environ;

namespace fs = std::filesystem;
using doctest::ReadFile;
using doctest::WriteFile;

namespace {

// The save helper with its standard output on a pipe.
class SaveHelper : public doctest::ChildProcess {
public:
    explicit SaveHelper(const std::vector<std::string>& arguments)
        : ChildProcess(QL_DOCUMENT_SAVE_HELPER, arguments) {}
};

// A text big enough that writing it takes a while.
std::string LargeText(char fill) {
    std::string line(79, fill);
    line.push_back('\n');
    std::string text;
    text.reserve(line.size() * 200000);
    for (int i = 0; i < 200000; ++i)
        text += line;
    return text;
}

// Whether the name is that of a save's temporary file of the file named.
bool IsTemporaryOf(const std::string& name, const std::string& file) {
    const std::string stem = "." + file + ".";
    if (name.size() != stem.size() + 12 + 4 || name.compare(0, stem.size(), stem) != 0 ||
        name.compare(name.size() - 4, 4, ".tmp") != 0)
        return false;
    return name.find_first_not_of("0123456789abcdef", stem.size()) == name.size() - 4;
}

// A temporary file of the file's save in the folder, other than those given; "" when there is none.
std::string FindTemporary(const fs::path& folder, const std::string& file, const std::vector<std::string>& known) {
    std::error_code ignored;
    for (const fs::directory_entry& entry : fs::directory_iterator(folder, ignored)) {
        const std::string name = entry.path().filename().string();
        if (IsTemporaryOf(name, file) && std::find(known.begin(), known.end(), name) == known.end())
            return name;
    }
    return {};
}

}  // namespace

TEST(DocumentSaveSafety, ASaveKilledAtAnyMomentLeavesTheOldOrTheNewFileWhole) {
    fs::path folder = testsupport::MakeTemporaryFolder("killed");
    fs::path path = folder / "large.txt";
    const std::string oldText = LargeText('a');
    const std::string appended = "the end\n";
    std::mt19937 random(20261219);
    std::uniform_int_distribution<int> delay(0, 200);
    for (int round = 0; round < 8; ++round) {
        SCOPED_TRACE(round);
        WriteFile(path, oldText);
        SaveHelper helper({path.string(), appended});
        ASSERT_TRUE(helper.Started());
        ASSERT_EQ("ready", helper.ReadLine());
        std::this_thread::sleep_for(std::chrono::milliseconds(delay(random)));
        helper.Kill();
        helper.Wait();
        std::string now = ReadFile(path);
        bool isOld = now == oldText;
        bool isNew = now == oldText + appended;
        EXPECT_TRUE(isOld || isNew) << "a file of " << now.size() << " bytes";
    }
    // Left to run, the same save completes.
    WriteFile(path, oldText);
    SaveHelper helper({path.string(), appended});
    ASSERT_EQ("ready", helper.ReadLine());
    EXPECT_EQ("saved 0 0", helper.ReadLine());
    EXPECT_EQ(oldText + appended, ReadFile(path));
}

TEST(DocumentSaveSafety, ASaveIntoAFolderTheUserMayNotWriteFailsAndKeepsTheDocumentChanged) {
    // Run as a user who does not own the folder: the helper drops to
    // "nobody" when the tests run as root, else the folder is made read-only.
    char pattern[] = "/tmp/quillet-readonly-XXXXXX";
    ASSERT_TRUE(mkdtemp(pattern));
    fs::path folder = pattern;
    fs::path path = folder / "keep.txt";
    WriteFile(path, "keep me\n");
    // Nor the file: a file the user may write is saved in place (below).
    chmod(path.c_str(), 0444);
    chmod(folder.c_str(), 0555);
    std::vector<std::string> arguments = {path.string(), "lost?\n"};
    if (geteuid() == 0)
        arguments.push_back("65534");
    {
        SaveHelper helper(arguments);
        ASSERT_TRUE(helper.Started());
        EXPECT_EQ("ready", helper.ReadLine());
        std::string result = helper.ReadLine();
        EXPECT_EQ(0u, result.rfind("saved ", 0)) << result;
        EXPECT_NE("saved 0 0", result);
        EXPECT_EQ(" 1", result.substr(result.size() - 2)) << "the document stays changed: " << result;
        helper.Wait();
    }
    EXPECT_EQ("keep me\n", ReadFile(path));
    chmod(folder.c_str(), 0755);
    std::error_code ignored;
    fs::remove_all(folder, ignored);
}

// No temporary file can be made beside it: a file the user may write in a
// folder the user may not is saved in place, keeping its identity.
TEST(DocumentSaveSafety, AWritableFileInAFolderTheUserMayNotWriteIsSavedInPlace) {
    char pattern[] = "/tmp/quillet-inplace-XXXXXX";
    ASSERT_TRUE(mkdtemp(pattern));
    fs::path folder = pattern;
    fs::path path = folder / "mine.txt";
    WriteFile(path, "old text\n");
    std::vector<std::string> arguments = {path.string(), "new text\n"};
    if (geteuid() == 0) {
        // The folder stays root's; the file is nobody's, who saves it.
        ASSERT_EQ(chown(path.c_str(), 65534, 65534), 0);
        chmod(folder.c_str(), 0755);
        arguments.push_back("65534");
    } else {
        chmod(folder.c_str(), 0555);
    }
    chmod(path.c_str(), 0640);
    struct stat before {};
    ASSERT_EQ(stat(path.c_str(), &before), 0);
    {
        SaveHelper helper(arguments);
        ASSERT_TRUE(helper.Started());
        EXPECT_EQ("ready", helper.ReadLine());
        EXPECT_EQ("saved 0 0", helper.ReadLine());
        helper.Wait();
    }
    EXPECT_EQ("old text\nnew text\n", ReadFile(path));
    struct stat after {};
    ASSERT_EQ(stat(path.c_str(), &after), 0);
    EXPECT_EQ(after.st_ino, before.st_ino);
    EXPECT_EQ(after.st_uid, before.st_uid);
    EXPECT_EQ(after.st_mode & 07777, 0640u);
    chmod(folder.c_str(), 0755);
    EXPECT_EQ(std::distance(fs::directory_iterator(folder), fs::directory_iterator()), 1);
    std::error_code ignored;
    fs::remove_all(folder, ignored);
}

// A file the user may not read: the open fails, naming the file and why.
TEST(DocumentSaveSafety, AFileTheUserMayNotReadFailsToOpenNamingTheFileAndTheReason) {
    char pattern[] = "/tmp/quillet-unreadable-XXXXXX";
    ASSERT_TRUE(mkdtemp(pattern));
    fs::path folder = pattern;
    chmod(folder.c_str(), 0755);
    fs::path path = folder / "secret.txt";
    WriteFile(path, "secret\n");
    std::vector<std::string> arguments = {path.string(), "more\n"};
    if (geteuid() == 0) {
        chmod(path.c_str(), 0600);
        arguments.push_back("65534");
    } else {
        chmod(path.c_str(), 0);
    }
    SaveHelper helper(arguments);
    ASSERT_TRUE(helper.Started());
    EXPECT_EQ("failed -5000 The document \u201C" + path.string() +
                  "\u201D could not be opened. Access was denied. (-5000) You may not read this file.",
              helper.ReadLine());
    helper.Wait();
    std::error_code ignored;
    fs::remove_all(folder, ignored);
}

// A save killed while writing leaves its temporary file; the next save of the
// file removes it, but never a temporary a live save holds, nor anything that
// is not exactly one of ours.
TEST(DocumentSaveSafety, TheNextSaveRemovesTheTemporaryAKilledSaveLeftAndNothingElse) {
    fs::path folder = testsupport::MakeTemporaryFolder("leftover");
    fs::path path = folder / "large.txt";
    const std::string oldText = LargeText('a');
    const std::string appended = "the end\n";
    const std::string plantedStale = ".large.txt.cccccccccccc.tmp";
    WriteFile(folder / plantedStale, "left by a save killed long ago");
    std::vector<std::string> kept = {".large.txt.zzzzzzzzzzzz.tmp", ".large.txt.0123456789a.tmp",
                                     ".large.txt.0123456789AB.tmp", ".other.txt.0123456789ab.tmp",
                                     ".large.txt.0123456789ab.tmp.bak", "large.txt.0123456789ab.tmp"};
    for (const std::string& name : kept)
        WriteFile(folder / name, "not a leftover of this file's saves");
    const std::string link = ".large.txt.aaaaaaaaaaaa.tmp";
    fs::create_symlink(folder / "elsewhere", folder / link);
    kept.push_back(link);
    if (geteuid() == 0) {
        const std::string foreign = ".large.txt.bbbbbbbbbbbb.tmp";
        WriteFile(folder / foreign, "another user's");
        ASSERT_EQ(chown((folder / foreign).c_str(), 65534, 65534), 0);
        kept.push_back(foreign);
    }
    std::vector<std::string> known = kept;
    known.push_back(plantedStale);

    // Catch a save while its temporary file exists and stop it there.
    std::string leftover;
    for (int round = 0; round < 20 && leftover.empty(); ++round) {
        WriteFile(path, oldText);
        SaveHelper writer({path.string(), appended});
        ASSERT_EQ("ready", writer.ReadLine());
        for (int look = 0; look < 100000 && leftover.empty(); ++look) {
            const std::string found = FindTemporary(folder, "large.txt", known);
            if (found.empty())
                continue;
            writer.Signal(SIGSTOP);
            // Bytes in it: the writer is past the lock it takes before writing.
            std::error_code missing;
            if (fs::file_size(folder / found, missing) > 0 && !missing)
                leftover = found;
            else
                writer.Signal(SIGCONT);
        }
        if (leftover.empty()) {
            writer.Wait();
            continue;
        }
        // The stopped writer still holds its temporary file: another save leaves it alone.
        {
            SaveHelper other({path.string(), appended});
            ASSERT_EQ("ready", other.ReadLine());
            EXPECT_EQ("saved 0 0", other.ReadLine());
        }
        EXPECT_TRUE(fs::exists(folder / leftover));
        writer.Kill();
        writer.Wait();
    }
    ASSERT_FALSE(leftover.empty()) << "no save was caught while writing its temporary file";
    EXPECT_TRUE(fs::exists(folder / leftover)) << "killed, the writer leaves it";

    WriteFile(path, oldText);
    SaveHelper next({path.string(), appended});
    ASSERT_EQ("ready", next.ReadLine());
    EXPECT_EQ("saved 0 0", next.ReadLine());
    EXPECT_EQ(oldText + appended, ReadFile(path));
    EXPECT_FALSE(fs::exists(folder / leftover));
    EXPECT_FALSE(fs::exists(folder / plantedStale));
    for (const std::string& name : kept)
        EXPECT_TRUE(fs::is_symlink(folder / name) || fs::exists(folder / name)) << name;
    EXPECT_EQ(FindTemporary(folder, "large.txt", known), "");
}
