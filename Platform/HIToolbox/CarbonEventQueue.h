#pragma once
// The Carbon event queue of the main thread. The main loop takes its events
// one by one, by priority and then in the order they were posted, and sends
// each to the event dispatcher target. A nested loop reads the queue itself
// with ReceiveNextEvent: while one waits, the main loop leaves the queue
// alone, but keeps serving timers, posted work and Apple events.
//
// User input arrives here: the window layer turns the toolkit's mouse and key
// events into Carbon events and posts them.

#include "HIToolbox/CarbonEvents.h"

struct OpaqueEventQueueRef;
using EventQueueRef = OpaqueEventQueueRef*;

enum : EventPriority {
    kEventPriorityLow = 0,
    kEventPriorityStandard = 1,
    kEventPriorityHigh = 2,
};

EventQueueRef GetMainEventQueue();
// The main queue when called on the main thread; null on any other.
EventQueueRef GetCurrentEventQueue();

// The queue retains the event until it is taken. Any thread. paramErr for a null
// queue or event or an unknown priority; eventAlreadyPostedErr when the
// event is in a queue already.
OSStatus PostEventToQueue(EventQueueRef queue, EventRef event, EventPriority priority);
// Takes the event out (and releases the queue's reference);
// eventNotInQueueErr when it is not in this queue.
OSStatus RemoveEventFromQueue(EventQueueRef queue, EventRef event);
Boolean IsEventInQueue(EventQueueRef queue, EventRef event);
ItemCount GetNumEventsInQueue(EventQueueRef queue);
// The first queued event (highest priority first) the comparator accepts,
// not retained; null when none. The comparator must not touch the queue.
using EventComparatorProcPtr = Boolean (*)(EventRef event, void* data);
using EventComparatorUPP = EventComparatorProcPtr;
EventRef FindSpecificEventInQueue(EventQueueRef queue, EventComparatorUPP comparator, void* data);
// Removes every queued event of one of the types (all with a count of 0).
OSStatus FlushEventsMatchingListFromQueue(EventQueueRef queue, ItemCount numTypes, const EventTypeSpec* list);

// Waits up to `timeout` seconds (kEventDurationForever: without end) for an
// event of one of the types (any event when numTypes is 0), running the main
// loop meanwhile. With pullEvent the event leaves the queue and the caller
// owns it (release it); otherwise it stays queued and the caller must not
// release it. eventLoopTimedOutErr when none came. Main thread only.
OSStatus ReceiveNextEvent(ItemCount numTypes, const EventTypeSpec* list, EventTimeout timeout, Boolean pullEvent,
                          EventRef* outEvent);

// Mouse tracking: the distance the mouse must move (and the time it may
// take) before a press becomes a drag.
enum : OSType {
    kMouseParamsDragInitiation = 'drag',
    kMouseParamsClickAndHold = 'clik',
    kMouseParamsSticky = 'stic',
};
// paramErr for another selector or null outputs.
OSStatus HIMouseTrackingGetParameters(OSType selector, EventTime* outTime, HISize* outDistance);

// Ours: the user's double-click interval (the toolkit's) and key-repeat
// delay (0.5 s; the toolkit has no such setting), in seconds. A setter's
// value replaces the answer (0 or less restores the default), so that tests
// can pace clicks and typing.
double PlatformDoubleClickInterval();
double PlatformKeyRepeatDelay();
void PlatformSetDoubleClickInterval(double seconds);
void PlatformSetKeyRepeatDelay(double seconds);
