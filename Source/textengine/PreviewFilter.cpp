#include "textengine/PreviewFilter.h"

#include "CoreServices/FileErrors.h"

#include <cerrno>
#include <chrono>
#include <csignal>
#include <ctime>
#include <fcntl.h>
#include <poll.h>
#include <pthread.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <vector>

extern char** environ;

namespace {

// A descriptor closed with the holder.
class StDescriptor {
public:
    StDescriptor() = default;
    explicit StDescriptor(int fd) : fFD(fd) {}
    ~StDescriptor() { Close(); }
    StDescriptor(const StDescriptor&) = delete;
    StDescriptor& operator=(const StDescriptor&) = delete;
    int Get() const { return fFD; }
    void Reset(int fd) {
        Close();
        fFD = fd;
    }
    void Close() {
        if (fFD >= 0)
            ::close(fFD);
        fFD = -1;
    }

private:
    int fFD = -1;
};

// A pipe whose ends close with the holder.
struct StPipe {
    StDescriptor readEnd, writeEnd;
    bool Open() {
        int fds[2];
        if (::pipe2(fds, O_CLOEXEC) != 0)
            return false;
        readEnd.Reset(fds[0]);
        writeEnd.Reset(fds[1]);
        return true;
    }
};

// SIGPIPE blocked on this thread for the scope: a filter that stops reading
// makes writes fail with EPIPE instead of ending the process. A SIGPIPE that
// arrived meanwhile is taken back before the mask is restored.
class StBlockedSigPipe {
public:
    StBlockedSigPipe() {
        sigset_t pipeOnly;
        sigemptyset(&pipeOnly);
        sigaddset(&pipeOnly, SIGPIPE);
        sigset_t pending;
        sigpending(&pending);
        fWasPending = sigismember(&pending, SIGPIPE) == 1;
        pthread_sigmask(SIG_BLOCK, &pipeOnly, &fPrevious);
    }
    ~StBlockedSigPipe() {
        if (!fWasPending) {
            sigset_t pipeOnly;
            sigemptyset(&pipeOnly);
            sigaddset(&pipeOnly, SIGPIPE);
            const timespec none{0, 0};
            while (sigtimedwait(&pipeOnly, nullptr, &none) == SIGPIPE) {
            }
        }
        pthread_sigmask(SIG_SETMASK, &fPrevious, nullptr);
    }
    StBlockedSigPipe(const StBlockedSigPipe&) = delete;
    StBlockedSigPipe& operator=(const StBlockedSigPipe&) = delete;

private:
    sigset_t fPrevious{};
    bool fWasPending = false;
};

class StSpawnActions {
public:
    StSpawnActions() { fValid = posix_spawn_file_actions_init(&fActions) == 0; }
    ~StSpawnActions() {
        if (fValid)
            posix_spawn_file_actions_destroy(&fActions);
    }
    StSpawnActions(const StSpawnActions&) = delete;
    StSpawnActions& operator=(const StSpawnActions&) = delete;
    bool IsValid() const { return fValid; }
    posix_spawn_file_actions_t* Get() { return &fActions; }

private:
    posix_spawn_file_actions_t fActions{};
    bool fValid = false;
};

using Clock = std::chrono::steady_clock;

// Spawn attributes giving the child the default signal mask and a default
// SIGPIPE, whatever this thread blocks or ignores.
class StSpawnAttributes {
public:
    StSpawnAttributes() {
        fValid = posix_spawnattr_init(&fAttributes) == 0;
        if (!fValid)
            return;
        sigset_t none, pipeOnly;
        sigemptyset(&none);
        sigemptyset(&pipeOnly);
        sigaddset(&pipeOnly, SIGPIPE);
        fValid = posix_spawnattr_setsigmask(&fAttributes, &none) == 0 &&
                 posix_spawnattr_setsigdefault(&fAttributes, &pipeOnly) == 0 &&
                 posix_spawnattr_setflags(&fAttributes, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF) == 0;
    }
    ~StSpawnAttributes() { posix_spawnattr_destroy(&fAttributes); }
    StSpawnAttributes(const StSpawnAttributes&) = delete;
    StSpawnAttributes& operator=(const StSpawnAttributes&) = delete;
    bool IsValid() const { return fValid; }
    const posix_spawnattr_t* Get() const { return &fAttributes; }

private:
    posix_spawnattr_t fAttributes{};
    bool fValid = false;
};

// Waits for the child until the deadline, then kills it; kills it at once
// when asked. The wait status, and whether it ended on its own.
int Reap(pid_t child, bool killNow, Clock::time_point deadline, bool* endedOnItsOwn) {
    int status = 0;
    *endedOnItsOwn = false;
    while (!killNow) {
        const pid_t reaped = ::waitpid(child, &status, WNOHANG);
        if (reaped == child) {
            *endedOnItsOwn = true;
            return status;
        }
        if (reaped < 0 && errno != EINTR)
            return status;
        if (Clock::now() >= deadline)
            break;
        ::usleep(5000);
    }
    ::kill(child, SIGKILL);
    while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
    return status;
}

// Feeds the input and collects the output until the child closes its
// output, the time runs out or the output grows too large.
OSStatus Exchange(StDescriptor& toChild, int fromChild, const std::string& input, std::string* output,
                  Clock::time_point deadline, const PreviewFilterLimits& limits) {
    size_t written = 0;
    bool inputOpen = toChild.Get() >= 0;
    if (inputOpen && input.empty()) {
        toChild.Close();
        inputOpen = false;
    }
    char buffer[65536];
    while (true) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
        if (left <= 0)
            return kPreviewFilterTimedOutErr;
        pollfd fds[2] = {{fromChild, POLLIN, 0}, {inputOpen ? toChild.Get() : -1, POLLOUT, 0}};
        const int ready = ::poll(fds, 2, static_cast<int>(left));
        if (ready < 0) {
            if (errno == EINTR)
                continue;
            return OSStatusFromErrno(errno);
        }
        if (inputOpen && (fds[1].revents & (POLLOUT | POLLERR | POLLHUP))) {
            const ssize_t n = ::write(toChild.Get(), input.data() + written, input.size() - written);
            if (n > 0)
                written += static_cast<size_t>(n);
            if ((n < 0 && errno != EINTR && errno != EAGAIN) || written == input.size()) {
                // Done, or the filter stopped reading: it gets end of file.
                toChild.Close();
                inputOpen = false;
            }
        }
        if (fds[0].revents & (POLLIN | POLLHUP | POLLERR)) {
            const ssize_t n = ::read(fromChild, buffer, sizeof buffer);
            if (n == 0)
                return noErr;
            if (n < 0) {
                if (errno == EINTR || errno == EAGAIN)
                    continue;
                return OSStatusFromErrno(errno);
            }
            if (output->size() + static_cast<size_t>(n) > limits.mostOutputBytes)
                return memFullErr;
            output->append(buffer, static_cast<size_t>(n));
        }
    }
}

}  // namespace

OSStatus RunPreviewFilter(const std::string& path, const std::string& input, std::string* output,
                          const PreviewFilterLimits& limits) {
    if (path.empty() || !output)
        return paramErr;
    output->clear();
    struct stat info {};
    if (::stat(path.c_str(), &info) != 0)
        return fnfErr;
    StPipe toChild, fromChild;
    if (!toChild.Open() || !fromChild.Open())
        return OSStatusFromErrno(errno);
    // The parent's ends must not block the exchange loop.
    ::fcntl(toChild.writeEnd.Get(), F_SETFL, O_NONBLOCK);
    StSpawnActions actions;
    if (!actions.IsValid() ||
        posix_spawn_file_actions_adddup2(actions.Get(), toChild.readEnd.Get(), STDIN_FILENO) != 0 ||
        posix_spawn_file_actions_adddup2(actions.Get(), fromChild.writeEnd.Get(), STDOUT_FILENO) != 0 ||
        posix_spawn_file_actions_addopen(actions.Get(), STDERR_FILENO, "/dev/null", O_WRONLY, 0) != 0)
        return memFullErr;
    StSpawnAttributes attributes;
    if (!attributes.IsValid())
        return memFullErr;
    std::vector<char*> argv = {const_cast<char*>(path.c_str()), nullptr};
    StBlockedSigPipe blocked;
    pid_t child = 0;
    const int spawned = posix_spawn(&child, path.c_str(), actions.Get(), attributes.Get(), argv.data(), environ);
    if (spawned != 0)
        return spawned == ENOENT ? OSStatus(fnfErr) : OSStatusFromErrno(spawned);
    toChild.readEnd.Close();
    fromChild.writeEnd.Close();
    const auto deadline = Clock::now() + std::chrono::milliseconds(limits.timeoutMilliseconds);
    OSStatus result = Exchange(toChild.writeEnd, fromChild.readEnd.Get(), input, output, deadline, limits);
    toChild.writeEnd.Close();
    bool endedOnItsOwn = false;
    const int status = Reap(child, result != noErr, deadline, &endedOnItsOwn);
    if (result == noErr && !endedOnItsOwn)
        result = kPreviewFilterTimedOutErr;
    if (result != noErr) {
        output->clear();
        return result;
    }
    if (WIFSIGNALED(status)) {
        output->clear();
        return ioErr;
    }
    return noErr;
}
