#pragma once
// Following the mouse while its button is held. TrackMouseLocationEx waits
// for the next mouse event of a tracking loop and keeps the key events that
// arrive meanwhile, posting them again 0.1 s later so typing during a drag is
// not lost. WaitForDragStart tells whether a press becomes a drag.

#include "HIToolbox/HIViewExtras.h"
#include "windows/ViewGeometry.h"

// Option bits besides kTrackMouseLocationOptionDontConsumeMouseUp (1).
enum : OptionBits {
    kTrackMouseLocationOptionPassScrollWheel = 1 << 3,
};

// True while tracking should go on (false after a mouse-up, a cancel or a
// failure). The point comes back in the content coordinates of the event's
// window, as whole numbers.
bool TrackMouseLocationEx(OptionBits options, EventTimeout timeout, FloatPoint* inOutPoint, UInt32* outModifiers,
                          MouseTrackingResult* outResult);
// True when the mouse, held down, moves the platform's drag distance from
// (v, h) in either direction.
bool WaitForDragStart(float v, float h);
