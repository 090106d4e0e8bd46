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
