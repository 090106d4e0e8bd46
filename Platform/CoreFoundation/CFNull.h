#pragma once
// CFNull / NSNull: the one object that stands for "no value" in collections.

#include "CoreFoundation/CFBase.h"

class NSNull;
using CFNullRef = const NSNull*;

class NSNull : public NSObject {
public:
    static CFTypeID TypeID();
    CFTypeID typeID() const override;
    CFHashCode hash() const override { return 0x4E55; }
    CFStringRef copyDescription() const override;
    const char* className() const override { return "NSNull"; }

    // The shared instance (kCFNull).
    static NSNull* null();

protected:
    constexpr NSNull() = default;
    ~NSNull() override = default;
};

extern const CFNullRef kCFNull;
CFTypeID CFNullGetTypeID();
