// Comparing beside diff itself, on the same files in the same run:
//   Files:   two 50 MB text files with 10,000 changed lines, from the compare
//            request's work (both files read as text, compared, edit records
//            made: CompareItems) against `diff old new > /dev/null`.
//   Folders: two folders of 20,000 files (100 subfolders of 200), 1% of the
//            files changed and 100 on one side only, from the folder walk to
//            the finished tree (CompareFolders) against `diff -rq > /dev/null`.
// Each reports our seconds per run, the tool's, and the ratio (ours / tool):
// below 1 means the editor is faster. Files are in the page cache for both.

#include "BenchSupport.h"

#include "compare/CompareCommands.h"
#include "compare/FolderComparison.h"

#include "Posix/ChildProcess.h"

#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <string>

namespace fs = std::filesystem;

namespace {

const fs::path& Scratch() { return bench::Scratch("bench_compare"); }

constexpr size_t kFileBytes = 50u * 1024 * 1024;
constexpr size_t kDifferences = 10000;
constexpr int kSubfolders = 100, kFilesPerFolder = 200;

std::string Line(size_t n, bool changed) {
    return "line " + std::to_string(n) + (changed ? " CHANGED" : "") +
           ": the quick brown fox jumps over the lazy dog, again and again and again\n";
}

struct FilePair {
    fs::path oldFile, newFile;
    size_t differences = 0;
};

const FilePair& Files() {
    static FilePair pair = [] {
        FilePair made{Scratch() / "old.txt", Scratch() / "new.txt"};
        const size_t lines = kFileBytes / Line(0, false).size();
        const size_t every = lines / kDifferences;
        std::ofstream oldOut(made.oldFile, std::ios::binary), newOut(made.newFile, std::ios::binary);
        for (size_t n = 0; n < lines; ++n) {
            const std::string line = Line(n, false);
            oldOut << line;
            const bool changed = n % every == every / 2 && made.differences < kDifferences;
            made.differences += changed;
            newOut << (changed ? Line(n, true) : line);
        }
        return made;
    }();
    return pair;
}

const fs::path& Folders() {
    static fs::path root = [] {
        const fs::path made = Scratch() / "folders";
        int file = 0;
        for (int f = 0; f < kSubfolders; ++f) {
            const std::string sub = "sub" + std::to_string(f);
            fs::create_directories(made / "old" / sub);
            fs::create_directories(made / "new" / sub);
            for (int i = 0; i < kFilesPerFolder; ++i, ++file) {
                const std::string name = "file" + std::to_string(i) + ".txt";
                const std::string text = "file " + std::to_string(file) + "\n" + std::string(400, 'x') + "\n";
                if (file % 200 == 7) {  // on the new side only
                    std::ofstream(made / "new" / sub / name) << text;
                    continue;
                }
                std::ofstream(made / "old" / sub / name) << text;
                std::ofstream(made / "new" / sub / name) << (file % 100 == 3 ? text + "changed\n" : text);
            }
        }
        return made;
    }();
    return root;
}

ObjectRef<CFURLRef> URL(const fs::path& path, bool folder) {
    const std::string text = path.string();
    return Adopt(CFURLCreateFromFileSystemRepresentation(nullptr, reinterpret_cast<const UInt8*>(text.data()),
                                                         CFIndex(text.size()), folder));
}

double RunTool(const std::vector<std::string>& argv) {
    ChildProcess tool(argv);
    tool.SetStandardOutput(ChildStream::kDiscard).SetTimeLimit(std::chrono::minutes(5));
    const auto start = bench::Clock::now();
    tool.Run();
    return bench::SecondsSince(start);
}

void Report(benchmark::State& state, double ours, double tool) {
    state.counters["ours_s"] = ours / double(state.iterations());
    state.counters["tool_s"] = tool / double(state.iterations());
    state.counters["ratio"] = tool > 0 ? ours / tool : -1;
}

void BM_CompareFiles(benchmark::State& state) {
    const FilePair& files = Files();
    auto oldURL = URL(files.oldFile, false), newURL = URL(files.newFile, false);
    RunTool({"/usr/bin/diff", files.oldFile.string(), files.newFile.string()});  // warm the cache
    double ours = 0, tool = 0;
    size_t records = 0;
    for (auto _ : state) {
        const auto start = bench::Clock::now();
        EditRecordList list;
        CompareItems(newURL.Get(), oldURL.Get(), nullptr, false, list);
        const double elapsed = bench::SecondsSince(start);
        records = size_t(list.GetCount());
        ours += elapsed;
        state.SetIterationTime(elapsed);
        tool += RunTool({"/usr/bin/diff", files.oldFile.string(), files.newFile.string()});
    }
    if (records != files.differences)
        state.SkipWithError("the records do not match the changes made");
    state.counters["records"] = double(records);
    Report(state, ours, tool);
}

void BM_CompareFolders(benchmark::State& state) {
    const fs::path& root = Folders();
    auto newURL = URL(root / "new", true), oldURL = URL(root / "old", true);
    RunTool({"/usr/bin/diff", "-rq", (root / "old").string(), (root / "new").string()});
    double ours = 0, tool = 0;
    int nodes = 0;
    for (auto _ : state) {
        const auto start = bench::Clock::now();
        bool identical = false;
        OSStatus err = noErr;
        DiffTree tree = CompareFolders(newURL.Get(), oldURL.Get(), 0, nullptr, {}, &identical, nullptr, &err);
        const double elapsed = bench::SecondsSince(start);
        nodes = tree ? tree->CountDescendants() : -1;
        ours += elapsed;
        state.SetIterationTime(elapsed);
        tool += RunTool({"/usr/bin/diff", "-rq", (root / "old").string(), (root / "new").string()});
    }
    state.counters["nodes"] = nodes;
    Report(state, ours, tool);
}

}  // namespace

BENCHMARK(BM_CompareFiles)->Iterations(3)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CompareFolders)->Iterations(3)->UseManualTime()->Unit(benchmark::kMillisecond);
