/*
 * Checks a tree of nested text ranges by building it, changing it and comparing a text dump of the
 * whole tree with the expected one. Most tests start from the same five-fold sample, so the
 * expected strings can be read against each other. Describe walks the tree level by level, which
 * means that a wrong nesting shows up as well as a wrong offset. Calls that must be refused are
 * followed by a dump or a count to show that the tree stayed as it was.
 */
#include "textengine/CFoldList.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

namespace {

// The tree written as text: "[s,e k {children}]" per fold.
std::string Describe(const CFoldList* level) {
    std::string text;
    // A null level gives an empty text, so callers need not test for one.
    for (SInt32 i = 0; level && i < level->Count(); ++i) {
        SInt32 start, end;
        UInt32 kind;
        level->GetFold(i, &start, &end, &kind);
        text += "[" + std::to_string(start) + "," + std::to_string(end);
        // Kind 0 is left out of the text: a fold printed without "k" has kind 0.
        if (kind)
            text += " k" + std::to_string(kind);
        if (const CFoldList* children = level->GetChildren(i); children && children->Count())
            text += " " + Describe(children);
        text += "]";
    }
    return text;
}

// Folds: [10,100 {[20,40 {[25,30]}] [50,60]}] [200,300]
void AddSample(CFoldList& folds) {
    // The order is deliberately not sorted: [200,300] comes before the folds inside [10,100], and
    // [25,30] before its parent. A failed ASSERT leaves only this helper, not the test that called
    // it.
    ASSERT_EQ(folds.AddFold(10, 100, 1), noErr);
    ASSERT_EQ(folds.AddFold(200, 300, 2), noErr);
    ASSERT_EQ(folds.AddFold(50, 60, 0), noErr);
    ASSERT_EQ(folds.AddFold(25, 30, 0), noErr);
    ASSERT_EQ(folds.AddFold(20, 40, 0), noErr);  // takes [25,30] as its child
}

TEST(CFoldList, AddingNestsFoldsAndRefusesCrossingRanges) {
    CFoldList folds;
    AddSample(folds);
    EXPECT_EQ(Describe(&folds), "[10,100 k1 [20,40 [25,30]][50,60]][200,300 k2]");
    EXPECT_EQ(folds.Count(), 2);
    EXPECT_EQ(folds.CountAll(), 5);

    // The kind 7 given here is dropped: the dump below still shows [20,40] without a kind.
    EXPECT_EQ(folds.AddFold(20, 40, 7), noErr);  // equal range: accepted once
    EXPECT_EQ(folds.CountAll(), 5);
    EXPECT_EQ(folds.AddFold(35, 55, 0), paramErr);  // crosses [20,40] and [50,60]
    // Starts inside [10,100] and ends inside [200,300], so it can be neither parent nor sibling of
    // them.
    EXPECT_EQ(folds.AddFold(90, 250, 0), paramErr);
    EXPECT_EQ(folds.AddFold(-1, 5, 0), paramErr);
    EXPECT_EQ(folds.AddFold(8, 5, 0), paramErr);
    EXPECT_EQ(folds.AddFold(5, 5, 0), noErr);  // empty: nothing to hide
    EXPECT_EQ(Describe(&folds), "[10,100 k1 [20,40 [25,30]][50,60]][200,300 k2]");
    // The two top-level folds become children of the new one, leaving index 0 as the only valid
    // index at the top.
    EXPECT_EQ(folds.AddFold(0, 400, 3), noErr);  // encloses everything
    EXPECT_EQ(Describe(&folds), "[0,400 k3 [10,100 k1 [20,40 [25,30]][50,60]][200,300 k2]]");

    // The -1 values show that a failed GetRange still writes both results, as zeros.
    SInt32 start = -1, end = -1;
    EXPECT_FALSE(folds.GetRange(1, &start, &end));
    EXPECT_EQ(start, 0);
    EXPECT_EQ(end, 0);
    EXPECT_FALSE(folds.GetRange(-1, &start, &end));
}

// A nested tree of folds, however its ranges arrive, is built the same: the
// levels are searched by halving, so the order of arrival must not matter.
TEST(CFoldList, ANestedTreeIsTheSameWhateverOrderItsFoldsArriveIn) {
    // Blocks of 100 units, each holding two nested children, touching siblings.
    std::vector<std::pair<SInt32, SInt32>> ranges;
    // Block 1, for example, gives [100,200] holding [110,140] (with [120,130] inside it) and
    // [140,190]. Siblings touch at 140 and blocks at 200, which must not count as crossing. Four
    // folds in each of 2000 blocks make the 8000 expected below.
    for (SInt32 block = 0; block < 2000; ++block) {
        const SInt32 base = block * 100;
        ranges.push_back({base, base + 100});
        ranges.push_back({base + 10, base + 40});
        ranges.push_back({base + 20, base + 30});
        ranges.push_back({base + 40, base + 90});
    }
    CFoldList inOrder;
    for (const auto& [start, end] : ranges)
        ASSERT_EQ(inOrder.AddFold(start, end, 0), noErr);
    const std::string expected = Describe(&inOrder);
    EXPECT_EQ(inOrder.Count(), 2000);
    EXPECT_EQ(inOrder.CountAll(), 8000);

    // Backwards, a block's [140,190], [120,130] and [110,140] arrive before its [100,200], so each
    // parent has to take in folds already present.
    std::reverse(ranges.begin(), ranges.end());
    CFoldList innermostFirst;
    for (const auto& [start, end] : ranges)
        ASSERT_EQ(innermostFirst.AddFold(start, end, 0), noErr);
    EXPECT_EQ(Describe(&innermostFirst), expected);

    // The fixed seed repeats the same order on each run, so a failure can be reproduced.
    std::shuffle(ranges.begin(), ranges.end(), std::mt19937(7));
    CFoldList shuffled;
    for (const auto& [start, end] : ranges)
        ASSERT_EQ(shuffled.AddFold(start, end, 0), noErr);
    EXPECT_EQ(Describe(&shuffled), expected);
    EXPECT_EQ(shuffled.AddFold(150, 250, 0), paramErr);  // crosses two blocks
    EXPECT_EQ(shuffled.AddFold(110, 140, 0), noErr);     // already there
    EXPECT_EQ(shuffled.CountAll(), 8000);
}

// Each row replaces the text from start to end with newLength units, on a fresh sample. Offsets
// behind the edit move by newLength - (end - start): replacing 25 to 30 by one unit gives 1 - 5 =
// -4, so 100 becomes 96 and [200,300] becomes [196,296]. A fold that the edit covers or cuts is
// removed, but its untouched children survive. Bad arguments must leave the tree unchanged.
TEST(CFoldList, AdjustForEditTable) {
    struct Case {
        SInt32 start, end, newLength;
        OSErr err;
        const char* after;
    };
    const Case cases[] = {
        {5, 5, 3, noErr, "[13,103 k1 [23,43 [28,33]][53,63]][203,303 k2]"},  // insertion before everything
        {10, 10, 2, noErr, "[12,102 k1 [22,42 [27,32]][52,62]][202,302 k2]"},  // at a fold's start: it moves
        {100, 100, 2, noErr, "[10,100 k1 [20,40 [25,30]][50,60]][202,302 k2]"},  // at its end: it stays
        {27, 27, 4, noErr, "[10,104 k1 [20,44 [25,34]][54,64]][204,304 k2]"},  // inside: the enclosing ones grow
        {45, 48, 0, noErr, "[10,97 k1 [20,40 [25,30]][47,57]][197,297 k2]"},  // deletion between folds
        {21, 22, 0, noErr, "[10,99 k1 [20,39 [24,29]][49,59]][199,299 k2]"},  // nested folds behind it move
        {25, 30, 1, noErr, "[10,96 k1 [20,36][46,56]][196,296 k2]"},  // replaces a fold: removed
        {30, 45, 0, noErr, "[10,85 k1 [25,30][35,45]][185,285 k2]"},  // cuts [20,40]: its child takes its place
        {0, 150, 0, noErr, "[50,150 k2]"},  // covers a whole tree
        {250, 350, 10, noErr, "[10,100 k1 [20,40 [25,30]][50,60]]"},  // cuts the end of a fold
        {300, 300, 5, noErr, "[10,100 k1 [20,40 [25,30]][50,60]][200,300 k2]"},
        {-1, 3, 0, paramErr, "[10,100 k1 [20,40 [25,30]][50,60]][200,300 k2]"},
        {3, 1, 0, paramErr, "[10,100 k1 [20,40 [25,30]][50,60]][200,300 k2]"},
        {3, 4, -2, paramErr, "[10,100 k1 [20,40 [25,30]][50,60]][200,300 k2]"},
    };
    for (const Case& c : cases) {
        // Names the row's input in a failure message, since the rows share the same checks.
        SCOPED_TRACE(testing::Message() << c.start << "," << c.end << "," << c.newLength);
        CFoldList folds;
        AddSample(folds);
        EXPECT_EQ(folds.AdjustForEdit(c.start, c.end, c.newLength), c.err);
        EXPECT_EQ(Describe(&folds), c.after);
    }
}

// Index and count address the top level only, where the sample has two folds. A removed fold's
// children move up into its place, so removing both top folds still leaves three. The range is
// checked before anything goes: {1, 2} would run past the end and removes nothing, while {2, 0},
// an empty range at the end, is accepted.
TEST(CFoldList, RemoveFoldsTable) {
    struct Case {
        SInt32 index, count;
        OSErr err;
        const char* after;
    };
    const Case cases[] = {
        {0, 1, noErr, "[20,40 [25,30]][50,60][200,300 k2]"},  // the children take its place
        {1, 1, noErr, "[10,100 k1 [20,40 [25,30]][50,60]]"},
        {0, 2, noErr, "[20,40 [25,30]][50,60]"},  // children are not removed with their parent
        {0, 0, noErr, "[10,100 k1 [20,40 [25,30]][50,60]][200,300 k2]"},
        {1, 2, paramErr, "[10,100 k1 [20,40 [25,30]][50,60]][200,300 k2]"},
        {2, 0, noErr, "[10,100 k1 [20,40 [25,30]][50,60]][200,300 k2]"},
        {-1, 1, paramErr, "[10,100 k1 [20,40 [25,30]][50,60]][200,300 k2]"},
        {0, -1, paramErr, "[10,100 k1 [20,40 [25,30]][50,60]][200,300 k2]"},
        {120, 250, paramErr, "[10,100 k1 [20,40 [25,30]][50,60]][200,300 k2]"},  // offsets, not indexes
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.index << "," << c.count);
        CFoldList folds;
        AddSample(folds);
        EXPECT_EQ(folds.RemoveFolds(c.index, c.count), c.err);
        EXPECT_EQ(Describe(&folds), c.after);
    }
}

TEST(CFoldList, LookupsCopiesAndFlattening) {
    CFoldList folds;
    AddSample(folds);

    SInt32 index = -1, count = -1;
    EXPECT_TRUE(folds.FindOverlapping(90, 210, &index, &count));
    EXPECT_EQ(index, 0);
    EXPECT_EQ(count, 2);
    // Index 1 is still reported though nothing overlaps: it is the place between the two folds.
    EXPECT_FALSE(folds.FindOverlapping(100, 200, &index, &count));  // touching only
    EXPECT_EQ(index, 1);
    // An empty range strictly inside a fold does overlap it.
    EXPECT_TRUE(folds.FindOverlapping(250, 250, &index, &count));
    EXPECT_EQ(index, 1);

    // 26 to 27 lies in [10,100], [20,40] and [25,30]; the innermost wins. The result is the list
    // that holds the fold, and index is the fold's place in that list.
    CFoldList* level = folds.FindEnclosing(26, 27, &index);
    ASSERT_NE(level, nullptr);
    SInt32 start, end;
    level->GetRange(index, &start, &end);
    EXPECT_EQ(start, 25);
    EXPECT_EQ(end, 30);
    EXPECT_EQ(folds.FindEnclosing(150, 150, &index), nullptr);

    // This lookup wants the exact range: [50,60] is found as the second child of [10,100], while
    // 50 to 61 finds nothing.
    level = folds.FindLevelOf(50, 60, &index);
    ASSERT_NE(level, nullptr);
    EXPECT_EQ(level, folds.GetChildren(0));
    EXPECT_EQ(index, 1);
    EXPECT_EQ(folds.FindLevelOf(50, 61, &index), nullptr);

    CFoldList copy;
    // The copy starts with a fold of its own to show that Assign replaces instead of adding;
    // emptying the source afterwards shows that the two share nothing.
    ASSERT_EQ(copy.AddFold(1, 2, 0), noErr);
    ASSERT_EQ(copy.Assign(folds), noErr);
    ASSERT_EQ(folds.RemoveAll(), noErr);
    EXPECT_EQ(folds.CountAll(), 0);
    EXPECT_EQ(Describe(&copy), "[10,100 k1 [20,40 [25,30]][50,60]][200,300 k2]");

    VArray<Range> flat;
    ASSERT_EQ(copy.CopyFlattened(&flat), noErr);
    // Children come before their parent, so [10,100] follows the three folds inside it.
    const Range expected[] = {{25, 30}, {20, 40}, {50, 60}, {10, 100}, {200, 300}};
    ASSERT_EQ(flat.GetCount(), 5);
    for (SInt32 i = 0; i < 5; ++i)
        EXPECT_EQ(flat.GetItemAt(i), expected[i]) << i;
}

}  // namespace
