// The command-line tool installer on real files: fake tools (small shell
// scripts that print their version) in a temporary helpers folder, links made
// in a temporary bin folder, the questions answered by the test, an entry of
// another program in the way (asked about, never run), and a missing tool
// failing the run with its path named.

#include "TestSupport.h"

#include "CoreFoundation/ModalAnswers.h"
#include "foundation/ObjectRef.h"
#include "languages/builtin/CommandLineToolInstaller.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

void WriteScript(const fs::path& path, const std::string& body) {
    testsupport::WriteFile(path, "#!/bin/sh\n" + body);
    fs::permissions(path, fs::perms::owner_all);
}

// A tool that prints its version for --short-version.
void WriteTool(const fs::path& path, int version) {
    WriteScript(path, "[ \"$1\" = --short-version ] && echo " + std::to_string(version) + "\n");
}

std::string LinkTarget(const fs::path& link) {
    std::error_code error;
    return fs::is_symlink(link, error) ? fs::read_symlink(link, error).string() : "(not a link)";
}

// Answers each question by the first button of the list that it has (else
// cancels) and keeps the titles asked.
struct Answers {
    explicit Answers(std::vector<std::string> buttons)
        : buttons(std::move(buttons)), responder([this](const ModalQuestion& question) {
              asked.push_back(question.title);
              details.push_back(question.informativeText);
              for (const std::string& wanted : this->buttons)
                  for (size_t i = 0; i < question.buttons.size(); ++i)
                      if (question.buttons[i] == wanted)
                          return int(i);
              return question.cancelButton >= 0 ? question.cancelButton : question.defaultButton;
          }) {}
    std::vector<std::string> buttons;
    std::vector<std::string> asked;
    std::vector<std::string> details;
    StModalResponder responder;
};

class CommandLineToolInstallerTest : public ::testing::Test {
protected:
    void SetUp() override {
        root = testsupport::MakeTemporaryFolder("tools");
        places.helpersFolder = (root / "helpers").string();
        places.resourcesFolder = (root / "resources").string();
        places.binFolder = (root / "home/.local/bin").string();
        places.manFolder = (root / "home/.local/share/man/man1").string();
        fs::create_directories(places.helpersFolder);
        fs::create_directories(places.resourcesFolder);
        WriteTool(Helper("qldiff"), 27);
        WriteTool(Helper("qlfind"), 27);
        testsupport::WriteFile(fs::path(places.resourcesFolder) / "qldiff.1", ".TH QLDIFF 1\n");
    }
    fs::path Helper(const char* name) const { return fs::path(places.helpersFolder) / name; }
    fs::path Bin(const char* name) const { return fs::path(places.binFolder) / name; }

    fs::path root;
    CommandLineToolPlaces places;
};

TEST_F(CommandLineToolInstallerTest, AskedFirstItLinksEachToolAndTheManualPagesThereAreThenReports) {
    Answers answers({"Install", "OK"});
    const CommandLineToolsOutcome outcome = InstallCommandLineToolsAt(places, kCommandLineToolsMenuCommandFlags);
    EXPECT_TRUE(outcome.succeeded) << outcome.failure;
    EXPECT_FALSE(outcome.cancelled);
    EXPECT_EQ(outcome.installedCount, 2);
    EXPECT_EQ(LinkTarget(Bin("qldiff")), Helper("qldiff").string());
    EXPECT_EQ(LinkTarget(Bin("qlfind")), Helper("qlfind").string());
    EXPECT_EQ(LinkTarget(fs::path(places.manFolder) / "qldiff.1"), places.resourcesFolder + "/qldiff.1");
    EXPECT_FALSE(fs::exists(fs::path(places.manFolder) / "qlfind.1"));  // the resources have none
    ASSERT_EQ(answers.asked.size(), 2u);
    EXPECT_EQ(answers.asked[0], "Install the command-line tools of Quillet?");
    EXPECT_NE(answers.details[0].find("qldiff: not installed (version 27 is available)"), std::string::npos)
        << answers.details[0];
    EXPECT_EQ(answers.asked[1], "The command-line tools are installed.");
    EXPECT_NE(answers.details[1].find("qlfind: version 27 is installed and current"), std::string::npos)
        << answers.details[1];
    // The installed link runs the tool.
    EXPECT_EQ(ToolShortVersion(Bin("qlfind").string()), 27);

    // Again: everything is current; one report, nothing asked.
    Answers again({"OK"});
    EXPECT_TRUE(InstallCommandLineToolsAt(places, kCommandLineToolsMenuCommandFlags).succeeded);
    EXPECT_EQ(again.asked, std::vector<std::string>{"The command-line tools are up to date."});
    // Bit 3 installs all the same.
    Answers always({"OK"});
    EXPECT_EQ(InstallCommandLineToolsAt(places, kCommandLineToolsInstallAlways).installedCount, 2);
    EXPECT_TRUE(always.asked.empty());
}

TEST_F(CommandLineToolInstallerTest, OurLinkFollowsTheToolAndCancellingInstallsNothing) {
    {
        Answers answers({"Install", "OK"});
        ASSERT_TRUE(InstallCommandLineToolsAt(places, kCommandLineToolsMenuCommandFlags).succeeded);
    }
    WriteTool(Helper("qldiff"), 28);  // the link points at it: it is current at once
    Answers current({"OK"});
    InstallCommandLineToolsAt(places, kCommandLineToolsMenuCommandFlags);
    EXPECT_EQ(current.asked, std::vector<std::string>{"The command-line tools are up to date."});

    fs::remove(Bin("qlfind"));
    Answers cancelled({"Cancel"});
    const CommandLineToolsOutcome outcome = InstallCommandLineToolsAt(places, kCommandLineToolsMenuCommandFlags);
    EXPECT_TRUE(outcome.succeeded);
    EXPECT_TRUE(outcome.cancelled);
    EXPECT_EQ(outcome.installedCount, 0);
    EXPECT_FALSE(fs::exists(fs::symlink_status(Bin("qlfind"))));
}

TEST_F(CommandLineToolInstallerTest, AnotherProgramOfTheNameIsReplacedOnlyWhenTheUserSaysSoAndIsNeverRun) {
    const fs::path marker = root / "foreign-ran";
    fs::create_directories(places.binFolder);
    WriteScript(Bin("qlfind"), "touch '" + marker.string() + "'\necho 99\n");

    // Kept: qldiff (before it) is installed, qlfind stays the other program's.
    {
        Answers answers({"Install", "OK"});  // "Replace" not given: the question is cancelled
        const CommandLineToolsOutcome outcome = InstallCommandLineToolsAt(places, kCommandLineToolsMenuCommandFlags);
        EXPECT_TRUE(outcome.succeeded);
        EXPECT_EQ(outcome.installedCount, 1);
        ASSERT_EQ(answers.asked.size(), 3u);
        EXPECT_EQ(answers.asked[1].rfind("Replace \u201C~/", 0), 0u) << answers.asked[1];
        EXPECT_NE(answers.asked[1].find("/.local/bin/qlfind\u201D?"), std::string::npos) << answers.asked[1];
        EXPECT_EQ(LinkTarget(Bin("qlfind")), "(not a link)");
        EXPECT_EQ(LinkTarget(Bin("qldiff")), Helper("qldiff").string());
    }
    // Replaced when the user agrees.
    {
        Answers answers({"Install", "Replace", "OK"});
        EXPECT_TRUE(InstallCommandLineToolsAt(places, kCommandLineToolsMenuCommandFlags).succeeded);
        EXPECT_EQ(LinkTarget(Bin("qlfind")), Helper("qlfind").string());
    }
    EXPECT_FALSE(fs::exists(marker));

    // A folder in the way is never replaced: the run fails when nothing else was installed.
    fs::remove(Bin("qlfind"));
    fs::remove(Bin("qldiff"));
    fs::create_directories(Bin("qldiff"));
    fs::create_directories(Bin("qlfind"));
    Answers answers({"Install", "Replace", "OK"});
    const CommandLineToolsOutcome outcome = InstallCommandLineToolsAt(places, kCommandLineToolsMenuCommandFlags);
    EXPECT_FALSE(outcome.succeeded);
    EXPECT_NE(outcome.failure.find("is a folder"), std::string::npos) << outcome.failure;
    EXPECT_TRUE(fs::is_directory(fs::symlink_status(Bin("qldiff"))));
}

TEST_F(CommandLineToolInstallerTest, AMissingOrNonExecutableToolFailsTheRunAndNamesIt) {
    fs::remove(Helper("qlfind"));
    fs::permissions(Helper("qldiff"), fs::perms::owner_read | fs::perms::owner_write);
    Answers answers({"Install", "OK"});
    bool cancelled = true;
    const CommandLineToolsOutcome outcome = InstallCommandLineToolsAt(places, kCommandLineToolsMenuCommandFlags);
    EXPECT_FALSE(outcome.succeeded);
    EXPECT_NE(outcome.failure.find(Helper("qlfind").string()), std::string::npos) << outcome.failure;
    EXPECT_NE(outcome.failure.find(Helper("qldiff").string()), std::string::npos) << outcome.failure;
    EXPECT_TRUE(answers.asked.empty());
    EXPECT_FALSE(fs::exists(fs::symlink_status(Bin("qldiff"))));

    // The program's own folders: both tools are built beside it, and the
    // answers not taken above link them into the (test's own) home.
    CFStringRef failure = nullptr;
    EXPECT_TRUE(InstallCommandLineTools(kCommandLineToolsMenuCommandFlags, &cancelled, &failure));
    EXPECT_FALSE(cancelled);
    EXPECT_EQ(failure, nullptr);
    EXPECT_EQ(answers.asked.size(), 2u);
}

TEST_F(CommandLineToolInstallerTest, WithNobodyToAnswerNothingIsInstalled) {
    ASSERT_FALSE(ModalResponderInstalled());
    const CommandLineToolsOutcome outcome = InstallCommandLineToolsAt(places, kCommandLineToolsMenuCommandFlags);
    EXPECT_TRUE(outcome.cancelled);
    EXPECT_EQ(outcome.installedCount, 0);
    EXPECT_FALSE(fs::exists(fs::symlink_status(Bin("qldiff"))));
}

TEST_F(CommandLineToolInstallerTest, AToolThatCannotTellItsVersionIsStillOfferedAndLinked) {
    WriteScript(Helper("qlfind"), "exit 0\n");
    Answers answers({"Install", "OK"});
    EXPECT_EQ(InstallCommandLineToolsAt(places, kCommandLineToolsMenuCommandFlags).installedCount, 2);
    EXPECT_EQ(LinkTarget(Bin("qlfind")), Helper("qlfind").string());
}

TEST_F(CommandLineToolInstallerTest, AToolsVersionIsTheNumberItPrintsAndZeroOtherwise) {
    const struct {
        const char* body;
        int version;
    } kCases[] = {
        {"echo 27\n", 27},
        {"echo '  31 '\n", 31},
        {"echo -4\n", 0},
        {"echo abc\n", 0},
        {"echo 27; exit 1\n", 0},
        {"[ \"$PWD\" = / ] && echo 5\n", 5},  // run from the root folder
    };
    for (const auto& each : kCases) {
        WriteScript(Helper("probe"), each.body);
        EXPECT_EQ(ToolShortVersion(Helper("probe").string()), each.version) << each.body;
    }
    EXPECT_EQ(ToolShortVersion((root / "nothing-here").string()), 0);
    EXPECT_EQ(CFStringGetUTF8(Adopt(ToolVersionLine(28, 27, CFSTR("qldiff"))).Get()),
              "qldiff: version 27 is installed, version 28 is available");
}

}  // namespace
