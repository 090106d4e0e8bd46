// The routines, type declarations and marks of Pascal, with folds over
// blocks, comments and parameter lists: a keyword-driven state machine over
// the shared cursor.

#include "languages/builtin/FunctionScanners.h"
#include "languages/builtin/ScannerState.h"
#include "languages/builtin/StdScanState.h"

#include <cwctype>
#include <vector>

namespace {

// Lists Pascal's routines, types and marks and adds folds, reading token by token from the shared
// cursor. Scan brings the cursor to a word or a significant sign, Token acts on it, and Scan then
// skips what is left of the word. BEGIN, TRY and CASE raise fBlockLevel and push a fold start, and
// END takes both back; an END met one level above fRoutineCount closes the routine itself. The
// loops have no test for the end of the text: the cursor ends the scan by throwing ScanEndOfText,
// which ScanPascalFunctions passes on.
class PascalFunctionScanner {
public:
    PascalFunctionScanner() : s(CurrentScanner()) {}
    void Scan();

private:
    struct Routine {
        // The entry's index in the list, and the start of the line after the header, where the
        // body's fold begins.
        SInt32 entry, foldStart;
    };
    UniChar C() const { return ScanChar(); }
    bool Word(const char* word) const { return ScanMatchWordNoCase(word); }
    void NoteComment() {
        // A comment that begins on the line where the last one ended continues its run; otherwise
        // a new run starts at this line. Zero means that no run is open.
        if (s.commentRunStart == 0 || s.lineStart != s.lineAfterComment)
            s.commentRunStart = s.lineStart;
    }
    // The fold starts at the end of the opening keyword's line, so that line stays in view.
    void PushLineEnd() { fBlockStarts.push_back(ScanNextLineStart() - 1); }
    void PopWithFold() {
        if (fBlockStarts.empty())
            return;
        // An END on its opener's line lies before the stored line end, so a one-line block gets no
        // fold, but its start is popped all the same.
        if (fBlockStarts.back() < s.offset)
            ScanAddFold(fBlockStarts.back(), s.offset, kFoldBlock);
        fBlockStarts.pop_back();
    }
    // "BEGIN", "TRY", "EXCEPT": a block of code opens.
    void OpenCodeBlock() {
        PushLineEnd();
        ++fBlockLevel;
        fTypeSection = false;
        fInCode = true;
    }
    // "END", "EXCEPT": the innermost block closes (an object type, or a routine's body).
    void CloseBlock() {
        PopWithFold();
        if (fObjectType)
            fObjectType = false;
        else if (fBlockLevel > 0)
            CloseRoutine(true);
    }
    // "FUNCTION", "PROCEDURE".
    void StartRoutine(SInt32 keywordLength) {
        fTypeSection = false;
        // Until code opens again, words such as EXTERNAL and INLINE count as directives of the
        // header and not as words in a body.
        fInCode = false;
        RoutineHeader(keywordLength);
    }
    void BraceComment();
    void ParenComment();
    void ParameterList();
    void CloseRoutine(bool fold);
    void DeclarationEnds(SInt32 n);
    void RoutineHeader(SInt32 keywordLength);
    void TypeDeclaration();
    void Mark();
    bool Token();  // true when the token ended a clause

    ScannerState& s;
    // A stack of the open routines: slot 0 is the outermost, and each later slot is nested in the
    // one before it.
    Routine fRoutines[16] = {};
    int fRoutineCount = 0, fBlockLevel = 0;
    std::vector<SInt32> fBlockStarts;
    // Offset of the last plain word, or -1 once a clause has ended. At '=' in a type section it
    // gives the type's name.
    SInt32 fLastIdentifier = -1;
    bool fInterface = false, fObjectType = false, fTypeSection = false, fInCode = false;
};

void PascalFunctionScanner::BraceComment() {
    // A directive "{$...}" is folded like a comment but neither starts nor extends the comment
    // run.
    const bool directive = ScanCharAt(s.offset + 1) == '$';
    if (!directive)
        NoteComment();
    const SInt32 open = s.offset;
    while (C() != '}')
        ScanAdvance();
    // Only the text between the braces is folded, so "{}" gets no fold.
    if (s.offset > open + 1)
        ScanAddFold(open + 1, s.offset, kFoldComment);
    ScanAdvance();
    if (!directive)
        s.lineAfterComment = s.lineStart;
}

void PascalFunctionScanner::ParenComment() {
    // Token comes here for every '('; when no '*' follows, only the parenthesis is used up.
    ScanAdvance();
    if (C() != '*')
        return;
    NoteComment();
    const SInt32 inside = s.offset + 1;
    ScanAdvance();
    for (;;) {
        if (C() == '*') {
            // The whole row of stars is looked through, so "**)" closes too. In "(* a **)" at
            // offset 0, stars stops at 7, the fold runs from 2 to 6 and the cursor goes on at 8.
            SInt32 stars = s.offset;
            while (ScanCharAt(stars) == '*')
                ++stars;
            if (ScanCharAt(stars) == ')') {
                if (stars - 1 > inside)
                    ScanAddFold(inside, stars - 1, kFoldComment);
                while (s.offset <= stars)
                    ScanAdvance();
                break;
            }
        }
        ScanAdvance();
    }
    s.lineAfterComment = s.lineStart;
}

void PascalFunctionScanner::ParameterList() {
    const SInt32 remembered = s.offset;
    ScanSkipWhitespace();
    if (C() != '(') {
        // Without a list one character is used up, such as the ';' after the name or the ':'
        // before a result type.
        ScanAdvance();
        return;
    }
    int depth = 0;
    SInt32 last = s.offset;
    do {
        if (C() == '{') {
            BraceComment();
            // This goes to the depth test, so inside the list the loop carries on, and parentheses
            // within the comment are not counted.
            continue;
        }
        if (C() == '(' && ScanCharAt(s.offset + 1) == '*') {
            ParenComment();
            continue;
        }
        depth += C() == '(' ? 1 : C() == ')' ? -1 : 0;
        last = s.offset;
        ScanAdvance();
    } while (depth > 0);
    // With the '(' of "(a, b)" at 10, last is 15 and the fold runs from 11 to 15; "()" gets none.
    if (last > remembered + 1)
        ScanAddFold(remembered + 1, last, kFoldBlock);
}

void PascalFunctionScanner::CloseRoutine(bool fold) {
    const int old = fBlockLevel;
    fBlockLevel = std::max(0, fBlockLevel - 1);
    // With one routine open, its own BEGIN makes the level 2 and a block inside makes it 3. The
    // inner END finds 3, which is not 1 + 1, and only lowers the level; the outer END finds 2 and
    // closes the routine.
    if (old != fRoutineCount + 1)
        return;
    // Goes back to the state before the header: 2 gives 0, and 3, for a routine nested in another,
    // gives 1, so the outer one is current again.
    fRoutineCount = fBlockLevel = std::max(0, old - 2);
    const Routine& routine = fRoutines[fRoutineCount];
    if (fold && routine.foldStart < s.offset)
        ScanAddFold(routine.foldStart, LineEndFrom(s.offset, false), kFoldFunctionBody);
    ScanSetEntryEnd(routine.entry, s.offset + 4);
}

void PascalFunctionScanner::DeclarationEnds(SInt32 n) {
    // Takes back what RoutineHeader added, as no body will follow. In an interface the header
    // added nothing, and the tests keep both counts from going below zero.
    if (fBlockLevel > 0)
        --fBlockLevel;
    if (fRoutineCount > 0)
        --fRoutineCount;
    ScanAddEntryFlags(ScanLastEntry(), kEntryFlagDeclaration);
    // n is the length of the word at the cursor, so the entry takes that word in.
    ScanSetEntryEnd(ScanLastEntry(), s.offset + n);
}

void PascalFunctionScanner::RoutineHeader(SInt32 keywordLength) {
    // Read before this routine is counted, so an outermost routine is staged at depth 0.
    const int depth = fRoutineCount;
    ScanAdvanceBy(keywordLength);
    ScanSkipWhitespace();
    ScanBeginName();
    // The point keeps a qualified name such as "TShape.Draw" in one piece.
    while (IsIdentifierChar(C()) || C() == '%' || C() == '-' || C() == '.')
        ScanAdvance();
    ScanSetNameLength(s.offset - s.nameStart);
    ScanStageEntry(depth, 0);
    ScanCommitEntry();
    const SInt32 entry = ScanLastEntry();
    ParameterList();
    // No body follows in an interface, so the routine is not put on the stack.
    if (fInterface) {
        ScanAddEntryFlags(entry, kEntryFlagDeclaration);
        ScanSetEntryEnd(entry, s.offset);
    } else {
        fRoutines[fRoutineCount] = {entry, ScanNextLineStart()};
        // The level is set afresh from the number of open routines, which drops any surplus left
        // by earlier blocks.
        fBlockLevel = fRoutineCount;
        // The count stops at 15, so routines nested deeper share the last slot and never write
        // past the array.
        if (fRoutineCount < 15)
            fBlockLevel = ++fRoutineCount;
    }
    fLastIdentifier = -1;
}

void PascalFunctionScanner::TypeDeclaration() {
    s.commentRunStart = 0;
    if (fLastIdentifier >= 0) {
        const SInt32 here = s.offset;
        // The cursor is already past the '=', so the name is read again from its remembered
        // offset.
        s.nameStart = fLastIdentifier;
        s.declarationLineStart = s.lineStart;
        SInt32 end = fLastIdentifier;
        while (IsIdentifierChar(ScanCharAt(end)) || ScanCharAt(end) == '%')
            ++end;
        ScanSetNameLength(std::min(end - fLastIdentifier, SInt32(256)));
        ScanStageEntry(fRoutineCount, 0);
        ScanCommitEntry();
        ScanSetEntryKind(ScanLastEntry(), kEntryTypeName);
        (void)here;
    }
    for (;;) {
        ScanSkipWhitespace();
        if (C() == '(' && ScanCharAt(s.offset + 1) == '*') {
            ParenComment();
            continue;
        }
        if (C() == '{') {
            BraceComment();
            continue;
        }
        break;
    }
    if (C() == '(') {
        ParameterList();
    } else if (Word("OBJECT")) {
        fObjectType = true;
        ScanAdvanceBy(6);
        ++fBlockLevel;
    } else if (Word("RECORD")) {
        ++fBlockLevel;
        ScanAdvanceBy(6);
    } else {
        // Any other type is passed over up to its ';', so words in it are not taken for keywords.
        while (C() != ';')
            ScanAdvance();
    }
}

void PascalFunctionScanner::Mark() {
    // The cursor stands on "{$mark", so the first k ends that word. "{$MARK Helpers}" gives the
    // name "Helpers", and its brace is left for Scan to skip.
    while (C() != 'k' && C() != 'K')
        ScanAdvance();
    ScanAdvance();
    ScanSkipBlanks();
    ScanBeginName();
    while (C() != '}' && C() != '\t' && C() != '\r' && C() != '\n' && s.offset - s.nameStart < 511)
        ScanAdvance();
    ScanSetNameLength(s.offset - s.nameStart);
    ScanStageEntry(0, 0);
    ScanCommitEntry();
    ScanSetEntryKind(ScanLastEntry(), kEntryMark);
}

bool PascalFunctionScanner::Token() {
    const UniChar c = C();
    const UniChar upper = UniChar(std::towupper(wint_t(c)));
    switch (upper) {
    case '\'':
        ScanAdvance();
        for (;;) {
            // A doubled quote belongs to the string. A line end also closes it, so a missing quote
            // does not spoil the lines below.
            if (C() == '\'' && ScanCharAt(s.offset + 1) == '\'')
                ScanAdvanceBy(2);
            else if (C() == '\'' || C() == '\n')
                break;
            else
                ScanAdvance();
        }
        ScanAdvance();
        return false;
    case '(': ParenComment(); return false;
    case '/':
        if (ScanCharAt(s.offset + 1) == '/')
            ScanSkipToLineEnd();
        else
            ScanAdvance();
        return false;
    case '=':
        ScanAdvance();
        if (fTypeSection) {
            // Worked out before TypeDeclaration moves the cursor. Only the first letter is looked
            // at, so "= Real" gives true just as "= RECORD" does.
            const bool objectOrRecord = [&] {
                SInt32 p = s.offset;
                while (IsScanSpace(ScanCharAt(p)))
                    ++p;
                const UniChar first = UniChar(std::towupper(wint_t(ScanCharAt(p))));
                return first == 'O' || first == 'R';
            }();
            TypeDeclaration();
            return objectOrRecord;
        }
        return false;
    case 'B':
        if (Word("BEGIN")) {
            OpenCodeBlock();
            return true;
        }
        break;
    case 'C':
        if (Word("CASE")) {
            PushLineEnd();
            ++fBlockLevel;
            fTypeSection = false;
            return true;
        }
        if (Word("CONST")) {
            fTypeSection = false;
            return true;
        }
        if (ScanCharAt(s.offset + 1) == ';') {
            if (fObjectType)
                fObjectType = false;
            else if (!fInCode)
                DeclarationEnds(1);
            fTypeSection = false;
            return true;
        }
        break;
    case 'E':
        if (Word("END")) {
            s.commentRunStart = 0;
            CloseBlock();
            return true;
        }
        if (Word("EXTERNAL")) {
            if (fObjectType)
                fObjectType = false;
            else if (!fInCode)
                DeclarationEnds(8);
            fTypeSection = false;
            return true;
        }
        if (Word("EXCEPT")) {
            // The TRY block closes and the handler opens in its place. The level falls by one and
            // rises by one, so a single END closes the whole statement.
            CloseBlock();
            OpenCodeBlock();
            return true;
        }
        break;
    case 'F':
        // Method headings inside an object type are not listed as routines.
        if (!fObjectType && Word("FUNCTION")) {
            StartRoutine(8);
            return true;
        }
        if (Word("FORWARD")) {
            DeclarationEnds(7);
            fTypeSection = false;
            return true;
        }
        break;
    case 'I':
        if (Word("INTERFACE")) {
            fInterface = true;
            fTypeSection = false;
            return false;
        }
        if (Word("IMPLEMENTATION")) {
            s.commentRunStart = 0;
            fBlockStarts.push_back(ScanNextLineStart());
            // The "-" entry divides the interface's declarations from the routines after it, so it
            // is made only when INTERFACE came first.
            if (fInterface) {
                ScanBeginName();
                s.name[0] = '-';
                s.nameLength = 1;
                ScanStageEntry(0, 0);
                ScanCommitEntry();
                ScanSetEntryKind(ScanLastEntry(), kEntrySectionSeparator);
                ScanAddEntryFlags(ScanLastEntry(), kEntryFlagDeclaration);
            }
            fInterface = false;
            fTypeSection = false;
            return true;
        }
        if (Word("INLINE")) {
            if (!fInCode) {
                ScanAddEntryFlags(ScanLastEntry(), kEntryFlagDeclaration);
                ScanSetEntryEnd(ScanLastEntry(), s.offset);
            }
            s.commentRunStart = 0;
            // This rise balances the fall in CloseRoutine. After an outermost header the level
            // goes from 1 to 2, and the routine closes without a fold; in its body it goes from 2
            // to 3, closes nothing and returns to 2.
            ++fBlockLevel;
            CloseRoutine(false);
            fTypeSection = false;
            while (C() != ';')
                ScanAdvance();
            return true;
        }
        break;
    case 'O':
        if (Word("OBJECT") && ScanIsWhite(ScanCharAt(s.offset + 6))) {
            fBlockStarts.push_back(ScanNextLineStart());
            fObjectType = true;
            return true;
        }
        break;
    case 'P':
        if (!fObjectType && Word("PROCEDURE")) {
            StartRoutine(9);
            return true;
        }
        break;
    case 'R':
        if (Word("RECORD")) {
            PushLineEnd();
            ++fBlockLevel;
            return true;
        }
        break;
    case 'T':
        if (Word("TYPE")) {
            fTypeSection = true;
            return true;
        }
        if (Word("TRY")) {
            OpenCodeBlock();
            return true;
        }
        break;
    case 'V':
        if (Word("VAR"))
            fTypeSection = false;
        break;
    case '{': {
        const char* mark = "{$mark";
        bool isMark = true;
        for (SInt32 i = 0; i < 6 && isMark; ++i)
            isMark = std::towlower(wint_t(ScanCharAt(s.offset + i))) == wint_t(UInt8(mark[i]));
        isMark ? Mark() : BraceComment();
        return false;
    }
    default: break;
    }
    // The word is only remembered here; Scan steps over it.
    if (IsIdentifierChar(c) || c == '%')
        fLastIdentifier = s.offset;
    else
        ScanAdvance();
    return false;
}

void PascalFunctionScanner::Scan() {
    for (;;) {
        // A word from before the clause must not become the name of a later type.
        if (Token())
            fLastIdentifier = -1;
        // Keyword cases such as BEGIN and END leave the cursor on their word. Skipping it whole
        // also keeps the tail of "myEnd" from being read as END.
        while (IsIdentifierChar(C()) || C() == '%')
            ScanAdvance();
        for (UniChar c = C(); !(IsScanAlnum(c) || c == '\'' || c == '(' || c == '/' || c == '=' || c == '{'); c = C())
            ScanAdvance();
    }
}

}  // namespace

void ScanPascalFunctions() {
    ScannerState& s = CurrentScanner();
    // An empty range gives the caller the same signal as a finished scan.
    if (s.scanEnd <= s.offset)
        throw ScanEndOfText{};
    try {
        PascalFunctionScanner().Scan();
    } catch (const ScanEndOfText&) {
        const SInt32 last = ScanLastEntry();
        // A separator with no entry after it divides nothing, so it is dropped before the
        // exception goes on.
        if (last >= 0 && ScanEntryKind(last) == SInt32(kEntrySectionSeparator))
            --s.entryCount;
        throw;
    }
}
