/*
 * Splits a style sheet into a list of elements: white space, comments, SGML comment marks,
 * at-rules, media rules and rule sets. Parse looks at the character at the current position and
 * hands over to a scan method, which on success appends an element and leaves the position on that
 * element's last character; on failure the position stays where it was. At-rules and rule sets
 * share one statement scanner that finds their end and the separators inside. The body of a media
 * rule goes to a nested parser over the same text, which fills the element's children.
 * Declarations of a rule set are worked out from its stored text when first asked for.
 */
#include "markup/CSSParser.h"

#include "markup/SGMLParser.h"

#include <algorithm>
#include <cwctype>

namespace {

// ASCII is decided here by the character code; only characters above 127 go to the library, whose
// answer can depend on the locale.
bool IsSpace(UniChar c) { return c == ' ' || (c >= '\t' && c <= '\r') || (c > 127 && std::iswspace(wint_t(c))); }

int Lower(int c) { return c >= 'A' && c <= 'Z' ? c + 32 : c; }

bool EqualNoCase(const std::u16string& a, const std::u16string& b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char16_t x, char16_t y) {
               return std::towlower(wint_t(x)) == std::towlower(wint_t(y));
           });
}

std::u16string Trimmed(const std::u16string& s) {
    size_t b = 0, e = s.size();
    while (b < e && IsSpace(s[b]))
        ++b;
    while (e > b && IsSpace(s[e - 1]))
        --e;
    return s.substr(b, e - b);
}

bool EndsWith(const std::u16string& s, const std::u16string& suffix) {
    return s.size() >= suffix.size() && s.compare(s.size() - suffix.size(), suffix.size(), suffix) == 0;
}

// The IE5 box-model hack value: "\"}\"" written as a CSS string.
const std::u16string kIE5HackValue = u"\"\\\"}\\\"\"";

}  // namespace

std::u16string RemoveCSSComments(const std::u16string& text, std::vector<std::u16string>* comments) {
    std::u16string out;
    out.reserve(text.size());
    UniChar quote = 0;
    for (size_t i = 0; i < text.size(); ++i) {
        const char16_t c = text[i];
        if (quote) {
            if (c == quote && (i == 0 || text[i - 1] != '\\'))
                quote = 0;
            out += c;
        } else if (c == '"' || c == '\'') {
            quote = c;
            out += c;
        } else if (c == '/' && i + 1 < text.size() && text[i + 1] == '*') {
            size_t end = i + 3;
            while (end < text.size() && !(text[end] == '/' && text[end - 1] == '*'))
                ++end;
            if (end >= text.size()) {
                out.append(text, i, std::u16string::npos);  // not closed: kept as text
                break;
            }
            if (comments)
                comments->push_back(text.substr(i, end + 1 - i));
            i = end;
        } else {
            out += c;
        }
    }
    return out;
}

// A run of white space is only remembered, then written as one space when the next other character
// arrives.
std::u16string CollapseCSSWhiteSpace(const std::u16string& text) {
    std::u16string out;
    bool space = false;
    for (char16_t c : Trimmed(text)) {
        if (IsSpace(c)) {
            space = true;
            continue;
        }
        if (space)
            out += u' ';
        space = false;
        out += c;
    }
    return out;
}

bool CSSElement::IsImport() const { return type == kCSSElementAtRule && EqualNoCase(name, u"@import"); }

// Searches from the end, so the last declaration of a name wins. The pointer refers into the
// element's own vector. Declarations calls this while it is still building that vector, and then
// sees the entries added so far.
const CSSDeclaration* CSSElement::FindProperty(const std::u16string& property) const {
    const auto& declarations = Declarations();
    for (auto it = declarations.rbegin(); it != declarations.rend(); ++it)
        if (!it->isComment && EqualNoCase(it->name, property))
            return &*it;
    return nullptr;
}

// Needs the text, brace offset and declaration ends to be in place before the first call, because
// the result is kept and not derived again. Other element types get their stored vector as it is.
const std::vector<CSSDeclaration>& CSSElement::Declarations() const {
    if (fDerived || type != kCSSElementRuleSet)
        return fDeclarations;
    // Set before the work starts: FindProperty below calls this method again, and without the flag
    // that would recurse without end.
    fDerived = true;
    bool hackSeen = false;
    // Holds the offset of the previous separator, at first the opening brace. For p{a:b;c:d} the
    // brace is at 1 and the ends are 5 and 9, which gives the segments a:b and c:d.
    SInt32 k = braceOffset;
    for (SInt32 end : declarationEnds) {
        if (end - k - 1 <= 0) {
            k = end;
            continue;
        }
        std::vector<std::u16string> comments;
        // Comments come out first and are stored ahead of the declaration they were found in, so
        // they survive formatting.
        std::u16string segment = RemoveCSSComments(text.substr(size_t(k + 1), size_t(end - k - 1)), &comments);
        k = end;
        bool important = false;
        if (EndsWith(segment, u"important")) {
            // Steps back over the nine letters and any white space to the exclamation mark. In
            // "color: red !important" p is 12, the mark is at 11, and erasing from there leaves
            // "color: red ", trimmed later.
            size_t p = segment.size() - 9;
            while (p > 0 && IsSpace(segment[p - 1]))
                --p;
            if (p > 1 && segment[p - 1] == '!' && IsSpace(segment[p - 2])) {
                segment.erase(p - 1);
                important = true;
            }
        }
        for (std::u16string& comment : comments) {
            CSSDeclaration entry;
            entry.isComment = true;
            entry.value = std::move(comment);
            fDeclarations.push_back(std::move(entry));
        }
        segment = CollapseCSSWhiteSpace(segment);
        if (segment.empty())
            continue;
        const size_t colon = segment.find(u':');
        CSSDeclaration entry;
        entry.name = Trimmed(segment.substr(0, colon));
        // Without a colon the whole segment becomes the name and the value stays empty.
        entry.value = colon == std::u16string::npos ? u"" : Trimmed(segment.substr(colon + 1));
        entry.important = important;
        entry.statementEnd = end;
        if (entry.name.empty())
            continue;
        // The cascade inside the rule.
        const CSSDeclaration* earlier = FindProperty(entry.name);
        // A plain declaration can't replace an earlier important one: after color: red !important,
        // a later color: blue is dropped. Once a hack value has been seen, later declarations are
        // accepted regardless. The earlier pointer is read only here, since the erase and push
        // below can invalidate it.
        if (!earlier || important || hackSeen || !earlier->important) {
            // Only entries after the last hack may be replaced. With width: 100px, then the hack,
            // then width: 80px, the index is 2 and both widths stay, one on each side of the hack.
            // Without a hack, a: 1; b: 2; a: 3 becomes b: 2; a: 3.
            size_t lastHack = 0;
            for (size_t i = 0; i < fDeclarations.size(); ++i)
                if (fDeclarations[i].ie5Workaround)
                    lastHack = i + 1;
            bool removedHadHack = false;
            for (size_t i = fDeclarations.size(); i > lastHack; --i) {
                CSSDeclaration& d = fDeclarations[i - 1];
                if (!d.isComment && EqualNoCase(d.name, entry.name)) {
                    removedHadHack = d.ie5Workaround;
                    fDeclarations.erase(fDeclarations.begin() + SInt32(i - 1));
                    break;
                }
            }
            entry.ie5Workaround = removedHadHack || entry.value == kIE5HackValue;
            if (entry.ie5Workaround)
                hackSeen = true;
            fDeclarations.push_back(std::move(entry));
        } else {
            hackSeen = false;
        }
    }
    return fDeclarations;
}

// The range is clamped to the text, and null text counts as empty. The position starts one before
// the range because Parse advances before it reads. Later initializers read fLength, fRangeStart
// and fRangeEnd's bounds, so the class must declare those members in this order.
CSSParser::CSSParser(CSSElementList& elements, const UniChar* text, SInt32 length, SInt32 rangeStart,
                     SInt32 rangeLength, bool keepPositions, int depth)
    : fElements(elements), fText(text), fLength(text ? length : 0),
      fRangeStart(std::clamp(rangeStart, SInt32(0), fLength)),
      fRangeEnd(std::clamp(rangeStart + rangeLength, fRangeStart, fLength)), fKeepPositions(keepPositions),
      fDepth(depth), fPosition(fRangeStart - 1) {}

// Start and length count from the beginning of the whole text, also in a nested parser. The
// element gets its own copy of the characters.
std::unique_ptr<CSSElement> CSSParser::MakeElement(SInt32 type, SInt32 start, SInt32 length) const {
    auto element = std::make_unique<CSSElement>();
    element->type = type;
    element->start = start;
    element->length = length;
    element->text.assign(reinterpret_cast<const char16_t*>(fText) + start, size_t(length));
    return element;
}

// Without kept positions both fields become -1. Brace offset and declaration ends stay usable, as
// they count from the element's own text.
void CSSParser::Append(std::unique_ptr<CSSElement> element) {
    if (!fKeepPositions)
        element->start = element->length = -1;
    fElements.push_back(std::move(element));
}

bool CSSParser::ScanWhiteSpace() {
    const SInt32 start = fPosition;
    while (fPosition + 1 < fRangeEnd && IsSpace(At(fPosition + 1)))
        ++fPosition;
    Append(MakeElement(kCSSElementWhiteSpace, start, fPosition - start + 1));
    return true;
}

// Returning false leaves the position alone, and Parse then tries a rule set from the same slash.
// A comment that is never closed fails there too, and so ends in an error.
bool CSSParser::ScanComment() {
    if (At(fPosition + 1) != '*')
        return false;
    for (SInt32 p = fPosition + 3; p < fRangeEnd; ++p)
        if (fText[p] == '/' && fText[p - 1] == '*') {
            Append(MakeElement(kCSSElementComment, fPosition, p - fPosition + 1));
            fPosition = p;
            return true;
        }
    return false;
}

// Finds the end of a statement with a stack of open delimiters, where a slash stands for an open
// comment. Marks inside strings, comments and parentheses don't count, so the semicolon in
// url(a;b) separates nothing. The statement ends at the brace that empties the stack, or for
// atRule at a semicolon outside every delimiter. Running out of range gives false.
bool CSSParser::ScanStatement(bool atRule, Statement* out) {
    out->start = out->braceStart = fPosition;
    out->declarationEnds.clear();
    std::u16string stack;
    SInt32 commentStart = -1;
    for (SInt32 p = fPosition; p < fRangeEnd; ++p) {
        const UniChar c = fText[p];
        const UniChar top = stack.empty() ? 0 : stack.back();
        switch (c) {
        case '"':
        case '\'':
            if (top == '/')
                break;
            // A quote closes only its own kind, and not after a backslash. The other kind inside a
            // string is plain text and must not be pushed.
            if (top == c) {
                if (At(p - 1) != '\\')
                    stack.pop_back();
            } else if (top != (c == '"' ? '\'' : '"')) {
                stack += char16_t(c);
            }
            break;
        case '(':
            if (!top || top == '{' || top == '(')
                stack += u'(';
            break;
        case ')':
            if (top == '(')
                stack.pop_back();
            break;
        case '[':
            if (!top || top == '{')
                stack += u'[';
            break;
        case ']':
            if (top == '[')
                stack.pop_back();
            break;
        case '/':
            if (top == '/') {
                if (At(p - 1) == '*' && p >= commentStart + 3)
                    stack.pop_back();
            } else if (top != '"' && top != '\'' && At(p + 1) == '*') {
                stack += u'/';
                commentStart = p;
            }
            break;
        case '{':
            if (!top)
                out->braceStart = p;
            if (!top || top == '{')
                stack += u'{';
            break;
        case '}':
            if (top == '{') {
                stack.pop_back();
                // Offsets count from the statement's start. The closing brace is recorded too, so
                // a last declaration without a semicolon still has an end.
                out->declarationEnds.push_back(p - out->start);
                if (stack.empty()) {
                    out->length = p - out->start + 1;
                    return true;
                }
            }
            break;
        case ';':
            if (top == '{')
                out->declarationEnds.push_back(p - out->start);
            if (atRule && !top) {
                out->length = p - out->start + 1;
                return true;
            }
            break;
        default:
            break;
        }
    }
    return false;
}

// Success means a complete brace block was found, so the brace offset is valid. The selector is
// what precedes it, less trailing white space.
bool CSSParser::ScanRuleSet() {
    Statement statement;
    if (!ScanStatement(false, &statement))
        return false;
    auto element = MakeElement(kCSSElementRuleSet, statement.start, statement.length);
    element->braceOffset = statement.braceStart - statement.start;
    SInt32 selectorEnd = element->braceOffset;
    while (selectorEnd > 0 && IsSpace(element->text[size_t(selectorEnd - 1)]))
        --selectorEnd;
    element->selector = element->text.substr(0, size_t(selectorEnd));
    element->declarationEnds = std::move(statement.declarationEnds);
    fPosition = statement.start + statement.length - 1;
    Append(std::move(element));
    return true;
}

bool CSSParser::ScanAtRule() {
    const bool isMedia = fPosition + 6 < fLength && TextBeginsWithNoCase(fText, fLength, fPosition, "@media");
    Statement statement;
    // A media rule is scanned like a rule set, so a semicolon before its block doesn't end it.
    if (!ScanStatement(!isMedia, &statement))
        return false;
    auto element = MakeElement(isMedia ? kCSSElementMediaRule : kCSSElementAtRule, statement.start, statement.length);
    const std::u16string& text = element->text;
    if (isMedia) {
        const SInt32 brace = statement.braceStart - statement.start;
        element->mediaText = Trimmed(text.substr(6, size_t(std::max(brace - 6, SInt32(0)))));
        // The nested range excludes both braces. In @media print{p{}} the brace is at 12 and the
        // length is 17, so the range starts at 13 and has 17 - 1 - 13 = 3 characters, p{}.
        CSSParser nested(element->children, fText, fLength, statement.braceStart + 1,
                         statement.start + statement.length - 1 - (statement.braceStart + 1), fKeepPositions,
                         fDepth + 1);
        if (OSStatus status = nested.Parse()) {
            // Status and place of the inner failure are passed outward, and the unfinished media
            // element is dropped.
            fStatus = status;
            fFailedAt = nested.FailedAt();
            return false;
        }
    } else {
        // The name runs to the first white space outside comments.
        const std::u16string blanked = RemoveCSSComments(text);
        size_t nameEnd = 0;
        while (nameEnd < text.size() && !IsSpace(text[nameEnd]) && text[nameEnd] != ';' && text[nameEnd] != '{' &&
               !(text[nameEnd] == '/' && nameEnd + 1 < text.size() && text[nameEnd + 1] == '*'))
            ++nameEnd;
        element->name = text.substr(0, nameEnd);
        // Records whether an import may still stand here; Parse clears the flag after a rule set
        // or a plain at-rule other than an import. The element is kept either way.
        element->importAllowed = fImportsAllowed;
        element->rest = text.substr(nameEnd);
        if (element->IsImport()) {
            // This index fits both strings: the name stops before the first comment, so removing
            // comments changes nothing ahead of it.
            size_t p = element->name.size();
            while (p < blanked.size() && !(blanked[p] == '"' || blanked[p] == '\'' || Lower(blanked[p]) == 'u'))
                ++p;
            UniChar close = 0;
            size_t urlStart = 0;
            if (p < blanked.size() && Lower(blanked[p]) == 'u' &&
                TextBeginsWithNoCase(reinterpret_cast<const UniChar*>(blanked.data()), SInt32(blanked.size()),
                                     SInt32(p), "url(")) {
                close = ')';
                urlStart = p + 4;
            } else if (p < blanked.size() && (blanked[p] == '"' || blanked[p] == '\'')) {
                close = blanked[p];
                urlStart = p + 1;
            }
            // If no address or closing mark is found, importURL stays empty and the rest is kept,
            // which the formatter then writes out as it stands.
            const size_t urlEnd = close ? blanked.find(char16_t(close), urlStart) : std::u16string::npos;
            if (urlEnd != std::u16string::npos) {
                element->urlForm = close == ')';
                std::u16string url = blanked.substr(urlStart, urlEnd - urlStart);
                if (element->urlForm) {
                    url = Trimmed(url);
                    // The inner quotes are taken off but remembered in quoteChar, so the formatter
                    // can put them back. The size test keeps a lone quote from counting as a pair.
                    if (url.size() >= 2 && (url[0] == '"' || url[0] == '\'') && url.back() == url[0]) {
                        element->quoteChar = url[0];
                        url = url.substr(1, url.size() - 2);
                    }
                }
                element->importURL = url;
                element->rest.clear();
                // Takes what follows the address without the final semicolon. In @import
                // url(a.css) print; the address ends at 17 of 25 characters, so 25 - 17 - 2 = 6
                // are taken and collapse to print.
                if (urlEnd + 1 < blanked.size())
                    element->mediaList = CollapseCSSWhiteSpace(blanked.substr(urlEnd + 1, blanked.size() - urlEnd - 2));
            }
        }
    }
    fPosition = statement.start + statement.length - 1;
    Append(std::move(element));
    return true;
}

// Elements found before a failure remain in the list.
OSStatus CSSParser::Parse() {
    // Each nested media rule adds one to the depth, so this bounds the recursion.
    if (fDepth > kCSSMaxNesting)
        return fStatus = userCanceledErr;
    for (;;) {
        if (++fPosition >= fRangeEnd)
            return noErr;
        fStatus = noErr;
        const UniChar c = At(fPosition);
        bool taken = false;
        if (IsSpace(c)) {
            taken = ScanWhiteSpace();
        } else if (c == '-' && At(fPosition + 1) == '-' && At(fPosition + 2) == '>' && fPosition + 2 < fRangeEnd) {
            Append(MakeElement(kCSSElementSGMLCloseComment, fPosition, 3));
            fPosition += 2;
            taken = true;
        } else if (c == '<' && fPosition + 3 < fRangeEnd && At(fPosition + 1) == '!' && At(fPosition + 2) == '-' &&
                   At(fPosition + 3) == '-') {
            Append(MakeElement(kCSSElementSGMLOpenComment, fPosition, 4));
            fPosition += 3;
            taken = true;
        } else if (c == '/') {
            taken = ScanComment();
        } else if (c == '@') {
            taken = ScanAtRule();
            if (taken && fElements.back()->type == kCSSElementAtRule && !fElements.back()->IsImport())
                fImportsAllowed = false;
        }
        // Must come before the rule set attempt. A media rule with a bad body is still a balanced
        // block, so ScanRuleSet would accept it and the inner error would be lost.
        if (fStatus)
            return fStatus;
        if (!taken) {
            // Whatever no other scan took must be a rule set. If that fails too, the failure is
            // reported at the statement's first character.
            const SInt32 at = fPosition;
            if (!ScanRuleSet()) {
                fFailedAt = at;
                return fStatus = kCSSUnrecognizedStatementErr;
            }
            fImportsAllowed = false;
        }
    }
}
