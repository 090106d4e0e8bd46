#pragma once
// What the collection classes share: one form of the element callbacks, the
// hash and equality functors built on them, the fatal-error path for misuse
// and the nested, readable descriptions ("%@" and logs).

#include "CoreFoundation/CFBase.h"

#include <algorithm>
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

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

// The element callbacks of a collection's callback structure (those without
// a hash, as the arrays' and the dictionaries' value callbacks, get none).
template <class CallBacks> _CFElementCallBacks _CFElementCallBacksFrom(const CallBacks* callBacks) {
    _CFElementCallBacks result;
    if (callBacks) {
        result.retain = callBacks->retain;
        result.release = callBacks->release;
        result.copyDescription = callBacks->copyDescription;
        result.equal = callBacks->equal;
        if constexpr (requires { callBacks->hash; })
            result.hash = callBacks->hash;
    }
    return result;
}

// Functors for the standard unordered containers.
struct _CFElementHash {
    _CFElementCallBacks callBacks;
    size_t operator()(const void* value) const { return callBacks.hashValue(value); }
};
struct _CFElementEqual {
    _CFElementCallBacks callBacks;
    bool operator()(const void* a, const void* b) const { return callBacks.equalValues(a, b); }
};

// A standard unordered container hashing and comparing by the callbacks.
template <class Table> Table _CFMakeTable(const _CFElementCallBacks& callBacks, size_t capacity = 0) {
    return Table(capacity, _CFElementHash{callBacks}, _CFElementEqual{callBacks});
}

// What the hashed tables of values (sets and bags) do alike. In a bag the
// value stands for one of its equal occurrences.
template <class Table> const void* _CFTableLookup(const Table& table, const void* value, bool* found) {
    auto it = table.find(value);
    if (found)
        *found = it != table.end();
    return it == table.end() ? nullptr : *it;
}
// Replaces the stored value equal to `value` by `value`, or adds it.
template <class Table> void _CFTableSetValue(Table& table, const _CFElementCallBacks& callBacks, const void* value) {
    const void* incoming = callBacks.retainValue(value);
    auto it = table.find(value);
    const void* outgoing = nullptr;
    bool replacing = it != table.end();
    if (replacing) {
        outgoing = *it;
        table.erase(it);
    }
    table.insert(incoming);
    if (replacing)
        callBacks.releaseValue(outgoing);
}
template <class Table> void _CFTableRemoveValue(Table& table, const _CFElementCallBacks& callBacks, const void* value) {
    auto it = table.find(value);
    if (it == table.end())
        return;
    const void* stored = *it;
    table.erase(it);
    callBacks.releaseValue(stored);  // after the table let go: `value` may be the stored one
}
template <class Table> void _CFTableRemoveAllValues(Table& table, const _CFElementCallBacks& callBacks) {
    Table old = _CFMakeTable<Table>(callBacks);
    old.swap(table);
    for (const void* value : old)
        callBacks.releaseValue(value);
}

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

// The members' descriptions, sorted so that logs read the same every time,
// one a line between `open` and `close`.
template <class Table>
void _CFAppendSortedMembers(std::u16string& out, const Table& table, const _CFElementCallBacks& callBacks, int indent,
                            std::u16string_view open, std::u16string_view close) {
    std::vector<std::u16string> members;
    members.reserve(table.size());
    for (const void* value : table) {
        std::u16string text;
        _CFAppendDescription(text, value, callBacks, indent + 1);
        members.push_back(std::move(text));
    }
    std::sort(members.begin(), members.end());
    out += open;
    out += u"\n";
    for (size_t i = 0; i < members.size(); ++i) {
        _CFAppendIndent(out, indent + 1);
        out += members[i];
        out += i + 1 < members.size() ? u",\n" : u"\n";
    }
    _CFAppendIndent(out, indent);
    out += close;
}
