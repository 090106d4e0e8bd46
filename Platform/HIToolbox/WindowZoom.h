#pragma once
// Zooming a window from the window system, and the limits of its size.
//
// The toolkit window's maximize (the window manager's zoom button, a double
// click on its title bar) is the window's zoom box: the toolkit window does
// not maximize; the window's target gets kEventWindowZoom instead (direct
// object the window). A window whose handlers leave it unhandled zooms the
// standard way (ZoomWindowToStandardState). A window without zoom
// attributes ignores the request.
//
// Resize limits bound the content's size while the user resizes the window;
// the toolkit window keeps to them too, so a size set outside them is
// clamped. Main thread only.

#include "HIToolbox/HIGeometry.h"
#include "HIToolbox/MacWindows.h"

// Either limit may be null (that one is left as it is); a zero dimension of
// the minimum and a dimension of the maximum at or beyond 32767 mean no
// limit. errInvalidWindowRef for a window that is not live.
OSStatus SetWindowResizeLimits(WindowRef window, const HISize* minLimits, const HISize* maxLimits);
OSStatus GetWindowResizeLimits(WindowRef window, HISize* outMinLimits, HISize* outMaxLimits);

// What an unhandled zoom request does: asks the window for its standard
// state (kEventWindowGetIdealStandardState, 'boun' as an HIRect of the
// content), stores an answer as the standard state, then zooms out to it,
// or back in to the user state when the window is in it already.
OSStatus ZoomWindowToStandardState(WindowRef window);

// The window system's maximize of the toolkit window, delivered as the window
// manager's zoom button does (for tests and demonstrations);
// errInvalidWindowRef for a window that is not live.
OSStatus PlatformDeliverMaximize(WindowRef window);
