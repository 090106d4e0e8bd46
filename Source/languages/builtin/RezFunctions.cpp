// The resources, includes and marks of Rez resource descriptions. Only the
// first non-blank character of a line is looked at.

#include "languages/builtin/FunctionScanners.h"
#include "languages/builtin/ScannerState.h"
#include "languages/builtin/StdScanState.h"

#include <cstring>
#include <cwctype>

namespace {

ScannerState& S() { return CurrentScanner(); }

// A case-insensitive prefix at the cursor (no word boundary needed).
bool Prefix(const char* word) {
    const SInt32 n = SInt32(std::strlen(word));
    if (ScanRemaining() < n)
        return false;
    // The text is folded to upper case but the word is not, so callers must pass the word in upper
    // case.
    for (SInt32 i = 0; i < n; ++i)
        if (std::towupper(wint_t(ScanCharAt(S().offset + i))) != wint_t(UInt8(word[i])))
            return false;
    return true;
}

// An end of 0 marks an entry as still open, which is how Resource stages its entries. Includes and
// marks are staged with a real end, so they pass through here unchanged.
void EndLastEntryAt(SInt32 offset) {
    const SInt32 last = ScanLastEntry();
    if (last >= 0 && ScanEntryEnd(last) == 0)
        ScanSetEntryEnd(last, offset);
}

void Include() {
    ScannerState& s = S();
    const SInt32 hash = s.offset;
    EndLastEntryAt(hash);
    ScanAdvanceBy(8);
    while (ScanChar() != '"' && ScanChar() != '<')
        ScanAdvance();
    const bool quoted = ScanChar() == '"';
    ScanAdvance();
    ScanBeginName();
    s.declarationLineStart = s.lineStart;
    while (ScanChar() != '"' && ScanChar() != '>' && ScanChar() != 0 && s.offset - s.nameStart < 511)
        ScanAdvance();
    ScanSetNameLength(s.offset - s.nameStart);
    ScanStageEntry(0, s.nameStart);
    ScanCommitEntry();
    // Staging writes kind 0, so the kind is set afterwards, once the commit has made ScanLastEntry
    // point at this entry.
    ScanSetEntryKind(ScanLastEntry(), quoted ? kEntryQuotedInclude : kEntryAngleInclude);
}

void PragmaMark() {
    ScannerState& s = S();
    EndLastEntryAt(s.offset);
    ScanAdvanceBy(7);
    ScanSkipBlanks();
    const char* mark = "mark";
    for (SInt32 i = 0; i < 4; ++i)
        if (ScanCharAt(s.offset + i) != UniChar(mark[i]))
            return;
    ScanAdvanceBy(4);
    ScanSkipBlanks();
    ScanBeginName();
    // If the scan end comes before a tab or line break, ScanAdvance throws before anything is
    // staged and the mark is not listed.
    while (ScanChar() != '\t' && ScanChar() != '\r' && ScanChar() != '\n')
        ScanAdvance();
    ScanSetNameLength(s.offset - s.nameStart);
    ScanStageEntry(0, s.nameStart);
    ScanCommitEntry();
    ScanSetEntryKind(ScanLastEntry(), kEntryMark);
}

// Builds the name from the resource type and what stands in the parentheses. For resource 'MENU'
// (128, "File") it appends MENU, a space and then 128 up to the comma, giving MENU 128. With type
// set, the parentheses are optional and may add a second part after a colon.
void Resource(SInt32 keywordLength, bool type) {
    ScannerState& s = S();
    ScanBeginName();
    s.nameLength = 0;
    EndLastEntryAt(s.offset);
    ScanAdvanceBy(keywordLength);
    ScanSkipWhitespace();
    if (ScanChar() == '\'') {
        ScanAdvance();
        // A quoted type is four characters whatever they are, so blanks and signs inside it are
        // kept.
        for (int i = 0; i < 4; ++i) {
            ScanAppendName(ScanChar());
            ScanAdvance();
        }
        if (ScanChar() == '\'')
            ScanAdvance();
    } else {
        while (IsIdentifierChar(ScanChar())) {
            ScanAppendName(ScanChar());
            ScanAdvance();
        }
    }
    if (type) {
        ScanSkipWhitespace();
        if (ScanChar() == '(') {
            while (!IsScanAlnum(ScanChar()) && ScanChar() != '\n')
                ScanAdvance();
            ScanAppendName(' ');
            while (IsIdentifierChar(ScanChar())) {
                ScanAppendName(ScanChar());
                ScanAdvance();
            }
            // The colon is looked for with a separate offset, so the cursor stays behind the first
            // part when there is none. The test for 0 is needed because ScanCharAt does not throw
            // at the end of the text.
            SInt32 p = s.offset;
            while (ScanCharAt(p) && !IsScanAlnum(ScanCharAt(p)) && ScanCharAt(p) != ':' && ScanCharAt(p) != '\n')
                ++p;
            if (ScanCharAt(p) == ':') {
                while (s.offset <= p)
                    ScanAdvance();
                while (!IsScanAlnum(ScanChar()) && ScanChar() != '\n')
                    ScanAdvance();
                ScanAppendName(':');
                while (IsIdentifierChar(ScanChar())) {
                    ScanAppendName(ScanChar());
                    ScanAdvance();
                }
            }
        }
    } else {
        ScanAppendName(' ');
        while (!IsScanAlnum(ScanChar()) && ScanChar() != '\n')
            ScanAdvance();
        for (UniChar c = ScanChar(); c != ')' && c != ','; c = ScanChar()) {
            // Any other character drops this resource before it is staged, though the entry before
            // it has been closed by then.
            if (!(IsScanAlnum(c) || c == ' ' || c == '\'' || c == '"' || c == '('))
                return;
            ScanAppendName(c);
            ScanAdvance();
        }
    }
    ScanStageEntry(0, 0);
    ScanCommitEntry();
}

void ExamineLine() {
    ScannerState& s = S();
    s.declarationLineStart = s.lineStart;
    if (Prefix("#INCLUDE"))
        Include();
    else if (Prefix("#PRAGMA"))
        PragmaMark();
    else if (Prefix("DATA"))
        Resource(4, false);
    else if (Prefix("RESOURCE"))
        Resource(8, false);
    else if (Prefix("TYPE"))
        Resource(4, true);
    else if (ScanChar() == '/')
        ScanSkipSlashComment(true, 0);
}

}  // namespace

void ScanRezFunctions() {
    ScannerState& s = S();
    if (s.scanEnd <= s.offset)
        throw ScanEndOfText{};
    try {
        for (;;) {
            ScanSkipWhitespace();
            // The end lies just past the semicolon: with the brace at 50 the entry ends at 52.
            if (ScanChar() == '}' && ScanCharAt(s.offset + 1) == ';')
                EndLastEntryAt(s.offset + 2);
            else if (std::strchr("#rdtRDT/", char(ScanChar() < 128 ? ScanChar() : ' ')) && ScanChar() != 0)
                ExamineLine();
            while (ScanChar() != '\n')
                ScanAdvance();
        }
    } catch (const ScanEndOfText&) {
        // The loop has no exit of its own, so this is its normal way out, and an entry still open
        // gets the end of the text.
        EndLastEntryAt(s.textLength);
        throw;
    }
}
