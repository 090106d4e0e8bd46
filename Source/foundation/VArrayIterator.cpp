/*
 * Moves a cursor over an array and repairs its position when the array changes underneath it. The
 * state is a pair: the current index or state code, and the next index, worked out ahead so that a
 * forward step still knows where to go once the current element is gone. Stepping changes the
 * pair, and the element is then read through the array or, in pointer mode, straight from its
 * locked storage. The array reports insertions, removals and its own end through the last three
 * functions.
 */
#include "foundation/VArrayIterator.h"

VArrayIteratorBase::VArrayIteratorBase(VArrayBase& array, bool byValue, SInt32 startIndex) : fArray(&array) {
    array.AttachIterator(this);
    if (!byValue) {
        fPointerMode = true;
        fItems = reinterpret_cast<char*>(array.fStorage.LockChars());
    }
    ResetTo(startIndex);
}

VArrayIteratorBase::~VArrayIteratorBase() {
    // ArrayDied has already released the storage lock and cleared fArray, so a cursor that
    // outlives its array has nothing left to undo.
    if (!fArray)
        return;
    fArray->DetachIterator(this);
    if (fPointerMode)
        fArray->fStorage.UnlockChars();
}

void VArrayIteratorBase::RecomputeNext() {
    if (fCurrent == kPastEnd)
        fNext = kPastEnd;
    else
        fNext = fCurrent < fArray->fCount - 1 ? fCurrent + 1 : kPastEnd;
}

void VArrayIteratorBase::ResetTo(SInt32 index) {
    if (!fArray)
        return;
    if (index == kPastEnd || index >= fArray->fCount) {
        fCurrent = fNext = kPastEnd;
        return;
    }
    fCurrent = index < kBeforeFirst ? kBeforeFirst : index;
    RecomputeNext();
}

void VArrayIteratorBase::StepForward() {
    fCurrent = fNext;
    RecomputeNext();
}

void VArrayIteratorBase::StepBack() {
    SInt32 count = fArray->fCount;
    if (fCurrent == kBeforeFirst)
        return RecomputeNext();
    // The element before a removed one sits just below fNext: with fNext 3 the step lands on 2,
    // with fNext 0 on -1, before the first. In an empty array, past the end gives 0 - 1, also
    // before the first.
    if (fCurrent == kPastEnd)
        fCurrent = count - 1;
    else if (fCurrent == kCurrentRemoved)
        fCurrent = fNext == kPastEnd ? count - 1 : fNext - 1;
    else
        fCurrent -= 1;
    if (fCurrent < kBeforeFirst)
        fCurrent = kBeforeFirst;
    RecomputeNext();
}

bool VArrayIteratorBase::Next(void* out) {
    if (!fArray)
        return false;
    StepForward();
    if (fCurrent < 0)
        return false;
    return fArray->FetchItemAt(fCurrent, out) == noErr;
}

bool VArrayIteratorBase::Previous(void* out) {
    if (!fArray)
        return false;
    StepBack();
    if (fCurrent < 0)
        return false;
    return fArray->FetchItemAt(fCurrent, out) == noErr;
}

bool VArrayIteratorBase::Current(void* out) const {
    if (!fArray || fCurrent < 0)
        return false;
    return fArray->FetchItemAt(fCurrent, out) == noErr;
}

bool VArrayIteratorBase::PointerToCurrent(void** out) const {
    *out = nullptr;
    if (!fArray || !fPointerMode || fCurrent < 0 || fCurrent >= fArray->fCount)
        return false;
    *out = fItems + size_t(fCurrent) * fArray->fElementSize;
    return true;
}

bool VArrayIteratorBase::NextPtr(void** out) {
    if (!fArray) {
        *out = nullptr;
        return false;
    }
    StepForward();
    return PointerToCurrent(out);
}

bool VArrayIteratorBase::PreviousPtr(void** out) {
    if (!fArray) {
        *out = nullptr;
        return false;
    }
    StepBack();
    return PointerToCurrent(out);
}

void VArrayIteratorBase::ArrayDied() {
    fCurrent = fNext = kArrayDied;
    if (fPointerMode && fArray)
        fArray->fStorage.UnlockChars();
    fPointerMode = false;
    fArray = nullptr;
    fItems = nullptr;
}

void VArrayIteratorBase::ItemsInserted(SInt32 index, SInt32 insertCount) {
    // With the current element removed, only fNext holds the place. Elements inserted right at it
    // push it up, so a forward loop skips them: fNext 3 and two inserted at 3 give 5.
    if (fCurrent == kCurrentRemoved) {
        if (fNext >= index)
            fNext += insertCount;
        return;
    }
    if (fCurrent >= index)
        fCurrent += insertCount;
    RecomputeNext();
}

void VArrayIteratorBase::ItemsRemoved(SInt32 index, SInt32 removeCount) {
    if (fCurrent == kCurrentRemoved) {
        if (fNext >= index + removeCount)
            fNext -= removeCount;
        return;
    }
    if (fCurrent >= index && fCurrent < index + removeCount) {
        fCurrent = kCurrentRemoved;
        // The count must already be reduced here: removing index 4 of five elements leaves a count
        // of 4, so the next position is past the end.
        fNext = index < fArray->fCount ? index : kPastEnd;
    } else if (fCurrent >= index + removeCount) {
        fCurrent -= removeCount;
        RecomputeNext();
    }
}
