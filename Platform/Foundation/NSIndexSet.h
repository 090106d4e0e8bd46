/*
 * Declares a set of unsigned integers stored as a vector of NSRange, so a long run of consecutive
 * indexes takes one element. The base class holds the storage, the queries and the protected range
 * editing. The mutable subclass has no fields of its own and opens that editing to callers, so
 * both kinds of set answer queries from the same fRanges.
 */
#pragma once
// NSIndexSet / NSMutableIndexSet: sets of unsigned indexes, kept as sorted,
// disjoint ranges.

#include "CoreFoundation/CFBase.h"

#include <functional>
#include <vector>

class NSIndexSet : public NSObject {
public:
    NSIndexSet() = default;

    static NSIndexSet* indexSet();
    static NSIndexSet* indexSetWithIndex(NSUInteger index);
    static NSIndexSet* indexSetWithIndexesInRange(NSRange range);

    CFHashCode hash() const override;
    bool isEqual(const NSObject* other) const override;
    CFStringRef copyDescription() const override;
    NSObject* copy() const override;
    NSObject* mutableCopy() const override;
    virtual bool isMutable() const { return false; }

    NSUInteger count() const;
    bool containsIndex(NSUInteger index) const;
    bool containsIndexesInRange(NSRange range) const;
    bool containsIndexes(const NSIndexSet* other) const;
    bool intersectsIndexesInRange(NSRange range) const;
    NSUInteger countOfIndexesInRange(NSRange range) const;
    // NSNotFound when there is none.
    NSUInteger firstIndex() const;
    NSUInteger lastIndex() const;
    NSUInteger indexGreaterThanIndex(NSUInteger index) const;
    NSUInteger indexGreaterThanOrEqualToIndex(NSUInteger index) const;
    NSUInteger indexLessThanIndex(NSUInteger index) const;
    NSUInteger indexLessThanOrEqualToIndex(NSUInteger index) const;
    bool isEqualToIndexSet(const NSIndexSet* other) const;
    void enumerateIndexesUsingBlock(const std::function<void(NSUInteger idx, bool* stop)>& block) const;
    void enumerateRangesUsingBlock(const std::function<void(NSRange range, bool* stop)>& block) const;

    // Hands out the set's own storage, not a copy. The reference must not outlive the set, and
    // changing a mutable set can invalidate iterators taken from it.
    const std::vector<NSRange>& ranges() const { return fRanges; }

protected:
    ~NSIndexSet() override = default;
    // Takes the vector as it is, without sorting or merging, so the caller must pass ranges that
    // already meet the rule on fRanges.
    explicit NSIndexSet(std::vector<NSRange> ranges) : fRanges(std::move(ranges)) {}
    void addRange(NSRange range);
    void removeRange(NSRange range);
    // Inheritance alone gives the subclass protected access only through its own type; friendship
    // extends it to a plain NSIndexSet, such as the argument of addIndexes.
    friend class NSMutableIndexSet;

    // The indexes 3, 4, 5 and 9 are held as {3,3} and {9,1}. With 6 added the first range has to
    // become {3,4}, since a separate {6,1} would touch it.
    std::vector<NSRange> fRanges;  // sorted, disjoint, never touching
};

class NSMutableIndexSet : public NSIndexSet {
public:
    NSMutableIndexSet() = default;
    explicit NSMutableIndexSet(std::vector<NSRange> ranges) : NSIndexSet(std::move(ranges)) {}

    // These factories hide the base class's static ones of the same names, which return the
    // immutable type.
    static NSMutableIndexSet* indexSet();
    static NSMutableIndexSet* indexSetWithIndex(NSUInteger index);
    static NSMutableIndexSet* indexSetWithIndexesInRange(NSRange range);

    NSObject* copy() const override;
    bool isMutable() const override { return true; }

    void addIndex(NSUInteger index) { addRange(NSMakeRange(index, 1)); }
    void addIndexesInRange(NSRange range) { addRange(range); }
    void addIndexes(const NSIndexSet* other);
    void removeIndex(NSUInteger index) { removeRange(NSMakeRange(index, 1)); }
    void removeIndexesInRange(NSRange range) { removeRange(range); }
    void removeIndexes(const NSIndexSet* other);
    void removeAllIndexes() { fRanges.clear(); }
    // Moves the indexes from `index` on by `delta`; a negative delta first
    // removes the indexes it moves over.
    void shiftIndexesStartingAtIndex(NSUInteger index, NSInteger delta);

protected:
    ~NSMutableIndexSet() override = default;
};
