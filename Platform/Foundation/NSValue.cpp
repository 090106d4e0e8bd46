#include "Foundation/NSValue.h"

#include "CoreFoundation/CFString.h"

#include <cstdio>

NSValue* NSValue::valueWithPointer(const void* pointer) {
    return static_cast<NSValue*>((new NSValue(Kind::pointer, pointer, NSMakeRange(0, 0)))->autorelease());
}

NSValue* NSValue::valueWithNonretainedObject(const NSObject* object) { return valueWithPointer(object); }

NSValue* NSValue::valueWithRange(NSRange range) {
    return static_cast<NSValue*>((new NSValue(Kind::range, nullptr, range))->autorelease());
}

CFHashCode NSValue::hash() const {
    if (fKind == Kind::pointer)
        return static_cast<CFHashCode>(reinterpret_cast<uintptr_t>(fPointer) >> 3);
    return fRange.location * 31 + fRange.length;
}

bool NSValue::isEqual(const NSObject* other) const {
    auto* value = dynamic_cast<const NSValue*>(other);
    if (!value || value->fKind != fKind)
        return false;
    if (fKind == Kind::pointer)
        return value->fPointer == fPointer;
    return value->fRange.location == fRange.location && value->fRange.length == fRange.length;
}

CFStringRef NSValue::copyDescription() const {
    char text[96];
    if (fKind == Kind::pointer)
        std::snprintf(text, sizeof text, "<%p>", fPointer);
    else
        std::snprintf(text, sizeof text, "NSRange: {%lu, %lu}", fRange.location, fRange.length);
    return CFStringCreateWithUTF8(text);
}
