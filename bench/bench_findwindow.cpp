// The multi-file find window with 1,000 folders in its source list, on the
// offscreen platform: opening it (the list built from the stored checked
// sources, laid out and painted), scrolling the list a page at a time,
// checking and unchecking all of them at once, each step painted as one
// frame. The counters give the milliseconds per frame; summary_ms is the time
// from a change of the checked sources to the summary box drawn anew with
// its new text, within that same frame.
//
// Run: bench_findwindow (offscreen; needs no display).

#include "BenchSupport.h"

#include "../tests/scripting/InertApplication.h"
#include "HIToolbox/HIViewExtras.h"
#include "Runtime/PlatformRuntime.h"
#include "controls/BigListRec.h"
#include "documents/MAEDocManager.h"
#include "find/CFindMultipleWindow.h"
#include "find/CHierSourceList.h"
#include "find/SourceNodeData.h"
#include "foundation/CPrefManager.h"
#include "scripting/TAEServerEvent.h"
#include "windows/MAEWindowManager.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <memory>
#include <string>

namespace fs = std::filesystem;

namespace {

constexpr int kSources = 1000;

// The stored checked sources: one folder source per folder.
ObjectRef<CFArrayRef> StoredSources() {
    const fs::path root = bench::Scratch("bench_findwindow") / "sources";
    auto sources = Adopt(CFArrayCreateMutable(nullptr, 0, &kCFTypeArrayCallBacks));
    for (int i = 0; i < kSources; ++i) {
        const fs::path folder = root / ("folder" + std::to_string(i));
        fs::create_directories(folder);
        auto url = Adopt(CFURLCreateFromFileSystemRepresentation(
            nullptr, reinterpret_cast<const UInt8*>(folder.c_str()), CFIndex(folder.native().size()), true));
        auto text = Adopt(CFURLGetString(url) ? CFStringCreateCopy(nullptr, CFURLGetString(url)) : nullptr);
        const void* keys[] = {kSourceNodeTypeKey, kSourceNodeDataKey};
        const void* values[] = {SourceNodeTypeName(kSourceNodeFolder), text.Get()};
        auto source = Adopt(CFDictionaryCreate(nullptr, keys, values, 2, &kCFTypeDictionaryKeyCallBacks,
                                               &kCFTypeDictionaryValueCallBacks));
        CFArrayAppendValue(sources, source.Get());
    }
    return ObjectRef<CFArrayRef>(sources.Get());
}

struct Program {
    SmartPtr<InertApplication> application{new InertApplication};
    std::unique_ptr<MAEWindowManager> windows = std::make_unique<MAEWindowManager>();
    std::unique_ptr<MAEDocManager> documents = std::make_unique<MAEDocManager>();
    ObjectRef<CFArrayRef> sources = StoredSources();
    Program() {
        if (!CPrefManager::Shared())
            CPrefManager::MakeShared();
        AEValue::SetApplication(application.Get());
    }
    void Store() { CPrefManager::Shared()->SetArray(CFSTR("FindDialog_SelectedSourceNodes"), sources); }
};

std::unique_ptr<Program> gProgram;  // gone before the platform runtime

Program& TheProgram() {
    if (!gProgram)
        gProgram = std::make_unique<Program>();
    return *gProgram;
}

void Paint(CWindow* window) {
    std::vector<UInt32> pixels;
    int width = 0, height = 0;
    PlatformCopyWindowPixels(window->GetWindowRef(), &pixels, &width, &height);
    benchmark::DoNotOptimize(pixels.data());
}

CFindMultipleWindow* OpenWindow() {
    CFindMultipleWindow* window = CFindMultipleWindow::ShowWithSources(nullptr);
    if (window && window->Open(nullptr))
        Paint(window);
    return window;
}

void CloseWindow(CFindMultipleWindow* window) {
    window->Close(kAESaveOptionDontSave, nullptr);
    TObjectRelease(window);
}

void BM_OpenWithAThousandSources(benchmark::State& state) {
    Program& program = TheProgram();
    int rows = 0;
    for (auto _ : state) {
        program.Store();
        CFindMultipleWindow* window = OpenWindow();
        if (!window || !window->GetFindView()->SourceList()) {
            state.SkipWithError("no window");
            return;
        }
        rows = window->GetFindView()->SourceList()->CountRows();
        state.PauseTiming();
        CloseWindow(window);
        state.ResumeTiming();
    }
    state.counters["rows"] = rows;
}
BENCHMARK(BM_OpenWithAThousandSources)->Iterations(3)->Unit(benchmark::kMillisecond);

// One page of the list scrolled and the window painted: one frame.
void BM_ScrollFrame(benchmark::State& state) {
    Program& program = TheProgram();
    program.Store();
    CFindMultipleWindow* window = OpenWindow();
    CHierSourceList* list = window ? window->GetFindView()->SourceList() : nullptr;
    if (!list) {
        state.SkipWithError("no window");
        return;
    }
    BigListRec* record = list->GetRecord();
    const int rows = list->CountRows();
    int first = 0, last = 0;
    BigListGetVisibleRange(record, &first, &last);
    const int page = std::max(1, last - first);
    int top = 0;
    for (auto _ : state) {
        top = top + page < rows ? top + page : 0;
        BigListScrollToRow(record, top, kBigListScrollToTopAlways, kBigListScrollToTopAlways);
        Paint(window);
    }
    state.counters["rows"] = rows;
    state.counters["page_rows"] = page;
    CloseWindow(window);
}
BENCHMARK(BM_ScrollFrame)->Unit(benchmark::kMillisecond);

// All 1,000 checked or unchecked at once (the user items group's box), the
// summary made anew and the window painted: one frame.
void BM_CheckAllFrame(benchmark::State& state) {
    Program& program = TheProgram();
    program.Store();
    CFindMultipleWindow* window = OpenWindow();
    CFindMultipleView* view = window ? window->GetFindView() : nullptr;
    CHierSourceList* list = view ? view->SourceList() : nullptr;
    if (!list || !list->UserItems()) {
        state.SkipWithError("no window");
        return;
    }
    double summary = 0;
    bool summaryFollows = true;
    for (auto _ : state) {
        const auto start = bench::Clock::now();
        list->Toggle(list->UserItems());  // as the group's check box does
        view->InvalidateSummary();
        auto text = Adopt(view->CopySummaryText());
        Paint(window);
        summary += bench::SecondsSince(start);
        const bool checked = list->UserItems()->GetCheckedState() == kCheckboxChecked;
        const bool says1000 = text && CFStringFind(text, CFSTR("1000"), 0).location != kCFNotFound;
        summaryFollows = summaryFollows && checked == says1000;
    }
    state.counters["summary_ms"] = 1000 * summary / double(state.iterations());
    if (!summaryFollows)
        state.SkipWithError("the summary did not follow the change in the same frame");
    CloseWindow(window);
}
BENCHMARK(BM_CheckAllFrame)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    StPlatformRuntime runtime(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    gProgram.reset();
    return 0;
}
