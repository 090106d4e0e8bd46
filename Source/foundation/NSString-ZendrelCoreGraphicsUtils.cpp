/*
 * Builds the text in a mutable string, display by display, and hands out an immutable copy; the
 * second function wraps the first and passes the reference it receives to the autorelease pool.
 */
#include "foundation/NSString-ZendrelCoreGraphicsUtils.h"

#include <cmath>

CFStringRef CFStringCreateWithDisplayList(CFAllocatorRef, uint32_t count, const CGDirectDisplayID* displays) {
    // A null list is accepted when count is 0 and gives "displays()".
    if (count && !displays)
        return nullptr;
    NSMutableString* text = NSMutableString::stringWithString(NSSTR("displays("));
    bool first = true;
    for (uint32_t i = 0; i < count; ++i) {
        CGRect bounds = CGDisplayBounds(displays[i]);
        if (CGRectIsEmpty(bounds))
            continue;
        // Depends on what was written, not on the index, so a skipped display leaves no stray
        // separator.
        if (!first)
            text->appendString(NSSTR(":"));
        first = false;
        text->appendFormat(NSSTR("[(%ld, %ld), (%ld, %ld)]"), std::lround(bounds.origin.x), std::lround(bounds.origin.y),
                           std::lround(bounds.size.width), std::lround(bounds.size.height));
    }
    text->appendString(NSSTR(")"));
    return static_cast<NSString*>(text->copy());
}

namespace NSStringZendrelCoreGraphicsUtils {

NSString* stringForCGDisplayList(const CGDirectDisplayID* displays, uint32_t count) {
    CFStringRef text = CFStringCreateWithDisplayList(kCFAllocatorDefault, count, displays);
    return text ? static_cast<NSString*>(_CFMutableObject(CFAutorelease(text))) : nullptr;
}

}  // namespace NSStringZendrelCoreGraphicsUtils
