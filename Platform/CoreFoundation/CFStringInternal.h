#pragma once
// Internal to the CoreFoundation stand-in: what the string sources share.

#include "CoreFoundation/CFString.h"

#include <unicode/utypes.h>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

struct URegularExpression;

namespace cfstr {

// Character classes of the predefined sets (fast, table-driven).
bool IsWhitespace(UniChar c);             // Zs and tab
bool IsWhitespaceOrNewline(UniChar c);    // Z*, U+0009-U+000D, U+0085
bool IsNewline(UniChar c);                // U+000A-U+000D, U+0085, U+2028, U+2029

inline std::u16string_view Slice(std::u16string_view text, CFRange range) {
    return text.substr(static_cast<size_t>(range.location), static_cast<size_t>(range.length));
}
inline std::u16string_view ViewOf(CFStringRef string) {
    return string ? string->view() : std::u16string_view();
}

// A range cut to a text of `length` units (out-of-range requests are
// programming errors; clamping keeps them from reading outside the text).
inline CFRange ClampRange(CFRange range, CFIndex length) {
    CFIndex location = std::clamp<CFIndex>(range.location, 0, length);
    CFIndex end = std::clamp<CFIndex>(range.length < 0 ? location : location + range.length, location, length);
    return {location, end - location};
}
inline NSRange ClampRange(NSRange range, NSUInteger length) {
    NSUInteger location = std::min(range.location, length);
    NSUInteger end = range.length > length - location ? length : location + range.length;
    return NSMakeRange(location, end - location);
}

inline bool IsASCII(std::u16string_view text) {
    return std::all_of(text.begin(), text.end(), [](UniChar c) { return c < 0x80; });
}

// The value of a hexadecimal digit, or -1.
inline int HexDigitValue(char32_t c) {
    if (c >= '0' && c <= '9')
        return static_cast<int>(c - '0');
    if (c >= 'a' && c <= 'f')
        return static_cast<int>(c - 'a' + 10);
    if (c >= 'A' && c <= 'F')
        return static_cast<int>(c - 'A' + 10);
    return -1;
}

// Runs an ICU "preflight then fill" conversion into a u16string (the input
// unchanged on failure). fn(dest, capacity, status) answers the length.
template <class Fn> std::u16string Preflighted(std::u16string_view text, Fn&& fn) {
    std::u16string out(text.size() + 16, u'\0');
    UErrorCode status = U_ZERO_ERROR;
    int32_t n = fn(out.data(), static_cast<int32_t>(out.size()), &status);
    if (status == U_BUFFER_OVERFLOW_ERROR) {
        out.assign(static_cast<size_t>(n), u'\0');
        status = U_ZERO_ERROR;
        n = fn(out.data(), n, &status);
    }
    if (U_FAILURE(status))
        return std::u16string(text);
    out.resize(static_cast<size_t>(n));
    return out;
}

// A regular expression (ICU syntax) set on a text that outlives it, or null
// when the pattern does not compile.
struct RegularExpressionCloser {
    void operator()(URegularExpression* regex) const;
};
using RegularExpressionPtr = std::unique_ptr<URegularExpression, RegularExpressionCloser>;
RegularExpressionPtr OpenRegularExpression(std::u16string_view pattern, bool caseInsensitive,
                                           std::u16string_view text);
// Looks for the first match (at the start only when anchored).
bool FindFirstMatch(URegularExpression* regex, bool anchored, UErrorCode* status);

// A new immutable string over the units (+1).
inline CFStringRef Create(std::u16string units) { return new NSString(std::move(units)); }
// The same, autoreleased.
inline NSString* Autoreleased(std::u16string units) {
    return static_cast<NSString*>((new NSString(std::move(units)))->autorelease());
}

// ICU locale id of a locale ("" = root); the current locale for null when
// `currentWhenNull`.
std::string LocaleIdentifier(CFLocaleRef locale, bool currentWhenNull);

// Comparison and search over units (CFStringCompareFlags semantics).
CFComparisonResult Compare(std::u16string_view a, std::u16string_view b, CFStringCompareFlags options,
                           const std::string& localeID);
// Finds `pattern` in `text`; the result is relative to `text`.
bool Find(std::u16string_view text, std::u16string_view pattern, CFStringCompareFlags options, CFRange* result);
// Regular-expression search (ICU syntax) inside text; relative result.
bool FindRegularExpression(std::u16string_view text, std::u16string_view pattern, bool caseInsensitive,
                           bool anchored, CFRange* result);

// Case mapping, normalisation and folding.
std::u16string Lowercase(std::u16string_view text, const std::string& localeID);
std::u16string Uppercase(std::u16string_view text, const std::string& localeID);
std::u16string Capitalize(std::u16string_view text, const std::string& localeID);
std::u16string Normalize(std::u16string_view text, CFStringNormalizationForm form);
std::u16string Fold(std::u16string_view text, CFStringCompareFlags options);

// Formatting into `out`.
void AppendFormat(std::u16string& out, std::u16string_view format, va_list arguments);

// The bounds of the lines that the range touches: the first line's start, the
// index after the last line's terminator and where that terminator begins.
// Terminators: LF, CR, CRLF, U+0085, U+2028, U+2029.
void LineBounds(std::u16string_view text, CFRange range, CFIndex* lineStart, CFIndex* lineEnd, CFIndex* contentsEnd);

}  // namespace cfstr
