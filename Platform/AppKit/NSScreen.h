#pragma once
// NSScreen over the CoreGraphics displays (Graphics/CGDisplay.h).
//
// One screen per active display, in the order of the active display list;
// the first screen is the one of the first display. Frames are Cocoa frames:
// points with the origin at the bottom-left corner of the first screen and y
// growing upward, so a display whose CoreGraphics bounds are {x, y, w, h}
// has the frame {x, H - (y + h), w, h}, H being the first display's height.
//
// The visible frame is the frame less what the desktop keeps for itself
// (panels and docks of the session): the toolkit screen showing the same
// area reports its available area; a display that no toolkit screen shows
// (an arrangement given through CGDisplayApplyArrangement) has its whole
// frame visible.

#include "AppKit/NSGeometry.h"
#include "CoreFoundation/CFArray.h"
#include "Graphics/CGDisplay.h"

class NSScreen : public NSObject {
public:
    const char* className() const override { return "NSScreen"; }

    // The screens of the current arrangement (autoreleased array of
    // autoreleased screens); empty without displays.
    static NSArray* screens();

    // A screen for a display of the arrangement (autoreleased), nil when the
    // display is not active.
    static NSScreen* screenForDisplay(CGDirectDisplayID display);

    CGDirectDisplayID displayID() const { return fDisplay; }
    // Read from the arrangement at every call; NSZeroRect once the display
    // is gone.
    NSRect frame() const;
    NSRect visibleFrame() const;

    bool isEqual(const NSObject* other) const override;
    CFHashCode hash() const override { return fDisplay; }

private:
    explicit NSScreen(CGDirectDisplayID display) : fDisplay(display) {}
    CGDirectDisplayID fDisplay;
};
