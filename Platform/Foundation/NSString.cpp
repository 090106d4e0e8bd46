// The Cocoa methods of NSString and NSMutableString, over the CF functions.

#include "Foundation/NSString.h"

#include "CoreFoundation/CFArray.h"
#include "CoreFoundation/CFData.h"
#include "CoreFoundation/CFStringEncodingConverter.h"
#include "CoreFoundation/CFStringInternal.h"
#include "CoreServices/Folders.h"

#include <unicode/uregex.h>

#include <pwd.h>
#include <unistd.h>

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

namespace {

// Keeps the bytes of a C-string answer alive until the pool drains.
class CStringHolder : public NSObject {
public:
    explicit CStringHolder(std::string bytes) : fBytes(std::move(bytes)) {}
    const char* bytes() const { return fBytes.c_str(); }

private:
    std::string fBytes;
};

const char* AutoreleasedCString(std::string bytes) {
    auto* holder = new CStringHolder(std::move(bytes));
    holder->autorelease();
    return holder->bytes();
}

NSString* Auto(CFStringRef string) { return const_cast<NSString*>(static_cast<const NSString*>(CFAutorelease(string))); }

NSString* Auto(std::u16string units) { return cfstr::Autoreleased(std::move(units)); }

NSRange NotFound() { return NSMakeRange(NSNotFound, 0); }

CFRange ToCFRange(NSRange range) {
    return CFRangeMake(static_cast<CFIndex>(range.location), static_cast<CFIndex>(range.length));
}

NSRange ToNSRange(CFRange range) {
    return NSMakeRange(static_cast<NSUInteger>(range.location), static_cast<NSUInteger>(range.length));
}

// Cocoa options -> CF options: without NSLiteralSearch, canonically equivalent
// texts match.
CFStringCompareFlags CFOptionsFor(NSStringCompareOptions mask) {
    CFStringCompareFlags flags =
        mask & (NSCaseInsensitiveSearch | NSBackwardsSearch | NSAnchoredSearch | NSNumericSearch |
                NSDiacriticInsensitiveSearch | NSWidthInsensitiveSearch | NSForcedOrderingSearch);
    if (!(mask & NSLiteralSearch))
        flags |= kCFCompareNonliteral;
    return flags;
}

std::u16string_view Units(const NSString* string) { return string ? string->view() : std::u16string_view(); }

// --- Regular-expression replacement ----------------------------------------

bool ReplaceRegularExpression(std::u16string_view text, std::u16string_view pattern,
                              std::u16string_view replacementTemplate, bool caseInsensitive, bool anchored,
                              std::u16string& out, NSUInteger* count) {
    cfstr::RegularExpressionPtr owner = cfstr::OpenRegularExpression(pattern, caseInsensitive, text);
    if (!owner)
        return false;
    URegularExpression* regex = owner.get();
    UErrorCode status = U_ZERO_ERROR;
    NSUInteger matches = 0;
    std::u16string result;
    int32_t cursor = 0;
    bool found = cfstr::FindFirstMatch(regex, anchored, &status);
    while (U_SUCCESS(status) && found) {
        ++matches;
        int32_t start = uregex_start(regex, 0, &status);
        int32_t end = uregex_end(regex, 0, &status);
        result.append(text.substr(static_cast<size_t>(cursor), static_cast<size_t>(start - cursor)));
        // The template with $n (group n) and \x (x itself) expanded.
        std::u16string expanded;
        for (size_t k = 0; k < replacementTemplate.size(); ++k) {
            UniChar c = replacementTemplate[k];
            if (c == '\\' && k + 1 < replacementTemplate.size()) {
                expanded.push_back(replacementTemplate[++k]);
            } else if (c == '$' && k + 1 < replacementTemplate.size() && replacementTemplate[k + 1] >= '0' &&
                       replacementTemplate[k + 1] <= '9') {
                int32_t group = replacementTemplate[++k] - '0';
                int32_t groups = uregex_groupCount(regex, &status);
                if (group <= groups) {
                    int32_t gs = uregex_start(regex, group, &status);
                    int32_t ge = uregex_end(regex, group, &status);
                    if (gs >= 0)
                        expanded.append(text.substr(static_cast<size_t>(gs), static_cast<size_t>(ge - gs)));
                }
            } else {
                expanded.push_back(c);
            }
        }
        result.append(expanded);
        cursor = end;
        if (anchored)
            break;
        if (end == start) {
            // An empty match: step over one unit so that the search moves on.
            if (end >= static_cast<int32_t>(text.size()))
                break;
            result.push_back(text[static_cast<size_t>(end)]);
            cursor = end + 1;
            found = uregex_find(regex, end + 1, &status);
        } else {
            found = uregex_findNext(regex, &status);
        }
    }
    if (U_FAILURE(status))
        return false;
    result.append(text.substr(static_cast<size_t>(std::min<int32_t>(cursor, static_cast<int32_t>(text.size())))));
    out = std::move(result);
    *count = matches;
    return true;
}

// Replaces occurrences in units[range]; answers the count.
NSUInteger ReplaceOccurrences(std::u16string& units, const NSString* target, const NSString* replacement,
                              NSStringCompareOptions options, NSRange range) {
    if (!target || target->length() == 0)
        return 0;
    range = cfstr::ClampRange(range, units.size());
    if (options & NSRegularExpressionSearch) {
        std::u16string replaced;
        NSUInteger count = 0;
        std::u16string_view text(units);
        if (!ReplaceRegularExpression(text.substr(range.location, range.length), target->view(), Units(replacement),
                                      options & NSCaseInsensitiveSearch, options & NSAnchoredSearch, replaced, &count))
            return 0;
        units.replace(range.location, range.length, replaced);
        return count;
    }
    NSMutableString scratch(std::move(units));
    CFIndex count = CFStringFindAndReplace(&scratch, target, replacement, ToCFRange(range), CFOptionsFor(options));
    units = std::u16string(scratch.view());
    return static_cast<NSUInteger>(count);
}

// --- Paths ---------------------------------------------------------------

// Collapses repeated slashes and drops a trailing one (except for the root).
std::u16string FixSlashes(std::u16string_view path) {
    std::u16string out;
    out.reserve(path.size());
    for (UniChar c : path) {
        if (c == '/' && !out.empty() && out.back() == '/')
            continue;
        out.push_back(c);
    }
    if (out.size() > 1 && out.back() == '/')
        out.pop_back();
    return out;
}

size_t StartOfLastComponent(std::u16string_view fixed) {
    size_t slash = fixed.rfind(u'/');
    return slash == std::u16string_view::npos ? 0 : slash + 1;
}

// The index of the extension (after its dot) in a fixed path, or npos.
size_t StartOfExtension(std::u16string_view fixed) {
    size_t componentStart = StartOfLastComponent(fixed);
    size_t dot = fixed.rfind(u'.');
    if (dot == std::u16string_view::npos || dot < componentStart)
        return std::u16string_view::npos;
    if (dot == componentStart || dot + 1 == fixed.size())
        return std::u16string_view::npos;  // a leading dot names a hidden file; a trailing one ends the name
    return dot + 1;
}

std::u16string HomeFolderUnits() { return FixSlashes(cfenc::DecodeUTF8Lossy(Folders::HomeFolder())); }

std::u16string ExpandTilde(std::u16string_view path) {
    if (path.empty() || path[0] != '~')
        return std::u16string(path);
    size_t slash = path.find(u'/');
    std::u16string_view user = path.substr(1, slash == std::u16string_view::npos ? path.size() - 1 : slash - 1);
    std::u16string home;
    if (user.empty()) {
        home = HomeFolderUnits();
    } else {
        std::string name = cfenc::EncodeUTF8Lossy(user);
        const passwd* entry = getpwnam(name.c_str());
        if (!entry || !entry->pw_dir)
            return std::u16string(path);
        home = FixSlashes(cfenc::DecodeUTF8Lossy(entry->pw_dir));
    }
    if (slash == std::u16string_view::npos)
        return home;
    return FixSlashes(home + std::u16string(path.substr(slash)));
}

std::vector<std::u16string_view> SplitComponents(std::u16string_view path) {
    std::vector<std::u16string_view> parts;
    size_t start = 0;
    while (start <= path.size()) {
        size_t slash = path.find(u'/', start);
        size_t end = slash == std::u16string_view::npos ? path.size() : slash;
        parts.push_back(path.substr(start, end - start));
        if (slash == std::u16string_view::npos)
            break;
        start = slash + 1;
    }
    return parts;
}

std::u16string Standardize(std::u16string_view input) {
    std::u16string path = FixSlashes(ExpandTilde(input));
    bool absolute = !path.empty() && path[0] == '/';
    std::vector<std::u16string_view> kept;
    for (std::u16string_view part : SplitComponents(path)) {
        if (part.empty() || part == u".")
            continue;
        if (part == u".." && absolute) {
            if (!kept.empty())
                kept.pop_back();
            continue;
        }
        kept.push_back(part);
    }
    std::u16string out = absolute ? u"/" : u"";
    for (size_t k = 0; k < kept.size(); ++k) {
        if (k)
            out.push_back('/');
        out.append(kept[k]);
    }
    if (out.empty() && !path.empty() && !absolute)
        return u".";
    return out;
}

bool IsLineTerminator(UniChar c) { return c == '\n' || c == '\r' || c == 0x0085 || c == 0x2028 || c == 0x2029; }

long long ParseInteger(std::u16string_view text, long long minimum, long long maximum) {
    size_t i = 0;
    while (i < text.size() && cfstr::IsWhitespaceOrNewline(text[i]))
        ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '-' || text[i] == '+'))
        negative = text[i++] == '-';
    unsigned long long value = 0;
    bool overflow = false;
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
        if (value > (ULLONG_MAX - 9) / 10)
            overflow = true;
        else
            value = value * 10 + (text[i] - '0');
    }
    if (negative) {
        if (overflow || value > static_cast<unsigned long long>(maximum) + 1)
            return minimum;
        return value == static_cast<unsigned long long>(maximum) + 1 ? minimum : -static_cast<long long>(value);
    }
    if (overflow || value > static_cast<unsigned long long>(maximum))
        return maximum;
    return static_cast<long long>(value);
}

}  // namespace

// ---------------------------------------------------------------------------
// Making strings

NSString* NSString::string() { return Auto(std::u16string()); }

NSString* NSString::stringWithString(const NSString* string) { return Auto(std::u16string(Units(string))); }

NSString* NSString::stringWithUTF8String(const char* utf8) {
    if (!utf8)
        return nullptr;
    std::u16string units;
    if (!cfenc::DecodeUTF8Strict(utf8, units))
        return nullptr;
    return Auto(std::move(units));
}

NSString* NSString::stringWithCharacters(const UniChar* characters, NSUInteger length) {
    if (!characters || length == 0)
        return Auto(std::u16string());
    return Auto(std::u16string(characters, length));
}

NSString* NSString::stringWithCString(const char* cString, NSStringEncoding encoding) {
    CFStringRef string =
        CFStringCreateWithCString(kCFAllocatorDefault, cString, CFStringConvertNSStringEncodingToEncoding(encoding));
    return string ? Auto(string) : nullptr;
}

NSString* NSString::stringWithFormat(const NSString* format, ...) {
    va_list arguments;
    va_start(arguments, format);
    std::u16string out;
    cfstr::AppendFormat(out, Units(format), arguments);
    va_end(arguments);
    return Auto(std::move(out));
}

NSString* NSString::localizedStringWithFormat(const NSString* format, ...) {
    va_list arguments;
    va_start(arguments, format);
    std::u16string out;
    cfstr::AppendFormat(out, Units(format), arguments);
    va_end(arguments);
    return Auto(std::move(out));
}

// ---------------------------------------------------------------------------
// Initialisers

NSString* NSString::initWithString(const NSString* string) {
    fStorage.assign(Units(string));
    adoptStorage();
    return this;
}

NSString* NSString::initWithUTF8String(const char* utf8) {
    if (!utf8 || !cfenc::DecodeUTF8Strict(utf8, fStorage)) {
        release();
        return nullptr;
    }
    adoptStorage();
    return this;
}

NSString* NSString::initWithCharacters(const UniChar* characters, NSUInteger length) {
    if (characters && length)
        fStorage.assign(characters, length);
    else
        fStorage.clear();
    adoptStorage();
    return this;
}

NSString* NSString::initWithCharactersNoCopy(const UniChar* characters, NSUInteger length, bool freeWhenDone) {
    if (!freeWhenDone) {
        fStorage.clear();
        fUnits = characters;
        fLength = static_cast<CFIndex>(length);
        fNoCopy = true;
        return this;
    }
    initWithCharacters(characters, length);
    std::free(const_cast<UniChar*>(characters));
    return this;
}

NSString* NSString::initWithBytes(const void* bytes, NSUInteger length, NSStringEncoding encoding) {
    if ((!bytes && length) ||
        !cfenc::Decode(CFStringConvertNSStringEncodingToEncoding(encoding), static_cast<const UInt8*>(bytes), length,
                       encoding == NSUTF16StringEncoding || encoding == NSUTF32StringEncoding, fStorage)) {
        release();
        return nullptr;
    }
    adoptStorage();
    return this;
}

NSString* NSString::initWithCString(const char* cString, NSStringEncoding encoding) {
    if (!cString) {
        release();
        return nullptr;
    }
    return initWithBytes(cString, std::strlen(cString), encoding);
}

NSString* NSString::initWithFormat(const NSString* format, ...) {
    va_list arguments;
    va_start(arguments, format);
    NSString* result = initWithFormat(format, arguments);
    va_end(arguments);
    return result;
}

NSString* NSString::initWithFormat(const NSString* format, va_list arguments) {
    fStorage.clear();
    cfstr::AppendFormat(fStorage, Units(format), arguments);
    adoptStorage();
    return this;
}

NSString* NSString::initWithData(const NSData* data, NSStringEncoding encoding) {
    if (!data)
        return initWithString(nullptr);
    return initWithBytes(data->bytes(), data->length(), encoding);
}

// ---------------------------------------------------------------------------
// Access

void NSString::getCharacters(UniChar* buffer, NSRange range) const {
    CFStringGetCharacters(this, ToCFRange(cfstr::ClampRange(range, static_cast<NSUInteger>(fLength))), buffer);
}

void NSString::getCharacters(UniChar* buffer) const { std::copy_n(fUnits, fLength, buffer); }

const char* NSString::UTF8String() const { return AutoreleasedCString(cfenc::EncodeUTF8Lossy(view())); }

const char* NSString::cStringUsingEncoding(NSStringEncoding encoding) const {
    std::string bytes;
    if (!cfenc::EncodeAll(CFStringConvertNSStringEncodingToEncoding(encoding), view(), 0, false, bytes))
        return nullptr;
    bytes.append(3, '\0');  // with std::string's own NUL: a terminator wide enough for UTF-32
    return AutoreleasedCString(std::move(bytes));
}

const char* NSString::fileSystemRepresentation() const { return UTF8String(); }

bool NSString::getCString(char* buffer, NSUInteger maxLength, NSStringEncoding encoding) const {
    return CFStringGetCString(this, buffer, static_cast<CFIndex>(maxLength),
                              CFStringConvertNSStringEncodingToEncoding(encoding));
}

bool NSString::getFileSystemRepresentation(char* buffer, NSUInteger maxLength) const {
    return CFStringGetFileSystemRepresentation(this, buffer, static_cast<CFIndex>(maxLength));
}

bool NSString::canBeConvertedToEncoding(NSStringEncoding encoding) const {
    CFStringEncoding cf = CFStringConvertNSStringEncodingToEncoding(encoding);
    return cfenc::IsAvailable(cf) &&
           cfenc::Encode(cf, view(), 0, false, nullptr, 0).unitsConverted == fLength;
}

NSUInteger NSString::lengthOfBytesUsingEncoding(NSStringEncoding encoding) const {
    cfenc::EncodeResult result =
        cfenc::Encode(CFStringConvertNSStringEncodingToEncoding(encoding), view(), 0, false, nullptr, 0);
    return result.unitsConverted == fLength ? static_cast<NSUInteger>(result.bytesUsed) : 0;
}

NSUInteger NSString::maximumLengthOfBytesUsingEncoding(NSStringEncoding encoding) const {
    CFIndex size = CFStringGetMaximumSizeForEncoding(fLength, CFStringConvertNSStringEncodingToEncoding(encoding));
    return size < 0 ? 0 : static_cast<NSUInteger>(size);
}

NSStringEncoding NSString::fastestEncoding() const { return NSUnicodeStringEncoding; }

NSStringEncoding NSString::smallestEncoding() const {
    return CFStringConvertEncodingToNSStringEncoding(CFStringGetSmallestEncoding(this));
}

NSData* NSString::dataUsingEncoding(NSStringEncoding encoding) const { return dataUsingEncoding(encoding, false); }

NSData* NSString::dataUsingEncoding(NSStringEncoding encoding, bool allowLossyConversion) const {
    std::string bytes;
    bool external = encoding == NSUTF16StringEncoding || encoding == NSUTF32StringEncoding;
    if (!cfenc::EncodeAll(CFStringConvertNSStringEncodingToEncoding(encoding), view(), allowLossyConversion ? '?' : 0,
                          external, bytes))
        return nullptr;
    return NSData::dataWithBytes(bytes.data(), bytes.size());
}

NSString* NSString::substringWithRange(NSRange range) const {
    range = cfstr::ClampRange(range, static_cast<NSUInteger>(fLength));
    return Auto(std::u16string(view().substr(range.location, range.length)));
}

NSString* NSString::substringFromIndex(NSUInteger from) const {
    NSUInteger length = static_cast<NSUInteger>(fLength);
    return substringWithRange(NSMakeRange(from, length - std::min(from, length)));
}

NSString* NSString::substringToIndex(NSUInteger to) const { return substringWithRange(NSMakeRange(0, to)); }

// ---------------------------------------------------------------------------
// Comparing

bool NSString::isEqualToString(const NSString* other) const { return other && (other == this || other->view() == view()); }

bool NSString::hasPrefix(const NSString* prefix) const { return CFStringHasPrefix(this, prefix); }

bool NSString::hasSuffix(const NSString* suffix) const { return CFStringHasSuffix(this, suffix); }

NSComparisonResult NSString::compare(const NSString* other) const {
    return compare(other, 0, NSMakeRange(0, static_cast<NSUInteger>(fLength)), nullptr);
}

NSComparisonResult NSString::compare(const NSString* other, NSStringCompareOptions mask) const {
    return compare(other, mask, NSMakeRange(0, static_cast<NSUInteger>(fLength)), nullptr);
}

NSComparisonResult NSString::compare(const NSString* other, NSStringCompareOptions mask, NSRange range) const {
    return compare(other, mask, range, nullptr);
}

NSComparisonResult NSString::compare(const NSString* other, NSStringCompareOptions mask, NSRange range,
                                     const NSLocale* locale) const {
    CFStringCompareFlags flags = CFOptionsFor(mask) & ~(kCFCompareBackwards | kCFCompareAnchored);
    if (locale)
        flags |= kCFCompareLocalized;
    range = cfstr::ClampRange(range, static_cast<NSUInteger>(fLength));
    return cfstr::Compare(view().substr(range.location, range.length), Units(other), flags,
                          locale ? locale->identifier() : std::string());
}

NSComparisonResult NSString::caseInsensitiveCompare(const NSString* other) const {
    return compare(other, NSCaseInsensitiveSearch);
}

NSComparisonResult NSString::localizedCompare(const NSString* other) const {
    return compare(other, 0, NSMakeRange(0, static_cast<NSUInteger>(fLength)), NSLocale::currentLocale());
}

NSComparisonResult NSString::localizedCaseInsensitiveCompare(const NSString* other) const {
    return compare(other, NSCaseInsensitiveSearch, NSMakeRange(0, static_cast<NSUInteger>(fLength)),
                   NSLocale::currentLocale());
}

NSComparisonResult NSString::localizedStandardCompare(const NSString* other) const {
    return compare(other, NSCaseInsensitiveSearch | NSNumericSearch, NSMakeRange(0, static_cast<NSUInteger>(fLength)),
                   NSLocale::currentLocale());
}

// ---------------------------------------------------------------------------
// Finding

NSRange NSString::rangeOfString(const NSString* search) const {
    return rangeOfString(search, 0, NSMakeRange(0, static_cast<NSUInteger>(fLength)), nullptr);
}

NSRange NSString::rangeOfString(const NSString* search, NSStringCompareOptions mask) const {
    return rangeOfString(search, mask, NSMakeRange(0, static_cast<NSUInteger>(fLength)), nullptr);
}

NSRange NSString::rangeOfString(const NSString* search, NSStringCompareOptions mask, NSRange range) const {
    return rangeOfString(search, mask, range, nullptr);
}

NSRange NSString::rangeOfString(const NSString* search, NSStringCompareOptions mask, NSRange range,
                                const NSLocale*) const {
    if (!search || search->length() == 0)
        return NotFound();
    range = cfstr::ClampRange(range, static_cast<NSUInteger>(fLength));
    std::u16string_view text = view().substr(range.location, range.length);
    CFRange found;
    bool ok = (mask & NSRegularExpressionSearch)
                  ? cfstr::FindRegularExpression(text, search->view(), mask & NSCaseInsensitiveSearch,
                                                 mask & NSAnchoredSearch, &found)
                  : cfstr::Find(text, search->view(), CFOptionsFor(mask) & ~kCFCompareNumerically, &found);
    if (!ok)
        return NotFound();
    return NSMakeRange(range.location + static_cast<NSUInteger>(found.location), static_cast<NSUInteger>(found.length));
}

bool NSString::containsString(const NSString* search) const {
    return rangeOfString(search).location != NSNotFound;
}

NSRange NSString::rangeOfCharacterFromSet(const NSCharacterSet* set) const {
    return rangeOfCharacterFromSet(set, 0, NSMakeRange(0, static_cast<NSUInteger>(fLength)));
}

NSRange NSString::rangeOfCharacterFromSet(const NSCharacterSet* set, NSStringCompareOptions mask) const {
    return rangeOfCharacterFromSet(set, mask, NSMakeRange(0, static_cast<NSUInteger>(fLength)));
}

NSRange NSString::rangeOfCharacterFromSet(const NSCharacterSet* set, NSStringCompareOptions mask,
                                          NSRange range) const {
    CFRange found;
    range = cfstr::ClampRange(range, static_cast<NSUInteger>(fLength));
    if (!CFStringFindCharacterFromSet(this, set, ToCFRange(range), mask & (NSBackwardsSearch | NSAnchoredSearch),
                                      &found))
        return NotFound();
    return ToNSRange(found);
}

NSRange NSString::lineRangeForRange(NSRange range) const {
    NSUInteger start = 0, end = 0;
    getLineStart(&start, &end, nullptr, range);
    return NSMakeRange(start, end - start);
}

void NSString::getLineStart(NSUInteger* start, NSUInteger* lineEnd, NSUInteger* contentsEnd, NSRange range) const {
    CFIndex s = 0, e = 0, c = 0;
    cfstr::LineBounds(view(), ToCFRange(cfstr::ClampRange(range, static_cast<NSUInteger>(fLength))), &s, &e, &c);
    if (start)
        *start = static_cast<NSUInteger>(s);
    if (lineEnd)
        *lineEnd = static_cast<NSUInteger>(e);
    if (contentsEnd)
        *contentsEnd = static_cast<NSUInteger>(c);
}

// ---------------------------------------------------------------------------
// Derived strings

NSString* NSString::stringByAppendingString(const NSString* other) const {
    std::u16string units(view());
    units.append(Units(other));
    return Auto(std::move(units));
}

NSString* NSString::stringByAppendingFormat(const NSString* format, ...) const {
    std::u16string units(view());
    va_list arguments;
    va_start(arguments, format);
    cfstr::AppendFormat(units, Units(format), arguments);
    va_end(arguments);
    return Auto(std::move(units));
}

NSString* NSString::stringByReplacingOccurrencesOfString(const NSString* target,
                                                         const NSString* replacement) const {
    return stringByReplacingOccurrencesOfString(target, replacement, 0,
                                                NSMakeRange(0, static_cast<NSUInteger>(fLength)));
}

NSString* NSString::stringByReplacingOccurrencesOfString(const NSString* target, const NSString* replacement,
                                                         NSStringCompareOptions options, NSRange range) const {
    std::u16string units(view());
    ReplaceOccurrences(units, target, replacement, options, range);
    return Auto(std::move(units));
}

NSString* NSString::stringByReplacingCharactersInRange(NSRange range, const NSString* replacement) const {
    range = cfstr::ClampRange(range, static_cast<NSUInteger>(fLength));
    std::u16string units(view());
    units.replace(range.location, range.length, Units(replacement));
    return Auto(std::move(units));
}

NSString* NSString::stringByTrimmingCharactersInSet(const NSCharacterSet* set) const {
    std::u16string_view text = view();
    if (!set)
        return Auto(std::u16string(text));
    size_t start = 0, end = text.size();
    while (start < end && set->characterIsMember(text[start]))
        ++start;
    while (end > start && set->characterIsMember(text[end - 1]))
        --end;
    return Auto(std::u16string(text.substr(start, end - start)));
}

NSString* NSString::stringByPaddingToLength(NSUInteger newLength, const NSString* pad, NSUInteger padIndex) const {
    NSMutableString scratch{std::u16string(view())};
    CFStringPad(&scratch, pad, static_cast<CFIndex>(newLength), static_cast<CFIndex>(padIndex));
    return Auto(std::u16string(scratch.view()));
}

NSString* NSString::lowercaseString() const { return Auto(cfstr::Lowercase(view(), "")); }

NSString* NSString::uppercaseString() const { return Auto(cfstr::Uppercase(view(), "")); }

NSString* NSString::capitalizedString() const { return Auto(cfstr::Capitalize(view(), "")); }

NSString* NSString::precomposedStringWithCanonicalMapping() const {
    return Auto(cfstr::Normalize(view(), kCFStringNormalizationFormC));
}

NSString* NSString::decomposedStringWithCanonicalMapping() const {
    return Auto(cfstr::Normalize(view(), kCFStringNormalizationFormD));
}

NSString* NSString::precomposedStringWithCompatibilityMapping() const {
    return Auto(cfstr::Normalize(view(), kCFStringNormalizationFormKC));
}

NSString* NSString::decomposedStringWithCompatibilityMapping() const {
    return Auto(cfstr::Normalize(view(), kCFStringNormalizationFormKD));
}

NSString* NSString::stringByFoldingWithOptions(NSStringCompareOptions options, const NSLocale*) const {
    return Auto(cfstr::Fold(view(), options & (NSCaseInsensitiveSearch | NSDiacriticInsensitiveSearch |
                                               NSWidthInsensitiveSearch)));
}

// ---------------------------------------------------------------------------
// Values

int NSString::intValue() const { return CFStringGetIntValue(this); }

NSInteger NSString::integerValue() const { return static_cast<NSInteger>(ParseInteger(view(), LONG_MIN, LONG_MAX)); }

long long NSString::longLongValue() const { return ParseInteger(view(), LLONG_MIN, LLONG_MAX); }

double NSString::doubleValue() const { return CFStringGetDoubleValue(this); }

float NSString::floatValue() const { return static_cast<float>(CFStringGetDoubleValue(this)); }

bool NSString::boolValue() const {
    // YES for text beginning (after white space, a sign and zeros) with
    // Y, y, T, t or a digit 1-9.
    std::u16string_view text = view();
    size_t i = 0;
    while (i < text.size() && cfstr::IsWhitespaceOrNewline(text[i]))
        ++i;
    if (i < text.size() && (text[i] == '-' || text[i] == '+'))
        ++i;
    while (i < text.size() && text[i] == '0')
        ++i;
    if (i >= text.size())
        return false;
    UniChar c = text[i];
    return c == 'Y' || c == 'y' || c == 'T' || c == 't' || (c >= '1' && c <= '9');
}

// ---------------------------------------------------------------------------
// Components

namespace {

NSArray* ArrayOfPieces(std::u16string_view text, const std::vector<std::pair<size_t, size_t>>& pieces) {
    NSMutableArray* array = NSMutableArray::arrayWithCapacity(pieces.size());
    for (const auto& [start, length] : pieces)
        array->addObject(Auto(std::u16string(text.substr(start, length))));
    return array;
}

}  // namespace

NSArray* NSString::componentsSeparatedByString(const NSString* separator) const {
    CFArrayRef pieces = CFStringCreateArrayBySeparatingStrings(kCFAllocatorDefault, this, separator);
    return const_cast<NSArray*>(static_cast<CFArrayRef>(CFAutorelease(pieces)));
}

NSArray* NSString::componentsSeparatedByCharactersInSet(const NSCharacterSet* set) const {
    std::u16string_view text = view();
    std::vector<std::pair<size_t, size_t>> pieces;
    size_t start = 0;
    for (size_t i = 0; i < text.size(); ++i) {
        if (set && set->characterIsMember(text[i])) {
            pieces.emplace_back(start, i - start);
            start = i + 1;
        }
    }
    pieces.emplace_back(start, text.size() - start);
    return ArrayOfPieces(text, pieces);
}

// ---------------------------------------------------------------------------
// Lines

void NSString::enumerateLinesUsingBlock(const std::function<void(NSString* line, bool* stop)>& block) const {
    std::u16string text(view());  // the block may change the receiver
    size_t start = 0;
    bool stop = false;
    while (start < text.size() && !stop) {
        size_t end = start;
        while (end < text.size() && !IsLineTerminator(text[end]))
            ++end;
        NSAutoreleasePool pool;
        block(Auto(text.substr(start, end - start)), &stop);
        if (end < text.size() && text[end] == '\r' && end + 1 < text.size() && text[end + 1] == '\n')
            ++end;
        start = end + 1;
    }
}

// ---------------------------------------------------------------------------
// Paths

NSString* NSString::lastPathComponent() const {
    std::u16string fixed = FixSlashes(view());
    if (fixed == u"/")
        return Auto(std::move(fixed));
    return Auto(fixed.substr(StartOfLastComponent(fixed)));
}

NSString* NSString::pathExtension() const {
    std::u16string fixed = FixSlashes(view());
    size_t start = StartOfExtension(fixed);
    return Auto(start == std::u16string::npos ? std::u16string() : fixed.substr(start));
}

NSString* NSString::stringByDeletingLastPathComponent() const {
    std::u16string fixed = FixSlashes(view());
    if (fixed == u"/")
        return Auto(std::move(fixed));
    size_t slash = fixed.rfind(u'/');
    if (slash == std::u16string::npos)
        return Auto(std::u16string());
    if (slash == 0)
        return Auto(std::u16string(u"/"));
    return Auto(fixed.substr(0, slash));
}

NSString* NSString::stringByDeletingPathExtension() const {
    std::u16string fixed = FixSlashes(view());
    size_t start = StartOfExtension(fixed);
    return Auto(start == std::u16string::npos ? fixed : fixed.substr(0, start - 1));
}

NSString* NSString::stringByAppendingPathComponent(const NSString* component) const {
    std::u16string_view tail = Units(component);
    std::u16string joined(view());
    if (!joined.empty() && !tail.empty())
        joined.push_back('/');
    joined.append(tail);
    return Auto(FixSlashes(joined));
}

NSString* NSString::stringByAppendingPathExtension(const NSString* extension) const {
    std::u16string_view ext = Units(extension);
    if (ext.find(u'/') != std::u16string_view::npos || (!ext.empty() && ext[0] == '.'))
        return nullptr;
    std::u16string fixed = FixSlashes(view());
    if (fixed.empty() || fixed == u"/" || (!fixed.empty() && fixed[0] == '~' && fixed.size() == 1))
        return nullptr;
    fixed.push_back('.');
    fixed.append(ext);
    return Auto(std::move(fixed));
}

NSString* NSString::stringByStandardizingPath() const { return Auto(Standardize(view())); }

NSString* NSString::stringByExpandingTildeInPath() const { return Auto(FixSlashes(ExpandTilde(view()))); }

NSString* NSString::stringByAbbreviatingWithTildeInPath() const {
    std::u16string fixed = FixSlashes(view());
    std::u16string home = HomeFolderUnits();
    if (home.empty() || home == u"/")
        return Auto(std::move(fixed));
    if (fixed == home)
        return Auto(std::u16string(u"~"));
    if (fixed.size() > home.size() && fixed.compare(0, home.size(), home) == 0 && fixed[home.size()] == '/')
        return Auto(u"~" + fixed.substr(home.size()));
    return Auto(std::move(fixed));
}

NSString* NSString::stringByResolvingSymlinksInPath() const {
    std::u16string expanded = FixSlashes(ExpandTilde(view()));
    if (expanded.empty() || expanded[0] != '/')
        return Auto(std::move(expanded));
    std::string path = cfenc::EncodeUTF8Lossy(expanded);
    char resolved[PATH_MAX];
    if (realpath(path.c_str(), resolved))
        return Auto(cfenc::DecodeUTF8Lossy(resolved));
    return Auto(Standardize(expanded));
}

bool NSString::isAbsolutePath() const { return fLength > 0 && (fUnits[0] == '/' || fUnits[0] == '~'); }

NSArray* NSString::pathComponents() const {
    std::u16string_view text = view();
    NSMutableArray* components = NSMutableArray::array();
    if (text.empty())
        return components;
    if (text[0] == '/')
        components->addObject(NSSTR("/"));
    size_t i = 0;
    while (i < text.size()) {
        while (i < text.size() && text[i] == '/')
            ++i;
        if (i == text.size())
            break;
        size_t end = i;
        while (end < text.size() && text[end] != '/')
            ++end;
        components->addObject(Auto(std::u16string(text.substr(i, end - i))));
        i = end;
    }
    if (text.size() > 1 && text.back() == '/')
        components->addObject(NSSTR("/"));
    return components;
}

NSString* NSString::pathWithComponents(const NSArray* components) {
    std::u16string joined;
    NSUInteger count = components ? components->count() : 0;
    for (NSUInteger k = 0; k < count; ++k) {
        auto* part = NSDynamicCast<NSString>(components->objectAtIndex(k));
        if (!part || part->length() == 0)
            continue;
        if (!joined.empty() && joined.back() != '/')
            joined.push_back('/');
        joined.append(part->view());
    }
    return Auto(FixSlashes(joined));
}

// ---------------------------------------------------------------------------
// NSMutableString

NSMutableString* NSMutableString::string() {
    return static_cast<NSMutableString*>((new NSMutableString())->autorelease());
}

NSMutableString* NSMutableString::stringWithCapacity(NSUInteger capacity) {
    auto* string = new NSMutableString();
    string->fStorage.reserve(std::min<NSUInteger>(capacity, 1 << 20));
    string->adoptStorage();
    return static_cast<NSMutableString*>(string->autorelease());
}

NSMutableString* NSMutableString::stringWithString(const NSString* string) {
    return static_cast<NSMutableString*>((new NSMutableString(std::u16string(Units(string))))->autorelease());
}

NSMutableString* NSMutableString::stringWithFormat(const NSString* format, ...) {
    auto* string = new NSMutableString();
    va_list arguments;
    va_start(arguments, format);
    cfstr::AppendFormat(string->fStorage, Units(format), arguments);
    va_end(arguments);
    string->adoptStorage();
    return static_cast<NSMutableString*>(string->autorelease());
}

void NSMutableString::appendString(const NSString* other) {
    if (other == this) {
        std::u16string copy(view());
        appendUnits(copy);
    } else {
        appendUnits(Units(other));
    }
}

void NSMutableString::appendFormat(const NSString* format, ...) {
    std::u16string out;
    va_list arguments;
    va_start(arguments, format);
    cfstr::AppendFormat(out, Units(format), arguments);
    va_end(arguments);
    appendUnits(out);
}

void NSMutableString::insertString(const NSString* string, NSUInteger location) {
    std::u16string copy(Units(string));
    replaceCharacters(static_cast<CFIndex>(std::min<NSUInteger>(location, static_cast<NSUInteger>(fLength))), 0, copy);
}

void NSMutableString::deleteCharactersInRange(NSRange range) {
    range = cfstr::ClampRange(range, static_cast<NSUInteger>(fLength));
    replaceCharacters(static_cast<CFIndex>(range.location), static_cast<CFIndex>(range.length), {});
}

void NSMutableString::replaceCharactersInRange(NSRange range, const NSString* replacement) {
    range = cfstr::ClampRange(range, static_cast<NSUInteger>(fLength));
    std::u16string copy(Units(replacement));
    replaceCharacters(static_cast<CFIndex>(range.location), static_cast<CFIndex>(range.length), copy);
}

void NSMutableString::setString(const NSString* string) {
    if (string == this)
        return;
    fStorage.assign(Units(string));
    adoptStorage();
}

NSUInteger NSMutableString::replaceOccurrencesOfString(const NSString* target, const NSString* replacement,
                                                       NSStringCompareOptions options, NSRange range) {
    std::u16string units(view());
    NSUInteger count = ReplaceOccurrences(units, target, replacement, options, range);
    if (count) {
        fStorage = std::move(units);
        adoptStorage();
    }
    return count;
}
