/*
 * Checks VArray by comparing its contents and storage sizes with expected values after different
 * kinds of edit. Tables drive the placement and removal rules; further tests cover searching for
 * whole elements, growth in steps, copying between arrays, and use from two threads. Out-of-range
 * indexes are treated differently by method: insertion places the element at an end, while
 * fetching, setting and removing answer with an error and change nothing. For insertion and
 * setting, -1 means the first place.
 */
#include "foundation/VArray.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cstring>
#include <mutex>
#include <thread>
#include <vector>

namespace {

std::vector<SInt32> Contents(const VArray<SInt32>& array) {
    std::vector<SInt32> out;
    for (SInt32 i = 0; i < array.GetCount(); ++i)
        out.push_back(array.GetItemAt(i));
    return out;
}

// ASSERT_EQ needs a function returning void and leaves just this helper when it fails, so the
// calling test runs on after the failure is recorded.
void Fill(VArray<SInt32>& array, const std::vector<SInt32>& values) {
    for (SInt32 v : values)
        ASSERT_EQ(array.AppendItem(v), noErr);
}

struct Placement {
    SInt32 index;
    std::vector<SInt32> expected;
};

class VArrayPlacement : public testing::TestWithParam<Placement> {};

TEST_P(VArrayPlacement, InsertsWhereTheRuleSays) {
    VArray<SInt32> array;
    Fill(array, {1, 2});
    ASSERT_EQ(array.InsertItemAt(GetParam().index, 9), noErr);
    EXPECT_EQ(Contents(array), GetParam().expected);
}

// For {1, 2}, -1 and 0 put the 9 in front and 1 puts it between. Index 2, equal to the count,
// appends, and so do larger indexes and negative ones other than -1.
INSTANTIATE_TEST_SUITE_P(Table, VArrayPlacement,
                         testing::Values(Placement{-1, {9, 1, 2}}, Placement{0, {9, 1, 2}}, Placement{1, {1, 9, 2}},
                                         Placement{2, {1, 2, 9}}, Placement{7, {1, 2, 9}},
                                         Placement{INT_MAX, {1, 2, 9}}, Placement{-5, {1, 2, 9}},
                                         Placement{-2, {1, 2, 9}}, Placement{INT_MIN, {1, 2, 9}}));

TEST(VArray, PlacementIntoAnEmptyArray) {
    for (SInt32 index : {-1, 0, 3, INT_MAX, -9}) {
        VArray<SInt32> array;
        ASSERT_EQ(array.InsertItemAt(index, 5), noErr) << index;
        EXPECT_EQ(Contents(array), std::vector<SInt32>{5}) << index;
    }
}

TEST(VArray, FetchAndSetAnswerForIndexesOutside) {
    VArray<SInt32> array;
    Fill(array, {1, 2, 3});
    // 77 is a marker: failed fetches must leave the caller's variable untouched.
    SInt32 out = 77;
    EXPECT_EQ(array.FetchItemAt(-1, &out), VArrayBase::kIndexOutOfRangeErr);
    EXPECT_EQ(array.FetchItemAt(3, &out), VArrayBase::kIndexOutOfRangeErr);
    EXPECT_EQ(out, 77);
    EXPECT_EQ(array.FetchItemAt(2, &out), noErr);
    EXPECT_EQ(out, 3);

    EXPECT_EQ(array.SetItemAt(-1, 10), noErr);  // -1 means element 0
    for (SInt32 index : {3, INT_MAX, -2, INT_MIN})
        EXPECT_EQ(array.SetItemAt(index, 99), paramErr) << index;
    EXPECT_EQ(array.VArrayBase::SetItemAt(1, nullptr), noErr);  // writes nothing
    EXPECT_EQ(Contents(array), (std::vector<SInt32>{10, 2, 3}));
}

struct Removal {
    SInt32 index;
    SInt32 count;
    OSErr status;
    std::vector<SInt32> expected;
};

class VArrayRemoval : public testing::TestWithParam<Removal> {};

TEST_P(VArrayRemoval, RemovesOrRefuses) {
    VArray<SInt32> array;
    Fill(array, {1, 2, 3});
    const Removal& c = GetParam();
    EXPECT_EQ(array.RemoveItemsAt(c.index, c.count), c.status);
    EXPECT_EQ(Contents(array), c.expected);
}

// A range must fit whole or nothing is removed: 2 + 2 exceeds the count of 3, so {2, 2} is refused
// instead of removing one element. With {2, INT_MAX} the sum would overflow a signed 32-bit
// integer, so the check cannot rest on plain addition. A negative count gets paramErr, a range
// that does not fit gets kIndexOutOfRangeErr.
INSTANTIATE_TEST_SUITE_P(
    Table, VArrayRemoval,
    testing::Values(Removal{1, 0, noErr, {1, 2, 3}}, Removal{1, 5, VArrayBase::kIndexOutOfRangeErr, {1, 2, 3}},
                    Removal{2, 2, VArrayBase::kIndexOutOfRangeErr, {1, 2, 3}},
                    Removal{-1, 1, VArrayBase::kIndexOutOfRangeErr, {1, 2, 3}},
                    Removal{3, 1, VArrayBase::kIndexOutOfRangeErr, {1, 2, 3}},
                    Removal{2, INT_MAX, VArrayBase::kIndexOutOfRangeErr, {1, 2, 3}},
                    Removal{1, -1, paramErr, {1, 2, 3}}, Removal{0, 1, noErr, {2, 3}}, Removal{1, 1, noErr, {1, 3}},
                    Removal{2, 1, noErr, {1, 2}}, Removal{1, 2, noErr, {1}}, Removal{0, 3, noErr, {}}));

TEST(VArray, IndexOfComparesWholeElementsOfEverySize) {
    VArray<SInt32> empty;
    EXPECT_EQ(empty.FetchIndexOf(0), VArrayBase::kNotFound);

    VArray<UInt8> bytes;
    for (UInt8 b : {3, 5, 5})
        bytes.AppendItem(b);
    EXPECT_EQ(bytes.FetchIndexOf(5), 1);
    EXPECT_EQ(bytes.FetchIndexOf(4), VArrayBase::kNotFound);

    VArray<UInt64> words;
    // Has a 1 in its upper 32 bits, which must not be taken for the value 1 stored next.
    words.AppendItem(0x100000000ULL);
    words.AppendItem(1);
    EXPECT_EQ(words.FetchIndexOf(1), 1);

    struct Triple {
        char c[3];
    };
    VArray<Triple> triples;
    // The two triples differ in their last byte alone, so a search that compared fewer than three
    // bytes would answer 0.
    triples.AppendItem({{'a', 'b', 'c'}});
    triples.AppendItem({{'a', 'b', 'd'}});
    EXPECT_EQ(triples.FetchIndexOf({{'a', 'b', 'd'}}), 1);
    EXPECT_EQ(triples.FetchIndexOf({{'a', 'b', 'e'}}), VArrayBase::kNotFound);
    EXPECT_EQ(triples.GetStorage().GetUsedBytes(), 6u);
}

TEST(VArray, GrowsInWholeStepsAndOnceForALargeInsertion) {
    VArray<SInt32> array(4);  // steps of 4 elements = 16 bytes
    EXPECT_EQ(array.GetStorage().GetAllocatedBytes(), 0u);
    array.AppendItem(1);
    EXPECT_EQ(array.GetStorage().GetAllocatedBytes(), 16u);
    SInt32 ten[10] = {2, 3, 4, 5, 6, 7, 8, 9, 10, 11};
    ASSERT_EQ(array.InsertItemsAt(0, ten, 10), noErr);
    // 40 bytes exceed the step: one growth by step + bytes.
    EXPECT_EQ(array.GetStorage().GetAllocatedBytes(), 16u + 16u + 40u);
    EXPECT_EQ(Contents(array), (std::vector<SInt32>{2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 1}));
}

TEST(VArray, KeepsOrderThroughManyInsertionsAndRemovals) {
    VArray<SInt32> array(16);
    std::vector<SInt32> model;
    for (SInt32 i = 0; i < 2000; ++i) {
        // The modulus is the count plus one, so the index can be any place from the front to the
        // end inclusive. The largest product, 1999 * 7919 = 15830081, fits SInt32.
        SInt32 at = (i * 7919) % (SInt32(model.size()) + 1);
        ASSERT_EQ(array.InsertItemAt(at, i), noErr);
        model.insert(model.begin() + at, i);
        if (i % 3 == 0) {
            SInt32 gone = (i * 31) % SInt32(model.size());
            ASSERT_EQ(array.RemoveItemAt(gone), noErr);
            model.erase(model.begin() + gone);
        }
    }
    EXPECT_EQ(Contents(array), model);
}

TEST(VArray, RefusesNullItemsWhenAppendingAndLeavesAGapInside) {
    VArray<SInt32> array;
    Fill(array, {1, 2});
    EXPECT_EQ(array.InsertItemsAt(INT_MAX, nullptr, 1), paramErr);
    EXPECT_EQ(array.InsertItemsAt(INT_MAX, nullptr, 0), noErr);
    EXPECT_EQ(array.GetCount(), 2);
    // Inside the array a null source opens a gap: 1 and 2 move up to indexes 1 and 2. Index 0 is
    // not checked, as no value was supplied for it.
    ASSERT_EQ(array.InsertItemsAt(0, nullptr, 1), noErr);
    ASSERT_EQ(array.GetCount(), 3);
    EXPECT_EQ(array.GetItemAt(1), 1);
    EXPECT_EQ(array.GetItemAt(2), 2);
}

TEST(VArray, InsertsAnotherArrayAndItself) {
    VArray<SInt32> array, other;
    Fill(array, {1, 2});
    Fill(other, {7, 8});
    ASSERT_EQ(array.InsertArrayAt(1, other), noErr);
    EXPECT_EQ(Contents(array), (std::vector<SInt32>{1, 7, 8, 2}));
    // The four elements must be read as they were before the move. Front and end give the same
    // eight values here, so this checks the copying and not the placement.
    ASSERT_EQ(array.InsertArrayAt(-1, array), noErr);
    EXPECT_EQ(Contents(array), (std::vector<SInt32>{1, 7, 8, 2, 1, 7, 8, 2}));
}

TEST(VArray, AssignCopiesAndLeavesTheSourceAlone) {
    VArray<SInt32> source(8), target;
    Fill(source, {4, 5, 6});
    Fill(target, {1});
    ASSERT_EQ(target.Assign(source), noErr);
    EXPECT_EQ(Contents(target), (std::vector<SInt32>{4, 5, 6}));
    // The growth step is copied too: 8 elements of 4 bytes make 32.
    EXPECT_EQ(target.GetStorage().GetGrowBytes(), 32u);
    target.SetItemAt(0, 9);
    EXPECT_EQ(Contents(source), (std::vector<SInt32>{4, 5, 6}));

    ASSERT_EQ(target.Assign(target), noErr);
    EXPECT_EQ(Contents(target), (std::vector<SInt32>{9, 5, 6}));

    VArray<SInt32> empty;
    ASSERT_EQ(target.Assign(empty), noErr);
    EXPECT_EQ(target.GetCount(), 0);
    EXPECT_EQ(target.AppendItem(3), noErr);
}

TEST(VArray, RemoveAllKeepsTheAllocation) {
    VArray<SInt32> array;
    Fill(array, {1, 2, 3});
    UInt32 allocated = array.GetStorage().GetAllocatedBytes();
    EXPECT_EQ(array.RemoveAllItems(), noErr);
    EXPECT_EQ(array.GetCount(), 0);
    EXPECT_EQ(array.GetStorage().GetUsedBytes(), 0u);
    EXPECT_EQ(array.GetStorage().GetAllocatedBytes(), allocated);
}

TEST(VArray, SharedBetweenThreadsLosesNothing) {
    VArray<SInt32> array(8);
    constexpr SInt32 kPerThread = 5000;
    auto work = [&](SInt32 base) {
        for (SInt32 i = 0; i < kPerThread; ++i) {
            array.AppendItem(base + i);
            if (i % 10 == 0)
                array.InsertItemAt(0, -1);
        }
    };
    // The base 100000 lies above the 4999 reached by the first thread, so a value tells which
    // thread appended it.
    std::thread a(work, 0), b(work, 100000);
    a.join();
    b.join();
    std::vector<SInt32> values = Contents(array);
    // Two threads with 5000 appends and 500 insertions each give 11000 elements. Order is not
    // checked, since it depends on how the threads interleave.
    ASSERT_EQ(array.GetCount(), 2 * kPerThread + 2 * (kPerThread / 10));
    std::vector<bool> seenA(kPerThread), seenB(kPerThread);
    for (SInt32 v : values) {
        if (v >= 100000)
            seenB[v - 100000] = true;
        else if (v >= 0)
            seenA[v] = true;
    }
    EXPECT_EQ(std::count(seenA.begin(), seenA.end(), true), kPerThread);
    EXPECT_EQ(std::count(seenB.begin(), seenB.end(), true), kPerThread);
}

TEST(VArray, AThreadMayReenterItsOwnArray) {
    VArray<SInt32> array;
    Fill(array, {1});
    // Declared after the array, so the lock is released before the array is destroyed. The calls
    // below must work although this thread already holds the lock; one that its owner could not
    // take again would block them.
    std::lock_guard hold(array.GetLock());
    EXPECT_EQ(array.AppendItem(2), noErr);
    EXPECT_EQ(array.GetItemAt(1), 2);
}

}  // namespace
