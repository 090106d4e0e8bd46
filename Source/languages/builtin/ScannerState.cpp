/*
 * Walks the text for the function scanners and turns the names they find into entries of the
 * host's function list. ScanBegin loads one global state from the parameter block; the match
 * helpers then peek through ScanCharAt, and the skip helpers move through ScanAdvance, which also
 * keeps lineStart current. ScanStageEntry writes the name and entry into the slot at entryCount,
 * and ScanCommitEntry moves on to the next slot. A successful ScanBegin must be followed by
 * ScanEnd even after an exception, or the state stays busy and later scans are refused.
 */
#include "languages/builtin/ScannerState.h"

#include "languages/builtin/StdScanState.h"

#include <algorithm>
#include <cstring>
#include <cwctype>

namespace {

ScannerState gScanner;
// The text lies in two pieces with a gap between them. Offsets elsewhere in the scanner are
// logical, as if there were no gap, and ScanCharAt translates them. With a gap of 5 at 10, offset
// 9 reads unit 9 and offset 10 reads unit 15.
SInt32 gGapStart = 0, gGapLength = 0;

void Raise(OSErr err) {
    if (err != noErr)
        throw ScanFailure{err};
}

// These are the first characters of the keywords in kCallouts. ScanSkipSlashComment tests them
// before it tries the table, so a new keyword with another initial must be added here too.
bool IsCalloutStart(UniChar c) {
    return c == '!' || c == '?' || c == 'F' || c == 'M' || c == 'N' || c == 'R' || c == 'T' || c == 'X';
}

UniChar UpperASCII(UniChar c) { return c >= 'a' && c <= 'z' ? UniChar(c - 32) : c; }

// A line comment's callout may start in lower case where callouts ignore case.
bool IsLineCalloutStart(UniChar c) {
    return IsCalloutStart(c) || (gScanner.phpCallouts && IsCalloutStart(UpperASCII(c)));
}

bool SameKeywordUnit(UniChar c, char keyword) {
    const UniChar want = UniChar(UInt8(keyword));
    return c == want || (gScanner.phpCallouts && UpperASCII(c) == want);
}

struct Callout {
    const char* keyword;
    UInt32 kind;
    // The callout is passed over when fewer units than this remain before the scan end. The value
    // is set per keyword and can differ from its length, as with FIX-ME at 5.
    SInt32 mustRemain;
};

// The first match wins. No keyword here is the beginning of another, so their order does not
// matter; a new one that extends another would have to stand before it.
const Callout kCallouts[] = {
    {"???", kEntryQuestion, 3}, {"!!!", kEntryExclamation, 3}, {"FIXME", kEntryFixMe, 5},
    {"FIX-ME", kEntryFixMe, 5}, {"MARK", kEntryMark, 4},       {"NOTE", kEntryNote, 3},
    {"NYI", kEntryToDo, 3},     {"REVIEW", kEntryReview, 6},   {"TODO", kEntryToDo, 4},
    {"TO-DO", kEntryToDo, 4},   {"XXX", kEntryNote, 3},
};

}  // namespace

ScannerState& CurrentScanner() { return gScanner; }

UniChar ScanCharAt(SInt32 offset) {
    // The limit is the text length and not scanEnd, so a look ahead near the end of a range scan
    // still sees the real text behind it.
    if (offset < 0 || offset >= gScanner.textLength || !gScanner.text)
        return 0;
    return gScanner.text[offset < gGapStart ? offset : offset + gGapLength];
}

UniChar ScanChar() { return ScanCharAt(gScanner.offset); }

OSErr ScanBegin(XQLMParamBlock* block, const XQLMCallbackBlock* callbacks) {
    // This test comes before any assignment, so a refused call leaves the running scan as it was.
    if (gScanner.busy)
        return userCanceledErr;
    if (!block || block->signature != kXQLMParamBlockSignature)
        return paramErr;
    ScannerState& s = gScanner;
    s.block = block;
    s.callbacks = callbacks;
    s.text = block->text;
    s.textLength = SInt32(block->textLength);
    gGapStart = SInt32(block->gapStart);
    gGapLength = SInt32(block->gapLength);
    if (block->message == kXQLMMessageScanFunctionsInRange) {
        const XQLMScanFunctionsInRangeData& range = block->data.scanFunctionsInRange;
        // The end is clamped against the clamped start, so a reversed range becomes an empty one:
        // start 50 and end 30 in a text of 100 give 50 and 50.
        s.offset = std::clamp(range.start, SInt32(0), s.textLength);
        s.scanEnd = std::clamp(range.end, s.offset, s.textLength);
        s.tokens = range.tokens;
        s.functions = static_cast<VArray<XQLMProcInfo>*>(range.functions);
    } else {
        s.tokens = block->data.scanFunctions.tokens;
        s.functions = static_cast<VArray<XQLMProcInfo>*>(block->data.scanFunctions.functions);
        s.scanEnd = s.textLength;
        s.offset = 0;
        // A full scan starts the host's buffers afresh, while a range scan keeps what is in them
        // and appends.
        if (s.tokens && s.tokens->usedSize > 0 && s.tokens->data)
            s.tokens->usedSize = 0;
        if (s.functions)
            s.functions->RemoveAllItems();
    }
    std::memset(s.name, 0, sizeof s.name);
    s.lineStart = s.commentRunStart = s.lineAfterComment = 0;
    s.nameLength = s.committedNameLength = 0;
    s.nameStart = s.declarationLineStart = 0;
    s.entryCount = s.functions ? s.functions->GetCount() : 0;
    // usedSize counts bytes and tokenOffset counts two-byte characters, hence the halving.
    s.tokenOffset = s.tokens ? s.tokens->usedSize / 2 : 0;
    // A full scan numbers from 0 in any case, even when the token buffer had no data and its
    // usedSize was left alone above.
    if (block->message != kXQLMMessageScanFunctionsInRange)
        s.entryCount = 0, s.tokenOffset = 0;
    s.depth = 0;
    s.busy = 1;
    return noErr;
}

void ScanEnd() {
    ScannerState& s = gScanner;
    if (s.functions)
        for (SInt32 i = s.functions->GetCount() - 1; i >= s.entryCount; --i)
            s.functions->RemoveItemAt(i);
    if (s.busy) {
        s.callbacks = nullptr;
        s.tokens = nullptr;
        s.functions = nullptr;
        --s.busy;
    }
}

SInt32 ScanRemaining() { return std::max(SInt32(0), gScanner.scanEnd - gScanner.offset); }

void ScanAdvance() {
    ScannerState& s = gScanner;
    // The offset moves before the test, so after the exception it stands at scanEnd or beyond and
    // not on the last character read.
    ++s.offset;
    if (s.offset >= s.scanEnd)
        throw ScanEndOfText{};
    // lineStart changes as the cursor lands on the line feed, not when it leaves it. In "ab", line
    // feed, "cd", stepping to offset 2 sets lineStart to 3 although the cursor is still on the
    // line feed.
    if (ScanCharAt(s.offset) == '\n')
        s.lineStart = s.offset + 1;
}

void ScanAdvanceBy(SInt32 count) {
    for (SInt32 i = 0; i < count; ++i)
        ScanAdvance();
}

bool ScanAdvanceIfRoom() {
    // Two units are needed, the one under the cursor and the one to step onto, so the step below
    // cannot throw.
    if (ScanRemaining() < 2)
        return false;
    ScanAdvance();
    return true;
}

bool ScanIsWhite(UniChar c) { return IsScanSpace(c); }

void ScanSkipWhitespace() {
    while (ScanIsWhite(ScanChar()))
        ScanAdvance();
}

void ScanSkipBlanks() {
    while (ScanChar() == ' ' || ScanChar() == '\t')
        ScanAdvance();
}

void ScanSkipToLineEnd() {
    // Stopping with one unit left keeps this from throwing. Without a line feed the cursor ends on
    // the last unit before scanEnd.
    while (ScanChar() != '\n' && ScanRemaining() >= 2)
        ScanAdvance();
}

// Looks ahead without moving the cursor. With a line feed at 2, a search from 0 gives 2, or 3 when
// the line feed is included; without one the result is scanEnd.
SInt32 LineEndFrom(SInt32 offset, bool includeLineFeed) {
    for (SInt32 p = offset; p < gScanner.scanEnd; ++p)
        if (ScanCharAt(p) == '\n')
            return includeLineFeed ? p + 1 : p;
    return gScanner.scanEnd;
}

SInt32 ScanNextLineStart() {
    for (SInt32 p = gScanner.offset; p < gScanner.scanEnd; ++p)
        if (ScanCharAt(p) == '\n')
            return p + 1;
    return gScanner.scanEnd;
}

// Reads the text through a plain pointer, so the characters must lie in one piece; the gap is not
// taken into account. The sign of the result follows the lower-case values at the first
// difference.
int UniCharsCaseCompare(const UniChar* text, const char* ascii, SInt32 count) {
    for (SInt32 i = 0; i < count; ++i) {
        const int a = int(std::towlower(wint_t(text[i])));
        const int b = int(std::towlower(wint_t(UInt8(ascii[i]))));
        if (a != b)
            return a - b;
        if (a == 0)
            return 0;
    }
    return 0;
}

bool ScanMatchWord(SInt32 at, const char* word) {
    const SInt32 length = SInt32(std::strlen(word));
    // At least one unit must follow the word before the scan end, so a word that is the very last
    // thing in the scan does not match.
    if (ScanCharAt(at) != UniChar(UInt8(word[0])) || gScanner.scanEnd - at <= length)
        return false;
    for (SInt32 i = 1; i < length; ++i)
        if (ScanCharAt(at + i) != UniChar(UInt8(word[i])))
            return false;
    const UniChar after = ScanCharAt(at + length);
    // An underscore or tilde does not end a word, so end_x is no match for end.
    return ScanIsWhite(after) || (IsScanPunct(after) && after != '_' && after != '~');
}

bool ScanMatchWordNoCase(const char* word) {
    const SInt32 length = SInt32(std::strlen(word));
    if (ScanRemaining() <= length)
        return false;
    for (SInt32 i = 0; i < length; ++i)
        if (std::towlower(wint_t(ScanCharAt(gScanner.offset + i))) != std::towlower(wint_t(UInt8(word[i]))))
            return false;
    return !IsScanAlnum(ScanCharAt(gScanner.offset + length));
}

bool ScanMatchBlankDelimited(const char* word) {
    const SInt32 length = SInt32(std::strlen(word));
    const SInt32 at = gScanner.offset;
    if (ScanRemaining() < length)
        return false;
    for (SInt32 i = 0; i < length; ++i)
        if (std::towlower(wint_t(ScanCharAt(at + i))) != std::towlower(wint_t(UInt8(word[i]))))
            return false;
    // Both sides are checked here. The start of the text and the scan end count as blanks, so
    // unlike ScanMatchWord this accepts a word that closes the scan.
    if (at > 0 && !ScanIsWhite(ScanCharAt(at - 1)))
        return false;
    return at + length >= gScanner.scanEnd || ScanIsWhite(ScanCharAt(at + length));
}

// Moves the cursor by count and leaves it there whatever the answer is.
bool ScanSkipAndTestBlank(SInt32 count) {
    ScanAdvanceBy(count);
    return ScanIsWhite(ScanChar());
}

// The list is separated by spaces and compared in exact case; the word must end in 0. An empty
// word counts as found.
bool WordInList(const char* list, const UniChar* word) {
    SInt32 wordLength = 0;
    while (word[wordLength])
        ++wordLength;
    if (wordLength == 0)
        return true;
    for (const char* p = list; *p;) {
        while (*p == ' ')
            ++p;
        const char* q = p;
        while (*q && *q != ' ')
            ++q;
        if (q - p == wordLength) {
            SInt32 i = 0;
            while (i < wordLength && word[i] == UniChar(UInt8(p[i])))
                ++i;
            if (i == wordLength)
                return true;
        }
        p = q;
    }
    return false;
}

void ScanSkipCString() {
    ScanAdvance();
    for (;;) {
        const UniChar c = ScanChar();
        // The backslash is stepped over here and the character after it at the bottom of the loop,
        // so an escaped quote or line feed does not end the string. A bare line feed does, which
        // keeps an unclosed string from swallowing the lines below.
        if (c == '\\') {
            ScanAdvance();
        } else if (c == '"' || c == '\n') {
            ScanAdvance();
            return;
        }
        ScanAdvance();
    }
}

void ScanSkipCharLiteral() {
    ScanAdvance();
    // Up to four characters are taken, an escape pair counting as one, which covers constants such
    // as 'TEXT'. The limit keeps a stray apostrophe from running on through the text.
    for (int counted = 0; counted < 4 && ScanChar() != '\''; ++counted) {
        if (ScanChar() == '\\')
            ScanAdvance();
        ScanAdvance();
    }
    ScanAdvance();
}

// Returns false without moving when the cursor is not on an opening parenthesis. Otherwise it ends
// behind the matching one or throws at the scan end. Parentheses inside strings, character
// literals and comments do not count.
bool ScanSkipParens() {
    if (ScanChar() != '(')
        return false;
    int depth = 0;
    for (;;) {
        const UniChar c = ScanChar();
        if (c == '"') {
            ScanSkipCString();
        } else if (c == '\'') {
            ScanSkipCharLiteral();
        } else if (c == '/') {
            // A slash that starts no comment is still stepped over by this call, so the loop moves
            // on.
            ScanSkipSlashComment(false, gScanner.depth);
        } else if (c == '(') {
            ++depth;
            ScanAdvance();
        } else if (c == ')') {
            ScanAdvance();
            if (--depth == 0)
                return true;
        } else {
            ScanAdvance();
        }
    }
}

void ScanSkipIdentifierChars() {
    for (UniChar c = ScanChar(); c == '_' || IsScanLetter(c) || (c < 256 && IsScanDigit(c)); c = ScanChar())
        ScanAdvance();
}

void ScanSkipWord() {
    ScanSkipIdentifierChars();
    for (;;) {
        // Blanks and comments behind the word are passed too, so the cursor ends on the next piece
        // of code. The second character is checked first because ScanSkipSlashComment would also
        // consume a lone slash.
        if (ScanIsWhite(ScanChar()))
            ScanAdvance();
        else if (ScanChar() == '/' && (ScanCharAt(gScanner.offset + 1) == '/' || ScanCharAt(gScanner.offset + 1) == '*'))
            ScanSkipSlashComment(false, gScanner.depth);
        else
            return;
    }
}

// Skips a comment and lists a callout at its start as an entry of the given depth. A line comment
// leaves the cursor on its line feed, a block comment behind its closing slash.
void ScanSkipSlashComment(bool fold, SInt32 depth) {
    ScannerState& s = gScanner;
    const SInt32 slash = s.offset;
    ScanAdvance();
    const UniChar second = ScanChar();
    if (second != '/' && second != '*')
        return;
    ScanAdvance();
    ScanSkipBlanks();
    if (second == '/') {
        if (!(IsLineCalloutStart(ScanChar()) && ScanCommentCallout(depth, false)))
            ScanSkipToLineEnd();
    } else if (!(IsCalloutStart(ScanChar()) && ScanCommentCallout(depth, true))) {
        int lineFeeds = 0;
        for (;;) {
            const UniChar c = ScanChar();
            if (c == '\n')
                ++lineFeeds;
            if (c == '*' && ScanCharAt(s.offset + 1) == '/')
                break;
            ScanAdvance();
        }
        ScanAdvance();  // onto the '/'
        ScanAdvance();  // past it
        // The fold covers the text between the delimiters. With the opening slash at 10 and the
        // closing one at 40 the cursor is at 41 and the fold runs from 12 to 39. A comment on one
        // line gets none.
        if (lineFeeds > 0 && fold)
            ScanAddFold(slash + 2, s.offset - 2, kFoldComment);
    }
    s.lineAfterComment = s.lineStart;
}

bool ScanCommentCallout(SInt32 depth, bool inBlock) {
    ScannerState& s = gScanner;
    const Callout* found = nullptr;
    for (const Callout& callout : kCallouts) {
        const SInt32 length = SInt32(std::strlen(callout.keyword));
        if (ScanRemaining() < callout.mustRemain)
            continue;
        bool same = true;
        for (SInt32 i = 0; i < length && same; ++i)
            same = SameKeywordUnit(ScanCharAt(s.offset + i), callout.keyword[i]);
        if (same) {
            found = &callout;
            break;
        }
    }
    if (!found)
        return false;
    const SInt32 keywordStart = s.offset;
    const SInt32 keywordLength = SInt32(std::strlen(found->keyword));
    SInt32 p = keywordStart + keywordLength;
    const UniChar after = ScanCharAt(p);
    if (after == ':' || after == '!')
        ++p;
    else if (!(after == '\t' || after == '\n' || after == '\r' || after == ' ') && p < s.scanEnd)
        return false;
    const SInt32 separatorEnd = p;
    while (ScanCharAt(p) == ' ' || ScanCharAt(p) == '\t')
        ++p;
    const bool mark = found->kind == kEntryMark;
    const SInt32 nameFrom = mark ? p : keywordStart;
    // The rest of the line: its last visible character, a cut after 60 characters.
    SInt32 lastVisible = mark ? -1 : separatorEnd - 1, q = p;
    bool closed = false, cut = false;
    SInt32 cutAt = 0;
    while (q < s.scanEnd) {
        const UniChar c = ScanCharAt(q);
        if (c == '\n')
            break;
        if (inBlock && c == '*' && ScanCharAt(q + 1) == '/') {
            closed = true;
            break;
        }
        // After the cut lastVisible stays fixed, but q still runs on to the end of the line,
        // because the entry's end and the final cursor position depend on it.
        if (!cut && q - keywordStart >= 60) {
            cut = true;
            cutAt = q;
        }
        if (!cut && c > 32)
            lastVisible = q;
        ++q;
    }
    const bool lineFeed = q < s.scanEnd && ScanCharAt(q) == '\n';
    SInt32 nameEnd = lastVisible >= nameFrom ? lastVisible + 1 : nameFrom;
    s.nameStart = keywordStart;
    s.declarationLineStart = s.lineStart;
    SInt32 n = 0;
    for (SInt32 i = nameFrom; i < nameEnd && n < 510; ++i)
        s.name[n++] = ScanCharAt(i);
    // The ellipsis is added when the name reaches right up to the cut. With the keyword at 100 the
    // cut is at 160; if unit 159 is a blank, the name ends earlier and gets none.
    if (cut && cutAt <= nameEnd)
        s.name[n++] = 0x2026;
    s.nameLength = UInt16(n);
    SInt32 end = closed ? q + 2 : lineFeed ? q + 1 : q;
    if (s.phpCallouts) {
        if (!closed && !lineFeed)
            end = nameEnd + 2;
    } else if (lastVisible < nameFrom && !closed && !lineFeed) {
        end = separatorEnd + 2;
    }
    ScanStageEntry(depth, end);
    if (s.phpCallouts)
        ScanSetEntrySelection(s.entryCount, nameFrom, closed ? q : nameEnd);
    else
        ScanSetEntrySelection(s.entryCount, keywordStart, lastVisible >= nameFrom ? nameEnd : separatorEnd);
    // The commit comes before the cursor moves, since ScanAdvance may throw there and ScanEnd
    // would then remove the entry.
    ScanCommitEntry();
    ScanSetEntryKind(ScanLastEntry(), found->kind);
    if (s.phpCallouts)
        ScanSetEntryFirstVisible(ScanLastEntry(), nameFrom);
    // Move the cursor to where the comment's line ends.
    while (s.offset < q)
        ScanAdvance();
    if (closed) {
        ScanAdvance();
        ScanAdvance();
        return true;
    }
    // A block comment that goes on past this line has its entry already, but false tells the
    // caller to look for the closing delimiter.
    return !inBlock;
}

void ScanBeginName() {
    ScannerState& s = gScanner;
    s.nameStart = s.offset;
    s.declarationLineStart = s.lineStart;
    s.nameLength = 0;
}

void ScanAppendName(UniChar c) {
    ScannerState& s = gScanner;
    // Further characters are dropped silently; the last unit of the buffer is kept for the
    // terminator.
    if (s.nameLength < 511)
        s.name[s.nameLength++] = c;
}

void ScanSetNameLength(SInt32 length) {
    ScannerState& s = gScanner;
    const SInt32 n = std::clamp(length, SInt32(0), SInt32(511));
    for (SInt32 i = 0; i < n; ++i)
        s.name[i] = ScanCharAt(s.nameStart + i);
    s.nameLength = UInt16(n);
}

// Writes the name and the entry into the slot at entryCount. Staging again before a commit
// overwrites the same slot.
void ScanStageEntry(SInt32 depth, SInt32 end) {
    ScannerState& s = gScanner;
    const UInt32 n = std::min<UInt32>(s.nameLength, 511);
    for (UInt32 i = 0; i < n; ++i)
        if (s.name[i] == '\n')
            s.name[i] = ' ';
    s.name[n] = 0;
    s.nameLength = s.committedNameLength = UInt16(n);
    if (!s.callbacks || !s.tokens || !s.functions)
        throw ScanFailure{paramErr};
    static const UniChar kFiller[511] = {};
    // Zeros are added until the buffer, counted in bytes, reaches past this name: offset 100 with
    // 20 characters needs more than 240. The data pointer is read after the growth, so the host
    // may move the buffer.
    while (s.tokens->usedSize <= (s.tokenOffset + n) * 2)
        Raise(s.callbacks->addToTokenBuffer(s.tokens, kFiller, 511, nullptr));
    std::memcpy(s.tokens->data + s.tokenOffset, s.name, n * sizeof(UniChar));
    static const XQLMProcInfo kEmpty = {};
    while (s.functions->GetCount() <= s.entryCount)
        Raise(s.callbacks->addProcToList(s.functions, &kEmpty, nullptr));
    XQLMProcInfo entry = {};
    entry.start = UInt32(s.nameStart);
    entry.end = UInt32(end);
    // The default selection assumes the name is a straight piece of the text. Callers whose name
    // differs from the text set their own with ScanSetEntrySelection.
    entry.selectionStart = UInt32(s.nameStart);
    entry.selectionEnd = UInt32(s.nameStart) + n;
    entry.firstVisible = UInt32(s.commentRunStart != 0 ? s.commentRunStart : s.declarationLineStart);
    entry.depth = UInt32(depth);
    entry.nameOffset = s.tokenOffset;
    entry.nameLength = n;
    s.functions->SetItemAt(s.entryCount, entry);
}

bool ScanCommitEntry() {
    ScannerState& s = gScanner;
    ++s.entryCount;
    // The next name starts right behind this one with no terminator between them, so a name in the
    // token buffer is found by its offset and length.
    s.tokenOffset += s.committedNameLength;
    s.nameLength = s.committedNameLength = 0;
    return true;
}

void ScanAddFold(SInt32 start, SInt32 end, UInt32 kind) {
    // An empty fold is passed on, a reversed one is dropped. The host receives a start and a
    // length, not an end.
    if (gScanner.callbacks && end >= start)
        gScanner.callbacks->addFoldRange(start, end - start, kind);
}

namespace {

// Returns a pointer to one shared copy, which the next call overwrites; changes are lost unless
// StoreEntry writes them back. The bound is the size of the list, so a staged entry can be reached
// before its commit. For a bad index the getters answer 0 and the setters do nothing.
XQLMProcInfo* EntryAt(SInt32 index) {
    VArray<XQLMProcInfo>* list = gScanner.functions;
    if (!list || index < 0 || index >= list->GetCount())
        return nullptr;
    static XQLMProcInfo scratch;
    list->FetchItemAt(index, &scratch);
    return &scratch;
}

void StoreEntry(SInt32 index, const XQLMProcInfo& entry) { gScanner.functions->SetItemAt(index, entry); }

}  // namespace

SInt32 ScanEntryKind(SInt32 index) {
    const XQLMProcInfo* e = EntryAt(index);
    return e ? SInt32(e->kind) : 0;
}
SInt32 ScanEntryStart(SInt32 index) {
    const XQLMProcInfo* e = EntryAt(index);
    return e ? SInt32(e->start) : 0;
}
SInt32 ScanEntryEnd(SInt32 index) {
    const XQLMProcInfo* e = EntryAt(index);
    return e ? SInt32(e->end) : 0;
}
void ScanSetEntryEnd(SInt32 index, SInt32 end) {
    if (XQLMProcInfo* e = EntryAt(index))
        e->end = UInt32(end), StoreEntry(index, *e);
}
void ScanSetEntryFirstVisible(SInt32 index, SInt32 offset) {
    if (XQLMProcInfo* e = EntryAt(index))
        e->firstVisible = UInt32(offset), StoreEntry(index, *e);
}
void ScanAddEntryFlags(SInt32 index, UInt32 flags) {
    if (XQLMProcInfo* e = EntryAt(index))
        e->flags |= flags, StoreEntry(index, *e);
}
void ScanClearEntryFlags(SInt32 index, UInt32 flags) {
    if (XQLMProcInfo* e = EntryAt(index))
        e->flags &= ~flags, StoreEntry(index, *e);
}
void ScanSetEntryKind(SInt32 index, UInt32 kind) {
    if (XQLMProcInfo* e = EntryAt(index))
        e->kind = kind, StoreEntry(index, *e);
}
void ScanSetEntrySelection(SInt32 index, SInt32 start, SInt32 end) {
    if (XQLMProcInfo* e = EntryAt(index))
        e->selectionStart = UInt32(start), e->selectionEnd = UInt32(end), StoreEntry(index, *e);
}
