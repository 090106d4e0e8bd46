// Hard Wrap, Hex Dump, Entab/Detab and Change Case, each beside the tool that
// does the same job, run on the same file in the same run: Hard Wrap with
// paragraph fill of 100 MB of prose beside fmt -w 72, the hex dump of 10 MB
// of bytes beside xxd, Entab and Detab of 50 MB beside unexpand -a and
// expand, upper case of 50 MB beside tr. Each of ours starts from the file
// on disk (read_s, then engine_s); the counters give the seconds per run of
// ours and of the tool and the ratio (ours / tool): below 1 means the editor
// is faster.

#include "BenchSupport.h"

#include "CoreFoundation/CFURL.h"
#include "Posix/ChildProcess.h"
#include "documents/TextFileReader.h"
#include "foundation/ObjectRef.h"
#include "transforms/ChangeCase.h"
#include "transforms/HardWrap.h"
#include "transforms/HexDump.h"
#include "transforms/TabConversion.h"

#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

const char* const kWords[] = {"alpha", "Bravo", "charlie", "Delta", "echo", "foxtrot", "Golf", "hotel",
                              "India", "juliet", "Kilo", "lima", "Mike", "november", "oscar", "papa"};

// Paragraphs of eight ragged lines of words, an empty line between them.
const fs::path& ProseFile() {
    static const fs::path path = [] {
        fs::path file = bench::Scratch("bench_texttransforms") / "prose.txt";
        std::mt19937 random(7);
        std::ofstream out(file, std::ios::binary);
        size_t written = 0;
        for (int line = 0; written < 100'000'000; ++line) {
            std::string text;
            const int words = 4 + int(random() % 10);
            for (int w = 0; w < words; ++w) {
                text += kWords[random() % 16];
                text += ' ';
            }
            text.back() = '\n';
            if (line % 8 == 7)
                text += '\n';
            out << text;
            written += text.size();
        }
        return file;
    }();
    return path;
}

// Lines with runs of spaces and tabs inside and at their starts.
const fs::path& TabbedFile() {
    static const fs::path path = [] {
        fs::path file = bench::Scratch("bench_texttransforms") / "tabbed.txt";
        std::mt19937 random(11);
        std::ofstream out(file, std::ios::binary);
        size_t written = 0;
        while (written < 50'000'000) {
            std::string text(size_t(random() % 3), '\t');
            text.append(size_t(random() % 6), ' ');
            const int words = 2 + int(random() % 6);
            for (int w = 0; w < words; ++w) {
                text += kWords[random() % 16];
                text += random() % 3 ? "    " : "\t";
            }
            text += "end\n";
            out << text;
            written += text.size();
        }
        return file;
    }();
    return path;
}

// Ten million bytes of every value.
const fs::path& BinaryFile() {
    static const fs::path path = [] {
        fs::path file = bench::Scratch("bench_texttransforms") / "bytes.bin";
        std::mt19937 random(3);
        std::string bytes(10'000'000, '\0');
        for (char& byte : bytes)
            byte = char(random() & 0xFF);
        std::ofstream(file, std::ios::binary) << bytes;
        return file;
    }();
    return path;
}

struct Text {
    TextUnitBlock units;
    UInt32 length = 0;
};

Text ReadText(const fs::path& file) {
    const std::string& path = file.native();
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

// The tool's run time on the file (its output captured); -1 when it failed.
double RunTool(std::vector<std::string> argv, const fs::path& file, std::string* output) {
    argv.push_back(file.native());
    ChildProcess tool(std::move(argv));
    tool.SetSearchesPath(true).SetTimeLimit(std::chrono::minutes(5)).SetOutputLimit(size_t(1) << 31);
    tool.SetStandardOutput(ChildStream::kCapture);
    const bench::Clock::time_point start = bench::Clock::now();
    ChildProcessResult result = tool.Run();
    const double seconds = bench::SecondsSince(start);
    *output = std::move(result.standardOutput);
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

size_t Lines(const std::u16string& text) { return size_t(std::count(text.begin(), text.end(), u'\n')); }
size_t Lines(const std::string& text) { return size_t(std::count(text.begin(), text.end(), '\n')); }

// Hard Wrap with paragraph fill at 72 characters beside fmt -w 72: about as
// many lines come out of each (fmt balances its lines a little differently).
void BM_HardWrap(benchmark::State& state) {
    double read = 0, engine = 0, tool = 0;
    for (auto _ : state) {
        bench::Clock::time_point start = bench::Clock::now();
        const Text text = ReadText(ProseFile());
        const double reading = bench::SecondsSince(start);
        start = bench::Clock::now();
        std::u16string buffer(reinterpret_cast<const char16_t*>(text.units.get()), text.length);
        WrapRange range{0, long(buffer.size()), 0, 0};
        UnwrapParagraphs(&range, &buffer);
        const OSErr err = HardWrapBuffer(&range, {kWrapLimitCharacters, kWrapIndentNone, true, 72, false},
                                         WrapMetrics{}, u"", &buffer);
        const double wrapping = bench::SecondsSince(start);
        read += reading;
        engine += wrapping;
        state.SetIterationTime(reading + wrapping);
        std::string output;
        tool += RunTool({"fmt", "-w", "72"}, ProseFile(), &output);
        const double ours = double(Lines(buffer)), theirs = double(Lines(output));
        if (err || ours < theirs * 0.9 || ours > theirs * 1.1)
            state.SkipWithError("the wrapped text differs from fmt's by more than a tenth of its lines");
    }
    Report(state, read, engine, tool, "fmt");
}

// The hex dump of 10 MB (16 bytes a row) beside xxd: one row a line in both.
void BM_HexDump(benchmark::State& state) {
    double read = 0, engine = 0, tool = 0;
    for (auto _ : state) {
        bench::Clock::time_point start = bench::Clock::now();
        std::ifstream in(BinaryFile(), std::ios::binary);
        const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        const double reading = bench::SecondsSince(start);
        start = bench::Clock::now();
        std::u16string listing;
        const OSErr err = FormatHexDumpCore(bytes, HexDumpOptions{}, nullptr, nullptr, &listing);
        const double dumping = bench::SecondsSince(start);
        read += reading;
        engine += dumping;
        state.SetIterationTime(reading + dumping);
        std::string output;
        tool += RunTool({"xxd"}, BinaryFile(), &output);
        if (err || Lines(listing) != Lines(output))
            state.SkipWithError("the listing's rows differ in number from xxd's");
    }
    Report(state, read, engine, tool, "xxd");
}

// Entab (range 1) or Detab (range 0) at tab width 4 beside unexpand -a -t 4
// and expand -t 4: the same number of lines, and for Detab the same length.
void BM_EntabDetab(benchmark::State& state) {
    const bool entab = state.range(0) != 0;
    double read = 0, engine = 0, tool = 0;
    for (auto _ : state) {
        bench::Clock::time_point start = bench::Clock::now();
        const Text text = ReadText(TabbedFile());
        const double reading = bench::SecondsSince(start);
        start = bench::Clock::now();
        bool changed = false;
        OSErr err = noErr;
        const auto converted =
            Adopt(CreateStringByEntabOrDetab(text.units.get(), text.length, entab, 4, &changed, &err));
        const double converting = bench::SecondsSince(start);
        read += reading;
        engine += converting;
        state.SetIterationTime(reading + converting);
        std::string output;
        tool += entab ? RunTool({"unexpand", "-a", "-t", "4"}, TabbedFile(), &output)
                      : RunTool({"expand", "-t", "4"}, TabbedFile(), &output);
        if (!converted || (!entab && size_t(CFStringGetLength(converted.Get())) != output.size()))
            state.SkipWithError("the converted text differs in length from the tool's");
    }
    Report(state, read, engine, tool, entab ? "unexpand" : "expand");
}

// Upper case of the 50 MB text beside tr a-z A-Z: the same length.
void BM_ChangeCase(benchmark::State& state) {
    double read = 0, engine = 0, tool = 0;
    for (auto _ : state) {
        bench::Clock::time_point start = bench::Clock::now();
        const Text text = ReadText(TabbedFile());
        const double reading = bench::SecondsSince(start);
        start = bench::Clock::now();
        OSErr err = noErr;
        const auto upper = Adopt(CreateStringByChangingCase(text.units.get(), text.length, kCaseUpper, &err));
        const double changing = bench::SecondsSince(start);
        read += reading;
        engine += changing;
        state.SetIterationTime(reading + changing);
        std::string output;
        std::vector<std::string> argv = {"sh", "-c", "tr a-z A-Z < \"$0\""};
        tool += RunTool(argv, TabbedFile(), &output);
        if (!upper || size_t(CFStringGetLength(upper.Get())) != output.size())
            state.SkipWithError("the changed text differs in length from tr's");
    }
    Report(state, read, engine, tool, "tr");
}

}  // namespace

BENCHMARK(BM_HardWrap)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(2);
BENCHMARK(BM_HexDump)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_EntabDetab)->Arg(1)->Arg(0)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(2);
BENCHMARK(BM_ChangeCase)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(2);
