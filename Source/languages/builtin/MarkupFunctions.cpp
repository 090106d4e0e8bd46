// The function list of HTML, XML, JSP and the pages with embedded Ruby or
// PHP: the title, headings, elements with an id, named anchors, scripts,
// style sheets, linked style sheets and the include and mark comments;
// folds over elements and comments that span lines; and the functions of
// every embedded script region, scanned by that region's language where it
// stands. FunctionParser walks the text with the markup tokenizer and
// collects entries and folds; ScanMarkupFunctions then sends them to the
// host in document order, replacing each region placeholder by a scan of
// the region.

#include "languages/builtin/EmbeddedModules.h"
#include "languages/builtin/FunctionScanners.h"
#include "languages/builtin/ScannerState.h"
#include "languages/builtin/StdScanState.h"
#include "markup/DTDTable.h"
#include "markup/EntityDecoding.h"
#include "markup/SGMLParser.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <cwctype>
#include <optional>
#include <memory>
#include <string>
#include <vector>

namespace {

// Kinds of region placeholders.
enum : UInt32 {
    // The region kinds share the kind field with real entry kinds and must stay one unbroken
    // range: ScanMarkupFunctions recognizes a placeholder by testing from kRubyRegion to
    // kJavaScriptRegion.
    kRubyRegion = 250,
    kVBScriptRegion = 251,
    kJavaRegion = 252,
    kCSSRegion = 253,
    kPHPRegion = 254,
    kJavaScriptRegion = 255,
};
// Stands in selectionEnd until the close tag is seen. Being negative, it cannot be mistaken for an
// offset in the text.
constexpr SInt32 kPending = -9999;

// The comment texts of the include directive and the two mark keywords.
const char* const kIncludeDirective = "<!-- #include";
// Both keywords have five characters; Comment measures its minimum length by the second one alone.
const char* const kMarkKeywords[] = {"#mark", "mark:"};

// The offsets count characters from the start of the text. For a region placeholder, start and end
// bound the code to scan; a heading still waiting for its close tag has kind 0 and its digit in
// headingLevel.
struct HTMLFunctionInfo {
    std::u16string name;
    SInt32 selectionStart, selectionEnd, start, end;
    UInt32 depth, kind, flags;
    UniChar headingLevel;
};

struct HTMLFoldRangeInfo {
    SInt32 start, length;
    UInt32 kind;
};

// Runs of white space become one space. A space is written only before a following character, and
// only once something has been written, so both ends come out trimmed: " a \n b " gives "a b".
std::u16string Compressed(const std::u16string& text) {
    std::u16string out;
    bool space = false;
    for (char16_t c : text) {
        if (std::iswspace(wint_t(c))) {
            space = !out.empty();
            continue;
        }
        if (space)
            out += u' ';
        space = false;
        out += c;
    }
    return out;
}

// Character references decoded, tags removed when asked.
std::u16string PlainText(const std::u16string& text, bool removeTags) {
    if (!removeTags)
        return DecodeCharacterReferences(text);
    // Tags are removed before references are decoded, so "&lt;b&gt;" survives as the text "<b>". A
    // "<" without a ">" drops the rest.
    std::u16string out;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == u'<') {
            while (i < text.size() && text[i] != u'>')
                ++i;
            continue;
        }
        out += text[i];
    }
    return DecodeCharacterReferences(out);
}

std::u16string U(const char* ascii) { return std::u16string(ascii, ascii + std::strlen(ascii)); }

bool StartsWithIgnoringCase(const std::u16string& text, const char* prefix) {
    const size_t n = std::strlen(prefix);
    return text.size() >= n && SGMLNamesEqual(text.substr(0, n), prefix, false);
}

class FunctionParser : public SGMLParser {
public:
    FunctionParser(const UniChar* text, SInt32 length, OSType language, bool listIncludes)
        : SGMLParser(text, length, SGMLParser::FlagsForLanguage(language)), fLanguage(language), fListIncludes(listIncludes),
          fDTD(DTDTable::ForText(text, std::min(length, SInt32(32768)), language)),
          fCaseSensitive(fDTD ? fDTD->IsCaseSensitive() : true) {}

    std::vector<HTMLFunctionInfo> entries;
    std::vector<HTMLFoldRangeInfo> folds;

    // Drops headings and regions whose close tag did not come; their ends are unknown, so they can
    // be neither listed nor scanned. Must run after the parse and before the entries are sent.
    void RemovePending() {
        std::erase_if(entries, [](const HTMLFunctionInfo& e) { return e.selectionEnd == kPending; });
    }

protected:
    short ProcessTag(SGMLToken& token) override;

private:
    struct OpenElement {
        std::u16string name;
        SGMLToken token;
    };
    // An empty or reversed range gives an empty string.
    std::u16string Range(SInt32 from, SInt32 to) const {
        return from < to ? std::u16string(reinterpret_cast<const char16_t*>(Text()) + from, size_t(to - from))
                         : std::u16string();
    }
    // Names compare exactly when the DTD is case-sensitive or there is none, otherwise without
    // regard to case.
    bool NameEquals(const std::u16string& a, const std::u16string& b) const {
        if (fCaseSensitive)
            return a == b;
        return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char16_t x, char16_t y) {
                   return std::towlower(wint_t(x)) == std::towlower(wint_t(y));
               });
    }
    void Add(const std::u16string& name, SInt32 selectionStart, SInt32 selectionEnd, SInt32 start, SInt32 end,
             UInt32 depth, UInt32 kind, UInt32 flags = 0, UniChar level = 0) {
        entries.push_back({name, selectionStart, selectionEnd, start, end, depth, kind, flags, level});
    }
    bool PassesFilter(const SGMLToken& token) const;
    void TrackFolds(const TagInfo& tag, const SGMLToken& token);
    void ListedTag(const TagInfo& tag, const SGMLToken& token);
    void Comment(const SGMLToken& token);
    void Instruction(SGMLToken& token);
    bool TagTextHolds(const SGMLToken& token, const char* word) const;

    const OSType fLanguage;
    const bool fListIncludes;
    // Must stay declared before fCaseSensitive, whose initializer reads it: members are
    // initialized in the order of their declaration. Null means no DTD was found; the uses of it
    // check for that.
    const DTDTable* fDTD;
    const bool fCaseSensitive;
    // Open elements, innermost last, kept for folding. fOpenRegions is separate and holds just
    // headings, scripts and styles, so an implied close in one does not disturb the other.
    std::vector<OpenElement> fFoldStack;
    std::vector<OpenElement> fOpenRegions;
    // The first title start tag seen. With fTitleDone it limits the list to one title per page.
    std::optional<SGMLToken> fTitleStart;
    bool fTitleDone = false;
};

// A quick search of the raw tag text, not an attribute parse: the word counts where white space
// precedes it. "<p class=grid>" fails for "id", while "<p idx=1>" passes and is sorted out when
// ListedTag looks up the real attribute.
bool FunctionParser::TagTextHolds(const SGMLToken& token, const char* word) const {
    const std::u16string text = Range(token.offset, token.offset + token.length);
    const std::u16string w = U(word);
    for (size_t p = text.find(w); p != std::u16string::npos; p = text.find(w, p + 1))
        if (p > 0 && std::iswspace(wint_t(text[p - 1])))
            return true;
    return false;
}

// Looks at up to three characters after "<" to spare most tags the attribute work in ListedTag. It
// may let too much through but must not hold back a tag that ListedTag handles, so an element
// added there needs a case here.
bool FunctionParser::PassesFilter(const SGMLToken& token) const {
    auto lower = [this](UniChar c) { return fCaseSensitive ? c : UniChar(std::towlower(wint_t(c))); };
    const UniChar a = lower(At(token.offset + 1)), b = lower(At(token.offset + 2)), c = lower(At(token.offset + 3));
    if (a == '/')
        return (b == 't' && c == 'i') || b == 's' || (b == 'h' && c >= '1' && c <= '6');
    if (a == 's')
        return true;
    // The test of the second character keeps "abbr" and the like out of the anchor case. An anchor
    // without a name goes on to the id test at the end.
    if (a == 'a' && !IsIdentifierChar(b) && TagTextHolds(token, "name"))
        return true;
    if (a == 'h' && b >= '1' && b <= '6')
        return true;
    // "li" lets "link" through and "ti" lets "title" through; other elements that begin the same
    // way are ignored by ListedTag unless they have an id.
    if ((a == 'l' && b == 'i') || (a == 't' && b == 'i'))
        return true;
    return TagTextHolds(token, "id");
}

// Keeps the stack of open elements and adds a fold when an end tag meets its start tag on a later
// line. Elements closed by implication are popped without a fold.
void FunctionParser::TrackFolds(const TagInfo& tag, const SGMLToken& token) {
    if (!tag.IsEndTag()) {
        if (tag.IsEmptyElement())
            return;
        UInt32 flags = 0;
        // An element that the DTD lists without a close tag would stay on the stack and block the
        // match of its parent. Elements unknown to the DTD are pushed.
        if (fDTD && fDTD->LookUp(tag.Name(), &flags) && !(flags & kTagHasCloseTag))
            return;
        if (!fCaseSensitive && fDTD) {
            UInt32 newFlags = 0;
            const bool transparent = fDTD->LookUp(tag.Name(), &newFlags) && (newFlags & kTagIsTransparent);
            // Closes elements whose end tag was left out. With a DTD in which "li" may not contain
            // "li" and needs no close tag, a second "<li>" pops the first. The loop stops at an
            // element that is unknown, requires its close tag or may contain the new one; a
            // transparent element closes nothing.
            while (!fFoldStack.empty() && !transparent) {
                UInt32 topFlags = 0;
                const std::u16string& top = fFoldStack.back().name;
                if (!fDTD->LookUp(top, &topFlags) || (topFlags & kTagRequiresCloseTag) || fDTD->MayContain(top, tag.Name()))
                    break;
                fFoldStack.pop_back();
            }
        }
        fFoldStack.push_back({tag.Name(), token});
        return;
    }
    if (fFoldStack.empty())
        return;
    if (!fCaseSensitive && fDTD) {
        // Skips over open elements whose close tag is optional until the matching one is on top.
        // An element that is unknown or requires its close tag stops the search, and the end tag
        // is then ignored.
        while (!fFoldStack.empty() && !NameEquals(fFoldStack.back().name, tag.Name())) {
            UInt32 topFlags = 0;
            if (!fDTD->LookUp(fFoldStack.back().name, &topFlags) || (topFlags & kTagRequiresCloseTag))
                break;
            fFoldStack.pop_back();
        }
    }
    if (!fFoldStack.empty() && NameEquals(fFoldStack.back().name, tag.Name())) {
        // Copied, because pop_back destroys the stack's own token.
        const SGMLToken start = fFoldStack.back().token;
        fFoldStack.pop_back();
        // The fold covers the content between the two tags. A start tag at 10 of length 5 and an
        // end tag at 40 give a fold from 15 with length 25.
        if (start.lastLine < token.firstLine) {
            const SInt32 from = start.offset + start.length;
            folds.push_back({from, token.offset - from, kFoldBlock});
        }
    }
}

// Tests run in order of precedence: a language that begins with "javascript", then the JavaScript
// types, then PHP, then VBScript. So "JavaScript1.2" in the language attribute wins over whatever
// the type says.
UInt32 ScriptKind(const TagInfo& tag) {
    const auto language = tag.Attribute("language");
    const auto type = tag.Attribute("type");
    const std::u16string lang = language ? language->value : u"", kind = type ? type->value : u"";
    if (lang.size() >= 10 && StartsWithIgnoringCase(lang, "javascript"))
        return kJavaScriptRegion;
    for (const char* js : {"text/javascript", "text/ecmascript", "application/x-javascript", "application/x-ecmascript",
                           "application/javascript", "application/ecmascript"})
        if (SGMLNamesEqual(kind, js, false))
            return kJavaScriptRegion;
    if ((lang.size() >= 3 && StartsWithIgnoringCase(lang, "php")) || SGMLNamesEqual(kind, "text/php", false))
        return kPHPRegion;
    if (SGMLNamesEqual(lang, "vbscript", false) || SGMLNamesEqual(lang, "vb", false) ||
        SGMLNamesEqual(kind, "text/vbscript", false))
        return kVBScriptRegion;
    // A script without attributes, or with values that none of the tests know, is scanned as
    // JavaScript.
    return kJavaScriptRegion;
}

void FunctionParser::ListedTag(const TagInfo& tag, const SGMLToken& token) {
    const SInt32 after = token.offset + token.length;
    if (tag.NameIs("title") && !fTitleDone) {
        if (!tag.IsEndTag()) {
            // Another start tag before the end tag does not move the start; the title text begins
            // after the first one.
            if (!fTitleStart)
                fTitleStart = token;
        } else if (fTitleStart) {
            const SInt32 textStart = fTitleStart->offset + fTitleStart->length;
            if (textStart <= token.offset)
                Add(u"TITLE: " + Compressed(PlainText(Range(textStart, token.offset), false)), textStart,
                    token.offset, fTitleStart->offset + 1, after, 0, kEntryFunction);
            fTitleDone = true;
        }
        return;
    }
    if (tag.IsEndTag()) {
        const bool script = tag.NameIs("script"), style = tag.NameIs("style");
        // Setting bit 0x20 lowers an ASCII capital, so "H2" and "h2" both pass.
        const bool heading = tag.Name().size() == 2 && (tag.Name()[0] | 0x20) == 'h' && tag.Name()[1] >= '1' &&
                             tag.Name()[1] <= '6';
        if (!script && !style && !heading)
            return;
        // Searched from the innermost region outwards. An end tag without an open region of its
        // name changes nothing.
        for (size_t i = fOpenRegions.size(); i-- > 0;) {
            if (!NameEquals(fOpenRegions[i].name, tag.Name()))
                continue;
            // The newest pending entry is the one this tag closes, hence the backward search.
            for (size_t j = entries.size(); j-- > 0;) {
                HTMLFunctionInfo& e = entries[j];
                if (e.selectionEnd != kPending)
                    continue;
                // An end tag does not tell the script's language, so a script close tag accepts
                // the three kinds ScriptKind can return. A heading must agree in level, so "</h2>"
                // does not close an "<h1>".
                const bool matches = script  ? (e.kind == kVBScriptRegion || e.kind == kPHPRegion || e.kind == kJavaScriptRegion)
                                     : style ? e.kind == kCSSRegion
                                             : (e.kind == 0 && e.headingLevel == tag.Name()[1]);
                if (!matches)
                    continue;
                e.selectionEnd = token.offset;
                if (heading) {
                    e.end = after;
                    // The kind changes from 0 to the digit character, '1' to '6', which also keeps
                    // this entry from being taken for a pending heading again.
                    e.kind = tag.Name()[1];
                    e.name = Compressed(PlainText(Range(e.selectionStart, e.selectionEnd), true));
                    // Happens when the heading holds nothing but tags, such as a single image.
                    if (e.name.empty())
                        e.name = u"[Heading]";
                } else {
                    // The region stops before its close tag, so the embedded scanner does not see
                    // the markup.
                    e.end = token.offset;
                }
                break;
            }
            fOpenRegions.erase(fOpenRegions.begin() + SInt32(i));
            break;
        }
        return;
    }
    const bool heading = tag.Name().size() == 2 && (tag.Name()[0] | 0x20) == 'h' && tag.Name()[1] >= '1' &&
                         tag.Name()[1] <= '6';
    // Comes before the element tests and does not end the method: "<h2 id=intro>" yields an entry
    // for the id and another for the heading. An anchor's name is used only when there is no id
    // with a value.
    if (auto id = tag.Attribute("id"); id && !id->value.empty()) {
        Add(u"<" + tag.Name() + u"> " + Compressed(PlainText(id->value, false)), id->valueStart, id->valueEnd,
            token.offset + 1, after, heading ? 0 : 1, kEntryFunction);
    } else if (tag.NameIs("a")) {
        if (auto name = tag.Attribute("name"); name && !name->value.empty())
            Add(u"<" + tag.Name() + u"> " + Compressed(PlainText(name->value, false)), name->valueStart,
                name->valueEnd, token.offset + 1, after, 1, kEntryFunction);
    }
    if (heading) {
        Add(u"HEADING PLACEHOLDER", after, kPending, token.offset, kPending, 0, 0, 0, tag.Name()[1]);
        fOpenRegions.push_back({tag.Name(), token});
    } else if (tag.NameIs("script")) {
        const UInt32 kind = ScriptKind(tag);
        // With a src, the entry is an include that selects the attribute's value; otherwise it is
        // a label that selects the tag. The placeholder added afterwards follows it in the list,
        // so the region's functions appear below it.
        if (auto src = tag.Attribute("src"); src && !src->value.empty())
            Add(Compressed(PlainText(src->value, false)), src->valueStart, src->valueEnd, src->valueStart,
                src->valueEnd, 0, kEntryQuotedInclude);
        else
            Add(kind == kJavaScriptRegion ? u"JAVASCRIPT" : kind == kPHPRegion ? u"PHP SCRIPT" : u"ASP/VBSCRIPT",
                token.offset, after, token.offset, after, 0, kEntryFunction);
        Add(kind == kJavaScriptRegion ? u"JAVASCRIPT PLACEHOLDER" : kind == kPHPRegion ? u"PHP PLACEHOLDER" : u"ASP PLACEHOLDER",
            after, kPending, after, kPending, 0, kind);
        fOpenRegions.push_back({tag.Name(), token});
    } else if (tag.NameIs("style")) {
        // A style sheet of another type gets neither label nor region.
        if (auto type = tag.Attribute("type"); type && !SGMLNamesEqual(type->value, "text/css", false))
            return;
        auto title = tag.Attribute("title");
        Add(title && !title->value.empty() ? u"STYLE: " + title->value : u"STYLE", token.offset, after, token.offset,
            after, 0, kEntryFunction);
        Add(u"CSS PLACEHOLDER", after, kPending, after, kPending, 0, kCSSRegion);
        fOpenRegions.push_back({tag.Name(), token});
    } else if (tag.NameIs("link")) {
        auto rel = tag.Attribute("rel");
        auto href = tag.Attribute("href");
        // The whole rel value is compared, so a link for an icon or a feed is passed over unless
        // it says one of these three.
        if (rel && href &&
            (SGMLNamesEqual(rel->value, "stylesheet", false) || SGMLNamesEqual(rel->value, "alternate", false) ||
             SGMLNamesEqual(rel->value, "alternate stylesheet", false)))
            Add(Compressed(PlainText(href->value, false)), href->valueStart, href->valueEnd, href->valueStart,
                href->valueEnd, 0, kEntryQuotedInclude, 0xFFFFE000u);
    }
}

// Expects a complete "<!--...-->", which ProcessTag has checked. A comment becomes a mark, an
// include or, when it spans lines, a fold; the first that fits wins.
void FunctionParser::Comment(const SGMLToken& token) {
    const std::u16string text = Range(token.offset, token.offset + token.length);
    // Starts after "<!--". In a blank comment the first "-" of "-->" stops the loop, so p is at
    // most size - 3 and the length of the body cannot go below zero.
    size_t p = 4;
    while (p < text.size() && std::iswspace(wint_t(text[p])))
        ++p;
    const std::u16string body = text.substr(p, text.size() - 3 - p);
    for (const char* keyword : kMarkKeywords) {
        // The delimiters take 7 characters and the keyword 5; the text must be longer than 14 in
        // total. "<!-- #mark A -->" has 16 and gives the mark "A".
        if (text.size() > std::strlen(kMarkKeywords[1]) + 9 && StartsWithIgnoringCase(body, keyword)) {
            size_t from = p + std::strlen(keyword);
            while (from < text.size() - 3 && std::iswspace(wint_t(text[from])))
                ++from;
            size_t to = text.size() - 3;
            while (to > from && std::iswspace(wint_t(text[to - 1])))
                --to;
            Add(text.substr(from, to - from), token.offset + SInt32(from), token.offset + SInt32(to), token.offset,
                token.offset + token.length, 0, kEntryMark);
            return;
        }
    }
    // Compared from the "<" on, so exactly one space must separate "<!--" from "#include"; white
    // space must follow the directive.
    const size_t directive = std::strlen(kIncludeDirective);
    if (StartsWithIgnoringCase(text, kIncludeDirective) && directive < text.size() &&
        std::iswspace(wint_t(text[directive]))) {
        size_t a = directive;
        while (a < text.size() - 3 && std::iswspace(wint_t(text[a])))
            ++a;
        size_t b = a;
        SInt32 argumentStart = SInt32(a), argumentEnd;
        // A quoted argument ends at the same quote character, or before "-->" when that is
        // missing; an unquoted one ends at white space. Afterwards b is past the closing quote.
        if (text[a] == u'"' || text[a] == u'\'') {
            b = text.find(text[a], a + 1);
            b = b == std::u16string::npos ? text.size() - 3 : b;
            argumentStart = SInt32(a + 1);
            argumentEnd = SInt32(b);
            ++b;
        } else {
            while (b < text.size() - 3 && !std::iswspace(wint_t(text[b])))
                ++b;
            argumentEnd = SInt32(b);
        }
        // The include entry depends on the caller's option; the label added next does not.
        if (fListIncludes)
            Add(text.substr(size_t(argumentStart), size_t(argumentEnd - argumentStart)), token.offset + argumentStart,
                token.offset + argumentEnd, token.offset + argumentStart, token.offset + argumentEnd, 0,
                kEntryQuotedInclude, 0xFFFFF000u);
        // Leaves out "<!-- " and whatever follows the argument. For <!-- #include "a.inc" --> the
        // argument runs from 15 to 20 and b is 21, so the 16 characters from 5 on give the name
        // #include "a.inc".
        Add(Compressed(text.substr(5, b - 5)), token.offset, token.offset + token.length, token.offset,
            token.offset + token.length, 0, kEntryFunction);
        return;
    }
    // The 7 characters taken off the length are the two comment delimiters, which stay visible
    // when folded.
    if (token.firstLine < token.lastLine)
        folds.push_back({token.offset + 4, token.length - 7, kFoldComment});
}

// Turns "<% %>" and PHP blocks into region placeholders and folds. It may move the token's
// resumeAt, which is why the token is not const.
void FunctionParser::Instruction(SGMLToken& token) {
    const SInt32 at = token.offset, end = token.offset + token.length;
    const bool spansLines = token.firstLine < token.lastLine;
    if (At(at + 1) == '%') {
        // JSP blocks yield folds but no region. The fold lies between the two-character
        // delimiters, hence length - 4, and directives that begin with "<%@" are left unfolded
        // unless a "-" follows.
        if (fLanguage == 'JSP ') {
            if (spansLines && token.length > 4 && !(At(at + 2) == '@' && At(at + 3) != '-'))
                folds.push_back({at + 2, token.length - 4, kFoldBlock});
            return;
        }
        // Output expressions "<%=" and directives "<%@" are not scanned for functions. Other
        // blocks hold Ruby on 'RHTM' pages and VBScript elsewhere.
        if (token.length >= 3 && At(at + 2) != '=' && At(at + 2) != '@') {
            const UInt32 kind = fLanguage == 'RHTM' ? kRubyRegion : kVBScriptRegion;
            Add(kind == kRubyRegion ? u"RUBY PLACEHOLDER" : u"ASP PLACEHOLDER", at + 2, end - 2, at + 2, end - 2, 0,
                kind);
            if (spansLines && token.length >= 5)
                folds.push_back({at + 2, token.length - 4, kFoldBlock});
        }
        return;
    }
    SInt32 code;
    // Three openings count as PHP: "<?=" with the code beginning at the "=", "<?" with white
    // space, and "<?php" in any case with white space. Others, such as "<?xml", return without an
    // entry.
    if (At(at + 2) == '=')
        code = at + 2;
    else if (std::iswspace(wint_t(At(at + 2))))
        code = at + 3;
    else if (SGMLNamesEqual(Range(at + 2, at + 5), "php", false) && std::iswspace(wint_t(At(at + 5))))
        code = at + 6;
    else
        return;
    SInt32 codeEnd;
    if (token.length >= 2 && At(end - 2) == '?' && At(end - 1) == '>') {
        codeEnd = end - 2;
    } else {
        // The token ended without "?>", so the search goes on through the text after it. If no
        // "?>" follows, the code runs to the end of the text. resumeAt hands the new position back
        // to the parser.
        SInt32 p = end;
        while (p < Length() && !(At(p) == '?' && At(p + 1) == '>'))
            ++p;
        codeEnd = p < Length() ? p + 1 : Length();
        token.resumeAt = codeEnd;
    }
    if (codeEnd > code)
        Add(u"PHP PLACEHOLDER", code, codeEnd, code, codeEnd, 0, kPHPRegion);
    // The line numbers describe the token as it was first cut, so a block extended past that end
    // is folded whatever they say.
    if (token.firstLine < token.lastLine || token.resumeAt > end) {
        const SInt32 from = std::iswspace(wint_t(At(code - 1))) ? code - 1 : code;
        const SInt32 to = std::iswspace(wint_t(At(codeEnd + 1))) ? codeEnd + 1 : codeEnd;
        if (to > from)
            folds.push_back({from, to - from, kFoldBlock});
    }
}

short FunctionParser::ProcessTag(SGMLToken& token) {
    switch (token.kind) {
    case 'Inst': Instruction(token); break;
    case 'Cont':
        // A PHP block left open at the end of the text can arrive as content and not as an
        // instruction; it is recognized by its "<?" and by reaching the end.
        if (token.offset + token.length >= Length() && token.length >= 3 && At(token.offset) == '<' &&
            At(token.offset + 1) == '?')
            Instruction(token);
        break;
    case 'Decl':
        // More than 6 characters means that the opening and closing dashes cannot overlap:
        // "<!--->" has 6 and is refused. Comment relies on this when it takes off 7.
        if (token.length > 6 && At(token.offset + 2) == '-' && At(token.offset + 3) == '-' &&
            At(token.offset + token.length - 1) == '>' && At(token.offset + token.length - 2) == '-' &&
            At(token.offset + token.length - 3) == '-')
            Comment(token);
        break;
    case 'Tag ': {
        const TagInfo tag(Text(), token.offset, token.length, fCaseSensitive);
        // The filter guards the listing alone. Folding needs to see every tag, or the stack would
        // no longer match the document.
        if (PassesFilter(token))
            ListedTag(tag, token);
        TrackFolds(tag, token);
        break;
    }
    default: break;
    }
    return 0;
}

// The functions of one embedded region, in the list where the region stands.
void ScanRegion(const HTMLFunctionInfo& region) {
    // Points the shared scanner state at the region and does not restore it afterwards.
    // ScanMarkupFunctions can live with that because it reads offset and scanEnd before the first
    // region is scanned.
    ScannerState& s = CurrentScanner();
    s.offset = region.start;
    s.scanEnd = std::min(region.end, s.textLength);
    s.lineStart = 0;
    // An empty region, such as that of a script with nothing but a src, needs no scan.
    if (s.offset >= s.scanEnd)
        return;
    // The end of the region is reported as the end of the text. Catching it here lets the page go
    // on with its next entry, while a ScanFailure passes through to the caller.
    try {
        if (region.kind == kVBScriptRegion) {
            ScanVBScriptFunctions();
        } else if (region.kind == kPHPRegion) {
            ScanPHPFunctions();
        } else {
            const OSType target = region.kind == kRubyRegion  ? 'Ruby'
                                  : region.kind == kJavaRegion ? 'Java'
                                  : region.kind == kCSSRegion  ? 'CSS '
                                                               : 'JScr';
            // The request is changed in a copy, so the host's block keeps its message and range.
            // The token buffer and function list are the same ones, so the module's entries land
            // between the page's own.
            XQLMParamBlock copy = *s.block;
            copy.message = kXQLMMessageScanFunctionsInRange;
            copy.data.scanFunctionsInRange.start = s.offset;
            copy.data.scanFunctionsInRange.end = s.scanEnd;
            copy.data.scanFunctionsInRange.tokens = s.tokens;
            copy.data.scanFunctionsInRange.functions = s.functions;
            copy.data.scanFunctionsInRange.options = 0;
            ForwardToEmbeddedModule(target, &copy);
            // The module adds to the shared lists without going through this state, so the
            // counters are read back from them. Otherwise the next entry would be staged with an
            // old index and token offset.
            s.entryCount = s.functions->GetCount();
            s.tokenOffset = s.tokens->usedSize / 2;
        }
    } catch (const ScanEndOfText&) {
    }
}

}  // namespace

void ScanMarkupFunctions(OSType language) {
    ScannerState& s = CurrentScanner();
    const XQLMParamBlock* block = s.block;
    // The parser reads the text as one plain array, so a gap inside it is refused. A gap that is
    // empty or starts at or after textLength does no harm.
    if (!block->text || (block->gapLength != 0 && block->gapStart < block->textLength))
        throw ScanFailure{paramErr};
    // The two messages keep their options in different members of the block's data, so the message
    // decides which one to read. The bit with value 2 asks for include entries.
    const bool rangeScan = block->message == kXQLMMessageScanFunctionsInRange;
    const UInt32 options = rangeScan ? block->data.scanFunctionsInRange.options : block->data.scanFunctions.options;
    const SInt32 start = s.offset;
    FunctionParser parser(block->text, s.scanEnd, language, (options & 2) != 0);
    // The whole text is parsed before anything is sent, because headings and regions get their
    // ends only when their close tags turn up.
    if (short err = parser.Parse(start))
        throw ScanFailure{err};
    parser.RemovePending();
    for (const HTMLFunctionInfo& entry : parser.entries) {
        // A placeholder is not listed itself; the functions found in its region take its place.
        if (entry.kind >= kRubyRegion && entry.kind <= kJavaScriptRegion) {
            ScanRegion(entry);
            continue;
        }
        // The staging calls below work from these fields, which an earlier region scan may have
        // left at other values.
        s.nameStart = entry.start;
        s.declarationLineStart = 0;
        s.commentRunStart = 0;
        s.nameLength = 0;
        for (char16_t c : entry.name)
            ScanAppendName(c);
        ScanStageEntry(SInt32(entry.depth), entry.end);
        // Before the commit the entry is addressed by s.entryCount; after it, by ScanLastEntry.
        // The order of these calls therefore matters.
        ScanSetEntrySelection(s.entryCount, entry.selectionStart, entry.selectionEnd);
        ScanCommitEntry();
        ScanSetEntryKind(ScanLastEntry(), entry.kind);
        if (entry.flags)
            ScanAddEntryFlags(ScanLastEntry(), entry.flags);
    }
    for (const HTMLFoldRangeInfo& fold : parser.folds)
        ScanAddFold(fold.start, fold.start + fold.length, fold.kind);
    throw ScanEndOfText{};
}
