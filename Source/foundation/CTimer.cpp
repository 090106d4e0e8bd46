/*
 * Wraps Carbon event loop timers in objects that call back a target. Install hands Carbon the
 * CTimer itself as user data; the static callbacks cast it back and reach the target through
 * RunTargetCall. A process-wide map under one mutex links targets to their timers: the constructor
 * enters a timer, its destructor takes it out, and a dying target clears the pointer in the timers
 * still entered for it. The Carbon reference is guarded separately, by each timer's own
 * synchronized region.
 */
#include "foundation/CTimer.h"

#include "foundation/DebugLog.h"
#include "foundation/Exception.h"
#include "foundation/SynchronizedRegion.h"
#include "foundation/UncaughtException.h"

#include <atomic>
#include <mutex>
#include <new>
#include <unordered_map>

namespace {

std::atomic<bool> gInTimerCallback{false};

// Sets the in-timer-callback flag for a scope and restores what it was, also
// when the callback throws.
class StInTimerCallback {
public:
    // Saving the old value matters when callbacks nest: the inner one restores true, and only the
    // outer one goes back to false.
    StInTimerCallback() : fSaved(gInTimerCallback.exchange(true)) {}
    ~StInTimerCallback() { gInTimerCallback = fSaved; }
    StInTimerCallback(const StInTimerCallback&) = delete;
    StInTimerCallback& operator=(const StInTimerCallback&) = delete;

private:
    bool fSaved;
};

// The timers of each target, so that a target going away can be taken off them.
std::mutex& TargetsMutex() {
    static std::mutex m;
    return m;
}
std::unordered_multimap<const CTimerTarget*, CTimer*>& TimersByTarget() {
    // Never deleted, so the map outlasts the destructors of static objects.
    static auto* timers = new std::unordered_multimap<const CTimerTarget*, CTimer*>;
    return *timers;
}

// A target may have several timers, so the entry is matched by timer as well; erasing by key would
// drop the others. The loop must end after the erase, which invalidates the iterator.
void ForgetTimer(const CTimerTarget* target, CTimer* timer) {
    std::lock_guard lock(TargetsMutex());
    auto [first, last] = TimersByTarget().equal_range(target);
    for (auto it = first; it != last; ++it) {
        if (it->second == timer) {
            TimersByTarget().erase(it);
            return;
        }
    }
}

// The frame around every call of a target: nothing it throws reaches the event loop.
template <class Call> void RunTargetCall(Call call) {
    CallCatchingExceptions("a timer callback", [&] {
        StInTimerCallback flag;
        call();
    });
}

CTimer* MakeTimer(CTimerTarget* target, UInt32 message, void* data, double interval, bool repeating, bool idle) {
    try {
        // nothrow covers only the memory for the object. The constructor also adds a map entry,
        // which can throw bad_alloc, hence the catch.
        return new (std::nothrow) CTimer(target, message, data, interval, repeating, idle);
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
}

CTimer* MakeInstalledTimer(CTimerTarget* target, UInt32 message, void* data, double interval, bool repeating,
                           bool idle) {
    CTimer* timer = MakeTimer(target, message, data, interval, repeating, idle);
    if (!timer)
        return nullptr;
    if (OSStatus status = timer->Install(GetMainEventLoop()); status != noErr)
        LogErrorAtLocation(CODE_LOCATION, status, "a new timer could not be installed and will never fire");
    return timer;
}

}  // namespace

// ---------------------------------------------------------------------------
// CTimerTarget

CTimerTarget::~CTimerTarget() {
    // The lock is held while the timers are told. TargetGone must therefore not take this mutex;
    // it just stores null, after which a timer's destructor no longer looks for its map entry.
    std::lock_guard lock(TargetsMutex());
    auto [first, last] = TimersByTarget().equal_range(this);
    for (auto it = first; it != last; ++it)
        it->second->TargetGone();
    TimersByTarget().erase(this);
}

void CTimerTarget::TimerFired(CTimer*, UInt32, void*) {}

void CTimerTarget::IdleTimerFired(CTimer*, EventLoopIdleTimerMessage, UInt32, void*) {}

// ---------------------------------------------------------------------------
// CTimer

CTimer* CTimer::NewTimer(CTimerTarget* target, UInt32 message, void* data, double interval, bool repeating) {
    return MakeInstalledTimer(target, message, data, interval, repeating, false);
}

CTimer* CTimer::NewIdleTimer(CTimerTarget* target, UInt32 message, void* data, double interval, bool repeating) {
    return MakeInstalledTimer(target, message, data, interval, repeating, true);
}

CTimer* CTimer::CreateTimer(CTimerTarget* target, UInt32 message, void* data, double interval, bool repeating) {
    return MakeTimer(target, message, data, interval, repeating, false);
}

CTimer* CTimer::CreateIdleTimer(CTimerTarget* target, UInt32 message, void* data, double interval,
                                bool repeating) {
    return MakeTimer(target, message, data, interval, repeating, true);
}

CTimer::CTimer(CTimerTarget* target, UInt32 message, void* data, double interval, bool repeating, bool idle)
    : fIdle(idle), fRepeating(repeating), fTarget(target), fMessage(message), fData(data), fInterval(interval) {
    // A null target is allowed: the timer is not entered in the map, and its callbacks call
    // nobody.
    if (target) {
        std::lock_guard lock(TargetsMutex());
        TimersByTarget().emplace(target, this);
    }
}

CTimer::~CTimer() {
    // Stopping comes first, so that Carbon no longer holds this object when its entry goes. An
    // exception leaving a destructor would end the process.
    try {
        Stop();
    } catch (...) {
        LogErrorAtLocation(CODE_LOCATION, -1, "stopping a timer failed");
    }
    if (CTimerTarget* target = GetTarget())
        ForgetTimer(target, this);
}

CTimerTarget* CTimer::GetTarget() const { return fTarget.load(); }

void CTimer::TargetGone() { fTarget.store(nullptr); }

OSStatus CTimer::Install(EventLoopRef loop) {
    StSynchronizedRegion region(this);
    // A second install would overwrite the reference to the running Carbon timer, and Stop could
    // no longer remove it.
    if (fTimer)
        return paramErr;
    // With an interval of 0.5, a repeating timer gets a delay and a period of 0.5 seconds; a
    // one-shot timer gets the same delay and an endless period.
    const double period = fRepeating ? fInterval : kEventDurationForever;
    if (fIdle)
        return InstallEventLoopIdleTimer(loop, fInterval, period, NewEventLoopIdleTimerUPP(IdleTimerCallback), this,
                                         &fTimer);
    return InstallEventLoopTimer(loop, fInterval, period, NewEventLoopTimerUPP(TimerCallback), this, &fTimer);
}

OSStatus CTimer::InstallOnCurrentLoop() { return Install(GetCurrentEventLoop()); }

void CTimer::Stop() {
    StSynchronizedRegion region(this);
    if (fTimer) {
        RemoveEventLoopTimer(fTimer);
        // Clearing the reference makes a second Stop harmless and lets Install succeed again.
        fTimer = nullptr;
    }
}

OSStatus CTimer::Restart() {
    // Held across both steps, so no other thread can install in between. Stop and Install enter
    // the same region again, so it has to be re-entrant.
    StSynchronizedRegion region(this);
    Stop();
    return InstallOnCurrentLoop();
}

bool CTimer::IsInstalled() const {
    StSynchronizedRegion region(this);
    return fTimer != nullptr;
}

void CTimer::SetNextFireTime(double seconds) {
    StSynchronizedRegion region(this);
    if (fTimer)
        SetEventLoopTimerNextFireTime(fTimer, seconds);
}

bool CTimer::IsInTimerCallback() { return gInTimerCallback; }

void CTimer::TimerCallback(EventLoopTimerRef, void* userData) {
    auto* timer = static_cast<CTimer*>(userData);
    const UInt32 message = timer->fMessage;
    void* const data = timer->fData;
    RunTargetCall([&] {
        // A one-shot timer stops first, so that its target may restart or delete it.
        if (!timer->fRepeating)
            timer->Stop();
        // Nothing reads the timer after this call, which is what lets the target delete it;
        // further work on the timer belongs before it.
        if (CTimerTarget* target = timer->GetTarget())
            target->TimerFired(timer, message, data);
    });
}

void CTimer::IdleTimerCallback(EventLoopTimerRef, EventLoopIdleTimerMessage state, void* userData) {
    auto* timer = static_cast<CTimer*>(userData);
    const UInt32 message = timer->fMessage;
    void* const data = timer->fData;
    RunTargetCall([&] {
        // A one-shot idle timer stays installed until the stopped state, since removing it earlier
        // would cut off the remaining messages of that idle period. The target still receives the
        // stopped message.
        if (state == kEventLoopIdleTimerStopped && !timer->fRepeating)
            timer->Stop();
        if (CTimerTarget* target = timer->GetTarget())
            target->IdleTimerFired(timer, state, message, data);
    });
}
