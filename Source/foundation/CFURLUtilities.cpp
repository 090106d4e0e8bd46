// Small functions over CoreFoundation URLs.

#include "foundation/CFURLUtilities.h"

bool CFURLHasScheme(CFURLRef url, CFStringRef scheme) {
    if (!url || !scheme)
        return false;
    CFStringRef own = CFURLCopyScheme(url);
    if (!own)
        return false;
    bool same = CFStringCompare(own, scheme, kCFCompareCaseInsensitive) == kCFCompareEqualTo;
    CFRelease(own);
    return same;
}
