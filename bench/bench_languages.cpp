// Colouring and listing Python with the Python module, loaded from its
// bundle in the build tree's plug-ins folder as the editor loads it. Each
// benchmark starts from the file on disk: a 100 MB Python file is read (our
// read, timed apart), coloured from scratch, then re-coloured after one
// keystroke in its middle; a 2 M-line file's functions are listed. Python's
// own tokenize module (colouring) and ast module (function list) run on the
// same file in the same run as the peer; counters give seconds per run of
// ours and of the peer and the ratio (ours / peer, below 1: we are faster).
//
// Colouring in slices (BM_OpenAndColourInSlices, BM_KeystrokesInTheMiddle),
// for 100 MB of Python, C and HTML with scripts: what opening waits for (the
// first slice), the slices after it (their sum and the longest, which is
// what the main loop waits for at most), colouring everything at once as
// before, one keystroke in the middle and one that opens a comment there;
// cat reads the same bytes in the same run.

#include "BenchSupport.h"
#include "LanguageSamples.h"

#include "CoreFoundation/CFURL.h"
#include "documents/TextFileReader.h"
#include "Posix/ChildProcess.h"
#include "languages/CPlugInLanguageModule.h"
#include "languages/LanguageHooks.h"
#include "languages/SlicedColouring.h"
#include "languages/XQLanguageMap.h"
#include "languages/builtin/StdLanguageModuleEntry.h"
#include "textengine/CFoldList.h"
#include "textengine/CTextStorage.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;

namespace {

// The sample files are kept here under fixed names, so benchmarks that ask for the same name share
// one file: big.py serves four of them, and the time spent writing it falls on the first that
// needs it, outside every timed stretch.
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
// Must equal the number of newlines in kBlock, because PythonFile adds this for each copy instead
// of counting lines. A file of 2,000,000 lines is then 100,000 copies, each with one class and
// three functions. Adding a line to the block means changing this too.
constexpr int kLinesPerBlock = 20;

// A Python file of about `bytes` bytes or `lines` lines, made once.
fs::path PythonFile(const std::string& name, size_t bytes, size_t lines) {
    const fs::path file = Scratch() / name;
    // An existing file is taken by its name alone; neither its size nor its contents are compared
    // with the arguments. After a change to the block or to the wanted size, an old file has to be
    // removed, or a new name used, before the change shows in the results.
    if (fs::exists(file))
        return file;
    std::ofstream out(file, std::ios::binary);
    size_t written = 0, lineCount = 0;
    // sizeof counts the terminating null, and the two characters of %d give way to at most eleven
    // digits and sign, so 16 spare bytes are enough. That matters because snprintf returns the
    // full length even when it cuts the text short, and that length is what gets written.
    char buffer[sizeof kBlock + 16];
    // A limit of zero is switched off; if both are given, copies are added until both are met.
    // Copies are written whole, so the file runs past the limit by up to one block. The number i
    // makes the class names differ: Point0, Point1 and so on.
    for (int i = 0; (bytes && written < bytes) || (lines && lineCount < lines); ++i) {
        // The block itself is the format string, so a literal percent sign added to it has to be
        // doubled.
        const int length = std::snprintf(buffer, sizeof buffer, kBlock, i);
        out.write(buffer, length);
        written += size_t(length);
        lineCount += kLinesPerBlock;
    }
    return file;
}

// Python running a small program on the file; its run time, -1 on failure.
double RunPython(const char* program, const fs::path& file) {
    // The clock starts before the fork, so the peer's time includes starting the interpreter and
    // compiling the small program as well as reading the file.
    bench::Clock::time_point start = bench::Clock::now();
    pid_t child = fork();
    if (child == 0) {
        // execlp looks python3 up in PATH and returns only when it fails. The child then leaves by
        // _exit, not exit, so that it doesn't flush output buffers copied from the parent or run
        // the parent's exit handlers. Status 127 is the shell's usual sign for a command not
        // found.
        execlp("python3", "python3", "-c", program, file.c_str(), static_cast<char*>(nullptr));
        _exit(127);
    }
    int status = 0;
    waitpid(child, &status, 0);
    const double seconds = bench::SecondsSince(start);
    // A child killed by a signal hasn't exited in the sense of WIFEXITED, so that case gives -1
    // too, as does a Python error with its nonzero status. Report turns a -1 into a ratio of -1
    // instead of a misleading small number.
    return WIFEXITED(status) && WEXITSTATUS(status) == 0 ? seconds : -1;
}

// With -c, sys.argv[0] is "-c" itself and the file is argv[1]. The file is opened in binary
// because tokenize.tokenize wants a readline that gives bytes. The generator does its work only as
// it is consumed, hence the sum, which also keeps the tokens from piling up in memory.
const char kTokenize[] =
    "import sys, tokenize\n"
    "with open(sys.argv[1], 'rb') as f:\n"
    "    n = sum(1 for _ in tokenize.tokenize(f.readline))\n";
// ast.parse has to build the tree of the whole file before the walk can count anything, so the
// peer's time is mostly parsing. The count covers plain functions and classes, not async ones, and
// is not printed; the benchmark uses just the run time.
const char kListFunctions[] =
    "import sys, ast\n"
    "tree = ast.parse(open(sys.argv[1]).read())\n"
    "n = sum(isinstance(x, (ast.FunctionDef, ast.ClassDef)) for x in ast.walk(tree))\n";

// The lambda initialises a static, so the modules are installed and loaded once, on the first
// call, and later calls are mere lookups. The wait comes before the map is handed out so that no
// lookup runs ahead of the loading. The result can be null, and each benchmark tests it before
// doing anything else.
CPlugInLanguageModule* ModuleFor(OSType language) {
    static XQLanguageMap* map = [] {
        InstallLanguageHooks();
        InstallBuiltInLanguageModule();
        XQLanguageMap* shared = XQLanguageMap::sharedLanguageMap();
        shared->loadXQLMs(NSArray::array());
        shared->waitForLoad();
        return shared;
    }();
    return map->moduleForCode(language);
}

CPlugInLanguageModule* PythonModule() { return ModuleFor('Pyth'); }

// The file read as the editor reads it, into a text storage (in the
// language when one is given: it is set while the storage is empty, since
// setting it on a full storage also rebuilds the folds, whose list is slow
// to fill with a million entries).
SmartPtr<CTextStorage> ReadIntoStorage(const fs::path& file, double* readSeconds, OSType language = 0) {
    CFURLRef url = CFURLCreateFromFileSystemRepresentation(nullptr, reinterpret_cast<const UInt8*>(file.c_str()),
                                                           CFIndex(file.native().size()), false);
    TextFileReadInfo info;
    OSStatus err = noErr;
    // Started after the URL is made and stopped before the storage exists, so read_s covers
    // reading the file and converting it to UTF-16, but not making the storage, setting its
    // language or putting the text into it.
    const bench::Clock::time_point start = bench::Clock::now();
    size_t capacity = 0;
    TextUnitBlock units = ReadTextFileBlockFromURLWithDefaults(url, &info, 0, &capacity, &err);
    *readSeconds = bench::SecondsSince(start);
    CFRelease(url);
    SmartPtr<CTextStorage> storage = CTextStorage::Create(nullptr);
    // With the default of 0 the storage gets no language here. The benchmarks that time only
    // ScanFunctions use that, and call the module on the storage directly.
    if (language)
        storage->SetLanguage(language, true);
    // A read that yields no block ends here with an empty storage, which still has the language
    // set on it.
    if (!units)
        return storage;
    // release() hands the block to the string, which uses it in place and frees it through the
    // malloc allocator, so the block must have come from malloc and must not be freed here.
    // Avoiding a copy counts: 104,857,600 ASCII bytes on disk are about 210 MB as UTF-16.
    auto text =
        Adopt(CFStringCreateWithCharactersNoCopy(nullptr, units.release(), CFIndex(info.length), kCFAllocatorMalloc));
    // The keystroke benchmarks go from here straight to Finish without calling CalculateAllRuns
    // themselves, so they depend on what setting the text of a storage with a language starts.
    storage->SetText(text);
    return storage;
}

// Both arguments are seconds of a single run, not sums over iterations. The callers are registered
// with one iteration; with more, each call would overwrite the counters and the last run would
// stand. Ours at 2 s against a peer at 8 s gives 0.25; a peer that failed (-1) gives a ratio of
// -1.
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
        SmartPtr<CTextStorage> storage = ReadIntoStorage(file, &read, 'Pyth');
        const bench::Clock::time_point start = bench::Clock::now();
        // Colours the text from its beginning again, whatever setting the text has already done,
        // so the measurement doesn't depend on that. When it returns only the first slice need be
        // done; Finish completes the rest. Both times run from the same start, so the first slice
        // is included in the colouring time.
        module->CalculateAllRuns(storage.Get(), storage->GetRunArraySlot());
        const double first = bench::SecondsSince(start);
        CSlicedColouring::Shared().Finish(storage.Get());  // the slices the main loop would colour
        const double colour = bench::SecondsSince(start);
        state.SetIterationTime(colour);
        state.counters["read_s"] = read;
        state.counters["first_slice_ms"] = first * 1000;
        // The slot is read after Finish, when the run array is complete. It is a pointer to the
        // array's pointer and is followed anew at each use, so no array pointer is held across a
        // colouring.
        state.counters["runs"] = double((*storage->GetRunArraySlot())->count());
        Report(state, colour, RunPython(kTokenize, file));
    }
}
// With manual time the library reports what SetIterationTime was given, so reading the file and
// running the peer inside the loop don't count. One iteration is enough for work of this length
// and keeps the Python peer from being run repeatedly.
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
    // The colouring must be complete before the first key. Otherwise the edit would meet a
    // half-coloured text, and neither its time nor its run count would describe a keystroke in an
    // open, settled document.
    CSlicedColouring::Shared().Finish(storage.Get());
    const SInt32 middle = storage->GetTextLength() / 2;
    const UniChar typed[] = {'x'};
    double total = 0, first = -1;
    SInt32 recoloured = 0;
    for (auto _ : state) {
        const bench::Clock::time_point start = bench::Clock::now();
        // An empty range (start equal to end) inserts, and a null text of length 0 deletes. The
        // recolouring happens inside this call as far as the edit itself waits for it, which is
        // why timing the call alone gives the cost of the key.
        storage->ReplaceRange(middle, middle, typed, 1);
        const double elapsed = bench::SecondsSince(start);
        // Read before the letter is taken out again, since that is an edit of its own and is
        // recoloured in its turn.
        recoloured = module->GetLastRecalculatedRunCount();
        state.SetIterationTime(elapsed);
        total += elapsed;
        if (first < 0)
            first = elapsed;  // the text's gap moves to the middle once
        state.PauseTiming();
        // Takes the letter out again so that each round edits the same text at the same offset;
        // without this the word in the middle would grow by one x per round.
        storage->ReplaceRange(middle, middle + 1, nullptr, 0);
        state.ResumeTiming();
    }
    state.counters["read_s"] = read;
    state.counters["key_ms"] = 1000 * total / double(state.iterations());
    state.counters["first_key_ms"] = 1000 * first;
    // The first key is kept apart because it alone pays for moving the gap. If it took 30 ms and
    // the other 19 took 1 ms each, key_ms would be 2.45 while this gives 1. The division needs at
    // least two iterations, and 20 are registered.
    state.counters["later_keys_ms"] = 1000 * (total - first) / double(state.iterations() - 1);
    state.counters["runs_recoloured"] = double(recoloured);
}
BENCHMARK(BM_RecolourAfterAKeystroke)->Iterations(20)->UseManualTime()->Unit(benchmark::kMillisecond);

void BM_ListFunctionsOfTwoMillionLines(benchmark::State& state) {
    CPlugInLanguageModule* module = PythonModule();
    if (!module) {
        state.SkipWithError("the Python module did not load");
        return;
    }
    // The byte limit is off and the line limit decides, unlike big.py. The different name matters,
    // since an existing file is returned whatever limits are passed.
    const fs::path file = PythonFile("long.py", 0, 2'000'000);
    for (auto _ : state) {
        double read = 0;
        SmartPtr<CTextStorage> storage = ReadIntoStorage(file, &read);
        VArray<XQLMProcInfo> functions;
        XQLMTokenBuffer tokens;
        const bench::Clock::time_point start = bench::Clock::now();
        // The last argument is where folds would be collected; null means none are wanted, so this
        // time is for the function list without a fold list to fill. ListFunctions passes one, so
        // the two figures are not directly comparable.
        module->ScanFunctions(storage.Get(), 7, &functions, &tokens, nullptr);
        const double listed = bench::SecondsSince(start);
        state.SetIterationTime(listed);
        state.counters["read_s"] = read;
        state.counters["functions"] = double(functions.GetCount());
        // The token buffer has to be released by hand, once per scan, while the array of functions
        // cleans up after itself.
        XQLMTokenBufferDispose(&tokens);
        Report(state, listed, RunPython(kListFunctions, file));
    }
}
BENCHMARK(BM_ListFunctionsOfTwoMillionLines)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);

// A file of about 100 MB of the block, made once.
fs::path RepeatedFile(const std::string& name, const char* block) {
    const fs::path file = Scratch() / name;
    if (fs::exists(file))
        return file;
    std::ofstream out(file, std::ios::binary);
    const std::string piece(block);
    for (size_t written = 0; written < 100u * 1024 * 1024; written += piece.size())
        out << piece;
    return file;
}

struct Sample {
    OSType language;
    const char* comment;  // what opens a comment in the language
    fs::path file;
};

// Makes the file as well as naming it, so the first call for a language may write 100 MB; callers
// do this before any clock starts. The C code is padded with three spaces to make four characters,
// and any code other than the first two is treated as HTML.
Sample SampleOf(OSType language) {
    if (language == 'Pyth')
        return {language, "\"\"\"", PythonFile("big.py", 100u * 1024 * 1024, 0)};
    if (language == 'C   ')
        return {language, "/*", RepeatedFile("big.c", kCBlock)};
    return {language, "<!--", RepeatedFile("big.html", kHTMLBlock)};
}

double CatSeconds(const fs::path& file) {
    const bench::Clock::time_point start = bench::Clock::now();
    ChildProcess({"cat", file.string()}).SetSearchesPath(true).SetStandardOutput(ChildStream::kDiscard).Run();
    return bench::SecondsSince(start);
}

// Opening: the first slice (what the open waits for), then the slices the
// main loop colours, against colouring everything at once.
void BM_OpenAndColourInSlices(benchmark::State& state, OSType language) {
    CPlugInLanguageModule* module = ModuleFor(language);
    if (!module) {
        state.SkipWithError("the module did not load");
        return;
    }
    const Sample sample = SampleOf(language);
    for (auto _ : state) {
        double read = 0;
        SmartPtr<CTextStorage> storage = ReadIntoStorage(sample.file, &read, language);
        CSlicedColouring& sliced = CSlicedColouring::Shared();
        // SliceSizes hands out a reference to settings shared by the whole process, so the usual
        // sizes are copied here and put back right after the measurement. If they stayed enlarged,
        // the sliced half of this benchmark and every later one would colour in one go.
        const CSlicedColouring::Sizes usual = CSlicedColouring::SliceSizes();
        // INT32_MAX / 4 is 536,870,911, well above the roughly 105 million characters of the
        // samples, so a single slice takes in the whole text. Even the sum of all four sizes,
        // 2,147,483,644, still fits in a signed 32-bit number.
        CSlicedColouring::SliceSizes() = {INT32_MAX / 4, INT32_MAX / 4, INT32_MAX / 4, INT32_MAX / 4};
        bench::Clock::time_point start = bench::Clock::now();
        module->CalculateAllRuns(storage.Get(), storage->GetRunArraySlot());
        const double atOnce = bench::SecondsSince(start);
        // Kept as a plain number because the second colouring below refills the same slot; it is
        // the yardstick for the check at the end of the loop.
        const SInt32 runsAtOnce = (*storage->GetRunArraySlot())->count();
        CSlicedColouring::SliceSizes() = usual;

        start = bench::Clock::now();
        // The same storage is coloured a second time from scratch, now with the usual sizes, so
        // the text is identical in both measurements and is read from disk only once.
        module->CalculateAllRuns(storage.Get(), storage->GetRunArraySlot());
        const double first = bench::SecondsSince(start);
        double slices = 0, longest = 0;
        int count = 0;
        // The frontier is negative once nothing is left to colour. This loop stands in for the
        // main loop and times each slice separately: slices of 3, 5 and 4 ms give a sum of 12, a
        // count of 3 and a longest of 5, the longest wait a user could notice.
        while (sliced.FrontierOf(storage->GetRunArraySlot()) >= 0) {
            start = bench::Clock::now();
            sliced.ColourSlice(storage->GetRunArraySlot());
            const double one = bench::SecondsSince(start);
            slices += one;
            longest = std::max(longest, one);
            ++count;
        }
        // Only the first slice becomes the benchmark's own time, because that is what opening
        // waits for; everything else is found in the counters.
        state.SetIterationTime(first);
        state.counters["read_s"] = read;
        state.counters["cat_s"] = CatSeconds(sample.file);
        state.counters["at_once_s"] = atOnce;
        state.counters["first_slice_ms"] = first * 1000;
        state.counters["slices_s"] = slices;
        state.counters["slices"] = count;
        state.counters["longest_slice_ms"] = longest * 1000;
        state.counters["runs"] = double((*storage->GetRunArraySlot())->count());
        // Cutting the work into slices must not split a run at a seam or lose one. Comparing the
        // counts catches that cheaply, though it doesn't compare where the runs lie or what kinds
        // they are.
        if ((*storage->GetRunArraySlot())->count() != runsAtOnce)
            state.SkipWithError("the slices gave other runs than colouring at once");
    }
}
BENCHMARK_CAPTURE(BM_OpenAndColourInSlices, Python, OSType('Pyth'))->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_OpenAndColourInSlices, C, OSType('C   '))->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_OpenAndColourInSlices, HTML, OSType('HTML'))->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);

// A letter typed in the middle of the coloured file, then the opener of a
// comment (which recolours a bounded stretch at once and leaves the rest to
// slices), each undone again; times of the edit as the storage makes it.
void BM_KeystrokesInTheMiddle(benchmark::State& state, OSType language) {
    CPlugInLanguageModule* module = ModuleFor(language);
    if (!module) {
        state.SkipWithError("the module did not load");
        return;
    }
    const Sample sample = SampleOf(language);
    double read = 0;
    SmartPtr<CTextStorage> storage = ReadIntoStorage(sample.file, &read, language);
    CSlicedColouring::Shared().Finish(storage.Get());
    const SInt32 middle = storage->GetTextLength() / 2;
    const UniChar letter[] = {'x'};
    // Each char is widened to one UTF-16 unit on its own, which is right as long as the openers
    // are ASCII, as all three are.
    std::u16string opener;
    for (const char* c = sample.comment; *c; ++c)
        opener += char16_t(*c);
    double letters = 0, openers = 0, rest = 0;
    SInt32 letterRuns = 0, openerRuns = 0;
    for (auto _ : state) {
        bench::Clock::time_point start = bench::Clock::now();
        storage->ReplaceRange(middle, middle, letter, 1);
        const double one = bench::SecondsSince(start);
        letters += one;
        letterRuns = module->GetLastRecalculatedRunCount();
        // The letter alone is the reported time. The opener and the slices that follow it appear
        // just as counters.
        state.SetIterationTime(one);
        state.PauseTiming();
        storage->ReplaceRange(middle, middle + 1, nullptr, 0);
        start = bench::Clock::now();
        // The opener goes in as one edit, as a paste would, not one character at a time. The three
        // quotes of Python thus arrive together and the text never passes through a state with one
        // or two of them.
        storage->ReplaceRange(middle, middle, reinterpret_cast<const UniChar*>(opener.data()), SInt32(opener.size()));
        openers += bench::SecondsSince(start);
        openerRuns = module->GetLastRecalculatedRunCount();
        start = bench::Clock::now();
        // An opener can turn everything after it into comment, so the edit does a bounded part and
        // this does the remainder. The two are timed apart: opener_ms is what typing waits for,
        // opener_slices_ms is what the main loop would still have to do.
        CSlicedColouring::Shared().Finish(storage.Get());
        rest += bench::SecondsSince(start);
        storage->ReplaceRange(middle, middle + SInt32(opener.size()), nullptr, 0);
        // Removing the opener changes the colours of the rest of the text back, which again leaves
        // work for slices. It is finished here, untimed, so that the next round's letter starts
        // from completely coloured text.
        CSlicedColouring::Shared().Finish(storage.Get());
        state.ResumeTiming();
    }
    const double n = double(state.iterations());
    state.counters["read_s"] = read;
    state.counters["letter_ms"] = 1000 * letters / n;
    state.counters["letter_runs"] = letterRuns;
    state.counters["opener_ms"] = 1000 * openers / n;
    state.counters["opener_runs"] = openerRuns;
    state.counters["opener_slices_ms"] = 1000 * rest / n;
}
BENCHMARK_CAPTURE(BM_KeystrokesInTheMiddle, Python, OSType('Pyth'))->Iterations(10)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_KeystrokesInTheMiddle, C, OSType('C   '))->Iterations(10)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_KeystrokesInTheMiddle, HTML, OSType('HTML'))->Iterations(10)->UseManualTime()->Unit(benchmark::kMillisecond);

// JavaScript and JSON with the JavaScript module, from files on disk: 10 MB
// of each coloured (at once and in the slices the main loop would colour)
// and listed, universal-ctags listing the same file as the peer; a letter
// typed in the middle (and, for JSON, a bracket); and a 100 MB JSON file on
// one line, opened, coloured, listed, and typed in.
const char kJavaScriptBlock[] =
    "// #mark Section %d\n"
    "/* A small module of helpers. */\n"
    "var Helpers%d = {\n"
    "  trim: function (s) { return s.replace(/^\\s+|\\s+$/g, ''); },\n"
    "  'ratio': function (a, b) { return b ? a / b : 0x1F * 2.5e3; }\n"
    "};\n"
    "app.views.render%d = function (items) {\n"
    "  const t = `n ${items.length}`; // count\n"
    "  for (var i = 0; i < items.length; i++) {\n"
    "    draw(items[i], \"item\" + i);\n"
    "  }\n"
    "  return t;\n"
    "};\n"
    "function parse%d(text) {\n"
    "  return text.split(',').map(function (part) { return parseInt(part, 10); });\n"
    "}\n";
// Every record ends with a comma, so the suffix has to supply one more element before the closing
// bracket. JSONFile and OneLineJSONFile end with 0] for that reason: [ {...}, {...}, 0] is valid
// where a trailing comma would not be.
const char kJSONRecord[] =
    "{\"id\": %d, \"name\": \"record %d\", \"tags\": [1, -2.5e3, true, null], \"child\": {\"k\": \"v\", \"n\": []}},";

// A file of about `bytes` bytes of the block (each copy numbered), with a
// prefix and suffix, made once; a line break after each block unless oneLine.
fs::path NumberedFile(const std::string& name, const char* block, size_t bytes, const char* prefix, const char* suffix,
                      bool oneLine) {
    const fs::path file = Scratch() / name;
    if (fs::exists(file))
        return file;
    std::ofstream out(file, std::ios::binary);
    out << prefix;
    // Must hold a whole block with its numbers filled in. snprintf returns the length the text
    // would have had, and that many bytes are written from here, so a block near 2,048 characters
    // needs a larger buffer.
    char buffer[2048];
    for (int i = 0, written = 0; size_t(written) < bytes; ++i) {
        // Four numbers are passed because the JavaScript block has four places for them. The JSON
        // record uses two, and printf ignores surplus arguments. A block with a fifth place would
        // need another argument here.
        const int length = std::snprintf(buffer, sizeof buffer, block, i, i, i, i);
        out.write(buffer, length);
        written += length;
        // This compares addresses, not text, so it holds only for callers that pass the
        // kJSONRecord array itself. The JavaScript block ends in a newline already and needs none
        // added. The extra newline is counted so that the size stays near the one asked for.
        if (!oneLine && block == kJSONRecord) {
            out << '\n';
            ++written;
        }
    }
    out << suffix;
    return file;
}

fs::path JavaScriptFile() { return NumberedFile("ten.js", kJavaScriptBlock, 10u * 1024 * 1024, "", "", false); }
fs::path JSONFile() { return NumberedFile("ten.json", kJSONRecord, 10u * 1024 * 1024, "[\n", "0]\n", false); }
// No newline may get in anywhere, including the prefix and suffix, or the file would no longer be
// the single long line that BM_OneLineJSONOfAHundredMegabytes is about. JSONFile differs in just
// that, and in being a tenth of the size.
fs::path OneLineJSONFile() { return NumberedFile("line.json", kJSONRecord, 100u * 1024 * 1024, "[", "0]", true); }

double CtagsSeconds(const fs::path& file, const char* language) {
    const bench::Clock::time_point start = bench::Clock::now();
    const std::string languages = std::string("--languages=") + language;
    // The --languages option limits which parsers are enabled and leaves ctags to choose by file
    // name, so the .js and .json endings matter here. The two later overloads force the parser
    // instead.
    ChildProcess({"ctags", "-f", "/dev/null", languages, file.string()})
        .SetSearchesPath(true)
        .SetStandardOutput(ChildStream::kDiscard)
        .Run();
    return bench::SecondsSince(start);
}

struct Listing {
    double seconds = 0;
    SInt32 entries = 0;
};
Listing ListFunctions(CPlugInLanguageModule* module, CTextStorage* storage) {
    VArray<XQLMProcInfo> functions;
    XQLMTokenBuffer tokens;
    CFoldList folds;
    const bench::Clock::time_point start = bench::Clock::now();
    // Collects the folds along with the functions, so the time includes both. The fold list is
    // thrown away on return; it is there to make the scan do the work it does for an editor
    // window.
    module->ScanFunctions(storage, 7, &functions, &tokens, &folds);
    // The members of a braced list are evaluated from left to right, so the clock is read before
    // the entries are counted.
    Listing listing{bench::SecondsSince(start), functions.GetCount()};
    XQLMTokenBufferDispose(&tokens);
    return listing;
}

void BM_ColourAndListTenMegabytes(benchmark::State& state, OSType language) {
    CPlugInLanguageModule* module = ModuleFor(language);
    if (!module) {
        state.SkipWithError("the JavaScript module did not load");
        return;
    }
    const fs::path file = language == 'JSON' ? JSONFile() : JavaScriptFile();
    for (auto _ : state) {
        double read = 0;
        SmartPtr<CTextStorage> storage = ReadIntoStorage(file, &read, language);
        const bench::Clock::time_point start = bench::Clock::now();
        module->CalculateAllRuns(storage.Get(), storage->GetRunArraySlot());
        const double first = bench::SecondsSince(start);
        CSlicedColouring::Shared().Finish(storage.Get());
        const double colour = bench::SecondsSince(start);
        const Listing listing = ListFunctions(module, storage.Get());
        // Colouring and listing are added together, both here and in the ratio, while ctags only
        // lists. A ratio above 1 therefore doesn't mean that the listing itself is slower; list_s
        // against peer_s tells that.
        state.SetIterationTime(colour + listing.seconds);
        state.counters["read_s"] = read;
        state.counters["colour_s"] = colour;
        state.counters["first_slice_ms"] = first * 1000;
        state.counters["runs"] = double((*storage->GetRunArraySlot())->count());
        state.counters["list_s"] = listing.seconds;
        state.counters["entries"] = listing.entries;
        Report(state, colour + listing.seconds, CtagsSeconds(file, language == 'JSON' ? "JSON" : "JavaScript"));
    }
}
BENCHMARK_CAPTURE(BM_ColourAndListTenMegabytes, JavaScript, OSType('JScr'))->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_ColourAndListTenMegabytes, JSON, OSType('JSON'))->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);

// Keys typed in the middle: each the time of the edit as the storage makes
// it (what typing waits for), then the slices that colour the rest.
void TypeInTheMiddle(benchmark::State& state, CPlugInLanguageModule* module, CTextStorage* storage, SInt32 middle) {
    const UniChar letter[] = {'x'}, bracket[] = {'['};
    double letters = 0, brackets = 0, rest = 0, first = -1;
    SInt32 letterRuns = 0;
    for (auto _ : state) {
        bench::Clock::time_point start = bench::Clock::now();
        storage->ReplaceRange(middle, middle, letter, 1);
        const double one = bench::SecondsSince(start);
        letters += one;
        if (first < 0)
            first = one;  // the text's gap moves to the middle once
        letterRuns = module->GetLastRecalculatedRunCount();
        state.SetIterationTime(one);
        state.PauseTiming();
        start = bench::Clock::now();
        // Timed apart from the edit: rest_slices_ms is the work a letter leaves to the main loop.
        // The same call after each deletion is not timed and serves to give the next edit a
        // settled text.
        CSlicedColouring::Shared().Finish(storage);
        rest += bench::SecondsSince(start);
        storage->ReplaceRange(middle, middle + 1, nullptr, 0);
        CSlicedColouring::Shared().Finish(storage);
        start = bench::Clock::now();
        // The bracket goes in at the very place the letter had, after the letter is out and its
        // colouring finished, so the two edits can be compared. The gap is already there, so
        // bracket_ms never includes its first move.
        storage->ReplaceRange(middle, middle, bracket, 1);
        brackets += bench::SecondsSince(start);
        storage->ReplaceRange(middle, middle + 1, nullptr, 0);
        CSlicedColouring::Shared().Finish(storage);
        state.ResumeTiming();
    }
    const double n = double(state.iterations());
    state.counters["letter_ms"] = 1000 * letters / n;
    state.counters["first_letter_ms"] = 1000 * first;
    state.counters["later_letters_ms"] = 1000 * (letters - first) / (n - 1);
    state.counters["letter_runs"] = letterRuns;
    state.counters["bracket_ms"] = 1000 * brackets / n;
    state.counters["rest_slices_ms"] = 1000 * rest / n;
}

// The offset just inside the string that follows `offset`.
SInt32 InsideNextString(CTextStorage* storage, SInt32 offset) {
    OSStatus err = noErr;
    // The whole text is copied once and then searched one character at a time. That is costly for
    // 100 MB, but callers evaluate this as an argument, before TypeInTheMiddle starts any clock.
    auto text = Adopt(storage->CopyText(&err));
    const SInt32 length = storage->GetTextLength();
    for (SInt32 at = offset; at < length; ++at)
        if (CFStringGetCharacterAtIndex(text.Get(), at) == '"')
            return at + 1;
    // The search gives the offset after the first double quote at or beyond the start: in null,
    // "a" a search from 5 meets the quote at 6 and returns 7. A text with no further quote gives
    // back the offset it was asked about.
    return offset;
}

void BM_KeysTypedInTheMiddle(benchmark::State& state, OSType language) {
    CPlugInLanguageModule* module = ModuleFor(language);
    if (!module) {
        state.SkipWithError("the JavaScript module did not load");
        return;
    }
    double read = 0;
    SmartPtr<CTextStorage> storage = ReadIntoStorage(language == 'JSON' ? JSONFile() : JavaScriptFile(), &read, language);
    CSlicedColouring::Shared().Finish(storage.Get());
    TypeInTheMiddle(state, module, storage.Get(), InsideNextString(storage.Get(), storage->GetTextLength() / 2));
}
BENCHMARK_CAPTURE(BM_KeysTypedInTheMiddle, JavaScript, OSType('JScr'))->Iterations(10)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_KeysTypedInTheMiddle, JSON, OSType('JSON'))->Iterations(10)->UseManualTime()->Unit(benchmark::kMillisecond);

// 100 MB of JSON on one line: opened (the first slice, then the slices),
// listed, and typed in at its middle.
void BM_OneLineJSONOfAHundredMegabytes(benchmark::State& state) {
    CPlugInLanguageModule* module = ModuleFor('JSON');
    if (!module) {
        state.SkipWithError("the JavaScript module did not load");
        return;
    }
    const fs::path file = OneLineJSONFile();
    double read = 0;
    SmartPtr<CTextStorage> storage = ReadIntoStorage(file, &read, 'JSON');
    bench::Clock::time_point start = bench::Clock::now();
    // Opening is measured once, ahead of the iteration loop, which lives in TypeInTheMiddle. The
    // five iterations are thus five keystrokes in one open document, not five openings of a 100 MB
    // file, and the counters set before the loop describe that single opening.
    module->CalculateAllRuns(storage.Get(), storage->GetRunArraySlot());
    const double first = bench::SecondsSince(start);
    CSlicedColouring& sliced = CSlicedColouring::Shared();
    double slices = 0, longest = 0;
    int count = 0;
    // With no line breaks in the text, a slice can't rely on a nearby line end as a place to stop.
    // The longest slice is the figure to watch here, as it shows whether the main loop would be
    // held up.
    while (sliced.FrontierOf(storage->GetRunArraySlot()) >= 0) {
        start = bench::Clock::now();
        sliced.ColourSlice(storage->GetRunArraySlot());
        const double one = bench::SecondsSince(start);
        slices += one;
        longest = std::max(longest, one);
        ++count;
    }
    state.counters["slices"] = count;
    state.counters["longest_slice_ms"] = longest * 1000;
    const Listing listing = ListFunctions(module, storage.Get());
    state.counters["read_s"] = read;
    state.counters["cat_s"] = CatSeconds(file);
    state.counters["first_slice_ms"] = first * 1000;
    state.counters["slices_s"] = slices;
    state.counters["runs"] = double((*storage->GetRunArraySlot())->count());
    state.counters["list_s"] = listing.seconds;
    state.counters["entries"] = listing.entries;
    state.counters["ctags_s"] = CtagsSeconds(file, "JSON");
    TypeInTheMiddle(state, module, storage.Get(), InsideNextString(storage.Get(), storage->GetTextLength() / 2));
}
BENCHMARK(BM_OneLineJSONOfAHundredMegabytes)->Iterations(5)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace

// --- VHDL, Verilog and Setext -------------------------------------------------
//
// A 10 MB file of each (the sample designs and notes of the tests, repeated)
// is read from disk, coloured (VHDL, Verilog) and its function list made;
// universal ctags lists the same file in the same run (for Setext its
// reStructuredText parser, whose underlined section titles are Setext's
// headings). Then one letter is typed in the middle of the coloured file.

namespace {

struct HDLSample {
    OSType language;
    const char* fixture;     // in tests/fixtures/languages/hdl
    const char* fileName;
    const char* ctagsLanguage;
};

// The registrations pick these by index: 0 is VHDL, 1 Verilog, 2 Setext. A new sample belongs at
// the end, or the names in the reports will no longer match what is measured.
const HDLSample kHDLSamples[] = {
    {'VHDL', "uart.vhd", "big.vhd", "VHDL"},
    {'Vlog', "uart.v", "big.v", "Verilog"},
    {'Stxt', "notes.etx", "big.etx", "ReStructuredText"},
};

fs::path HDLFile(const HDLSample& sample) {
    const fs::path file = Scratch() / sample.fileName;
    if (fs::exists(file))
        return file;
    std::ifstream in(fs::path(QL_BENCH_FIXTURES_DIR) / "languages" / "hdl" / sample.fixture, std::ios::binary);
    // The extra parentheses around the first iterator are needed. Without them C++ would read the
    // line as the declaration of a function named piece.
    const std::string piece((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::ofstream out(file, std::ios::binary);
    // An empty piece would never raise the count and the loop would not end, so it is tested as
    // well; the file then stays empty. The added newline keeps the last line of one copy from
    // running into the first of the next, and is not counted in the size.
    for (size_t written = 0; !piece.empty() && written < 10u * 1024 * 1024; written += piece.size())
        out << piece << "\n";
    return file;
}

// Forces the one parser whatever the file is called, which lets the Setext notes go to the
// reStructuredText parser. A missing or failing ctags gives -1, and so a ratio of -1, not a time
// that looks good.
double CtagsSeconds(const HDLSample& sample, const fs::path& file) {
    const bench::Clock::time_point start = bench::Clock::now();
    const ChildProcessResult run =
        ChildProcess({"ctags", "-f", "/dev/null", std::string("--language-force=") + sample.ctagsLanguage, file.string()})
            .SetSearchesPath(true)
            .SetStandardOutput(ChildStream::kDiscard)
            .Run();
    const double seconds = bench::SecondsSince(start);
    return run.ExitedWithStatusZero() ? seconds : -1;
}

void BM_HDLColourAndList(benchmark::State& state, const HDLSample& sample) {
    CPlugInLanguageModule* module = ModuleFor(sample.language);
    if (!module) {
        state.SkipWithError("the module did not load");
        return;
    }
    const fs::path file = HDLFile(sample);
    for (auto _ : state) {
        double read = 0;
        SmartPtr<CTextStorage> storage = ReadIntoStorage(file, &read, sample.language);
        bench::Clock::time_point start = bench::Clock::now();
        module->CalculateAllRuns(storage.Get(), storage->GetRunArraySlot());
        CSlicedColouring::Shared().Finish(storage.Get());
        const double colour = bench::SecondsSince(start);
        VArray<XQLMProcInfo> functions;
        XQLMTokenBuffer tokens;
        start = bench::Clock::now();
        module->ScanFunctions(storage.Get(), 7, &functions, &tokens, nullptr);
        const double listed = bench::SecondsSince(start);
        XQLMTokenBufferDispose(&tokens);
        // The reported time is colouring plus listing, but the ratio passed to Report below takes
        // the listing alone, since that is the part ctags does too. This differs from
        // BM_ColourAndListTenMegabytes, whose ratio includes the colouring.
        state.SetIterationTime(colour + listed);
        state.counters["read_s"] = read;
        state.counters["colour_s"] = colour;
        state.counters["runs"] = double((*storage->GetRunArraySlot())->count());
        state.counters["functions"] = double(functions.GetCount());
        Report(state, listed, CtagsSeconds(sample, file));
    }
}
BENCHMARK_CAPTURE(BM_HDLColourAndList, VHDL, kHDLSamples[0])->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_HDLColourAndList, Verilog, kHDLSamples[1])->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_HDLColourAndList, Setext, kHDLSamples[2])->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);

void BM_HDLKeystroke(benchmark::State& state, const HDLSample& sample) {
    CPlugInLanguageModule* module = ModuleFor(sample.language);
    if (!module) {
        state.SkipWithError("the module did not load");
        return;
    }
    double read = 0;
    SmartPtr<CTextStorage> storage = ReadIntoStorage(HDLFile(sample), &read, sample.language);
    CSlicedColouring::Shared().Finish(storage.Get());
    const SInt32 middle = storage->GetTextLength() / 2;
    const UniChar typed[] = {'x'};
    double total = 0;
    SInt32 recoloured = 0;
    for (auto _ : state) {
        const bench::Clock::time_point start = bench::Clock::now();
        storage->ReplaceRange(middle, middle, typed, 1);
        const double elapsed = bench::SecondsSince(start);
        // Taken while the letter is still in the text, so the number belongs to the insertion.
        // Only the last round's count is reported; the rounds edit the same place in the same
        // text.
        recoloured = module->GetLastRecalculatedRunCount();
        state.SetIterationTime(elapsed);
        total += elapsed;
        state.PauseTiming();
        storage->ReplaceRange(middle, middle + 1, nullptr, 0);
        state.ResumeTiming();
    }
    state.counters["key_ms"] = 1000 * total / double(state.iterations());
    state.counters["runs_recoloured"] = double(recoloured);
}
BENCHMARK_CAPTURE(BM_HDLKeystroke, VHDL, kHDLSamples[0])->Iterations(20)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_HDLKeystroke, Verilog, kHDLSamples[1])->Iterations(20)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace

// Ruby with the Ruby module: a 10 MB file read from disk, coloured, its
// functions listed, one key typed in its middle; universal ctags lists the
// same file's tags in the same run as the peer.
namespace {

// This is a format string: %d takes the block's number, and the doubled percent sign comes out as
// one, so the file contains %w(a b).join. Block 7 begins with module Shapes7. The heredoc, the
// regular expression and the interpolated string are there to make the colouring more than a
// search for keywords.
const char kRubyBlock[] =
    "module Shapes%d\n"
    "  # A point in the plane.\n"
    "  class Point < Base\n"
    "    attr_reader :x, :y\n"
    "\n"
    "    def initialize(x = 0, y = 1.5e3)\n"
    "      @x, @y = x, y\n"
    "    end\n"
    "\n"
    "    def norm # the length of the vector\n"
    "      Math.sqrt(@x ** 2 + @y ** 2)\n"
    "    end\n"
    "\n"
    "    def label(prefix = 'p')\n"
    "      \"#{prefix}: #{@x}, #{@y}\" + %%w(a b).join + 0x10.to_s\n"
    "    end\n"
    "  end\n"
    "\n"
    "  def self.parse(text)\n"
    "    values = text.split(/,\\s*/).map { |part| Integer(part) }\n"
    "    raise ArgumentError, <<~EOS if values.empty?\n"
    "      nothing to read\n"
    "    EOS\n"
    "    values.sum / values.size\n"
    "  end\n"
    "end\n";

fs::path RubyFile() {
    const fs::path file = Scratch() / "big.rb";
    if (fs::exists(file))
        return file;
    std::ofstream out(file, std::ios::binary);
    char buffer[sizeof kRubyBlock + 16];
    for (int i = 0, written = 0; written < 10 * 1024 * 1024; ++i) {
        const int length = std::snprintf(buffer, sizeof buffer, kRubyBlock, i);
        out.write(buffer, length);
        written += length;
    }
    return file;
}

// ctags listing the file's tags (to /dev/null); its run time, -1 when it
// is not installed or fails.
double RunCtags(const fs::path& file) {
    const bench::Clock::time_point start = bench::Clock::now();
    pid_t child = fork();
    if (child == 0) {
        // Restricts ctags to its Ruby parser and sends the tags to /dev/null, so no tags file is
        // left behind. If ctags can't be started, the child ends with 127 and the caller gets -1.
        execlp("ctags", "ctags", "-f", "/dev/null", "--languages=Ruby", file.c_str(), static_cast<char*>(nullptr));
        _exit(127);
    }
    int status = 0;
    waitpid(child, &status, 0);
    const double seconds = bench::SecondsSince(start);
    return WIFEXITED(status) && WEXITSTATUS(status) == 0 ? seconds : -1;
}

void BM_ColourRubyFile(benchmark::State& state) {
    CPlugInLanguageModule* module = ModuleFor('Ruby');
    if (!module) {
        state.SkipWithError("the Ruby module did not load");
        return;
    }
    const fs::path file = RubyFile();
    for (auto _ : state) {
        double read = 0;
        SmartPtr<CTextStorage> storage = ReadIntoStorage(file, &read, 'Ruby');
        const bench::Clock::time_point start = bench::Clock::now();
        module->CalculateAllRuns(storage.Get(), storage->GetRunArraySlot());
        CSlicedColouring::Shared().Finish(storage.Get());
        const double colour = bench::SecondsSince(start);
        state.SetIterationTime(colour);
        state.counters["read_s"] = read;
        state.counters["runs"] = double((*storage->GetRunArraySlot())->count());
        // The peer lists tags while our figure is for colouring, so this ratio sets two different
        // jobs on the same file side by side. The like-for-like comparison is the one in
        // BM_ListRubyFunctions.
        Report(state, colour, RunCtags(file));
    }
}
BENCHMARK(BM_ColourRubyFile)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);

void BM_ListRubyFunctions(benchmark::State& state) {
    CPlugInLanguageModule* module = ModuleFor('Ruby');
    if (!module) {
        state.SkipWithError("the Ruby module did not load");
        return;
    }
    const fs::path file = RubyFile();
    for (auto _ : state) {
        double read = 0;
        // No language is given, so the storage is not set up for Ruby colouring and the scan is
        // measured on the bare text. The module is reached through its own pointer and doesn't
        // depend on the storage's language here.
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
        Report(state, listed, RunCtags(file));
    }
}
BENCHMARK(BM_ListRubyFunctions)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);

void BM_RubyKeystrokeInTheMiddle(benchmark::State& state) {
    CPlugInLanguageModule* module = ModuleFor('Ruby');
    if (!module) {
        state.SkipWithError("the Ruby module did not load");
        return;
    }
    double read = 0;
    SmartPtr<CTextStorage> storage = ReadIntoStorage(RubyFile(), &read, 'Ruby');
    // Setting the text leaves slices to be coloured; they are done here so that none of that work
    // is mixed into the first key's time.
    CSlicedColouring::Shared().Finish(storage.Get());
    const SInt32 middle = storage->GetTextLength() / 2;
    const UniChar typed[] = {'x'};
    double total = 0, first = -1;
    SInt32 recoloured = 0;
    for (auto _ : state) {
        const bench::Clock::time_point start = bench::Clock::now();
        storage->ReplaceRange(middle, middle, typed, 1);
        const double elapsed = bench::SecondsSince(start);
        recoloured = module->GetLastRecalculatedRunCount();
        state.SetIterationTime(elapsed);
        total += elapsed;
        if (first < 0)
            first = elapsed;  // the text's gap moves to the middle once
        state.PauseTiming();
        storage->ReplaceRange(middle, middle + 1, nullptr, 0);
        state.ResumeTiming();
    }
    state.counters["read_s"] = read;
    state.counters["key_ms"] = 1000 * total / double(state.iterations());
    state.counters["first_key_ms"] = 1000 * first;
    state.counters["later_keys_ms"] = 1000 * (total - first) / double(state.iterations() - 1);
    state.counters["runs_recoloured"] = double(recoloured);
}
BENCHMARK(BM_RubyKeystrokeInTheMiddle)->Iterations(20)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace

// Markdown and YAML with their modules: a 10 MB file of each, from the file
// on disk, coloured from scratch (all slices) and scanned for its function
// list and folds, beside universal-ctags tagging the same file (-1 when it
// fails or runs past five minutes); then one
// letter typed in the middle and taken out again (the recolouring of the
// keystroke, as the storage makes it).
namespace {

// Printed as a format with two numbers, so each copy has its own two headings, Section 3 and
// Installing 3 for instance. The link definition comes last, after the image that refers to it, so
// a reader of the block meets the reference first.
const char kMarkdownBlock[] =
    "Section %d\n==========\n\n"
    "Some *emphasis*, **strong** text, `inline code` and a [link](http://example.org \"Title\").\n\n"
    "## Installing %d\n\n"
    "1. Download the archive\n2. Unpack it with `tar xf`\n\n"
    "* a bullet item\n* another item with ![an image][logo]\n    * a nested item\n\n"
    "> A quoted paragraph\n> that runs over two lines.\n\n"
    "```\ncmake -S . -B build\n```\n\n    indented code line\n\n"
    "<div>\n<p>An HTML block</p>\n</div>\n\n---\n\n"
    "[logo]: http://example.org/logo.png \"The logo\"\n\n";

// The same number fills both places, which keeps the top-level keys distinct (service0, service1)
// as a YAML mapping requires. The literal block after the bar and the folded one after the > sign
// are runs of plain text whose end is given by indentation alone.
const char kYAMLBlock[] =
    "# Settings of service %d\n"
    "service%d:\n"
    "  name: \"quillet\"\n"
    "  options:\n"
    "    sanitize: false\n"
    "    jobs: 3            # never more\n"
    "    targets: [quillet, test_languages]\n"
    "  matrix: {os: linux, compiler: [gcc, clang]}\n"
    "  script: |\n"
    "    cmake -S . -B build\n"
    "    cmake --build build\n"
    "  notes: >-\n"
    "    Folded text over\n"
    "    two lines.\n"
    "  host: 'example.org'\n";

// A file of about `bytes` bytes of the block (its %d filled with the
// block's number), made once.
fs::path NumberedFile(const std::string& name, const char* block, size_t bytes) {
    const fs::path file = Scratch() / name;
    if (fs::exists(file))
        return file;
    std::ofstream out(file, std::ios::binary);
    // Sized from the block itself, so a longer block needs no change here. The 64 spare bytes
    // cover the terminating null and two numbers of up to eleven characters each; a block with
    // many more places for numbers would need more.
    std::vector<char> buffer(std::strlen(block) + 64);
    for (size_t written = 0, i = 0; written < bytes; ++i) {
        // The counter is a size_t, but %d reads an int, so the casts are required in a variadic
        // call, where no conversion is made.
        const int length = std::snprintf(buffer.data(), buffer.size(), block, int(i), int(i));
        out.write(buffer.data(), length);
        written += size_t(length);
    }
    return file;
}

// Takes the language first and the file second, the reverse of the earlier overload for JavaScript
// and JSON. A run stopped by the time limit counts as failed and gives -1, so a slow parser costs
// at most five minutes and no ratio is reported for it.
double CtagsSeconds(const char* language, const fs::path& file) {
    const bench::Clock::time_point start = bench::Clock::now();
    const std::string force = std::string("--language-force=") + language;
    const bool ran = ChildProcess({"ctags", "-f", "/dev/null", force, file.string()})
                         .SetSearchesPath(true)
                         .SetStandardOutput(ChildStream::kDiscard)
                         .SetStandardError(ChildStream::kDiscard)
                         .SetTimeLimit(std::chrono::minutes(5))  // ctags reads Markdown slowly
                         .Run()
                         .ExitedWithStatusZero();
    const double seconds = bench::SecondsSince(start);
    return ran ? seconds : -1;
}

void BM_ColourAndScanTenMegabytes(benchmark::State& state, OSType language) {
    CPlugInLanguageModule* module = ModuleFor(language);
    if (!module) {
        state.SkipWithError("the module did not load");
        return;
    }
    const bool markdown = language == 'MRKD';
    const fs::path file = markdown ? NumberedFile("big.md", kMarkdownBlock, 10u * 1024 * 1024)
                                   : NumberedFile("big.yml", kYAMLBlock, 10u * 1024 * 1024);
    for (auto _ : state) {
        double read = 0;
        SmartPtr<CTextStorage> storage = ReadIntoStorage(file, &read, language);
        bench::Clock::time_point start = bench::Clock::now();
        module->CalculateAllRuns(storage.Get(), storage->GetRunArraySlot());
        CSlicedColouring::Shared().Finish(storage.Get());
        const double colour = bench::SecondsSince(start);
        const SInt32 runs = (*storage->GetRunArraySlot())->count();
        const XQLMRunRec last = (*storage->GetRunArraySlot())->back();
        // The last run has to end exactly where the text does: in a text of 100 characters a last
        // run starting at 90 must be 10 long. This catches a colouring that stopped early, though
        // it doesn't look for gaps between earlier runs. back() needs at least one run.
        if (last.start + last.length != storage->GetTextLength())
            state.SkipWithError("the runs stop before the end of the text");
        VArray<XQLMProcInfo> functions;
        XQLMTokenBuffer tokens;
        CFoldList folds;
        start = bench::Clock::now();
        module->ScanFunctions(storage.Get(), 7, &functions, &tokens, &folds);
        const double scan = bench::SecondsSince(start);
        XQLMTokenBufferDispose(&tokens);
        state.SetIterationTime(colour + scan);
        state.counters["read_s"] = read;
        state.counters["colour_s"] = colour;
        state.counters["scan_s"] = scan;
        state.counters["runs"] = runs;
        state.counters["entries"] = double(functions.GetCount());
        state.counters["folds"] = double(folds.Count());
        Report(state, colour + scan, CtagsSeconds(markdown ? "Markdown" : "Yaml", file));

        const SInt32 middle = storage->GetTextLength() / 2;
        const UniChar letter[] = {'x'};
        double typing = 0, firstKey = -1;
        SInt32 recoloured = 0;
        constexpr int kKeys = 10;
        // An inner loop of its own, because the benchmark is registered with a single iteration.
        // It comes after SetIterationTime, so the keys show up only in their counters and don't
        // add to the reported time.
        for (int i = 0; i < kKeys; ++i) {
            start = bench::Clock::now();
            storage->ReplaceRange(middle, middle, letter, 1);
            const double one = bench::SecondsSince(start);
            typing += one;
            if (firstKey < 0)
                firstKey = one;  // the text's gap moves to the middle once
            // Keeps the largest count of the ten keys, not the last, so one key that recolours a
            // long stretch is not hidden by the others.
            recoloured = std::max(recoloured, module->GetLastRecalculatedRunCount());
            storage->ReplaceRange(middle, middle + 1, nullptr, 0);
            // Finished after every key and left out of the timing, so each insertion starts from
            // complete runs and key_ms shows only what the typist waits for.
            CSlicedColouring::Shared().Finish(storage.Get());
        }
        state.counters["key_ms"] = 1000 * typing / kKeys;
        state.counters["first_key_ms"] = 1000 * firstKey;
        state.counters["later_keys_ms"] = 1000 * (typing - firstKey) / (kKeys - 1);
        state.counters["key_runs"] = recoloured;
        // The same keys with the storage's fold points in place (what the
        // editor keeps once it has listed the functions).
        storage->RescanIfNeeded();
        // The sum starts again but the first key isn't singled out this time, as the gap is
        // already in the middle. key_with_folds_ms is therefore best compared with later_keys_ms;
        // the difference is what keeping the fold points up to date costs per key.
        typing = 0;
        for (int i = 0; i < kKeys; ++i) {
            start = bench::Clock::now();
            storage->ReplaceRange(middle, middle, letter, 1);
            typing += bench::SecondsSince(start);
            storage->ReplaceRange(middle, middle + 1, nullptr, 0);
            CSlicedColouring::Shared().Finish(storage.Get());
        }
        state.counters["key_with_folds_ms"] = 1000 * typing / kKeys;
        // Tells how many fold points the second set of keys had to carry along. A count of zero
        // would mean that key_with_folds_ms measured the same thing as the first set.
        state.counters["fold_points"] = storage->GetFoldPointCount();
    }
}
BENCHMARK_CAPTURE(BM_ColourAndScanTenMegabytes, Markdown, OSType('MRKD'))->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_ColourAndScanTenMegabytes, YAML, OSType('YAML'))->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace
