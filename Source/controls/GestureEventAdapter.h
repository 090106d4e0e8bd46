#pragma once
// Gesture routing, the twin of the wheel's (ScrollWheelAdapter.h): an object
// that takes trackpad gestures (start and end, magnify, swipe, rotate) for a
// region of a window derives from GestureEventAdapter. One application-level
// handler, installed while at least one adapter exists, hands each gesture to
// the first adapter (in registration order) whose window is the event's and
// whose region holds the point, all four edges included. The point is the
// event's window mouse location as it comes (not made the content's). A
// gesture no adapter takes is consumed. Main thread only.

#include "HIToolbox/CarbonEvents.h"
#include "HIToolbox/HIGeometry.h"

class GestureEventAdapter {
public:
    GestureEventAdapter();
    virtual ~GestureEventAdapter();
    GestureEventAdapter(const GestureEventAdapter&) = delete;
    GestureEventAdapter& operator=(const GestureEventAdapter&) = delete;

    // The window and region taking the gestures; both are cleared before the call.
    virtual void GetGestureTarget(WindowRef* outWindow, QDRect* outBounds) = 0;
    virtual OSStatus HandleGesture(EventRef event) = 0;
};

class GestureEventDispatcher {
public:
    static OSStatus Register(GestureEventAdapter* adapter);
    static OSStatus Unregister(GestureEventAdapter* adapter);
    static bool FindAdapterAt(WindowRef window, Point where, GestureEventAdapter** outAdapter);
    static bool IsHandlerInstalled();

private:
    static OSStatus HandleGestureEvent(EventHandlerCallRef, EventRef event, void*);
};
