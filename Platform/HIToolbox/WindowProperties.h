#pragma once
// Window references and the properties callers attach to windows (by creator
// and tag, any bytes; a pointer is stored as sizeof(void*) bytes, and readers
// check that size). The window stand-in of each kind of window derives from
// OpaqueWindowPtr; the properties live with the window and go with it.
// Windows belong to the CF family (CFRetain/CFRelease).

#include "CoreFoundation/CFBase.h"

#include <memory>

using ByteCount = unsigned long;
using PropertyCreator = OSType;
using PropertyTag = OSType;

enum : OSStatus {
    errInvalidWindowRef = -5600,
    errWindowPropertyNotFound = -5604,
};

class PropertyStore;

struct OpaqueWindowPtr : NSObject {
    OpaqueWindowPtr();
    ~OpaqueWindowPtr() override;
    const char* className() const override { return "WindowRef"; }

    std::unique_ptr<PropertyStore> fProperties;
};
using WindowRef = OpaqueWindowPtr*;

// errInvalidWindowRef for a null window; paramErr for a null buffer with a size.
OSStatus SetWindowProperty(WindowRef window, PropertyCreator creator, PropertyTag tag, ByteCount size,
                           const void* buffer);
// Copies up to bufferSize bytes; actualSize (when given) gets the property's
// size. errWindowPropertyNotFound when the window has no such property.
OSStatus GetWindowProperty(WindowRef window, PropertyCreator creator, PropertyTag tag, ByteCount bufferSize,
                           ByteCount* actualSize, void* buffer);
OSStatus GetWindowPropertySize(WindowRef window, PropertyCreator creator, PropertyTag tag, ByteCount* size);
OSStatus RemoveWindowProperty(WindowRef window, PropertyCreator creator, PropertyTag tag);
