// The compare tool as a program: its command line and exit statuses on its
// own, and its requests to the real program over its socket (files that
// differ, identical ones, folders, a file against a folder, --wait, the
// labels of "-u -L").

#include "ApplicationTestServer.h"
#include "QuilletProgramTest.h"
#include "TestSupport.h"

#include "Posix/ChildProcess.h"

#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <thread>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;

struct ToolRun {
    int exitStatus = -1;
    std::string output;
    std::string errors;
};

// Runs qldiff while the main loop turns (the program answers over its socket).
ToolRun RunTool(const std::vector<std::string>& arguments, const fs::path& folder = {},
                std::vector<std::string> environment = {}) {
    std::vector<std::string> argv{QL_QLDIFF_TOOL};
    argv.insert(argv.end(), arguments.begin(), arguments.end());
    ChildProcess tool(argv);
    tool.SetTimeLimit(std::chrono::seconds(60));
    if (!folder.empty())
        tool.SetWorkingFolder(folder.string());
    if (!environment.empty()) {
        for (char** variable = environ; *variable; ++variable)
            environment.push_back(*variable);
        tool.SetEnvironment(environment);
    }
    ChildProcessResult result;
    std::atomic<bool> done{false};
    std::thread runner([&] {
        result = tool.Run();
        done = true;
    });
    testsupport::RunMainLoopUntil([&] { return done.load(); }, std::chrono::seconds(90));
    runner.join();
    return {result.ending == ChildEnding::kExited ? result.exitStatus : -1, result.standardOutput,
            result.standardError};
}

fs::path MakeFile(const fs::path& path, const std::string& text) {
    fs::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << text;
    return path;
}

// --- On its own: no program is asked -----------------------------------------------------------

TEST(QldiffCommandLine, ExitStatusesWithoutTheProgram) {
    const fs::path folder = fs::canonical(testsupport::MakeTemporaryFolder("qldiff-line"));
    const fs::path a = MakeFile(folder / "a.txt", "a\n");
    fs::create_hard_link(a, folder / "hard.txt");
    struct Case {
        const char* what;
        std::vector<std::string> arguments;
        int exitStatus;
        const char* outputStart;  // of standard output
        const char* errors;       // all of standard error
    } cases[] = {
        {"no arguments", {}, 0, "\nUsage:\tqldiff [options] FILE1 FILE2\n\n", ""},
        {"help", {"--help", "a.txt", "b.txt"}, 0, "\nUsage:", ""},
        {"unknown long option", {"--frobnicate"}, 0, "\nUsage:", ""},
        {"short version", {"--short-version"}, 0, "27\n", ""},
        {"one file", {"a.txt"}, 0, "\nUsage:", ""},
        {"three files", {"a.txt", "b.txt", "c.txt"}, 0, "\nUsage:", ""},
        {"a side is /dev/null", {"a.txt", "/dev/null"}, 0, "", ""},
        {"/dev/null comes before a bad file", {"", "/dev/null"}, 254,
         "", "qldiff: error: -43\n    File not found. Use -c to create a file for editing.\n"},
        {"empty first file", {""}, 254, "",
         "qldiff: error: -43\n    File not found. Use -c to create a file for editing.\n"},
        {"the same path twice", {"a.txt", "a.txt"}, 253, "", ""},
        {"a hard link", {"a.txt", "hard.txt"}, 253, "", ""},
        {"an unknown letter", {"-x", "a.txt"}, 0, "\nUsage:", ""},
        {"-L without a label", {"a.txt", "-L"}, 0, "\nUsage:", ""},
    };
    for (const Case& c : cases) {
        const ToolRun run = RunTool(c.arguments, folder);
        EXPECT_EQ(run.exitStatus, c.exitStatus) << c.what << ": " << run.errors;
        EXPECT_TRUE(run.output.starts_with(c.outputStart)) << c.what << ": " << run.output;
        if (c.exitStatus != 253) {
            EXPECT_EQ(run.errors, c.errors) << c.what;
        }
    }
    // The same-file message names FILE2 first.
    const ToolRun same = RunTool({"a.txt", "hard.txt"}, folder);
    EXPECT_EQ(same.errors, (folder / "hard.txt").string() + " and " + (folder / "a.txt").string() +
                               " resolve to the same file.\n");
    const ToolRun usage = RunTool({});
    EXPECT_NE(usage.output.find("               --wait\n"), std::string::npos);
}

// --- Against the running program -----------------------------------------------------------------

class QldiffProgramTest : public apptest::QuilletProgramTest {
protected:
    void SetUp() override {
        apptest::QuilletProgramTest::SetUp();
        folder = fs::canonical(testsupport::MakeTemporaryFolder("qldiff"));
    }
    fs::path folder;
};

TEST_F(QldiffProgramTest, FilesThatDifferAndFilesThatDoNot) {
    MakeFile(folder / "old.txt", "one\ntwo\nthree\n");
    MakeFile(folder / "new.txt", "one\n2\nthree\n");
    MakeFile(folder / "copy.txt", "one\ntwo\nthree\n");
    MakeFile(folder / "crlf.txt", "one\r\ntwo\r\nthree\r\n");
    const ToolRun differ = RunTool({"new.txt", "old.txt"}, folder);
    EXPECT_EQ(differ.exitStatus, 1) << differ.errors;
    const ToolRun same = RunTool({"old.txt", "copy.txt"}, folder);
    EXPECT_EQ(same.exitStatus, 0) << same.errors;
    EXPECT_EQ(same.errors,
              (folder / "copy.txt").string() + " and " + (folder / "old.txt").string() + " are identical.\n");
    // Other line breaks read as the same text.
    EXPECT_EQ(RunTool({"crlf.txt", "old.txt"}, folder).exitStatus, 0);
    // diff's own way of naming labels: accepted, dropped.
    const ToolRun labelled = RunTool({"-u", "-L", "left", "-L", "right", "new.txt", "old.txt"}, folder);
    EXPECT_EQ(labelled.exitStatus, 1) << labelled.errors;
    // Options travel: case and space differences.
    MakeFile(folder / "spaced.txt", "one  \ntwo\n  three\n");
    EXPECT_EQ(RunTool({"spaced.txt", "old.txt"}, folder).exitStatus, 1);
    EXPECT_EQ(RunTool({"--ignore-spaces", "spaced.txt", "old.txt"}, folder).exitStatus, 0);
    // Neither file changed.
    std::ifstream in(folder / "old.txt");
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "one\ntwo\nthree\n");
}

TEST_F(QldiffProgramTest, FoldersAndAFileAgainstAFolder) {
    MakeFile(folder / "a/same.txt", "s\n");
    MakeFile(folder / "b/same.txt", "s\n");
    EXPECT_EQ(RunTool({"a", "b"}, folder).exitStatus, 0);
    MakeFile(folder / "a/only.txt", "o\n");
    EXPECT_EQ(RunTool({"a", "b"}, folder).exitStatus, 1);
    // A file against a folder holding a file of its name: that file.
    MakeFile(folder / "same.txt", "s\n");
    EXPECT_EQ(RunTool({"same.txt", "b"}, folder).exitStatus, 0);
    // A file against a folder without one: the request is refused.
    MakeFile(folder / "lone.txt", "l\n");
    const ToolRun refused = RunTool({"lone.txt", "b"}, folder);
    EXPECT_EQ(refused.exitStatus, 254);
    EXPECT_NE(refused.errors.find("qldiff: error: -10000\n"), std::string::npos) << refused.errors;
    EXPECT_NE(refused.errors.find("folder"), std::string::npos) << refused.errors;
    // A missing file.
    const ToolRun missing = RunTool({"nothing-here.txt", "lone.txt"}, folder);
    EXPECT_EQ(missing.exitStatus, 254) << missing.errors;
}

TEST_F(QldiffProgramTest, NamesThatAreNotUTF8) {
    MakeFile(folder / "old-\xFF.txt", "a\n");
    MakeFile(folder / "new-\xFE.txt", "b\n");
    MakeFile(folder / "same-\xFD.txt", "a\n");
    EXPECT_EQ(RunTool({"new-\xFE.txt", "old-\xFF.txt"}, folder).exitStatus, 1);
    EXPECT_EQ(RunTool({"same-\xFD.txt", "old-\xFF.txt"}, folder).exitStatus, 0);
}

// Two open documents by object specifier: their texts, not files, compared.
TEST_F(QldiffProgramTest, TwoDocumentsBySpecifier) {
    for (const char* text : {"one\ntwo\n", "one\n2\n"}) {
        ASSERT_EQ(program.Send('core', 'crel', "kocl:type(TxtW)")->errorNumber, 0);
        ASSERT_EQ(program.Send('core', 'setd', "'----':" + apptest::Property("pcnt", apptest::WindowAt(1)) +
                                                   ", data:" + apptest::Quoted(text))
                      ->errorNumber,
                  0);
    }
    auto reply = program.Send('Q*lt', 'FDif', "'----':" + apptest::DocumentAt(1) + ", OldI:" + apptest::DocumentAt(2));
    ASSERT_TRUE(reply);
    EXPECT_EQ(reply->errorNumber, 0) << reply->errorString;
    Boolean found = false;
    DescType type = 0;
    Size size = 0;
    EXPECT_EQ(AEGetKeyPtr(&reply->result, 'Dif?', typeBoolean, &type, &found, sizeof found, &size), noErr);
    EXPECT_TRUE(found);
    EXPECT_EQ(program.Count("DifW"), 1);
    auto same = program.Send('Q*lt', 'FDif', "'----':" + apptest::DocumentAt(1) + ", OldI:" + apptest::DocumentAt(1));
    ASSERT_TRUE(same);
    EXPECT_EQ(same->errorNumber, -10000);
}

TEST_F(QldiffProgramTest, WaitBlocksUntilTheWindowCloses) {
    MakeFile(folder / "old.txt", "x\n");
    MakeFile(folder / "new.txt", "y\n");
    MakeFile(folder / "copy.txt", "x\n");
    // Identical: no window, nothing to wait for.
    EXPECT_EQ(RunTool({"--wait", "copy.txt", "old.txt"}, folder).exitStatus, 0);
    ASSERT_EQ(program.Count("DifW"), 0);
    // Different: the tool waits while the differences window is open.
    ChildProcess tool({QL_QLDIFF_TOOL, "--wait", "new.txt", "old.txt"});
    tool.SetWorkingFolder(folder.string()).SetTimeLimit(std::chrono::seconds(60));
    ChildProcessResult result;
    std::atomic<bool> done{false};
    std::thread runner([&] {
        result = tool.Run();
        done = true;
    });
    const bool shown = testsupport::RunMainLoopUntil([&] { return program.Count("DifW") == 1; },
                                                     std::chrono::seconds(30));
    EXPECT_TRUE(shown);
    EXPECT_FALSE(done.load()) << "the tool did not wait";
    if (shown)
        program.Send('core', 'clos', "'----':obj{want:type('DifW'), from:null(), form:indx, seld:1}");
    testsupport::RunMainLoopUntil([&] { return done.load(); }, std::chrono::seconds(60));
    runner.join();
    EXPECT_EQ(result.ending, ChildEnding::kExited);
    EXPECT_EQ(result.exitStatus, 1) << result.standardError;
}

}  // namespace
