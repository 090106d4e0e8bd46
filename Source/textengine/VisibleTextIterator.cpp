/*
 * Walks gapped text one unit at a time, taking each collapsed fold as a single step. The place is
 * kept as a pointer into the buffer together with the index of the fold at or after it, and a step
 * over a fold must move both, since a fold's start is recognised by comparing them. Offsets leave
 * out the gap; MoveTo and GetOffset convert between offsets and the pointer.
 */
#include "textengine/VisibleTextIterator.h"

#include "textengine/CFoldList.h"
#include "textengine/PERec.h"

#include <algorithm>

#include <climits>

SInt32 VisibleTextIterator::GetPreviousFoldEnd() const {
    // The smallest index has no predecessor: subtracting 1 from it below would overflow.
    if (!fFolds || fFoldIndex == INT32_MIN)
        return kNoPreviousFoldEnd;
    SInt32 start, end;
    if (!fFolds->GetRange(fFoldIndex - 1, &start, &end))
        return kNoPreviousFoldEnd;
    return end;
}

SInt32 VisibleTextIterator::GetCurrentOffset() const {
    if (!fFolds || fFoldIndex == fFolds->Count())
        return kNoFoldOffset;
    const auto distance = static_cast<SInt32>(fCurrent - fBuffer);
    return distance < fGapStart ? distance : distance - fGapLength;
}

SInt32 VisibleTextIterator::GetFoldEnd() const {
    if (!fFolds)
        return kNoFoldOffset;
    SInt32 start, end;
    if (!fFolds->GetRange(fFoldIndex, &start, &end))
        return kNoFoldOffset;
    return end;
}

VisibleTextIterator::VisibleTextIterator(const PERec* record, const CFoldList* folds, SInt32 offset)
    : fBuffer(record->text), fGapStart(record->gapStart), fGapLength(record->gapLength), fFolds(folds),
      fLength(record->textLength) {
    offset = std::clamp(offset, 0, fLength);
    fFoldIndex = 0;
    if (fFolds) {
        // The first fold ending after offset; inside it, stand at its start.
        SInt32 first = 0, count = 0;
        fFolds->FindOverlapping(offset, offset, &first, &count);
        SInt32 start, end;
        // A fold ending exactly at offset lies behind the walk, where Previous looks for it.
        while (fFolds->GetRange(first, &start, &end) && end <= offset)
            ++first;
        fFoldIndex = first;
        if (fFolds->GetRange(first, &start, &end) && start < offset)
            offset = start;
    }
    MoveTo(offset);
}

void VisibleTextIterator::MoveTo(SInt32 offset) {
    // The gap's own offset maps past the gap, so the pointer reads text: with a gap of 3 at 5,
    // offset 4 stays 4 and offset 5 becomes 8.
    fCurrent = fBuffer + (offset < fGapStart ? offset : offset + fGapLength);
}

SInt32 VisibleTextIterator::GetOffset() const {
    const auto distance = static_cast<SInt32>(fCurrent - fBuffer);
    return distance < fGapStart ? distance : distance - fGapLength;
}

SInt32 VisibleTextIterator::GetFoldStart() const {
    SInt32 start, end;
    if (!fFolds || !fFolds->GetRange(fFoldIndex, &start, &end))
        return kNoFoldOffset;
    return start;
}

bool VisibleTextIterator::AtFoldStart() const { return GetFoldStart() == GetOffset(); }

UniChar VisibleTextIterator::GetCharacter() const {
    if (GetOffset() >= fLength)
        return 0;
    return AtFoldStart() ? kFoldCharacter : *fCurrent;
}

bool VisibleTextIterator::Next() {
    const SInt32 offset = GetOffset();
    if (offset >= fLength)
        return false;
    if (AtFoldStart()) {
        // Move first: GetFoldEnd reads the index that the next line advances.
        MoveTo(std::min(GetFoldEnd(), fLength));
        ++fFoldIndex;
    } else {
        MoveTo(offset + 1);
    }
    return true;
}

bool VisibleTextIterator::Previous() {
    const SInt32 offset = GetOffset();
    if (offset <= 0)
        return false;
    if (fFolds && GetPreviousFoldEnd() == offset) {
        // The reverse order of Next: GetFoldStart must already see the earlier fold.
        --fFoldIndex;
        MoveTo(std::max(GetFoldStart(), 0));
    } else {
        MoveTo(offset - 1);
    }
    return true;
}
