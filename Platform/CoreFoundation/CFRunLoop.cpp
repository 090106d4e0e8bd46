/*
 * Puts run loop and timer objects on top of each thread's platform::ThreadLoop. A run loop object
 * holds its ThreadLoop weakly, so adding timers or blocks does nothing once that loop is gone. A
 * timer goes from addTimer to scheduleOn, which registers a callback with the ThreadLoop; the
 * callback finds the timer through the shared Core and calls fireFromLoop. fScheduled stands for
 * the run loop's reference to the timer: code that clears it under Core's mutex must release the
 * timer once, after unlocking. Actions and calls into the ThreadLoop also run unlocked, so they
 * can call back into the timer.
 */
#include "CoreFoundation/CFRunLoop.h"

#include "CoreFoundation/CFString.h"
#include "CoreFoundation/ThreadLoop.h"

#include <chrono>
#include <mutex>

using platform::ThreadLoop;

const CFStringRef kCFRunLoopDefaultMode = CFSTR("kCFRunLoopDefaultMode");
const CFStringRef kCFRunLoopCommonModes = CFSTR("kCFRunLoopCommonModes");
NSString* const NSDefaultRunLoopMode = NSSTR("kCFRunLoopDefaultMode");
NSString* const NSRunLoopCommonModes = NSSTR("kCFRunLoopCommonModes");

namespace {

// Seconds since 1 January 2001 GMT.
CFAbsoluteTime AbsoluteNow() {
    // Moves the epoch from 1970 to 2001: a Unix time of 978307260 becomes 60.0, and earlier times
    // become negative.
    constexpr double kUnixSecondsAt2001 = 978307200.0;
    auto sinceUnixEpoch = std::chrono::system_clock::now().time_since_epoch();
    return std::chrono::duration<double>(sinceUnixEpoch).count() - kUnixSecondsAt2001;
}

// The run loop object of a thread other than the main one, released when the thread ends.
struct ThreadRunLoop {
    NSRunLoop* runLoop = nullptr;
    ~ThreadRunLoop() {
        if (runLoop)
            runLoop->release();
    }
};

}  // namespace

// ---------------------------------------------------------------------------
// NSRunLoop

NSRunLoop::NSRunLoop(std::weak_ptr<ThreadLoop> loop) : fLoop(std::move(loop)) {}

CFTypeID NSRunLoop::TypeID() {
    static const CFTypeID typeID = _CFRegisterTypeID("CFRunLoop");
    return typeID;
}

CFTypeID NSRunLoop::typeID() const { return TypeID(); }

NSRunLoop* NSRunLoop::mainRunLoop() {
    static NSRunLoop* const mainLoop = [] {
        auto* loop = new NSRunLoop(ThreadLoop::main());
        // The static pointer is handed out without a reference, so the object has to outlast every
        // caller.
        loop->makeImmortal();
        return loop;
    }();
    return mainLoop;
}

NSRunLoop* NSRunLoop::currentRunLoop() {
    if (PlatformIsMainThread())
        return mainRunLoop();
    // One holder per thread, whose destructor drops the thread's reference when the thread ends.
    // Somebody who retained the run loop can keep it longer; its weak pointer then no longer leads
    // to a loop.
    thread_local ThreadRunLoop holder;
    if (!holder.runLoop)
        holder.runLoop = new NSRunLoop(ThreadLoop::current());
    return holder.runLoop;
}

void NSRunLoop::addTimer(NSTimer* timer, CFRunLoopMode) {
    if (timer)
        timer->scheduleOn(fLoop.lock());
}

// The block is dropped without running when the thread's loop no longer exists.
void NSRunLoop::performBlock(std::function<void()> block) {
    if (auto loop = fLoop.lock())
        loop->post(std::move(block));
}

CFTypeID CFRunLoopGetTypeID() { return NSRunLoop::TypeID(); }

CFRunLoopRef CFRunLoopGetMain() { return NSRunLoop::mainRunLoop(); }

CFRunLoopRef CFRunLoopGetCurrent() { return NSRunLoop::currentRunLoop(); }

void CFRunLoopRun() {
    for (;;) {
        // The huge timeout means no practical time limit. Any result other than Stopped or
        // Finished just starts another run, so a timeout or a handled block does not end this
        // function.
        auto result = ThreadLoop::current()->run(1e300, false);
        if (result == ThreadLoop::RunResult::Stopped || result == ThreadLoop::RunResult::Finished)
            return;
    }
}

CFRunLoopRunResult CFRunLoopRunInMode(CFRunLoopMode, CFTimeInterval seconds, Boolean returnAfterSourceHandled) {
    // The cast passes the number through unchanged, so the values of ThreadLoop::RunResult must
    // stay equal to the kCFRunLoopRun codes.
    return static_cast<CFRunLoopRunResult>(ThreadLoop::current()->run(seconds, returnAfterSourceHandled));
}

void CFRunLoopStop(CFRunLoopRef loop) {
    if (auto threadLoop = loop ? loop->threadLoop() : nullptr)
        threadLoop->stop();
}

void CFRunLoopWakeUp(CFRunLoopRef loop) {
    if (auto threadLoop = loop ? loop->threadLoop() : nullptr)
        threadLoop->wakeUp();
}

void CFRunLoopPerformBlock(CFRunLoopRef loop, CFTypeRef, std::function<void()> block) {
    if (loop && block)
        loop->performBlock(std::move(block));
}

// ---------------------------------------------------------------------------
// NSTimer

// What the loop timer's callback shares with the timer: the timer, until it is
// invalidated. The callback takes its reference under the same lock that
// invalidation clears it under, so it never touches a freed timer.
struct NSTimer::Core {
    std::mutex mutex;
    NSTimer* owner = nullptr;
};

// Negative times become 0: a delay of -5 fires at once, and an interval of -1 makes a one-shot
// timer. Both values are fixed from here on. The owner pointer in Core takes no reference, so Core
// does not keep the timer alive.
NSTimer::NSTimer(CFTimeInterval firstDelay, CFTimeInterval interval, Action action, NSObject* userInfo)
    : fCore(std::make_shared<Core>()),
      fFirstDelay(firstDelay > 0 ? firstDelay : 0),
      fInterval(interval > 0 ? interval : 0),
      fAction(std::move(action)),
      fUserInfo(userInfo ? userInfo->retain() : nullptr) {
    fCore->owner = this;
}

NSTimer::~NSTimer() {
    // Still set only if the timer was not invalidated, since invalidate clears the field and
    // releases the object itself.
    if (fUserInfo)
        fUserInfo->release();
}

CFTypeID NSTimer::TypeID() {
    static const CFTypeID typeID = _CFRegisterTypeID("CFRunLoopTimer");
    return typeID;
}

CFTypeID NSTimer::typeID() const { return TypeID(); }

namespace {

// Keeps a repeating timer repeating: an interval of 0 becomes 0.0001, whereas a period of 0 would
// mean one-shot to NSTimer. An interval of 2.5 stays as it is.
NSTimeInterval CocoaInterval(NSTimeInterval interval) { return interval > 0.0001 ? interval : 0.0001; }

NSTimer* MakeCocoaTimer(NSTimeInterval interval, bool repeats, NSTimer::Action action, NSObject* userInfo,
                        bool schedule) {
    const NSTimeInterval period = CocoaInterval(interval);
    auto* timer = new NSTimer(period, repeats ? period : 0, std::move(action), userInfo);
    // Gives up the creating reference. A scheduled timer lives on through the reference scheduleOn
    // takes; an unscheduled one must be retained by the caller to outlast the autorelease pool.
    timer->autorelease();
    if (schedule)
        NSRunLoop::currentRunLoop()->addTimer(timer, NSDefaultRunLoopMode);
    return timer;
}

}  // namespace

NSTimer* NSTimer::timerWithTimeInterval(NSTimeInterval interval, bool repeats, Action block) {
    return MakeCocoaTimer(interval, repeats, std::move(block), nullptr, false);
}

NSTimer* NSTimer::scheduledTimerWithTimeInterval(NSTimeInterval interval, bool repeats, Action block) {
    return MakeCocoaTimer(interval, repeats, std::move(block), nullptr, true);
}

NSTimer* NSTimer::timerWithTimeInterval(NSTimeInterval interval, Action action, NSObject* userInfo, bool repeats) {
    return MakeCocoaTimer(interval, repeats, std::move(action), userInfo, false);
}

NSTimer* NSTimer::scheduledTimerWithTimeInterval(NSTimeInterval interval, Action action, NSObject* userInfo,
                                                 bool repeats) {
    return MakeCocoaTimer(interval, repeats, std::move(action), userInfo, true);
}

bool NSTimer::isValid() const {
    std::lock_guard lock(fCore->mutex);
    return fValid;
}

NSObject* NSTimer::userInfo() const {
    std::lock_guard lock(fCore->mutex);
    return fUserInfo;
}

// Takes the same path as a firing by the loop, but on the caller's thread. An invalid timer does
// nothing, and a one-shot timer is used up, so its scheduled firing no longer follows.
void NSTimer::fire() {
    fireFromLoop();
}

void NSTimer::fireFromLoop() {
    Action action;
    {
        std::lock_guard lock(fCore->mutex);
        if (!fValid)
            return;
        action = fAction;  // a copy: the action may invalidate the timer
    }
    // The action may invalidate the timer and so drop the last other reference; this one keeps the
    // object alive until the interval has been checked.
    retain();
    if (action)
        action(this);
    // An interval of 0 marks a one-shot timer. If the action has already invalidated it, this
    // second call returns early.
    if (fInterval <= 0)
        invalidate();
    release();
}

// Detaches all state under the lock and lets go of it afterwards, because releasing the user info
// or destroying what the action captured can run foreign code that calls this timer again. Only
// the first call passes the fValid test, so each reference is dropped once. The run loop's
// reference goes last, as no member may be touched after it.
void NSTimer::invalidate() {
    NSObject* userInfo;
    Action action;
    std::shared_ptr<platform::LoopTimer> loopTimer;
    bool wasScheduled;
    {
        std::lock_guard lock(fCore->mutex);
        if (!fValid)
            return;
        fValid = false;
        fCore->owner = nullptr;
        userInfo = fUserInfo;
        fUserInfo = nullptr;
        action = std::move(fAction);
        fAction = nullptr;
        loopTimer = std::move(fLoopTimer);
        wasScheduled = fScheduled;
        fScheduled = false;
    }
    if (loopTimer)
        loopTimer->remove();
    if (userInfo)
        userInfo->release();
    if (wasScheduled)
        release();  // the run loop's reference; may free the timer
}

void NSTimer::scheduleOn(const std::shared_ptr<ThreadLoop>& loop) {
    if (!loop)
        return;
    {
        std::lock_guard lock(fCore->mutex);
        // A timer belongs to one loop at a time, so adding it again, to the same loop or another,
        // changes nothing until it is unscheduled.
        if (!fValid || fScheduled)
            return;
        fScheduled = true;
    }
    retain();  // the run loop's reference
    // Captured weakly so that a callback still stored in the loop does not keep Core alive after
    // the timer is gone.
    std::weak_ptr<Core> core = fCore;
    auto loopTimer = loop->addTimer(fFirstDelay, fInterval, [core] {
        auto shared = core.lock();
        if (!shared)
            return;
        NSTimer* timer;
        {
            std::lock_guard lock(shared->mutex);
            timer = shared->owner;
            if (timer)
                timer->retain();
        }
        if (timer) {
            timer->fireFromLoop();
            timer->release();
        }
    });
    bool installed = false;
    bool dropReference = false;
    {
        std::lock_guard lock(fCore->mutex);
        // The lock was open during addTimer, so the loop's thread may already have fired the
        // timer, or another thread may have invalidated it. The loop timer is kept only if the
        // timer is still valid and scheduled.
        if (loopTimer && fValid && fScheduled) {
            fLoopTimer = loopTimer;
            installed = true;
        } else if (fScheduled) {
            fScheduled = false;  // the loop's thread has ended
            dropReference = true;
        }
        // Otherwise the timer was invalidated or unscheduled meanwhile, which
        // already dropped the run loop's reference.
    }
    // A loop timer that was not stored in fLoopTimer is out of reach for invalidate and
    // unschedule, so it has to be removed here.
    if (!installed && loopTimer)
        loopTimer->remove();
    if (dropReference)
        release();
}

// Unlike invalidate, this keeps the action, the user info and fValid, so the timer can be added to
// a loop again and then starts over with its first delay.
void NSTimer::unschedule() {
    std::shared_ptr<platform::LoopTimer> loopTimer;
    {
        std::lock_guard lock(fCore->mutex);
        if (!fScheduled)
            return;
        fScheduled = false;
        loopTimer = std::move(fLoopTimer);
    }
    if (loopTimer)
        loopTimer->remove();
    release();
}

// Has an effect only while a loop timer is installed; otherwise nothing is remembered for later
// scheduling. A negative delay counts as 0.
void NSTimer::setNextFireDelay(CFTimeInterval delay) {
    std::shared_ptr<platform::LoopTimer> loopTimer;
    {
        std::lock_guard lock(fCore->mutex);
        loopTimer = fLoopTimer;
    }
    if (loopTimer)
        loopTimer->setNextFireTime(delay > 0 ? delay : 0);
}

// ---------------------------------------------------------------------------
// CFRunLoopTimer

CFTypeID CFRunLoopTimerGetTypeID() { return NSTimer::TypeID(); }

CFRunLoopTimerRef CFRunLoopTimerCreateWithHandler(CFAllocatorRef, CFAbsoluteTime fireDate, CFTimeInterval interval,
                                                  CFOptionFlags, CFIndex, CFRunLoopTimerHandler handler) {
    // Turns the date into a delay from now: fire date 130 at time 100 gives 30, and fire date 90
    // gives -10, which the constructor raises to 0.
    return new NSTimer(fireDate - AbsoluteNow(), interval, std::move(handler), nullptr);
}

void CFRunLoopAddTimer(CFRunLoopRef loop, CFRunLoopTimerRef timer, CFRunLoopMode mode) {
    if (loop && timer)
        loop->addTimer(timer, mode);
}

// A timer is on at most one loop and knows its loop timer, so unschedule needs no loop argument.
void CFRunLoopRemoveTimer(CFRunLoopRef loop, CFRunLoopTimerRef timer, CFRunLoopMode) {
    if (loop && timer)
        timer->unschedule();
}

void CFRunLoopTimerInvalidate(CFRunLoopTimerRef timer) {
    if (timer)
        timer->invalidate();
}

Boolean CFRunLoopTimerIsValid(CFRunLoopTimerRef timer) { return timer && timer->isValid(); }

CFTimeInterval CFRunLoopTimerGetInterval(CFRunLoopTimerRef timer) { return timer ? timer->timeInterval() : 0; }

void CFRunLoopTimerSetNextFireDate(CFRunLoopTimerRef timer, CFAbsoluteTime fireDate) {
    if (timer)
        timer->setNextFireDelay(fireDate - AbsoluteNow());
}

CFRunLoopTimerRef PlatformPerformAfterDelay(CFRunLoopRef loop, CFTimeInterval delay, std::function<void()> block) {
    if (!loop)
        return nullptr;
    // The interval of 0 makes the timer one-shot, so it is invalidated after firing, which also
    // destroys the block and whatever it captured.
    auto* timer = new NSTimer(delay, 0, [block = std::move(block)](NSTimer*) {
        if (block)
            block();
    }, nullptr);
    loop->addTimer(timer, kCFRunLoopDefaultMode);
    timer->release();  // the run loop holds it until it fired
    return timer;
}
