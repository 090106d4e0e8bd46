#pragma once
// CFNumber / NSNumber and CFBoolean.
//
// A number keeps either an integer (up to 64 bits, signed or unsigned) or a
// double, with the CF type it was made with (in its canonical form:
// kCFNumberIntType becomes kCFNumberSInt32Type, and so on). Reading it as
// another type converts and says whether the conversion was lossless.
// CFBoolean is a number class of its own with exactly two immortal
// instances; as on the platform it answers the NSNumber methods too, but it
// equals only a boolean.

#include "CoreFoundation/CFBase.h"

class NSNumber;
class NSBoolean;
using CFNumberRef = const NSNumber*;
using CFBooleanRef = const NSBoolean*;

using CFNumberType = CFIndex;
enum : CFNumberType {
    kCFNumberSInt8Type = 1,
    kCFNumberSInt16Type = 2,
    kCFNumberSInt32Type = 3,
    kCFNumberSInt64Type = 4,
    kCFNumberFloat32Type = 5,
    kCFNumberFloat64Type = 6,
    kCFNumberCharType = 7,
    kCFNumberShortType = 8,
    kCFNumberIntType = 9,
    kCFNumberLongType = 10,
    kCFNumberLongLongType = 11,
    kCFNumberFloatType = 12,
    kCFNumberDoubleType = 13,
    kCFNumberCFIndexType = 14,
    kCFNumberNSIntegerType = 15,
    kCFNumberCGFloatType = 16,
    kCFNumberMaxType = 16,
};

class NSNumber : public NSObject {
public:
    // From a value of the given type at valuePtr (the C view); an unknown type gives 0.
    NSNumber(CFNumberType type, const void* valuePtr);
    explicit NSNumber(SInt64 value);
    explicit NSNumber(double value);

    static CFTypeID TypeID();
    CFTypeID typeID() const override;
    CFHashCode hash() const override;
    bool isEqual(const NSObject* other) const override;
    CFStringRef copyDescription() const override;

    // The CF view.
    CFNumberType numberType() const { return fType; }
    bool isFloat() const { return fIsFloat; }
    // Stores the value as `type` at valuePtr; false when that lost something.
    bool getValue(CFNumberType type, void* valuePtr) const;
    CFComparisonResult compareNumber(const NSNumber* other) const;

    // Convenience constructors (autoreleased; numberWithBool answers a CFBoolean).
    static NSNumber* numberWithChar(char value);
    static NSNumber* numberWithUnsignedChar(unsigned char value);
    static NSNumber* numberWithShort(short value);
    static NSNumber* numberWithUnsignedShort(unsigned short value);
    static NSNumber* numberWithInt(int value);
    static NSNumber* numberWithUnsignedInt(unsigned int value);
    static NSNumber* numberWithLong(long value);
    static NSNumber* numberWithUnsignedLong(unsigned long value);
    static NSNumber* numberWithLongLong(long long value);
    static NSNumber* numberWithUnsignedLongLong(unsigned long long value);
    static NSNumber* numberWithInteger(NSInteger value);
    static NSNumber* numberWithUnsignedInteger(NSUInteger value);
    static NSNumber* numberWithFloat(float value);
    static NSNumber* numberWithDouble(double value);
    static NSNumber* numberWithBool(bool value);

    // C conversions, as a cast would do them (doubles out of range are clamped).
    char charValue() const;
    unsigned char unsignedCharValue() const;
    short shortValue() const;
    unsigned short unsignedShortValue() const;
    int intValue() const;
    unsigned int unsignedIntValue() const;
    long longValue() const;
    unsigned long unsignedLongValue() const;
    long long longLongValue() const;
    unsigned long long unsignedLongLongValue() const;
    NSInteger integerValue() const;
    NSUInteger unsignedIntegerValue() const;
    float floatValue() const;
    double doubleValue() const;
    bool boolValue() const;
    NSString* stringValue() const;

    NSComparisonResult compare(const NSNumber* other) const;
    bool isEqualToNumber(const NSNumber* other) const;

protected:
    ~NSNumber() override = default;
    constexpr NSNumber(CFNumberType type, __int128 integer, double real, bool isFloat)
        : fType(type), fIsFloat(isFloat), fInteger(integer), fReal(real) {}
    // The value as a cast to a 64-bit type gives it (integers wrap; doubles
    // are truncated and clamped to the type's range).
    long long castSigned() const;
    unsigned long long castUnsigned() const;

    CFNumberType fType;
    bool fIsFloat;
    __int128 fInteger;
    double fReal;
};

class NSBoolean : public NSNumber {
public:
    static CFTypeID TypeID();
    CFTypeID typeID() const override;
    CFHashCode hash() const override;
    bool isEqual(const NSObject* other) const override;
    CFStringRef copyDescription() const override;
    const char* className() const override { return "NSBoolean"; }

    bool value() const { return fInteger != 0; }

protected:
    constexpr explicit NSBoolean(bool value) : NSNumber(kCFNumberSInt8Type, value ? 1 : 0, 0.0, false) {}
    ~NSBoolean() override = default;
};

// ---------------------------------------------------------------------------
// The C functions.

extern const CFNumberRef kCFNumberPositiveInfinity;
extern const CFNumberRef kCFNumberNegativeInfinity;
extern const CFNumberRef kCFNumberNaN;

CFTypeID CFNumberGetTypeID();
CFNumberRef CFNumberCreate(CFAllocatorRef allocator, CFNumberType theType, const void* valuePtr);
CFNumberType CFNumberGetType(CFNumberRef number);
CFIndex CFNumberGetByteSize(CFNumberRef number);
Boolean CFNumberIsFloatType(CFNumberRef number);
// Stores the number as theType; false when the conversion lost something
// (an approximation is stored then).
Boolean CFNumberGetValue(CFNumberRef number, CFNumberType theType, void* valuePtr);
CFComparisonResult CFNumberCompare(CFNumberRef number, CFNumberRef otherNumber, void* context);

extern const CFBooleanRef kCFBooleanTrue;
extern const CFBooleanRef kCFBooleanFalse;
CFTypeID CFBooleanGetTypeID();
Boolean CFBooleanGetValue(CFBooleanRef boolean);
