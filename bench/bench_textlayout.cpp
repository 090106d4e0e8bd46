// Text panes: laying out and drawing one screenful (1000 x 800 pixels) at the
// start, middle and end of a 100 MB generated text (100 million UTF-16 units
// in lines of 10 to 120 characters) and of a 100 MB single line (scrolled
// horizontally). The texts are held by text storages that found their
// longest line, as a document's window asks when it opens. "Cold" drops the
// laid-out lines before every screenful; "warm" draws again from the line
// cache; "first" also forgets what the pane knows of the line's columns
// (what the storage counted ahead of a very long line stays, as after an
// open).

#include "Graphics/NSFont.h"
#include "CoreFoundation/CFString.h"
#include "Graphics/CGContext.h"
#include "Runtime/PlatformRuntime.h"
#include "textengine/CTextStorage.h"
#include "textengine/PEViewGroup.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <cstring>
#include <memory>
#include <random>
#include <string>

namespace {

constexpr size_t kWidth = 1000, kHeight = 800;

class NullDelegate : public PEGraphicsDelegate {
public:
    Rect GetContentBounds() override { return Rect(0, 0, kHeight, kWidth); }
    WindowRef GetWindow() override { return nullptr; }
    void InvalidateShape(HIShapeRef, bool) override {}
    void ScrollRect(CGRect, CGFloat, CGFloat) override {}
};

std::u16string GeneratedText(size_t length, bool singleLine) {
    static const char16_t* const kWords[] = {u"alpha", u"beta",   u"gamma",  u"delta", u"return", u"if",
                                             u"(x)",   u"{",      u"}",      u"value", u"=",      u"0x1F;",
                                             u"for",   u"while",  u"string", u"//",    u"note",   u"\t"};
    std::mt19937 random(42);
    std::u16string text;
    text.reserve(length);
    size_t lineLength = 0, wanted = 60;
    while (text.size() < length) {
        const char16_t* word = kWords[random() % (sizeof kWords / sizeof *kWords)];
        text += word;
        text += u' ';
        lineLength += std::char_traits<char16_t>::length(word) + 1;
        if (!singleLine && lineLength >= wanted) {
            text.back() = u'\n';
            lineLength = 0;
            wanted = 10 + random() % 110;
        }
    }
    text.resize(length);
    return text;
}

struct Scene {
    Scene(size_t length, bool singleLine) : storage(CTextStorage::Create(nullptr)) {
        {
            std::u16string text = GeneratedText(length, singleLine);
            auto* units = static_cast<UniChar*>(std::malloc(text.size() * sizeof(UniChar)));
            std::memcpy(units, text.data(), text.size() * sizeof(UniChar));
            if (storage->AdoptText(units, static_cast<SInt32>(text.size())) != noErr)
                std::abort();
        }
        storage->GetLongestLine(nullptr, nullptr);
        record = storage->GetRecord();
        pane = PENewView(&delegate, nullptr, record, nullptr);
        PESetFont(pane, NSFont::fontWithName(NSSTR("DejaVu Sans Mono"), 12), 1.0f, 1.0f);
        PEActivate(pane);
        CGColorSpaceRef space = CGColorSpaceCreateDeviceRGB();
        context = CGBitmapContextCreate(nullptr, kWidth, kHeight, 8, kWidth * 4, space,
                                        kCGImageAlphaPremultipliedFirst | kCGBitmapByteOrder32Little);
        CGColorSpaceRelease(space);
    }
    ~Scene() {
        CGContextRelease(context);
        PEDisposeView(pane, record);
    }
    SmartPtr<CTextStorage> storage;
    NullDelegate delegate;
    PERec* record;
    PEView* pane;
    CGContextRef context;
};

Scene& LargeText() {
    static Scene scene(100'000'000, false);
    return scene;
}

Scene& LongLine() {
    static Scene scene(100'000'000, true);
    return scene;
}

const char* Where(int64_t place) { return place == 0 ? "start" : place == 1 ? "middle" : "end"; }

void ScrollLargeText(Scene& scene, int64_t place) {
    SInt32 lines = PEGetLineCount(scene.pane);
    SInt32 top = place == 0 ? 0 : place == 1 ? lines / 2 : std::max<SInt32>(lines - scene.pane->visibleLineCount, 0);
    PEScrollTo(scene.pane, -5, top);
}

void ScrollLongLine(Scene& scene, int64_t place) {
    SInt32 length = PEGetTextLength(scene.record);
    SInt32 offset = place == 0 ? 0 : place == 1 ? length / 2 : length;
    PEScrollTo(scene.pane, -5, 0);
    CGPoint point{0, 0};
    PEOffsetToCGPoint(scene.pane, offset, &point);
    PEScrollTo(scene.pane, static_cast<float>(place == 2 ? point.x - kWidth + 20 : point.x - 5), 0);
}

template <bool kCold>
void DrawScreenful(benchmark::State& state, Scene& scene, void (*scroll)(Scene&, int64_t)) {
    NSAutoreleasePool pool;
    scroll(scene, state.range(0));
    PEDraw(scene.pane, nullptr, scene.context);
    for (auto _ : state) {
        if (kCold)
            ++scene.pane->group->layoutGeneration;  // every line is laid out again
        PEDraw(scene.pane, nullptr, scene.context);
    }
    state.SetLabel(Where(state.range(0)));
}

void BM_LargeTextCold(benchmark::State& state) { DrawScreenful<true>(state, LargeText(), ScrollLargeText); }
void BM_LargeTextWarm(benchmark::State& state) { DrawScreenful<false>(state, LargeText(), ScrollLargeText); }
void BM_LongLineCold(benchmark::State& state) { DrawScreenful<true>(state, LongLine(), ScrollLongLine); }
void BM_LongLineWarm(benchmark::State& state) { DrawScreenful<false>(state, LongLine(), ScrollLongLine); }

// Scrolling to a place and drawing there, with the cost of finding the place
// (the long line is measured from its start up to the place each time).
void BM_LongLineScrollAndDraw(benchmark::State& state) {
    NSAutoreleasePool pool;
    Scene& scene = LongLine();
    for (auto _ : state) {
        ++scene.pane->group->layoutGeneration;
        ScrollLongLine(scene, state.range(0));
        PEDraw(scene.pane, nullptr, scene.context);
    }
    state.SetLabel(Where(state.range(0)));
}

// The same the first time a pane reaches a place: it knows nothing of the
// line's columns but what its storage counted ahead (as just after the
// document was opened).
void BM_LongLineFirstScrollAndDraw(benchmark::State& state) {
    NSAutoreleasePool pool;
    Scene& scene = LongLine();
    for (auto _ : state) {
        scene.pane->group->columnIndex.Clear();
        ++scene.pane->group->layoutGeneration;
        ScrollLongLine(scene, state.range(0));
        PEDraw(scene.pane, nullptr, scene.context);
    }
    state.SetLabel(Where(state.range(0)));
}

// Typing one character at the place shown, then drawing the screenful.
void BM_LongLineTypeAndDraw(benchmark::State& state) {
    NSAutoreleasePool pool;
    Scene& scene = LongLine();
    ScrollLongLine(scene, state.range(0));
    PEDraw(scene.pane, nullptr, scene.context);
    SInt32 length = PEGetTextLength(scene.record);
    SInt32 at = state.range(0) == 0 ? 10 : state.range(0) == 1 ? length / 2 : length - 10;
    const UniChar typed = 'x';
    for (auto _ : state) {
        PEReplaceRange(scene.record, at, at, &typed, 1);
        ++at;
        PEDraw(scene.pane, nullptr, scene.context);
    }
    state.SetLabel(Where(state.range(0)));
}

BENCHMARK(BM_LargeTextCold)->DenseRange(0, 2)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LargeTextWarm)->DenseRange(0, 2)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LongLineCold)->DenseRange(0, 2)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LongLineWarm)->DenseRange(0, 2)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LongLineScrollAndDraw)->DenseRange(0, 2)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LongLineFirstScrollAndDraw)->DenseRange(0, 2)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LongLineTypeAndDraw)->DenseRange(0, 2)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    StPlatformRuntime runtime(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
