/*
 * Keeps a private copy of the bytes under each creator and tag pair, with one mutex held for the
 * length of a call.
 */
#include "HIToolbox/PropertyStore.h"

#include <algorithm>
#include <cstring>

void PropertyStore::Set(OSType creator, OSType tag, const void* bytes, size_t size) {
    const auto* begin = static_cast<const UInt8*>(bytes);
    std::lock_guard lock(fMutex);
    fValues[{creator, tag}] = std::vector<UInt8>(begin, begin + size);
}

bool PropertyStore::Get(OSType creator, OSType tag, size_t bufferSize, size_t* actualSize, void* buffer) const {
    std::lock_guard lock(fMutex);
    auto found = fValues.find({creator, tag});
    if (found == fValues.end())
        return false;
    // The full size is reported even when less is copied: 8 bytes stored and a bufferSize of 4
    // give 4 bytes and a size of 8.
    if (actualSize)
        *actualSize = found->second.size();
    if (buffer)
        std::memcpy(buffer, found->second.data(), std::min(bufferSize, found->second.size()));
    return true;
}

bool PropertyStore::Remove(OSType creator, OSType tag) {
    std::lock_guard lock(fMutex);
    return fValues.erase({creator, tag}) != 0;
}
