#pragma once
// PERec: the text record of the text engine. It holds the text of one text
// storage as a UTF-16 gap buffer, the index of its hard-line starts, and the
// state the panes of the text share (PERecViewState, kept by the pane layer).
//
// Layout of the text, read directly by fast walkers: code unit i (0 <= i <
// textLength) lies at text[i] when i < gapStart, else at text[i + gapLength].
// The buffer holds textLength + gapLength units; the gap is never read.
//
// A hard line runs from one line break to the next. A line feed (U+000A) is a
// break; a form feed (U+000C) is one too while formFeedBreaks is set.
// lineBreakCount is the number of breaks in the text (lines = breaks + 1).
//
// Every function that moves the gap, grows the buffer or frees it first calls
// the record's will-realloc hook (when one is set), so that readers of the
// raw buffer on other threads can stop before the memory changes.
//
// Threads: the record is changed and read on the main thread. Another thread
// may copy text out of it only through PEGetTextFromAnyThread, which holds
// textLock while it copies; every change of the buffer or of the fields
// above holds it too, so a copy sees the text before or after a change,
// never during one. The lock is never held while a hook runs.

#include "CoreFoundation/CFBase.h"
#include "CoreServices/TextEncodingConverter.h"
#include "textengine/PEColumnIndex.h"
#include "textengine/PELineIndex.h"
#include "textengine/PERecViewState.h"

#include <mutex>

struct PEView;
struct PERec;

// Called before the record's buffer is moved, grown, shrunk or freed.
using PEWillReallocProc = void (*)(PERec* record, void* context);
// Fixes an active inline-input session of the record (installed by the pane layer).
using PEFixInlineInputProc = OSErr (*)(PERec* record);
// Called after PEReplaceRange changed the text: [start, start + removed) became
// inserted units; lineDelta is the change of the line-break count.
using PETextChangedProc = void (*)(PERec* record, SInt32 start, SInt32 removed, SInt32 inserted, SInt32 lineDelta,
                                   void* context);

// Flags of PENew.
enum : UInt32 {
    kPENewPrintRecord = 0x1,  // a record made for printing; its reference is the view printed
};

struct PERec {
    // Text: the gap buffer (see the layout above).
    UniChar* text = nullptr;
    mutable std::mutex textLock;  // see "Threads" above
    SInt32 textLength = 0;
    SInt32 gapStart = 0;
    SInt32 gapLength = 0;

    // Lines.
    SInt32 lineBreakCount = 0;
    bool formFeedBreaks = false;
    PELineIndex lineIndex;  // starts of hard lines 1..lineBreakCount
    // What the segments of the longest lines do to the column, counted
    // ahead by the text storage for the panes; kept by edits, emptied when
    // the whole text is replaced.
    PEColumnIndex longLineColumns{PEColumnIndex::kLongLines};

    // Record identity.
    bool isPrintRecord = false;
    void* refCon = nullptr;  // reference value given to PENew

    // Buffer-change hook (the text storage broadcasts from it).
    PEWillReallocProc willReallocProc = nullptr;
    void* willReallocContext = nullptr;
    // Edit hook (the text storage adjusts folds, markers and runs, and broadcasts).
    PETextChangedProc textChangedProc = nullptr;
    void* textChangedContext = nullptr;

    // Inline input: fixes a session that is under way (null without a pane layer).
    PEFixInlineInputProc fixInlineInputProc = nullptr;

    // What the panes share: hooks, drawing settings, inline input, the pane list.
    PERecViewState views;

    PERec() = default;
    PERec(const PERec&) = delete;
    PERec& operator=(const PERec&) = delete;
    ~PERec();
};

// --- Life cycle ---------------------------------------------------------------

// A new, empty record (flags: kPENew...; refCon: the reference value); null
// when memory fails.
PERec* PENew(UInt32 flags, void* refCon);
// Replaces the whole text by a copy of buffer[0, length). paramErr for a negative
// length or a null buffer with a length, memFullErr when memory fails (the text is
// unchanged then).
OSErr PESetText(const UniChar* buffer, SInt32 length, PERec* record);
// Takes buffer (allocated with malloc, room for capacity units) as the record's storage,
// holding length units of text; the old buffer is freed. paramErr for bad arguments.
OSErr PEAdoptText(UniChar* buffer, SInt32 length, SInt32 capacity, PERec* record);
// Frees the record and its text (nothing for null).
void PEDispose(PERec* record);

// --- Text -----------------------------------------------------------------------

SInt32 PEGetTextLength(const PERec* record);
// The code unit at offset; 0 outside the text.
UniChar PEGetCharacter(const PERec* record, SInt32 offset);
// Copies [start, start + length) (cut at the text end) to dst across the gap.
// paramErr for a null dst with a length or a negative start or length; kTECOutputBufferFullStatus when
// dstLength is smaller than the range: what fits is copied. *copied (when
// given) receives the units copied.
OSErr PEGetText(const PERec* record, SInt32 start, SInt32 length, UniChar* dst, SInt32 dstLength,
                SInt32* copied);
// PEGetText for a thread other than the main one, under the record's lock;
// *textLength (when given) receives the length of the text it copied from.
OSErr PEGetTextFromAnyThread(const PERec* record, SInt32 start, SInt32 length, UniChar* dst, SInt32 dstLength,
                             SInt32* copied, SInt32* textLength);
// The number of line feeds (U+000A) in text[0, count).
SInt32 PECountLineFeeds(const UniChar* text, UInt32 count);

// Moves the gap to offset (clamped to the text): the text after offset then
// lies contiguously behind the gap. A memmove of the distance.
void PEMoveGapTo(PERec* record, SInt32 offset);
// Moves the gap behind the text, so that text[0, textLength) is contiguous.
void PEMoveGapToEnd(PERec* record);
// Moves the gap to the end and shrinks the buffer to the text length.
void PERemoveGap(PERec* record);
// The whole text as one contiguous run (moves the gap to the end).
const UniChar* PEGetContiguousText(PERec* record);

// Replaces [start, end) by chars[0, length): the gap moves to start, grows
// geometrically when needed, and the line index is updated for the lines the
// edit touches; then the record's text-changed hook is called. paramErr for
// a range outside the text or a null chars with a length; memFullErr when
// memory fails (nothing changed then).
OSErr PEReplaceRange(PERec* record, SInt32 start, SInt32 end, const UniChar* chars, SInt32 length);

// Sets whether form feeds break lines (rebuilds the line index when it changes).
void PESetFormFeedBreaks(PERec* record, bool formFeedBreaks);

// --- Hard lines -------------------------------------------------------------------

// Start of the hard line holding offset (after the previous break; offset clamped).
SInt32 PEFindLineStart(SInt32 offset, const PERec* record);
// End of the hard line holding offset: the offset of its break, or the text length.
SInt32 PEFindLineEnd(SInt32 offset, const PERec* record);
// The 0-based hard line holding offset (clamped), by binary search.
SInt32 PEGetHardLineOfOffset(const PERec* record, SInt32 offset);
// The start offset of hard line `line` (clamped to 0..lineBreakCount).
SInt32 PEGetOffsetOfHardLine(const PERec* record, SInt32 line);
// Number of hard lines (breaks + 1).
SInt32 PECountHardLines(const PERec* record);

// Pane forms: hard lines read through the pane's record. The pane's top-line
// hint is kept but the index answers directly.
SInt32 PEGetHardLineIndex(PEView* view, SInt32 offset);
SInt32 PEGetHardLineOffset(PEView* view, SInt32 hardLine);
SInt32 PECountHardLinesFromHint(PEView* view, SInt32 offset, SInt32 hintLine, SInt32 hintOffset);
