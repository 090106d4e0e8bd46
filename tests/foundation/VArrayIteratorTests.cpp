/*
 * Exercises cursors that follow a VArray while the array changes beneath them. The parameterized
 * forward loop runs a body that may edit the array after each Next, then compares the values
 * visited and the elements left with a table. Separate tests cover backward loops, ResetTo, arrays
 * that die before their cursors, and pointer mode, in which a cursor locks the array against
 * growth until the cursor is destroyed. The rule behind the expectations is that a cursor follows
 * its element, and keeps a place between the neighbours once that element is removed.
 */
#include "foundation/VArrayIterator.h"

#include <gtest/gtest.h>

#include <climits>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

using Values = std::vector<SInt32>;

Values Contents(const VArray<SInt32>& array) {
    Values out;
    for (SInt32 i = 0; i < array.GetCount(); ++i)
        out.push_back(array.GetItemAt(i));
    return out;
}

void Fill(VArray<SInt32>& array, const Values& values) {
    for (SInt32 v : values)
        array.AppendItem(v);
}

// Elements are 1 = a, 2 = b, 3 = c, 4 = d; 9 = an inserted x.
struct LoopCase {
    // Becomes part of the test's name through the generator at the end of the table, so it must be
    // unique there and made of letters, digits or underscores.
    std::string name;
    std::function<void(VArray<SInt32>&, SInt32 visited)> body;
    Values visits;
    Values after;
};

class ForwardLoop : public testing::TestWithParam<LoopCase> {};

TEST_P(ForwardLoop, SurvivesTheBody) {
    VArray<SInt32> array;
    Fill(array, {1, 2, 3});
    Values visits;
    VArrayIterator<SInt32> it(array);
    SInt32 value;
    // The cap of 20 visits turns a cursor that keeps finding elements into a failed comparison
    // instead of an endless loop; the longest list expected in the table has four.
    while (it.Next(&value) && visits.size() < 20) {
        visits.push_back(value);
        GetParam().body(array, value);
    }
    EXPECT_EQ(visits, GetParam().visits);
    EXPECT_EQ(Contents(array), GetParam().after);
}

// Runs the edit in the pass whose value matches, so a body called after each visit can still
// change the array once. The action finishes before this returns, which lets the lambdas capture
// by reference.
void OnValue(SInt32 wanted, SInt32 visited, const std::function<void()>& action) {
    if (visited == wanted)
        action();
}

// Traced for {1, 2, 3}: on 2 at index 1, removing index 1 leaves the cursor between 1 and 3, so
// Next gives 3 and skips nothing. An insertion at or before the current index pushes the cursor
// up, so the 9 is not visited; one at the next index is. RemoveEveryElementAsVisited can use index
// 0 throughout because the earlier elements are already gone.
INSTANTIATE_TEST_SUITE_P(
    Table, ForwardLoop,
    testing::Values(
        LoopCase{"RemoveCurrent",
                 [](VArray<SInt32>& a, SInt32 v) { OnValue(2, v, [&] { a.RemoveItemAt(1); }); },
                 {1, 2, 3},
                 {1, 3}},
        LoopCase{"RemoveCurrentAtTheEnd",
                 [](VArray<SInt32>& a, SInt32 v) { OnValue(3, v, [&] { a.RemoveItemAt(2); }); },
                 {1, 2, 3},
                 {1, 2}},
        LoopCase{"RemoveEveryElementAsVisited", [](VArray<SInt32>& a, SInt32) { a.RemoveItemAt(0); }, {1, 2, 3}, {}},
        LoopCase{"InsertBeforeCurrent",
                 [](VArray<SInt32>& a, SInt32 v) { OnValue(1, v, [&] { a.InsertItemAt(0, 9); }); },
                 {1, 2, 3},
                 {9, 1, 2, 3}},
        LoopCase{"InsertAtFrontWithMinusOne",
                 [](VArray<SInt32>& a, SInt32 v) { OnValue(2, v, [&] { a.InsertItemAt(-1, 9); }); },
                 {1, 2, 3},
                 {9, 1, 2, 3}},
        LoopCase{"InsertRightAfterCurrent",
                 [](VArray<SInt32>& a, SInt32 v) { OnValue(1, v, [&] { a.InsertItemAt(1, 9); }); },
                 {1, 9, 2, 3},
                 {1, 9, 2, 3}},
        LoopCase{"AppendWhileOnTheLast",
                 [](VArray<SInt32>& a, SInt32 v) { OnValue(3, v, [&] { a.AppendItem(9); }); },
                 {1, 2, 3, 9},
                 {1, 2, 3, 9}},
        LoopCase{"RemoveTheNext",
                 [](VArray<SInt32>& a, SInt32 v) { OnValue(2, v, [&] { a.RemoveItemAt(2); }); },
                 {1, 2},
                 {1, 2}},
        LoopCase{"RemoveThePrevious",
                 [](VArray<SInt32>& a, SInt32 v) { OnValue(2, v, [&] { a.RemoveItemAt(0); }); },
                 {1, 2, 3},
                 {2, 3}},
        LoopCase{"RemoveCurrentAndTheNext",
                 [](VArray<SInt32>& a, SInt32 v) { OnValue(2, v, [&] { a.RemoveItemsAt(1, 2); }); },
                 {1, 2},
                 {1}},
        LoopCase{"RemoveCurrentThenInsertIntoTheGap",
                 [](VArray<SInt32>& a, SInt32 v) {
                     OnValue(2, v, [&] {
                         a.RemoveItemAt(1);
                         // The 9 lands at index 1, where the removed 2 stood, and counts as lying
                         // before the cursor: the next visit is 3, not 9.
                         a.InsertItemAt(1, 9);
                     });
                 },
                 {1, 2, 3},
                 {1, 9, 3}},
        LoopCase{"RemoveCurrentThenTheFollower",
                 [](VArray<SInt32>& a, SInt32 v) {
                     OnValue(1, v, [&] {
                         a.RemoveItemAt(0);
                         // After the first removal the follower 2 has moved to index 0, so the
                         // same index removes it and the cursor's gap must now lead to 3.
                         a.RemoveItemAt(0);
                     });
                 },
                 {1, 3},
                 {3}},
        LoopCase{"RemoveAll",
                 [](VArray<SInt32>& a, SInt32 v) { OnValue(2, v, [&] { a.RemoveAllItems(); }); },
                 {1, 2},
                 {}}),
    [](const testing::TestParamInfo<LoopCase>& info) { return info.param.name; });

// Previous from past the end lands on index 2, then 1, then 0. Removing the current element leaves
// those before it in place, so going backwards needs no index correction.
TEST(VArrayIterator, BackwardLoopRemovingEachElementVisitsAll) {
    VArray<SInt32> array;
    Fill(array, {1, 2, 3});
    VArrayIterator<SInt32> it(array);
    it.ResetTo(VArrayIteratorBase::kPastEnd);
    Values visits;
    SInt32 value;
    while (it.Previous(&value)) {
        visits.push_back(value);
        ASSERT_EQ(array.RemoveItemAt(it.GetCurrentIndex()), noErr);
    }
    EXPECT_EQ(visits, (Values{3, 2, 1}));
    EXPECT_EQ(array.GetCount(), 0);
}

TEST(VArrayIterator, BackwardLoopRemovingSomeElements) {
    VArray<SInt32> array;
    Fill(array, {1, 2, 3, 4});
    VArrayIterator<SInt32> it(array, true, VArrayIteratorBase::kPastEnd);
    Values visits;
    SInt32 value;
    while (it.Previous(&value)) {
        visits.push_back(value);
        if (value % 2 == 0)
            array.RemoveItemAt(it.GetCurrentIndex());
    }
    EXPECT_EQ(visits, (Values{4, 3, 2, 1}));
    EXPECT_EQ(Contents(array), (Values{1, 3}));
}

TEST(VArrayIterator, StepsBackAndForth) {
    VArray<SInt32> array;
    Fill(array, {1, 2, 3});
    VArrayIterator<SInt32> it(array);
    SInt32 value = 0;
    EXPECT_FALSE(it.Previous(&value));  // stays before the first
    EXPECT_EQ(it.GetCurrentIndex(), -1);
    EXPECT_FALSE(it.Current(&value));
    ASSERT_TRUE(it.Next(&value));
    ASSERT_TRUE(it.Next(&value));
    EXPECT_EQ(value, 2);
    ASSERT_TRUE(it.Previous(&value));
    EXPECT_EQ(value, 1);
    // Falls back to before the first, so the following Next gives 1 again and not 2. Current then
    // reads 1 without moving the cursor.
    EXPECT_FALSE(it.Previous(&value));
    ASSERT_TRUE(it.Next(&value));
    EXPECT_EQ(value, 1);
    ASSERT_TRUE(it.Current(&value));
    EXPECT_EQ(value, 1);
}

struct ResetCase {
    SInt32 index;
    SInt32 current;
    SInt32 next;
};

class IteratorReset : public testing::TestWithParam<ResetCase> {};

TEST_P(IteratorReset, PlacesTheCursor) {
    VArray<SInt32> array;
    Fill(array, {1, 2, 3});
    VArrayIterator<SInt32> it(array);
    it.ResetTo(GetParam().index);
    EXPECT_EQ(it.GetCurrentIndex(), GetParam().current);
    EXPECT_EQ(it.GetNextIndex(), GetParam().next);
}

// -2 stands for past the end: 3 and INT_MAX, both beyond the last element, end there, and the last
// element, index 2, has it as its next index. Negative values other than -2 put the cursor before
// the first, where the next index is 0.
INSTANTIATE_TEST_SUITE_P(Table, IteratorReset,
                         testing::Values(ResetCase{-2, -2, -2}, ResetCase{3, -2, -2}, ResetCase{INT_MAX, -2, -2},
                                         ResetCase{-1, -1, 0}, ResetCase{-7, -1, 0}, ResetCase{-4, -1, 0},
                                         ResetCase{0, 0, 1}, ResetCase{1, 1, 2}, ResetCase{2, 2, -2}));

TEST(VArrayIterator, OnAnEmptyArrayAnswersFalse) {
    VArray<SInt32> array;
    VArrayIterator<SInt32> it(array);
    SInt32 value;
    EXPECT_FALSE(it.Next(&value));
    EXPECT_FALSE(it.Previous(&value));
    array.AppendItem(5);
    // Places the cursor explicitly, so the last step does not depend on where the two failed calls
    // left it.
    it.ResetTo(-1);
    ASSERT_TRUE(it.Next(&value));
    EXPECT_EQ(value, 5);
}

TEST(VArrayIterator, BeforeTheFirstSeesElementsInsertedLater) {
    VArray<SInt32> array;
    // Created while the array is empty and not moved before the insertions, so it still stands
    // before the first element and sees both.
    VArrayIterator<SInt32> it(array);
    Fill(array, {1, 2});
    Values visits;
    SInt32 value;
    while (it.Next(&value))
        visits.push_back(value);
    EXPECT_EQ(visits, (Values{1, 2}));
}

TEST(VArrayIterator, OutlivesItsArray) {
    auto array = std::make_unique<VArray<SInt32>>();
    Fill(*array, {1, 2, 3});
    VArrayIterator<SInt32> byValue(*array);
    VArrayIterator<SInt32> byPointer(*array, false);
    SInt32 value;
    ASSERT_TRUE(byValue.Next(&value));
    array.reset();
    EXPECT_FALSE(byValue.Next(&value));
    EXPECT_FALSE(byValue.Previous(&value));
    EXPECT_FALSE(byValue.Current(&value));
    EXPECT_EQ(byValue.GetCurrentIndex(), VArrayIteratorBase::kArrayDied);
    EXPECT_EQ(byValue.GetArray(), nullptr);
    // ResetTo cannot bring a cursor back once its array is gone; the answer stays kArrayDied.
    byValue.ResetTo(0);
    EXPECT_EQ(byValue.GetCurrentIndex(), VArrayIteratorBase::kArrayDied);
    SInt32* pointer = &value;
    EXPECT_FALSE(byPointer.NextPtr(&pointer));
    EXPECT_EQ(pointer, nullptr);
    EXPECT_FALSE(byPointer.IsPointerMode());
}  // the iterators' destructors must not touch the dead array

TEST(VArrayIterator, PointerModeLocksGrowthUntilItEnds) {
    VArray<SInt32> array;
    Fill(array, {1, 2, 3});
    {
        VArrayIterator<SInt32> it(array, false);
        EXPECT_EQ(array.AppendItem(4), paramErr);
        EXPECT_EQ(array.InsertItemAt(0, 4), paramErr);
        // Refused although overwriting an element needs no more memory: the lock bars SetItemAt as
        // well as growth.
        EXPECT_EQ(array.SetItemAt(0, 4), paramErr);
        EXPECT_EQ(Contents(array), (Values{1, 2, 3}));

        SInt32* item;
        ASSERT_TRUE(it.NextPtr(&item));
        *item = 10;  // writes through to the array
        ASSERT_TRUE(it.NextPtr(&item));
        EXPECT_EQ(*item, 2);
        // Removals stay allowed: they move bytes inside the same allocation.
        EXPECT_EQ(array.RemoveItemAt(1), noErr);
        // 3 has moved down from index 2 to index 1; the cursor, left in the gap by the removal,
        // hands out its new address.
        ASSERT_TRUE(it.NextPtr(&item));
        EXPECT_EQ(*item, 3);
        EXPECT_FALSE(it.NextPtr(&item));
        EXPECT_EQ(item, nullptr);
        // The failed NextPtr moved the cursor past the end, so stepping back gives the last
        // element again and not the one before it.
        ASSERT_TRUE(it.PreviousPtr(&item));
        EXPECT_EQ(*item, 3);
    }
    EXPECT_EQ(array.AppendItem(4), noErr);
    EXPECT_EQ(Contents(array), (Values{10, 3, 4}));
}

TEST(VArrayIterator, EveryPointerCursorHoldsItsOwnLock) {
    VArray<SInt32> array;
    Fill(array, {1});
    auto first = std::make_unique<VArrayIterator<SInt32>>(array, false);
    {
        VArrayIterator<SInt32> second(array, false);
        EXPECT_EQ(array.GetStorage().GetLockCount(), 2);
    }
    // The inner cursor's end lowers the lock count from 2 to 1, and growth stays refused until it
    // reaches 0.
    EXPECT_EQ(array.AppendItem(2), paramErr);
    first.reset();
    EXPECT_EQ(array.GetStorage().GetLockCount(), 0);
    EXPECT_EQ(array.AppendItem(2), noErr);
}

TEST(VArrayIterator, AssignIsRefusedWhilePointersAreOut) {
    VArray<SInt32> array, other;
    Fill(array, {1, 2});
    Fill(other, {7});
    VArrayIterator<SInt32> it(array, false);
    SInt32* item;
    ASSERT_TRUE(it.NextPtr(&item));
    EXPECT_EQ(array.Assign(other), paramErr);
    EXPECT_EQ(*item, 1);
    EXPECT_EQ(Contents(array), (Values{1, 2}));
}

TEST(VArrayIterator, ByValueCursorHandsOutNoPointers) {
    VArray<SInt32> array;
    Fill(array, {1});
    VArrayIterator<SInt32> it(array);
    SInt32 dummy;
    SInt32* item = &dummy;
    EXPECT_FALSE(it.NextPtr(&item));
    EXPECT_EQ(item, nullptr);
    EXPECT_EQ(array.AppendItem(2), noErr);
}

// Cursors 1 and 3 survive the resets. The insertion moves them to indexes 2 and 4 of {9, 1, 2, 3,
// 4, 5}; removing index 4 takes the 4 from under cursor 3, while cursor 1 stays on 2.
TEST(VArrayIterator, ManyCursorsStayRightWhenSomeGoAway) {
    VArray<SInt32> array;
    Fill(array, {1, 2, 3, 4, 5});
    std::vector<std::unique_ptr<VArrayIterator<SInt32>>> cursors;
    for (SInt32 start = 0; start < 5; ++start)
        cursors.push_back(std::make_unique<VArrayIterator<SInt32>>(array, true, start));
    // Unregister from the middle, the newest and the oldest of the list.
    cursors[2].reset();
    cursors[4].reset();
    cursors[0].reset();
    array.InsertItemAt(0, 9);  // everyone moves up by one
    array.RemoveItemAt(4);     // element 4, where cursor 3 stands
    SInt32 value;
    ASSERT_TRUE(cursors[1]->Current(&value));
    EXPECT_EQ(value, 2);
    EXPECT_EQ(cursors[3]->GetCurrentIndex(), VArrayIteratorBase::kCurrentRemoved);
    ASSERT_TRUE(cursors[3]->Next(&value));
    EXPECT_EQ(value, 5);
}

}  // namespace
