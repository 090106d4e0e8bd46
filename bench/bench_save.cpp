// Saving a large document: this benchmark runs itself as a child process that
// opens a file from disk as a text document does, then saves it unchanged
// (the save really writes: the document is marked changed), and reports how
// much the save added to its memory: the peak resident size from the start
// of the save (reset through /proc/self/clear_refs) less the resident size
// just before it. The file on disk must come out byte for byte the same, or
// the benchmark fails. Beside it, in the same run and on a copy of the same
// file, `vim -es -u NONE -i NONE -n -c 'w' -c 'q!'` opens and writes the file
// and `cp` copies it, under `/usr/bin/time -v` for their peak memory.
//
// File: 256 MB of UTF-8 text (a non-ASCII letter in every line) with CRLF
// breaks, so that the save turns the breaks and the encoding back.
//
// Counters: ours_s (the save alone), save_added_x (what the save added to
// the peak over the file's size; the goal is at most 0.5), vim_s and
// vim_peak_x (vim's whole open and write, its peak over the file's size),
// cp_peak_x. A missing vim or /usr/bin/time is said in the label.

#include "BenchSupport.h"

#include "CoreFoundation/CFURL.h"
#include "Posix/ChildProcess.h"
#include "Runtime/PlatformRuntime.h"
#include "documents/CZendrelTextDocument.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

constexpr size_t kFileBytes = size_t(256) << 20;
constexpr const char* kChildFlag = "--open-and-save";

const fs::path& Scratch() { return bench::Scratch("bench_save"); }

const fs::path& SampleFile() {
    static fs::path file;
    if (!file.empty())
        return file;
    std::string text;
    text.reserve(kFileBytes + 128);
    std::mt19937 random(12);
    while (text.size() < kFileBytes) {
        const size_t words = 3 + random() % 10;
        for (size_t w = 0; w < words; ++w) {
            const size_t letters = 2 + random() % 8;
            for (size_t i = 0; i < letters; ++i)
                text += char('a' + random() % 26);
            text += ' ';
        }
        text += "caf\xC3\xA9\r\n";
    }
    file = Scratch() / "crlf-utf8.txt";
    std::ofstream(file, std::ios::binary).write(text.data(), std::streamsize(text.size()));
    return file;
}

// A number of kB from /proc/self/status ("VmRSS", "VmHWM"), in bytes.
double StatusBytes(const char* field) {
    std::ifstream status("/proc/self/status");
    std::string line;
    const std::string key = std::string(field) + ":";
    while (std::getline(status, line))
        if (line.rfind(key, 0) == 0)
            return std::atof(line.c_str() + key.size()) * 1024;
    return 0;
}

// The child's whole work: the document opened and saved; prints the save's
// seconds, the resident bytes before it and the peak during it.
[[noreturn]] void OpenAndSave(const char* path, int argc, char** argv) {
    StPlatformRuntime runtime(argc, argv);
    CFURLRef url = CFURLCreateFromFileSystemRepresentation(nullptr, reinterpret_cast<const UInt8*>(path),
                                                           CFIndex(std::strlen(path)), false);
    AEFileRecord file((NSURL*)url);
    CFRelease(url);
    SmartPtr<CZendrelTextDocument> document = CZendrelTextDocument::New();
    document->OpenFromFile(file, nullptr);
    document->SetDirty(true);
    const double before = StatusBytes("VmRSS");
    std::ofstream("/proc/self/clear_refs") << "5";  // the peak starts again from here
    const bench::Clock::time_point start = bench::Clock::now();
    if (document->SaveToFileRecord(nullptr) != noErr)
        std::_Exit(3);
    const double seconds = bench::SecondsSince(start);
    std::printf("%.6f %.0f %.0f\n", seconds, before, StatusBytes("VmHWM"));
    std::fflush(stdout);
    std::_Exit(0);
}

std::string Contents(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

struct PeerRun {
    double seconds = -1;
    double peakBytes = 0;
};

PeerRun RunPeer(std::vector<std::string> command) {
    ChildProcess process(bench::UnderTimeTool(std::move(command)));
    process.SetSearchesPath(true).SetTimeLimit(std::chrono::seconds(600));
    process.SetStandardOutput(ChildStream::kDiscard);
    const bench::Clock::time_point start = bench::Clock::now();
    ChildProcessResult result = process.Run();
    PeerRun run;
    if (!result.ExitedWithStatusZero())
        return run;
    run.seconds = bench::SecondsSince(start);
    run.peakBytes = bench::PeakResidentBytes(result.standardError);
    return run;
}

void BM_SaveUnchanged256MBCRLF(benchmark::State& state) {
    const fs::path& original = SampleFile();
    const std::string expected = Contents(original);
    const fs::path ours = Scratch() / "ours.txt";
    const fs::path theirs = Scratch() / "theirs.txt";
    const bool vim = RunPeer({"vim", "--version"}).seconds >= 0;
    std::string label = vim ? "" : "vim missing: no peer; ";
    if (!bench::HaveTimeTool())
        label += "/usr/bin/time missing: no peer peak memory";
    const std::string self = fs::read_symlink("/proc/self/exe").string();
    double oursSeconds = 0, added = 0, vimSeconds = 0, vimPeak = 0, cpPeak = 0;
    for (auto _ : state) {
        fs::copy_file(original, ours, fs::copy_options::overwrite_existing);
        ChildProcess child({self, kChildFlag, ours.string()});
        child.SetTimeLimit(std::chrono::seconds(600));
        child.SetEnvironment({"QT_QPA_PLATFORM=offscreen", "HOME=" + Scratch().string()});
        ChildProcessResult result = child.Run();
        double seconds = 0, before = 0, peak = 0;
        if (!result.ExitedWithStatusZero() ||
            std::sscanf(result.standardOutput.c_str(), "%lf %lf %lf", &seconds, &before, &peak) != 3) {
            state.SkipWithError("the document was not saved");
            return;
        }
        if (Contents(ours) != expected) {
            state.SkipWithError("the saved file differs from the file read");
            return;
        }
        state.SetIterationTime(seconds);
        oursSeconds += seconds;
        added = std::max(added, peak - before);
        if (vim) {
            fs::copy_file(original, theirs, fs::copy_options::overwrite_existing);
            const PeerRun run =
                RunPeer({"vim", "-es", "-u", "NONE", "-i", "NONE", "-n", "-c", "w", "-c", "q!", theirs.string()});
            vimSeconds += std::max(run.seconds, 0.0);
            vimPeak = std::max(vimPeak, run.peakBytes);
        }
        cpPeak = std::max(cpPeak, RunPeer({"cp", original.string(), theirs.string()}).peakBytes);
    }
    const double n = double(state.iterations());
    const double size = double(expected.size());
    state.counters["ours_s"] = oursSeconds / n;
    state.counters["save_added_x"] = added / size;
    state.counters["vim_s"] = vimSeconds / n;
    state.counters["vim_peak_x"] = vimPeak / size;
    state.counters["cp_peak_x"] = cpPeak / size;
    state.SetLabel(label);
}

BENCHMARK(BM_SaveUnchanged256MBCRLF)->Iterations(2)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    if (argc == 3 && std::strcmp(argv[1], kChildFlag) == 0)
        OpenAndSave(argv[2], 1, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
