#pragma once
// Pictures of windows, as the window server would take them: a window's
// number and the image of one window alone (CGWindowListCreateImage with
// kCGWindowListOptionIncludingWindow). The image covers the window's
// structure: its title-bar area (left clear: the toolkit's window manager
// draws no frame here) and the content as the window's widgets paint it.

#include "Graphics/CGImage.h"
#include "HIToolbox/MacWindows.h"

#include <cstdint>

using CGWindowID = uint32_t;
enum : CGWindowID { kCGNullWindowID = 0 };

using CGWindowListOption = uint32_t;
enum : CGWindowListOption { kCGWindowListOptionIncludingWindow = 1 << 3 };

using CGWindowImageOption = uint32_t;
enum : CGWindowImageOption {
    kCGWindowImageDefault = 0,
    kCGWindowImageBoundsIgnoringFraming = 1 << 0,
};

// The window's number (from 1, never reused while the window lives), or
// kCGNullWindowID for a window that is not live.
CGWindowID HIWindowGetCGWindowID(WindowRef window);

// The image (+1) of the one window numbered windowID, with
// kCGWindowListOptionIncludingWindow and the null rectangle (the window's own
// bounds); null for any other option or rectangle, and for a number that
// names no live window.
CGImageRef CGWindowListCreateImage(CGRect screenBounds, CGWindowListOption listOption, CGWindowID windowID,
                                   CGWindowImageOption imageOption);
