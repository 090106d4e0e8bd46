// Find all and replace all over a 100 MB text file, beside grep -c and sed -E
// run on the same file in the same run (and rg -c when it is installed).
// Each benchmark starts from the file on disk: our time is the read into
// UTF-16 plus the search (read_s and search_s apart); the counters give the
// seconds per run of ours and of the tool and the ratio (ours / tool): below 1
// means the editor is faster. Every pattern occurs at most once a line, so
// our match count must equal grep's line count.
//
// Replace All in a document runs as the program does it: this benchmark runs
// itself as a child process that loads the file into a text storage, then
// replaces all through the searcher (one undoable step, the time limit of the
// program's find commands, a waiter beside it), so that its peak memory is its
// own. Its counters: ours_s (load and replace), sed_s, ratio, peak_mb (the
// child's peak resident size), peak_text_x (that peak over the UTF-16 text's
// size), base_mb (the child's resident size before it loads the file),
// text_peak_x (the peak less that, over the text's size), sed_peak_mb. The
// result must equal sed's output byte for byte and the undo must give back
// the file's text, or the benchmark fails.

#include "BenchSupport.h"

#include "CoreFoundation/CFURL.h"
#include "CoreServices/Files.h"
#include "Posix/ChildProcess.h"
#include "Runtime/PlatformRuntime.h"
#include "documents/TextFileReader.h"
#include "find/CSearcher.h"
#include "find/GrepPattern.h"
#include "find/ReplaceAll.h"
#include "find/SearchParameters.h"
#include "find/TextSearchEvents.h"
#include "foundation/ObjectRef.h"
#include "textengine/CTextStorage.h"

#include <benchmark/benchmark.h>
#include <pcre.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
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
                      const std::string& grepPattern, std::vector<std::string> grepOptions, const char* peer,
                      std::uint32_t timeLimitMs = 0) {
    SearchParameters parameters;
    parameters.mode = mode;
    parameters.caseSensitive = caseSensitive;
    parameters.timeLimitMs = timeLimitMs;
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
// With the time limit of the program's find commands on every match.
void BM_FindAllRegexTimeLimited(benchmark::State& state) {
    FindAllBenchmark(state, kSearchModeGrep, true, u"[A-Z]+_SUSPEND", "[A-Z]+_SUSPEND", {"-E"}, "grep",
                     kTextSearchTimeLimitMs);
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

constexpr const char* kDocumentChildFlag = "--replace-all-in-document";
constexpr char16_t kDocumentSearch[] = u"([A-Z]+)_SUSPEND";
constexpr char16_t kDocumentReplacement[] = u"\\1_RESUME";
constexpr const char* kSedScript = "s/([A-Z]+)_SUSPEND/\\1_RESUME/g";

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

std::string Contents(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

CFStringRef CreateString(std::u16string_view text) {
    return CFStringCreateWithCharacters(kCFAllocatorDefault, reinterpret_cast<const UniChar*>(text.data()),
                                        static_cast<CFIndex>(text.size()));
}

// The storage's text (ASCII here) as bytes.
std::string StorageBytes(CTextStorage* storage) {
    StTextCharacters characters(storage);
    OSErr err = noErr;
    const UniChar* units = characters.GetCharacters(&err);
    std::string bytes(static_cast<size_t>(characters.GetLength()), '\0');
    for (size_t i = 0; i < bytes.size(); ++i)
        bytes[i] = static_cast<char>(units[i]);
    return bytes;
}

// The child's whole work: the file loaded into a storage and replaced in one
// undoable step. Prints the load's and the replace's seconds, the count, the
// text length, the peak resident bytes and the resident bytes before the load; writes the result to resultPath,
// then checks that undo gives back the file's text.
[[noreturn]] void ReplaceAllInDocument(const char* path, const char* resultPath, int argc, char** argv) {
    StPlatformRuntime runtime(argc, argv);
    InstallTextStorageFileReader();
    const double base = StatusBytes("VmRSS");
    const bench::Clock::time_point start = bench::Clock::now();
    FSRef file;
    if (FSPathMakeRef(reinterpret_cast<const UInt8*>(path), &file, nullptr) != noErr)
        std::_Exit(2);
    SmartPtr<CTextStorage> storage = CTextStorage::Create(nullptr);
    if (storage->LoadFromFSRef(&file) != noErr)
        std::_Exit(3);
    const double loading = bench::SecondsSince(start);
    const long length = storage->GetTextLength();
    CSearcher searcher;
    searcher.Parameters().mode = kSearchModeGrep;
    searcher.Parameters().caseSensitive = true;
    searcher.Parameters().timeLimitMs = kTextSearchTimeLimitMs;
    if (searcher.SetSearchString(Adopt(CreateString(kDocumentSearch)), false, false) != noErr ||
        searcher.SetReplaceString(Adopt(CreateString(kDocumentReplacement)), false) != noErr)
        std::_Exit(4);
    const bench::Clock::time_point replaceStart = bench::Clock::now();
    long count = 0, selectionStart = 0, selectionEnd = 0;
    OSErr err = noErr;
    const ReplaceAllWaiter waiter = [] { return false; };
    if (!searcher.ReplaceAllInTextStorage(storage.Get(), searcher.Parameters(), 0, length, 0, 0, true, waiter, &count,
                                          &selectionStart, &selectionEnd, &err))
        std::_Exit(5);
    const double replacing = bench::SecondsSince(replaceStart);
    const double peak = StatusBytes("VmHWM");
    {
        const std::string result = StorageBytes(storage.Get());
        std::ofstream(resultPath, std::ios::binary).write(result.data(), static_cast<std::streamsize>(result.size()));
    }
    if (storage->Undo(nullptr) != noErr || StorageBytes(storage.Get()) != Contents(path))
        std::_Exit(6);
    std::printf("%.6f %.6f %ld %ld %.0f %.0f\n", loading, replacing, count, length, peak, base);
    std::fflush(stdout);
    std::_Exit(0);
}

struct PeerRun {
    double seconds = -1;
    double peakBytes = 0;
};

PeerRun RunSed() {
    ChildProcess sed(bench::UnderTimeTool({"sed", "-E", kSedScript, SampleFile().native()}));
    sed.SetSearchesPath(true).SetTimeLimit(std::chrono::minutes(5)).SetStandardOutput(ChildStream::kDiscard);
    const bench::Clock::time_point start = bench::Clock::now();
    ChildProcessResult result = sed.Run();
    PeerRun run;
    if (!result.ExitedWithStatusZero())
        return run;
    run.seconds = bench::SecondsSince(start);
    run.peakBytes = bench::PeakResidentBytes(result.standardError);
    return run;
}

std::string SedOutput() {
    ChildProcess sed({"sed", "-E", kSedScript, SampleFile().native()});
    sed.SetSearchesPath(true).SetTimeLimit(std::chrono::minutes(5)).SetOutputLimit(size_t(1) << 30);
    sed.SetStandardError(ChildStream::kDiscard);
    ChildProcessResult result = sed.Run();
    return result.ExitedWithStatusZero() ? result.standardOutput : std::string();
}

void BM_ReplaceAllRegexInDocument(benchmark::State& state) {
    const std::string self = fs::read_symlink("/proc/self/exe").string();
    const fs::path resultFile = bench::Scratch("bench_grep") / "replaced.txt";
    const std::string expected = SedOutput();
    double ours = 0, load = 0, replace = 0, sed = 0, peak = 0, base = 0, sedPeak = 0, textBytes = 0;
    for (auto _ : state) {
        ChildProcess child({self, kDocumentChildFlag, SampleFile().native(), resultFile.native()});
        child.SetTimeLimit(std::chrono::minutes(5));
        child.SetEnvironment({"QT_QPA_PLATFORM=offscreen", "HOME=" + bench::Scratch("bench_grep").string()});
        ChildProcessResult result = child.Run();
        double loading = 0, replacing = 0, childPeak = 0, childBase = 0;
        long count = 0, length = 0;
        if (!result.ExitedWithStatusZero() ||
            std::sscanf(result.standardOutput.c_str(), "%lf %lf %ld %ld %lf %lf", &loading, &replacing, &count,
                        &length, &childPeak, &childBase) != 6) {
            state.SkipWithError("the replace all in the document failed, or its undo did");
            return;
        }
        if (expected.empty() || Contents(resultFile) != expected) {
            state.SkipWithError("the result differs from sed's");
            return;
        }
        state.SetIterationTime(loading + replacing);
        ours += loading + replacing;
        load += loading;
        replace += replacing;
        if (childPeak > peak) {
            peak = childPeak;
            base = childBase;
        }
        textBytes = 2.0 * static_cast<double>(length);
        state.counters["replaced"] = static_cast<double>(count);
        const PeerRun run = RunSed();
        sed += std::max(run.seconds, 0.0);
        sedPeak = std::max(sedPeak, run.peakBytes);
    }
    const double runs = static_cast<double>(state.iterations());
    state.counters["load_s"] = load / runs;
    state.counters["replace_s"] = replace / runs;
    state.counters["ours_s"] = ours / runs;
    state.counters["sed_s"] = sed / runs;
    state.counters["ratio"] = sed > 0 ? ours / sed : -1;
    state.counters["peak_mb"] = peak / 1e6;
    state.counters["peak_text_x"] = textBytes > 0 ? peak / textBytes : -1;
    state.counters["base_mb"] = base / 1e6;
    state.counters["text_peak_x"] = textBytes > 0 ? (peak - base) / textBytes : -1;
    state.counters["sed_peak_mb"] = sedPeak / 1e6;
    if (!bench::HaveTimeTool())
        state.SetLabel("/usr/bin/time missing: no sed peak memory");
}

// The pathological pattern stopped by its time limit (limit_ms), not a speed
// test: the clock is read only every so many callouts, and stopped_ms tells how
// soon after the limit the match really stopped. Limits far above about 80 ms
// let PCRE's own match limit stop it first (match_limit_stop, its exec error).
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
BENCHMARK(BM_FindAllRegexTimeLimited)->Iterations(3)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FindAllCaselessLiteral)->Iterations(3)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FindAllLiteralRipgrep)->Iterations(3)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FindAllRegexRipgrep)->Iterations(3)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReplaceAllRegex)->Iterations(3)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReplaceAllRegexInDocument)->Iterations(3)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CatastrophicPatternTimeLimit)->Arg(10)->Arg(50)->Iterations(3)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv) {
    if (argc == 4 && std::strcmp(argv[1], kDocumentChildFlag) == 0)
        ReplaceAllInDocument(argv[2], argv[3], 1, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
