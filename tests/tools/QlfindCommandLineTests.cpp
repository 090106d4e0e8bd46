// The find tool's command line, messages and exit statuses, run as the real
// program; none of these cases reaches an application.

#include "QlfindToolRun.h"

#include "TestSupport.h"

#include <gtest/gtest.h>

#include <ostream>

#include <filesystem>
#include <fstream>

namespace {

using qlfindtest::RunTool;
using qlfindtest::ShellStatus;
using qlfindtest::ToolPath;

// Feeds the tool a command line and standard input, then compares its exit status and both output
// streams with expected text. Each row of a table goes through one shared test body, which fills
// in the placeholders "<missing>" and "TOOL", runs the tool in the temporary home folder and
// checks the results. An empty expectation is strict: that stream must then be empty. The tests
// after the table cover what a row cannot express, such as text in the middle or at the end of the
// output, a run under another name, and the debug log.
struct CommandLineCase {
    const char* name;
    std::vector<std::string> arguments;
    std::string input;
    int exitStatus;
    std::string outputStart;      // what standard output starts with ("" : it is empty)
    std::vector<std::string> errorLines;  // each must be on standard error
};

// Tests are named and shown by the case name.
void PrintTo(const CommandLineCase& c, std::ostream* out) { *out << c.name; }


// Replaces "TOOL" in the expected messages, which begin with the path the tool is run by and not
// with a bare name.
std::string Tool() { return ToolPath(); }

class QlfindCommandLineTest : public ::testing::TestWithParam<CommandLineCase> {};

TEST_P(QlfindCommandLineTest, PrintsAndExitsAsTheCommandLineAsks) {
    const CommandLineCase& c = GetParam();
    std::vector<std::string> arguments;
    // The placeholder must be a whole argument. The path put in its place is spelled out in the
    // expected messages of the table, so both must change together.
    for (const std::string& argument : c.arguments)
        arguments.push_back(argument == "<missing>" ? "/nonexistent/qlfind-test" : argument);
    // The third argument is the folder the tool runs in; the RelativePathTriedInTheCurrentFolder
    // row expects a path below it.
    const qlfindtest::ToolRun run = RunTool(arguments, c.input, testsupport::TemporaryHome());
    EXPECT_EQ(run.exitStatus, c.exitStatus) << run.errors;
    // An empty prefix would match any output, so the empty case needs its own comparison.
    if (c.outputStart.empty()) {
        EXPECT_EQ(run.output, "");
    } else {
        EXPECT_EQ(run.output.substr(0, c.outputStart.size()), c.outputStart) << run.output;
    }
    // Taken by value because the placeholder is replaced in place and the row is const.
    for (std::string line : c.errorLines) {
        // Goes on until none is left, since a message may name the tool twice ("TOOL --help" or
        // "man TOOL"). Each search starts at the beginning again, so the tool's path must not
        // itself contain "TOOL" or the loop would not end.
        for (size_t at; (at = line.find("TOOL")) != std::string::npos;)
            line.replace(at, 4, Tool());
        EXPECT_NE(run.errors.find(line), std::string::npos) << "missing: " << line << "\nin: " << run.errors;
    }
    // NamePatternWithoutItsValue relies on this: it fails with status 1 and yet prints nothing on
    // either stream.
    if (c.errorLines.empty()) {
        EXPECT_EQ(run.errors, "");
    }
}

// Only the first line of the usage text, so rows that expect it do not depend on the list of
// options.
const std::string kUsageStart = "Usage:  " + ToolPath() + " <options> <string> <path ...>:\n";

// Several rows fix which option wins: an unknown option beats help, help beats a search, and the
// short version beats the full one. An unknown letter is reported without its dash ("x" from
// "-nx"), a long option with its dashes. In the double dash row the first "--" ends the options,
// the second is dropped with a warning, "-n" becomes the search string and the missing path the
// place to search.
INSTANTIATE_TEST_SUITE_P(
    Cases, QlfindCommandLineTest,
    ::testing::Values(
        CommandLineCase{"NoArguments", {}, "", 0, kUsageStart, {}},
        CommandLineCase{"HelpOverridesTheRest",
                        {"-h", "needle", "."},
                        "",
                        0,
                        kUsageStart,
                        {"TOOL: \"-h\" or \"--help\" overrides all other inputs and options.\n"}},
        CommandLineCase{"HelpAlone", {"--help"}, "", 0, kUsageStart, {}},
        CommandLineCase{"ShortVersion", {"-V"}, "", 0, "21\n", {}},
        CommandLineCase{"ShortVersionWinsOverVersion", {"-v", "--short-version"}, "", 0, "21\n", {}},
        CommandLineCase{"VersionBlock",
                        {"--version"},
                        "",
                        0,
                        "\n    qlfind tool version 1.0.3 (v21) Jul 27 2016\n    Quillet application version ",
                        {}},
        CommandLineCase{"UnknownLetterInAGroup",
                        {"-nx", "needle", "."},
                        "",
                        1,
                        "",
                        {"TOOL: unrecognized argument \"x\".\n",
                         "Use \"TOOL --help\" or \"man TOOL\" for complete details.\n"}},
        CommandLineCase{"UnknownLongOption",
                        {"--colour", "needle", "."},
                        "",
                        1,
                        "",
                        {"TOOL: unrecognized argument \"--colour\".\n"}},
        CommandLineCase{"UnknownOptionBeatsHelp", {"-q", "-h"}, "", 1, "", {"unrecognized argument \"q\""}},
        CommandLineCase{"NamePatternWithoutItsValue", {"needle", "--name-pattern"}, "", 1, "", {}},
        CommandLineCase{"NoPathAnywhere",
                        {"needle"},
                        "",
                        1,
                        "",
                        {"TOOL: you must specify at least one file or folder to search.\n",
                         "Use \"TOOL --help\" or \"man TOOL\" for complete details.\n"}},
        CommandLineCase{"UnresolvablePath",
                        {"needle", "<missing>"},
                        "",
                        ShellStatus(-43),
                        "",
                        {"TOOL: could not resolve file argument \"/nonexistent/qlfind-test\" (tried "
                         "\"/nonexistent/qlfind-test\")\n"}},
        CommandLineCase{"UnresolvablePathOnInput",
                        {"needle"},
                        "/nonexistent/qlfind-test\n",
                        ShellStatus(-43),
                        "",
                        {"could not resolve file argument \"/nonexistent/qlfind-test\""}},
        CommandLineCase{"RelativePathTriedInTheCurrentFolder",
                        {"needle", "no-such-file"},
                        "",
                        ShellStatus(-43),
                        "",
                        {"(tried \"" + testsupport::TemporaryHome().string() + "/no-such-file\")"}},
        CommandLineCase{"SecondDoubleDashWarnsAndOptionsAfterItAreWords",
                        {"--", "--", "-n", "<missing>"},
                        "",
                        ShellStatus(-43),
                        "",
                        {"TOOL: warning: \"--\" found more than once on the command line, ignoring.TOOL: could not "
                         "resolve file argument \"/nonexistent/qlfind-test\""}}),
    [](const ::testing::TestParamInfo<CommandLineCase>& info) { return std::string(info.param.name); });

// Descriptions start after 35 characters, and the continued line is indented by 39, four further
// in.
TEST(QlfindUsage, ListsEachOptionInTwoColumnsAndContinuesTheNamePatternLine) {
    const std::string usage = RunTool({}).output;
    EXPECT_NE(usage.find("\n   -n, --case-sensitive            search case sensitive (default: case insensitive)\n"),
              std::string::npos);
    EXPECT_NE(usage.find("\n   -I, --search-invisible-folders  search invisible folders\n"), std::string::npos);
    EXPECT_NE(usage.find("   --name-pattern                  only search files whose names match the given\n" +
                         std::string(39, ' ') + "pattern (may be used multiple times)\n"),
              std::string::npos);
    // The tool accepts this option, as QlfindDebug shows, but the usage text must not list it.
    EXPECT_EQ(usage.find("--debug"), std::string::npos);
    EXPECT_EQ(usage.find("--no-compressed-files"), std::string::npos);
    const std::string ending = "\nIf you do not specify any paths on the command line, xqfind will read them\n"
                               "from standard input.\n";
    // Without this check a shorter text would make the unsigned subtraction below wrap, and substr
    // would throw.
    ASSERT_GE(usage.size(), ending.size());
    EXPECT_EQ(usage.substr(usage.size() - ending.size()), ending);
}

// The name the tool is run by selects the application. "qlfind-old" begins with "qlfind" but is
// not equal to it, so it reports Zendrel, whose version is unknown here, while the plain name
// reports Quillet.
TEST(QlfindVersion, NamesTheApplicationByTheToolsExactName) {
    const std::string other = qlfindtest::ToolLinkNamed("qlfind-old");
    const qlfindtest::ToolRun run = RunTool({"-v"}, {}, {}, other);
    EXPECT_EQ(run.exitStatus, 0);
    EXPECT_NE(run.output.find("    qlfind-old tool version 1.0.3 (v21) Jul 27 2016\n"), std::string::npos);
    EXPECT_NE(run.output.find("    Zendrel application version (unknown)\n"), std::string::npos) << run.output;
    EXPECT_NE(RunTool({"-v"}).output.find("    Quillet application version 0.1 (100)\n"), std::string::npos);
}

// Paths are resolved and logged even when "-h" is given, so the log can be checked without a
// search.
TEST(QlfindDebug, LogsEachResolvedPath) {
    const std::filesystem::path folder = testsupport::MakeTemporaryFolder("debug");
    // The temporary stream closes at the end of the statement, so the file is complete before the
    // tool looks for it.
    std::ofstream(folder / "a.txt") << "x\n";
    const qlfindtest::ToolRun run = RunTool({"--debug", "-h", "needle", "a.txt"}, {}, folder);
    EXPECT_EQ(run.exitStatus, 0);
    EXPECT_NE(run.errors.find((folder / "a.txt").string() + "\n"), std::string::npos) << run.errors;
}

}  // namespace
