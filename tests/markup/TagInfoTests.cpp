// Reading a tag by levels, changing its attributes and writing it back with
// case and quote flags.

#include "markup/TagInfo.h"

#include "MarkupTestSupport.h"

#include <gtest/gtest.h>

namespace {

// The tag starts at 0, so places inside it are places in the text.
TagInfo Read(const std::u16string& text, SInt32 level = 2) { return TagInfo(C(text), 0, L(text), false, level); }

TEST(TagInfo, ReadsNamesAttributesValuesAndQuotes) {
    const std::u16string text = U("<img src=a.gif alt='x' ismap>");
    const TagInfo tag = Read(text);
    EXPECT_EQ(A(tag.Name()), "img");
    ASSERT_EQ(tag.CountAttributes(), 3);
    EXPECT_EQ(A(*tag.GetAttributeAt(0)->value), "a.gif");
    EXPECT_EQ(tag.GetAttributeAt(0)->quote, 0);
    EXPECT_EQ(A(*tag.GetAttributeAt(1)->value), "x");
    EXPECT_EQ(tag.GetAttributeAt(1)->quote, '\'');
    // An attribute without a value has no value at all, which differs from the empty value in
    // x="".
    EXPECT_FALSE(tag.GetAttributeAt(2)->value.has_value());
    // The place is behind the opening quote: the quote of alt='x' is at 19, the x at 20.
    EXPECT_EQ(tag.GetAttributeAt(1)->valueStart, 20);
    // Starts as true, so the false afterwards must have come from the call.
    bool hasValue = true;
    EXPECT_TRUE(tag.HasAttribute("ISMAP", &hasValue));
    EXPECT_FALSE(hasValue);
}

TEST(TagInfo, EmptyElementsAndEndTags) {
    const std::u16string br = U("<br/>");
    const TagInfo tag = Read(br);
    EXPECT_EQ(A(tag.Name()), "br");
    EXPECT_TRUE(tag.IsEmptyElement());
    EXPECT_EQ(tag.CountAttributes(), 0);
    std::u16string written;
    ASSERT_EQ(tag.WriteTagText(written, 0), noErr);
    // The slash belongs neither to the name nor to the attributes, and is written back with a
    // space before it.
    EXPECT_EQ(A(written), "<br />");

    const std::u16string end = U("</p>");
    TagInfo endTag = Read(end);
    EXPECT_TRUE(endTag.IsEndTag());
    EXPECT_EQ(A(endTag.Name()), "p");
    // Setting an attribute on an end tag reports success but adds nothing, as the lookup after it
    // shows.
    EXPECT_EQ(endTag.SetAttributeString(u"class", u"x"), noErr);
    EXPECT_EQ(endTag.FindAttributeUTF8("class"), nullptr);
}

TEST(TagInfo, LevelsReadLazily) {
    const std::u16string text = U("<a href=x>");
    // At level 0 the name and attributes are read when asked for, so the text has to outlive the
    // tag.
    const TagInfo level0(C(text), 0, L(text), false, 0);
    EXPECT_EQ(A(level0.Name()), "a");  // read on demand
    EXPECT_EQ(A(*level0.AttributeValue("href")), "x");
}

TEST(TagInfo, WriteBackTable) {
    struct Row {
        const char* tag;
        UInt32 flags;
        const char* written;
    };
    // Case flags change names, and values like CENTER where case has no meaning; a URL or an ol
    // type keeps its case. Lowering or raising also quotes href and type, but leaves align bare
    // unless kTagWriteQuoteAllToo is set. With no flags, the quotes stay as read, and an empty
    // value stays.
    const Row rows[] = {
        {"<A HREF=X.html ALIGN=CENTER>", kTagWriteLowerCase, "<a href=\"X.html\" align=center>"},
        {"<a href=x>", kTagWriteUpperCase, "<A HREF=\"x\">"},
        {"<td align=left nowrap>", kTagWriteLowerCase | kTagWriteQuoteAllToo, "<td align=\"left\" nowrap>"},
        {"<p class='a b' x=\"\">", 0, "<p class='a b' x=\"\">"},
        {"<ol type=a>", kTagWriteUpperCase, "<OL TYPE=\"a\">"},
    };
    for (const Row& row : rows) {
        const std::u16string text = U(row.tag);
        std::u16string written;
        ASSERT_EQ(Read(text).WriteTagText(written, row.flags), noErr);
        EXPECT_EQ(A(written), row.written) << row.tag;
    }
}

TEST(TagInfo, SettingValuesEscapesQuotesAndEncodes) {
    const std::u16string text = U("<a title='q' href=x>");
    TagInfo tag = Read(text);
    ASSERT_EQ(tag.SetAttributeString(u"href", u"say \"hi\""), noErr);
    ASSERT_EQ(tag.SetAttributeString(u"title", u"it's \"x\""), noErr);
    ASSERT_EQ(tag.SetAttributeString(u"id", u"n"), noErr);
    // The href had no quotes in the source and is written with double quotes, so a double quote in
    // its value has to become &quot;.
    EXPECT_EQ(A(*tag.AttributeValue("href")), "say &quot;hi&quot;");
    EXPECT_EQ(A(*tag.AttributeValue("title")), "it's \"x\"");  // single-quoted: kept
    tag.RemoveAttribute(u"TITLE");
    std::u16string written;
    ASSERT_EQ(tag.WriteTagText(written, 0), noErr);
    // The removal ignored case. The new id stands last, behind the attributes that were read.
    EXPECT_EQ(A(written), "<a href=\"say &quot;hi&quot;\" id=\"n\">");

    TagInfo encoded(u"meta", false);
    encoded.SetAttributeString(u"content", u"a<b & c &amp;");
    // A bare "&" is encoded, but one that already starts an entity is left, so "&amp;" is not
    // encoded twice.
    EXPECT_EQ(A(*encoded.AttributeValue("content")), "a&lt;b &amp; c &amp;");
    // A null value with a length above zero is refused.
    EXPECT_EQ(tag.SetAttributeValue(u"x", nullptr, 3), paramErr);
}

TEST(TagInfo, StrayEqualsAndEmptyNamesAddNothing) {
    const std::u16string text = U("<p =x a=1>");
    const TagInfo tag = Read(text);
    // The "=x" has no name, so it is dropped together with its value, and reading goes on with
    // a=1.
    ASSERT_EQ(tag.CountAttributes(), 1);
    EXPECT_EQ(A(tag.GetAttributeAt(0)->name), "a");
}

}  // namespace
