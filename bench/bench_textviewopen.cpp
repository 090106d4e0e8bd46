// Opening a large file into a text view window, up to the first painted
// screen: this benchmark runs itself as a child process (under
// `/usr/bin/time -v` for its peak memory) that reads the file from disk into
// a text storage as a document does, puts it in a CTextView in a real window
// on the offscreen platform, paints the window and reads its image back,
// then exits at once. Beside it, in the same run and on the same file,
// `vim -es -u NONE -i NONE -n -c 'q!' FILE` reads the file and quits.
//
// Files: 100 MB in 2 million lines and 100 MB in one line, written once per
// run and read from the page cache (each is read once before it is timed).
//
// Counters: ours_s (the child's whole run: start, open, first paint, exit),
// first_paint_s (inside the child, from main to the pixels read back),
// peer_s (vim's whole run), ratio (ours_s / peer_s: below 1, ours is
// faster), ours_peak_x and peer_peak_x (peak resident memory over the
// file's size). A missing vim or /usr/bin/time is said in the label.

#include "BenchSupport.h"

#include "CoreServices/Files.h"
#include "HIToolbox/CarbonEventLoop.h"
#include "HIToolbox/HIViewExtras.h"
#include "HIToolbox/MacWindows.h"
#include "Posix/ChildProcess.h"
#include "Runtime/PlatformRuntime.h"
#include "documents/TextFileReader.h"
#include "foundation/CPrefManager.h"
#include "textengine/CTextStorage.h"
#include "textview/CTextView.h"
#include "windows/CViewManager.h"
#include "windows/CWindow.h"

#include <benchmark/benchmark.h>

#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <limits>
#include <random>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

constexpr size_t kFileBytes = size_t(100) << 20;
constexpr const char* kChildFlag = "--open-into-window";

const fs::path& Scratch() { return bench::Scratch("bench_textviewopen"); }

const fs::path& SampleFile(bool oneLine) {
    static fs::path files[2];
    fs::path& file = files[oneLine ? 1 : 0];
    if (!file.empty())
        return file;
    std::string text;
    text.reserve(kFileBytes);
    std::mt19937 random(11);
    size_t lineLength = 0, wanted = 50;
    while (text.size() < kFileBytes) {
        const size_t word = 2 + random() % 8;
        for (size_t i = 0; i < word; ++i)
            text += char('a' + random() % 26);
        lineLength += word + 1;
        if (!oneLine && lineLength >= wanted) {
            text += '\n';
            lineLength = 0;
            wanted = 10 + random() % 81;
        } else {
            text += ' ';
        }
    }
    text.resize(kFileBytes - 1);
    text += '\n';
    file = Scratch() / (oneLine ? "one-line.txt" : "lines.txt");
    std::ofstream(file, std::ios::binary).write(text.data(), std::streamsize(text.size()));
    return file;
}

// The child's whole work: the file into a window, painted and read back.
// Prints the seconds from its start to the pixels; exits without teardown.
[[noreturn]] void OpenIntoWindow(const char* path, int argc, char** argv) {
    const bench::Clock::time_point start = bench::Clock::now();
    StPlatformRuntime runtime(argc, argv);
    InstallTextStorageFileReader();
    CPrefManager::MakeShared();
    CPrefManager::Shared()->SetBoolean(CFSTR("EditingWindowShowLineNumbers"), true);
    FSRef file;
    if (FSPathMakeRef(reinterpret_cast<const UInt8*>(path), &file, nullptr) != noErr)
        std::_Exit(2);
    SmartPtr<CTextStorage> storage = CTextStorage::Create(nullptr);
    if (storage->LoadFromFSRef(&file) != noErr)
        std::_Exit(3);
    auto* window = new CWindow;  // left to the process's end, as the exit is immediate
    if (window->Create(kDocumentWindowClass, kWindowStandardDocumentAttributes, QDRect{60, 60, 660, 860}) != noErr)
        std::_Exit(4);
    auto* view = new CTextView(window, storage.Get(), nullptr, true, true);
    view->SetFrame(window->GetContentBounds());
    view->InitPEView();
    window->GetViewManager()->AddView(view, nullptr, nullptr, true);
    window->Show();
    SelectWindow(window->GetWindowRef());
    RunCurrentEventLoop(0);
    HIWindowFlush(window->GetWindowRef());
    std::vector<UInt32> pixels;
    int width = 0, height = 0;
    if (PlatformCopyWindowImage(window->GetWindowRef(), window->GetContentBounds().ToCGRect(), &pixels, &width,
                                &height) != noErr)
        std::_Exit(5);
    std::printf("%.6f\n", bench::SecondsSince(start));
    std::fflush(stdout);
    std::_Exit(0);
}

struct Run {
    double seconds = -1;  // the whole run; -1 when it failed
    double firstPaint = -1;
    double peakBytes = 0;
};

Run RunTimed(std::vector<std::string> command, bool child) {
    ChildProcess process(bench::UnderTimeTool(std::move(command)));
    process.SetSearchesPath(true).SetTimeLimit(std::chrono::seconds(300));
    if (child)
        process.SetEnvironment({"QT_QPA_PLATFORM=offscreen", "HOME=" + Scratch().string()});
    else
        process.SetStandardOutput(ChildStream::kDiscard);
    const bench::Clock::time_point start = bench::Clock::now();
    ChildProcessResult result = process.Run();
    Run run;
    if (!result.ExitedWithStatusZero())
        return run;
    run.seconds = bench::SecondsSince(start);
    run.peakBytes = bench::PeakResidentBytes(result.standardError);
    if (child)
        run.firstPaint = std::atof(result.standardOutput.c_str());
    return run;
}

void OpenBenchmark(benchmark::State& state, bool oneLine) {
    const fs::path& file = SampleFile(oneLine);
    const bool vim = RunTimed({"vim", "--version"}, false).seconds >= 0;
    std::string label = vim ? "" : "vim missing: no peer; ";
    if (!bench::HaveTimeTool())
        label += "/usr/bin/time missing: no peak memory";
    std::ifstream(file, std::ios::binary).ignore(std::numeric_limits<std::streamsize>::max());  // page cache
    const std::string self = fs::read_symlink("/proc/self/exe").string();
    double ours = 0, firstPaint = 0, peer = 0, oursPeak = 0, peerPeak = 0;
    for (auto _ : state) {
        const Run run = RunTimed({self, kChildFlag, file.string()}, true);
        if (run.seconds < 0) {
            state.SkipWithError("the file did not open into a window");
            return;
        }
        state.SetIterationTime(run.seconds);
        ours += run.seconds;
        firstPaint += run.firstPaint;
        oursPeak = std::max(oursPeak, run.peakBytes);
        if (vim) {
            const Run other = RunTimed({"vim", "-es", "-u", "NONE", "-i", "NONE", "-n", "-c", "q!", file.string()},
                                       false);
            peer += std::max(other.seconds, 0.0);
            peerPeak = std::max(peerPeak, other.peakBytes);
        }
    }
    const double n = double(state.iterations());
    const double size = double(fs::file_size(file));
    state.counters["ours_s"] = ours / n;
    state.counters["first_paint_s"] = firstPaint / n;
    state.counters["peer_s"] = peer / n;
    state.counters["ratio"] = peer > 0 ? ours / peer : -1;
    state.counters["ours_peak_x"] = oursPeak / size;
    state.counters["peer_peak_x"] = peerPeak / size;
    state.SetLabel(label);
}

void BM_OpenToFirstPaint100MB2MLines(benchmark::State& state) { OpenBenchmark(state, false); }
void BM_OpenToFirstPaint100MBOneLine(benchmark::State& state) { OpenBenchmark(state, true); }

BENCHMARK(BM_OpenToFirstPaint100MB2MLines)->Iterations(3)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_OpenToFirstPaint100MBOneLine)->Iterations(3)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    if (argc == 3 && std::strcmp(argv[1], kChildFlag) == 0)
        OpenIntoWindow(argv[2], 1, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
