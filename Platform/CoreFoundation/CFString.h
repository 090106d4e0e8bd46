#pragma once
// CFString / NSString: UTF-16 strings, immutable and mutable, one class family.

#include "CoreFoundation/CFBase.h"

#include <string>
#include <string_view>

class NSMutableString;
using CFMutableStringRef = NSMutableString*;

using CFStringEncoding = UInt32;
using NSStringEncoding = NSUInteger;

enum : CFStringEncoding {
    kCFStringEncodingMacRoman = 0,
    kCFStringEncodingWindowsLatin1 = 0x0500,
    kCFStringEncodingISOLatin1 = 0x0201,
    kCFStringEncodingNextStepLatin = 0x0B01,
    kCFStringEncodingASCII = 0x0600,
    kCFStringEncodingUnicode = 0x0100,
    kCFStringEncodingUTF8 = 0x08000100,
    kCFStringEncodingNonLossyASCII = 0x0BFF,
    kCFStringEncodingUTF16 = 0x0100,
    kCFStringEncodingUTF16BE = 0x10000100,
    kCFStringEncodingUTF16LE = 0x14000100,
    kCFStringEncodingUTF32 = 0x0c000100,
    kCFStringEncodingUTF32BE = 0x18000100,
    kCFStringEncodingUTF32LE = 0x1c000100,
    kCFStringEncodingInvalidId = 0xffffffffU,
};

enum : NSStringEncoding {
    NSASCIIStringEncoding = 1,
    NSNEXTSTEPStringEncoding = 2,
    NSJapaneseEUCStringEncoding = 3,
    NSUTF8StringEncoding = 4,
    NSISOLatin1StringEncoding = 5,
    NSSymbolStringEncoding = 6,
    NSNonLossyASCIIStringEncoding = 7,
    NSShiftJISStringEncoding = 8,
    NSISOLatin2StringEncoding = 9,
    NSUnicodeStringEncoding = 10,
    NSWindowsCP1251StringEncoding = 11,
    NSWindowsCP1252StringEncoding = 12,
    NSWindowsCP1253StringEncoding = 13,
    NSWindowsCP1254StringEncoding = 14,
    NSWindowsCP1250StringEncoding = 15,
    NSISO2022JPStringEncoding = 21,
    NSMacOSRomanStringEncoding = 30,
    NSUTF16StringEncoding = NSUnicodeStringEncoding,
    NSUTF16BigEndianStringEncoding = 0x90000100,
    NSUTF16LittleEndianStringEncoding = 0x94000100,
    NSUTF32StringEncoding = 0x8c000100,
    NSUTF32BigEndianStringEncoding = 0x98000100,
    NSUTF32LittleEndianStringEncoding = 0x9c000100,
};

// ---------------------------------------------------------------------------
// The classes. An NSString either owns its UTF-16 units or, when made with the
// null deallocator, refers to a caller's buffer that must outlive it.

class NSString : public NSObject {
public:
    NSString();
    explicit NSString(std::u16string units);
    NSString(const UniChar* units, CFIndex length, bool noCopy);

    static CFTypeID TypeID();
    CFTypeID typeID() const override;
    CFHashCode hash() const override;
    bool isEqual(const NSObject* other) const override;
    CFStringRef copyDescription() const override;
    NSObject* copy() const override;
    NSObject* mutableCopy() const override;

    CFIndex length() const { return fLength; }
    UniChar characterAtIndex(CFIndex index) const { return fUnits[index]; }
    // The units themselves (not terminated).
    const UniChar* units() const { return fUnits; }
    std::u16string_view view() const { return {fUnits, static_cast<size_t>(fLength)}; }
    // True when the string refers to a caller's buffer (made with the null deallocator).
    bool isNoCopy() const { return fNoCopy; }

    virtual bool isMutable() const { return false; }

protected:
    void adoptStorage();  // points fUnits/fLength at fStorage
    std::u16string fStorage;
    const UniChar* fUnits = nullptr;
    CFIndex fLength = 0;
    bool fNoCopy = false;
};

class NSMutableString : public NSString {
public:
    NSMutableString() { adoptStorage(); }
    explicit NSMutableString(std::u16string units) : NSString(std::move(units)) {}

    NSObject* copy() const override;
    bool isMutable() const override { return true; }

    // The mutable storage; call `storageChanged` after changing it.
    std::u16string& storage() { return fStorage; }
    void storageChanged() { adoptStorage(); }
    void replaceCharacters(CFIndex location, CFIndex length, std::u16string_view with);
    void appendUnits(std::u16string_view units);
};

// ---------------------------------------------------------------------------
// Constant strings. CFSTR("x") answers one interned, immortal string per text.

CFStringRef __CFStringMakeConstantString(const char* utf8);
#define CFSTR(text) __CFStringMakeConstantString("" text "")
#define NSSTR(text) (const_cast<NSString*>(CFSTR(text)))

// ---------------------------------------------------------------------------
// Creating and reading.

CFTypeID CFStringGetTypeID();
CFStringRef CFStringCreateWithCharacters(CFAllocatorRef alloc, const UniChar* chars, CFIndex numChars);
CFStringRef CFStringCreateWithCharactersNoCopy(CFAllocatorRef alloc, const UniChar* chars, CFIndex numChars,
                                               CFAllocatorRef contentsDeallocator);
CFStringRef CFStringCreateCopy(CFAllocatorRef alloc, CFStringRef string);
CFMutableStringRef CFStringCreateMutable(CFAllocatorRef alloc, CFIndex maxLength);
CFMutableStringRef CFStringCreateMutableCopy(CFAllocatorRef alloc, CFIndex maxLength, CFStringRef string);

CFIndex CFStringGetLength(CFStringRef string);
UniChar CFStringGetCharacterAtIndex(CFStringRef string, CFIndex index);
void CFStringGetCharacters(CFStringRef string, CFRange range, UniChar* buffer);
// The string's own units when it holds them contiguously (always here), else null.
const UniChar* CFStringGetCharactersPtr(CFStringRef string);

void CFStringAppend(CFMutableStringRef string, CFStringRef appended);
void CFStringAppendCharacters(CFMutableStringRef string, const UniChar* chars, CFIndex numChars);

// ---------------------------------------------------------------------------
// C++ conveniences of ours (no platform counterpart).

// A new string from UTF-8 text (invalid sequences become U+FFFD).
CFStringRef CFStringCreateWithUTF8(std::string_view utf8);
// The string as UTF-8 (null gives "").
std::string CFStringGetUTF8(CFStringRef string);
std::u16string CFStringGetU16(CFStringRef string);
