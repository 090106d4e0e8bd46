#include "foundation/UUIDBytes.h"

#include "CoreFoundation/CFUUID.h"

#include <cstring>

void MakeUUIDBytes(UInt8 outBytes[kUUIDByteCount]) {
    if (!outBytes)
        return;
    memset(outBytes, 0, kUUIDByteCount);
    CFUUIDRef uuid = CFUUIDCreate(kCFAllocatorDefault);
    if (!uuid)
        return;
    const CFUUIDBytes bytes = CFUUIDGetUUIDBytes(uuid);
    static_assert(sizeof bytes == kUUIDByteCount);
    memcpy(outBytes, &bytes, kUUIDByteCount);
    CFRelease(uuid);
}

int CompareUUIDBytes(const UInt8 a[kUUIDByteCount], const UInt8 b[kUUIDByteCount]) {
    const int order = memcmp(a, b, kUUIDByteCount);
    return order < 0 ? -1 : order > 0 ? 1 : 0;
}

CFStringRef CreateUUIDString() {
    CFUUIDRef uuid = CFUUIDCreate(kCFAllocatorDefault);
    if (!uuid)
        return nullptr;
    CFStringRef text = CFUUIDCreateString(kCFAllocatorDefault, uuid);
    CFRelease(uuid);
    return text;
}
