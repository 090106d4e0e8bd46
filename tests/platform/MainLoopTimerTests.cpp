// Carbon event-loop timers and idle timers on the real main loop and on a
// worker thread's loop.

#include "HIToolbox/CarbonEventLoop.h"
#include "Runtime/PlatformRuntime.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

using namespace std::chrono_literals;
using testsupport::RunMainLoopFor;
using testsupport::RunMainLoopUntil;

namespace {

// What a timer callback saw.
struct Firings {
    // Guards names only; the counters are atomic so that a test can poll them without the lock.
    std::mutex mutex;
    std::vector<std::string> names;
    std::atomic<int> count{0};
    // Starts true and is only ever cleared, so a single callback on another thread is enough to
    // fail the check. It also reads true when nothing has fired, so check count first.
    std::atomic<bool> allOnMainThread{true};
    int removeAfter = 0;  // remove the timer from inside its callback after this many firings
    // Used by tests whose callback removes the timer: it is cleared there, so null afterwards
    // means the removal was reached.
    EventLoopTimerRef timer = nullptr;
    std::string name;

    void note(const std::string& who) {
        if (!PlatformIsMainThread())
            allOnMainThread = false;
        std::lock_guard lock(mutex);
        names.push_back(who);
    }
};

// Expects userData to be a Firings that outlives the timer. The name is recorded before count goes
// up, so a test that sees the new count also finds the name in the list.
void CountingProc(EventLoopTimerRef timer, void* userData) {
    auto* firings = static_cast<Firings*>(userData);
    firings->note(firings->name);
    int fired = ++firings->count;
    if (firings->removeAfter > 0 && fired == firings->removeAfter) {
        // The timer is removed while its own callback is running. The reference is dead after this
        // and must not be used again.
        EXPECT_EQ(RemoveEventLoopTimer(timer), noErr);
        firings->timer = nullptr;
    }
}

// Removes the timer when the scope ends, also when an ASSERT leaves the test early. Declare it
// after the Firings it reports to, so that it is destroyed first. Do not use it for a timer that
// is removed elsewhere, or the removal would happen twice.
struct StTimer {
    EventLoopTimerRef timer = nullptr;
    ~StTimer() {
        if (timer)
            RemoveEventLoopTimer(timer);
    }
};

}  // namespace

TEST(MainLoopTimers, OneShotFiresOnceAndStaysInstalledUntilRearmed) {
    Firings firings;
    StTimer timer;
    ASSERT_EQ(InstallEventLoopTimer(GetMainEventLoop(), 0.02, 0, NewEventLoopTimerUPP(CountingProc), &firings,
                                    &timer.timer),
              noErr);
    ASSERT_TRUE(RunMainLoopUntil([&] { return firings.count == 1; }));
    // Three times the original delay, long enough for an unwanted second firing to show.
    RunMainLoopFor(60ms);
    EXPECT_EQ(firings.count, 1);

    // This works on the same reference, so a one-shot timer that has fired is idle but still
    // installed.
    ASSERT_EQ(SetEventLoopTimerNextFireTime(timer.timer, 0.01), noErr);
    ASSERT_TRUE(RunMainLoopUntil([&] { return firings.count == 2; }));
    EXPECT_TRUE(firings.allOnMainThread);
}

TEST(MainLoopTimers, RepeatingTimerRemovedInsideItsCallbackStops) {
    Firings firings;
    firings.removeAfter = 3;
    // The reference is stored inside firings so that the callback can clear it when it removes the
    // timer after the third firing.
    ASSERT_EQ(InstallEventLoopTimer(GetMainEventLoop(), 0.005, 0.005, CountingProc, &firings, &firings.timer),
              noErr);
    ASSERT_TRUE(RunMainLoopUntil([&] { return firings.count == 3; }));
    RunMainLoopFor(50ms);
    EXPECT_EQ(firings.count, 3);
    EXPECT_EQ(firings.timer, nullptr);
}

TEST(MainLoopTimers, TimersFallingDueTogetherFireInTheOrderTheyWereArmed) {
    Firings firings;
    // Created at full size, because growing the vector would copy StTimer guards, and each copy
    // would remove the same timer.
    std::vector<StTimer> timers(4);
    // All callbacks record into one list.
    auto proc = [](EventLoopTimerRef, void* userData) {
        // Each timer gets its own pair, with its own letter, but all pairs point at the same
        // Firings.
        auto* pair = static_cast<std::pair<Firings*, std::string>*>(userData);
        pair->first->note(pair->second);
        ++pair->first->count;
    };
    std::vector<std::pair<Firings*, std::string>> data = {
        {&firings, "a"}, {&firings, "b"}, {&firings, "c"}, {&firings, "early"}};
    // a, b, c are due at the same moment (armed after the fact); "early" is due first.
    for (int i = 0; i < 3; ++i)
        ASSERT_EQ(InstallEventLoopTimer(GetMainEventLoop(), kEventDurationForever, 0, proc, &data[i],
                                        &timers[i].timer),
                  noErr);
    // Arming happens in a second pass with equal delays, so the order of these calls is what
    // decides between a, b and c.
    for (int i = 0; i < 3; ++i)
        SetEventLoopTimerNextFireTime(timers[i].timer, 0.03);
    ASSERT_EQ(InstallEventLoopTimer(GetMainEventLoop(), 0.0, 0, proc, &data[3], &timers[3].timer), noErr);
    ASSERT_TRUE(RunMainLoopUntil([&] { return firings.count == 4; }));
    // "early" was installed last but is due first. Due time comes before arming order, and arming
    // order settles the rest.
    EXPECT_EQ(firings.names, (std::vector<std::string>{"early", "a", "b", "c"}));
}

TEST(MainLoopTimers, DisarmedTimerWaitsForItsNextFireTime) {
    Firings firings;
    StTimer timer;
    ASSERT_EQ(InstallEventLoopTimer(GetMainEventLoop(), 0.01, 0.01, CountingProc, &firings, &timer.timer), noErr);
    // Done before the loop gets to run, so the first firing after 10 ms cannot slip through.
    ASSERT_EQ(SetEventLoopTimerNextFireTime(timer.timer, kEventDurationForever), noErr);
    RunMainLoopFor(60ms);
    EXPECT_EQ(firings.count, 0);
    // Only the next fire time is given. The 10 ms interval from the installation has survived the
    // pause, which the second firing proves.
    ASSERT_EQ(SetEventLoopTimerNextFireTime(timer.timer, 0), noErr);
    ASSERT_TRUE(RunMainLoopUntil([&] { return firings.count >= 2; }));  // and it repeats again
}

TEST(MainLoopTimers, InstalledFromAWorkerOnTheMainLoopFiresOnTheMainThread) {
    Firings firings;
    StTimer timer;
    // The installing thread is gone before the timer is due, so the callback must run on the
    // thread of the loop it was installed on.
    std::thread([&] {
        EXPECT_EQ(InstallEventLoopTimer(GetMainEventLoop(), 0.01, 0, CountingProc, &firings, &timer.timer), noErr);
    }).join();
    ASSERT_TRUE(RunMainLoopUntil([&] { return firings.count == 1; }));
    EXPECT_TRUE(firings.allOnMainThread);
}

TEST(MainLoopTimers, RemovedFromAnotherThreadBeforeItFiresNeverFires) {
    Firings firings;
    EventLoopTimerRef timer = nullptr;
    ASSERT_EQ(InstallEventLoopTimer(GetMainEventLoop(), 0.03, 0, CountingProc, &firings, &timer), noErr);
    // Joined before the main loop runs, so the removal comes ahead of the 30 ms delay. The test
    // then runs the loop for 80 ms to let a stray firing appear.
    std::thread([&] { EXPECT_EQ(RemoveEventLoopTimer(timer), noErr); }).join();
    RunMainLoopFor(80ms);
    EXPECT_EQ(firings.count, 0);
}

TEST(MainLoopTimers, WorkerLoopRunsItsOwnTimersUntilQuit) {
    std::atomic<int> fired{0};
    std::atomic<bool> onWorker{false};
    std::thread::id worker;
    OSStatus runResult = noErr;
    // The callback is passed as a plain function pointer, so its lambda cannot capture; what it
    // needs travels through userData instead.
    struct Data {
        std::atomic<int>* fired;
        std::atomic<bool>* onWorker;
        std::thread::id* worker;
    } data{&fired, &onWorker, &worker};
    std::thread thread([&] {
        // Set before the timer is installed, because the callback compares its own thread with
        // this value.
        worker = std::this_thread::get_id();
        EventLoopTimerRef timer = nullptr;
        auto proc = [](EventLoopTimerRef, void* userData) {
            auto* d = static_cast<Data*>(userData);
            *d->onWorker = std::this_thread::get_id() == *d->worker;
            // The third firing quits the loop from inside it, so RunCurrentEventLoop returns the
            // quit code and not a timeout after 10 seconds.
            if (++*d->fired == 3)
                QuitEventLoop(GetCurrentEventLoop());
        };
        EXPECT_EQ(InstallEventLoopTimer(GetCurrentEventLoop(), 0.005, 0.005, proc, &data, &timer), noErr);
        runResult = RunCurrentEventLoop(10.0);
        // The repeating timer is still installed after the quit and is removed on the thread that
        // owns the loop.
        RemoveEventLoopTimer(timer);
    });
    thread.join();
    EXPECT_EQ(runResult, eventLoopQuitErr);
    EXPECT_EQ(fired, 3);
    EXPECT_TRUE(onWorker);
}

TEST(MainLoopTimers, InstallRefusesMissingArguments) {
    EventLoopTimerRef timer = nullptr;
    // Loop, callback and the place for the new reference are each left out in turn. A null
    // userData appears in all three calls and is not what they test.
    EXPECT_EQ(InstallEventLoopTimer(nullptr, 0, 0, CountingProc, nullptr, &timer), paramErr);
    EXPECT_EQ(InstallEventLoopTimer(GetMainEventLoop(), 0, 0, nullptr, nullptr, &timer), paramErr);
    EXPECT_EQ(InstallEventLoopTimer(GetMainEventLoop(), 0, 0, CountingProc, nullptr, nullptr), paramErr);
    EXPECT_EQ(RemoveEventLoopTimer(nullptr), paramErr);
    EXPECT_EQ(SetEventLoopTimerNextFireTime(nullptr, 0), paramErr);
}

// ---------------------------------------------------------------------------
// Idle timers

namespace {

struct IdleStates {
    // Messages in the order they arrived. No lock is needed, since the tests install these timers
    // on the main loop and run it themselves.
    std::vector<EventLoopIdleTimerMessage> states;
    // 0 means never: stoppedSeen is raised before the comparison, so it is at least 1 by then.
    int removeAtStopped = 0;  // remove the timer when the n-th "stopped" arrives
    int stoppedSeen = 0;
};

void IdleProc(EventLoopTimerRef timer, EventLoopIdleTimerMessage state, void* userData) {
    auto* idle = static_cast<IdleStates*>(userData);
    idle->states.push_back(state);
    // The order of the two conditions matters: only a "stopped" message raises the counter, so the
    // other states do not shift the n-th stop.
    if (state == kEventLoopIdleTimerStopped && ++idle->stoppedSeen == idle->removeAtStopped)
        RemoveEventLoopTimer(timer);
}

size_t Count(const std::vector<EventLoopIdleTimerMessage>& states, EventLoopIdleTimerMessage state) {
    return static_cast<size_t>(std::count(states.begin(), states.end(), state));
}

}  // namespace

TEST(MainLoopIdleTimers, RepeatingIdleTimerStartsIdlesAndStopsWhenInputResumes) {
    // Restarts the idle clock, so that quiet time from before the test does not count towards the
    // delay.
    PlatformNoteUserInput();
    IdleStates idle;
    EventLoopTimerRef timer = nullptr;
    // The idle period begins after 30 ms without input, and idling messages then follow every 10
    // ms.
    ASSERT_EQ(InstallEventLoopIdleTimer(GetMainEventLoop(), 0.03, 0.01, NewEventLoopIdleTimerUPP(IdleProc), &idle,
                                        &timer),
              noErr);
    ASSERT_TRUE(RunMainLoopUntil([&] { return Count(idle.states, kEventLoopIdleTimerIdling) >= 2; }));
    EXPECT_EQ(idle.states.front(), kEventLoopIdleTimerStarted);
    EXPECT_EQ(Count(idle.states, kEventLoopIdleTimerStarted), 1u);

    // New input ends the idle period: one "stopped" arrives, and no idling message follows it
    // until the timer starts again.
    PlatformNoteUserInput();
    ASSERT_TRUE(RunMainLoopUntil([&] { return Count(idle.states, kEventLoopIdleTimerStopped) == 1; }));
    EXPECT_EQ(idle.states.back(), kEventLoopIdleTimerStopped);

    // The next idle period starts it again.
    ASSERT_TRUE(RunMainLoopUntil([&] { return Count(idle.states, kEventLoopIdleTimerStarted) == 2; }));
    // The timer would go on into later idle periods with a pointer to the local idle, so it must
    // be removed before the test returns.
    RemoveEventLoopTimer(timer);
}

TEST(MainLoopIdleTimers, OneShotIdleTimerStartsOnceAndStopsOnInput) {
    PlatformNoteUserInput();
    IdleStates idle;
    // The callback removes the timer on the first "stopped", which is why this test has no removal
    // at its end.
    idle.removeAtStopped = 1;
    EventLoopTimerRef timer = nullptr;
    ASSERT_EQ(InstallEventLoopIdleTimer(GetMainEventLoop(), 0.02, 0, IdleProc, &idle, &timer), noErr);
    ASSERT_TRUE(RunMainLoopUntil([&] { return !idle.states.empty(); }));
    // With interval 0 there are no idling messages, so the single "started" must still stand alone
    // after this wait.
    RunMainLoopFor(60ms);
    EXPECT_EQ(idle.states, (std::vector<EventLoopIdleTimerMessage>{kEventLoopIdleTimerStarted}));

    PlatformNoteUserInput();
    ASSERT_TRUE(RunMainLoopUntil([&] { return idle.states.size() == 2; }));
    EXPECT_EQ(idle.states.back(), kEventLoopIdleTimerStopped);
    // Three times the 20 ms delay without input: a timer that was still installed would have
    // started again.
    RunMainLoopFor(60ms);  // removed from its own callback: nothing more
    EXPECT_EQ(idle.states.size(), 2u);
}

TEST(MainLoopIdleTimers, InputDuringTheDelayPostponesTheStart) {
    PlatformNoteUserInput();
    IdleStates idle;
    EventLoopTimerRef timer = nullptr;
    ASSERT_EQ(InstallEventLoopIdleTimer(GetMainEventLoop(), 0.25, 0, IdleProc, &idle, &timer), noErr);
    // 400 ms of typing is longer than the 250 ms delay, so a timer counting from its installation
    // would start during the loop. Input comes about every 10 ms, which leaves a wide margin on
    // slow machines.
    auto until = std::chrono::steady_clock::now() + 400ms;
    while (std::chrono::steady_clock::now() < until) {  // the user keeps typing
        PlatformNoteUserInput();
        RunMainLoopFor(10ms);
    }
    EXPECT_TRUE(idle.states.empty());
    // Once the input stops, the full delay passes and the start arrives.
    ASSERT_TRUE(RunMainLoopUntil([&] { return !idle.states.empty(); }));
    EXPECT_EQ(idle.states.front(), kEventLoopIdleTimerStarted);
    // A loose bound: about a quarter of a second is expected, and the check only shows that the
    // clock counts from the latest input.
    EXPECT_LT(PlatformSecondsSinceUserInput(), 10.0);
    RemoveEventLoopTimer(timer);
}
