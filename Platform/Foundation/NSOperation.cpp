// NSOperation and its queue over a serial dispatch queue.

#include "Foundation/NSOperation.h"

#include "Dispatch/Dispatch.h"

#include <algorithm>

void NSOperation::start() {
    // A cancelled operation skips main() but is still marked finished, so the queue lets go of it
    // just as it does one that ran.
    if (!isCancelled())
        main();
    fFinished.store(true);
}

NSBlockOperation* NSBlockOperation::blockOperationWithBlock(Block block) {
    return new NSBlockOperation(std::move(block));
}

void NSBlockOperation::main() {
    if (fBlock)
        fBlock(this);
}

NSOperationQueue* NSOperationQueue::create() { return new NSOperationQueue(); }

NSOperationQueue::NSOperationQueue() : fQueue(dispatch_queue_create("NSOperationQueue", DISPATCH_QUEUE_SERIAL)) {}

NSOperationQueue::~NSOperationQueue() {
    cancelAllOperations();
    waitUntilAllOperationsAreFinished();
    dispatch_release(fQueue);
}

void NSOperationQueue::addOperation(NSOperation* operation) {
    if (!operation || operation->isFinished())
        return;
    operation->retain();
    {
        std::lock_guard<std::mutex> hold(fLock);
        // Listed before it is dispatched, so that RunNext finds the entry to erase and a wait
        // begun after this call counts the operation.
        fOperations.push_back(operation);
    }
    retain();  // the queue outlives the block that runs the operation
    dispatch_async(fQueue, [this, operation] {
        RunNext(operation);
        release();
    });
}

void NSOperationQueue::RunNext(NSOperation* operation) {
    // Runs without fLock, so the work may itself add operations, cancel or ask for the count on
    // this queue.
    operation->start();
    {
        std::lock_guard<std::mutex> hold(fLock);
        fOperations.erase(std::remove(fOperations.begin(), fOperations.end(), operation), fOperations.end());
    }
    fDrained.notify_all();
    // Released only after leaving the list, because cancelAllOperations uses the listed pointers
    // under the lock.
    operation->release();
}

void NSOperationQueue::cancelAllOperations() {
    std::lock_guard<std::mutex> hold(fLock);
    for (NSOperation* operation : fOperations)
        operation->cancel();
}

void NSOperationQueue::waitUntilAllOperationsAreFinished() {
    std::unique_lock<std::mutex> hold(fLock);
    // RunNext notifies after each operation: with three queued, the waiter may wake at two and one
    // left and sleep again until none is. An operation must not wait on its own queue, as its
    // entry stays listed until its main() has returned.
    fDrained.wait(hold, [this] { return fOperations.empty(); });
}

NSUInteger NSOperationQueue::operationCount() const {
    std::lock_guard<std::mutex> hold(fLock);
    return fOperations.size();
}
