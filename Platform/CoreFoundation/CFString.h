#pragma once
// CFString / NSString: UTF-16 strings, immutable and mutable, one class family.
//
// An NSString holds its UTF-16 units contiguously (its own storage, or a
// caller's buffer for the no-copy forms), so `units()`/`view()` and
// CFStringGetCharactersPtr are always direct. The Cocoa methods of the class
// are declared here with the class and implemented in Foundation/NSString.cpp;
// include "Foundation/NSString.h" for the Foundation-only extras.

#include "CoreFoundation/CFBase.h"

#include <cstdarg>
#include <functional>
#include <string>
#include <string_view>

class NSMutableString;
class NSCharacterSet;
class NSLocale;
class NSArray;
class NSData;
class NSDictionary;
using CFMutableStringRef = NSMutableString*;
using CFCharacterSetRef = const NSCharacterSet*;
using CFLocaleRef = const NSLocale*;
using CFArrayRef = const NSArray*;
using CFDataRef = const NSData*;
using CFDictionaryRef = const NSDictionary*;

using unichar = UniChar;
using CFStringEncoding = UInt32;
using NSStringEncoding = NSUInteger;

// ---------------------------------------------------------------------------
// Encodings.

enum : CFStringEncoding {
    kCFStringEncodingMacRoman = 0,
    kCFStringEncodingMacJapanese = 1,
    kCFStringEncodingMacChineseTrad = 2,
    kCFStringEncodingMacKorean = 3,
    kCFStringEncodingMacArabic = 4,
    kCFStringEncodingMacHebrew = 5,
    kCFStringEncodingMacGreek = 6,
    kCFStringEncodingMacCyrillic = 7,
    kCFStringEncodingMacThai = 21,
    kCFStringEncodingMacChineseSimp = 25,
    kCFStringEncodingMacCentralEurRoman = 29,
    kCFStringEncodingMacSymbol = 33,
    kCFStringEncodingMacDingbats = 34,
    kCFStringEncodingMacTurkish = 35,
    kCFStringEncodingMacCroatian = 36,
    kCFStringEncodingMacIcelandic = 37,
    kCFStringEncodingMacRomanian = 38,
    kCFStringEncodingMacUkrainian = 0x98,

    kCFStringEncodingUnicode = 0x0100,
    kCFStringEncodingUTF16 = 0x0100,
    kCFStringEncodingUTF8 = 0x08000100,
    kCFStringEncodingUTF16BE = 0x10000100,
    kCFStringEncodingUTF16LE = 0x14000100,
    kCFStringEncodingUTF32 = 0x0c000100,
    kCFStringEncodingUTF32BE = 0x18000100,
    kCFStringEncodingUTF32LE = 0x1c000100,

    kCFStringEncodingISOLatin1 = 0x0201,
    kCFStringEncodingISOLatin2 = 0x0202,
    kCFStringEncodingISOLatin3 = 0x0203,
    kCFStringEncodingISOLatin4 = 0x0204,
    kCFStringEncodingISOLatinCyrillic = 0x0205,
    kCFStringEncodingISOLatinArabic = 0x0206,
    kCFStringEncodingISOLatinGreek = 0x0207,
    kCFStringEncodingISOLatinHebrew = 0x0208,
    kCFStringEncodingISOLatin5 = 0x0209,
    kCFStringEncodingISOLatin6 = 0x020A,
    kCFStringEncodingISOLatinThai = 0x020B,
    kCFStringEncodingISOLatin7 = 0x020D,
    kCFStringEncodingISOLatin8 = 0x020E,
    kCFStringEncodingISOLatin9 = 0x020F,
    kCFStringEncodingISOLatin10 = 0x0210,

    kCFStringEncodingDOSLatinUS = 0x0400,
    kCFStringEncodingDOSGreek = 0x0405,
    kCFStringEncodingDOSBalticRim = 0x0406,
    kCFStringEncodingDOSLatin1 = 0x0410,
    kCFStringEncodingDOSLatin2 = 0x0412,
    kCFStringEncodingDOSCyrillic = 0x0413,
    kCFStringEncodingDOSTurkish = 0x0414,
    kCFStringEncodingDOSRussian = 0x041B,
    kCFStringEncodingDOSThai = 0x041D,
    kCFStringEncodingDOSJapanese = 0x0420,
    kCFStringEncodingDOSChineseSimplif = 0x0421,
    kCFStringEncodingDOSKorean = 0x0422,
    kCFStringEncodingDOSChineseTrad = 0x0423,

    kCFStringEncodingWindowsLatin1 = 0x0500,
    kCFStringEncodingWindowsLatin2 = 0x0501,
    kCFStringEncodingWindowsCyrillic = 0x0502,
    kCFStringEncodingWindowsGreek = 0x0503,
    kCFStringEncodingWindowsLatin5 = 0x0504,
    kCFStringEncodingWindowsHebrew = 0x0505,
    kCFStringEncodingWindowsArabic = 0x0506,
    kCFStringEncodingWindowsBalticRim = 0x0507,
    kCFStringEncodingWindowsVietnamese = 0x0508,

    kCFStringEncodingASCII = 0x0600,
    kCFStringEncodingGB_18030_2000 = 0x0632,
    kCFStringEncodingISO_2022_JP = 0x0820,
    kCFStringEncodingISO_2022_KR = 0x0840,
    kCFStringEncodingEUC_JP = 0x0920,
    kCFStringEncodingEUC_CN = 0x0930,
    kCFStringEncodingEUC_KR = 0x0940,
    kCFStringEncodingShiftJIS = 0x0A01,
    kCFStringEncodingKOI8_R = 0x0A02,
    kCFStringEncodingBig5 = 0x0A03,
    kCFStringEncodingHZ_GB_2312 = 0x0A05,
    kCFStringEncodingBig5_HKSCS_1999 = 0x0A06,
    kCFStringEncodingKOI8_U = 0x0A08,
    kCFStringEncodingNextStepLatin = 0x0B01,
    kCFStringEncodingNonLossyASCII = 0x0BFF,
    kCFStringEncodingUTF7 = 0x04000100,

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
// Comparison options.

using CFStringCompareFlags = CFOptionFlags;
enum : CFStringCompareFlags {
    kCFCompareCaseInsensitive = 1,
    kCFCompareBackwards = 4,
    kCFCompareAnchored = 8,
    kCFCompareNonliteral = 16,
    kCFCompareLocalized = 32,
    kCFCompareNumerically = 64,
    kCFCompareDiacriticInsensitive = 128,
    kCFCompareWidthInsensitive = 256,
    kCFCompareForcedOrdering = 512,
};

using NSStringCompareOptions = NSUInteger;
enum : NSStringCompareOptions {
    NSCaseInsensitiveSearch = 1,
    NSLiteralSearch = 2,
    NSBackwardsSearch = 4,
    NSAnchoredSearch = 8,
    NSNumericSearch = 64,
    NSDiacriticInsensitiveSearch = 128,
    NSWidthInsensitiveSearch = 256,
    NSForcedOrderingSearch = 512,
    NSRegularExpressionSearch = 1024,
};

using CFStringNormalizationForm = CFIndex;
enum : CFStringNormalizationForm {
    kCFStringNormalizationFormD = 0,
    kCFStringNormalizationFormKD = 1,
    kCFStringNormalizationFormC = 2,
    kCFStringNormalizationFormKC = 3,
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

    // --- Cocoa: making strings (autoreleased) -------------------------------
    static NSString* string();
    static NSString* stringWithString(const NSString* string);
    // Null for null or malformed UTF-8.
    static NSString* stringWithUTF8String(const char* utf8);
    static NSString* stringWithCharacters(const UniChar* characters, NSUInteger length);
    static NSString* stringWithCString(const char* cString, NSStringEncoding encoding);
    static NSString* stringWithFormat(const NSString* format, ...);
    static NSString* localizedStringWithFormat(const NSString* format, ...);

    // --- Cocoa: initialisers, called on `new NSString()` (alloc). They answer
    // the receiver, or release it and answer null when the input is unusable.
    NSString* initWithString(const NSString* string);
    NSString* initWithUTF8String(const char* utf8);
    NSString* initWithCharacters(const UniChar* characters, NSUInteger length);
    NSString* initWithCharactersNoCopy(const UniChar* characters, NSUInteger length, bool freeWhenDone);
    NSString* initWithBytes(const void* bytes, NSUInteger length, NSStringEncoding encoding);
    NSString* initWithCString(const char* cString, NSStringEncoding encoding);
    NSString* initWithFormat(const NSString* format, ...);
    NSString* initWithFormat(const NSString* format, va_list arguments);
    // The bytes in the encoding (a byte-order mark leads UTF-16 and UTF-32).
    NSString* initWithData(const NSData* data, NSStringEncoding encoding);

    // --- Cocoa: access -----------------------------------------------------
    void getCharacters(UniChar* buffer, NSRange range) const;
    void getCharacters(UniChar* buffer) const;
    // Autoreleased buffers that live as long as the current autorelease pool.
    const char* UTF8String() const;
    const char* cStringUsingEncoding(NSStringEncoding encoding) const;  // null when not convertible
    const char* fileSystemRepresentation() const;
    bool getCString(char* buffer, NSUInteger maxLength, NSStringEncoding encoding) const;
    bool getFileSystemRepresentation(char* buffer, NSUInteger maxLength) const;
    bool canBeConvertedToEncoding(NSStringEncoding encoding) const;
    NSUInteger lengthOfBytesUsingEncoding(NSStringEncoding encoding) const;  // 0 when not convertible
    NSUInteger maximumLengthOfBytesUsingEncoding(NSStringEncoding encoding) const;
    NSStringEncoding fastestEncoding() const;
    NSStringEncoding smallestEncoding() const;
    // The text in the encoding (autoreleased); nil when a character does not
    // convert, unless lossy conversion is allowed ("?" then stands for it).
    // NSUTF16StringEncoding and NSUTF32StringEncoding lead with a byte-order mark.
    NSData* dataUsingEncoding(NSStringEncoding encoding) const;
    NSData* dataUsingEncoding(NSStringEncoding encoding, bool allowLossyConversion) const;

    NSString* substringWithRange(NSRange range) const;
    NSString* substringFromIndex(NSUInteger from) const;
    NSString* substringToIndex(NSUInteger to) const;

    // --- Cocoa: comparing --------------------------------------------------
    bool isEqualToString(const NSString* other) const;
    bool hasPrefix(const NSString* prefix) const;
    bool hasSuffix(const NSString* suffix) const;
    NSComparisonResult compare(const NSString* other) const;
    NSComparisonResult compare(const NSString* other, NSStringCompareOptions mask) const;
    NSComparisonResult compare(const NSString* other, NSStringCompareOptions mask, NSRange range) const;
    NSComparisonResult compare(const NSString* other, NSStringCompareOptions mask, NSRange range,
                               const NSLocale* locale) const;
    NSComparisonResult caseInsensitiveCompare(const NSString* other) const;
    NSComparisonResult localizedCompare(const NSString* other) const;
    NSComparisonResult localizedCaseInsensitiveCompare(const NSString* other) const;
    // Finder-like ordering: the current locale's collation, case-insensitive, numeric.
    NSComparisonResult localizedStandardCompare(const NSString* other) const;

    // --- Cocoa: finding ({NSNotFound, 0} when absent) ------------------------
    NSRange rangeOfString(const NSString* search) const;
    NSRange rangeOfString(const NSString* search, NSStringCompareOptions mask) const;
    NSRange rangeOfString(const NSString* search, NSStringCompareOptions mask, NSRange range) const;
    NSRange rangeOfString(const NSString* search, NSStringCompareOptions mask, NSRange range,
                          const NSLocale* locale) const;
    bool containsString(const NSString* search) const;
    NSRange rangeOfCharacterFromSet(const NSCharacterSet* set) const;
    NSRange rangeOfCharacterFromSet(const NSCharacterSet* set, NSStringCompareOptions mask) const;
    NSRange rangeOfCharacterFromSet(const NSCharacterSet* set, NSStringCompareOptions mask, NSRange range) const;
    // The range of the lines (with their terminators) that the range touches.
    NSRange lineRangeForRange(NSRange range) const;
    void getLineStart(NSUInteger* start, NSUInteger* lineEnd, NSUInteger* contentsEnd, NSRange range) const;

    // --- Cocoa: derived strings (autoreleased) --------------------------------
    NSString* stringByAppendingString(const NSString* other) const;
    NSString* stringByAppendingFormat(const NSString* format, ...) const;
    NSString* stringByReplacingOccurrencesOfString(const NSString* target, const NSString* replacement) const;
    NSString* stringByReplacingOccurrencesOfString(const NSString* target, const NSString* replacement,
                                                   NSStringCompareOptions options, NSRange range) const;
    NSString* stringByReplacingCharactersInRange(NSRange range, const NSString* replacement) const;
    NSString* stringByTrimmingCharactersInSet(const NSCharacterSet* set) const;
    NSString* stringByPaddingToLength(NSUInteger newLength, const NSString* pad, NSUInteger padIndex) const;
    NSString* lowercaseString() const;
    NSString* uppercaseString() const;
    NSString* capitalizedString() const;
    NSString* precomposedStringWithCanonicalMapping() const;
    NSString* decomposedStringWithCanonicalMapping() const;
    NSString* precomposedStringWithCompatibilityMapping() const;
    NSString* decomposedStringWithCompatibilityMapping() const;
    NSString* stringByFoldingWithOptions(NSStringCompareOptions options, const NSLocale* locale) const;

    // --- Cocoa: values -----------------------------------------------------
    int intValue() const;
    NSInteger integerValue() const;
    long long longLongValue() const;
    double doubleValue() const;
    float floatValue() const;
    bool boolValue() const;

    // --- Cocoa: components (arrays of autoreleased strings) -------------------
    // Empty components are kept; no separator found gives the whole string.
    NSArray* componentsSeparatedByString(const NSString* separator) const;
    NSArray* componentsSeparatedByCharactersInSet(const NSCharacterSet* set) const;

    // --- Cocoa: lines --------------------------------------------------------
    // Calls the block with each line (without its terminator: LF, CR, CRLF,
    // U+0085, U+2028, U+2029), in order, until it sets *stop.
    void enumerateLinesUsingBlock(const std::function<void(NSString* line, bool* stop)>& block) const;

    // --- Cocoa: paths ------------------------------------------------------
    NSString* lastPathComponent() const;
    NSString* pathExtension() const;
    NSString* stringByDeletingLastPathComponent() const;
    NSString* stringByDeletingPathExtension() const;
    NSString* stringByAppendingPathComponent(const NSString* component) const;
    NSString* stringByAppendingPathExtension(const NSString* extension) const;  // null when not possible
    NSString* stringByStandardizingPath() const;
    NSString* stringByExpandingTildeInPath() const;
    NSString* stringByAbbreviatingWithTildeInPath() const;
    NSString* stringByResolvingSymlinksInPath() const;
    bool isAbsolutePath() const;
    // "/" first for an absolute path, and last for a path ending in "/".
    NSArray* pathComponents() const;
    static NSString* pathWithComponents(const NSArray* components);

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

    // --- Cocoa (autoreleased makers) ---------------------------------------
    static NSMutableString* string();
    static NSMutableString* stringWithCapacity(NSUInteger capacity);
    static NSMutableString* stringWithString(const NSString* string);
    static NSMutableString* stringWithFormat(const NSString* format, ...);

    void appendString(const NSString* other);
    void appendFormat(const NSString* format, ...);
    void insertString(const NSString* string, NSUInteger location);
    void deleteCharactersInRange(NSRange range);
    void replaceCharactersInRange(NSRange range, const NSString* replacement);
    void setString(const NSString* string);
    // Answers the number of replacements.
    NSUInteger replaceOccurrencesOfString(const NSString* target, const NSString* replacement,
                                          NSStringCompareOptions options, NSRange range);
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
CFStringRef CFStringCreateWithSubstring(CFAllocatorRef alloc, CFStringRef string, CFRange range);
CFMutableStringRef CFStringCreateMutable(CFAllocatorRef alloc, CFIndex maxLength);
CFMutableStringRef CFStringCreateMutableCopy(CFAllocatorRef alloc, CFIndex maxLength, CFStringRef string);

CFIndex CFStringGetLength(CFStringRef string);
UniChar CFStringGetCharacterAtIndex(CFStringRef string, CFIndex index);
void CFStringGetCharacters(CFStringRef string, CFRange range, UniChar* buffer);
// The string's own units when it holds them contiguously (always here), else null.
const UniChar* CFStringGetCharactersPtr(CFStringRef string);
// Never a direct 8-bit buffer here (the strings hold UTF-16): null.
const char* CFStringGetCStringPtr(CFStringRef string, CFStringEncoding encoding);

// ---------------------------------------------------------------------------
// Bytes and encodings.
//
// Decoding is strict: bytes that are not valid in the encoding give null.
// kCFStringEncodingUTF16 and kCFStringEncodingUTF32 honour a byte-order mark
// (and drop it); without one the bytes are in the host's order. The explicit
// BE/LE forms never interpret a mark. The system encoding is UTF-8.

CFStringRef CFStringCreateWithBytes(CFAllocatorRef alloc, const UInt8* bytes, CFIndex numBytes,
                                    CFStringEncoding encoding, Boolean isExternalRepresentation);
// The bytes are decoded at once; with the null deallocator the caller keeps them.
CFStringRef CFStringCreateWithBytesNoCopy(CFAllocatorRef alloc, const UInt8* bytes, CFIndex numBytes,
                                          CFStringEncoding encoding, Boolean isExternalRepresentation,
                                          CFAllocatorRef contentsDeallocator);
CFStringRef CFStringCreateWithCString(CFAllocatorRef alloc, const char* cStr, CFStringEncoding encoding);
CFStringRef CFStringCreateWithCStringNoCopy(CFAllocatorRef alloc, const char* cStr, CFStringEncoding encoding,
                                            CFAllocatorRef contentsDeallocator);
CFStringRef CFStringCreateWithFileSystemRepresentation(CFAllocatorRef alloc, const char* buffer);

// Converts the range into the buffer (or only counts when the buffer is null);
// answers the number of UTF-16 units converted. Characters the encoding cannot
// hold become `lossByte`, or, when it is 0, end the conversion there. Only whole
// characters are written. With `isExternalRepresentation` a byte-order mark
// leads the UTF-16 and UTF-32 forms.
CFIndex CFStringGetBytes(CFStringRef string, CFRange range, CFStringEncoding encoding, UInt8 lossByte,
                         Boolean isExternalRepresentation, UInt8* buffer, CFIndex maxBufLen, CFIndex* usedBufLen);
// False when the string cannot be converted in full or does not fit with its NUL.
Boolean CFStringGetCString(CFStringRef string, char* buffer, CFIndex bufferSize, CFStringEncoding encoding);
CFIndex CFStringGetMaximumSizeForEncoding(CFIndex length, CFStringEncoding encoding);
Boolean CFStringGetFileSystemRepresentation(CFStringRef string, char* buffer, CFIndex maxBufLen);
CFIndex CFStringGetMaximumSizeOfFileSystemRepresentation(CFStringRef string);

CFStringEncoding CFStringGetSystemEncoding();
CFStringEncoding CFStringGetFastestEncoding(CFStringRef string);
CFStringEncoding CFStringGetSmallestEncoding(CFStringRef string);
Boolean CFStringIsEncodingAvailable(CFStringEncoding encoding);
// A null-terminated list of the available encodings (kCFStringEncodingInvalidId ends it).
const CFStringEncoding* CFStringGetListOfAvailableEncodings();
CFStringRef CFStringGetNameOfEncoding(CFStringEncoding encoding);  // not owned; null when unknown
NSStringEncoding CFStringConvertEncodingToNSStringEncoding(CFStringEncoding encoding);
CFStringEncoding CFStringConvertNSStringEncodingToEncoding(NSStringEncoding encoding);
CFStringRef CFStringConvertEncodingToIANACharSetName(CFStringEncoding encoding);  // not owned
CFStringEncoding CFStringConvertIANACharSetNameToEncoding(CFStringRef name);

// ---------------------------------------------------------------------------
// Formats: printf conversions with length modifiers (hh h l ll q L z t j),
// flags, width and precision (also `*` and positional `%1$@`), plus %@ (an
// object's description, "(null)" for null), %C (unichar), %S (NUL-terminated
// UTF-16), %s (UTF-8 C string), %p and %%. %n writes nothing. The format
// options dictionary is accepted and not used.

CFStringRef CFStringCreateWithFormat(CFAllocatorRef alloc, CFDictionaryRef formatOptions, CFStringRef format, ...);
CFStringRef CFStringCreateWithFormatAndArguments(CFAllocatorRef alloc, CFDictionaryRef formatOptions,
                                                 CFStringRef format, va_list arguments);
void CFStringAppendFormat(CFMutableStringRef string, CFDictionaryRef formatOptions, CFStringRef format, ...);
void CFStringAppendFormatAndArguments(CFMutableStringRef string, CFDictionaryRef formatOptions, CFStringRef format,
                                      va_list arguments);

// ---------------------------------------------------------------------------
// Comparing and finding.
//
// Without kCFCompareNonliteral the units are compared as they are; with it,
// canonically equivalent texts are equal. Case-insensitive comparison uses full
// case folding. kCFCompareLocalized orders by the locale's collation (the
// current locale for the calls without a locale argument, the root locale for
// a null one). Finding folds the same way; a match never begins or ends inside
// a character's combining marks (or inside what one character folds to), and
// the locale does not change what is found.

CFComparisonResult CFStringCompare(CFStringRef a, CFStringRef b, CFStringCompareFlags options);
CFComparisonResult CFStringCompareWithOptions(CFStringRef a, CFStringRef b, CFRange rangeToCompare,
                                              CFStringCompareFlags options);
CFComparisonResult CFStringCompareWithOptionsAndLocale(CFStringRef a, CFStringRef b, CFRange rangeToCompare,
                                                       CFStringCompareFlags options, CFLocaleRef locale);
CFRange CFStringFind(CFStringRef string, CFStringRef stringToFind, CFStringCompareFlags options);
Boolean CFStringFindWithOptions(CFStringRef string, CFStringRef stringToFind, CFRange rangeToSearch,
                                CFStringCompareFlags options, CFRange* result);
Boolean CFStringFindWithOptionsAndLocale(CFStringRef string, CFStringRef stringToFind, CFRange rangeToSearch,
                                         CFStringCompareFlags options, CFLocaleRef locale, CFRange* result);
Boolean CFStringFindCharacterFromSet(CFStringRef string, CFCharacterSetRef set, CFRange rangeToSearch,
                                     CFStringCompareFlags options, CFRange* result);
Boolean CFStringHasPrefix(CFStringRef string, CFStringRef prefix);
Boolean CFStringHasSuffix(CFStringRef string, CFStringRef suffix);
// Line bounds around a range (as NSString's getLineStart:end:contentsEnd:forRange:).
void CFStringGetLineBounds(CFStringRef string, CFRange range, CFIndex* lineBeginIndex, CFIndex* lineEndIndex,
                           CFIndex* contentsEndIndex);

// ---------------------------------------------------------------------------
// Arrays and external representations (CFArray.h, CFData.h).

// The pieces between the separators (all of them, empty ones too).
CFArrayRef CFStringCreateArrayBySeparatingStrings(CFAllocatorRef alloc, CFStringRef string,
                                                  CFStringRef separatorString);
// The array's strings joined with the separator.
CFStringRef CFStringCreateByCombiningStrings(CFAllocatorRef alloc, CFArrayRef theArray, CFStringRef separatorString);
// The string's bytes in the encoding, with a byte-order mark for UTF-16 and
// UTF-32; null when a character does not convert and lossByte is 0.
CFDataRef CFStringCreateExternalRepresentation(CFAllocatorRef alloc, CFStringRef string, CFStringEncoding encoding,
                                               UInt8 lossByte);
CFStringRef CFStringCreateFromExternalRepresentation(CFAllocatorRef alloc, CFDataRef data, CFStringEncoding encoding);

// ---------------------------------------------------------------------------
// Numbers. Leading white space is skipped; text without a number reads 0.

SInt32 CFStringGetIntValue(CFStringRef string);
double CFStringGetDoubleValue(CFStringRef string);

// ---------------------------------------------------------------------------
// Changing mutable strings.

void CFStringAppend(CFMutableStringRef string, CFStringRef appended);
void CFStringAppendCharacters(CFMutableStringRef string, const UniChar* chars, CFIndex numChars);
void CFStringAppendCString(CFMutableStringRef string, const char* cStr, CFStringEncoding encoding);
void CFStringInsert(CFMutableStringRef string, CFIndex index, CFStringRef inserted);
void CFStringDelete(CFMutableStringRef string, CFRange range);
void CFStringReplace(CFMutableStringRef string, CFRange range, CFStringRef replacement);
void CFStringReplaceAll(CFMutableStringRef string, CFStringRef replacement);
// Answers the number of replacements. kCFCompareBackwards works from the end;
// with kCFCompareAnchored only the occurrences that follow one another from the
// range's start (or end, with Backwards) are replaced.
CFIndex CFStringFindAndReplace(CFMutableStringRef string, CFStringRef stringToFind, CFStringRef replacement,
                               CFRange rangeToSearch, CFStringCompareFlags options);
// Removes white space and line breaks at both ends.
void CFStringTrimWhitespace(CFMutableStringRef string);
// Removes every repetition of trimString at both ends.
void CFStringTrim(CFMutableStringRef string, CFStringRef trimString);
// Cuts the string to `length`, or extends it with padString starting at indexIntoPad.
void CFStringPad(CFMutableStringRef string, CFStringRef padString, CFIndex length, CFIndex indexIntoPad);
void CFStringLowercase(CFMutableStringRef string, CFLocaleRef locale);
void CFStringUppercase(CFMutableStringRef string, CFLocaleRef locale);
void CFStringCapitalize(CFMutableStringRef string, CFLocaleRef locale);
void CFStringNormalize(CFMutableStringRef string, CFStringNormalizationForm form);
// Folds case (kCFCompareCaseInsensitive), diacritics and width as the options say.
void CFStringFold(CFMutableStringRef string, CFStringCompareFlags options, CFLocaleRef locale);

// Transforms (transliterator ids; any ICU transform id is accepted as well).
extern const CFStringRef kCFStringTransformStripCombiningMarks;
extern const CFStringRef kCFStringTransformToLatin;
extern const CFStringRef kCFStringTransformFullwidthHalfwidth;
extern const CFStringRef kCFStringTransformLatinKatakana;
extern const CFStringRef kCFStringTransformLatinHiragana;
extern const CFStringRef kCFStringTransformHiraganaKatakana;
extern const CFStringRef kCFStringTransformMandarinLatin;
extern const CFStringRef kCFStringTransformLatinHangul;
extern const CFStringRef kCFStringTransformLatinArabic;
extern const CFStringRef kCFStringTransformLatinHebrew;
extern const CFStringRef kCFStringTransformLatinThai;
extern const CFStringRef kCFStringTransformLatinCyrillic;
extern const CFStringRef kCFStringTransformLatinGreek;
extern const CFStringRef kCFStringTransformToXMLHex;
extern const CFStringRef kCFStringTransformToUnicodeName;
extern const CFStringRef kCFStringTransformStripDiacritics;
// Transforms the range (the whole string when range is null) and updates the
// range's length; false when the transform is unknown or fails.
Boolean CFStringTransform(CFMutableStringRef string, CFRange* range, CFStringRef transform, Boolean reverse);

// ---------------------------------------------------------------------------
// Inline buffer: fast sequential access to a range of a string's characters
// through a direct pointer, or through 64-unit windows when there is none.

constexpr CFIndex __kCFStringInlineBufferLength = 64;

struct CFStringInlineBuffer {
    UniChar buffer[__kCFStringInlineBufferLength];
    CFStringRef theString;
    const UniChar* directUniCharBuffer;
    const char* directCStringBuffer;
    CFRange rangeToBuffer;
    CFIndex bufferedRangeStart;
    CFIndex bufferedRangeEnd;
};

inline void CFStringInitInlineBuffer(CFStringRef str, CFStringInlineBuffer* buf, CFRange range) {
    buf->theString = str;
    buf->rangeToBuffer = range;
    buf->directUniCharBuffer = CFStringGetCharactersPtr(str);
    buf->directCStringBuffer = nullptr;
    buf->bufferedRangeStart = buf->bufferedRangeEnd = 0;
}

inline UniChar CFStringGetCharacterFromInlineBuffer(CFStringInlineBuffer* buf, CFIndex idx) {
    if (idx < 0 || idx >= buf->rangeToBuffer.length)
        return 0;
    if (buf->directUniCharBuffer)
        return buf->directUniCharBuffer[idx + buf->rangeToBuffer.location];
    if (idx >= buf->bufferedRangeEnd || idx < buf->bufferedRangeStart) {
        // Centre-ish window: a little behind the index, so that stepping
        // backwards does not refill at every character.
        buf->bufferedRangeStart = idx >= 4 ? idx - 4 : 0;
        buf->bufferedRangeEnd = buf->bufferedRangeStart + __kCFStringInlineBufferLength;
        if (buf->bufferedRangeEnd > buf->rangeToBuffer.length)
            buf->bufferedRangeEnd = buf->rangeToBuffer.length;
        CFStringGetCharacters(buf->theString,
                              CFRangeMake(buf->rangeToBuffer.location + buf->bufferedRangeStart,
                                          buf->bufferedRangeEnd - buf->bufferedRangeStart),
                              buf->buffer);
    }
    return buf->buffer[idx - buf->bufferedRangeStart];
}

// ---------------------------------------------------------------------------
// C++ conveniences of ours (no platform counterpart).

// A new string from UTF-8 text (invalid sequences become U+FFFD).
CFStringRef CFStringCreateWithUTF8(std::string_view utf8);
// The string as UTF-8 (null gives "").
std::string CFStringGetUTF8(CFStringRef string);
std::u16string CFStringGetU16(CFStringRef string);
// Autoreleased string over a u16string (ours; for the Cocoa-side code).
NSString* NSStringWithU16(std::u16string units);
// A new string (+1) that takes the units over without copying them (ours).
CFStringRef CFStringCreateWithU16(std::u16string units);
