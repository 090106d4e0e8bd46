// The line transformations behind the text commands, on small blocks: the
// order of sorted lines, numbering, prefixes, repeated lines, lines holding
// a string, quotes; a block's final line feed always stays as it was.

#include "textview/TextLineTransforms.h"

#include <gtest/gtest.h>

TEST(TextLineTransforms, SortLinesOrdersByTheSettings) {
    struct Row {
        const char16_t* before;
        SortLinesSettings settings;
        const char16_t* after;
    } rows[] = {
        {u"pear\nApple\nfig\n", {}, u"Apple\nfig\npear\n"},
        {u"b\nB\na\nA", {false, true, false}, u"A\nB\na\nb"},
        {u"b\nB\na\nA", {}, u"A\na\nB\nb"},  // letters alike; ties in code order
        {u"10 x\n9 y\nz\n-1 w\n", {false, false, true}, u"-1 w\n9 y\n10 x\nz\n"},
        {u"10 x\n9 y\n", {}, u"10 x\n9 y\n"},
        {u"a\nc\nb", {true, false, false}, u"c\nb\na"},
        {u"", {}, u""},
        {u"\n", {}, u"\n"},
    };
    for (const Row& row : rows)
        EXPECT_EQ(SortLines(row.before, row.settings), row.after);
}

TEST(TextLineTransforms, NumberPrefixDuplicatesAndLinesContaining) {
    EXPECT_EQ(NumberLines(u"a\n\nb", {5, -2}), u"5 a\n3 \n1 b");
    EXPECT_EQ(PrefixSuffixLines(u"a\nb\n", u"<", u">"), u"<a>\n<b>\n");
    EXPECT_EQ(ProcessDuplicateLines(u"a\nA\nb\na\n", {true, false}), u"a\nA\nb\n");
    EXPECT_EQ(ProcessDuplicateLines(u"a\nA\nb\na\n", {false, false}), u"a\nb\n");
    EXPECT_EQ(ProcessDuplicateLines(u"a\nA\nb\na\n", {true, true}), u"A\nb\n");
    EXPECT_EQ(ProcessLinesContaining(u"ax\nb\ncX\n", {u"x", false, false}), u"b\n");
    EXPECT_EQ(ProcessLinesContaining(u"ax\nb\ncX\n", {u"x", true, false}), u"b\ncX\n");
    EXPECT_EQ(ProcessLinesContaining(u"ax\nb\ncX", {u"x", false, true}), u"ax\ncX");
}

TEST(TextLineTransforms, QuotesOpenAfterSpaceAndCloseElsewhere) {
    EXPECT_EQ(EducateQuotes(u"\"Hi,\" she said, \"it's ('x')\""),
              u"\u201CHi,\u201D she said, \u201Cit\u2019s (\u2018x\u2019)\u201D");
    EXPECT_EQ(StraightenQuotes(u"\u201CHi\u201D \u2018x\u2019 \u00ABy\u00BB"), u"\"Hi\" 'x' \"y\"");
}
