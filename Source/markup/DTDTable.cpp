/*
 * Answers questions about HTML elements from constant arrays: which table fits a text, how an
 * element's close tag behaves, and whether one element may stand directly inside another. Both
 * tables share one element array; a table's only state is its case flag, from which LookUp and
 * MayContain derive the stricter XHTML answers. ForText runs a DoctypeParser over the start of the
 * text and returns the address of one of the two constants, or null, so a caller has nothing to
 * free.
 */
#include "markup/DTDTable.h"

#include "markup/DoctypeParser.h"
#include "markup/SGMLParser.h"

#include <algorithm>
#include <initializer_list>

namespace {

// Names must be entered in lower case: the XHTML table compares them exactly as written.
struct Element {
    const char* name;
    UInt32 flags;
};

// Zero is a real entry and not a sign of "unknown"; LookUp reports an unknown name through its
// result. A caller that passes null for the flags can't tell the two kinds of known element apart.
constexpr UInt32 kVoid = 0;  // no close tag, no content
// The sets build on each other: optional is 0x3, required adds 0x4 to make 0x7, and transparent
// adds 0x8 to make 0xF.
constexpr UInt32 kOptional = kTagCanContainText | kTagHasCloseTag;
constexpr UInt32 kRequired = kTagCanContainText | kTagHasCloseTag | kTagRequiresCloseTag;
constexpr UInt32 kTransparent = kRequired | kTagIsTransparent;

// The elements of HTML 2.0 to 4.01 and HTML5 by how their close tags behave.
const Element kElements[] = {
    // Empty elements.
    {"area", kVoid}, {"base", kVoid}, {"basefont", kVoid}, {"br", kVoid}, {"col", kVoid}, {"embed", kVoid},
    {"frame", kVoid}, {"hr", kVoid}, {"img", kVoid}, {"input", kVoid}, {"isindex", kVoid}, {"keygen", kVoid},
    {"link", kVoid}, {"meta", kVoid}, {"param", kVoid}, {"source", kVoid}, {"track", kVoid}, {"wbr", kVoid},
    // Close tags that may be left out.
    {"body", kOptional}, {"caption", kOptional}, {"colgroup", kOptional}, {"dd", kOptional}, {"dt", kOptional},
    {"head", kOptional}, {"html", kOptional}, {"li", kOptional}, {"optgroup", kOptional}, {"option", kOptional},
    {"p", kOptional}, {"rb", kOptional}, {"rp", kOptional}, {"rt", kOptional}, {"rtc", kOptional},
    {"tbody", kOptional}, {"td", kOptional}, {"tfoot", kOptional}, {"th", kOptional}, {"thead", kOptional},
    {"tr", kOptional},
    // Text-level elements: they never close an open element.
    {"a", kTransparent}, {"abbr", kTransparent}, {"acronym", kTransparent}, {"audio", kTransparent},
    {"b", kTransparent}, {"bdi", kTransparent}, {"bdo", kTransparent}, {"big", kTransparent},
    {"canvas", kTransparent}, {"cite", kTransparent}, {"code", kTransparent}, {"data", kTransparent},
    {"del", kTransparent}, {"dfn", kTransparent}, {"em", kTransparent}, {"font", kTransparent},
    {"i", kTransparent}, {"ins", kTransparent}, {"kbd", kTransparent}, {"label", kTransparent},
    {"map", kTransparent}, {"mark", kTransparent}, {"noscript", kTransparent}, {"object", kTransparent},
    {"q", kTransparent}, {"s", kTransparent}, {"samp", kTransparent}, {"small", kTransparent},
    {"span", kTransparent}, {"strike", kTransparent}, {"strong", kTransparent}, {"sub", kTransparent},
    {"sup", kTransparent}, {"time", kTransparent}, {"tt", kTransparent}, {"u", kTransparent},
    {"var", kTransparent}, {"video", kTransparent},
    // Close tags required.
    {"address", kRequired}, {"applet", kRequired}, {"article", kRequired}, {"aside", kRequired},
    {"blockquote", kRequired}, {"button", kRequired}, {"center", kRequired}, {"details", kRequired},
    {"dialog", kRequired}, {"dir", kRequired}, {"div", kRequired}, {"dl", kRequired}, {"fieldset", kRequired},
    {"figcaption", kRequired}, {"figure", kRequired}, {"footer", kRequired}, {"form", kRequired},
    {"frameset", kRequired}, {"h1", kRequired}, {"h2", kRequired}, {"h3", kRequired}, {"h4", kRequired},
    {"h5", kRequired}, {"h6", kRequired}, {"header", kRequired}, {"hgroup", kRequired}, {"iframe", kRequired},
    {"legend", kRequired}, {"main", kRequired}, {"menu", kRequired}, {"meter", kRequired}, {"nav", kRequired},
    {"noframes", kRequired}, {"ol", kRequired}, {"output", kRequired}, {"picture", kRequired},
    {"pre", kRequired}, {"progress", kRequired}, {"ruby", kRequired}, {"script", kRequired},
    {"section", kRequired}, {"select", kRequired}, {"style", kRequired}, {"summary", kRequired},
    {"table", kRequired}, {"template", kRequired}, {"textarea", kRequired}, {"title", kRequired},
    {"ul", kRequired},
};

// The elements that close an open paragraph.
const char* const kParagraphClosers[] = {
    "address", "article", "aside", "blockquote", "center", "details", "dialog", "dir", "div", "dl", "dd", "dt",
    "fieldset", "figcaption", "figure", "footer", "form", "h1", "h2", "h3", "h4", "h5", "h6", "header", "hgroup",
    "hr", "li", "main", "menu", "nav", "noframes", "ol", "p", "pre", "section", "table", "tbody", "td", "tfoot",
    "th", "thead", "tr", "ul", "option"};

// What a document head holds.
const char* const kHeadContent[] = {"base", "basefont", "isindex", "link", "meta", "noscript", "object",
                                    "script", "style", "template", "title"};

// Ignores case, which suits MayContain: its rules are reached only with the HTML table.
bool NameIn(const std::u16string& name, std::initializer_list<const char*> names) {
    for (const char* each : names)
        if (SGMLNamesEqual(name, each, false))
            return true;
    return false;
}

template <size_t N>
bool NameIn(const std::u16string& name, const char* const (&names)[N]) {
    return std::any_of(names, names + N, [&](const char* each) { return SGMLNamesEqual(name, each, false); });
}

// The constexpr constructor lets both tables be set up before any dynamic initialisation, so
// static initialisers elsewhere may already use them.
const DTDTable kHTMLTable(false);
const DTDTable kXHTMLTable(true);

bool IsHTMLLanguage(OSType language) {
    return language == 'HTML' || language == 'JSP ' || language == 'PHTM' || language == 'RHTM';
}

}  // namespace

const DTDTable* DTDTable::HTML() { return &kHTMLTable; }
const DTDTable* DTDTable::XHTML() { return &kXHTMLTable; }

// A document type that the parser recognises decides alone, whatever the language; the language
// counts only when there is none.
const DTDTable* DTDTable::ForText(const UniChar* text, SInt32 length, OSType language) {
    // An empty text has no declaration to look for, so a new HTML document still gets a table.
    if (!text || length <= 0)
        return IsHTMLLanguage(language) ? &kHTMLTable : nullptr;
    DoctypeParser parser(text, std::min(length, SInt32(32768)), 0);
    parser.Parse(0);
    // The kind is a set of bits, of which only the XML bit matters here. The optional itself is
    // tested, so a recognised kind of value 0 still counts as known.
    if (const std::optional<UInt32> kind = parser.Kind())
        return (*kind & kDTDKindXML) ? &kXHTMLTable : &kHTMLTable;
    return IsHTMLLanguage(language) && !parser.SawXMLDeclaration() ? &kHTMLTable : nullptr;
}

// Searches the array from the front and stops at the first match. On a miss *flags is left as it
// was, so callers must look at the result before reading it.
bool DTDTable::LookUp(const std::u16string& name, UInt32* flags) const {
    for (const Element& element : kElements)
        if (SGMLNamesEqual(name, element.name, fCaseSensitive)) {
            // In the XHTML table an element with content gets the required close tag but keeps its
            // transparent bit: "li" goes from 0x3 to 0x7, "b" stays 0xF. Void elements stay 0, so
            // "br" has no close tag in either table.
            if (flags)
                *flags = fCaseSensitive && element.flags != kVoid ? kRequired | (element.flags & kTagIsTransparent)
                                                                 : element.flags;
            return true;
        }
    return false;
}

// Judges one direct pair and knows nothing of further ancestors. In a nested list the inner "li"
// is asked about against its "ul", which has no rule, and is allowed although an outer "li" is
// open.
bool DTDTable::MayContain(const std::u16string& outer, const std::u16string& inner) const {
    if (fCaseSensitive)
        return true;
    // A list of refusals: "p" refuses "div" but takes "span" and any name not listed, invented
    // ones included.
    if (SGMLNamesEqual(outer, "p", false))
        return !NameIn(inner, kParagraphClosers);
    // A list of admissions, the reverse of the paragraph rule: an unlisted name such as "p" is
    // refused, and so is an unknown one.
    if (SGMLNamesEqual(outer, "head", false))
        return NameIn(inner, kHeadContent);
    if (SGMLNamesEqual(outer, "li", false))
        return !NameIn(inner, {"li"});
    if (NameIn(outer, {"dt", "dd"}))
        return !NameIn(inner, {"dt", "dd"});
    // A cell refuses other cells, rows and row groups but not "table", so a nested table stays
    // inside its cell.
    if (NameIn(outer, {"td", "th"}))
        return !NameIn(inner, {"td", "th", "tr", "tbody", "thead", "tfoot"});
    // "td" and "th" are missing from the refusals because a row holds them.
    if (SGMLNamesEqual(outer, "tr", false))
        return !NameIn(inner, {"tr", "tbody", "thead", "tfoot"});
    if (NameIn(outer, {"thead", "tbody", "tfoot"}))
        return !NameIn(inner, {"thead", "tbody", "tfoot"});
    // An option refuses both names, a group only another group, so options after <optgroup> stay
    // in it.
    if (SGMLNamesEqual(outer, "option", false))
        return !NameIn(inner, {"option", "optgroup"});
    if (SGMLNamesEqual(outer, "optgroup", false))
        return !NameIn(inner, {"optgroup"});
    if (SGMLNamesEqual(outer, "colgroup", false))
        return NameIn(inner, {"col"});
    if (SGMLNamesEqual(outer, "caption", false))
        return !NameIn(inner, {"tr", "tbody", "thead", "tfoot", "colgroup", "col"});
    if (NameIn(outer, {"rb", "rt", "rtc", "rp"}))
        return !NameIn(inner, {"rb", "rt", "rtc", "rp"});
    // Known elements without a rule, such as "div" or "body", also take anything.
    return true;
}
