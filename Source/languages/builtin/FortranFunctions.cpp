// The program units of Fortran (subroutines, functions, the program, and in
// free form modules and interfaces) with folds over their bodies.

#include "languages/builtin/FunctionScanners.h"
#include "languages/builtin/ScannerState.h"
#include "languages/builtin/StdScanState.h"

#include <cstring>
#include <cwctype>

namespace {

// Walks the current scanner's text from word to word, skipping comments and strings, and lists
// each program unit it meets. A header pushes a unit on a stack and an end statement pops it,
// adding the fold and the entry's end. Scan has no normal return: it leaves by the ScanEndOfText
// exception, so its caller must catch that.
class FortranFunctionScanner {
public:
    explicit FortranFunctionScanner(OSType language)
        : fFreeForm(language == 'F90 ' || language == 'F95 ' || language == 'F2K '), s(CurrentScanner()) {}
    void Scan();

private:
    // What an end statement needs to finish its header's work: the entry in the function list and
    // where the fold starts.
    struct Unit {
        SInt32 entry, bodyStart;
    };
    UniChar C() const { return ScanChar(); }
    bool Keyword(const char* word) const { return ScanMatchBlankDelimited(word); }
    bool KeywordThenBlank(const char* word) {
        if (!Keyword(word))
            return false;
        return ScanSkipAndTestBlank(SInt32(std::strlen(word)));
    }
    // Besides letters and digits, the walk must stop at whatever can open a comment or a string,
    // or words inside those would be read as code.
    bool IsWordStop(UniChar c) const { return c == '!' || c == '"' || c == '\'' || c == '*' || IsScanAlnum(c); }
    void SkipToNextWord() {
        while (IsScanAlnum(C()))
            ScanAdvance();
        while (!IsWordStop(C()))
            ScanAdvance();
    }
    void Bang();
    void UnitHeader(SInt32 bodyStart);
    void EntryStatement();
    void EndStatement();
    bool Word();

    const bool fFreeForm;
    ScannerState& s;
    bool fProgramSeen = false;
    // The stack of open units. fOpen goes on counting past 64 so that ends still pair with their
    // headers; units deeper than that get an entry but no fold and no end.
    Unit fUnits[64] = {};
    int fOpen = 0;
};

void FortranFunctionScanner::Bang() {
    if (Keyword("!!IFC")) {
        ScanAdvanceBy(5);
        ScanSkipWhitespace();
        // Only a FALSE branch is skipped, up to a line starting with "!!endc" in either case. With
        // another condition the lines after it are scanned as code.
        if (Keyword("FALSE")) {
            for (;;) {
                ScanSkipToLineEnd();
                ScanAdvance();
                if (std::towlower(C()) == '!' &&
                    std::towlower(ScanCharAt(s.offset + 1)) == '!' && std::towlower(ScanCharAt(s.offset + 2)) == 'e' &&
                    std::towlower(ScanCharAt(s.offset + 3)) == 'n' && std::towlower(ScanCharAt(s.offset + 4)) == 'd' &&
                    std::towlower(ScanCharAt(s.offset + 5)) == 'c') {
                    ScanSkipToLineEnd();
                    return;
                }
            }
        }
        return;
    }
    ScanSkipToLineEnd();
}

void FortranFunctionScanner::UnitHeader(SInt32 bodyStart) {
    ScanSkipWhitespace();
    ScanBeginName();
    while (C() == '_' || IsScanAlnum(C()))
        ScanAdvance();
    ScanSetNameLength(s.offset - s.nameStart);
    // The nesting depth before this unit is counted goes in as the entry's level: 0 for an outer
    // unit, 1 for one inside it.
    ScanStageEntry(fOpen, 0);
    ScanCommitEntry();
    // An end of 0 marks the unit as still open; EndStatement fills in only such entries.
    ScanSetEntryEnd(ScanLastEntry(), 0);
    if (fOpen < 64)
        fUnits[fOpen] = {ScanLastEntry(), bodyStart};
    ++fOpen;
}

// An entry point has no end statement of its own, so it is listed without being pushed on the
// stack.
void FortranFunctionScanner::EntryStatement() {
    ScanSkipWhitespace();
    ScanBeginName();
    while (C() == '_' || IsScanAlnum(C()))
        ScanAdvance();
    ScanSetNameLength(s.offset - s.nameStart);
    ScanStageEntry(1, 0);
    ScanCommitEntry();
}

void FortranFunctionScanner::EndStatement() {
    // The fold stops just before the "end" word, so this is taken before stepping over it.
    const SInt32 before = s.offset - 1;
    ScanAdvanceBy(3);
    ScanSkipBlanks();
    for (const char* kind : {"subroutine", "function", "program", "module", "interface"}) {
        const SInt32 n = SInt32(std::strlen(kind));
        if (ScanRemaining() > n) {
            bool same = true;
            for (SInt32 i = 0; same && i < n; ++i)
                same = std::towlower(ScanCharAt(s.offset + i)) == wint_t(kind[i]);
            if (!same)
                continue;
            // The kind and the name must be consumed here, or the main loop would take the
            // "subroutine" of "end subroutine a" for a new header.
            ScanAdvanceBy(n);
            if ((C() == ' ' || C() == '\t')) {
                ScanSkipBlanks();
                while (C() == '_' || IsScanAlnum(C()))
                    ScanAdvance();
                ScanSkipBlanks();
            }
            break;
        }
    }
    // Anything else left on the line, as in "end if", means this does not close a unit, and the
    // stack stays as it is. The kind is not compared with the open unit's: the innermost one is
    // closed.
    if (C() != '\n')
        return;
    --fOpen;
    if (fOpen < 64) {
        const Unit& unit = fUnits[fOpen];
        // An empty body gets no fold: in "subroutine a\nend\n" the body starts at 13 and before is
        // 12.
        if (unit.bodyStart < before)
            ScanAddFold(unit.bodyStart, before, kFoldFunctionBody);
        // The entry ends at the line feed, but takes it in when it is the text's last unit: with a
        // length of 40 and the line feed at 39 the end is 40.
        const SInt32 end = s.offset + 1 == s.textLength ? s.offset + 1 : s.offset;
        if (ScanEntryEnd(unit.entry) == 0)
            ScanSetEntryEnd(unit.entry, end);
    }
    // Comment lines inside the finished unit must not count as the start of a run that belongs to
    // the next one.
    s.commentRunStart = 0;
}

bool FortranFunctionScanner::Word() {
    const UniChar first = UniChar(std::towlower(C()));
    // A quick refusal by the initials of the keywords below; a new keyword needs its initial here.
    // strchr also finds the terminating zero, hence the separate test for 0.
    if (!std::strchr("efimps", char(first < 128 ? first : 0)) || first == 0)
        return false;
    // Taken while still on the header's line, because UnitHeader moves the place on.
    const SInt32 bodyStart = ScanNextLineStart();
    if (Keyword("subroutine") || Keyword("function")) {
        if (KeywordThenBlank(Keyword("subroutine") ? "subroutine" : "function")) {
            UnitHeader(bodyStart);
            return true;
        }
        return false;
    }
    if (Keyword("program")) {
        // Only the first program statement opens a unit; the flag is set only once a blank has
        // followed the word.
        if (!fProgramSeen && ScanSkipAndTestBlank(7)) {
            fProgramSeen = true;
            UnitHeader(bodyStart);
            return true;
        }
        return false;
    }
    if (fFreeForm && Keyword("module")) {
        if (!ScanSkipAndTestBlank(6))
            return false;
        ScanSkipWhitespace();
        // "module procedure" names procedures and opens no module, so it must not push a unit.
        if (Keyword("procedure"))
            return false;
        UnitHeader(bodyStart);
        return true;
    }
    if (fFreeForm && Keyword("interface")) {
        if (!ScanSkipAndTestBlank(9))
            return false;
        UnitHeader(bodyStart);
        return true;
    }
    if (Keyword("entry")) {
        if (ScanSkipAndTestBlank(5))
            EntryStatement();
        return true;
    }
    if (Keyword("format")) {
        if (ScanSkipAndTestBlank(6))
            ScanSkipWhitespace();
        if (C() == '(') {
            bool quoted = false;
            // Skips the format list so that its text is not read as keywords. A ")" between
            // apostrophes does not close it.
            while (C() != ')' || quoted) {
                quoted ^= C() == '\'';
                ScanAdvance();
            }
        }
        return true;
    }
    // Without an open unit "end" is ignored, which keeps fOpen from going below zero.
    if (fOpen > 0 && Keyword("end")) {
        EndStatement();
        return true;
    }
    return false;
}

void FortranFunctionScanner::Scan() {
    if (s.scanEnd <= s.offset)
        throw ScanEndOfText{};
    while (!IsWordStop(C()))
        ScanAdvance();
    for (;;) {
        const SInt32 start = s.offset;
        const UniChar c = C();
        const bool firstColumn = s.offset == 0 || ScanCharAt(s.offset - 1) == '\n';
        if (c == '!') {
            Bang();
        } else if (c == '"' || c == '\'') {
            ScanAdvance();
            // A doubled quote needs no special case: 'it''s' is read as two strings, one right
            // after the other.
            while (C() != c)
                ScanAdvance();
            ScanAdvance();
        } else if (!fFreeForm && firstColumn && (c == 'C' || c == 'c' || c == '*')) {
            // A comment line directly after the previous one extends the run; any gap starts a new
            // run at this line.
            if (s.commentRunStart == 0 || s.lineStart != s.lineAfterComment)
                s.commentRunStart = s.lineStart;
            ScanSkipToLineEnd();
            s.lineAfterComment = s.lineStart + 1;
        } else if (c == '*') {
            ScanAdvance();
        } else {
            Word();
        }
        SkipToNextWord();
        // A comment or a word at the text's last unit leaves the place as it
        // was; stepping on ends the scan there instead of looping.
        if (s.offset == start)
            ScanAdvance();
    }
}

}  // namespace

void ScanFortranFunctions(OSType language) { FortranFunctionScanner(language).Scan(); }
