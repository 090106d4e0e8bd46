// Sort Lines and Process Lines Containing over a 20 MB file of a million
// lines, beside sort -f and grep -c run on the same file in the same run.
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
#include "transforms/SortLines.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

constexpr int kLines = 1000000;

// A million lines of two words and a number each, in no order, some repeated.
const fs::path& SampleFile() {
    static const fs::path path = [] {
        fs::path file = bench::Scratch("bench_linecommands") / "lines.txt";
        static const char* const kWords[] = {"alpha", "Bravo", "charlie", "Delta", "echo", "foxtrot", "Golf",
                                             "hotel", "India", "juliet", "Kilo", "lima", "Mike", "november"};
        std::mt19937 random(42);
        std::ofstream out(file, std::ios::binary);
        for (int i = 0; i < kLines; ++i)
            out << kWords[random() % 14] << ' ' << kWords[random() % 14] << ' ' << random() % 100000 << '\n';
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
    tool.SetSearchesPath(true).SetTimeLimit(std::chrono::minutes(5));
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

// Our case-insensitive sort under the collator beside sort -f: the outputs
// are the same size (every line once, each with its line feed).
void BM_SortLines(benchmark::State& state) {
    double read = 0, engine = 0, tool = 0;
    for (auto _ : state) {
        bench::Clock::time_point start = bench::Clock::now();
        const Text text = ReadSample();
        const double reading = bench::SecondsSince(start);
        start = bench::Clock::now();
        SortLinesOptions options;
        bool moved = false;
        OSErr status = noErr;
        const auto sorted = Adopt(SortLinesCore(text.units.get(), text.length, options, &moved, &status));
        const double sorting = bench::SecondsSince(start);
        read += reading;
        engine += sorting;
        state.SetIterationTime(reading + sorting);
        std::string output;
        tool += RunTool({"sort", "-f"}, &output);
        if (!sorted || size_t(CFStringGetLength(sorted.Get())) != output.size())
            state.SkipWithError("the sorted text differs in size from sort's");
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

BENCHMARK(BM_SortLines)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(2);
BENCHMARK(BM_LinesContaining)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);
