// The C-family calculator through the module's message 5.

#include "BuiltInModuleHarness.h"

#include <gtest/gtest.h>

namespace {

using Texts = RunTextList;

using Case = ColouringCase;

// Colours short C, C++ and Objective-C texts and compares the runs that come back, by kind and
// text, with a table that gives one test per row.
class CFamilyColouring : public ::testing::TestWithParam<Case> {};

TEST_P(CFamilyColouring, GivesTheRunsOfTheText) {
    const Case& c = GetParam();
    // With true the runs must also cover the text, so the run texts of a row, joined in order,
    // have to give back its whole text, newlines included.
    ExpectColouring(c, true);
}

// Neighbouring stretches of one kind form a single run: "1e5f x1" gives "1e5" and then "f x1",
// since the f suffix is taken after 1.5e-3 but not after 1e5, and the digit in x1 belongs to a
// word. An unclosed string ends with its line, newline included.
INSTANTIATE_TEST_SUITE_P(
    Cases, CFamilyColouring,
    ::testing::Values(
        Case{'C   ', "#include <stdio.h>\nint x;",
             {{"preprocessor", "#include"}, {"file-include", " <stdio.h>\n"}, {"code", "int x;"}}},
        Case{'C   ', "#define X 1\n", {{"preprocessor", "#define"}, {"code", " X "}, {"number", "1"}, {"code", "\n"}}},
        Case{'C   ', "  #  pragma once\n", {{"code", "  "}, {"preprocessor", "#  pragma"}, {"postpreprocessor", " once\n"}}},
        Case{'C   ', "x = a # b", {{"code", "x = a # b"}}},
        Case{'C   ', "#if A // note\n",
             {{"preprocessor", "#if"}, {"postpreprocessor", " A "}, {"line-comment", "// note\n"}}},
        Case{'ObjC', "@\"s\" @42", {{"double-string", "@\"s\""}, {"code", " "}, {"number", "@42"}}},
        Case{'C   ', "@\"s\"", {{"code", "@"}, {"double-string", "\"s\""}}},
        Case{'C   ', "0x1Fu 0b101 1.5e-3f 10UL .5",
             {{"number", "0x1Fu"}, {"code", " "}, {"number", "0b101"}, {"code", " "}, {"number", "1.5e-3f"},
              {"code", " "}, {"number", "10UL"}, {"code", " "}, {"number", ".5"}}},
        Case{'C   ', "1e5f x1", {{"number", "1e5"}, {"code", "f x1"}}},
        Case{'C   ', "\"abc\nx", {{"double-string", "\"abc\n"}, {"code", "x"}}},
        Case{'C   ', "'\\''", {{"single-string", "'\\''"}}},
        Case{'C   ', "a /* open", {{"code", "a "}, {"block-comment", "/* open"}}},
        Case{'C   ', "s = \"open", {{"code", "s = "}, {"double-string", "\"open"}}},
        Case{'C++ ', "a // x \\\n y\nb", {{"code", "a "}, {"line-comment", "// x \\\n y\n"}, {"code", "b"}}}));

}  // namespace
