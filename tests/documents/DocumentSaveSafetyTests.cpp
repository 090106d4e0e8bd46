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

// The helper process with its standard output on a pipe.
class SaveHelper {
public:
    explicit SaveHelper(const std::vector<std::string>& arguments) {
        int fds[2];
        if (pipe(fds) != 0)
            return;
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, fds[1], STDOUT_FILENO);
        posix_spawn_file_actions_addclose(&actions, fds[0]);
        posix_spawn_file_actions_addclose(&actions, fds[1]);
        std::vector<char*> argv;
        std::string program = QL_DOCUMENT_SAVE_HELPER;
        argv.push_back(program.data());
        std::vector<std::string> copies = arguments;
        for (std::string& argument : copies)
            argv.push_back(argument.data());
        argv.push_back(nullptr);
        if (posix_spawn(&fPid, program.c_str(), &actions, nullptr, argv.data(), environ) != 0)
            fPid = -1;
        posix_spawn_file_actions_destroy(&actions);
        close(fds[1]);
        fOutput = fds[0];
    }
    ~SaveHelper() {
        if (fPid > 0) {
            kill(fPid, SIGKILL);
            Wait();
        }
        if (fOutput >= 0)
            close(fOutput);
    }
    SaveHelper(const SaveHelper&) = delete;
    SaveHelper& operator=(const SaveHelper&) = delete;

    bool Started() const { return fPid > 0; }
    // The next line of output ("" at its end).
    std::string ReadLine() {
        std::string line;
        char c;
        while (read(fOutput, &c, 1) == 1) {
            if (c == '\n')
                return line;
            line.push_back(c);
        }
        return line;
    }
    void Kill() { kill(fPid, SIGKILL); }
    int Wait() {
        int status = 0;
        if (fPid > 0)
            waitpid(fPid, &status, 0);
        fPid = -1;
        return status;
    }

private:
    pid_t fPid = -1;
    int fOutput = -1;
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
