#pragma once
// What the collection classes share: one form of the element callbacks, the
// hash and equality functors built on them, the fatal-error path for misuse
// and the nested, readable descriptions ("%@" and logs).

#include "CoreFoundation/CFBase.h"

#include <cstddef>
#include <string>

using CFRetainCallBack = const void* (*)(CFAllocatorRef allocator, const void* value);
using CFReleaseCallBack = void (*)(CFAllocatorRef allocator, const void* value);
using CFCopyDescriptionCallBack = CFStringRef (*)(const void* value);
using CFEqualCallBack = Boolean (*)(const void* value1, const void* value2);
using CFHashCallBack = CFHashCode (*)(const void* value);

// The retain and release of the CF-type callbacks (CFRetain, CFRelease).
const void* _CFTypeRetainCallBack(CFAllocatorRef allocator, const void* value);
void _CFTypeReleaseCallBack(CFAllocatorRef allocator, const void* value);
// Retains by copying (NSCopying: an immutable object answers itself retained).
const void* _CFTypeCopyCallBack(CFAllocatorRef allocator, const void* value);

// The element callbacks of every collection, in one shape. Null entries mean
// raw pointers: no retain or release, identity equality, the address as hash.
struct _CFElementCallBacks {
    CFRetainCallBack retain = nullptr;
    CFReleaseCallBack release = nullptr;
    CFCopyDescriptionCallBack copyDescription = nullptr;
    CFEqualCallBack equal = nullptr;
    CFHashCallBack hash = nullptr;

    const void* retainValue(const void* value) const { return retain ? retain(nullptr, value) : value; }
    void releaseValue(const void* value) const {
        if (release)
            release(nullptr, value);
    }
    bool equalValues(const void* a, const void* b) const { return a == b || (equal && equal(a, b)); }
    CFHashCode hashValue(const void* value) const {
        return hash ? hash(value) : static_cast<CFHashCode>(reinterpret_cast<uintptr_t>(value) >> 3);
    }
    // True when these are the CF-type callbacks (CFRetain/CFRelease/CFEqual...).
    bool describesCFTypes() const;
};

// Functors for the standard unordered containers.
struct _CFElementHash {
    _CFElementCallBacks callBacks;
    size_t operator()(const void* value) const { return callBacks.hashValue(value); }
};
struct _CFElementEqual {
    _CFElementCallBacks callBacks;
    bool operator()(const void* a, const void* b) const { return callBacks.equalValues(a, b); }
};

// Reports a programming error (an index out of range, a null where a value is
// required) and ends the process, as the platform does.
[[noreturn]] void _CFCollectionHalt(const char* function, const char* message);
// The same for an index check.
inline void _CFCheckIndex(const char* function, CFIndex index, CFIndex limit) {
    if (index < 0 || index >= limit)
        _CFCollectionHalt(function, "index out of bounds");
}
inline void _CFCheckRange(const char* function, CFRange range, CFIndex count) {
    if (range.location < 0 || range.length < 0 || range.location > count || range.length > count - range.location)
        _CFCollectionHalt(function, "range out of bounds");
}

// Foundation's methods raise instead (NSRangeException, NSInvalidArgumentException),
// as Cocoa does, so that the program's guards can catch the misuse.
[[noreturn]] void _NSRaiseRangeError(const char* method, NSUInteger index, NSUInteger count);
[[noreturn]] void _NSRaiseInvalidArgument(const char* method, const char* message);
inline void _NSCheckIndex(const char* method, NSUInteger index, NSUInteger count) {
    if (index >= count)
        _NSRaiseRangeError(method, index, count);
}
inline void _NSCheckRange(const char* method, NSRange range, NSUInteger count) {
    if (range.location > count || range.length > count - range.location)
        _NSRaiseRangeError(method, range.location + range.length - (range.length ? 1 : 0), count);
}

// Descriptions. Collections describe themselves in the nested, indented form
// Foundation uses ("(\n    a,\n    b\n)", "{\n    key = value;\n}"); strings
// inside collections are quoted when they hold anything but word characters.
void _CFAppendDescription(std::u16string& out, const void* value, const _CFElementCallBacks& callBacks, int indent);
void _CFAppendIndent(std::u16string& out, int indent);
void _CFAppendASCII(std::u16string& out, std::string_view text);
CFStringRef _CFCreateStringFromU16(std::u16string text);
