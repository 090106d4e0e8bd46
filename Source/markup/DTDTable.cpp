#include "markup/DTDTable.h"

#include "markup/SGMLParser.h"

namespace {

struct Element {
    const char* name;
    UInt32 flags;
};

constexpr UInt32 kVoid = kTagCanContainText & 0;  // no close tag
constexpr UInt32 kOptional = kTagCanContainText | kTagHasCloseTag;
constexpr UInt32 kRequired = kTagCanContainText | kTagHasCloseTag | kTagRequiresCloseTag;
constexpr UInt32 kTransparent = kRequired | kTagIsTransparent;

// HTML elements by how their close tags behave; elements not listed are unknown.
const Element kHTML[] = {
    {"area", kVoid},      {"base", kVoid},      {"br", kVoid},        {"col", kVoid},        {"embed", kVoid},
    {"hr", kVoid},        {"img", kVoid},       {"input", kVoid},     {"link", kVoid},       {"meta", kVoid},
    {"param", kVoid},     {"source", kVoid},    {"track", kVoid},     {"wbr", kVoid},        {"p", kOptional},
    {"li", kOptional},    {"dt", kOptional},    {"dd", kOptional},    {"tr", kOptional},     {"td", kOptional},
    {"th", kOptional},    {"option", kOptional}, {"thead", kOptional}, {"tbody", kOptional}, {"tfoot", kOptional},
    {"a", kTransparent},  {"ins", kTransparent}, {"del", kTransparent}, {"span", kTransparent},
    {"b", kTransparent},  {"i", kTransparent},  {"em", kTransparent},  {"strong", kTransparent},
    {"code", kTransparent}, {"div", kRequired},  {"ul", kRequired},    {"ol", kRequired},     {"table", kRequired},
    {"body", kOptional},  {"html", kOptional},  {"head", kOptional},  {"script", kRequired}, {"style", kRequired},
    {"title", kRequired}, {"h1", kRequired},    {"h2", kRequired},    {"h3", kRequired},     {"h4", kRequired},
    {"h5", kRequired},    {"h6", kRequired},    {"pre", kRequired},   {"form", kRequired},   {"select", kRequired},
};

const char* const kBlocks[] = {"p", "div", "ul", "ol", "table", "h1", "h2", "h3", "h4", "h5", "h6", "pre", "form",
                               "li", "dl", "dt", "dd", "tr", "td", "th", "thead", "tbody", "tfoot", "option"};

bool IsBlock(const std::u16string& name) {
    for (const char* block : kBlocks)
        if (SGMLNamesEqual(name, block, false))
            return true;
    return false;
}

const DTDTable kHTMLTable;

}  // namespace

const DTDTable* DTDTable::ForText(const UniChar*, SInt32, OSType language) {
    return language == 'XML ' ? nullptr : &kHTMLTable;
}

bool DTDTable::LookUp(const std::u16string& name, UInt32* flags) const {
    for (const Element& element : kHTML)
        if (SGMLNamesEqual(name, element.name, false)) {
            if (flags)
                *flags = element.flags;
            return true;
        }
    return false;
}

bool DTDTable::MayContain(const std::u16string& outer, const std::u16string& inner) const {
    // An element with an optional close tag is closed by a block that may not
    // stand inside it: a paragraph by any block, a list item by a list item,
    // a cell or row by a cell or row.
    if (SGMLNamesEqual(outer, "p", false))
        return !IsBlock(inner);
    if (SGMLNamesEqual(outer, "li", false))
        return !SGMLNamesEqual(inner, "li", false);
    if (SGMLNamesEqual(outer, "dt", false) || SGMLNamesEqual(outer, "dd", false))
        return !SGMLNamesEqual(inner, "dt", false) && !SGMLNamesEqual(inner, "dd", false);
    if (SGMLNamesEqual(outer, "td", false) || SGMLNamesEqual(outer, "th", false))
        return !SGMLNamesEqual(inner, "td", false) && !SGMLNamesEqual(inner, "th", false) &&
               !SGMLNamesEqual(inner, "tr", false);
    if (SGMLNamesEqual(outer, "tr", false))
        return !SGMLNamesEqual(inner, "tr", false);
    if (SGMLNamesEqual(outer, "option", false))
        return !SGMLNamesEqual(inner, "option", false);
    return true;
}
