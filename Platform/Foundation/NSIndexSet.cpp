/*
 * Keeps a set of unsigned indexes as ranges in one vector, fRanges, sorted by location, with no
 * empty range and a gap between neighbours. addRange and removeRange uphold that form, and the
 * mutable class's bulk operations are built on them. Queries rely on it: binary search needs the
 * order, and comparison or containment range by range needs touching ranges to be merged.
 * NSNotFound serves as the answer for "no index" and so is never stored.
 */
#include "Foundation/NSIndexSet.h"

#include "CoreFoundation/CFString.h"

#include <algorithm>
#include <string>

namespace {

// The first index after the range, so a range covers [location, End).
NSUInteger End(NSRange range) { return range.location + range.length; }

// NSNotFound is the largest index; ranges never reach it.
NSRange Clipped(NSRange range) {
    if (range.location >= NSNotFound)
        return NSMakeRange(NSNotFound, 0);
    // Subtracting avoids the wrap that location + length could suffer: a huge length at location 5
    // becomes NSNotFound - 5, and End is then exactly NSNotFound.
    range.length = std::min(range.length, NSNotFound - range.location);
    return range;
}

}  // namespace

NSIndexSet* NSIndexSet::indexSet() { return static_cast<NSIndexSet*>((new NSIndexSet())->autorelease()); }

// For NSNotFound the result is an empty set, because addRange clips the range away.
NSIndexSet* NSIndexSet::indexSetWithIndex(NSUInteger index) { return indexSetWithIndexesInRange(NSMakeRange(index, 1)); }

NSIndexSet* NSIndexSet::indexSetWithIndexesInRange(NSRange range) {
    auto* set = new NSIndexSet();
    set->addRange(range);
    return static_cast<NSIndexSet*>(set->autorelease());
}

void NSIndexSet::addRange(NSRange range) {
    range = Clipped(range);
    if (range.length == 0)
        return;
    // The search below skips ranges that end before start, so one that ends exactly there still
    // merges. With [2,5) and [8,10) held, adding [5,8) absorbs both and leaves [2,10).
    NSUInteger start = range.location, end = End(range);
    // Every range that overlaps or touches [start, end) merges into it.
    auto first = std::lower_bound(fRanges.begin(), fRanges.end(), start,
                                  [](const NSRange& r, NSUInteger value) { return End(r) < value; });
    auto last = first;
    while (last != fRanges.end() && last->location <= end) {
        start = std::min(start, last->location);
        end = std::max(end, End(*last));
        ++last;
    }
    // erase returns the place where the absorbed ranges stood, or the insertion point if there
    // were none, so inserting there keeps the order.
    auto at = fRanges.erase(first, last);
    fRanges.insert(at, NSMakeRange(start, end - start));
}

void NSIndexSet::removeRange(NSRange range) {
    range = Clipped(range);
    if (range.length == 0)
        return;
    NSUInteger start = range.location, end = End(range);
    std::vector<NSRange> kept;
    // One more than before is enough: only a single range can enclose the removed one and be split
    // in two.
    kept.reserve(fRanges.size() + 1);
    for (const NSRange& r : fRanges) {
        if (End(r) <= start || r.location >= end) {
            kept.push_back(r);
            continue;
        }
        // Both tests can hold for one range: removing [4,6) from [2,9) keeps [2,4) and [6,9).
        if (r.location < start)
            kept.push_back(NSMakeRange(r.location, start - r.location));
        if (End(r) > end)
            kept.push_back(NSMakeRange(end, End(r) - end));
    }
    fRanges.swap(kept);
}

// Equal sets have equal counts, as a hash requires; different sets of the same size share a hash.
CFHashCode NSIndexSet::hash() const { return count(); }

bool NSIndexSet::isEqual(const NSObject* other) const {
    // The cast turns null or an object of another class into null. Because touching ranges are
    // merged, equal sets have the same ranges, and comparing them pairwise is enough.
    auto* set = dynamic_cast<const NSIndexSet*>(other);
    if (!set || set->fRanges.size() != fRanges.size())
        return false;
    for (size_t i = 0; i < fRanges.size(); ++i)
        if (set->fRanges[i].location != fRanges[i].location || set->fRanges[i].length != fRanges[i].length)
            return false;
    return true;
}

CFStringRef NSIndexSet::copyDescription() const {
    std::string text = "<NSIndexSet>[number of indexes: " + std::to_string(count()) + " (in " +
                       std::to_string(fRanges.size()) + " ranges), indexes: (";
    for (size_t i = 0; i < fRanges.size(); ++i) {
        if (i > 0)
            text += ' ';
        // The last index is shown inclusively: location 4 with length 3 prints as "4-6".
        text += std::to_string(fRanges[i].location);
        if (fRanges[i].length > 1)
            text += "-" + std::to_string(End(fRanges[i]) - 1);
    }
    text += ")]";
    return CFStringCreateWithUTF8(text);
}

// An immutable set can share itself, with one more reference; a mutable one needs a snapshot. The
// caller owns a reference either way.
NSObject* NSIndexSet::copy() const { return isMutable() ? new NSIndexSet(fRanges) : retain(); }

NSObject* NSIndexSet::mutableCopy() const { return new NSMutableIndexSet(fRanges); }

NSUInteger NSIndexSet::count() const {
    NSUInteger total = 0;
    for (const NSRange& r : fRanges)
        total += r.length;
    return total;
}

bool NSIndexSet::containsIndex(NSUInteger index) const { return containsIndexesInRange(NSMakeRange(index, 1)); }

bool NSIndexSet::containsIndexesInRange(NSRange range) const {
    // An empty range counts as not contained, whatever the set holds.
    if (range.length == 0)
        return false;
    // Finds the first range that starts after the location; the one before it is the only
    // candidate. With [2,5) and [8,10), asking for [3,9) steps back to [2,5), which ends too
    // early, so the answer is false.
    auto it = std::upper_bound(fRanges.begin(), fRanges.end(), range.location,
                               [](NSUInteger value, const NSRange& r) { return value < r.location; });
    if (it == fRanges.begin())
        return false;
    --it;
    return it->location <= range.location && End(*it) >= End(range);
}

bool NSIndexSet::containsIndexes(const NSIndexSet* other) const {
    if (!other)
        return false;
    // An empty other set is contained in any set, since there is nothing to refute it; null is
    // not.
    return std::all_of(other->fRanges.begin(), other->fRanges.end(),
                       [&](const NSRange& r) { return containsIndexesInRange(r); });
}

bool NSIndexSet::intersectsIndexesInRange(NSRange range) const { return countOfIndexesInRange(range) > 0; }

NSUInteger NSIndexSet::countOfIndexesInRange(NSRange range) const {
    NSUInteger total = 0;
    for (const NSRange& r : fRanges) {
        NSUInteger start = std::max(r.location, range.location);
        NSUInteger end = std::min(End(r), End(range));
        // For ranges that do not meet, end lies at or below start, and the unsigned subtraction
        // would wrap without this test.
        if (end > start)
            total += end - start;
    }
    return total;
}

NSUInteger NSIndexSet::firstIndex() const { return fRanges.empty() ? NSNotFound : fRanges.front().location; }

NSUInteger NSIndexSet::lastIndex() const { return fRanges.empty() ? NSNotFound : End(fRanges.back()) - 1; }

NSUInteger NSIndexSet::indexGreaterThanOrEqualToIndex(NSUInteger index) const {
    // The first range that ends past the index either holds it or starts after it, and max covers
    // both cases. With [2,5) and [8,10), 3 gives 3 and 6 gives 8.
    for (const NSRange& r : fRanges)
        if (End(r) > index)
            return std::max(r.location, index);
    return NSNotFound;
}

NSUInteger NSIndexSet::indexGreaterThanIndex(NSUInteger index) const {
    // From NSNotFound - 1 on, no storable index can follow, and index + 1 could wrap to zero.
    return index >= NSNotFound - 1 ? NSNotFound : indexGreaterThanOrEqualToIndex(index + 1);
}

NSUInteger NSIndexSet::indexLessThanOrEqualToIndex(NSUInteger index) const {
    // Walks from the back to the last range starting at or before the index. With [2,5) and
    // [8,10), 6 gives 4 and 9 gives 9.
    for (auto it = fRanges.rbegin(); it != fRanges.rend(); ++it)
        if (it->location <= index)
            return std::min(End(*it) - 1, index);
    return NSNotFound;
}

NSUInteger NSIndexSet::indexLessThanIndex(NSUInteger index) const {
    // Without the test for zero, index - 1 would wrap to the largest value and the last index of
    // the set would be returned.
    return index == 0 ? NSNotFound : indexLessThanOrEqualToIndex(index - 1);
}

bool NSIndexSet::isEqualToIndexSet(const NSIndexSet* other) const { return other && isEqual(other); }

void NSIndexSet::enumerateIndexesUsingBlock(const std::function<void(NSUInteger, bool*)>& block) const {
    // The block runs over a copy, so it may change this set; such changes do not affect the
    // running enumeration.
    std::vector<NSRange> ranges = fRanges;
    bool stop = false;
    for (const NSRange& r : ranges)
        for (NSUInteger i = r.location; i < End(r) && !stop; ++i)
            block(i, &stop);
}

void NSIndexSet::enumerateRangesUsingBlock(const std::function<void(NSRange, bool*)>& block) const {
    std::vector<NSRange> ranges = fRanges;
    bool stop = false;
    for (auto it = ranges.begin(); it != ranges.end() && !stop; ++it)
        block(*it, &stop);
}

// ---------------------------------------------------------------------------
// NSMutableIndexSet

NSMutableIndexSet* NSMutableIndexSet::indexSet() {
    return static_cast<NSMutableIndexSet*>((new NSMutableIndexSet())->autorelease());
}

NSMutableIndexSet* NSMutableIndexSet::indexSetWithIndex(NSUInteger index) {
    return indexSetWithIndexesInRange(NSMakeRange(index, 1));
}

NSMutableIndexSet* NSMutableIndexSet::indexSetWithIndexesInRange(NSRange range) {
    auto* set = indexSet();
    set->addRange(range);
    return set;
}

// Makes a separate immutable set, so later changes to this one do not show in the copy.
NSObject* NSMutableIndexSet::copy() const { return new NSIndexSet(fRanges); }

void NSMutableIndexSet::addIndexes(const NSIndexSet* other) {
    if (!other)
        return;
    // Copied because other may be this very set, whose ranges change while the loop runs.
    std::vector<NSRange> ranges = other->ranges();
    for (const NSRange& r : ranges)
        addRange(r);
}

void NSMutableIndexSet::removeIndexes(const NSIndexSet* other) {
    if (!other)
        return;
    // Copied for the same reason: removing a set from itself walks the copy and ends up empty.
    std::vector<NSRange> ranges = other->ranges();
    for (const NSRange& r : ranges)
        removeRange(r);
}

// Moves the indexes at or above index by delta. A positive delta opens a gap: {4,5,6} shifted at 5
// by 3 becomes {4,8,9}. A negative one first deletes the indexes it will slide over: {1,4,5,6}
// shifted at 5 by -2 loses 4 and becomes {1,3,4}.
void NSMutableIndexSet::shiftIndexesStartingAtIndex(NSUInteger index, NSInteger delta) {
    if (delta == 0)
        return;
    if (delta < 0) {
        NSUInteger distance = static_cast<NSUInteger>(-delta);
        // Stops at zero when the distance exceeds the index, since the unsigned difference would
        // wrap.
        NSUInteger from = distance > index ? 0 : index - distance;
        removeRange(NSMakeRange(from, index - from));
    }
    std::vector<NSRange> moved;
    std::vector<NSRange> kept;
    for (const NSRange& r : fRanges) {
        if (End(r) <= index) {
            kept.push_back(r);
        } else if (r.location >= index) {
            moved.push_back(r);
        } else {
            // A range that straddles the index is cut there; only its upper part moves.
            kept.push_back(NSMakeRange(r.location, index - r.location));
            moved.push_back(NSMakeRange(index, End(r) - index));
        }
    }
    // The kept ranges, still sorted, become the set before the moved ones are added, so addRange
    // can merge a moved range with a neighbour it now touches.
    fRanges.swap(kept);
    for (NSRange r : moved) {
        if (delta < 0) {
            NSUInteger distance = static_cast<NSUInteger>(-delta);
            // Indexes that would go below zero are dropped.
            if (End(r) <= distance)
                continue;
            // A range that falls partly below zero keeps its upper part: [1,4) moved down by 2
            // starts at 0 with length 4 - 2 - 0 = 2, so 2 and 3 become 0 and 1.
            NSUInteger start = r.location > distance ? r.location - distance : 0;
            addRange(NSMakeRange(start, End(r) - distance - start));
        } else {
            addRange(NSMakeRange(r.location + static_cast<NSUInteger>(delta), r.length));
        }
    }
}
