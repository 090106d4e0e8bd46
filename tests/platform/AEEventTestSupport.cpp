// Helpers of the Apple-event dispatch and transport tests.

#include "AEEventTestSupport.h"

#include "TestSupport.h"

#include <atomic>
#include <cerrno>
#include <csignal>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace aetest {

ChildProcess::ChildProcess(const std::vector<std::string>& arguments) {
    int pipeEnds[2];
    if (pipe2(pipeEnds, O_CLOEXEC) != 0)
        return;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, pipeEnds[1], STDOUT_FILENO);
    std::vector<char*> argv;
    for (const auto& argument : arguments)
        argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);
    pid_t pid = -1;
    if (posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ) == 0)
        fPid = pid;
    posix_spawn_file_actions_destroy(&actions);
    close(pipeEnds[1]);
    fOutput = pipeEnds[0];
    fcntl(fOutput, F_SETFL, fcntl(fOutput, F_GETFL) | O_NONBLOCK);
}

ChildProcess::~ChildProcess() {
    if (fPid > 0 && !exited()) {
        kill(fPid, SIGKILL);
        waitpid(fPid, nullptr, 0);
    }
    if (fOutput >= 0)
        close(fOutput);
}

const std::string& ChildProcess::output() {
    char buffer[4096];
    for (;;) {
        ssize_t got = fOutput >= 0 ? read(fOutput, buffer, sizeof buffer) : -1;
        if (got <= 0)
            break;
        fText.append(buffer, size_t(got));
    }
    return fText;
}

std::string ChildProcess::waitForLine(int timeoutMs) {
    auto lineAvailable = [this] { return output().find('\n', fLinesTaken) != std::string::npos; };
    testsupport::RunMainLoopUntil([&] { return lineAvailable() || exited(); },
                                  std::chrono::milliseconds(timeoutMs));
    size_t end = output().find('\n', fLinesTaken);
    if (end == std::string::npos)
        return {};
    std::string line = fText.substr(fLinesTaken, end - fLinesTaken);
    fLinesTaken = end + 1;
    return line;
}

bool ChildProcess::exited() {
    if (fReaped || fPid <= 0)
        return true;
    int status = 0;
    if (waitpid(fPid, &status, WNOHANG) == fPid) {
        fReaped = true;
        fStatus = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
    return fReaped;
}

int ChildProcess::waitForExit(int timeoutMs) {
    testsupport::RunMainLoopUntil([this] { return exited(); }, std::chrono::milliseconds(timeoutMs));
    output();
    return fReaped ? fStatus : -1;
}

std::string TestPeerPath() { return QL_AE_TEST_PEER; }

std::string UniqueIdentifier(const std::string& stem) {
    static std::atomic<int> counter{0};
    return "org.quillet.test." + stem + "." + std::to_string(getpid()) + "." + std::to_string(++counter);
}

}  // namespace aetest
