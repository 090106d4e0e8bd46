// The C-family function scanner through the module's message 3: entries
// (kind, name, range, flags) and folds.

#include "BuiltInModuleHarness.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace {

// Scans small C-family sources and checks the function list entries and folds that come back. The
// table tests reduce each scan to kind, name and flags, so their rows need no offsets, and compare
// the result in scan order. The range tests read offsets and folds straight from the scan instead.
// Both print the full scan when a check fails.
struct Expected {
    UInt32 kind;
    std::string name;
    UInt32 flags;
};

// Keeps the order of the scan, so a row fails on swapped entries as well as on missing or extra
// ones.
std::vector<Expected> Summary(const HarnessScan& scan) {
    std::vector<Expected> out;
    for (const HarnessEntry& e : scan.entries)
        out.push_back({e.kind, e.name, e.flags});
    return out;
}

// Prints what Summary leaves out, offsets and depth, plus the folds. Ranges are half-open, so an
// entry [4,41) ends before offset 41.
std::string Describe(const HarnessScan& scan) {
    std::string out = "result " + std::to_string(scan.result) + "\n";
    for (const HarnessEntry& e : scan.entries)
        out += std::to_string(e.kind) + " '" + e.name + "' [" + std::to_string(e.start) + "," + std::to_string(e.end) +
               ") flags " + std::to_string(e.flags) + " depth " + std::to_string(e.depth) + "\n";
    for (const HarnessFold& f : scan.folds)
        out += "fold " + std::to_string(f.kind) + " [" + std::to_string(f.start) + "," + std::to_string(f.end) + ")\n";
    return out;
}

// Comparing two vectors of Expected finds this operator through the namespace of Expected, so the
// two must stay in the same namespace.
bool operator==(const Expected& a, const Expected& b) {
    return a.kind == b.kind && a.name == b.name && a.flags == b.flags;
}

// The entries are listed in scan order. An empty list means that the scan must succeed and find
// nothing.
struct Case {
    OSType language;
    const char* text;
    std::vector<Expected> entries;
};

// Both tables below run through this one fixture, so each instantiation needs a prefix of its own.
class CFamilyFunctions : public ::testing::TestWithParam<Case> {};

TEST_P(CFamilyFunctions, ListsTheEntries) {
    const Case& c = GetParam();
    const HarnessScan scan = ScanText(c.language, c.text);
    // Holds for unfinished source too: the empty text and "int f(int a" must give noErr with no
    // entries.
    EXPECT_EQ(scan.result, noErr);
    EXPECT_EQ(Summary(scan), c.entries) << Describe(scan);
}

// Flags are 1 for a declaration without a body, such as a prototype, and 0 for a definition. A
// typedef gives one entry per declared name, so "Point, *PointPtr" gives two. An #endif is listed
// only when no #if opened it. In the row with #if and #else, each branch opens a brace but only
// two closing braces follow; g is found at the top level only if the braces of one branch are
// counted.
INSTANTIATE_TEST_SUITE_P(
    Cases, CFamilyFunctions,
    ::testing::Values(
        Case{'C   ', "int add(int a, int b) { return a + b; }\n", {{0, "add", 0}}},
        Case{'C   ', "int add(int a, int b);\n", {{0, "add", 1}}},
        Case{'C++ ', "int Foo::bar() const { return 1; }\n", {{0, "Foo::bar", 0}}},
        Case{'C++ ', "int Foo :: bar() { return 1; }\n", {{0, "Foo :: bar", 0}}},
        Case{'C++ ', "Foo::~Foo() { }\n", {{0, "Foo::~Foo", 0}}},
        Case{'C++ ', "bool Foo::operator==(const Foo& other) const { return true; }\n",
             {{0, "Foo::operator==(const Foo& other)", 0}}},
        Case{'C   ', "template<int> x;\nnamespace N { }\n", {}},
        Case{'C   ', "void f() {\n  if (x) { y(); }\n}\n", {{0, "f", 0}}},
        Case{'ObjC', "@interface Foo : NSObject\n- (id)initWithFrame:(NSRect)frame style:(int)s;\n@end\n",
             {{0, "@interface Foo", 0}, {0, "-initWithFrame:style:", 1}}},
        Case{'ObjC', "@interface Foo\n@property (nonatomic) IBOutlet NSView *view;\n@end\n",
             {{0, "@interface Foo", 0}, {0, "view", 1}}},
        Case{'C   ', "typedef struct { int x; } Point, *PointPtr;\n", {{1, "Point", 0}, {1, "PointPtr", 0}}},
        Case{'C   ', "typedef unsigned long Size;\n", {{1, "Size", 0}}},
        Case{'C   ', "typedef int (*Handler)(int);\n", {{1, "Handler", 0}}},
        Case{'C   ', "#pragma mark Drawing\n#include <stdio.h>\n#include \"a.h\"\n",
             {{2, "Drawing", 0}, {4, "stdio.h", 0}, {3, "a.h", 0}}},
        Case{'C   ', "#endif\nint x;\n", {{0, "endif", 0}}},
        Case{'C   ', "struct tag var;\nstruct tag;\n", {{0, "struct tag", 1}}},
        Case{'C   ', "// TODO: check bounds\nint x;\n", {{6, "TODO: check bounds", 0}}},
        Case{'C   ', "// TODOx\n// todo: no\n", {}},
        Case{'C   ', "// MARK: - Section\n// MARK:\n", {{2, "- Section", 0}, {2, "", 0}}},
        Case{'C   ', "/* FIXME */\n", {{5, "FIXME", 0}}},
        Case{'C   ', "void f() {\n#if A\n{\n#else\n{\n#endif\n}\n}\nint g();\n", {{0, "f", 0}, {0, "g", 1}}},
        Case{'C   ', "", {}},
        Case{'C   ', "int f(int a", {}}));

// A prototype, then a preprocessor line, then a definition: the directive
// leaves the scanner ready for the definition.
INSTANTIATE_TEST_SUITE_P(
    AfterAPrototypeAndADirective, CFamilyFunctions,
    ::testing::Values(
        Case{'C   ', "void a(void);\n#define g(h) f(h)\nint objsize(int o) {\n  return o;\n}\n",
             {{0, "a", 1}, {0, "objsize", 0}}},
        Case{'C   ', "void a(void);\n#if defined(X)\nint objsize(int o) {\n  return o;\n}\n#endif\n",
             {{0, "a", 1}, {0, "objsize", 0}}},
        Case{'C   ', "#if X\nvoid a(void);\n#endif\nint objsize(int o) {\n  return o;\n}\n",
             {{0, "a", 1}, {0, "objsize", 0}}},
        Case{'C   ', "#if X\nvoid a(void);\n#else\nvoid b(void);\n#endif\nint objsize(int o) { return o; }\n",
             {{0, "a", 1}, {0, "b", 1}, {0, "objsize", 0}}},
        Case{'C   ', "void a(void);\n#define g(h) \\\n  f(h)\nint objsize(int o) { return o; }\n",
             {{0, "a", 1}, {0, "objsize", 0}}},
        Case{'C   ', "void a(void);\n#ifdef X\n#define g(h) f(h)\n#endif\nint objsize(int o) { return o; }\n",
             {{0, "a", 1}, {0, "objsize", 0}}},
        Case{'C   ', "int a(void)\n#if defined(X)\n;\n#endif\nint objsize(int o) { return o; }\n",
             {{0, "a", 1}, {0, "objsize", 0}}}));

// The entry starts at the name, not at the return type: "add" takes offsets 4 to 7, and the
// closing brace at 40 puts the end at 41.
TEST(CFamilyFunctionRanges, ADefinitionCoversItsNameAndBody) {
    const std::string text = "int add(int a, int b)\n{\n  return a + b;\n}\n";
    const HarnessScan scan = ScanText('C   ', text);
    // Stops the test here on a wrong count, because entries[0] is read next.
    ASSERT_EQ(scan.entries.size(), 1u) << Describe(scan);
    const HarnessEntry& add = scan.entries[0];
    EXPECT_EQ(add.start, 4u);
    EXPECT_EQ(add.selectionStart, 4u);
    EXPECT_EQ(add.selectionEnd, 7u);
    EXPECT_EQ(add.end, UInt32(text.rfind('}') + 1));
    ASSERT_FALSE(scan.folds.empty()) << Describe(scan);
    // The fold is the inside of the braces: the opening one is at 22 and the closing one at 40,
    // which gives [23,40) with kind 4.
    const HarnessFold body{SInt32(text.find('{') + 1), SInt32(text.rfind('}')), 4};
    // Searches the whole list, so further folds or another order do not fail the test.
    EXPECT_NE(std::find(scan.folds.begin(), scan.folds.end(), body), scan.folds.end()) << Describe(scan);
}

// Parenthesised groups inside a body fold when they span lines; a group with
// groups two or more levels inside it only when a line breaks before the last
// group directly inside it. Each case lists the folded groups by their text.
TEST(CFamilyFunctionRanges, NestedParenthesisGroupsFoldByTheirInnerGroups) {
    // In the first text the group of g holds h(...), which holds k(x), so it has groups two levels
    // down. The line breaks only after h's group has opened, so g does not fold, while h's own
    // group does. In the second text a line also breaks before h, and both fold. In the third,
    // h(x) has nothing inside it, so the deeper rule does not apply and g folds for spanning
    // lines.
    const std::pair<const char*, std::vector<std::string>> kCases[] = {
        {"void f() {\n  g(a, h(k(x),\n    y));\n}\n", {"k(x),\n    y"}},
        {"void f() {\n  g(\n    h(k(x),\n    y));\n}\n", {"k(x),\n    y", "\n    h(k(x),\n    y)"}},
        {"void f() {\n  g(a,\n    h(x));\n}\n", {"a,\n    h(x)"}},
        // The deep groups of an earlier statement say nothing of this one.
        {"void f() {\n  a(b(c(d)));\n  g(x, (y),\n    z);\n}\n", {"x, (y),\n    z"}},
    };
    for (const auto& [text, groups] : kCases) {
        const std::string source = text;
        const HarnessScan scan = ScanText('C   ', source);
        std::vector<std::string> folded, expected = groups;
        // Kind 1 marks the parenthesis folds; the body of f folds as kind 4 and must not reach the
        // comparison.
        for (const HarnessFold& f : scan.folds)
            if (f.kind == 1)
                folded.push_back(source.substr(size_t(f.start), size_t(f.end - f.start)));
        // Sorting both lists leaves the order of the folds out of the test.
        std::sort(folded.begin(), folded.end());
        std::sort(expected.begin(), expected.end());
        EXPECT_EQ(folded, expected) << Describe(scan);
    }
}

TEST(CFamilyFunctionRanges, AMultiLineCommentFoldsItsInside) {
    const std::string text = "/* one\n two */\nint x;\n";
    const HarnessScan scan = ScanText('C   ', text);
    ASSERT_EQ(scan.folds.size(), 1u) << Describe(scan);
    // The fold runs from just after the opening mark at 2 up to the closing mark at 12, so both
    // marks stay outside it.
    EXPECT_EQ(scan.folds[0], (HarnessFold{2, SInt32(text.find("*/")), 6}));
}

TEST(CFamilyFunctionRanges, ALongCalloutIsCutAtSixtyCharacters) {
    const std::string words(70, 'w');
    const HarnessScan scan = ScanText('C   ', "// TODO " + words + "\n");
    ASSERT_EQ(scan.entries.size(), 1u);
    // Counted in UTF-16, since the name is UTF-8, where the ellipsis alone takes three bytes.
    EXPECT_EQ(U16(scan.entries[0].name).size(), 61u);
    EXPECT_EQ(U16(scan.entries[0].name).back(), u'\u2026');
    const HarnessScan whole = ScanText('C   ', "// TODO " + std::string(54, 'w') + "\n");
    EXPECT_EQ(U16(whole.entries.at(0).name).size(), 59u);
}

}  // namespace
