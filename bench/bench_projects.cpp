// A project whose one item is a folder of 50,000 files (50 folders of 1,000):
// opening it to the first painted sidebar, expanding every folder, and a file
// added on disk shown in the sidebar; beside them, the same folder tree
// listed by a plain directory walk for scale. Reports the resident growth per
// listed item.
//
// Run: bench_projects (offscreen; needs no display).

#include "BenchSupport.h"

#include "HIToolbox/CarbonEventLoop.h"
#include "HIToolbox/HIViewExtras.h"
#include "Runtime/PlatformRuntime.h"
#include "foundation/CPrefManager.h"
#include "projects/CProjectDocument.h"
#include "projects/CProjectList.h"
#include "projects/CProjectWindow.h"
#include "projects/ProjectPackage.h"
#include "scripting/AEFileRecord.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <dirent.h>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
// The sizes behind the figures: 50 folders of 1,000 files give 50,000 files, or 50,050 entries
// with the folders themselves. Tree() writes them once together with a project package that points
// at them, and Open() turns that package into a painted window. The benchmarks then time opening,
// expanding or changing that project, and leave closing it untimed.
constexpr int kFolders = 50, kFilesPerFolder = 1000;

// The second field of statm is the resident size in pages, so 1,000 pages of 4,096 bytes give
// 4,096,000. The result is 0 when the file cannot be opened or parsed.
long ResidentBytes() {
    long pages = 0, resident = 0;
    if (FILE* statm = fopen("/proc/self/statm", "r")) {
        if (fscanf(statm, "%ld %ld", &pages, &resident) != 2)
            resident = 0;
        fclose(statm);
    }
    return resident * sysconf(_SC_PAGESIZE);
}

// The tree and the package (made once).
const fs::path& Tree() {
    // The initializer of the static runs on the first call only. It returns the scratch folder,
    // not the tree, so callers append "tree" or "Big.xqprojectd" themselves.
    static const fs::path root = [] {
        const fs::path scratch = bench::Scratch("projects");
        const fs::path tree = scratch / "tree";
        for (int d = 0; d < kFolders; ++d) {
            const fs::path folder = tree / ("folder" + std::to_string(d));
            fs::create_directories(folder);
            for (int f = 0; f < kFilesPerFolder; ++f)
                std::ofstream(folder / ("file" + std::to_string(f) + ".c")) << "int x;\n";
        }
        const fs::path package = scratch / "Big.xqprojectd";
        fs::create_directories(package);
        // The package holds a single item, F1, a folder reference to the tree, and the hierarchy
        // lists it as the only top entry. The tree's path goes into the XML and the URL as it
        // stands, so it must contain no characters that need escaping.
        std::ofstream(package / kProjectDataMemberName)
            << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\"><dict>"
               "<key>com.orvane.DocumentFormatVersion</key><integer>5</integer><key>ProjectItems</key><dict>"
               "<key>F1</key><dict><key>ItemType</key><string>FolderReference</string><key>ItemName</key>"
               "<string>tree</string><key>ItemData</key><dict><key>TypeID</key><string>_CFileLocator</string>"
               "<key>Version</key><integer>1</integer><key>FileURL</key><string>file://"
            << tree.string() << "/</string></dict></dict></dict><key>HierarchyData</key><array><string>F1</string>"
            << "</array></dict></plist>\n";
        return scratch;
    }();
    return root;
}

// Owns one opened project. projectWindow is a plain pointer to the same object as window and is
// valid only while window holds it. The destructor closes the window before the document it shows,
// and skips whichever was never set.
struct OpenProject {
    SmartPtr<CProjectDocument> document;
    SmartPtr<CWindow> window;
    CProjectWindow* projectWindow = nullptr;
    ~OpenProject() {
        if (window)
            window->Close(kAESaveOptionDontSave, nullptr);
        if (document)
            document->Close(kAESaveOptionDontSave, nullptr);
    }
};

// Opens the package into a new project window and paints it once.
std::unique_ptr<OpenProject> Open() {
    auto open = std::make_unique<OpenProject>();
    auto url = Adopt(NewFileURL((Tree() / "Big.xqprojectd").string(), true));
    open->document = CProjectDocument::New();
    AEFileRecord file((NSURL*)url.Get());
    open->document->OpenFromFile(file, nullptr);
    open->window = CProjectWindow::New(nullptr);
    open->projectWindow = dynamic_cast<CProjectWindow*>(open->window.Get());
    // The document has been read by now and is attached before the window is shown, so the first
    // paint already has the project's contents.
    open->projectWindow->SetDocument(open->document.Get());
    open->window->Show();
    std::vector<UInt32> pixels;
    int width = 0, height = 0;
    PlatformCopyWindowPixels(open->window->GetWindowRef(), &pixels, &width, &height);
    return open;
}

void BM_OpenToFirstPaintedSidebar(benchmark::State& state) {
    // Builds the files before the loop starts the clock; otherwise the first iteration would pay
    // for writing them.
    Tree();
    for (auto _ : state) {
        auto open = Open();
        benchmark::DoNotOptimize(open.get());
        state.PauseTiming();
        // Runs the closing in the destructor while the clock is stopped.
        open.reset();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_OpenToFirstPaintedSidebar)->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_ExpandAll(benchmark::State& state) {
    Tree();
    long growth = 0;
    int rows = 0;
    for (auto _ : state) {
        state.PauseTiming();
        auto open = Open();
        CProjectList* list = open->projectWindow->GetProjectList();
        // Taken after the project is open and painted, so the growth covers just the expansion and
        // its paint.
        const long before = ResidentBytes();
        state.ResumeTiming();
        // Row 0 is the package's only item, the tree folder. With everything below it expanded,
        // the list should hold 1 + 50 + 50,000 = 50,051 rows.
        list->GetItemOfRow(0)->Expand(true);
        std::vector<UInt32> pixels;
        int width = 0, height = 0;
        PlatformCopyWindowPixels(open->window->GetWindowRef(), &pixels, &width, &height);
        state.PauseTiming();
        // Overwritten in each iteration, as is the row count, so the counters report the last one.
        growth = ResidentBytes() - before;
        rows = list->CountRows();
        open.reset();
        state.ResumeTiming();
    }
    state.counters["rows"] = rows;
    // For example, a growth of 25,025,500 bytes over 50,051 rows gives 500 bytes per item. An
    // empty list reports 0 instead of dividing by zero.
    state.counters["resident_bytes_per_item"] = rows ? double(growth) / rows : 0;
}
BENCHMARK(BM_ExpandAll)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_ChangeOnDiskShown(benchmark::State& state) {
    Tree();
    auto open = Open();
    CProjectList* list = open->projectWindow->GetProjectList();
    list->GetItemOfRow(0)->Expand(true);
    int n = 0, missed = 0;
    for (auto _ : state) {
        // The number rises with each iteration, so a lookup cannot match an entry left from an
        // earlier file.
        const fs::path added = Tree() / "tree" / "folder7" / ("added" + std::to_string(++n) + ".c");
        std::ofstream(added) << "\n";
        auto url = Adopt(NewFileURL(added.string(), false));
        // Bounded: a change never shown counts as missed instead of hanging the run.
        const auto start = bench::Clock::now();
        // The event loop has to run for the list to learn of the change. It gets slices of about a
        // millisecond, which also limits how finely the delay is measured.
        while (!list->FindItemForURL(url) && bench::SecondsSince(start) < 10)
            RunCurrentEventLoop(0.001);
        missed += list->FindItemForURL(url) ? 0 : 1;
        // Removing the file and waiting for its row to go are untimed. They bring the tree and the
        // list back to their starting state before the next file is added.
        state.PauseTiming();
        fs::remove(added);
        const auto gone = bench::Clock::now();
        while (list->FindItemForURL(url) && bench::SecondsSince(gone) < 10)
            RunCurrentEventLoop(0.001);
        state.ResumeTiming();
    }
    state.counters["missed"] = missed;
}
BENCHMARK(BM_ChangeOnDiskShown)->Unit(benchmark::kMillisecond)->Iterations(5);

// The peer: the same tree listed by readdir and stat, nothing kept.
void BM_PlainDirectoryWalk(benchmark::State& state) {
    Tree();
    for (auto _ : state) {
        size_t entries = 0;
        // The walk does not return the starting folder itself, so a full pass counts 50,050
        // entries.
        for (const auto& entry : fs::recursive_directory_iterator(Tree() / "tree")) {
            benchmark::DoNotOptimize(entry.is_directory());
            ++entries;
        }
        benchmark::DoNotOptimize(entries);
    }
}
BENCHMARK(BM_PlainDirectoryWalk)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace

int main(int argc, char** argv) {
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    StPlatformRuntime runtime(argc, argv);
    // None of the benchmarks here creates the preference manager, so it must exist before they
    // run.
    if (!CPrefManager::Shared())
        CPrefManager::MakeShared();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
