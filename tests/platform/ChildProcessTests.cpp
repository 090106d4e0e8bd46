/*
 * Runs real programs through the child process runner and checks what comes back: output, exit
 * status or signal, and the reason a run ended. Three ways of starting are covered: Run waits and
 * returns a result, Launch returns just an errno value, and Start hands over a RunningChild whose
 * pipes the test reads and writes itself. Small helpers wrap shell scripts, poll files and /proc
 * with bounded waits, and change the process-wide SIGPIPE disposition for a scope. The tests rely
 * on a Linux /proc and on the usual tools in /bin and /usr/bin.
 */
#include "Posix/ChildProcess.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

namespace fs = std::filesystem;
using namespace std::chrono_literals;

namespace {
using testsupport::ReadFile;

// The script is a single argument to sh, so redirections, quoting and $$ in it are the shell's
// business; the runner sees three plain strings.
ChildProcess Shell(const std::string& script) { return ChildProcess({"/bin/sh", "-c", script}); }

// Whether SIGPIPE is ignored in the status text of a process ("SigIgn:\t<hex mask>").
bool IgnoresSigPipe(const std::string& status) {
    const size_t at = status.find("SigIgn:");
    EXPECT_NE(at, std::string::npos) << status;
    // EXPECT_NE records a failure and goes on, so the missing field needs its own return: npos + 7
    // would wrap round to 6 and parse unrelated text.
    if (at == std::string::npos)
        return false;
    // Skips the seven characters of "SigIgn:"; stoull passes over the tab by itself and stops at
    // the newline after the hex digits.
    const unsigned long long mask = std::stoull(status.substr(at + 7), nullptr, 16);
    // Signal n is bit n - 1 of the mask: SIGPIPE is 13 on Linux, so a mask of 0x1000 has it set.
    return (mask >> (SIGPIPE - 1)) & 1;
}

// Waits (a bounded while) for a file a launched child writes last.
std::string WaitForFile(const fs::path& path) {
    // At most 1000 waits of 10 ms, about ten seconds. The file is read as soon as it exists, so
    // the child has to make it appear complete; after a timeout the read is tried all the same.
    for (int i = 0; i < 1000 && !fs::exists(path); ++i)
        std::this_thread::sleep_for(10ms);
    return ReadFile(path);
}

// The process is gone or dead (a zombie waiting for its new parent).
bool IsGoneOrDead(pid_t pid) {
    for (int i = 0; i < 500; ++i) {
        const std::string stat = ReadFile("/proc/" + std::to_string(pid) + "/stat");
        // The second field is the program's name in parentheses and may itself hold blanks or ')',
        // so the last ')' is the one to count from. In "42 (a) b) Z 1" it stands two places before
        // the state letter Z.
        const size_t close = stat.rfind(')');
        // An empty text is taken to mean that the /proc entry has vanished, as it does once a
        // process is reaped.
        if (stat.empty() || close == std::string::npos || stat.compare(close + 2, 1, "Z") == 0 ||
            stat.compare(close + 2, 1, "X") == 0)
            return true;
        std::this_thread::sleep_for(10ms);
    }
    return false;
}

// SIGPIPE ignored for the scope, as the application runs.
class StIgnoredSigPipe {
public:
    // signal returns the handler it replaces, which the destructor puts back. The disposition
    // belongs to the whole process, not to one thread.
    StIgnoredSigPipe() { fPrevious = signal(SIGPIPE, SIG_IGN); }
    ~StIgnoredSigPipe() { signal(SIGPIPE, fPrevious); }

private:
    sighandler_t fPrevious;
};

}  // namespace

TEST(ChildProcessTest, CatEchoesAnInputFarLargerThanAPipeHolds) {
    // 8 MiB against the usual 64 KiB of a Linux pipe: cat blocks on its output unless that is
    // drained while the input is still being fed, so writing everything before reading would
    // deadlock.
    std::string input(8 << 20, '\0');
    // A period of 23 divides no power of two, so a lost or swapped block of a usual buffer size
    // shifts the pattern and shows up.
    for (size_t i = 0; i < input.size(); ++i)
        input[i] = static_cast<char>('a' + i % 23);
    const ChildProcessResult result = ChildProcess({"/bin/cat"}).SetStandardInput(input).Run();
    EXPECT_EQ(result.ending, ChildEnding::kExited);
    EXPECT_EQ(result.exitStatus, 0);
    EXPECT_TRUE(result.standardOutput == input) << result.standardOutput.size() << " bytes came back";
    EXPECT_EQ(result.standardError, "");
}

TEST(ChildProcessTest, ExitStatusesAndSignalsAreReported) {
    struct Case {
        const char* script;
        ChildEnding ending;
        int exitStatus;
        int signal;
    };
    // $$ is the shell's own pid, so the last two scripts die by the signal they send. An
    // exitStatus of -1 marks a run without an exit status, and signal stays 0 for one that exited.
    const Case cases[] = {
        {"exit 0", ChildEnding::kExited, 0, 0},
        {"exit 3", ChildEnding::kExited, 3, 0},
        {"exit 255", ChildEnding::kExited, 255, 0},
        {"kill -TERM $$", ChildEnding::kSignalled, -1, SIGTERM},
        {"kill -KILL $$", ChildEnding::kSignalled, -1, SIGKILL},
    };
    for (const Case& c : cases) {
        const ChildProcessResult result = Shell(c.script).Run();
        EXPECT_EQ(result.ending, c.ending) << c.script;
        EXPECT_EQ(result.exitStatus, c.exitStatus) << c.script;
        EXPECT_EQ(result.signal, c.signal) << c.script;
        // Of these cases just "exit 0" may give true: "exit 3" fails on the status, the killed
        // shells on the ending.
        EXPECT_EQ(result.ExitedWithStatusZero(), c.ending == ChildEnding::kExited && c.exitStatus == 0) << c.script;
    }
}

TEST(ChildProcessTest, StreamsAreCapturedApartOrDiscarded) {
    const std::string script = "echo out; echo err >&2";
    ChildProcessResult result = Shell(script).Run();
    EXPECT_EQ(result.standardOutput, "out\n");
    EXPECT_EQ(result.standardError, "err\n");
    result = Shell(script).SetStandardError(ChildStream::kDiscard).Run();
    EXPECT_EQ(result.standardOutput, "out\n");
    EXPECT_EQ(result.standardError, "");
    result = Shell(script).SetStandardOutput(ChildStream::kDiscard).Run();
    EXPECT_EQ(result.standardOutput, "");
    EXPECT_EQ(result.standardError, "err\n");
    EXPECT_TRUE(result.ExitedWithStatusZero());
}

TEST(ChildProcessTest, WorkingFolderAndEnvironmentAreTheGivenOnes) {
    const fs::path folder = testsupport::MakeTemporaryFolder("child folder");
    ChildProcessResult result = ChildProcess({"/bin/pwd"}).SetWorkingFolder(folder.string()).Run();
    // The folder may be reached through a symbolic link, whereas /bin/pwd reports the resolved
    // path; canonical brings both to the same form.
    EXPECT_EQ(result.standardOutput, fs::canonical(folder).string() + "\n");
    // The list replaces the inherited environment and is not added to it: env prints these two
    // entries, in this order, and nothing else.
    result = ChildProcess({"/usr/bin/env"}).SetEnvironment({"QL_CHILD=one two", "LANG=C"}).Run();
    EXPECT_EQ(result.standardOutput, "QL_CHILD=one two\nLANG=C\n");
    // The argument vector reaches the program as it is, no shell between.
    result = ChildProcess({"/bin/echo", "$HOME", "a;b", "*"}).Run();
    EXPECT_EQ(result.standardOutput, "$HOME a;b *\n");
}

TEST(ChildProcessTest, AChildPastTheTimeLimitIsKilledWithItsGroup) {
    // The child names its own child, then both would sleep on.
    const ChildProcessResult result = Shell("sleep 30 & echo $!; wait").SetTimeLimit(300ms).Run();
    EXPECT_EQ(result.ending, ChildEnding::kTimedOut);
    const pid_t grandchild = static_cast<pid_t>(std::stol(result.standardOutput));
    // Killing the shell alone would leave the sleep running for 30 seconds, well past the five or
    // so that IsGoneOrDead waits.
    EXPECT_TRUE(IsGoneOrDead(grandchild));
    // One that closes its output but lives on is still bounded.
    EXPECT_EQ(Shell("exec >&- 2>&-; exec sleep 30").SetTimeLimit(300ms).Run().ending, ChildEnding::kTimedOut);
}

// Stopped from another thread, while its output is read and while only its
// end is waited for; a handle stopped before the start ends it at once.
TEST(ChildProcessTest, AStopHandleEndsTheRunFromAnotherThread) {
    for (ChildStream output : {ChildStream::kCapture, ChildStream::kDiscard}) {
        // The lambda copies the pointer, so the thread owns a share of the handle and calls Stop
        // on a live object.
        auto stop = std::make_shared<ChildStopHandle>();
        std::thread stopper([stop] {
            std::this_thread::sleep_for(200ms);
            stop->Stop();
        });
        const auto began = std::chrono::steady_clock::now();
        // The 20 s limit lies below the sleep and above the 5 s checked afterwards: a missed stop
        // would show as kTimedOut and as too late.
        const ChildProcessResult result =
            Shell("sleep 30").SetStandardOutput(output).SetTimeLimit(20s).SetStopHandle(stop).Run();
        // A thread still joinable when destroyed calls std::terminate, so the join has to come
        // before the scope ends.
        stopper.join();
        EXPECT_EQ(result.ending, ChildEnding::kStopped);
        EXPECT_LT(std::chrono::steady_clock::now() - began, 5s);
    }
    auto early = std::make_shared<ChildStopHandle>();
    early->Stop();
    EXPECT_EQ(Shell("sleep 30").SetStopHandle(early).Run().ending, ChildEnding::kStopped);
    // An unused handle changes nothing.
    EXPECT_TRUE(Shell("exit 0").SetStopHandle(std::make_shared<ChildStopHandle>()).Run().ExitedWithStatusZero());
}

TEST(ChildProcessTest, OutputPastTheLimitEndsTheRun) {
    // yes writes without end and no time limit is set, so the output limit is what must finish
    // this run.
    const ChildProcessResult result = ChildProcess({"/usr/bin/yes"}).SetOutputLimit(1 << 20).Run();
    EXPECT_EQ(result.ending, ChildEnding::kOutputTooLarge);
    EXPECT_LE(result.standardOutput.size(), size_t(1) << 20);
    // Standard error counts as well.
    EXPECT_EQ(Shell("yes >&2").SetOutputLimit(1 << 16).Run().ending, ChildEnding::kOutputTooLarge);
}

TEST(ChildProcessTest, AMissingProgramIsNotStarted) {
    ChildProcessResult result = ChildProcess({"/nonexistent/program-that-is-not-there"}).Run();
    EXPECT_EQ(result.ending, ChildEnding::kNotStarted);
    EXPECT_EQ(result.error, ENOENT);
    result = ChildProcess({"program-that-is-not-there"}).SetSearchesPath(true).Run();
    EXPECT_EQ(result.error, ENOENT);
    EXPECT_EQ(ChildProcess({"/nonexistent/program-that-is-not-there"}).Launch(), ENOENT);
    // An empty argument vector names no program: Run and Launch both refuse it with EINVAL,
    // distinct from the ENOENT of a program that cannot be found.
    EXPECT_EQ(ChildProcess(std::vector<std::string>()).Run().error, EINVAL);
    EXPECT_EQ(ChildProcess(std::vector<std::string>()).Launch(), EINVAL);
    // A name is looked up in PATH only when asked.
    EXPECT_EQ(ChildProcess({"sh", "-c", "exit 4"}).Run().error, ENOENT);
    EXPECT_EQ(ChildProcess({"sh", "-c", "exit 4"}).SetSearchesPath(true).Run().exitStatus, 4);
}

TEST(ChildProcessTest, AChildThatStopsReadingDoesNotEndThisProcess) {
    // SIGPIPE at its default here: a write into the closed pipe would kill the test.
    const sighandler_t previous = signal(SIGPIPE, SIG_DFL);
    // 4 MiB do not fit in a pipe at its usual size, so input is still waiting to be written when
    // the shell closes its end. That broken pipe must not count as a failed run.
    const std::string input(4 << 20, 'x');
    const ChildProcessResult result = Shell("exec 0<&-; echo done").SetStandardInput(input).Run();
    signal(SIGPIPE, previous);
    EXPECT_EQ(result.ending, ChildEnding::kExited);
    EXPECT_EQ(result.standardOutput, "done\n");
    sigset_t pending;
    sigpending(&pending);
    // A runner that blocks SIGPIPE around its writes could leave a raised one pending, to strike
    // at the next unblocking; none may remain after Run.
    EXPECT_EQ(sigismember(&pending, SIGPIPE), 0);
}

TEST(ChildProcessTest, TheChildGetsNoOtherDescriptorAndADefaultSigPipe) {
    // Ignored signals stay ignored across exec, while caught ones go back to their default, so a
    // child would inherit this setting unless the runner resets it.
    StIgnoredSigPipe ignored;
    const int stray = ::open("/dev/null", O_RDONLY);  // no O_CLOEXEC: it would leak if the runner let it
    ASSERT_GE(stray, 0);
    // The semicolon runs cat whether or not the descriptor exists. cat shows its own status, not
    // the shell's, which serves because ignored signals pass on through fork and exec.
    const std::string probe = "test -e /proc/self/fd/" + std::to_string(stray) + " && echo leaked; cat /proc/self/status";
    const ChildProcessResult result = Shell(probe).Run();
    EXPECT_EQ(result.standardOutput.find("leaked"), std::string::npos);
    EXPECT_FALSE(IgnoresSigPipe(result.standardOutput));

    const fs::path folder = testsupport::MakeTemporaryFolder("launched");
    // Launch hands back no output, so the status goes to a file. The rename makes it appear in one
    // step, and WaitForFile cannot read half of it.
    ASSERT_EQ(Shell(probe + " > status.tmp; mv status.tmp status").SetWorkingFolder(folder.string()).Launch(), 0);
    const std::string status = WaitForFile(folder / "status");
    EXPECT_EQ(status.find("leaked"), std::string::npos);
    EXPECT_FALSE(IgnoresSigPipe(status));
    ::close(stray);
}

TEST(ChildProcessTest, AStartedChildIsSpokenToOverItsPipesAndLeadsASessionOfItsOwn) {
    std::unique_ptr<RunningChild> child;
    // The sixth field of the stat line is the session, after pid, name, state, parent and group.
    // Splitting at blanks works because the shell's name holds none.
    ASSERT_EQ(ChildProcess({"/bin/sh", "-c", "read line; echo \"got $line\"; echo oops >&2; read -r a b c d e sid rest < /proc/$$/stat; echo $sid"})
                  .Start(&child),
              0);
    ASSERT_EQ(::write(child->Input().Get(), "hello\n", 6), 6);
    child->Input().Reset();
    std::string output;
    char buffer[256];
    ssize_t n;
    // Reads up to end of file, which comes when the shell exits. The error stream can wait until
    // then: its five bytes fit in the pipe, so the child does not block on them.
    while ((n = ::read(child->Output().Get(), buffer, sizeof buffer)) > 0)
        output.append(buffer, size_t(n));
    n = ::read(child->Error().Get(), buffer, sizeof buffer);
    EXPECT_EQ(std::string(buffer, n > 0 ? size_t(n) : 0), "oops\n");
    EXPECT_EQ(output.substr(0, 10), "got hello\n");
    // "got hello" and its newline take ten characters, so the session number starts at index 10.
    EXPECT_EQ(std::stoi(output.substr(10)), child->GetPid()) << "the child is its session's leader";
    // The pipes can reach their end a moment before the exit is noticed, hence the polling.
    const auto deadline = std::chrono::steady_clock::now() + 5s;
    while (!child->HasEnded() && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(10ms);
    EXPECT_TRUE(child->HasEnded());
}

TEST(ChildProcessTest, AStartedChildThatIgnoresTerminationIsKilledAfterItsGrace) {
    std::unique_ptr<RunningChild> child;
    // The sleep inherits the ignored TERM through exec, so neither it nor the shell ends by a
    // polite request.
    ASSERT_EQ(ChildProcess({"/bin/sh", "-c", "trap '' TERM; echo ready; sleep 30"}).Start(&child), 0);
    char buffer[8];
    // Waits for "ready": before that the trap may not be in place, and TERM would end the shell at
    // once.
    ASSERT_GT(::read(child->Output().Get(), buffer, sizeof buffer), 0);
    const auto start = std::chrono::steady_clock::now();
    // The job has to be finished when Terminate returns, as the lines below ask for the end and
    // the wait status without polling.
    child->Terminate(200ms);
    EXPECT_TRUE(child->HasEnded());
    EXPECT_LT(std::chrono::steady_clock::now() - start, 5s);
    EXPECT_TRUE(WIFSIGNALED(child->GetWaitStatus()));
}
