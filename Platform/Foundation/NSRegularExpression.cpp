#include "Foundation/NSRegularExpression.h"

#include "CoreFoundation/CFArray.h"
#include "CoreFoundation/CFDictionary.h"
#include "CoreFoundation/CFStringInternal.h"
#include "Foundation/NSError.h"

#include <unicode/uregex.h>

#include <algorithm>

struct NSRegularExpression::Compiled {
    URegularExpression* pattern = nullptr;  // never matched against; cloned for each use
    ~Compiled() {
        if (pattern)
            uregex_close(pattern);
    }
};

namespace {

using RegexPtr = cfstr::RegularExpressionPtr;

uint32_t ICUFlags(NSRegularExpressionOptions options) {
    uint32_t flags = 0;
    if (options & NSRegularExpressionCaseInsensitive)
        flags |= UREGEX_CASE_INSENSITIVE;
    if (options & NSRegularExpressionAllowCommentsAndWhitespace)
        flags |= UREGEX_COMMENTS;
    if (options & NSRegularExpressionIgnoreMetacharacters)
        flags |= UREGEX_LITERAL;
    if (options & NSRegularExpressionDotMatchesLineSeparators)
        flags |= UREGEX_DOTALL;
    if (options & NSRegularExpressionAnchorsMatchLines)
        flags |= UREGEX_MULTILINE;
    if (options & NSRegularExpressionUseUnixLineSeparators)
        flags |= UREGEX_UNIX_LINES;
    if (options & NSRegularExpressionUseUnicodeWordBoundaries)
        flags |= UREGEX_UWORD;
    return flags;
}

// A matcher over the string, limited to the range.
RegexPtr MatcherFor(const URegularExpression* pattern, const NSString* string, NSRange range,
                    NSMatchingOptions options) {
    UErrorCode status = U_ZERO_ERROR;
    RegexPtr matcher(uregex_clone(pattern, &status));
    if (U_FAILURE(status) || !string)
        return nullptr;
    uregex_setText(matcher.get(), string->units(), static_cast<int32_t>(string->length()), &status);
    uregex_setRegion(matcher.get(), static_cast<int32_t>(range.location),
                     static_cast<int32_t>(range.location + range.length), &status);
    uregex_useTransparentBounds(matcher.get(), (options & NSMatchingWithTransparentBounds) != 0, &status);
    uregex_useAnchoringBounds(matcher.get(), (options & NSMatchingWithoutAnchoringBounds) == 0, &status);
    return U_SUCCESS(status) ? std::move(matcher) : nullptr;
}

std::vector<NSRange> GroupRanges(URegularExpression* matcher) {
    UErrorCode status = U_ZERO_ERROR;
    int32_t groups = uregex_groupCount(matcher, &status);
    std::vector<NSRange> ranges;
    for (int32_t g = 0; g <= groups && U_SUCCESS(status); ++g) {
        int32_t start = uregex_start(matcher, g, &status);
        int32_t end = uregex_end(matcher, g, &status);
        ranges.push_back(start < 0 ? NSMakeRange(NSNotFound, 0)
                                   : NSMakeRange(static_cast<NSUInteger>(start), static_cast<NSUInteger>(end - start)));
    }
    return ranges;
}

}  // namespace

NSRegularExpression::NSRegularExpression(const NSString* pattern, NSRegularExpressionOptions options,
                                         std::unique_ptr<Compiled> compiled)
    : fPattern(static_cast<NSString*>(pattern->copy())), fOptions(options), fCompiled(std::move(compiled)) {}

NSRegularExpression::~NSRegularExpression() { fPattern->release(); }

NSRegularExpression* NSRegularExpression::regularExpressionWithPattern(const NSString* pattern,
                                                                       NSRegularExpressionOptions options,
                                                                       NSError** error) {
    if (error)
        *error = nullptr;
    if (!pattern)
        return nullptr;
    UErrorCode status = U_ZERO_ERROR;
    UParseError parseError;
    auto compiled = std::make_unique<Compiled>();
    compiled->pattern = uregex_open(pattern->units(), static_cast<int32_t>(pattern->length()), ICUFlags(options),
                                    &parseError, &status);
    if (U_FAILURE(status)) {
        if (error) {
            NSString* reason = NSString::stringWithFormat(NSSTR("The value \u201c%@\u201d is invalid."), pattern);
            *error = NSError::errorWithDomain(NSCocoaErrorDomain, 2048,
                                              NSDictionary::dictionaryWithObject(reason, NSLocalizedDescriptionKey));
        }
        return nullptr;
    }
    auto* expression = new NSRegularExpression(pattern, options, std::move(compiled));
    return static_cast<NSRegularExpression*>(expression->autorelease());
}

NSUInteger NSRegularExpression::numberOfCaptureGroups() const {
    UErrorCode status = U_ZERO_ERROR;
    RegexPtr matcher(uregex_clone(fCompiled->pattern, &status));
    int32_t groups = U_SUCCESS(status) ? uregex_groupCount(matcher.get(), &status) : 0;
    return U_SUCCESS(status) ? static_cast<NSUInteger>(groups) : 0;
}

void NSRegularExpression::enumerateMatchesInString(
    const NSString* string, NSMatchingOptions options, NSRange range,
    const std::function<void(NSTextCheckingResult*, NSMatchingFlags, bool*)>& block) const {
    if (!string)
        return;
    range = cfstr::ClampRange(range, static_cast<NSUInteger>(string->length()));
    RegexPtr matcher = MatcherFor(fCompiled->pattern, string, range, options);
    if (!matcher)
        return;
    UErrorCode status = U_ZERO_ERROR;
    bool anchored = options & NSMatchingAnchored;
    bool found = anchored ? uregex_lookingAt(matcher.get(), -1, &status) : uregex_findNext(matcher.get(), &status);
    bool stop = false;
    while (U_SUCCESS(status) && found && !stop) {
        NSAutoreleasePool pool;
        auto* result = new NSTextCheckingResult(GroupRanges(matcher.get()));
        result->autorelease();
        NSUInteger end = NSMaxRange(result->range());
        block(result, 0, &stop);
        if (stop)
            break;
        found = uregex_findNext(matcher.get(), &status);
        // Anchored: each further match must begin where the last one ended.
        if (found && anchored && static_cast<NSUInteger>(uregex_start(matcher.get(), 0, &status)) != end)
            break;
    }
}

NSArray* NSRegularExpression::matchesInString(const NSString* string, NSMatchingOptions options,
                                              NSRange range) const {
    NSMutableArray* matches = NSMutableArray::array();
    enumerateMatchesInString(string, options, range,
                             [&](NSTextCheckingResult* result, NSMatchingFlags, bool*) { matches->addObject(result); });
    return matches;
}

NSTextCheckingResult* NSRegularExpression::firstMatchInString(const NSString* string, NSMatchingOptions options,
                                                              NSRange range) const {
    NSTextCheckingResult* first = nullptr;
    enumerateMatchesInString(string, options, range, [&](NSTextCheckingResult* result, NSMatchingFlags, bool* stop) {
        first = static_cast<NSTextCheckingResult*>(result->retain());
        *stop = true;
    });
    return first ? static_cast<NSTextCheckingResult*>(first->autorelease()) : nullptr;
}

NSRange NSRegularExpression::rangeOfFirstMatchInString(const NSString* string, NSMatchingOptions options,
                                                       NSRange range) const {
    NSRange found = NSMakeRange(NSNotFound, 0);
    enumerateMatchesInString(string, options, range, [&](NSTextCheckingResult* result, NSMatchingFlags, bool* stop) {
        found = result->range();
        *stop = true;
    });
    return found;
}

NSUInteger NSRegularExpression::numberOfMatchesInString(const NSString* string, NSMatchingOptions options,
                                                        NSRange range) const {
    NSUInteger count = 0;
    enumerateMatchesInString(string, options, range,
                             [&](NSTextCheckingResult*, NSMatchingFlags, bool*) { ++count; });
    return count;
}

NSString* NSRegularExpression::stringByReplacingMatchesInString(const NSString* string, NSMatchingOptions options,
                                                                NSRange range, const NSString* templ) const {
    if (!string)
        return nullptr;
    std::u16string_view text = string->view();
    std::u16string_view pattern = templ ? templ->view() : std::u16string_view();
    std::u16string out;
    size_t cursor = 0;
    enumerateMatchesInString(string, options, range, [&](NSTextCheckingResult* result, NSMatchingFlags, bool*) {
        NSRange whole = result->range();
        out.append(text.substr(cursor, whole.location - cursor));
        for (size_t k = 0; k < pattern.size(); ++k) {
            UniChar c = pattern[k];
            if (c == '\\' && k + 1 < pattern.size()) {
                out.push_back(pattern[++k]);
            } else if (c == '$' && k + 1 < pattern.size() && pattern[k + 1] >= '0' && pattern[k + 1] <= '9') {
                NSRange group = result->rangeAtIndex(static_cast<NSUInteger>(pattern[++k] - '0'));
                if (group.location != NSNotFound)
                    out.append(text.substr(group.location, group.length));
            } else {
                out.push_back(c);
            }
        }
        cursor = NSMaxRange(whole);
    });
    out.append(text.substr(std::min(cursor, text.size())));
    return NSStringWithU16(std::move(out));
}

bool NSRegularExpression::matchesWholeString(const NSString* string) const {
    if (!string)
        return false;
    RegexPtr matcher = MatcherFor(fCompiled->pattern, string, NSMakeRange(0, static_cast<NSUInteger>(string->length())),
                                  0);
    if (!matcher)
        return false;
    UErrorCode status = U_ZERO_ERROR;
    bool matches = uregex_matches(matcher.get(), -1, &status);
    return U_SUCCESS(status) && matches;
}

// ---------------------------------------------------------------------------
// NSPredicate

NSPredicate::NSPredicate(NSRegularExpression* expression)
    : fExpression(static_cast<NSRegularExpression*>(expression->retain())) {}

NSPredicate::~NSPredicate() { fExpression->release(); }

NSPredicate* NSPredicate::predicateWithFormat(const NSString* format, ...) {
    if (!format)
        return nullptr;
    std::u16string_view text = format->view();
    NSRegularExpressionOptions options = 0;
    if (text == u"SELF MATCHES[c] %@")
        options = NSRegularExpressionCaseInsensitive;
    else if (text != u"SELF MATCHES %@")
        return nullptr;
    va_list arguments;
    va_start(arguments, format);
    auto* pattern = static_cast<const NSObject*>(va_arg(arguments, const void*));
    va_end(arguments);
    auto* patternString = dynamic_cast<const NSString*>(pattern);
    NSRegularExpression* expression =
        NSRegularExpression::regularExpressionWithPattern(patternString, options, nullptr);
    if (!expression)
        return nullptr;
    return static_cast<NSPredicate*>((new NSPredicate(expression))->autorelease());
}

bool NSPredicate::evaluateWithObject(const NSObject* object) const {
    return fExpression->matchesWholeString(dynamic_cast<const NSString*>(object));
}
