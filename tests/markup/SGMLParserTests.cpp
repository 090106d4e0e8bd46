// The tokenizer: the token kinds, the rule flags, raw script and style
// bodies, error tokens, line numbers and early ends, as a table of texts and
// the tokens they give.

#include "markup/SGMLParser.h"

#include "MarkupTestSupport.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// Unpacks the four characters from the high byte down. 'Tag ' keeps its trailing space, which is
// why the expected texts read "Tag :<p>".
std::string Kind(OSType kind) {
    return {char(kind >> 24), char(kind >> 16), char(kind >> 8), char(kind)};
}

// Every token as "Kind:text" ("Err!:n" with its error kind).
class RecordingParser : public SGMLParser {
public:
    // The base class is built before fText, so it is given the caller's text; fText is a copy for
    // cutting out token texts.
    RecordingParser(const std::u16string& text, UInt32 flags) : SGMLParser(C(text), L(text), flags), fText(text) {}
    std::vector<std::string> tokens;
    std::vector<SGMLToken> records;
    // The answer given for a token whose kind equals stopKind. With both left at 0 the scan runs
    // to the end.
    short stopOnKind = 0;
    OSType stopKind = 0;
    int didCount = 0;

protected:
    // Keeps a copy of the token for the line tests and a readable form for the table. An error
    // token is written with its error kind in place of its text.
    short ProcessTag(SGMLToken& token) override {
        records.push_back(token);
        if (token.kind == 'Err!')
            tokens.push_back("Err!:" + std::to_string(token.errorKind));
        else
            tokens.push_back(Kind(token.kind) + ":" + A(fText.substr(size_t(token.offset), size_t(token.length))));
        return token.kind == stopKind ? stopOnKind : 0;
    }
    void DidProcessTag(SGMLToken&) override { ++didCount; }

private:
    std::u16string fText;
};

std::vector<std::string> Tokens(const char* text, UInt32 flags) {
    const std::u16string u = U(text);
    RecordingParser parser(u, flags);
    // Error tokens do not make the scan fail: rows that expect "Err!" still need 0 here.
    EXPECT_EQ(parser.Parse(0), 0);
    return parser.tokens;
}

using V = std::vector<std::string>;

// Quotes guard a ">" only in a value behind an equals sign. So <p title='x>y'> is one tag, while
// <p a 'x>y'> ends at its first ">" and leaves y'> as text.
TEST(SGMLParser, TokenTable) {
    struct Row {
        const char* text;
        // The flags decide how a script body is read. The default HTML rules take it whole up to
        // </script>, kSGMLRulesHTML reports error 5 at "</b" and splits the text there, and the
        // XML rules see "<b" as the start of markup.
        UInt32 flags;
        // A construct cut off by the end of the text comes first as content and then as an error,
        // so no text is lost: 1 for a tag, 2 for an instruction, 3 for a declaration, 4 for a
        // comment.
        V tokens;
    };
    // By the SGML rule, comments in a declaration are pairs of "--". In "<!-- a -- b -->x" the
    // second "--" closes the first comment and the third opens another that never ends, hence
    // error 4. With kSGMLCommentEndsAtArrow the same text ends at "-->".
    const Row rows[] = {
        {"a < b", kSGMLDefaultHTMLRules, {"Cont:a < b"}},
        {"<p title='x>y'>t", kSGMLDefaultHTMLRules, {"Tag :<p title='x>y'>", "Cont:t"}},
        {"<p a 'x>y'>", kSGMLDefaultHTMLRules, {"Tag :<p a 'x>", "Cont:y'>"}},
        {"<!-- a -- b -- -->x", kSGMLDefaultHTMLRules, {"Decl:<!-- a -- b -- -->", "Cont:x"}},
        {"<!-- a -- b -->x", kSGMLDefaultHTMLRules | kSGMLCommentEndsAtArrow, {"Decl:<!-- a -- b -->", "Cont:x"}},
        {"<!-- a -- b -->x", kSGMLDefaultHTMLRules, {"Cont:<!-- a -- b -->x", "Err!:4"}},
        {"<?xml version=\"1.0\"?><a>", kSGMLRulesXML, {"Inst:<?xml version=\"1.0\"?>", "Tag :<a>"}},
        {"<?foo>x", kSGMLDefaultHTMLRules, {"Inst:<?foo>", "Cont:x"}},
        {"<?php if ($a > 1) echo \">\"; ?>x", kSGMLDefaultHTMLRules,
         {"Inst:<?php if ($a > 1) echo \">\"; ?>", "Cont:x"}},
        {"<% a > b %>x", kSGMLDefaultHTMLRules, {"Inst:<% a > b %>", "Cont:x"}},
        {"<script>if (a</b) x();</script>", kSGMLDefaultHTMLRules,
         {"Tag :<script>", "Cont:if (a</b) x();", "Tag :</script>"}},
        {"<script>if (a</b) x();</script>", kSGMLRulesHTML,
         {"Tag :<script>", "Err!:5", "Cont:if (a", "Cont:</b) x();", "Tag :</script>"}},
        {"<STYLE>p < q {}</Style>", kSGMLDefaultHTMLRules, {"Tag :<STYLE>", "Cont:p < q {}", "Tag :</Style>"}},
        {"<script>a<b</script>", kSGMLRulesXML, {"Tag :<script>", "Cont:a", "Cont:<b", "Tag :</script>"}},
        {"x<a href", kSGMLDefaultHTMLRules, {"Cont:x", "Cont:<a href", "Err!:1"}},
        {"<!DOCTYPE html", kSGMLDefaultHTMLRules, {"Cont:<!DOCTYPE html", "Err!:3"}},
        {"<?php x", kSGMLDefaultHTMLRules, {"Cont:<?php x", "Err!:2"}},
        {"<![cdata[x<y]]>z", kSGMLDefaultHTMLRules, {"CDat:<![cdata[x<y]]>", "Cont:z"}},
        {"<a <b>", kSGMLDefaultHTMLRules, {"Cont:<a ", "Tag :<b>"}},
        {"<p>\n</p>", kSGMLDefaultHTMLRules, {"Tag :<p>", "Cont:\n", "Tag :</p>"}},
    };
    for (const Row& row : rows)
        EXPECT_EQ(Tokens(row.text, row.flags), row.tokens) << row.text;
}

TEST(SGMLParser, LinesAreOneBasedAndCountTheTokensOwnLineFeeds) {
    const std::u16string text = U("a\n<p\nclass=x>\nb");
    RecordingParser parser(text, kSGMLDefaultHTMLRules);
    ASSERT_EQ(parser.Parse(0), 0);
    // Each token holds one line feed, and lastLine is firstLine plus the feeds inside the token.
    // The next token starts on that line, which gives 1 to 2, 2 to 3 and 3 to 4.
    ASSERT_EQ(parser.records.size(), 3u);
    EXPECT_EQ(parser.records[0].firstLine, 1);  // "a\n"
    EXPECT_EQ(parser.records[0].lastLine, 2);
    EXPECT_EQ(parser.records[1].firstLine, 2);  // the tag over two lines
    EXPECT_EQ(parser.records[1].lastLine, 3);
    EXPECT_EQ(parser.records[2].firstLine, 3);
    EXPECT_EQ(parser.records[2].lastLine, 4);
}

TEST(SGMLParser, AnswerOfProcessTagEndsTheScanWithoutDidProcessTag) {
    const std::u16string text = U("<a><b><c>");
    RecordingParser parser(text, kSGMLDefaultHTMLRules);
    parser.stopKind = 'Tag ';
    parser.stopOnKind = kSGMLScanFinished;
    // The nonzero answer comes back as the result of Parse. The first tag is already recorded by
    // then; the other two are not reached.
    EXPECT_EQ(parser.Parse(0), kSGMLScanFinished);
    EXPECT_EQ(parser.tokens, V{"Tag :<a>"});
    EXPECT_EQ(parser.didCount, 0);
}

TEST(SGMLParser, AutomaticFlagsFollowTheDoctype) {
    const std::u16string xhtml =
        U("<!DOCTYPE html PUBLIC \"-//W3C//DTD XHTML 1.0 Strict//EN\" \"x\"><html><script>a<b</script>");
    const std::u16string html = U("<html><script>a<b</script>");
    // No flags are passed, so they come from the text itself: an XHTML doctype picks the XML
    // rules, and a text without a doctype the default HTML rules. Parse is not needed for this.
    EXPECT_EQ(SGMLParser(C(xhtml), L(xhtml)).Flags(), UInt32(kSGMLRulesXML));
    EXPECT_EQ(SGMLParser(C(html), L(html)).Flags(), UInt32(kSGMLDefaultHTMLRules));
}

TEST(SGMLParser, DeepNestingAndManyUnclosedScriptsScanInOnePass) {
    std::u16string deep;
    for (int i = 0; i < 100000; ++i)
        deep += u"<div>";
    // None of these scripts has an end tag. Searching to the end of the text for each one would
    // take quadratic time, and taking the first body as raw would swallow the rest.
    for (int i = 0; i < 20000; ++i)
        deep += u"<script>x";
    class Counter : public SGMLParser {
    public:
        using SGMLParser::SGMLParser;
        int tags = 0;

    protected:
        short ProcessTag(SGMLToken& token) override {
            tags += token.kind == 'Tag ';
            return 0;
        }
    } parser(C(deep), L(deep), kSGMLDefaultHTMLRules);
    EXPECT_EQ(parser.Parse(0), 0);
    // 100000 div tags plus 20000 script tags: a script that never closes does not hide the tags
    // behind it.
    EXPECT_EQ(parser.tags, 120000);
}

TEST(SGMLParser, WhitespaceHelpersAndNameComparisons) {
    const std::u16string text = U(" \t ab \n");
    SGMLParser parser(C(text), L(text), kSGMLDefaultHTMLRules);
    SInt32 start = 0, length = L(text);
    // The blanks are units 0 to 2 and 5 to 6. The start moves in place to the "a" at 3, and the
    // answer 2 fits the length of "ab".
    EXPECT_EQ(parser.TrimWhitespace(start, length), 2);
    EXPECT_EQ(start, 3);
    EXPECT_TRUE(parser.IsWhitespaceRange(0, 3));
    // An empty range counts as white space. The first four units do not, since they take in the
    // "a".
    EXPECT_TRUE(parser.IsWhitespaceRange(0, 0));
    EXPECT_FALSE(parser.IsWhitespaceRange(0, 4));
    EXPECT_EQ(CStringCompareNoCase("Script", "sCRIPT"), 0);
    EXPECT_LT(CStringCompareNoCase("a", "b"), 0);
    // Compares the first five characters, so the "s" at the end of "styles" does not matter.
    EXPECT_EQ(CStringCompareNoCaseN("styles", "STYLE", 5), 0);
    const std::u16string name = U("TITLE");
    EXPECT_EQ(UniStringCompareCStringNoCase("title", C(name)), 0);
}

}  // namespace
