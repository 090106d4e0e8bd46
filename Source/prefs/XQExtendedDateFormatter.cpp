/*
 * Tests the text against two fixed words before the base formatter sees it, so a match gives the
 * clock's time whatever the pattern is.
 */
#include "prefs/XQExtendedDateFormatter.h"

#include "CoreFoundation/CFDate.h"

bool XQExtendedDateFormatter::getObjectValue(CFAbsoluteTime* time, const NSString* text, CFStringRef* error) const {
    for (CFStringRef word : {CFSTR("touch"), CFSTR("now")})
        if (text && CFStringCompare(text, word, kCFCompareCaseInsensitive) == kCFCompareEqualTo) {
            if (error)
                *error = nullptr;
            if (time)
                *time = CFAbsoluteTimeGetCurrent();
            return true;
        }
    return NSDateFormatter::getObjectValue(time, text, error);
}
