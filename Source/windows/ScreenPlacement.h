#pragma once
// Screens for windows: the area of a screen that windows may use (less the
// floating palettes and docks kept at its edges), the choice of a screen, and
// the per-kind default position and settings, keyed by the display
// arrangement. Coordinates: global, top-left origin, points.

#include "foundation/Rect.h"
#include "foundation/VArray.h"
#include "HIToolbox/MacWindows.h"

class MWindowGeometry;
class NSScreen;

// Screen selectors.
enum : OSType {
    kScreenNearestWindow = 'WZNr',   // the screen holding most of the window
    kScreenLargest = 'WZLg',         // the largest visible area
    kScreenSmallest = 'WZSm',        // the smallest non-zero visible area
    kScreenWithMenuBar = 'WZMn',     // the first screen (any other code too)
};

// RoundRectOutward (ViewGeometry.h) as a QuickDraw rectangle: floor of top
// and left, ceiling of bottom and right (an empty dimension keeps the floored
// edge), clamped to 16 bits; all zero when an edge is not finite.
QDRect QDRectRoundedOutward(const Rect& rect);
Rect RectFromQDRect(const QDRect& rect);

// The screen's visible frame in global coordinates, less docked palettes and
// docks with leaveRoom. A null screen is the first screen; all zero without
// screens.
Rect GetScreenAvailableRect(NSScreen* screen, bool leaveRoom);
// The screen whose plain available area overlaps the rectangle most (the
// first screen when none does); *area gets its available area with leaveRoom.
NSScreen* GetBestScreenForRect(const Rect& rect, bool leaveRoom, Rect* area);
NSScreen* GetPlacementScreen(OSType selector, WindowRef window, bool leaveRoom, bool avoidFirstScreenSize,
                             Rect* area);
NSScreen* GetPlacementScreenRect(OSType selector, WindowRef window, bool leaveRoom, bool avoidFirstScreenSize,
                                 QDRect* area);

// Whether the application places new things by its front document window
// rather than the focus window (its preference; off at first).
void SetPlacementPrefersDocumentWindows(bool prefers);

// "DefaultPosition:<class>:<displays>" / "DefaultProperties:<class>:<displays>";
// new strings, null when the class name or the display list cannot be had.
CFStringRef CopyDefaultPositionKey(CFStringRef windowClassName);
CFStringRef CopyDefaultPropertiesKey(CFStringRef windowClassName);
// kPrefNotFoundErr when the key cannot be made or nothing is stored.
OSStatus ReadDefaultWindowPosition(const MWindowGeometry& window, QDRect* out);
OSStatus SaveDefaultPosition(MWindowGeometry& window);
OSStatus SaveDefaultProperties(MWindowGeometry& window);
OSStatus ApplyDefaultProperties(MWindowGeometry& window);
OSStatus ApplyDefaultPosition(MWindowGeometry& window);

// The docks of the outside dock application: there is none on this system,
// so the list is emptied and stays empty.
void RefreshDragThingDocks();
// A window or dock kept clear of: its window (null for a dock) and its
// rectangle in global coordinates.
struct _DockedWindowInfo {
    WindowRef window;
    QDRect bounds;
};
// The process-wide list of the docks (made when first needed).
const VArray<_DockedWindowInfo>& GetDragThingDocks();
