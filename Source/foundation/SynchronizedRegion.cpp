#include "foundation/SynchronizedRegion.h"

#include <cerrno>
#include <cstdlib>

namespace {

// Guards the list and the use counts; held only for the walk and the count
// changes, never while waiting for an object's lock.
pthread_mutex_t gListMutex = PTHREAD_MUTEX_INITIALIZER;
SyncRecord* gRecords = nullptr;

pthread_once_t gAttributeOnce = PTHREAD_ONCE_INIT;
pthread_mutexattr_t gRecursiveAttribute;
bool gAttributeReady = false;

void MakeRecursiveAttribute() {
    gAttributeReady = pthread_mutexattr_init(&gRecursiveAttribute) == 0 &&
                      pthread_mutexattr_settype(&gRecursiveAttribute, PTHREAD_MUTEX_RECURSIVE) == 0;
}

// A new zero-filled record with its mutex made, or null.
SyncRecord* MakeRecord() {
    pthread_once(&gAttributeOnce, MakeRecursiveAttribute);
    if (!gAttributeReady)
        return nullptr;
    auto* record = static_cast<SyncRecord*>(std::calloc(1, sizeof(SyncRecord)));
    if (!record)
        return nullptr;
    if (pthread_mutex_init(&record->mutex, &gRecursiveAttribute) != 0) {
        std::free(record);
        return nullptr;
    }
    return record;
}

class StListLock {
public:
    StListLock() { pthread_mutex_lock(&gListMutex); }
    ~StListLock() { pthread_mutex_unlock(&gListMutex); }
    StListLock(const StListLock&) = delete;
    StListLock& operator=(const StListLock&) = delete;
};

}  // namespace

SyncRecord* SyncObjectLookup(const void* object, SInt32 operation) {
    if (!object)
        return nullptr;
    StListLock lock;
    SyncRecord* found = nullptr;
    SyncRecord* firstFree = nullptr;
    for (SyncRecord* record = gRecords; record; record = record->next) {
        if (record->object == object) {
            found = record;
            break;
        }
        if (!record->object && !firstFree)
            firstFree = record;
    }
    if (!found) {
        if (operation != kSyncAcquire)
            return nullptr;
        // Made under the list mutex, so that one address never gets two records.
        found = firstFree;
        if (!found) {
            found = MakeRecord();
            if (!found)
                return nullptr;
            found->next = gRecords;
            gRecords = found;
        }
        found->object = object;
        found->useCount = 0;
    }
    switch (operation) {
    case kSyncAcquire:
        ++found->useCount;
        break;
    case kSyncRelease:
        if (--found->useCount <= 0) {
            found->useCount = 0;
            found->object = nullptr;
        }
        break;
    default:
        break;
    }
    return found;
}

SInt32 SyncObjectEnter(const void* object) {
    SyncRecord* record = SyncObjectLookup(object, kSyncAcquire);
    if (!record)
        return kSyncNoRecordErr;
    int error = pthread_mutex_lock(&record->mutex);
    if (error != 0)
        SyncObjectLookup(object, kSyncRelease);  // give the use count back
    return error;
}

SInt32 SyncObjectTryEnter(const void* object) {
    SyncRecord* record = SyncObjectLookup(object, kSyncAcquire);
    if (!record)
        return kSyncNoRecordErr;
    int error = pthread_mutex_trylock(&record->mutex);
    if (error == 0)
        return 0;
    SyncObjectLookup(object, kSyncRelease);
    return error == EBUSY ? kSyncBusyErr : error;
}

SInt32 SyncObjectExit(const void* object) {
    SyncRecord* record = SyncObjectLookup(object, kSyncLookUp);
    if (!record)
        return kSyncNotHeldErr;
    // A recursive mutex refuses an unlock by a thread that does not hold it, so
    // such a call changes no count. The holder's own count keeps the record
    // bound to the address until the release below.
    if (pthread_mutex_unlock(&record->mutex) != 0)
        return kSyncNotHeldErr;
    SyncObjectLookup(object, kSyncRelease);
    return 0;
}

StSynchronizedRegion::StSynchronizedRegion(const void* object) : fObject(object), fStatus(SyncObjectEnter(object)) {}

StSynchronizedRegion::~StSynchronizedRegion() {
    if (fStatus == 0)
        SyncObjectExit(fObject);
}
