// The list engine through a recording graphics delegate: creation, rows,
// hidden rows, selection, scrolling, clicks, keys and drop feedback, on a
// list of 100,000 rows where size matters.

#include "ListTestSupport.h"

#include "HIToolbox/CarbonEventQueue.h"
#include "HIToolbox/KeyModifiers.h"

#include <TestBitmap.h>
#include <TestSupport.h>
#include <gtest/gtest.h>

using namespace listtest;
using testsupport::RunMainLoopFor;
using testsupport::RunMainLoopUntil;

namespace {

// Drives the list engine through its plain functions and compares the selection, the fields of the
// record and the callbacks it made. The change callback gets no pointer to the test, so the
// fixture points globals at its own vectors for as long as a test runs. A test usually calls Make
// for a list of a given length, clears what was recorded so far, acts, and then reads Selected(),
// changes, draws or the record. Clicks take their mouse positions from a ScriptedMouse and their
// times from an argument, so double clicks do not depend on how fast the test runs.
std::vector<bool>* gChanges = nullptr;
void RecordChange(BigListRec*, bool changed) {
    // With no fixture alive the pointer is null and the notice is dropped.
    if (gChanges)
        gChanges->push_back(changed);
}

class EngineTest : public ::testing::Test {
protected:
    void SetUp() override {
        gChanges = &changes;
        gDrawCalls = &draws;
    }
    void TearDown() override {
        // Tests that never call Make leave the record null. The record goes before the globals are
        // cleared, so a callback during disposal would still find its vector.
        if (record)
            BigListDispose(record);
        gChanges = nullptr;
        gDrawCalls = nullptr;
    }
    // A 200 x 300 list of rows 20 high: 10 rows a page.
    void Make(int rows, bool hasItems = false) {
        ASSERT_EQ(BigListNew(Rect(0, 0, 200, 300), nullptr, &host, 20, hasItems, 0, false, RecordingDrawProc, &record),
                  noErr);
        // Set before the rows go in; inserting rows sends no notice, so changes is still empty
        // when Make returns.
        BigListSetSelectionChangedProc(record, RecordChange);
        ASSERT_EQ(BigListInsertRows(record, 0, rows), noErr);
    }
    std::vector<int> Selected() const {
        std::vector<int> rows;
        // The engine answers the first selected row at or after the one given, and a negative
        // number when there is none. With 2 and 4 selected the loop asks from 0, 3 and 5 and gets
        // 2, 4 and -1.
        for (int r = BigListNextSelectedRow(record, 0); r >= 0; r = BigListNextSelectedRow(record, r + 1))
            rows.push_back(r);
        return rows;
    }
    // A click at the middle of a row on the page, with the button released at once.
    short ClickRow(int row, UInt32 modifiers = 0, double time = 1000, bool* doubleClick = nullptr) {
        ScriptedMouse mouse;
        // The frame of a row that does not exist is empty, so the row must be in the list and on
        // the page for the click to land on it.
        const Rect frame = BigListGetRowFrame(record, row);
        return BigListClick(record, (frame.top + frame.bottom) / 2, 50, modifiers, time, doubleClick);
    }

    // The record works through this delegate, which outlives it: TearDown disposes of the record
    // before the members are destroyed.
    RecordingDelegate host;
    BigListRec* record = nullptr;
    std::vector<bool> changes;
    std::vector<DrawCall> draws;
};

}  // namespace

TEST_F(EngineTest, CreationRefusesAMissingWindowOrDrawProcedure) {
    class NoWindow : public RecordingDelegate {
    public:
        WindowRef GetWindow() override { return nullptr; }
    } noWindow;
    // Starts as a non-null value, so the null found afterwards shows that the failed call wrote
    // it.
    BigListRec* out = reinterpret_cast<BigListRec*>(1);
    EXPECT_EQ(BigListNew(Rect(0, 0, 100, 100), nullptr, &noWindow, 16, false, 0, false, RecordingDrawProc, &out),
              paramErr);
    EXPECT_EQ(out, nullptr);
    EXPECT_EQ(BigListNew(Rect(0, 0, 100, 100), nullptr, &host, 16, false, 0, false, nullptr, &out), paramErr);
    EXPECT_EQ(out, nullptr);
}

TEST_F(EngineTest, ScrollBarWidthFollowsTheWindowClass) {
    struct Case {
        WindowClass windowClass;
        short controlSize;
        float width;
        float growBox;
    };
    // A control size of -1 leaves the bar's width to the window class: 11 when floating, 15 for a
    // document. Sizes 0 and 1 ask for 15 and 11 outright, while the grow box stays at 15 in a
    // document window.
    for (const Case& c : {Case{kFloatingWindowClass, -1, 11, 11}, Case{kDocumentWindowClass, -1, 15, 15},
                          Case{kDocumentWindowClass, 0, 15, 15}, Case{kDocumentWindowClass, 1, 11, 15}}) {
        RecordingDelegate delegate(c.windowClass);
        BigListRec* made = nullptr;
        ASSERT_EQ(BigListNew(Rect(0, 0, 100, 100), nullptr, &delegate, 16, false, c.controlSize, false,
                             RecordingDrawProc, &made),
                  noErr);
        EXPECT_EQ(made->scrollBarWidth, c.width) << c.windowClass << " " << c.controlSize;
        EXPECT_EQ(made->growBoxSize, c.growBox);
        // Disposed of inside the loop, while its delegate still exists.
        BigListDispose(made);
    }
}

TEST_F(EngineTest, RowsOutOfRangeAnswerNothingAndChangeNothing) {
    Make(5, true);
    // The row just before the list, the row equal to the count, one far beyond it and the smallest
    // int.
    for (int row : {-1, 5, 1000000, INT32_MIN}) {
        EXPECT_TRUE(BigListGetRowFrame(record, row).IsEmpty()) << row;
        EXPECT_FALSE(BigListIsRowSelected(record, row));
        EXPECT_FALSE(BigListSetRowSelected(record, row, true));
        EXPECT_FALSE(BigListSetRowVisible(record, row, false));
        EXPECT_EQ(BigListGetRowItem(record, row), nullptr);
        // Must store nothing, which the search for the same pointer further down confirms.
        BigListSetRowItem(record, row, &host);
        BigListScrollToRow(record, row, 0, 2);
    }
    BigListDeleteRows(record, 7, 3);
    BigListDeleteRows(record, 0, 0);
    // Only the start is moved to 0; the count stays 2, so rows 0 and 1 go and 5 rows become 3.
    BigListDeleteRows(record, -4, 2);  // taken from row 0
    EXPECT_EQ(BigListCountRows(record), 3);
    EXPECT_EQ(BigListInsertRows(record, -10, 1), noErr);  // at the top
    EXPECT_EQ(BigListInsertRows(record, 99, 1), noErr);   // at the end
    EXPECT_EQ(BigListCountRows(record), 5);
    EXPECT_EQ(BigListFindRowItem(record, &host), -1);
    EXPECT_TRUE(Selected().empty());
    EXPECT_TRUE(changes.empty());
}

TEST_F(EngineTest, AListWithoutItemsFindsNoRowForAnItem) {
    Make(3, false);
    // Without items a null must not be taken as a match for rows that hold nothing.
    EXPECT_EQ(BigListFindRowItem(record, nullptr), -1);
}

TEST_F(EngineTest, HiddenRowsAreNeverSelectedAndLeaveTheCountsInStep) {
    Make(10);
    // The range includes both ends: rows 2, 3 and 4.
    BigListSetRangeSelected(record, 2, 4, true);
    changes.clear();
    // Hiding a selected row also deselects it, which counts as one change of the selection.
    EXPECT_TRUE(BigListSetRowVisible(record, 3, false));
    EXPECT_EQ(Selected(), (std::vector<int>{2, 4}));
    EXPECT_EQ(changes, (std::vector<bool>{true}));
    BigListSetRowVisible(record, 7, false);
    BigListSetAllSelected(record, true);
    // Ten rows less the hidden 3 and 7.
    EXPECT_EQ(BigListCountSelectedRows(record), 8);
    EXPECT_FALSE(BigListIsRowSelected(record, 7));
    // One of the two hidden rows is among the three removed, so the hidden count falls from 2 to 1
    // and row 7 moves up to 4.
    BigListDeleteRows(record, 2, 3);  // 2, hidden 3, 4
    EXPECT_EQ(record->hiddenCount, 1);
    EXPECT_TRUE(BigListIsRowHidden(record, 4));  // the old row 7
}

TEST_F(EngineTest, AHundredThousandRowsScrollByPagesAndClampAfterDeletion) {
    Make(100000);
    EXPECT_EQ(BigListGetFullRowsPerPage(record), 10);
    EXPECT_EQ(GetControl32BitMaximum(record->vScrollBar), 100000 - 10);
    EXPECT_TRUE(record->vScrollNeeded);
    BigListScrollByPart(record, kBigListPartPageDown);
    // A page moves by one row less than it shows, so the last row of the old page becomes the
    // first of the new one.
    EXPECT_EQ(record->firstRow, 9);
    BigListScrollByPart(record, kBigListPartToBottom);
    EXPECT_EQ(record->firstRow, 100000 - 10);
    // The list now has 99,995 rows, and a first row of 99,990 would leave half the page empty.
    // Clamping takes it back to 99,985.
    BigListDeleteRows(record, 99995, 5);
    BigListClampScroll(record);
    EXPECT_EQ(record->firstRow, 99995 - 10);
    BigListScrollByPart(record, kBigListPartToTop);
    EXPECT_EQ(record->firstRow, 0);
    BigListSetWheelCount(record, 3);
    // The count of 3 moves the list down although the part says up, and is used up by the one
    // scroll.
    BigListScrollByPart(record, kBigListPartPageUp);  // the count wins, whatever the part
    EXPECT_EQ(record->firstRow, 3);
    EXPECT_EQ(record->wheelCount, 0);
}

TEST_F(EngineTest, ScrollingToARowPlacesItByMode) {
    Make(1000);
    struct Case {
        int row, mode, below, first;
    };
    // Row 500 ends up on the first line of the page, on the last (491 to 500), or near the middle.
    // Row 999 cannot be first, as the list scrolls no further than 990.
    for (const Case& c : {Case{500, 0, 0, 500}, Case{500, 0, 2, 491}, Case{500, 1, 1, 495}, Case{999, 0, 0, 990}}) {
        // Each case starts from the top, so no result depends on the one before.
        BigListScrollByPart(record, kBigListPartToTop);
        BigListScrollToRow(record, c.row, c.mode, c.below);
        EXPECT_EQ(record->firstRow, c.first) << c.row << " " << c.mode << " " << c.below;
    }
}

TEST_F(EngineTest, OnlyTheRowsOnThePageAreDrawn) {
    Make(100000);
    BigListScrollRows(record, 5000);
    testsupport::Bitmap bitmap(300, 200);
    BigListSetRowSelected(record, 5001, true);
    // Drops whatever the scroll and the selection may have drawn, leaving only the full draw to
    // count.
    draws.clear();
    BigListDraw(record, nullptr, bitmap);
    ASSERT_EQ(draws.size(), 3u * 10u);
    EXPECT_EQ(draws.front(), (DrawCall{5000, kBigListPartPrepare}));
    // Each row takes three calls, so index 5 is the third call for the second row, the content in
    // its selected form.
    EXPECT_EQ(draws[5], (DrawCall{5001, kBigListPartSelectedContent}));
    EXPECT_EQ(draws.back(), (DrawCall{5009, kBigListPartContent}));
}

TEST_F(EngineTest, ClicksSelectByModifiers) {
    Make(100000);
    struct Step {
        int row;
        UInt32 modifiers;
        std::vector<int> selected;
    };
    // The steps build on each other. The second Shift-click, on row 1, keeps rows 4 to 6 and
    // extends the selection upward; Command toggles a single row; a plain click starts over.
    const std::vector<Step> steps = {
        {3, 0, {3}},
        {6, shiftKey, {3, 4, 5, 6}},
        {1, shiftKey, {1, 2, 3, 4, 5, 6}},
        {4, cmdKey, {1, 2, 3, 5, 6}},
        {8, cmdKey, {1, 2, 3, 5, 6, 8}},
        {7, 0, {7}},
    };
    for (const Step& s : steps) {
        changes.clear();
        EXPECT_EQ(ClickRow(s.row, s.modifiers), 0);
        EXPECT_EQ(Selected(), s.selected) << "row " << s.row;
        EXPECT_EQ(changes, (std::vector<bool>{true})) << "one notice per click";
    }
}

TEST_F(EngineTest, AClickBelowTheLastRowDeselectsEverythingWithOneNotice) {
    Make(3);
    BigListSetAllSelected(record, true);
    changes.clear();
    ScriptedMouse mouse;
    // Three rows of 20 end at 60, so 150 is on the page but on no row.
    BigListClick(record, 150, 50, 0, 1, nullptr);
    EXPECT_TRUE(Selected().empty());
    EXPECT_EQ(changes, (std::vector<bool>{true}));
}

TEST_F(EngineTest, ClicksInTheScrollBarOrOutsideDoNothing) {
    Make(100);
    ScriptedMouse mouse;
    // 295 is inside the scroll bar at the right edge of the 300-wide list, whether the bar is 11
    // or 15 wide.
    EXPECT_EQ(BigListClick(record, 50, 295, 0, 1, nullptr), 0);
    EXPECT_EQ(BigListClick(record, -5, 50, 0, 1, nullptr), 0);
    EXPECT_EQ(BigListClick(record, 50, 400, 0, 1, nullptr), 0);
    EXPECT_TRUE(Selected().empty());
}

TEST_F(EngineTest, TwoPlainClicksMakeADoubleClickAndAThirdStartsAfresh) {
    PlatformSetDoubleClickInterval(0.5);
    Make(20);
    std::vector<bool> doubles;
    for (double time : {10.0, 10.1, 10.2}) {
        bool isDouble = false;
        ClickRow(4, 0, time, &isDouble);
        doubles.push_back(isDouble);
    }
    EXPECT_EQ(doubles, (std::vector<bool>{false, true, false}));
    // Starts as true to show that the call writes false, although this click comes only 0.1 s
    // after the last one.
    bool isDouble = true;
    ClickRow(4, cmdKey, 10.3, &isDouble);
    EXPECT_FALSE(isDouble);
    // The interval belongs to the platform and not to the fixture, so TearDown does not reset it.
    PlatformSetDoubleClickInterval(0);
}

TEST_F(EngineTest, AClickOnOneRowOfAMultipleSelectionReducesItOnlyAfterTheInterval) {
    PlatformSetDoubleClickInterval(0.15);
    Make(20);
    BigListSetRangeSelected(record, 2, 4, true);
    // The click leaves all three rows selected, since a second click could still follow; the
    // reduction to row 3 comes later from the main loop.
    ClickRow(3, 0, 50);
    EXPECT_EQ(Selected(), (std::vector<int>{2, 3, 4}));
    ASSERT_TRUE(RunMainLoopUntil([&] { return Selected().size() == 1; }, std::chrono::seconds(2)));
    EXPECT_EQ(Selected(), (std::vector<int>{3}));

    BigListSetRangeSelected(record, 2, 4, true);
    ClickRow(3, 0, 60);
    bool isDouble = false;
    // 0.05 s after the first click, within the interval of 0.15, so the pending reduction is
    // dropped. The wait of 250 ms is long enough for it to have shown.
    ClickRow(3, 0, 60.05, &isDouble);  // a second click keeps the three
    EXPECT_TRUE(isDouble);
    RunMainLoopFor(std::chrono::milliseconds(250));
    EXPECT_EQ(Selected(), (std::vector<int>{2, 3, 4}));
    PlatformSetDoubleClickInterval(0);
}

TEST_F(EngineTest, DraggingBelowTheListExtendsTheSelectionOneRowAPassAndScrolls) {
    Make(100);
    ScriptedMouse mouse({{150, 50}, {250, 50}, {250, 50}, {250, 50}});
    // A plain drag moves the selection instead of growing it. Each pass below takes the next row
    // past the page and scrolls by one: 10, 11, then 12, which is the last line once the first row
    // is 3.
    BigListClick(record, 150, 50, 0, 1, nullptr);  // row 7, then below the list three passes
    EXPECT_EQ(Selected(), (std::vector<int>{12}));
    EXPECT_EQ(record->firstRow, 3);
    ScriptedMouse shiftMouse({{250, 50}});
    BigListScrollByPart(record, kBigListPartToTop);
    BigListSelectOnly(record, 2);
    // With Shift the rows from 2 on stay selected, and the single pass below adds everything down
    // to row 10.
    BigListClick(record, 50, 50, shiftKey, 2, nullptr);
    EXPECT_EQ(Selected(), (std::vector<int>{2, 3, 4, 5, 6, 7, 8, 9, 10}));
}

TEST_F(EngineTest, ArrowKeysMoveAndExtendTheSelection) {
    Make(100000);
    struct Step {
        UInt16 key;
        UInt32 modifiers;
        std::vector<int> selected;
    };
    // Each key starts from the selection the last one left. Shift with 30 takes back the row that
    // Shift with 31 added, a plain move after a range goes on from its lower end (3 to 4), and
    // Command moves to the end of the page (9) and then by 9 more.
    const std::vector<Step> steps = {
        {31, 0, {0}},
        {31, 0, {1}},
        {31, shiftKey, {1, 2}},
        {31, shiftKey, {1, 2, 3}},
        {31, shiftKey, {1, 2, 3, 4}},
        {30, shiftKey, {1, 2, 3}},
        {14, controlKey, {4}},
        {16, controlKey, {3}},
        {31, cmdKey, {9}},
        {31, cmdKey, {18}},
        {31, cmdKey | optionKey, {99999}},
        {30, cmdKey | optionKey, {0}},
    };
    for (const Step& s : steps) {
        EXPECT_TRUE(BigListHandleKey(record, s.key, s.modifiers));
        EXPECT_EQ(Selected(), s.selected) << "key " << s.key << " modifiers " << s.modifiers;
    }
    // False tells the caller that the key was not used.
    EXPECT_FALSE(BigListHandleKey(record, 8, controlKey));
    EXPECT_FALSE(BigListHandleKey(record, 'a', 0));
}

TEST_F(EngineTest, UpArrowWithNothingSelectedSelectsTheLastRowAndShowsIt) {
    Make(100000);
    EXPECT_TRUE(BigListHandleKey(record, 30, 0));
    EXPECT_EQ(Selected(), (std::vector<int>{99999}));
    EXPECT_EQ(record->firstRow, 99990);
}

TEST_F(EngineTest, PageKeysScrollAndLeaveTheSelectionAlone) {
    Make(1000);
    BigListSelectOnly(record, 5);
    EXPECT_TRUE(BigListHandleKey(record, 12, 0));
    EXPECT_EQ(record->firstRow, 9);
    EXPECT_TRUE(BigListHandleKey(record, 4, 0));
    EXPECT_EQ(record->firstRow, 990);
    EXPECT_TRUE(BigListHandleKey(record, 1, 0));
    EXPECT_EQ(record->firstRow, 0);
    EXPECT_EQ(Selected(), (std::vector<int>{5}));
}

TEST_F(EngineTest, TheDefaultDropPositionSnapsToTheNearestBoundary) {
    Make(5);
    struct Case {
        float v;
        int row;
    };
    // Rows are 20 high, so the answer changes at the middle of a row: 9 gives boundary 0 and 11
    // gives 1. Points above the list give 0, and points past the last row give the row count, 5.
    for (const Case& c : {Case{-10, 0}, Case{9, 0}, Case{11, 1}, Case{29, 1}, Case{31, 2}, Case{95, 5}, Case{199, 5}}) {
        bool between = false;
        EXPECT_EQ(BigListDropRowAt(record, c.v, 50, &between), c.row) << c.v;
        EXPECT_TRUE(between);
    }
}

TEST_F(EngineTest, TheInsertionLineRedrawsThreePointsAboveAndBelow) {
    Make(20);
    host.invalidated.clear();
    // 41 is nearest to the boundary at 40, above row 2. The line lies at 39, so the band to redraw
    // runs from 36 to 42.
    BigListDragTrack(record, nullptr, 41, 50);
    EXPECT_EQ(record->dropRow, 2);
    EXPECT_EQ(record->insertionRow, 2);
    ASSERT_FALSE(host.invalidated.empty());
    const Rect band = host.invalidated.back();
    EXPECT_EQ(band.top, 39 - 3);
    EXPECT_EQ(band.bottom, 39 + 3);
    // Ending the drag answers the drop row and resets both rows to -1, so the answer must be taken
    // from this call.
    EXPECT_EQ(BigListEndDragTrack(record), 2);
    EXPECT_EQ(record->insertionRow, -1);
    EXPECT_EQ(record->dropRow, -1);
}

TEST_F(EngineTest, UpdateBatchesRefreshTheScrollBarOnceAtTheEnd) {
    Make(0);
    {
        // Holds back the scroll bar until the end of this scope. The maximum then goes straight
        // from 0 to 40, 50 rows less the 10 on the page.
        StBigListUpdate batch(record);
        for (int i = 0; i < 50; ++i)
            BigListInsertRows(record, 0, 1);
        EXPECT_EQ(GetControl32BitMaximum(record->vScrollBar), 0);
    }
    EXPECT_EQ(GetControl32BitMaximum(record->vScrollBar), 40);
    EXPECT_TRUE(record->shown);
}
