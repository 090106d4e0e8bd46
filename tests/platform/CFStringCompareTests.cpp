/*
 * Checks how strings are ordered, searched and rewritten under the option flags, first through the
 * CF functions and then through the NSString methods. Two table suites feed rows of UTF-8 text,
 * flags and an expected answer to a test body that builds the strings and makes the call; separate
 * tests handle locales, ranges, character sets and replacement. Locations and lengths count UTF-16
 * units, so an emoji takes two. Created strings are released by a scope guard or by hand, while
 * autoreleased Cocoa strings need a pool opened first.
 */
#include "Foundation/NSString.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Owns one created string until the scope ends, so a failing ASSERT, which returns from the test
// early, still releases it. Copying is deleted because two owners would release the same reference
// twice.
struct Released {
    CFStringRef string;
    explicit Released(const char* utf8) : string(CFStringCreateWithUTF8(utf8)) {}
    ~Released() { CFRelease(string); }
    Released(const Released&) = delete;
    Released& operator=(const Released&) = delete;
};

// One row: expected is the order of a relative to b. The test derives the opposite order by
// negating it, which works because the three results are -1, 0 and 1.
struct CompareCase {
    const char* a;
    const char* b;
    CFStringCompareFlags options;
    CFComparisonResult expected;
};

class CompareTable : public ::testing::TestWithParam<CompareCase> {};

TEST_P(CompareTable, OrdersAsTheOptionsSay) {
    const CompareCase& c = GetParam();
    Released a(c.a), b(c.b);
    EXPECT_EQ(CFStringCompare(a.string, b.string, c.options), c.expected)
        << '"' << c.a << "\" vs \"" << c.b << "\" options " << c.options;
    // The reverse order gives the reverse answer.
    EXPECT_EQ(CFStringCompare(b.string, a.string, c.options), -c.expected);
}

INSTANTIATE_TEST_SUITE_P(
    Options, CompareTable,
    ::testing::Values(
        CompareCase{"abc", "abc", 0, kCFCompareEqualTo},
        CompareCase{"abc", "abd", 0, kCFCompareLessThan},
        CompareCase{"ab", "abc", 0, kCFCompareLessThan},
        CompareCase{"ABC", "abc", 0, kCFCompareLessThan},  // units: 'A' < 'a'
        CompareCase{"ABC", "abc", kCFCompareCaseInsensitive, kCFCompareEqualTo},
        CompareCase{"Stra\u00dfe", "STRASSE", kCFCompareCaseInsensitive, kCFCompareEqualTo},  // full folding
        CompareCase{"\u00e9", "e\u0301", 0, kCFCompareGreaterThan},                           // literal: units differ
        CompareCase{"\u00e9", "e\u0301", kCFCompareNonliteral, kCFCompareEqualTo},
        CompareCase{"\u00c9", "e\u0301", kCFCompareNonliteral | kCFCompareCaseInsensitive, kCFCompareEqualTo},
        CompareCase{"r\u00e9sum\u00e9", "resume", kCFCompareDiacriticInsensitive, kCFCompareEqualTo},
        CompareCase{"R\u00c9SUM\u00c9", "resume", kCFCompareDiacriticInsensitive | kCFCompareCaseInsensitive,
                    kCFCompareEqualTo},
        CompareCase{"\uff21\uff22", "AB", kCFCompareWidthInsensitive, kCFCompareEqualTo},
        CompareCase{"\uff41", "A", kCFCompareWidthInsensitive | kCFCompareCaseInsensitive, kCFCompareEqualTo},
        CompareCase{"file9", "file10", 0, kCFCompareGreaterThan},
        CompareCase{"file9", "file10", kCFCompareNumerically, kCFCompareLessThan},
        CompareCase{"file010", "file10", kCFCompareNumerically, kCFCompareEqualTo},
        CompareCase{"a2b10", "a2b9", kCFCompareNumerically, kCFCompareGreaterThan},
        CompareCase{"File9", "file10", kCFCompareNumerically | kCFCompareCaseInsensitive, kCFCompareLessThan},
        CompareCase{"file010", "file10", kCFCompareNumerically | kCFCompareForcedOrdering, kCFCompareLessThan},
        CompareCase{"ABC", "abc", kCFCompareCaseInsensitive | kCFCompareForcedOrdering, kCFCompareLessThan},
        CompareCase{"", "", 0, kCFCompareEqualTo},
        CompareCase{"", "a", kCFCompareCaseInsensitive, kCFCompareLessThan}));

TEST(CFStringCompare, LocalizedOrderFollowsTheCollation) {
    CFLocaleRef root = CFLocaleGetSystem();
    // Compares the whole of x with y under the system locale, adding the localized flag to
    // whatever the caller passes. The result is a plain value, so both strings can be released on
    // return.
    auto localized = [&](const char* x, const char* y, CFStringCompareFlags options) {
        Released a(x), b(y);
        return CFStringCompareWithOptionsAndLocale(a.string, b.string, CFRangeMake(0, CFStringGetLength(a.string)),
                                                   options | kCFCompareLocalized, root);
    };
    EXPECT_EQ(localized("apple", "Banana", 0), kCFCompareLessThan);  // units would put 'B' first
    EXPECT_EQ(localized("\u00e9clair", "ezra", 0), kCFCompareLessThan);
    EXPECT_EQ(localized("a", "A", kCFCompareCaseInsensitive), kCFCompareEqualTo);
    EXPECT_EQ(localized("\u00e1", "a", kCFCompareDiacriticInsensitive), kCFCompareEqualTo);
    EXPECT_EQ(localized("A9", "A10", kCFCompareNumerically), kCFCompareLessThan);
    EXPECT_EQ(localized("A9", "A10", 0), kCFCompareGreaterThan);
    // Sweden sorts \u00e4 after z; the root locale with a.
    Released ae("\u00e4"), z("z");
    // A created locale belongs to the test and is released at the end; the one from
    // CFLocaleGetSystem is only borrowed and is not.
    CFLocaleRef swedish = CFLocaleCreate(nullptr, CFSTR("sv_SE"));
    EXPECT_EQ(CFStringCompareWithOptionsAndLocale(ae.string, z.string, CFRangeMake(0, 1), kCFCompareLocalized,
                                                  swedish),
              kCFCompareGreaterThan);
    EXPECT_EQ(localized("\u00e4", "z", 0), kCFCompareLessThan);
    CFRelease(swedish);
}

// The range (2, 3) selects units 2 to 4 of the first string, which are abc. The second string is
// compared whole, so the surrounding x's must not count.
TEST(CFStringCompare, RangeRestrictsTheFirstString) {
    Released a("xxabcxx"), b("abc");
    EXPECT_EQ(CFStringCompareWithOptions(a.string, b.string, CFRangeMake(2, 3), 0), kCFCompareEqualTo);
}

struct FindCase {
    const char* text;
    const char* pattern;
    CFStringCompareFlags options;
    CFIndex location;  // kCFNotFound when absent
    CFIndex length;
};

class FindTable : public ::testing::TestWithParam<FindCase> {};

TEST_P(FindTable, FindsWhereTheOptionsSay) {
    const FindCase& c = GetParam();
    Released text(c.text), pattern(c.pattern);
    CFRange found = CFStringFind(text.string, pattern.string, c.options);
    EXPECT_EQ(found.location, c.location) << '"' << c.pattern << "\" in \"" << c.text << "\" options " << c.options;
    if (c.location != kCFNotFound) {
        EXPECT_EQ(found.length, c.length);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Options, FindTable,
    ::testing::Values(
        FindCase{"hello world", "o", 0, 4, 1},
        FindCase{"hello world", "o", kCFCompareBackwards, 7, 1},
        FindCase{"hello world", "hello", kCFCompareAnchored, 0, 5},
        FindCase{"hello world", "world", kCFCompareAnchored, kCFNotFound, 0},
        FindCase{"hello world", "world", kCFCompareAnchored | kCFCompareBackwards, 6, 5},
        FindCase{"hello world", "hello", kCFCompareAnchored | kCFCompareBackwards, kCFNotFound, 0},
        FindCase{"Hello World", "WORLD", 0, kCFNotFound, 0},
        FindCase{"Hello World", "WORLD", kCFCompareCaseInsensitive, 6, 5},
        FindCase{"Hello World", "hello", kCFCompareCaseInsensitive | kCFCompareAnchored, 0, 5},
        FindCase{"stra\u00dfe", "SS", kCFCompareCaseInsensitive, 4, 1},  // folds to "ss": the whole sharp s
        FindCase{"stra\u00dfe", "s", kCFCompareCaseInsensitive | kCFCompareBackwards, 0, 1},  // never half of it
        FindCase{"caf\u00e9", "e\u0301", kCFCompareNonliteral, 3, 1},
        FindCase{"cafe\u0301", "\u00e9", kCFCompareNonliteral, 3, 2},
        FindCase{"cafe\u0301", "e", kCFCompareNonliteral, kCFNotFound, 0},  // the mark belongs to the e
        FindCase{"cafe\u0301", "e", kCFCompareDiacriticInsensitive, 3, 2},
        FindCase{"Caf\u00c9 noir", "cafe", kCFCompareDiacriticInsensitive | kCFCompareCaseInsensitive, 0, 4},
        FindCase{"\uff21\uff22\uff23", "bc", kCFCompareWidthInsensitive | kCFCompareCaseInsensitive, 1, 2},
        FindCase{"abcabc", "bc", kCFCompareCaseInsensitive | kCFCompareBackwards, 4, 2},
        FindCase{"", "a", 0, kCFNotFound, 0},
        FindCase{"abc", "", 0, kCFNotFound, 0},
        FindCase{"a\U0001F600b", "b", kCFCompareCaseInsensitive, 3, 1}));

TEST(CFStringFind, WithinARange) {
    Released text("abcabc"), pattern("abc");
    CFRange found;
    // The range holds bcabc, so the match at 0 is out of reach. The location is counted from the
    // start of the string, not of the range, giving 3.
    EXPECT_TRUE(CFStringFindWithOptions(text.string, pattern.string, CFRangeMake(1, 5), 0, &found));
    EXPECT_EQ(found.location, 3);
    // Units 1 to 4 are bcab; the match at 3 needs unit 5 and must not run past the range.
    EXPECT_FALSE(CFStringFindWithOptions(text.string, pattern.string, CFRangeMake(1, 4), 0, &found));
    // Units 0 to 4 are abcab, so even from the back the only complete match is at 0.
    EXPECT_TRUE(
        CFStringFindWithOptions(text.string, pattern.string, CFRangeMake(0, 5), kCFCompareBackwards, &found));
    EXPECT_EQ(found.location, 0);
}

TEST(CFStringFind, PrefixSuffixAndCharacterSets) {
    EXPECT_TRUE(CFStringHasPrefix(CFSTR("prefix"), CFSTR("pre")));
    EXPECT_FALSE(CFStringHasPrefix(CFSTR("prefix"), CFSTR("Pre")));
    // An empty prefix does not count as present, in line with the empty pattern in the find table.
    EXPECT_FALSE(CFStringHasPrefix(CFSTR("prefix"), CFSTR("")));
    EXPECT_TRUE(CFStringHasSuffix(CFSTR("suffix"), CFSTR("fix")));
    EXPECT_FALSE(CFStringHasSuffix(CFSTR("x"), CFSTR("fix")));

    CFCharacterSetRef digits = CFCharacterSetGetPredefined(kCFCharacterSetDecimalDigit);
    CFRange found;
    Released text("ab12cd3");
    CFRange all = CFRangeMake(0, 7);
    ASSERT_TRUE(CFStringFindCharacterFromSet(text.string, digits, all, 0, &found));
    EXPECT_EQ(found.location, 2);
    ASSERT_TRUE(CFStringFindCharacterFromSet(text.string, digits, all, kCFCompareBackwards, &found));
    EXPECT_EQ(found.location, 6);
    EXPECT_FALSE(CFStringFindCharacterFromSet(text.string, digits, all, kCFCompareAnchored, &found));
    Released emoji("x\U0001F600");
    CFCharacterSetRef symbols = CFCharacterSetGetPredefined(kCFCharacterSetSymbol);
    // Coming from the back, the search first meets the low surrogate at 2. It has to treat units 1
    // and 2 as one character, hence location 1 and length 2.
    ASSERT_TRUE(CFStringFindCharacterFromSet(emoji.string, symbols, CFRangeMake(0, 3), kCFCompareBackwards, &found));
    EXPECT_EQ(found.location, 1);
    EXPECT_EQ(found.length, 2);
}

TEST(CFStringFindAndReplace, ReplacesEveryOccurrenceOrTheAnchoredRun) {
    struct Case {
        const char* text;
        const char* find;
        const char* replacement;
        CFStringCompareFlags options;
        const char* expected;
        CFIndex count;
    };
    // Replacements do not overlap: in aaa the forward search takes units 0 and 1, giving ba, while
    // the backward one takes 1 and 2, giving ab. Anchored replaces a run of adjacent matches from
    // one end, so --a-- loses two dashes at the front, or at the back with the backwards flag, and
    // the other side stays.
    const Case cases[] = {
        {"a-b-c", "-", "+", 0, "a+b+c", 2},
        {"aaa", "aa", "b", 0, "ba", 1},
        {"aaa", "aa", "b", kCFCompareBackwards, "ab", 1},
        {"AbAB", "ab", "x", kCFCompareCaseInsensitive, "xx", 2},
        {"--a--", "-", "", kCFCompareAnchored, "a--", 2},
        {"--a--", "-", "", kCFCompareAnchored | kCFCompareBackwards, "--a", 2},
        {"abc", "z", "y", 0, "abc", 0},
    };
    for (const Case& c : cases) {
        Released text(c.text), find(c.find), replacement(c.replacement);
        // The replacement edits in place, so it needs a mutable copy; a maximum length of 0 sets
        // no limit.
        CFMutableStringRef string = CFStringCreateMutableCopy(nullptr, 0, text.string);
        CFIndex count = CFStringFindAndReplace(string, find.string, replacement.string,
                                               CFRangeMake(0, CFStringGetLength(string)), c.options);
        EXPECT_EQ(CFStringGetUTF8(string), c.expected) << c.text << " / " << c.find;
        EXPECT_EQ(count, c.count) << c.text << " / " << c.find;
        CFRelease(string);
    }
}

// Each search of a replace-all starts where the last match ended; a search that
// folded the rest of the text every time made this quadratic.
TEST(CFStringFindAndReplace, CaseInsensitiveOverALargeText) {
    NSAutoreleasePool pool;
    // Only NEEDLE and needle match. In the third word the accent belongs to the e, and the fourth
    // starts with a fullwidth N, which needs the width flag not given here. Two hits per piece
    // make 32768 in total.
    const std::string piece = "Caf\u00e9 NEEDLE ne\u0301edle \uff2eeedle needle. ";
    const std::string replaced = "Caf\u00e9 pin ne\u0301edle \uff2eeedle pin. ";
    const int repeats = 16 * 1024;  // about 700 KB of text
    std::string text, expected;
    for (int i = 0; i < repeats; ++i) {
        text += piece;
        expected += replaced;
    }
    Released source(text.c_str()), find("needle"), pin("pin");
    for (CFStringCompareFlags direction : {CFStringCompareFlags(0), CFStringCompareFlags(kCFCompareBackwards)}) {
        CFMutableStringRef string = CFStringCreateMutableCopy(nullptr, 0, source.string);
        CFIndex count = CFStringFindAndReplace(string, find.string, pin.string,
                                               CFRangeMake(0, CFStringGetLength(string)),
                                               kCFCompareCaseInsensitive | kCFCompareNonliteral | direction);
        EXPECT_EQ(count, 2 * repeats);
        // Comparing inside EXPECT_TRUE keeps a failure from printing two texts of several hundred
        // kilobytes.
        EXPECT_TRUE(CFStringGetUTF8(string) == expected) << "direction " << direction;
        CFRelease(string);
    }
    NSMutableString* cocoa = NSMutableString::stringWithString(static_cast<const NSString*>(source.string));
    EXPECT_EQ(cocoa->replaceOccurrencesOfString(NSSTR("NEEDLE"), NSSTR("pin"), NSCaseInsensitiveSearch,
                                                NSMakeRange(0, cocoa->length())),
              NSUInteger(2 * repeats));
    EXPECT_TRUE(CFStringGetUTF8(cocoa) == expected);
}

TEST(NSStringCompare, CocoaOptionsAreNonliteralUnlessAsked) {
    NSAutoreleasePool pool;
    NSString* composed = NSString::stringWithUTF8String("\u00e9");
    NSString* decomposed = NSString::stringWithUTF8String("e\u0301");
    EXPECT_EQ(composed->compare(decomposed), NSOrderedSame);
    EXPECT_NE(composed->compare(decomposed, NSLiteralSearch), NSOrderedSame);
    EXPECT_EQ(NSSTR("abc")->caseInsensitiveCompare(NSSTR("ABC")), NSOrderedSame);
    // Digits are read as numbers and case is ignored, so 9 comes before 10 despite the capital F.
    EXPECT_EQ(NSSTR("file9.txt")->localizedStandardCompare(NSSTR("File10.txt")), NSOrderedAscending);
    EXPECT_EQ(NSSTR("TXT")->localizedStandardCompare(NSSTR("txt")), NSOrderedSame);
    EXPECT_EQ(NSSTR("b")->localizedCaseInsensitiveCompare(NSSTR("A")), NSOrderedDescending);

    NSRange r = NSSTR("Hello World")->rangeOfString(NSSTR("o"), NSBackwardsSearch);
    EXPECT_EQ(r.location, 7u);
    r = NSSTR("caf\u00e9")->rangeOfString(decomposed);
    EXPECT_EQ(r.location, 3u);
    r = NSSTR("caf\u00e9")->rangeOfString(decomposed, NSLiteralSearch);
    EXPECT_EQ(r.location, NSNotFound);
    // The range begins after the first R and ends with the string at unit 14, so the first word
    // cannot match whole and the hit is the accented one at 8.
    r = NSSTR("Resume, R\u00e9sum\u00e9")->rangeOfString(NSSTR("resume"), 129, NSMakeRange(1, 13),
                                                          NSLocale::currentLocale());
    EXPECT_EQ(r.location, 8u);
    EXPECT_EQ(r.length, 6u);
    r = NSSTR("abc 123 def")->rangeOfString(NSSTR("[0-9]+"), NSRegularExpressionSearch);
    EXPECT_EQ(r.location, 4u);
    EXPECT_EQ(r.length, 3u);
    r = NSSTR("ABC")->rangeOfString(NSSTR("b"), NSRegularExpressionSearch | NSCaseInsensitiveSearch);
    EXPECT_EQ(r.location, 1u);
    // The digits exist at 4, but an anchored expression must match at the start.
    r = NSSTR("abc 123")->rangeOfString(NSSTR("[0-9]+"), NSRegularExpressionSearch | NSAnchoredSearch);
    EXPECT_EQ(r.location, NSNotFound);
    EXPECT_TRUE(NSSTR("needle in hay")->containsString(NSSTR("in")));
}

}  // namespace
