#pragma once
// The preferences that window placement, zooming and arranging read.

#include "CoreFoundation/CFString.h"

#define kPrefLeaveRoomForPalettes CFSTR("LeaveRoomForPalettes")
#define kPrefLeaveRoomForDragThing CFSTR("LeaveRoomForDragThing")
#define kPrefZoomWindowsInPlace CFSTR("ZoomWindowsInPlace")
#define kPrefCascadeNewWindows CFSTR("CascadeNewWindows")
#define kPrefEditingWindowPageGuideWidth CFSTR("EditingWindowPageGuideWidth")
#define kPrefFullScreenWindowsHogScreen CFSTR("FullScreenWindowsHogScreen")
#define kPrefFullScreenWidthThreshold CFSTR("FullScreenWidthThreshold")

// A boolean preference; false without a preference store.
bool GetWindowPreference(CFStringRef key);
