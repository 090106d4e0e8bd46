// Launch of the real `quillet` (offscreen, a private HOME): the time from the
// start of the process to its first Apple event served (a count of its
// documents answered over its socket), and to its first window drawn (the
// line that "LogLaunchTime" makes it write when a window's view was first
// painted), with no document and with 20 text documents restored from the
// saved state of the run before; the served figure with 20 is taken when all
// 20 are back. The peer is the start of a process that does nothing
// (/bin/true), the floor under any launch.

#include "BenchSupport.h"

#include "AppleEvents/AEClient.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace {

namespace fs = std::filesystem;
using bench::Clock;
constexpr SInt32 kReplyTicks = 600;

// A private HOME for the program, its XDG folders inside.
struct PrivateHome {
    fs::path root;
    PrivateHome() {
        char name[] = "/tmp/ql-bench-launch-XXXXXX";
        root = mkdtemp(name);
        for (auto [variable, sub] : {std::pair{"HOME", ""}, {"XDG_CONFIG_HOME", "/.config"},
                                     {"XDG_DATA_HOME", "/.local/share"}, {"XDG_CACHE_HOME", "/.cache"},
                                     {"XDG_RUNTIME_DIR", "/runtime"}}) {
            fs::create_directories(root.string() + sub);
            setenv(variable, (root.string() + sub).c_str(), 1);
        }
        fs::permissions(root / "runtime", fs::perms::owner_all);
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
    }
    ~PrivateHome() {
        std::error_code ignored;
        fs::remove_all(root, ignored);
    }
};

// Starts the program; its standard error goes to errorPipe (or nowhere with -1).
pid_t Start(const std::vector<std::string>& files, int errorPipe = -1, const char* program = QL_QUILLET_PROGRAM) {
    std::vector<std::string> all{program};
    all.insert(all.end(), files.begin(), files.end());
    std::vector<char*> argv;
    for (std::string& argument : all)
        argv.push_back(argument.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    if (errorPipe >= 0)
        posix_spawn_file_actions_adddup2(&actions, errorPipe, STDERR_FILENO);
    else
        posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    pid_t pid = -1;
    posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    return pid;
}

// The number of text documents it answers, or -1 while it does not serve.
SInt32 CountTextDocuments(std::unique_ptr<AEClientConnection>& connection) {
    if (!connection || !connection->isOpen()) {
        connection.reset();
        if (AEClientConnection::Open(bench::kProgramIdentifier, &connection) != noErr)
            return -1;
    }
    return bench::CountTextDocuments(*connection, kReplyTicks);
}

void Quit(pid_t pid, std::unique_ptr<AEClientConnection>& connection) {
    if (connection && connection->isOpen())
        bench::SendQuitWithoutSaving(*connection, kReplyTicks);
    connection.reset();
    int status = 0;
    for (int i = 0; i < 200 && waitpid(pid, &status, WNOHANG) == 0; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    if (waitpid(pid, &status, WNOHANG) == 0) {
        kill(pid, SIGKILL);
        waitpid(pid, &status, 0);
    }
}

// One launch: the seconds until it answers with at least `documents` text documents.
double TimeLaunch(SInt32 documents) {
    const Clock::time_point start = Clock::now();
    const pid_t pid = Start({});
    std::unique_ptr<AEClientConnection> connection;
    double seconds = -1;
    for (int i = 0; i < 20000; ++i) {
        if (CountTextDocuments(connection) >= documents) {
            seconds = bench::SecondsSince(start);
            break;
        }
        std::this_thread::sleep_for(std::chrono::microseconds(500));
    }
    Quit(pid, connection);
    return seconds;
}

// Opens the documents and quits, which saves the state the launches after it restore.
void PrepareRestoredDocuments(const PrivateHome& home, int restored) {
    if (restored == 0)
        return;
    std::vector<std::string> files;
    for (int i = 0; i < restored; ++i) {
        const std::string path = (home.root / ("doc" + std::to_string(i) + ".txt")).string();
        std::ofstream(path) << "line " << i << "\n";
        files.push_back(path);
    }
    const pid_t pid = Start(files);
    std::unique_ptr<AEClientConnection> connection;
    for (int i = 0; i < 20000 && CountTextDocuments(connection) < restored; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    Quit(pid, connection);
}

// Reads the program's standard error until the line comes; false at its end.
bool WaitForLine(int fd, const std::string& text) {
    std::string seen;
    char buffer[4096];
    for (;;) {
        const ssize_t got = read(fd, buffer, sizeof buffer);
        if (got <= 0)
            return false;
        seen.append(buffer, size_t(got));
        if (seen.find(text) != std::string::npos)
            return true;
    }
}

// One launch: the seconds until it says that it drew its first window.
double TimeLaunchToFirstDraw() {
    int pipeEnds[2];
    if (pipe(pipeEnds) != 0)
        return -1;
    setenv("LogLaunchTime", "1", 1);
    const Clock::time_point start = Clock::now();
    const pid_t pid = Start({}, pipeEnds[1]);
    close(pipeEnds[1]);
    const bool drawn = WaitForLine(pipeEnds[0], "drew its first window after");
    const double seconds = drawn ? bench::SecondsSince(start) : -1;
    unsetenv("LogLaunchTime");
    std::unique_ptr<AEClientConnection> connection;
    for (int i = 0; i < 4000 && CountTextDocuments(connection) < 0; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    Quit(pid, connection);
    close(pipeEnds[0]);
    return seconds;
}

void BM_LaunchToFirstWindowDrawn(benchmark::State& state) {
    PrivateHome home;
    PrepareRestoredDocuments(home, int(state.range(0)));
    for (auto _ : state) {
        const double seconds = TimeLaunchToFirstDraw();
        if (seconds < 0) {
            state.SkipWithError("the program drew no window");
            break;
        }
        state.SetIterationTime(seconds);
    }
}

// The peer: a process that starts and ends at once.
void BM_ProcessStartAndEnd(benchmark::State& state) {
    for (auto _ : state) {
        const Clock::time_point start = Clock::now();
        const pid_t pid = Start({}, -1, "/bin/true");
        int status = 0;
        waitpid(pid, &status, 0);
        state.SetIterationTime(bench::SecondsSince(start));
    }
}

void BM_LaunchToFirstEventServed(benchmark::State& state) {
    const int restored = int(state.range(0));
    PrivateHome home;
    PrepareRestoredDocuments(home, restored);
    for (auto _ : state) {
        const double seconds = TimeLaunch(restored > 0 ? restored : 1);
        if (seconds < 0) {
            state.SkipWithError("the program did not serve");
            break;
        }
        state.SetIterationTime(seconds);
    }
}

}  // namespace

BENCHMARK(BM_ProcessStartAndEnd)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_LaunchToFirstEventServed)->Arg(0)->Arg(20)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_LaunchToFirstWindowDrawn)->Arg(0)->Arg(20)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);
