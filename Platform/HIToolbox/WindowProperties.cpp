#include "HIToolbox/WindowProperties.h"

#include <algorithm>
#include <cstring>
#include <map>
#include <mutex>
#include <utility>
#include <vector>

struct OpaqueWindowPtr::Properties {
    std::mutex mutex;
    std::map<std::pair<PropertyCreator, PropertyTag>, std::vector<UInt8>> values;
};

OpaqueWindowPtr::OpaqueWindowPtr() : fProperties(std::make_unique<Properties>()) {}
OpaqueWindowPtr::~OpaqueWindowPtr() = default;

OSStatus SetWindowProperty(WindowRef window, PropertyCreator creator, PropertyTag tag, ByteCount size,
                           const void* buffer) {
    if (!window)
        return errInvalidWindowRef;
    if (!buffer && size > 0)
        return paramErr;
    const auto* bytes = static_cast<const UInt8*>(buffer);
    std::lock_guard lock(window->fProperties->mutex);
    window->fProperties->values[{creator, tag}] = std::vector<UInt8>(bytes, bytes + size);
    return noErr;
}

OSStatus GetWindowProperty(WindowRef window, PropertyCreator creator, PropertyTag tag, ByteCount bufferSize,
                           ByteCount* actualSize, void* buffer) {
    if (!window)
        return errInvalidWindowRef;
    std::lock_guard lock(window->fProperties->mutex);
    auto found = window->fProperties->values.find({creator, tag});
    if (found == window->fProperties->values.end())
        return errWindowPropertyNotFound;
    const std::vector<UInt8>& value = found->second;
    if (actualSize)
        *actualSize = value.size();
    if (buffer)
        std::memcpy(buffer, value.data(), std::min<size_t>(bufferSize, value.size()));
    return noErr;
}

OSStatus GetWindowPropertySize(WindowRef window, PropertyCreator creator, PropertyTag tag, ByteCount* size) {
    return GetWindowProperty(window, creator, tag, 0, size, nullptr);
}

OSStatus RemoveWindowProperty(WindowRef window, PropertyCreator creator, PropertyTag tag) {
    if (!window)
        return errInvalidWindowRef;
    std::lock_guard lock(window->fProperties->mutex);
    if (window->fProperties->values.erase({creator, tag}) == 0)
        return errWindowPropertyNotFound;
    return noErr;
}
