// Shift, Exchange, Balance and Select Paragraph over texts.

#include "transforms/EditingCores.h"

#include <gtest/gtest.h>

namespace {

// After the tab width, the settings' flags are: shift by one space, shift right, indent with
// spaces, and indent empty lines too. Blank lines stay as they are unless the last flag is set.
// Moving "\ta" left by one space first turns the tab into its four columns and then drops one,
// which leaves three spaces.
TEST(ShiftLines, IndentationByTabWidthOrOneSpace) {
    const struct {
        const char16_t* block;
        ShiftSettings settings;
        const char16_t* shifted;
    } cases[] = {
        {u"  a\n  b\n", {4, false, true, false, false}, u"\t  a\n\t  b\n"},
        {u"\t  a\n\t  b\n", {4, false, false, false, false}, u"  a\n  b\n"},
        {u"a\n\n  \nb", {4, false, true, false, false}, u"\ta\n\n  \n\tb"},
        {u"a\n\n", {4, false, true, false, true}, u"\ta\n\t\n"},
        {u"a\n", {4, false, false, false, false}, u"a\n"},
        {u"a\n", {4, true, true, false, false}, u" a\n"},
        {u"  a\n", {4, false, true, true, false}, u"      a\n"},
        {u"\ta", {4, true, false, false, false}, u"   a"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(CreateShiftedLines(c.block, c.settings), c.shifted);
}

// The lines start at 0, 4 and 8, and the text ends at 13. A range of 5 to 6 grows to 4 to 8, line
// feed included.
TEST(ShiftLines, TheRangeBecomesWholeLines) {
    const std::u16string text = u"one\ntwo\nthree";
    long start = 5, end = 6;
    ExtendToShiftLines(text, &start, &end);
    EXPECT_EQ(start, 4);
    EXPECT_EQ(end, 8);
    // An end that already lies at the start of a line must not pull that line in, so 8 stays 8.
    start = 0, end = 8;
    ExtendToShiftLines(text, &start, &end);
    EXPECT_EQ(end, 8);
    // A caret takes its whole line; the last one has no line feed and ends with the text.
    start = 9, end = 9;
    ExtendToShiftLines(text, &start, &end);
    EXPECT_EQ(start, 8);
    EXPECT_EQ(end, 13);
}

// Rebuilds the full text: CreateExchangedText supplies the part from firstStart to secondEnd,
// including what lies between the two spans, and the rest is kept around it.
std::u16string Exchanged(const std::u16string& text, long start, long end, bool words) {
    ExchangeSpans spans;
    if (!FindExchangeSpans(text, start, end, words, &spans))
        return u"(nothing)";
    return text.substr(0, size_t(spans.firstStart)) + CreateExchangedText(text, spans) +
           text.substr(size_t(spans.secondEnd));
}

// At a line's end the two items before the caret are swapped, at its start the two after it. A
// selection swaps its first and last character, or the words its ends touch: 3 to 9 in "a one, two
// b" starts inside "one" and ends inside "two". Nothing is exchanged across a line feed or within
// a single word.
TEST(Exchange, CharactersAndWordsAroundTheCaret) {
    EXPECT_EQ(Exchanged(u"xab\nz", 3, 3, false), u"xba\nz");
    EXPECT_EQ(Exchanged(u"x\nab", 2, 2, false), u"x\nba");
    EXPECT_EQ(Exchanged(u"abc", 1, 1, false), u"bac");
    EXPECT_EQ(Exchanged(u"abcd", 0, 4, false), u"dbca");
    EXPECT_EQ(Exchanged(u"a", 1, 1, false), u"(nothing)");
    EXPECT_EQ(Exchanged(u"one two", 7, 7, true), u"two one");
    EXPECT_EQ(Exchanged(u"one two\nx", 0, 0, true), u"two one\nx");
    EXPECT_EQ(Exchanged(u"one two", 3, 3, true), u"two one");
    EXPECT_EQ(Exchanged(u"onetwo", 3, 3, true), u"(nothing)");
    EXPECT_EQ(Exchanged(u"a one, two b", 3, 9, true), u"a two, one b");
    EXPECT_EQ(Exchanged(u"one\ntwo", 3, 3, true), u"(nothing)");
}

TEST(Balance, EnclosingPairsOutwardThenNone) {
    const std::u16string text = u"f(a[1])";
    long start = 5, end = 5;
    ASSERT_TRUE(FindEnclosingPairInText(text, &start, &end, false, nullptr));
    EXPECT_EQ(text.substr(size_t(start), size_t(end - start)), u"1");
    // The range now equals the inside of the brackets, so the next call must move on to the
    // parentheses instead of finding the same pair again.
    ASSERT_TRUE(FindEnclosingPairInText(text, &start, &end, false, nullptr));
    EXPECT_EQ(text.substr(size_t(start), size_t(end - start)), u"a[1]");
    EXPECT_FALSE(FindEnclosingPairInText(text, &start, &end, false, nullptr));
    // The fourth argument set to true makes the range take in the delimiters themselves.
    start = end = 5;
    ASSERT_TRUE(FindEnclosingPairInText(text, &start, &end, true, nullptr));
    EXPECT_EQ(text.substr(size_t(start), size_t(end - start)), u"[1]");
}

TEST(Balance, StringsAreSkippedAndAForeignCloserFails) {
    const std::u16string text = u"(a \")\" b)";
    // Reports the quoted run at 3 to 6, whose closing parenthesis at 4 must not count as a partner
    // for the one at 0.
    const SkippedRunAt strings = [](long offset, long* s, long* e) {
        *s = 3;
        *e = 6;
        return offset >= 3 && offset < 6;
    };
    long start = 7, end = 7;
    ASSERT_TRUE(FindEnclosingPairInText(text, &start, &end, true, strings));
    EXPECT_EQ(start, 0);
    EXPECT_EQ(end, 9);
    // From offset 2 the first closer met is the square bracket at 3, which does not match the open
    // parenthesis; the search fails rather than passing over it.
    const std::u16string foreign = u"(a ] b)";
    start = end = 2;
    EXPECT_FALSE(FindEnclosingPairInText(foreign, &start, &end, false, nullptr));
    const std::u16string deep = std::u16string(200000, u'(') + u"x" + std::u16string(200000, u')');
    start = end = 200000;
    EXPECT_TRUE(FindEnclosingPairInText(deep, &start, &end, false, nullptr));
}

// Offset 4 is the line feed after "b", so the paragraph is 3 to 7. The line holding just two
// spaces counts as blank and ends it.
TEST(SelectParagraph, TheRunOfNonBlankLines) {
    const std::u16string text = u"a\n\nb\nc\n  \nd";
    long start = 4, end = 4;
    ASSERT_TRUE(FindParagraphInText(text, &start, &end));
    EXPECT_EQ(text.substr(size_t(start), size_t(end - start)), u"b\nc\n");
    // The range is already the whole paragraph, so there is nothing further to select.
    EXPECT_FALSE(FindParagraphInText(text, &start, &end));
    start = 1, end = 3;
    EXPECT_FALSE(FindParagraphInText(text, &start, &end));
}

}  // namespace
