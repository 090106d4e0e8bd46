// The markup function scanner through message 3: entries in document order,
// element and comment folds, and the functions of embedded regions.

#include "BuiltInModuleHarness.h"

#include <gtest/gtest.h>

namespace {

// Checks what the markup function scanner lists and folds, along with the reference decoding and
// document type tables kept beside it. Most tests scan a small document and compare its entries,
// which this helper flattens to "kind:name:depth" so that a whole list is compared at once, order
// included. Fold tests compare offsets or the folded text itself. The last tests call the decoder
// and the tables directly, without a scan.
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
    // Only the first title is listed. A heading with an id is named by its tag and id under kind
    // 0; without one it takes its text, with inner tags dropped, under kind 49 for h1 and 50 for
    // h2. The empty h2 gets a placeholder name, and the h3 still open at the end gives no entry.
    const std::vector<std::string> expected = {"0:TITLE: A & B:0", "0:<h1> top:0", "49:First one:0",
                                               "50:[Heading]:0", "0:<a> here:1"};
    EXPECT_EQ(Names(scan), expected);
}

TEST(MarkupFunctions, ElementsSpanningLinesAreFoldedImplicitCloseIsNot) {
    const std::string text = "<div>\none\ntwo\n</div>\n<p>a\n<p>b\n<span>x</span>\n";
    const HarnessScan scan = ScanText('HTML', text);
    // The fold runs from just after "<div>", offset 5, to the start of "</div>", so both tags stay
    // outside it. The paragraphs have no close tags and the span fits on one line, so neither adds
    // a fold.
    const HarnessFold div{5, SInt32(text.find("</div>")), 1};
    ASSERT_EQ(scan.folds.size(), 1u);
    EXPECT_EQ(scan.folds[0], div);
}

TEST(MarkupFunctions, ScriptsStylesAndLinks) {
    const std::string text = "<script src=\"a.js\"></script>\n<style type=\"text/less\">p{}</style>\n"
                             "<link rel=\"alternate stylesheet\" href=\"b.css\">\n<link rel=\"icon\" href=\"i.png\">\n"
                             "<script language=\"vbscript\">\nSub Hello\nEnd Sub\n</script>\n";
    const HarnessScan scan = ScanText('HTML', text);
    // A rel value counts when stylesheet is one of its words, so the alternate sheet is listed and
    // the icon is not. The inline style gives no entry. The VBScript block gives one for itself
    // and one for its Sub.
    const std::vector<std::string> expected = {"3:a.js:0", "3:b.css:0", "0:ASP/VBSCRIPT:0", "0:Hello:0"};
    EXPECT_EQ(Names(scan), expected);
    ASSERT_GE(scan.entries.size(), 2u);
    EXPECT_EQ(scan.entries[1].flags, 0xFFFFE000u);
}

TEST(MarkupFunctions, PHPBlocksListTheirFunctionsWhereTheyStand) {
    const std::string text = "<h1>A</h1>\n<?php\nfunction f() {\n}\n?>\n<h2>B</h2>\n<?xml version=\"1.0\"?>\n";
    const HarnessScan scan = ScanText('PHTM', text);
    // f must come between the two headings, which shows that entries of the embedded region are
    // merged in document order. The xml instruction at the end adds nothing.
    const std::vector<std::string> expected = {"49:A:0", "0:f:0", "50:B:0"};
    EXPECT_EQ(Names(scan), expected);
    EXPECT_FALSE(scan.folds.empty());
}

TEST(MarkupFunctions, MarkAndIncludeComments) {
    const std::string text = "<!-- #mark Section one -->\n<!-- #include \"x.html\" -->\n<!-- a\nb -->\n";
    const HarnessScan scan = ScanText('HTML', text);
    // A mark is named without its keyword. An include gives two entries, the file under kind 3 and
    // the whole directive under kind 0.
    const std::vector<std::string> expected = {"2:Section one:0", "3:x.html:0", "0:#include \"x.html\":0"};
    EXPECT_EQ(Names(scan), expected);
    // Only the third comment spans lines, so it alone folds.
    ASSERT_EQ(scan.folds.size(), 1u);
    EXPECT_EQ(scan.folds[0].kind, 6u);
}

}  // namespace

#include "markup/DTDTable.h"
#include "markup/EntityDecoding.h"

namespace {

TEST(CharacterReferences, NamedAndNumericReferencesAreDecoded) {
    // The upper-case X of "&#XE9;" is accepted here, although the colouring cases leave "&#X26;"
    // as plain text. U+1F600 does not fit one UTF-16 unit and must come out as a surrogate pair.
    const std::pair<std::u16string, std::u16string> kCases[] = {
        {u"Caf&eacute; &mdash; &hearts; &Omega;&thetasym;", u"Caf\u00E9 \u2014 \u2665 \u03A9\u03D1"},
        {u"&#233;&#xE9;&#XE9;", u"\u00E9\u00E9\u00E9"},
        {u"&#x1F600;", u"\U0001F600"},
        // Numbers that name no character.
        {u"&#0;&#xD800;&#x110000;&#9999999;", u"\uFFFD\uFFFD\uFFFD\uFFFD"},
        // What is not a whole reference stays as written.
        {u"&bogus; &amp &#x; &#12a; & ;", u"&bogus; &amp &#x; &#12a; & ;"},
        {u"&lt;b&gt; &quot;&apos;&nbsp;", u"<b> \"'\u00A0"},
    };
    for (const auto& [text, decoded] : kCases)
        EXPECT_EQ(DecodeCharacterReferences(text), decoded) << U8(text);
}

TEST(MarkupFunctions, ATitleIsNamedWithItsReferencesDecoded) {
    const HarnessScan scan = ScanText('HTML', "<title>Caf&eacute; &mdash; &#x1F600;</title>\n");
    ASSERT_EQ(scan.entries.size(), 1u);
    EXPECT_EQ(scan.entries[0].name, U8(u"TITLE: Caf\u00E9 \u2014 \U0001F600"));
}

// The document type chooses the table: HTML closes a paragraph at the next
// one (so the division's close tag finds its element), XHTML closes nothing
// implicitly (so the division's close tag matches no open element).
TEST(MarkupFunctions, TheDocumentTypeDecidesWhatClosesImplicitly) {
    const std::string body = "<div>\n<p>one\n<p>two\n</p>\n</div>\n";
    const std::string xhtml = "<!DOCTYPE html PUBLIC \"-//W3C//DTD XHTML 1.0 Strict//EN\" "
                              "\"http://www.w3.org/TR/xhtml1/DTD/xhtml1-strict.dtd\">\n";
    const std::string html4 = "<!DOCTYPE HTML PUBLIC \"-//W3C//DTD HTML 4.01//EN\" "
                              "\"http://www.w3.org/TR/html4/strict.dtd\">\n";
    // Returns the folded text rather than offsets, so results can be compared although the
    // document types put prefixes of different lengths before the same body.
    auto folded = [](const std::string& text) {
        std::vector<std::string> out;
        for (const HarnessFold& f : ScanText('HTML', text).folds)
            out.push_back(text.substr(size_t(f.start), size_t(f.end - f.start)));
        return out;
    };
    // The outer fold comes first although its element closes last. Under XHTML "</p>" closes the
    // second paragraph and the first stays open, which leaves only the inner fold.
    const std::vector<std::string> both = {"\n<p>one\n<p>two\n</p>\n", "two\n"};
    const std::vector<std::string> paragraphOnly = {"two\n"};
    EXPECT_EQ(folded(body), both);
    EXPECT_EQ(folded(html4 + body), both);
    EXPECT_EQ(folded(xhtml + body), paragraphOnly);
}

TEST(DTDTables, TablesFollowTheDocumentType) {
    const std::u16string xhtml = u"<!DOCTYPE html PUBLIC \"-//W3C//DTD XHTML 1.1//EN\" "
                                 u"\"http://www.w3.org/TR/xhtml11/DTD/xhtml11.dtd\"><html/>";
    const std::u16string declared = u"<?xml version=\"1.0\"?><p>x</p>";
    const std::u16string plain = u"<p>x</p>";
    auto tableOf = [](const std::u16string& text, OSType language) {
        return DTDTable::ForText(reinterpret_cast<const UniChar*>(text.data()), SInt32(text.size()), language);
    };
    EXPECT_EQ(tableOf(xhtml, 'HTML'), DTDTable::XHTML());
    EXPECT_EQ(tableOf(xhtml, 'XML '), DTDTable::XHTML());
    EXPECT_EQ(tableOf(plain, 'HTML'), DTDTable::HTML());
    EXPECT_EQ(tableOf(plain, 'PHTM'), DTDTable::HTML());
    // Without a document type the language decides, and XML has no default table. An xml
    // declaration has the same effect on a text opened as HTML, as the next check shows.
    EXPECT_EQ(tableOf(plain, 'XML '), nullptr);
    EXPECT_EQ(tableOf(declared, 'HTML'), nullptr);

    // Each successful LookUp overwrites this, so a flag check belongs to the lookup just before
    // it.
    UInt32 flags = 0;
    // HTML names match in either case, while XHTML knows only the lower-case "li". The same
    // element may omit its close tag in HTML but not in XHTML.
    EXPECT_TRUE(DTDTable::HTML()->LookUp(u"LI", &flags));
    EXPECT_EQ(flags & kTagRequiresCloseTag, 0u);
    EXPECT_FALSE(DTDTable::XHTML()->LookUp(u"LI", &flags));
    EXPECT_TRUE(DTDTable::XHTML()->LookUp(u"li", &flags));
    EXPECT_NE(flags & kTagRequiresCloseTag, 0u);
    EXPECT_TRUE(DTDTable::HTML()->LookUp(u"br", &flags));
    EXPECT_EQ(flags & kTagHasCloseTag, 0u);
    EXPECT_FALSE(DTDTable::HTML()->MayContain(u"p", u"table"));
    EXPECT_TRUE(DTDTable::HTML()->MayContain(u"p", u"span"));
    EXPECT_FALSE(DTDTable::HTML()->MayContain(u"head", u"div"));
    EXPECT_FALSE(DTDTable::HTML()->MayContain(u"td", u"tr"));
    // HTML refuses this same pair above; the XHTML table allows it, in keeping with closing
    // nothing implicitly.
    EXPECT_TRUE(DTDTable::XHTML()->MayContain(u"p", u"table"));
}

}  // namespace
