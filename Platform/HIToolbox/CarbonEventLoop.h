#pragma once
// Carbon event loops and their timers. Every thread's event loop is its CF run
// loop; the main event loop is the application's main loop. Timers fire on the
// thread of the loop they were installed on, earliest first (timers falling due
// together fire in the order they were armed). A timer may be removed from any
// thread, also from inside its own callback.

#include "CoreFoundation/CFBase.h"

struct OpaqueEventLoopRef;
struct __EventLoopTimer;
using EventLoopRef = OpaqueEventLoopRef*;
using EventLoopTimerRef = __EventLoopTimer*;

// Times in seconds.
using EventTime = double;
using EventTimeout = EventTime;
using EventTimerInterval = EventTime;

constexpr EventTime kEventDurationSecond = 1.0;
constexpr EventTime kEventDurationMillisecond = kEventDurationSecond / 1000;
constexpr EventTime kEventDurationMicrosecond = kEventDurationSecond / 1000000;
constexpr EventTime kEventDurationNanosecond = kEventDurationSecond / 1000000000;
constexpr EventTime kEventDurationMinute = kEventDurationSecond * 60;
constexpr EventTime kEventDurationHour = kEventDurationMinute * 60;
constexpr EventTime kEventDurationDay = kEventDurationHour * 24;
constexpr EventTime kEventDurationNoWait = 0.0;
constexpr EventTime kEventDurationForever = -1.0;

enum : OSStatus {
    eventLoopTimedOutErr = -9875,
    eventLoopQuitErr = -9876,
};

// The main thread's event loop, and the calling thread's.
EventLoopRef GetMainEventLoop();
EventLoopRef GetCurrentEventLoop();

// Seconds since an arbitrary fixed moment (monotonic), the time base of events.
EventTime GetCurrentEventTime();

// Runs the calling thread's event loop for at most `timeout` seconds
// (kEventDurationForever: until QuitEventLoop); answers eventLoopTimedOutErr
// when the time ran out and eventLoopQuitErr when the loop was quit.
OSStatus RunCurrentEventLoop(EventTimeout timeout);
OSStatus QuitEventLoop(EventLoopRef loop);

// ---------------------------------------------------------------------------
// Timers

using EventLoopTimerProcPtr = void (*)(EventLoopTimerRef timer, void* userData);
using EventLoopTimerUPP = EventLoopTimerProcPtr;
inline EventLoopTimerUPP NewEventLoopTimerUPP(EventLoopTimerProcPtr proc) { return proc; }
inline void DisposeEventLoopTimerUPP(EventLoopTimerUPP) {}

// Installs a timer that first fires `firstDelay` seconds from now
// (kEventDurationForever: not until SetEventLoopTimerNextFireTime) and then
// every `interval` seconds (0 or kEventDurationForever: once). A one-shot timer
// stays installed after it fired, until RemoveEventLoopTimer.
// paramErr for a missing loop, procedure or result pointer, or a loop whose
// thread has ended.
OSStatus InstallEventLoopTimer(EventLoopRef loop, EventTimerInterval firstDelay, EventTimerInterval interval,
                               EventLoopTimerUPP proc, void* userData, EventLoopTimerRef* outTimer);
// Removes and frees the timer (paramErr for null).
OSStatus RemoveEventLoopTimer(EventLoopTimerRef timer);
// Arms the timer to fire `nextFire` seconds from now (kEventDurationForever disarms it).
OSStatus SetEventLoopTimerNextFireTime(EventLoopTimerRef timer, EventTimerInterval nextFire);

// Idle timers fire while the user is idle: with kEventLoopIdleTimerStarted once
// the user has been idle for `firstDelay` seconds, then with
// kEventLoopIdleTimerIdling every `interval` seconds (when the interval is
// positive) as long as the idleness lasts, and with kEventLoopIdleTimerStopped
// as soon as user input resumes; the next idle period starts them again.
using EventLoopIdleTimerMessage = UInt16;
enum : EventLoopIdleTimerMessage {
    kEventLoopIdleTimerStarted = 1,
    kEventLoopIdleTimerIdling = 2,
    kEventLoopIdleTimerStopped = 3,
};
using EventLoopIdleTimerProcPtr = void (*)(EventLoopTimerRef timer, EventLoopIdleTimerMessage state,
                                           void* userData);
using EventLoopIdleTimerUPP = EventLoopIdleTimerProcPtr;
inline EventLoopIdleTimerUPP NewEventLoopIdleTimerUPP(EventLoopIdleTimerProcPtr proc) { return proc; }
inline void DisposeEventLoopIdleTimerUPP(EventLoopIdleTimerUPP) {}

OSStatus InstallEventLoopIdleTimer(EventLoopRef loop, EventTimerInterval firstDelay, EventTimerInterval interval,
                                   EventLoopIdleTimerUPP proc, void* userData, EventLoopTimerRef* outTimer);

// ---------------------------------------------------------------------------
// User input, the clock of the idle timers.

// Records that the user has just typed, clicked, scrolled or moved the mouse
// (the window layer calls it for every such event; any thread).
void PlatformNoteUserInput();
// Seconds since the last user input (since the process started, before any).
EventTime PlatformSecondsSinceUserInput();
