// The find tool and the program's multi-file search over a generated source
// tree (SourceTreeGenerator.h; QL_BENCH_TREE_SCALE sets its size, 1 for the
// full 20,000 files and 400 MB), each figure beside the tool a user would
// otherwise run on the same files in the same run:
//   FindAllLiteral, FindAllRegex   qlfind -c from the request to the count
//                                  printed, beside grep -rc and rg -c (the
//                                  counts must agree)
//   ReplaceAllRegex                'Q*lt'/'Repl' over the socket on a copy of
//                                  2,000 of the files (scaled), saving them,
//                                  beside sed -i -E on another copy (the files
//                                  must come out the same)
//   ProgramPeakMemory              the program's peak resident size after a
//                                  Find All over the tree (the goal: under 1 GB)
//   ToolStart, ToolRoundTrip       qlfind -V, and qlfind -c on one small file,
//                                  beside grep -c on that file
// The program runs offscreen with a private HOME; the tool starts it on the
// first search and it is asked to quit at the end. Counters: ours_s, the
// peer's seconds (grep_s, rg_s, sed_s) and ratio (ours / grep or sed; below 1:
// the program is faster). A benchmark whose search the program cannot do yet
// stops with its status in the error message.
//
// Full size: QL_BENCH_TREE_SCALE=1 build/bench/bench_qlfind (the tree takes
// 400 MB under /tmp for the run; --benchmark_filter=FindAll picks some).

#include "BenchSupport.h"
#include "SourceTreeGenerator.h"

#include "AppleEvents/AEBuild.h"
#include "AppleEvents/AEClient.h"
#include "AppleEvents/AppleEvents.h"
#include "CoreFoundation/CFData.h"
#include "CoreFoundation/CFURL.h"
#include "Posix/ChildProcess.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <memory>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <csignal>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

constexpr size_t kFullReplaceFiles = 2000;
constexpr SInt32 kReplyTicks = 60 * 60 * 30;  // half an hour
constexpr double kMemoryGoalBytes = 1024.0 * 1024 * 1024;

// --- The program, its HOME and the tree -----------------------------------------------------

// The program's private HOME (its XDG folders inside), the tree, and the
// program's end when the benchmarks are done.
class Setting {
public:
    static Setting& Get() {
        static Setting setting;
        return setting;
    }
    const bench::SourceTree& tree() const { return fTree; }
    const fs::path& root() const { return fRoot; }
    const fs::path& scratch() const { return fScratch; }
    ~Setting() {
        std::error_code ignored;
        fs::remove_all(fHome, ignored);
    }
    // Asks the program to quit; ends it when it is still there a few seconds later.
    static void QuitProgram() {
        std::unique_ptr<AEClientConnection> connection;
        if (AEClientConnection::Open(bench::kProgramIdentifier, &connection) != noErr)
            return;
        const pid_t pid = connection->serverPid();
        bench::SendQuitWithoutSaving(*connection, 600);
        for (int tries = 0; tries < 100 && ::kill(pid, 0) == 0; ++tries)
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        if (::kill(pid, 0) == 0)
            ::kill(pid, SIGKILL);
    }

private:
    Setting() {
        char name[] = "/tmp/ql-bench-qlfind-home-XXXXXX";
        fHome = mkdtemp(name);
        for (auto [variable, sub] : {std::pair{"HOME", ""}, {"XDG_CONFIG_HOME", "/.config"},
                                     {"XDG_DATA_HOME", "/.local/share"}, {"XDG_CACHE_HOME", "/.cache"},
                                     {"XDG_RUNTIME_DIR", "/runtime"}}) {
            fs::create_directories(fHome.string() + sub);
            setenv(variable, (fHome.string() + sub).c_str(), 1);
        }
        fs::permissions(fHome / "runtime", fs::perms::owner_all);
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
        fScratch = bench::Scratch("bench_qlfind");
        fRoot = fScratch / "tree";
        fTree = bench::GenerateSourceTree(fRoot, bench::ScaledSourceTree(bench::BenchTreeScale()));
    }
    fs::path fHome, fScratch, fRoot;
    bench::SourceTree fTree;
};

struct ToolResult {
    double seconds = 0;
    int status = -1;
    std::string output;
};

ToolResult RunTool(std::vector<std::string> argv) {
    ChildProcess tool(std::move(argv));
    tool.SetSearchesPath(true).SetTimeLimit(std::chrono::minutes(30)).SetStandardError(ChildStream::kDiscard);
    const bench::Clock::time_point start = bench::Clock::now();
    const ChildProcessResult result = tool.Run();
    ToolResult run;
    run.seconds = bench::SecondsSince(start);
    run.status = result.ending == ChildEnding::kExited ? result.exitStatus : -1;
    run.output = result.standardOutput;
    return run;
}

bool ToolInstalled(const char* name) {
    ChildProcess probe({name, "--version"});
    probe.SetSearchesPath(true).SetStandardOutput(ChildStream::kDiscard).SetStandardError(ChildStream::kDiscard);
    return probe.Run().ExitedWithStatusZero();
}

// The sum of the "path:count" lines of grep -c and rg -c.
long SumOfCounts(const std::string& output) {
    long total = 0;
    std::istringstream lines(output);
    for (std::string line; std::getline(lines, line);) {
        const size_t colon = line.rfind(':');
        total += std::atol(line.c_str() + (colon == std::string::npos ? 0 : colon + 1));
    }
    return total;
}

// The tool's run; the program is started by the first one, outside the timing.
ToolResult Qlfind(const std::vector<std::string>& arguments) {
    Setting::Get();  // the private HOME first
    static const bool started = [] {
        const fs::path folder = bench::Scratch("bench_qlfind") / "warm";
        fs::create_directories(folder);
        std::ofstream(folder / "warm.txt") << "warm\n";
        RunTool({QL_QLFIND_TOOL, "-c", "warm", folder.string()});
        return true;
    }();
    (void)started;
    std::vector<std::string> argv{QL_QLFIND_TOOL};
    argv.insert(argv.end(), arguments.begin(), arguments.end());
    return RunTool(argv);
}

void SkipUnlessFound(benchmark::State& state, const ToolResult& ours) {
    if (ours.status != 0)
        state.SkipWithError(("qlfind ended with status " + std::to_string(ours.status) +
                             ": the program does not search files on disk yet, or failed")
                                .c_str());
}

// --- (b) Find All over the tree ---------------------------------------------------------------

void FindAllBenchmark(benchmark::State& state, std::vector<std::string> ours, std::vector<std::string> grep,
                      std::vector<std::string> rg) {
    const Setting& setting = Setting::Get();
    const bool haveRipgrep = ToolInstalled("rg");
    ours.push_back(setting.root().string());
    grep.push_back(setting.root().string());
    rg.push_back(setting.root().string());
    double oursSeconds = 0, grepSeconds = 0, rgSeconds = 0;
    for (auto _ : state) {
        const ToolResult found = Qlfind(ours);
        SkipUnlessFound(state, found);
        if (found.status != 0)
            break;
        state.SetIterationTime(found.seconds);
        oursSeconds += found.seconds;
        const ToolResult grepped = RunTool(grep);
        grepSeconds += grepped.seconds;
        const long matches = std::atol(found.output.c_str());
        if (SumOfCounts(grepped.output) != matches)
            state.SkipWithError("the count differs from grep's");
        if (haveRipgrep) {
            const ToolResult ripgrepped = RunTool(rg);
            rgSeconds += ripgrepped.seconds;
            if (SumOfCounts(ripgrepped.output) != matches)
                state.SkipWithError("the count differs from rg's");
        }
        state.counters["matches"] = double(matches);
    }
    const double runs = std::max<double>(1, double(state.iterations()));
    state.counters["files"] = double(setting.tree().files.size());
    state.counters["MB"] = double(setting.tree().bytes) / (1 << 20);
    state.counters["ours_s"] = oursSeconds / runs;
    state.counters["grep_s"] = grepSeconds / runs;
    state.counters["rg_s"] = haveRipgrep ? rgSeconds / runs : -1;  // -1: rg is not installed
    state.counters["ratio"] = grepSeconds > 0 ? oursSeconds / grepSeconds : -1;
}

void BM_FindAllLiteral(benchmark::State& state) {
    FindAllBenchmark(state, {"-c", "-n", "handle_event"}, {"grep", "-rc", "-F", "handle_event"},
                     {"rg", "-c", "-F", "handle_event"});
}
void BM_FindAllRegex(benchmark::State& state) {
    FindAllBenchmark(state, {"-c", "-n", "-g", "[A-Z]+_SUSPEND"}, {"grep", "-rc", "-E", "[A-Z]+_SUSPEND"},
                     {"rg", "-c", "[A-Z]+_SUSPEND"});
}

// --- (c) Replace all in 2,000 files against sed -i -E -----------------------------------------

constexpr const char* kReplacePattern = "([A-Z]+)_SUSPEND";
constexpr const char* kReplacement = "\\1_RESUME";
constexpr const char* kSedScript = "s/([A-Z]+)_SUSPEND/\\1_RESUME/g";

std::vector<fs::path> CopyFiles(const std::vector<fs::path>& files, const fs::path& from, const fs::path& to) {
    std::error_code ignored;
    fs::remove_all(to, ignored);
    std::vector<fs::path> copies;
    for (const fs::path& file : files) {
        const fs::path copy = to / fs::relative(file, from);
        fs::create_directories(copy.parent_path());
        fs::copy_file(file, copy);
        copies.push_back(copy);
    }
    return copies;
}

OSErr PutUnicode(AppleEvent* event, AEKeyword keyword, const std::string& ascii) {
    const std::u16string text(ascii.begin(), ascii.end());
    return AEPutParamPtr(event, keyword, typeUnicodeText, text.data(), Size(text.size() * 2));
}

// The replace-all request over the files, saving them; its status.
OSStatus SendReplaceAll(const std::vector<fs::path>& files) {
    std::unique_ptr<AEClientConnection> connection;
    if (OSStatus err = AEClientConnection::Open(bench::kProgramIdentifier, &connection))
        return err;
    AppleEvent event{typeNull, nullptr}, reply{typeNull, nullptr};
    AEDescList list{typeNull, nullptr};
    const std::string_view id = bench::kProgramIdentifier;
    OSStatus err = AEBuildAppleEvent('Q*lt', 'Repl', typeApplicationBundleID, id.data(), Size(id.size()),
                                     kAutoGenerateReturnID, kAnyTransactionID, &event, nullptr,
                                     "Opts:{SMod:enum('Grep'), Case:true()}, savo:enum('yes ')");
    if (!err)
        err = PutUnicode(&event, keyDirectObject, kReplacePattern);
    if (!err)
        err = PutUnicode(&event, 'Repl', kReplacement);
    if (!err)
        err = AECreateList(nullptr, 0, false, &list);
    for (const fs::path& file : files) {
        if (err)
            break;
        const std::string url = "file://" + file.string();  // the generated paths need no escapes
        err = AEPutPtr(&list, 0, typeFileURL, url.data(), Size(url.size()));
    }
    if (!err)
        err = AEPutParamDesc(&event, 'FnIn', &list);
    if (!err)
        err = connection->Send(&event, &reply, kAEWaitReply, kReplyTicks);
    AEDisposeDesc(&list);
    AEDisposeDesc(&reply);
    AEDisposeDesc(&event);
    return err;
}

bool SameBytes(const fs::path& a, const fs::path& b) {
    std::ifstream one(a, std::ios::binary), two(b, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(one), {}) == std::string(std::istreambuf_iterator<char>(two), {});
}

void BM_ReplaceAllRegex(benchmark::State& state) {
    const Setting& setting = Setting::Get();
    const size_t wanted = std::max<size_t>(1, size_t(double(kFullReplaceFiles) * bench::BenchTreeScale() + 0.5));
    const std::vector<fs::path> chosen(setting.tree().files.begin(),
                                       setting.tree().files.begin() +
                                           long(std::min(wanted, setting.tree().files.size())));
    Qlfind({"-V"});  // the program started
    double oursSeconds = 0, sedSeconds = 0;
    for (auto _ : state) {
        state.PauseTiming();
        const std::vector<fs::path> ours = CopyFiles(chosen, setting.root(), setting.scratch() / "ours");
        const std::vector<fs::path> theirs = CopyFiles(chosen, setting.root(), setting.scratch() / "sed");
        state.ResumeTiming();
        const bench::Clock::time_point start = bench::Clock::now();
        const OSStatus err = SendReplaceAll(ours);
        const double seconds = bench::SecondsSince(start);
        if (err) {
            state.SkipWithError(("the replace-all request failed with status " + std::to_string(err) +
                                 ": the program does not replace in files on disk yet, or failed")
                                    .c_str());
            break;
        }
        state.SetIterationTime(seconds);
        oursSeconds += seconds;
        std::vector<std::string> sed{"sed", "-i", "-E", kSedScript};
        for (const fs::path& file : theirs)
            sed.push_back(file.string());
        sedSeconds += RunTool(sed).seconds;
        for (size_t index = 0; index < ours.size(); ++index) {
            if (!SameBytes(ours[index], theirs[index])) {
                state.SkipWithError(("the files differ from sed's: " + ours[index].string()).c_str());
                break;
            }
        }
    }
    const double runs = std::max<double>(1, double(state.iterations()));
    state.counters["files"] = double(chosen.size());
    state.counters["ours_s"] = oursSeconds / runs;
    state.counters["sed_s"] = sedSeconds / runs;
    state.counters["ratio"] = sedSeconds > 0 ? oursSeconds / sedSeconds : -1;
}

// --- (d) The program's peak memory ------------------------------------------------------------

// A figure of /proc/<pid>/status in bytes ("VmHWM", "VmRSS"); 0 when unknown.
double StatusBytes(pid_t pid, const std::string& key) {
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    for (std::string line; std::getline(status, line);) {
        if (line.compare(0, key.size() + 1, key + ":") == 0)
            return std::atof(line.c_str() + key.size() + 1) * 1024;
    }
    return 0;
}

void BM_ProgramPeakMemory(benchmark::State& state) {
    const Setting& setting = Setting::Get();
    Qlfind({"-V"});
    std::unique_ptr<AEClientConnection> connection;
    if (AEClientConnection::Open(bench::kProgramIdentifier, &connection) != noErr) {
        state.SkipWithError("the program does not run");
        return;
    }
    const pid_t pid = connection->serverPid();
    const double before = StatusBytes(pid, "VmRSS");
    for (auto _ : state) {
        const ToolResult found = Qlfind({"-c", "-g", "[A-Z]+_SUSPEND", setting.root().string()});
        SkipUnlessFound(state, found);
        if (found.status != 0)
            break;
        state.SetIterationTime(found.seconds);
    }
    state.counters["MB_searched"] = double(setting.tree().bytes) / (1 << 20);
    state.counters["rss_before_MB"] = before / (1 << 20);
    state.counters["peak_MB"] = StatusBytes(pid, "VmHWM") / (1 << 20);
    state.counters["goal_MB"] = kMemoryGoalBytes / (1 << 20);
}

// --- (e) The tool's own start and round trip --------------------------------------------------

const fs::path& SmallFile() {
    static const fs::path file = [] {
        const fs::path path = Setting::Get().scratch() / "small.txt";
        std::ofstream(path) << "one line\nhandle_event(here)\nlast line\n";
        return path;
    }();
    return file;
}

void ToolBesideGrep(benchmark::State& state, const std::vector<std::string>& ours, bool mustFind) {
    double oursSeconds = 0, grepSeconds = 0;
    Qlfind({"-V"});
    for (auto _ : state) {
        const ToolResult run = Qlfind(ours);
        if (mustFind) {
            SkipUnlessFound(state, run);
            if (run.status != 0)
                break;
        }
        state.SetIterationTime(run.seconds);
        oursSeconds += run.seconds;
        grepSeconds += RunTool({"grep", "-c", "handle_event", SmallFile().string()}).seconds;
    }
    const double runs = std::max<double>(1, double(state.iterations()));
    state.counters["ours_s"] = oursSeconds / runs;
    state.counters["grep_s"] = grepSeconds / runs;
    state.counters["ratio"] = grepSeconds > 0 ? oursSeconds / grepSeconds : -1;
}

void BM_ToolStart(benchmark::State& state) { ToolBesideGrep(state, {"-V"}, false); }
void BM_ToolRoundTrip(benchmark::State& state) {
    ToolBesideGrep(state, {"-c", "-n", "handle_event", SmallFile().string()}, true);
}

}  // namespace

BENCHMARK(BM_FindAllLiteral)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_FindAllRegex)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_ReplaceAllRegex)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_ProgramPeakMemory)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_ToolStart)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(20);
BENCHMARK(BM_ToolRoundTrip)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(20);

// The program the tool started is asked to quit once the benchmarks are done
// (before the platform's own state goes at exit).
int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    Setting::QuitProgram();
    return 0;
}
