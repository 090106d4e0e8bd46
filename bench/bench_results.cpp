// A results window with 100,000 matches: 1,000 files of 100 matching lines
// each, searched by `grep -rn` in the same run (the peer). Ours: the grep
// output parsed into result entries (parse_s), the entries put into a real
// results window on the offscreen platform and the window painted (fill_s);
// then one page scrolled and painted at a time. The counters give seconds per
// run and the ratio of ours (parse + fill) to grep's own run.
//
// Run: bench_results (offscreen; needs no display).

#include "BenchSupport.h"

#include "../tests/scripting/InertApplication.h"
#include "HIToolbox/HIViewExtras.h"
#include "Posix/ChildProcess.h"
#include "Runtime/PlatformRuntime.h"
#include "controls/BigListRec.h"
#include "find/CResultsList.h"
#include "find/CResultsWindow.h"
#include "find/CheckerOutput.h"
#include "find/XTResultsList.h"
#include "foundation/CPrefManager.h"
#include "scripting/TAEServerEvent.h"
#include "windows/MAEWindowManager.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

// Together 100,000 matches, the number that BM_FillResultsWindow requires at its end.
constexpr int kFiles = 1000, kMatchesPerFile = 100;
// grep's "file:line:text".
CFStringRef ResultsPattern() { return CFSTR("^(?P<file>[^:]+):(?P<line>\\d+):(?P<msg>.*)$"); }

const fs::path& Folder() {
    static const fs::path folder = [] {
        const fs::path root = bench::Scratch("bench_results") / "tree";
        fs::create_directories(root);
        for (int file = 0; file < kFiles; ++file) {
            std::ofstream out(root / ("file" + std::to_string(file) + ".c"));
            for (int line = 0; line < kMatchesPerFile; ++line)
                out << "    handle_event(queue, " << line << ");  /* dispatch the next event */\n"
                    << "    other_call(" << line << ");\n";
        }
        return root;
    }();
    return folder;
}

struct GrepRun {
    std::string output;
    double seconds = 0;
};

// grep runs inside the tree and searches ".", so its paths come out as "./file0.c" and have to be
// resolved against the folder's URL. The output is about 76 bytes a match, near 7.6 MB in all, far
// below the limit of 256 MB. The exit status is not looked at.
GrepRun RunGrep() {
    const auto start = bench::Clock::now();
    ChildProcessResult run = ChildProcess({"grep", "-rn", "handle_event", "."})
                                 .SetSearchesPath(true)
                                 .SetWorkingFolder(Folder().string())
                                 .SetOutputLimit(size_t(256) << 20)
                                 .Run();
    return {run.standardOutput, bench::SecondsSince(start)};
}

// The pixels are copied out of the window, and DoNotOptimize keeps the compiler from dropping the
// result as unused. The time of the copy counts in both benchmarks.
void Paint(CResultsWindow* window) {
    std::vector<UInt32> pixels;
    int width = 0, height = 0;
    PlatformCopyWindowPixels(window->GetWindowRef(), &pixels, &width, &height);
    benchmark::DoNotOptimize(pixels.data());
}

// What the results window needs around it. Each benchmark function holds its own static Program,
// so two are built when both run; the test of Shared() keeps the preferences from being made a
// second time.
struct Program {
    SmartPtr<InertApplication> application{new InertApplication};
    std::unique_ptr<MAEWindowManager> windows = std::make_unique<MAEWindowManager>();
    Program() {
        if (!CPrefManager::Shared())
            CPrefManager::MakeShared();
        AEValue::SetApplication(application.Get());
    }
};

// The window of the results, shown; null when it cannot be made.
CResultsWindow* ShowResults(XTResultsList& list) {
    if (list.ShowResultsWindow(kResultsGrouped | kResultsOneLineRows, CFSTR("Bench"), CFSTR("bench results")) != noErr)
        return nullptr;
    // The identifier must be the one passed to ShowResultsWindow above. BM_ScrollResultsPage also
    // looks for it, to use a window that is already there.
    return CResultsWindow::FindByIdentifier(CFSTR("bench results"));
}

void BM_FillResultsWindow(benchmark::State& state) {
    static Program program;
    double grep = 0, parse = 0, fill = 0;
    size_t entries = 0;
    // The last argument marks the path as a directory, so that "./file0.c" resolves inside the
    // folder and not beside it. Adopt takes over the reference that the Create function returns.
    auto base = Adopt(CFURLCreateFromFileSystemRepresentation(
        nullptr, reinterpret_cast<const UInt8*>(Folder().c_str()), CFIndex(Folder().native().size()), true));
    for (auto _ : state) {
        const GrepRun run = RunGrep();
        grep += run.seconds;
        auto start = bench::Clock::now();
        XTResultsList list;
        CFStringRef remainder = nullptr;
        const OSErr parsed = ParseCheckerOutput(run.output, base, ResultsPattern(), 0, list, &remainder);
        // The remainder is ours to release when one is handed back; it starts as null so that this
        // test holds when nothing was set.
        if (remainder)
            CFRelease(remainder);
        const double parsing = bench::SecondsSince(start);
        start = bench::Clock::now();
        CResultsWindow* window = parsed == noErr ? ShowResults(list) : nullptr;
        if (window)
            Paint(window);
        const double filling = bench::SecondsSince(start);
        if (!window) {
            state.SkipWithError("no results window");
            return;
        }
        // Replaced in each iteration and not summed, so the check after the loop compares the last
        // window's count with 100,000.
        entries = window->List()->NoteCount();
        parse += parsing;
        fill += filling;
        // The registration asks for manual time, so only parsing and filling are reported,
        // although grep runs in the same iteration.
        state.SetIterationTime(parsing + filling);
    }
    const double runs = double(state.iterations());
    state.counters["matches"] = double(entries);
    state.counters["grep_s"] = grep / runs;
    state.counters["parse_s"] = parse / runs;
    state.counters["fill_s"] = fill / runs;
    // The totals can be divided directly, since the number of runs cancels out: 1.5 s of ours over
    // 0.6 s of grep gives 2.5. -1 stands for no ratio.
    state.counters["ratio"] = grep > 0 ? (parse + fill) / grep : -1;
    if (entries != size_t(kFiles) * kMatchesPerFile)
        state.SkipWithError("match count differs from grep's");
}
BENCHMARK(BM_FillResultsWindow)->Iterations(3)->UseManualTime()->Unit(benchmark::kMillisecond);

// With no fixed iteration count, the library may call this function several times with growing
// counts. The window is looked up first, so one left by an earlier call or by the fill benchmark
// is used again; it is built here only when there is none, as when a filter selects this benchmark
// alone.
void BM_ScrollResultsPage(benchmark::State& state) {
    static Program program;
    CResultsWindow* window = CResultsWindow::FindByIdentifier(CFSTR("bench results"));
    const GrepRun run = RunGrep();
    if (!window) {
        auto base = Adopt(CFURLCreateFromFileSystemRepresentation(
            nullptr, reinterpret_cast<const UInt8*>(Folder().c_str()), CFIndex(Folder().native().size()), true));
        XTResultsList list;
        CFStringRef remainder = nullptr;
        ParseCheckerOutput(run.output, base, ResultsPattern(), 0, list, &remainder);
        if (remainder)
            CFRelease(remainder);
        window = ShowResults(list);
    }
    if (!window) {
        state.SkipWithError("no results window");
        return;
    }
    BigListRec* record = window->List()->GetRecord();
    const int rows = window->List()->CountRows();
    int first = 0, last = 0;
    BigListGetVisibleRange(record, &first, &last);
    // At least 1, so that the scroll still moves on when the visible range is empty.
    const int page = std::max(1, last - first);
    int top = 0;
    for (auto _ : state) {
        // Moves one page down, and back to the top once the next page would start past the last
        // row. With 100 rows and a page of 40, the tops are 40, 80, 0, 40 and so on.
        top = top + page < rows ? top + page : 0;
        BigListScrollToRow(record, top, kBigListScrollToTopAlways, kBigListScrollToTopAlways);
        Paint(window);
    }
    state.counters["rows"] = double(rows);
    state.counters["page_rows"] = double(page);
    state.counters["grep_s"] = run.seconds;
}
BENCHMARK(BM_ScrollResultsPage)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
    // The 0 keeps a value that the user has already set. This must come before the runtime is
    // constructed, because Qt reads the variable when its application object is created.
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    StPlatformRuntime runtime(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
