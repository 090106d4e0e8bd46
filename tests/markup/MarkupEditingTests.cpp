// Charset declarations read and rewritten, markup removal, titles and tag
// case, as tables.

#include "foundation/VBuffer.h"
#include "markup/ChangeCaseParser.h"
#include "markup/DocCharsetParser.h"
#include "markup/RemoveMarkupParser.h"

#include "MarkupTestSupport.h"

#include <gtest/gtest.h>

namespace {

TEST(DeclaredCharset, FindTable) {
    struct Row {
        const char* text;
        const char* name;  // "-" none
    };
    // The XML declaration counts at the start of the text, so the one behind a paragraph is passed
    // over. An empty charset value reads as none, not as an empty name. Spaces around the equals
    // sign in the content value are allowed.
    const Row rows[] = {
        {"<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<a/>", "UTF-8"},
        {"<p>x</p><?xml version=\"1.0\" encoding=\"UTF-8\"?>", "-"},
        {"<meta http-equiv=\"Content-Type\" content=\"text/html; charset=ISO-8859-1\">", "ISO-8859-1"},
        {"<meta charset=utf-8>", "utf-8"},
        {"<meta http-equiv=content-type content=\"application/xhtml+xml; charset=utf-8\">", "utf-8"},
        {"<meta http-equiv=content-type content=\"text/html;charset = koi8-r\">", "koi8-r"},
        {"<meta name=x content=y>", "-"},
        {"<meta charset=\"\">", "-"},
    };
    for (const Row& row : rows) {
        const std::u16string text = U(row.text);
        EXPECT_EQ(A(FindDeclaredCharsetName(C(text), L(text)).value_or(u"-")), row.name) << row.text;
    }
    // The same meta tag is found when it comes early, so this pins down that the search gives up
    // before 9000 units.
    std::u16string late(9000, u' ');
    late += u"<meta charset=utf-8>";
    EXPECT_FALSE(FindDeclaredCharsetName(C(late), L(late)));
}

// Runs the plan on a copy of the text. The edits are places in the unchanged text and are applied
// in the order given, without shifting, so an edit must not move the place of one that follows it.
// An edit with start equal to end inserts.
std::string Apply(const char* text, const char* name, bool xmlRules, bool html5, bool xhtml11, bool xmlDecl) {
    std::u16string u = U(text);
    for (const CharsetEdit& edit : PlanDeclaredCharset(C(u), L(u), U(name), xmlRules, html5, xhtml11, xmlDecl))
        u.replace(size_t(edit.start), size_t(edit.end - edit.start), edit.text);
    return A(u);
}

TEST(DeclaredCharset, RewriteTable) {
    // The "-with-bom" ending is dropped and the name put in lower case. The new tag goes behind
    // the line feed that follows <head>; in the next case there is none, so it goes right behind
    // <head> and brings its own line feed.
    EXPECT_EQ(Apply("<html><head>\n<title>t</title>", "UTF-8-with-bom", false, true, false, false),
              "<html><head>\n<meta charset=\"utf-8\">\n<title>t</title>");
    EXPECT_EQ(Apply("<head><title>t</title>", "UTF-8", false, true, false, false),
              "<head><meta charset=\"utf-8\">\n<title>t</title>");
    // Without html5 the old tag is replaced as a whole by the http-equiv form, whatever case and
    // quotes it had. In the next case xhtml11 changes the content type as well.
    EXPECT_EQ(Apply("<head><META HTTP-EQUIV=Content-Type CONTENT='text/html; charset=x'>", "ISO-8859-1", false, false,
                    false, false),
              "<head><meta http-equiv=\"content-type\" content=\"text/html; charset=iso-8859-1\">");
    EXPECT_EQ(Apply("<head><meta charset=x>", "utf-8", true, false, true, false),
              "<head><meta http-equiv=\"content-type\" content=\"application/xhtml+xml; charset=utf-8\">");
    // Here the encoding value changes and the version stays. The next case has no declaration, so
    // a full one is put in front.
    EXPECT_EQ(Apply("<?xml version=\"1.0\" encoding=\"x\"?>\n<r/>", "UTF-16", true, false, false, true),
              "<?xml version=\"1.0\" encoding=\"utf-16\"?>\n<r/>");
    EXPECT_EQ(Apply("<r/>", "utf-8", true, false, false, true), "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<r/>");
    // Without a head there is no place for a meta tag, so the text stays as it is.
    EXPECT_EQ(Apply("plain text", "utf-8", false, true, false, false), "plain text");
}

TEST(DeclaredCharset, UpdateInBuffer) {
    std::u16string text = U("<?xml version=\"1.0\" encoding=\"x\"?><html><head><meta charset=y>");
    ASSERT_EQ(UpdateDeclaredCharsetInText(u"UTF-8", text), noErr);
    // One call updates both declarations. The XML one keeps the name's case, the meta one gets it
    // in lower case.
    EXPECT_EQ(A(text), "<?xml version=\"1.0\" encoding=\"UTF-8\"?><html><head>"
                       "<meta http-equiv=\"content-type\" content=\"text/html; charset=utf-8\">");
    std::u16string unchanged = U("<meta charset=y><?xml version=\"1.0\" encoding=\"x\"?>");
    const std::u16string before = unchanged;
    // An empty name is refused before anything is written, which the copy in before proves.
    EXPECT_EQ(UpdateDeclaredCharsetInText(u"", unchanged), paramErr);
    EXPECT_EQ(unchanged, before);

    VBuffer buffer;
    const std::u16string meta = U("<head><meta charset=a>");
    buffer.AppendChars(C(meta), UInt32(meta.size()));
    ASSERT_EQ(UpdateDeclaredCharsetInBuffer(CFSTR("b"), &buffer), noErr);
    // The check is on length alone, which works because the helper A gives one char for each
    // UTF-16 unit.
    EXPECT_EQ(buffer.GetLength(), UInt32(A(U("<head><meta http-equiv=\"content-type\" content=\"text/html; charset=b\">")).size()));
    EXPECT_EQ(UpdateDeclaredCharsetInBuffer(nullptr, &buffer), paramErr);
}

TEST(RemoveMarkup, Table) {
    struct Row {
        const char* text;
        bool tags, comments;
        const char* plain;
    };
    // The two flags work apart, also inside raw bodies: with comments off, the script's <!-- -->
    // stays though its tags go. CSS comments are not markup comments and stay. Removing tags also
    // takes the <?php ?> instruction, but leaves CDATA sections and entities as written. A lone
    // "<" that starts no tag is text.
    const Row rows[] = {
        {"<p>a <b>b</b></p>", true, true, "a b"},
        {"<script><!-- x(); --></script>", true, true, ""},
        {"<script><!-- x(); --></script>", true, false, "<!-- x(); -->"},
        {"<style>/*a*/<!-- p{} --></style><!--c-->t", true, true, "/*a*/t"},
        {"<!DOCTYPE html><!--c--><p>x</p>", false, true, "<!DOCTYPE html><p>x</p>"},
        {"<![CDATA[a<b]]>&amp;<?php x ?>", true, true, "<![CDATA[a<b]]>&amp;"},
        {"a<b", true, true, "a<b"},
    };
    for (const Row& row : rows) {
        std::u16string text = U(row.text);
        ASSERT_EQ(RemoveMarkupFromText(text, row.tags, row.comments), noErr);
        EXPECT_EQ(A(text), row.plain) << row.text;
    }
}

TEST(RemoveMarkup, BufferAndCharacterForms) {
    VBuffer buffer;
    const std::u16string text = U("<i>x</i>");
    buffer.AppendChars(C(text), UInt32(text.size()));
    ASSERT_EQ(RemoveMarkupFromBuffer(buffer, true, true), noErr);
    EXPECT_EQ(buffer.GetLength(), 1u);
    EXPECT_EQ(buffer.GetCharAt(0), 'x');
    OSErr err = 1;
    CFStringRef plain = RemoveMarkupFromCharacters(C(text), L(text), &err);
    // This has to stop the test, since CFStringGetLength and CFRelease must not be given null.
    ASSERT_NE(plain, nullptr);
    EXPECT_EQ(CFStringGetLength(plain), 1);
    // The returned string belongs to the caller, who has to release it.
    CFRelease(plain);
}

TEST(HTMLTitle, Table) {
    struct Row {
        const char* text;
        const char* title;  // "-" none
    };
    // The title is trimmed and its line feed becomes a space. A title without an end tag counts as
    // none, rather than taking the rest of the text.
    const Row rows[] = {
        {"<title>  My\nPage </title>", "My Page"},
        {"<TITLE>a</Title>", "a"},
        {"<title>a", "-"},
        {"<p>none</p>", "-"},
    };
    for (const Row& row : rows) {
        const std::u16string text = U(row.text);
        EXPECT_EQ(A(ExtractHTMLTitleText(C(text), L(text)).value_or(u"-")), row.title) << row.text;
    }
}

TEST(TagCase, Table) {
    struct Row {
        const char* text;
        bool lower;
        const char* changed;
    };
    // Names change case, values mostly do not: lowering leaves Big, _Top and the quoted URL alone.
    // Raising turns align=left into LEFT but keeps type=a, because "a" and "A" are different list
    // styles. The space in "</P >" stays, and so do comments and instructions.
    const Row rows[] = {
        {"<A HREF='Page.HTML' CLASS=Big TARGET=_Top>Text</A>", true,
         "<a href='Page.HTML' class=Big target=_Top>Text</a>"},
        {"<ol type=a>", false, "<OL TYPE=a>"},
        {"<td align=left width=50%>", false, "<TD ALIGN=LEFT WIDTH=50%>"},
        {"</P >", true, "</p >"},
        {"<BR/>", true, "<br/>"},
        {"<!-- KEEP --><?PHP X ?>", true, "<!-- KEEP --><?PHP X ?>"},
    };
    for (const Row& row : rows) {
        std::u16string text = U(row.text);
        // Works in place through the string's own storage, which is possible because a change of
        // case keeps the length.
        EXPECT_EQ(ChangeTagCase(reinterpret_cast<UniChar*>(text.data()), L(text), row.lower), 0);
        EXPECT_EQ(A(text), row.changed) << row.text;
    }
    EXPECT_TRUE(IsInlineElementName("SPAN"));
    EXPECT_FALSE(IsInlineElementName("div"));
    EXPECT_TRUE(IsHeadingOrTitleName("h3"));
}

}  // namespace
