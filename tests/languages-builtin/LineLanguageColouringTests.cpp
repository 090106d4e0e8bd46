// Fortran, Pascal, Tcl and Perforce form colouring through message 5.

#include "BuiltInModuleHarness.h"

#include <gtest/gtest.h>

namespace {

using Texts = RunTextList;

using Case = ColouringCase;

// Checks how short texts in the line-oriented languages are cut into coloured runs. Each Case
// pairs a language code and a source text with the expected kind and text of its runs, and the
// parameterised body hands it to the harness. The expected pieces join back to the whole source,
// so a case fixes where runs begin and end as well as their kinds. Perl has a fixture of its own
// further down.
class LineLanguageColouring : public ::testing::TestWithParam<Case> {};

TEST_P(LineLanguageColouring, GivesTheRunsOfTheText) {
    const Case& c = GetParam();
    ExpectColouring(c, true);
}

// The first two cases share one text: a C in column one starts a comment in 'Fort' but is plain
// code in 'F90 '. In Pascal the dot of "$1F." stays code, and so does the digit in "x2". In Tcl a
// # opens a comment even in the middle of a word.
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
             {{"line-comment", "# A form\n"}, {"code", "Client: x "}, {"line-comment", "# y\n"}}}));

}  // namespace

namespace {

class PerlColouring : public ::testing::TestWithParam<Case> {};

TEST_P(PerlColouring, GivesTheRunsOfTheText) {
    const Case& c = GetParam();
    ExpectColouring(c, true);
}

// A slash divides after ")" or "++" but opens a pattern after "=" or split. Braces nest, so
// q{a{b}c} ends at the outer brace. The rest of a heredoc's opening line stays code, and the
// body's run takes in its terminator line. __END__ counts only when nothing follows it on the
// line. The line feed after a Perl comment is code, unlike in Tcl.
INSTANTIATE_TEST_SUITE_P(
    Cases, PerlColouring,
    ::testing::Values(
        Case{'Perl', "f(x) / 2", {{"code", "f(x) / 2"}}},
        Case{'Perl', "a = /x/;", {{"code", "a = "}, {"perl.generic-string", "/x/"}, {"code", ";"}}},
        Case{'Perl', "split /,/", {{"code", "split "}, {"perl.generic-string", "/,/"}}},
        Case{'Perl', "x++ / 2", {{"code", "x++ / 2"}}},
        Case{'Perl', "a // b", {{"code", "a // b"}}},
        Case{'Perl', "my ms qwerty &y -s", {{"code", "my ms qwerty &y -s"}}},
        Case{'Perl', "q{a{b}c}", {{"perl.pre-generic-string", "q"}, {"perl.generic-string", "{a{b}c}"}}},
        Case{'Perl', "s{a}{b}g",
             {{"perl.pre-generic-string", "s"}, {"perl.generic-double-string", "{a}{b}"},
              {"perl.post-generic-string", "g"}}},
        Case{'Perl', "tr/a-z/A-Z/", {{"perl.pre-generic-string", "tr"}, {"perl.generic-double-string", "/a-z/A-Z/"}}},
        Case{'Perl', "print <<EOT;\nbody\nEOT\nx",
             {{"code", "print "}, {"perl.heredoc-tag-id", "<<EOT"}, {"code", ";\n"},
              {"heredoc-string", "body\nEOT\n"}, {"code", "x"}}},
        Case{'Perl', "1 << 2", {{"code", "1 << 2"}}},
        Case{'Perl', "x;\n=head1 A\ntext\n=cut\ny",
             {{"code", "x;\n"}, {"perl.inner-pod", "=head1 A\ntext\n=cut\n"}, {"code", "y"}}},
        Case{'Perl', "x;\n__END__\nrest", {{"code", "x;\n"}, {"perl.outer-pod", "__END__\nrest"}}},
        Case{'Perl', "x;\n__END__X\n", {{"code", "x;\n__END__X\n"}}},
        Case{'Perl', "10 % 3", {{"code", "10 "}, {"variable", "% 3"}}},
        Case{'Perl', "$s @m # c\n", {{"variable", "$s"}, {"code", " "}, {"variable", "@m"}, {"code", " "},
                                     {"line-comment", "# c"}, {"code", "\n"}}}));

}  // namespace
