// The list engine on 1,000,000 rows read from a file: scrolling one page at a
// time (each page drawn into a bitmap, as a window would) and selecting all,
// beside the same work done on a plain array of flags for scale. Reports the
// engine's bytes per row and the process's resident growth per row.
//
// Run: bench_biglist (offscreen; needs no display).

#include "BenchSupport.h"
#include "controls/BigListRec.h"

#include "HIToolbox/MacWindows.h"
#include "HIToolbox/StandardControls.h"
#include "Runtime/PlatformRuntime.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

// Measures the list engine through one shared Fixture, which writes the rows file, reads it back,
// builds the list on a BenchDelegate host and keeps a bitmap to draw into. The scroll benchmark
// moves the list and calls BigListDraw itself, with DrawLine as the row callback; the delegate
// only counts invalidations. The two select-all benchmarks set every flag in timed code and clear
// them with the timer paused. The platform runtime must exist before the first call of Shared,
// which main ensures.
constexpr int kRows = 1000000;

// The host: a hidden window, real scroll bars, invalidation counted only.
class BenchDelegate : public BigListGraphicsDelegate {
public:
    BenchDelegate() {
        // The order is top, left, bottom, right: 600 high and 400 wide, the same size as the
        // list's rectangle and the bitmap in Fixture.
        QDRect bounds = {100, 100, 700, 500};
        CreateNewWindow(kDocumentWindowClass, kWindowStandardDocumentAttributes, &bounds, &window);
    }
    ~BenchDelegate() override { ReleaseWindow(window); }
    WindowRef GetWindow() override { return window; }
    HIViewRef GetView() override { return nullptr; }
    void InvalidateShape(HIShapeRef, bool) override { ++invalidations; }
    bool SetControlActive(ControlRef, bool) override { return false; }
    bool SetControlVisible(ControlRef control, bool visible) override {
        HIViewSetVisible(control, visible);
        return true;
    }
    Rect GetControlBounds(ControlRef control) override {
        QDRect r;
        ::GetControlBounds(control, &r);
        return Rect(r.top, r.left, r.bottom, r.right);
    }
    void SetControlBounds(ControlRef control, const Rect& b) override {
        const QDRect r = {SInt16(b.top), SInt16(b.left), SInt16(b.bottom), SInt16(b.right)};
        ::SetControlBounds(control, &r);
    }
    void SetControlValue(ControlRef c, SInt32 v) override { SetControl32BitValue(c, v); }
    SInt32 GetControlValue(ControlRef c) override { return GetControl32BitValue(c); }
    void SetControlMaximum(ControlRef c, SInt32 m) override { SetControl32BitMaximum(c, m); }
    SInt32 GetControlMaximum(ControlRef c) override { return GetControl32BitMaximum(c); }
    // The leading :: is needed here and in DisposeControl: without it the name finds this method,
    // which would call itself without end.
    void SetControlViewSize(ControlRef c, SInt32 s) override { ::SetControlViewSize(c, s); }
    void DisposeControl(ControlRef c) override { ::DisposeControl(c); }
    void DrawShapeWithBlock(HIShapeRef shape, const BigListDrawBlock& block) override { block(shape, nullptr); }

    WindowRef window = nullptr;
    long invalidations = 0;
};

// Rows drawn as a filled bar as long as the row's text: the work a list of
// names does per row, without the fonts.
std::vector<std::string>* gLines = nullptr;
void DrawLine(BigListRec*, int row, const Rect* frame, short part, HIShapeRef, CGContextRef context, void*) {
    if (part != kBigListPartContent && part != kBigListPartSelectedContent)
        return;
    // Six units a character: "results/file-0.c:0: match" has 25, so its bar is 150 wide. In a row
    // 16 high, the bar is 12 high.
    const float width = float((*gLines)[size_t(row)].size()) * 6;
    CGContextFillRect(context, CGRectMake(frame->left, frame->top + 2, width, frame->bottom - frame->top - 4));
}

std::filesystem::path WriteRowsFile() {
    const auto path = bench::Scratch("biglist") / "rows.txt";
    std::ofstream out(path);
    for (int i = 0; i < kRows; ++i)
        out << "results/file-" << i << ".c:" << (i % 977) << ": match\n";
    // The stream is flushed and closed as the function returns, so ReadRows finds all the rows.
    return path;
}

std::vector<std::string> ReadRows(const std::filesystem::path& path) {
    std::vector<std::string> lines;
    lines.reserve(kRows);
    std::ifstream in(path);
    for (std::string line; std::getline(in, line);)
        lines.push_back(std::move(line));
    return lines;
}

// The second number in statm is the resident size in pages, hence the multiplication by the page
// size. A failed open or parse gives 0.
long ResidentBytes() {
    long pages = 0, resident = 0;
    FILE* statm = fopen("/proc/self/statm", "r");
    if (statm) {
        if (fscanf(statm, "%ld %ld", &pages, &resident) != 2)
            resident = 0;
        fclose(statm);
    }
    return resident * sysconf(_SC_PAGESIZE);
}

// Members are initialized in the order declared, so file must stay before lines, which reads it.
// The destructor's body runs before members are destroyed, so the record is disposed of while its
// host and the lines still exist.
struct Fixture {
    std::filesystem::path file = WriteRowsFile();
    std::vector<std::string> lines = ReadRows(file);
    BenchDelegate host;
    BigListRec* record = nullptr;
    CGContextRef context = nullptr;
    long residentGrowth = 0;

    Fixture() {
        gLines = &lines;
        // The lines are already loaded and the bitmap is not yet made, so the growth covers
        // creating the list and inserting its rows, not the text or the pixels.
        const long before = ResidentBytes();
        BigListNew(Rect(0, 0, 600, 400), nullptr, &host, 16, false, 0, false, DrawLine, &record);
        BigListInsertRows(record, 0, int(lines.size()));
        residentGrowth = ResidentBytes() - before;
        CGColorSpaceRef space = CGColorSpaceCreateDeviceRGB();
        context = CGBitmapContextCreate(nullptr, 400, 600, 8, 0, space,
                                        kCGImageAlphaPremultipliedFirst | kCGBitmapByteOrder32Little);
        CGColorSpaceRelease(space);
    }
    ~Fixture() {
        CGContextRelease(context);
        BigListDispose(record);
    }
};

// The benchmark library may call a benchmark function several times to settle its iteration count;
// the static keeps the million rows from being rebuilt on each call.
Fixture& Shared() {
    static Fixture fixture;
    return fixture;
}

void BM_BigListScrollOnePage(benchmark::State& state) {
    Fixture& f = Shared();
    BigListScrollByPart(f.record, kBigListPartToTop);
    for (auto _ : state) {
        BigListScrollByPart(f.record, kBigListPartPageDown);
        // Once the page reaches the end, the list returns to the top and this pass draws the first
        // page, so later passes still have somewhere to scroll.
        if (f.record->firstRow + f.record->rowsPerPage >= f.record->rowCount)
            BigListScrollByPart(f.record, kBigListPartToTop);
        BigListDraw(f.record, nullptr, f.context);
    }
    state.counters["rows_per_page"] = f.record->rowsPerPage;
    // Capacity, not size, is counted because spare room is memory held too; selected and hidden
    // are taken at one byte a slot, items at one pointer.
    const double engineBytes = double(f.record->selected.capacity() + f.record->hidden.capacity() +
                                      f.record->items.capacity() * sizeof(void*)) /
                               double(f.record->rowCount);
    state.counters["engine_bytes_per_row"] = engineBytes;
    state.counters["resident_bytes_per_row"] = double(f.residentGrowth) / double(f.record->rowCount);
}
BENCHMARK(BM_BigListScrollOnePage)->Unit(benchmark::kMicrosecond);

void BM_BigListSelectAll(benchmark::State& state) {
    Fixture& f = Shared();
    for (auto _ : state) {
        BigListSetAllSelected(f.record, true);
        benchmark::DoNotOptimize(f.record->selected.data());
        // Clearing is kept off the clock, and it makes the next pass select from an empty
        // selection again.
        state.PauseTiming();
        BigListSetAllSelected(f.record, false);
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * f.record->rowCount);
}
BENCHMARK(BM_BigListSelectAll)->Unit(benchmark::kMillisecond);

// The peer: the same flags in a plain array, set in one pass.
void BM_PlainFlagsSelectAll(benchmark::State& state) {
    Fixture& f = Shared();
    std::vector<uint8_t> flags(f.lines.size(), 0);
    for (auto _ : state) {
        std::fill(flags.begin(), flags.end(), uint8_t(1));
        benchmark::DoNotOptimize(flags.data());
        state.PauseTiming();
        std::fill(flags.begin(), flags.end(), uint8_t(0));
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * int64_t(flags.size()));
}
BENCHMARK(BM_PlainFlagsSelectAll)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    // The final 0 keeps a platform already set in the environment; the call must precede the
    // runtime, which starts with that setting.
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    StPlatformRuntime runtime(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
