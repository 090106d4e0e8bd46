#pragma once
// The category ZendrelCoreGraphicsUtils on NSString: the text that names an
// arrangement of displays, "displays(" then "[(x, y), (width, height)]" for
// every display whose bounds are not empty (rounded to whole points), joined
// by ":", then ")". For example displays([(0, 0), (1440, 900)]).

#include "CoreFoundation/CFString.h"
#include "Graphics/CGDisplay.h"

// The text (+1), or null when it cannot be made.
CFStringRef CFStringCreateWithDisplayList(CFAllocatorRef allocator, uint32_t count, const CGDirectDisplayID* displays);

namespace NSStringZendrelCoreGraphicsUtils {
// The same, autoreleased.
NSString* stringForCGDisplayList(const CGDirectDisplayID* displays, uint32_t count);
}  // namespace NSStringZendrelCoreGraphicsUtils
