#include "HIToolbox/WindowProxies.h"

namespace {

// The proxy is kept as a private property of the window.
constexpr PropertyCreator kProxyCreator = 'prxy';
constexpr PropertyTag kProxyFileTag = 'file';
constexpr PropertyTag kProxyTypeTag = 'type';

struct ProxyType {
    OSType creator;
    OSType type;
    SInt16 vRefNum;
};

OSStatus Forget(WindowRef window, PropertyTag tag) {
    const OSStatus status = RemoveWindowProperty(window, kProxyCreator, tag);
    return status == errWindowPropertyNotFound ? OSStatus(noErr) : status;
}

template <class T> OSStatus Read(WindowRef window, PropertyTag tag, T* out) {
    ByteCount size = 0;
    if (GetWindowPropertySize(window, kProxyCreator, tag, &size) != noErr || size != sizeof(T))
        return errWindowDoesNotHaveProxy;
    return GetWindowProperty(window, kProxyCreator, tag, sizeof(T), nullptr, out);
}

}  // namespace

OSStatus HIWindowSetProxyFSRef(WindowRef window, const FSRef* file) {
    if (!file)
        return paramErr;
    if (!IsValidWindowPtr(window))
        return errInvalidWindowRef;
    if (OSStatus status = Forget(window, kProxyTypeTag))
        return status;
    return SetWindowProperty(window, kProxyCreator, kProxyFileTag, sizeof(FSRef), file);
}

OSStatus SetWindowProxyCreatorAndType(WindowRef window, OSType fileCreator, OSType fileType, SInt16 vRefNum) {
    if (!IsValidWindowPtr(window))
        return errInvalidWindowRef;
    if (OSStatus status = Forget(window, kProxyFileTag))
        return status;
    const ProxyType proxy = {fileCreator, fileType, vRefNum};
    return SetWindowProperty(window, kProxyCreator, kProxyTypeTag, sizeof proxy, &proxy);
}

OSStatus RemoveWindowProxy(WindowRef window) {
    if (!IsValidWindowPtr(window))
        return errInvalidWindowRef;
    if (OSStatus status = Forget(window, kProxyFileTag))
        return status;
    return Forget(window, kProxyTypeTag);
}

OSStatus HIWindowGetProxyFSRef(WindowRef window, FSRef* outFile) {
    if (!outFile)
        return paramErr;
    if (!IsValidWindowPtr(window))
        return errInvalidWindowRef;
    return Read(window, kProxyFileTag, outFile);
}

OSStatus _GetWindowProxyCreatorAndType(WindowRef window, OSType* outCreator, OSType* outType) {
    if (!IsValidWindowPtr(window))
        return errInvalidWindowRef;
    ProxyType proxy = {};
    if (OSStatus status = Read(window, kProxyTypeTag, &proxy))
        return status;
    if (outCreator)
        *outCreator = proxy.creator;
    if (outType)
        *outType = proxy.type;
    return noErr;
}
