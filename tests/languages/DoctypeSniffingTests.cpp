// What kind of markup a text is: the document-type and XML-syntax sniffing
// and the HTML element score that content guessing relies on.

#include "Foundation/NSString.h"
#include "markup/DoctypeParser.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Feeds short texts to the markup sniffers through tables of rows, each holding an input and its
// expected result. Three questions are asked: does a text look like XML, which kind does a doctype
// declaration name, and does a text look like HTML. The first and last also give a confidence,
// where 255 stands for a declaration or known doctype and lower values for evidence from elements
// alone.
NSString* S(const char* text) { return NSString::stringWithUTF8String(text); }

TEST(DoctypeSniffing, XMLDeclarationsEmptyElementsAndKnownDoctypes) {
    struct Row {
        const char* text;
        UInt32 flags;
        bool xml;
        SInt16 confidence;  // when xml
    };
    // A newline before the XML declaration is accepted by default and refused with
    // kDoctypeXMLDeclAtStartOnly. An empty element such as <br/> is weaker evidence, 127, and
    // counts for nothing once a known HTML doctype is present or the ignore flag is set.
    const Row rows[] = {
        {"<?xml version=\"1.0\"?>\n<a/>", 0, true, 255},
        {"\n<?xml version=\"1.0\"?>\n<a>", 0, true, 255},
        {"\n<?xml version=\"1.0\"?>\n<a>", kDoctypeXMLDeclAtStartOnly, false, 0},
        {"<?XML version=\"1.0\"?><a>", kDoctypeXMLDeclAtStartOnly, true, 255},
        {"<p>one<br/>two</p>", 0, true, 127},
        {"<p>one<br/>two</p>", kDoctypeIgnoreEmptyElementSyntax, false, 0},
        {"<?php echo 1; ?>", 0, false, 0},
        {"<!DOCTYPE html PUBLIC \"-//W3C//DTD XHTML 1.0 Strict//EN\" \"x.dtd\">\n<html>", 0, true, 255},
        {"<!DOCTYPE HTML PUBLIC \"-//W3C//DTD HTML 4.01//EN\">\n<br/>", 0, false, 0},  // the doctype decides
        {"<!DOCTYPE html>\n<br/>", 0, false, 0},                                        // HTML5
        {"<!-- #xqpragma doctype=\"XHTML 1.1\" -->\n<html>", 0, true, 255},              // by display name
        {"<?xml version=\"1.0\"?>\n<!DOCTYPE notes PUBLIC \"-//Example//DTD Notes//EN\" \"n.dtd\">", 0, true, 255},
        {"plain words", 0, false, 0},
    };
    for (const Row& row : rows) {
        NSString* text = S(row.text);
        // Reset for each row, so that a rejected text is also checked to report 0 and not the
        // value of the row before.
        SInt16 confidence = 0;
        EXPECT_EQ(TextLooksLikeXML(text->units(), SInt32(text->length()), row.flags, &confidence), row.xml)
            << row.text;
        EXPECT_EQ(confidence, row.confidence) << row.text;
    }
}

TEST(DoctypeSniffing, DoctypeDeclarationsNameKnownKinds) {
    struct Row {
        const char* declaration;
        UInt32 kind;  // 0: not a known type
    };
    // Keywords and public identifiers match without regard to case, and either quote character
    // will do. A root name alone is enough for html but not for svg.
    const Row rows[] = {
        {"<!DOCTYPE html>", kDTDKindHTML | kDTDKindHTML5},
        {"<!doctype HTML>", kDTDKindHTML | kDTDKindHTML5},
        {"<!DOCTYPEhtml>", 0},  // no space after the keyword
        {"<!DOCTYPE svg>", 0},
        {"<!DOCTYPE html PUBLIC \"-//W3C//DTD HTML 4.01 Frameset//EN\">", kDTDKindHTML | kDTDKindFrameset},
        {"<!DOCTYPE html public '-//w3c//dtd xhtml 1.1//en'>", kDTDKindHTML | kDTDKindXML},
        {"<!DOCTYPE html SYSTEM \"about:legacy-compat\">", 0},
        // An identifier never closed names none: the first type of the root matches.
        {"<!DOCTYPE html PUBLIC \"-//W3C//DTD HTML 4.01//EN", kDTDKindHTML | kDTDKindHTML5},
    };
    for (const Row& row : rows) {
        NSString* text = S(row.declaration);
        // The declaration is copied unit by unit with its length, so it needs no terminator.
        const auto kind = KindOfDoctypeDeclaration(std::u16string(
            reinterpret_cast<const char16_t*>(text->units()), size_t(text->length())));
        // An empty result counts as 0 here, which is how the rows mark an unknown type.
        EXPECT_EQ(kind.value_or(0), row.kind) << row.declaration;
    }
}

TEST(DoctypeSniffing, HTMLNeedsFourKnownElementsOrAKnownDoctype) {
    struct Row {
        const char* text;
        SInt16 score;  // 0: does not look like HTML
    };
    // Three known elements are too few and a fourth gives 130. The tags b, i, em and u do not add
    // up to HTML even when four different ones appear, and an unknown doctype adds nothing to the
    // three elements after it.
    const Row rows[] = {
        {"<p>a<p>b<p>c", 0},  // 129
        {"<p>a<p>b<p>c<p>d", 130},
        {"<P>a</P><p>b</p>", 130},  // end tags count, names without case
        {"<b>a</b><i>b</i><em>c</em><u>d</u>", 0},
        {"<!DOCTYPE html>\n", 255},
        {"<!DOCTYPE notes>\n<p><p><p>", 0},
        {"<!-- #xqpragma doctype=\"-//W3C//DTD HTML 4.01//EN\" -->", 255},
        {"<!-- #xqpragma doctype=\"\" --><p><p><p><p>", 130},
        {"<!-- comment -->", 0},
    };
    for (const Row& row : rows) {
        NSString* text = S(row.text);
        SInt16 score = 0;
        // The answer and the score must agree: a text is HTML exactly when its row has a score
        // other than 0.
        EXPECT_EQ(TextLooksLikeHTML(text->units(), SInt32(text->length()), &score), row.score != 0) << row.text;
        EXPECT_EQ(score, row.score) << row.text;
    }
    // At most 254 from elements alone.
    std::string many;
    // Four elements score 130, so at one point each 300 would reach 426; the limit keeps the
    // result below the 255 of a known doctype.
    for (int i = 0; i < 300; ++i)
        many += "<p>";
    NSString* text = S(many.c_str());
    SInt16 score = 0;
    EXPECT_TRUE(TextLooksLikeHTML(text->units(), SInt32(text->length()), &score));
    EXPECT_EQ(score, 254);
}

}  // namespace
