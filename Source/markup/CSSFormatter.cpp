// The written form of each CSS element and the formatting of a list.

#include "markup/CSSParser.h"

#include <cwctype>

namespace {

// The characters "\"}\"" with the outer quotes included. Keep this equal to the constant of the
// same name in the parser, which sets ie5Workaround by comparing values with its own copy.
const std::u16string kIE5HackValue = u"\"\\\"}\\\"\"";

std::u16string Trimmed(const std::u16string& s) {
    size_t b = 0, e = s.size();
    while (b < e && std::iswspace(wint_t(s[b])))
        ++b;
    while (e > b && std::iswspace(wint_t(s[e - 1])))
        --e;
    return s.substr(b, e - b);
}

// A tab at the start and after every line feed (a final one too).
std::u16string Indented(const std::u16string& text) {
    std::u16string out = u"\t";
    for (char16_t c : text) {
        out += c;
        if (c == '\n')
            out += u'\t';
    }
    return out;
}

// Writes no line break after the closing brace, because the list formatter puts the breaks between
// elements. A simple rule with the one-line option comes out as p { color: red; }, otherwise each
// declaration gets its own line after a tab.
void WriteRuleSet(const CSSElement& e, const CSSFormatOptions& options, std::u16string& out) {
    const bool oneLine = e.IsSimple() && options.simpleRulesOnOneLine;
    out += e.selector;
    out += oneLine ? u" { " : options.newLineBeforeBrace ? u"\n{\n" : u" {\n";
    for (const CSSDeclaration& d : e.Declarations()) {
        if (d.isComment) {
            if (oneLine)
                out += d.value + u" ";
            else
                out += u"\t" + d.value + u"\n";
            continue;
        }
        // The hack line goes out first under the same property name. A flagged declaration whose
        // value already is the hack string skips this, or it would be written twice.
        if (d.ie5Workaround && d.value != kIE5HackValue) {
            out += (oneLine ? u"" : u"\t") + d.name + u": " + kIE5HackValue + (oneLine ? u"; " : u";\n");
        }
        if (!oneLine)
            out += u'\t';
        out += d.name + u": " + d.value;
        if (d.important)
            out += u" !important";
        out += oneLine ? u"; " : u";\n";
    }
    out += u'}';
}

// Tells whether an element is compact enough for its successor to follow without an empty line.
// The list formatter still decides by the successor's type.
bool IsTight(const CSSElement& e, const CSSFormatOptions& options) {
    switch (e.type) {
    case kCSSElementSGMLOpenComment:
    case kCSSElementSGMLCloseComment:
    case kCSSElementAtRule:
        return true;
    case kCSSElementComment:
        return e.IsSingleLineComment();
    case kCSSElementRuleSet:
        return options.simpleRulesOnOneLine && e.IsSimple();
    default:
        return false;
    }
}

}  // namespace

// Returns the element without a final line break. A media rule calls FormatCSSElementList for its
// children, which calls back here, so nesting is handled by recursion.
std::u16string WriteCSSElement(const CSSElement& e, const CSSFormatOptions& options) {
    std::u16string out;
    switch (e.type) {
    case kCSSElementSGMLOpenComment:
        return u"<!--";
    case kCSSElementSGMLCloseComment:
        return u"-->";
    case kCSSElementWhiteSpace:
    case kCSSElementComment:
        return e.text;
    case kCSSElementAtRule:
        // Rebuilt from the parsed parts, so spacing is normalized: @import url( "a.css" )  screen;
        // becomes @import url("a.css") screen;. The form without url( gets double quotes whichever
        // kind the source had.
        if (e.IsImport() && !e.importURL.empty()) {
            out = e.name + u" ";
            if (e.urlForm) {
                out += u"url(";
                if (e.quoteChar)
                    out += char16_t(e.quoteChar);
                out += e.importURL;
                if (e.quoteChar)
                    out += char16_t(e.quoteChar);
                out += u")";
            } else {
                out += u"\"" + e.importURL + u"\"";
            }
            if (!e.mediaList.empty())
                out += u" " + e.mediaList;
            return out + u";";
        }
        // The rest still holds the statement's own ending, a semicolon or a block, so none is
        // added here.
        return e.rest.empty() ? e.name + u" " : e.name + u" " + Trimmed(e.rest);
    case kCSSElementMediaRule:
        out = u"@media " + e.mediaText + (options.newLineBeforeBrace ? u"\n{\n" : u" {\n");
        // The children's text has no final line break, hence the one written before the closing
        // brace.
        out += Indented(FormatCSSElementList(e.children, options));
        return out + u"\n}";
    case kCSSElementRuleSet:
        WriteRuleSet(e, options, out);
        return out;
    default:
        return e.text;
    }
}

// White space from the source is dropped and the breaks are chosen anew from each pair of
// neighbours. The type starts at 0 so that nothing precedes the first element.
std::u16string FormatCSSElementList(const CSSElementList& elements, const CSSFormatOptions& options) {
    std::u16string out;
    SInt32 prevType = 0;
    bool prevTight = false;
    for (const auto& element : elements) {
        const CSSElement& e = *element;
        const SInt32 t = e.type;
        if (t == kCSSElementWhiteSpace)
            continue;
        // An empty line is the default, and only a tight predecessor can remove it. Two at-rules
        // in a row, or two single-line comments, stay on adjacent lines; a single-line comment
        // sits directly above the rule set after it.
        bool blank = true, direct = false;
        if (prevTight) {
            if (t == kCSSElementComment)
                blank = prevType == kCSSElementComment ? !e.IsSingleLineComment() : true;
            else if (t == kCSSElementRuleSet) {
                if (prevType == kCSSElementRuleSet)
                    blank = !(options.simpleRulesOnOneLine && e.IsSimple());
                else if (prevType == kCSSElementComment)
                    direct = true;
            } else {
                blank = t != prevType;
            }
        }
        if (direct) {
            out += u'\n';
        } else if (prevType != 0) {
            out += u'\n';
            if (blank && prevType != kCSSElementSGMLOpenComment && t != kCSSElementSGMLCloseComment)
                out += u'\n';
        }
        out += WriteCSSElement(e, options);
        prevType = t;
        prevTight = IsTight(e, options);
    }
    return out;
}
