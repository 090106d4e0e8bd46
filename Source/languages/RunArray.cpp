/*
 * Keeps an ordered list of runs in blocks, so that an edit rewrites runs near the change and
 * adjusts one number in each later block. Starts are stored through RemoveShift and read through
 * AddShift, which hides a block's shift from callers. BlockOf finds a run by the blocks' first
 * indexes, so code that changes a block's size must renumber the later blocks before the next
 * look-up. Inserting or erasing leaves the starts of later runs alone; moving them takes a
 * separate Shift. The functions at the end reach these methods through a RunArray* variable, and
 * the lock is tested there, not in the methods.
 */
#include "languages/RunArray.h"

#include <algorithm>
#include <memory>
#include <new>

NSString* const kXQLMEmbeddedStartRunKind = NSSTR("com.orvane.xqlm.embedded-start");
NSString* const kXQLMEmbeddedEndRunKind = NSSTR("com.orvane.xqlm.embedded-end");

namespace {

// A block stores its starts less its shift, in wrapping arithmetic: the
// shift may drift over many edits, the true start always fits.
SInt32 AddShift(SInt32 start, UInt32 shift) { return SInt32(UInt32(start) + shift); }
// The inverse of AddShift, also when the stored value goes negative: start 5 in a block with shift
// 8 is stored as -3, and -3 + 8 reads back as 5.
SInt32 RemoveShift(SInt32 start, UInt32 shift) { return SInt32(UInt32(start) - shift); }

bool Appendable(const RunArray* array) { return array && array->hasBuffer && !array->locked; }

// The kind is compared by its text, not its pointer, and a run of these kinds with a length is not
// a marker.
bool IsEmbeddingMarker(const XQLMRunRec& run) {
    return run.length == 0 && run.kind &&
           (run.kind->isEqualToString(kXQLMEmbeddedStartRunKind) || run.kind->isEqualToString(kXQLMEmbeddedEndRunKind));
}

}  // namespace

// ---------------------------------------------------------------------------
// The blocks

namespace {

constexpr SInt32 kBlockRuns = 4096;               // the usual block
// Twice the usual size, so a block cut back to 4096 runs can take as many again before it is split
// once more.
constexpr SInt32 kLargestBlock = 2 * kBlockRuns;  // split beyond this
constexpr SInt32 kSmallBlock = kBlockRuns / 4;    // joined with the next below this

}  // namespace

SInt32 RunArray::BlockOf(SInt32 index) const {
    const SInt32 blocks = SInt32(fBlocks.size());
    if (blocks == 0)
        return -1;
    if (index >= fCount)
        return blocks - 1;
    // Tries the last block found and the one after it, which serves reading in order without a
    // search. A stale fLastBlock does no harm here, because the range of the block is checked
    // before it is used.
    for (SInt32 b = fLastBlock; b < blocks && b <= fLastBlock + 1; ++b) {
        const Block& block = fBlocks[size_t(b)];
        if (block.first <= index && index < block.first + SInt32(block.runs.size()))
            return fLastBlock = b;
    }
    // Finds the first block that begins after index; the one before it holds index. With first
    // indexes 0, 4096 and 8192, index 5000 stops at the third block and gives block 1.
    const auto after = std::upper_bound(fBlocks.begin(), fBlocks.end(), index,
                                        [](SInt32 value, const Block& block) { return value < block.first; });
    return fLastBlock = SInt32(after - fBlocks.begin()) - 1;
}

XQLMRunRec RunArray::at(SInt32 index) const {
    const Block& block = fBlocks[size_t(BlockOf(index))];
    XQLMRunRec run = block.runs[size_t(index - block.first)];
    run.start = AddShift(run.start, block.shift);
    return run;
}

SInt32 RunArray::StartAt(SInt32 index) const {
    const Block& block = fBlocks[size_t(BlockOf(index))];
    return AddShift(block.runs[size_t(index - block.first)].start, block.shift);
}

std::vector<XQLMRunRec> RunArray::Records() const {
    std::vector<XQLMRunRec> records;
    records.reserve(size_t(fCount));
    for (const Block& block : fBlocks)
        for (XQLMRunRec run : block.runs) {
            run.start = AddShift(run.start, block.shift);
            records.push_back(run);
        }
    return records;
}

void RunArray::Renumber(SInt32 from) {
    SInt32 next = 0;
    // Counting starts from the block before, whose first index must already be right, so pass the
    // lowest block that changed.
    if (from > 0) {
        const Block& before = fBlocks[size_t(from - 1)];
        next = before.first + SInt32(before.runs.size());
    }
    for (size_t b = size_t(std::max(from, SInt32(0))); b < fBlocks.size(); ++b) {
        fBlocks[b].first = next;
        next += SInt32(fBlocks[b].runs.size());
    }
}

void RunArray::SplitIfLarge(SInt32 b) {
    if (SInt32(fBlocks[size_t(b)].runs.size()) <= kLargestBlock)
        return;
    try {
        std::vector<Block> pieces;
        const Block& large = fBlocks[size_t(b)];
        // The pieces are copied out before the array is touched, so running out of memory here
        // loses nothing. A block of 10000 runs keeps 4096 and yields pieces of 4096 and 1808, each
        // with the same shift, so the stored starts need no change.
        for (size_t at = kBlockRuns; at < large.runs.size(); at += kBlockRuns) {
            Block piece;
            piece.shift = large.shift;
            piece.runs.assign(large.runs.begin() + SInt64(at),
                              large.runs.begin() + SInt64(std::min(at + kBlockRuns, large.runs.size())));
            pieces.push_back(std::move(piece));
        }
        fBlocks.insert(fBlocks.begin() + b + 1, std::make_move_iterator(pieces.begin()),
                       std::make_move_iterator(pieces.end()));
        // Looked up afresh, since the insertion may have moved the blocks and left the earlier
        // reference dangling.
        fBlocks[size_t(b)].runs.resize(kBlockRuns);
        fBlocks[size_t(b)].runs.shrink_to_fit();
        Renumber(b + 1);
    } catch (const std::bad_alloc&) {
        // The block stays whole: slower to edit, but right.
    }
}

template <typename RunAt>
bool RunArray::InsertRuns(SInt32 index, SInt32 count, const RunAt& runAt) {
    if (count <= 0)
        return true;
    // Appending to a last block that has reached 4096 runs opens a new one, so a text coloured
    // from start to end fills blocks of the usual size without splitting.
    const bool addsBlock = fBlocks.empty() ||
                           (index == fCount && SInt32(fBlocks.back().runs.size()) >= kBlockRuns);
    try {
        if (addsBlock) {
            fBlocks.emplace_back();
            fBlocks.back().first = fCount;
        }
        const SInt32 b = BlockOf(index);
        Block& block = fBlocks[size_t(b)];
        const auto at = block.runs.begin() + (index - block.first);
        // Room is made for all the runs in one step before any is written. If memory runs out, the
        // count and the existing runs are unchanged, and a block added above is still empty and is
        // taken away again.
        const auto inserted = block.runs.insert(at, size_t(count), XQLMRunRec{});
        for (SInt32 i = 0; i < count; ++i) {
            XQLMRunRec run = runAt(i);
            run.start = RemoveShift(run.start, block.shift);
            inserted[i] = run;
        }
        fCount += count;
        Renumber(b + 1);
        SplitIfLarge(b);
    } catch (const std::bad_alloc&) {
        if (addsBlock && !fBlocks.empty() && fBlocks.back().runs.empty())
            fBlocks.pop_back();
        return false;
    }
    return true;
}

bool RunArray::Insert(SInt32 index, const XQLMRunRec* runs, SInt32 count) {
    return InsertRuns(index, count, [runs](SInt32 i) { return runs[i]; });
}

bool RunArray::InsertFrom(SInt32 index, const RunArray& source, SInt32 first, SInt32 count) {
    return InsertRuns(index, count, [&source, first](SInt32 i) { return source.at(first + i); });
}

void RunArray::Set(SInt32 index, const XQLMRunRec& run) {
    Block& block = fBlocks[size_t(BlockOf(index))];
    XQLMRunRec& stored = block.runs[size_t(index - block.first)];
    stored = run;
    stored.start = RemoveShift(run.start, block.shift);
}

void RunArray::Erase(SInt32 index, SInt32 count) {
    if (index < 0 || count <= 0 || index >= fCount)
        return;
    count = std::min(count, fCount - index);
    const SInt32 firstBlock = BlockOf(index);
    SInt32 b = firstBlock;
    SInt32 offset = index - fBlocks[size_t(b)].first;
    // The offset applies to the first block alone. An emptied block is dropped and b stays, as the
    // next block slides into its place. With three blocks of 4096, erasing 5000 runs from index
    // 4000 takes 96, then the whole second block, then 808 of the third.
    for (SInt32 left = count; left > 0;) {
        std::vector<XQLMRunRec>& runs = fBlocks[size_t(b)].runs;
        const SInt32 taken = std::min(left, SInt32(runs.size()) - offset);
        runs.erase(runs.begin() + offset, runs.begin() + offset + taken);
        left -= taken;
        offset = 0;
        if (runs.empty())
            fBlocks.erase(fBlocks.begin() + b);
        else
            ++b;
    }
    fCount -= count;
    // A small block left at the cut joins the next, so that removals do not
    // leave the array in slivers.
    const SInt32 small = std::min(firstBlock, SInt32(fBlocks.size()) - 1);
    if (small >= 0 && size_t(small) + 1 < fBlocks.size() &&
        SInt32(fBlocks[size_t(small)].runs.size()) < kSmallBlock &&
        SInt32(fBlocks[size_t(small)].runs.size() + fBlocks[size_t(small) + 1].runs.size()) <= kLargestBlock) {
        try {
            Block& kept = fBlocks[size_t(small)];
            const Block& next = fBlocks[size_t(small) + 1];
            // Reserving is the one step here that can run out of memory, and it comes before any
            // run is copied, so a failure leaves both blocks intact.
            kept.runs.reserve(kept.runs.size() + next.runs.size());
            for (XQLMRunRec run : next.runs) {
                // Goes through the true start, because the two shifts may differ: stored 5 with
                // shift 30 is 35, which a block with shift 10 stores as 25.
                run.start = RemoveShift(AddShift(run.start, next.shift), kept.shift);
                kept.runs.push_back(run);
            }
            fBlocks.erase(fBlocks.begin() + small + 1);
        } catch (const std::bad_alloc&) {
            // Left apart: right, only smaller than usual.
        }
    }
    Renumber(std::min(firstBlock, SInt32(fBlocks.size())));
    fLastBlock = 0;
}

void RunArray::Shift(SInt32 first, SInt32 delta) {
    if (first < 0 || first >= fCount || delta == 0)
        return;
    const SInt32 b = BlockOf(first);
    Block& block = fBlocks[size_t(b)];
    size_t later = size_t(b);
    // When first opens its block, the block's shift covers it whole. Otherwise the runs from first
    // to the block's end change one by one: with blocks of 4096, Shift(5000, 3) rewrites 3192 runs
    // of block 1 and adds 3 to the shift of each later block. A negative delta wraps and so
    // subtracts.
    if (first > block.first) {
        for (size_t i = size_t(first - block.first); i < block.runs.size(); ++i)
            block.runs[i].start = AddShift(block.runs[i].start, UInt32(delta));
        ++later;
    }
    for (; later < fBlocks.size(); ++later)
        fBlocks[later].shift += UInt32(delta);
}

// ---------------------------------------------------------------------------
// The operations on a run array slot

void RunArrayCreate(RunArray** array) { *array = new RunArray(); }

void RunArrayDispose(RunArray** array) {
    if (!array || !*array)
        return;
    delete *array;
    *array = nullptr;
}

bool RunArrayAppendRun(RunArray** array, OSType language, NSString* kind, SInt32 start, SInt32 length) {
    if (!array || !Appendable(*array))
        return false;
    const XQLMRunRec run{language, kind, start, length};
    // Nothing sorts the runs, so callers must append in order of start, or RunArrayFindRunAtOffset
    // will miss.
    return (*array)->Insert((*array)->count(), &run, 1);
}

bool RunArrayAppendRunsFrom(RunArray** destination, RunArray** source, SInt32 first, SInt32 count) {
    if (count <= 0)
        return true;
    if (!destination || !source || !Appendable(*destination) || !*source || !(*source)->hasBuffer)
        return false;
    return (*destination)->InsertFrom((*destination)->count(), **source, first, count);
}

void RunArrayRemoveRuns(RunArray** array, SInt32 first, SInt32 count) {
    if (!array || !*array)
        return;
    (*array)->Erase(first, count);
}

void RunArrayOffsetRuns(RunArray** array, SInt32 first, SInt32 delta) {
    if (!array || !*array)
        return;
    (*array)->Shift(first, delta);
}

bool RunArraySplice(RunArray** array, SInt32 first, SInt32 removeCount, const RunArray* with) {
    if (!array || !*array || !with || first < 0 || removeCount < 0 || first + removeCount > (*array)->count())
        return false;
    RunArray& runs = **array;
    const SInt32 added = with->count();
    const SInt32 overwritten = std::min(removeCount, added);
    // The lock matters just when the number of runs changes; an overwrite in place is allowed on a
    // locked array.
    if (removeCount != added && runs.locked)
        return false;
    // The surplus goes in first because it is the step that can fail, before any old run is
    // overwritten. Replacing 2 runs by 5 inserts the last three at first + 2, then overwrites two;
    // replacing 5 by 2 overwrites two and erases three.
    if (removeCount < added && !runs.InsertFrom(first + removeCount, *with, removeCount, added - removeCount))
        return false;
    for (SInt32 i = 0; i < overwritten; ++i)
        runs.Set(first + i, with->at(i));
    if (removeCount > added)
        runs.Erase(first + added, removeCount - added);
    return true;
}

bool RunArrayCopy(RunArray** source, RunArray** result) {
    *result = nullptr;
    if (!source || !*source)
        return false;
    try {
        auto copy = std::make_unique<RunArray>(**source);
        // The lock belongs to the source's users, so the copy starts unlocked.
        copy->locked = 0;
        *result = copy.release();
    } catch (const std::bad_alloc&) {
        auto* empty = new RunArray();
        empty->hasBuffer = false;
        *result = empty;
    }
    return true;
}

SInt32 RunArrayFindRunAtOffset(RunArray** array, SInt32 offset) {
    if (offset < 0 || !array || !*array || (*array)->empty())
        return -1;
    const RunArray& runs = **array;
    const SInt32 firstStart = runs.StartAt(0);
    if (offset < firstStart)
        return -1;
    if (firstStart == offset || runs.count() == 1)
        return 0;
    // Run 0 is already ruled out as an exact match, so the search begins at 1.
    SInt32 low = 1;
    SInt32 high = runs.count() - 1;
    while (low <= high) {
        SInt32 middle = (low + high) / 2;
        const SInt32 start = runs.StartAt(middle);
        if (start == offset)
            return IsEmbeddingMarker(runs.at(middle)) ? middle + 1 : middle;
        if (start > offset)
            high = middle - 1;
        else
            low = middle + 1;
    }
    // With no exact start, high is the last run that begins before offset: for starts 0, 5 and 9,
    // offset 7 ends with high at 1. Lengths are not consulted, so an offset beyond the last start
    // gives the last run.
    return high;
}
