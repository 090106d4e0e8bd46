// Multiprocessing Services: critical regions, queues, semaphores and tasks on real threads.

#include "Multiprocessing/Multiprocessing.h"
#include "Runtime/PlatformRuntime.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdint>
#include <thread>

namespace {

// Runs the call on a fresh thread and joins it at once, so the steps of a test stay in sequence
// while the caller's identity changes. The captured references outlive the thread because of that
// join. The initial 1 matches no status these tests expect.
OSStatus FromOtherThread(const std::function<OSStatus()>& call) {
    OSStatus status = 1;
    std::thread([&] { status = call(); }).join();
    return status;
}

// Integers travel through the pointer-sized words of a message by these two casts; intptr_t is
// signed, so -3 comes back as -3.
intptr_t AsWord(void* p) { return reinterpret_cast<intptr_t>(p); }
void* AsPointer(intptr_t word) { return reinterpret_cast<void*>(word); }

}  // namespace

// Holds are counted per thread. Two enters here need two exits before another thread gets in, and
// everyone but the holder is refused by both enter and exit.
TEST(MultiprocessingCriticalRegions, RecursiveForTheHolderBusyForOthers) {
    MPCriticalRegionID region = nullptr;
    ASSERT_EQ(MPCreateCriticalRegion(&region), noErr);
    ASSERT_EQ(MPEnterCriticalRegion(region, kDurationForever), noErr);
    ASSERT_EQ(MPEnterCriticalRegion(region, kDurationImmediate), noErr);  // again, same thread

    // Gives the region back at once if it was obtained; otherwise the short-lived thread would end
    // while holding it, and the calls that follow would find it busy.
    auto tryFromOther = [&] { return FromOtherThread([&] {
        OSStatus status = MPEnterCriticalRegion(region, kDurationImmediate);
        if (status == noErr)
            MPExitCriticalRegion(region);
        return status;
    }); };
    EXPECT_EQ(tryFromOther(), kMPTimeoutErr);
    // A finite wait that runs out answers with the same status as an immediate try.
    EXPECT_EQ(FromOtherThread([&] { return MPEnterCriticalRegion(region, 20 * kDurationMillisecond); }),
              kMPTimeoutErr);
    // An exit by a thread that holds nothing is refused and must not lower the holder's count,
    // which is still 2 here.
    EXPECT_EQ(FromOtherThread([&] { return MPExitCriticalRegion(region); }), kMPInsufficientResourcesErr);

    ASSERT_EQ(MPExitCriticalRegion(region), noErr);
    EXPECT_EQ(tryFromOther(), kMPTimeoutErr);  // still held once
    ASSERT_EQ(MPExitCriticalRegion(region), noErr);
    EXPECT_EQ(tryFromOther(), noErr);
    // The other thread entered and left again, so nobody holds the region now, and one exit too
    // many is refused even for the former holder.
    EXPECT_EQ(MPExitCriticalRegion(region), kMPInsufficientResourcesErr);

    ASSERT_EQ(MPDeleteCriticalRegion(region), noErr);
    EXPECT_EQ(MPEnterCriticalRegion(region, kDurationImmediate), kMPInvalidIDErr);
    EXPECT_EQ(MPDeleteCriticalRegion(region), kMPInvalidIDErr);
}

TEST(MultiprocessingCriticalRegions, AWaiterLearnsThatTheRegionWasDeleted) {
    MPCriticalRegionID region = nullptr;
    ASSERT_EQ(MPCreateCriticalRegion(&region), noErr);
    ASSERT_EQ(MPEnterCriticalRegion(region, kDurationForever), noErr);
    std::atomic<OSStatus> waiterStatus{1};
    std::thread waiter([&] { waiterStatus = MPEnterCriticalRegion(region, kDurationForever); });
    // Gives the waiter time to block. If the deletion came first, the waiter would get
    // kMPInvalidIDErr, as a late enter does in the test above, instead of kMPDeletedErr.
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    // Deleting succeeds although this thread holds the region and another waits for it; the waiter
    // is woken, so the join below returns.
    ASSERT_EQ(MPDeleteCriticalRegion(region), noErr);
    waiter.join();
    EXPECT_EQ(waiterStatus, kMPDeletedErr);
}

TEST(MultiprocessingQueues, MessagesArriveInOrderWithTheirThreeWords) {
    MPQueueID queue = nullptr;
    ASSERT_EQ(MPCreateQueue(&queue), noErr);
    // Message 3 carries 3, -3 and 6. Three different words show up a swap between them, and the
    // rising first word shows up a lost or reordered message.
    std::thread sender([&] {
        for (intptr_t i = 1; i <= 50; ++i)
            MPNotifyQueue(queue, AsPointer(i), AsPointer(-i), AsPointer(i * 2));
    });
    for (intptr_t i = 1; i <= 50; ++i) {
        void *a = nullptr, *b = nullptr, *c = nullptr;
        // The reader may get ahead of the sender, so it waits without limit instead of polling.
        ASSERT_EQ(MPWaitOnQueue(queue, &a, &b, &c, kDurationForever), noErr);
        EXPECT_EQ(AsWord(a), i);
        EXPECT_EQ(AsWord(b), -i);
        EXPECT_EQ(AsWord(c), i * 2);
    }
    sender.join();
    // All 50 messages were sent and taken by now, so an immediate try finds the queue empty.
    EXPECT_EQ(MPWaitOnQueue(queue, nullptr, nullptr, nullptr, kDurationImmediate), kMPTimeoutErr);
    EXPECT_EQ(MPWaitOnQueue(queue, nullptr, nullptr, nullptr, 10 * kDurationMillisecond), kMPTimeoutErr);
    // A negative duration is a wait too, here of 2 ms, and runs out with a timeout instead of
    // being refused as a bad argument.
    EXPECT_EQ(MPWaitOnQueue(queue, nullptr, nullptr, nullptr, -2000 /* µs */), kMPTimeoutErr);
    ASSERT_EQ(MPNotifyQueue(queue, AsPointer(7), nullptr, nullptr), noErr);
    EXPECT_EQ(MPWaitOnQueue(queue, nullptr, nullptr, nullptr, kDurationImmediate), noErr);  // null outputs are fine

    std::atomic<OSStatus> waiterStatus{1};
    std::thread waiter([&] { waiterStatus = MPWaitOnQueue(queue, nullptr, nullptr, nullptr, kDurationForever); });
    // The waiter has to be blocked on the empty queue before the deletion, or it would meet an
    // invalid ID instead.
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    ASSERT_EQ(MPDeleteQueue(queue), noErr);
    waiter.join();
    EXPECT_EQ(waiterStatus, kMPDeletedErr);
    EXPECT_EQ(MPNotifyQueue(queue, nullptr, nullptr, nullptr), kMPInvalidIDErr);
}

TEST(MultiprocessingSemaphores, CountUpToTheMaximum) {
    MPSemaphoreID semaphore = nullptr;
    // The maximum is 2 and the count starts at 1. One signal raises it to 2, the next is refused
    // and leaves it at 2, two waits bring it to 0, and the third wait times out.
    ASSERT_EQ(MPCreateSemaphore(2, 1, &semaphore), noErr);
    EXPECT_EQ(MPSignalSemaphore(semaphore), noErr);
    EXPECT_EQ(MPSignalSemaphore(semaphore), kMPInsufficientResourcesErr);
    EXPECT_EQ(MPWaitOnSemaphore(semaphore, kDurationImmediate), noErr);
    EXPECT_EQ(MPWaitOnSemaphore(semaphore, kDurationImmediate), noErr);
    EXPECT_EQ(MPWaitOnSemaphore(semaphore, 5 * kDurationMillisecond), kMPTimeoutErr);
    std::thread signaller([&] { MPSignalSemaphore(semaphore); });
    // The order of signal and wait does not matter: a signal that comes first is kept in the
    // count.
    EXPECT_EQ(MPWaitOnSemaphore(semaphore, kDurationForever), noErr);
    signaller.join();
    EXPECT_EQ(MPDeleteSemaphore(semaphore), noErr);
    EXPECT_EQ(MPSignalSemaphore(semaphore), kMPInvalidIDErr);
    // A start count of 2 above a maximum of 1 is refused.
    EXPECT_EQ(MPCreateSemaphore(1, 2, &semaphore), paramErr);
}

namespace {

// Shared by a test and its task, and kept on the test's stack. The test must therefore take the
// termination message before the structure goes out of scope.
struct TaskData {
    MPQueueID progress = nullptr;
    std::atomic<bool> preemptive{false};
    std::atomic<bool> terminatedOther{false};
    // A plain field is enough: the task writes it before it notifies the queue, and the test reads
    // it only after taking a message from there.
    MPTaskID self = nullptr;
    bool terminateSelf = false;
    std::atomic<bool>* unwound = nullptr;
};

// Its destructor raises the flag, which shows whether ending a task still destroys the C++ objects
// on its stack.
struct Unwinding {
    std::atomic<bool>* flag;
    ~Unwinding() { *flag = true; }
};

// Fills in the data, reports progress, then ends in one of two ways: by returning 7, or by
// terminating itself with 9.
OSStatus TaskBody(void* parameter) {
    auto* data = static_cast<TaskData*>(parameter);
    // kInvalidID stands for the caller: the answer is true here, and false for the same call on
    // the test's own thread.
    data->preemptive = MPTaskIsPreemptive(kInvalidID);
    data->self = MPCurrentTaskID();
    MPNotifyQueue(data->progress, AsPointer(1), AsPointer(42), nullptr);
    if (data->terminateSelf) {
        Unwinding unwinding{data->unwound};
        MPTerminateTask(MPCurrentTaskID(), 9);
        // Should the termination ever come back, the status would be 1 and the comparison with 9
        // would fail.
        return 1;  // never reached
    }
    return 7;
}

}  // namespace

TEST(MultiprocessingTasks, TaskReportsProgressAndItsTerminationStatus) {
    MPQueueID progress = nullptr, termination = nullptr;
    ASSERT_EQ(MPCreateQueue(&progress), noErr);
    ASSERT_EQ(MPCreateQueue(&termination), noErr);
    struct Case {
        bool terminateSelf;
        intptr_t status;
    } cases[] = {{false, 7}, {true, 9}};
    for (const Case& c : cases) {
        std::atomic<bool> unwound{false};
        TaskData data;
        data.progress = progress;
        data.terminateSelf = c.terminateSelf;
        data.unwound = &unwound;
        MPTaskID task = nullptr;
        // 11 and 12 come back as the first two words of the termination message; the third word is
        // the task's status, 7 or 9.
        ASSERT_EQ(MPCreateTask(TaskBody, &data, 64 * 1024, termination, AsPointer(11), AsPointer(12), 0, &task), noErr);
        void *a = nullptr, *b = nullptr, *c3 = nullptr;
        ASSERT_EQ(MPWaitOnQueue(progress, &a, &b, nullptr, kDurationForever), noErr);
        EXPECT_EQ(AsWord(b), 42);
        // This wait also keeps data and unwound alive, both local to one turn of the loop, until
        // the task is done with them.
        ASSERT_EQ(MPWaitOnQueue(termination, &a, &b, &c3, kDurationForever), noErr);
        EXPECT_EQ(AsWord(a), 11);
        EXPECT_EQ(AsWord(b), 12);
        EXPECT_EQ(AsWord(c3), c.status);
        EXPECT_TRUE(data.preemptive);
        EXPECT_EQ(data.self, task);
        // The stack must be unwound before the termination message is posted, or this could read
        // the flag too early.
        EXPECT_EQ(unwound, c.terminateSelf);
        EXPECT_EQ(MPTerminateTask(task, 0), kMPInvalidIDErr);  // it has ended
    }
    EXPECT_FALSE(MPTaskIsPreemptive(kInvalidID));
    EXPECT_FALSE(MPTaskIsPreemptive(MPCurrentTaskID()));
    EXPECT_GE(MPProcessors(), 1u);
    MPDeleteQueue(progress);
    MPDeleteQueue(termination);
}

TEST(MultiprocessingTasks, AnotherTaskCannotBeStoppedFromOutside) {
    MPQueueID gate = nullptr, termination = nullptr;
    ASSERT_EQ(MPCreateQueue(&gate), noErr);
    ASSERT_EQ(MPCreateQueue(&termination), noErr);
    // Captures nothing, so it converts to a plain function pointer. What the wait returns becomes
    // the task's termination status.
    auto waitForGate = [](void* queue) -> OSStatus {
        return MPWaitOnQueue(static_cast<MPQueueID>(queue), nullptr, nullptr, nullptr, kDurationForever);
    };
    MPTaskID task = nullptr;
    ASSERT_EQ(MPCreateTask(waitForGate, gate, 0, termination, nullptr, nullptr, 0, &task), noErr);
    // Refused, and without effect: the task goes on waiting at the gate. Had it been stopped, the
    // status read below would be -1 instead of noErr.
    EXPECT_EQ(MPTerminateTask(task, -1), unimpErr);
    MPNotifyQueue(gate, nullptr, nullptr, nullptr);
    // Starts as 1, so that noErr, which is 0, must really have been written by the wait.
    void* status = AsPointer(1);
    ASSERT_EQ(MPWaitOnQueue(termination, nullptr, nullptr, &status, kDurationForever), noErr);
    EXPECT_EQ(AsWord(status), noErr);
    // The gate goes only after the termination message, when the task no longer waits on it.
    MPDeleteQueue(gate);
    MPDeleteQueue(termination);
}
