/*
 * Walks a document's tags with a stack of open elements, to report structural problems, find the
 * element around a selection and name the element to close at an offset. StructureParser does the
 * matching, asks a DTD table which end tags may be left out and what may stand inside what, and
 * calls the virtual Closed and Problem. CheckParser collects the problems, BalanceParser waits for
 * the first fitting element, and FindElementToClose reads the stack of a walk cut short. Elements
 * close from the inside out, which the balance search depends on.
 */
#include "markup/MarkupStructure.h"

#include "markup/DTDTable.h"
#include "markup/DoctypeParser.h"

#include <cwctype>
#include <unordered_map>

namespace {

struct OpenElement {
    std::u16string name;
    SInt32 start, end;  // of the start tag
    SInt32 line;
};

bool SameName(const std::u16string& a, const std::u16string& b, bool caseSensitive) {
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (caseSensitive ? a[i] != b[i] : std::towlower(wint_t(a[i])) != std::towlower(wint_t(b[i])))
            return false;
    return true;
}


// The walk: keeps the stack of open elements and tells its listener about
// elements that close (explicitly or implicitly) and problems.
class StructureParser : public SGMLParser {
public:
    StructureParser(const UniChar* text, SInt32 length, OSType language, const bool* stop)
        : SGMLParser(text, length), fStop(stop) {
        fTable = DTDTable::ForText(text, length, language);
        if (!fTable)
            fTable = (Flags() & kSGMLRulesXML) || language == 'XML ' ? DTDTable::XHTML() : DTDTable::HTML();
        // Besides making name comparison exact, this switches off the implied end tags in StartTag
        // and makes EndTag report every end tag that has no open element.
        fCase = fTable->IsCaseSensitive() || (Flags() & kSGMLRulesXML);
    }

    std::vector<OpenElement> stack;
    SInt32 stopAt = -1;  // the walk ends before a token starting at or after it

    // An element closed by its end tag (closeStart, closeEnd) or implicitly (both at the closer).
    virtual void Closed(const OpenElement&, SInt32, SInt32, bool) {}
    virtual void Problem(OSType, SInt32, SInt32, SInt32, SInt16, const std::u16string&) {}

    bool NeedsEndTag(const std::u16string& name) {
        const Known known = Look(name);
        return !known.known || (known.flags & kTagRequiresCloseTag);
    }

protected:
    short ProcessTag(SGMLToken& token) override {
        // Polled before each token. Finishing this way gives Parse a result other than 0, which
        // keeps CheckMarkupStructure from reporting the elements still open as unclosed.
        if (fStop && *fStop)
            return kSGMLScanFinished;
        if (stopAt >= 0 && token.offset >= stopAt)
            return kSGMLScanFinished;
        if (token.kind == 'Err!')
            return ErrorToken(token);
        if (token.kind != 'Tag ')
            return 0;
        // The name as the tag reader takes it: after "<" (and "/"), to white space, "/" or the end.
        const SInt32 end = token.offset + token.length - (At(token.offset + token.length - 1) == '>' ? 1 : 0);
        SInt32 p = token.offset + 1;
        const bool endTag = At(p) == '/';
        if (endTag)
            ++p;
        const SInt32 nameStart = p;
        while (p < end && !IsNameEnd(At(p)))
            ++p;
        if (p == nameStart)
            return 0;
        fName.assign(reinterpret_cast<const char16_t*>(Text()) + nameStart, size_t(p - nameStart));
        // A slash right before the closing '>' marks an empty element: in a 5-character br tag at
        // offset 0, end is 4 and the slash stands at 3.
        const bool empty = At(end - 1) == '/' && end > nameStart;
        if (endTag)
            EndTag(fName, token);
        else
            StartTag(fName, empty, token);
        return 0;
    }

private:
    short ErrorToken(const SGMLToken& token) {
        // Indexed by errorKind, 1 to 5; 0 has no message, and the range test below keeps it and
        // larger values out.
        static const SInt16 kMessages[] = {0,
                                           kMarkupMessageUnterminatedTag,
                                           kMarkupMessageUnterminatedInstruction,
                                           kMarkupMessageUnterminatedDeclaration,
                                           kMarkupMessageUnterminatedComment,
                                           kMarkupMessageBadRawTextEnd};
        if (token.errorKind > 0 && token.errorKind <= 5)
            Problem('Err ', token.firstLine, token.offset, token.offset + token.length, kMessages[token.errorKind], u"");
        return 0;
    }

    struct Known {
        bool known;
        UInt32 flags;
    };
    static bool IsNameEnd(UniChar c) { return c == ' ' || (c >= '\t' && c <= '\r') || c == '/'; }
    // The table's answers, kept by name (the table walks its list).
    Known Look(const std::u16string& name) {
        auto found = fLookups.find(name);
        if (found != fLookups.end())
            return found->second;
        Known known{false, 0};
        known.known = fTable->LookUp(name, &known.flags);
        fLookups.emplace(name, known);
        return known;
    }
    bool MayContain(const std::u16string& outer, const std::u16string& inner) {
        std::u16string key = outer;
        // The zero character keeps pairs apart that would otherwise join to the same key, such as
        // "a" with "bc" and "ab" with "c".
        key += u'\0';
        key += inner;
        auto found = fContainment.find(key);
        if (found != fContainment.end())
            return found->second;
        const bool may = fTable->MayContain(outer, inner);
        fContainment.emplace(std::move(key), may);
        return may;
    }

    void StartTag(const std::u16string& name, bool empty, const SGMLToken& token) {
        const Known element = Look(name);
        const bool known = element.known;
        const UInt32 flags = element.flags;
        // Open elements whose end tag may be left out close before what may not stand in them.
        while (!fCase && !stack.empty()) {
            // When an li starts in a ul whose previous li is still open, that li may not hold
            // another and closes at the new tag's offset; the ul requires its end tag, so the loop
            // stops there. An unknown element stops it too, since the table does not say its end
            // tag may be left out. Closed must run before pop_back, because top refers into the
            // stack.
            const OpenElement& top = stack.back();
            const Known topKnown = Look(top.name);
            if (!topKnown.known || (topKnown.flags & kTagRequiresCloseTag) || MayContain(top.name, name))
                break;
            Closed(top, token.offset, token.offset, false);
            stack.pop_back();
        }
        // These have no end tag to wait for, so they stay off the stack. An unknown element that
        // is not written as empty is pushed and later expected to be closed.
        if (empty || (known && !(flags & kTagHasCloseTag)))
            return;
        stack.push_back({name, token.offset, token.offset + token.length, token.firstLine});
    }

    void EndTag(const std::u16string& name, const SGMLToken& token) {
        size_t i = stack.size();
        while (i > 0 && !SameName(stack[i - 1].name, name, fCase))
            --i;
        if (i == 0) {
            // Under HTML rules the stray end tag of a known element that takes none, such as br,
            // is passed over without a report.
            const Known known = Look(name);
            if (fCase || !known.known || (known.flags & kTagHasCloseTag))
                Problem('Err ', token.firstLine, token.offset, token.offset + token.length, kMarkupMessageStrayEndTag, name);
            return;
        }
        // Whatever was opened after the match closes first. With b and then i open, the end tag of
        // b reports i at i's own start tag, closes i and then b; a later end tag of i finds
        // nothing open and is reported as stray.
        while (stack.size() > i) {
            const OpenElement& inner = stack.back();
            if (NeedsEndTag(inner.name))
                Problem('Err ', inner.line, inner.start, inner.end, kMarkupMessageMisnestedEndTag, inner.name);
            Closed(inner, token.offset, token.offset, false);
            stack.pop_back();
        }
        Closed(stack.back(), token.offset, token.offset + token.length, true);
        stack.pop_back();
    }

    const bool* fStop;
    const DTDTable* fTable;
    bool fCase;
    std::u16string fName;
    std::unordered_map<std::u16string, Known> fLookups;
    std::unordered_map<std::u16string, bool> fContainment;
};

class CheckParser : public StructureParser {
public:
    using StructureParser::StructureParser;
    std::vector<MarkupIssue> issues;

    void Problem(OSType kind, SInt32 line, SInt32 start, SInt32 end, SInt16 message,
                 const std::u16string& detail) override {
        // The entry added at the limit says that there are more problems; the list then holds
        // kMarkupIssueLimit + 1 entries and neither branch runs again.
        if (issues.size() < kMarkupIssueLimit)
            issues.push_back({kind, line, start, end, message, detail});
        else if (issues.size() == kMarkupIssueLimit)
            issues.push_back({'Note', line, start, start, kMarkupMessageTooManyProblems, u""});
    }
};

class BalanceParser : public StructureParser {
public:
    BalanceParser(const UniChar* text, SInt32 length, OSType language, SInt32 selStart, SInt32 selEnd)
        : StructureParser(text, length, language, nullptr), fSelStart(selStart), fSelEnd(selEnd) {}
    bool found = false;
    SInt32 start = 0, end = 0;

    void Closed(const OpenElement& element, SInt32, SInt32 closeEnd, bool explicitly) override {
        if (found || !explicitly)
            return;
        // A caret must lie strictly inside the element. A selection may share one edge with it but
        // not both, so selecting a result and asking again gives the next element out: with b from
        // 5 to 13 inside a div from 0 to 19, a caret at 8 gives 5 to 13, and that selection gives
        // 0 to 19.
        const bool holds = fSelStart == fSelEnd
                               ? element.start < fSelStart && closeEnd > fSelEnd
                               : element.start <= fSelStart && closeEnd >= fSelEnd &&
                                     (element.start < fSelStart || closeEnd > fSelEnd);
        if (holds) {
            found = true;
            start = element.start;
            end = closeEnd;
        }
    }

protected:
    short ProcessTag(SGMLToken& token) override {
        const short r = StructureParser::ProcessTag(token);
        return r ? r : (found ? kSGMLScanFinished : 0);
    }

private:
    SInt32 fSelStart, fSelEnd;
};

}  // namespace

std::vector<MarkupIssue> CheckMarkupStructure(const UniChar* text, SInt32 length, OSType language, const bool* stop) {
    CheckParser parser(text, length, language, stop);
    std::vector<MarkupIssue> doctypeIssues;
    {
        DoctypeParser doctype(text, std::min(length, SInt32(65536)), 0);
        doctype.Parse(0);
        if (doctype.SawUnrecognisedDoctype())
            doctypeIssues.push_back({'Wrng', 1, 0, 0, kMarkupMessageUnknownDoctype, u""});
        else if (!doctype.Kind() && !doctype.SawXMLDeclaration() && language != 'XML ')
            doctypeIssues.push_back({'Note', 1, 0, 0, kMarkupMessageNoDoctype, u""});
        else if (doctype.Kind() && doctype.SawXMLDeclaration() && !(*doctype.Kind() & kDTDKindXML))
            doctypeIssues.push_back({'Wrng', 1, 0, 0, kMarkupMessageXMLDeclarationBeforeHTML, u""});
    }
    const short result = parser.Parse(0);
    // Elements left on the stack are unclosed only if the walk reached the end of the text. Those
    // whose end tag may be left out are passed over.
    if (result == 0) {
        for (const OpenElement& open : parser.stack)
            if (parser.NeedsEndTag(open.name))
                parser.Problem('Err ', open.line, open.start, open.end, kMarkupMessageUnclosedElement, open.name);
    }
    doctypeIssues.insert(doctypeIssues.end(), parser.issues.begin(), parser.issues.end());
    return doctypeIssues;
}

bool FindBalancedElement(const UniChar* text, SInt32 length, OSType language, SInt32 selStart, SInt32 selEnd,
                         SInt32* outStart, SInt32* outEnd) {
    BalanceParser parser(text, length, language, selStart, selEnd);
    parser.Parse(0);
    if (!parser.found)
        return false;
    *outStart = parser.start;
    *outEnd = parser.end;
    return true;
}

bool FindElementToClose(const UniChar* text, SInt32 length, OSType language, SInt32 offset, std::u16string* name) {
    StructureParser parser(text, length, language, nullptr);
    parser.stopAt = offset;
    parser.Parse(0);
    for (size_t i = parser.stack.size(); i > 0; --i) {
        const OpenElement& open = parser.stack[i - 1];
        // A start tag that begins before offset but ends after it is already on the stack although
        // offset lies within the tag itself, so the search goes on to the next element out.
        if (open.end <= offset) {
            *name = open.name;
            return true;
        }
    }
    return false;
}
