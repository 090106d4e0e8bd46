#include "pipeline/XQInterruptibleTaskOperation.h"

#include "Dispatch/Dispatch.h"

#include <map>

XQInterruptibleTaskOperation* XQInterruptibleTaskOperation::Create(NSUUID* uuid, Task task, Completion completion) {
    return new XQInterruptibleTaskOperation(uuid, std::move(task), std::move(completion));
}

XQInterruptibleTaskOperation::XQInterruptibleTaskOperation(NSUUID* uuid, Task task, Completion completion)
    : fUUID(uuid), fTask(std::move(task)), fCompletion(std::move(completion)) {}

NSUUID* XQInterruptibleTaskOperation::uuid() const {
    std::lock_guard<std::mutex> hold(fLock);
    return fUUID.Get();
}

// NSOperation's start() calls this only when the operation was not cancelled
// before it started; for one that was, it marks it finished and nothing runs.
void XQInterruptibleTaskOperation::main() {
    SInt64 expected = 0;
    fExecuting.compare_exchange_strong(expected, 1);
    Task task;
    {
        std::lock_guard<std::mutex> hold(fLock);
        task = std::move(fTask);
        fTask = nullptr;
    }
    if (task)
        task(this);
    expected = 1;
    fExecuting.compare_exchange_strong(expected, 0);
    expected = 0;
    fFinished.compare_exchange_strong(expected, 1);
    ReportOnMainQueue();
}

void XQInterruptibleTaskOperation::ReportOnMainQueue() {
    retain();  // alive until the completion has run
    dispatch_async(dispatch_get_main_queue(), [this] {
        Completion completion;
        ObjectRef<NSUUID*> uuid;
        {
            std::lock_guard<std::mutex> hold(fLock);
            completion = std::move(fCompletion);
            fCompletion = nullptr;
            uuid = std::move(fUUID);
            fUUID = nullptr;
        }
        if (completion)
            completion(uuid.Get(), isCancelled());
        release();
    });
}

namespace {

// The lock kept for each queue object while it lives; entries go with their queues' addresses reused.
std::recursive_mutex& LockForQueue(const NSOperationQueue* queue) {
    static std::mutex tableLock;
    static std::map<const NSOperationQueue*, std::recursive_mutex> locks;
    std::lock_guard<std::mutex> hold(tableLock);
    return locks[queue];
}

}  // namespace

OSStatus RunInterruptibleTask(NSOperationQueue* queue, NSUUID* uuid, XQInterruptibleTaskOperation::Task task,
                              XQInterruptibleTaskOperation::Completion completion) {
    if (!queue || !uuid || !task || !completion)
        return paramErr;
    std::lock_guard<std::recursive_mutex> hold(LockForQueue(queue));
    queue->cancelAllOperations();
    auto operation = Adopt(XQInterruptibleTaskOperation::Create(uuid, std::move(task), std::move(completion)));
    queue->addOperation(operation);
    return noErr;
}
