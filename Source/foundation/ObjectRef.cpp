/*
 * Null-tolerant forms of the CoreFoundation and Cocoa reference calls: null is filtered out before
 * the real call, so holders such as ObjectRef can pass on whatever they have.
 */
#include "foundation/ObjectRef.h"

CFTypeRef CFRetainIfNotNull(CFTypeRef object) noexcept { return object ? CFRetain(object) : nullptr; }

void CFReleaseIfNotNull(CFTypeRef object) noexcept {
    if (object)
        CFRelease(object);
}

// INT_MAX for null cannot pass for a last reference: a test for a count of 1 fails.
CFIndex CFGetRetainCountIfNotNull(CFTypeRef object) noexcept { return object ? CFGetRetainCount(object) : INT_MAX; }

id ObjCRetainIfNotNil(id object) noexcept { return object ? object->retain() : nullptr; }

void ObjCReleaseIfNotNil(id object) noexcept {
    if (object)
        object->release();
}

CFIndex ObjCRetainCountIfNotNil(id object) noexcept { return object ? object->retainCount() : INT_MAX; }

id ObjCRetainAutoreleaseIfNotNil(id object) noexcept {
    // The retain pays for the later autorelease, so the caller's own reference is untouched when
    // the pool drains.
    if (object)
        object->retain()->autorelease();
    return object;
}

CFTypeRef CFTypeCreateCopyIfNotNull(CFTypeRef source) noexcept { return CFRetainIfNotNull(source); }

CFStringRef CFCreateCopyIfNotNull(CFStringRef source, CFAllocatorRef allocator) {
    return source ? CFStringCreateCopy(allocator, source) : nullptr;
}

CFMutableStringRef CFCreateMutableCopyIfNotNull(CFStringRef source, CFIndex capacity, CFAllocatorRef allocator) {
    return source ? CFStringCreateMutableCopy(allocator, capacity, source) : nullptr;
}
