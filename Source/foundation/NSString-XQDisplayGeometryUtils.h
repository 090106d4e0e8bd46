#pragma once
// The category XQDisplayGeometryUtils on NSString: the text naming the
// current arrangement of the active displays (the form of
// NSString-ZendrelCoreGraphicsUtils.h), for keys kept per arrangement.

#include "CoreFoundation/CFString.h"

// A new string, or null with *err (when given) set: memFullErr when memory runs
// out, coreFoundationUnknownErr when the string cannot be made, or the display list's error.
CFStringRef CopyActiveDisplayIDs(OSStatus* err);

namespace NSStringXQDisplayGeometryUtils {
// The same, autoreleased; nil when it cannot be made.
NSString* stringForDisplayList();
}  // namespace NSStringXQDisplayGeometryUtils
