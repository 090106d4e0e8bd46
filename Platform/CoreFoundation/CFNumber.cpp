#include "CoreFoundation/CFNumber.h"

#include "CoreFoundation/CFString.h"

#include <charconv>
#include <cmath>
#include <cstring>
#include <functional>
#include <limits>

namespace {

using Int128 = __int128;

struct TypeInfo {
    CFNumberType canonical;
    bool isFloat;
    CFIndex byteSize;
};

// The canonical type a CF type is kept as; canonical 0 for an unknown type.
TypeInfo InfoForType(CFNumberType type) {
    switch (type) {
    case kCFNumberSInt8Type:
    case kCFNumberCharType:
        return {kCFNumberSInt8Type, false, 1};
    case kCFNumberSInt16Type:
    case kCFNumberShortType:
        return {kCFNumberSInt16Type, false, 2};
    case kCFNumberSInt32Type:
    case kCFNumberIntType:
        return {kCFNumberSInt32Type, false, 4};
    case kCFNumberSInt64Type:
    case kCFNumberLongType:
    case kCFNumberLongLongType:
    case kCFNumberCFIndexType:
    case kCFNumberNSIntegerType:
        return {kCFNumberSInt64Type, false, 8};
    case kCFNumberFloat32Type:
    case kCFNumberFloatType:
        return {kCFNumberFloat32Type, true, 4};
    case kCFNumberFloat64Type:
    case kCFNumberDoubleType:
    case kCFNumberCGFloatType:
        return {kCFNumberFloat64Type, true, 8};
    default:
        return {0, false, 0};
    }
}

template <class T> T Load(const void* valuePtr) {
    T value;
    std::memcpy(&value, valuePtr, sizeof value);
    return value;
}

template <class T> void Store(void* valuePtr, T value) { std::memcpy(valuePtr, &value, sizeof value); }

Int128 LoadInteger(CFNumberType type, const void* valuePtr) {
    switch (type) {
    case kCFNumberSInt8Type:
    case kCFNumberCharType:
        return Load<SInt8>(valuePtr);
    case kCFNumberSInt16Type:
    case kCFNumberShortType:
        return Load<SInt16>(valuePtr);
    case kCFNumberSInt32Type:
    case kCFNumberIntType:
        return Load<SInt32>(valuePtr);
    default:
        return Load<SInt64>(valuePtr);
    }
}

double LoadReal(CFNumberType type, const void* valuePtr) {
    if (InfoForType(type).canonical == kCFNumberFloat32Type)
        return Load<Float32>(valuePtr);
    return Load<Float64>(valuePtr);
}

// Integer targets: the value clamped into [min, max]; lossless when nothing was cut.
template <class T> bool StoreInteger(void* valuePtr, bool isFloat, Int128 integer, double real) {
    constexpr Int128 low = std::numeric_limits<T>::min();
    constexpr Int128 high = std::numeric_limits<T>::max();
    if (isFloat) {
        if (std::isnan(real)) {
            Store<T>(valuePtr, 0);
            return false;
        }
        double whole = std::trunc(real);
        if (whole < static_cast<double>(low)) {
            Store<T>(valuePtr, static_cast<T>(low));
            return false;
        }
        if (whole > static_cast<double>(high)) {
            Store<T>(valuePtr, static_cast<T>(high));
            return false;
        }
        Store<T>(valuePtr, static_cast<T>(whole));
        return whole == real;
    }
    if (integer < low) {
        Store<T>(valuePtr, static_cast<T>(low));
        return false;
    }
    if (integer > high) {
        Store<T>(valuePtr, static_cast<T>(high));
        return false;
    }
    Store<T>(valuePtr, static_cast<T>(integer));
    return true;
}

template <class T> bool StoreFloating(void* valuePtr, bool isFloat, Int128 integer, double real) {
    if (isFloat) {
        T value = static_cast<T>(real);
        Store<T>(valuePtr, value);
        return std::isnan(real) || static_cast<double>(value) == real;
    }
    T value = static_cast<T>(integer);
    Store<T>(valuePtr, value);
    return static_cast<Int128>(value) == integer;
}

// Exact comparison of an integer with a double (NaN orders below everything).
CFComparisonResult CompareIntegerWithReal(Int128 integer, double real) {
    if (std::isnan(real))
        return kCFCompareGreaterThan;
    constexpr double limit = 170141183460469231731687303715884105728.0;  // 2^127
    if (real >= limit)
        return kCFCompareLessThan;
    if (real < -limit)
        return kCFCompareGreaterThan;
    double floor = std::floor(real);
    Int128 whole = static_cast<Int128>(floor);
    if (integer < whole)
        return kCFCompareLessThan;
    if (integer > whole)
        return kCFCompareGreaterThan;
    return real > floor ? kCFCompareLessThan : kCFCompareEqualTo;
}

CFComparisonResult CompareReals(double a, double b) {
    bool aNaN = std::isnan(a), bNaN = std::isnan(b);
    if (aNaN || bNaN)
        return aNaN == bNaN ? kCFCompareEqualTo : (aNaN ? kCFCompareLessThan : kCFCompareGreaterThan);
    return a < b ? kCFCompareLessThan : (a > b ? kCFCompareGreaterThan : kCFCompareEqualTo);
}

CFHashCode HashInteger(Int128 value) {
    return static_cast<CFHashCode>(static_cast<unsigned __int128>(value) ^ (static_cast<unsigned __int128>(value) >> 64));
}

template <class T> NSNumber* Autoreleased(CFNumberType type, T value) {
    return static_cast<NSNumber*>((new NSNumber(type, &value))->autorelease());
}

// Numbers and booleans of static storage: immortal, never freed.
struct StaticNumber final : NSNumber {
    constexpr explicit StaticNumber(double value) : NSNumber(kCFNumberFloat64Type, 0, value, true) {}
    ~StaticNumber() override = default;
    const char* className() const override { return "NSNumber"; }
};

struct StaticBoolean final : NSBoolean {
    constexpr explicit StaticBoolean(bool value) : NSBoolean(value) {}
    ~StaticBoolean() override = default;
};

constinit StaticNumber gPositiveInfinity(std::numeric_limits<double>::infinity());
constinit StaticNumber gNegativeInfinity(-std::numeric_limits<double>::infinity());
constinit StaticNumber gNaN(std::numeric_limits<double>::quiet_NaN());
constinit StaticBoolean gTrue(true);
constinit StaticBoolean gFalse(false);

[[maybe_unused]] const bool gStaticsAreImmortal = [] {
    for (const NSObject* object : {static_cast<const NSObject*>(&gPositiveInfinity), static_cast<const NSObject*>(&gNegativeInfinity),
                                   static_cast<const NSObject*>(&gNaN), static_cast<const NSObject*>(&gTrue),
                                   static_cast<const NSObject*>(&gFalse)})
        object->makeImmortal();
    return true;
}();

}  // namespace

const CFNumberRef kCFNumberPositiveInfinity = &gPositiveInfinity;
const CFNumberRef kCFNumberNegativeInfinity = &gNegativeInfinity;
const CFNumberRef kCFNumberNaN = &gNaN;
const CFBooleanRef kCFBooleanTrue = &gTrue;
const CFBooleanRef kCFBooleanFalse = &gFalse;

// ---------------------------------------------------------------------------
// NSNumber

NSNumber::NSNumber(CFNumberType type, const void* valuePtr)
    : fType(InfoForType(type).canonical), fIsFloat(InfoForType(type).isFloat), fInteger(0), fReal(0) {
    if (fType == 0) {
        fType = kCFNumberSInt32Type;
        return;
    }
    if (fIsFloat)
        fReal = LoadReal(type, valuePtr);
    else
        fInteger = LoadInteger(type, valuePtr);
}

NSNumber::NSNumber(SInt64 value) : NSNumber(kCFNumberSInt64Type, value, 0.0, false) {}

NSNumber::NSNumber(double value) : NSNumber(kCFNumberFloat64Type, 0, value, true) {}

CFTypeID NSNumber::TypeID() {
    static const CFTypeID typeID = _CFRegisterTypeID("CFNumber");
    return typeID;
}

CFTypeID NSNumber::typeID() const { return TypeID(); }

CFHashCode NSNumber::hash() const {
    if (!fIsFloat)
        return HashInteger(fInteger);
    // Integral doubles hash as the integer they equal, so that 2 and 2.0 hash alike.
    if (std::isfinite(fReal) && std::trunc(fReal) == fReal && std::fabs(fReal) < 1.0e38)
        return HashInteger(static_cast<Int128>(fReal));
    return std::isnan(fReal) ? 0x7ff8 : std::hash<double>()(fReal);
}

bool NSNumber::isEqual(const NSObject* other) const {
    if (other == this)
        return true;
    auto* number = dynamic_cast<const NSNumber*>(other);
    if (!number || number->typeID() != TypeID())
        return false;
    return compareNumber(number) == kCFCompareEqualTo;
}

CFStringRef NSNumber::copyDescription() const {
    char buffer[64];
    std::to_chars_result result;
    if (!fIsFloat) {
        // Two halves, since to_chars has no 128-bit form.
        if (fInteger >= std::numeric_limits<SInt64>::min() && fInteger <= std::numeric_limits<SInt64>::max())
            result = std::to_chars(buffer, buffer + sizeof buffer, static_cast<SInt64>(fInteger));
        else
            result = std::to_chars(buffer, buffer + sizeof buffer, static_cast<UInt64>(fInteger));
    } else if (std::isnan(fReal)) {
        return CFStringCreateWithUTF8("nan");
    } else if (std::isinf(fReal)) {
        return CFStringCreateWithUTF8(fReal > 0 ? "inf" : "-inf");
    } else if (fType == kCFNumberFloat32Type) {
        result = std::to_chars(buffer, buffer + sizeof buffer, static_cast<float>(fReal));
    } else {
        result = std::to_chars(buffer, buffer + sizeof buffer, fReal);
    }
    return CFStringCreateWithUTF8(std::string_view(buffer, static_cast<size_t>(result.ptr - buffer)));
}

bool NSNumber::getValue(CFNumberType type, void* valuePtr) const {
    switch (type) {
    case kCFNumberSInt8Type:
    case kCFNumberCharType:
        return StoreInteger<SInt8>(valuePtr, fIsFloat, fInteger, fReal);
    case kCFNumberSInt16Type:
    case kCFNumberShortType:
        return StoreInteger<SInt16>(valuePtr, fIsFloat, fInteger, fReal);
    case kCFNumberSInt32Type:
    case kCFNumberIntType:
        return StoreInteger<SInt32>(valuePtr, fIsFloat, fInteger, fReal);
    case kCFNumberSInt64Type:
    case kCFNumberLongType:
    case kCFNumberLongLongType:
    case kCFNumberCFIndexType:
    case kCFNumberNSIntegerType:
        return StoreInteger<SInt64>(valuePtr, fIsFloat, fInteger, fReal);
    case kCFNumberFloat32Type:
    case kCFNumberFloatType:
        return StoreFloating<Float32>(valuePtr, fIsFloat, fInteger, fReal);
    case kCFNumberFloat64Type:
    case kCFNumberDoubleType:
    case kCFNumberCGFloatType:
        return StoreFloating<Float64>(valuePtr, fIsFloat, fInteger, fReal);
    default:
        return false;
    }
}

CFComparisonResult NSNumber::compareNumber(const NSNumber* other) const {
    if (!fIsFloat && !other->fIsFloat)
        return fInteger < other->fInteger ? kCFCompareLessThan
                                          : (fInteger > other->fInteger ? kCFCompareGreaterThan : kCFCompareEqualTo);
    if (fIsFloat && other->fIsFloat)
        return CompareReals(fReal, other->fReal);
    if (!fIsFloat)
        return CompareIntegerWithReal(fInteger, other->fReal);
    return -CompareIntegerWithReal(other->fInteger, fReal);
}

long long NSNumber::castSigned() const {
    if (!fIsFloat)
        return static_cast<long long>(static_cast<unsigned long long>(fInteger));
    if (std::isnan(fReal))
        return 0;
    constexpr double two63 = 9223372036854775808.0;
    if (fReal >= two63)
        return std::numeric_limits<long long>::max();
    if (fReal < -two63)
        return std::numeric_limits<long long>::min();
    return static_cast<long long>(fReal);
}

unsigned long long NSNumber::castUnsigned() const {
    if (!fIsFloat)
        return static_cast<unsigned long long>(fInteger);
    constexpr double two64 = 18446744073709551616.0;
    if (fReal >= two64)
        return std::numeric_limits<unsigned long long>::max();
    if (fReal >= 0)
        return static_cast<unsigned long long>(fReal);
    return static_cast<unsigned long long>(castSigned());
}

NSNumber* NSNumber::numberWithChar(char value) { return Autoreleased<SInt8>(kCFNumberSInt8Type, static_cast<SInt8>(value)); }
NSNumber* NSNumber::numberWithUnsignedChar(unsigned char value) { return Autoreleased<SInt16>(kCFNumberSInt16Type, value); }
NSNumber* NSNumber::numberWithShort(short value) { return Autoreleased<SInt16>(kCFNumberSInt16Type, value); }
NSNumber* NSNumber::numberWithUnsignedShort(unsigned short value) { return Autoreleased<SInt32>(kCFNumberSInt32Type, value); }
NSNumber* NSNumber::numberWithInt(int value) { return Autoreleased<SInt32>(kCFNumberSInt32Type, value); }
NSNumber* NSNumber::numberWithUnsignedInt(unsigned int value) { return Autoreleased<SInt64>(kCFNumberSInt64Type, value); }
NSNumber* NSNumber::numberWithLong(long value) { return Autoreleased<SInt64>(kCFNumberSInt64Type, value); }
NSNumber* NSNumber::numberWithLongLong(long long value) { return Autoreleased<SInt64>(kCFNumberSInt64Type, value); }
NSNumber* NSNumber::numberWithInteger(NSInteger value) { return Autoreleased<SInt64>(kCFNumberSInt64Type, value); }
NSNumber* NSNumber::numberWithFloat(float value) { return Autoreleased<Float32>(kCFNumberFloat32Type, value); }
NSNumber* NSNumber::numberWithDouble(double value) { return Autoreleased<Float64>(kCFNumberFloat64Type, value); }

NSNumber* NSNumber::numberWithUnsignedLong(unsigned long value) { return numberWithUnsignedLongLong(value); }
NSNumber* NSNumber::numberWithUnsignedInteger(NSUInteger value) { return numberWithUnsignedLongLong(value); }

NSNumber* NSNumber::numberWithUnsignedLongLong(unsigned long long value) {
    // Values beyond the signed range keep their full width.
    return static_cast<NSNumber*>((new NSNumber(kCFNumberSInt64Type, static_cast<Int128>(value), 0.0, false))->autorelease());
}

NSNumber* NSNumber::numberWithBool(bool value) {
    return const_cast<NSBoolean*>(value ? kCFBooleanTrue : kCFBooleanFalse);
}

char NSNumber::charValue() const { return static_cast<char>(castSigned()); }
unsigned char NSNumber::unsignedCharValue() const { return static_cast<unsigned char>(castUnsigned()); }
short NSNumber::shortValue() const { return static_cast<short>(castSigned()); }
unsigned short NSNumber::unsignedShortValue() const { return static_cast<unsigned short>(castUnsigned()); }
int NSNumber::intValue() const { return static_cast<int>(castSigned()); }
unsigned int NSNumber::unsignedIntValue() const { return static_cast<unsigned int>(castUnsigned()); }
long NSNumber::longValue() const { return static_cast<long>(castSigned()); }
unsigned long NSNumber::unsignedLongValue() const { return static_cast<unsigned long>(castUnsigned()); }
long long NSNumber::longLongValue() const { return castSigned(); }
unsigned long long NSNumber::unsignedLongLongValue() const { return castUnsigned(); }
NSInteger NSNumber::integerValue() const { return static_cast<NSInteger>(castSigned()); }
NSUInteger NSNumber::unsignedIntegerValue() const { return static_cast<NSUInteger>(castUnsigned()); }
float NSNumber::floatValue() const { return fIsFloat ? static_cast<float>(fReal) : static_cast<float>(fInteger); }
double NSNumber::doubleValue() const { return fIsFloat ? fReal : static_cast<double>(fInteger); }
bool NSNumber::boolValue() const { return fIsFloat ? fReal != 0 : fInteger != 0; }

NSString* NSNumber::stringValue() const { return description(); }

NSComparisonResult NSNumber::compare(const NSNumber* other) const {
    return other ? compareNumber(other) : NSOrderedDescending;
}

bool NSNumber::isEqualToNumber(const NSNumber* other) const { return other && compareNumber(other) == kCFCompareEqualTo; }

// ---------------------------------------------------------------------------
// NSBoolean

CFTypeID NSBoolean::TypeID() {
    static const CFTypeID typeID = _CFRegisterTypeID("CFBoolean");
    return typeID;
}

CFTypeID NSBoolean::typeID() const { return TypeID(); }

CFHashCode NSBoolean::hash() const { return value() ? 0xB001 : 0xB000; }

bool NSBoolean::isEqual(const NSObject* other) const {
    auto* boolean = dynamic_cast<const NSBoolean*>(other);
    return boolean && boolean->value() == value();
}

CFStringRef NSBoolean::copyDescription() const { return CFStringCreateWithUTF8(value() ? "1" : "0"); }

// ---------------------------------------------------------------------------
// C functions

CFTypeID CFNumberGetTypeID() { return NSNumber::TypeID(); }

CFNumberRef CFNumberCreate(CFAllocatorRef, CFNumberType theType, const void* valuePtr) {
    if (InfoForType(theType).canonical == 0 || !valuePtr)
        return nullptr;
    return new NSNumber(theType, valuePtr);
}

CFNumberType CFNumberGetType(CFNumberRef number) { return number->numberType(); }

CFIndex CFNumberGetByteSize(CFNumberRef number) { return InfoForType(number->numberType()).byteSize; }

Boolean CFNumberIsFloatType(CFNumberRef number) { return number->isFloat(); }

Boolean CFNumberGetValue(CFNumberRef number, CFNumberType theType, void* valuePtr) {
    return number->getValue(theType, valuePtr);
}

CFComparisonResult CFNumberCompare(CFNumberRef number, CFNumberRef otherNumber, void*) {
    return number->compareNumber(otherNumber);
}

CFTypeID CFBooleanGetTypeID() { return NSBoolean::TypeID(); }

Boolean CFBooleanGetValue(CFBooleanRef boolean) { return boolean->value(); }
