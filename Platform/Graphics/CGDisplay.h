#pragma once
// CoreGraphics displays: the active displays, their bounds, and callbacks
// told of every reconfiguration.
//
// The displays are the toolkit's screens, each given an identifier when it
// first appears (never reused). Bounds are global coordinates in points with
// the origin at the top-left corner of the first display, y growing downward.
//
// A reconfiguration reaches every registered callback on the main thread as a
// begin call (kCGDisplayBeginConfigurationFlag) for each display it touches,
// then, once the new arrangement is in place, an end call for each of them
// whose flags say what happened (added, removed, moved, resized) together
// with kCGDisplayDesktopShapeChangedFlag. Screens added, removed or changed
// in geometry feed it; CGDisplayApplyArrangement is the same path for an
// arrangement given by the caller (a headless session, tests).

#include "Graphics/CGGeometry.h"

#include <cstdint>

using CGDirectDisplayID = uint32_t;
using CGError = int32_t;
using CGDisplayChangeSummaryFlags = uint32_t;

enum : CGError {
    kCGErrorSuccess = 0,
    kCGErrorFailure = 1000,
    kCGErrorIllegalArgument = 1001,
    kCGErrorRangeCheck = 1007,
};

enum : CGDisplayChangeSummaryFlags {
    kCGDisplayBeginConfigurationFlag = 1 << 0,
    kCGDisplayMovedFlag = 1 << 1,
    kCGDisplaySetModeFlag = 1 << 3,
    kCGDisplayAddFlag = 1 << 4,
    kCGDisplayRemoveFlag = 1 << 5,
    kCGDisplayDesktopShapeChangedFlag = 1 << 12,
};

constexpr CGDirectDisplayID kCGNullDirectDisplay = 0;

// With a null array: the number of active displays in *count. Otherwise up
// to maxDisplays identifiers (in the order of the arrangement) and their
// number. kCGErrorIllegalArgument for a null count.
CGError CGGetActiveDisplayList(uint32_t maxDisplays, CGDirectDisplayID* activeDisplays, uint32_t* displayCount);
// The first display (kCGNullDirectDisplay without any).
CGDirectDisplayID CGMainDisplayID();
// The display's bounds; CGRectZero for a display that is not active.
CGRect CGDisplayBounds(CGDirectDisplayID display);

using CGDisplayReconfigurationCallBack = void (*)(CGDirectDisplayID display, CGDisplayChangeSummaryFlags flags,
                                                   void* userInfo);
// A pair already registered stays registered once. kCGErrorIllegalArgument
// for a null callback; for Remove also for a pair that is not registered.
CGError CGDisplayRegisterReconfigurationCallback(CGDisplayReconfigurationCallBack callback, void* userInfo);
CGError CGDisplayRemoveReconfigurationCallback(CGDisplayReconfigurationCallBack callback, void* userInfo);

// Ours: replaces the arrangement with the given displays (an identifier not
// yet known is a new display; a known one left out is removed) and reports
// the change to the callbacks as the toolkit's screens do. Main thread.
// kCGErrorIllegalArgument for a null list with a count, a null identifier or
// one given twice.
struct CGDisplayArrangementEntry {
    CGDirectDisplayID display;
    CGRect bounds;
};
CGError CGDisplayApplyArrangement(const CGDisplayArrangementEntry* displays, uint32_t count);
