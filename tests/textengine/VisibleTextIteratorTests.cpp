#include "textengine/CFoldList.h"
#include "textengine/VisibleTextIterator.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

constexpr SInt32 kNoPrevious = static_cast<SInt32>(0x80000001u);
constexpr SInt32 kNone = 0x7FFFFFFF;

// A gapped buffer "abcd" + 4 gap units + "efgh": text offsets 0-3 before the
// gap, 4-7 after it.
struct GappedText {
    std::vector<UniChar> units = {u'a', u'b', u'c', u'd', 0, 0, 0, 0, u'e', u'f', u'g', u'h'};
    static constexpr SInt32 kGapStart = 4;
    static constexpr SInt32 kGapLength = 4;
    const UniChar* At(size_t index) const { return units.data() + index; }
};

TEST(VisibleTextIterator, WithoutFoldListEveryQueryAnswersItsNoFoldValue) {
    GappedText text;
    VisibleTextIterator iterator(text.At(0), GappedText::kGapStart, GappedText::kGapLength, text.At(2), nullptr, 0);
    EXPECT_EQ(iterator.GetPreviousFoldEnd(), kNoPrevious);
    EXPECT_EQ(iterator.GetCurrentOffset(), kNone);
    EXPECT_EQ(iterator.GetFoldEnd(), kNone);
}

TEST(VisibleTextIterator, FoldQueriesFollowTheFoldIndex) {
    GappedText text;
    CFoldList folds;
    ASSERT_EQ(folds.AddRange(1, 3), noErr);
    ASSERT_EQ(folds.AddRange(5, 7), noErr);

    struct Case {
        SInt32 foldIndex;
        SInt32 previousEnd;
        SInt32 foldEnd;
        bool offsetKnown;
    };
    const Case cases[] = {
        {0, kNoPrevious, 3, true},  // index -1 is outside the list
        {1, 3, 7, true},
        {2, 7, kNone, false},  // past the last fold
        {3, kNoPrevious, kNone, true},
        {-1, kNoPrevious, kNone, true},
        {INT32_MIN, kNoPrevious, kNone, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.foldIndex);
        VisibleTextIterator iterator(text.At(0), GappedText::kGapStart, GappedText::kGapLength, text.At(9), &folds,
                                     c.foldIndex);
        EXPECT_EQ(iterator.GetPreviousFoldEnd(), c.previousEnd);
        EXPECT_EQ(iterator.GetFoldEnd(), c.foldEnd);
        EXPECT_EQ(iterator.GetCurrentOffset(), c.offsetKnown ? 5 : kNone);
    }
}

TEST(VisibleTextIterator, CurrentOffsetStepsOverTheGap) {
    GappedText text;
    CFoldList folds;
    ASSERT_EQ(folds.AddRange(0, 1), noErr);
    struct Case {
        size_t pointer;
        SInt32 offset;
    };
    const Case cases[] = {
        {0, 0},
        {3, 3},   // just before the gap: the distance itself
        {8, 4},   // just after the gap: the distance less the gap
        {11, 7},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pointer);
        VisibleTextIterator iterator(text.At(0), GappedText::kGapStart, GappedText::kGapLength, text.At(c.pointer),
                                     &folds, 0);
        EXPECT_EQ(iterator.GetCurrentOffset(), c.offset);
    }
    // A pointer at the gap start itself counts as past it.
    VisibleTextIterator atGap(text.At(0), GappedText::kGapStart, GappedText::kGapLength, text.At(4), &folds, 0);
    EXPECT_EQ(atGap.GetCurrentOffset(), 0);
}

}  // namespace
