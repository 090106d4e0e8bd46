/*
 * Each new UUID comes from CFUUIDCreate and leaves as raw bytes or as text; two byte forms are
 * ordered with memcmp.
 */
#include "foundation/UUIDBytes.h"

#include "CoreFoundation/CFUUID.h"
#include "foundation/ObjectRef.h"

#include <cstring>

void MakeUUIDBytes(UInt8 outBytes[kUUIDByteCount]) {
    if (!outBytes)
        return;
    memset(outBytes, 0, kUUIDByteCount);
    auto uuid = Adopt(CFUUIDCreate(kCFAllocatorDefault));
    if (!uuid)
        return;
    const CFUUIDBytes bytes = CFUUIDGetUUIDBytes(uuid);
    static_assert(sizeof bytes == kUUIDByteCount);
    memcpy(outBytes, &bytes, kUUIDByteCount);
}

int CompareUUIDBytes(const UInt8 a[kUUIDByteCount], const UInt8 b[kUUIDByteCount]) {
    // memcmp promises only the sign of its result, so it is reduced to -1, 0 or 1.
    const int order = memcmp(a, b, kUUIDByteCount);
    return order < 0 ? -1 : order > 0 ? 1 : 0;
}

CFStringRef CreateUUIDString() {
    auto uuid = Adopt(CFUUIDCreate(kCFAllocatorDefault));
    if (!uuid)
        return nullptr;
    return CFUUIDCreateString(kCFAllocatorDefault, uuid);
}
