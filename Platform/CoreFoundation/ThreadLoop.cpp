/*
 * Runs posted work and timers on one thread by driving them through Qt's event dispatcher. Other
 * threads change the queue and the timer list under fMutex, then post an event to the LoopAgent,
 * which lives on the loop's thread and calls back into ThreadLoop there. User callbacks run with
 * the mutex released, so they may post work, change timers or run the loop again. An agent must be
 * attached before anything is delivered, and detaching it drops the remaining work and timers. The
 * run method repeats single passes of the dispatcher until a stop, a handled item, the deadline or
 * a lack of work ends it.
 */
#include "CoreFoundation/ThreadLoop.h"

#include "CoreFoundation/CFBase.h"
#include "CoreFoundation/CFString.h"
#include "CoreFoundation/NSException.h"

#include <QAbstractEventDispatcher>
#include <QCoreApplication>
#include <QEvent>
#include <QEventLoop>
#include <QObject>
#include <QTimer>

#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <exception>

namespace platform {

namespace {
// Static initialisation runs on the main thread; the platform runtime claims
// the thread that makes it.
std::thread::id gMainThread = std::this_thread::get_id();

// The function-local static registers the number once, on first use, even when several threads ask
// together. The three event types therefore stay distinct and constant for the whole process.
QEvent::Type DeliverEventType() {
    static const auto type = static_cast<QEvent::Type>(QEvent::registerEventType());
    return type;
}
QEvent::Type RescheduleEventType() {
    static const auto type = static_cast<QEvent::Type>(QEvent::registerEventType());
    return type;
}
QEvent::Type WakeEventType() {
    static const auto type = static_cast<QEvent::Type>(QEvent::registerEventType());
    return type;
}

// Rounds up so that a wait doesn't end before its time: 0.2 ms left becomes 1, not 0. Far times
// are capped at INT_MAX / 2 ms, about 12 days; waking that early does no harm, because
// fireDueTimers and run both compare with the clock again.
int MillisecondsUntil(LoopClock::time_point when) {
    if (when == LoopClock::time_point::max())
        return INT_MAX;
    auto remaining = std::chrono::duration<double, std::milli>(when - LoopClock::now()).count();
    if (remaining <= 0)
        return 0;
    if (remaining >= INT_MAX / 2)
        return INT_MAX / 2;
    return static_cast<int>(std::ceil(remaining));
}

LoopClock::time_point DeadlineAfter(double seconds) {
    // Delays of 1e9 seconds or more mean no deadline at all, which also keeps the conversion to
    // clock ticks from overflowing. The test is written in the negative because every comparison
    // with NaN is false.
    if (!(seconds < 1e9))  // also NaN
        return LoopClock::time_point::max();
    if (seconds < 0)
        seconds = 0;
    return LoopClock::now() + std::chrono::duration_cast<LoopClock::duration>(std::chrono::duration<double>(seconds));
}

}  // namespace

// The Qt side of a loop: a QObject living on the loop's thread that receives the
// loop's posted events and owns the one Qt timer that drives its timers.
class LoopAgent : public QObject {
public:
    explicit LoopAgent(ThreadLoop* loop) : fLoop(loop) {
        fTimer.setSingleShot(true);
        fTimer.setTimerType(Qt::PreciseTimer);
        QObject::connect(&fTimer, &QTimer::timeout, [this] { fLoop->fireDueTimers(); });
    }

    // Runs on the loop's thread only, since a QTimer must be started and stopped on the thread it
    // lives on. Starting a running timer replaces its earlier due time.
    void scheduleTimer(bool armed, LoopClock::time_point due) {
        if (!armed)
            fTimer.stop();
        else
            fTimer.start(MillisecondsUntil(due));
    }

protected:
    bool event(QEvent* event) override {
        if (event->type() == DeliverEventType()) {
            fLoop->deliverPostedWork();
            return true;
        }
        if (event->type() == RescheduleEventType()) {
            fLoop->rescheduleTimers();
            return true;
        }
        // The event carries no work; its arrival alone ends the dispatcher's wait.
        if (event->type() == WakeEventType())
            return true;
        return QObject::event(event);
    }

private:
    ThreadLoop* fLoop;
    QTimer fTimer;
};

// ---------------------------------------------------------------------------
// Uncaught exceptions

void RunReportingUncaught(const char* context, const std::function<void()>& work) {
    try {
        work();
        return;
    } catch (NSException* exception) {
        std::fprintf(stderr, "*** Terminating: uncaught NSException in %s: %s: %s\n", context,
                     CFStringGetUTF8(exception ? exception->name() : nullptr).c_str(),
                     CFStringGetUTF8(exception ? exception->reason() : nullptr).c_str());
        // The handler gets its chance before the process ends, but if it returns, control still
        // reaches the abort below.
        if (NSUncaughtExceptionHandler* handler = NSGetUncaughtExceptionHandler())
            handler(exception);
    } catch (const std::exception& exception) {
        std::fprintf(stderr, "*** Terminating: uncaught exception in %s: %s\n", context, exception.what());
    } catch (...) {
        std::fprintf(stderr, "*** Terminating: uncaught exception in %s\n", context);
    }
    // abort need not flush stdio buffers, so the report is pushed out first.
    std::fflush(stderr);
    std::abort();
}

// ---------------------------------------------------------------------------
// LoopTimer

void LoopTimer::remove() {
    auto loop = fLoop.lock();
    if (!loop)
        return;
    // Declared before the lock guard, so it is destroyed after the mutex is released. Dropping the
    // last reference destroys the callback and whatever it captured, and such a destructor may
    // call into this loop, which would deadlock on the non-recursive mutex. No reschedule is
    // needed: if the Qt timer still wakes for the removed entry, fireDueTimers finds nothing due
    // and sets the next time.
    std::shared_ptr<LoopTimer> keep;  // released outside the lock
    std::lock_guard lock(loop->fMutex);
    if (fRemoved)
        return;
    fRemoved = true;
    fArmed = false;
    auto& timers = loop->fTimers;
    for (auto it = timers.begin(); it != timers.end(); ++it) {
        if (it->get() == this) {
            keep = std::move(*it);
            timers.erase(it);
            break;
        }
    }
}

void LoopTimer::setNextFireTime(double delaySeconds) {
    auto loop = fLoop.lock();
    if (!loop)
        return;
    std::lock_guard lock(loop->fMutex);
    if (fRemoved)
        return;
    if (delaySeconds < 0) {
        fArmed = false;
    } else {
        fArmed = true;
        fDue = DeadlineAfter(delaySeconds);
        // A new number at each arming puts this timer behind others already armed for the same
        // instant.
        fOrder = ++loop->fOrderCounter;
    }
    loop->requestReschedule();
}

bool LoopTimer::isArmed() const {
    auto loop = fLoop.lock();
    if (!loop)
        return false;
    std::lock_guard lock(loop->fMutex);
    return fArmed;
}

bool LoopTimer::isRemoved() const {
    auto loop = fLoop.lock();
    if (!loop)
        return true;
    std::lock_guard lock(loop->fMutex);
    return fRemoved;
}

// ---------------------------------------------------------------------------
// ThreadLoop: finding and making loops

struct ThreadLoop::CurrentHolder {
    std::shared_ptr<ThreadLoop> loop;
    // Runs at thread exit, on the loop's own thread, where the agent and its QTimer have to be
    // deleted. Others may still hold the loop afterwards; post then answers false.
    ~CurrentHolder() {
        if (loop)
            loop->detachAgent();
    }
};

ThreadLoop::ThreadLoop(bool isMain, std::thread::id thread) : fIsMain(isMain), fThread(thread) {}

ThreadLoop::~ThreadLoop() = default;

// The loop starts without an agent and with an empty thread id; attachMainThread fills in both.
// Work posted before that stays queued.
const std::shared_ptr<ThreadLoop>& ThreadLoop::main() {
    // Never destroyed: work and timers may refer to it until the process ends.
    static auto* mainLoop = new std::shared_ptr<ThreadLoop>(new ThreadLoop(true, std::thread::id()));
    return *mainLoop;
}

std::shared_ptr<ThreadLoop> ThreadLoop::current() {
    if (PlatformIsMainThread())
        return main();
    thread_local CurrentHolder holder;
    if (!holder.loop) {
        holder.loop.reset(new ThreadLoop(false, std::this_thread::get_id()));
        holder.loop->attachAgent();
    }
    return holder.loop;
}

// The thread id is set first because PlatformIsMainThread, and through it current and
// isCurrentThread, compares against it.
void ThreadLoop::attachMainThread() {
    gMainThread = std::this_thread::get_id();
    auto& loop = main();
    loop->fThread = std::this_thread::get_id();
    loop->attachAgent();
}

void ThreadLoop::detachMainThread() { main()->detachAgent(); }

bool ThreadLoop::isCurrentThread() const {
    return fIsMain ? PlatformIsMainThread() : std::this_thread::get_id() == fThread;
}

// Must run on the loop's thread, since the agent belongs to the thread that creates it. Work and
// timers that arrived before the agent existed had no one to notify, so the requests for them are
// made here.
void ThreadLoop::attachAgent() {
    if (!QAbstractEventDispatcher::instance()) {
        QEventLoop makesTheDispatcher;  // a thread that Qt did not start gets its dispatcher here
    }
    auto* agent = new LoopAgent(this);
    std::lock_guard lock(fMutex);
    fAgent = agent;
    fThreadEnded = false;
    if (!fPosted.empty())
        requestDelivery();
    requestReschedule();
}

// Everything is swapped out under the lock but destroyed after it, because destructors of captured
// objects may call post or remove and would deadlock. Once fAgent is null no thread can post to
// the agent, so it can be deleted; Qt discards the events still queued for it. Timers are marked
// removed for holders that keep a reference.
void ThreadLoop::detachAgent() {
    LoopAgent* agent;
    std::deque<std::function<void()>> dropped;
    std::vector<std::shared_ptr<LoopTimer>> timers;
    {
        std::lock_guard lock(fMutex);
        agent = fAgent;
        fAgent = nullptr;
        fThreadEnded = true;
        fDeliveryPending = false;
        fReschedulePending = false;
        dropped.swap(fPosted);
        timers.swap(fTimers);
        for (auto& timer : timers) {
            timer->fRemoved = true;
            timer->fArmed = false;
        }
    }
    delete agent;
}

bool ThreadLoop::isServing() const {
    std::lock_guard lock(fMutex);
    return !fThreadEnded;
}

// ---------------------------------------------------------------------------
// Posted work

bool ThreadLoop::post(std::function<void()> work) {
    std::lock_guard lock(fMutex);
    if (fThreadEnded)
        return false;
    fPosted.push_back(std::move(work));
    requestDelivery();
    return true;
}

// One pending event serves any number of posts. Posting with fMutex held keeps detachAgent from
// deleting the agent in between.
void ThreadLoop::requestDelivery() {
    if (fAgent && !fDeliveryPending) {
        fDeliveryPending = true;
        QCoreApplication::postEvent(fAgent, new QEvent(DeliverEventType()));
    }
}

void ThreadLoop::deliverPostedWork() {
    size_t batch;
    {
        std::lock_guard lock(fMutex);
        // Cleared before the batch runs, so that work posted by an item requests a new event. With
        // three items queued and the first posting a fourth, this batch runs three and the new
        // event delivers the fourth.
        fDeliveryPending = false;
        batch = fPosted.size();
    }
    // What the batch autoreleases goes when the batch is done. Work posted
    // meanwhile waits for the next batch, so that the loop's other events get
    // their turn; a nested run of the loop inside one item goes on with the
    // items after it, which keeps the order.
    NSAutoreleasePool pool;
    for (size_t i = 0; i < batch; ++i) {
        std::function<void()> work;
        {
            std::lock_guard lock(fMutex);
            // A nested delivery inside an earlier item may already have taken the rest of this
            // batch.
            if (fPosted.empty())
                break;
            work = std::move(fPosted.front());
            fPosted.pop_front();
        }
        // run compares this count before and after a pass to learn whether posted work ran.
        ++fSourcesHandled;
        RunReportingUncaught(fIsMain ? "a block on the main queue" : "a block on a run loop", work);
    }
}

// ---------------------------------------------------------------------------
// Timers

std::shared_ptr<LoopTimer> ThreadLoop::addTimer(double firstDelay, double interval, std::function<void()> fire) {
    auto timer = std::make_shared<LoopTimer>();
    // The loop owns its timers, so the way back is a weak reference; a strong one would form a
    // cycle and keep both alive.
    timer->fLoop = weak_from_this();
    timer->fInterval = interval > 0 ? interval : 0;
    timer->fFire = std::move(fire);
    std::lock_guard lock(fMutex);
    if (fThreadEnded)
        return nullptr;
    if (firstDelay >= 0) {
        timer->fArmed = true;
        timer->fDue = DeadlineAfter(firstDelay);
        timer->fOrder = ++fOrderCounter;
    }
    fTimers.push_back(timer);
    requestReschedule();
    return timer;
}

void ThreadLoop::requestReschedule() {
    if (fAgent && !fReschedulePending) {
        fReschedulePending = true;
        QCoreApplication::postEvent(fAgent, new QEvent(RescheduleEventType()));
    }
}

// Picks the earliest armed timer and points the single Qt timer at it. Timers whose callback is
// running are left out until fireDueTimers reschedules at its end. A timer due at
// time_point::max() never compares as earlier, so it stays armed without starting the Qt timer.
void ThreadLoop::rescheduleTimers() {
    bool armed = false;
    LoopClock::time_point earliest = LoopClock::time_point::max();
    LoopAgent* agent;
    {
        std::lock_guard lock(fMutex);
        // Cleared under the same lock as the scan, so a change made after the scan posts a fresh
        // event instead of being missed.
        fReschedulePending = false;
        agent = fAgent;
        for (auto& timer : fTimers) {
            if (timer->fArmed && !timer->fFiring && timer->fDue < earliest) {
                earliest = timer->fDue;
                armed = true;
            }
        }
    }
    if (agent)
        agent->scheduleTimer(armed, earliest);
}

void ThreadLoop::fireDueTimers() {
    // The time is read once, so a repeating timer, whose next due time is always later than this,
    // can't hold the loop here by falling due again during slow callbacks.
    const auto now = LoopClock::now();
    for (;;) {
        std::shared_ptr<LoopTimer> due;
        {
            std::lock_guard lock(fMutex);
            for (auto& timer : fTimers) {
                if (!timer->fArmed || timer->fFiring || timer->fDue > now)
                    continue;
                if (!due || timer->fDue < due->fDue || (timer->fDue == due->fDue && timer->fOrder < due->fOrder))
                    due = timer;
            }
            if (!due)
                break;
            if (due->fInterval > 0) {
                // Keep the cadence; intervals missed while the loop was busy are skipped.
                auto step = std::chrono::duration_cast<LoopClock::duration>(std::chrono::duration<double>(due->fInterval));
                if (step <= LoopClock::duration::zero())
                    step = LoopClock::duration(1);
                auto next = due->fDue + step;
                // Example: due at 10 s with an interval of 1 s, and now is 13.5 s. The next time
                // is first 11, then (13.5 - 11) / 1 gives 2 whole steps, plus 1 makes 3, so it
                // becomes 14.
                if (next <= now)
                    next += step * ((now - next) / step + 1);
                due->fDue = next;
                due->fOrder = ++fOrderCounter;
            } else {
                // Disarmed before the callback runs, so that a callback which arms its own timer
                // again keeps that setting.
                due->fArmed = false;
            }
            // Keeps a nested run of the loop inside the callback from firing the same timer again.
            due->fFiring = true;
        }
        // The local shared pointer keeps the timer and its callback alive even if the callback
        // removes the timer.
        RunReportingUncaught("a timer callback", due->fFire);
        std::lock_guard lock(fMutex);
        due->fFiring = false;
    }
    rescheduleTimers();
}

// Only armed timers count, so a loop whose timers are all disarmed has nothing to wait for.
bool ThreadLoop::hasTimersOrWork() {
    std::lock_guard lock(fMutex);
    if (!fPosted.empty())
        return true;
    for (auto& timer : fTimers)
        if (timer->fArmed)
            return true;
    return false;
}

// ---------------------------------------------------------------------------
// Running

bool ThreadLoop::consumeStop() {
    std::lock_guard lock(fMutex);
    bool stop = fStopRequested;
    fStopRequested = false;
    return stop;
}

void ThreadLoop::stop() {
    {
        // The lock ends with this block because wakeUp takes the same non-recursive mutex.
        std::lock_guard lock(fMutex);
        fStopRequested = true;
    }
    wakeUp();
}

void ThreadLoop::wakeUp() {
    std::lock_guard lock(fMutex);
    if (fAgent)
        QCoreApplication::postEvent(fAgent, new QEvent(WakeEventType()));
}

void ThreadLoop::runOnePass(int maxWaitMs) {
    QAbstractEventDispatcher* dispatcher = QAbstractEventDispatcher::instance();
    if (!dispatcher)
        return;
    if (maxWaitMs <= 0) {
        dispatcher->processEvents(QEventLoop::AllEvents);
        return;
    }
    // The dispatcher waits until something arrives; this timer bounds the wait.
    QTimer bound;
    bound.setSingleShot(true);
    bound.setTimerType(Qt::PreciseTimer);
    bound.start(maxWaitMs);
    dispatcher->processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
    dispatcher->processEvents(QEventLoop::AllEvents);  // what became ready meanwhile
}

ThreadLoop::RunResult ThreadLoop::run(double seconds, bool returnAfterSourceHandled) {
    if (!isCurrentThread())
        return RunResult::Finished;
    {
        std::lock_guard lock(fMutex);
        if (!fAgent)
            return RunResult::Finished;
    }
    const auto deadline = DeadlineAfter(seconds);
    // Honours a stop requested before this run began, without handling any events.
    if (consumeStop())
        return RunResult::Stopped;
    // Without this check a secondary loop with nothing to do would wait out its whole time. The
    // main loop is exempt and keeps waiting for events.
    if (!fIsMain && !hasTimersOrWork())
        return RunResult::Finished;
    for (;;) {
        const uint64_t sourcesBefore = fSourcesHandled;
        // A pass happens before the deadline is tested, so run with 0 seconds still handles what
        // is pending once and then answers TimedOut.
        runOnePass(MillisecondsUntil(deadline));
        // The order of these tests settles which answer wins: a stop comes before a handled item,
        // and a handled item before the deadline.
        if (consumeStop())
            return RunResult::Stopped;
        if (returnAfterSourceHandled && fSourcesHandled != sourcesBefore)
            return RunResult::HandledSource;
        if (LoopClock::now() >= deadline)
            return RunResult::TimedOut;
        if (!fIsMain && !hasTimersOrWork())
            return RunResult::Finished;
    }
}

}  // namespace platform

bool PlatformIsMainThread() { return std::this_thread::get_id() == platform::gMainThread; }
