// Comparing beside diff itself, on the same files in the same run:
//   Files:   two 50 MB text files with 10,000 changed lines, from the compare
//            request's work (both files read as text, compared, edit records
//            made: CompareItems) against `diff old new > /dev/null`.
//   Folders: two folders of 20,000 files (100 subfolders of 200), 1% of the
//            files changed and 100 on one side only, from the folder walk to
//            the finished tree (CompareFolders) against `diff -rq > /dev/null`.
//   Window:  the same two files through the real program: `qldiff new old`
//            from its start to its exit, which comes once the program has
//            compared them and shown the differences window filled (the
//            window is closed between runs), against the same diff.
// Each reports our seconds per run, the tool's, and the ratio (ours / tool):
// below 1 means the editor is faster. Files are in the page cache for both.

#include "BenchSupport.h"

#include "compare/CompareCommands.h"
#include "compare/FolderComparison.h"

#include "AppleEvents/AEBuild.h"
#include "AppleEvents/AEClient.h"
#include "Posix/ChildProcess.h"

#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <future>
#include <string>
#include <thread>

namespace fs = std::filesystem;

namespace {

const fs::path& Scratch() { return bench::Scratch("bench_compare"); }

constexpr size_t kFileBytes = 50u * 1024 * 1024;
constexpr size_t kDifferences = 10000;
constexpr int kSubfolders = 100, kFilesPerFolder = 200;

// A changed line differs from its unchanged form only by the inserted word; the number keeps the
// lines of one file distinct from each other.
std::string Line(size_t n, bool changed) {
    return "line " + std::to_string(n) + (changed ? " CHANGED" : "") +
           ": the quick brown fox jumps over the lazy dog, again and again and again\n";
}

struct FilePair {
    fs::path oldFile, newFile;
    size_t differences = 0;
};

// Written once, on the first call, and shared by the two benchmarks that compare files. Both call
// it before their timed loop, so making the files is not measured.
const FilePair& Files() {
    static FilePair pair = [] {
        FilePair made{Scratch() / "old.txt", Scratch() / "new.txt"};
        const size_t lines = kFileBytes / Line(0, false).size();
        // 663,655 / 10,000 rounds down to 66, the distance between two changed lines.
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
        // file runs on across the subfolders, from 0 to 19,999, and is advanced in the inner
        // loop's header so that the continue below does not skip a number.
        for (int f = 0; f < kSubfolders; ++f) {
            const std::string sub = "sub" + std::to_string(f);
            fs::create_directories(made / "old" / sub);
            fs::create_directories(made / "new" / sub);
            for (int i = 0; i < kFilesPerFolder; ++i, ++file) {
                const std::string name = "file" + std::to_string(i) + ".txt";
                const std::string text = "file " + std::to_string(file) + "\n" + std::string(400, 'x') + "\n";
                // With 200 files to a subfolder this picks file7.txt in each one, 100 in all. The
                // old side is left with 19,900 files.
                if (file % 200 == 7) {  // on the new side only
                    std::ofstream(made / "new" / sub / name) << text;
                    continue;
                }
                std::ofstream(made / "old" / sub / name) << text;
                // Picks file3.txt and file103.txt in each subfolder, 200 in all. The remainders 3
                // and 7 never meet, so no file is both changed and one-sided.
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

// Times the tool from launch to exit, so process start counts against it. Its exit status is not
// looked at: diff returns 1 when it finds differences, which is the expected outcome here.
double RunTool(const std::vector<std::string>& argv) {
    ChildProcess tool(argv);
    tool.SetStandardOutput(ChildStream::kDiscard).SetTimeLimit(std::chrono::minutes(5));
    const auto start = bench::Clock::now();
    tool.Run();
    return bench::SecondsSince(start);
}

// Takes totals over all iterations, so call it after the loop, when the iteration count is final.
// With 1.5 s of ours and 3 s of the tool over three runs it reports 0.5, 1 and a ratio of 0.5. A
// ratio of -1 means no time was recorded for the tool.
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
        // The new file goes first here, while diff takes the old one first.
        CompareItems(newURL.Get(), oldURL.Get(), nullptr, false, list);
        // Taken before the list goes out of scope, so freeing the records is not counted.
        const double elapsed = bench::SecondsSince(start);
        records = size_t(list.GetCount());
        ours += elapsed;
        state.SetIterationTime(elapsed);
        tool += RunTool({"/usr/bin/diff", files.oldFile.string(), files.newFile.string()});
    }
    // Guards against a fast but wrong result: each changed line must have given one edit record.
    // Only the last pass is checked.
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
        // -1 marks a comparison that returned no tree. Counting happens after the clock is read.
        nodes = tree ? tree->CountDescendants() : -1;
        ours += elapsed;
        state.SetIterationTime(elapsed);
        tool += RunTool({"/usr/bin/diff", "-rq", (root / "old").string(), (root / "new").string()});
    }
    state.counters["nodes"] = nodes;
    Report(state, ours, tool);
}

// A tick is a sixtieth of a second, so this is 7,200 ticks or two minutes.
constexpr SInt32 kReplyTicks = 60 * 120;

// Sends one event to the program and waits for its answer. The caller must dispose of the reply;
// if the event cannot be built, the reply stays the null descriptor it started as.
AppleEvent Ask(AEClientConnection& connection, AEEventClass eventClass, AEEventID eventID, const char* format) {
    AppleEvent event{typeNull, nullptr}, reply{typeNull, nullptr};
    const std::string_view id = bench::kProgramIdentifier;
    if (AEBuildAppleEvent(eventClass, eventID, typeApplicationBundleID, id.data(), Size(id.size()),
                          kAutoGenerateReturnID, kAnyTransactionID, &event, nullptr, format) == noErr)
        connection.Send(&event, &reply, kAEWaitReply, kReplyTicks);
    AEDisposeDesc(&event);
    return reply;
}

// The program's environment: offscreen, with a home and socket folder of this run's own.
std::vector<std::string> ProgramEnvironment() {
    const fs::path home = Scratch() / "home", runtime = Scratch() / "run";
    fs::create_directories(home);
    fs::create_directories(runtime);
    // The runtime folder is meant to be open to its owner alone, whatever the umask gave it on
    // creation.
    fs::permissions(runtime, fs::perms::owner_all);
    std::vector<std::string> environment{"QT_QPA_PLATFORM=offscreen", "HOME=" + home.string(),
                                         "XDG_RUNTIME_DIR=" + runtime.string(),
                                         "XDG_CONFIG_HOME=" + (home / ".config").string()};
    if (const char* path = std::getenv("PATH"))
        environment.push_back(std::string("PATH=") + path);
    return environment;
}

void BM_CompareFilesToWindow(benchmark::State& state) {
    const FilePair& files = Files();
    const std::vector<std::string> environment = ProgramEnvironment();
    ChildProcess program({QL_QUILLET_BINARY});
    program.SetEnvironment(environment)
        .SetStandardOutput(ChildStream::kDiscard)
        .SetStandardError(ChildStream::kDiscard)
        .SetTimeLimit(std::chrono::minutes(10));
    // Run blocks until the program exits, so it gets a thread of its own. The lambda refers to
    // program, which must outlive it: ended is declared later and so destroyed first, and a future
    // from std::async waits in its destructor.
    std::future<ChildProcessResult> ended = std::async(std::launch::async, [&] { return program.Run(); });
    // The connection is opened from this process, so it needs the same socket folder that the
    // program was given.
    setenv("XDG_RUNTIME_DIR", (Scratch() / "run").c_str(), 1);
    std::unique_ptr<AEClientConnection> connection;
    // The program may still be starting. Retries every 5 ms, for at least 50 seconds in all, and
    // stops at the first success.
    for (int tries = 0; tries < 10000 && AEClientConnection::Open(bench::kProgramIdentifier, &connection) != noErr;
         ++tries)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    if (!connection) {
        state.SkipWithError("the program did not serve its socket");
        return;
    }
    double ours = 0, tool = 0;
    int exitStatus = -1;
    for (auto _ : state) {
        ChildProcess qldiff({QL_QLDIFF_BINARY, files.newFile.string(), files.oldFile.string()});
        qldiff.SetEnvironment(environment).SetTimeLimit(std::chrono::minutes(5));
        const auto start = bench::Clock::now();
        exitStatus = qldiff.Run().exitStatus;
        const double elapsed = bench::SecondsSince(start);
        ours += elapsed;
        state.SetIterationTime(elapsed);
        // Closes the first differences window, outside the measured time, and waits for the reply,
        // so that the next pass has to fill a window again.
        AppleEvent closed = Ask(*connection, 'core', 'clos', "'----':obj{want:type('DifW'), from:null(), "
                                                             "form:indx, seld:1}");
        AEDisposeDesc(&closed);
        tool += RunTool({"/usr/bin/diff", files.oldFile.string(), files.newFile.string()});
    }
    // Like diff, qldiff is expected to exit with 1 for files that differ; any other status means
    // the time does not stand for a finished comparison.
    if (exitStatus != 1)
        state.SkipWithError("qldiff did not report differences");
    // Asks the program to quit without saving, so that no question about changes holds it up. The
    // wait below then lasts until its process has ended.
    AppleEvent quit = Ask(*connection, 'aevt', 'quit', "savo:enum('no  ')");
    AEDisposeDesc(&quit);
    ended.wait();
    Report(state, ours, tool);
}

}  // namespace

// Manual time counts only what SetIterationTime is given, which lets diff run inside the same loop
// unmeasured. The fixed count keeps the library from choosing many more of these long passes.
BENCHMARK(BM_CompareFilesToWindow)->Iterations(3)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CompareFiles)->Iterations(3)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CompareFolders)->Iterations(3)->UseManualTime()->Unit(benchmark::kMillisecond);
