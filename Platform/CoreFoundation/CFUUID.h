#pragma once
// CFUUID: 128-bit universally unique identifiers. New ones are random
// (version 4) from the kernel's random source; their text form is the
// upper-case "XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX".

#include "CoreFoundation/CFBase.h"

class NSUUID;
using CFUUIDRef = const NSUUID*;

struct CFUUIDBytes {
    UInt8 byte0, byte1, byte2, byte3, byte4, byte5, byte6, byte7;
    UInt8 byte8, byte9, byte10, byte11, byte12, byte13, byte14, byte15;
};

class NSUUID : public NSObject {
public:
    explicit NSUUID(const CFUUIDBytes& bytes) : fBytes(bytes) {}

    static CFTypeID TypeID();
    CFTypeID typeID() const override;
    CFHashCode hash() const override;
    bool isEqual(const NSObject* other) const override;
    CFStringRef copyDescription() const override;

    const CFUUIDBytes& uuidBytes() const { return fBytes; }

    // A new random identifier (autoreleased), and its text.
    static NSUUID* UUID();
    NSString* UUIDString() const;

protected:
    ~NSUUID() override = default;

private:
    CFUUIDBytes fBytes;
};

CFTypeID CFUUIDGetTypeID();
// A new random (version 4) identifier.
CFUUIDRef CFUUIDCreate(CFAllocatorRef allocator);
CFUUIDRef CFUUIDCreateWithBytes(CFAllocatorRef allocator, UInt8 byte0, UInt8 byte1, UInt8 byte2, UInt8 byte3,
                                UInt8 byte4, UInt8 byte5, UInt8 byte6, UInt8 byte7, UInt8 byte8, UInt8 byte9,
                                UInt8 byte10, UInt8 byte11, UInt8 byte12, UInt8 byte13, UInt8 byte14, UInt8 byte15);
CFUUIDRef CFUUIDCreateFromUUIDBytes(CFAllocatorRef allocator, CFUUIDBytes bytes);
// From the 36-character text form (braces around it are accepted); null when malformed.
CFUUIDRef CFUUIDCreateFromString(CFAllocatorRef allocator, CFStringRef uuidStr);
CFStringRef CFUUIDCreateString(CFAllocatorRef allocator, CFUUIDRef uuid);
CFUUIDBytes CFUUIDGetUUIDBytes(CFUUIDRef uuid);
// One shared, immortal object per byte pattern (for constant identifiers).
CFUUIDRef CFUUIDGetConstantUUIDWithBytes(CFAllocatorRef allocator, UInt8 byte0, UInt8 byte1, UInt8 byte2,
                                         UInt8 byte3, UInt8 byte4, UInt8 byte5, UInt8 byte6, UInt8 byte7,
                                         UInt8 byte8, UInt8 byte9, UInt8 byte10, UInt8 byte11, UInt8 byte12,
                                         UInt8 byte13, UInt8 byte14, UInt8 byte15);
