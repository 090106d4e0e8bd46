// Saves in a second process: killed at a random moment, or refused by the
// folder. The file afterwards is the old one or the new one, whole.

#include "DocumentsTestSupport.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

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
    chmod(path.c_str(), 0644);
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
