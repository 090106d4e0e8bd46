/*
 * Gives each window object its own PropertyStore and turns the store's found-or-not answers into
 * status codes. Only a null window is detected here, so any other reference must point to an
 * object that still exists.
 */
#include "HIToolbox/WindowProperties.h"

#include "HIToolbox/PropertyStore.h"

OpaqueWindowPtr::OpaqueWindowPtr() : fProperties(std::make_unique<PropertyStore>()) {}
// Defaulted here because unique_ptr can destroy a PropertyStore only where that type is complete.
OpaqueWindowPtr::~OpaqueWindowPtr() = default;

OSStatus SetWindowProperty(WindowRef window, PropertyCreator creator, PropertyTag tag, ByteCount size,
                           const void* buffer) {
    if (!window)
        return errInvalidWindowRef;
    if (!buffer && size > 0)
        return paramErr;
    window->fProperties->Set(creator, tag, buffer, size);
    return noErr;
}

OSStatus GetWindowProperty(WindowRef window, PropertyCreator creator, PropertyTag tag, ByteCount bufferSize,
                           ByteCount* actualSize, void* buffer) {
    if (!window)
        return errInvalidWindowRef;
    size_t size = 0;
    if (!window->fProperties->Get(creator, tag, bufferSize, &size, buffer))
        return errWindowPropertyNotFound;
    // Written only on success; a missing property leaves the caller's variable as it was.
    if (actualSize)
        *actualSize = size;
    return noErr;
}

OSStatus GetWindowPropertySize(WindowRef window, PropertyCreator creator, PropertyTag tag, ByteCount* size) {
    // No capacity and no buffer: only the size is wanted.
    return GetWindowProperty(window, creator, tag, 0, size, nullptr);
}

OSStatus RemoveWindowProperty(WindowRef window, PropertyCreator creator, PropertyTag tag) {
    if (!window)
        return errInvalidWindowRef;
    if (!window->fProperties->Remove(creator, tag))
        return errWindowPropertyNotFound;
    return noErr;
}
