/*
 * Waits for one mouse event at a time while a button is held, and reports where it happened and
 * whether tracking goes on. A preference chooses between the toolbox's own tracking call and a
 * loop over the main event queue. That loop looks at events without taking them out, so its
 * branches decide what stays queued, and it sets key presses aside for a one-shot timer to post
 * back. WaitForDragStart calls the tracker repeatedly until the mouse has gone far enough or
 * something other than a drag comes back.
 */
#include "windows/MouseTracking.h"

#include "HIToolbox/CarbonEventQueue.h"
#include "foundation/CPrefManager.h"

#include <cmath>
#include <mutex>
#include <vector>

namespace {

bool UseCustomTracking() {
    // Read once per process, so a changed preference counts from the next launch; without a
    // preference manager custom tracking stays on.
    static bool value = true;
    static std::once_flag once;
    std::call_once(once, [] {
        if (CPrefManager* prefs = CPrefManager::Shared())
            value = prefs->GetBooleanWithDefault(CFSTR("UseCustomTrackMouseLocation"), true);
    });
    return value;
}

// Key events that arrived while tracking, re-posted in order when the timer fires.
using DeferredKeys = std::vector<EventRef>;

// Owns the list it is handed: each key goes back at high priority in arrival order and loses the
// reference taken while tracking, then the list and the timer are freed.
void PostDeferredKeys(EventLoopTimerRef timer, void* userData) {
    auto* keys = static_cast<DeferredKeys*>(userData);
    for (EventRef key : *keys) {
        PostEventToQueue(GetMainEventQueue(), key, kEventPriorityHigh);
        ReleaseEvent(key);
    }
    delete keys;
    RemoveEventLoopTimer(timer);
}

// Takes over the list on every path: an empty one is deleted at once, a filled one passes to the
// timer, and if the timer cannot be installed the events are released with the list.
void ScheduleDeferredKeys(DeferredKeys* keys) {
    if (keys->empty()) {
        delete keys;
        return;
    }
    EventLoopTimerRef timer = nullptr;
    // An interval of 0 makes the timer fire once, which the callback relies on because it deletes
    // the list.
    if (InstallEventLoopTimer(GetMainEventLoop(), 0.1, 0, PostDeferredKeys, keys, &timer) != noErr) {
        for (EventRef key : *keys)
            ReleaseEvent(key);
        delete keys;
    }
}

WindowRef CurrentEventWindow() {
    WindowRef window = nullptr;
    if (EventRef current = GetCurrentEvent())
        GetEventParameter(current, kEventParamWindowRef, typeWindowRef, nullptr, sizeof window, nullptr, &window);
    return window;
}

// The result is in content coordinates when the current event names a window, otherwise in global
// ones.
CGPoint MousePositionForCurrentWindow() {
    HIPoint global = {};
    HIGetMousePosition(kHICoordSpace72DPIGlobal, nullptr, &global);
    WindowRef window = CurrentEventWindow();
    return window ? ConvertScreenPointToContent(window, global) : global;
}

// The location and modifiers of a tracking event.
void ReadLocation(EventRef event, CGPoint* outPoint, UInt32* outModifiers) {
    UInt32 modifiers = 0;
    if (GetEventParameter(event, kEventParamKeyModifiers, typeUInt32, nullptr, sizeof modifiers, nullptr,
                          &modifiers) != noErr)
        modifiers = GetCurrentEventKeyModifiers();
    if (outModifiers)
        *outModifiers = modifiers;
    WindowRef window = nullptr;
    HIPoint global;
    // The location is used only when the event also has a window to convert it for; in any other
    // case the live mouse position stands in.
    if (GetEventParameter(event, kEventParamWindowRef, typeWindowRef, nullptr, sizeof window, nullptr, &window) ==
            noErr &&
        window &&
        GetEventParameter(event, kEventParamMouseLocation, typeHIPoint, nullptr, sizeof global, nullptr, &global) ==
            noErr) {
        *outPoint = ConvertScreenPointToContent(window, global);
        return;
    }
    *outPoint = MousePositionForCurrentWindow();
}

}  // namespace

bool TrackMouseLocationEx(OptionBits options, EventTimeout timeout, FloatPoint* inOutPoint, UInt32* outModifiers,
                          MouseTrackingResult* outResult) {
    const bool custom = UseCustomTracking();
    Point point = inOutPoint ? CGPointToQDPoint(CGPointMake(inOutPoint->h, inOutPoint->v)) : Point{0, 0};
    if (outResult)
        *outResult = 0;
    MouseTrackingResult result = 0;
    if (!custom) {
        UInt32 modifiers = 0;
        if (TrackMouseLocationWithOptions(nullptr, options, timeout, &point, &modifiers, &result) != noErr)
            return false;
        if (outModifiers)
            *outModifiers = modifiers;
    } else {
        auto* deferred = new DeferredKeys;
        // With no button down the loop is skipped: the caller gets a mouse-up, the point it passed
        // in and a return of false.
        result = GetCurrentButtonState() == 0 ? kMouseTrackingMouseUp : kMouseTrackingMouseDown;
        UInt32 modifiers = GetCurrentKeyModifiers();
        CGPoint where = CGPointMake(point.h, point.v);
        OSStatus status = noErr;
        if (GetCurrentButtonState() != 0) {
            static const EventTypeSpec kTypes[] = {
                {kEventClassMouse, kEventMouseDown},       {kEventClassMouse, kEventMouseUp},
                {kEventClassMouse, kEventMouseMoved},      {kEventClassMouse, kEventMouseDragged},
                {kEventClassMouse, kEventMouseWheelMoved}, {kEventClassKeyboard, kEventRawKeyModifiersChanged},
                {kEventClassKeyboard, kEventRawKeyDown},   {kEventClassKeyboard, kEventRawKeyUp}};
            EventQueueRef queue = GetMainEventQueue();
            for (bool waiting = true; waiting;) {
                EventRef event = nullptr;
                // The false leaves the event in the queue, which still owns it. Unless it is
                // removed below, the next call would receive the same event again. The full
                // timeout is passed each time, so a deferred key starts the wait afresh.
                status = ReceiveNextEvent(GetEventTypeCount(kTypes), kTypes, timeout, false, &event);
                if (status != noErr)
                    break;
                const UInt32 kind = GetEventKind(event);
                bool remove = true;
                if (GetEventClass(event) == kEventClassKeyboard) {
                    if (kind == kEventRawKeyModifiersChanged) {
                        result = kMouseTrackingKeyModifiersChanged;
                        ReadLocation(event, &where, &modifiers);
                        waiting = false;
                    } else {
                        // Retained because the removal below drops the queue's reference. Waiting
                        // goes on, so a key press alone does not return to the caller.
                        deferred->push_back(RetainEvent(event));
                    }
                } else {
                    switch (kind) {
                    case kEventMouseDown:
                        // A new press ends tracking just as a release does.
                        result = kMouseTrackingMouseUp;
                        ReadLocation(event, &where, &modifiers);
                        remove = false;  // left for normal handling
                        waiting = false;
                        break;
                    case kEventMouseUp:
                        result = kMouseTrackingMouseUp;
                        ReadLocation(event, &where, &modifiers);
                        remove = !(options & kTrackMouseLocationOptionDontConsumeMouseUp);
                        waiting = false;
                        break;
                    case kEventMouseMoved:
                    case kEventMouseDragged:
                        result = kind == kEventMouseMoved ? kMouseTrackingMouseMoved : kMouseTrackingMouseDragged;
                        ReadLocation(event, &where, &modifiers);
                        waiting = false;
                        break;
                    case kEventMouseWheelMoved:
                        // Without this option a wheel event is removed and the wait continues.
                        if (options & kTrackMouseLocationOptionPassScrollWheel) {
                            // Held here because leaving the queue drops the queue's reference,
                            // while the send and ReadLocation still need the event. It is taken
                            // out before the send so that a handler running its own event loop
                            // does not meet it again; remove is then false, as it is already gone.
                            RetainEvent(event);
                            RemoveEventFromQueue(queue, event);
                            SendEventToEventTarget(event, GetApplicationEventTarget());
                            result = kMouseTrackingScrollWheel;
                            ReadLocation(event, &where, &modifiers);
                            ReleaseEvent(event);
                            remove = false;
                            waiting = false;
                        }
                        break;
                    default:
                        waiting = false;
                        break;
                    }
                }
                if (remove)
                    RemoveEventFromQueue(queue, event);
            }
            // A timeout or a quit of the loop is an ordinary outcome: the function returns true
            // with the present mouse position and modifiers. Other errors keep their status and
            // return false below.
            if (status == eventLoopTimedOutErr || status == eventLoopQuitErr) {
                status = noErr;
                modifiers = GetCurrentKeyModifiers();
                where = MousePositionForCurrentWindow();
                result = kMouseTrackingTimedOut;
            }
        }
        // Must come before the failure return, since the deferred keys are already out of the
        // queue and the list is still owned here.
        ScheduleDeferredKeys(deferred);
        if (status != noErr)
            return false;
        if (outModifiers)
            *outModifiers = modifiers;
        point = CGPointToQDPoint(where);
    }
    if (inOutPoint)
        *inOutPoint = {float(point.v), float(point.h)};
    if (outResult)
        *outResult = result;
    return result != kMouseTrackingMouseUp && result != kMouseTrackingUserCancelled;
}

// Each pass starts from the press point again, so the distance is measured from there and not from
// the last event. With a distance of 4 by 4 and a press at h 100, v 100, a drag to h 103, v 102
// keeps waiting and one to h 104 returns true. A release, a wheel turn or a modifier change
// returns false.
bool WaitForDragStart(float v, float h) {
    EventTime time = 0;
    HISize distance = {4, 4};
    HIMouseTrackingGetParameters(kMouseParamsDragInitiation, &time, &distance);
    for (;;) {
        FloatPoint where = {v, h};
        MouseTrackingResult result = 0;
        if (!TrackMouseLocationEx(kTrackMouseLocationOptionPassScrollWheel, kEventDurationForever, &where, nullptr,
                                  &result) ||
            result != kMouseTrackingMouseDragged)
            return false;
        if (std::fabs(where.h - h) >= distance.width || std::fabs(where.v - v) >= distance.height)
            return true;
    }
}
