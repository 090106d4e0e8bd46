// The multi-file search chain alone (folder scanner, file filter, reader,
// searcher, terminal stage) over the generated source tree: from the owner's
// message to the terminal stage's end, without the program, the tool or the
// results window around it. QL_BENCH_TREE names a tree made beforehand
// (make-source-tree); otherwise one is generated at QL_BENCH_TREE_SCALE.
//   PipelineFindLiteral, PipelineFindRegex   the whole chain; counter: matches
//   PipelineScanOnly, PipelineScanAndFilter  the first stages alone (what
//                                            the later stages wait for)

#include "BenchSupport.h"
#include "SourceTreeGenerator.h"

#include "CoreFoundation/CFData.h"
#include "CoreFoundation/CFNumber.h"
#include "CoreServices/Files.h"
#include "foundation/CFUtilities.h"
#include "foundation/ObjectRef.h"
#include "pipeline/FSRefFolderScanner.h"
#include "pipeline/FileFilterEngine.h"
#include "pipeline/MPTextFileReader.h"
#include "pipeline/MPTextFileSearcher.h"
#include "pipeline/MPTransformTask.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <string>

namespace fs = std::filesystem;

namespace {

const fs::path& TreeRoot() {
    // Initialized once, on the first call, so later runs share one tree. A tree named in the
    // environment is used as it stands and nothing is generated.
    static const fs::path root = [] {
        if (const char* given = std::getenv("QL_BENCH_TREE"))
            return fs::path(given);
        const fs::path made = bench::Scratch("bench_pipeline") / "tree";
        bench::GenerateSourceTree(made, bench::ScaledSourceTree(bench::BenchTreeScale()));
        return made;
    }();
    return root;
}

// The CFType callbacks make the dictionary retain what is stored in it, so callers may let their
// own references go.
ObjectRef<CFMutableDictionaryRef> NewDictionary() {
    return Adopt(
        CFDictionaryCreateMutable(nullptr, 0, &kCFTypeDictionaryKeyCallBacks, &kCFTypeDictionaryValueCallBacks));
}

void AddStage(CFMutableArrayRef stages, StageFactory factory, CFStringRef id, MPQueueID termination, SInt32 flags) {
    // The array retains the entry, so this reference can be released when the function returns.
    auto entry = Adopt(MakeEngineMapEntry(factory, nullptr, id, termination, flags));
    CFArrayAppendValue(stages, entry.Get());
}

// One run of the chain; the number of result entries.
enum class Stages { scan, scanAndFilter, all };

// Builds the parameters and the list of stages, starts the chain, sends one message to its head
// and blocks until the terminal stage signals. A lower upTo leaves out the later stages but keeps
// the terminal one. Returns -1 when the chain doesn't start.
long RunChain(CFStringRef search, bool grep, Stages upTo = Stages::all) {
    MPQueueID status = nullptr, termination = nullptr;
    MPCreateQueue(&status);
    MPCreateQueue(&termination);
    // The chain gets the address of this local, so the function must not return while stages run;
    // the wait on the termination queue sees to that. Nothing here sets it, so a run is not
    // cancelled.
    volatile UInt8 cancel = 0;
    // The parameters hold this same array, and copying the dictionary later copies the reference,
    // not the array, so entries added by the chain can be counted here at the end.
    auto results = Adopt(CFArrayCreateMutable(nullptr, 0, &kCFTypeArrayCallBacks));
    auto parameters = NewDictionary();
    CFDictionarySetValue(parameters, kPipelineResultsKey, results.Get());
    FSRef folder{};
    _FSPathMakeRef(TreeRoot().string(), 0, &folder, nullptr);
    auto data = Adopt(CreateDataFromFSRef(&folder));
    auto source = NewDictionary();
    CFDictionarySetValue(source, kSourceDataTypeKey, kSourceTypeFSRef);
    CFDictionarySetValue(source, kSourceDataRefKey, data.Get());
    const void* sourceValues[] = {source.Get()};
    auto sources = Adopt(CFArrayCreate(nullptr, sourceValues, 1, &kCFTypeArrayCallBacks));
    CFDictionarySetValue(parameters, kScannerSourcesKey, sources.Get());
    CFDictionarySetValue(parameters, kScannerRecursiveKey, kCFBooleanTrue);
    CFDictionarySetValue(parameters, CFSTR("TextFilesOnly"), kCFBooleanTrue);
    auto searchParameters = NewDictionary();
    CFDictionarySetValue(searchParameters, CFSTR("SearchString"), search);
    CFDictionarySetValue(searchParameters, CFSTR("UseGrep"), grep ? kCFBooleanTrue : kCFBooleanFalse);
    // The variable's presence decides, not its value: even QL_BENCH_IGNORE_CASE=0 makes the search
    // ignore case.
    CFDictionarySetValue(searchParameters, CFSTR("CaseSensitive"), std::getenv("QL_BENCH_IGNORE_CASE") ? kCFBooleanFalse : kCFBooleanTrue);
    CFDictionarySetValue(parameters, CFSTR("search"), searchParameters.Get());

    auto stages = Adopt(CFArrayCreateMutable(nullptr, 0, &kCFTypeArrayCallBacks));
    AddStage(stages, FSRefFolderScanner::Create, CFSTR("scanner"), nullptr, kTaskFlagOneShot);
    if (upTo != Stages::scan)
        AddStage(stages, FileFilterEngine::Create, CFSTR("filter"), nullptr, 0);
    if (upTo == Stages::all) {
        AddStage(stages, MPTextFileReader::Create, CFSTR("reader"), nullptr, 0);
        AddStage(stages, MPTextFileSearcher::Create, CFSTR("search"), nullptr, 0);
    }
    // Added for each value of upTo, and the one stage given the termination queue: without it the
    // wait below would never end.
    AddStage(stages, MPTerminalTask::Create, CFSTR("terminal"), termination, 0);
    MPQueueID head = StartEngineChain(stages, status, &cancel);
    if (!head)
        return -1;
    // Sends an immutable copy of the parameters. It is not released here; its reference goes with
    // the message.
    MPNotifyQueue(head, const_cast<NSDictionary*>(CFDictionaryCreateCopy(nullptr, parameters)), nullptr, nullptr);
    // The status messages are taken every few milliseconds, as the status window's timer does.
    auto drainStatus = [status] {
        // An immediate wait takes what is already queued and stops at the first empty answer. The
        // value of a message is a CF object to release here, except with the completed code, where
        // it is left alone.
        void *code = nullptr, *value = nullptr, *unused = nullptr;
        while (MPWaitOnQueue(status, &code, &value, &unused, kDurationImmediate) == noErr)
            if (UInt32(reinterpret_cast<uintptr_t>(code)) != kPipelineStatusCompleted && value)
                CFRelease(static_cast<CFTypeRef>(value));
    };
    // Each wait lasts up to 10 ms and ends as soon as the signal arrives, so the polling adds no
    // fixed delay to the measured time; a time-out is used to empty the status queue.
    while (MPWaitOnQueue(termination, nullptr, nullptr, nullptr, 10 * kDurationMillisecond) != noErr)
        drainStatus();
    // Picks up messages posted after the last drain, whose values would otherwise stay unreleased
    // when the queue is deleted.
    drainStatus();
    MPDeleteQueue(status);
    MPDeleteQueue(termination);
    return long(CFArrayGetCount(results));
}

void PipelineFind(benchmark::State& state, CFStringRef search, bool grep, Stages upTo = Stages::all) {
    // The tree is made and one full run done before the timed loop, so neither generating the
    // files nor the first, uncached reading of them is measured.
    TreeRoot();
    RunChain(search, grep, upTo);  // warm
    long matches = 0;
    for (auto _ : state)
        matches = RunChain(search, grep, upTo);
    state.counters["matches"] = double(matches);
}

void BM_PipelineFindLiteral(benchmark::State& state) { PipelineFind(state, CFSTR("handle_event"), false); }
// With case respected, this pattern finds PM_SUSPEND but not pm_suspend.
void BM_PipelineFindRegex(benchmark::State& state) { PipelineFind(state, CFSTR("[A-Z]+_SUSPEND"), true); }
// The search string is a mere filler here: no searcher is in the chain to use it.
void BM_PipelineScanOnly(benchmark::State& state) { PipelineFind(state, CFSTR("x"), false, Stages::scan); }
void BM_PipelineScanAndFilter(benchmark::State& state) {
    PipelineFind(state, CFSTR("x"), false, Stages::scanAndFilter);
}

}  // namespace

// Wall time is the figure to read: the CPU column covers the calling thread, which spends the run
// waiting on the termination queue. Setting up the parameters and starting the chain are inside
// the measured time.
BENCHMARK(BM_PipelineFindLiteral)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_PipelineFindRegex)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_PipelineScanOnly)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_PipelineScanAndFilter)->Unit(benchmark::kMillisecond)->Iterations(3);
