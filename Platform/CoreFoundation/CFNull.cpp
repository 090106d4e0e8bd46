#include "CoreFoundation/CFNull.h"

#include "CoreFoundation/CFString.h"

namespace {

struct StaticNull final : NSNull {
    constexpr StaticNull() = default;
    ~StaticNull() override = default;
};

constinit StaticNull gNull;

[[maybe_unused]] const bool gNullIsImmortal = (gNull.makeImmortal(), true);

}  // namespace

const CFNullRef kCFNull = &gNull;

CFTypeID NSNull::TypeID() {
    static const CFTypeID typeID = _CFRegisterTypeID("CFNull");
    return typeID;
}

CFTypeID NSNull::typeID() const { return TypeID(); }

CFStringRef NSNull::copyDescription() const { return CFStringCreateWithUTF8("<null>"); }

NSNull* NSNull::null() { return &gNull; }

CFTypeID CFNullGetTypeID() { return NSNull::TypeID(); }
