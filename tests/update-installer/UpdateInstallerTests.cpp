// The update installer run as a program against a dummy installed program in
// a temporary folder: <folder>/bin/quillet is a small script that notes its
// starts and quits in a log; one copy runs as "the running program" until it
// is asked to quit. The installer must quit it, swap the update in, relaunch
// the new copy, and refuse update folders it may not trust.

#include "TestSupport.h"

#include "Posix/ChildProcess.h"
#include "QuilletProgram.h"
#include "UpdateInstaller.h"

#include <gtest/gtest.h>

#include <climits>
#include <filesystem>
#include <sys/stat.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

// Tests that are not about quitting pass this id, so the installer has no program to wait for and
// goes straight on to the install.
constexpr pid_t kNoSuchProcess = INT_MAX;  // beyond any pid the kernel gives

// Each test gets its own root folder with version 1 installed, version 2 staged and the
// installer's own files beside the staged copy. Tests start the real installer as a child process
// and judge it by its exit code, its error output, the folders it leaves and the log that the
// dummy programs write.
class UpdateInstallerTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Resolves links in the temporary path, so the paths given to the installer contain none
        // except the one a test adds on purpose.
        root = fs::canonical(testsupport::MakeTemporaryFolder("update"));
        // The log lies outside both program folders, so it survives the swap and collects lines
        // from both versions. It does not exist until a dummy program has started.
        log = root / "log.txt";
        installed = root / "Quillet";
        update = root / "staging/Quillet";
        installerFiles = root / "staging/installer";
        MakeProgram(installed, 1);
        MakeProgram(update, 2);
        fs::create_directories(installerFiles);
        testsupport::WriteFile(installerFiles / "setup.dat", "x");
    }

    // An installed folder whose program notes "started <version>" and, when
    // it is to stay, "quit <version>" on SIGTERM.
    void MakeProgram(const fs::path& folder, int version) {
        fs::create_directories(folder / "bin");
        fs::create_directories(folder / "share/quillet");
        const std::string v = std::to_string(version);
        // The script notes its start, then exits unless it got --stay. The trap is set before
        // "ready" is printed, so whoever has read that word may send SIGTERM. The sleeps are short
        // because a shell runs a trap only after its current command ends.
        testsupport::WriteFile(folder / "bin/quillet",
                               "#!/bin/sh\necho started " + v + " >> '" + log.string() + "'\n"
                               "[ \"$1\" = --stay ] || exit 0\n"
                               "trap 'echo quit " + v + " >> \"" + log.string() + "\"; exit 0' TERM\n"
                               "echo ready\nwhile :; do sleep 0.05; done\n");
        fs::permissions(folder / "bin/quillet", fs::perms(0755));
        // The bundle name given here, "Quillet Test", is the one the tests look for in the
        // installer's error messages.
        testsupport::WriteFile(folder / "share/quillet/Info.plist",
                               "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\"><dict>"
                               "<key>CFBundleName</key><string>Quillet Test</string></dict></plist>\n");
        // Set outright, because a loose umask could leave the folder writable by its group, and
        // the installer refuses such an update.
        fs::permissions(folder, fs::perms(0755));
    }

    // The order matters to two tests: entry 12 is the path of the installer's files, and the last
    // two entries are the relaunch option and its value.
    std::vector<std::string> Arguments(pid_t pid, const fs::path& source, const char* relaunch = "YES") const {
        return {QL_UPDATE_INSTALLER, "-pid", std::to_string(pid), "-quitEventClass", "aevt", "-quitEventID", "quit",
                "-srcPath", source.string(), "-dstPath", installed.string(), "-installerPath",
                installerFiles.string(), "-relaunch", relaunch};
    }

    // Runs the installer to its end, reaping the running program when it quits.
    int RunInstaller(const std::vector<std::string>& arguments, RunningChild* running = nullptr) {
        // The dummy program is a child of this test, so after it exits its process id stays in use
        // until the test collects it. Polling it while the installer runs lets the installer see
        // it go.
        return RunInstallerReaping(arguments, [running] {
            if (running)
                running->HasEnded();
        });
    }
    int RunInstallerReaping(const std::vector<std::string>& arguments, const std::function<void()>& reap) {
        std::unique_ptr<RunningChild> installer;
        EXPECT_EQ(ChildProcess(arguments).Start(&installer), 0);
        testsupport::RunMainLoopUntil([&] {
            reap();
            return installer->HasEnded();
        }, std::chrono::seconds(60));
        char buffer[4096];
        // Appends to errors, so a test that runs the installer several times clears the string
        // between runs.
        for (ssize_t count; (count = ::read(installer->Error().Get(), buffer, sizeof buffer)) > 0;)
            errors.append(buffer, size_t(count));
        const int status = installer->GetWaitStatus();
        // An installer ended by a signal gives -1, which cannot be mistaken for its own exit codes
        // 0 and 1.
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }

    std::unique_ptr<RunningChild> StartInstalledProgram() {
        std::unique_ptr<RunningChild> running;
        EXPECT_EQ(ChildProcess({(installed / "bin/quillet").string(), "--stay"}).Start(&running), 0);
        // Six bytes are "ready" and its line break. Without this wait SIGTERM could arrive before
        // the trap is set, and the script would die without logging its quit.
        char ready[6] = {};
        EXPECT_EQ(::read(running->Output().Get(), ready, 6), 6);  // its trap is set
        return running;
    }

    // Reads the version out of the script itself: "#!/bin/sh" with its break is 10 characters and
    // "echo " is 5, so "started 1" begins at offset 15 and is 9 long. A change to the script's
    // first two lines must be matched here.
    std::string InstalledVersion() const { return testsupport::ReadFile(installed / "bin/quillet").substr(15, 9); }

    fs::path root, log, installed, update, installerFiles;
    std::string errors;
};

TEST_F(UpdateInstallerTest, QuitsTheProgramSwapsTheUpdateInAndRelaunchesIt) {
    std::unique_ptr<RunningChild> running = StartInstalledProgram();
    EXPECT_EQ(RunInstaller(Arguments(running->GetPid(), update), running.get()), 0) << errors;
    EXPECT_TRUE(running->HasEnded());
    // The relaunched program runs on its own and may write its line after the installer has ended,
    // so the log is polled.
    EXPECT_TRUE(testsupport::RunMainLoopUntil(
        [&] { return testsupport::ReadFile(log).find("started 2") != std::string::npos; }));
    // Comparing the whole log also checks the order: the old program has quit before the new one
    // starts, and each starts once.
    EXPECT_EQ(testsupport::ReadFile(log), "started 1\nquit 1\nstarted 2\n");
    EXPECT_EQ(InstalledVersion(), "started 2");
    EXPECT_FALSE(fs::exists(update)) << "the old version goes to the Trash";
    EXPECT_FALSE(fs::exists(installerFiles));
}

// The real program, serving its event socket, is asked with the quit event.
TEST_F(UpdateInstallerTest, TheRealProgramQuitsOnTheQuitEvent) {
    apptest::QuilletProgram program;
    ASSERT_TRUE(program.WaitUntilServing());
    // Only the process id belongs to the real program; the paths still name the dummy folders, so
    // the swap happens there.
    EXPECT_EQ(RunInstallerReaping(Arguments(program.pid(), update, "NO"), [&] { program.Running(); }), 0) << errors;
    EXPECT_EQ(program.WaitForExit(), 0) << program.Output();
    EXPECT_EQ(InstalledVersion(), "started 2");
}

TEST_F(UpdateInstallerTest, WithoutRelaunchTheNewVersionIsNotStarted) {
    EXPECT_EQ(RunInstaller(Arguments(kNoSuchProcess, update, "NO")), 0) << errors;
    EXPECT_EQ(InstalledVersion(), "started 2");
    // No log file means that neither version was ever started.
    EXPECT_FALSE(fs::exists(log));
}

TEST_F(UpdateInstallerTest, UntrustedUpdateFoldersAreRefusedAndTheInstallStays) {
    fs::create_symlink(update, root / "staging/link");
    struct Case {
        const char* what;
        fs::path source;
        fs::perms mode;
    } cases[] = {
        {"writable by its group", update, fs::perms(0775)},
        {"writable by others", update, fs::perms(0757)},
        {"a link to a good folder", root / "staging/link", fs::perms(0755)},
        {"a file", update / "bin/quillet", fs::perms(0755)},
    };
    for (const Case& c : cases) {
        // An earlier round may have removed the installer's files, so they are made again for each
        // case.
        fs::create_directories(installerFiles);
        // The link and file cases set the staged folder back to 0755, so the kind of source is the
        // only thing wrong with them.
        fs::permissions(update, c.mode);
        errors.clear();
        EXPECT_EQ(RunInstaller(Arguments(kNoSuchProcess, c.source)), 1) << c.what;
        EXPECT_NE(errors.find("An error occurred while installing the Quillet Test update."), std::string::npos)
            << c.what << ": " << errors;
        EXPECT_EQ(InstalledVersion(), "started 1") << c.what;
        EXPECT_TRUE(fs::exists(update / "bin/quillet")) << c.what;
    }
    // Only root may give a folder to another user, so this part runs for root alone. The mode is
    // reset first, which leaves the owner as the sole reason to refuse.
    if (::geteuid() == 0) {
        fs::permissions(update, fs::perms(0755));
        ASSERT_EQ(::chown(update.c_str(), 65534, 65534), 0);
        EXPECT_EQ(RunInstaller(Arguments(kNoSuchProcess, update)), 1) << "another user's folder";
        EXPECT_NE(errors.find("belongs to another user"), std::string::npos) << errors;
        EXPECT_EQ(InstalledVersion(), "started 1");
    }
}

TEST_F(UpdateInstallerTest, AMissingArgumentDoesNothingButRemoveTheInstallerFiles) {
    std::vector<std::string> arguments = Arguments(kNoSuchProcess, update);
    arguments.resize(arguments.size() - 2);  // no "relaunch"
    EXPECT_EQ(RunInstaller(arguments), 1);
    EXPECT_NE(errors.find("Some arguments were missing: relaunch"), std::string::npos) << errors;
    EXPECT_NE(errors.find("Invalid arguments were passed to the installer."), std::string::npos) << errors;
    EXPECT_EQ(InstalledVersion(), "started 1");
    EXPECT_TRUE(fs::exists(update));
    EXPECT_FALSE(fs::exists(installerFiles));
}

TEST_F(UpdateInstallerTest, InstallerFilesThatHoldTheHomeOrTheInstallAreLeftAlone) {
    // Neither folder may be removed as if it held installer files: the first is the user's home
    // and the second contains the installed program.
    for (const fs::path& held : {fs::path(std::getenv("HOME")), root}) {
        std::vector<std::string> arguments = Arguments(kNoSuchProcess, update, "NO");
        arguments[12] = held.string();  // the installer's files
        errors.clear();
        // The exit code is not checked, because the first round may already have moved the update
        // in and left none for the second. The message about the files is expected both times.
        RunInstaller(arguments);
        EXPECT_NE(errors.find("were left alone"), std::string::npos) << held << ": " << errors;
        EXPECT_TRUE(fs::exists(installed / "bin/quillet")) << held;
    }
}

TEST_F(UpdateInstallerTest, AMissingInstallIsReportedAndNothingMoves) {
    fs::remove_all(installed);
    EXPECT_EQ(RunInstaller(Arguments(kNoSuchProcess, update)), 1);
    EXPECT_NE(errors.find("There was a problem moving Quillet to the Trash."), std::string::npos) << errors;
    // The old install is dealt with first, so a failure there must leave the update where it was
    // staged.
    EXPECT_TRUE(fs::exists(update / "bin/quillet"));
    EXPECT_FALSE(fs::exists(installed));
}

// The update staged on another file system cannot be renamed into place: the
// move fails half-way through the install, and the old install must stay whole.
TEST_F(UpdateInstallerTest, AMoveThatFailsLeavesTheOldInstallWhole) {
    char pattern[] = "/dev/shm/quillet-update-XXXXXX";
    // A rename cannot cross file systems, so the staging folder must be on a different device from
    // the root. mkdtemp comes last in the condition, so no folder is made when the test is
    // skipped.
    struct stat shm, here;
    if (::stat("/dev/shm", &shm) != 0 || ::stat(root.c_str(), &here) != 0 || shm.st_dev == here.st_dev ||
        !::mkdtemp(pattern))
        GTEST_SKIP() << "no second file system (/dev/shm) to stage the update on";
    const fs::path elsewhere = fs::path(pattern) / "Quillet";
    MakeProgram(elsewhere, 2);
    EXPECT_EQ(RunInstaller(Arguments(kNoSuchProcess, elsewhere)), 1);
    EXPECT_NE(errors.find("There was a problem installing the updated version of Quillet Test."), std::string::npos)
        << errors;
    EXPECT_EQ(InstalledVersion(), "started 1");
    // Checks a file besides the program itself, to show that the whole old folder is in place.
    EXPECT_TRUE(fs::exists(installed / "share/quillet/Info.plist"));
    EXPECT_TRUE(fs::exists(elsewhere / "bin/quillet"));
    fs::remove_all(pattern);
}

TEST(UpdateInstallerArguments, FourCharacterCodesAndTheApplicationName) {
    // The first character goes into the highest byte: 'a' is 0x61, 'e' 0x65, 'v' 0x76 and 't'
    // 0x74. Any length other than four, as in the next two lines, gives 0.
    EXPECT_EQ(FourCharCodeFromArgument("aevt"), 0x61657674u);
    EXPECT_EQ(FourCharCodeFromArgument("quit!"), 0u);
    EXPECT_EQ(FourCharCodeFromArgument(""), 0u);
    // This path does not exist, so the name has to come from its last part without the extension.
    // An empty path gives a placeholder.
    EXPECT_EQ(InstalledApplicationName("/nowhere/Quillet.app"), "Quillet");
    EXPECT_EQ(InstalledApplicationName(""), "<UNKNOWN>");
}

}  // namespace
