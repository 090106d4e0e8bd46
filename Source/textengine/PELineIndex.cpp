#include "textengine/PELineIndex.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

namespace {

constexpr SInt32 kMinimumGap = 256;

SInt32 CountBreaks(const UniChar* text, SInt32 length, bool formFeedBreaks) {
    SInt32 count = 0;
    for (SInt32 i = 0; i < length; ++i)
        count += PEIsLineBreak(text[i], formFeedBreaks) ? 1 : 0;
    return count;
}

}  // namespace

PELineIndex::~PELineIndex() { std::free(fEntries); }

void PELineIndex::Clear() {
    fCount = 0;
    fGapStart = 0;
    fGapLength = fCapacity;
    fTextLength = 0;
}

OSErr PELineIndex::Rebuild(const UniChar* text, SInt32 textLength, SInt32 gapStart, SInt32 gapLength,
                           bool formFeedBreaks) {
    Clear();
    const SInt32 before = std::min(gapStart, textLength);
    const UniChar* after = text + before + gapLength;
    const SInt32 afterLength = textLength - before;
    const SInt32 breaks = CountBreaks(text, before, formFeedBreaks) + CountBreaks(after, afterLength, formFeedBreaks);
    if (OSErr err = Reserve(breaks); err != noErr)
        return err;
    SInt32* out = fEntries;
    for (SInt32 i = 0; i < before; ++i)
        if (PEIsLineBreak(text[i], formFeedBreaks))
            *out++ = i + 1;
    for (SInt32 i = 0; i < afterLength; ++i)
        if (PEIsLineBreak(after[i], formFeedBreaks))
            *out++ = before + i + 1;
    fCount = breaks;
    fGapStart = breaks;
    fGapLength = fCapacity - breaks;
    fTextLength = textLength;
    return noErr;
}

SInt32 PELineIndex::GetLineStart(SInt32 line) const {
    if (line <= 0)
        return 0;
    return EntryAt(std::min(line, fCount) - 1);
}

SInt32 PELineIndex::GetLineOfOffset(SInt32 offset) const {
    // The number of entries <= offset.
    SInt32 low = 0, high = fCount;
    while (low < high) {
        const SInt32 middle = low + (high - low) / 2;
        if (EntryAt(middle) <= offset)
            low = middle + 1;
        else
            high = middle;
    }
    return low;
}

void PELineIndex::MoveGapTo(SInt32 index) {
    if (index < fGapStart) {
        // Entries [index, gapStart) go behind the gap, as distances from the end.
        for (SInt32 i = fGapStart - 1; i >= index; --i)
            fEntries[i + fGapLength] = fTextLength - fEntries[i];
    } else {
        for (SInt32 i = fGapStart; i < index; ++i)
            fEntries[i] = fTextLength - fEntries[i + fGapLength];
    }
    fGapStart = index;
}

OSErr PELineIndex::Reserve(SInt32 extra) {
    if (fGapLength >= extra)
        return noErr;
    const SInt64 needed = static_cast<SInt64>(fCount) + extra;
    SInt64 capacity = std::max<SInt64>(needed + kMinimumGap, static_cast<SInt64>(fCapacity) + fCapacity / 2);
    if (capacity > INT32_MAX)
        capacity = needed;
    if (capacity > INT32_MAX)
        return memFullErr;
    auto* grown = static_cast<SInt32*>(std::realloc(fEntries, static_cast<size_t>(capacity) * sizeof(SInt32)));
    if (!grown)
        return memFullErr;
    const SInt32 tail = fCount - fGapStart;
    const SInt32 newGapLength = static_cast<SInt32>(capacity) - fCount;
    std::memmove(grown + fGapStart + newGapLength, grown + fGapStart + fGapLength, tail * sizeof(SInt32));
    fEntries = grown;
    fCapacity = static_cast<SInt32>(capacity);
    fGapLength = newGapLength;
    return noErr;
}

OSErr PELineIndex::Replace(SInt32 start, SInt32 end, const UniChar* inserted, SInt32 newLength, SInt32 oldTextLength,
                           bool formFeedBreaks) {
    const SInt32 added = CountBreaks(inserted, newLength, formFeedBreaks);
    if (OSErr err = Reserve(added); err != noErr)
        return err;
    fTextLength = oldTextLength;
    // Entries <= start stay in front of the gap; the first ones behind it are
    // the starts inside (start, end], made by the breaks that are replaced.
    MoveGapTo(GetLineOfOffset(start));
    SInt32 removed = 0;
    while (fGapStart + removed < fCount && fTextLength - fEntries[fGapStart + fGapLength + removed] <= end)
        ++removed;
    fGapLength += removed;
    fCount -= removed;
    // Entries behind the gap keep their distance from the end.
    fTextLength = oldTextLength - (end - start) + newLength;
    for (SInt32 i = 0; i < newLength; ++i) {
        if (PEIsLineBreak(inserted[i], formFeedBreaks)) {
            fEntries[fGapStart++] = start + i + 1;
            --fGapLength;
            ++fCount;
        }
    }
    return noErr;
}
