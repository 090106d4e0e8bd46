#pragma once
// The recursive lock each VArray keeps: a thread may re-enter its own array.
// It offers the lock interface of NSRecursiveLock (lock, tryLock, unlock) and
// works with std::lock_guard / std::unique_lock.

#include <mutex>

class VArrayLock {
public:
    void lock() { fMutex.lock(); }
    bool tryLock() { return fMutex.try_lock(); }
    bool try_lock() { return fMutex.try_lock(); }
    void unlock() { fMutex.unlock(); }

private:
    std::recursive_mutex fMutex;
};
