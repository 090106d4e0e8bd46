#pragma once
// The event loop of one thread, as the Carbon event loop, the CF run loop and
// (on the main thread) the main dispatch queue see it. Internal to Platform/:
// the public faces are HIToolbox/CarbonEventLoop.h, CoreFoundation/CFRunLoop.h
// and Dispatch/Dispatch.h.
//
// Each thread that asks for its loop gets one; the main thread's loop is the
// GUI toolkit's main event loop. Work posted to a loop runs on its thread, in
// the order it was posted; timers fire on its thread, earliest first, and in
// the order they were armed when they fall due together.

#include <chrono>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace platform {

using LoopClock = std::chrono::steady_clock;

class ThreadLoop;
class LoopAgent;

// A timer of a thread loop. Shared between the loop and whoever installed it;
// all operations may be called from any thread.
class LoopTimer {
public:
    // Removes the timer from its loop; it never fires again. A callback that is
    // already running (possibly this one) runs to its end.
    void remove();
    // Arms the timer to fire `delaySeconds` from now; a negative delay disarms it.
    void setNextFireTime(double delaySeconds);
    bool isArmed() const;
    bool isRemoved() const;

private:
    friend class ThreadLoop;
    std::weak_ptr<ThreadLoop> fLoop;
    LoopClock::time_point fDue{};
    double fInterval = 0;  // seconds; 0 or less: fires once per arming
    uint64_t fOrder = 0;   // arming sequence, breaks ties between equal due times
    bool fArmed = false;
    bool fFiring = false;
    bool fRemoved = false;
    std::function<void()> fFire;
};

class ThreadLoop : public std::enable_shared_from_this<ThreadLoop> {
public:
    enum class RunResult { Finished = 1, Stopped = 2, TimedOut = 3, HandledSource = 4 };

    // The calling thread's loop, made on first use; it serves until the thread ends.
    static std::shared_ptr<ThreadLoop> current();
    // The main thread's loop (it serves once the platform runtime exists).
    static const std::shared_ptr<ThreadLoop>& main();

    // Called by the platform runtime on the main thread when it starts and ends.
    static void attachMainThread();
    static void detachMainThread();

    ~ThreadLoop();

    bool isMain() const { return fIsMain; }
    bool isCurrentThread() const;
    // True while the loop's thread can still run work (the main loop: also
    // before the runtime starts, since work waits for it).
    bool isServing() const;

    // Runs `work` on the loop's thread after everything posted before it.
    // False when the loop's thread has ended (the work is dropped).
    bool post(std::function<void()> work);

    // A new timer that first fires after `firstDelay` seconds (negative: not
    // armed) and then every `interval` seconds (0 or less: once).
    std::shared_ptr<LoopTimer> addTimer(double firstDelay, double interval, std::function<void()> fire);

    // Runs the loop on its own thread for at most `seconds`: answers Stopped after
    // `stop`, HandledSource (when asked to return after one) once posted work
    // ran, Finished when a loop other than the main one has no timers and no
    // posted work, else TimedOut.
    RunResult run(double seconds, bool returnAfterSourceHandled);
    // One turn of the loop: handles what is pending, waiting at most `maxWaitMs`
    // for something to arrive.
    void runOnePass(int maxWaitMs);
    // Makes the innermost `run` of the loop return (or the next one, when none runs).
    void stop();
    // Wakes the loop's thread if it waits for events.
    void wakeUp();

    // Used by the loop's agent on the loop's thread.
    void deliverPostedWork();
    void fireDueTimers();
    void rescheduleTimers();

private:
    friend class LoopTimer;
    ThreadLoop(bool isMain, std::thread::id thread);
    void attachAgent();
    void detachAgent();
    void requestReschedule();  // with fMutex held
    void requestDelivery();    // with fMutex held
    bool hasTimersOrWork();
    bool consumeStop();
    struct CurrentHolder;

    const bool fIsMain;
    std::thread::id fThread;
    mutable std::mutex fMutex;
    LoopAgent* fAgent = nullptr;  // lives on the loop's thread
    bool fThreadEnded = false;
    bool fDeliveryPending = false;
    bool fReschedulePending = false;
    bool fStopRequested = false;
    std::deque<std::function<void()>> fPosted;
    std::vector<std::shared_ptr<LoopTimer>> fTimers;
    uint64_t fOrderCounter = 0;
    uint64_t fSourcesHandled = 0;  // posted work items run so far (loop thread only)
};

// Runs `work`; an exception escaping it is reported on stderr with `context`
// and ends the process, as an uncaught exception in a block or timer does on
// the platform (nothing above the loop could handle it).
void RunReportingUncaught(const char* context, const std::function<void()>& work);

}  // namespace platform

// True on the main thread: the one that started the process, or the one that
// made the platform runtime.
bool PlatformIsMainThread();
