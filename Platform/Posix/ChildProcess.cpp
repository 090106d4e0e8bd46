#include "Posix/ChildProcess.h"
#include "Posix/StFileDescriptor.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <csignal>
#include <ctime>
#include <fcntl.h>
#include <poll.h>
#include <pthread.h>
#include <spawn.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <utility>

extern char** environ;

namespace {

using Clock = std::chrono::steady_clock;

// How often a run with a stop handle looks at it.
constexpr long long kStopCheckMilliseconds = 50;

// SIGPIPE blocked on this thread for the scope: a child that stops reading
// makes our writes fail with EPIPE instead of ending the process. A SIGPIPE
// that arrived meanwhile is taken back before the mask is restored.
class StBlockedSigPipe {
public:
    StBlockedSigPipe() {
        sigset_t pipeOnly = PipeOnly();
        sigset_t pending;
        sigpending(&pending);
        fWasPending = sigismember(&pending, SIGPIPE) == 1;
        pthread_sigmask(SIG_BLOCK, &pipeOnly, &fPrevious);
    }
    ~StBlockedSigPipe() {
        if (!fWasPending) {
            sigset_t pipeOnly = PipeOnly();
            const timespec none{0, 0};
            while (sigtimedwait(&pipeOnly, nullptr, &none) == SIGPIPE) {
            }
        }
        pthread_sigmask(SIG_SETMASK, &fPrevious, nullptr);
    }
    StBlockedSigPipe(const StBlockedSigPipe&) = delete;
    StBlockedSigPipe& operator=(const StBlockedSigPipe&) = delete;

private:
    static sigset_t PipeOnly() {
        sigset_t set;
        sigemptyset(&set);
        sigaddset(&set, SIGPIPE);
        return set;
    }

    sigset_t fPrevious{};
    bool fWasPending = false;
};

// The spawn's file actions, run in the child in the order added. Error is
// the first failure in making them (0: none); later additions are skipped.
class StSpawnActions {
public:
    StSpawnActions() {
        fError = posix_spawn_file_actions_init(&fActions);
        fInitialized = fError == 0;
    }
    ~StSpawnActions() {
        if (fInitialized)
            posix_spawn_file_actions_destroy(&fActions);
    }
    StSpawnActions(const StSpawnActions&) = delete;
    StSpawnActions& operator=(const StSpawnActions&) = delete;

    void AddDup2(int descriptor, int target) { Note(posix_spawn_file_actions_adddup2(&fActions, descriptor, target)); }
    void AddOpen(int target, const char* path, int flags) {
        Note(posix_spawn_file_actions_addopen(&fActions, target, path, flags, 0));
    }
    void AddChdir(const std::string& folder) { Note(posix_spawn_file_actions_addchdir_np(&fActions, folder.c_str())); }
    void AddCloseFrom(int lowest) { Note(posix_spawn_file_actions_addclosefrom_np(&fActions, lowest)); }

    int Error() const { return fError; }
    const posix_spawn_file_actions_t* Get() const { return &fActions; }

private:
    void Note(int error) {
        if (fError == 0)
            fError = error;
    }

    posix_spawn_file_actions_t fActions{};
    int fError = 0;
    bool fInitialized = false;
};

// What the child leads: nothing of its own, a process group, or a session
// (which is a process group without a terminal).
enum class ChildLeads { kNothing, kGroup, kSession };

// Spawn attributes giving the child the default signal mask, a default
// SIGPIPE and SIGXFSZ, whatever this thread blocks or ignores, and what it leads. Error
// is the errno value of a failure (0: none).
class StSpawnAttributes {
public:
    explicit StSpawnAttributes(ChildLeads leads) {
        fError = posix_spawnattr_init(&fAttributes);
        if (fError != 0)
            return;
        fInitialized = true;
        sigset_t none, defaulted;
        sigemptyset(&none);
        sigemptyset(&defaulted);
        sigaddset(&defaulted, SIGPIPE);
        sigaddset(&defaulted, SIGXFSZ);
        short flags = POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF;
        if (leads == ChildLeads::kGroup)
            flags |= POSIX_SPAWN_SETPGROUP;
        else if (leads == ChildLeads::kSession)
            flags |= POSIX_SPAWN_SETSID;
        if ((fError = posix_spawnattr_setsigmask(&fAttributes, &none)) == 0 &&
            (fError = posix_spawnattr_setsigdefault(&fAttributes, &defaulted)) == 0 &&
            (fError = posix_spawnattr_setpgroup(&fAttributes, 0)) == 0)
            fError = posix_spawnattr_setflags(&fAttributes, flags);
    }
    ~StSpawnAttributes() {
        if (fInitialized)
            posix_spawnattr_destroy(&fAttributes);
    }
    StSpawnAttributes(const StSpawnAttributes&) = delete;
    StSpawnAttributes& operator=(const StSpawnAttributes&) = delete;

    int Error() const { return fError; }
    const posix_spawnattr_t* Get() const { return &fAttributes; }

private:
    posix_spawnattr_t fAttributes{};
    int fError = 0;
    bool fInitialized = false;
};

// A pipe whose ends close with the holder (O_CLOEXEC).
struct StPipe {
    StFileDescriptor readEnd, writeEnd;
    // 0 or the errno value.
    int Open() {
        int ends[2];
        if (::pipe2(ends, O_CLOEXEC) != 0)
            return errno;
        readEnd.Reset(ends[0]);
        writeEnd.Reset(ends[1]);
        return 0;
    }
};

void MakeNonBlocking(const StFileDescriptor& descriptor) {
    if (descriptor.IsOpen())
        ::fcntl(descriptor.Get(), F_SETFL, ::fcntl(descriptor.Get(), F_GETFL) | O_NONBLOCK);
}

std::vector<char*> Pointers(const std::vector<std::string>& strings) {
    std::vector<char*> pointers;
    pointers.reserve(strings.size() + 1);
    for (const std::string& string : strings)
        pointers.push_back(const_cast<char*>(string.c_str()));
    pointers.push_back(nullptr);
    return pointers;
}

// The working folder and the closing of every descriptor past the standard
// three, the last actions of every spawn.
void AddFolderAndClosing(StSpawnActions& actions, const std::string& folder) {
    if (!folder.empty())
        actions.AddChdir(folder);
    actions.AddCloseFrom(STDERR_FILENO + 1);
}

// Gives the child's descriptor `target` the stream: the pipe's write end, /dev/null, or ours.
void AddOutput(StSpawnActions& actions, ChildStream stream, const StPipe& pipe, int target) {
    if (stream == ChildStream::kCapture)
        actions.AddDup2(pipe.writeEnd.Get(), target);
    else if (stream == ChildStream::kDiscard)
        actions.AddOpen(target, "/dev/null", O_WRONLY);
}

// Writes the input and collects the captured output until every captured
// stream has ended (capturing nothing: until the input is all written or
// refused). kExited once there; else kTimedOut, kOutputTooLarge, or kFailed
// with *error.
ChildEnding Exchange(StFileDescriptor& toChild, const std::string& input, StFileDescriptor* fromChild[2],
                     std::string* into[2], size_t outputLimit, Clock::time_point deadline,
                     const ChildStopHandle* stop, int* error) {
    size_t written = 0;
    size_t captured = 0;
    if (input.empty())
        toChild.Reset();
    const bool capturing = fromChild[0]->IsOpen() || fromChild[1]->IsOpen();
    char buffer[65536];
    for (;;) {
        const bool outputOpen = fromChild[0]->IsOpen() || fromChild[1]->IsOpen();
        if (capturing ? !outputOpen : !toChild.IsOpen())
            return ChildEnding::kExited;
        if (stop && stop->IsStopped())
            return ChildEnding::kStopped;
        auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
        if (left <= 0)
            return ChildEnding::kTimedOut;
        if (stop)
            left = std::min<long long>(left, kStopCheckMilliseconds);
        pollfd fds[3] = {{fromChild[0]->Get(), POLLIN, 0},
                         {fromChild[1]->Get(), POLLIN, 0},
                         {toChild.Get(), POLLOUT, 0}};
        if (::poll(fds, 3, static_cast<int>(std::min<long long>(left, INT_MAX))) < 0) {
            if (errno == EINTR)
                continue;
            *error = errno;
            return ChildEnding::kFailed;
        }
        if (toChild.IsOpen() && (fds[2].revents & (POLLOUT | POLLERR | POLLHUP))) {
            const ssize_t n = ::write(toChild.Get(), input.data() + written, input.size() - written);
            if (n > 0)
                written += static_cast<size_t>(n);
            // Done, or the child stopped reading: it gets end of file.
            if ((n < 0 && errno != EINTR && errno != EAGAIN) || written == input.size())
                toChild.Reset();
        }
        for (int i = 0; i < 2; ++i) {
            if (!fromChild[i]->IsOpen() || !(fds[i].revents & (POLLIN | POLLHUP | POLLERR)))
                continue;
            const ssize_t n = ::read(fromChild[i]->Get(), buffer, sizeof buffer);
            if (n == 0) {
                fromChild[i]->Reset();
                continue;
            }
            if (n < 0) {
                if (errno == EINTR || errno == EAGAIN)
                    continue;
                *error = errno;
                return ChildEnding::kFailed;
            }
            if (captured + static_cast<size_t>(n) > outputLimit)
                return ChildEnding::kOutputTooLarge;
            captured += static_cast<size_t>(n);
            into[i]->append(buffer, static_cast<size_t>(n));
        }
    }
}

// Waits for the child until the deadline or a stop, then kills its process
// group; kills it at once when asked. The wait status, and whether it ended
// on its own.
int Reap(pid_t child, bool killNow, Clock::time_point deadline, const ChildStopHandle* stop, bool* endedOnItsOwn) {
    int status = 0;
    *endedOnItsOwn = false;
    while (!killNow && !(stop && stop->IsStopped())) {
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
    ::kill(-child, SIGKILL);
    while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
    return status;
}

}  // namespace

ChildProcess::ChildProcess(std::vector<std::string> arguments) : fArguments(std::move(arguments)) {}

ChildProcess& ChildProcess::SetWorkingFolder(std::string folder) {
    fWorkingFolder = std::move(folder);
    return *this;
}

ChildProcess& ChildProcess::SetEnvironment(std::vector<std::string> variables) {
    fEnvironment = std::move(variables);
    return *this;
}

ChildProcess& ChildProcess::SetSearchesPath(bool searches) {
    fSearchesPath = searches;
    return *this;
}

ChildProcess& ChildProcess::SetStandardInput(std::string bytes) {
    fInput = std::move(bytes);
    return *this;
}

ChildProcess& ChildProcess::SetStandardOutput(ChildStream stream) {
    fOutput = stream;
    return *this;
}

ChildProcess& ChildProcess::SetStandardError(ChildStream stream) {
    fError = stream;
    return *this;
}

ChildProcess& ChildProcess::SetTimeLimit(std::chrono::milliseconds limit) {
    fTimeLimit = limit;
    return *this;
}

ChildProcess& ChildProcess::SetOutputLimit(size_t bytes) {
    fOutputLimit = bytes;
    return *this;
}

ChildProcess& ChildProcess::SetStopHandle(std::shared_ptr<ChildStopHandle> handle) {
    fStopHandle = std::move(handle);
    return *this;
}

namespace {

// Starts the program with the actions and attributes; 0 or the errno value.
int Spawn(const std::vector<std::string>& arguments, const std::optional<std::vector<std::string>>& environment,
          bool searchesPath, const StSpawnActions& actions, const StSpawnAttributes& attributes, pid_t* child) {
    if (arguments.empty() || arguments.front().empty())
        return EINVAL;
    if (actions.Error() != 0)
        return actions.Error();
    if (attributes.Error() != 0)
        return attributes.Error();
    std::vector<char*> argv = Pointers(arguments);
    std::vector<char*> envp = environment ? Pointers(*environment) : std::vector<char*>();
    char* const* variables = environment ? envp.data() : environ;
    return searchesPath ? posix_spawnp(child, argv[0], actions.Get(), attributes.Get(), argv.data(), variables)
                        : posix_spawn(child, argv[0], actions.Get(), attributes.Get(), argv.data(), variables);
}

void NoteEnding(int status, ChildProcessResult& result) {
    if (WIFSIGNALED(status)) {
        result.ending = ChildEnding::kSignalled;
        result.signal = WTERMSIG(status);
    } else {
        result.ending = ChildEnding::kExited;
        result.exitStatus = WEXITSTATUS(status);
    }
}

}  // namespace

ChildProcessResult ChildProcess::Run() const {
    ChildProcessResult result;
    StPipe input, output, error;
    if ((result.error = input.Open()) != 0 ||
        (fOutput == ChildStream::kCapture && (result.error = output.Open()) != 0) ||
        (fError == ChildStream::kCapture && (result.error = error.Open()) != 0))
        return result;
    StSpawnActions actions;
    actions.AddDup2(input.readEnd.Get(), STDIN_FILENO);
    AddOutput(actions, fOutput, output, STDOUT_FILENO);
    AddOutput(actions, fError, error, STDERR_FILENO);
    AddFolderAndClosing(actions, fWorkingFolder);
    const StSpawnAttributes attributes(ChildLeads::kGroup);
    StBlockedSigPipe blocked;
    pid_t child = 0;
    if ((result.error = Spawn(fArguments, fEnvironment, fSearchesPath, actions, attributes, &child)) != 0)
        return result;
    const Clock::time_point deadline = Clock::now() + fTimeLimit;
    input.readEnd.Reset();
    output.writeEnd.Reset();
    error.writeEnd.Reset();
    for (const StFileDescriptor* end : {&input.writeEnd, &output.readEnd, &error.readEnd})
        MakeNonBlocking(*end);
    StFileDescriptor* fromChild[2] = {&output.readEnd, &error.readEnd};
    std::string* into[2] = {&result.standardOutput, &result.standardError};
    int failure = 0;
    const ChildStopHandle* stop = fStopHandle.get();
    ChildEnding ending = Exchange(input.writeEnd, fInput, fromChild, into, fOutputLimit, deadline, stop, &failure);
    input.writeEnd.Reset();
    bool endedOnItsOwn = false;
    const int status = Reap(child, ending != ChildEnding::kExited, deadline, stop, &endedOnItsOwn);
    if (ending == ChildEnding::kExited && !endedOnItsOwn)
        ending = stop && stop->IsStopped() ? ChildEnding::kStopped : ChildEnding::kTimedOut;
    if (ending == ChildEnding::kExited) {
        NoteEnding(status, result);
        return result;
    }
    result.ending = ending;
    result.error = ending == ChildEnding::kFailed ? failure : 0;
    return result;
}

int ChildProcess::Launch() const {
    StSpawnActions actions;
    AddFolderAndClosing(actions, fWorkingFolder);
    const StSpawnAttributes attributes(ChildLeads::kNothing);
    pid_t child = 0;
    if (int error = Spawn(fArguments, fEnvironment, fSearchesPath, actions, attributes, &child))
        return error;
    // The child lives on its own; its exit status is collected so that it leaves no zombie.
    std::thread([child] {
        while (::waitpid(child, nullptr, 0) < 0 && errno == EINTR) {
        }
    }).detach();
    return 0;
}

int ChildProcess::Start(std::unique_ptr<RunningChild>* child) const {
    StPipe input, output, error;
    if (int failure = input.Open())
        return failure;
    if (int failure = output.Open())
        return failure;
    if (int failure = error.Open())
        return failure;
    StSpawnActions actions;
    actions.AddDup2(input.readEnd.Get(), STDIN_FILENO);
    actions.AddDup2(output.writeEnd.Get(), STDOUT_FILENO);
    actions.AddDup2(error.writeEnd.Get(), STDERR_FILENO);
    AddFolderAndClosing(actions, fWorkingFolder);
    const StSpawnAttributes attributes(ChildLeads::kSession);
    pid_t pid = 0;
    if (int failure = Spawn(fArguments, fEnvironment, fSearchesPath, actions, attributes, &pid))
        return failure;
    *child = std::make_unique<RunningChild>(pid, input.writeEnd.Release(), output.readEnd.Release(),
                                            error.readEnd.Release());
    return 0;
}

RunningChild::RunningChild(pid_t pid, int input, int output, int error)
    : fPid(pid), fInput(input), fOutput(output), fError(error) {}

RunningChild::~RunningChild() {
    fInput.Reset();
    if (!HasEnded())
        Terminate(std::chrono::milliseconds(0));
}

bool RunningChild::HasEnded() {
    if (fReaped)
        return true;
    int status = 0;
    pid_t reaped;
    while ((reaped = ::waitpid(fPid, &status, WNOHANG)) < 0 && errno == EINTR) {
    }
    if (reaped == fPid || (reaped < 0 && errno == ECHILD)) {
        fReaped = true;
        fWaitStatus = reaped == fPid ? status : -1;
    }
    return fReaped;
}

void RunningChild::Terminate(std::chrono::milliseconds grace) {
    if (HasEnded())
        return;
    ::kill(-fPid, SIGTERM);
    const Clock::time_point deadline = Clock::now() + grace;
    while (Clock::now() < deadline) {
        if (HasEnded())
            return;
        ::usleep(5000);
    }
    ::kill(-fPid, SIGKILL);
    int status = 0;
    while (::waitpid(fPid, &status, 0) < 0 && errno == EINTR) {
    }
    fReaped = true;
    fWaitStatus = status;
}
