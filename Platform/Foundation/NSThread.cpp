/*
 * Hands out one NSThread object per thread: an immortal one for the main thread, and elsewhere one
 * made on first request and released when its thread ends.
 */
#include "Foundation/NSThread.h"

#include "Runtime/PlatformRuntime.h"

#include <chrono>
#include <thread>

namespace {

struct ThreadObject {
    NSThread* thread = nullptr;
    ~ThreadObject() {
        if (thread)
            thread->release();
    }
};

}  // namespace

bool NSThread::isMainThread() { return PlatformIsMainThread(); }

NSThread* NSThread::mainThread() {
    static NSThread* const main = [] {
        auto* thread = new NSThread(true);
        thread->makeImmortal();
        return thread;
    }();
    return main;
}

NSThread* NSThread::currentThread() {
    if (PlatformIsMainThread())
        return mainThread();
    // The destructor runs at thread exit and releases the object, so code that keeps the pointer
    // longer must retain it.
    thread_local ThreadObject object;
    if (!object.thread)
        object.thread = new NSThread(false);
    return object.thread;
}

void NSThread::sleepForTimeInterval(NSTimeInterval seconds) {
    if (seconds > 0)
        std::this_thread::sleep_for(std::chrono::duration<double>(seconds));
}
