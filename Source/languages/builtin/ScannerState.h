#pragma once
// ScannerState: the one cursor and entry-staging state of the built-in
// function scanners. A scan runs between ScanBegin and ScanEnd (the entry of
// the built-in module brackets every message 3 and 14 with them); the
// scanners walk the text with ScanAdvance, which throws ScanEndOfText when
// the cursor reaches the scan end: running off the end is how every scanner
// stops, and the entry treats it as success. A failure of the scan (a host
// callback that cannot grow the list or the token buffer, nesting deeper
// than 255) is thrown as ScanFailure and becomes the message's result.
//
// Names are staged in a 512-unit name buffer, written into the host's token
// buffer and function list by ScanStageEntry, and made permanent by
// ScanCommitEntry; ScanEnd removes whatever was staged but not committed.
// One scan at a time in the process (a second ScanBegin answers -128); main
// thread only.

#include "foundation/VArray.h"
#include "languages/XQLMInterface.h"
#include "textengine/CLanguageModule.h"

struct ScanEndOfText {};
struct ScanFailure {
    OSErr err;
};

// Fold kinds of the function scanners.
enum : UInt32 {
    kFoldBlock = 1,
    kFoldAggregateBody = 3,
    kFoldFunctionBody = 4,
    kFoldTypedefBody = 5,
    kFoldComment = 6,
    kFoldHereDocument = 7,
};

// Entry kinds.
enum : UInt32 {
    kEntryFunction = 0,
    kEntryTypeName = 1,
    kEntryMark = 2,
    kEntryQuotedInclude = 3,
    kEntryAngleInclude = 4,
    kEntryFixMe = 5,
    kEntryToDo = 6,
    kEntryReview = 7,
    kEntryQuestion = 8,
    kEntryExclamation = 9,
    kEntryNote = 10,
    kEntrySectionSeparator = 45,
};
enum : UInt32 { kEntryFlagDeclaration = 1 };

struct ScannerState {
    const UniChar* text = nullptr;
    SInt32 textLength = 0;
    SInt32 scanEnd = 0;
    SInt32 offset = 0;
    SInt32 lineStart = 0;
    UniChar name[512] = {};
    UInt16 nameLength = 0;
    SInt32 nameStart = 0;
    SInt32 declarationLineStart = 0;
    SInt32 commentRunStart = 0;
    SInt32 lineAfterComment = 0;
    SInt32 entryCount = 0;
    UInt32 tokenOffset = 0;
    UInt16 committedNameLength = 0;
    XQLMParamBlock* block = nullptr;
    const XQLMCallbackBlock* callbacks = nullptr;
    XQLMTokenBuffer* tokens = nullptr;
    VArray<XQLMProcInfo>* functions = nullptr;
    int busy = 0;
    SInt32 depth = 0;
    // PHP's callouts: keywords in any case (a line comment's may start in
    // lower case), the selection on the name, firstVisible at the name.
    bool phpCallouts = false;
};

ScannerState& CurrentScanner();

OSErr ScanBegin(XQLMParamBlock* block, const XQLMCallbackBlock* callbacks);
void ScanEnd();

// The character at the cursor, at an offset (NUL outside the text).
UniChar ScanChar();
UniChar ScanCharAt(SInt32 offset);

// --- Cursor ------------------------------------------------------------------
SInt32 ScanRemaining();
void ScanAdvance();  // throws ScanEndOfText at the scan end
void ScanAdvanceBy(SInt32 count);
bool ScanAdvanceIfRoom();
void ScanSkipWhitespace();
void ScanSkipBlanks();  // spaces and tabs
void ScanSkipToLineEnd();
SInt32 LineEndFrom(SInt32 offset, bool includeLineFeed);
SInt32 ScanNextLineStart();

// --- Matching (no cursor movement) --------------------------------------------
int UniCharsCaseCompare(const UniChar* text, const char* ascii, SInt32 count);
bool ScanMatchWord(SInt32 at, const char* word);
bool ScanMatchWordNoCase(const char* word);
bool ScanMatchBlankDelimited(const char* word);
bool ScanSkipAndTestBlank(SInt32 count);
bool WordInList(const char* list, const UniChar* word);
bool ScanIsWhite(UniChar c);

// --- Skipping C-style text ------------------------------------------------------
void ScanSkipCString();
void ScanSkipCharLiteral();
bool ScanSkipParens();
void ScanSkipIdentifierChars();
void ScanSkipWord();
void ScanSkipSlashComment(bool fold, SInt32 depth);
// At the first non-blank character of a comment's text; true when the comment is finished.
bool ScanCommentCallout(SInt32 depth, bool inBlock);

// --- Names and entries ------------------------------------------------------------
// Begins a name at the cursor: name start, declaration line start, empty name.
void ScanBeginName();
void ScanAppendName(UniChar c);
void ScanSetNameLength(SInt32 length);  // from the text at the name start
void ScanStageEntry(SInt32 depth, SInt32 end);
bool ScanCommitEntry();
void ScanAddFold(SInt32 start, SInt32 end, UInt32 kind);  // [start, end)

SInt32 ScanEntryKind(SInt32 index);
SInt32 ScanEntryStart(SInt32 index);
SInt32 ScanEntryEnd(SInt32 index);
void ScanSetEntryEnd(SInt32 index, SInt32 end);
void ScanSetEntryFirstVisible(SInt32 index, SInt32 offset);
void ScanAddEntryFlags(SInt32 index, UInt32 flags);
void ScanClearEntryFlags(SInt32 index, UInt32 flags);
void ScanSetEntryKind(SInt32 index, UInt32 kind);
void ScanSetEntrySelection(SInt32 index, SInt32 start, SInt32 end);
// The last committed entry.
inline SInt32 ScanLastEntry() { return CurrentScanner().entryCount - 1; }
