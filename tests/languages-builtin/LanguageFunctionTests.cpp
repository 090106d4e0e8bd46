// The function scanners of Fortran, Perl, Tcl, Rez and Pascal through
// message 3: entries, their ranges and folds.

#include "BuiltInModuleHarness.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace {

TEST(FortranFunctions, ASubroutineWithItsEndAndFold) {
    const std::string text = "      subroutine solve(a)\n      x = 1\n      end subroutine\n";
    const HarnessScan scan = ScanText('Fort', text);
    ASSERT_EQ(scan.result, noErr);
    ASSERT_EQ(scan.entries.size(), 1u);
    EXPECT_EQ(scan.entries[0].name, "solve");
    EXPECT_EQ(scan.entries[0].depth, 0u);
    EXPECT_EQ(scan.entries[0].end, UInt32(text.size()));
    ASSERT_EQ(scan.folds.size(), 1u);
    EXPECT_EQ(scan.folds[0], (HarnessFold{SInt32(text.find('\n') + 1), SInt32(text.find("end")) - 1, 4}));
}

TEST(FortranFunctions, FreeFormModulesNestTheirFunctions) {
    const std::string text = "module m\ncontains\nfunction f(x)\nf = x\nend function f\nend module m\nmodule procedure g\n";
    const HarnessScan scan = ScanText('F90 ', text);
    ASSERT_EQ(scan.entries.size(), 2u);
    EXPECT_EQ(scan.entries[0].name, "m");
    EXPECT_EQ(scan.entries[0].depth, 0u);
    EXPECT_EQ(scan.entries[1].name, "f");
    EXPECT_EQ(scan.entries[1].depth, 1u);
}

TEST(FortranFunctions, OnlyTheFirstProgramAndNoCommentLines) {
    const HarnessScan scan = ScanText('Fort', "      program one\nC     program two\n      end\n      program three\n");
    ASSERT_EQ(scan.entries.size(), 1u);
    EXPECT_EQ(scan.entries[0].name, "one");
}

}  // namespace

namespace {

TEST(PerlFunctions, SubsFromCodeRunsWithHereDocumentAndPODFolds) {
    const std::string text = "sub main::dispatch {\n  my $s = \"}\";\n  $x =~ /}/;\n}\n"
                             "print <<EOT;\nbody\nEOT\n  sub inner { 1 }\nx; sub late { }\n=head1 A\ndoc\n=cut\n";
    const HarnessScan scan = ScanText('Perl', text);
    ASSERT_EQ(scan.result, noErr);
    ASSERT_EQ(scan.entries.size(), 2u);
    EXPECT_EQ(scan.entries[0].name, "main::dispatch");
    EXPECT_EQ(scan.entries[0].end, UInt32(text.find("}\nprint")));
    EXPECT_EQ(scan.entries[1].name, "inner");
    const HarnessFold hereDocument{SInt32(text.find("body")), SInt32(text.find("EOT\n  sub") + 3), 7};
    const HarnessFold pod{SInt32(text.find("doc")), SInt32(text.size() - 1), 6};
    EXPECT_NE(std::find(scan.folds.begin(), scan.folds.end(), hereDocument), scan.folds.end());
    EXPECT_NE(std::find(scan.folds.begin(), scan.folds.end(), pod), scan.folds.end());
}

TEST(TclFunctions, ProcsNeedBracedArgumentsAndBody) {
    const std::string text = "# helper\nproc add {a b} {\n  set s \"}\"\n  return [expr $a + $b]\n}\nproc bad x {}\n";
    const HarnessScan scan = ScanText('Tcl ', text);
    ASSERT_EQ(scan.result, noErr);
    ASSERT_EQ(scan.entries.size(), 1u);
    EXPECT_EQ(scan.entries[0].name, "add");
    EXPECT_EQ(scan.entries[0].end, UInt32(text.find("}\nproc bad") + 1));
    ASSERT_EQ(scan.folds.size(), 1u);
    EXPECT_EQ(scan.folds[0].kind, 4u);
}

}  // namespace

namespace {

TEST(RezFunctions, ResourcesAndIncludes) {
    const std::string text = "#include \"Types.r\"\nresource 'MENU' (128) {\n  1, \"x\"\n};\ndata 'TEXT' (129, \"t\") { };\n";
    const HarnessScan scan = ScanText('Rez ', text);
    ASSERT_EQ(scan.result, noErr);
    ASSERT_EQ(scan.entries.size(), 3u);
    EXPECT_EQ(scan.entries[0].name, "Types.r");
    EXPECT_EQ(scan.entries[0].kind, 3u);
    EXPECT_EQ(scan.entries[1].name, "MENU 128");
    EXPECT_EQ(scan.entries[1].end, UInt32(text.find("};") + 2));
    EXPECT_EQ(scan.entries[2].name, "TEXT 129");
    EXPECT_EQ(scan.entries[2].end, UInt32(text.size()));
}

}  // namespace

namespace {

TEST(PascalFunctions, UnitsRoutinesTypesAndMarks) {
    const std::string text =
        "unit U;\ninterface\nprocedure Draw(x: Integer);\nimplementation\n{$mark Drawing}\n"
        "type\n  TPoint = record\n    x, y: Integer;\n  end;\n"
        "procedure Draw(x: Integer);\n  function Inner: Integer;\n  begin\n    Inner := 1;\n  end;\n"
        "begin\n  x := Inner;\nend;\nend.\n";
    const HarnessScan scan = ScanText('Pasc', text);
    ASSERT_EQ(scan.result, noErr);
    std::vector<std::string> names;
    for (const HarnessEntry& e : scan.entries)
        names.push_back(std::to_string(e.kind) + ":" + e.name + ":" + std::to_string(e.depth) + ":" +
                        std::to_string(e.flags));
    const std::vector<std::string> expected = {"0:Draw:0:1", "45:-:0:1", "2:Drawing:0:0", "1:TPoint:0:0",
                                               "0:Draw:0:0", "0:Inner:1:0"};
    EXPECT_EQ(names, expected);
}

}  // namespace

namespace {

// The Pascal scanner's state machine, a fixture per rule: the entries as
// "kind:name:depth:flags:end" and the folds as "kind:text".
struct PascalCase {
    const char* text;
    std::vector<std::string> entries;
    std::vector<std::string> folds;
};

void PrintTo(const PascalCase& c, std::ostream* out) { *out << c.text; }

class PascalStates : public ::testing::TestWithParam<PascalCase> {};

TEST_P(PascalStates, EntriesAndFolds) {
    const PascalCase& c = GetParam();
    const std::string text = c.text;
    const HarnessScan scan = ScanText('Pasc', text);
    ASSERT_EQ(scan.result, noErr);
    std::vector<std::string> entries, folds;
    for (const HarnessEntry& e : scan.entries)
        entries.push_back(std::to_string(e.kind) + ":" + e.name + ":" + std::to_string(e.depth) + ":" +
                          std::to_string(e.flags) + ":" + std::to_string(e.end));
    for (const HarnessFold& f : scan.folds)
        folds.push_back(std::to_string(f.kind) + ":" + text.substr(size_t(f.start), size_t(f.end - f.start)));
    std::sort(folds.begin(), folds.end());
    std::vector<std::string> expectedFolds = c.folds;
    std::sort(expectedFolds.begin(), expectedFolds.end());
    EXPECT_EQ(entries, c.entries);
    EXPECT_EQ(folds, expectedFolds);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, PascalStates,
    ::testing::Values(
        // A routine's body: the parameter list and inner blocks fold (kind 1),
        // the body from the line after the header to its END line (kind 4);
        // the routine ends 4 past its END.
        PascalCase{"procedure Foo(a: Integer);\nbegin\n  begin\n    a := 1;\n  end;\nend;\n",
                   {"0:Foo:0:0:64"},
                   {"1:a: Integer", "1:\n  begin\n    a := 1;\n  end;\n", "1:\n    a := 1;\n  ",
                    "4:begin\n  begin\n    a := 1;\n  end;\nend;"}},
        // A forward declaration opens no routine: the next one is not nested.
        PascalCase{"procedure P; forward;\nprocedure Q;\nbegin\nend;\n",
                   {"0:P:0:1:20", "0:Q:0:0:45"},
                   {"1:\n", "4:begin\nend;"}},
        // A unit whose implementation declares nothing loses its separator.
        PascalCase{"unit U;\ninterface\nprocedure A;\nimplementation\nend.\n", {"0:A:0:1:30"}, {}},
        // Methods inside an object type make no entries; its END closes no routine.
        PascalCase{"type\n  T = object\n    procedure M;\n    function F: Integer;\n  end;\nprocedure R;\nbegin\nend;\n",
                   {"1:T:0:0:0", "0:R:0:0:90"},
                   {"1:\n", "4:begin\nend;"}},
        // TRY and EXCEPT blocks: EXCEPT ends the TRY block's fold and opens its own.
        PascalCase{"procedure P;\nbegin\n  try\n    x;\n  except\n    y;\n  end;\nend;\n",
                   {"0:P:0:0:59"},
                   {"1:\n    x;\n  ", "1:\n    y;\n  ", "1:\n  try\n    x;\n  except\n    y;\n  end;\n",
                    "4:begin\n  try\n    x;\n  except\n    y;\n  end;\nend;"}},
        // A CASE statement is a block of its own.
        PascalCase{"procedure P;\nbegin\n  case x of\n    1: y;\n  end;\nend;\n",
                   {"0:P:0:0:52"},
                   {"1:\n    1: y;\n  ", "1:\n  case x of\n    1: y;\n  end;\n",
                    "4:begin\n  case x of\n    1: y;\n  end;\nend;"}},
        // Comments fold their inside without a line feed; a directive is a comment too.
        PascalCase{"{ note }\n(* star *)\n{$R+}\n", {}, {"6: note ", "6: star ", "6:$R+"}},
        // External routines are declarations.
        PascalCase{"procedure E(a: Integer); external;\nprocedure F;\nbegin\nend;\n",
                   {"0:E:0:1:33", "0:F:0:0:58"},
                   {"1:a: Integer", "1:\n", "4:begin\nend;"}},
        // A record type's END with no routine open closes no routine: it
        // ends the entry in the first routine slot, here the type itself.
        PascalCase{"type\n  R = record\n    a: Integer;\n  end;\n", {"1:R:0:0:40"},
                   {"4:type\n  R = record\n    a: Integer;\n  end;"}}));

}  // namespace
