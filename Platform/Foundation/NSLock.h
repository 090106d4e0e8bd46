#pragma once
// NSLock, NSRecursiveLock and NSCondition over the standard mutexes.
// Unlocking a lock the calling thread does not hold is a programming error, as
// on the platform.

#include "CoreFoundation/CFBase.h"

#include <condition_variable>
#include <mutex>

class NSLock : public NSObject {
public:
    void lock() { fMutex.lock(); }
    void unlock() { fMutex.unlock(); }
    bool tryLock() { return fMutex.try_lock(); }

private:
    std::mutex fMutex;
};

class NSRecursiveLock : public NSObject {
public:
    void lock() { fMutex.lock(); }
    void unlock() { fMutex.unlock(); }
    bool tryLock() { return fMutex.try_lock(); }

private:
    std::recursive_mutex fMutex;
};

// A lock with a condition: wait() must be called with the lock held; it
// releases it while waiting and holds it again when it returns (possibly
// without a signal, so callers test their predicate in a loop).
class NSCondition : public NSObject {
public:
    void lock() { fMutex.lock(); }
    void unlock() { fMutex.unlock(); }
    bool tryLock() { return fMutex.try_lock(); }
    void wait() { fCondition.wait(fMutex); }
    // Waits at most `seconds`; false when the time ran out.
    bool waitForInterval(NSTimeInterval seconds);
    void signal() { fCondition.notify_one(); }
    void broadcast() { fCondition.notify_all(); }

private:
    std::mutex fMutex;
    std::condition_variable_any fCondition;
};
