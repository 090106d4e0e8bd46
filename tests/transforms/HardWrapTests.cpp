// The wrap engine, the paragraph filler and the padding, over the cases of
// each limit and indentation kind.

#include "transforms/HardWrap.h"

#include <gtest/gtest.h>

#include <atomic>

namespace {

// One run of the engine: the input, its options and the expected text. The fill member decides
// whether UnwrapParagraphs runs first; it is separate from the fill option inside HardWrapOptions.
struct WrapCase {
    const char16_t* text;
    HardWrapOptions options;
    bool fill;  // unwrap the paragraphs first, as the command does
    const char16_t* wrapped;
};

std::u16string Wrap(const WrapCase& c, WrapRange* range = nullptr) {
    std::u16string text = c.text;
    WrapRange own{0, long(text.size()), 0, 0};
    WrapRange& r = range ? *range : own;
    // The prefix has to be read before the paragraphs are unwrapped, because unwrapping strips the
    // leading white space it is taken from.
    const std::u16string prefix = c.options.relativeToFirstLine || c.options.indent == kWrapIndentSameAsFirst
                                      ? CollectIndentationPrefix(text, r.start)
                                      : std::u16string();
    if (c.fill)
        UnwrapParagraphs(&r, &text);
    WrapMetrics metrics;
    EXPECT_EQ(HardWrapBuffer(&r, c.options, metrics, prefix, &text), noErr);
    return text;
}

// The fill argument is the engine's own option, on which the added indentation depends; it does
// not unwrap anything by itself.
HardWrapOptions Chars(short width, OSType indent = kWrapIndentNone, bool fill = false, bool relative = false) {
    return {kWrapLimitCharacters, indent, fill, width, relative};
}

// With a limit of 10, "aaaa bbbb" takes 9 and the space at the break is dropped, whereas a hyphen
// stays at the end of its line. Leading spaces are no place to break: six of them leave room for
// "abcd". Width 0 and an unknown limit kind leave the text alone and still answer noErr. The
// Japanese characters count as one each.
TEST(HardWrap, BreaksAtSpacesBreakCharactersOrInsideLongWords) {
    const WrapCase cases[] = {
        {u"aaaa bbbb cccc", Chars(10), false, u"aaaa bbbb\ncccc"},
        {u"abcdefghijklmnopqrstuvwxy", Chars(10), false, u"abcdefghij\nklmnopqrst\nuvwxy"},
        {u"abcdef-ghijklmno", Chars(10), false, u"abcdef-\nghijklmno"},
        {u"      abcdefghijkl", Chars(10), false, u"      abcd\nefghijkl"},
        {u"short\nlines stay", Chars(10), false, u"short\nlines stay"},
        {u"aaaa bbbb cccc", Chars(0), false, u"aaaa bbbb cccc"},
        {u"aaaa bbbb cccc", {OSType(0x3F3F3F3F), kWrapIndentNone, false, 10, false}, false, u"aaaa bbbb cccc"},
        {u"", Chars(10), true, u""},
        {u"a\u3040\u3041\u3042\u3043\u3044\u3045\u3046\u3047\u3048\u3049\u304A", Chars(10), false,
         u"a\u3040\u3041\u3042\u3043\u3044\u3045\u3046\u3047\u3048\n\u3049\u304A"},
    };
    for (const WrapCase& c : cases)
        EXPECT_EQ(Wrap(c), c.wrapped) << std::string(c.text, c.text + std::char_traits<char16_t>::length(c.text));
}

// Indentation counts against the limit. With a tab of four columns "\tone two" is 11 wide and fits
// into 12, while "\tfour five" would be 13 and breaks. In the same way "  three four" fills 12
// exactly, with its prefix of two spaces.
TEST(HardWrap, IndentationKindsWithParagraphFill) {
    const WrapCase cases[] = {
        // Two ragged paragraphs become two filled ones; the empty line stays.
        {u"one two\nthree four five\n\nsix\nseven eight", Chars(12, kWrapIndentNone, true), true,
         u"one two\nthree four\nfive\n\nsix seven\neight"},
        {u"one two three\n\nfour five six", Chars(12, kWrapIndentFirstLine, true), true,
         u"\tone two\nthree\n\n\tfour\nfive six"},
        {u"one two three four", Chars(12, kWrapIndentHanging, true), true, u"one two\n\tthree\n\tfour"},
        {u"one two three four", Chars(12, kWrapIndentAllLines, true), true, u"\tone two\n\tthree\n\tfour"},
        {u"    one two three four five", Chars(16, kWrapIndentNone, true, true), true,
         u"    one two\n    three four\n    five"},
        {u"  one two three four five", Chars(12, kWrapIndentSameAsFirst, true), true,
         u"  one two\n  three four\n  five"},
        // Without paragraph fill no indentation is added.
        {u"one two three four", Chars(12, kWrapIndentAllLines, false), false, u"one two\nthree four"},
        // A prefix as wide as the limit wraps nothing (the fill has run).
        {u"          one two\nthree", Chars(10, kWrapIndentNone, true, true), true, u"one two three"},
    };
    for (const WrapCase& c : cases)
        EXPECT_EQ(Wrap(c), c.wrapped) << std::string(c.text, c.text + std::char_traits<char16_t>::length(c.text));
}

// The first line has the prefix before the tab, the later ones the tab before the prefix. No
// expected text is stored in the case, as it is compared directly below.
TEST(HardWrap, AnIndentationWiderThanTheLimitStillEnds) {
    // Prefix and tab together exceed the limit: each line keeps one character at least.
    const WrapCase c{u"  abc def", Chars(3, kWrapIndentAllLines, true, true), true, nullptr};
    EXPECT_EQ(Wrap(c), u"  \ta\n\t  b\n\t  c\n\t  d\n\t  ef");
}

TEST(HardWrap, TheRangeAndTheSelectionFollowTheChange) {
    std::u16string text = u"keep\naaaa bbbb cccc dddd\ntail";
    // The range covers the second line without its line feed, and the selection is "tail" behind
    // it, so both must move when the text grows.
    WrapRange range{5, 24, 25, 29};
    WrapMetrics metrics;
    // With a tab of one column "\tbbbb" is exactly 5 wide and fits the limit.
    metrics.tabWidth = 1;
    ASSERT_EQ(HardWrapBuffer(&range, Chars(5, kWrapIndentHanging, true), metrics, u"", &text), noErr);
    EXPECT_EQ(text, u"keep\naaaa\n\tbbbb\n\tcccc\n\tdddd\ntail");
    // The three line feeds replace spaces and add no length, but each is followed by a tab: 24 + 3
    // = 27. The selection moves by the same three.
    EXPECT_EQ(range.end, 27);
    EXPECT_EQ(text.substr(size_t(range.selectionStart), size_t(range.selectionEnd - range.selectionStart)), u"tail");
}

// The flag is set before the call, so the engine must notice it while working and answer
// userCanceledErr instead of noErr.
TEST(HardWrap, ASetCancelFlagStops) {
    std::u16string text = u"aaaa bbbb cccc";
    WrapRange range{0, long(text.size()), 0, 0};
    std::atomic<bool> cancel{true};
    EXPECT_EQ(HardWrapBuffer(&range, Chars(5), WrapMetrics{}, u"", &text, &cancel), userCanceledErr);
}

TEST(HardWrap, WindowWidthMeasuresEachCharacter) {
    std::u16string text = u"ab ab ab";
    WrapRange range{0, long(text.size()), 0, 0};
    WrapMetrics metrics;
    metrics.viewWidth = 10 + 2 + 20;  // the limit: 32 - 10 - 2 = 20 points
    metrics.charWidth = 2;
    // By this measure "ab ab" adds up to 2 + 6 + 2 + 2 + 6 = 18, or 20 with the space after it; a
    // third "ab" would bring it to 28, so it goes to the next line. The width of 0 in the options
    // plays no part for the window limit.
    metrics.measure = [](UniChar c) { return c == u'b' ? 6.0f : 2.0f; };  // "ab ab" is 20 points
    ASSERT_EQ(HardWrapBuffer(&range, {kWrapLimitWindow, kWrapIndentNone, false, 0, false}, metrics, u"", &text),
              noErr);
    EXPECT_EQ(text, u"ab ab\nab");
}

// White space around a join shrinks to one space, but trailing spaces on a last line stay, since
// nothing is joined there. A line of spaces, tabs and no-break spaces counts as empty: it is
// emptied and still separates the paragraphs.
TEST(UnwrapParagraphs, JoinsLinesWithSingleSpacesAndKeepsEmptyLines) {
    const struct {
        const char16_t* text;
        const char16_t* unwrapped;
    } cases[] = {
        {u"one  \n\tTwo \n  three\n", u"one Two three\n"},
        {u"a\n \u00A0\t\nb\nc", u"a\n\nb c"},
        {u"a\n\n\nb", u"a\n\n\nb"},
        {u"last line  ", u"last line  "},
        {u"\n", u"\n"},
    };
    for (const auto& c : cases) {
        std::u16string text = c.text;
        WrapRange range{0, long(text.size()), 0, long(text.size())};
        UnwrapParagraphs(&range, &text);
        EXPECT_EQ(text, c.unwrapped);
        // Both ends began at the end of the text and must follow it as it shrinks; the first case
        // goes from 20 units to 14.
        EXPECT_EQ(range.end, long(text.size()));
        EXPECT_EQ(range.selectionEnd, long(text.size()));
    }
}

TEST(PadLinesToWidth, PadsEveryLineWithALineFeed) {
    std::u16string text = u"ab\n\tc\nlongerline\nend";
    WrapRange range{0, long(text.size()), 0, 0};
    long start = -1, end = -1;
    // Width 6 with tabs of 4: "ab" gets four spaces, and "\tc" is 5 columns wide and gets one. The
    // line that is already too long and the last one, which has no line feed, are left alone.
    ASSERT_EQ(PadLinesToWidth(&range, &text, 6, 4, &start, &end), noErr);
    EXPECT_EQ(text, u"ab    \n\tc \nlongerline\nend");
    // Start and end were set to -1 beforehand, so these checks show that the function filled them
    // in, the end being measured after padding.
    EXPECT_EQ(start, 0);
    EXPECT_EQ(end, long(text.size()));
}

}  // namespace
