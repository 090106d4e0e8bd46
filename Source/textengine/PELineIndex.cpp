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

constexpr int kPageBits = 16;

// Where a piece's line starts enter a new page: the page, and the position
// of its first start.
struct PageChange {
    SInt32 page;
    SInt32 position;
};

// The number of values <= value on an ascending side whose values of page p
// sit at positions [pageBegin(p), pageBegin(p + 1)), their low bits read
// through lowAt.
template <class PageBegin, class LowAt>
SInt32 CountAtMost(SInt32 value, PageBegin pageBegin, LowAt lowAt) {
    const SInt32 page = value >> kPageBits;
    const UInt16 low = static_cast<UInt16>(value);
    SInt32 first = pageBegin(page), last = pageBegin(page + 1);
    while (first < last) {
        const SInt32 middle = first + (last - first) / 2;
        if (lowAt(middle) <= low)
            first = middle + 1;
        else
            last = middle;
    }
    return first;
}

}  // namespace

PELineIndex::~PELineIndex() { std::free(fLows); }

SInt32 PELineIndex::Side::PageOf(SInt32 position) const {
    // The page lies between the pages of the block's first value and of the
    // next block's (or the top's).
    const size_t block = static_cast<size_t>(position) >> kBlockBits;
    const auto first = pageStarts.begin() + blockPages[block];
    const auto last = block + 1 < blockPages.size() ? pageStarts.begin() + blockPages[block + 1] : pageStarts.end();
    return static_cast<SInt32>(std::upper_bound(first, last, position) - pageStarts.begin());
}

SInt32 PELineIndex::Side::PageBegin(SInt32 page) const {
    if (page <= 0)
        return 0;
    return page <= static_cast<SInt32>(pageStarts.size()) ? pageStarts[static_cast<size_t>(page) - 1] : count;
}

inline void PELineIndex::Side::NotePush(SInt32 value) {
    // Values ascend, so every page up to this one's begins here at the latest.
    const SInt32 page = value >> kPageBits;
    while (static_cast<SInt32>(pageStarts.size()) < page)
        pageStarts.push_back(count);
    if ((count & ((1 << kBlockBits) - 1)) == 0)
        blockPages.push_back(page);
    ++count;
}

void PELineIndex::Side::TruncateTo(SInt32 newCount) {
    count = newCount;
    while (!pageStarts.empty() && pageStarts.back() >= count)
        pageStarts.pop_back();
    blockPages.resize((static_cast<size_t>(count) + (1 << kBlockBits) - 1) >> kBlockBits);
}

void PELineIndex::Side::FillBlockPagesFrom(SInt32 position) {
    const SInt32 block = SInt32(1) << kBlockBits;
    SInt32 first = (position + block - 1) & ~(block - 1);
    // The walk starts at the last block's page, at most the first new one's.
    SInt32 page = blockPages.empty() ? 0 : blockPages.back();
    for (; first < count; first += block) {
        while (page < static_cast<SInt32>(pageStarts.size()) && pageStarts[static_cast<size_t>(page)] <= first)
            ++page;
        blockPages.push_back(page);
    }
}

void PELineIndex::Side::ReserveFor(SInt64 pages, SInt64 positions) {
    pageStarts.reserve(static_cast<size_t>(pages));
    blockPages.reserve(static_cast<size_t>(positions >> kBlockBits) + 1);
}

void PELineIndex::Clear() {
    fFront = Side();
    fBack = Side();
    fTextLength = 0;
}

size_t PELineIndex::GetByteSize() const {
    return static_cast<size_t>(fCapacity) * sizeof(UInt16) +
           (fFront.pageStarts.capacity() + fBack.pageStarts.capacity()) * sizeof(SInt32);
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
        auto* lows = static_cast<UInt16*>(std::realloc(fLows, static_cast<size_t>(capacity) * sizeof(UInt16)));
        if (!lows)
            return memFullErr;
        fLows = lows;
        fCapacity = static_cast<SInt32>(capacity);
    }
    // Each piece's page changes have their room before the pieces are read,
    // so that no thread allocates.
    std::vector<std::vector<PageChange>> pageChanges(pieces.size());
    try {
        for (size_t i = 0; i < pieces.size(); ++i)
            pageChanges[i].reserve(static_cast<size_t>(pieces[i].length >> kPageBits) + 2);
        fFront.ReserveFor((textLength >> kPageBits) + 1, count);
        ForEachPartInParallel(pieces.size(), [&](size_t i) {
            SInt32 position = firstEntry[i], page = -1;
            const SInt32 offset = pieces[i].offset;
            ForEachBreak(pieces[i].units, pieces[i].length, formFeedBreaks, [&](SInt32 at) {
                const SInt32 start = offset + at + 1;
                if (start >> kPageBits != page) {
                    page = start >> kPageBits;
                    pageChanges[i].push_back({page, position});
                }
                fLows[position++] = static_cast<UInt16>(start);
            });
        });
    } catch (const std::bad_alloc&) {
        return memFullErr;
    }
    // The pieces' page changes in order make the page table, which gives
    // each block its first value's page.
    for (const auto& changes : pageChanges)
        for (const PageChange& change : changes)
            fFront.pageStarts.resize(static_cast<size_t>(change.page), change.position);
    fFront.count = static_cast<SInt32>(count);
    fFront.FillBlockPagesFrom(0);
    fTextLength = textLength;
    return noErr;
}

SInt32 PELineIndex::GetLineStart(SInt32 line) const {
    if (line <= 0 || GetCount() == 0)
        return 0;
    const SInt32 position = std::min(line, GetCount()) - 1;
    if (position < fFront.count)
        return FrontValue(position);
    return fTextLength - BackValue(GetCount() - 1 - position);
}

SInt32 PELineIndex::CountFrontAtMost(SInt32 value) const {
    return CountAtMost(
        value, [this](SInt32 page) { return fFront.PageBegin(page); },
        [this](SInt32 position) { return FrontLow(position); });
}

SInt32 PELineIndex::CountBackAtMost(SInt32 value) const {
    return CountAtMost(
        value, [this](SInt32 page) { return fBack.PageBegin(page); },
        [this](SInt32 position) { return BackLow(position); });
}

SInt32 PELineIndex::GetLineOfOffset(SInt32 offset) const {
    // The back side's top is the first start behind the gap; the starts
    // there at or before offset are those at a distance of at least
    // textLength - offset from the end.
    if (fBack.count == 0 || fTextLength - BackValue(fBack.count - 1) > offset)
        return CountFrontAtMost(offset);
    const SInt32 distance = fTextLength - offset;
    return fFront.count + fBack.count - (distance > 0 ? CountBackAtMost(distance - 1) : 0);
}

void PELineIndex::PushFront(SInt32 offset) {
    FrontLow(fFront.count) = static_cast<UInt16>(offset);
    fFront.NotePush(offset);
}

namespace {

// Moves the top `moved` values of one side to the other as textLength less
// each, from the top down; fromLow(i) and toLow(i) are the two sides' low
// bits of position i. The source's pages are taken one at a time from the
// top; the destination's page table grows as its values pass its pages'
// edges, and its block table is filled in once they are all there.
template <class Side, class FromLow, class ToLow>
void MoveTopValues(Side& from, FromLow fromLow, Side& to, ToLow toLow, SInt32 moved, SInt32 textLength) {
    const SInt32 last = from.count - moved;
    const SInt32 firstMoved = to.count;
    SInt32 toCount = to.count;
    SInt64 toPageEnd = (static_cast<SInt64>(to.pageStarts.size()) + 1) << kPageBits;
    SInt32 position = from.count - 1;
    for (SInt32 page = from.PageOf(position); position >= last; --page) {
        const SInt32 pageLast = std::max(from.PageBegin(page), last);
        const SInt32 base = textLength - (page << kPageBits);
        for (; position >= pageLast; --position) {
            const SInt32 value = base - fromLow(position);
            while (value >= toPageEnd) {
                to.pageStarts.push_back(toCount);
                toPageEnd += SInt64(1) << kPageBits;
            }
            toLow(toCount++) = static_cast<UInt16>(value);
        }
    }
    to.count = toCount;
    to.FillBlockPagesFrom(firstMoved);
    from.TruncateTo(last);
}

}  // namespace

void PELineIndex::MoveGapTo(SInt32 line) {
    auto front = [this](SInt32 position) -> UInt16& { return FrontLow(position); };
    auto back = [this](SInt32 position) -> UInt16& { return BackLow(position); };
    if (fFront.count > line)
        MoveTopValues(fFront, front, fBack, back, fFront.count - line, fTextLength);
    else if (fFront.count < line)
        MoveTopValues(fBack, back, fFront, front, line - fFront.count, fTextLength);
}

OSErr PELineIndex::Reserve(SInt32 extra, SInt64 textLength) {
    // A side holds at most a page count of the text and all the values:
    // pushing never allocates.
    const SInt32 count = GetCount();
    try {
        const SInt64 pages = (textLength >> kPageBits) + 1;
        fFront.ReserveFor(pages, static_cast<SInt64>(count) + extra);
        fBack.ReserveFor(pages, count);
    } catch (const std::bad_alloc&) {
        return memFullErr;
    }
    if (fCapacity - count >= extra)
        return noErr;
    const SInt64 needed = static_cast<SInt64>(count) + extra;
    SInt64 capacity = std::max<SInt64>(needed + kMinimumGap, static_cast<SInt64>(fCapacity) + fCapacity / 2);
    if (capacity > INT32_MAX)
        capacity = needed;
    if (capacity > INT32_MAX)
        return memFullErr;
    auto* grown = static_cast<UInt16*>(std::realloc(fLows, static_cast<size_t>(capacity) * sizeof(UInt16)));
    if (!grown)
        return memFullErr;
    // The back side stays at the array's end.
    std::memmove(grown + capacity - fBack.count, grown + fCapacity - fBack.count,
                 static_cast<size_t>(fBack.count) * sizeof(UInt16));
    fLows = grown;
    fCapacity = static_cast<SInt32>(capacity);
    return noErr;
}

OSErr PELineIndex::Replace(SInt32 start, SInt32 end, const UniChar* inserted, SInt32 newLength, SInt32 oldTextLength,
                           bool formFeedBreaks) {
    const SInt32 added = CountBreaks(inserted, newLength, formFeedBreaks);
    const SInt64 newTextLength = static_cast<SInt64>(oldTextLength) - (end - start) + newLength;
    if (OSErr err = Reserve(added, std::max<SInt64>(oldTextLength, newTextLength)); err != noErr)
        return err;
    fTextLength = oldTextLength;
    // Starts <= start stay in front of the gap; the first ones behind it are
    // the starts inside (start, end], made by the breaks that are replaced.
    MoveGapTo(GetLineOfOffset(start));
    while (fBack.count > 0 && fTextLength - BackValue(fBack.count - 1) <= end)
        fBack.TruncateTo(fBack.count - 1);
    // Starts behind the gap keep their distance from the end.
    fTextLength = static_cast<SInt32>(newTextLength);
    ForEachBreak(inserted, newLength, formFeedBreaks, [&](SInt32 i) { PushFront(start + i + 1); });
    return noErr;
}
