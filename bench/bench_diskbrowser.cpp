// The disk browser's first screen of a folder of 200,000 files, on the
// offscreen platform: from the window made on the folder to its tree listed
// and the window painted once. Goal: under 100 ms. The listing shows the
// folder's first 20,000 items (and says so in a last row); rows counts them.
//
// Run: bench_diskbrowser (offscreen; needs no display).

#include "BenchSupport.h"

#include "../tests/scripting/InertApplication.h"
#include "HIToolbox/HIViewExtras.h"
#include "Runtime/PlatformRuntime.h"
#include "browser/CDiskBrowserWindow.h"
#include "browser/CFolderBrowserList.h"
#include "documents/MAEDocManager.h"
#include "foundation/CPrefManager.h"
#include "scripting/TAEServerEvent.h"
#include "windows/MAEWindowManager.h"

#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

namespace fs = std::filesystem;

namespace {

constexpr int kFiles = 200000;

const fs::path& LargeFolder() {
    static const fs::path folder = [] {
        const fs::path path = bench::Scratch("bench_diskbrowser") / "large";
        fs::create_directories(path);
        for (int i = 0; i < kFiles; ++i) {
            const std::string name = (path / ("file" + std::to_string(i) + ".txt")).string();
            const int fd = open(name.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0644);
            if (fd >= 0)
                close(fd);
        }
        return path;
    }();
    return folder;
}

struct Program {
    SmartPtr<InertApplication> application{new InertApplication};
    std::unique_ptr<MAEWindowManager> windows = std::make_unique<MAEWindowManager>();
    std::unique_ptr<MAEDocManager> documents = std::make_unique<MAEDocManager>();
    Program() {
        if (!CPrefManager::Shared())
            CPrefManager::MakeShared();
        AEValue::SetApplication(application.Get());
    }
};
std::unique_ptr<Program> gProgram;  // gone before the platform runtime

void BM_FirstScreenOf200000Files(benchmark::State& state) {
    if (!gProgram)
        gProgram = std::make_unique<Program>();
    const fs::path& folder = LargeFolder();
    int rows = 0;
    for (auto _ : state) {
        SmartPtr<CDiskBrowserWindow> window = CDiskBrowserWindow::Create(folder.string());
        if (!window || !window->Open(nullptr)) {
            state.SkipWithError("no window");
            return;
        }
        std::vector<UInt32> pixels;
        int width = 0, height = 0;
        PlatformCopyWindowPixels(window->GetWindowRef(), &pixels, &width, &height);
        benchmark::DoNotOptimize(pixels.data());
        rows = window->GetTree() ? window->GetTree()->CountRows() : 0;
        state.PauseTiming();
        window->Close(kAESaveOptionDontSave, nullptr);
        window = {};
        state.ResumeTiming();
    }
    state.counters["rows"] = rows;
}
BENCHMARK(BM_FirstScreenOf200000Files)->Iterations(3)->Unit(benchmark::kMillisecond);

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
