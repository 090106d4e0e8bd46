// The whole open of a large file by the real program: `quillet FILE` is
// started on the offscreen platform (with a home and socket folder of its
// own) and asked over its Apple-event socket how many text documents it has
// until it answers one; a moment later, once it drew its window, it is told
// to quit. Beside it, in the same run
// and on the same file, `vim -es -u NONE -i NONE -n -c 'q!' FILE` reads the
// file and quits. Both run under `/usr/bin/time -v` for their peak memory.
//
// Files: 100 MB in 2 million lines; 100 MB in one line; 100 MB of C++
// source (its colouring and function scan must not hold up the first
// paint); 100 MB of NUL bytes; and, soft-wrapped (the preference set for
// the run), 10 MB of NULs and 10 MB in one line. Each is written once per
// run and read from the page cache (each is read once before it is timed).
//
// Counters: ours_s (start to the first window drawn, from the program's own
// "LogLaunchTime" line), ours_doc_s (to the document open, asked over the
// socket), peer_s (vim's whole run), ratio (ours / peer: below 1, ours is
// faster), ours_peak_x and peer_peak_x (peak resident memory over the
// file's size). The source and NUL files are also opened beside plain text
// of their size in the same run (the wrapped NULs beside the wrapped line):
// plain_s (the plain file's first window) and to_plain (ours / plain_s; the
// goal is at most 1.2). A missing vim or /usr/bin/time is skipped and said in
// the label; the program under test is the one built beside this benchmark,
// or the one QUILLET names.

#include "BenchSupport.h"
#include "LanguageSamples.h"

#include "AppleEvents/AEClient.h"
#include "Posix/ChildProcess.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <future>
#include <limits>
#include <memory>
#include <random>
#include <regex>
#include <string>
#include <thread>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;

namespace {

const fs::path& Scratch() { return bench::Scratch("bench_appopen"); }

constexpr size_t kFileBytes = size_t(100) << 20;
constexpr SInt32 kReplyTicks = 60 * 120;

enum class Sample { lines, oneLine, source, nuls, wrappedOneLine, wrappedNuls };

// The soft-wrapped files are a tenth the size: wrapping a line lays out every row of it.
constexpr size_t kWrappedFileBytes = size_t(10) << 20;

bool SoftWrapped(Sample sample) { return sample == Sample::wrappedOneLine || sample == Sample::wrappedNuls; }

// The plain text a sample is set beside in the same run, or the sample itself.
Sample PlainPeerOf(Sample sample) {
    switch (sample) {
    case Sample::source:
    case Sample::nuls:
        return Sample::lines;
    case Sample::wrappedNuls:
        return Sample::wrappedOneLine;
    default:
        return sample;
    }
}

// 100 MB of ASCII words, in lines of 10 to 90 characters (2 million of them)
// or in one line.
std::string WordBytes(bool oneLine) {
    static const char* const kWords[] = {"alpha", "beta", "gamma", "delta", "return", "if", "(x)",
                                         "{",     "}",    "value", "=",     "0x1F;",  "for", "while"};
    std::mt19937 random(7);
    std::string bytes;
    bytes.reserve(kFileBytes + 128);
    size_t lineLength = 0, wanted = 50;
    while (bytes.size() < kFileBytes) {
        const char* word = kWords[random() % (sizeof kWords / sizeof *kWords)];
        bytes += word;
        lineLength += std::char_traits<char>::length(word) + 1;
        if (!oneLine && lineLength >= wanted) {
            bytes += '\n';
            lineLength = 0;
            wanted = 10 + random() % 81;
        } else {
            bytes += ' ';
        }
    }
    bytes.resize(kFileBytes - 1);
    bytes += '\n';
    return bytes;
}

// 100 MB of C++ (C that it reads alike): the language benchmarks' block of functions, comments and strings, repeated.
std::string SourceBytes() {
    std::string bytes;
    bytes.reserve(kFileBytes + sizeof kCBlock);
    while (bytes.size() < kFileBytes)
        bytes += kCBlock;
    bytes.resize(kFileBytes);
    return bytes;
}

const fs::path& SampleFile(Sample sample) {
    static fs::path files[6];
    fs::path& file = files[int(sample)];
    if (!file.empty())
        return file;
    static const char* const kNames[] = {"lines.txt",         "one-line.txt", "source.cpp",
                                         "nuls.bin",          "wrapped-one-line.txt", "wrapped-nuls.bin"};
    std::string bytes;
    switch (sample) {
    case Sample::source:
        bytes = SourceBytes();
        break;
    case Sample::nuls:
        bytes.assign(kFileBytes, '\0');
        break;
    case Sample::wrappedNuls:
        bytes.assign(kWrappedFileBytes, '\0');
        break;
    case Sample::wrappedOneLine:
        bytes = WordBytes(true).substr(0, kWrappedFileBytes - 1) + '\n';
        break;
    default:
        bytes = WordBytes(sample == Sample::oneLine);
    }
    file = Scratch() / kNames[int(sample)];
    std::ofstream(file, std::ios::binary).write(bytes.data(), std::streamsize(bytes.size()));
    return file;
}

void ReadIntoPageCache(const fs::path& file) {
    std::ifstream(file, std::ios::binary).ignore(std::numeric_limits<std::streamsize>::max());
}

std::string QuilletPath() {
    const char* named = std::getenv("QUILLET");
    return named && *named ? named : QL_QUILLET_BINARY;
}

bool Executable(const std::string& path) { return access(path.c_str(), X_OK) == 0; }

struct Run {
    double seconds = -1;          // to the first window drawn; -1: it failed
    double documentSeconds = -1;  // to the document open
    double peakBytes = 0;
};

// The program's environment: the offscreen platform, a home and a socket
// folder of this run's own, so that no other instance or setting is met.
// The home is made afresh for every run: what an earlier run saved (the
// windows to reopen) would open its files too and be measured with it.
std::vector<std::string> ProgramEnvironment() {
    fs::path home = Scratch() / "home", runtime = Scratch() / "run";
    fs::remove_all(home);
    fs::create_directories(home);
    fs::create_directories(runtime);
    fs::permissions(runtime, fs::perms::owner_all);
    std::vector<std::string> environment{"QT_QPA_PLATFORM=offscreen", "HOME=" + home.string(),
                                         "XDG_RUNTIME_DIR=" + runtime.string(),
                                         "XDG_CONFIG_HOME=" + (home / ".config").string(),
                                         "XDG_DATA_HOME=" + (home / ".local/share").string(),
                                         "XDG_CACHE_HOME=" + (home / ".cache").string()};
    if (const char* path = std::getenv("PATH"))
        environment.push_back(std::string("PATH=") + path);
    return environment;
}


// The seconds of the program's "drew its first window after N seconds."
// line (its "LogLaunchTime" log), or -1 without one.
double FirstWindowDrawnSeconds(const std::string& log) {
    std::smatch found;
    static const std::regex kLine(R"(drew its first window after ([0-9.]+) seconds)");
    return std::regex_search(log, found, kLine) ? std::stod(found[1].str()) : -1;
}

// Starts the program on the file; the time until it has the document open
// (asked over its socket), and until it drew its first window (its own log,
// from its entry). It is given a moment to draw before it is told to quit.
Run OpenInQuillet(const fs::path& file, bool softWrap) {
    ChildProcess program(bench::UnderTimeTool({QuilletPath(), "--", file.string()}));
    std::vector<std::string> environment = ProgramEnvironment();
    environment.push_back("LogLaunchTime=1");
    if (softWrap)
        environment.push_back("EditorSoftWrap=1");
    program.SetEnvironment(environment)
        .SetStandardOutput(ChildStream::kDiscard)
        .SetTimeLimit(std::chrono::seconds(120));
    bench::Clock::time_point start = bench::Clock::now();
    std::future<ChildProcessResult> ended = std::async(std::launch::async, [&] { return program.Run(); });
    // The socket folder is the run's own, so only this program answers.
    setenv("XDG_RUNTIME_DIR", (Scratch() / "run").c_str(), 1);
    Run run;
    std::unique_ptr<AEClientConnection> connection;
    while (ended.wait_for(std::chrono::milliseconds(0)) != std::future_status::ready) {
        if (!connection || !connection->isOpen()) {
            connection.reset();
            if (AEClientConnection::Open(bench::kProgramIdentifier, &connection) != noErr) {
                std::this_thread::sleep_for(std::chrono::milliseconds(2));
                continue;
            }
        }
        if (bench::CountTextDocuments(*connection, kReplyTicks) >= 1) {
            run.documentSeconds = bench::SecondsSince(start);
            std::this_thread::sleep_for(std::chrono::milliseconds(1500));
            bench::SendQuitWithoutSaving(*connection, kReplyTicks);
            break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    ChildProcessResult result = ended.get();
    run.seconds = result.ExitedWithStatusZero() ? FirstWindowDrawnSeconds(result.standardError) : -1;
    run.peakBytes = bench::PeakResidentBytes(result.standardError);
    return run;
}

Run OpenInVim(const fs::path& file) {
    ChildProcess vim(bench::UnderTimeTool({"vim", "-es", "-u", "NONE", "-i", "NONE", "-n", "-c", "q!", file.string()}));
    vim.SetSearchesPath(true).SetStandardOutput(ChildStream::kDiscard).SetTimeLimit(std::chrono::seconds(120));
    bench::Clock::time_point start = bench::Clock::now();
    ChildProcessResult result = vim.Run();
    Run run;
    run.seconds = result.ExitedWithStatusZero() ? bench::SecondsSince(start) : -1;
    run.peakBytes = bench::PeakResidentBytes(result.standardError);
    return run;
}

bool HaveVim() {
    ChildProcessResult found = ChildProcess({"vim", "--version"}).SetSearchesPath(true).Run();
    return found.ExitedWithStatusZero();
}

void OpenBenchmark(benchmark::State& state, Sample sample) {
    if (!Executable(QuilletPath())) {
        state.SkipWithError("no quillet program");
        return;
    }
    const fs::path& file = SampleFile(sample);
    // The source and NUL files are measured against plain text of their size.
    const bool besidePlain = PlainPeerOf(sample) != sample;
    const fs::path& plainFile = SampleFile(PlainPeerOf(sample));
    const bool softWrap = SoftWrapped(sample);
    const bool vim = HaveVim();
    std::string label = vim ? "" : "vim missing: no peer; ";
    if (!bench::HaveTimeTool())
        label += "/usr/bin/time missing: no peak memory";
    ReadIntoPageCache(file);
    if (besidePlain)
        ReadIntoPageCache(plainFile);
    double ours = 0, oursDocument = 0, peer = 0, plain = 0, oursPeak = 0, peerPeak = 0;
    for (auto _ : state) {
        Run run = OpenInQuillet(file, softWrap);
        if (run.seconds < 0) {
            state.SkipWithError("quillet did not open the file or draw its window");
            return;
        }
        state.SetIterationTime(run.seconds);
        ours += run.seconds;
        oursDocument += run.documentSeconds;
        oursPeak = std::max(oursPeak, run.peakBytes);
        if (besidePlain)
            plain += std::max(OpenInQuillet(plainFile, softWrap).seconds, 0.0);
        if (vim) {
            Run other = OpenInVim(file);
            peer += std::max(other.seconds, 0.0);
            peerPeak = std::max(peerPeak, other.peakBytes);
        }
    }
    const double n = double(state.iterations());
    const double size = double(fs::file_size(file));
    state.counters["ours_s"] = ours / n;
    state.counters["ours_doc_s"] = oursDocument / n;
    state.counters["peer_s"] = peer / n;
    state.counters["ratio"] = peer > 0 ? ours / peer : -1;
    state.counters["ours_peak_x"] = oursPeak / size;
    state.counters["peer_peak_x"] = peerPeak / size;
    if (besidePlain) {
        state.counters["plain_s"] = plain / n;
        state.counters["to_plain"] = plain > 0 ? ours / plain : -1;
    }
    state.SetLabel(label);
}

void BM_Open100MB2MLines(benchmark::State& state) { OpenBenchmark(state, Sample::lines); }
void BM_Open100MBOneLine(benchmark::State& state) { OpenBenchmark(state, Sample::oneLine); }
void BM_Open100MBSourceCode(benchmark::State& state) { OpenBenchmark(state, Sample::source); }
void BM_Open100MBOfNULs(benchmark::State& state) { OpenBenchmark(state, Sample::nuls); }
void BM_Open10MBOfNULsSoftWrapped(benchmark::State& state) { OpenBenchmark(state, Sample::wrappedNuls); }

}  // namespace

BENCHMARK(BM_Open100MB2MLines)->Iterations(3)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Open100MBOneLine)->Iterations(3)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Open100MBSourceCode)->Iterations(3)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Open100MBOfNULs)->Iterations(3)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Open10MBOfNULsSoftWrapped)->Iterations(3)->UseManualTime()->Unit(benchmark::kMillisecond);
