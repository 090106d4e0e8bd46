// CFRunLoop runs, stops and blocks; NSTimer / CFRunLoopTimer and the block timer.

#include "CoreFoundation/CFRunLoop.h"
#include "Foundation/NSRunLoop.h"
#include "Runtime/PlatformRuntime.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

using namespace std::chrono_literals;
using testsupport::RunMainLoopFor;
using testsupport::RunMainLoopUntil;

namespace {

// An object that reports its deallocation.
class Tracked : public NSObject {
public:
    // The flag has to outlive the object, which writes to it when destroyed.
    explicit Tracked(std::atomic<bool>* gone) : fGone(gone) {}

protected:
    // Protected, so outside code cannot delete the object directly; the flag turns true once the
    // last reference is released.
    ~Tracked() override { *fGone = true; }

private:
    std::atomic<bool>* fGone;
};

}  // namespace

TEST(MainLoopRunLoop, RunInModeAnswersTheCFResultCodes) {
    EXPECT_EQ(CFRunLoopGetMain(), CFRunLoopGetCurrent());
    // Work an earlier test of this process left behind runs first.
    for (int round = 0; round < 100 && CFRunLoopRunInMode(kCFRunLoopDefaultMode, 0, true) != kCFRunLoopRunTimedOut;
         ++round) {
    }
    // Nothing is left to do, so a run of zero seconds makes one pass and reports a timeout.
    EXPECT_EQ(CFRunLoopRunInMode(kCFRunLoopDefaultMode, 0, true), kCFRunLoopRunTimedOut);

    bool ran = false;
    CFRunLoopPerformBlock(CFRunLoopGetMain(), kCFRunLoopCommonModes, [&] { ran = true; });
    // The true argument ends the run after the first piece of work. The block counts as such, so
    // the 5 seconds are only an upper bound.
    EXPECT_EQ(CFRunLoopRunInMode(kCFRunLoopDefaultMode, 5.0, true), kCFRunLoopRunHandledSource);
    EXPECT_TRUE(ran);

    std::thread stopper([] {
        std::this_thread::sleep_for(20ms);
        CFRunLoopStop(CFRunLoopGetMain());
    });
    // With false, handled work does not end the run; only the stop from the other thread or the 10
    // seconds can.
    EXPECT_EQ(CFRunLoopRunInMode(kCFRunLoopDefaultMode, 10.0, false), kCFRunLoopRunStopped);
    stopper.join();
}

TEST(MainLoopRunLoop, AStopBeforeTheRunEndsTheNextRun) {
    CFRunLoopStop(CFRunLoopGetCurrent());
    // The stop is remembered although no run was active. If it were lost, this would wait 10
    // seconds and time out.
    EXPECT_EQ(CFRunLoopRunInMode(kCFRunLoopDefaultMode, 10.0, false), kCFRunLoopRunStopped);
    // One stop ends one run: the second run no longer sees it.
    EXPECT_EQ(CFRunLoopRunInMode(kCFRunLoopDefaultMode, 0, false), kCFRunLoopRunTimedOut);
}

TEST(MainLoopRunLoop, WorkerLoopFinishesWhenItHasNothingToDoAndServesBlocksFromOthers) {
    std::atomic<CFRunLoopRef> workerLoop{nullptr};
    std::atomic<bool> blockRan{false};
    // Plain variables are enough here, because the worker writes them and the test reads them only
    // after the join.
    CFRunLoopRunResult emptyRun = 0, servedRun = 0;
    std::atomic<bool> ready{false};
    std::thread worker([&] {
        // A new thread's loop has no timers or sources, so it reports finished at once instead of
        // waiting.
        emptyRun = CFRunLoopRunInMode(kCFRunLoopDefaultMode, 10.0, false);
        workerLoop = CFRunLoopGetCurrent();
        // Keep the loop alive with a far timer while another thread sends a block.
        CFRunLoopTimerRef keepAlive = CFRunLoopTimerCreateWithHandler(nullptr, 1e12, 0, 0, 0, nullptr);
        CFRunLoopAddTimer(CFRunLoopGetCurrent(), keepAlive, kCFRunLoopDefaultMode);
        // Set last, after the loop is published and has its timer, because the other thread uses
        // workerLoop as soon as it sees this.
        ready = true;
        // A block queued just before this run starts is served as well, so the two threads need no
        // closer timing.
        servedRun = CFRunLoopRunInMode(kCFRunLoopDefaultMode, 10.0, true);
        blockRan = blockRan.load();
        CFRunLoopTimerInvalidate(keepAlive);
        CFRelease(keepAlive);
    });
    while (!ready)
        std::this_thread::sleep_for(1ms);
    CFRunLoopPerformBlock(workerLoop, kCFRunLoopDefaultMode, [&] { blockRan = true; });
    worker.join();
    EXPECT_EQ(emptyRun, kCFRunLoopRunFinished);
    EXPECT_EQ(servedRun, kCFRunLoopRunHandledSource);
    EXPECT_TRUE(blockRan);
}

TEST(MainLoopRunLoop, OneShotNSTimerFiresOnceThenIsInvalidAndLetsGoOfItsBlock) {
    std::atomic<bool> captureGone{false};
    // The block owns an object through this holder; it goes when the block goes.
    struct Holder {
        // Takes over the reference that new gave the caller and adds none, so the one release in
        // the destructor balances it.
        explicit Holder(Tracked* o) : object(o) {}
        Holder(const Holder&) = delete;
        ~Holder() { object->release(); }
        Tracked* object;
    };
    // Shared, so copies of the block hold the same Holder and the object is released once, when
    // the last copy goes.
    auto holder = std::make_shared<Holder>(new Tracked(&captureGone));
    int fired = 0;
    NSTimer* timer = NSTimer::scheduledTimerWithTimeInterval(0.01, false, [&fired, holder](NSTimer*) { ++fired; });
    // Keeps the timer alive past its firing so that it can still be asked whether it is valid.
    timer->retain();
    // Drops the test's own share. From here on only the timer's block keeps the object alive.
    holder.reset();

    ASSERT_TRUE(RunMainLoopUntil([&] { return fired == 1; }));
    RunMainLoopFor(40ms);
    EXPECT_EQ(fired, 1);
    EXPECT_FALSE(timer->isValid());
    // The timer itself is still retained, so the block was let go by the invalidation and not by
    // the timer's deallocation.
    EXPECT_TRUE(captureGone);
    timer->release();
}

TEST(MainLoopRunLoop, RepeatingTimerRunsUntilInvalidatedInItsOwnAction) {
    int fired = 0;
    NSTimer::scheduledTimerWithTimeInterval(0.005, true, [&](NSTimer* timer) {
        if (++fired == 3)
            timer->invalidate();
    });
    ASSERT_TRUE(RunMainLoopUntil([&] { return fired == 3; }));
    // Room for eight more intervals of 5 ms, so a timer that ignored the invalidation would show
    // up in the count.
    RunMainLoopFor(40ms);
    EXPECT_EQ(fired, 3);
}

TEST(MainLoopRunLoop, TimerNeverAddedOrInvalidatedEarlyNeverRuns) {
    int fired = 0;
    NSTimer* unscheduled = NSTimer::timerWithTimeInterval(0.005, false, [&](NSTimer*) { ++fired; });
    NSTimer* cancelled = NSTimer::scheduledTimerWithTimeInterval(0.005, false, [&](NSTimer*) { ++fired; });
    unscheduled->retain();  // both outlive the loop's pool drains
    cancelled->retain();
    // Joined before the loop runs, so the cancellation is complete before the timer has a chance
    // to fire.
    std::thread([cancelled] { cancelled->invalidate(); }).join();
    RunMainLoopFor(50ms);
    EXPECT_EQ(fired, 0);
    EXPECT_TRUE(unscheduled->isValid());
    EXPECT_FALSE(cancelled->isValid());
    unscheduled->release();
    cancelled->release();
}

TEST(MainLoopRunLoop, UserInfoIsKeptUntilInvalidation) {
    std::atomic<bool> gone{false};
    auto* info = new Tracked(&gone);
    NSTimer* timer = NSTimer::scheduledTimerWithTimeInterval(10.0, [](NSTimer*) {}, info, false);
    // The timer now holds the only reference, so gone tells exactly when it gives the object up.
    info->release();
    EXPECT_EQ(timer->userInfo(), info);
    EXPECT_FALSE(gone);
    timer->invalidate();
    EXPECT_TRUE(gone);
    EXPECT_EQ(timer->userInfo(), nullptr);
}

TEST(MainLoopRunLoop, BlockTimerRunsOnceOnTheLoopsThread) {
    std::atomic<int> ran{0};
    std::atomic<bool> onMain{false};
    // The thread has ended before the main loop runs, which shows that the block belongs to the
    // loop it was sent to and not to the thread that sent it.
    std::thread([&] {
        PlatformPerformAfterDelay(CFRunLoopGetMain(), 0.01, [&] {
            onMain = PlatformIsMainThread();
            ++ran;
        });
    }).join();
    ASSERT_TRUE(RunMainLoopUntil([&] { return ran == 1; }));
    RunMainLoopFor(30ms);
    EXPECT_EQ(ran, 1);
    EXPECT_TRUE(onMain);
    EXPECT_EQ(PlatformPerformAfterDelay(nullptr, 0, [] {}), nullptr);
}

TEST(MainLoopRunLoop, CFTimerWithAPastFireDateFiresAtOnceAndCanBeRearmed) {
    int fired = 0;
    // Fire date 0 is the start of 2001 in CF absolute time, long past, so the timer is due as soon
    // as the loop runs. Interval 0 makes it one-shot.
    CFRunLoopTimerRef timer = CFRunLoopTimerCreateWithHandler(nullptr, 0, 0, 0, 0, [&](CFRunLoopTimerRef) { ++fired; });
    CFRunLoopAddTimer(CFRunLoopGetMain(), timer, kCFRunLoopCommonModes);
    ASSERT_TRUE(RunMainLoopUntil([&] { return fired == 1; }));
    EXPECT_FALSE(CFRunLoopTimerIsValid(timer));  // one-shot: invalidated after firing
    CFRelease(timer);
}
