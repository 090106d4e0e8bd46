// Find all and replace all over a 100 MB text file, beside grep -c and sed -E
// run on the same file in the same run (and rg -c when it is installed).
// Each benchmark starts from the file on disk: our time is the read into
// UTF-16 plus the search (read_s and search_s apart); the counters give the
// seconds per run of ours and of the tool and the ratio (ours / tool): below 1
// means the editor is faster. Every pattern occurs at most once a line, so
// our match count must equal grep's line count.

#include "BenchSupport.h"

#include "CoreFoundation/CFURL.h"
#include "Posix/ChildProcess.h"
#include "documents/TextFileReader.h"
#include "find/GrepPattern.h"
#include "find/ReplaceAll.h"
#include "find/SearchParameters.h"

#include <benchmark/benchmark.h>
#include <pcre.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

constexpr size_t kFileBytes = 100u * 1024 * 1024;


// About 100 MB of source-like ASCII lines.
const fs::path& SampleFile() { return bench::SourceLikeSampleFile("bench_grep", kFileBytes); }

struct Text {
    TextUnitBlock units;
    long length = 0;
};

Text ReadSample() {
    const std::string& path = SampleFile().native();
    CFURLRef url = CFURLCreateFromFileSystemRepresentation(nullptr, reinterpret_cast<const UInt8*>(path.c_str()),
                                                           static_cast<CFIndex>(path.size()), false);
    TextFileReadInfo info;
    OSStatus err = noErr;
    Text text;
    size_t capacity = 0;
    text.units = ReadTextFileBlockFromURLWithDefaults(url, &info, 0, &capacity, &err);
    text.length = static_cast<long>(info.length);
    CFRelease(url);
    return text;
}

// The tool's run time on the sample (its output discarded or captured); -1 when it failed.
double RunTool(std::vector<std::string> argv, std::string* output) {
    argv.push_back(SampleFile().native());
    ChildProcess tool(std::move(argv));
    tool.SetSearchesPath(true).SetTimeLimit(std::chrono::minutes(5));
    tool.SetStandardOutput(output ? ChildStream::kCapture : ChildStream::kDiscard);
    bench::Clock::time_point start = bench::Clock::now();
    ChildProcessResult result = tool.Run();
    const double seconds = bench::SecondsSince(start);
    if (output)
        *output = result.standardOutput;
    return result.ExitedWithStatusZero() ? seconds : -1;
}

bool ToolInstalled(const char* name) {
    ChildProcess probe({name, "--version"});
    probe.SetSearchesPath(true).SetStandardOutput(ChildStream::kDiscard).SetStandardError(ChildStream::kDiscard);
    return probe.Run().ExitedWithStatusZero();
}

long FindAll(const SearchParameters& parameters, RECntx* pattern, const Text& text, std::u16string_view target) {
    long count = 0;
    for (long position = 0;;) {
        long end = 0;
        OSErr err = noErr;
        if (!parameters.FindMatch(pattern, text.units.get(), text.length, target.data(),
                                  static_cast<long>(target.size()), &position, &end, &err))
            return err == noErr ? count : -1;
        ++count;
        position = end > position ? end : end + 1;
    }
}

void Report(benchmark::State& state, double read, double search, double tool, const char* toolName) {
    const double runs = static_cast<double>(state.iterations());
    state.counters["read_s"] = read / runs;
    state.counters["search_s"] = search / runs;
    state.counters["ours_s"] = (read + search) / runs;
    state.counters[std::string(toolName) + "_s"] = tool / runs;
    state.counters["ratio"] = tool > 0 ? (read + search) / tool : -1;
}

void FindAllBenchmark(benchmark::State& state, OSType mode, bool caseSensitive, std::u16string_view target,
                      const std::string& grepPattern, std::vector<std::string> grepOptions, const char* peer) {
    SearchParameters parameters;
    parameters.mode = mode;
    parameters.caseSensitive = caseSensitive;
    RECntx pattern;
    if (mode == kSearchModeGrep && GrepPatternCompile(caseSensitive, false, target, &pattern) != noErr)
        state.SkipWithError("compile failed");
    double read = 0, search = 0, tool = 0;
    for (auto _ : state) {
        bench::Clock::time_point start = bench::Clock::now();
        Text text = ReadSample();
        const double reading = bench::SecondsSince(start);
        read += reading;
        start = bench::Clock::now();
        const long count = FindAll(parameters, &pattern, text, target);
        const double searching = bench::SecondsSince(start);
        search += searching;
        state.SetIterationTime(reading + searching);
        std::vector<std::string> argv{peer, "-c"};
        argv.insert(argv.end(), grepOptions.begin(), grepOptions.end());
        argv.push_back("--");
        argv.push_back(grepPattern);
        std::string counted;
        tool += RunTool(argv, &counted);
        if (count != std::atol(counted.c_str()))
            state.SkipWithError("counts differ from the tool's");
        state.counters["matches"] = static_cast<double>(count);
    }
    Report(state, read, search, tool, peer);
}

void BM_FindAllLiteral(benchmark::State& state) {
    FindAllBenchmark(state, kSearchModeLiteral, true, u"handle_event", "handle_event", {"-F"}, "grep");
}
void BM_FindAllRegex(benchmark::State& state) {
    FindAllBenchmark(state, kSearchModeGrep, true, u"[A-Z]+_SUSPEND", "[A-Z]+_SUSPEND", {"-E"}, "grep");
}
void BM_FindAllCaselessLiteral(benchmark::State& state) {
    FindAllBenchmark(state, kSearchModeLiteral, false, u"quick brown", "quick brown", {"-F", "-i"}, "grep");
}
void BM_FindAllLiteralRipgrep(benchmark::State& state) {
    if (!ToolInstalled("rg"))
        state.SkipWithError("rg is not installed");
    FindAllBenchmark(state, kSearchModeLiteral, true, u"handle_event", "handle_event", {"-F"}, "rg");
}
void BM_FindAllRegexRipgrep(benchmark::State& state) {
    if (!ToolInstalled("rg"))
        state.SkipWithError("rg is not installed");
    FindAllBenchmark(state, kSearchModeGrep, true, u"[A-Z]+_SUSPEND", "[A-Z]+_SUSPEND", {}, "rg");
}

void BM_ReplaceAllRegex(benchmark::State& state) {
    SearchParameters parameters;
    parameters.mode = kSearchModeGrep;
    parameters.caseSensitive = true;
    const std::u16string search = u"([A-Z]+)_SUSPEND", replacement = u"\\1_RESUME";
    RECntx pattern;
    if (GrepPatternCompile(true, false, search, &pattern) != noErr)
        state.SkipWithError("compile failed");
    double read = 0, replace = 0, tool = 0;
    for (auto _ : state) {
        bench::Clock::time_point start = bench::Clock::now();
        Text text = ReadSample();
        const double reading = bench::SecondsSince(start);
        read += reading;
        start = bench::Clock::now();
        ReplaceAllRange range{0, 0, 0, 0, text.length};
        ReplaceBuffer out;
        long count = 0;
        OSErr err = ReplaceAllInTextToBuffer(parameters, &pattern, &range, text.units.get(), text.length,
                                             search.data(), static_cast<long>(search.size()), replacement.data(),
                                             static_cast<long>(replacement.size()), {}, &count, &out);
        const double replacing = bench::SecondsSince(start);
        replace += replacing;
        if (err != noErr || count == 0)
            state.SkipWithError("replace all failed");
        state.SetIterationTime(reading + replacing);
        state.counters["replaced"] = static_cast<double>(count);
        tool += RunTool({"sed", "-E", "s/([A-Z]+)_SUSPEND/\\1_RESUME/g"}, nullptr);
    }
    Report(state, read, replace, tool, "sed");
}

// The pathological pattern stopped by its time limit (limit_ms), not a speed test.
// The pathological pattern is stopped by its time limit, or before it by
// PCRE's own match limit (reported as its exec error); stopped_ms is how long
// it ran.
void BM_CatastrophicPatternTimeLimit(benchmark::State& state) {
    RECntx pattern;
    GrepPatternCompile(true, false, u"(a*)*b", &pattern);
    const std::u16string text(100000, u'a');
    constexpr OSStatus kMatchLimitStop = kGrepExecErrBase - PCRE_ERROR_MATCHLIMIT;
    double stopped = 0, runs = 0;
    for (auto _ : state) {
        long start = 0, end = 0;
        const bench::Clock::time_point began = bench::Clock::now();
        OSStatus status = GrepPatternMatch(&pattern, false, false, text.data(), 0, 100000, &start, &end, nullptr,
                                           static_cast<std::uint32_t>(state.range(0)));
        stopped += bench::SecondsSince(began) * 1000;
        ++runs;
        if (status != kGrepTimeLimitErr && status != kMatchLimitStop) {
            const std::string said = "not stopped by a limit: status " + std::to_string(status);
            state.SkipWithError(said.c_str());
        }
        state.counters["match_limit_stop"] = status == kMatchLimitStop;
    }
    state.counters["limit_ms"] = static_cast<double>(state.range(0));
    state.counters["stopped_ms"] = runs > 0 ? stopped / runs : -1;
}

}  // namespace

BENCHMARK(BM_FindAllLiteral)->Iterations(3)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FindAllRegex)->Iterations(3)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FindAllCaselessLiteral)->Iterations(3)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FindAllLiteralRipgrep)->Iterations(3)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FindAllRegexRipgrep)->Iterations(3)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReplaceAllRegex)->Iterations(3)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CatastrophicPatternTimeLimit)->Arg(100)->Arg(500)->Iterations(3)->Unit(benchmark::kMillisecond);
