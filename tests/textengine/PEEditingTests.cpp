/*
 * Checks what the editing calls do to a pane's text and selection together. The insertion and key
 * tests put a selection in a PaneFixture, edit, then read the text back from the record. The
 * insertion tests also read the selection ranges from the pane's group. Offsets count UTF-16
 * units, and carets expected after an insertion are positions in the new text.
 */
#include "PaneTestSupport.h"

#include "textengine/PEEditing.h"
#include "textengine/PELineLayout.h"

using namespace panetest;

namespace {

std::u16string TextOf(PERec* record) { return pe::TextOf(record, 0, PEGetTextLength(record)); }

std::vector<std::pair<SInt32, SInt32>> RangesOf(PaneFixture& f) {
    std::vector<std::pair<SInt32, SInt32>> ranges;
    for (SInt32 i = 0; i < f.group->selection.GetCount(); ++i) {
        SInt32 s = 0, e = 0;
        f.group->selection.GetRange(i, &s, &e);
        ranges.emplace_back(s, e);
    }
    return ranges;
}

class PEEditingTest : public ::testing::Test {
protected:
    // As a member, the pool is built before the test body and destroyed after the body's locals,
    // the PaneFixture among them.
    NSAutoreleasePool pool;
};

TEST_F(PEEditingTest, InsertReplacesTheSelectionAndLeavesTheCaretAfterIt) {
    PaneFixture f(u"hello world");
    PESetSelection(f.pane, 6, 11, false, false);
    const std::u16string there = u"there";
    ASSERT_EQ(PEInsert(reinterpret_cast<const UniChar*>(there.data()), 5, false, false, f.pane), noErr);
    EXPECT_EQ(TextOf(f.record), u"hello there");
    EXPECT_EQ(RangesOf(f), (std::vector<std::pair<SInt32, SInt32>>{{11, 11}}));
    EXPECT_EQ(PEInsert(nullptr, 0, false, false, f.pane), noErr);  // nothing over a caret
    EXPECT_EQ(TextOf(f.record), u"hello there");
    // A null pointer is accepted only with a length of 0; with a length it is an error and the
    // text stays as it was.
    EXPECT_EQ(PEInsert(nullptr, 3, false, false, f.pane), paramErr);
    EXPECT_EQ(PEDeleteSelection(f.pane), noErr);
    EXPECT_EQ(TextOf(f.record), u"hello there");
    EXPECT_FALSE(f.group->selectionHidden);
}

TEST_F(PEEditingTest, MultipleAndColumnInsertions) {
    // Carets are given in the final text, so each includes the growth from the ranges before it.
    // In the first case each range grows by one unit, and the old ends 1, 3 and 5 become 2, 5 and
    // 8.
    struct Case {
        const char16_t* text;
        std::vector<std::pair<SInt32, SInt32>> ranges;
        const char16_t* inserted;
        bool column;
        const char16_t* expected;
        std::vector<std::pair<SInt32, SInt32>> carets;
    };
    const Case cases[] = {
        // Every range gets the whole text.
        {u"a b c", {{0, 1}, {2, 3}, {4, 5}}, u"xy", false, u"xy xy xy", {{2, 2}, {5, 5}, {8, 8}}},
        // Column mode: one line per range, cycling when there are more ranges.
        {u"aa\nbb\ncc", {{1, 1}, {4, 4}, {7, 7}}, u"1\n2", true, u"a1a\nb2b\nc1c", {{2, 2}, {6, 6}, {10, 10}}},
        // From a caret: a rectangle at the caret's column, short lines padded.
        {u"abcd\nx\nefgh", {{2, 2}}, u"1\n2\n3", true, u"ab1cd\nx 2\nef3gh", {{3, 3}, {9, 9}, {13, 13}}},
        // Past the last line: lines are added.
        {u"abc", {{1, 1}}, u"1\n2", true, u"a1bc\n 2", {{2, 2}, {7, 7}}},
    };
    for (const Case& c : cases) {
        PaneFixture f(c.text);
        CRangeList ranges;
        // Merging is off so that the list keeps the ranges as separate entries, one caret each.
        ranges.SetMerge(false);
        for (auto [s, e] : c.ranges)
            ranges.AddRange(s, e);
        if (c.ranges.size() == 1)
            PESetSelection(f.pane, c.ranges[0].first, c.ranges[0].second, false, false);
        else
            ASSERT_EQ(PESetSelectionRanges(f.pane, &ranges), noErr);
        std::u16string inserted = c.inserted;
        ASSERT_EQ(PEInsert(reinterpret_cast<const UniChar*>(inserted.data()), static_cast<SInt32>(inserted.size()),
                           false, c.column, f.pane),
                  noErr);
        EXPECT_EQ(TextOf(f.record), c.expected);
        EXPECT_EQ(RangesOf(f), c.carets) << std::string(c.expected, c.expected + std::char_traits<char16_t>::length(c.expected));
    }
}

TEST_F(PEEditingTest, KeysTypeAndDeleteBackward) {
    PaneFixture f(u"ab\U0001F600");
    // PEKey is given a record and no pane, so the focus pane is set first.
    PESetFocusPane(f.pane, f.record);
    PESetSelection(f.pane, 4, 4, false, false);
    PEKey(8, f.record);  // the whole surrogate pair
    EXPECT_EQ(TextOf(f.record), u"ab");
    PEKey('c', f.record);
    PEKey(10, f.record);
    EXPECT_EQ(TextOf(f.record), u"abc\n");
    PESetSelection(f.pane, 0, 0, false, false);
    PEKey(8, f.record);  // nothing before the start
    EXPECT_EQ(TextOf(f.record), u"abc\n");
}

TEST_F(PEEditingTest, WordBoundaries) {
    // The underscore joins "foo_bar" into one word, while the parenthesis at 7 ends it. The first
    // flag searches forward. With the second flag set the hyphen no longer stops the search, so
    // "q-r" runs from 13 to 16.
    PaneFixture f(u"foo_bar(baz) q-r");
    EXPECT_EQ(PEFindWordBoundary(2, true, false, f.pane), 7);
    EXPECT_EQ(PEFindWordBoundary(5, false, false, f.pane), 0);
    EXPECT_EQ(PEFindWordBoundary(8, true, false, f.pane), 11);
    EXPECT_EQ(PEFindWordBoundary(13, true, true, f.pane), 16);
    EXPECT_EQ(PEFindWordBoundary(16, false, true, f.pane), 13);
}

}  // namespace
