#pragma once
// Universally unique identifiers as 16 raw bytes (in the order
// CFUUIDGetUUIDBytes gives them) and as text.

#include "CoreFoundation/CFString.h"

constexpr size_t kUUIDByteCount = 16;

// The bytes of a new UUID, or 16 zero bytes when one cannot be made.
void MakeUUIDBytes(UInt8 outBytes[kUUIDByteCount]);
// -1, 0 or 1 in memcmp order.
int CompareUUIDBytes(const UInt8 a[kUUIDByteCount], const UInt8 b[kUUIDByteCount]);
// A new UUID in the system's text form (+1), or null.
CFStringRef CreateUUIDString();
