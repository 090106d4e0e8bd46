#pragma once
// What a window's events and commands ask of its front text view: the
// text view implements it beside CView, and a window finds it as its focus
// view (CWindow::GetFrontTextView).

#include "HIToolbox/CarbonEvents.h"

class MFrontTextView {
public:
    virtual ~MFrontTextView() = default;
    // One range whose start is not its end.
    virtual bool HasNonEmptySelection() = 0;
    // More than one range.
    virtual bool HasMultipleSelection() = 0;
    // The view's text-input handler for a 'text'/2 (Unicode for key) event.
    virtual OSStatus HandleTextInputEvent(EventHandlerCallRef call, EventRef event) = 0;
};
