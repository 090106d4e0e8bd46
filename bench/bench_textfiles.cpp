// Reading and writing 100 MB text files (UTF-8, UTF-16, Windows Latin 1, and
// gzip-compressed UTF-8) beside the same work done by iconv and gzip, run as
// child processes on the same bytes in the same run: both start from the file
// on disk (in the page cache), and the tools write to /dev/null. Each benchmark reports
// our time as its own and, as counters, the seconds per run of ours and of the
// tool and the ratio (ours / tool): below 1 means the editor is faster. The
// rate is of the text's UTF-16 bytes. Writes include the flush to disk of the
// atomic replacement, which the tools do not do.

#include "BenchSupport.h"

#include "CoreFoundation/CFURL.h"
#include "documents/LineBreakUtilities.h"
#include "documents/TextFileReader.h"
#include "documents/TextFileWriter.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;

namespace {

const fs::path& Scratch() { return bench::Scratch("bench_textfiles"); }

constexpr size_t kFileBytes = 100u * 1024 * 1024;

// Lines of Latin-1 text (every character also in Windows Latin 1), about
// `bytesPerUnit` file bytes per character.
std::u16string MakeText(size_t units) {
    const std::u16string line = u"Gr\u00FC\u00DFe aus K\u00F6ln, caf\u00E9 cr\u00E8me br\u00FBl\u00E9e: 12345 "
                                u"the quick brown fox jumps over the lazy dog\n";
    std::u16string text;
    text.reserve(units + line.size());
    while (text.size() < units)
        text += line;
    return text;
}

struct Sample {
    fs::path file;
    UInt32 format;
    UInt32 encoding;
    std::u16string text;
};

// The file in the format, sized near 100 MB.
const Sample& SampleFor(const std::string& name, UInt32 format, UInt32 encoding, double bytesPerUnit) {
    static std::vector<std::unique_ptr<Sample>> samples;
    for (const auto& s : samples)
        if (s->file.filename() == name)
            return *s;
    auto sample = std::make_unique<Sample>();
    sample->file = Scratch() / name;
    sample->format = format;
    sample->encoding = encoding;
    sample->text = MakeText(static_cast<size_t>(kFileBytes / bytesPerUnit));
    std::string bytes;
    EncodeTextFileContents(sample->text.data(), static_cast<long>(sample->text.size()), format, encoding, bytes,
                           nullptr);
    std::ofstream(sample->file, std::ios::binary).write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    samples.push_back(std::move(sample));
    return *samples.back();
}

// Runs the tool reading the input file and writing to /dev/null (no shell);
// its run time.
double RunTool(const std::vector<std::string>& argv, const fs::path& input) {
    bench::Clock::time_point start = bench::Clock::now();
    pid_t child = fork();
    if (child == 0) {
        int in = open(input.c_str(), O_RDONLY);
        int out = open("/dev/null", O_WRONLY);
        if (in < 0 || out < 0)
            _exit(127);
        dup2(in, 0);
        dup2(out, 1);
        std::vector<char*> args;
        for (const auto& a : argv)
            args.push_back(const_cast<char*>(a.c_str()));
        args.push_back(nullptr);
        execvp(args[0], args.data());
        _exit(127);
    }
    int status = 0;
    waitpid(child, &status, 0);
    double seconds = bench::SecondsSince(start);
    return WIFEXITED(status) && WEXITSTATUS(status) == 0 ? seconds : -1;
}

CFURLRef URLFor(const fs::path& path) {
    return CFURLCreateFromFileSystemRepresentation(nullptr, reinterpret_cast<const UInt8*>(path.c_str()),
                                                   static_cast<CFIndex>(path.native().size()), false);
}

void Report(benchmark::State& state, double ours, double tool, size_t bytes) {
    state.counters["ours_s"] = ours / static_cast<double>(state.iterations());
    state.counters["tool_s"] = tool / static_cast<double>(state.iterations());
    state.counters["ratio"] = tool > 0 ? ours / tool : -1;
    state.SetBytesProcessed(static_cast<int64_t>(bytes) * state.iterations());
}

// A guess that finds nothing: the reads decode what they detect, no more.
bool NoGuess(void*, CFURLRef, FileContentsReader*, SInt32*, OSStatus*) { return false; }

// Reading: the file into LF-only UTF-16 text, in the block a text storage
// takes over (the program's own read), beside `tool` turning the same bytes
// into UTF-16.
void ReadBenchmark(benchmark::State& state, const Sample& sample, UInt32 encodingIn,
                   const std::vector<std::string>& tool) {
    CFURLRef url = URLFor(sample.file);
    double ours = 0, toolTime = 0;
    for (auto _ : state) {
        TextFileReadInfo info;
        info.encodingIn = encodingIn;
        info.guessCallback = NoGuess;
        OSStatus err = noErr;
        size_t capacity = 0;
        bench::Clock::time_point start = bench::Clock::now();
        TextUnitBlock text = ReadTextFileBlockFromURLWithDefaults(url, &info, 0, &capacity, &err);
        double elapsed = bench::SecondsSince(start);
        if (!text || info.length != sample.text.size())
            state.SkipWithError("read failed");
        state.SetIterationTime(elapsed);
        ours += elapsed;
        toolTime += RunTool(tool, sample.file);
    }
    CFRelease(url);
    Report(state, ours, toolTime, sample.text.size() * sizeof(UniChar));
}

// A UTF-16LE copy of the sample's text, the tools' input for writing.
fs::path UTF16Copy(const Sample& sample) {
    fs::path utf16 = Scratch() / (sample.file.filename().string() + ".utf16le");
    if (!fs::exists(utf16)) {
        std::ofstream(utf16, std::ios::binary)
            .write(reinterpret_cast<const char*>(sample.text.data()),
                   static_cast<std::streamsize>(sample.text.size() * 2));
    }
    return utf16;
}

// Writing: the LF text in the sample's format, beside `tool` making the same
// bytes from `toolInput`.
void WriteBenchmark(benchmark::State& state, const Sample& sample, const std::vector<std::string>& tool,
                    const fs::path& toolInput) {
    fs::path out = Scratch() / "ours.out";
    CFURLRef url = URLFor(out);
    double ours = 0, toolTime = 0;
    for (auto _ : state) {
        bench::Clock::time_point start = bench::Clock::now();
        OSErr err = WriteTextToURL(sample.text.data(), static_cast<long>(sample.text.size()), sample.format, url,
                                   sample.encoding);
        double elapsed = bench::SecondsSince(start);
        if (err != noErr)
            state.SkipWithError("write failed");
        state.SetIterationTime(elapsed);
        ours += elapsed;
        toolTime += RunTool(tool, toolInput);
    }
    CFRelease(url);
    Report(state, ours, toolTime, sample.text.size() * sizeof(UniChar));
}

void BM_ReadUTF8(benchmark::State& state) {
    ReadBenchmark(state, SampleFor("utf8.txt", kTextFileKindUTF8, 0xFFFF, 1.06), kDetectTextEncoding,
                  {"iconv", "-f", "UTF-8", "-t", "UTF-16LE"});
}
void BM_WriteUTF8(benchmark::State& state) {
    const Sample& sample = SampleFor("utf8.txt", kTextFileKindUTF8, 0xFFFF, 1.06);
    WriteBenchmark(state, sample, {"iconv", "-f", "UTF-16LE", "-t", "UTF-8"}, UTF16Copy(sample));
}
void BM_ReadUTF16(benchmark::State& state) {
    ReadBenchmark(state, SampleFor("utf16.txt", kTextFileKindUTF16LEWithBOM, 0xFFFF, 2.0), kDetectTextEncoding,
                  {"iconv", "-f", "UTF-16", "-t", "UTF-16LE"});
}
void BM_WriteUTF16(benchmark::State& state) {
    const Sample& sample = SampleFor("utf16.txt", kTextFileKindUTF16LEWithBOM, 0xFFFF, 2.0);
    WriteBenchmark(state, sample, {"iconv", "-f", "UTF-16LE", "-t", "UTF-16"}, UTF16Copy(sample));
}
void BM_ReadWindowsLatin1(benchmark::State& state) {
    ReadBenchmark(state, SampleFor("cp1252.txt", kTextFileKindOtherEncoding, 0x0500, 1.0), 0x0500,
                  {"iconv", "-f", "CP1252", "-t", "UTF-16LE"});
}
void BM_WriteWindowsLatin1(benchmark::State& state) {
    const Sample& sample = SampleFor("cp1252.txt", kTextFileKindOtherEncoding, 0x0500, 1.0);
    WriteBenchmark(state, sample, {"iconv", "-f", "UTF-16LE", "-t", "CP1252"}, UTF16Copy(sample));
}
// The gzip file holds 100 MB of UTF-8 text; gzip -d only inflates it, we
// also decode it.
void BM_ReadGzip(benchmark::State& state) {
    ReadBenchmark(state, SampleFor("utf8.txt.gz", kTextFileKindUTF8 | (1 << 16), 0xFFFF, 1.06),
                  kDetectTextEncoding, {"gzip", "-d", "-c"});
}
void BM_WriteGzip(benchmark::State& state) {
    const Sample& sample = SampleFor("utf8.txt.gz", kTextFileKindUTF8 | (1 << 16), 0xFFFF, 1.06);
    fs::path plain = Scratch() / "plain.utf8";
    if (!fs::exists(plain)) {
        std::string bytes;
        EncodeTextFileContents(sample.text.data(), static_cast<long>(sample.text.size()), kTextFileKindUTF8, 0xFFFF,
                               bytes, nullptr);
        std::ofstream(plain, std::ios::binary).write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    }
    WriteBenchmark(state, sample, {"gzip", "-6", "-n", "-c"}, plain);
}

}  // namespace

BENCHMARK(BM_ReadUTF8)->Iterations(3)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_WriteUTF8)->Iterations(3)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReadUTF16)->Iterations(3)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_WriteUTF16)->Iterations(3)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReadWindowsLatin1)->Iterations(3)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_WriteWindowsLatin1)->Iterations(3)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReadGzip)->Iterations(3)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_WriteGzip)->Iterations(3)->UseManualTime()->Unit(benchmark::kMillisecond);
