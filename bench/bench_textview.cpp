// The text view in a real window on the offscreen platform, its text loaded
// from a file on disk as a document loads it: a key typed and the window's
// pixels painted again (key event in, storage edit, layout, repaint), 1,000
// keys in the middle of a 100 MB text of 2 million lines, of a 100 MB single
// line, and of a 1 MB text for reference; and Page Down 1,000 times through
// the 100 MB text, beside the first paint of a screen laid out cold.
//
// Counters are milliseconds: median_ms and worst_ms per key or page, and
// cold_ms for the first screen painted after a jump to a place never shown.
// A key is timed up to its line in the window's image (the window repaints
// only what the key invalidated); a page up to the whole content.
// caret_line_dark_px counts the text pixels read back on the caret's line.

#include "BenchSupport.h"
#include "TextViewBenchWindow.h"

#include "CoreServices/Files.h"
#include "HIToolbox/CarbonEventLoop.h"
#include "HIToolbox/HIViewExtras.h"
#include "HIToolbox/MacWindows.h"
#include "Runtime/PlatformRuntime.h"
#include "documents/TextFileReader.h"
#include "foundation/CPrefManager.h"
#include "textengine/CTextStorage.h"
#include "textview/CTextView.h"
#include "windows/CViewManager.h"
#include "windows/CWindow.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <random>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

constexpr size_t kLargeBytes = size_t(100) << 20;
constexpr int kKeys = 1000;
constexpr UniChar kPageDown = 12;

const fs::path& Scratch() { return bench::Scratch("bench_textview"); }

// ASCII words in lines of 10 to 90 characters, or in one line.
const fs::path& SampleFile(size_t bytes, bool oneLine) {
    static std::map<std::pair<size_t, bool>, fs::path> files;
    fs::path& file = files[{bytes, oneLine}];
    if (!file.empty())
        return file;
    std::string text;
    text.reserve(bytes);
    std::mt19937 random(7);
    size_t lineLength = 0;
    while (text.size() < bytes) {
        const size_t word = std::uniform_int_distribution<size_t>(2, 9)(random);
        for (size_t i = 0; i < word; ++i)
            text += char('a' + random() % 26);
        lineLength += word + 1;
        if (!oneLine && lineLength > std::uniform_int_distribution<size_t>(10, 90)(random)) {
            text += '\n';
            lineLength = 0;
        } else {
            text += ' ';
        }
    }
    text.resize(bytes);
    file = Scratch() / ("sample-" + std::to_string(bytes) + (oneLine ? "-line" : "-lines") + ".txt");
    std::ofstream(file, std::ios::binary).write(text.data(), std::streamsize(text.size()));
    return file;
}

// A window with a text view over the file's text, shown and focused.
class ViewWindow : public bench::TextViewBenchWindow {
public:
    using TextViewBenchWindow::TextViewBenchWindow;

    // Puts the caret in the middle of the text and shows it.
    void CaretToMiddle() {
        const SInt32 middle = fStorage->GetTextLength() / 2;
        fView->SetSelection(middle, middle, -1, true, true);
    }
    // The milliseconds of one key (or a call) up to its pixels in the
    // window's image: the window paints what the key invalidated, then the
    // band that must show the change (the caret's line, or the whole
    // content) is read back from the image as the window server holds it.
    double TimeUntilPainted(const std::function<void()>& act, bool wholeWindow = false) {
        const bench::Clock::time_point start = bench::Clock::now();
        act();
        RunCurrentEventLoop(0);
        HIWindowFlush(fWindow.GetWindowRef());
        ReadBack(wholeWindow ? fWindow.GetContentBounds().ToCGRect() : CaretLineBand());
        return bench::SecondsSince(start) * 1000;
    }
    // How many of the band's pixels are dark (text), to see that it was painted.
    int DarkPixelsOnCaretLine() {
        ReadBack(CaretLineBand());
        return int(std::count_if(fPixels.begin(), fPixels.end(), [](UInt32 p) {
            return ((p >> 16) & 0xFF) + ((p >> 8) & 0xFF) + (p & 0xFF) < 300;
        }));
    }

private:
    // The caret's display line across the text area, in content coordinates.
    CGRect CaretLineBand() {
        PEView* pane = fView->GetActivePEView();
        SInt32 start = 0, end = 0;
        fView->GetSelection(&start, &end);
        CGPoint baseline = {};
        PEOffsetToCGPoint(pane, start, &baseline);
        const Rect area = fView->GetTextAreaRect(fView->GetActivePaneIndex());
        const CGFloat height = fView->GetLineHeight();
        return CGRectMake(area.left, baseline.y - height, area.right - area.left, height * 1.5);
    }
    void ReadBack(CGRect band) {
        int width = 0, height = 0;
        if (PlatformCopyWindowImage(fWindow.GetWindowRef(), band, &fPixels, &width, &height) != noErr)
            std::abort();
        benchmark::DoNotOptimize(fPixels.data());
    }

    std::vector<UInt32> fPixels;
};

void Report(benchmark::State& state, std::vector<double> times) {
    std::sort(times.begin(), times.end());
    state.counters["median_ms"] = times[times.size() / 2];
    state.counters["worst_ms"] = times.back();
}

// The number of keys is the benchmark's argument (QUILLET_BENCH_KEYS, when
// set, overrides it for a quick look).
int KeyCount(const benchmark::State& state) {
    if (const char* keys = std::getenv("QUILLET_BENCH_KEYS"))
        return std::max(1, std::atoi(keys));
    return int(state.range(0));
}

void KeysInTheMiddle(benchmark::State& state, size_t bytes, bool oneLine) {
    ViewWindow window(SampleFile(bytes, oneLine));
    window.CaretToMiddle();
    std::vector<double> times;
    const int keys = KeyCount(state);
    for (auto _ : state) {
        times.clear();
        for (int i = 0; i < keys; ++i)
            times.push_back(window.TimeUntilPainted([&] { window.Type(UniChar('a' + i % 26)); }));
    }
    Report(state, times);
    state.counters["caret_line_dark_px"] = window.DarkPixelsOnCaretLine();
}

void BM_KeyToPixels100MB2MLines(benchmark::State& state) { KeysInTheMiddle(state, kLargeBytes, false); }
void BM_KeyToPixels100MBOneLine(benchmark::State& state) { KeysInTheMiddle(state, kLargeBytes, true); }
void BM_KeyToPixels1MBReference(benchmark::State& state) { KeysInTheMiddle(state, size_t(1) << 20, false); }

void BM_PageDown1000Times100MB(benchmark::State& state) {
    ViewWindow window(SampleFile(kLargeBytes, false));
    std::vector<double> times;
    double cold = 0;
    for (auto _ : state) {
        times.clear();
        for (int i = 0; i < kKeys; ++i)
            times.push_back(window.TimeUntilPainted([&] { window.Type(kPageDown); }, true));
        // A screen far from any shown before, laid out and painted cold.
        const SInt32 far = window.Length() - window.Length() / 7;
        cold = window.TimeUntilPainted([&] { window.View()->SetSelection(far, far, -1, true, true); }, true);
    }
    Report(state, times);
    state.counters["cold_ms"] = cold;
}

BENCHMARK(BM_KeyToPixels100MB2MLines)->Arg(kKeys)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_KeyToPixels100MBOneLine)->Arg(kKeys)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_KeyToPixels1MBReference)->Arg(kKeys)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PageDown1000Times100MB)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    StPlatformRuntime runtime(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
