#include "textengine/VisibleTextIterator.h"

#include "textengine/CFoldList.h"

#include <climits>

SInt32 VisibleTextIterator::GetPreviousFoldEnd() const {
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
