// PHP colouring through message 5, in a PHP document and inside HTML.

#include "BuiltInModuleHarness.h"

#include <gtest/gtest.h>

namespace {

using Texts = RunTextList;

using Case = ColouringCase;

class PHPColouring : public ::testing::TestWithParam<Case> {};

TEST_P(PHPColouring, GivesTheRunsOfTheText) {
    const Case& c = GetParam();
    ExpectColouring(c);
}

// A lone carriage return does not end a comment; the line feed does. A number stops before the b
// of 0b101 and the underscore of 1_000, yet 1.2.3 is one number. The variable in "${b}" leaves its
// closing brace to the code. An indented EOT does not end the heredoc, which then runs to the end
// of the text. No run follows __HALT_COMPILER();, while the lower-case spelling with a space is
// ordinary code. In a PHP document "?>" is code too.
INSTANTIATE_TEST_SUITE_P(
    Cases, PHPColouring,
    ::testing::Values(
        Case{'PHP ', "\"a {$b} \\\" c\"", {{"double-string", "\"a {$b} \\\" c\""}}},
        Case{'PHP ', "// c\nx", {{"line-comment", "// c\n"}, {"code", "x"}}},
        Case{'PHP ', "# a\rb\nx", {{"line-comment", "# a\rb\n"}, {"code", "x"}}},
        Case{'PHP ', "1.5e3 0x1F 0755", {{"number", "1.5e3"}, {"code", " "}, {"number", "0x1F"}, {"code", " "}, {"number", "0755"}}},
        Case{'PHP ', "0b101 1_000 1.2.3", {{"number", "0"}, {"code", "b101 "}, {"number", "1"}, {"code", "_000 "}, {"number", "1.2.3"}}},
        Case{'PHP ', "$$a ${b}", {{"variable", "$$a"}, {"code", " "}, {"variable", "${b"}, {"code", "}"}}},
        Case{'PHP ', "x = <<<EOT\nbody\nEOT;\ny", {{"code", "x = "}, {"php.heredoc-tag", "<<<EOT"},
                                           {"php.heredoc-post-tag", "\n"}, {"heredoc-string", "body\nEOT"},
                                           {"code", ";\ny"}}},
        Case{'PHP ', "<<<EOT\n EOT;\nx", {{"php.heredoc-tag", "<<<EOT"}, {"php.heredoc-post-tag", "\n"},
                                  {"heredoc-string", " EOT;\nx"}}},
        Case{'PHP ', "$a; __HALT_COMPILER(); junk \"", {{"variable", "$a"}}},
        Case{'PHP ', "a(); __halt_compiler (); x", {{"code", "a(); __halt_compiler (); x"}}},
        Case{'PHP ', "?> </", {{"code", "?> </"}}}));

TEST(PHPInMarkup, TheRegionEndsAtTheDelimiterAndHTMLResumes) {
    const std::string text = "<?php $a = 1?><p>";
    const auto runs = ColourText('PHTM', text);
    const Texts expected = {{"html.php", "<?php "}, {"embedded-start", ""}, {"variable", "$a"}, {"code", " = "},
                            {"number", "1"},        {"html.php-end", "?>"}, {"sgml-open-tag", "<p"},
                            {"sgml-close-tag", ">"}};
    EXPECT_EQ(RunTexts(runs, text), expected) << Describe(runs);
}

TEST(PHPInMarkup, AStringHoldingTheDelimiterIsCutWithoutOpaqueStrings) {
    const std::string text = "<?php \"a?>b\";";
    const auto runs = ColourText('HTML', text);
    const Texts texts = RunTexts(runs, text);
    ASSERT_GE(texts.size(), 3u) << Describe(runs);
    // Runs 0 and 1 are the opener and the empty start marker, so the string is run 2. The
    // delimiter wins over the open quote and cuts the string to its first two characters.
    EXPECT_EQ(texts[2], (std::pair<std::string, std::string>{"double-string", "\"a"}));
    EXPECT_EQ(texts[3], (std::pair<std::string, std::string>{"html.php-end", "?>"}));
}

}  // namespace

namespace {

TEST(PHPFunctions, ClassesFunctionsAndAnonymousOnes) {
    const std::string text = "<?php\nclass A extends B implements C, D {\n  function f($x) {\n    return function($y) { };\n"
                             "  }\n}\nfunction g();\n$s = <<<EOT\nfunction h() {}\nEOT;\n# TODO: later\n";
    const HarnessScan scan = ScanText('PHP ', text);
    ASSERT_EQ(scan.result, noErr);
    std::vector<std::string> names;
    for (const HarnessEntry& e : scan.entries)
        names.push_back(std::to_string(e.kind) + ":" + e.name + ":" + std::to_string(e.depth) + ":" +
                        std::to_string(e.flags));
    // The class is named without its extends and implements parts, and depth grows with nesting
    // down to the anonymous function. g is only declared, without a body, and is the one entry
    // with flag 1. The function written inside the heredoc is text and must not be listed.
    const std::vector<std::string> expected = {"0:A:0:0", "0:f:1:0", "0:[anonymous]:2:0", "0:g:0:1",
                                               "6:TODO: later:0:0"};
    EXPECT_EQ(names, expected);
    // The search finds the class's closing brace, the only one directly followed by the line of g.
    // The end is one past it.
    EXPECT_EQ(scan.entries[0].end, UInt32(text.find("}\nfunction g") + 1));
}

}  // namespace

namespace {

// PHP's callouts ignore case; a block comment's must still begin with a
// capital. Each entry as "kind:name" and its ranges.
TEST(PHPFunctions, CalloutsIgnoreCase) {
    // Hides the colouring Case of the same name inside this test.
    struct Case {
        const char* text;
        const char* entry;  // "" for none
    };
    const Case kCases[] = {
        {"<?php\n# todo: later\n", "6:todo: later"},
        {"<?php\n// Fix-Me now\n", "5:Fix-Me now"},
        {"<?php\n// mark: - Part\n", "2:- Part"},
        {"<?php\n// nyi\n", "6:nyi"},
        {"<?php\n/* todo: later */\n", ""},
        {"<?php\n/* TODO: later */\n", "6:TODO: later"},
        {"<?php\n/* ToDo: later */\n", "6:ToDo: later"},
        {"<?php\n// todox\n", ""},
    };
    for (const Case& c : kCases) {
        const HarnessScan scan = ScanText('PHP ', c.text);
        ASSERT_EQ(scan.result, noErr) << c.text;
        // Joining all entries means an unexpected second one fails the comparison too, and an
        // empty string stands for no entry.
        std::string found;
        for (const HarnessEntry& e : scan.entries)
            found += std::to_string(e.kind) + ":" + e.name;
        EXPECT_EQ(found, c.entry) << c.text;
    }
}

// The entry's ranges: start at the keyword, the selection and firstVisible on
// the name, the end after the line feed or the closing "*/"; in a block
// comment that closes on its line the selection ends at the "*/".
TEST(PHPFunctions, ACalloutSelectsItsName) {
    const std::string line = "<?php\n// mark: Drawing\n";
    const HarnessScan marked = ScanText('PHP ', line);
    ASSERT_EQ(marked.entries.size(), 1u);
    const HarnessEntry& mark = marked.entries[0];
    // With six units for the first line, the keyword starts at 9 and the name at 15. The selection
    // stops at 22, before the line feed, while the entry ends at 23, after it.
    EXPECT_EQ(mark.start, UInt32(line.find("mark")));
    EXPECT_EQ(mark.selectionStart, UInt32(line.find("Drawing")));
    EXPECT_EQ(mark.firstVisible, mark.selectionStart);
    EXPECT_EQ(mark.selectionEnd, UInt32(line.find("Drawing") + 7));
    EXPECT_EQ(mark.end, UInt32(line.size()));

    const std::string block = "<?php\n/* Review this */ $x = 1;\n";
    const HarnessScan reviewed = ScanText('PHP ', block);
    ASSERT_FALSE(reviewed.entries.empty());
    const HarnessEntry& review = reviewed.entries[0];
    EXPECT_EQ(review.name, "Review this");
    EXPECT_EQ(review.kind, 7u);
    EXPECT_EQ(review.selectionStart, UInt32(block.find("Review")));
    EXPECT_EQ(review.selectionEnd, UInt32(block.find("*/")));
    EXPECT_EQ(review.end, UInt32(block.find("*/") + 2));
}

}  // namespace
