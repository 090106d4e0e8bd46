// Trailing white space of lines: the ranges and the shortened lines.

#include "textengine/TrailingWhitespace.h"

#include <gtest/gtest.h>

#include <string>

namespace {

std::vector<std::pair<SInt32, SInt32>> Ranges(const std::u16string& text) {
    // The list is flattened into pairs so that a whole result can be compared in one expectation.
    CRangeList list;
    EXPECT_EQ(FindTrailingWhitespaceRanges(reinterpret_cast<const UniChar*>(text.data()), long(text.size()), &list),
              noErr);
    std::vector<std::pair<SInt32, SInt32>> ranges;
    for (SInt32 i = 0; i < list.GetCount(); ++i) {
        SInt32 start = 0, end = 0;
        list.GetRange(i, &start, &end);
        ranges.emplace_back(start, end);
    }
    return ranges;
}

TEST(TrailingWhitespace, RangesOfEachLine) {
    using R = std::vector<std::pair<SInt32, SInt32>>;
    // The blanks at 1-2 are followed by b and do not count. The tabs at 4-5 and the space at 8 end
    // their lines, and the line breaks at 6 and 9 stay outside the ranges.
    EXPECT_EQ(Ranges(u"a \tb\t\t\nc \n"), (R{{4, 6}, {8, 9}}));
    // A line of nothing but white space is one range from its start; the empty line after it adds
    // none.
    EXPECT_EQ(Ranges(u"  \t\n\nx"), (R{{0, 3}}));
    // The form feed at 4 is not counted, while the no-break space at 10 is.
    EXPECT_EQ(Ranges(u"form\x0C\nnbsp\u00A0"), (R{{10, 11}}));
    EXPECT_EQ(Ranges(u"last line\u3000"), (R{{9, 10}}));
    EXPECT_EQ(Ranges(u""), R{});
}

TEST(TrailingWhitespace, LinesAreShortenedAndNullTextIsRefused) {
    const std::u16string text = u"ab  \ncd";
    std::vector<TrailingWhitespaceLine> lines;
    OSErr err = noErr;
    EXPECT_TRUE(LinesHaveTrailingWhitespace(reinterpret_cast<const UniChar*>(text.data()), long(text.size()), &lines,
                                            &err));
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0].length, 2);
    // The second line has nothing to trim but still gets an entry, with its full length.
    EXPECT_EQ(lines[1].length, 2);
    // The result alone can't tell refused text from text without trailing blanks, so the error has
    // to be checked too.
    EXPECT_FALSE(LinesHaveTrailingWhitespace(nullptr, 3, &lines, &err));
    EXPECT_EQ(err, paramErr);
    CRangeList list;
    EXPECT_EQ(FindTrailingWhitespaceRanges(nullptr, 3, &list), paramErr);
}

}  // namespace
