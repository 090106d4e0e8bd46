// The Sub and Function procedures of VBScript, with folds over their bodies.

#include "languages/builtin/FunctionScanners.h"
#include "languages/builtin/ScannerState.h"
#include "languages/builtin/StdScanState.h"

#include <cstring>
#include <cwctype>

namespace {

// Works on the shared scanner state. Scan looks for a declaration at statement starts and hands it
// to Procedure, which reads on to the matching End, so a Sub inside a body gets no entry of its
// own. Both move through the rest with StepOver.
class VBScriptFunctionScanner {
public:
    VBScriptFunctionScanner() : s(CurrentScanner()) {}
    void Scan();

private:
    UniChar C() const { return ScanChar(); }
    bool Blank(UniChar c) const { return c == ' ' || c == '\t'; }
    // A case-insensitive word followed by white space; the cursor moves past
    // the characters compared, and on a match past the word and its blanks.
    bool Word(const char* word);
    void SkipIdentifier() {
        while (IsIdentifierChar(C()))
            ScanAdvance();
    }
    // Stops on the line feed without taking it, so that StepOver can report the next statement
    // start. A line feed after _ is passed, as the line goes on.
    void SkipToLineEnd() {
        while (C() != '\n' || ScanCharAt(s.offset - 1) == '_')
            ScanAdvance();
    }
    // An unclosed string ends at the line feed, unless _ comes before it. A doubled quote reads as
    // one string closing and another opening, which ends at the same place.
    void SkipString() {
        ScanAdvance();
        while (C() != '"' && !(C() == '\n' && ScanCharAt(s.offset - 1) != '_'))
            ScanAdvance();
        if (C() == '"')
            ScanAdvance();
    }
    bool StatementStart() {
        ScanSkipBlanks();
        return true;
    }
    void Procedure(const char* closing);
    // Steps over a line feed, ':', a comment, a string, an identifier or a
    // character; answers whether a statement starts after it.
    bool StepOver(UniChar c) {
        if (c == '\n') {
            // The line after a trailing _ carries on the same statement, so no keyword is looked
            // for there.
            const bool continued = ScanCharAt(s.offset - 1) == '_';
            ScanAdvance();
            return !continued;
        }
        if (c == ':') {
            ScanAdvance();
            return true;
        }
        if (c == '\'')
            SkipToLineEnd();
        else if (c == '"')
            SkipString();
        else if (IsIdentifierChar(c))
            SkipIdentifier();
        else
            ScanAdvance();
        return false;
    }

    ScannerState& s;
};

bool VBScriptFunctionScanner::Word(const char* word) {
    const SInt32 n = SInt32(std::strlen(word));
    if (ScanRemaining() < n)
        return false;
    for (SInt32 i = 0; i < n; ++i) {
        if (std::towlower(wint_t(C())) != std::towlower(wint_t(UInt8(word[i]))))
            return false;
        ScanAdvance();
    }
    const UniChar after = C();
    // Without this test Subtotal would match Sub. The cursor stays past the letters compared.
    if (!(after == ' ' || after == '\t' || after == '\n' || after == '\r'))
        return false;
    ScanSkipBlanks();
    return true;
}

void VBScriptFunctionScanner::Procedure(const char* closing) {
    ScanBeginName();
    SkipIdentifier();
    const SInt32 nameEnd = s.offset;
    if (nameEnd == s.nameStart)
        return;
    ScanSetNameLength(nameEnd - s.nameStart);
    ScanSkipBlanks();
    s.commentRunStart = 0;
    s.declarationLineStart = s.nameStart;
    ScanStageEntry(0, 0);
    ScanSetEntrySelection(s.entryCount, s.nameStart, s.offset);
    // Committed before the body is read: if the text ends without the closing End, the entry is
    // there already, just without the end and the fold set below.
    ScanCommitEntry();
    const SInt32 entry = ScanLastEntry();
    const SInt32 bodyLine = LineEndFrom(s.offset, true);
    // The rest of the declaration line, parameters included, goes through StepOver first.
    bool statementStart = false;
    for (;;) {
        const UniChar c = C();
        if (statementStart) {
            statementStart = false;
            ScanSkipBlanks();
            const SInt32 separator = s.offset;
            if (Word("End")) {
                if (Word(closing)) {
                    while (C() != '\n' && C() != ':')
                        ScanAdvance();
                    ScanSetEntryEnd(entry, s.offset);
                    // Walks back to the start of the line that holds End: with a line feed at 9
                    // and End at 12, e becomes 10.
                    SInt32 e = separator;
                    while (e > 0 && ScanCharAt(e - 1) != '\n')
                        --e;
                    // No fold when End stands on the declaration line, as in Sub A : x : End Sub.
                    if (e >= bodyLine)
                        ScanAddFold(bodyLine - 1, e, kFoldFunctionBody);
                    return;
                }
                // Some other End. In End Select, Word(closing) has taken the S it shares with Sub,
                // and the remaining elect is passed here.
                SkipIdentifier();
                continue;
            }
            // A moved cursor means that part of End matched, as with the E of Else. It now stands
            // inside a word, where a test for Rem could match by accident.
            if (s.offset != separator)
                continue;
            if (Word("Rem")) {
                SkipToLineEnd();
                continue;
            }
            continue;
        }
        statementStart = StepOver(c);
    }
}

void VBScriptFunctionScanner::Scan() {
    bool statementStart = true;
    for (;;) {
        if (statementStart) {
            statementStart = false;
            ScanSkipBlanks();
            const SInt32 at = s.offset;
            if (!Word("Public") && s.offset == at)
                if (!Word("Private") && s.offset == at)
                    Word("Protected");
            const SInt32 afterModifier = s.offset;
            if (afterModifier != at && !ScanIsWhite(ScanCharAt(afterModifier - 1)))
                continue;  // a partial match moved the cursor: not a statement we list
            if (Word("Sub")) {
                Procedure("Sub");
                continue;
            }
            // Set x shares its S with Sub, so the cursor has moved and the other keywords are
            // ruled out.
            if (s.offset != afterModifier)
                continue;
            if (Word("Function")) {
                Procedure("Function");
                continue;
            }
            if (s.offset != afterModifier)
                continue;
            if (Word("Rem")) {
                SkipToLineEnd();
                continue;
            }
            if (s.offset != afterModifier)
                continue;
            // No keyword matched: the word is passed whole, and StepOver takes the rest of the
            // statement.
            SkipIdentifier();
            ScanSkipBlanks();
            continue;
        }
        const UniChar c = C();
        statementStart = StepOver(c);
    }
}

}  // namespace

void ScanVBScriptFunctions() {
    if (CurrentScanner().scanEnd <= CurrentScanner().offset)
        throw ScanEndOfText{};
    VBScriptFunctionScanner().Scan();
}
