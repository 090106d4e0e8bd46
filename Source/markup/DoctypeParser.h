#pragma once
// What kind of markup a text is. DoctypeParser walks a text for its
// document-type declaration (or a doctype pragma comment, <!-- #xqpragma
// doctype="..." -->) and the two signs of XML syntax, an XML declaration and
// empty-element tags ("/>"). LooksLikeHTMLParser scores a text by the HTML
// elements it uses. The sniffing functions around them answer the language
// guesser and the tokenizer.
//
// A declaration is known when it names one of the document types built into
// the program (HTML5, HTML 2.0 to 4.01, XHTML 1.0, 1.1 and Basic); its kind
// says which rules the text follows. The parsers only read the text they are
// given (not owned; it must outlive them). Any thread; nothing is shared.

#include "markup/SGMLParser.h"

#include <optional>

enum : UInt32 {
    kDTDKindHTML = 0x1,
    kDTDKindXML = 0x2,
    kDTDKindFrameset = 0x100,
    kDTDKindHTML5 = 0x200,
};

enum : UInt32 {
    kDoctypeXMLDeclAtStartOnly = 0x1,         // an XML declaration counts only at offset 0
    kDoctypeIgnoreEmptyElementSyntax = 0x2,   // "/>" is no sign of XML
};


// The kind of the known document type that a declaration ("<!DOCTYPE ...>")
// names; none when it names no known type or does not parse.
std::optional<UInt32> KindOfDoctypeDeclaration(const std::u16string& declaration);

class DoctypeParser : public SGMLParser {
public:
    DoctypeParser(const UniChar* text, SInt32 length, UInt32 doctypeFlags);

    // The kind of the known document type found; none when there is none.
    std::optional<UInt32> Kind() const { return fKind; }
    bool SawXMLDeclaration() const { return fSawXMLDeclaration; }
    bool SawEmptyElementSyntax() const { return fSawEmptyElementSyntax; }
    bool SawUnrecognisedDoctype() const { return fUnrecognisedDoctype; }

protected:
    short ProcessTag(SGMLToken& token) override;

private:
    UInt32 fDoctypeFlags;
    std::optional<UInt32> fKind;
    bool fSawXMLDeclaration = false, fSawEmptyElementSyntax = false, fUnrecognisedDoctype = false;
};

class LooksLikeHTMLParser : public SGMLParser {
public:
    LooksLikeHTMLParser(const UniChar* text, SInt32 length);
    // 0 for none; 127 for the first HTML element, one more for each further
    // one (at most 254); 255 for a known document type.
    SInt16 Score() const { return fScore; }

protected:
    short ProcessTag(SGMLToken& token) override;

private:
    SInt16 fScore = 0;
};

// Whether the text is of a document type with every bit of requiredKind (or,
// with html5AsXML, of HTML5); without a known type, whether it has an XML
// declaration (confidence 255), else "/>" (127), else whether language is
// 'XML '. *confidence (when given) is written when the answer is yes.
bool DoctypeSniff(SInt32 length, const UniChar* text, UInt32 requiredKind, OSType language, bool html5AsXML,
                  UInt32 doctypeFlags, SInt16* confidence);
// DoctypeSniff for XML and HTML (kind 3) and for XML (kind 2), language 'null'.
bool TextLooksLikeXHTML(const UniChar* text, SInt32 length, UInt32 doctypeFlags);
bool TextLooksLikeXML(const UniChar* text, SInt32 length, UInt32 doctypeFlags, SInt16* confidence);
// Whether the first 32768 characters score 130 or more (a known document
// type, or four HTML elements); *score (when given) is then written.
bool TextLooksLikeHTML(const UniChar* text, SInt32 length, SInt16* score);
