/*
 * Runs small inputs through the regular-expression, predicate, word-count and date-formatter calls
 * and compares the results with literal values. Two helpers carry text across the boundary: one
 * makes framework strings from UTF-8, the other turns results back into std::string for
 * comparison. The tests keep an autorelease pool open while they make strings through the helper,
 * and release by hand what they get from Create functions. They share no variables, so they can
 * run in any order.
 */
#include "AppKit/NSSpellChecker.h"
#include "CoreFoundation/CFArray.h"
#include "CoreFoundation/CFDateFormatter.h"
#include "Foundation/NSError.h"
#include "Foundation/NSRegularExpression.h"
#include "Foundation/NSString.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// A null string becomes "<nil>", so a missing result shows up as a failed comparison instead of
// reaching the UTF-8 conversion.
std::string U8(const NSString* string) { return string ? CFStringGetUTF8(string) : "<nil>"; }

NSString* S(const char* utf8) { return NSString::stringWithUTF8String(utf8); }

TEST(NSRegularExpression, MatchesGroupsAndReplacement) {
    NSAutoreleasePool pool;
    // Group 1 takes the first letter and group 2 the rest. Group 2 may be empty, so a one-letter
    // word still matches.
    NSRegularExpression* words =
        NSRegularExpression::regularExpressionWithPattern(S("(\\w)(\\w*)"), 0, nullptr);
    ASSERT_NE(words, nullptr);
    NSString* text = S("alpha beta gamma");
    NSRange all = NSMakeRange(0, static_cast<NSUInteger>(text->length()));
    EXPECT_EQ(words->numberOfCaptureGroups(), 2u);
    EXPECT_EQ(words->numberOfMatchesInString(text, 0, all), 3u);
    // The range covers units 1 to 15, so the first match is "lpha" at 1 and group 1 is "l".
    NSTextCheckingResult* first = words->firstMatchInString(text, 0, NSMakeRange(1, 15));
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->range().location, 1u);  // the search starts inside the range
    EXPECT_EQ(first->rangeAtIndex(1).length, 1u);
    NSArray* matches = words->matchesInString(text, 0, all);
    ASSERT_EQ(matches->count(), 3u);
    EXPECT_EQ(static_cast<NSTextCheckingResult*>(matches->objectAtIndex(2))->range().location, 11u);
    // The template puts the rest of the word before its first letter, so "beta" turns into "etab";
    // text between matches is kept.
    EXPECT_EQ(U8(words->stringByReplacingMatchesInString(text, 0, all, S("$2$1"))), "lphaa etab ammag");
    EXPECT_EQ(words->rangeOfFirstMatchInString(S("  "), 0, NSMakeRange(0, 2)).location, NSNotFound);
    // An unanchored search would find the x at 1. Anchored, the match must begin at the range
    // start, which is a space.
    EXPECT_EQ(words->rangeOfFirstMatchInString(S(" x"), NSMatchingAnchored, NSMakeRange(0, 2)).location,
              NSNotFound);

    // Line anchors let ^ match after each newline, and ignoring case admits "Bcd". "abc" starts
    // with another letter, which leaves two matches.
    NSRegularExpression* lines = NSRegularExpression::regularExpressionWithPattern(
        S("^b.*$"), NSRegularExpressionAnchorsMatchLines | NSRegularExpressionCaseInsensitive, nullptr);
    NSString* multi = S("abc\nBcd\nbx");
    EXPECT_EQ(lines->numberOfMatchesInString(multi, 0, NSMakeRange(0, 10)), 2u);

    NSError* error = nullptr;
    EXPECT_EQ(NSRegularExpression::regularExpressionWithPattern(S("(unclosed"), 0, &error), nullptr);
    ASSERT_NE(error, nullptr);
    EXPECT_EQ(CFErrorGetCode(error), 2048);
}

TEST(NSPredicate, SelfMatchesIsAWholeStringMatch) {
    NSAutoreleasePool pool;
    // MATCHES must consume the entire string: "123a" and "a123" both contain digits but fail.
    NSPredicate* digits = NSPredicate::predicateWithFormat(NSSTR("SELF MATCHES %@"), NSSTR("[0-9]+"));
    ASSERT_NE(digits, nullptr);
    EXPECT_TRUE(digits->evaluateWithObject(S("12345")));
    EXPECT_FALSE(digits->evaluateWithObject(S("123a")));
    EXPECT_FALSE(digits->evaluateWithObject(S("a123")));
    EXPECT_FALSE(digits->evaluateWithObject(nullptr));
    NSPredicate* folded = NSPredicate::predicateWithFormat(NSSTR("SELF MATCHES[c] %@"), NSSTR("abc"));
    EXPECT_TRUE(folded->evaluateWithObject(S("ABC")));
    // An operator the parser does not take yields null rather than a predicate, so the result
    // needs a check before use.
    EXPECT_EQ(NSPredicate::predicateWithFormat(NSSTR("SELF CONTAINS %@"), NSSTR("x")), nullptr);
}

TEST(NSSpellChecker, CountsWordsByTheWordBreakRules) {
    NSSpellChecker* checker = NSSpellChecker::sharedSpellChecker();
    struct Case {
        const char* text;
        NSInteger words;
    };
    // Spaces and punctuation are not counted, and the apostrophe in "don't" and the point in
    // "3.14" do not split a word, so "3.14 is pi" has three.
    const Case cases[] = {
        {"", 0}, {"one", 1}, {"two words", 2}, {"  three, short; words! ", 3}, {"don't stop", 2}, {"3.14 is pi", 3},
    };
    NSAutoreleasePool pool;
    for (const Case& c : cases)
        EXPECT_EQ(checker->countWordsInString(S(c.text), nullptr), c.words) << c.text;
}

TEST(CFDateFormatter, PatternsStylesAndTimeZones) {
    NSAutoreleasePool pool;
    CFLocaleRef english = CFLocaleCreate(nullptr, CFSTR("en_US"));
    // Neither style matters here, because the explicit pattern set next decides the output.
    CFDateFormatterRef formatter =
        CFDateFormatterCreate(nullptr, english, kCFDateFormatterNoStyle, kCFDateFormatterNoStyle);
    CFDateFormatterSetFormat(formatter, CFSTR("yyyy-MM-dd HH:mm"));
    CFTimeZoneRef gmt = CFTimeZoneCreateWithTimeIntervalFromGMT(nullptr, 0);
    // Without an explicit zone the text would depend on the zone of the machine running the test.
    CFDateFormatterSetProperty(formatter, kCFDateFormatterTimeZone, gmt);
    // 2001-01-01 00:00 GMT plus one day, two hours and three minutes.
    CFAbsoluteTime at = 86400 + 2 * 3600 + 3 * 60;
    CFStringRef text = CFDateFormatterCreateStringWithAbsoluteTime(nullptr, formatter, at);
    EXPECT_EQ(CFStringGetUTF8(text), "2001-01-02 02:03");
    CFRelease(text);
    CFTimeZoneRef plusTwo = CFTimeZoneCreateWithTimeIntervalFromGMT(nullptr, 2 * 3600);
    EXPECT_EQ(CFStringGetUTF8(CFTimeZoneGetName(plusTwo)), "GMT+02:00");
    EXPECT_EQ(CFTimeZoneGetSecondsFromGMT(plusTwo, at), 7200);
    // The same formatter must pick up the new zone: the instant is unchanged, but 02:03 now reads
    // 04:03.
    CFDateFormatterSetProperty(formatter, kCFDateFormatterTimeZone, plusTwo);
    text = CFDateFormatterCreateStringWithAbsoluteTime(nullptr, formatter, at);
    EXPECT_EQ(CFStringGetUTF8(text), "2001-01-02 04:03");
    CFRelease(text);
    // The locale and the GMT zone stay alive past this formatter because the next one uses them
    // too.
    CFRelease(formatter);

    CFDateFormatterRef styled =
        CFDateFormatterCreate(nullptr, english, kCFDateFormatterMediumStyle, kCFDateFormatterNoStyle);
    CFDateFormatterSetProperty(styled, kCFDateFormatterTimeZone, gmt);
    text = CFDateFormatterCreateStringWithAbsoluteTime(nullptr, styled, at);
    EXPECT_EQ(CFStringGetUTF8(text), "Jan 2, 2001");
    CFRelease(text);
    // The medium date style resolves to a concrete pattern for the locale, which can be read back.
    EXPECT_EQ(CFStringGetUTF8(CFDateFormatterGetFormat(styled)), "MMM d, y");
    CFRelease(styled);

    EXPECT_NE(NSTimeZone::timeZoneWithName(S("Europe/Berlin")), nullptr);
    EXPECT_EQ(NSTimeZone::timeZoneWithName(S("Nowhere/Atlantis")), nullptr);
    CFRelease(plusTwo);
    CFRelease(gmt);
    CFRelease(english);
}

}  // namespace
