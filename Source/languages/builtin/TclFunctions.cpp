// The "proc" definitions of Tcl, found by brace counting.

#include "languages/builtin/FunctionScanners.h"
#include "languages/builtin/ScannerState.h"
#include "languages/builtin/StdScanState.h"

#include <cwctype>

namespace {

ScannerState& S() { return CurrentScanner(); }

SInt32 TclNoteComment() {
    ScannerState& s = S();
    // A comment on the line noted by the call before extends its run; a commentRunStart of 0 or
    // any other line begins a new one.
    if (s.commentRunStart == 0 || s.lineStart != s.lineAfterComment)
        s.commentRunStart = s.lineStart;
    ScanAdvance();
    while (ScanChar() == '\r' || ScanChar() == '\n')
        ScanAdvance();
    s.lineAfterComment = s.lineStart + 1;
    return s.lineAfterComment;
}

// Entered on the opening brace, which counts as depth 1, and left one past its match: {a {b} c}
// goes 1, 2, 1, 0. Strings are stepped over whole, so a brace in quotes leaves the depth alone.
void ScanTclBraceBlock() {
    int depth = 1;
    ScanAdvance();
    while (depth > 0) {
        const UniChar c = ScanChar();
        if (c == '"') {
            ScanAdvance();
            while (ScanChar() != '"') {
                if (ScanChar() == '\\')
                    ScanAdvance();
                ScanAdvance();
            }
        } else if (c == '#') {
            TclNoteComment();
            // TclNoteComment has already moved past the #, so the advance below is skipped;
            // otherwise a brace right after it would go uncounted.
            continue;
        } else if (c == '{') {
            ++depth;
        } else if (c == '}') {
            --depth;
        }
        ScanAdvance();
    }
}

bool AtProc() {
    if (ScanRemaining() < 4)
        return false;
    const char* word = "proc";
    for (SInt32 i = 0; i < 4; ++i)
        if (std::towlower(wint_t(ScanCharAt(S().offset + i))) != wint_t(word[i]))
            return false;
    return true;
}

void Proc() {
    ScannerState& s = S();
    ScanAdvanceBy(4);
    ScanSkipWhitespace();
    ScanBeginName();
    while (IsIdentifierChar(ScanChar()))
        ScanAdvance();
    ScanSetNameLength(s.offset - s.nameStart);
    // Staged here but committed only after both brace blocks, so a proc without a braced argument
    // list and body is not committed.
    ScanStageEntry(0, 0);
    ScanSkipWhitespace();
    if (ScanChar() != '{')
        return;
    ScanTclBraceBlock();
    ScanSkipWhitespace();
    if (ScanChar() != '{')
        return;
    const SInt32 body = s.offset;
    ScanTclBraceBlock();
    ScanCommitEntry();
    ScanSetEntryEnd(ScanLastEntry(), s.offset);
    // The fold lies between the braces: with the opening one at 20 and the closing one at 30,
    // offset is 31 and the fold runs from 21 to 30.
    ScanAddFold(body + 1, s.offset - 1, kFoldFunctionBody);
}

}  // namespace

void ScanTclFunctions() {
    if (S().scanEnd <= S().offset)
        throw ScanEndOfText{};
    // The loop has no exit of its own; an exception from a scan call ends it.
    for (;;) {
        ScanSkipWhitespace();
        const UniChar c = ScanChar();
        if (c == '#')
            TclNoteComment();
        else if ((c == 'p' || c == 'P') && AtProc())
            Proc();
        while (ScanChar() != '\n')
            ScanAdvance();
    }
}
