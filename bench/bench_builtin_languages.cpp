// The built-in language module over 100 MB files: colouring (message 5) and
// function scanning (message 3) of a C file and of an HTML file with
// embedded scripts, beside the time to read the same file from disk (our
// read into UTF-16, and cat, run as a child on the same bytes in the same
// run), and re-colouring after one keystroke in the middle as the host does
// it: message 4 widens the damaged range and message 5 recolours from there
// until its runs meet the old ones. Counters: seconds of ours, of reading,
// of cat, and the ratio of ours to reading; for colouring also scanner_s,
// the same colouring into a run array with room for every run.

#include "BenchSupport.h"
#include "LanguageSamples.h"

#include "Posix/ChildProcess.h"
#include "languages/RunArray.h"
#include "languages/XQLMCallbacks.h"
#include "languages/builtin/StdLanguageModuleEntry.h"
#include "textengine/CLanguageModule.h"

#include <benchmark/benchmark.h>

#include <fstream>
#include <map>
#include <iterator>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

constexpr size_t kFileBytes = 100u * 1024 * 1024;

const fs::path& SampleFile(const char* name, const char* block) {
    static std::map<std::string, fs::path> files;
    auto it = files.find(name);
    if (it != files.end())
        return it->second;
    fs::path path = bench::Scratch("bench_builtin_languages") / name;
    std::ofstream out(path, std::ios::binary);
    const std::string piece(block);
    for (size_t written = 0; written < kFileBytes; written += piece.size())
        out << piece;
    return files.emplace(name, path).first->second;
}

std::u16string ReadText(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    return std::u16string(bytes.begin(), bytes.end());  // the samples are ASCII
}

double CatSeconds(const fs::path& path) {
    const auto start = bench::Clock::now();
    ChildProcess({"cat", path.string()}).SetSearchesPath(true).SetStandardOutput(ChildStream::kDiscard).Run();
    return bench::SecondsSince(start);
}

XQLMParamBlock Block(UInt16 message, OSType language, const std::u16string& text) {
    return NewBuiltInParamBlock(message, language, reinterpret_cast<const UniChar*>(text.data()), UInt32(text.size()),
                                UInt32(text.size()), 0);
}

void Colour(OSType language, const std::u16string& text, RunArray** runs, RunArray* oldRuns, SInt32 start) {
    StCallbackScope scope(runs, oldRuns, nullptr, 0);
    XQLMParamBlock block = Block(kXQLMMessageCalculateRuns, language, text);
    block.data.calculateRuns.start = start;
    block.data.calculateRuns.runLanguage = language;
    StdLanguageModuleEntry(&block, XQLMHostCallbacks(), nullptr);
}

struct Baseline {
    double read, cat;
};

Baseline Reading(const fs::path& path) {
    const auto start = bench::Clock::now();
    benchmark::DoNotOptimize(ReadText(path).size());
    return {bench::SecondsSince(start), CatSeconds(path)};
}

void Report(benchmark::State& state, double ours, const Baseline& baseline) {
    state.counters["ours_s"] = ours;
    state.counters["read_s"] = baseline.read;
    state.counters["cat_s"] = baseline.cat;
    state.counters["ours_per_read"] = ours / baseline.read;
}

void BM_Colour(benchmark::State& state, OSType language, const char* name, const char* block) {
    const fs::path& file = SampleFile(name, block);
    for (auto _ : state) {
        const Baseline baseline = Reading(file);
        const std::u16string text = ReadText(file);
        RunArray* runs = nullptr;
        RunArrayCreate(&runs);
        const auto start = bench::Clock::now();
        Colour(language, text, &runs, nullptr, 0);
        const double ours = bench::SecondsSince(start);
        state.SetIterationTime(ours);
        state.counters["runs"] = double(runs->count());
        Report(state, ours, baseline);
        // The scanners alone: the same colouring into a fresh run array.
        RunArrayDispose(&runs);
        RunArrayCreate(&runs);
        const auto again = bench::Clock::now();
        Colour(language, text, &runs, nullptr, 0);
        state.counters["scanner_s"] = bench::SecondsSince(again);
        RunArrayDispose(&runs);
    }
}

void BM_ScanFunctions(benchmark::State& state, OSType language, const char* name, const char* block) {
    const fs::path& file = SampleFile(name, block);
    for (auto _ : state) {
        const Baseline baseline = Reading(file);
        const std::u16string text = ReadText(file);
        VArray<XQLMProcInfo> functions;
        XQLMTokenBuffer tokens;
        const auto start = bench::Clock::now();
        {
            // Folds are produced but not kept: the text engine's fold list
            // searches its folds from the first for every fold added, which
            // over a 100 MB file's million folds outweighs the scan itself.
            StCallbackScope scope(nullptr, nullptr, nullptr, SInt32(text.size()));
            XQLMParamBlock message = Block(kXQLMMessageScanFunctions, language, text);
            message.data.scanFunctions.tokens = &tokens;
            message.data.scanFunctions.functions = &functions;
            StdLanguageModuleEntry(&message, XQLMHostCallbacks(), nullptr);
        }
        const double ours = bench::SecondsSince(start);
        state.SetIterationTime(ours);
        state.counters["entries"] = double(functions.GetCount());
        Report(state, ours, baseline);
        XQLMTokenBufferDispose(&tokens);
    }
}

// One character typed in the middle: the runs behind it shift, message 4
// widens the damage, message 5 recolours until the runs agree again.
void BM_Keystroke(benchmark::State& state, OSType language, const char* name, const char* block) {
    const fs::path& file = SampleFile(name, block);
    std::u16string text = ReadText(file);
    RunArray* runs = nullptr;
    RunArrayCreate(&runs);
    Colour(language, text, &runs, nullptr, 0);
    const SInt32 middle = SInt32(text.size() / 2);
    for (auto _ : state) {
        const auto start = bench::Clock::now();
        text.insert(size_t(middle), 1, u'x');
        const SInt32 edited = RunArrayFindRunAtOffset(&runs, middle);
        RunArrayOffsetRuns(&runs, edited + 1, 1);
        XQLMRunRec grown = runs->at(edited);
        grown.length += 1;
        runs->Set(edited, grown);
        SInt32 first = edited;
        {
            StCallbackScope scope(&runs, nullptr, nullptr, 0);
            XQLMParamBlock adjust = Block(kXQLMMessageAdjustRange, language, text);
            adjust.data.adjustRange.firstRun = edited;
            adjust.data.adjustRange.endRun = edited + 1;
            adjust.data.adjustRange.editRun = edited;
            adjust.data.adjustRange.editRunRecord = runs->at(edited);
            StdLanguageModuleEntry(&adjust, XQLMHostCallbacks(), nullptr);
            first = adjust.data.adjustRange.firstRun;
        }
        RunArray* old = nullptr;
        RunArrayCopy(&runs, &old);
        const SInt32 restart = runs->at(first).start;
        RunArrayRemoveRuns(&runs, first, runs->count() - first);
        RunArrayRemoveRuns(&old, 0, first);
        Colour(language, text, &runs, old, restart);
        const double ours = bench::SecondsSince(start);
        state.SetIterationTime(ours);
        state.counters["ours_us"] = ours * 1e6;
        RunArrayDispose(&old);
        text.erase(size_t(middle), 1);
        RunArrayDispose(&runs);
        RunArrayCreate(&runs);
            Colour(language, text, &runs, nullptr, 0);
    }
    RunArrayDispose(&runs);
}

BENCHMARK_CAPTURE(BM_Colour, C, OSType('C   '), "sample.c", kCBlock)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Colour, HTML, OSType('HTML'), "sample.html", kHTMLBlock)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_ScanFunctions, C, OSType('C   '), "sample.c", kCBlock)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_ScanFunctions, HTML, OSType('HTML'), "sample.html", kHTMLBlock)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Keystroke, C, OSType('C   '), "sample.c", kCBlock)->Iterations(1)->UseManualTime()->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_Keystroke, HTML, OSType('HTML'), "sample.html", kHTMLBlock)->Iterations(1)->UseManualTime()->Unit(benchmark::kMicrosecond);

}  // namespace
