#pragma once
// ChildProcess: another program run as a child of this process. The program
// is started from an argument vector, never through a shell; argv[0] is a
// path, or a name looked up in PATH when SetSearchesPath is on.
//
// Life and ownership: a ChildProcess only describes a run (arguments, working
// folder, environment, input bytes, what becomes of the output, bounds) and
// may run it any number of times, from any thread. Run starts the child and
// returns once it has ended and been reaped; Launch starts one that lives on
// its own and is reaped by a thread of ours when it ends.
//
// The child: it leads a process group of its own (Run only), starts with an
// empty signal mask and SIGPIPE at its default, whatever this process blocks
// or ignores, and gets no descriptor of ours beyond its three standard ones.
// Its standard input is a pipe carrying the input bytes, then end of file.
//
// Bounds: Run pumps the input and the captured output with poll, so a child
// that writes a lot before it reads everything cannot block us or itself.
// When the time runs out, or the captured output (standard output and
// standard error together) would pass its limit, the whole process group is
// killed (SIGKILL) and reaped. A child that stops reading its input gets no
// more of it; that is not a failure, and SIGPIPE cannot end this process.
//
// Stopping: a run that carries a ChildStopHandle kills the child's process
// group and reaps it soon after (within some 50 ms) another thread calls
// Stop, or at once when Stop came before the start.
//
// Talking: Start begins a child that lives as long as its RunningChild and
// keeps its three standard streams as pipes to us, for a program spoken to
// over a protocol; it leads a session of its own, so it has no terminal.
//
// Failures: nothing raises; the result says how the run ended.

#include "Posix/StFileDescriptor.h"

#include <atomic>
#include <chrono>
#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <vector>
#include <sys/types.h>

// What becomes of a standard output stream of the child under Run.
enum class ChildStream {
    kCapture,  // collected into the result
    kDiscard,  // /dev/null
    kInherit,  // this process's own
};

enum class ChildEnding {
    kNotStarted,      // the child could not be started (error says why; ENOENT: no such program)
    kExited,          // it exited by itself (exitStatus)
    kSignalled,       // a signal ended it (signal)
    kTimedOut,        // it ran past the time limit and was killed
    kOutputTooLarge,  // its output passed the limit and it was killed
    kFailed,          // the exchange with it failed (error) and it was killed
    kStopped,         // its stop handle was told to stop, and it was killed
};

// Tells a Run in progress on another thread to end its child. Shared by the
// thread that runs and those that stop it; any thread may call either.
class ChildStopHandle {
public:
    void Stop() { fStopped.store(true); }
    bool IsStopped() const { return fStopped.load(); }

private:
    std::atomic<bool> fStopped{false};
};

struct ChildProcessResult {
    ChildEnding ending = ChildEnding::kNotStarted;
    int error = 0;        // kNotStarted, kFailed: the errno value
    int exitStatus = -1;  // kExited
    int signal = 0;       // kSignalled
    std::string standardOutput;  // what was captured, also when it ended badly
    std::string standardError;

    bool ExitedWithStatusZero() const { return ending == ChildEnding::kExited && exitStatus == 0; }
};

// A child begun by ChildProcess::Start. The holder writes its standard
// input and reads its standard output and error through the three pipe ends
// (each closes with the holder, or earlier by Reset). Going, the holder
// kills the child's process group (SIGKILL) when it still runs, and reaps it.
// Used by one thread at a time.
class RunningChild {
public:
    RunningChild(pid_t pid, int input, int output, int error);
    ~RunningChild();
    RunningChild(const RunningChild&) = delete;
    RunningChild& operator=(const RunningChild&) = delete;

    pid_t GetPid() const { return fPid; }
    StFileDescriptor& Input() { return fInput; }    // the write end of its standard input
    StFileDescriptor& Output() { return fOutput; }  // the read end of its standard output
    StFileDescriptor& Error() { return fError; }    // the read end of its standard error
    // Whether it has ended; reaps it then (without waiting).
    bool HasEnded();
    // Its wait status once it has ended and been reaped (-1 before).
    int GetWaitStatus() const { return fWaitStatus; }
    // Asks it to end (SIGTERM to its group), gives it the grace time, then
    // kills the group; returns once it has been reaped.
    void Terminate(std::chrono::milliseconds grace);

private:
    pid_t fPid;
    bool fReaped = false;
    int fWaitStatus = -1;
    StFileDescriptor fInput, fOutput, fError;
};

class ChildProcess {
public:
    static constexpr std::chrono::milliseconds kDefaultTimeLimit{30000};
    static constexpr size_t kDefaultOutputLimit = size_t(64) << 20;

    explicit ChildProcess(std::vector<std::string> arguments);

    // The child's working folder (empty, the default: ours).
    ChildProcess& SetWorkingFolder(std::string folder);
    // The child's whole environment, "NAME=value" each (not set: ours).
    ChildProcess& SetEnvironment(std::vector<std::string> variables);
    // argv[0] without a slash is looked up in PATH (off: it is a path).
    ChildProcess& SetSearchesPath(bool searches);
    // The bytes written to the child's standard input (none by default).
    ChildProcess& SetStandardInput(std::string bytes);
    ChildProcess& SetStandardOutput(ChildStream stream);  // kCapture by default
    ChildProcess& SetStandardError(ChildStream stream);   // kCapture by default
    // How long Run lets the child live (from the start to its reaping).
    ChildProcess& SetTimeLimit(std::chrono::milliseconds limit);
    // The most bytes Run captures, both streams together.
    ChildProcess& SetOutputLimit(size_t bytes);
    // The handle through which another thread ends the run (none by default).
    ChildProcess& SetStopHandle(std::shared_ptr<ChildStopHandle> handle);

    // Runs the child to its end within the bounds.
    ChildProcessResult Run() const;
    // Starts the child and lets it go: it shares this process's standard
    // streams and process group, and no input, output or bound applies.
    // 0 once started, else the errno value (ENOENT: no such program).
    int Launch() const;
    // Starts the child with pipes for its three standard streams (the input
    // bytes, the stream choices and the bounds do not apply). 0 with *child
    // set, else the errno value.
    int Start(std::unique_ptr<RunningChild>* child) const;

private:
    std::vector<std::string> fArguments;
    std::string fWorkingFolder;
    std::optional<std::vector<std::string>> fEnvironment;
    bool fSearchesPath = false;
    std::string fInput;
    ChildStream fOutput = ChildStream::kCapture;
    ChildStream fError = ChildStream::kCapture;
    std::chrono::milliseconds fTimeLimit = kDefaultTimeLimit;
    size_t fOutputLimit = kDefaultOutputLimit;
    std::shared_ptr<ChildStopHandle> fStopHandle;
};
