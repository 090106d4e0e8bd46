/*
 * Checks how well an abbreviation fits a string, as a score from 0 to 1 together with the set of
 * matched positions. A table fixes exact scores and positions, a second test scores parts of both
 * strings given by ranges, and a third compares file names with each other. A small helper turns
 * the index set into a vector so that positions can be compared directly.
 */
#include "foundation/AbbreviationScoring.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

std::vector<NSUInteger> Indexes(const NSIndexSet* set) {
    std::vector<NSUInteger> indexes;
    set->enumerateIndexesUsingBlock([&](NSUInteger index, bool*) { indexes.push_back(index); });
    return indexes;
}

TEST(AbbreviationScoring, ScoresTheWorkedExamples) {
    NSAutoreleasePool pool;
    // The figures fit an average over the characters of the string. In "FooBar" the matched F and
    // B count 1 each, the trailing "ar" 0.9 each and the skipped "oo" 1.7 together: 5.5 / 6. In
    // "abc" the skipped b counts nothing, which gives 2 / 3.
    const struct {
        std::u16string string, abbreviation;
        float score;
        std::vector<NSUInteger> mask;
    } cases[] = {
        {u"", u"", 0.9f, {}},
        {u"anything", u"", 0.9f, {}},
        {u"ab", u"abc", 0.0f, {}},
        {u"ab", u"ab", 1.0f, {0, 1}},
        {u"abc", u"ac", 2.0f / 3.0f, {0, 2}},
        {u"FooBar", u"fb", 0.9166667f, {0, 3}},
        {u"foo bar", u"fb", 0.9285714f, {0, 4}},
        {u"main.c", u"mc", 0.925f, {0, 5}},
        {u"xab", u"ab", 2.0f / 3.0f, {1, 2}},
        {u"\u00C9t\u00E9", u"e", 0.9333333f, {0}},  // case and diacritics are ignored
        {u"abc", u"x", 0.0f, {}},
    };
    for (const auto& c : cases) {
        NSMutableIndexSet* mask = NSMutableIndexSet::indexSet();
        const float score =
            TextRanking::scoreForAbbreviation(NSStringWithU16(c.string), NSStringWithU16(c.abbreviation), mask);
        EXPECT_NEAR(score, c.score, 1e-6f) << std::string(c.string.begin(), c.string.end());
        EXPECT_EQ(Indexes(mask), c.mask) << std::string(c.string.begin(), c.string.end());
    }
    EXPECT_FLOAT_EQ(TextRanking::scoreForAbbreviation(NSSTR("FooBar"), NSSTR("fb"), nullptr), 0.9166667f);
}

TEST(AbbreviationScoring, ScoresPartsGivenByRanges) {
    NSAutoreleasePool pool;
    // "bar" of "foo bar" against "xb" without its x: a match at the start.
    const NSRange string = NSMakeRange(4, 3), abbreviation = NSMakeRange(1, 1);
    NSMutableIndexSet* mask = NSMutableIndexSet::indexSet();
    EXPECT_NEAR(TextRanking::scoreForAbbreviationWithRanges(NSSTR("foo bar"), NSSTR("xb"), mask, &string, &abbreviation),
                (0.9f * 2 + 1) / 3, 1e-6f);
    // The position counts from the start of the whole string, not of the range.
    EXPECT_EQ(Indexes(mask), std::vector<NSUInteger>{4});
}

TEST(AbbreviationScoring, BetterFitsRankHigher) {
    NSAutoreleasePool pool;
    auto score = [](const char16_t* string) {
        return TextRanking::scoreForAbbreviation(NSStringWithU16(string), NSSTR("tv"), nullptr);
    };
    // Here t and v begin words, while in "stave" they lie inside one.
    EXPECT_GT(score(u"TextView.cpp"), score(u"stave.cpp"));
    EXPECT_GT(score(u"text view.cpp"), score(u"stave.cpp"));
    EXPECT_EQ(score(u"banana"), 0.0f);
}

}  // namespace
