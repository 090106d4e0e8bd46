#pragma once
// The preferences that window placement, zooming and arranging read.

#include "CoreFoundation/CFString.h"
#include "foundation/ObjectRef.h"

#define kPrefLeaveRoomForPalettes CFSTR("LeaveRoomForPalettes")
#define kPrefLeaveRoomForDragThing CFSTR("LeaveRoomForDragThing")
#define kPrefZoomWindowsInPlace CFSTR("ZoomWindowsInPlace")
#define kPrefCascadeNewWindows CFSTR("CascadeNewWindows")
#define kPrefEditingWindowPageGuideWidth CFSTR("EditingWindowPageGuideWidth")
#define kPrefFullScreenWindowsHogScreen CFSTR("FullScreenWindowsHogScreen")
#define kPrefFullScreenWidthThreshold CFSTR("FullScreenWidthThreshold")

// A boolean preference; false without a preference store.
bool GetWindowPreference(CFStringRef key);

// Holds a reference the caller already owns (a Create or Copy result).
template <class T> ObjectRef<T> AdoptRef(T created) {
    ObjectRef<T> held(created);
    CFReleaseIfNotNull(created);
    return held;
}
