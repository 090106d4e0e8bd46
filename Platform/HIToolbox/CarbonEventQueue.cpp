/*
 * Keeps posted events in three first-in, first-out lists, one per priority, and hands them out
 * from the main thread. Posting schedules a drain on the main loop, which sends the events to the
 * dispatcher target. While ReceiveNextEvent is reading, the shared depth counter makes drains send
 * nothing, and the last reader to leave schedules a new one. The queue's mutex guards the lists
 * and each event's back pointer, and is released before events are sent or released.
 */
#include "HIToolbox/CarbonEventQueue.h"

#include "HIToolbox/CarbonEventTargets.h"
#include "Runtime/PlatformRuntime.h"
#include "CoreFoundation/ThreadLoop.h"

#include <QApplication>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <deque>
#include <mutex>

// The priority value is the index into the lists. An event sits in at most one of them, and its
// queue field is set exactly while it does.
struct OpaqueEventQueueRef {
    std::mutex mutex;
    std::deque<EventRef> byPriority[3];  // low, standard, high
    // Keeps at most one drain pending, however many events are posted before it runs.
    bool drainPosted = false;            // with mutex
};

namespace {

// How many ReceiveNextEvent calls are reading the queue (main thread).
int gReceiveDepth = 0;

// Allocated once and never destroyed, so the queue stays usable while other static objects are
// torn down at exit.
OpaqueEventQueueRef& MainQueue() {
    static auto* queue = new OpaqueEventQueueRef;
    return *queue;
}

bool Matches(EventRef event, ItemCount numTypes, const EventTypeSpec* list) {
    if (numTypes == 0)
        return true;
    for (ItemCount i = 0; i < numTypes; ++i)
        if (list[i].eventClass == event->eventClass && list[i].eventKind == event->kind)
            return true;
    return false;
}

// The first queued event of the types, highest priority first (with mutex).
EventRef FindLocked(OpaqueEventQueueRef& queue, ItemCount numTypes, const EventTypeSpec* list) {
    // A high event posted after a standard one is still found first; within one priority the
    // oldest wins.
    for (int priority = kEventPriorityHigh; priority >= kEventPriorityLow; --priority)
        for (EventRef event : queue.byPriority[priority])
            if (Matches(event, numTypes, list))
                return event;
    return nullptr;
}

// Takes the event out; the caller gets the queue's reference (with mutex).
bool TakeLocked(OpaqueEventQueueRef& queue, EventRef event) {
    // The priority is not stored in the event, so every list is searched. Clearing the back
    // pointer lets the event be posted again.
    for (auto& list : queue.byPriority) {
        auto found = std::find(list.begin(), list.end(), event);
        if (found != list.end()) {
            list.erase(found);
            event->queue = nullptr;
            return true;
        }
    }
    return false;
}

EventRef PopFront(OpaqueEventQueueRef& queue) {
    // Finding and taking share one lock, so no other thread can remove the event in between.
    std::lock_guard lock(queue.mutex);
    EventRef event = FindLocked(queue, 0, nullptr);
    if (event)
        TakeLocked(queue, event);
    return event;
}

void DrainQueue();

void PostDrain(OpaqueEventQueueRef& queue) {
    {
        std::lock_guard lock(queue.mutex);
        if (queue.drainPosted)
            return;
        queue.drainPosted = true;
    }
    platform::ThreadLoop::main()->post(&DrainQueue);
}

// Sends the events queued now to the dispatcher, unless a nested loop reads
// them; events posted meanwhile wait for the next round.
void DrainQueue() {
    OpaqueEventQueueRef& queue = MainQueue();
    size_t count;
    {
        std::lock_guard lock(queue.mutex);
        // Cleared before sending, so that an event posted by a handler can schedule another drain.
        queue.drainPosted = false;
        count = queue.byPriority[0].size() + queue.byPriority[1].size() + queue.byPriority[2].size();
    }
    // The count is a snapshot: with three events queued, at most three are sent now even if their
    // handlers post more, which gives other work on the main loop a turn. The depth is not 0 when
    // this runs from inside ReceiveNextEvent.
    for (; count > 0 && gReceiveDepth == 0; --count) {
        EventRef event = PopFront(queue);
        if (!event)
            break;
        SendEventToEventTarget(event, GetEventDispatcherTarget());
        ReleaseEvent(event);
    }
    if (gReceiveDepth == 0 && GetNumEventsInQueue(&queue) > 0)
        PostDrain(queue);
}

}  // namespace

EventQueueRef GetMainEventQueue() { return &MainQueue(); }

EventQueueRef GetCurrentEventQueue() { return PlatformIsMainThread() ? &MainQueue() : nullptr; }

OSStatus PostEventToQueue(EventQueueRef queue, EventRef event, EventPriority priority) {
    if (!queue || !event || priority < kEventPriorityLow || priority > kEventPriorityHigh)
        return paramErr;
    {
        std::lock_guard lock(queue->mutex);
        if (event->queue)
            return eventAlreadyPostedErr;
        // Retained before the event becomes visible in the list; otherwise another thread could
        // take and release it first.
        RetainEvent(event);
        event->queue = queue;
        queue->byPriority[priority].push_back(event);
    }
    PostDrain(*queue);
    return noErr;
}

OSStatus RemoveEventFromQueue(EventQueueRef queue, EventRef event) {
    if (!queue || !event)
        return paramErr;
    {
        std::lock_guard lock(queue->mutex);
        if (!TakeLocked(*queue, event))
            return eventNotInQueueErr;
    }
    ReleaseEvent(event);
    return noErr;
}

Boolean IsEventInQueue(EventQueueRef queue, EventRef event) {
    if (!queue || !event)
        return false;
    std::lock_guard lock(queue->mutex);
    // The back pointer answers this without a search.
    return event->queue == queue;
}

ItemCount GetNumEventsInQueue(EventQueueRef queue) {
    if (!queue)
        return 0;
    std::lock_guard lock(queue->mutex);
    return queue->byPriority[0].size() + queue->byPriority[1].size() + queue->byPriority[2].size();
}

EventRef FindSpecificEventInQueue(EventQueueRef queue, EventComparatorUPP comparator, void* data) {
    if (!queue || !comparator)
        return nullptr;
    // The comparator runs with this lock held. The mutex is not recursive, so calling a queue
    // function from it would deadlock.
    std::lock_guard lock(queue->mutex);
    for (int priority = kEventPriorityHigh; priority >= kEventPriorityLow; --priority)
        for (EventRef event : queue->byPriority[priority])
            if (comparator(event, data))
                return event;
    return nullptr;
}

OSStatus FlushEventsMatchingListFromQueue(EventQueueRef queue, ItemCount numTypes, const EventTypeSpec* list) {
    if (!queue || (numTypes > 0 && !list))
        return paramErr;
    std::vector<EventRef> flushed;
    {
        std::lock_guard lock(queue->mutex);
        // Each pass searches again from the highest priority until nothing matches. The references
        // are dropped only after the lock is released.
        while (EventRef event = FindLocked(*queue, numTypes, list)) {
            TakeLocked(*queue, event);
            flushed.push_back(event);
        }
    }
    for (EventRef event : flushed)
        ReleaseEvent(event);
    return noErr;
}

OSStatus ReceiveNextEvent(ItemCount numTypes, const EventTypeSpec* list, EventTimeout timeout, Boolean pullEvent,
                          EventRef* outEvent) {
    if (!outEvent || (numTypes > 0 && !list) || !PlatformIsMainThread())
        return paramErr;
    *outEvent = nullptr;
    OpaqueEventQueueRef& queue = MainQueue();
    using Clock = std::chrono::steady_clock;
    const bool waitsForever = timeout < 0;
    const auto deadline = Clock::now() + std::chrono::duration_cast<Clock::duration>(
                                             std::chrono::duration<double>(waitsForever ? 0 : timeout));
    // Being an object, it lowers the depth on every way out. Drains that ran meanwhile sent
    // nothing, so the outermost reader must post a new one for what is left.
    struct StReading {
        StReading() { ++gReceiveDepth; }
        ~StReading() {
            if (--gReceiveDepth == 0 && GetNumEventsInQueue(&MainQueue()) > 0)
                PostDrain(MainQueue());
        }
    } reading;
    for (bool first = true;; first = false) {
        {
            std::lock_guard lock(queue.mutex);
            if (EventRef event = FindLocked(queue, numTypes, list)) {
                if (pullEvent)
                    TakeLocked(queue, event);  // the queue's reference goes to the caller
                *outEvent = event;
                return noErr;
            }
        }
        const auto now = Clock::now();
        // The first round never times out, so a time-out of 0 still looks, runs the loop once
        // without waiting, and looks again.
        if (!waitsForever && now >= deadline && !first)
            return eventLoopTimedOutErr;
        // Waits in short steps, so that the time-out is kept.
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - now).count();
        // With 120 ms left the waits are at most 50, 50 and about 20 ms. The lower bound covers a
        // deadline already passed in the first round.
        const int wait = waitsForever ? 50 : int(std::clamp<long long>(left, 0, 50));
        StPlatformRuntime::runOnce(wait);
    }
}

// Lets the main loop dispatch again while an outer ReceiveNextEvent is still active. Earlier
// drains may have found the queue being read and sent nothing, hence the new one. The destructor
// restores the depth, so these objects must be nested strictly.
StQueueDispatchResumed::StQueueDispatchResumed() : fSavedDepth(gReceiveDepth) {
    gReceiveDepth = 0;
    if (GetNumEventsInQueue(&MainQueue()) > 0)
        PostDrain(MainQueue());
}

StQueueDispatchResumed::~StQueueDispatchResumed() { gReceiveDepth = fSavedDepth; }

void PostInputEvent(EventRef event) {
    PostEventToQueue(&MainQueue(), event, kEventPriorityStandard);
    // On the main thread with no reader, the input is dispatched before this returns, along with
    // what was queued earlier. Otherwise it waits for the reader or the posted drain.
    if (gReceiveDepth == 0 && PlatformIsMainThread())
        DrainQueue();
}

OSStatus HIMouseTrackingGetParameters(OSType selector, EventTime* outTime, HISize* outDistance) {
    // Only the drag selector is answered. The toolkit's milliseconds become seconds, 500 giving
    // 0.5, and its single distance serves both axes.
    if (selector != kMouseParamsDragInitiation || !outTime || !outDistance)
        return paramErr;
    *outTime = QApplication::startDragTime() / 1000.0;
    const CGFloat distance = QApplication::startDragDistance();
    *outDistance = {distance, distance};
    return noErr;
}

namespace {
// Zero means that no value was set, so the getters fall back to their defaults.
double gDoubleClickInterval = 0;
double gKeyRepeatDelay = 0;
}  // namespace

double PlatformDoubleClickInterval() {
    return gDoubleClickInterval > 0 ? gDoubleClickInterval : QApplication::doubleClickInterval() / 1000.0;
}

double PlatformKeyRepeatDelay() { return gKeyRepeatDelay > 0 ? gKeyRepeatDelay : 0.5; }
void PlatformSetDoubleClickInterval(double seconds) { gDoubleClickInterval = seconds; }
void PlatformSetKeyRepeatDelay(double seconds) { gKeyRepeatDelay = seconds; }
