#pragma once
// Locks for any object without a field of its own: a process-wide table keeps
// one recursive mutex per object address in use. StSynchronizedRegion holds
// the lock of one object for a scope; the same thread may enter again.
//
// Addresses are compared as plain pointers; null is never locked.

#include "CoreFoundation/CFBase.h"

#include <pthread.h>

// One record per address in use. Records live in one singly linked list that
// is never freed; a record whose use count falls to 0 is reused for the next
// address that needs one.
struct SyncRecord {
    SyncRecord* next;
    const void* object;  // null while the record is free
    SInt32 useCount;     // threads that entered (or wait to enter) minus exits
    pthread_mutex_t mutex;
};

enum : SInt32 {
    kSyncAcquire = 0,  // find or bind a record, use count + 1
    kSyncRelease = 1,  // use count - 1; at 0 the record is freed for reuse
    kSyncLookUp = 2,   // find only
};

enum : SInt32 {
    kSyncBusyErr = -1,       // SyncObjectTryEnter: another thread holds the lock
    kSyncNoRecordErr = -2,   // null object, or no record could be made
    kSyncNotHeldErr = -3,    // SyncObjectExit: no record, or the caller does not hold the lock
};

// 0 once the object's lock is held (waiting for it); -2 without a record;
// otherwise the pthread error.
SInt32 SyncObjectEnter(const void* object);
// As SyncObjectEnter without waiting: -1 when another thread holds the lock.
SInt32 SyncObjectTryEnter(const void* object);
// 0 when the lock was released; -3 when there is no record or the calling
// thread does not hold the lock.
SInt32 SyncObjectExit(const void* object);
// The record of the address after the operation (null for a null object, for
// release or look-up of an address without a record, or when no record can
// be made).
SyncRecord* SyncObjectLookup(const void* object, SInt32 operation);

class StSynchronizedRegion {
public:
    explicit StSynchronizedRegion(const void* object);
    virtual ~StSynchronizedRegion();
    StSynchronizedRegion(const StSynchronizedRegion&) = delete;
    StSynchronizedRegion& operator=(const StSynchronizedRegion&) = delete;

    // The status of the enter; a region whose enter failed does not exit.
    SInt32 GetStatus() const { return fStatus; }

private:
    const void* fObject;
    SInt32 fStatus;
};
