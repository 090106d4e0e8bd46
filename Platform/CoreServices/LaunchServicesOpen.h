#pragma once
// Launch Services: opening URLs with the applications that handle them.
// Here the desktop opens them: `xdg-open URL` runs through the one
// child-process runner with the URL as its only argument (no shell), so the
// text of a URL never changes what is run. A URL must carry a scheme, so it
// can never read as an option of the opener.
//
// Failure: paramErr for a null spec, no URL or a URL without a scheme;
// kLSApplicationNotFoundErr when the opener is missing or refuses the URL.
// The call returns once the opener has handed the URL on (at most 10 s).

#include "CoreFoundation/CFArray.h"
#include "CoreFoundation/CFURL.h"
#include "CoreServices/LaunchServices.h"

using LSLaunchFlags = OptionBits;
enum : LSLaunchFlags {
    kLSLaunchDefaults = 0x00000001,
    kLSLaunchDontSwitch = 0x00000200,  // leave the opened application in the background
    kLSLaunchNoParams = 0x00000800,    // no parameters with the launch (the desktop sends none anyway)
};

struct LSLaunchURLSpec {
    CFURLRef appURL = nullptr;        // not used here: the desktop chooses
    CFArrayRef itemURLs = nullptr;    // the URLs to open
    const void* passThruParams = nullptr;
    LSLaunchFlags launchFlags = kLSLaunchDefaults;
    void* asyncRefCon = nullptr;
};

// Opens every URL of the spec; *outLaunchedURL, when asked, is set to null.
OSStatus LSOpenFromURLSpec(const LSLaunchURLSpec* inLaunchSpec, CFURLRef* outLaunchedURL);

// The one URL opened as LSOpenFromURLSpec opens it.
OSStatus LSOpenCFURLRef(CFURLRef inURL, CFURLRef* outLaunchedURL);

// Ours: what opens a URL instead of the desktop (null restores it), so that
// tests see the URLs without starting applications. Main thread.
using PlatformURLOpener = OSStatus (*)(CFURLRef url, LSLaunchFlags flags);
void PlatformSetURLOpener(PlatformURLOpener opener);
