/*
 * Stores a record's text in a malloc'd gap buffer, edits it, and answers questions about its
 * characters and hard lines. PESetText copies into a new buffer and hands it to PEAdoptText, which
 * swaps the storage and rebuilds the line index; smaller edits go through PEReplaceRange, which
 * reuses the gap and updates the index in place. Both end by telling the panes through
 * views.textDidChange. Changes to the buffer keep one order: announce through WillRealloc, take
 * textLock, alter the memory and its fields, release the lock, and only then call the change
 * hooks.
 */
#include "textengine/PERec.h"

#include "textengine/PEInlineInput.h"

#include "textengine/PEView.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <new>

namespace {

// Spare room in code units, not bytes, added to new and grown buffers so that the next small
// insertions need no realloc.
constexpr SInt32 kMinimumGap = 1024;

// Call this before taking textLock: the mutex is not recursive, so a hook that waited for a reader
// or copied text under the lock would hang.
void WillRealloc(PERec* record) {
    if (record->willReallocProc)
        record->willReallocProc(record, record->willReallocContext);
}

SInt32 Capacity(const PERec* record) { return record->textLength + record->gapLength; }

// Leaves the record empty but not its line index, which still describes the old text until
// RebuildLines runs. The hook is called only when there is a buffer to lose.
void FreeText(PERec* record) {
    if (record->text)
        WillRealloc(record);
    std::lock_guard lock(record->textLock);
    std::free(record->text);
    record->text = nullptr;
    record->textLength = 0;
    record->gapStart = 0;
    record->gapLength = 0;
}

// Makes the gap at least `needed` units long, growing the buffer by at least
// an eighth of its size. The caller has announced the change.
OSErr GrowGap(PERec* record, SInt32 needed) {
    if (record->gapLength >= needed)
        return noErr;
    // Sizes are computed in 64 bits, because a large text plus its growth can pass INT32_MAX.
    const SInt64 capacity = Capacity(record);
    // With no gap and 100 units needed, a text of 8000 grows to 9124 (100 + 1024 more, which beats
    // an eighth), and one of 80000 grows to 90000. Growing in proportion keeps repeated insertions
    // from copying the text each time.
    SInt64 grown = std::max<SInt64>(capacity + capacity / 8, record->textLength + static_cast<SInt64>(needed) + kMinimumGap);
    // When the generous size is too large, the exact size is tried before giving up.
    if (grown > INT32_MAX)
        grown = record->textLength + static_cast<SInt64>(needed);
    if (grown > INT32_MAX)
        return memFullErr;
    auto* buffer = static_cast<UniChar*>(std::realloc(record->text, static_cast<size_t>(grown) * sizeof(UniChar)));
    // A failed realloc leaves the old block valid, and record->text still points to it.
    if (!buffer)
        return memFullErr;
    // realloc keeps the old arrangement, so the units behind the gap must move to the new end.
    // With 10 units, the gap at 4 and its length going from 2 to 8, the 6 tail units move from
    // index 6 to 12. The areas may overlap, hence memmove.
    const SInt32 tail = record->textLength - record->gapStart;
    const SInt32 newGap = static_cast<SInt32>(grown) - record->textLength;
    std::memmove(buffer + record->gapStart + newGap, buffer + record->gapStart + record->gapLength,
                 static_cast<size_t>(tail) * sizeof(UniChar));
    record->text = buffer;
    record->gapLength = newGap;
    return noErr;
}

void RebuildLines(PERec* record) {
    if (record->lineIndex.Rebuild(record->text, record->textLength, record->gapStart, record->gapLength,
                                  record->formFeedBreaks) != noErr) {
        // Without memory for the index the text still stands; lines count as one.
        record->lineIndex.Clear();
    }
    // Taken from the index even after a failure, so that the count and the index agree.
    record->lineBreakCount = record->lineIndex.GetCount();
}

}  // namespace

// If there is text, the will-realloc hook runs here as well, while the record's members still
// exist.
PERec::~PERec() { FreeText(this); }

PERec* PENew(UInt32 flags, void* refCon) {
    auto* record = new (std::nothrow) PERec;
    if (!record)
        return nullptr;
    record->isPrintRecord = (flags & kPENewPrintRecord) != 0;
    record->refCon = refCon;
    return record;
}

void PEDispose(PERec* record) {
    // The inline-input document is reached through the record, so it has to go first.
    if (record && record->views.inlineInput.tsmDocument)
        PEDisposeTSMDocument(record);
    delete record;
}

OSErr PEAdoptText(UniChar* buffer, SInt32 length, SInt32 capacity, PERec* record) {
    // On an error the buffer stays with the caller; on success the record owns it and later frees
    // it with free. A null buffer is accepted only with capacity 0.
    if (!record || length < 0 || capacity < length || (!buffer && capacity > 0))
        return paramErr;
    // Saved before FreeText sets the length to 0; the pane hook needs it to report that [0,
    // oldLength) was replaced.
    const SInt32 oldLength = record->textLength;
    FreeText(record);
    {
        std::lock_guard lock(record->textLock);
        record->text = buffer;
        record->textLength = length;
        // The spare capacity becomes a gap behind the text.
        record->gapStart = length;
        record->gapLength = capacity - length;
    }
    RebuildLines(record);
    // The counted columns belong to the old text and must be gone before the panes lay out the new
    // one.
    record->longLineColumns.Clear();
    if (record->views.textDidChange)
        record->views.textDidChange(record, 0, oldLength, length);
    return noErr;
}

OSErr PESetText(const UniChar* buffer, SInt32 length, PERec* record) {
    if (!record || length < 0 || (!buffer && length > 0))
        return paramErr;
    // A text of 500 units gets room for 1524. The copy is complete before PEAdoptText frees the
    // old storage, so a failure here changes nothing and buffer may even point into the record's
    // own text.
    const SInt64 capacity = static_cast<SInt64>(length) + kMinimumGap;
    if (capacity > INT32_MAX)
        return memFullErr;
    auto* copy = static_cast<UniChar*>(std::malloc(static_cast<size_t>(capacity) * sizeof(UniChar)));
    if (!copy)
        return memFullErr;
    if (length > 0)
        std::memcpy(copy, buffer, static_cast<size_t>(length) * sizeof(UniChar));
    return PEAdoptText(copy, length, static_cast<SInt32>(capacity), record);
}

SInt32 PEGetTextLength(const PERec* record) { return record ? record->textLength : 0; }

UniChar PEGetCharacter(const PERec* record, SInt32 offset) {
    if (!record || offset < 0 || offset >= record->textLength)
        return 0;
    // With gapStart 4 and gapLength 8, offset 3 reads text[3] and offset 5 reads text[13].
    return offset < record->gapStart ? record->text[offset] : record->text[offset + record->gapLength];
}

OSErr PEGetText(const PERec* record, SInt32 start, SInt32 length, UniChar* dst, SInt32 dstLength, SInt32* copied) {
    if (copied)
        *copied = 0;
    if (!record || start < 0 || length < 0 || dstLength < 0 || (!dst && length > 0))
        return paramErr;
    // A start beyond the text is moved to its end, so the copy is empty and succeeds.
    start = std::min(start, record->textLength);
    length = std::min(length, record->textLength - start);
    const SInt32 count = std::min(length, dstLength);
    // Units in front of the gap, then those behind it.
    const SInt32 front = std::clamp(record->gapStart - start, 0, count);
    // For start 2, count 6 and the gap at 5, three units come from in front of the gap and three
    // from behind it. A range wholly on one side makes the other part 0 and skips its copy.
    if (front > 0)
        std::memcpy(dst, record->text + start, static_cast<size_t>(front) * sizeof(UniChar));
    if (count > front)
        std::memcpy(dst + front, record->text + start + front + record->gapLength,
                    static_cast<size_t>(count - front) * sizeof(UniChar));
    if (copied)
        *copied = count;
    // length has been cut to the text by now, so reaching the text end is no error; only a dst
    // that is too small is.
    return count < length ? OSErr(kTECOutputBufferFullStatus) : OSErr(noErr);
}

OSErr PEGetTextFromAnyThread(const PERec* record, SInt32 start, SInt32 length, UniChar* dst, SInt32 dstLength,
                             SInt32* copied, SInt32* textLength) {
    if (!record) {
        if (copied)
            *copied = 0;
        return paramErr;
    }
    // PEGetText takes no lock itself, so it can be called while this one is held. Reading the
    // length under the same lock makes it match the copied text.
    std::lock_guard lock(record->textLock);
    if (textLength)
        *textLength = record->textLength;
    return PEGetText(record, start, length, dst, dstLength, copied);
}

SInt32 PECountLineFeeds(const UniChar* text, UInt32 count) {
    if (!text)
        return 0;
    // Form feeds are not counted, whatever formFeedBreaks says, so the result can differ from a
    // record's lineBreakCount.
    return static_cast<SInt32>(std::count(text, text + count, UniChar(0x0A)));
}

namespace {

bool GapMoveShiftsText(const PERec* record, SInt32 offset) {
    // An empty gap can be placed anywhere without moving a unit, so it needs neither a memmove nor
    // an announcement.
    return offset != record->gapStart && record->gapLength > 0;
}

// Moves the gap to offset (already clamped); the caller has announced it.
void MoveGap(PERec* record, SInt32 offset) {
    if (GapMoveShiftsText(record, offset)) {
        UniChar* text = record->text;
        // The units between the old and new position cross to the other side of the gap. Moving a
        // gap of 4 from 5 to 2 takes units 2 to 4 to indexes 6 to 8.
        if (offset < record->gapStart)
            std::memmove(text + offset + record->gapLength, text + offset,
                         static_cast<size_t>(record->gapStart - offset) * sizeof(UniChar));
        else
            std::memmove(text + record->gapStart, text + record->gapStart + record->gapLength,
                         static_cast<size_t>(offset - record->gapStart) * sizeof(UniChar));
    }
    record->gapStart = offset;
}

}  // namespace

void PEMoveGapTo(PERec* record, SInt32 offset) {
    if (!record)
        return;
    offset = std::clamp(offset, 0, record->textLength);
    // Announced only if units will really move, and before the lock is taken.
    if (GapMoveShiftsText(record, offset))
        WillRealloc(record);
    std::lock_guard lock(record->textLock);
    MoveGap(record, offset);
}

void PEMoveGapToEnd(PERec* record) {
    if (record)
        PEMoveGapTo(record, record->textLength);
}

void PERemoveGap(PERec* record) {
    if (!record || !record->text)
        return;
    PEMoveGapToEnd(record);
    if (record->gapLength == 0)
        return;
    WillRealloc(record);
    std::lock_guard lock(record->textLock);
    // An empty text keeps one unit, because realloc with size 0 may free the block; that unit is
    // then recorded as a gap of 1.
    const size_t bytes = static_cast<size_t>(std::max(record->textLength, 1)) * sizeof(UniChar);
    // If the shrink fails, the old buffer and its gap simply stay in use.
    if (auto* shrunk = static_cast<UniChar*>(std::realloc(record->text, bytes))) {
        record->text = shrunk;
        record->gapLength = record->textLength > 0 ? 0 : 1;
    }
}

const UniChar* PEGetContiguousText(PERec* record) {
    if (!record)
        return nullptr;
    // The pointer returned holds only until the buffer next changes, and the text has no
    // terminating zero.
    PEMoveGapToEnd(record);
    return record->text;
}

namespace {

// The buffer part of PEReplaceRange, under the record's lock: [start, end)
// becomes chars[0, length), through the gap moved to gapTarget (and grown
// first when asked); the line index follows.
OSErr ReplaceUnits(PERec* record, SInt32 start, SInt32 end, const UniChar* chars, SInt32 length, SInt32 gapTarget,
                   bool grows) {
    std::lock_guard lock(record->textLock);
    const SInt32 removed = end - start;
    if (grows) {
        // The removed units become part of the gap, so only the difference is needed: replacing 2
        // units by 10 takes a gap of at least 8.
        if (OSErr err = GrowGap(record, length - removed); err != noErr)
            return err;
    }
    // The line index grows first, so a failure there leaves the text as it was.
    if (OSErr err = record->lineIndex.Replace(start, end, chars, length, record->textLength, record->formFeedBreaks);
        err != noErr)
        return err;
    MoveGap(record, gapTarget);
    // The gap now lies inside the replaced range, so widening it to cover that range deletes the
    // units without copying. Replacing [3, 8) of 10 units by 2, with a gap of 4 at 5, makes a gap
    // of 9 at 3; after the copy it is 7 at 5, and the text has 7 units. Text plus gap stays 14
    // throughout.
    record->gapStart = start;
    record->gapLength += removed;
    record->textLength -= removed;
    if (length > 0)
        std::memcpy(record->text + start, chars, static_cast<size_t>(length) * sizeof(UniChar));
    record->gapStart = start + length;
    record->gapLength -= length;
    record->textLength += length;
    return noErr;
}

}  // namespace

OSErr PEReplaceRange(PERec* record, SInt32 start, SInt32 end, const UniChar* chars, SInt32 length) {
    // chars must not point into the record's own buffer, which may be moved or reallocated before
    // chars is read.
    if (!record || start < 0 || end < start || end > record->textLength || length < 0 || (!chars && length > 0))
        return paramErr;
    const SInt32 removed = end - start;
    if (static_cast<SInt64>(record->textLength) - removed + length > INT32_MAX)
        return memFullErr;
    // The replaced units join the gap: it moves to the nearer end of the
    // range unless it lies inside it.
    const SInt32 gapTarget = record->gapStart > end ? end : std::max(record->gapStart, start);
    // Known before the lock is taken, since the announcement has to come first and growing moves
    // the buffer even when the gap stays put.
    const bool grows = length > removed + record->gapLength;
    if (grows || GapMoveShiftsText(record, gapTarget))
        WillRealloc(record);
    if (OSErr err = ReplaceUnits(record, start, end, chars, length, gapTarget, grows); err != noErr)
        return err;
    // lineBreakCount still holds the count before the edit, so the difference must be taken before
    // it is updated.
    const SInt32 lineDelta = record->lineIndex.GetCount() - record->lineBreakCount;
    record->lineBreakCount = record->lineIndex.GetCount();
    record->longLineColumns.AdjustForEdit(record, start, end, length);
    // This hook runs before the one for the panes, so whatever it adjusts is up to date when they
    // lay out the text.
    if (record->textChangedProc)
        record->textChangedProc(record, start, removed, length, lineDelta, record->textChangedContext);
    if (record->views.textDidChange)
        record->views.textDidChange(record, start, start + removed, length);
    return noErr;
}

void PESetFormFeedBreaks(PERec* record, bool formFeedBreaks) {
    if (!record || record->formFeedBreaks == formFeedBreaks)
        return;
    record->formFeedBreaks = formFeedBreaks;
    RebuildLines(record);
    // The units are the same but the lines are not, so the whole text is reported as replaced by
    // itself, which makes the panes lay it out again.
    if (record->views.textDidChange)
        record->views.textDidChange(record, 0, record->textLength, record->textLength);
}

SInt32 PEGetHardLineOfOffset(const PERec* record, SInt32 offset) {
    if (!record)
        return 0;
    return record->lineIndex.GetLineOfOffset(std::clamp(offset, 0, record->textLength));
}

SInt32 PEGetOffsetOfHardLine(const PERec* record, SInt32 line) {
    return record ? record->lineIndex.GetLineStart(line) : 0;
}

// A text without breaks is one line, and so is a null record.
SInt32 PECountHardLines(const PERec* record) { return record ? record->lineBreakCount + 1 : 1; }

SInt32 PEFindLineStart(SInt32 offset, const PERec* record) {
    return PEGetOffsetOfHardLine(record, PEGetHardLineOfOffset(record, offset));
}

SInt32 PEFindLineEnd(SInt32 offset, const PERec* record) {
    if (!record)
        return 0;
    const SInt32 line = PEGetHardLineOfOffset(record, offset);
    if (line >= record->lineBreakCount)
        return record->textLength;
    return record->lineIndex.GetLineStart(line + 1) - 1;
}

SInt32 PEGetHardLineIndex(PEView* view, SInt32 offset) {
    return view ? PEGetHardLineOfOffset(view->record, offset) : 0;
}

SInt32 PEGetHardLineOffset(PEView* view, SInt32 hardLine) {
    return view ? PEGetOffsetOfHardLine(view->record, hardLine) : 0;
}

// The result is the 0-based line holding offset, which equals the number of breaks before it.
SInt32 PECountHardLinesFromHint(PEView* view, SInt32 offset, SInt32, SInt32) {
    // The line index answers from any offset; the hint is not needed.
    return PEGetHardLineIndex(view, offset);
}
