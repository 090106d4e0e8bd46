// The CSS element list (lossless, with places), the rule-set cascade and the
// formatter's layout rules, as tables.

#include "markup/CSSParser.h"

#include "MarkupTestSupport.h"

#include <gtest/gtest.h>

namespace {

// Holds what one parse leaves behind, so a test can look at it after the parser is gone. The tests
// often pass a temporary text, as in Parse(U(...)), and read names, URLs and children afterwards,
// so the elements must own their strings.
struct Parsed {
    CSSElementList elements;
    OSStatus status;
    SInt32 failedAt;
};

// Parses the range from 0 to the full length. The parser fills parsed.elements by reference, so
// parsed is declared before it and outlives it; FailedAt is read after Parse has run.
Parsed Parse(const std::u16string& text) {
    Parsed parsed;
    CSSParser parser(parsed.elements, C(text), L(text), 0, L(text));
    parsed.status = parser.Parse();
    parsed.failedAt = parser.FailedAt();
    return parsed;
}

// Writes an element's type as one digit, so a whole list compares as a short string. This holds
// for types 0 to 9; a larger type would give a character that is not a digit.
std::string Types(const CSSElementList& elements) {
    std::string out;
    for (const auto& e : elements)
        out += char('0' + e->type);
    return out;
}

TEST(CSSParser, ElementTable) {
    struct Row {
        const char* text;
        const char* types;
    };
    // White space between statements is an element too: " a{b:c} " gives 3, 7, 3 for space, rule
    // set, space. In "13732" the comment marks <!-- and --> are elements of their own, 1 and 2. A
    // rule set without a selector is still a 7, and braces within quotes do not end or start a
    // block.
    const Row rows[] = {
        {"a{b:c}", "7"},
        {" a{b:c} ", "373"},
        {"{a:b} p {c:d}", "737"},
        {"<!-- a{} -->", "13732"},
        {"/* x */@charset \"utf-8\";", "54"},
        {"p { content: \"}\" }", "7"},
        {"@MEDIA screen{a{b:c}}", "6"},
        {"a:hover[x=\"{\"] { color: red }", "7"},
    };
    for (const Row& row : rows) {
        const std::u16string text = U(row.text);
        Parsed parsed = Parse(text);
        EXPECT_EQ(parsed.status, noErr) << row.text;
        EXPECT_EQ(Types(parsed.elements), row.types) << row.text;
        // Joining the texts in list order must give the input again, which rules out gaps,
        // overlaps and reordering. For " a{b:c} " the slices are 0 to 1, 1 to 7 and 7 to 8.
        std::u16string back;
        for (const auto& e : parsed.elements) {
            EXPECT_EQ(text.substr(size_t(e->start), size_t(e->length)), e->text) << row.text;
            back += e->text;
        }
        EXPECT_EQ(back, text) << "lossless: " << row.text;
    }
}

TEST(CSSParser, AtRulesAndMedia) {
    Parsed imports = Parse(U("@import url( 'x.css' ) screen ,  print;@import \"y.css\";"));
    ASSERT_EQ(imports.elements.size(), 2u);
    const CSSElement& first = *imports.elements[0];
    EXPECT_TRUE(first.IsImport());
    EXPECT_EQ(A(first.importURL), "x.css");
    EXPECT_EQ(first.quoteChar, '\'');
    EXPECT_TRUE(first.urlForm);
    // The run of two spaces after the comma shrinks to one, but the space before the comma stays.
    EXPECT_EQ(A(first.mediaList), "screen , print");
    EXPECT_FALSE(imports.elements[1]->urlForm);
    EXPECT_TRUE(imports.elements[1]->mediaList.empty());

    Parsed charset = Parse(U("@charset \"utf-8\";"));
    EXPECT_EQ(A(charset.elements[0]->name), "@charset");
    // The rest starts right behind the name and keeps the space and the semicolon, so name plus
    // rest is the whole statement.
    EXPECT_EQ(A(charset.elements[0]->rest), " \"utf-8\";");

    const std::u16string mediaText = U("@MEDIA screen{a{b:c}}");
    Parsed media = Parse(mediaText);
    ASSERT_EQ(media.elements.size(), 1u);
    EXPECT_EQ(A(media.elements[0]->mediaText), "screen");
    ASSERT_EQ(media.elements[0]->children.size(), 1u);
    // Children are placed in the whole text, not in the media block: "@MEDIA screen{" is 14 units
    // long, so the inner rule starts at 14.
    EXPECT_EQ(media.elements[0]->children[0]->start, 14);
}

TEST(CSSParser, UnfinishedStatementsAndDeepNesting) {
    struct Row {
        const char* text;
        SInt32 failedAt;
    };
    // The failure place is the start of the statement that could not be finished, not where the
    // text ran out. "a{b:c} " is 7 units, so the open comment fails at 7; an @media block that
    // never closes fails at its own 0, while a bad statement inside a closed block fails at its
    // own start, 11.
    const Row rows[] = {{"a{b:c} /* open", 7}, {"a{b:c}\np { color: red", 7}, {"@import x", 0},
                        {"@media x { a { }", 0}, {"@media x { a }", 11}};
    for (const Row& row : rows) {
        Parsed parsed = Parse(U(row.text));
        EXPECT_EQ(parsed.status, kCSSUnrecognizedStatementErr) << row.text;
        EXPECT_EQ(parsed.failedAt, row.failedAt) << row.text;
    }
    std::u16string deep;
    for (int i = 0; i < 15; ++i)
        deep += u"@media x{";
    deep += u"a{}";
    for (int i = 0; i < 15; ++i)
        deep += u"}";
    // The text is well formed, yet 15 nested @media blocks are refused, with a status different
    // from that of a syntax error.
    EXPECT_EQ(Parse(deep).status, userCanceledErr);
    std::u16string braces(100000, u'{');
    EXPECT_EQ(Parse(braces).status, kCSSUnrecognizedStatementErr);
}

TEST(CSSRuleSet, CascadeTable) {
    struct Row {
        const char* text;
        const char* declarations;  // name=value[!] ...
    };
    // An important value beats a later plain one; otherwise the last one wins. With "c!important"
    // the mark stays in the value and the flag stays off, or the row would read "b=c!". In the
    // voice-family row, the box model hack, both widths survive in source order instead of
    // collapsing into one.
    const Row rows[] = {
        {"a { color: red !important; color: blue }", "color=red!"},
        {"a { color: red; color: blue }", "color=blue"},
        {"a { b:c!important }", "b=c!important"},
        {"a { b; /* c */ }", "b= /* c */"},
        {"a { width: 400px; voice-family: \"\\\"}\\\"\"; voice-family: inherit; width: 300px }",
         "width=400px voice-family=\"\\\"}\\\"\" voice-family=inherit width=300px"},
    };
    for (const Row& row : rows) {
        Parsed parsed = Parse(U(row.text));
        ASSERT_EQ(parsed.status, noErr) << row.text;
        std::string got;
        for (const CSSDeclaration& d : parsed.elements[0]->Declarations())
            got += (got.empty() ? "" : " ") +
                   (d.isComment ? A(d.value) : A(d.name) + "=" + A(d.value) + (d.important ? "!" : ""));
        EXPECT_EQ(got, row.declarations) << row.text;
    }
}

TEST(CSSFormatter, LayoutTable) {
    struct Row {
        const char* text;
        bool oneLine, braceOnNewLine;
        const char* formatted;
    };
    // One-line rules are parted by one line feed, rules over several lines by an empty line. The
    // row with two declarations and the brace on a new line ignores oneLine. A missing last
    // semicolon is added, and rules in @media go one tab deeper.
    const Row rows[] = {
        {"a{color:red}b{color:blue}", true, false, "a { color: red; }\nb { color: blue; }"},
        {"a{color:red}b{color:blue}", false, false, "a {\n\tcolor: red;\n}\n\nb {\n\tcolor: blue;\n}"},
        {"a{x:1;y:2}", true, true, "a\n{\n\tx: 1;\n\ty: 2;\n}"},
        {"@media print{a{x:1;y:2}}", false, false, "@media print {\n\ta {\n\t\tx: 1;\n\t\ty: 2;\n\t}\n}"},
        {"<!--a{x:1}-->", true, false, "<!--\na { x: 1; }\n-->"},
        {"/* one */a{x:1}", true, false, "/* one */\na { x: 1; }"},
        {"@import url(a.css);@charset \"x\";p{q:r !important}", false, false,
         "@import url(a.css);\n@charset \"x\";\n\np {\n\tq: r !important;\n}"},
    };
    for (const Row& row : rows) {
        Parsed parsed = Parse(U(row.text));
        ASSERT_EQ(parsed.status, noErr) << row.text;
        CSSFormatOptions options;
        options.simpleRulesOnOneLine = row.oneLine;
        options.newLineBeforeBrace = row.braceOnNewLine;
        EXPECT_EQ(A(FormatCSSElementList(parsed.elements, options)), row.formatted) << row.text;
    }
}

}  // namespace
