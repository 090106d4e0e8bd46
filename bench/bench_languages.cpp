// Colouring and listing Python with the Python module, loaded from its
// bundle in the build tree's plug-ins folder as the editor loads it. Each
// benchmark starts from the file on disk: a 100 MB Python file is read (our
// read, timed apart), coloured from scratch, then re-coloured after one
// keystroke in its middle; a 2 M-line file's functions are listed. Python's
// own tokenize module (colouring) and ast module (function list) run on the
// same file in the same run as the peer; counters give seconds per run of
// ours and of the peer and the ratio (ours / peer, below 1: we are faster).

#include "BenchSupport.h"

#include "CoreFoundation/CFURL.h"
#include "documents/TextFileReader.h"
#include "languages/CPlugInLanguageModule.h"
#include "languages/LanguageHooks.h"
#include "languages/XQLanguageMap.h"
#include "textengine/CTextStorage.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <fstream>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;

namespace {

const fs::path& Scratch() { return bench::Scratch("bench_languages"); }

// Twenty lines of everyday Python: classes, methods, decorators, strings,
// comments, numbers.
const char kBlock[] =
    "@dataclass\n"
    "class Point%d:\n"
    "    \"\"\"A point in the plane.\"\"\"\n"
    "    x: float = 0.0\n"
    "    y: float = 1.5e3\n"
    "\n"
    "    def norm(self):\n"
    "        # the length of the vector\n"
    "        return (self.x ** 2 + self.y ** 2) ** 0.5\n"
    "\n"
    "    def label(self, prefix='p'):\n"
    "        return f\"{prefix}: {self.x}, {self.y}\" + 'x' * 0x10\n"
    "\n"
    "\n"
    "def parse(text, base=10):\n"
    "    values = [int(part, base) for part in text.split(',')]\n"
    "    if not values:\n"
    "        raise ValueError(\"empty\")  # nothing to read\n"
    "    return sum(values) / len(values)\n"
    "\n";
constexpr int kLinesPerBlock = 20;

// A Python file of about `bytes` bytes or `lines` lines, made once.
fs::path PythonFile(const std::string& name, size_t bytes, size_t lines) {
    const fs::path file = Scratch() / name;
    if (fs::exists(file))
        return file;
    std::ofstream out(file, std::ios::binary);
    size_t written = 0, lineCount = 0;
    char buffer[sizeof kBlock + 16];
    for (int i = 0; (bytes && written < bytes) || (lines && lineCount < lines); ++i) {
        const int length = std::snprintf(buffer, sizeof buffer, kBlock, i);
        out.write(buffer, length);
        written += size_t(length);
        lineCount += kLinesPerBlock;
    }
    return file;
}

// Python running a small program on the file; its run time, -1 on failure.
double RunPython(const char* program, const fs::path& file) {
    bench::Clock::time_point start = bench::Clock::now();
    pid_t child = fork();
    if (child == 0) {
        execlp("python3", "python3", "-c", program, file.c_str(), static_cast<char*>(nullptr));
        _exit(127);
    }
    int status = 0;
    waitpid(child, &status, 0);
    const double seconds = bench::SecondsSince(start);
    return WIFEXITED(status) && WEXITSTATUS(status) == 0 ? seconds : -1;
}

const char kTokenize[] =
    "import sys, tokenize\n"
    "with open(sys.argv[1], 'rb') as f:\n"
    "    n = sum(1 for _ in tokenize.tokenize(f.readline))\n";
const char kListFunctions[] =
    "import sys, ast\n"
    "tree = ast.parse(open(sys.argv[1]).read())\n"
    "n = sum(isinstance(x, (ast.FunctionDef, ast.ClassDef)) for x in ast.walk(tree))\n";

CPlugInLanguageModule* PythonModule() {
    static CPlugInLanguageModule* module = [] {
        InstallLanguageHooks();
        XQLanguageMap* map = XQLanguageMap::sharedLanguageMap();
        map->loadXQLMs(NSArray::array());
        map->waitForLoad();
        return map->moduleForCode('Pyth');
    }();
    return module;
}

// The file read as the editor reads it, into a text storage (in the
// language when one is given: it is set while the storage is empty, since
// setting it on a full storage also rebuilds the folds, whose list is slow
// to fill with a million entries).
SmartPtr<CTextStorage> ReadIntoStorage(const fs::path& file, double* readSeconds, OSType language = 0) {
    CFURLRef url = CFURLCreateFromFileSystemRepresentation(nullptr, reinterpret_cast<const UInt8*>(file.c_str()),
                                                           CFIndex(file.native().size()), false);
    TextFileReadInfo info;
    OSStatus err = noErr;
    const bench::Clock::time_point start = bench::Clock::now();
    size_t capacity = 0;
    TextUnitBlock units = ReadTextFileBlockFromURLWithDefaults(url, &info, 0, &capacity, &err);
    *readSeconds = bench::SecondsSince(start);
    CFRelease(url);
    SmartPtr<CTextStorage> storage = CTextStorage::Create(nullptr);
    if (language)
        storage->SetLanguage(language, true);
    if (!units)
        return storage;
    auto text =
        Adopt(CFStringCreateWithCharactersNoCopy(nullptr, units.release(), CFIndex(info.length), kCFAllocatorMalloc));
    storage->SetText(text);
    return storage;
}

void Report(benchmark::State& state, double ours, double peer) {
    state.counters["ours_s"] = ours;
    state.counters["peer_s"] = peer;
    state.counters["ratio"] = peer > 0 ? ours / peer : -1;
}

void BM_ColourPythonFile(benchmark::State& state) {
    CPlugInLanguageModule* module = PythonModule();
    if (!module) {
        state.SkipWithError("the Python module did not load");
        return;
    }
    const fs::path file = PythonFile("big.py", 100u * 1024 * 1024, 0);
    for (auto _ : state) {
        double read = 0;
        SmartPtr<CTextStorage> storage = ReadIntoStorage(file, &read);
        const bench::Clock::time_point start = bench::Clock::now();
        module->CalculateAllRuns(storage.Get(), storage->GetRunArraySlot());
        const double colour = bench::SecondsSince(start);
        state.SetIterationTime(colour);
        state.counters["read_s"] = read;
        state.counters["runs"] = double(module->GetLastRecalculatedRunCount());
        Report(state, colour, RunPython(kTokenize, file));
    }
}
BENCHMARK(BM_ColourPythonFile)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);

void BM_RecolourAfterAKeystroke(benchmark::State& state) {
    CPlugInLanguageModule* module = PythonModule();
    if (!module) {
        state.SkipWithError("the Python module did not load");
        return;
    }
    const fs::path file = PythonFile("big.py", 100u * 1024 * 1024, 0);
    double read = 0;
    SmartPtr<CTextStorage> storage = ReadIntoStorage(file, &read, 'Pyth');
    const SInt32 middle = storage->GetTextLength() / 2;
    const UniChar typed[] = {'x'};
    double total = 0;
    SInt32 recoloured = 0;
    for (auto _ : state) {
        const bench::Clock::time_point start = bench::Clock::now();
        storage->ReplaceRange(middle, middle, typed, 1);
        const double elapsed = bench::SecondsSince(start);
        recoloured = module->GetLastRecalculatedRunCount();
        state.SetIterationTime(elapsed);
        total += elapsed;
        state.PauseTiming();
        storage->ReplaceRange(middle, middle + 1, nullptr, 0);
        state.ResumeTiming();
    }
    state.counters["read_s"] = read;
    state.counters["key_ms"] = 1000 * total / double(state.iterations());
    state.counters["runs_recoloured"] = double(recoloured);
}
BENCHMARK(BM_RecolourAfterAKeystroke)->Iterations(20)->UseManualTime()->Unit(benchmark::kMillisecond);

void BM_ListFunctionsOfTwoMillionLines(benchmark::State& state) {
    CPlugInLanguageModule* module = PythonModule();
    if (!module) {
        state.SkipWithError("the Python module did not load");
        return;
    }
    const fs::path file = PythonFile("long.py", 0, 2'000'000);
    for (auto _ : state) {
        double read = 0;
        SmartPtr<CTextStorage> storage = ReadIntoStorage(file, &read);
        VArray<XQLMProcInfo> functions;
        XQLMTokenBuffer tokens;
        const bench::Clock::time_point start = bench::Clock::now();
        module->ScanFunctions(storage.Get(), 7, &functions, &tokens, nullptr);
        const double listed = bench::SecondsSince(start);
        state.SetIterationTime(listed);
        state.counters["read_s"] = read;
        state.counters["functions"] = double(functions.GetCount());
        XQLMTokenBufferDispose(&tokens);
        Report(state, listed, RunPython(kListFunctions, file));
    }
}
BENCHMARK(BM_ListFunctionsOfTwoMillionLines)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace
