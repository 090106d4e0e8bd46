#pragma once
// Scroll-wheel routing: an object that takes wheel events for a region of a
// window derives from ScrollWheelAdapter. One application-level handler,
// installed while at least one adapter exists, hands each wheel event to the
// first adapter (in registration order) whose window is the event's and
// whose region holds the mouse, all four edges included. After a scroll the
// cursor is brought up to date (controls/CursorUpdateHook.h).

#include "HIToolbox/CarbonEvents.h"
#include "HIToolbox/HIGeometry.h"

using EventMouseWheelAxis = UInt16;

class ScrollWheelAdapter {
public:
    ScrollWheelAdapter();
    virtual ~ScrollWheelAdapter();
    ScrollWheelAdapter(const ScrollWheelAdapter&) = delete;
    ScrollWheelAdapter& operator=(const ScrollWheelAdapter&) = delete;

    // The window and region (content coordinates) taking the events; both
    // are cleared before the call.
    virtual void GetScrollTarget(WindowRef* outWindow, QDRect* outBounds) = 0;
    virtual OSStatus ScrollByWheel(EventRef event, EventMouseWheelAxis axis, SInt32 delta) = 0;
};

class ScrollWheelDispatcher {
public:
    static OSStatus Register(ScrollWheelAdapter* adapter);
    static OSStatus Unregister(ScrollWheelAdapter* adapter);
    static bool FindAdapterAt(WindowRef window, Point where, ScrollWheelAdapter** outAdapter);
    // Whether the application-level handler is installed.
    static bool IsHandlerInstalled();

private:
    static OSStatus HandleWheelEvent(EventHandlerCallRef, EventRef event, void*);
};
