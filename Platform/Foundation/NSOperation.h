#pragma once
// NSOperation, NSBlockOperation and NSOperationQueue: work handed to a
// background thread that can be cancelled and waited for.
//
// An operation runs its main() once, unless it was cancelled before it
// started; cancelling a running operation only sets its flag, which the work
// tests (isCancelled, or the atomic flag through cancelledFlag so that a
// lower layer can poll it without knowing the operation).
//
// A queue retains each operation from addOperation until it has finished or
// was dropped unstarted, and runs them one after another on a serial
// dispatch queue of its own (the quality of service is kept but not used).
// waitUntilAllOperationsAreFinished blocks the caller until the queue holds
// none; the operations must not wait for the caller's thread meanwhile (a
// completion meant for the main thread is queued to it, never run in
// place). Destroying a queue cancels and waits for its operations.

#include "CoreFoundation/CFBase.h"

#include <atomic>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <vector>

struct dispatch_queue_s;

class NSOperation : public NSObject {
public:
    NSOperation() = default;

    void cancel() { fCancelled.store(true); }
    bool isCancelled() const { return fCancelled.load(); }
    bool isFinished() const { return fFinished.load(); }
    const std::atomic<bool>* cancelledFlag() const { return &fCancelled; }

    // Runs main() unless the operation is cancelled, then marks it finished.
    void start();
    virtual void main() {}

protected:
    ~NSOperation() override = default;

private:
    std::atomic<bool> fCancelled{false};
    std::atomic<bool> fFinished{false};
};

class NSBlockOperation : public NSOperation {
public:
    // The block receives the operation that runs it (to test for cancelling).
    using Block = std::function<void(NSOperation* operation)>;
    // A new operation (+1).
    static NSBlockOperation* blockOperationWithBlock(Block block);
    void main() override;

protected:
    explicit NSBlockOperation(Block block) : fBlock(std::move(block)) {}
    ~NSBlockOperation() override = default;

private:
    Block fBlock;
};

class NSOperationQueue : public NSObject {
public:
    // A new queue (+1).
    static NSOperationQueue* create();

    // Retains the operation and queues it (a finished one is ignored).
    void addOperation(NSOperation* operation);
    void cancelAllOperations();
    void waitUntilAllOperationsAreFinished();
    // The operations queued or running.
    NSUInteger operationCount() const;
    void setQualityOfService(NSInteger quality) { fQualityOfService = quality; }
    NSInteger qualityOfService() const { return fQualityOfService; }

protected:
    NSOperationQueue();
    ~NSOperationQueue() override;

private:
    void RunNext(NSOperation* operation);

    dispatch_queue_s* fQueue = nullptr;
    mutable std::mutex fLock;
    std::condition_variable fDrained;
    std::vector<NSOperation*> fOperations;  // retained
    NSInteger fQualityOfService = -1;
};
