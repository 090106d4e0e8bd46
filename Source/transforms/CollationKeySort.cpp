/*
 * Sorts a table of lines by their Unicode collation keys, on several threads when the table is
 * large. The table is cut into contiguous shares; each worker makes the keys of its lines and
 * sorts them, then neighbouring runs are merged in rounds until one is left. Items point into the
 * key stores, so the stores must live until the last comparison. Workers write only to their own
 * share and have the stop flag and the progress object in common. The table itself is rewritten as
 * the last step, so an error or a cancel leaves it as it was.
 */
#include "transforms/CollationKeySort.h"

#include "Dispatch/Dispatch.h"
#include "transforms/LineCommandProgress.h"

#include <algorithm>
#include <atomic>
#include <functional>
#include <memory>
#include <new>
#include <thread>

namespace {

// Below this many lines per worker the threads cost more than they save.
constexpr size_t kLinesPerWorkerAtLeast = 16384;
constexpr size_t kMostWorkers = 32;
// Asking about a cancel at each comparison would slow the sort, so it is done once in this many.
constexpr UInt32 kComparisonsBetweenCancelChecks = 4096;
// In nanoseconds: the calling thread looks at the progress sheet every 100 ms while it waits.
constexpr int64_t kSheetInterval = 100 * int64_t(NSEC_PER_MSEC);

// One line's place in the sort: the first two values of its collation key
// inline (most comparisons end there), the rest in its worker's key store.
struct KeyedItem {
    UInt64 head = 0;
    // Points into a KeyStore block and is not owned; null when the key has at most two values.
    const UCCollationValue* rest = nullptr;
    UInt32 restLength = 0;
    UInt32 element = 0;  // index into the table
};

bool SameKey(const KeyedItem& a, const KeyedItem& b) {
    // The lengths are compared before the values, so std::equal never reads past the end of b.
    return a.head == b.head && a.restLength == b.restLength &&
           std::equal(a.rest, a.rest + a.restLength, b.rest);
}

// Key order, then text order: a total order.
struct KeyedItemLess {
    const LineKeyTable* table;
    bool operator()(const KeyedItem& a, const KeyedItem& b) const {
        if (a.head != b.head)
            return a.head < b.head;
        // Only the values both keys have are compared; if these agree, the shorter key comes
        // first. Rests {7, 9} and {7, 9, 3} agree in two values, so the first sorts before the
        // second.
        const UInt32 common = std::min(a.restLength, b.restLength);
        const auto [at, other] = std::mismatch(a.rest, a.rest + common, b.rest);
        if (at != a.rest + common)
            return *at < *other;
        if (a.restLength != b.restLength)
            return a.restLength < b.restLength;
        // std::sort is not stable, so lines with equal keys keep their text order only through
        // this last test.
        return (*table)[a.element].lineStart < (*table)[b.element].lineStart;
    }
};

// The collation keys of one worker's lines, in blocks that never move (so
// items point into them at once, and growing copies nothing).
class KeyStore {
public:
    // Room for at least `count` values at End().
    void Reserve(size_t count) {
        if (fUsed + count <= fCapacity)
            return;
        // What is left of the old block is given up, not filled later. A request above the usual
        // block size gets a block of its own size.
        fCapacity = std::max(count, kBlockValues);
        fBlocks.push_back(std::make_unique<UCCollationValue[]>(fCapacity));
        fUsed = 0;
    }
    // Null until the first Reserve, and moved by both Reserve and Grow, so a key's address must be
    // taken before Grow.
    UCCollationValue* End() { return fBlocks.empty() ? nullptr : fBlocks.back().get() + fUsed; }
    size_t Room() const { return fCapacity - fUsed; }
    void Grow(size_t count) { fUsed += count; }

private:
    static constexpr size_t kBlockValues = size_t(1) << 18;  // 1 MiB
    std::vector<std::unique_ptr<UCCollationValue[]>> fBlocks;
    size_t fUsed = 0;
    size_t fCapacity = 0;
};

// A worker's part of the table: elements [first, last) (for a merge, two
// sorted runs that meet at middle).
struct WorkerShare {
    size_t first = 0;
    size_t middle = 0;
    size_t last = 0;
    OSErr status = noErr;
};

class ParallelKeySort {
public:
    ParallelKeySort(LineKeyTable& table, const UniChar* text, const LineKeyBuffer* keys, UCCollateOptions options,
                    LineCommandProgress& progress)
        : fTable(table), fText(text), fKeys(keys), fOptions(options), fProgress(progress) {}

    OSErr Run(std::vector<bool>* sameKeyAsPrevious) {
        SplitIntoShares();
        // Items and stores get their full size before any worker starts; the workers then fill
        // separate slots without a lock, and nothing is reallocated under them.
        fItems.resize(fTable.size());
        fStores = std::vector<KeyStore>(fShares.size());
        if (OSErr err = RunOnEveryShare(fShares, [this](WorkerShare& share) { MakeKeys(share); }))
            return err;
        if (OSErr err = RunOnEveryShare(fShares, [this](WorkerShare& share) { SortShare(share); }))
            return err;
        if (OSErr err = MergeShares())
            return err;
        WriteBack(sameKeyAsPrevious);
        return noErr;
    }

private:
    // Relaxed order is enough, as the flag hands no other data from one thread to another.
    bool Stopped() const { return fStop.load(std::memory_order_relaxed) || fProgress.CancelRequested(); }

    void SplitIntoShares() {
        const size_t lines = fTable.size();
        // hardware_concurrency may return 0, and std::clamp needs an upper bound no lower than its
        // lower one.
        const size_t cores = std::max<size_t>(1, std::thread::hardware_concurrency());
        // 100000 lines allow 6 workers, which 4 cores cut to 4; 10000 lines give 0, raised to 1.
        const size_t workers = std::clamp<size_t>(lines / kLinesPerWorkerAtLeast, 1, std::min(cores, kMostWorkers));
        fShares = std::vector<WorkerShare>(workers);
        for (size_t i = 0; i < workers; ++i) {
            // Multiplying before dividing spreads the remainder and leaves no gap: 10 lines for 3
            // workers give 0 to 3, 3 to 6 and 6 to 10.
            fShares[i].first = lines * i / workers;
            fShares[i].last = lines * (i + 1) / workers;
        }
    }

    // Runs work on every share, on the pool when there are several, while
    // the calling thread keeps a progress sheet alive; the first share's
    // status, or userCanceledErr.
    OSErr RunOnEveryShare(std::vector<WorkerShare>& shares, const std::function<void(WorkerShare&)>& work) {
        // Running out of memory must not escape from a block on the pool, so it becomes the
        // share's status, and the flag stops the other workers early.
        auto guarded = [&](WorkerShare& share) {
            try {
                work(share);
            } catch (const std::bad_alloc&) {
                share.status = memFullErr;
                fStop.store(true);
            }
        };
        if (shares.size() == 1) {
            guarded(shares.front());
        } else {
            dispatch_group_t group = dispatch_group_create();
            dispatch_queue_t pool = dispatch_get_global_queue(DISPATCH_QUEUE_PRIORITY_DEFAULT, 0);
            for (WorkerShare& share : shares)
                dispatch_group_async(group, pool, [&guarded, &share] { guarded(share); });
            // A non-zero result means the time ran out with work still going. A cancel only raises
            // the flag; the loop goes on until every block is done, because the blocks hold
            // references to locals of this call.
            while (dispatch_group_wait(group, dispatch_time(DISPATCH_TIME_NOW, kSheetInterval)) != 0) {
                if (fProgress.SheetCancelled())
                    fStop.store(true);
            }
            dispatch_release(group);
        }
        // Statuses come before the stop flag: a memory failure raises that flag too and would
        // otherwise be reported as a cancel.
        for (const WorkerShare& share : shares)
            if (share.status)
                return share.status;
        return Stopped() ? userCanceledErr : noErr;
    }

    void MakeKeys(WorkerShare& share) {
        // The index comes from the share's place in fShares, so this works only for those shares,
        // not for the ones made for merging.
        KeyStore& store = fStores[size_t(&share - fShares.data())];
        StCollator collator(fOptions);
        if ((share.status = collator.Status()))
            return;
        for (size_t index = share.first; index < share.last; ++index) {
            // Checked at every 1024th line. The status stays noErr here; RunOnEveryShare turns the
            // stop into userCanceledErr.
            if ((index & 1023) == 0 && Stopped())
                return;
            if ((share.status = AppendKey(store, collator.Get(), UInt32(index))))
                return;
        }
    }

    OSErr AppendKey(KeyStore& store, CollatorRef collator, UInt32 index) {
        const LineSortElement& element = fTable[index];
        const UniChar* characters = LineKeyCharacters(element, fText, fKeys);
        // Most keys take fewer values than the line has characters.
        store.Reserve(element.keyLength / 2 + 16);
        // The reserve above is only a guess: 40 characters get room for at least 36 values. If the
        // key needs more, the call reports the length and the second try has a block that fits.
        for (;;) {
            ItemCount length = 0;
            OSStatus status =
                UCGetCollationKey(collator, characters, element.keyLength, store.Room(), &length, store.End());
            if (status == noErr) {
                fItems[index] = MakeItem(store.End(), length, index);
                store.Grow(length);
                return noErr;
            }
            // A "too small" answer whose length would already fit is returned as an error, since
            // trying again would loop without end.
            if (status != kUCOutputBufferTooSmall || length <= store.Room())
                return OSErr(status);
            store.Reserve(length);
        }
    }

    static KeyedItem MakeItem(const UCCollationValue* key, size_t length, UInt32 element) {
        KeyedItem item;
        item.element = element;
        const UInt64 first = length > 0 ? key[0] : 0;
        const UInt64 second = length > 1 ? key[1] : 0;
        // The first value fills the upper half, so one integer comparison orders by the first
        // value and then by the second. Values 3 and 5 give 3 * 2^32 + 5; a missing value counts
        // as 0, so a key of just 3 sorts before it.
        item.head = first << 32 | second;
        if (length > 2) {
            item.rest = key + 2;
            item.restLength = UInt32(length - 2);
        }
        return item;
    }

    // std::sort can't be told to stop, so a cancel leaves it by an exception thrown from the
    // comparison and caught here.
    void SortShare(WorkerShare& share) {
        const KeyedItemLess less{&fTable};
        UInt32 comparisons = 0;
        struct Stop {};
        try {
            std::sort(fItems.begin() + long(share.first), fItems.begin() + long(share.last),
                      [&](const KeyedItem& a, const KeyedItem& b) {
                          if (++comparisons == kComparisonsBetweenCancelChecks) {
                              comparisons = 0;
                              if (Stopped())
                                  throw Stop{};
                          }
                          return less(a, b);
                      });
        } catch (const Stop&) {
            // The order is left as it is: the caller discards it.
        }
    }

    // Pairs of neighbouring sorted runs merged into one, round after round,
    // the merges of a round on the pool together.
    OSErr MergeShares() {
        // Run i lies between bounds i and i + 1, so two bounds mean one sorted run and the end of
        // the work. Four shares start with five bounds, then have three, then two.
        std::vector<size_t> bounds;
        for (const WorkerShare& share : fShares)
            bounds.push_back(share.first);
        bounds.push_back(fTable.size());
        std::vector<KeyedItem> other;
        while (bounds.size() > 2) {
            if (other.empty())
                other.resize(fItems.size());
            std::vector<WorkerShare> merges;
            std::vector<size_t> merged;
            for (size_t left = 0; left + 1 < bounds.size(); left += 2) {
                WorkerShare merge;
                merge.first = bounds[left];
                merge.middle = bounds[left + 1];
                // An odd run at the end is merged with an empty one, which copies it into the
                // other buffer; without that it would be lost in the swap. Bounds 0, 3, 6, 10 give
                // the merges 0-3-6 and 6-10-10, then the bounds 0, 6, 10.
                merge.last = left + 2 < bounds.size() ? bounds[left + 2] : merge.middle;
                merges.push_back(merge);
                merged.push_back(merge.first);
            }
            merged.push_back(fTable.size());
            OSErr err = RunOnEveryShare(merges, [&](WorkerShare& merge) {
                std::merge(fItems.begin() + long(merge.first), fItems.begin() + long(merge.middle),
                           fItems.begin() + long(merge.middle), fItems.begin() + long(merge.last),
                           other.begin() + long(merge.first), KeyedItemLess{&fTable});
            });
            // The merges do not look for a cancel themselves, so it takes effect here, after the
            // round.
            if (err)
                return err;
            fItems.swap(other);
            bounds = std::move(merged);
        }
        return noErr;
    }

    void WriteBack(std::vector<bool>* sameKeyAsPrevious) {
        LineKeyTable sorted;
        sorted.reserve(fItems.size());
        for (const KeyedItem& item : fItems)
            sorted.push_back(fTable[item.element]);
        if (sameKeyAsPrevious) {
            sameKeyAsPrevious->assign(fItems.size(), false);
            // Equal keys are neighbours once sorted, so comparing each item with the one before
            // finds every duplicate. The first entry stays false.
            for (size_t i = 1; i < fItems.size(); ++i)
                (*sameKeyAsPrevious)[i] = SameKey(fItems[i - 1], fItems[i]);
        }
        // All allocation is done by now and a swap does not throw, so the caller sees either the
        // old table or the fully sorted one.
        fTable.swap(sorted);
    }

    LineKeyTable& fTable;
    const UniChar* fText;
    const LineKeyBuffer* fKeys;
    UCCollateOptions fOptions;
    LineCommandProgress& fProgress;
    std::vector<WorkerShare> fShares;
    std::vector<KeyStore> fStores;  // one per share of the key making
    std::vector<KeyedItem> fItems;
    // Never lowered again, so an object serves a single Run.
    std::atomic<bool> fStop{false};
};

}  // namespace

OSErr SortLineTableByCollationKeys(LineKeyTable& table, const UniChar* text, const LineKeyBuffer* keys,
                                   UCCollateOptions options, LineCommandProgress& progress,
                                   std::vector<bool>* sameKeyAsPrevious) {
    if (table.empty()) {
        // The flags are emptied as well, so that they match the table in length.
        if (sameKeyAsPrevious)
            sameKeyAsPrevious->clear();
        return noErr;
    }
    try {
        ParallelKeySort sort(table, text, keys, options, progress);
        return sort.Run(sameKeyAsPrevious);
    } catch (const std::bad_alloc&) {
        // Catches allocation failures on the calling thread; those inside the workers arrive as a
        // status.
        return memFullErr;
    }
}
