/*
 * Runs the real program as a child in a process group of its own and drives it over two channels:
 * a pipe that collects its standard output and error in fText, and an event connection for
 * scripted requests. WaitUntilServing opens that connection, so it has to succeed before Send, Get
 * or Count can reach the program. The waiting methods go on reading the pipe while they poll,
 * because a child blocked on a full pipe would never serve or exit. The exit status is collected
 * once, and fReaped keeps later calls from waiting on or signalling a process that is gone.
 */
#include "QuilletProgram.h"

#include "ApplicationTestServer.h"

#include "AppleEvents/AEBuild.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <filesystem>
#include <thread>

#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace apptest {

namespace {

constexpr SInt32 kReplyTimeOutTicks = 20 * 60;

using Clock = std::chrono::steady_clock;

// Never negative, so callers can test for 0 and pass the result to poll, where a negative time
// would mean waiting for ever.
int MillisecondsLeft(Clock::time_point end) {
    return int(std::max<long>(0, std::chrono::duration_cast<std::chrono::milliseconds>(end - Clock::now()).count()));
}

}  // namespace

QuilletProgram::QuilletProgram(const std::vector<std::string>& arguments)
    : QuilletProgram(arguments, {}, "offscreen") {}

QuilletProgram::QuilletProgram(const std::vector<std::string>& arguments, const std::vector<std::string>& launcher,
                               const char* platform) {
    Start(QL_QUILLET_PROGRAM, arguments, launcher, platform);
}

QuilletProgram::QuilletProgram(const std::string& programPath, const std::vector<std::string>& arguments) {
    Start(programPath, arguments, {}, "offscreen");
}

void QuilletProgram::Start(const std::string& programPath, const std::vector<std::string>& arguments,
                           const std::vector<std::string>& launcher, const char* platform) {
    int pipeEnds[2];
    // Close-on-exec keeps the pipe's own two descriptors out of the child; the copies made by dup2
    // lose the flag and so survive as its standard output and error.
    if (pipe2(pipeEnds, O_CLOEXEC) != 0)
        return;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, pipeEnds[1], STDOUT_FILENO);
    posix_spawn_file_actions_adddup2(&actions, pipeEnds[1], STDERR_FILENO);
    // Launcher words come first, so the launcher receives the program and its arguments as its own
    // last arguments.
    std::vector<std::string> all = launcher;
    all.push_back(programPath);
    all.insert(all.end(), arguments.begin(), arguments.end());
    // These pointers lead into the strings of `all`, which must not change or go away before the
    // spawn.
    std::vector<char*> argv;
    for (std::string& argument : all)
        argv.push_back(argument.data());
    argv.push_back(nullptr);
    // This changes the test process's own environment, which the spawn passes on through environ.
    setenv("QT_QPA_PLATFORM", platform, 1);
    // A group of its own, so that ending it ends what a launcher started with
    // it too (a virtual display's server outlives a launcher that is killed).
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETPGROUP);
    // Group 0 means a new group numbered like the child, which is why kill(-fPid) reaches it and
    // its descendants.
    posix_spawnattr_setpgroup(&attributes, 0);
    if (posix_spawnp(&fPid, argv[0], &actions, &attributes, argv.data(), environ) != 0)
        fPid = -1;
    posix_spawnattr_destroy(&attributes);
    posix_spawn_file_actions_destroy(&actions);
    // The parent must drop its writing end, or the pipe would never come to an end of file.
    close(pipeEnds[1]);
    fOutput = pipeEnds[0];
}

QuilletProgram::~QuilletProgram() {
    fConnection.reset();
    if (fPid > 0 && !fReaped) {
        kill(-fPid, SIGTERM);
        // A negative result means ten seconds passed without an exit; then the group is killed
        // outright and the wait below collects the child.
        if (WaitForExit(10000) < 0)
            kill(-fPid, SIGKILL);
        if (!fReaped)
            waitpid(fPid, nullptr, 0);
    }
    // What is left of its group (a launcher killed before it could stop its
    // X server); the group's number stays taken while any of it runs.
    if (fPid > 0)
        kill(-fPid, SIGKILL);
    if (fOutput >= 0)
        close(fOutput);
}

// Waits at most waitMs for something to read, then takes a single chunk of up to 4096 bytes; the
// rest stays in the pipe for the next call.
void QuilletProgram::ReadAvailable(int waitMs) {
    if (fOutput < 0)
        return;
    pollfd ready{fOutput, POLLIN, 0};
    if (poll(&ready, 1, waitMs) <= 0)
        return;
    char buffer[4096];
    const ssize_t count = read(fOutput, buffer, sizeof buffer);
    if (count > 0)
        fText.append(buffer, size_t(count));
}

const std::string& QuilletProgram::Output() {
    ReadAvailable(0);
    return fText;
}

// Searches everything collected so far, so text that came before the call counts at once. To wait
// for a second occurrence, a caller has to search Output() from a position of its own.
bool QuilletProgram::WaitForOutput(const std::string& text, int timeoutMs) {
    const Clock::time_point end = Clock::now() + std::chrono::milliseconds(timeoutMs);
    while (fText.find(text) == std::string::npos) {
        if (MillisecondsLeft(end) == 0)
            return false;
        ReadAvailable(std::min(100, MillisecondsLeft(end)));
    }
    return true;
}

void QuilletProgram::Kill(int signalNumber) {
    if (fPid > 0 && !fReaped)
        kill(-fPid, signalNumber);
    WaitForExit();
}

bool QuilletProgram::Running() {
    if (fPid <= 0 || fReaped)
        return false;
    int status = 0;
    // With WNOHANG the result is 0 while the child runs. Once it returns the pid the child is
    // collected and cannot be waited for again, so the status is kept here.
    if (waitpid(fPid, &status, WNOHANG) == fPid) {
        fReaped = true;
        // Death by a signal is told as a shell does it: SIGTERM, 15, gives 143.
        fStatus = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
        return false;
    }
    return true;
}

bool QuilletProgram::WaitUntilServing(int timeoutMs) {
    const Clock::time_point end = Clock::now() + std::chrono::milliseconds(timeoutMs);
    // Tries again about every 50 ms until the connection opens, and gives up early when the
    // process has ended.
    while (Running() && MillisecondsLeft(end) > 0) {
        if (AEClientConnection::Open(kIdentifier, &fConnection) == noErr && fConnection && fConnection->isOpen())
            return true;
        ReadAvailable(50);
    }
    return false;
}

// Returns -1 when the time runs out with the process still running, which no exit status can be.
int QuilletProgram::WaitForExit(int timeoutMs) {
    const Clock::time_point end = Clock::now() + std::chrono::milliseconds(timeoutMs);
    while (Running()) {
        if (MillisecondsLeft(end) == 0)
            return -1;
        ReadAvailable(50);
    }
    ReadAvailable(0);
    return fStatus;
}

std::unique_ptr<AEReplyContents> QuilletProgram::Send(AEEventClass eventClass, AEEventID eventID,
                                                      const std::string& params) {
    auto contents = std::make_unique<AEReplyContents>();
    // Set beforehand, so that a missing connection or an event that cannot be built comes back as
    // an error and not as success.
    contents->errorNumber = connectionInvalid;
    if (!fConnection || !fConnection->isOpen())
        return contents;
    aetest::Desc event, reply;
    AEBuildError error{};
    const std::string identifier = kIdentifier;
    if (AEBuildAppleEvent(eventClass, eventID, typeApplicationBundleID, identifier.data(), Size(identifier.size()),
                          kAutoGenerateReturnID, kAnyTransactionID, event.get(), &error, params.c_str()) != noErr) {
        ADD_FAILURE() << params << " at " << error.fErrorPos;
        return contents;
    }
    OSStatus err = fConnection->Send(event.get(), reply.get(), kAEWaitReply, kReplyTimeOutTicks);
    contents->errorNumber = err;
    if (reply.type() != typeNull)
        AEReadReply(reply.get(), contents.get());
    return contents;
}

// An error comes back as text, such as "errn -1728", so a test can compare values and failures
// alike.
std::string QuilletProgram::Get(const std::string& specifier) {
    auto reply = Send(aetest::CodeOf("core"), aetest::CodeOf("getd"), "'----':" + specifier);
    if (reply->errorNumber)
        return "errn " + std::to_string(reply->errorNumber);
    return ApplicationServer::Text(reply->result);
}

SInt32 QuilletProgram::Count(const char* cls) {
    auto reply = Send(aetest::CodeOf("core"), aetest::CodeOf("cnte"), "kocl:type(" + std::string(cls) + ")");
    if (reply->errorNumber)
        return -reply->errorNumber;
    aetest::Desc number;
    // A reply that is not a number gives -1, which no count can be.
    if (AECoerceDesc(&reply->result, typeSInt32, number.get()) != noErr)
        return -1;
    return aetest::Scalar<SInt32>(number.get());
}

bool HaveVirtualDisplayTools() {
    return std::filesystem::exists("/usr/bin/xvfb-run") && std::filesystem::exists("/usr/bin/xdotool");
}

std::string VirtualDisplayScriptOpening(const std::string& title) {
    // The program runs in the background and its process number is kept in $program, so steps
    // added after these can wait for it; --sync holds the script until a window whose name begins
    // with the title exists.
    return "\"$@\" &\nprogram=$!\nwindow=$(xdotool search --sync --name '^" + title + "')\nsleep 1\n";
}

std::vector<std::string> VirtualDisplayLauncher(const std::string& script, const std::vector<std::string>& displayWords) {
    // Each test process looks for a free display from a number of its own:
    // xvfb-run's search from one number races between tests run at once.
    std::vector<std::string> words{"xvfb-run", "-a", "-n", std::to_string(100 + getpid() % 20000)};
    // displayWords must stand before "sh", where xvfb-run still takes them as its own options.
    // Start adds the program after the script, which finds it as "$@".
    words.insert(words.end(), displayWords.begin(), displayWords.end());
    words.push_back("sh");
    words.push_back(script);
    return words;
}

}  // namespace apptest
