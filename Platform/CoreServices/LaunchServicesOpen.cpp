/*
 * Opens URLs through a replaceable opener function, by default one that runs xdg-open.
 * LSOpenCFURLRef wraps its URL in a one-item list and goes through LSOpenFromURLSpec, so both
 * share the same checks and errors. The opener is looked up anew for each URL.
 */
#include "CoreServices/LaunchServicesOpen.h"

#include "Posix/ChildProcess.h"

#include <chrono>
#include <string>

namespace {

PlatformURLOpener& Opener() {
    static PlatformURLOpener opener = nullptr;
    return opener;
}

OSStatus OpenWithDesktop(CFURLRef url, LSLaunchFlags) {
    const std::string text = CFStringGetUTF8(CFURLGetString(url));
    ChildProcess opener({"xdg-open", text});
    opener.SetSearchesPath(true)
        .SetStandardOutput(ChildStream::kDiscard)
        .SetStandardError(ChildStream::kDiscard)
        .SetTimeLimit(std::chrono::seconds(10));
    // Any end other than a normal exit with status zero becomes the same error.
    return opener.Run().ExitedWithStatusZero() ? noErr : OSStatus(kLSApplicationNotFoundErr);
}

bool HasScheme(CFURLRef url) {
    CFStringRef scheme = CFURLCopyScheme(url);
    const bool has = scheme && CFStringGetLength(scheme) > 0;
    if (scheme)
        CFRelease(scheme);
    return has;
}

}  // namespace

OSStatus LSOpenFromURLSpec(const LSLaunchURLSpec* spec, CFURLRef* outLaunchedURL) {
    if (outLaunchedURL)
        *outLaunchedURL = nullptr;
    if (!spec || !spec->itemURLs || CFArrayGetCount(spec->itemURLs) == 0)
        return paramErr;
    for (CFIndex i = 0; i < CFArrayGetCount(spec->itemURLs); ++i) {
        auto url = static_cast<CFURLRef>(CFArrayGetValueAtIndex(spec->itemURLs, i));
        // URLs are checked and opened one by one, so those before a bad entry have already been
        // opened when paramErr is returned.
        if (!url || CFGetTypeID(url) != CFURLGetTypeID() || !HasScheme(url))
            return paramErr;
        const PlatformURLOpener opener = Opener() ? Opener() : &OpenWithDesktop;
        if (OSStatus status = opener(url, spec->launchFlags))
            return status;
    }
    return noErr;
}

OSStatus LSOpenCFURLRef(CFURLRef inURL, CFURLRef* outLaunchedURL) {
    if (!inURL)
        return paramErr;
    const void* items[] = {inURL};
    // The array retains the URL through its callbacks; releasing the list afterwards gives that
    // reference back.
    CFArrayRef list = CFArrayCreate(nullptr, items, 1, &kCFTypeArrayCallBacks);
    LSLaunchURLSpec spec;
    spec.itemURLs = list;
    const OSStatus status = LSOpenFromURLSpec(&spec, outLaunchedURL);
    CFRelease(list);
    return status;
}

void PlatformSetURLOpener(PlatformURLOpener opener) { Opener() = opener; }
