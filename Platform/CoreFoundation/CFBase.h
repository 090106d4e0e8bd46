#pragma once
// The root of the CoreFoundation / Foundation object family.
//
// CF and NS objects are one family of intrusively reference-counted C++
// objects: a CFStringRef is an NSString*, a CFArrayRef an NSArray*, and
// CFRetain/CFRelease act on the same count as retain/release. Every class of
// the family derives from NSObject through single, non-virtual inheritance
// (NSObject is then the primary base at offset 0), so a CFTypeRef, which is a
// plain `const void*` as on the platform, can be turned back into its object.

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <typeinfo>

// ---------------------------------------------------------------------------
// Scalar types of the platform.

using UInt8 = uint8_t;
using SInt8 = int8_t;
using UInt16 = uint16_t;
using SInt16 = int16_t;
using UInt32 = uint32_t;
using SInt32 = int32_t;
using UInt64 = uint64_t;
using SInt64 = int64_t;
using Float32 = float;
using Float64 = double;
using Boolean = unsigned char;
using UniChar = char16_t;    // UTF-16 code unit; the same type as ICU's UChar
using UTF32Char = char32_t;
using Byte = UInt8;
using Ptr = char*;
using Size = long;

// Statuses are 32-bit. OSErr is widened to 32 bits as well, so that the
// system's own codes above 32767 (errno + 100000) survive every hand-over.
using OSStatus = SInt32;
using OSErr = SInt32;

using FourCharCode = UInt32;
using OSType = FourCharCode;
using ResType = FourCharCode;

using CFIndex = long;
using CFOptionFlags = unsigned long;
using CFHashCode = unsigned long;
using CFTypeID = unsigned long;
using CFTimeInterval = double;
using CFAbsoluteTime = CFTimeInterval;

using NSInteger = long;
using NSUInteger = unsigned long;
using CGFloat = double;
using NSTimeInterval = double;

constexpr NSUInteger NSNotFound = static_cast<NSUInteger>(INTPTR_MAX);
constexpr CFIndex kCFNotFound = -1;

enum : OSStatus {
    noErr = 0,
    paramErr = -50,
    memFullErr = -108,
    userCanceledErr = -128,
    unimpErr = -4,
    coreFoundationUnknownErr = -4960,  // an object could not be made (a string, a URL, data)
};

struct CFRange {
    CFIndex location;
    CFIndex length;
};
inline CFRange CFRangeMake(CFIndex location, CFIndex length) { return {location, length}; }

struct NSRange {
    NSUInteger location;
    NSUInteger length;
};
inline NSRange NSMakeRange(NSUInteger location, NSUInteger length) { return {location, length}; }
inline NSUInteger NSMaxRange(NSRange r) { return r.location + r.length; }

using CFComparisonResult = CFIndex;
enum : CFIndex {
    kCFCompareLessThan = -1,
    kCFCompareEqualTo = 0,
    kCFCompareGreaterThan = 1,
};
using NSComparisonResult = NSInteger;
enum : NSInteger {
    NSOrderedAscending = -1,
    NSOrderedSame = 0,
    NSOrderedDescending = 1,
};

// Allocators: only the default (nullptr) and the null allocator, which marks
// memory that the receiver must not free, carry meaning here.
struct __CFAllocator;
using CFAllocatorRef = const __CFAllocator*;
constexpr CFAllocatorRef kCFAllocatorDefault = nullptr;
extern const CFAllocatorRef kCFAllocatorNull;
extern const CFAllocatorRef kCFAllocatorMalloc;
extern const CFAllocatorRef kCFAllocatorSystemDefault;

using CFTypeRef = const void*;

class NSObject;
class NSString;
using CFStringRef = const NSString*;
using id = NSObject*;

// ---------------------------------------------------------------------------
// NSObject: the reference-counted root.

class NSObject {
public:
    NSObject() = default;
    NSObject(const NSObject&) = delete;
    NSObject& operator=(const NSObject&) = delete;

    // Reference counting. A new object has a count of one, owned by its creator.
    NSObject* retain() const;
    void release() const;
    NSObject* autorelease() const;
    CFIndex retainCount() const;

    // Makes the object live for the rest of the process (constant strings).
    void makeImmortal() const;

    // Identity and description. Subclasses override what they compare by value.
    virtual CFTypeID typeID() const;
    virtual CFHashCode hash() const;
    virtual bool isEqual(const NSObject* other) const;
    // A new (+1) description, used by "%@" and by logs.
    virtual CFStringRef copyDescription() const;
    // The same, autoreleased.
    NSString* description() const;
    // NSCopying: an immutable object answers itself retained.
    virtual NSObject* copy() const;
    virtual NSObject* mutableCopy() const;
    // The class name as the object's debugging text shows it.
    virtual const char* className() const;

    template <class T> bool isKindOfClass() const { return dynamic_cast<const T*>(this) != nullptr; }

    static CFTypeID TypeID();

protected:
    virtual ~NSObject();
    // Called when the last reference goes; deletes the object.
    virtual void dealloc() const;

private:
    static constexpr int32_t kImmortal = INT32_MAX / 2;
    mutable std::atomic<int32_t> fRetainCount{1};
};

// Registers a new CF type and answers its id (ids start at 1; 1 is NSObject).
CFTypeID _CFRegisterTypeID(const char* name);
const char* _CFTypeIDName(CFTypeID typeID);

inline const NSObject* _CFObject(CFTypeRef cf) { return static_cast<const NSObject*>(cf); }
inline NSObject* _CFMutableObject(CFTypeRef cf) { return const_cast<NSObject*>(static_cast<const NSObject*>(cf)); }

// Casts an object of the family to one of its classes (checked; null when it is not one).
template <class T> T* NSDynamicCast(CFTypeRef cf) {
    return const_cast<T*>(dynamic_cast<const T*>(_CFObject(cf)));
}

// ---------------------------------------------------------------------------
// The CF type functions.

CFTypeRef CFRetain(CFTypeRef cf);
void CFRelease(CFTypeRef cf);
CFTypeRef CFAutorelease(CFTypeRef cf);
CFIndex CFGetRetainCount(CFTypeRef cf);
CFTypeID CFGetTypeID(CFTypeRef cf);
CFHashCode CFHash(CFTypeRef cf);
Boolean CFEqual(CFTypeRef a, CFTypeRef b);
CFStringRef CFCopyDescription(CFTypeRef cf);
CFStringRef CFCopyTypeIDDescription(CFTypeID typeID);
CFAllocatorRef CFGetAllocator(CFTypeRef cf);

// ---------------------------------------------------------------------------
// Autorelease pools: a per-thread stack. A pool drains what was autoreleased
// while it was the innermost one. The main loop drains its own pool once per
// turn; a thread without a pool collects into a pool that its exit drains.

class NSAutoreleasePool {
public:
    NSAutoreleasePool();
    ~NSAutoreleasePool();
    NSAutoreleasePool(const NSAutoreleasePool&) = delete;
    NSAutoreleasePool& operator=(const NSAutoreleasePool&) = delete;

    // Releases everything collected so far; the pool stays in place.
    void drain();

    static void addObject(const NSObject* object);
    // Drains the calling thread's outermost pool (the main loop, once per turn).
    static void drainThreadRootPool();
    // Objects waiting in all pools of the calling thread (for tests).
    static size_t pendingCountOnThisThread();

    struct Impl;

private:
    Impl* fImpl;
};
