// Quote prefixes, the quote-level changes, the quoted paragraph and Rewrap.

#include "transforms/QuoteLevels.h"

#include <gtest/gtest.h>

namespace {

// The length covers leading blanks, the quote characters with the blanks between them, and one
// space after the last. "   > text" gives 3 + 1 + 1 = 5, while ">  two spaces" gives 2 because its
// second space belongs to the text. Blanks without a quote character are no prefix, so "  \t"
// gives 0.
TEST(QuoteLevels, PrefixesAreQuoteCharactersWithBlanksAndOneSpaceEach) {
    const struct {
        const char16_t* line;
        long length;
    } cases[] = {
        {u"> text", 2}, {u">> text", 3}, {u"> > text", 4}, {u"   > text", 5}, {u"text", 0}, {u"}]|:/#% x", 8},
        {u">  two spaces", 2}, {u"  \t", 0}, {u"", 0}, {u"\u0000> x", 0},
    };
    for (const auto& c : cases) {
        const std::u16string text = c.line;
        const std::vector<QuotedLine> lines = ParseQuotedLines(text);
        // An empty text parses to no lines at all, so lines[0] may be read only when there is
        // text.
        ASSERT_EQ(lines.size(), text.empty() ? 0u : 1u);
        if (!text.empty()) {
            EXPECT_EQ(lines[0].quoteLength, c.length) << std::string(text.begin(), text.end());
        }
    }
}

// Increasing marks empty lines too, but adds nothing after the closing line feed or to an empty
// text. Decreasing takes off one level and leaves unquoted lines alone; stripping removes the
// whole prefix with its leading blanks.
TEST(QuoteLevels, IncreaseDecreaseAndStrip) {
    EXPECT_EQ(CreateTextWithQuoteLevelIncreased(u"one\n\ntwo\n", u"> "), u"> one\n> \n> two\n");
    EXPECT_EQ(CreateTextWithQuoteLevelIncreased(u"", u"> "), u"");
    EXPECT_EQ(CreateTextWithQuoteLevelDecreased(u"> > text\nplain\n"), u"> text\nplain\n");
    EXPECT_EQ(CreateTextWithQuoteLevelDecreased(u"plain"), u"plain");
    EXPECT_EQ(CreateTextWithQuotesStripped(u"   > text"), u"text");
    EXPECT_EQ(CreateTextWithQuotesStripped(u"> > a\n>b\nc"), u"a\nb\nc");
}

TEST(QuoteLevels, TheQuotedParagraphAroundTheCaret) {
    const std::u16string text = u"intro\n> one\n> two\n>\n> three\n";
    // Both offsets go in as the caret and come out as the paragraph's range. The first line takes
    // 6 units, so 8 lies in "> one"; the range comes out as 6 to 18, ending before the bare ">"
    // that separates paragraphs.
    long start = 8, end = 8;
    EXPECT_TRUE(FindQuotedParagraphInText(text, &start, &end));
    EXPECT_EQ(text.substr(size_t(start), size_t(end - start)), u"> one\n> two\n");
    // At 0 the caret is in the unquoted line. The quoted line below it is not part of the same
    // paragraph, so only "intro\n" is found, and that still counts as a success.
    start = 0, end = 0;
    EXPECT_TRUE(FindQuotedParagraphInText(text, &start, &end));
    EXPECT_EQ(text.substr(size_t(start), size_t(end - start)), u"intro\n");
}

RewrapOptions Rewrap(short width, bool fill) {
    RewrapOptions options;
    options.width = width;
    options.paragraphFill = fill;
    return options;
}

TEST(Rewrap, ParagraphsKeepTheirPrefixOnEveryNewLine) {
    struct Case {
        const char16_t* text;
        RewrapOptions options;
        const char16_t* rewrapped;
    };
    // The option sets build on each other: leaveOne is a copy of removeSpaces with one more
    // switch, so a change to removeSpaces above the copy reaches both.
    RewrapOptions removeSpaces = Rewrap(72, true);
    removeSpaces.removeQuoteSpaces = true;
    RewrapOptions leaveOne = removeSpaces;
    leaveOne.leaveTrailingQuoteSpace = true;
    RewrapOptions padded = Rewrap(10, false);
    padded.padColumns = true;
    const Case cases[] = {
        {u"> one two three\n> four five six\n", Rewrap(20, true), u"> one two three four\n> five six\n"},
        {u"> one two\n> three four five six seven\n>\n> eight\n", Rewrap(20, true),
         u"> one two three four\n> five six seven\n>\n> eight\n"},
        {u"> one two three four five six\n> x\n", Rewrap(20, false), u"> one two three four\n> five six\n> x\n"},
        {u"> > a\n> > b", removeSpaces, u">>a b"},
        {u"> > a\n> > b", leaveOne, u">> a b"},
        {u"> a b\n> > c d\n", Rewrap(72, true), u"> a b\n> > c d\n"},
        {u"ab cd ef\n", padded, u"ab cd ef  \n"},
        {u"", Rewrap(20, true), u""},
    };
    // The width includes the prefix: "> one two three four" is 2 + 18 = 20 columns and just fits.
    // With paragraphFill lines of one paragraph are joined first; without it "> x" stays on its
    // own line. Lines of different quote levels are not joined. Padding fills the 8 columns of "ab
    // cd ef" up to 10.
    for (const Case& c : cases) {
        std::u16string out;
        ASSERT_EQ(CreateRewrappedText(c.text, c.options, nullptr, &out), noErr);
        EXPECT_EQ(out, c.rewrapped) << std::string(c.text, c.text + std::char_traits<char16_t>::length(c.text));
    }
}

TEST(Rewrap, ASetCancelFlagGivesNothing) {
    std::atomic<bool> cancel{true};
    std::u16string out = u"untouched";
    EXPECT_EQ(CreateRewrappedText(u"> a b c\n", Rewrap(3, true), &cancel, &out), userCanceledErr);
    // A cancelled run leaves the caller's string as it was and doesn't clear it.
    EXPECT_EQ(out, u"untouched");
}

}  // namespace
