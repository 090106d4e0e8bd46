#include "CoreFoundation/CFString.h"

#include <algorithm>
#include <mutex>
#include <unordered_map>

namespace {

// UTF-8 -> UTF-16, replacing malformed sequences with U+FFFD.
std::u16string DecodeUTF8(std::string_view in) {
    std::u16string out;
    out.reserve(in.size());
    size_t i = 0;
    auto cont = [&](size_t k) { return i + k < in.size() && (static_cast<UInt8>(in[i + k]) & 0xC0) == 0x80; };
    while (i < in.size()) {
        UInt8 b = static_cast<UInt8>(in[i]);
        char32_t cp;
        size_t n;
        if (b < 0x80) {
            cp = b;
            n = 1;
        } else if ((b & 0xE0) == 0xC0 && cont(1)) {
            cp = ((b & 0x1F) << 6) | (in[i + 1] & 0x3F);
            n = 2;
            if (cp < 0x80)
                cp = 0xFFFD;
        } else if ((b & 0xF0) == 0xE0 && cont(1) && cont(2)) {
            cp = ((b & 0x0F) << 12) | ((in[i + 1] & 0x3F) << 6) | (in[i + 2] & 0x3F);
            n = 3;
            if (cp < 0x800 || (cp >= 0xD800 && cp <= 0xDFFF))
                cp = 0xFFFD;
        } else if ((b & 0xF8) == 0xF0 && cont(1) && cont(2) && cont(3)) {
            cp = ((b & 0x07) << 18) | ((in[i + 1] & 0x3F) << 12) | ((in[i + 2] & 0x3F) << 6) | (in[i + 3] & 0x3F);
            n = 4;
            if (cp < 0x10000 || cp > 0x10FFFF)
                cp = 0xFFFD;
        } else {
            cp = 0xFFFD;
            n = 1;
        }
        if (cp >= 0x10000) {
            cp -= 0x10000;
            out.push_back(static_cast<UniChar>(0xD800 + (cp >> 10)));
            out.push_back(static_cast<UniChar>(0xDC00 + (cp & 0x3FF)));
        } else {
            out.push_back(static_cast<UniChar>(cp));
        }
        i += n;
    }
    return out;
}

// UTF-16 -> UTF-8; unpaired surrogates become U+FFFD.
std::string EncodeUTF8(std::u16string_view in) {
    std::string out;
    out.reserve(in.size());
    for (size_t i = 0; i < in.size(); ++i) {
        char32_t cp = in[i];
        if (cp >= 0xD800 && cp <= 0xDBFF && i + 1 < in.size() && in[i + 1] >= 0xDC00 && in[i + 1] <= 0xDFFF) {
            cp = 0x10000 + ((cp - 0xD800) << 10) + (in[i + 1] - 0xDC00);
            ++i;
        } else if (cp >= 0xD800 && cp <= 0xDFFF) {
            cp = 0xFFFD;
        }
        if (cp < 0x80) {
            out.push_back(static_cast<char>(cp));
        } else if (cp < 0x800) {
            out.push_back(static_cast<char>(0xC0 | (cp >> 6)));
            out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
        } else if (cp < 0x10000) {
            out.push_back(static_cast<char>(0xE0 | (cp >> 12)));
            out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
            out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
        } else {
            out.push_back(static_cast<char>(0xF0 | (cp >> 18)));
            out.push_back(static_cast<char>(0x80 | ((cp >> 12) & 0x3F)));
            out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
            out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
        }
    }
    return out;
}

}  // namespace

// ---------------------------------------------------------------------------
// NSString

NSString::NSString() { adoptStorage(); }

NSString::NSString(std::u16string units) : fStorage(std::move(units)) { adoptStorage(); }

NSString::NSString(const UniChar* units, CFIndex length, bool noCopy) {
    if (noCopy) {
        fUnits = units;
        fLength = length;
        fNoCopy = true;
    } else {
        fStorage.assign(units, static_cast<size_t>(length));
        adoptStorage();
    }
}

void NSString::adoptStorage() {
    fUnits = fStorage.data();
    fLength = static_cast<CFIndex>(fStorage.size());
    fNoCopy = false;
}

CFTypeID NSString::TypeID() {
    static const CFTypeID typeID = _CFRegisterTypeID("CFString");
    return typeID;
}

CFTypeID NSString::typeID() const { return TypeID(); }

CFHashCode NSString::hash() const {
    // FNV-1a over the units: equal strings hash equal.
    CFHashCode h = 1469598103934665603ULL;
    for (CFIndex i = 0; i < fLength; ++i) {
        h ^= fUnits[i];
        h *= 1099511628211ULL;
    }
    return h;
}

bool NSString::isEqual(const NSObject* other) const {
    auto* string = dynamic_cast<const NSString*>(other);
    return string && string->view() == view();
}

CFStringRef NSString::copyDescription() const { return static_cast<CFStringRef>(copy()); }

NSObject* NSString::copy() const {
    if (!isMutable() && !fNoCopy)
        return retain();
    return new NSString(std::u16string(view()));
}

NSObject* NSString::mutableCopy() const { return new NSMutableString(std::u16string(view())); }

NSObject* NSMutableString::copy() const { return new NSString(std::u16string(view())); }

void NSMutableString::replaceCharacters(CFIndex location, CFIndex length, std::u16string_view with) {
    fStorage.replace(static_cast<size_t>(location), static_cast<size_t>(length), with);
    adoptStorage();
}

void NSMutableString::appendUnits(std::u16string_view units) {
    fStorage.append(units);
    adoptStorage();
}

// ---------------------------------------------------------------------------
// Constant strings

CFStringRef __CFStringMakeConstantString(const char* utf8) {
    static std::mutex m;
    static std::unordered_map<std::string, CFStringRef> table;
    std::lock_guard lock(m);
    auto [it, inserted] = table.try_emplace(utf8, nullptr);
    if (inserted) {
        auto* string = new NSString(DecodeUTF8(utf8));
        string->makeImmortal();
        it->second = string;
    }
    return it->second;
}

// ---------------------------------------------------------------------------
// C functions

CFTypeID CFStringGetTypeID() { return NSString::TypeID(); }

CFStringRef CFStringCreateWithCharacters(CFAllocatorRef, const UniChar* chars, CFIndex numChars) {
    return new NSString(chars, numChars, false);
}

CFStringRef CFStringCreateWithCharactersNoCopy(CFAllocatorRef, const UniChar* chars, CFIndex numChars,
                                               CFAllocatorRef contentsDeallocator) {
    // Only the null deallocator leaves the buffer with its owner; with any other
    // we cannot free the caller's memory the way it was made, so we copy.
    return new NSString(chars, numChars, contentsDeallocator == kCFAllocatorNull);
}

CFStringRef CFStringCreateCopy(CFAllocatorRef, CFStringRef string) {
    return static_cast<CFStringRef>(string->copy());
}

CFMutableStringRef CFStringCreateMutable(CFAllocatorRef, CFIndex) { return new NSMutableString(); }

CFMutableStringRef CFStringCreateMutableCopy(CFAllocatorRef, CFIndex, CFStringRef string) {
    return new NSMutableString(string ? std::u16string(string->view()) : std::u16string());
}

CFIndex CFStringGetLength(CFStringRef string) { return string ? string->length() : 0; }

UniChar CFStringGetCharacterAtIndex(CFStringRef string, CFIndex index) { return string->characterAtIndex(index); }

void CFStringGetCharacters(CFStringRef string, CFRange range, UniChar* buffer) {
    std::copy_n(string->units() + range.location, range.length, buffer);
}

const UniChar* CFStringGetCharactersPtr(CFStringRef string) { return string ? string->units() : nullptr; }

void CFStringAppend(CFMutableStringRef string, CFStringRef appended) {
    if (appended)
        string->appendUnits(appended->view());
}

void CFStringAppendCharacters(CFMutableStringRef string, const UniChar* chars, CFIndex numChars) {
    string->appendUnits({chars, static_cast<size_t>(numChars)});
}

CFStringRef CFStringCreateWithUTF8(std::string_view utf8) { return new NSString(DecodeUTF8(utf8)); }

std::string CFStringGetUTF8(CFStringRef string) { return string ? EncodeUTF8(string->view()) : std::string(); }

std::u16string CFStringGetU16(CFStringRef string) { return string ? std::u16string(string->view()) : std::u16string(); }
