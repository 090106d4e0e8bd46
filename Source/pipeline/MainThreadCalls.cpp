/*
 * Runs a function on the main thread for any caller and hands back its status. A background caller
 * queues a block, then sleeps on a PendingCall until the block stores the result; the main thread
 * calls straight through, since waiting for its own queue would deadlock. The group pointer is
 * atomic, and without a group calls are queued all the same.
 */
#include "pipeline/MainThreadCalls.h"

#include "CoreFoundation/ThreadLoop.h"
#include "Dispatch/Dispatch.h"

#include <atomic>
#include <condition_variable>
#include <memory>
#include <mutex>

namespace {

std::atomic<dispatch_group_t> gCallGroup{nullptr};

// One call's answer, which the caller waits for.
struct PendingCall {
    std::mutex lock;
    std::condition_variable answered;
    bool done = false;
    OSStatus result = noErr;
};

}  // namespace

OSStatus CallOnMainThreadAndWait(MainThreadFunction function, void* context) {
    if (!function)
        return paramErr;
    if (PlatformIsMainThread())
        return function(context);
    // Shared ownership keeps the lock and condition alive while the block finishes with them, even
    // if the caller has already woken and returned.
    auto call = std::make_shared<PendingCall>();
    auto block = [call, function, context] {
        const OSStatus result = function(context);
        std::lock_guard<std::mutex> hold(call->lock);
        call->result = result;
        call->done = true;
        call->answered.notify_all();
    };
    if (dispatch_group_t group = gCallGroup.load())
        dispatch_group_async(group, dispatch_get_main_queue(), block);
    else
        dispatch_async(dispatch_get_main_queue(), block);
    std::unique_lock<std::mutex> hold(call->lock);
    call->answered.wait(hold, [&call] { return call->done; });
    return call->result;
}

void CreateMainThreadCallGroup() {
    dispatch_group_t made = dispatch_group_create();
    dispatch_group_t expected = nullptr;
    if (!gCallGroup.compare_exchange_strong(expected, made))
        dispatch_release(made);  // made already
}

void ReleaseMainThreadCallGroup() {
    if (dispatch_group_t group = gCallGroup.exchange(nullptr))
        dispatch_release(group);
}
