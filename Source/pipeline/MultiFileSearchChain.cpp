/*
 * Builds the ordered stage list for a multi-file search and hands it to a window that runs it.
 * Each AppendStage call adds one entry, and the order of the calls is the order of the stages.
 * Only the terminal stage gets the termination queue. Until a window takes over, local owners hold
 * the queue and the stage list, so an error raised on the way frees them.
 */
#include "pipeline/MultiFileSearchChain.h"

#include "foundation/Exception.h"
#include "pipeline/CMFSTaskStatusWindow.h"
#include "pipeline/FSRefFolderScanner.h"
#include "pipeline/FileFilterEngine.h"
#include "pipeline/InteractiveSearchResultsWindow.h"
#include "pipeline/MPTextFileReader.h"
#include "pipeline/MPTextFileReplacer.h"
#include "pipeline/MPTextFileSaver.h"
#include "pipeline/MPTextFileSearcher.h"
#include "pipeline/MPTransformTask.h"
#include "scripting/TAEServerEvent.h"

namespace {

constexpr OSStatus kCannotMakeErr = -4960;

// What the run's parameters point into ("FilterInstancePtr", "AccumulatedText").
struct KeptParts {
    std::unique_ptr<CFileFilter> filter;
    std::unique_ptr<VBuffer> extractBuffer;
};

// The termination queue until the status window takes it over.
class PendingQueue {
public:
    PendingQueue() {
        if (OSStatus err = MPCreateQueue(&fQueue))
            RaiseOSErr(CODE_LOCATION, err);
    }
    ~PendingQueue() {
        if (fQueue)
            MPDeleteQueue(fQueue);
    }
    PendingQueue(const PendingQueue&) = delete;
    PendingQueue& operator=(const PendingQueue&) = delete;
    MPQueueID Get() const { return fQueue; }
    // After this the destructor deletes nothing, and Get returns null, so the ID must be read
    // beforehand.
    void HandOver() { fQueue = nullptr; }

private:
    MPQueueID fQueue = nullptr;
};

void AppendStage(CFMutableArrayRef stages, StageFactory factory, CFDictionaryRef arguments, CFStringRef uniqueID,
                 MPQueueID terminationQueue, SInt32 taskFlags) {
    // The array retains the entry, so the local reference can go at the end of the function.
    auto entry = Adopt(MakeEngineMapEntry(factory, arguments, uniqueID, terminationQueue, taskFlags));
    if (!entry)
        RaiseOSErr(CODE_LOCATION, kCannotMakeErr);
    CFArrayAppendValue(stages, entry.Get());
}

}  // namespace

void RunMultiFileSearchChain(MultiFileSearchRequest&& request) {
    CFDictionaryRef shared = request.sharedParameters.Get();
    CFDictionaryRef engine = request.engineArguments.Get();
    PendingQueue termination;
    auto stages = Adopt(CFArrayCreateMutable(nullptr, 0, &kCFTypeArrayCallBacks));
    if (!stages)
        RaiseOSErr(CODE_LOCATION, kCannotMakeErr);
    AppendStage(stages, FSRefFolderScanner::Create, shared, nullptr, nullptr, kTaskFlagOneShot);
    AppendStage(stages, FileFilterEngine::Create, shared, nullptr, nullptr, 0);
    AppendStage(stages, MPTextFileReader::Create, shared, nullptr, nullptr, 0);
    // Only 'Repl' gets two stages here; every other kind, not just 'Find', takes the searcher.
    if (request.kind == 'Repl') {
        AppendStage(stages, MPTextFileReplacer::Create, engine, request.engineID, nullptr, 0);
        AppendStage(stages, MPTextFileSaver::Create, shared, nullptr, nullptr, 0);
    } else {
        AppendStage(stages, MPTextFileSearcher::Create, engine, request.engineID, nullptr, 0);
    }
    AppendStage(stages, MPTerminalTask::Create, shared, nullptr, termination.Get(), 0);

    // What the parameters point into lives as long as the status window.
    auto kept = std::make_shared<KeptParts>();
    // Moving the owners leaves the filter and buffer at their addresses, so pointers to them in
    // the parameters stay good.
    kept->filter = std::move(request.filter);
    kept->extractBuffer = std::move(request.extractBuffer);
    MPQueueID queue = termination.Get();
    // Giving the queue up before the window call means that an error raised there cannot delete it
    // twice.
    termination.HandOver();  // the window owns it from its construction on
    // Interactive results are considered for 'Find' alone; other kinds use the status window.
    if (request.kind == 'Find' && WantsInteractiveResults(request.event.Get())) {
        RunMultiFileSearchInteractively(stages, shared, queue, request.event.Get(), std::move(kept));
        return;
    }
    RunMultiFileSearchUnderStatusWindow(stages, shared, queue, request.event.Get(), std::move(kept));
}

void InstallMultiFileSearchChain(bool install) {
    SetMultiFileSearchPipeline(install ? RunMultiFileSearchChain : nullptr);
}
