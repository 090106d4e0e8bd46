/*
 * Runs a client's operation on a worker thread while the calling thread keeps turning its run
 * loop, updating the progress display and passing a Stop on to the client. The set of busy clients
 * and the current progress pointer are shared by nested calls and have no lock, so both belong to
 * the main thread.
 */
#include "remote/RemoteTransfer.h"

#include "CoreFoundation/CFRunLoop.h"
#include "Dispatch/Dispatch.h"
#include "foundation/ObjectRef.h"
#include "windows/XQProgressController.h"

#include <atomic>
#include <memory>
#include <set>
#include <thread>

namespace {

// How long the main loop waits for events between looks at the worker (seconds).
constexpr CFTimeInterval kLoopSlice = 0.05;

std::set<CFileTransferClient*>& BusyClients() {
    static std::set<CFileTransferClient*> busy;
    return busy;
}

XQProgressController* gCurrentProgress = nullptr;

// Marks the client busy for the scope, and the progress display current.
class StRemoteOperation {
public:
    // An event handled by the loop may start an operation on another client, so the outer display
    // is remembered here and put back at the end.
    StRemoteOperation(CFileTransferClient* client, XQProgressController* progress)
        : fClient(client), fOuterProgress(gCurrentProgress) {
        BusyClients().insert(client);
        gCurrentProgress = progress;
    }
    ~StRemoteOperation() {
        BusyClients().erase(fClient);
        gCurrentProgress = fOuterProgress;
    }
    StRemoteOperation(const StRemoteOperation&) = delete;
    StRemoteOperation& operator=(const StRemoteOperation&) = delete;

private:
    CFileTransferClient* fClient;
    XQProgressController* fOuterProgress;
};

}  // namespace

XQProgressController* CurrentRemoteOperationProgress() { return gCurrentProgress; }

OSStatus RunRemoteOperation(CFileTransferClient* client, const std::string& title, int64_t expectedBytes,
                            const std::function<OSStatus()>& operation) {
    if (!client || !operation)
        return paramErr;
    // Must come before the scope below: the set holds a client once, so an inner scope would erase
    // the outer one's mark.
    if (BusyClients().count(client))
        return kFileTransferBusyErr;
    ObjectRef<XQProgressController*> progress =
        Adopt(XQProgressController::createProgressControllerFromNib(nullptr, expectedBytes > 0 ? long(expectedBytes) : 0));
    if (progress) {
        auto text = Adopt(CFStringCreateWithUTF8(title));
        progress->setProgressTitle(const_cast<NSString*>(text.Get()));
        progress->setCancelButtonToStopString();
    }
    // Declared after progress, so it is destroyed first and the current pointer is reset before
    // the display is released.
    StRemoteOperation scope(client, progress.Get());
    client->ClearStop();

    // The worker's result, shared so that it outlives neither side's use of it.
    struct Outcome {
        std::atomic<bool> done{false};
        OSStatus status = noErr;
    };
    auto outcome = std::make_shared<Outcome>();
    // The reference to operation stays valid because the join below comes before the return.
    std::thread worker([outcome, &operation] {
        OSStatus status = noErr;
        try {
            status = operation();
        } catch (...) {
            status = paramErr;  // an operation reports by status; nothing may escape the thread
        }
        // Status is a plain field: written before the atomic flag, it is complete for whoever
        // reads done as true.
        outcome->status = status;
        outcome->done = true;
        dispatch_async(dispatch_get_main_queue(), [] {});  // wakes the loop below
    });
    while (!outcome->done) {
        if (progress && progress->doProgress(long(client->BytesMoved())))
            client->RequestStop();
        if (!outcome->done)
            CFRunLoopRunInMode(kCFRunLoopDefaultMode, kLoopSlice, true);
    }
    worker.join();
    if (progress)
        progress->endProgress();
    // Drops a Stop that came too late for this operation and would otherwise linger on the client.
    client->ClearStop();
    return outcome->status;
}
