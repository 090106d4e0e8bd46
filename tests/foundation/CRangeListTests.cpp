/*
 * Exercises a list of half-open integer ranges: adding, removing, finding, shifting after a text
 * edit, copying and bounds. The table-driven suites fill a list through Load, run one operation on
 * it, and compare the whole result, read back by Contents, with the expected ranges. The plain
 * tests cover state that lasts over several calls, such as the merge flag and the bounds. One
 * longer run checks the list against a simple bitmap model. Several operations come in two forms:
 * without an error pointer they return the OSErr, and with one they return a bool and store the
 * error through it.
 */
#include "foundation/CRangeList.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace {

using Ranges = std::vector<std::pair<SInt32, SInt32>>;

// Copies the ranges in list order without sorting or joining them, so a misplaced or unmerged
// range shows up in the comparison.
Ranges Contents(const CRangeList& list) {
    Ranges out;
    for (SInt32 i = 0; i < list.GetCount(); ++i) {
        SInt32 start, end;
        list.GetRange(i, &start, &end);
        out.emplace_back(start, end);
    }
    return out;
}

// Builds the list range by range, appending in the order given.
void Load(CRangeList& list, const Ranges& ranges) {
    // Merging is switched off while loading so that the list holds exactly the ranges of the table
    // row, and then the caller's setting is put back, because the operation under test depends on
    // it.
    bool merge = list.GetMerge();
    list.SetMerge(false);
    for (auto [start, end] : ranges)
        ASSERT_EQ(list.AddRange(start, end), noErr);
    list.SetMerge(merge);
}

std::string Show(const Ranges& ranges) {
    std::string out = "{";
    for (auto [s, e] : ranges)
        out += "[" + std::to_string(s) + "," + std::to_string(e) + "]";
    return out + "}";
}

// One row for the add and remove tables: the starting ranges, the span passed to the call, and the
// expected error, return value and final contents.
struct EditCase {
    Ranges before;
    SInt32 a;
    SInt32 b;
    OSErr status;
    // Expected bool result. It is also true in the paramErr rows, where the contents stay as they
    // were, so true alone does not prove that the list was modified.
    bool changed;
    Ranges after;
};

// Labels a failing row, for example "{[0,8]} with 3,4".
std::string CaseName(const EditCase& c) { return Show(c.before) + " with " + std::to_string(c.a) + "," + std::to_string(c.b); }

class AddRange : public testing::TestWithParam<EditCase> {};

TEST_P(AddRange, MergesIntoPlace) {
    const EditCase& c = GetParam();
    CRangeList list;
    Load(list, c.before);
    // Starts at a value other than noErr, so a successful call has to write the error itself for
    // the check to pass.
    OSErr err = 1;
    EXPECT_EQ(list.AddRange(c.a, c.b, &err), c.changed) << CaseName(c);
    EXPECT_EQ(err, c.status) << CaseName(c);
    EXPECT_EQ(Contents(list), c.after) << CaseName(c);
}

// Covers reversed ends (5,3 is stored as 3,5), touching, overlapping, covered and empty spans.
// Adding 2,8 to {0,1},{3,4},{6,7},{9,10} swallows the two middle ranges, while 1 and 9 lie outside
// the span, so the outer two stay separate. An empty span is kept as a range of its own when it
// stands alone, as 5,5 does beside {0,3}, but it changes nothing when it touches an existing
// range, as 3,3 does.
INSTANTIATE_TEST_SUITE_P(
    Table, AddRange,
    testing::Values(EditCase{{}, 3, 5, noErr, true, {{3, 5}}}, EditCase{{}, 5, 3, noErr, true, {{3, 5}}},
                    EditCase{{{0, 5}}, 5, 8, noErr, true, {{0, 8}}},  // touching ranges merge
                    EditCase{{{0, 8}}, 10, 12, noErr, true, {{0, 8}, {10, 12}}},
                    EditCase{{{0, 8}, {10, 12}}, 7, 11, noErr, true, {{0, 12}}},
                    EditCase{{{0, 8}, {10, 12}}, 8, 10, noErr, true, {{0, 12}}},
                    EditCase{{{0, 8}}, 2, 5, noErr, false, {{0, 8}}},  // already covered
                    EditCase{{{0, 8}}, 0, 8, noErr, false, {{0, 8}}},
                    EditCase{{{4, 8}}, 0, 2, noErr, true, {{0, 2}, {4, 8}}},
                    EditCase{{{4, 8}}, 2, 4, noErr, true, {{2, 8}}},
                    EditCase{{{4, 8}}, 2, 9, noErr, true, {{2, 9}}},
                    EditCase{{{0, 1}, {3, 4}, {6, 7}, {9, 10}}, 2, 8, noErr, true, {{0, 1}, {2, 8}, {9, 10}}},
                    EditCase{{{0, 1}, {3, 4}, {6, 7}}, 4, 6, noErr, true, {{0, 1}, {3, 7}}},
                    EditCase{{{2, 2}}, 2, 2, noErr, false, {{2, 2}}},
                    EditCase{{{0, 3}}, 5, 5, noErr, true, {{0, 3}, {5, 5}}},
                    EditCase{{{0, 3}}, 3, 3, noErr, false, {{0, 3}}},
                    EditCase{{{0, 3}}, -1, 3, paramErr, true, {{0, 3}}}));

TEST(CRangeList, WithoutMergingAppendsInOrder) {
    CRangeList list;
    list.SetMerge(false);
    EXPECT_TRUE(list.AddRange(9, 10, nullptr));
    EXPECT_TRUE(list.AddRange(1, 2, nullptr));
    EXPECT_TRUE(list.AddRange(1, 2, nullptr));
    EXPECT_EQ(Contents(list), (Ranges{{9, 10}, {1, 2}, {1, 2}}));
    // With merging off the bounds are the start of the first entry and the end of the last one,
    // not the smallest and largest values: here 9 and 2, although the list spans 1 to 10.
    SInt32 first, last;
    EXPECT_TRUE(list.GetBounds(&first, &last));
    EXPECT_EQ(first, 9);
    EXPECT_EQ(last, 2);
}

class RemoveRange : public testing::TestWithParam<EditCase> {};

TEST_P(RemoveRange, TakesExactlyTheSpan) {
    const EditCase& c = GetParam();
    CRangeList list;
    Load(list, c.before);
    OSErr err = 1;
    EXPECT_EQ(list.RemoveRange(c.a, c.b, &err), c.changed) << CaseName(c);
    EXPECT_EQ(err, c.status) << CaseName(c);
    EXPECT_EQ(Contents(list), c.after) << CaseName(c);
}

// A range that merely touches the span survives, and a span ending inside a range trims or splits
// it. Empty ranges follow their own rule: 2,2 removes a stored {2,2}, yet the empty span 6,6
// leaves {5,8} whole instead of splitting it. An empty range on the edge of the span goes too, as
// {3,3} does when 3,6 is removed.
INSTANTIATE_TEST_SUITE_P(
    Table, RemoveRange,
    testing::Values(EditCase{{{0, 8}}, 3, 4, noErr, true, {{0, 3}, {4, 8}}},  // split
                    EditCase{{{0, 5}, {9, 12}}, 5, 9, noErr, false, {{0, 5}, {9, 12}}},  // only touching
                    EditCase{{{2, 2}, {5, 8}}, 2, 2, noErr, true, {{5, 8}}},
                    EditCase{{{5, 8}}, 6, 6, noErr, false, {{5, 8}}},
                    EditCase{{{0, 8}}, 0, 8, noErr, true, {}}, EditCase{{{2, 6}}, 0, 9, noErr, true, {}},
                    EditCase{{{0, 8}}, 0, 3, noErr, true, {{3, 8}}},
                    EditCase{{{0, 8}}, 5, 8, noErr, true, {{0, 5}}},
                    EditCase{{{0, 8}}, 6, 10, noErr, true, {{0, 6}}},
                    EditCase{{{0, 4}, {6, 8}, {10, 14}}, 2, 12, noErr, true, {{0, 2}, {12, 14}}},
                    EditCase{{{0, 4}, {6, 8}, {10, 14}}, 4, 10, noErr, true, {{0, 4}, {10, 14}}},
                    EditCase{{{0, 4}, {5, 5}, {6, 8}}, 4, 6, noErr, true, {{0, 4}, {6, 8}}},  // empty inside goes
                    EditCase{{{3, 3}, {5, 9}}, 3, 6, noErr, true, {{6, 9}}},
                    EditCase{{{10, 12}}, 2, 5, noErr, false, {{10, 12}}},
                    EditCase{{}, 2, 5, noErr, false, {}},
                    EditCase{{{0, 8}}, 9, -3, paramErr, true, {{0, 8}}}));

// One edit: the text in [start, end) is replaced by newLength units, so everything behind it moves
// by newLength - (end - start).
struct AdjustCase {
    Ranges before;
    SInt32 start;
    SInt32 end;
    SInt32 newLength;
    Ranges after;
};

class AdjustForEdit : public testing::TestWithParam<AdjustCase> {};

TEST_P(AdjustForEdit, RangesFollowTheText) {
    const AdjustCase& c = GetParam();
    CRangeList list;
    Load(list, c.before);
    EXPECT_EQ(list.AdjustForEdit(c.start, c.end, c.newLength), noErr);
    EXPECT_EQ(Contents(list), c.after) << Show(c.before) << " edit [" << c.start << "," << c.end << ") to "
                                       << c.newLength;
}

// Ends at or before the edit's start stay put, while a range start at that point moves behind the
// new text: replacing 3,5 with 4 units turns {3,8} into {7,10}. Positions inside the edit also
// land behind the new text. For {0,2},{4,6} with 1,5 replaced by 1 unit, the end 2 and the start 4
// both become 1 + 1 = 2 and the end 6 becomes 3, so {0,2} and {2,3} join as {0,3}.
INSTANTIATE_TEST_SUITE_P(
    Table, AdjustForEdit,
    testing::Values(AdjustCase{{{0, 8}}, 3, 5, 4, {{0, 10}}},      // replaced inside a range: it grows
                    AdjustCase{{{12, 14}}, 10, 10, 2, {{14, 16}}},  // inserted before: it moves
                    AdjustCase{{{0, 8}}, 3, 3, 2, {{0, 10}}},       // inserted inside
                    AdjustCase{{{0, 8}}, 0, 0, 2, {{2, 10}}},       // inserted at its start
                    AdjustCase{{{0, 8}}, 8, 8, 2, {{0, 8}}},        // inserted at its end
                    AdjustCase{{{0, 8}}, 2, 6, 0, {{0, 4}}},        // deleted inside
                    AdjustCase{{{4, 8}}, 2, 6, 0, {{2, 4}}},        // deleted across its start
                    AdjustCase{{{0, 4}}, 2, 6, 0, {{0, 2}}},        // deleted across its end
                    AdjustCase{{{2, 4}, {8, 9}}, 1, 5, 0, {{4, 5}}},  // a range inside the deletion goes
                    AdjustCase{{{0, 3}, {5, 8}}, 3, 5, 0, {{0, 6}}},  // the edit joins touching neighbours
                    AdjustCase{{{0, 3}}, 3, 5, 0, {{0, 3}}},
                    AdjustCase{{{5, 8}}, 3, 5, 0, {{3, 6}}},
                    AdjustCase{{{3, 8}}, 3, 5, 4, {{7, 10}}},
                    AdjustCase{{{0, 2}, {4, 6}, {8, 10}}, 3, 3, 5, {{0, 2}, {9, 11}, {13, 15}}},
                    AdjustCase{{{0, 2}, {4, 6}}, 1, 5, 1, {{0, 3}}},  // both sides merge over the edit
                    AdjustCase{{{2, 2}}, 2, 2, 3, {}},      // an empty range at the insertion goes
                    AdjustCase{{{0, 8}}, 2, 4, 2, {{0, 8}}}));  // same length: nothing moves

TEST(CRangeList, AdjustForEditRefusesNegativeInput) {
    CRangeList list;
    EXPECT_EQ(list.AdjustForEdit(0, 0, 2), noErr);  // empty list
    Load(list, {{1, 2}});
    EXPECT_EQ(list.AdjustForEdit(-1, 0, 2), paramErr);
    EXPECT_EQ(list.AdjustForEdit(0, 0, -2), paramErr);
    // Both refused calls must have left the ranges untouched.
    EXPECT_EQ(Contents(list), (Ranges{{1, 2}}));
}

// One search: strict leaves out ranges that only touch the span, and index and count describe the
// run of matching ranges.
struct FindCase {
    Ranges list;
    SInt32 a;
    SInt32 b;
    bool strict;
    bool found;
    SInt32 index;
    SInt32 count;
};

class FindRanges : public testing::TestWithParam<FindCase> {};

TEST_P(FindRanges, FindsTheRunThatMeetsTheSpan) {
    const FindCase& c = GetParam();
    CRangeList list;
    Load(list, c.list);
    // No row expects -9, so an index that was never written fails the comparison.
    SInt32 index = -9, count = -9;
    EXPECT_EQ(list.FindRanges(c.a, c.b, &index, &count, c.strict), c.found)
        << Show(c.list) << " " << c.a << "," << c.b << (c.strict ? " strict" : "");
    EXPECT_EQ(index, c.index) << Show(c.list) << " " << c.a << "," << c.b;
    // The count is compared only for a successful search; the index is checked in both cases.
    if (c.found) {
        EXPECT_EQ(count, c.count) << Show(c.list) << " " << c.a << "," << c.b;
    }
}

// The gaps of two leave room both for a span that meets nothing (5,5) and for one that touches the
// ranges on either side (4,6).
const Ranges kThree = {{2, 4}, {6, 8}, {10, 12}};

// When nothing is found, the index is the place where the span would belong: 0 before the first
// range, 1 for 5,5 and 3 past the end. The span 4,6 touches two ranges, giving index 0 and count
// 2, but in strict mode it finds none and reports index 1. Strict mode still finds an empty range:
// {6,6} matches both 5,7 and 6,6.
INSTANTIATE_TEST_SUITE_P(
    Table, FindRanges,
    testing::Values(FindCase{{}, 1, 2, false, false, 0, 0}, FindCase{kThree, 0, 1, false, false, 0, 0},
                    FindCase{kThree, 13, 14, false, false, 3, 0}, FindCase{kThree, 5, 5, false, false, 1, 0},
                    FindCase{kThree, 3, 7, false, true, 0, 2}, FindCase{kThree, 4, 6, false, true, 0, 2},
                    FindCase{kThree, 4, 6, true, false, 1, 0}, FindCase{kThree, 4, 7, true, true, 1, 1},
                    FindCase{kThree, 3, 6, true, true, 0, 1}, FindCase{kThree, 0, 20, true, true, 0, 3},
                    FindCase{kThree, 12, 12, false, true, 2, 1}, FindCase{kThree, 12, 12, true, false, 3, 0},
                    FindCase{kThree, 2, 2, false, true, 0, 1}, FindCase{kThree, 8, 10, false, true, 1, 2},
                    FindCase{{{2, 4}, {6, 6}, {8, 9}}, 5, 7, true, true, 1, 1},
                    FindCase{{{2, 4}, {6, 6}, {8, 9}}, 6, 6, true, true, 1, 1}));

TEST(CRangeList, SetRangeMakesOneRange) {
    CRangeList list;
    Load(list, {{0, 1}, {4, 5}});
    OSErr err;
    EXPECT_TRUE(list.SetRange(7, 2, &err));
    EXPECT_EQ(err, noErr);
    EXPECT_EQ(Contents(list), (Ranges{{2, 7}}));
    // Setting the range the list already holds counts as no change.
    EXPECT_FALSE(list.SetRange(2, 7, &err));
    EXPECT_EQ(list.SetRange(-1, 3), paramErr);
    // The bool form returns true for a refused call as well, so callers must read the error to
    // tell it from a change.
    EXPECT_TRUE(list.SetRange(-1, 3, &err));
    EXPECT_EQ(err, paramErr);
    EXPECT_EQ(Contents(list), (Ranges{{2, 7}}));
}

TEST(CRangeList, RemoveRangesAtChecksItsSpan) {
    CRangeList list;
    Load(list, {{0, 1}, {2, 3}, {4, 5}});
    OSErr err;
    // A count of zero is a valid request that does nothing, not a parameter error.
    EXPECT_FALSE(list.RemoveRangesAt(1, 0, &err));
    EXPECT_EQ(err, noErr);
    // Index 2 is valid in a list of three, but two ranges from there would run past the end.
    EXPECT_EQ(list.RemoveRangesAt(2, 2), paramErr);
    EXPECT_EQ(list.RemoveRangesAt(-1, 1), paramErr);
    EXPECT_TRUE(list.RemoveRangesAt(0, 2, &err));
    EXPECT_EQ(err, noErr);
    EXPECT_EQ(Contents(list), (Ranges{{4, 5}}));
}

TEST(CRangeList, BoundsAndLengthFollowEveryChange) {
    CRangeList list;
    SInt32 first = -1, last = -1;
    EXPECT_FALSE(list.GetBounds(&first, &last));
    // On an empty list GetBounds returns false yet still writes both outputs, replacing the -1
    // values.
    EXPECT_EQ(first, 0);
    EXPECT_EQ(last, 0);
    list.AddRange(10, 12);
    list.AddRange(2, 5);
    EXPECT_TRUE(list.GetBounds(&first, &last));
    EXPECT_EQ(first, 2);
    EXPECT_EQ(last, 12);
    // Sums the lengths of the ranges and leaves the gap out: 3 for {2,5} plus 2 for {10,12}.
    EXPECT_EQ(list.GetTotalLength(), 5);
    SInt32 start = -1, end = -1;
    EXPECT_FALSE(list.GetRange(2, &start, &end));
    EXPECT_EQ(start, 0);
    EXPECT_EQ(end, 0);
    EXPECT_EQ(list.Clear(), noErr);
    EXPECT_EQ(list.GetCount(), 0);
    // Bounds set by hand on an empty list are handed back, while the false result still says that
    // there are no ranges.
    list.SetCachedBounds(7, 9);
    EXPECT_FALSE(list.GetBounds(&first, &last));
    EXPECT_EQ(first, 7);
    EXPECT_EQ(last, 9);
}

TEST(CRangeList, CopiesAndCompares) {
    CRangeList list;
    Load(list, {{1, 2}, {5, 9}});
    // Switched off before copying so that the check on the copy's flag can tell a copied setting
    // from the merging default.
    list.SetMerge(false);
    OSErr err = 1;
    CRangeList copy(list, &err);
    EXPECT_EQ(err, noErr);
    EXPECT_EQ(Contents(copy), Contents(list));
    EXPECT_FALSE(copy.GetMerge());
    EXPECT_TRUE(copy == list);
    CRangeList other(list);
    other.AddRange(20, 21);
    EXPECT_FALSE(other == list);
    EXPECT_EQ(copy.Assign(other), noErr);
    EXPECT_TRUE(copy == other);
    // Adding to one copy and assigning it to another must not reach the list they came from.
    EXPECT_EQ(Contents(list), (Ranges{{1, 2}, {5, 9}}));
}

TEST(CRangeList, AppliesArraysOfRanges) {
    CRangeList list;
    VArray<Range> adds;
    for (Range r : {Range{0, 4}, Range{2, 3}, Range{10, 12}})
        adds.AppendItem(r);
    // The second range changes nothing; the third must still be applied.
    EXPECT_TRUE(list.AddRanges(adds));
    EXPECT_EQ(Contents(list), (Ranges{{0, 4}, {10, 12}}));
    // Applying the same array again finds every range covered, so the result is false.
    EXPECT_FALSE(list.AddRanges(adds));

    VArray<Range> removals;
    // The first removal hits nothing and the second splits {0,4}; one effective entry is enough
    // for a true result.
    for (Range r : {Range{20, 30}, Range{1, 2}})
        removals.AppendItem(r);
    OSErr err = 1;
    EXPECT_TRUE(list.RemoveRanges(removals, &err));
    EXPECT_EQ(err, noErr);
    EXPECT_EQ(Contents(list), (Ranges{{0, 1}, {2, 4}, {10, 12}}));
}

TEST(CRangeList, ManyAdditionsStaySortedAndDisjoint) {
    // A plain model with one flag per unit, where flag p stands for [p, p + 1). Starts stay below
    // 3900 and lengths below 17, so no index reaches 4000.
    CRangeList list;
    std::vector<bool> covered(4000, false);
    for (SInt32 i = 0; i < 600; ++i) {
        // The multiplications scatter the starts in a repeatable way, and the products fit in
        // SInt32 for 600 rounds. The length is 0 whenever i is a multiple of 17, which mixes in
        // empty ranges that set no flag.
        SInt32 start = (i * 7919) % 3900, length = (i * 31) % 17;
        list.AddRange(start, start + length);
        for (SInt32 p = start; p < start + length; ++p)
            covered[p] = true;
        if (i % 5 == 0) {
            SInt32 cut = (i * 104729) % 3900;
            list.RemoveRange(cut, cut + 9);
            for (SInt32 p = cut; p < cut + 9; ++p)
                covered[p] = false;
        }
    }
    Ranges ranges = Contents(list);
    // The comparison is strict, so neighbours that touch count as a failure: they should have been
    // merged.
    for (size_t i = 1; i < ranges.size(); ++i)
        ASSERT_LT(ranges[i - 1].second, ranges[i].first) << "at " << i;
    std::vector<bool> fromList(4000, false);
    for (auto [s, e] : ranges)
        for (SInt32 p = s; p < e; ++p)
            fromList[p] = true;
    EXPECT_EQ(fromList, covered);
}

TEST(CRangeList, BaseDrawsNothing) {
    CRangeList list;
    EXPECT_FALSE(list.HasCustomDrawing());
    CGRect bounds = CGRectMake(0, 0, 10, 10);
    // Capture must begin before Draw, since the message on stderr is the evidence that the base
    // version ran.
    testing::internal::CaptureStderr();
    list.Draw(0, &bounds, nullptr);
    EXPECT_NE(testing::internal::GetCapturedStderr().find("CRangeList::Draw?!?"), std::string::npos);
}

}  // namespace
