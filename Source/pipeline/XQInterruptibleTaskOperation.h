#pragma once
// XQInterruptibleTaskOperation: one piece of background work on an operation
// queue that reports on the main queue whether it ran to its end or was
// cancelled meanwhile. RunInterruptibleTask cancels whatever the queue still
// holds before adding the new operation, so only the latest request counts
// (the live match highlighting and the quick-find bar search this way, one
// request per keystroke; the UUID tells which request a completion is for).
//
// An operation cancelled before it started runs neither its task nor its
// completion. Otherwise the task runs on the queue's thread (it reads
// isCancelled to stop early) and the completion, once, on the main thread,
// with the operation's cancelled state at that moment.

#include "CoreFoundation/CFUUID.h"
#include "Foundation/NSOperation.h"
#include "foundation/ObjectRef.h"

#include <atomic>
#include <functional>
#include <mutex>

class XQInterruptibleTaskOperation : public NSOperation {
public:
    using Task = std::function<void(XQInterruptibleTaskOperation* operation)>;
    using Completion = std::function<void(NSUUID* uuid, bool cancelled)>;

    // A new operation (+1).
    static XQInterruptibleTaskOperation* Create(NSUUID* uuid, Task task, Completion completion);

    NSUUID* uuid() const;
    // 1 while the task runs; 1 once the operation is done (read with a barrier).
    bool isExecuting() const { return fExecuting.load() == 1; }
    bool isFinished() const { return fFinished.load() == 1 || NSOperation::isFinished(); }
    bool isAsynchronous() const { return true; }

    const char* className() const override { return "XQInterruptibleTaskOperation"; }

protected:
    XQInterruptibleTaskOperation(NSUUID* uuid, Task task, Completion completion);
    ~XQInterruptibleTaskOperation() override = default;
    // The queue's start(): runs the task unless cancelled before starting.
    void main() override;

private:
    void ReportOnMainQueue();

    mutable std::mutex fLock;  // the properties are atomic
    ObjectRef<NSUUID*> fUUID;
    Task fTask;
    Completion fCompletion;
    std::atomic<SInt64> fExecuting{0};
    std::atomic<SInt64> fFinished{0};
};

// paramErr when any argument is missing; else cancels every operation of the
// queue and adds a new one, both under the lock kept for that queue (so
// requests from several threads for one queue never interleave), and 0.
OSStatus RunInterruptibleTask(NSOperationQueue* queue, NSUUID* uuid, XQInterruptibleTaskOperation::Task task,
                              XQInterruptibleTaskOperation::Completion completion);
