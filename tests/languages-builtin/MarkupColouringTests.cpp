// Markup colouring through message 5, embedded regions included (a script
// region is coloured by the JavaScript module through the host's callbacks,
// and the markup scanner resumes after it; its functions are listed by that
// module too).

#include "BuiltInModuleHarness.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace {

using Texts = RunTextList;

using Case = ColouringCase;

// Checks the runs of markup text, first from a table of small cases and then for documents with
// script or PHP inside. The table compares the kind and text of the runs. The embedding tests also
// look at the language stored in a run, because control passes from the markup scanner to another
// module and back within one document. They need the built-in languages loaded, and one of them
// scans the same text for functions to see that script entries use document offsets.
class MarkupColouring : public ::testing::TestWithParam<Case> {};

TEST_P(MarkupColouring, GivesTheRunsOfTheText) {
    const Case& c = GetParam();
    ExpectColouring(c);
}

// Double hyphens inside a comment work in pairs. In "<!-- a -- b -->x" the second "--" closes, the
// third opens again, and the comment runs to the end of the text; one more "--" before the ">"
// lets it finish. A CDATA section gives three runs even when its data or its end is empty. A ">"
// inside a quoted attribute does not end the tag. The content of a JSON script is a single data
// run, while that of a script with src is scanned as markup.
INSTANTIATE_TEST_SUITE_P(
    Cases, MarkupColouring,
    ::testing::Values(
        Case{'HTML', "<p class=\"x\">Hi &amp; bye</p>",
             {{"sgml-open-tag", "<p"}, {"sgml-close-tag", " class=\"x\">"}, {"sgml-pcdata", "Hi "},
              {"sgml-entity", "&amp;"}, {"sgml-pcdata", " bye"}, {"sgml-open-tag", "</p>"}}},
        Case{'HTML', "<a href=x>l</a >",
             {{"html.anchor", "<a"}, {"html.anchor-end", " href=x>"}, {"sgml-pcdata", "l"}, {"html.anchor", "</a >"}}},
        Case{'HTML', "&#38;&#x26;&#X26;&;",
             {{"sgml-entity", "&#38;"}, {"sgml-entity", "&#x26;"}, {"sgml-pcdata", "&#X26;"}, {"sgml-entity", "&;"}}},
        Case{'HTML', "a&b-c;", {{"sgml-pcdata", "a&b-c;"}}},
        Case{'HTML', "<!-- a -- b -- c -->x", {{"comment", "<!-- a -- b -- c -->"}, {"sgml-pcdata", "x"}}},
        Case{'HTML', "<!-- a -- b -->x", {{"comment", "<!-- a -- b -->x"}}},
        Case{'HTML', "<!-- a -->x", {{"comment", "<!-- a -->"}, {"sgml-pcdata", "x"}}},
        Case{'XML ', "<![CDATA[]]>", {{"sgml-cdata", "<![CDATA["}, {"sgml-cdata-data", ""}, {"sgml-cdata-end", "]]>"}}},
        Case{'XML ', "<![CDATA[x", {{"sgml-cdata", "<![CDATA["}, {"sgml-cdata-data", "x"}, {"sgml-cdata-end", ""}}},
        Case{'XML ', "<?xml version=\"1.0\"?><r/>",
             {{"xml-pi", "<?xml version=\"1.0\"?>"}, {"sgml-open-tag", "<r"}, {"sgml-close-tag", "/>"}}},
        Case{'HTML', "<!DOCTYPE html>", {{"sgml-decl", "<!DOCTYPE html>"}}},
        Case{'HTML', "<?php?>", {{"xml-pi", "<?php?>"}}},
        Case{'HTML', "<script type=\"application/json\">{}</script>",
             {{"html.script", "<script"}, {"html.script-end", " type=\"application/json\">"},
              {"html.script-data", "{}"}, {"html.script", "</script>"}}},
        Case{'HTML', "<script src=\"a.js\"><b></script>",
             {{"html.script", "<script"}, {"html.script-end", " src=\"a.js\">"}, {"sgml-open-tag", "<b"},
              {"sgml-close-tag", ">"}, {"html.script", "</script>"}}},
        Case{'HTML', "<a_ x>", {{"sgml-close-tag", "<a_ x>"}}},
        Case{'HTML', "<b$>", {{"sgml-open-tag", "<b"}, {"sgml-close-tag", "$>"}}},
        Case{'HTML', "<p title=\"a>b\">", {{"sgml-open-tag", "<p"}, {"sgml-close-tag", " title=\"a>b\">"}}},
        Case{'JSP ', "<%-- a %> --%>x", {{"html.jsp-comment", "<%-- a %> --%>"}, {"sgml-pcdata", "x"}}},
        Case{'HTML', "<%= x %>", {{"html.asp", "<%= x %>"}}},
        Case{'RHTM', "<%# x %>", {{"html.ruby-comment", "<%# x %>"}}},
        Case{'HTML', "a ?> b", {{"sgml-pcdata", "a "}, {"html.php-end", "?>"}, {"sgml-pcdata", " b"}}},
        Case{'HTML', "<p", {{"sgml-open-tag", "<p"}}},
        Case{'HTML', "<!-- open", {{"comment", "<!-- open"}}}));

TEST(MarkupEmbedding, AScriptIsHandedToJavaScriptAndHTMLResumesAfterIt) {
    LoadBuiltInLanguages();  // the JavaScript module's bundle with them
    const std::string text = "<script>var a = 1;</script><p>";
    const auto runs = ColourText('HTML', text);
    // The empty embedded-start run marks where the script's region begins, so it takes a place in
    // the list without covering any text.
    const Texts expected = {{"html.script", "<script"}, {"html.script-end", ">"}, {"embedded-start", ""},
                            {"code", "var a = "}, {"number", "1"}, {"code", ";"}, {"html.script", "</script>"},
                            {"sgml-open-tag", "<p"}, {"sgml-close-tag", ">"}};
    EXPECT_EQ(RunTexts(runs, text), expected) << Describe(runs);
    // The loops below index the runs directly, so a wrong count has to stop the test here.
    ASSERT_EQ(runs.size(), expected.size());
    // Runs 2 to 5 are the start marker, "var a = ", "1" and ";", which belong to the script. Run 6
    // is the closing tag, where the language must be HTML again.
    for (size_t i = 2; i < 6; ++i)
        EXPECT_EQ(runs[i].language, OSType('JScr')) << i;
    EXPECT_EQ(runs[6].language, OSType('HTML'));
}

TEST(MarkupEmbedding, AScriptsStringsCommentsAndRegularExpressionsAreJavaScriptsAndItsFunctionsAreListed) {
    LoadBuiltInLanguages();
    const std::string text =
        "<p>a</p><script>\n"
        "function greet(n) { return \"<b>\" + n; } // hi\n"
        "var r = /a<\\/b/;\n"
        "</script><p>'x'</p>";
    const auto runs = ColourText('HTML', text);
    const Texts texts = RunTexts(runs, text);
    // These are looked up one by one, so the runs between them may change freely. The "<b>" in the
    // string and the "<\/b" in the pattern must not be taken for tags, and the quotes around x
    // after the script are plain text again.
    const std::pair<std::string, std::string> wanted[] = {
        {"double-string", "\"<b>\""}, {"line-comment", "// hi\n"}, {"lm-javascript.regexp", "/a<\\/b/"},
        {"html.script", "</script>"}, {"sgml-pcdata", "'x'"}};
    for (const auto& run : wanted)
        EXPECT_NE(std::find(texts.begin(), texts.end(), run), texts.end()) << run.first << " " << Describe(runs);
    const HarnessScan scan = ScanText('HTML', text);
    bool listed = false;
    // Offsets count from the start of the document, not of the script: the first line takes 17
    // units and "function " another 9, so greet is selected from 26 to 31.
    for (const HarnessEntry& entry : scan.entries)
        listed = listed || (entry.name == "greet" && entry.selectionStart == 26 && entry.selectionEnd == 31);
    EXPECT_TRUE(listed);
}

TEST(MarkupEmbedding, PHPOpenersNameTheLanguage) {
    const std::string text = "<?php echo 1; ?>";
    const auto runs = ColourText('HTML', text);
    ASSERT_GE(runs.size(), 2u) << Describe(runs);
    // The opener's run includes the space after "<?php". The empty marker that follows already
    // carries the embedded language's code.
    EXPECT_EQ(RunTexts(runs, text)[0], (std::pair<std::string, std::string>{"html.php", "<?php "}));
    EXPECT_EQ(runs[1].kind, "embedded-start");
    EXPECT_EQ(runs[1].language, OSType('PHP '));
}

}  // namespace
