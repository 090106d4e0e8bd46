#pragma once
// Small functions over CoreFoundation URLs.

#include "CoreFoundation/CFURL.h"

// The URL's scheme equals scheme without regard to case; false without a scheme.
bool CFURLHasScheme(CFURLRef url, CFStringRef scheme);
