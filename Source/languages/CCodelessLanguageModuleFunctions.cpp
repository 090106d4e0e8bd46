// A codeless module's function list (message 3): with its function pattern
// when that compiled, else by walking the delimiters (with or without
// function prefixes). Balanced pairs skipped on the way are folded (kind 1),
// function bodies found by pattern or without prefixes too (kind 4).

#include "languages/CCodelessLanguageModule.h"
#include "languages/CodelessCursor.h"
#include "languages/XQLMCallbacks.h"
#include "textengine/CLanguageModule.h"

#include <cwctype>

namespace {

constexpr UInt32 kBalancedFold = 1;
constexpr UInt32 kFunctionBodyFold = 4;
// Longer names are cut in the token buffer, but the entry's selection still covers the whole name:
// a 600-unit name is listed with 511 units and selected with 600.
constexpr SInt32 kLongestName = 511;
// Deeper nesting is still counted, so that closing delimiters pair up correctly; those inner pairs
// just get no fold.
constexpr int kRememberedDepths = 64;

using D = CCodelessLanguageModule;

// The host's lists for one message; false once one refused something.
class FunctionSink {
public:
    explicit FunctionSink(XQLMParamBlock& block) : fBlock(block) {}
    bool AddEntry(const CodelessCursor& text, SInt32 start, SInt32 end, SInt32 nameStart, SInt32 nameEnd,
                  SInt32 firstChar) {
        // After the host has refused a name or an entry, later calls add nothing, and the scan
        // loops, which test Open, come to an end.
        if (!fOpen)
            return false;
        std::u16string name;
        for (SInt32 i = nameStart; i < nameEnd && SInt32(name.size()) < kLongestName; ++i)
            name += char16_t(text.UnitAt(i));
        const XQLMCallbackBlock* host = XQLMHostCallbacks();
        // The name goes to the token buffer first, because the entry refers to it by the offset
        // handed back here.
        UInt32 offset = 0;
        if (host->addToTokenBuffer(fBlock.data.scanFunctions.tokens, reinterpret_cast<const UniChar*>(name.data()),
                                   UInt32(name.size()), &offset) != noErr)
            return fOpen = false;
        XQLMProcInfo entry{};
        entry.start = UInt32(start);
        entry.end = UInt32(end);
        entry.selectionStart = UInt32(nameStart);
        entry.selectionEnd = UInt32(nameEnd);
        entry.firstVisible = UInt32(firstChar);
        entry.nameOffset = offset;
        entry.nameLength = UInt32(name.size());
        if (host->addProcToList(fBlock.data.scanFunctions.functions, &entry, nullptr) != noErr)
            return fOpen = false;
        return true;
    }
    // A fold the host refuses (one that would cross another: a body fold
    // of kind 4 against the block fold of kind 1 inside it) is left out;
    // the scan goes on, so that the functions after it are still listed.
    bool AddFold(SInt32 start, SInt32 end, UInt32 kind) {
        // Empty and reversed ranges are not sent. The result says whether entries are still
        // accepted, not whether this fold was taken.
        if (fOpen && start < end)
            (void)XQLMHostCallbacks()->addFoldRange(start, end - start, kind);
        return fOpen;
    }
    bool Open() const { return fOpen; }

private:
    XQLMParamBlock& fBlock;
    bool fOpen = true;
};

// The offset just after the line feed ending the line that holds offset
// (pastBreak), or of that line feed; the text end when there is none.
SInt32 LineEnd(const CodelessCursor& text, SInt32 offset, bool pastBreak) {
    // In a text of 5 units with its line feed at 2, offset 1 gives 3 with pastBreak and 2 without;
    // offset 4 gives 5 either way.
    SInt32 at = offset;
    while (at < text.Length() && text.UnitAt(at) != '\n')
        ++at;
    return pastBreak && at < text.Length() ? at + 1 : at;
}

// The delimiter walk of the function scanners.
class DelimiterWalker {
public:
    DelimiterWalker(const CCodelessLanguageModule& module, XQLMParamBlock& block, const UInt8* wordTable,
                    FunctionSink& sink)
        : fModule(module), fText(block, module.CaseSensitive(), wordTable), fSink(sink) {}

    // Lists a prefix, a name, an optional parameter list and the next statement block. The entry
    // runs from the name, not the prefix, to just behind the block. Since the block is skipped as
    // a whole, functions nested in it are not listed.
    void ScanWithPrefixes() {
        while (fSink.Open() && SkipToIdentifier()) {
            if (!SkipDelimiter(D::kProcedurePrefix) && !SkipDelimiter(D::kFunctionPrefix)) {
                SkipIdentifier();
                continue;
            }
            SkipSpaceAndComments();
            // No name follows the prefix, as with an anonymous function; the scan goes on from
            // here, with the cursor already behind the prefix.
            if (!IsWord(fText.Current()))
                continue;
            const SInt32 nameStart = fText.position;
            SkipIdentifier();
            const SInt32 nameEnd = fText.position;
            SkipSpaceAndComments();
            // The result is ignored because a function may have no parameter list.
            SkipBalancedBlock(D::kOpenParameters, D::kCloseParameters);
            SkipSpaceAndComments();
            if (IsPrototype())
                continue;
            // The search for a block has run to the text end, or the language has no opening block
            // delimiter; in both cases nothing more can be listed.
            if (!FindStatementBlock())
                return;
            SkipBalancedBlock(D::kOpenBlock, D::kCloseBlock);
            fSink.AddEntry(fText, nameStart, fText.position, nameStart, nameEnd, nameStart);
        }
    }

    // Takes a word for a function when a parameter list and then an opening block follow it. In
    // "int main(void) {}" the word "int" fails because no parameter list follows, the scan resumes
    // at "main", and that one is listed up to the closing brace.
    void ScanWithoutPrefixes() {
        while (fSink.Open() && SkipToIdentifier()) {
            const SInt32 nameStart = fText.position;
            SkipIdentifier();
            const SInt32 nameEnd = fText.position;
            // Without this test a statement such as "if (x) {" would be listed as a function named
            // "if".
            if (nameEnd > nameStart && IsKeyword(nameStart, nameEnd))
                continue;
            // Taken before the cursor leaves the name, so that the fold starts on the line below
            // the name even when the parameters cover several lines.
            const SInt32 bodyLineStart = LineEnd(fText, fText.position, true);
            SkipSpaceAndComments();
            // The cursor is not moved back: it stands behind the spaces and comments, often at the
            // next word, which is the next candidate.
            if (!SkipBalancedBlock(D::kOpenParameters, D::kCloseParameters))
                continue;
            SkipSpaceAndComments();
            if (IsPrototype() || !fText.MatchDelimiter(Text(D::kOpenBlock)))
                continue;
            SkipBalancedBlock(D::kOpenBlock, D::kCloseBlock);
            const SInt32 end = fText.position;
            const SInt32 bodyEnd = LineEnd(fText, fText.position, false);
            // A function written on one line gets no fold: in "f(){}" with a line feed at 5, the
            // start would be 6 and the end 5. With the braces on lines of their own below "f()",
            // the fold covers both brace lines.
            if (fSink.AddEntry(fText, nameStart, end, nameStart, nameEnd, nameStart) && bodyLineStart < bodyEnd)
                fSink.AddFold(bodyLineStart, bodyEnd, kFunctionBodyFold);
        }
    }

private:
    const std::u16string& Text(D::Delimiter which) const { return fModule.DelimiterText(which); }
    bool IsWord(UniChar unit) const { return fText.IsWordUnit(unit); }
    bool Remaining(size_t count) const { return fText.position + SInt32(count) <= fText.Length(); }

    bool SkipDelimiter(D::Delimiter which) {
        if (!fText.MatchDelimiter(Text(which)))
            return false;
        fText.position += SInt32(Text(which).size());
        return true;
    }
    // Like the other Skip methods that return a bool, it tells whether it consumed something, so
    // that callers can chain them with || and advance one unit when all of them fail.
    bool SkipWhiteSpace() {
        const SInt32 began = fText.position;
        while (!fText.AtEnd() && std::iswspace(wint_t(fText.Current())))
            fText.position += 1;
        return fText.position > began;
    }
    bool SkipComment() {
        // The block opener is tried before the line opener, so that where one begins with the
        // other, as "--[[" and "--" do, the longer one is recognised.
        if (SkipDelimiter(D::kOpenBlockComment)) {
            const std::u16string& close = Text(D::kCloseBlockComment);
            // The loop stops when the closing delimiter no longer fits. An unclosed comment, or
            // one in a language without a closing delimiter, then reaches to the text end.
            while (Remaining(close.size() ? close.size() : 1)) {
                if (!close.empty() && fText.MatchDelimiter(close)) {
                    fText.position += SInt32(close.size());
                    return true;
                }
                fText.position += 1;
            }
            fText.position = fText.Length();
            return true;
        }
        if (SkipDelimiter(D::kOpenLineComment)) {
            while (!fText.AtEnd() && fText.Current() != '\n')
                fText.position += 1;
            if (!fText.AtEnd())
                fText.position += 1;
            return true;
        }
        return false;
    }
    void SkipSpaceAndComments() {
        while (SkipWhiteSpace() || SkipComment()) {
        }
    }
    // Consumes a string of either kind with its delimiters, or returns false without moving. An
    // unclosed string ends at the text end, or behind the line feed when its kind may not span
    // lines.
    bool SkipString() {
        D::Delimiter close = D::kCloseString1, escape = D::kEscapeString1;
        bool spans = fModule.StringsSpanLines(1);
        if (!SkipDelimiter(D::kOpenString1)) {
            if (!SkipDelimiter(D::kOpenString2))
                return false;
            close = D::kCloseString2;
            escape = D::kEscapeString2;
            spans = fModule.StringsSpanLines(2);
        }
        while (!fText.AtEnd()) {
            // The escape is tested before the line feed and the closing delimiter, and takes the
            // unit behind it along. An escaped quote therefore does not end the string, and
            // neither does an escaped line feed.
            if (fText.MatchDelimiter(Text(escape))) {
                fText.position += SInt32(Text(escape).size()) + 1;
            } else if (!spans && fText.Current() == '\n') {
                fText.position += 1;
                break;
            } else if (fText.MatchDelimiter(Text(close))) {
                fText.position += SInt32(Text(close).size());
                break;
            } else {
                fText.position += 1;
            }
        }
        // An escape as the last unit steps too far: at 9 in a text of 10 units it moves the cursor
        // to 11, which is set back to 10.
        if (fText.position > fText.Length())
            fText.position = fText.Length();
        return true;
    }
    // Skips from an opening delimiter to its partner and folds what lies between each pair, inner
    // pairs first. In "(a(b)c)" the folds are 3 to 4, then 1 to 6. It returns false just when no
    // opener stands here; an unclosed block still gives true, with the cursor near the text end.
    bool SkipBalancedBlock(D::Delimiter open, D::Delimiter close) {
        if (!SkipDelimiter(open))
            return false;
        const std::u16string& closeText = Text(close);
        SInt32 opened[kRememberedDepths];
        int depth = 1;
        opened[0] = fText.position;
        while (depth > 0 && Remaining(closeText.size() ? closeText.size() : 1)) {
            const SInt32 at = fText.position;
            if (SkipDelimiter(open)) {
                if (depth < kRememberedDepths)
                    opened[depth] = fText.position;
                ++depth;
            } else if (SkipDelimiter(close)) {
                --depth;
                // After the decrement, depth is the index of the opener that this delimiter
                // closes. An empty pair such as "()" has equal offsets and is not folded.
                if (depth < kRememberedDepths && opened[depth] < at && !fSink.AddFold(opened[depth], at, kBalancedFold))
                    return true;
            } else if (!SkipWhiteSpace() && !SkipComment() && !SkipString()) {
                fText.position += 1;
            }
        }
        return true;
    }
    // Stops at the next word outside comments, strings, parameter lists and blocks, which are
    // skipped whole so that words inside them do not become candidates. False means the text is
    // used up or the host has refused an entry.
    bool SkipToIdentifier() {
        while (!fText.AtEnd() && !IsWord(fText.Current())) {
            if (SkipWhiteSpace() || SkipComment() || SkipString() ||
                SkipBalancedBlock(D::kOpenParameters, D::kCloseParameters) ||
                SkipBalancedBlock(D::kOpenBlock, D::kCloseBlock))
                continue;
            fText.position += 1;
        }
        return !fText.AtEnd() && fSink.Open();
    }
    void SkipIdentifier() {
        while (!fText.AtEnd() && IsWord(fText.Current()))
            fText.position += 1;
    }
    // Looks without moving the cursor; in C the terminator after the parameter list would be the
    // semicolon.
    bool IsPrototype() const {
        return fText.MatchDelimiter(Text(D::kPrototypeTerminator1)) ||
               fText.MatchDelimiter(Text(D::kPrototypeTerminator2));
    }
    // Passes over whatever stands between the parameters and the block, such as a return type or
    // declarations. Comments and strings are skipped whole, so that an opener inside them is not
    // taken for the body.
    bool FindStatementBlock() {
        if (Text(D::kOpenBlock).empty())
            return false;
        while (!fText.AtEnd()) {
            if (fText.MatchDelimiter(Text(D::kOpenBlock)))
                return true;
            if (!SkipWhiteSpace() && !SkipComment() && !SkipString())
                fText.position += 1;
        }
        return false;
    }
    bool IsKeyword(SInt32 start, SInt32 end) const {
        std::u16string word;
        for (SInt32 i = start; i < end; ++i)
            word += char16_t(fText.UnitAt(i));
        auto& module = const_cast<CCodelessLanguageModule&>(fModule);
        return module.LookUpKeyword(NSString::stringWithCharacters(reinterpret_cast<const UniChar*>(word.data()),
                                                                  word.size())) != nullptr;
    }

    const CCodelessLanguageModule& fModule;
    CodelessCursor fText;
    FunctionSink& fSink;
};

}  // namespace

// The answer is noErr even when a search failed or the host refused an entry, because
// ScanFunctions empties the whole list on an error, and the functions found so far would be lost.
OSErr CCodelessLanguageModule::ScanFunctionList(XQLMParamBlock& block) {
    if (!(GetFeatures() & kXQLMScansFunctions))
        return noErr;
    if (fFunctionPattern.IsReady()) {
        ScanFunctionsWithPattern(block);
        return noErr;
    }
    FunctionSink sink(block);
    DelimiterWalker walker(*this, block, fWordTable.data(), sink);
    // One prefix is enough to choose the strict walk; the guess by parameter list and block is
    // left to languages that name neither.
    if (!fDelimiters[kProcedurePrefix].empty() || !fDelimiters[kFunctionPrefix].empty())
        walker.ScanWithPrefixes();
    else
        walker.ScanWithoutPrefixes();
    return noErr;
}

void CCodelessLanguageModule::ScanFunctionsWithPattern(XQLMParamBlock& block) {
    // The "function" group is optional, but without a "function_name" group in the pattern there
    // is nothing to list.
    const int functionGroup = fFunctionPattern.GroupNumber("function");
    const int nameGroup = fFunctionPattern.GroupNumber("function_name");
    if (nameGroup < 0)
        return;
    // The host removed the gap: the text is one piece.
    CodelessCursor text(block, CaseSensitive(), fWordTable.data());
    // A gap at the very front lies before the text, so the subject starts behind it. Subject
    // offsets are then document offsets and go into the entries unchanged.
    const UniChar* subject = block.text + (block.gapStart == 0 ? block.gapLength : 0);
    const SInt32 end = text.Length();
    FunctionSink sink(block);
    BoundedPattern::Match match, skipped;
    for (SInt32 position = 0; position < end && sink.Open();) {
        const int found = fFunctionPattern.Search(subject, end, position, &match);
        if (found < 0) {
            LogPatternError(found, BoundedPatternErrorText(found));
            return;
        }
        // The skip pattern says how far to move before the next try: a skip match of 10 to 25
        // continues at 25, an empty one at 10 continues at 11, and none at all moves one unit. The
        // scan thus always advances.
        if (found == 0) {
            if (!fSkipPattern.IsReady())
                return;
            const int skip = fSkipPattern.Search(subject, end, position, &skipped);
            if (skip < 0) {
                LogPatternError(skip, BoundedPatternErrorText(skip));
                return;
            }
            position = skip == 0 ? position + 1 : skipped.end + (skipped.end == skipped.start ? 1 : 0);
            continue;
        }
        const SInt32 next = match.end + (match.end == match.start ? 1 : 0);
        // A match without a name adds no entry but still moves the scan, so a pattern can use such
        // an alternative to step over text.
        if (!match.GroupTookPart(nameGroup)) {
            position = next;
            continue;
        }
        // When the "function" group took no part, the whole match is the function. The start of
        // the match is passed as the first visible offset either way, so text matched in front of
        // the group can be shown with it.
        const bool whole = !match.GroupTookPart(functionGroup);
        const SInt32 start = whole ? match.start : match.GroupStart(functionGroup);
        const SInt32 stop = whole ? match.end : match.GroupEnd(functionGroup);
        const SInt32 nameStart = match.GroupStart(nameGroup), nameEnd = match.GroupEnd(nameGroup);
        if (!sink.AddEntry(text, start, stop, nameStart, nameEnd, match.start))
            return;
        // The body: from the line after the name's to the line of the last character.
        const SInt32 c = LineEnd(text, nameEnd, true), d = LineEnd(text, stop > start ? stop - 1 : stop, false);
        if (c < d && !sink.AddFold(c, d, kFunctionBodyFold))
            return;
        position = next;
    }
}
