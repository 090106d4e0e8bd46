#pragma once
// Internal to the CoreFoundation stand-in: what the string sources share.

#include "CoreFoundation/CFString.h"

#include <string>
#include <string_view>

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
