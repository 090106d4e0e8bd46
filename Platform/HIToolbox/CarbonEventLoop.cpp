/*
 * Puts the Carbon event loop and timer calls on top of ThreadLoop, whose pointers serve directly
 * as loop references. An installed timer owns itself until it is removed, while the loop's
 * callback and the idle registry hold weak references to it. Idle timers are a small state machine
 * that re-arms one underlying loop timer at each wake. It is driven by the shared time and count
 * of user input, which PlatformNoteUserInput updates before waking the timers that are idling.
 */
#include "HIToolbox/CarbonEventLoop.h"

#include "CoreFoundation/ThreadLoop.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <memory>
#include <mutex>
#include <vector>

using platform::LoopClock;
using platform::LoopTimer;
using platform::ThreadLoop;

namespace {

EventTime SecondsOf(LoopClock::duration d) { return std::chrono::duration<double>(d).count(); }

EventTime Now() { return SecondsOf(LoopClock::now().time_since_epoch()); }

// The last user input: its time and a count of inputs so far.
const EventTime gProcessStart = Now();
std::atomic<EventTime> gLastInputTime{gProcessStart};
std::atomic<uint64_t> gInputCount{0};

// These casts carry no ownership: the references handed out come from get(), so holding one does
// not keep the loop alive.
ThreadLoop* LoopOf(EventLoopRef loop) { return reinterpret_cast<ThreadLoop*>(loop); }
EventLoopRef RefOf(ThreadLoop* loop) { return reinterpret_cast<EventLoopRef>(loop); }

}  // namespace

// One installed timer. The installer's reference is dropped by
// RemoveEventLoopTimer; a running callback holds another, so the timer (and the
// reference its callback was given) stays valid until the callback returns.
struct __EventLoopTimer {
    // A deliberate reference to itself. It keeps the timer alive while callers hold only a raw
    // pointer; moving it out in RemoveEventLoopTimer breaks the cycle.
    std::shared_ptr<__EventLoopTimer> installed;
    std::shared_ptr<LoopTimer> timer;
    std::atomic<bool> removed{false};
    void* userData = nullptr;
    EventLoopTimerUPP proc = nullptr;

    // Idle timers only.
    EventLoopIdleTimerUPP idleProc = nullptr;
    EventTime idleDelay = 0;
    EventTime idleInterval = 0;
    EventTime installedAt = 0;
    std::atomic<bool> idling{false};
    // The input count when idling began. A different count at a later wake means that input came
    // in between.
    uint64_t inputCountAtStart = 0;

    void fireOrdinary() {
        if (!removed)
            proc(this, userData);
    }
    void fireIdle();
};

namespace {

std::mutex& IdleRegistryMutex() {
    static std::mutex m;
    return m;
}
std::vector<std::weak_ptr<__EventLoopTimer>>& IdleRegistry() {
    static std::vector<std::weak_ptr<__EventLoopTimer>> timers;
    return timers;
}

// The registry lets PlatformNoteUserInput find idle timers without owning them. Expired entries
// are swept at each registration, so removed timers do not pile up.
void RegisterIdleTimer(const std::shared_ptr<__EventLoopTimer>& timer) {
    std::lock_guard lock(IdleRegistryMutex());
    auto& timers = IdleRegistry();
    std::erase_if(timers, [](const auto& weak) { return weak.expired(); });
    timers.push_back(timer);
}

// The callback that a loop timer runs: only while the Carbon timer lives.
std::function<void()> FireFunction(const std::shared_ptr<__EventLoopTimer>& ref, bool idle) {
    // A strong reference captured here would keep the timer alive for as long as the loop kept the
    // function. The lock below lasts for the whole call, which lets a callback remove its own
    // timer.
    std::weak_ptr<__EventLoopTimer> weak = ref;
    return [weak, idle] {
        if (auto self = weak.lock()) {
            if (idle)
                self->fireIdle();
            else
                self->fireOrdinary();
        }
    };
}

}  // namespace

void __EventLoopTimer::fireIdle() {
    if (removed)
        return;
    const EventTime now = Now();
    // Idleness counts from the later of installation and last input: with input at 10 s,
    // installation at 12 s and a delay of 5 s, the start is due at 17 s.
    const EventTime idleSince = std::max(installedAt, gLastInputTime.load());
    const uint64_t inputs = gInputCount.load();
    // The next firing is armed before the callback, so that the callback may
    // change it (or remove the timer).
    if (!idling) {
        // The millisecond of slack accepts a slightly early wake: with a delay of 5 s, waking
        // after 4.9995 s counts as idle, while waking after 3 s re-arms for the remaining 2 s.
        if (now - idleSince + kEventDurationMillisecond < idleDelay) {
            timer->setNextFireTime(idleDelay - (now - idleSince));
            return;
        }
        idling = true;
        inputCountAtStart = inputs;
        // Without an interval the timer is disarmed here, and the next user input arms it again to
        // report the stop.
        timer->setNextFireTime(idleInterval > 0 ? idleInterval : kEventDurationForever);
        idleProc(this, kEventLoopIdleTimerStarted, userData);
    } else if (inputs != inputCountAtStart) {
        idling = false;
        // Counts the next idle period from the last input: a delay of 5 s and input 0.2 s ago give
        // 4.8 s. The floor of 0 matters because a negative time would disarm the timer.
        timer->setNextFireTime(std::max(0.0, idleDelay - (now - idleSince)));
        idleProc(this, kEventLoopIdleTimerStopped, userData);
    } else {
        timer->setNextFireTime(idleInterval > 0 ? idleInterval : kEventDurationForever);
        idleProc(this, kEventLoopIdleTimerIdling, userData);
    }
}

EventLoopRef GetMainEventLoop() { return RefOf(ThreadLoop::main().get()); }

EventLoopRef GetCurrentEventLoop() { return RefOf(ThreadLoop::current().get()); }

EventTime GetCurrentEventTime() { return Now(); }

OSStatus RunCurrentEventLoop(EventTimeout timeout) {
    // A negative time-out means no limit, expressed as a number of seconds too large ever to
    // elapse.
    const double seconds = timeout < 0 ? 1e300 : timeout;
    switch (ThreadLoop::current()->run(seconds, false)) {
    case ThreadLoop::RunResult::Stopped:
        return eventLoopQuitErr;
    default:
        return eventLoopTimedOutErr;
    }
}

OSStatus QuitEventLoop(EventLoopRef loop) {
    if (!loop)
        return paramErr;
    LoopOf(loop)->stop();
    return noErr;
}

// ---------------------------------------------------------------------------
// Timers

namespace {

OSStatus Install(EventLoopRef loop, EventTimerInterval firstDelay, EventTimerInterval interval,
                 const std::shared_ptr<__EventLoopTimer>& ref, bool idle, EventLoopTimerRef* outTimer) {
    ref->timer = LoopOf(loop)->addTimer(firstDelay < 0 ? -1.0 : firstDelay, interval > 0 ? interval : 0,
                                        FireFunction(ref, idle));
    if (!ref->timer)
        return paramErr;  // the loop's thread has ended
    // Set only after the loop accepted the timer, so a failed installation leaves no cycle and the
    // timer is freed when the installer returns.
    ref->installed = ref;
    *outTimer = ref.get();
    return noErr;
}

}  // namespace

OSStatus InstallEventLoopTimer(EventLoopRef loop, EventTimerInterval firstDelay, EventTimerInterval interval,
                               EventLoopTimerUPP proc, void* userData, EventLoopTimerRef* outTimer) {
    if (!loop || !proc || !outTimer)
        return paramErr;
    auto ref = std::make_shared<__EventLoopTimer>();
    ref->proc = proc;
    ref->userData = userData;
    return Install(loop, firstDelay, interval, ref, false, outTimer);
}

OSStatus InstallEventLoopIdleTimer(EventLoopRef loop, EventTimerInterval firstDelay, EventTimerInterval interval,
                                   EventLoopIdleTimerUPP proc, void* userData, EventLoopTimerRef* outTimer) {
    if (!loop || !proc || !outTimer)
        return paramErr;
    auto ref = std::make_shared<__EventLoopTimer>();
    ref->idleProc = proc;
    ref->userData = userData;
    ref->idleDelay = firstDelay < 0 ? 0 : firstDelay;
    ref->idleInterval = interval > 0 ? interval : 0;
    ref->installedAt = Now();
    // The underlying timer only wakes the idle logic; it re-arms itself.
    OSStatus status = Install(loop, ref->idleDelay, 0, ref, true, outTimer);
    if (status == noErr)
        RegisterIdleTimer(ref);
    return status;
}

OSStatus RemoveEventLoopTimer(EventLoopTimerRef timer) {
    if (!timer)
        return paramErr;
    // Set before anything else, so that a firing that has already locked its weak reference but
    // not yet tested the flag returns without calling the procedure.
    timer->removed = true;
    if (timer->timer)
        timer->timer->remove();
    // Frees the timer now, or when its running callback returns.
    auto installed = std::move(timer->installed);
    return noErr;
}

OSStatus SetEventLoopTimerNextFireTime(EventLoopTimerRef timer, EventTimerInterval nextFire) {
    if (!timer || !timer->timer)
        return paramErr;
    timer->timer->setNextFireTime(nextFire < 0 ? -1.0 : nextFire);
    return noErr;
}

// ---------------------------------------------------------------------------
// User input

void PlatformNoteUserInput() {
    gLastInputTime = Now();
    ++gInputCount;
    // Idle timers that are idling learn at once that the idleness ended.
    std::vector<std::shared_ptr<__EventLoopTimer>> idling;
    {
        // The timers are only collected under the lock; the strong references keep them valid
        // while they are armed after it. Firing at 0 makes fireIdle see the changed count on the
        // loop's own thread. Timers not yet idling are left alone, as they work out their
        // remaining delay when they wake.
        std::lock_guard lock(IdleRegistryMutex());
        for (auto& weak : IdleRegistry())
            if (auto timer = weak.lock(); timer && timer->idling && !timer->removed)
                idling.push_back(std::move(timer));
    }
    for (auto& timer : idling)
        timer->timer->setNextFireTime(0);
}

EventTime PlatformSecondsSinceUserInput() { return Now() - gLastInputTime.load(); }
