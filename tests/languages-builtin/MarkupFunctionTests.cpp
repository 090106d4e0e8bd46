// The markup function scanner through message 3: entries in document order,
// element and comment folds, and the functions of embedded regions.

#include "BuiltInModuleHarness.h"

#include <gtest/gtest.h>

namespace {

std::vector<std::string> Names(const HarnessScan& scan) {
    std::vector<std::string> names;
    for (const HarnessEntry& e : scan.entries)
        names.push_back(std::to_string(e.kind) + ":" + e.name + ":" + std::to_string(e.depth));
    return names;
}

TEST(MarkupFunctions, TitleHeadingsIdsAndAnchors) {
    const std::string text = "<html><head><title>A &amp; B</title><title>Two</title></head>\n<body>\n"
                             "<h1 id=\"top\">First <b>one</b></h1>\n<h2></h2>\n<a name=\"here\">x</a>\n<h3>Open\n";
    const HarnessScan scan = ScanText('HTML', text);
    ASSERT_EQ(scan.result, noErr);
    const std::vector<std::string> expected = {"0:TITLE: A & B:0", "0:<h1> top:0", "49:First one:0",
                                               "50:[Heading]:0", "0:<a> here:1"};
    EXPECT_EQ(Names(scan), expected);
}

TEST(MarkupFunctions, ElementsSpanningLinesAreFoldedImplicitCloseIsNot) {
    const std::string text = "<div>\none\ntwo\n</div>\n<p>a\n<p>b\n<span>x</span>\n";
    const HarnessScan scan = ScanText('HTML', text);
    const HarnessFold div{5, SInt32(text.find("</div>")), 1};
    ASSERT_EQ(scan.folds.size(), 1u);
    EXPECT_EQ(scan.folds[0], div);
}

TEST(MarkupFunctions, ScriptsStylesAndLinks) {
    const std::string text = "<script src=\"a.js\"></script>\n<style type=\"text/less\">p{}</style>\n"
                             "<link rel=\"alternate stylesheet\" href=\"b.css\">\n<link rel=\"icon\" href=\"i.png\">\n"
                             "<script language=\"vbscript\">\nSub Hello\nEnd Sub\n</script>\n";
    const HarnessScan scan = ScanText('HTML', text);
    const std::vector<std::string> expected = {"3:a.js:0", "3:b.css:0", "0:ASP/VBSCRIPT:0", "0:Hello:0"};
    EXPECT_EQ(Names(scan), expected);
    ASSERT_GE(scan.entries.size(), 2u);
    EXPECT_EQ(scan.entries[1].flags, 0xFFFFE000u);
}

TEST(MarkupFunctions, PHPBlocksListTheirFunctionsWhereTheyStand) {
    const std::string text = "<h1>A</h1>\n<?php\nfunction f() {\n}\n?>\n<h2>B</h2>\n<?xml version=\"1.0\"?>\n";
    const HarnessScan scan = ScanText('PHTM', text);
    const std::vector<std::string> expected = {"49:A:0", "0:f:0", "50:B:0"};
    EXPECT_EQ(Names(scan), expected);
    EXPECT_FALSE(scan.folds.empty());
}

TEST(MarkupFunctions, MarkAndIncludeComments) {
    const std::string text = "<!-- #mark Section one -->\n<!-- #include \"x.html\" -->\n<!-- a\nb -->\n";
    const HarnessScan scan = ScanText('HTML', text);
    const std::vector<std::string> expected = {"2:Section one:0", "3:x.html:0", "0:#include \"x.html\":0"};
    EXPECT_EQ(Names(scan), expected);
    ASSERT_EQ(scan.folds.size(), 1u);
    EXPECT_EQ(scan.folds[0].kind, 6u);
}

}  // namespace
