/*
 * Checks how an iterator over visible text turns a place in a gapped buffer into a text offset and
 * passes a folded range in one step. The first tests build it from raw parts, so that the pointer
 * and the fold index can be set freely, even to values outside the list. The last one builds it
 * from a record and walks from start to end and back, which ties the offsets, the characters and
 * the folds together.
 */
#include "textengine/CFoldList.h"
#include "textengine/VisibleTextIterator.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// The two "no answer" values lie near opposite ends of SInt32, so neither can be mistaken for an
// offset in these short texts.
constexpr SInt32 kNoPrevious = static_cast<SInt32>(0x80000001u);
constexpr SInt32 kNone = 0x7FFFFFFF;

// A gapped buffer "abcd" + 4 gap units + "efgh": text offsets 0-3 before the
// gap, 4-7 after it.
struct GappedText {
    std::vector<UniChar> units = {u'a', u'b', u'c', u'd', 0, 0, 0, 0, u'e', u'f', u'g', u'h'};
    static constexpr SInt32 kGapStart = 4;
    static constexpr SInt32 kGapLength = 4;
    // Takes an index into the buffer, gap included, not a text offset: At(8) is 'e', which has
    // text offset 4.
    const UniChar* At(size_t index) const { return units.data() + index; }
};

TEST(VisibleTextIterator, WithoutFoldListEveryQueryAnswersItsNoFoldValue) {
    GappedText text;
    VisibleTextIterator iterator(text.At(0), GappedText::kGapStart, GappedText::kGapLength, text.At(2), nullptr, 0);
    EXPECT_EQ(iterator.GetPreviousFoldEnd(), kNoPrevious);
    // The pointer stands on 'c', yet without a fold list even the offset is reported as unknown.
    EXPECT_EQ(iterator.GetCurrentOffset(), kNone);
    EXPECT_EQ(iterator.GetFoldEnd(), kNone);
}

TEST(VisibleTextIterator, FoldQueriesFollowTheFoldIndex) {
    GappedText text;
    CFoldList folds;
    ASSERT_EQ(folds.AddFold(1, 3, 0), noErr);
    ASSERT_EQ(folds.AddFold(5, 7, 0), noErr);

    struct Case {
        SInt32 foldIndex;
        SInt32 previousEnd;
        SInt32 foldEnd;
        bool offsetKnown;
    };
    // Only the index equal to the fold count, 2, makes the offset unknown; indexes further outside
    // still give it. For INT32_MIN the index before it can't be represented, and the answer is
    // still that there is no previous fold.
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
        // Index 9 lies behind the gap, so the offset is 9 - 4 = 5, whichever fold index was given.
        EXPECT_EQ(iterator.GetCurrentOffset(), c.offsetKnown ? 5 : kNone);
    }
}

TEST(VisibleTextIterator, CurrentOffsetStepsOverTheGap) {
    GappedText text;
    CFoldList folds;
    ASSERT_EQ(folds.AddFold(0, 1, 0), noErr);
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
    // The gap length is taken off here too, 4 - 4 = 0. Text offset 4 is therefore reached through
    // buffer index 8, not 4.
    EXPECT_EQ(atGap.GetCurrentOffset(), 0);
}

}  // namespace

#include "textengine/PERec.h"

namespace {

TEST(VisibleTextIterator, WalksTheRecordAndStepsOverFoldsAsOneCharacter) {
    const std::u16string text = u"ab{cdef}gh{ij}";
    PERec* record = PENew(0, nullptr);
    ASSERT_EQ(PESetText(reinterpret_cast<const UniChar*>(text.data()), static_cast<SInt32>(text.size()), record), noErr);
    // The walk has to pass the fold and the gap in the same step.
    PEMoveGapTo(record, 5);  // inside the first fold
    CFoldList folds;
    ASSERT_EQ(folds.AddFold(3, 7, 1), noErr);
    ASSERT_EQ(folds.AddFold(11, 13, 1), noErr);

    VisibleTextIterator forward(record, &folds, 0);
    std::u16string seen;
    std::vector<SInt32> offsets;
    // The body runs before the first Next so that offset 0 is recorded. Next still succeeds when
    // it reaches the end of the text at 14 and fails only on the call after that.
    do {
        offsets.push_back(forward.GetOffset());
        seen += static_cast<char16_t>(forward.GetCharacter());
    } while (forward.Next());
    // Each fold reads as one ellipsis, and the position at the end of the text reads as a zero
    // unit, hence the added null character.
    EXPECT_EQ(seen, std::u16string(u"ab{\u2026}gh{\u2026}") + u'\0');
    // The steps from 3 to 7 and from 11 to 13 are the folds; no offset inside them is seen.
    EXPECT_EQ(offsets, (std::vector<SInt32>{0, 1, 2, 3, 7, 8, 9, 10, 11, 13, 14}));

    std::vector<SInt32> back;
    // The failed Next left the iterator at 14, so the way back starts there and mirrors the way
    // forward.
    do
        back.push_back(forward.GetOffset());
    while (forward.Previous());
    EXPECT_EQ(back, (std::vector<SInt32>{14, 13, 11, 10, 9, 8, 7, 3, 2, 1, 0}));

    VisibleTextIterator inside(record, &folds, 5);  // inside a fold: at its start
    EXPECT_EQ(inside.GetOffset(), 3);
    EXPECT_TRUE(inside.AtFoldStart());
    EXPECT_EQ(inside.GetFoldEnd(), 7);

    // Without folds the position stays at 5, which is also where the gap begins, so reading 'e'
    // shows that the gap is skipped.
    VisibleTextIterator plain(record, nullptr, 5);
    EXPECT_EQ(plain.GetCharacter(), u'e');
    EXPECT_FALSE(plain.AtFoldStart());
    PEDispose(record);
}

}  // namespace
