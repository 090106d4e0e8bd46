// Quick find's first highlight in a 100 MB file, beside `grep -c -i -F` run
// on the same bytes in the same run. Ours starts from the file on disk: the
// file is read into a text storage shown in a text view of a real window on
// the offscreen platform with a quick-find bar; the pattern is typed into the
// bar's field key by key, and the time runs until the matches are
// highlighted in the view and the first one is selected (the search on the
// bar's background queue, its completion on the main thread).
//
// Counters: open_s (read and window), find_s (keys to first highlight),
// ours_s (both), grep_s, ratio (ours / grep; below 1 means faster), and
// matches (equal to grep's line count: the pattern occurs at most once a
// line). typing_ms is the longest main-loop turn seen while the search ran:
// the keys are never blocked by it.

#include "BenchSupport.h"

#include "CoreServices/Files.h"
#include "Dispatch/Dispatch.h"
#include "HIToolbox/CarbonEventLoop.h"
#include "HIToolbox/HIViewExtras.h"
#include "HIToolbox/MacWindows.h"
#include "Posix/ChildProcess.h"
#include "Runtime/PlatformRuntime.h"
#include "documents/TextFileReader.h"
#include "editingwindow/MQuickFindViewHost.h"
#include "editingwindow/QuickFindView.h"
#include "foundation/CPrefManager.h"
#include "textengine/CTextStorage.h"
#include "textview/CTextView.h"
#include "windows/CViewManager.h"
#include "windows/CWindow.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdlib>
#include <string>

namespace fs = std::filesystem;

namespace {

constexpr size_t kFileBytes = size_t(100) << 20;
constexpr const char* kPattern = "quick brown";

const fs::path& SampleFile() { return bench::SourceLikeSampleFile("bench_quickfind", kFileBytes); }

class BarWindow : public CWindow, public MQuickFindViewHost {
public:
    explicit BarWindow(CTextStorage* storage) {
        const QDRect content = {60, 60, 660, 860};
        if (Create(kDocumentWindowClass, kWindowStandardDocumentAttributes, content) != noErr)
            std::abort();
        view = new CTextView(this, storage, nullptr, true, true);
        view->SetFrame(GetContentBounds());
        view->InitPEView();
        GetViewManager()->AddView(view, nullptr, nullptr, true);
        bar = new QuickFindView(this, this);
        GetViewManager()->AddView(bar, nullptr, nullptr, false);
        AttachQuickFindView(bar);
        Show();
        SelectWindow(GetWindowRef());
        GetViewManager()->EnsureFocus();
    }
    CTextView* GetSearchTextView() override { return view; }
    Rect GetDocumentAreaBounds() override { return GetContentBounds(); }
    void LayoutViews() override {
        if (view) {
            Rect area = GetDocumentAreaBounds();
            area.top += GetQuickFindHeight();
            view->SetFrame(area);
        }
        CWindow::LayoutViews();
    }

    CTextView* view = nullptr;
    QuickFindView* bar = nullptr;
};

double RunGrep(long* count) {
    ChildProcess grep({"grep", "-c", "-i", "-F", "--", kPattern, SampleFile().native()});
    grep.SetSearchesPath(true).SetTimeLimit(std::chrono::minutes(5)).SetStandardOutput(ChildStream::kCapture);
    const bench::Clock::time_point start = bench::Clock::now();
    ChildProcessResult result = grep.Run();
    const double seconds = bench::SecondsSince(start);
    *count = std::atol(result.standardOutput.c_str());
    return result.ExitedWithStatusZero() ? seconds : -1;
}

void BM_QuickFindFirstHighlight100MB(benchmark::State& state) {
    static const bool started = [] {
        InstallTextStorageFileReader();
        CPrefManager::MakeShared();
        CPrefManager::Shared()->SetShort(CFSTR("EditorDefaultTabWidth"), 4);
        return true;
    }();
    (void)started;
    double open = 0, find = 0, grepSeconds = 0, longestTurn = 0;
    long matches = 0, grepCount = 0;
    for (auto _ : state) {
        bench::Clock::time_point start = bench::Clock::now();
        FSRef file;
        if (FSPathMakeRef(reinterpret_cast<const UInt8*>(SampleFile().c_str()), &file, nullptr) != noErr)
            std::abort();
        SmartPtr<CTextStorage> storage = CTextStorage::Create(nullptr);
        if (storage->LoadFromFSRef(&file) != noErr)
            std::abort();
        BarWindow window(storage.Get());
        window.ShowQuickFind(true);
        RunCurrentEventLoop(0);
        open += bench::SecondsSince(start);

        start = bench::Clock::now();
        for (const char* c = kPattern; *c; ++c) {
            PlatformDeliverKey(window.GetWindowRef(), UniChar(*c), 0, true);
            RunCurrentEventLoop(0);
        }
        CustomHiliteRange& highlight = window.view->GetActivePEView()->group->liveMatches;
        while (highlight.GetCount() == 0 || window.bar->IsSearching()) {
            const bench::Clock::time_point turn = bench::Clock::now();
            RunCurrentEventLoop(0.001);
            longestTurn = std::max(longestTurn, bench::SecondsSince(turn) * 1000);
            if (bench::SecondsSince(start) > 120)
                break;
        }
        RunCurrentEventLoop(0);
        HIWindowFlush(window.GetWindowRef());
        find += bench::SecondsSince(start);
        matches = highlight.GetCount();
        grepSeconds += RunGrep(&grepCount);
        if (matches != grepCount)
            state.SkipWithError("counts differ from grep's");
    }
    const double runs = static_cast<double>(state.iterations());
    state.counters["open_s"] = open / runs;
    state.counters["find_s"] = find / runs;
    state.counters["ours_s"] = (open + find) / runs;
    state.counters["grep_s"] = grepSeconds / runs;
    state.counters["ratio"] = grepSeconds > 0 ? (open + find) / grepSeconds : -1;
    state.counters["matches"] = static_cast<double>(matches);
    state.counters["typing_ms"] = longestTurn;
}

BENCHMARK(BM_QuickFindFirstHighlight100MB)->Iterations(3)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    StPlatformRuntime runtime(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
