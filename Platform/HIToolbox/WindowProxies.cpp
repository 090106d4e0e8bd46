#include "HIToolbox/WindowProxies.h"

namespace {

// The proxy slot of the window, shared with the file proxy of WindowEvents.cpp;
// a creator and type is told from a file by its size.
constexpr PropertyCreator kProxyCreator = 'WMgr';
constexpr PropertyTag kProxyFileTag = 'pxfs';

struct ProxyType {
    OSType creator;
    OSType type;
    SInt16 vRefNum;
};
static_assert(sizeof(ProxyType) != sizeof(FSRef));

}  // namespace

OSStatus SetWindowProxyCreatorAndType(WindowRef window, OSType fileCreator, OSType fileType, SInt16 vRefNum) {
    if (!IsValidWindowPtr(window))
        return errInvalidWindowRef;
    const ProxyType proxy = {fileCreator, fileType, vRefNum};
    return SetWindowProperty(window, kProxyCreator, kProxyFileTag, sizeof proxy, &proxy);
}

OSStatus _GetWindowProxyCreatorAndType(WindowRef window, OSType* outCreator, OSType* outType) {
    if (!IsValidWindowPtr(window))
        return errInvalidWindowRef;
    ByteCount size = 0;
    if (GetWindowPropertySize(window, kProxyCreator, kProxyFileTag, &size) != noErr || size != sizeof(ProxyType))
        return errWindowDoesNotHaveProxy;
    ProxyType proxy = {};
    if (OSStatus status = GetWindowProperty(window, kProxyCreator, kProxyFileTag, sizeof proxy, nullptr, &proxy))
        return status;
    if (outCreator)
        *outCreator = proxy.creator;
    if (outType)
        *outType = proxy.type;
    return noErr;
}
