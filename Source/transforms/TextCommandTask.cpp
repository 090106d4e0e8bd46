// The task, its two queues and the polling main thread of a long text command.

#include "transforms/TextCommandTask.h"

#include "foundation/StProgressController.h"

namespace {

// A queue for the scope; deleted at its end.
class StMPQueue {
public:
    // A constructor cannot return a failure, so the status is kept and RunTextCommandTask asks
    // both queues for it before it makes the task.
    StMPQueue() { fStatus = MPCreateQueue(&fQueue); }
    ~StMPQueue() {
        if (fQueue)
            MPDeleteQueue(fQueue);
    }
    StMPQueue(const StMPQueue&) = delete;
    StMPQueue& operator=(const StMPQueue&) = delete;
    MPQueueID Get() const { return fQueue; }
    OSStatus Status() const { return fStatus; }

private:
    MPQueueID fQueue = kInvalidID;
    OSStatus fStatus = noErr;
};

// Lives on the stack of RunTextCommandTask and is read by the task through a bare pointer, so that
// function must not return while the task runs.
struct TaskRecord {
    const TextCommandCore* core;
    MPQueueID progress;
    std::atomic<bool> cancel{false};
};

OSStatus TaskEntry(void* parameter) {
    auto* record = static_cast<TaskRecord*>(parameter);
    // No exception may leave a task's entry point; whatever the core throws, not only a failed
    // allocation, reaches the caller as memFullErr.
    try {
        return (*record->core)(record->progress, record->cancel);
    } catch (...) {
        return memFullErr;
    }
}

// Moves the sheet as the core reports; true when the user asked to cancel.
bool ShowProgress(StProgressController& sheet, MPQueueID progress, SInt32* position) {
    void* kind = nullptr;
    void* value = nullptr;
    // Empties the queue without waiting. Positions overwrite one another: with 10, 20 and 30
    // queued, only 30 reaches the sheet.
    while (MPWaitOnQueue(progress, &kind, &value, nullptr, kDurationImmediate) == noErr) {
        if (intptr_t(kind) == kTextCommandProgressMaximum)
            sheet.Reset(SInt32(intptr_t(value)), 0);
        else if (intptr_t(kind) == kTextCommandProgressPosition)
            *position = SInt32(intptr_t(value));
    }
    // Called even when no message came, since this call is also how the user's cancel is noticed.
    return sheet.DoProgress(*position);
}

}  // namespace

bool LineCommandShouldStop(StProgressController* progress, const std::atomic<bool>* cancel, size_t done) {
    // Relaxed order is enough because the flag stands alone and announces no other data.
    if (cancel && cancel->load(std::memory_order_relaxed))
        return true;
    return progress && progress->DoProgress(SInt32(done));
}

void PostTextCommandProgress(MPQueueID progress, intptr_t kind, intptr_t value) {
    if (progress != kInvalidID)
        MPNotifyQueue(progress, reinterpret_cast<void*>(kind), reinterpret_cast<void*>(value), nullptr);
}

OSStatus RunTextCommandTask(CFStringRef title, SInt32 count, const TextCommandCore& core) {
    StMPQueue progress;
    StMPQueue termination;
    if (progress.Status() || termination.Status())
        return progress.Status() ? progress.Status() : termination.Status();
    TaskRecord record{&core, progress.Get()};
    MPTaskID task = kInvalidID;
    if (OSStatus err = MPCreateTask(TaskEntry, &record, 0, termination.Get(), nullptr, nullptr, 0, &task))
        return err;
    StProgressController sheet(title, count);
    SInt32 position = 0;
    bool cancelling = false;
    for (;;) {
        void* status = nullptr;
        // Waits at most 10 ms for the task's end, then serves the sheet. The task's result arrives
        // as the third value of the message.
        if (MPWaitOnQueue(termination.Get(), nullptr, nullptr, &status, 10 * kDurationMillisecond) == noErr)
            return OSStatus(intptr_t(status));
        // ShowProgress comes first in the test so that the queue is still emptied after a cancel;
        // the flag makes the request take effect once.
        if (ShowProgress(sheet, progress.Get(), &position) && !cancelling) {
            cancelling = true;
            record.cancel = true;
            sheet.AllowCancellation(false);
            sheet.Reset(-1, 0);
        }
    }
}
