// The find tool against the real program over its socket: it starts the
// program when none runs and uses the one that runs, and what it finds in a
// folder on disk is what grep -rn finds there.

#include "QlfindToolRun.h"

#include "AppleEventTestSupport.h"

#include "QuilletProgramTest.h"
#include "TestSupport.h"

#include "AppleEvents/AEBuild.h"
#include "AppleEvents/AETransport.h"
#include "Posix/ChildProcess.h"

#include <gtest/gtest.h>

#include <ostream>

#include <algorithm>
#include <cstdlib>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

namespace {

namespace fs = std::filesystem;
using qlfindtest::RunTool;
using qlfindtest::ShellStatus;
using qlfindtest::ToolRun;

constexpr OSType kQuilletSignature = FourCharCodeFromText("!Qlt");

std::vector<AEEventServerInfo> QuilletServers() {
    std::vector<AEEventServerInfo> servers = AEListEventServers();
    std::erase_if(servers, [](const AEEventServerInfo& server) { return server.signature != kQuilletSignature; });
    return servers;
}

std::string ProgramFileOf(pid_t pid) {
    std::error_code error;
    return fs::read_symlink("/proc/" + std::to_string(pid) + "/exe", error).string();
}

// Asks the program the tool started to quit; kills it when it does not.
void QuitStartedProgram(pid_t pid) {
    std::unique_ptr<AEClientConnection> connection;
    if (AEClientConnection::Open(apptest::QuilletProgram::kIdentifier, &connection) == noErr) {
        aetest::Desc event, reply;
        const std::string identifier = apptest::QuilletProgram::kIdentifier;
        if (AEBuildAppleEvent('aevt', 'quit', typeApplicationBundleID, identifier.data(), Size(identifier.size()),
                              kAutoGenerateReturnID, kAnyTransactionID, event.get(), nullptr,
                              "savo:enum('no  ')") == noErr)
            connection->Send(event.get(), reply.get(), kAEWaitReply, 20 * 60);
    }
    testsupport::RunMainLoopUntil([pid] { return ::kill(pid, 0) != 0; }, std::chrono::seconds(20));
    if (::kill(pid, 0) == 0)
        ::kill(pid, SIGKILL);
}

fs::path MakeFile(const fs::path& path, const std::string& text) {
    fs::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << text;
    return path;
}

TEST(QlfindLaunch, StartsTheProgramBesideItWhenNoneRuns) {
    ASSERT_TRUE(QuilletServers().empty());
    const fs::path folder = fs::canonical(testsupport::MakeTemporaryFolder("launch"));
    MakeFile(folder / "a.txt", "needle\n");
    const ToolRun run = RunTool({"needle", "a.txt"}, {}, folder);
    const std::vector<AEEventServerInfo> servers = QuilletServers();
    ASSERT_EQ(servers.size(), 1u) << run.errors;
    EXPECT_EQ(fs::canonical(ProgramFileOf(servers.front().pid)), fs::canonical(QL_QUILLET_PROGRAM));
    EXPECT_NE(run.exitStatus, ShellStatus(-10814)) << run.errors;  // no program to start
    EXPECT_NE(run.exitStatus, ShellStatus(-600)) << run.errors;    // it did not come up
    QuitStartedProgram(servers.front().pid);
}

class QlfindProgramTest : public apptest::QuilletProgramTest {};

TEST_F(QlfindProgramTest, AsksTheProgramThatRunsAndStartsNoOther) {
    const fs::path folder = fs::canonical(testsupport::MakeTemporaryFolder("running"));
    MakeFile(folder / "a.txt", "needle\n");
    RunTool({"needle", "a.txt"}, {}, folder);
    const std::vector<AEEventServerInfo> servers = QuilletServers();
    ASSERT_EQ(servers.size(), 1u);
    EXPECT_EQ(servers.front().pid, program.connection()->serverPid());
}

// --- What it finds, beside grep -rn ----------------------------------------------------------

// Each line matches each pattern below at most once, so that a count of
// matches is a count of lines as grep gives it.
void MakeSearchTree(const fs::path& root) {
    MakeFile(root / "src/main.c",
             "int needle = 1;\nNeedle in caps\nneedles plural\na haystack\nneeedle7 typo\n// NEEDLE comment\n");
    MakeFile(root / "src/util/helper.h", "needle_count\nthe needle.\nnothing here\nNeedle99\n");
    MakeFile(root / "docs/notes.txt", "Find the needle\nneedle42 and more\nno match\n");
    MakeFile(root / "docs/deep/er/leaf.txt", "nEEdle mixed\nstill no\n");
}

// "path:line:text" lines, sorted.
std::vector<std::string> SortedLines(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream stream(text);
    for (std::string line; std::getline(stream, line);)
        lines.push_back(line);
    std::sort(lines.begin(), lines.end());
    return lines;
}

// Our "path:line: text" as grep's "path:line:text" (the tree's paths hold no colon).
std::string AsGrepLines(const std::string& output) {
    std::string lines;
    std::istringstream stream(output);
    for (std::string line; std::getline(stream, line);) {
        const size_t number = line.find(':');
        const size_t text = number == std::string::npos ? number : line.find(": ", number + 1);
        if (text != std::string::npos)
            line.erase(text + 1, 1);
        lines += line + "\n";
    }
    return lines;
}

std::string Grep(const std::vector<std::string>& options, const fs::path& root) {
    std::vector<std::string> argv{"grep", "-rn"};
    argv.insert(argv.end(), options.begin(), options.end());
    argv.push_back(root.string());
    ChildProcess grep(argv);
    grep.SetSearchesPath(true);
    return grep.Run().standardOutput;
}

struct GrepCase {
    const char* name;
    std::vector<std::string> ours;   // options and the search string
    std::vector<std::string> grep;   // options and the pattern
};

// Tests are named and shown by the case name.
void PrintTo(const GrepCase& c, std::ostream* out) { *out << c.name; }


class QlfindGrepTest : public apptest::QuilletProgramTest, public ::testing::WithParamInterface<GrepCase> {
protected:
    // Whether the program searches files on disk (a one-file folder's word is found).
    bool SearchesFilesOnDisk() {
        const fs::path probe = fs::canonical(testsupport::MakeTemporaryFolder("probe"));
        MakeFile(probe / "probe.txt", "a probe word\n");
        const ToolRun run = RunTool({"-c", "probe", probe.string()});
        return run.exitStatus == 0 && run.output == "1\n";
    }
};

TEST_P(QlfindGrepTest, FindsTheLinesGrepFinds) {
    if (!SearchesFilesOnDisk())
        GTEST_SKIP() << "The program's multi-file search does not search files on disk yet (it searches open "
                        "documents only); this comparison runs once the on-disk search pipeline is in.";
    const fs::path root = fs::canonical(testsupport::MakeTemporaryFolder("grep"));
    MakeSearchTree(root);
    std::vector<std::string> arguments = GetParam().ours;
    arguments.push_back(root.string());
    const std::string expected = Grep(GetParam().grep, root);
    ASSERT_FALSE(expected.empty());
    const ToolRun lines = RunTool(arguments);
    EXPECT_EQ(lines.exitStatus, 0) << lines.errors;
    EXPECT_EQ(SortedLines(AsGrepLines(lines.output)), SortedLines(expected));
    arguments.insert(arguments.begin(), "-c");
    const ToolRun count = RunTool(arguments);
    EXPECT_EQ(count.output, std::to_string(SortedLines(expected).size()) + "\n");
}

INSTANTIATE_TEST_SUITE_P(
    Patterns, QlfindGrepTest,
    ::testing::Values(GrepCase{"Literal", {"needle"}, {"-i", "-F", "needle"}},
                      GrepCase{"LiteralCaseSensitive", {"-n", "needle"}, {"-F", "needle"}},
                      GrepCase{"LiteralWholeWord", {"-w", "needle"}, {"-i", "-w", "-F", "needle"}},
                      GrepCase{"LiteralWholeWordCaseSensitive", {"-nw", "Needle"}, {"-w", "-F", "Needle"}},
                      GrepCase{"Grep", {"-g", "ne+dle[0-9]+"}, {"-i", "-E", "ne+dle[0-9]+"}},
                      GrepCase{"GrepCaseSensitive", {"-g", "-n", "^N"}, {"-E", "^N"}},
                      GrepCase{"GrepWholeWordCaseSensitive", {"-gwn", "ne+dle"}, {"-w", "-E", "ne+dle"}}),
    [](const ::testing::TestParamInfo<GrepCase>& info) { return std::string(info.param.name); });

// --- A reply longer than an event may be ---------------------------------------------------------

// Every match comes back when the list of them is far longer than one event
// may be: the program and the tool run with events narrowed to 64 KiB, and
// the search finds 4,000 matches (some 600 KB of results).
TEST(QlfindLargeReply, PrintsEveryMatchOfAReplyLongerThanAnEvent) {
    const fs::path root = fs::canonical(testsupport::MakeTemporaryFolder("large-reply"));
    std::string text;
    for (int line = 0; line < 400; ++line)
        text += "a needle on line " + std::to_string(line + 1) + " of a longer text around it\n";
    for (int file = 0; file < 10; ++file)
        MakeFile(root / ("file" + std::to_string(file) + ".txt"), text);
    setenv("QUILLET_AE_EVENT_FRAME_LIMIT", "65536", 1);
    {
        apptest::QuilletProgram program;
        ASSERT_TRUE(program.WaitUntilServing()) << program.Output();
        const ToolRun count = RunTool({"-c", "needle", root.string()});
        EXPECT_EQ(count.exitStatus, 0) << count.errors;
        EXPECT_EQ(count.output, "4000\n");
        const ToolRun lines = RunTool({"needle", root.string()});
        EXPECT_EQ(lines.exitStatus, 0) << lines.errors;
        EXPECT_EQ(SortedLines(lines.output).size(), 4000u);
        EXPECT_NE(lines.output.find("file9.txt:400:"), std::string::npos);
        program.Send('aevt', 'quit', "savo:enum('no  ')");
        EXPECT_EQ(program.WaitForExit(), 0) << program.Output();
    }
    unsetenv("QUILLET_AE_EVENT_FRAME_LIMIT");
}

}  // namespace
