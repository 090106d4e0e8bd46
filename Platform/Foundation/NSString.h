#pragma once
// NSString / NSMutableString: the classes and their Cocoa methods are declared
// with the CoreFoundation string (CoreFoundation/CFString.h); this header
// brings the whole Foundation side together: strings, character sets, locales.

#include "CoreFoundation/CFCharacterSet.h"
#include "CoreFoundation/CFLocale.h"
#include "CoreFoundation/CFString.h"

constexpr NSUInteger NSMaximumStringLength = INT32_MAX - 1;

// The CoreFoundation string as its Cocoa object (toll-free; no retain).
inline NSString* NSStringFromCFString(CFStringRef string) { return const_cast<NSString*>(string); }
