// Fortran, Pascal, Tcl and Perforce form colouring through message 5.

#include "BuiltInModuleHarness.h"

#include <gtest/gtest.h>

namespace {

using Texts = std::vector<std::pair<std::string, std::string>>;

struct Case {
    OSType language;
    const char* text;
    Texts runs;
};

class LineLanguageColouring : public ::testing::TestWithParam<Case> {};

TEST_P(LineLanguageColouring, GivesTheRunsOfTheText) {
    const Case& c = GetParam();
    const auto runs = ColourText(c.language, std::string(c.text));
    EXPECT_EQ(RunTexts(runs, c.text), c.runs) << Describe(runs);
    EXPECT_TRUE(RunsCoverText(runs, SInt32(U16(c.text).size())));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, LineLanguageColouring,
    ::testing::Values(
        Case{'Fort', "C note\n      CALL X\n", {{"line-comment", "C note\n"}, {"code", "      CALL X\n"}}},
        Case{'F90 ', "C note\n      CALL X\n", {{"code", "C note\n      CALL X\n"}}},
        Case{'F90 ', "x = 1 ! why\ny", {{"code", "x = 1 "}, {"line-comment", "! why\n"}, {"code", "y"}}},
        Case{'Fort', " s = 'a\nb' ", {{"code", " s = "}, {"single-string", "'a\nb'"}, {"code", " "}}},
        Case{'Pasc', "{a} (* b *) // c\n",
             {{"block-comment", "{a}"}, {"code", " "}, {"block-comment", "(* b *)"}, {"code", " "},
              {"line-comment", "// c\n"}}},
        Case{'Pasc', "$FF 1.5e+3 x2", {{"number", "$FF"}, {"code", " "}, {"number", "1.5e+3"}, {"code", " x2"}}},
        Case{'Pasc', "$1F.", {{"number", "$1F"}, {"code", "."}}},
        Case{'Tcl ', "set a 1; # note\n", {{"code", "set a "}, {"number", "1"}, {"code", "; "}, {"line-comment", "# note\n"}}},
        Case{'Tcl ', "$x#y", {{"code", "$x"}, {"line-comment", "#y"}}},
        Case{'Tcl ', "0x1F", {{"number", "0x1F"}}},
        Case{'P4  ', "# A form\nClient: x # y\n",
             {{"line-comment", "# A form"}, {"code", "\nClient: x "}, {"line-comment", "# y"}, {"code", "\n"}}}));

}  // namespace
