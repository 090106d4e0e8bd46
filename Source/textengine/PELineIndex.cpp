#include "textengine/PELineIndex.h"

#include "textengine/ParallelWork.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace {

constexpr SInt32 kMinimumGap = 256;

// Calls found(i) for every break in text[0, length), in order. Blocks of
// eight units without a break are passed over with one comparison.
template <class Found> void ForEachBreak(const UniChar* text, SInt32 length, bool formFeedBreaks, Found found) {
    SInt32 i = 0;
#if defined(__SSE2__)
    const __m128i lineFeeds = _mm_set1_epi16(0x0A);
    const __m128i formFeeds = _mm_set1_epi16(formFeedBreaks ? 0x0C : 0x0A);
    for (; i + 8 <= length; i += 8) {
        const __m128i units = _mm_loadu_si128(reinterpret_cast<const __m128i*>(text + i));
        const __m128i hits = _mm_or_si128(_mm_cmpeq_epi16(units, lineFeeds), _mm_cmpeq_epi16(units, formFeeds));
        // Two mask bits per unit.
        for (unsigned mask = static_cast<unsigned>(_mm_movemask_epi8(hits)); mask != 0; mask &= mask - 1) {
            const int bit = __builtin_ctz(mask);
            found(i + bit / 2);
            mask &= ~(1u << (bit + 1));
        }
    }
#endif
    for (; i < length; ++i)
        if (PEIsLineBreak(text[i], formFeedBreaks))
            found(i);
}

SInt32 CountBreaks(const UniChar* text, SInt32 length, bool formFeedBreaks) {
    SInt32 count = 0;
    ForEachBreak(text, length, formFeedBreaks, [&](SInt32) { ++count; });
    return count;
}

// A stretch of a gapped text, read in place.
struct TextPiece {
    const UniChar* units;
    SInt32 length;
    SInt32 offset;  // of units[0] in the text
};

// Rebuilding reads the text in pieces of this many units.
constexpr SInt32 kRebuildPiece = SInt32(1) << 20;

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
    // The text in pieces of at most kRebuildPiece units, each with the
    // offset of its first unit: the units in front of the gap, then those
    // behind it.
    std::vector<TextPiece> pieces;
    auto cut = [&](const UniChar* units, SInt32 length, SInt32 offset) {
        for (SInt32 at = 0; at < length; at += kRebuildPiece)
            pieces.push_back({units + at, std::min(kRebuildPiece, length - at), offset + at});
    };
    cut(text, before, 0);
    cut(text + before + gapLength, textLength - before, before);
    // Each piece's breaks are counted, then written where its count puts
    // them; a large text's pieces go through both steps on every processor.
    std::vector<SInt32> firstEntry(pieces.size() + 1, 0);
    ForEachPartInParallel(pieces.size(), [&](size_t i) {
        firstEntry[i + 1] = CountBreaks(pieces[i].units, pieces[i].length, formFeedBreaks);
    });
    SInt64 count = 0;
    for (size_t i = 0; i < pieces.size(); ++i) {
        firstEntry[i] = static_cast<SInt32>(count);
        count += firstEntry[i + 1];
    }
    // Room for the lines and for the edits to come.
    const SInt64 capacity = count + count / 16 + kMinimumGap;
    if (capacity > INT32_MAX)
        return memFullErr;
    if (fCapacity < capacity || fCapacity > 2 * capacity) {
        auto* entries = static_cast<SInt32*>(std::realloc(fEntries, static_cast<size_t>(capacity) * sizeof(SInt32)));
        if (!entries)
            return memFullErr;
        fEntries = entries;
        fCapacity = static_cast<SInt32>(capacity);
    }
    ForEachPartInParallel(pieces.size(), [&](size_t i) {
        SInt32* entry = fEntries + firstEntry[i];
        const SInt32 offset = pieces[i].offset;
        ForEachBreak(pieces[i].units, pieces[i].length, formFeedBreaks, [&](SInt32 at) { *entry++ = offset + at + 1; });
    });
    fCount = static_cast<SInt32>(count);
    fGapStart = fCount;
    fGapLength = fCapacity - fCount;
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
    ForEachBreak(inserted, newLength, formFeedBreaks, [&](SInt32 i) {
        fEntries[fGapStart++] = start + i + 1;
        --fGapLength;
        ++fCount;
    });
    return noErr;
}
