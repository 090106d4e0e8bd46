// CTimer on the real main loop and on a worker's loop; its targets, the
// in-callback flag and what targets throw.

#include "foundation/CTimer.h"
#include "foundation/Exception.h"
#include "foundation/UncaughtException.h"

#include "CoreFoundation/NSException.h"
#include "Runtime/PlatformRuntime.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <thread>
#include <vector>

using namespace std::chrono_literals;
using testsupport::RunMainLoopFor;
using testsupport::RunMainLoopUntil;

namespace {

// Logs what a timer hands over so that a test can look at it after the loop has run. Only fired is
// atomic: the vectors have no lock, so they may be read on the firing thread, or on another thread
// once that one has been joined.
class RecordingTarget : public CTimerTarget {
public:
    std::function<void(CTimer*)> onFire;
    std::vector<UInt32> messages;
    std::vector<void*> data;
    std::vector<EventLoopIdleTimerMessage> idleStates;
    std::vector<bool> flagInside;
    std::atomic<int> fired{0};

    void TimerFired(CTimer* timer, UInt32 message, void* datum) override {
        messages.push_back(message);
        data.push_back(datum);
        flagInside.push_back(CTimer::IsInTimerCallback());
        // Counted after the records are stored, so a test that waits for fired to reach 1 can call
        // front() on the vectors. onFire comes last and may therefore throw or delete the timer.
        ++fired;
        if (onFire)
            onFire(timer);
    }
    void IdleTimerFired(CTimer*, EventLoopIdleTimerMessage state, UInt32, void*) override {
        idleStates.push_back(state);
    }
};

}  // namespace

TEST(CTimer, OneShotFiresOnceWithItsMessageAndIsThenNotInstalled) {
    constexpr UInt32 kMessage = 0x4D736731;  // 'Msg1'
    RecordingTarget target;
    int datum = 0;
    std::unique_ptr<CTimer> timer(CTimer::NewTimer(&target, kMessage, &datum, 0.05, false));
    ASSERT_TRUE(timer);
    EXPECT_TRUE(timer->IsInstalled());
    EXPECT_EQ(timer->GetInterval(), 0.05);
    ASSERT_TRUE(RunMainLoopUntil([&] { return target.fired == 1; }));
    RunMainLoopFor(80ms);
    EXPECT_EQ(target.fired, 1);
    EXPECT_EQ(target.messages.front(), kMessage);
    EXPECT_EQ(target.data.front(), &datum);
    EXPECT_FALSE(timer->IsInstalled());
}

TEST(CTimer, RepeatingFiresUntilStoppedAndRestartBeginsAgain) {
    RecordingTarget target;
    std::unique_ptr<CTimer> timer(CTimer::NewTimer(&target, 0, nullptr, 0.005, true));
    ASSERT_TRUE(RunMainLoopUntil([&] { return target.fired >= 3; }));
    EXPECT_TRUE(timer->IsInstalled());
    timer->Stop();
    EXPECT_FALSE(timer->IsInstalled());
    // Read after Stop(), since the wait may end at 3 or more. The 40 ms that follow would hold
    // about eight firings at 5 ms each.
    int stoppedAt = target.fired;
    RunMainLoopFor(40ms);
    EXPECT_EQ(target.fired, stoppedAt);

    EXPECT_EQ(timer->Restart(), noErr);
    EXPECT_TRUE(timer->IsInstalled());
    // Two more firings, not one: with stoppedAt at 3 the count has to reach 5, which shows that
    // Restart() kept the timer repeating.
    ASSERT_TRUE(RunMainLoopUntil([&] { return target.fired >= stoppedAt + 2; }));
}

TEST(CTimer, InstallingAnInstalledTimerAnswersParamErrAndKeepsTheFirst) {
    RecordingTarget target;
    std::unique_ptr<CTimer> timer(CTimer::CreateTimer(&target, 0, nullptr, 0.01, false));
    ASSERT_TRUE(timer);
    EXPECT_FALSE(timer->IsInstalled());
    ASSERT_EQ(timer->Install(GetMainEventLoop()), noErr);
    // The refusal must leave the first installation working: the timer still fires, and a count of
    // 2 after four more intervals would mean that it had been queued twice.
    EXPECT_EQ(timer->Install(GetMainEventLoop()), paramErr);
    ASSERT_TRUE(RunMainLoopUntil([&] { return target.fired == 1; }));
    RunMainLoopFor(40ms);
    EXPECT_EQ(target.fired, 1);
}

TEST(CTimer, FlagIsSetInsideTheCallbackAndRestoredAlsoWhenTheTargetThrows) {
    RecordingTarget target;
    // Thrown from inside the callback after TimerFired has recorded the flag, so flagInside has an
    // entry even for a firing that ended in an exception.
    target.onFire = [](CTimer*) { RaiseOSErr(CODE_LOCATION, -36); };
    std::unique_ptr<CTimer> timer(CTimer::NewTimer(&target, 0, nullptr, 0.005, true));
    ASSERT_TRUE(RunMainLoopUntil([&] { return target.fired >= 2; }));  // the throw did not stop the timer
    timer->Stop();
    EXPECT_TRUE(target.flagInside.front());
    EXPECT_FALSE(CTimer::IsInTimerCallback());
}

namespace {
std::atomic<int> gUncaught{0};
int CountUncaught(NSException*) {
    ++gUncaught;
    return 0;
}
}  // namespace

TEST(CTimer, ACocoaExceptionGoesToTheUncaughtExceptionHandler) {
    // Kept so that the hook can be put back at the end and later tests do not count into
    // gUncaught.
    UncaughtExceptionHook previous = SetUncaughtExceptionHook(CountUncaught);
    gUncaught = 0;
    RecordingTarget target;
    target.onFire = [](CTimer*) { NSException::raise(NSGenericException, NSSTR("from a timer")); };
    std::unique_ptr<CTimer> timer(CTimer::NewTimer(&target, 0, nullptr, 0.0, false));
    ASSERT_TRUE(RunMainLoopUntil([&] { return gUncaught == 1; }));
    EXPECT_FALSE(CTimer::IsInTimerCallback());
    SetUncaughtExceptionHook(previous);
}

TEST(CTimer, TargetMayDeleteItsOneShotTimerWhenItFires) {
    RecordingTarget target;
    // A raw pointer, as the callback deletes the timer and a unique_ptr would delete it again.
    // onFire can be set after NewTimer because the timer fires only while the loop runs.
    CTimer* timer = CTimer::NewTimer(&target, 0, nullptr, 0.0, false);
    target.onFire = [](CTimer* fired) { delete fired; };
    ASSERT_TRUE(RunMainLoopUntil([&] { return target.fired == 1; }));
    (void)timer;
    RunMainLoopFor(20ms);
    EXPECT_EQ(target.fired, 1);
}

TEST(CTimer, ATimerOutlivingItsTargetCallsNobody) {
    auto target = std::make_unique<RecordingTarget>();
    std::unique_ptr<CTimer> timer(CTimer::NewTimer(target.get(), 0, nullptr, 0.005, true));
    EXPECT_EQ(timer->GetTarget(), target.get());
    target.reset();  // forgot to stop its timer
    EXPECT_EQ(timer->GetTarget(), nullptr);
    RunMainLoopFor(40ms);  // fires without calling the dead target
    // Losing the target does not uninstall the timer: after about eight periods of 5 ms it is
    // still on the loop.
    EXPECT_TRUE(timer->IsInstalled());
}

TEST(CTimer, InstalledOnAWorkersLoopFiresThere) {
    RecordingTarget target;
    std::atomic<bool> onWorker{false};
    std::thread worker([&] {
        const auto self = std::this_thread::get_id();
        target.onFire = [&](CTimer*) {
            onWorker = std::this_thread::get_id() == self;
            QuitEventLoop(GetCurrentEventLoop());
        };
        std::unique_ptr<CTimer> timer(CTimer::CreateTimer(&target, 0, nullptr, 0.01, false));
        ASSERT_EQ(timer->InstallOnCurrentLoop(), noErr);
        RunCurrentEventLoop(10.0);
    });
    // Joining first makes the worker's writes visible here. A failed ASSERT in the lambda leaves
    // only the lambda, and then shows up below as fired still being 0.
    worker.join();
    EXPECT_EQ(target.fired, 1);
    EXPECT_TRUE(onWorker);
}

TEST(CTimer, IdleTimerReportsTheIdleStatesAndAOneShotStopsAtTheEnd) {
    PlatformNoteUserInput();
    struct Case {
        bool repeating;
    } cases[] = {{true}, {false}};
    for (const Case& c : cases) {
        RecordingTarget target;
        std::unique_ptr<CTimer> timer(CTimer::NewIdleTimer(&target, 0, nullptr, 0.02, c.repeating));
        ASSERT_TRUE(timer->IsIdle());
        const size_t wanted = c.repeating ? 3 : 1;  // started and (repeating) idling twice
        ASSERT_TRUE(RunMainLoopUntil([&] { return target.idleStates.size() >= wanted; }));
        EXPECT_EQ(target.idleStates.front(), kEventLoopIdleTimerStarted);
        PlatformNoteUserInput();
        ASSERT_TRUE(RunMainLoopUntil([&] { return target.idleStates.back() == kEventLoopIdleTimerStopped; }));
        // A repeating idle timer stays installed for the next idle period, while a one-shot is off
        // the loop once the stopped state has been reported.
        EXPECT_EQ(timer->IsInstalled(), c.repeating);
    }
}
