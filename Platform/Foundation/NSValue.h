#pragma once
// NSValue: a small value in an object — a pointer, an unretained object or a range.

#include "CoreFoundation/CFBase.h"

class NSValue : public NSObject {
public:
    static NSValue* valueWithPointer(const void* pointer);
    static NSValue* valueWithNonretainedObject(const NSObject* object);
    static NSValue* valueWithRange(NSRange range);

    CFHashCode hash() const override;
    bool isEqual(const NSObject* other) const override;
    CFStringRef copyDescription() const override;

    void* pointerValue() const { return const_cast<void*>(fPointer); }
    id nonretainedObjectValue() const { return const_cast<NSObject*>(static_cast<const NSObject*>(fPointer)); }
    NSRange rangeValue() const { return fRange; }
    bool isEqualToValue(const NSValue* other) const { return other && isEqual(other); }

protected:
    ~NSValue() override = default;

private:
    enum class Kind { pointer, range };
    NSValue(Kind kind, const void* pointer, NSRange range) : fKind(kind), fPointer(pointer), fRange(range) {}

    Kind fKind;
    const void* fPointer;
    NSRange fRange;
};
