#pragma once
// ObjectRef<T>: a holder of one reference to a CoreFoundation or Cocoa object
// (ObjectRef<NSString*>, ObjectRef<CFStringRef>, ObjectRef<CFMutableArrayRef>,
// ...). It retains what it is given, releases what it drops, and its releases
// never raise. Both families are one object family here, so one policy serves
// every T.
//
// A reference the caller already owns (the result of a Create or Copy
// function, +1) is taken into a holder with Adopt, which does not retain it
// again; the holder's release is then the only one:
//     auto name = Adopt(CFStringCreateWithFormat(...));
// Detach hands the reference back out, for functions that answer a +1 result.

#include "CoreFoundation/CFString.h"
#include "foundation/CityHash.h"

#include <climits>
#include <cstddef>
#include <functional>
#include <type_traits>
#include <utility>

// ---------------------------------------------------------------------------
// Null-safe retain and release (none raises).

CFTypeRef CFRetainIfNotNull(CFTypeRef object) noexcept;
void CFReleaseIfNotNull(CFTypeRef object) noexcept;
// CFGetRetainCount, or INT_MAX for null.
CFIndex CFGetRetainCountIfNotNull(CFTypeRef object) noexcept;

id ObjCRetainIfNotNil(id object) noexcept;
void ObjCReleaseIfNotNil(id object) noexcept;
CFIndex ObjCRetainCountIfNotNil(id object) noexcept;
// retain, then autorelease; answers the object.
id ObjCRetainAutoreleaseIfNotNil(id object) noexcept;

// ---------------------------------------------------------------------------
// Null-safe copies (null for a null source; the caller owns the result).

CFTypeRef CFTypeCreateCopyIfNotNull(CFTypeRef source) noexcept;  // the same object, retained
CFStringRef CFCreateCopyIfNotNull(CFStringRef source, CFAllocatorRef allocator = kCFAllocatorDefault);
CFMutableStringRef CFCreateMutableCopyIfNotNull(CFStringRef source, CFIndex capacity = 0,
                                                CFAllocatorRef allocator = kCFAllocatorDefault);

// ---------------------------------------------------------------------------

template <class T> class ObjectRef;
// Takes an owned (+1) reference into a holder without retaining it; null gives
// an empty holder.
template <class T> ObjectRef<T> Adopt(T owned) noexcept;

template <class T> class ObjectRef {
    static_assert(std::is_pointer_v<T>, "ObjectRef holds object pointers");

public:
    ObjectRef() noexcept = default;
    ObjectRef(std::nullptr_t) noexcept {}
    ObjectRef(T object) noexcept : fObject(object) { Retain(fObject); }
    ObjectRef(const ObjectRef& other) noexcept : ObjectRef(other.fObject) {}
    ObjectRef(ObjectRef&& other) noexcept : fObject(std::exchange(other.fObject, nullptr)) {}
    ~ObjectRef() { Release(fObject); }

    ObjectRef& operator=(const ObjectRef& other) noexcept {
        Assign(other);
        return *this;
    }
    ObjectRef& operator=(ObjectRef&& other) noexcept {
        Assign(std::move(other));
        return *this;
    }
    ObjectRef& operator=(std::nullptr_t) noexcept {
        Reset();
        return *this;
    }

    T Get() const noexcept { return fObject; }
    T GetPtr() const noexcept { return fObject; }
    T Value() const noexcept { return fObject; }
    operator T() const noexcept { return fObject; }
    T operator->() const noexcept { return fObject; }
    CFTypeRef AsCFType() const noexcept { return fObject; }
    id AsID() const noexcept { return _CFMutableObject(fObject); }

    bool IsNull() const noexcept { return fObject == nullptr; }
    bool IsEmpty() const noexcept { return fObject == nullptr; }
    bool operator!() const noexcept { return fObject == nullptr; }
    bool IsValid() const noexcept { return fObject != nullptr; }
    bool HasValue() const noexcept { return fObject != nullptr; }
    explicit operator bool() const noexcept { return fObject != nullptr; }

    // Empties the holder first, then releases the old object.
    void Reset() noexcept { Release(std::exchange(fObject, nullptr)); }
    void Clear() noexcept { Reset(); }
    // Ownership passes to the caller.
    [[nodiscard]] T Detach() noexcept { return std::exchange(fObject, nullptr); }
    [[nodiscard]] T Relinquish() noexcept { return Detach(); }
    // Empties the holder without releasing.
    T Forget() noexcept { return std::exchange(fObject, nullptr); }

    // Retains the new object, stores it, then releases the old one.
    void Assign(const ObjectRef& other) noexcept {
        T object = other.fObject;
        Retain(object);
        Release(std::exchange(fObject, object));
    }
    void Assign(ObjectRef&& other) noexcept {
        if (other.fObject == fObject)
            return;
        Release(std::exchange(fObject, std::exchange(other.fObject, nullptr)));
    }
    void Swap(ObjectRef& other) noexcept { std::swap(fObject, other.fObject); }

    // CityHash32 of the pointer value's bytes, so that holders can key hashed containers.
    size_t Hash() const noexcept {
        const void* pointer = fObject;
        return CityHash32(&pointer, sizeof pointer);
    }

    // Holders compare as the pointers they hold (through the conversion to T).

private:
    friend ObjectRef Adopt<T>(T owned) noexcept;
    struct AdoptTag {};
    ObjectRef(T owned, AdoptTag) noexcept : fObject(owned) {}

    static void Retain(T object) noexcept { CFRetainIfNotNull(object); }
    static void Release(T object) noexcept { CFReleaseIfNotNull(object); }

    T fObject = nullptr;
};

template <class T> ObjectRef<T> Adopt(T owned) noexcept {
    return ObjectRef<T>(owned, typename ObjectRef<T>::AdoptTag());
}

template <class T> void swap(ObjectRef<T>& a, ObjectRef<T>& b) noexcept { a.Swap(b); }

template <class T> struct std::hash<ObjectRef<T>> {
    size_t operator()(const ObjectRef<T>& ref) const noexcept { return ref.Hash(); }
};
