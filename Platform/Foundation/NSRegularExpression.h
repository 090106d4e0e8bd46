#pragma once
// NSRegularExpression (ICU regular expressions) and its match results, and
// NSPredicate for the one form the program uses: "SELF MATCHES %@" (the
// whole string matches the pattern).

#include "CoreFoundation/CFString.h"

#include <functional>
#include <memory>
#include <vector>

class NSError;
class NSArray;

using NSRegularExpressionOptions = NSUInteger;
enum : NSRegularExpressionOptions {
    NSRegularExpressionCaseInsensitive = 1 << 0,
    NSRegularExpressionAllowCommentsAndWhitespace = 1 << 1,
    NSRegularExpressionIgnoreMetacharacters = 1 << 2,
    NSRegularExpressionDotMatchesLineSeparators = 1 << 3,
    NSRegularExpressionAnchorsMatchLines = 1 << 4,
    NSRegularExpressionUseUnixLineSeparators = 1 << 5,
    NSRegularExpressionUseUnicodeWordBoundaries = 1 << 6,
};

using NSMatchingOptions = NSUInteger;
enum : NSMatchingOptions {
    NSMatchingReportProgress = 1 << 0,
    NSMatchingReportCompletion = 1 << 1,
    NSMatchingAnchored = 1 << 2,
    NSMatchingWithTransparentBounds = 1 << 3,
    NSMatchingWithoutAnchoringBounds = 1 << 4,
};

using NSMatchingFlags = NSUInteger;

class NSTextCheckingResult : public NSObject {
public:
    explicit NSTextCheckingResult(std::vector<NSRange> ranges) : fRanges(std::move(ranges)) {}

    NSRange range() const { return fRanges.empty() ? NSMakeRange(NSNotFound, 0) : fRanges[0]; }
    // {NSNotFound, 0} for a group that took no part in the match.
    NSRange rangeAtIndex(NSUInteger index) const {
        return index < fRanges.size() ? fRanges[index] : NSMakeRange(NSNotFound, 0);
    }
    NSUInteger numberOfRanges() const { return fRanges.size(); }

protected:
    ~NSTextCheckingResult() override = default;

private:
    std::vector<NSRange> fRanges;
};

class NSRegularExpression : public NSObject {
public:
    struct Compiled;  // the ICU pattern, opaque here

    // Null for a pattern that does not compile, with *error (when asked for)
    // an NSCocoaErrorDomain error 2048 (autoreleased) naming the pattern.
    static NSRegularExpression* regularExpressionWithPattern(const NSString* pattern,
                                                             NSRegularExpressionOptions options, NSError** error);

    NSString* pattern() const { return fPattern; }
    NSRegularExpressionOptions options() const { return fOptions; }
    NSUInteger numberOfCaptureGroups() const;

    // The matches inside range, in order, until the block sets *stop.
    void enumerateMatchesInString(const NSString* string, NSMatchingOptions options, NSRange range,
                                  const std::function<void(NSTextCheckingResult* result, NSMatchingFlags flags,
                                                           bool* stop)>& block) const;
    // The matches (NSTextCheckingResult), in order.
    NSArray* matchesInString(const NSString* string, NSMatchingOptions options, NSRange range) const;
    NSTextCheckingResult* firstMatchInString(const NSString* string, NSMatchingOptions options, NSRange range) const;
    NSRange rangeOfFirstMatchInString(const NSString* string, NSMatchingOptions options, NSRange range) const;
    NSUInteger numberOfMatchesInString(const NSString* string, NSMatchingOptions options, NSRange range) const;
    // Every match replaced by the template ($0-$9 for groups, \ quotes).
    NSString* stringByReplacingMatchesInString(const NSString* string, NSMatchingOptions options, NSRange range,
                                               const NSString* templ) const;

    // True when the whole string matches.
    bool matchesWholeString(const NSString* string) const;

protected:
    NSRegularExpression(const NSString* pattern, NSRegularExpressionOptions options,
                        std::unique_ptr<Compiled> compiled);
    ~NSRegularExpression() override;

private:
    NSString* fPattern;
    NSRegularExpressionOptions fOptions;
    std::unique_ptr<Compiled> fCompiled;
};

class NSPredicate : public NSObject {
public:
    // "SELF MATCHES %@" with the pattern as the argument (optionally
    // "SELF MATCHES[c] %@", without regard to case); null for other formats.
    static NSPredicate* predicateWithFormat(const NSString* format, ...);
    bool evaluateWithObject(const NSObject* object) const;

protected:
    explicit NSPredicate(NSRegularExpression* expression);
    ~NSPredicate() override;

private:
    NSRegularExpression* fExpression;
};
