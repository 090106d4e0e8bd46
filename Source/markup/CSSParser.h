#pragma once
// The CSS parser: a style sheet's text cut into a flat list of elements that
// keeps every character (white-space runs, comments, the SGML comment
// markers "<!--" and "-->", at-rules, @media blocks with their own list, and
// rule sets), each with its place in the text. Writing the elements' text
// back in order gives the input again. Rule sets split lazily into a
// selector and declarations, resolving repeated properties as a cascade does
// inside one rule ("!important" wins; the IE5 box-model hack stays intact).
//
// A statement that does not end inside the text (an unclosed brace, quote,
// bracket, parenthesis or comment; an at-rule without ";") ends the parse
// with kCSSUnrecognizedStatementErr, the elements so far kept and
// FailedAt() telling where the statement began. @media blocks nest at most
// kCSSMaxNesting deep (then userCanceledErr): the depth travels with the
// parse, so parses on several threads do not meet. The text is only read.

#include "CoreFoundation/CFString.h"

#include <memory>
#include <string>
#include <vector>

enum : SInt32 {
    kCSSElementSGMLOpenComment = 1,
    kCSSElementSGMLCloseComment = 2,
    kCSSElementWhiteSpace = 3,
    kCSSElementAtRule = 4,
    kCSSElementComment = 5,
    kCSSElementMediaRule = 6,
    kCSSElementRuleSet = 7,
};

enum : OSStatus {
    kCSSUnrecognizedStatementErr = 31000,
};

constexpr int kCSSMaxNesting = 15;

// One entry of a rule set: a declaration or a comment.
struct CSSDeclaration {
    bool isComment = false;
    std::u16string name, value;  // a comment's text is in value
    bool important = false;
    bool ie5Workaround = false;
    SInt32 statementEnd = -1;  // of its ";" or "}", relative to the statement
};

struct CSSElement {
    SInt32 type = 0;
    SInt32 start = -1, length = -1;
    std::u16string text;  // the element's characters as written

    // At-rules.
    std::u16string name, rest, importURL, mediaList;
    UniChar quoteChar = 0;
    bool urlForm = true, importAllowed = true;
    bool IsImport() const;
    // @media.
    std::u16string mediaText;
    std::vector<std::unique_ptr<CSSElement>> children;
    // Rule sets.
    std::u16string selector;
    std::vector<SInt32> declarationEnds;  // relative to the statement
    SInt32 braceOffset = -1;
    const std::vector<CSSDeclaration>& Declarations() const;
    bool IsSimple() const { return Declarations().size() < 2; }
    // The value of the last declaration of the name (without case); none: null.
    const CSSDeclaration* FindProperty(const std::u16string& name) const;
    bool IsSingleLineComment() const { return text.find(u'\n') == std::u16string::npos; }

private:
    mutable bool fDerived = false;
    mutable std::vector<CSSDeclaration> fDeclarations;
};

using CSSElementList = std::vector<std::unique_ptr<CSSElement>>;

class CSSParser {
public:
    // Parses text[rangeStart, rangeStart + rangeLength) into elements (appended).
    CSSParser(CSSElementList& elements, const UniChar* text, SInt32 length, SInt32 rangeStart, SInt32 rangeLength,
              bool keepPositions = true, int depth = 1);

    // 0 at the end of the range, else the status that stopped it.
    OSStatus Parse();
    // Where the statement that could not be completed begins (-1 when none).
    SInt32 FailedAt() const { return fFailedAt; }

private:
    struct Statement {
        SInt32 start, length, braceStart;
        std::vector<SInt32> declarationEnds;
    };
    bool ScanWhiteSpace();
    bool ScanComment();
    bool ScanAtRule();
    bool ScanRuleSet();
    bool ScanStatement(bool atRule, Statement* out);
    void Append(std::unique_ptr<CSSElement> element);
    std::unique_ptr<CSSElement> MakeElement(SInt32 type, SInt32 start, SInt32 length) const;
    UniChar At(SInt32 offset) const { return offset >= 0 && offset < fLength ? fText[offset] : 0; }

    CSSElementList& fElements;
    const UniChar* fText;
    SInt32 fLength, fRangeStart, fRangeEnd;
    bool fKeepPositions;
    int fDepth;
    SInt32 fPosition;
    OSStatus fStatus = noErr;
    bool fImportsAllowed = true;
    SInt32 fFailedAt = -1;
};

// The list formatted: one blank line between elements, none after "<!--" or
// before "-->", at-rules, single-line comments and one-line rule sets on
// adjacent lines; @media children indented by a tab.
struct CSSFormatOptions {
    bool simpleRulesOnOneLine = false;  // "CSSMarkup_SimpleRulesOnOneLine"
    bool newLineBeforeBrace = false;    // "CSSMarkup_NewLineBeforeBrace"
};
std::u16string FormatCSSElementList(const CSSElementList& elements, const CSSFormatOptions& options);
// One element as the formatter writes it.
std::u16string WriteCSSElement(const CSSElement& element, const CSSFormatOptions& options);

// Text helpers: comments removed (quotes respected), white-space runs made one space and the ends trimmed.
std::u16string RemoveCSSComments(const std::u16string& text, std::vector<std::u16string>* comments = nullptr);
std::u16string CollapseCSSWhiteSpace(const std::u16string& text);
