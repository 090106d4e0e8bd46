// Dictionary accessors, case-insensitive collections, set utilities and the
// CoreFoundation string hash.

#include "foundation/CFUtilities.h"

#include "CoreFoundation/CFNumber.h"
#include "CoreFoundation/CFString.h"
#include "foundation/CFStringUtilities.h"
#include "foundation/ObjectRef.h"

#include <algorithm>
#include <memory>
#include <vector>

// ---------------------------------------------------------------------------
// The string hash

namespace {

// Computes a string hash, builds sets and dictionaries whose string members use it, and reads and
// writes dictionary values by type. Each callback table pairs an equality with a hash that agrees
// with it; the creators hand a table to CoreFoundation, which calls back into these functions when
// it looks up or inserts a member. The getters check a value's type before casting it, so a value
// of the wrong type counts as absent. The setters make a CoreFoundation object from a plain value
// and leave the dictionary to retain it.
constexpr CFIndex kStackCharacters = 256;

// The hash's four-unit step.
UInt32 Step(UInt32 h, const UniChar* u) {
    // This is h = h * 257 + unit done four times at once: the factors are 257 to the powers 4, 3,
    // 2 and 1, the fourth reduced modulo 2^32 (4362470401 - 4294967296 = 67503105). It must stay
    // equal to the single-unit loop in CFStringHashCharacters, and it relies on unsigned
    // wraparound.
    return h * 67503105u + u[0] * 16974593u + u[1] * 66049u + u[2] * 257u + u[3];
}

// Calls `use` with the string's characters: its own buffer when it exposes
// one, else a copy on the stack, or on the heap for a long string.
template <class Use> UInt32 WithCharacters(CFStringRef string, Use use) {
    const CFIndex length = CFStringGetLength(string);
    // CoreFoundation may answer null here for a perfectly good string, for instance one stored as
    // 8-bit characters, so the copying paths below are ordinary cases.
    if (const UniChar* direct = CFStringGetCharactersPtr(string))
        return use(direct, length);
    if (length <= kStackCharacters) {
        UniChar buffer[kStackCharacters];
        CFStringGetCharacters(string, CFRangeMake(0, length), buffer);
        return use(buffer, length);
    }
    // The characters live only until this function returns, so `use` must not keep the pointer.
    std::vector<UniChar> buffer(static_cast<size_t>(length));
    CFStringGetCharacters(string, CFRangeMake(0, length), buffer.data());
    return use(buffer.data(), length);
}

}  // namespace

UInt32 CFStringHashCharacters(const UniChar* u, CFIndex length) {
    // Starting from the length makes strings of different lengths start apart. An empty string
    // ends with 0, the same value the callers give for null.
    auto h = static_cast<UInt32>(length);
    // Up to 23 units all count. A length of 6 takes one Step over units 0 to 3, then two single
    // steps for units 4 and 5.
    if (length <= 23) {
        CFIndex i = 0;
        for (; i + 4 <= length; i += 4)
            h = Step(h, u + i);
        for (; i < length; ++i)
            h = h * 257u + u[i];
    } else {
        // From 24 units on, only the first 8 and the last 16 count, which at 24 is still the whole
        // string. At length 100 these are units 0 to 7 and 84 to 99, so strings of equal length
        // that differ only in between share a hash, and the equality callback has to tell them
        // apart.
        h = Step(Step(h, u), u + 4);
        for (CFIndex i = length - 16; i < length; i += 4)
            h = Step(h, u + i);
    }
    // The mask keeps the shift below 32, as a 32-bit shift by 32 or more is undefined. For "a"
    // (97) h is 1 * 257 + 97 = 354, and the result is 354 + (354 << 1) = 1062.
    return h + (h << (length & 31));
}

UInt32 CFStringHashValue(CFStringRef string) {
    if (!string)
        return 0;
    return WithCharacters(string, [](const UniChar* u, CFIndex n) { return CFStringHashCharacters(u, n); });
}

UInt32 CFStringHashValueIgnoringCase(CFStringRef string) {
    if (!string)
        return 0;
    const CFIndex length = CFStringGetLength(string);
    const UniChar* units = CFStringGetCharactersPtr(string);
    // An ASCII string that does not expose its units takes the slower folding path below. Both
    // paths must give the same hash for the same text, or equal keys would be missed in a lookup.
    const bool ascii = units && std::all_of(units, units + length, [](UniChar c) { return c < 0x80; });
    if (ascii) {
        // Folding then upper-casing ASCII is upper-casing it.
        auto upper = [](UniChar c) { return c >= u'a' && c <= u'z' ? static_cast<UniChar>(c - 32) : c; };
        // Upper-casing ASCII keeps the length, so a buffer of the original length is enough. "abc"
        // and "ABC" both hash as "ABC".
        if (length <= kStackCharacters) {
            UniChar buffer[kStackCharacters];
            std::transform(units, units + length, buffer, upper);
            return CFStringHashCharacters(buffer, length);
        }
        std::vector<UniChar> buffer(static_cast<size_t>(length));
        std::transform(units, units + length, buffer.begin(), upper);
        return CFStringHashCharacters(buffer.data(), length);
    }
    // Folded the way the comparison folds, so that equal strings hash alike.
    auto folded = Adopt(CFStringCreateMutableCopy(nullptr, 0, string));
    // Folding works in place, on the copy, so the caller's string is untouched. The null locale
    // keeps the hash independent of the user's language settings.
    CFStringFold(folded, kCFCompareCaseInsensitive, nullptr);
    CFStringUppercase(folded, nullptr);
    // The length is read afresh from the folded string, because folding and upper-casing can
    // change it.
    return CFStringHashValue(folded);
}

// ---------------------------------------------------------------------------
// Callbacks

namespace {

// The null tests come first because CFGetTypeID needs a real object.
bool BothStrings(const void* a, const void* b) {
    return a && b && CFGetTypeID(a) == CFStringGetTypeID() && CFGetTypeID(b) == CFStringGetTypeID();
}

bool IsString(const void* value) { return value && CFGetTypeID(value) == CFStringGetTypeID(); }

// Keys that are not both strings keep the standard equality, so numbers or other types can share a
// collection with strings.
Boolean CaseInsensitiveEqual(const void* a, const void* b) {
    if (BothStrings(a, b))
        return CFStringCompare(static_cast<CFStringRef>(a), static_cast<CFStringRef>(b), kCFCompareCaseInsensitive) ==
               kCFCompareEqualTo;
    return CFEqual(a, b);
}

// Splits on the same string test as CaseInsensitiveEqual. Whatever that function calls equal must
// hash alike here, so the two have to be changed together.
CFHashCode CaseInsensitiveHash(const void* value) {
    return IsString(value) ? CFStringHashValueIgnoringCase(static_cast<CFStringRef>(value)) : CFHash(value);
}

Boolean CaseSensitiveEqual(const void* a, const void* b) {
    if (BothStrings(a, b))
        return CFStringCompare(static_cast<CFStringRef>(a), static_cast<CFStringRef>(b), 0) == kCFCompareEqualTo;
    return CFEqual(a, b);
}

// The partner of CaseSensitiveEqual, under the same rule: equal strings have the same characters
// and so the same hash.
CFHashCode CaseSensitiveHash(const void* value) {
    return IsString(value) ? CFStringHashValue(static_cast<CFStringRef>(value)) : CFHash(value);
}

}  // namespace

// The CF-type callbacks (retain, release, description) with equality and hash
// replaced; constant, so that they hold before any code runs.
const CFDictionaryKeyCallBacks kCaseInsensitiveDictionaryKeyCallBacks = {
    0, _CFTypeRetainCallBack, _CFTypeReleaseCallBack, CFCopyDescription, CaseInsensitiveEqual, CaseInsensitiveHash};
// Sets use the same equality and hash functions as the dictionary keys above, so a string matches
// in both kinds of collection under the same rule.
const CFSetCallBacks kCaseInsensitiveSetCallBacks = {
    0, _CFTypeRetainCallBack, _CFTypeReleaseCallBack, CFCopyDescription, CaseInsensitiveEqual, CaseInsensitiveHash};
const CFSetCallBacks kCaseSensitiveSetCallBacks = {
    0, _CFTypeRetainCallBack, _CFTypeReleaseCallBack, CFCopyDescription, CaseSensitiveEqual, CaseSensitiveHash};

// ---------------------------------------------------------------------------
// Dictionary getters

namespace {

void SetFound(bool* found, bool value) {
    if (found)
        *found = value;
}

// The SInt32 of a CFNumber that reads without loss.
bool ReadSInt32(CFTypeRef value, SInt32* out) {
    // CFNumberGetValue returns false for a lossy conversion, such as 3.5 or 3000000000, yet may
    // still store an approximate value in *out. Callers must go by the result and not by the
    // number.
    return value && CFGetTypeID(value) == CFNumberGetTypeID() &&
           CFNumberGetValue(static_cast<CFNumberRef>(value), kCFNumberSInt32Type, out);
}

}  // namespace

CFTypeRef CFDictionaryGetValueOfType(CFDictionaryRef dict, CFStringRef key, CFTypeID type) {
    if (!dict || !key)
        return nullptr;
    CFTypeRef value = CFDictionaryGetValue(dict, key);
    // The type must match exactly: a CFBoolean is not a CFNumber, so reading a stored true with
    // CFDictionaryGetSInt32 gives the default.
    return value && CFGetTypeID(value) == type ? value : nullptr;
}

bool CFDictionaryGetBoolean(CFDictionaryRef dict, CFStringRef key, bool defaultValue, bool* found) {
    auto value = static_cast<CFBooleanRef>(CFDictionaryGetValueOfType(dict, key, CFBooleanGetTypeID()));
    // Tells a stored false from a default of false, which the return value alone cannot do.
    SetFound(found, value != nullptr);
    return value ? CFBooleanGetValue(value) != 0 : defaultValue;
}

SInt32 CFDictionaryGetSInt32(CFDictionaryRef dict, CFStringRef key, SInt32 defaultValue, bool* found) {
    SInt32 value = 0;
    bool read = ReadSInt32(CFDictionaryGetValueOfType(dict, key, CFNumberGetTypeID()), &value);
    SetFound(found, read);
    // The local value may hold an approximation after a failed read, so it is used only when read
    // is true.
    return read ? value : defaultValue;
}

OSType CFDictionaryGetOSType(CFDictionaryRef dict, CFStringRef key, OSType defaultValue, bool* found) {
    auto string = static_cast<CFStringRef>(CFDictionaryGetValueOfType(dict, key, CFStringGetTypeID()));
    DescType code = 0;
    bool read = string && CFStringGetDescType(string, &code);
    SetFound(found, read);
    return read ? code : defaultValue;
}

SInt32 CFDictionaryGetOSTypeOrSInt32(CFDictionaryRef dict, CFStringRef key, SInt32 defaultValue, bool* found) {
    // Looks the value up without a wanted type, because two types are acceptable; each is then
    // tested in turn, the number first.
    CFTypeRef value = dict && key ? CFDictionaryGetValue(dict, key) : nullptr;
    SInt32 number = 0;
    if (ReadSInt32(value, &number)) {
        SetFound(found, true);
        return number;
    }
    OSType code = 0;
    if (value && CFGetTypeID(value) == CFStringGetTypeID() && CFStringGetOSType(static_cast<CFStringRef>(value), &code)) {
        SetFound(found, true);
        // The cast keeps the 32 bits, so a code whose first byte is 0x80 or more comes back
        // negative.
        return static_cast<SInt32>(code);
    }
    SetFound(found, false);
    return defaultValue;
}

CFStringRef CFDictionaryGetString(CFDictionaryRef dict, CFStringRef key, CFStringRef defaultValue, bool* found) {
    auto value = static_cast<CFStringRef>(CFDictionaryGetValueOfType(dict, key, CFStringGetTypeID()));
    SetFound(found, value != nullptr);
    // Neither reference is retained: the value lives as long as the dictionary holds it, and the
    // default stays the caller's concern.
    return value ? value : defaultValue;
}

CFDataRef CFDictionaryGetData(CFDictionaryRef dict, CFStringRef key, bool* found) {
    auto value = static_cast<CFDataRef>(CFDictionaryGetValueOfType(dict, key, CFDataGetTypeID()));
    SetFound(found, value != nullptr);
    return value;
}

CFArrayRef CFDictionaryGetArray(CFDictionaryRef dict, CFStringRef key, bool* found) {
    auto value = static_cast<CFArrayRef>(CFDictionaryGetValueOfType(dict, key, CFArrayGetTypeID()));
    SetFound(found, value != nullptr);
    return value;
}

// ---------------------------------------------------------------------------
// Dictionary setters

void CFDictionarySetBoolean(CFMutableDictionaryRef dict, CFStringRef key, bool value) {
    if (dict && key)
        CFDictionarySetValue(dict, key, value ? kCFBooleanTrue : kCFBooleanFalse);
}

bool CFDictionarySetSInt32(CFMutableDictionaryRef dict, CFStringRef key, SInt32 value) {
    if (!dict || !key)
        return false;
    auto number = Adopt(CFNumberCreate(nullptr, kCFNumberSInt32Type, &value));
    if (!number)
        return false;
    // The dictionary needs value callbacks that retain, since the local reference to the number
    // ends with this function. The same holds for the string in CFDictionarySetOSType.
    CFDictionarySetValue(dict, key, number);
    return true;
}

void CFDictionarySetOSType(CFMutableDictionaryRef dict, CFStringRef key, OSType value) {
    if (!dict || !key)
        return;
    auto code = Adopt(CFStringCreateWithOSType(nullptr, value));
    if (!code)
        return;
    CFDictionarySetValue(dict, key, code);
}

void CFDictionarySetOSTypeOrSInt32(CFMutableDictionaryRef dict, CFStringRef key, UInt32 value) {
    bool printable = true;
    // Tests the bytes from the highest down. 0x54455854 has the bytes 54 45 58 54, all between
    // 0x20 and 0x7E, and is stored as the string "TEXT"; 0x00000001 fails on its first byte and is
    // stored as the number 1.
    for (int shift = 24; shift >= 0; shift -= 8) {
        UInt32 byte = (value >> shift) & 0xFF;
        printable = printable && byte >= 0x20 && byte < 0x7F;
    }
    // CFDictionaryGetOSTypeOrSInt32 accepts both forms, so a reader need not know which was
    // chosen. A plain number whose bytes all happen to be printable is stored as a string too, and
    // CFDictionaryGetSInt32 would not find it.
    if (printable)
        CFDictionarySetOSType(dict, key, value);
    else
        CFDictionarySetSInt32(dict, key, static_cast<SInt32>(value));
}

// ---------------------------------------------------------------------------
// Case-insensitive collections and set utilities

CFMutableDictionaryRef CFDictionaryCreateMutableCaseInsensitive(CFAllocatorRef allocator, CFIndex capacity,
                                                                const CFDictionaryValueCallBacks* valueCallBacks) {
    // Only the keys get the case-insensitive callbacks. valueCallBacks decides whether values are
    // retained, and with null they are not.
    return CFDictionaryCreateMutable(allocator, capacity, &kCaseInsensitiveDictionaryKeyCallBacks, valueCallBacks);
}

CFSetRef CFSetCreateCaseInsensitive(CFAllocatorRef allocator, const void** values, CFIndex count) {
    // Values that differ only in case, such as "Name" and "name", count as one member, so the set
    // may be smaller than count.
    return CFSetCreate(allocator, values, count, &kCaseInsensitiveSetCallBacks);
}

CFSetRef CFSetCreateCaseSensitive(CFAllocatorRef allocator, const void** values, CFIndex count) {
    return CFSetCreate(allocator, values, count, &kCaseSensitiveSetCallBacks);
}

CFMutableSetRef CFSetCreateMutableCaseInsensitive(CFAllocatorRef allocator, CFIndex capacity) {
    return CFSetCreateMutable(allocator, capacity, &kCaseInsensitiveSetCallBacks);
}

CFMutableSetRef CFSetCreateMutableCaseSensitive(CFAllocatorRef allocator, CFIndex capacity) {
    return CFSetCreateMutable(allocator, capacity, &kCaseSensitiveSetCallBacks);
}

namespace {

CFSetRef SetFromArray(CFAllocatorRef allocator, CFArrayRef array, const CFSetCallBacks* callBacks) {
    if (!array)
        return nullptr;
    // The vector borrows the array's values without retaining them; the new set retains them
    // through its callbacks. Duplicates under those callbacks collapse into one member.
    std::vector<const void*> values(static_cast<size_t>(CFArrayGetCount(array)));
    CFArrayGetValues(array, CFRangeMake(0, CFArrayGetCount(array)), values.data());
    return CFSetCreate(allocator, values.data(), static_cast<CFIndex>(values.size()), callBacks);
}

// A snapshot of unretained pointers in no particular order, valid while the set keeps its members.
std::vector<const void*> MembersOf(CFSetRef set) {
    std::vector<const void*> members(static_cast<size_t>(CFSetGetCount(set)));
    CFSetGetValues(set, members.data());
    return members;
}

}  // namespace

CFSetRef CFSetCreateFromArray(CFAllocatorRef allocator, CFArrayRef array) {
    return SetFromArray(allocator, array, &kCFTypeSetCallBacks);
}

CFSetRef CFSetCreateCaseInsensitiveFromArray(CFAllocatorRef allocator, CFArrayRef array) {
    return SetFromArray(allocator, array, &kCaseInsensitiveSetCallBacks);
}

CFSetRef CFSetCreateCaseSensitiveFromArray(CFAllocatorRef allocator, CFArrayRef array) {
    return SetFromArray(allocator, array, &kCaseSensitiveSetCallBacks);
}

CFMutableSetRef CFSetCreateMutableWithSInt32Values(CFAllocatorRef allocator, CFIndex count, const SInt32* values) {
    CFMutableSetRef set = CFSetCreateMutable(allocator, count, &kCFTypeSetCallBacks);
    // Null values with a count give an empty set, as the loop never starts.
    for (CFIndex i = 0; values && i < count; ++i) {
        // The set retains the number before the temporary reference ends with this statement.
        // Repeats collapse: 5, 5, 7 gives two members.
        CFSetAddValue(set, Adopt(CFNumberCreate(allocator, kCFNumberSInt32Type, &values[i])));
    }
    return set;
}

CFSetRef CFSetCreateUnion(CFAllocatorRef allocator, bool caseSensitive, CFArrayRef sets) {
    if (!sets)
        return nullptr;
    // Collected in a mutable set without a size limit, under the callbacks that decide which
    // members are the same.
    auto all =
        Adopt(CFSetCreateMutable(allocator, 0, caseSensitive ? &kCFTypeSetCallBacks : &kCaseInsensitiveSetCallBacks));
    for (CFIndex i = 0; i < CFArrayGetCount(sets); ++i) {
        CFTypeRef item = CFArrayGetValueAtIndex(sets, i);
        if (!item || CFGetTypeID(item) != CFSetGetTypeID())
            continue;
        // CFSetAddValue leaves a member that is already present alone. Without case sensitivity,
        // "PDF" from an earlier set therefore stays and "pdf" from a later one is dropped.
        for (const void* member : MembersOf(static_cast<CFSetRef>(item)))
            CFSetAddValue(all, member);
    }
    // The copy is immutable and keeps the callbacks of the collected set, so lookups in the result
    // follow the same case rule.
    return CFSetCreateCopy(allocator, all);
}

CFMutableArrayRef CFSetCreateArrayFromMembersWithPrefix(CFSetRef set, CFStringRef prefix, bool caseSensitive,
                                                        long& err) {
    // An empty prefix is refused instead of matching all strings. On success err is not written,
    // which is why the caller has to clear it first.
    if (!set || !prefix || CFStringGetLength(prefix) == 0) {
        err = paramErr;
        return nullptr;
    }
    CFMutableArrayRef matches = CFArrayCreateMutable(nullptr, 0, &kCFTypeArrayCallBacks);
    if (!matches) {
        err = coreFoundationUnknownErr;
        return nullptr;
    }
    for (const void* member : MembersOf(set)) {
        // Skipping other types here lets the prefix test and the sort below cast without checking.
        if (!IsString(member))
            continue;
        auto string = static_cast<CFStringRef>(member);
        bool begins = caseSensitive ? CFStringHasPrefix(string, prefix) : CFStringHasPrefixCaseInsensitive(string, prefix);
        if (begins)
            CFArrayAppendValue(matches, string);
    }
    // A set has no order of its own, so the matches are sorted to give a stable list. The
    // localized comparison follows the current locale, so the order can differ between users.
    CFArraySortValues(
        matches, CFRangeMake(0, CFArrayGetCount(matches)),
        [](const void* a, const void* b, void*) {
            auto first = static_cast<CFStringRef>(a);
            // The range covers the whole first string; the second is compared in full as well.
            return CFStringCompareWithOptions(first, static_cast<CFStringRef>(b), CFRangeMake(0, CFStringGetLength(first)),
                                              kCFCompareNonliteral | kCFCompareLocalized);
        },
        nullptr);
    // With no match this is an empty array, not null. The caller releases it.
    return matches;
}
