// VBScript colouring (message 5) and procedures (message 3).

#include "BuiltInModuleHarness.h"

#include <gtest/gtest.h>

namespace {

using Texts = RunTextList;

using Case = ColouringCase;

// Needs no state of its own: a case carries the language, the text and the expected runs, and
// every case runs as a separate test.
class VBScriptColouring : public ::testing::TestWithParam<Case> {};

TEST_P(VBScriptColouring, GivesTheRunsOfTheText) {
    const Case& c = GetParam();
    ExpectColouring(c, true);
}

// A doubled quote ends one string run and starts the next, so "a""b" gives two. REM opens a
// comment where a statement can begin, at a line's start or after a colon. After "x = 1 " it is
// code, and so it is on a line that continues the one before through " _". An open string ends
// with its line, newline included.
INSTANTIATE_TEST_SUITE_P(
    Cases, VBScriptColouring,
    ::testing::Values(
        Case{'VBSc', "Dim x = \"a\"\"b\" ' c\ny",
             {{"code", "Dim x = "}, {"double-string", "\"a\""}, {"double-string", "\"b\""}, {"code", " "},
              {"line-comment", "' c\n"}, {"code", "y"}}},
        Case{'VBSc', "x = 1 REM no\n", {{"code", "x = 1 REM no\n"}}},
        Case{'VBSc', "x = 1: REM yes\n", {{"code", "x = 1: "}, {"line-comment", "REM yes\n"}}},
        Case{'VBSc', "rem\tyes\n", {{"line-comment", "rem\tyes\n"}}},
        Case{'VBSc', "x = 1 _\nREM code\n", {{"code", "x = 1 _\nREM code\n"}}},
        Case{'VBSc', "s = \"ab\ncd", {{"code", "s = "}, {"double-string", "\"ab\n"}, {"code", "cd"}}}));

TEST(VBScriptInMarkup, AnASPRegionEndsAtPercentGreaterEvenInAString) {
    const std::string text = "<% s = \"a%>b\" %>";
    const auto runs = ColourText('HTML', text);
    const Texts texts = RunTexts(runs, text);
    // The checks below index up to 4, so a shorter list has to stop the test here.
    ASSERT_GE(texts.size(), 5u) << Describe(runs);
    EXPECT_EQ(texts[0], (std::pair<std::string, std::string>{"html.vbs-start", "<%"}));
    // The string is cut to "a because the region's end takes precedence over the closing quote.
    EXPECT_EQ(texts[3], (std::pair<std::string, std::string>{"double-string", "\"a"}));
    EXPECT_EQ(texts[4], (std::pair<std::string, std::string>{"html.vbs-end", "%>"}));
}

TEST(VBScriptFunctions, ProceduresWithTheirEndsAndFolds) {
    const std::string text = "Public Function Twice(x)\n  Twice = 2 * x\n  ' End Function\nEnd Function\nSub Open\n";
    const HarnessScan scan = ScanText('VBSc', text);
    ASSERT_EQ(scan.result, noErr);
    ASSERT_EQ(scan.entries.size(), 2u);
    EXPECT_EQ(scan.entries[0].name, "Twice");
    // An entry starts at the name, here offset 16, and not at "Public".
    EXPECT_EQ(scan.entries[0].start, UInt32(text.find("Twice")));
    // The end is offset 70, just behind the real "End Function". The copy in the comment at 45
    // doesn't close the procedure.
    EXPECT_EQ(scan.entries[0].end, UInt32(text.find("\nSub")));
    EXPECT_EQ(scan.entries[1].name, "Open");
    // Sub Open is never closed, which leaves its end at 0.
    EXPECT_EQ(scan.entries[1].end, 0u);
    ASSERT_EQ(scan.folds.size(), 1u);
    // The fold runs from the newline at 24, behind the heading, to the closing line at 58.
    // Searching with "\nSub" attached skips the commented copy.
    EXPECT_EQ(scan.folds[0], (HarnessFold{SInt32(text.find('\n')), SInt32(text.find("End Function\nSub")), 4}));
}

TEST(VBScriptFunctions, TwoModifiersGiveNoEntry) {
    EXPECT_TRUE(ScanText('VBSc', "Public Private Sub A\nEnd Sub\n").entries.empty());
}

}  // namespace
