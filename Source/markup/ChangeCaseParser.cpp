/*
 * Rewrites the case of markup inside the caller's own buffer, one tag at a time, as the base
 * scanner hands over its tokens. ProcessTag walks the characters of a tag itself and passes to
 * ChangeCase the tag name, the attribute names and those unquoted values that
 * AttributeValueKeepsCase releases. Scanner and ChangeCase work on the same memory; this holds
 * together because a change swaps one unit for one unit, so token offsets stay right. The two
 * element-name tests take no part in the scan.
 */
#include "markup/ChangeCaseParser.h"

#include <cctype>
#include <cstring>
#include <strings.h>

namespace {

bool IsCSpace(UniChar c) { return c == ' ' || (c >= '\t' && c <= '\r'); }

const char* const kCaseKeepingAttributes[] = {"action",   "alt",    "background", "cite",     "class", "code",
                                              "codebase", "href",   "id",         "longdesc", "lowsrc", "name",
                                              "src",      "target", "title",      "usemap"};
const char* const kInlineElements[] = {"a",     "abbr",  "acronym", "b",     "bdo",    "big",    "cite", "code",
                                       "del",   "dfn",   "em",      "font",  "i",      "img",    "input", "ins",
                                       "kbd",   "label", "q",       "s",     "samp",   "select", "small", "span",
                                       "strike", "strong", "sub",   "sup",   "tt",     "u",      "var"};
const char* const kHeadingElements[] = {"h1", "h2", "h3", "h4", "h5", "h6", "title"};

// The length test comes first, so a run matches only as a whole: "srcset" is not taken for "src".
bool RunIs(const UniChar* run, SInt32 length, const char* name) {
    return SInt32(std::strlen(name)) == length && UniCharsCompareCStringNoCaseN(name, run, size_t(length)) == 0;
}

template <size_t N>
bool NameIn(const char* name, const char* const (&names)[N]) {
    for (const char* each : names)
        if (strcasecmp(each, name) == 0)
            return true;
    return false;
}

}  // namespace

// Returns true at the first reason to keep the case. ALIGN=Center gives none, so Center may
// change; in BGCOLOR=#FFF the '#' is the reason. The list test needs the tag name because type=a
// and type=A number a list differently, while the type of other elements falls through to the
// later tests.
bool AttributeValueKeepsCase(const UniChar* tagName, SInt32 tagLength, const UniChar* attribute, SInt32 attributeLength,
                             const UniChar* value, SInt32 valueLength) {
    const bool list = RunIs(tagName, tagLength, "ul") || RunIs(tagName, tagLength, "ol") || RunIs(tagName, tagLength, "li");
    if (list && RunIs(attribute, attributeLength, "type"))
        return true;
    for (const char* name : kCaseKeepingAttributes)
        if (RunIs(attribute, attributeLength, name))
            return true;
    for (SInt32 i = 0; i < valueLength; ++i) {
        const UniChar c = value[i];
        // The c < 128 test must stand before isalnum, which is defined only for unsigned char
        // values and EOF.
        if (!(c < 128 && (std::isalnum(c) || c == '-' || c == '.' || c == ':' || c == '_')))
            return true;
    }
    return valueLength == 0;
}

bool IsInlineElementName(const char* name) { return NameIn(name, kInlineElements); }
bool IsHeadingOrTitleName(const char* name) { return NameIn(name, kHeadingElements); }

ChangeCaseParser::ChangeCaseParser(UniChar* text, SInt32 length, bool lowercase)
    : SGMLParser(text, length), fWritable(text), fLowercase(lowercase) {}

// Works on [start, end) and on ASCII alone, so an accented letter keeps its case.
void ChangeCaseParser::ChangeCase(SInt32 start, SInt32 end) {
    for (SInt32 i = start; i < end; ++i) {
        const UniChar c = fWritable[i];
        if (c < 128)
            fWritable[i] = UniChar(fLowercase ? std::tolower(c) : std::toupper(c));
    }
}

short ChangeCaseParser::ProcessTag(SGMLToken& token) {
    if (token.kind != 'Tag ')
        return 0;
    const SInt32 end = token.offset + token.length;
    SInt32 p = token.offset + 1;
    // In a close tag the name starts after the '/', so </DIV> is changed like <DIV>.
    if (p < end && fWritable[p] == '/')
        ++p;
    const SInt32 nameStart = p;
    while (p < end && !IsCSpace(fWritable[p]) && fWritable[p] != '/' && fWritable[p] != '>')
        ++p;
    const SInt32 nameEnd = p;
    ChangeCase(nameStart, nameEnd);
    // Tags without attributes end here: p is on the '>' in <BR>, and one before it in <BR/> or <BR
    // >.
    if (At(p) == '>' || At(p + 1) == '>')
        return 0;
    ++p;
    while (p < end) {
        while (p < end && IsCSpace(fWritable[p]))
            ++p;
        if (p >= end || fWritable[p] == '/' || fWritable[p] == '>')
            break;
        const SInt32 attrStart = p;
        while (p < end && !IsCSpace(fWritable[p]) && fWritable[p] != '/' && fWritable[p] != '=' && fWritable[p] != '>')
            ++p;
        const SInt32 attrEnd = p;
        while (p < end && IsCSpace(fWritable[p]))
            ++p;
        if (p < end && fWritable[p] == '=') {
            ++p;
            while (p < end && IsCSpace(fWritable[p]))
                ++p;
            // A quoted value is stepped over with both quotes, so a '>' or '/' inside it ends
            // nothing. Without a closing quote p stops at the end of the token.
            if (p < end && (fWritable[p] == '"' || fWritable[p] == '\'')) {
                const UniChar quote = fWritable[p++];
                while (p < end && fWritable[p] != quote)
                    ++p;
                if (p < end)
                    ++p;
            } else {
                const SInt32 valueStart = p;
                // Here '/' does not end the value: in width=50/ the slash belongs to it, and then
                // makes it keep its case.
                while (p < end && !IsCSpace(fWritable[p]) && fWritable[p] != '>')
                    ++p;
                if (p > valueStart &&
                    !AttributeValueKeepsCase(fWritable + nameStart, nameEnd - nameStart, fWritable + attrStart,
                                             attrEnd - attrStart, fWritable + valueStart, p - valueStart))
                    ChangeCase(valueStart, p);
            }
        }
        ChangeCase(attrStart, attrEnd);
        // The name can be empty only where the run begins with '=', since spaces, '/' and '>' were
        // dealt with above.
        if (attrEnd == attrStart && p < end && fWritable[p] != '>')
            ++p;  // a stray character
        if (p < end && fWritable[p] == '>')
            break;
    }
    return 0;
}

SInt16 ChangeTagCase(UniChar* text, SInt32 length, bool lowercase) {
    ChangeCaseParser parser(text, length, lowercase);
    return parser.Parse(0);
}
