#pragma once
// NSThread: which thread is running, and small helpers on the current thread.

#include "CoreFoundation/CFBase.h"

class NSThread : public NSObject {
public:
    // True on the main thread (the thread that made the platform runtime).
    static bool isMainThread();
    // The calling thread's object (owned by the thread; not retained for the caller).
    static NSThread* currentThread();
    static NSThread* mainThread();
    static void sleepForTimeInterval(NSTimeInterval seconds);

    // True when the receiver is the main thread's object.
    bool isMain() const { return fIsMain; }

    explicit NSThread(bool isMain) : fIsMain(isMain) {}

private:
    const bool fIsMain;
};
