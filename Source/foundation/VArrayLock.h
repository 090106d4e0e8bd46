#pragma once
// The recursive lock each VArray keeps, so that a thread may re-enter its own
// array: an NSRecursiveLock made when the array is made and released with it.
// It works with std::lock_guard / std::scoped_lock.

#include "Foundation/NSLock.h"

class VArrayLock {
public:
    VArrayLock() : fLock(new NSRecursiveLock()) {}
    ~VArrayLock() { fLock->release(); }
    VArrayLock(const VArrayLock&) = delete;
    VArrayLock& operator=(const VArrayLock&) = delete;

    void lock() { fLock->lock(); }
    bool tryLock() { return fLock->tryLock(); }
    bool try_lock() { return fLock->tryLock(); }
    void unlock() { fLock->unlock(); }

    NSRecursiveLock* GetLock() const { return fLock; }

private:
    NSRecursiveLock* fLock;
};
