// The preview after a key: a 1 MB page is shown in the preview's web view;
// then, a character at a time, the changed text is loaded again as the
// preview does after each key, and the time until the page has been laid
// out again (the engine's load finished, the reader's place restored) is
// measured. Counter update_ms: per key. Run on the offscreen platform
// (QT_QPA_PLATFORM=offscreen; QTWEBENGINE_CHROMIUM_FLAGS=--disable-gpu is set
// when nothing else is). QL_PREVIEW_BENCH_KB sets another page size.

#include "BenchSupport.h"

#include "HIToolbox/CarbonEventLoop.h"
#include "HIToolbox/MacWindows.h"
#include "Runtime/PlatformRuntime.h"
#include "foundation/CPrefManager.h"
#include "foundation/ObjectRef.h"
#include "markuptools/CWebKitView.h"
#include "windows/CWindow.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

std::u16string Page(size_t bytes) {
    std::u16string page = u"<!DOCTYPE html><html><head><title>Big</title></head><body>\n";
    for (int i = 0; page.size() < bytes; ++i)
        page += u"<p id=p" + std::u16string(1, char16_t('a' + i % 26)) +
                u">A paragraph of the page with <b>some</b> <i>markup</i> and a <a href=#x>link</a>.</p>\n";
    page += u"</body></html>\n";
    return page;
}

bool Wait(CWebKitView& view, UInt32 loads) {
    const bench::Clock::time_point start = bench::Clock::now();
    while (view.FinishedLoads() < loads) {
        StPlatformRuntime::runOnce(5);
        if (bench::SecondsSince(start) > 60)
            return false;
    }
    return true;
}

void BM_PreviewUpdateAfterKey1MB(benchmark::State& state) {
    static bool preferences = (CPrefManager::MakeShared(), true);
    (void)preferences;
    CWindow window;
    const QDRect content = {60, 60, 760, 900};
    if (window.Create(kDocumentWindowClass, kWindowStandardDocumentAttributes, content) != noErr)
        return state.SkipWithError("no window");
    window.Show();
    CWebKitView view(window.GetContentHIView());
    if (!view.ok())
        return state.SkipWithError("no web view");
    std::u16string page = Page(std::getenv("QL_PREVIEW_BENCH_KB") ? size_t(std::atoi(std::getenv("QL_PREVIEW_BENCH_KB"))) * 1024 : 1024 * 1024);
    auto load = [&] {
        auto text = Adopt(CFStringCreateWithCharacters(nullptr, reinterpret_cast<const UniChar*>(page.data()),
                                                       CFIndex(page.size())));
        return view.LoadDocumentText(text.Get(), nullptr, false) == noErr;
    };
    if (!load() || !Wait(view, 1))
        return state.SkipWithError("the first load did not finish");
    double seconds = 0;
    const size_t middle = page.size() / 2;
    for (auto _ : state) {
        page.insert(middle, 1, u'x');  // a key typed
        const bench::Clock::time_point start = bench::Clock::now();
        const UInt32 before = view.FinishedLoads();
        if (!load() || !Wait(view, before + 1))
            return state.SkipWithError("a reload did not finish");
        seconds += bench::SecondsSince(start);
    }
    state.counters["update_ms"] = 1000 * seconds / double(state.iterations());
    state.counters["page_kb"] = double(page.size()) / 1024;
}

}  // namespace

BENCHMARK(BM_PreviewUpdateAfterKey1MB)->Unit(benchmark::kMillisecond)->Iterations(10);

int main(int argc, char** argv) {
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    if (!std::getenv("QTWEBENGINE_CHROMIUM_FLAGS"))
        setenv("QTWEBENGINE_CHROMIUM_FLAGS", "--disable-gpu", 1);
    StPlatformRuntime runtime(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
