#pragma once
// CTimer: a one-shot or repeating timer, or an idle timer (it fires only
// while the user is idle), on a Carbon event loop - normally the main one. It
// calls back a CTimerTarget with a message number and a data pointer chosen by
// whoever made it.
//
// A timer is owned by whoever made it (usually a field of its target). A target
// that goes away while timers still point at it is taken off them (they then
// fire without calling anybody), so a forgotten timer never calls a dead target.
//
// Timers fire on the thread of the loop they were installed on. Install, Stop
// and Restart lock the timer's synchronized region, so they may be called from
// other threads.

#include "CoreFoundation/CFBase.h"
#include "HIToolbox/CarbonEventLoop.h"

#include <atomic>

class CTimer;

class CTimerTarget {
public:
    CTimerTarget() = default;
    CTimerTarget(const CTimerTarget&) = delete;
    CTimerTarget& operator=(const CTimerTarget&) = delete;
    virtual ~CTimerTarget();

    virtual void TimerFired(CTimer* timer, UInt32 message, void* data);
    virtual void IdleTimerFired(CTimer* timer, EventLoopIdleTimerMessage state, UInt32 message, void* data);
};

class CTimer {
public:
    // A new timer installed at once on the main event loop, or null when it
    // cannot be made. An install failure leaves it not installed (it never
    // fires); the failure is written to the debug log.
    static CTimer* NewTimer(CTimerTarget* target, UInt32 message, void* data, double interval, bool repeating);
    static CTimer* NewIdleTimer(CTimerTarget* target, UInt32 message, void* data, double interval, bool repeating);
    // A new timer that is not installed yet, or null.
    static CTimer* CreateTimer(CTimerTarget* target, UInt32 message, void* data, double interval, bool repeating);
    static CTimer* CreateIdleTimer(CTimerTarget* target, UInt32 message, void* data, double interval,
                                   bool repeating);

    // Fills the fields; not installed. The interval is the first delay and,
    // when repeating, the period (seconds).
    CTimer(CTimerTarget* target, UInt32 message, void* data, double interval, bool repeating, bool idle = false);
    // Stops the timer (never lets an exception escape).
    virtual ~CTimer();
    CTimer(const CTimer&) = delete;
    CTimer& operator=(const CTimer&) = delete;

    // paramErr when already installed; otherwise the status of installing the
    // Carbon timer on the loop.
    OSStatus Install(EventLoopRef loop);
    OSStatus InstallOnCurrentLoop();
    // Removes the Carbon timer when installed.
    void Stop();
    // Stop, then install on the current thread's event loop (a fresh first delay).
    OSStatus Restart();
    bool IsInstalled() const;
    double GetInterval() const { return fInterval; }
    // Fires next `seconds` from now, when installed.
    void SetNextFireTime(double seconds);

    bool IsIdle() const { return fIdle; }
    bool IsRepeating() const { return fRepeating; }
    CTimerTarget* GetTarget() const;

    // True while a timer callback runs (one flag for the whole process).
    static bool IsInTimerCallback();

private:
    friend class CTimerTarget;
    static void TimerCallback(EventLoopTimerRef timerRef, void* userData);
    static void IdleTimerCallback(EventLoopTimerRef timerRef, EventLoopIdleTimerMessage state, void* userData);
    void TargetGone();

    EventLoopTimerRef fTimer = nullptr;
    const bool fIdle;
    const bool fRepeating;
    std::atomic<CTimerTarget*> fTarget;  // cleared when the target goes away
    const UInt32 fMessage;
    void* const fData;
    const double fInterval;
};
