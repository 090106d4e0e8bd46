// Object locks by address, from several threads.

#include "foundation/SynchronizedRegion.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

namespace {

// Runs the call on a new thread and joins it before reading the result, so the answer comes from a
// thread other than the caller's. 99 would remain if the call never ran.
SInt32 OnOtherThread(SInt32 (*call)(const void*), const void* object) {
    SInt32 result = 99;
    std::thread([&] { result = call(object); }).join();
    return result;
}

// Enters and leaves on the same thread, because a lock can only be given back by the thread that
// holds it.
SInt32 TryEnterAndLeave(const void* object) {
    SInt32 status = SyncObjectTryEnter(object);
    if (status == 0)
        SyncObjectExit(object);
    return status;
}

}  // namespace

TEST(SynchronizedRegion, RecursiveForTheHolderAndBusyForOthersUntilTheLastExit) {
    int object = 0;
    // Entered twice, so it takes two exits before another thread gets in; after the first one the
    // lock is still busy.
    ASSERT_EQ(SyncObjectEnter(&object), 0);
    ASSERT_EQ(SyncObjectEnter(&object), 0);
    EXPECT_EQ(OnOtherThread(SyncObjectTryEnter, &object), kSyncBusyErr);
    EXPECT_EQ(OnOtherThread(SyncObjectExit, &object), kSyncNotHeldErr);  // not the holder: changes nothing
    ASSERT_EQ(SyncObjectExit(&object), 0);
    EXPECT_EQ(OnOtherThread(SyncObjectTryEnter, &object), kSyncBusyErr);
    ASSERT_EQ(SyncObjectExit(&object), 0);
    EXPECT_EQ(OnOtherThread(TryEnterAndLeave, &object), 0);
    EXPECT_EQ(SyncObjectLookup(&object, kSyncLookUp), nullptr);  // every use given back
}

TEST(SynchronizedRegion, AFreedRecordServesTheNextAddress) {
    int first = 0, second = 0;
    ASSERT_EQ(SyncObjectEnter(&first), 0);
    // A plain lookup takes no use of its own: the count below is still 1, from the one enter.
    SyncRecord* record = SyncObjectLookup(&first, kSyncLookUp);
    ASSERT_NE(record, nullptr);
    EXPECT_EQ(record->object, &first);
    EXPECT_EQ(record->useCount, 1);
    // A failed try from another thread gives its use count back.
    EXPECT_EQ(OnOtherThread(SyncObjectTryEnter, &first), kSyncBusyErr);
    EXPECT_EQ(record->useCount, 1);
    ASSERT_EQ(SyncObjectExit(&first), 0);
    // The record can still be read after the last exit because it is kept for reuse; a null object
    // marks it as free.
    EXPECT_EQ(record->object, nullptr);

    ASSERT_EQ(SyncObjectEnter(&second), 0);
    EXPECT_EQ(SyncObjectLookup(&second, kSyncLookUp), record);
    ASSERT_EQ(SyncObjectExit(&second), 0);
}

TEST(SynchronizedRegion, RefusesNullAndExitsWithoutEnter) {
    int never = 0;
    EXPECT_EQ(SyncObjectEnter(nullptr), kSyncNoRecordErr);
    EXPECT_EQ(SyncObjectTryEnter(nullptr), kSyncNoRecordErr);
    EXPECT_EQ(SyncObjectExit(nullptr), kSyncNotHeldErr);
    // An address that was never entered is refused in the same way as null.
    EXPECT_EQ(SyncObjectExit(&never), kSyncNotHeldErr);
    EXPECT_EQ(SyncObjectLookup(&never, kSyncRelease), nullptr);
    // The constructor cannot return an error, so the region keeps it for GetStatus.
    StSynchronizedRegion region(nullptr);
    EXPECT_EQ(region.GetStatus(), kSyncNoRecordErr);
}

TEST(SynchronizedRegion, RegionsOfOneAddressExcludeEachOtherAcrossThreads) {
    struct Shared {
        // A plain long, so only the region protects it.
        long counter = 0;
    } shared;
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([&] {
            for (int i = 0; i < 20000; ++i) {
                StSynchronizedRegion region(&shared);
                StSynchronizedRegion again(&shared);  // re-entered by the holder
                // Reading and writing are separate steps on purpose. If two threads overlapped
                // here, updates would be lost and the total would fall short of 4 times 20000.
                long seen = shared.counter;
                shared.counter = seen + 1;
            }
        });
    for (auto& thread : threads)
        thread.join();
    EXPECT_EQ(shared.counter, 80000);
    EXPECT_EQ(SyncObjectLookup(&shared, kSyncLookUp), nullptr);
}
