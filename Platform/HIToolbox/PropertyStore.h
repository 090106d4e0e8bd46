#pragma once
// Inside the platform layer: the properties that callers attach to windows
// and views, by creator and tag, any bytes (a pointer is sizeof(void*) bytes).

#include "CoreFoundation/CFBase.h"

#include <map>
#include <mutex>
#include <utility>
#include <vector>

class PropertyStore {
public:
    void Set(OSType creator, OSType tag, const void* bytes, size_t size);
    // False when absent; otherwise copies up to bufferSize bytes into buffer
    // (when given) and reports the size.
    bool Get(OSType creator, OSType tag, size_t bufferSize, size_t* actualSize, void* buffer) const;
    bool Remove(OSType creator, OSType tag);

private:
    mutable std::mutex fMutex;
    std::map<std::pair<OSType, OSType>, std::vector<UInt8>> fValues;
};
