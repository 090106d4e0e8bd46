// Dispatch queues, groups, semaphores, apply and once, on real threads and the
// real main loop.

#include "Dispatch/Dispatch.h"
#include "Runtime/PlatformRuntime.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <mutex>
#include <set>
#include <thread>
#include <vector>

using namespace std::chrono_literals;
using testsupport::RunMainLoopUntil;

namespace {

// Turns a delay into an absolute deadline counted from the moment of this call, so it should be
// called right where the wait begins. 20ms becomes 20 * NSEC_PER_MSEC nanoseconds.
dispatch_time_t After(std::chrono::milliseconds delay) {
    return dispatch_time(DISPATCH_TIME_NOW, static_cast<int64_t>(delay.count()) * int64_t(NSEC_PER_MSEC));
}

dispatch_queue_t DefaultQueue() { return dispatch_get_global_queue(DISPATCH_QUEUE_PRIORITY_DEFAULT, 0); }

// Owns one reference to a dispatch object.
template <class T> struct StDispatch {
    // The destructor releases without asking, so keep one holder for each created object. The
    // conversion operator lets a holder be passed straight to the dispatch calls.
    T object;
    explicit StDispatch(T made) : object(made) {}
    ~StDispatch() { dispatch_release(object); }
    operator T() const { return object; }
};

}  // namespace

TEST(DispatchMainQueue, BlocksFromWorkersRunOnTheMainThreadInTheOrderEachWorkerQueuedThem) {
    constexpr int kWorkers = 4, kBlocks = 200;
    std::vector<std::vector<int>> seen(kWorkers);  // touched on the main thread only
    std::atomic<bool> offMain{false};
    std::vector<std::thread> workers;
    for (int w = 0; w < kWorkers; ++w)
        workers.emplace_back([&, w] {
            // Each worker queues its numbers 0 to 199 in rising order and does not wait for them
            // to run, which is why the workers can be joined before the main loop turns.
            for (int i = 0; i < kBlocks; ++i)
                dispatch_async(dispatch_get_main_queue(), [&, w, i] {
                    if (!PlatformIsMainThread())
                        offMain = true;
                    seen[w].push_back(i);
                });
        });
    for (auto& worker : workers)
        worker.join();
    // The blocks need the main loop to run them, so the test has to pump it here. Reading seen
    // without a lock is fine because the condition and the blocks share the main thread.
    ASSERT_TRUE(RunMainLoopUntil([&] {
        return std::all_of(seen.begin(), seen.end(), [](auto& s) { return s.size() == kBlocks; });
    }));
    EXPECT_FALSE(offMain);
    // Only the order within one worker is promised; how the four sequences interleave is left
    // open.
    for (auto& sequence : seen)
        EXPECT_TRUE(std::is_sorted(sequence.begin(), sequence.end()));
}

TEST(DispatchMainQueue, ANestedLoopInsideABlockKeepsTheOrder) {
    std::vector<std::string> order;
    dispatch_async(dispatch_get_main_queue(), [&] {
        order.push_back("a begins");
        dispatch_async(dispatch_get_main_queue(), [&] { order.push_back("c"); });
        // Runs the main loop from inside block a until three entries exist. By then "b" was
        // already queued ahead of "c", so the nested loop must append b, then c, before a can
        // write its last entry.
        testsupport::RunMainLoopUntil([&] { return order.size() >= 3; }, 5s);
        order.push_back("a ends");
    });
    dispatch_async(dispatch_get_main_queue(), [&] { order.push_back("b"); });
    ASSERT_TRUE(RunMainLoopUntil([&] { return order.size() == 4; }));
    EXPECT_EQ(order, (std::vector<std::string>{"a begins", "b", "c", "a ends"}));
}

TEST(DispatchMainQueue, SyncFromTheMainThreadRunsAtOnceAndFromAWorkerOnTheMainThread) {
    bool ranInline = false;
    // Queuing the block and waiting for it would hang here, since the main thread would be waiting
    // for itself.
    dispatch_sync(dispatch_get_main_queue(), [&] { ranInline = PlatformIsMainThread(); });
    EXPECT_TRUE(ranInline);

    std::atomic<bool> onMain{false}, returned{false};
    std::thread worker([&] {
        dispatch_sync(dispatch_get_main_queue(), [&] { onMain = PlatformIsMainThread(); });
        returned = true;
    });
    // The worker stays blocked in dispatch_sync until the main loop runs its block. Joining before
    // this loop would deadlock.
    ASSERT_TRUE(RunMainLoopUntil([&] { return returned.load(); }));
    worker.join();
    EXPECT_TRUE(onMain);
    // Asked outside of a block: the main thread still counts as being on the main queue.
    EXPECT_STREQ(dispatch_queue_get_label(DISPATCH_CURRENT_QUEUE_LABEL), "com.apple.main-thread");
}

TEST(DispatchMainQueue, AfterRunsTheBlockLaterOnTheMainQueue) {
    std::atomic<bool> ran{false}, onMain{false};
    dispatch_after(After(20ms), dispatch_get_main_queue(), [&] {
        onMain = PlatformIsMainThread();
        ran = true;
    });
    // Holds however slow the machine is, because the block needs the main loop and nothing has
    // pumped it since dispatch_after.
    EXPECT_FALSE(ran);
    ASSERT_TRUE(RunMainLoopUntil([&] { return ran.load(); }));
    EXPECT_TRUE(onMain);
}

TEST(DispatchQueues, SerialQueueRunsOneBlockAtATimeInOrder) {
    StDispatch<dispatch_queue_t> queue(dispatch_queue_create("test.serial", DISPATCH_QUEUE_SERIAL));
    std::vector<int> order;
    std::atomic<int> running{0}, maxRunning{0};
    StDispatch<dispatch_group_t> group(dispatch_group_create());
    for (int i = 0; i < 100; ++i)
        dispatch_group_async(group, queue, [&, i] {
            // Two overlapping blocks would raise running to 2 and leave that in maxRunning. The
            // vector has no lock of its own and relies on the queue being serial.
            int now = ++running;
            maxRunning = std::max(maxRunning.load(), now);
            order.push_back(i);
            --running;
        });
    // Blocking the main thread is possible here because these blocks do not need its loop.
    ASSERT_EQ(dispatch_group_wait(group, DISPATCH_TIME_FOREVER), 0);
    EXPECT_EQ(maxRunning, 1);
    ASSERT_EQ(order.size(), 100u);
    EXPECT_TRUE(std::is_sorted(order.begin(), order.end()));
}

TEST(DispatchQueues, SyncOnASerialQueueWaitsForEarlierBlocksAndRunsOnTheCaller) {
    StDispatch<dispatch_queue_t> queue(dispatch_queue_create("test.sync", nullptr));
    std::vector<std::string> order;
    std::mutex m;
    dispatch_async(queue, [&] {
        // Keeps the first block busy while dispatch_sync arrives, so an implementation that
        // skipped the wait would put "sync" first.
        std::this_thread::sleep_for(20ms);
        std::lock_guard lock(m);
        order.push_back("async");
    });
    bool onCaller = false;
    dispatch_sync(queue, [&] {
        onCaller = PlatformIsMainThread();
        // This lock is held until the outer block ends. The nested block therefore appends without
        // locking, as std::mutex cannot be locked twice by one thread.
        std::lock_guard lock(m);
        order.push_back("sync");
        // A nested sync onto the same queue runs at once instead of deadlocking.
        dispatch_sync(queue, [&] { order.push_back("nested"); });
        EXPECT_STREQ(dispatch_queue_get_label(DISPATCH_CURRENT_QUEUE_LABEL), "test.sync");
    });
    EXPECT_TRUE(onCaller);
    EXPECT_EQ(order, (std::vector<std::string>{"async", "sync", "nested"}));
}

TEST(DispatchQueues, GlobalQueuesByPriorityAndUnknownIdentifiers) {
    // Priorities and quality-of-service classes share one identifier parameter, and both kinds
    // must find a queue.
    for (long identifier : {DISPATCH_QUEUE_PRIORITY_HIGH, DISPATCH_QUEUE_PRIORITY_DEFAULT, DISPATCH_QUEUE_PRIORITY_LOW,
                            DISPATCH_QUEUE_PRIORITY_BACKGROUND, QOS_CLASS_USER_INITIATED, QOS_CLASS_UTILITY})
        EXPECT_NE(dispatch_get_global_queue(identifier, 0), nullptr) << identifier;
    // Both identifiers must give the very same queue object, not merely an equivalent one. Below,
    // an unknown identifier and non-zero flags each give null.
    EXPECT_EQ(dispatch_get_global_queue(DISPATCH_QUEUE_PRIORITY_DEFAULT, 0), dispatch_get_global_queue(QOS_CLASS_DEFAULT, 0));
    EXPECT_EQ(dispatch_get_global_queue(7, 0), nullptr);
    EXPECT_EQ(dispatch_get_global_queue(0, 1), nullptr);
}

TEST(DispatchQueues, ConcurrentQueueKeepsItselfAliveUntilItsBlocksRan) {
    std::atomic<int> ran{0};
    StDispatch<dispatch_semaphore_t> done(dispatch_semaphore_create(0));
    dispatch_queue_t queue = dispatch_queue_create("test.concurrent", DISPATCH_QUEUE_CONCURRENT);
    // The blocks copy the plain handle, so the signalling block does not reach through the holder
    // on the test's stack.
    dispatch_semaphore_t doneSemaphore = done;
    for (int i = 0; i < 10; ++i)
        dispatch_async(queue, [&, doneSemaphore] {
            // The atomic increment lets exactly one block see 10, whichever runs last, so there is
            // a single signal.
            if (++ran == 10)
                dispatch_semaphore_signal(doneSemaphore);
        });
    // Drops the test's own reference while blocks may still be waiting; from here the queued work
    // has to keep the queue alive. The bounded wait below turns a lost block into a failure and
    // not a hang.
    dispatch_release(queue);
    EXPECT_EQ(dispatch_semaphore_wait(done, dispatch_time(DISPATCH_TIME_NOW, 10 * int64_t(NSEC_PER_SEC))), 0);
}

TEST(DispatchGroups, TimedWaitAnswersNonZeroUntilTheGroupIsEmptyThenNotifyRuns) {
    StDispatch<dispatch_group_t> group(dispatch_group_create());
    StDispatch<dispatch_semaphore_t> release(dispatch_semaphore_create(0));
    dispatch_semaphore_t gate = release;
    dispatch_group_async(group, DefaultQueue(), [gate] { dispatch_semaphore_wait(gate, DISPATCH_TIME_FOREVER); });
    // The group is now held open twice: by the block stuck at the gate and by this enter. Each
    // hold is removed separately below, with a wait in between to show that one alone keeps the
    // group busy.
    dispatch_group_enter(group);

    EXPECT_NE(dispatch_group_wait(group, DISPATCH_TIME_NOW), 0);
    EXPECT_NE(dispatch_group_wait(group, After(20ms)), 0);
    std::atomic<bool> notified{false};
    std::atomic<bool> notifiedOnMain{false};
    // Registered while the group is still busy, so the block must be kept until the last leave.
    dispatch_group_notify(group, dispatch_get_main_queue(), [&] {
        notifiedOnMain = PlatformIsMainThread();
        notified = true;
    });

    dispatch_semaphore_signal(gate);
    EXPECT_NE(dispatch_group_wait(group, After(20ms)), 0);  // one enter still open
    dispatch_group_leave(group);
    EXPECT_EQ(dispatch_group_wait(group, DISPATCH_TIME_FOREVER), 0);
    // The group wait above does not turn the main loop, so the notification can still be pending
    // and has to be pumped.
    ASSERT_TRUE(RunMainLoopUntil([&] { return notified.load(); }));
    EXPECT_TRUE(notifiedOnMain);

    // On a group that is already empty the notify block is submitted straight away, with no
    // further leave needed.
    std::atomic<bool> notifiedAtOnce{false};
    dispatch_group_notify(group, DefaultQueue(), [&] { notifiedAtOnce = true; });
    ASSERT_TRUE(RunMainLoopUntil([&] { return notifiedAtOnce.load(); }));
}

TEST(DispatchGroups, WaitingWorkersDoNotStarveThePool) {
    // Twice as many blocks as cores, each waiting for the last one to arrive.
    const int count = static_cast<int>(std::thread::hardware_concurrency()) * 2 + 2;
    StDispatch<dispatch_group_t> arrived(dispatch_group_create());
    StDispatch<dispatch_group_t> finished(dispatch_group_create());
    dispatch_group_t arrivedGroup = arrived;
    // Every enter is made before the first block starts; otherwise an early block could find the
    // group empty and pass without waiting.
    for (int i = 0; i < count; ++i)
        dispatch_group_enter(arrived);
    // Each block reports its arrival and then waits for the others. With 4 cores there are 10
    // blocks, so a pool fixed at 4 threads would fill with waiters while 6 blocks never arrived.
    // The pool has to add threads when its workers block.
    for (int i = 0; i < count; ++i)
        dispatch_group_async(finished, DefaultQueue(), [arrivedGroup] {
            dispatch_group_leave(arrivedGroup);
            dispatch_group_wait(arrivedGroup, DISPATCH_TIME_FOREVER);
        });
    EXPECT_EQ(dispatch_group_wait(finished, dispatch_time(DISPATCH_TIME_NOW, 20 * int64_t(NSEC_PER_SEC))), 0);
}

TEST(DispatchSemaphores, CountsTimesOutAndWakesWaiters) {
    EXPECT_EQ(dispatch_semaphore_create(-1), nullptr);
    StDispatch<dispatch_semaphore_t> semaphore(dispatch_semaphore_create(1));
    EXPECT_EQ(dispatch_semaphore_wait(semaphore, DISPATCH_TIME_NOW), 0);
    // The count is now 0, so both waits time out. They must give back what they took: if they left
    // the count lowered, the single signal below would not be enough and the endless wait would
    // hang.
    EXPECT_NE(dispatch_semaphore_wait(semaphore, DISPATCH_TIME_NOW), 0);
    EXPECT_NE(dispatch_semaphore_wait(semaphore, After(10ms)), 0);
    EXPECT_EQ(dispatch_semaphore_signal(semaphore), 0);  // nobody waiting
    EXPECT_EQ(dispatch_semaphore_wait(semaphore, DISPATCH_TIME_FOREVER), 0);

    std::atomic<bool> waiting{false};
    std::thread waiter([&] {
        waiting = true;
        EXPECT_EQ(dispatch_semaphore_wait(semaphore, DISPATCH_TIME_FOREVER), 0);
    });
    while (!waiting)
        std::this_thread::sleep_for(1ms);
    // The flag is set just before the waiter blocks, so this pause makes it likely that the signal
    // finds it asleep. If it does not, the count keeps the signal and the wait still succeeds.
    std::this_thread::sleep_for(10ms);
    dispatch_semaphore_signal(semaphore);
    waiter.join();
}

TEST(DispatchApply, EveryIndexRunsOnceAlsoWhenNested) {
    // Gives 16 * 50 = 800 separate counters; outer 2 with inner 7 hits slot 107. The outer calls
    // occupy threads while the inner ones need some, so apply must make progress even when the
    // pool is busy.
    constexpr size_t kOuter = 16, kInner = 50;
    std::vector<std::atomic<int>> hits(kOuter * kInner);
    dispatch_apply(kOuter, DefaultQueue(), [&](size_t outer) {
        dispatch_apply(kInner, DefaultQueue(), [&](size_t inner) { ++hits[outer * kInner + inner]; });
    });
    EXPECT_TRUE(std::all_of(hits.begin(), hits.end(), [](auto& h) { return h == 1; }));
}

TEST(DispatchApply, OnASerialQueueRunsInOrderOnTheCaller) {
    StDispatch<dispatch_queue_t> queue(dispatch_queue_create("test.apply", nullptr));
    std::vector<size_t> order;
    bool allOnCaller = true;
    // Plain variables are enough because a serial queue runs the indexes one after another on the
    // calling thread.
    dispatch_apply(20, queue, [&](size_t i) {
        allOnCaller = allOnCaller && PlatformIsMainThread();
        order.push_back(i);
    });
    EXPECT_TRUE(allOnCaller);
    EXPECT_EQ(order.size(), 20u);
    EXPECT_TRUE(std::is_sorted(order.begin(), order.end()));
}

TEST(DispatchOnce, RunsOnceAndLaterCallersWaitForIt) {
    dispatch_once_t predicate = 0;
    std::atomic<int> runs{0};
    std::atomic<bool> finished{false};
    std::atomic<int> sawUnfinished{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < 8; ++t)
        threads.emplace_back([&] {
            // The sleep holds the first caller inside the block while the others arrive. A caller
            // let through early would find finished still false and be counted in sawUnfinished.
            dispatch_once(&predicate, [&] {
                ++runs;
                std::this_thread::sleep_for(20ms);
                finished = true;
            });
            if (!finished)
                ++sawUnfinished;
        });
    for (auto& thread : threads)
        thread.join();
    EXPECT_EQ(runs, 1);
    EXPECT_EQ(sawUnfinished, 0);

    dispatch_once_t again = 0;
    // A block that throws must leave the predicate unset and pass the exception on, so the next
    // call runs its block as if it were the first.
    EXPECT_THROW(dispatch_once(&again, [] { throw 1; }), int);
    int ranAgain = 0;
    dispatch_once(&again, [&] { ++ranAgain; });
    EXPECT_EQ(ranAgain, 1);
}

TEST(DispatchTime, ArithmeticAroundNowAndForever) {
    // Forever absorbs any offset. The far offsets below must stop short of the two special values:
    // a sum too large may not turn into forever, and 1 plus INT64_MIN may not turn into now, which
    // is 0.
    EXPECT_EQ(dispatch_time(DISPATCH_TIME_FOREVER, -5), DISPATCH_TIME_FOREVER);
    dispatch_time_t now = dispatch_time(DISPATCH_TIME_NOW, 0);
    EXPECT_GT(dispatch_time(now, 1000), now);
    EXPECT_LT(dispatch_time(now, -1000), now);
    EXPECT_NE(dispatch_time(now, INT64_MAX), DISPATCH_TIME_FOREVER);  // far, but a real time
    EXPECT_NE(dispatch_time(1, INT64_MIN), DISPATCH_TIME_NOW);
}

// The program's end waits for the blocks still running on the workers, and for
// those still queued behind them, but never longer than it is told.
TEST(DispatchWorkers, TheEndWaitsForRunningAndQueuedBlocksUpToItsLimit) {
    std::atomic<int> finished{0};
    for (int i = 0; i < 3; ++i)
        dispatch_async(DefaultQueue(), [&finished] {
            std::this_thread::sleep_for(100ms);
            ++finished;
        });
    // The result tells whether the workers finished within the limit, and the count confirms that
    // true was not answered early.
    EXPECT_TRUE(DispatchWaitForWorkersToFinish(10000));
    EXPECT_EQ(finished.load(), 3);

    std::atomic<bool> release{false};
    dispatch_async(DefaultQueue(), [&release] {
        while (!release)
            std::this_thread::sleep_for(1ms);
    });
    EXPECT_FALSE(DispatchWaitForWorkersToFinish(50));
    // The block reads release from this stack frame, so it must be let go and waited for before
    // the test returns.
    release = true;
    EXPECT_TRUE(DispatchWaitForWorkersToFinish(10000));
}
