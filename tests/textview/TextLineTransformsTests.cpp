// The quote commands of the Text menu on small texts: which quotes open and
// which close, and curly quotes made straight again.

#include "textview/TextLineTransforms.h"

#include <gtest/gtest.h>

TEST(TextLineTransforms, QuotesOpenAfterSpaceAndCloseElsewhere) {
    EXPECT_EQ(EducateQuotes(u"\"Hi,\" she said, \"it's ('x')\""),
              u"\u201CHi,\u201D she said, \u201Cit\u2019s (\u2018x\u2019)\u201D");
    EXPECT_EQ(StraightenQuotes(u"\u201CHi\u201D \u2018x\u2019 \u00ABy\u00BB"), u"\"Hi\" 'x' \"y\"");
}
