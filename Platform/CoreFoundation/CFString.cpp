/*
 * Stores text as UTF-16 units in string objects and implements the CFString calls on top of them.
 * Incoming bytes are decoded through cfenc before a string is built, and outgoing text is encoded
 * from the string's view, so offsets and lengths here count UTF-16 units, not bytes or whole
 * characters. The pointer and length that readers use are cached beside the owning buffer, which
 * means an edit must change the buffer first and refresh the cache afterwards. Caller-supplied
 * ranges are clamped to the current length before they reach the units.
 */
#include "CoreFoundation/CFString.h"

#include "CoreFoundation/CFArray.h"
#include "CoreFoundation/CFData.h"
#include "CoreFoundation/CFStringEncodingConverter.h"
#include "CoreFoundation/CFStringInternal.h"

#include <algorithm>
#include <charconv>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <unordered_map>
#include <vector>

namespace {

// Tells the NoCopy creators whether they must release the caller's buffer with std::free once its
// contents have been copied. An allocator outside these three leaves the buffer alone.
bool FreesWithMalloc(CFAllocatorRef deallocator) {
    return deallocator == kCFAllocatorDefault || deallocator == kCFAllocatorMalloc ||
           deallocator == kCFAllocatorSystemDefault;
}

}  // namespace

// ---------------------------------------------------------------------------
// NSString

NSString::NSString() { adoptStorage(); }

NSString::NSString(std::u16string units) : fStorage(std::move(units)) { adoptStorage(); }

// With noCopy the object only borrows the buffer, so the units must stay alive and unchanged as
// long as the string is in use. Otherwise they are copied. The length must not be negative in
// either mode: the copying path casts it to size_t, where -1 would become a huge count.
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

// Points the cached pointer and length at fStorage and ends any borrowing. It has to run after
// each change to fStorage, because growth can move the buffer and would leave fUnits dangling.
void NSString::adoptStorage() {
    fUnits = fStorage.data();
    fLength = static_cast<CFIndex>(fStorage.size());
    fNoCopy = false;
}

CFTypeID NSString::TypeID() {
    // A function-local static registers the type once, on first use, and C++ guarantees that
    // concurrent first calls still initialise it once.
    static const CFTypeID typeID = _CFRegisterTypeID("CFString");
    return typeID;
}

CFTypeID NSString::typeID() const { return TypeID(); }

// Depends on the contents alone, so a mutable and an immutable string with the same units share a
// hash, as isEqual requires. Editing a mutable string therefore changes its hash, which matters if
// it is serving as a key in a hashed collection.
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
    if (other == this)
        return true;
    // The cast gives null both for a null argument and for an object of another class, so either
    // case compares unequal without a separate check.
    auto* string = dynamic_cast<const NSString*>(other);
    return string && string->view() == view();
}

CFStringRef NSString::copyDescription() const { return static_cast<CFStringRef>(copy()); }

// An immutable string that owns its units can stand for its own copy, so only the reference count
// changes. A borrowing string cannot: its buffer belongs to someone else, and a copy has to
// outlive that buffer, so the units are duplicated.
NSObject* NSString::copy() const {
    if (!isMutable() && !fNoCopy)
        return retain();
    return new NSString(std::u16string(view()));
}

NSObject* NSString::mutableCopy() const { return new NSMutableString(std::u16string(view())); }

// A mutable source is duplicated without exception, because sharing it would let later edits show
// through the copy.
NSObject* NSMutableString::copy() const { return new NSString(std::u16string(view())); }

// The single splice behind insert, delete and replace: a zero length inserts, an empty replacement
// deletes. Clamping comes first because std::u16string::replace throws when the position lies past
// the end.
void NSMutableString::replaceCharacters(CFIndex location, CFIndex length, std::u16string_view with) {
    CFRange range = cfstr::ClampRange({location, length}, fLength);
    // While the string borrows its units, fStorage does not hold the text. It has to be filled
    // from the view before it can be edited, or the edit would apply to the wrong contents.
    if (fNoCopy)
        fStorage.assign(view());
    fStorage.replace(static_cast<size_t>(range.location), static_cast<size_t>(range.length), with);
    adoptStorage();
}

void NSMutableString::appendUnits(std::u16string_view units) {
    if (fNoCopy)
        fStorage.assign(view());
    fStorage.append(units);
    adoptStorage();
}

// ---------------------------------------------------------------------------
// Constant strings

CFStringRef __CFStringMakeConstantString(const char* utf8) {
    // Keyed by the literal's address first (the usual case: one call site, one
    // literal), then by its text, so that equal texts share one string.
    thread_local std::unordered_map<const char*, CFStringRef> seenOnThisThread;
    // This per-thread map is read without the lock, so repeated use of one literal on one thread
    // avoids contention. It holds copies of pointers found in the shared maps below.
    if (auto it = seenOnThisThread.find(utf8); it != seenOnThisThread.end())
        return it->second;
    static std::mutex m;
    static std::unordered_map<const char*, CFStringRef> byAddress;
    static std::unordered_map<std::string, CFStringRef> byText;
    // Guards both shared maps, and is held through creation so that two threads meeting the same
    // text for the first time cannot make two strings.
    std::lock_guard lock(m);
    if (auto it = byAddress.find(utf8); it != byAddress.end()) {
        seenOnThisThread.emplace(utf8, it->second);
        return it->second;
    }
    // Inserts a null placeholder and reports whether the text was new, which takes one lookup
    // instead of two. The placeholder is filled in before the lock is released, so other threads
    // do not see it.
    auto [it, inserted] = byText.try_emplace(utf8, nullptr);
    if (inserted) {
        auto* string = new NSString(cfenc::DecodeUTF8Lossy(utf8));
        // The maps and their callers keep this pointer without retaining it, so a balanced or
        // surplus release must not destroy the string.
        string->makeImmortal();
        it->second = string;
    }
    // Two literals at different addresses with equal text reach the same byText entry, and each
    // address then gets its own shortcut to that one string.
    byAddress.emplace(utf8, it->second);
    seenOnThisThread.emplace(utf8, it->second);
    return it->second;
}

// ---------------------------------------------------------------------------
// Creating and reading

CFTypeID CFStringGetTypeID() { return NSString::TypeID(); }

CFStringRef CFStringCreateWithCharacters(CFAllocatorRef, const UniChar* chars, CFIndex numChars) {
    if (!chars || numChars <= 0)
        return new NSString();
    return new NSString(chars, numChars, false);
}

// When the buffer is borrowed, the caller must keep it alive and unchanged while the string is in
// use. After a malloc buffer has been handed over, the caller must neither read nor free it again.
CFStringRef CFStringCreateWithCharactersNoCopy(CFAllocatorRef, const UniChar* chars, CFIndex numChars,
                                               CFAllocatorRef contentsDeallocator) {
    // The null deallocator leaves the buffer with its owner and the string
    // refers to it; any other hands the (malloc) buffer over: we copy it and
    // free it at once.
    if (contentsDeallocator == kCFAllocatorNull)
        return new NSString(chars, std::max<CFIndex>(numChars, 0), true);
    CFStringRef string = CFStringCreateWithCharacters(kCFAllocatorDefault, chars, numChars);
    if (FreesWithMalloc(contentsDeallocator))
        std::free(const_cast<UniChar*>(chars));
    return string;
}

CFStringRef CFStringCreateCopy(CFAllocatorRef, CFStringRef string) {
    if (!string)
        return new NSString();
    return static_cast<CFStringRef>(string->copy());
}

CFStringRef CFStringCreateWithSubstring(CFAllocatorRef, CFStringRef string, CFRange range) {
    if (!string)
        return new NSString();
    range = cfstr::ClampRange(range, string->length());
    // A request for the whole of an immutable, owning string retains it instead of copying. The
    // test uses the clamped range, so an overlong request starting at 0 also qualifies.
    if (range.location == 0 && range.length == string->length() && !string->isMutable() && !string->isNoCopy())
        return static_cast<CFStringRef>(string->retain());
    return new NSString(std::u16string(cfstr::Slice(string->view(), range)));
}

// The capacity argument is ignored: the string starts empty and grows as needed, with no maximum
// length enforced.
CFMutableStringRef CFStringCreateMutable(CFAllocatorRef, CFIndex) { return new NSMutableString(); }

CFMutableStringRef CFStringCreateMutableCopy(CFAllocatorRef, CFIndex, CFStringRef string) {
    return new NSMutableString(string ? std::u16string(string->view()) : std::u16string());
}

CFIndex CFStringGetLength(CFStringRef string) { return string ? string->length() : 0; }

UniChar CFStringGetCharacterAtIndex(CFStringRef string, CFIndex index) {
    if (!string || index < 0 || index >= string->length())
        return 0;
    return string->characterAtIndex(index);
}

// The buffer needs room for range.length units. If clamping shortens the range, fewer units are
// written and the caller is not told, so ranges are best derived from CFStringGetLength.
void CFStringGetCharacters(CFStringRef string, CFRange range, UniChar* buffer) {
    if (!string || !buffer)
        return;
    CFRange clamped = cfstr::ClampRange(range, string->length());
    std::copy_n(string->units() + clamped.location, clamped.length, buffer);
}

// The pointer refers to the string's own units, or to the borrowed buffer, and stops being valid
// when the string is changed or destroyed. Use it together with CFStringGetLength, since a
// borrowed buffer need not end in a zero unit.
const UniChar* CFStringGetCharactersPtr(CFStringRef string) { return string ? string->units() : nullptr; }

// The units are held as UTF-16, so there is no 8-bit buffer to point at. Callers must treat null
// as normal and fall back to CFStringGetCString.
const char* CFStringGetCStringPtr(CFStringRef, CFStringEncoding) { return nullptr; }

// ---------------------------------------------------------------------------
// Bytes and encodings

CFStringRef CFStringCreateWithBytes(CFAllocatorRef, const UInt8* bytes, CFIndex numBytes, CFStringEncoding encoding,
                                    Boolean isExternalRepresentation) {
    // A null pointer is accepted with a count of zero, which lets an empty input be decoded; a
    // null pointer with a positive count, or a negative count, gives no string.
    if (numBytes < 0 || (!bytes && numBytes > 0))
        return nullptr;
    std::u16string units;
    if (!cfenc::Decode(encoding, bytes, static_cast<size_t>(numBytes), isExternalRepresentation, units))
        return nullptr;
    return new NSString(std::move(units));
}

// The bytes are decoded into new storage, so the original buffer is not needed afterwards. With a
// malloc-type deallocator it is freed even when decoding fails and null is returned, so the caller
// must not free it again in that case.
CFStringRef CFStringCreateWithBytesNoCopy(CFAllocatorRef alloc, const UInt8* bytes, CFIndex numBytes,
                                          CFStringEncoding encoding, Boolean isExternalRepresentation,
                                          CFAllocatorRef contentsDeallocator) {
    CFStringRef string = CFStringCreateWithBytes(alloc, bytes, numBytes, encoding, isExternalRepresentation);
    if (FreesWithMalloc(contentsDeallocator))
        std::free(const_cast<UInt8*>(bytes));
    return string;
}

CFStringRef CFStringCreateWithCString(CFAllocatorRef alloc, const char* cStr, CFStringEncoding encoding) {
    if (!cStr)
        return nullptr;
    return CFStringCreateWithBytes(alloc, reinterpret_cast<const UInt8*>(cStr),
                                   static_cast<CFIndex>(std::strlen(cStr)), encoding, false);
}

CFStringRef CFStringCreateWithCStringNoCopy(CFAllocatorRef alloc, const char* cStr, CFStringEncoding encoding,
                                            CFAllocatorRef contentsDeallocator) {
    CFStringRef string = CFStringCreateWithCString(alloc, cStr, encoding);
    if (FreesWithMalloc(contentsDeallocator))
        std::free(const_cast<char*>(cStr));
    return string;
}

CFStringRef CFStringCreateWithFileSystemRepresentation(CFAllocatorRef, const char* buffer) {
    if (!buffer)
        return nullptr;
    // File names on Linux are bytes; names that are not UTF-8 still give a
    // string (with replacement characters) rather than none.
    return new NSString(cfenc::DecodeUTF8Lossy(buffer));
}

// Returns the number of UTF-16 units converted, while usedBufLen receives the number of bytes. The
// two differ for non-ASCII text: one unit holding the euro sign takes three bytes in UTF-8. A null
// buffer is passed on with a capacity of zero.
CFIndex CFStringGetBytes(CFStringRef string, CFRange range, CFStringEncoding encoding, UInt8 lossByte,
                         Boolean isExternalRepresentation, UInt8* buffer, CFIndex maxBufLen, CFIndex* usedBufLen) {
    if (usedBufLen)
        *usedBufLen = 0;
    if (!string)
        return 0;
    range = cfstr::ClampRange(range, string->length());
    cfenc::EncodeResult result = cfenc::Encode(encoding, cfstr::Slice(string->view(), range), lossByte,
                                               isExternalRepresentation, buffer, buffer ? maxBufLen : 0);
    if (usedBufLen)
        *usedBufLen = result.bytesUsed;
    return result.unitsConverted;
}

// Succeeds only when the entire string was converted and there was room for the terminator. ASCII
// "hello" needs a bufferSize of 6: with 5, just four bytes are offered to the encoder and the
// result is false. Once the buffer arguments are accepted, the buffer is terminated even on
// failure.
Boolean CFStringGetCString(CFStringRef string, char* buffer, CFIndex bufferSize, CFStringEncoding encoding) {
    if (!buffer || bufferSize <= 0)
        return false;
    buffer[0] = '\0';
    if (!string)
        return false;
    CFIndex used = 0;
    // A loss byte of 0 asks for no substitute character, and one byte is held back so that the
    // terminator written at index used stays inside the buffer.
    CFIndex converted = CFStringGetBytes(string, CFRangeMake(0, string->length()), encoding, 0, false,
                                         reinterpret_cast<UInt8*>(buffer), bufferSize - 1, &used);
    buffer[used] = '\0';
    return converted == string->length();
}

CFIndex CFStringGetMaximumSizeForEncoding(CFIndex length, CFStringEncoding encoding) {
    CFIndex perUnit = cfenc::MaxBytesPerUnit(encoding);
    // Dividing first tests for overflow without causing it. The zero check must come before the
    // division.
    if (perUnit == 0 || length < 0 || length > LONG_MAX / perUnit)
        return kCFNotFound;
    return length * perUnit;
}

Boolean CFStringGetFileSystemRepresentation(CFStringRef string, char* buffer, CFIndex maxBufLen) {
    return CFStringGetCString(string, buffer, maxBufLen, kCFStringEncodingUTF8);
}

CFIndex CFStringGetMaximumSizeOfFileSystemRepresentation(CFStringRef string) {
    // Three bytes per unit is the UTF-8 worst case: a single unit needs at most three, and a
    // surrogate pair needs four for its two units. The extra byte is for the terminator.
    return CFStringGetLength(string) * 3 + 1;
}

CFStringEncoding CFStringGetSystemEncoding() { return kCFStringEncodingUTF8; }

CFStringEncoding CFStringGetFastestEncoding(CFStringRef) { return kCFStringEncodingUnicode; }

// Tries the one-byte encodings from the narrowest up and settles on UTF-16 when neither can hold
// the text. An empty string counts as ASCII, because all_of is true for an empty range.
CFStringEncoding CFStringGetSmallestEncoding(CFStringRef string) {
    std::u16string_view units = cfstr::ViewOf(string);
    if (std::all_of(units.begin(), units.end(), [](UniChar c) { return c < 0x80; }))
        return kCFStringEncodingASCII;
    // Passes no buffer and no loss byte, so nothing is written; only the count of convertible
    // units matters, and it must cover the whole text.
    if (cfenc::Encode(kCFStringEncodingMacRoman, units, 0, false, nullptr, 0).unitsConverted ==
        static_cast<CFIndex>(units.size()))
        return kCFStringEncodingMacRoman;
    return kCFStringEncodingUnicode;
}

Boolean CFStringIsEncodingAvailable(CFStringEncoding encoding) { return cfenc::IsAvailable(encoding); }

const CFStringEncoding* CFStringGetListOfAvailableEncodings() { return cfenc::ListOfAvailableEncodings(); }

namespace {

// Encoding lookups may yield a null name, which __CFStringMakeConstantString cannot take. The
// result is an immortal shared string.
CFStringRef ConstantOrNull(const char* text) { return text ? __CFStringMakeConstantString(text) : nullptr; }

struct EncodingPair {
    NSStringEncoding ns;
    CFStringEncoding cf;
};

// Read in both directions with the first match winning, so a value repeated in either column would
// stop some encodings from converting back to themselves.
constexpr EncodingPair kNSEncodings[] = {
    {NSASCIIStringEncoding, kCFStringEncodingASCII},
    {NSNEXTSTEPStringEncoding, kCFStringEncodingNextStepLatin},
    {NSJapaneseEUCStringEncoding, kCFStringEncodingEUC_JP},
    {NSUTF8StringEncoding, kCFStringEncodingUTF8},
    {NSISOLatin1StringEncoding, kCFStringEncodingISOLatin1},
    {NSSymbolStringEncoding, kCFStringEncodingMacSymbol},
    {NSNonLossyASCIIStringEncoding, kCFStringEncodingNonLossyASCII},
    {NSShiftJISStringEncoding, kCFStringEncodingDOSJapanese},
    {NSISOLatin2StringEncoding, kCFStringEncodingISOLatin2},
    {NSUnicodeStringEncoding, kCFStringEncodingUnicode},
    {NSWindowsCP1251StringEncoding, kCFStringEncodingWindowsCyrillic},
    {NSWindowsCP1252StringEncoding, kCFStringEncodingWindowsLatin1},
    {NSWindowsCP1253StringEncoding, kCFStringEncodingWindowsGreek},
    {NSWindowsCP1254StringEncoding, kCFStringEncodingWindowsLatin5},
    {NSWindowsCP1250StringEncoding, kCFStringEncodingWindowsLatin2},
    {NSISO2022JPStringEncoding, kCFStringEncodingISO_2022_JP},
    {NSMacOSRomanStringEncoding, kCFStringEncodingMacRoman},
};

// Marks an NSStringEncoding that carries a CFStringEncoding directly because the table has no row
// for it. For instance 0x0632, which is not in the table, becomes 0x80000632, and clearing the bit
// restores 0x0632.
constexpr NSStringEncoding kNSEncodingHighBit = 0x80000000UL;

}  // namespace

CFStringRef CFStringGetNameOfEncoding(CFStringEncoding encoding) {
    return ConstantOrNull(cfenc::NameOfEncoding(encoding));
}

NSStringEncoding CFStringConvertEncodingToNSStringEncoding(CFStringEncoding encoding) {
    for (const auto& pair : kNSEncodings)
        if (pair.cf == encoding)
            return pair.ns;
    // This must be tested before the high bit is added, otherwise the invalid marker would come
    // back looking like a usable encoding.
    if (encoding == kCFStringEncodingInvalidId)
        return 0;
    return kNSEncodingHighBit | encoding;
}

CFStringEncoding CFStringConvertNSStringEncodingToEncoding(NSStringEncoding encoding) {
    for (const auto& pair : kNSEncodings)
        if (pair.ns == encoding)
            return pair.cf;
    if (encoding & kNSEncodingHighBit)
        return static_cast<CFStringEncoding>(encoding & ~kNSEncodingHighBit);
    return kCFStringEncodingInvalidId;
}

CFStringRef CFStringConvertEncodingToIANACharSetName(CFStringEncoding encoding) {
    return ConstantOrNull(cfenc::IANANameOfEncoding(encoding));
}

CFStringEncoding CFStringConvertIANACharSetNameToEncoding(CFStringRef name) {
    if (!name)
        return kCFStringEncodingInvalidId;
    return cfenc::EncodingForIANAName(CFStringGetUTF8(name));
}

// ---------------------------------------------------------------------------
// Arrays and external representations

CFArrayRef CFStringCreateArrayBySeparatingStrings(CFAllocatorRef alloc, CFStringRef string,
                                                  CFStringRef separatorString) {
    CFMutableArrayRef array = CFArrayCreateMutable(alloc, 0, &kCFTypeArrayCallBacks);
    std::u16string_view text = cfstr::ViewOf(string), separator = cfstr::ViewOf(separatorString);
    auto append = [&](std::u16string_view piece) {
        CFStringRef item = cfstr::Create(std::u16string(piece));
        CFArrayAppendValue(array, item);
        // The array's callbacks retain the item when it is appended, so the creation reference is
        // dropped here to leave the array as its owner.
        CFRelease(item);
    };
    // An empty separator would match at the same position forever, since start would never
    // advance, so the text is returned whole.
    if (separator.empty()) {
        append(text);
        return array;
    }
    size_t start = 0;
    for (size_t at = text.find(separator); at != std::u16string_view::npos; at = text.find(separator, start)) {
        append(text.substr(start, at - start));
        start = at + separator.size();
    }
    append(text.substr(start));
    return array;
}

CFStringRef CFStringCreateByCombiningStrings(CFAllocatorRef, CFArrayRef theArray, CFStringRef separatorString) {
    std::u16string joined;
    CFIndex count = CFArrayGetCount(theArray);
    for (CFIndex i = 0; i < count; ++i) {
        // The separator goes before each item except the first, so none trails at the end. It is
        // added even if the element turns out not to be a string.
        if (i)
            joined.append(cfstr::ViewOf(separatorString));
        auto* item = NSDynamicCast<NSString>(CFArrayGetValueAtIndex(theArray, i));
        joined.append(cfstr::ViewOf(item));
    }
    return cfstr::Create(std::move(joined));
}

CFDataRef CFStringCreateExternalRepresentation(CFAllocatorRef alloc, CFStringRef string, CFStringEncoding encoding,
                                               UInt8 lossByte) {
    if (!string)
        return nullptr;
    std::string bytes;
    // The true argument asks for the external form, matching the flag that
    // CFStringCreateFromExternalRepresentation passes when it decodes the data again.
    if (!cfenc::EncodeAll(encoding, string->view(), lossByte, true, bytes))
        return nullptr;
    return CFDataCreate(alloc, reinterpret_cast<const UInt8*>(bytes.data()), static_cast<CFIndex>(bytes.size()));
}

CFStringRef CFStringCreateFromExternalRepresentation(CFAllocatorRef alloc, CFDataRef data, CFStringEncoding encoding) {
    if (!data)
        return nullptr;
    return CFStringCreateWithBytes(alloc, CFDataGetBytePtr(data), CFDataGetLength(data), encoding, true);
}

// ---------------------------------------------------------------------------
// Numbers

namespace {

size_t SkipLeadingWhitespace(std::u16string_view text) {
    size_t i = 0;
    while (i < text.size() && cfstr::IsWhitespaceOrNewline(text[i]))
        ++i;
    return i;
}

bool IsDigit(UniChar c) { return c >= '0' && c <= '9'; }

}  // namespace

// Reads optional whitespace, one optional sign and then digits, stopping at the first other
// character: " -12abc" gives -12 and "abc" gives 0. Out-of-range numbers stick at the nearest
// SInt32 limit.
SInt32 CFStringGetIntValue(CFStringRef string) {
    std::u16string_view text = cfstr::ViewOf(string);
    size_t i = SkipLeadingWhitespace(text);
    bool negative = false;
    if (i < text.size() && (text[i] == '-' || text[i] == '+'))
        negative = text[i++] == '-';
    int64_t value = 0;
    for (; i < text.size() && IsDigit(text[i]); ++i) {
        value = value * 10 + (text[i] - '0');
        // The cap is one above INT32_MAX because the negative limit has that magnitude. Capping
        // after each digit keeps the next multiplication by ten far below the int64_t limit,
        // however long the input is.
        if (value > static_cast<int64_t>(INT32_MAX) + 1)
            value = static_cast<int64_t>(INT32_MAX) + 1;  // saturate; keeps going through the digits
    }
    if (negative)
        return value > INT32_MAX ? INT32_MIN : static_cast<SInt32>(-value);
    return value > INT32_MAX ? INT32_MAX : static_cast<SInt32>(value);
}

// Copies the numeric prefix into an ASCII buffer and converts that, so trailing text is ignored:
// "3.5kg" gives 3.5. The conversion does not depend on the locale, and the decimal separator is a
// full stop.
double CFStringGetDoubleValue(CFStringRef string) {
    std::u16string_view text = cfstr::ViewOf(string);
    size_t i = SkipLeadingWhitespace(text);
    // The longest prefix of the form [sign] digits [. digits] [e [sign] digits].
    std::string number;
    // Moves matching characters from the text to the buffer and returns how many it took, which
    // lets the callers below notice a missing digit run. The ASCII test comes before the cast
    // because a wider unit would be truncated to an unrelated char.
    auto take = [&](auto predicate) {
        size_t start = number.size();
        while (i < text.size() && text[i] < 0x80 && predicate(text[i]))
            number.push_back(static_cast<char>(text[i++]));
        return number.size() - start;
    };
    if (i < text.size() && (text[i] == '-' || text[i] == '+'))
        number.push_back(static_cast<char>(text[i++]));
    size_t digits = take(IsDigit);
    if (i < text.size() && text[i] == '.') {
        number.push_back('.');
        ++i;
        digits += take(IsDigit);
    }
    // Digits on either side of the point are enough, so "5." and ".5" both count, while a lone
    // sign or point gives zero.
    if (digits == 0)
        return 0.0;
    if (i < text.size() && (text[i] == 'e' || text[i] == 'E')) {
        size_t mark = number.size();
        size_t markIndex = i;
        number.push_back('e');
        ++i;
        if (i < text.size() && (text[i] == '-' || text[i] == '+'))
            number.push_back(static_cast<char>(text[i++]));
        // An exponent mark without digits is not part of the number. For "12em" the buffer shrinks
        // from "12e" back to "12", and any sign taken after the mark goes with it.
        if (take(IsDigit) == 0) {
            number.resize(mark);
            i = markIndex;
        }
    }
    const char* begin = number.data();
    // std::from_chars accepts a leading minus but not a leading plus, so the plus is stepped over.
    if (*begin == '+')
        ++begin;
    double value = 0.0;
    std::from_chars(begin, number.data() + number.size(), value);
    return value;
}

// ---------------------------------------------------------------------------
// Changing mutable strings

void CFStringAppend(CFMutableStringRef string, CFStringRef appended) {
    if (string && appended)
        string->appendUnits(appended->view());
}

void CFStringAppendCharacters(CFMutableStringRef string, const UniChar* chars, CFIndex numChars) {
    if (string && chars && numChars > 0)
        string->appendUnits({chars, static_cast<size_t>(numChars)});
}

void CFStringAppendCString(CFMutableStringRef string, const char* cStr, CFStringEncoding encoding) {
    if (!string || !cStr)
        return;
    // Decoding goes into a separate buffer first, so if it fails the target string is left as it
    // was.
    std::u16string units;
    if (cfenc::Decode(encoding, reinterpret_cast<const UInt8*>(cStr), std::strlen(cStr), false, units))
        string->appendUnits(units);
}

void CFStringInsert(CFMutableStringRef string, CFIndex index, CFStringRef inserted) {
    if (string && inserted)
        string->replaceCharacters(index, 0, inserted->view());
}

void CFStringDelete(CFMutableStringRef string, CFRange range) {
    if (string)
        string->replaceCharacters(range.location, range.length, {});
}

void CFStringReplace(CFMutableStringRef string, CFRange range, CFStringRef replacement) {
    if (!string)
        return;
    // The replacement view would point into the very storage being edited, so the units are copied
    // out before the splice.
    if (replacement == string) {
        std::u16string copy(replacement->view());
        string->replaceCharacters(range.location, range.length, copy);
        return;
    }
    string->replaceCharacters(range.location, range.length, cfstr::ViewOf(replacement));
}

void CFStringReplaceAll(CFMutableStringRef string, CFStringRef replacement) {
    // Replacing a string with itself changes nothing, and returning early avoids assigning the
    // storage from a view of itself.
    if (!string || replacement == string)
        return;
    string->storage().assign(cfstr::ViewOf(replacement));
    string->storageChanged();
}

// Replaces non-overlapping matches inside the range and returns how many there were. Matching runs
// over the original text only, so inserted replacements are not searched again. Direction decides
// which overlapping match wins: replacing "aa" with "b" in "aaa" gives "ba" forwards and "ab"
// backwards.
CFIndex CFStringFindAndReplace(CFMutableStringRef string, CFStringRef stringToFind, CFStringRef replacement,
                               CFRange rangeToSearch, CFStringCompareFlags options) {
    if (!string || !stringToFind || stringToFind->length() == 0)
        return 0;
    // Private copies of all three texts allow the pattern or the replacement to be the string
    // being edited.
    std::u16string source(string->view());
    std::u16string replacementUnits(cfstr::ViewOf(replacement));
    std::u16string pattern(stringToFind->view());
    CFRange searchRange = cfstr::ClampRange(rangeToSearch, static_cast<CFIndex>(source.size()));
    bool backwards = options & kCFCompareBackwards;
    bool anchored = options & kCFCompareAnchored;
    CFStringCompareFlags findOptions = options & ~(kCFCompareBackwards | kCFCompareAnchored);

    // Collect the matches front to back (or back to front), without overlap.
    std::vector<CFRange> matches;
    std::u16string_view text(source);
    CFIndex low = searchRange.location, high = searchRange.location + searchRange.length;
    // The window from low to high is the part still to be searched. Each match moves one of its
    // edges to the match's boundary, which prevents overlap and, for anchored searches, requires
    // the next match to touch the last.
    while (low < high) {
        CFRange found;
        CFStringCompareFlags pass = findOptions;
        if (backwards)
            pass |= kCFCompareBackwards;
        if (anchored)
            pass |= kCFCompareAnchored;
        if (!cfstr::Find(text.substr(static_cast<size_t>(low), static_cast<size_t>(high - low)), pattern, pass,
                         &found))
            break;
        // Find reports positions relative to the window it was given, so they are shifted back to
        // positions in the full text.
        found.location += low;
        matches.push_back(found);
        if (found.length == 0)
            break;  // anchored: repeats continue only where the last one ended
        if (backwards)
            high = found.location;
        else
            low = found.location + found.length;
    }
    if (matches.empty())
        return 0;
    // The rebuild below walks left to right with a cursor, so matches collected from the end must
    // first be put in ascending order.
    if (backwards)
        std::reverse(matches.begin(), matches.end());
    std::u16string result;
    result.reserve(source.size());
    CFIndex cursor = 0;
    for (const CFRange& match : matches) {
        result.append(text.substr(static_cast<size_t>(cursor), static_cast<size_t>(match.location - cursor)));
        result.append(replacementUnits);
        cursor = match.location + match.length;
    }
    result.append(text.substr(static_cast<size_t>(cursor)));
    // The new text is installed only once it is complete, and storageChanged must follow so that
    // the string describes the new buffer.
    string->storage() = std::move(result);
    string->storageChanged();
    return static_cast<CFIndex>(matches.size());
}

void CFStringTrimWhitespace(CFMutableStringRef string) {
    if (!string)
        return;
    std::u16string_view text = string->view();
    size_t start = 0, end = text.size();
    while (start < end && cfstr::IsWhitespaceOrNewline(text[start]))
        ++start;
    // The end > start condition stops the scan when the text is all whitespace, because start has
    // by then reached the end; the result is an empty string.
    while (end > start && cfstr::IsWhitespaceOrNewline(text[end - 1]))
        --end;
    if (start == 0 && end == text.size())
        return;
    // The view refers to the string's own units, so the kept part is copied out before the storage
    // is replaced.
    std::u16string trimmed(text.substr(start, end - start));
    string->storage() = std::move(trimmed);
    string->storageChanged();
}

// Removes whole repetitions of trimString from the front, then from what is left at the back; it
// is not treated as a set of characters. Trimming "xy" from "xyxyaxy" leaves "a", and trimming
// "aa" from "aaa" leaves "a".
void CFStringTrim(CFMutableStringRef string, CFStringRef trimString) {
    if (!string || !trimString || trimString->length() == 0)
        return;
    std::u16string pattern(trimString->view());
    std::u16string_view text = string->view();
    size_t start = 0, end = text.size();
    // The size check keeps the comparison within the untrimmed part, so the back scan cannot reuse
    // units that the front scan has removed.
    while (end - start >= pattern.size() && text.substr(start, pattern.size()) == pattern)
        start += pattern.size();
    while (end - start >= pattern.size() && text.substr(end - pattern.size(), pattern.size()) == pattern)
        end -= pattern.size();
    if (start == 0 && end == text.size())
        return;
    std::u16string trimmed(text.substr(start, end - start));
    string->storage() = std::move(trimmed);
    string->storageChanged();
}

// Sets an exact length by cutting the end off or by appending pad text, which starts at
// indexIntoPad and wraps round. Padding "abc" to 7 with "xy" from index 1 appends y, x, y, x and
// gives "abcyxyx". An empty pad cannot lengthen the string, so it is then left alone.
void CFStringPad(CFMutableStringRef string, CFStringRef padString, CFIndex length, CFIndex indexIntoPad) {
    if (!string || length < 0)
        return;
    CFIndex current = string->length();
    if (length <= current) {
        string->replaceCharacters(length, current - length, {});
        return;
    }
    std::u16string_view pad = cfstr::ViewOf(padString);
    if (pad.empty())
        return;
    std::u16string extra;
    extra.reserve(static_cast<size_t>(length - current));
    size_t index = static_cast<size_t>(std::max<CFIndex>(indexIntoPad, 0)) % pad.size();
    while (static_cast<CFIndex>(extra.size()) < length - current) {
        extra.push_back(pad[index]);
        index = (index + 1) % pad.size();
    }
    string->appendUnits(extra);
}

// ---------------------------------------------------------------------------
// Lines

namespace {

bool IsLineTerminator(UniChar c) {
    return c == '\n' || c == '\r' || c == 0x0085 || c == 0x2028 || c == 0x2029;
}

}  // namespace

// Widens a range to whole lines, with CRLF treated as one terminator. In "ab\r\ncd" the range
// {3,1} covers only the LF, yet gives line start 0, contents end 2 and line end 4. Each output
// pointer may be null.
void cfstr::LineBounds(std::u16string_view text, CFRange range, CFIndex* lineStart, CFIndex* lineEnd,
                       CFIndex* contentsEnd) {
    CFIndex length = static_cast<CFIndex>(text.size());
    range = cfstr::ClampRange(range, length);
    if (lineStart) {
        CFIndex start = range.location;
        // Inside a CRLF: the line began before the CR.
        if (start > 0 && start < length && text[start] == '\n' && text[start - 1] == '\r')
            --start;
        while (start > 0 && !IsLineTerminator(text[start - 1]))
            --start;
        *lineStart = start;
    }
    if (lineEnd || contentsEnd) {
        // Starts from the last unit in the range, not the one after it, so a range that already
        // ends with a terminator does not take in the following line.
        CFIndex i = range.length > 0 ? range.location + range.length - 1 : range.location;
        if (i > 0 && i < length && text[i] == '\n' && text[i - 1] == '\r')
            --i;  // the range ends inside a CRLF: that is its last line's terminator
        while (i < length && !IsLineTerminator(text[i]))
            ++i;
        CFIndex end = i;
        // If the scan stopped before the end of the text, it stopped on a terminator, and the line
        // end goes past it. A last line without a terminator has equal contents end and line end.
        if (i < length) {
            end = i + 1;
            if (text[i] == '\r' && end < length && text[end] == '\n')
                ++end;
        }
        if (contentsEnd)
            *contentsEnd = i;
        if (lineEnd)
            *lineEnd = end;
    }
}

void CFStringGetLineBounds(CFStringRef string, CFRange range, CFIndex* lineBeginIndex, CFIndex* lineEndIndex,
                           CFIndex* contentsEndIndex) {
    cfstr::LineBounds(cfstr::ViewOf(string), range, lineBeginIndex, lineEndIndex, contentsEndIndex);
}

// ---------------------------------------------------------------------------
// C++ conveniences

CFStringRef CFStringCreateWithUTF8(std::string_view utf8) { return new NSString(cfenc::DecodeUTF8Lossy(utf8)); }

std::string CFStringGetUTF8(CFStringRef string) {
    return string ? cfenc::EncodeUTF8Lossy(string->view()) : std::string();
}

std::u16string CFStringGetU16(CFStringRef string) { return string ? std::u16string(string->view()) : std::u16string(); }

// The result is autoreleased, so the caller must retain it to keep it and must not release it
// otherwise. CFStringCreateWithU16 below instead hands over a reference that the caller has to
// release.
NSString* NSStringWithU16(std::u16string units) { return cfstr::Autoreleased(std::move(units)); }

CFStringRef CFStringCreateWithU16(std::u16string units) { return new NSString(std::move(units)); }
