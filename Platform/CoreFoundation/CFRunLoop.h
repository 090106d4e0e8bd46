#pragma once
// CFRunLoop / NSRunLoop and CFRunLoopTimer / NSTimer.
//
// Each thread has one run loop, made when first asked for; the main thread's
// is the application's main loop, which is also the main Carbon event loop and
// the main dispatch queue. Modes: every timer and block belongs to all modes,
// so running in any mode serves them all. The "sources" of a run are the
// blocks performed on the loop (CFRunLoopPerformBlock, the main queue's
// blocks on the main loop).

#include "CoreFoundation/CFBase.h"

#include <functional>
#include <memory>

class NSRunLoop;
class NSTimer;
using CFRunLoopRef = NSRunLoop*;
using CFRunLoopTimerRef = NSTimer*;
using CFRunLoopMode = CFStringRef;

extern const CFStringRef kCFRunLoopDefaultMode;
extern const CFStringRef kCFRunLoopCommonModes;

using CFRunLoopRunResult = SInt32;
enum : SInt32 {
    kCFRunLoopRunFinished = 1,       // a loop other than the main one has no timers and no blocks
    kCFRunLoopRunStopped = 2,        // CFRunLoopStop
    kCFRunLoopRunTimedOut = 3,       // the time ran out
    kCFRunLoopRunHandledSource = 4,  // a block ran and the caller asked to return after one
};

namespace platform {
class ThreadLoop;
class LoopTimer;
}  // namespace platform

// ---------------------------------------------------------------------------
// The run loop object. CFRunLoopGetMain/GetCurrent answer objects that the
// thread owns (not retained for the caller).

class NSRunLoop : public NSObject {
public:
    explicit NSRunLoop(std::weak_ptr<platform::ThreadLoop> loop);

    static NSRunLoop* currentRunLoop();
    static NSRunLoop* mainRunLoop();
    static CFTypeID TypeID();
    CFTypeID typeID() const override;

    CFRunLoopRef getCFRunLoop() { return this; }
    // Schedules the timer on this run loop (retains it until it is invalidated).
    void addTimer(NSTimer* timer, CFRunLoopMode mode);
    // Runs the block on the loop's thread at its next turn.
    void performBlock(std::function<void()> block);

    std::shared_ptr<platform::ThreadLoop> threadLoop() const { return fLoop.lock(); }

private:
    std::weak_ptr<platform::ThreadLoop> fLoop;
};

extern NSString* const NSDefaultRunLoopMode;
extern NSString* const NSRunLoopCommonModes;

CFTypeID CFRunLoopGetTypeID();
CFRunLoopRef CFRunLoopGetMain();
CFRunLoopRef CFRunLoopGetCurrent();

// Runs the current thread's loop until it is stopped (or, for a loop other than
// the main one, until it has nothing left to do).
void CFRunLoopRun();
// Runs the current thread's loop for at most `seconds` (0: handles what is
// pending and returns); answers a kCFRunLoopRun... code.
CFRunLoopRunResult CFRunLoopRunInMode(CFRunLoopMode mode, CFTimeInterval seconds, Boolean returnAfterSourceHandled);
// Makes the innermost run of the loop return kCFRunLoopRunStopped (the next
// run when none is in progress). Any thread.
void CFRunLoopStop(CFRunLoopRef loop);
void CFRunLoopWakeUp(CFRunLoopRef loop);
// Runs the block on the loop's thread at its next turn, after blocks performed
// before it. Any thread.
void CFRunLoopPerformBlock(CFRunLoopRef loop, CFTypeRef mode, std::function<void()> block);

// ---------------------------------------------------------------------------
// Timers. A timer fires on the thread of the run loop it was added to, first
// after its delay and then every interval (0: once, and a one-shot timer is
// invalidated after it fired). The run loop holds a reference while the timer
// is scheduled; invalidating drops it, together with the action and the user
// info. All operations may be called from any thread; an invalidated timer
// never starts its action again.

class NSTimer : public NSObject {
public:
    using Action = std::function<void(NSTimer* timer)>;

    // A new (+1), unscheduled timer: first fires `firstDelay` seconds after it
    // was added to a run loop, then every `interval` seconds (0 or less: once).
    NSTimer(CFTimeInterval firstDelay, CFTimeInterval interval, Action action, NSObject* userInfo);

    // Cocoa's forms: the interval is both the delay and, when repeating, the
    // period (at least 0.1 ms). Autoreleased; the scheduled ones are added to
    // the current run loop in its default mode.
    static NSTimer* timerWithTimeInterval(NSTimeInterval interval, bool repeats, Action block);
    static NSTimer* scheduledTimerWithTimeInterval(NSTimeInterval interval, bool repeats, Action block);
    // The target/action form: `action` stands for the target and its selector.
    static NSTimer* timerWithTimeInterval(NSTimeInterval interval, Action action, NSObject* userInfo, bool repeats);
    static NSTimer* scheduledTimerWithTimeInterval(NSTimeInterval interval, Action action, NSObject* userInfo,
                                                   bool repeats);

    static CFTypeID TypeID();
    CFTypeID typeID() const override;

    // Runs the action now (a one-shot timer is invalidated afterwards).
    void fire();
    void invalidate();
    bool isValid() const;
    NSObject* userInfo() const;
    NSTimeInterval timeInterval() const { return fInterval; }

    // Used by the run loop functions.
    void scheduleOn(const std::shared_ptr<platform::ThreadLoop>& loop);
    void unschedule();
    void setNextFireDelay(CFTimeInterval delay);

protected:
    ~NSTimer() override;

private:
    struct Core;
    void fireFromLoop();

    std::shared_ptr<Core> fCore;
    const CFTimeInterval fFirstDelay;
    const CFTimeInterval fInterval;
    Action fAction;
    NSObject* fUserInfo;
    bool fValid = true;
    bool fScheduled = false;
    std::shared_ptr<platform::LoopTimer> fLoopTimer;
};

using CFRunLoopTimerHandler = std::function<void(CFRunLoopTimerRef timer)>;

CFTypeID CFRunLoopTimerGetTypeID();
// A new (+1) timer that first fires at the absolute time `fireDate` (seconds
// since 1 January 2001 GMT; a past date fires at once) and then every
// `interval` seconds (0: once). The flags and the order are not used.
CFRunLoopTimerRef CFRunLoopTimerCreateWithHandler(CFAllocatorRef allocator, CFAbsoluteTime fireDate,
                                                  CFTimeInterval interval, CFOptionFlags flags, CFIndex order,
                                                  CFRunLoopTimerHandler handler);
void CFRunLoopAddTimer(CFRunLoopRef loop, CFRunLoopTimerRef timer, CFRunLoopMode mode);
// Takes the timer off the loop without invalidating it.
void CFRunLoopRemoveTimer(CFRunLoopRef loop, CFRunLoopTimerRef timer, CFRunLoopMode mode);
void CFRunLoopTimerInvalidate(CFRunLoopTimerRef timer);
Boolean CFRunLoopTimerIsValid(CFRunLoopTimerRef timer);
CFTimeInterval CFRunLoopTimerGetInterval(CFRunLoopTimerRef timer);
void CFRunLoopTimerSetNextFireDate(CFRunLoopTimerRef timer, CFAbsoluteTime fireDate);

// Ours: runs `block` once on the loop's thread after `delay` seconds (a
// one-shot block timer). Answers the scheduled timer (owned by the run loop
// until it fired; retain it to invalidate it earlier), null for a null loop.
CFRunLoopTimerRef PlatformPerformAfterDelay(CFRunLoopRef loop, CFTimeInterval delay, std::function<void()> block);
