// Sort Lines, Process Duplicate Lines and Process Lines Containing over a
// 100 MB file of two million lines, beside sort -f (in the C locale and in a
// UTF-8 one), sort -u -f and grep -c run on the same file in the same run.
// Each benchmark starts from the file on disk: our time is the read into
// UTF-16 plus the engine (read_s and engine_s apart); the counters give the
// seconds per run of ours and of the tool and the ratio (ours / tool): below 1
// means the editor is faster.

#include "BenchSupport.h"

#include "CoreFoundation/CFURL.h"
#include "Posix/ChildProcess.h"
#include "documents/TextFileReader.h"
#include "foundation/ObjectRef.h"
#include "transforms/LinesContaining.h"
#include "transforms/ProcessDuplicateLines.h"
#include "transforms/SortLines.h"

#include <benchmark/benchmark.h>

#include <malloc.h>

#include <algorithm>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

constexpr int kLines = 2000000;

// Two million lines of three to six words and a number each, about 50 bytes,
// in no order, some repeated.
const fs::path& SampleFile() {
    static const fs::path path = [] {
        fs::path file = bench::Scratch("bench_linecommands") / "lines.txt";
        static const char* const kWords[] = {"alpha", "Bravo", "charlie", "Delta", "echo", "foxtrot", "Golf",
                                             "hotel", "India", "juliet", "Kilo", "lima", "Mike", "november"};
        std::mt19937 random(42);
        std::ofstream out(file, std::ios::binary);
        for (int i = 0; i < kLines; ++i) {
            const int words = 3 + int(random() % 4);
            for (int w = 0; w < words; ++w)
                out << kWords[random() % 14] << ' ';
            out << random() % 100000 << '\n';
        }
        return file;
    }();
    return path;
}

struct Text {
    TextUnitBlock units;
    UInt32 length = 0;
};

Text ReadSample() {
    const std::string& path = SampleFile().native();
    auto url = Adopt(CFURLCreateFromFileSystemRepresentation(nullptr, reinterpret_cast<const UInt8*>(path.c_str()),
                                                             CFIndex(path.size()), false));
    TextFileReadInfo info;
    OSStatus err = noErr;
    Text text;
    size_t capacity = 0;
    text.units = ReadTextFileBlockFromURLWithDefaults(url.Get(), &info, 0, &capacity, &err);
    text.length = UInt32(info.length);
    return text;
}

// The tool's run time on the sample (its output captured); -1 when it failed.
double RunTool(std::vector<std::string> argv, std::string* output) {
    argv.push_back(SampleFile().native());
    ChildProcess tool(std::move(argv));
    tool.SetSearchesPath(true).SetTimeLimit(std::chrono::minutes(5)).SetOutputLimit(size_t(1) << 30);
    tool.SetStandardOutput(ChildStream::kCapture);
    const bench::Clock::time_point start = bench::Clock::now();
    ChildProcessResult result = tool.Run();
    const double seconds = bench::SecondsSince(start);
    *output = result.standardOutput;
    return result.ExitedWithStatusZero() ? seconds : -1;
}

void Report(benchmark::State& state, double read, double engine, double tool, const char* toolName) {
    const double runs = double(state.iterations());
    state.counters["read_s"] = read / runs;
    state.counters["engine_s"] = engine / runs;
    state.counters["ours_s"] = (read + engine) / runs;
    state.counters[std::string(toolName) + "_s"] = tool / runs;
    state.counters["ratio"] = tool > 0 ? (read + engine) / tool : -1;
}

// The peak resident size is counted afresh from here (Linux: clear_refs 5),
// after what the last run freed went back to the system.
void ResetPeakMemory() {
    malloc_trim(0);
    std::ofstream("/proc/self/clear_refs") << "5";
}

// The process's peak resident size since ResetPeakMemory over the sample's
// size. The sort reports what reading the text took (text_over_file) and
// what the engine took on top of it, its result included (engine_over_file).
double PeakOverFile() {
    std::ifstream status("/proc/self/status");
    std::string line;
    double peak = 0;
    while (std::getline(status, line))
        if (line.rfind("VmHWM:", 0) == 0)
            peak = std::atof(line.c_str() + 6) * 1024.0;
    return peak / double(fs::file_size(SampleFile()));
}

// Our case-insensitive sort under the collator beside sort -f (LC_ALL from
// the benchmark's argument: 0 the C locale, 1 C.UTF-8): the outputs are the
// same size (every line once, each with its line feed).
void BM_SortLines(benchmark::State& state) {
    const char* locale = state.range(0) ? "LC_ALL=C.UTF-8" : "LC_ALL=C";
    double read = 0, engine = 0, tool = 0, textPeak = 0, enginePeak = 0;
    for (auto _ : state) {
        ResetPeakMemory();
        const double base = PeakOverFile();
        bench::Clock::time_point start = bench::Clock::now();
        const Text text = ReadSample();
        const double reading = bench::SecondsSince(start);
        const double afterRead = PeakOverFile();
        start = bench::Clock::now();
        SortLinesOptions options;
        bool moved = false;
        OSErr status = noErr;
        const auto sorted = Adopt(SortLinesCore(text.units.get(), text.length, options, &moved, &status));
        const double sorting = bench::SecondsSince(start);
        const double afterSort = PeakOverFile();
        textPeak = std::max(textPeak, afterRead - base);
        enginePeak = std::max(enginePeak, afterSort - afterRead);
        read += reading;
        engine += sorting;
        state.SetIterationTime(reading + sorting);
        std::string output;
        tool += RunTool({"env", locale, "sort", "-f"}, &output);
        if (!sorted || size_t(CFStringGetLength(sorted.Get())) != output.size())
            state.SkipWithError("the sorted text differs in size from sort's");
    }
    Report(state, read, engine, tool, "sort");
    state.counters["text_over_file"] = textPeak;
    state.counters["engine_over_file"] = enginePeak;
}

// Process Duplicate Lines (the lines left once each, case-insensitive) beside
// sort -u -f: as many lines come out of each.
void BM_ProcessDuplicateLines(benchmark::State& state) {
    double read = 0, engine = 0, tool = 0;
    for (auto _ : state) {
        bench::Clock::time_point start = bench::Clock::now();
        const Text text = ReadSample();
        const double reading = bench::SecondsSince(start);
        start = bench::Clock::now();
        DuplicateLinesOptions options;
        CFStringRef remainder = nullptr;
        const OSErr status = ProcessDuplicateLinesCore(text.units.get(), text.length, options, nullptr, &remainder);
        const auto heldRemainder = Adopt(remainder);
        const double processing = bench::SecondsSince(start);
        read += reading;
        engine += processing;
        state.SetIterationTime(reading + processing);
        std::string output;
        tool += RunTool({"env", "LC_ALL=C", "sort", "-u", "-f"}, &output);
        const std::u16string kept = status == noErr ? CFStringGetU16(remainder) : std::u16string();
        if (std::count(kept.begin(), kept.end(), u'\n') != std::count(output.begin(), output.end(), '\n'))
            state.SkipWithError("the lines kept differ in number from sort -u's");
    }
    Report(state, read, engine, tool, "sort");
}

// The lines containing a word (case-insensitive), deleted, beside grep -c -i.
void BM_LinesContaining(benchmark::State& state) {
    double read = 0, engine = 0, tool = 0;
    for (auto _ : state) {
        bench::Clock::time_point start = bench::Clock::now();
        const Text text = ReadSample();
        const double reading = bench::SecondsSince(start);
        start = bench::Clock::now();
        LinesContainingOptions options;
        options.deleteMatchedLines = true;
        CFStringRef remaining = nullptr, matched = nullptr;
        int count = 0;
        const OSErr status =
            FindLinesContaining(text.units.get(), text.length, CFSTR("delta"), options, &remaining, &matched, &count);
        const auto heldRemaining = Adopt(remaining), heldMatched = Adopt(matched);
        const double finding = bench::SecondsSince(start);
        read += reading;
        engine += finding;
        state.SetIterationTime(reading + finding);
        std::string output;
        tool += RunTool({"grep", "-c", "-i", "-F", "--", "delta"}, &output);
        if (status != noErr || count != std::atoi(output.c_str()))
            state.SkipWithError("counts differ from grep's");
        state.counters["lines"] = count;
    }
    Report(state, read, engine, tool, "grep");
}

}  // namespace

BENCHMARK(BM_SortLines)->Arg(0)->Arg(1)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(2);
BENCHMARK(BM_ProcessDuplicateLines)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(2);
BENCHMARK(BM_LinesContaining)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);
