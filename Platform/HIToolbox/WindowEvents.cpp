/*
 * Keeps the file behind a window's proxy icon as one window property holding the raw bytes of an
 * FSRef, once IsValidWindowPtr has accepted the window.
 */
#include "HIToolbox/WindowEvents.h"

namespace {

constexpr PropertyCreator kProxyCreator = 'WMgr';
constexpr PropertyTag kProxyFileTag = 'pxfs';

}  // namespace

OSStatus HIWindowSetProxyFSRef(WindowRef window, const FSRef* file) {
    if (!IsValidWindowPtr(window))
        return errInvalidWindowRef;
    if (!file)
        return paramErr;
    return SetWindowProperty(window, kProxyCreator, kProxyFileTag, sizeof *file, file);
}

OSStatus HIWindowGetProxyFSRef(WindowRef window, FSRef* outFile) {
    if (!IsValidWindowPtr(window))
        return errInvalidWindowRef;
    if (!outFile)
        return paramErr;
    ByteCount size = 0;
    FSRef file = {};
    // Another kind of proxy can occupy the same property, so any size other than an FSRef's counts
    // as no proxy; outFile is then left untouched.
    if (GetWindowProperty(window, kProxyCreator, kProxyFileTag, sizeof file, &size, &file) != noErr ||
        size != sizeof file)
        return errWindowDoesNotHaveProxy;
    *outFile = file;
    return noErr;
}

OSStatus RemoveWindowProxy(WindowRef window) {
    if (!IsValidWindowPtr(window))
        return errInvalidWindowRef;
    const OSStatus status = RemoveWindowProperty(window, kProxyCreator, kProxyFileTag);
    // Removing a proxy that was never set counts as success.
    return status == errWindowPropertyNotFound ? OSStatus(noErr) : status;
}
