/*
 * Drives clicks and drags through a text pane's click tracking and checks which offsets end up
 * selected. The tests turn text offsets into points, hand them to the tracker and read the
 * selection back from the pane. The double-click interval decides whether successive clicks form
 * one sequence: 60 joins them, 0 makes each click stand alone. Drags are fed by ScriptedMouse
 * through a callback. Interval and callback are set for the whole process, so TearDown puts both
 * back.
 */
#include "PaneTestSupport.h"

#include "textengine/PEClickTracking.h"

#include <deque>

using namespace panetest;

namespace {

// A mouse that moves through the given points, then is released at the last.
struct ScriptedMouse {
    std::deque<Point> moves;
    // The last point is handed over together with false, so four points give true, true, true,
    // false. With none left, *where stays as it was.
    static bool Track(PEGraphicsDelegate*, Point* where, void* context) {
        auto* mouse = static_cast<ScriptedMouse*>(context);
        if (mouse->moves.empty())
            return false;
        *where = mouse->moves.front();
        mouse->moves.pop_front();
        return !mouse->moves.empty();
    }
};

class PEClickTrackingTest : public ::testing::Test {
protected:
    void SetUp() override { PESetDoubleClickInterval(60); }
    void TearDown() override {
        // The context is the address of a local in the drag test, so the callback must not stay
        // installed after it.
        PESetMouseTracker(nullptr, nullptr);
        PESetDoubleClickInterval(0.5);
    }

    static Point PointOf(PaneFixture& f, SInt32 offset) {
        CGPoint p;
        PEOffsetToCGPoint(f.pane, offset, &p);
        // Point takes v before h. The y given is the baseline, so 3 up lies within the line, and 1
        // to the right falls just past the offset's leading edge.
        return {static_cast<SInt16>(p.y - 3), static_cast<SInt16>(p.x + 1)};
    }
    static std::pair<SInt32, SInt32> Selection(PaneFixture& f) {
        SInt32 s = 0, e = 0;
        PEGetSelection(f.pane, &s, &e, nullptr);
        return {s, e};
    }

    NSAutoreleasePool pool;
};

TEST_F(PEClickTrackingTest, ClicksSelectCaretWordAndLine) {
    PaneFixture f(u"hello brave_new world\nsecond line");
    Point inWord = PointOf(f, 8);
    PETrackClick(&f.delegate, inWord, false, false, f.record);
    EXPECT_EQ(Selection(f), std::make_pair(8, 8));
    PETrackClick(&f.delegate, inWord, false, false, f.record);
    EXPECT_EQ(Selection(f), std::make_pair(6, 15));  // "brave_new"
    EXPECT_EQ(f.record->views.click.clickLevel, 1);
    EXPECT_TRUE(f.record->views.click.wordExtension);
    PETrackClick(&f.delegate, inWord, false, false, f.record);
    EXPECT_EQ(Selection(f), std::make_pair(0, 22));  // the line with its break
    PETrackClick(&f.delegate, inWord, false, false, f.record);
    EXPECT_EQ(f.record->views.click.clickLevel, 0);  // a fourth click starts over

    // Shift-click extends from the anchor.
    PESetDoubleClickInterval(0);
    // At interval 0 this click starts a sequence of its own and puts the anchor at 2.
    PETrackClick(&f.delegate, PointOf(f, 2), false, false, f.record);
    PETrackClick(&f.delegate, PointOf(f, 25), true, false, f.record);
    EXPECT_EQ(Selection(f), std::make_pair(2, 25));
    // A click in the line margin selects the line.
    PETrackClick(&f.delegate, PointOf(f, 25), false, true, f.record);
    // The second line starts after the break at 21 and has none of its own, so it ends with the
    // text at 33.
    EXPECT_EQ(Selection(f), std::make_pair(22, 33));
}

TEST_F(PEClickTrackingTest, DoubleClickHookChoosesTheRange) {
    PaneFixture f(u"call(a, b) + x");
    f.record->views.hooks.balanceForDoubleClick = [](int kind, SInt32 start, SInt32, SInt32* outStart, SInt32* outEnd,
                                                     PEView*, PERec*) {
        // Only the parenthesis at 4 is answered: its partner is at 9, so the range ends at 10.
        // False leaves the choice to the engine.
        if (kind != 1 || start != 4)
            return false;
        *outStart = 4;
        *outEnd = 10;
        return true;
    };
    PETrackClick(&f.delegate, PointOf(f, 4), false, false, f.record);
    PETrackClick(&f.delegate, PointOf(f, 4), false, false, f.record);
    EXPECT_EQ(Selection(f), std::make_pair(4, 10));
    // At 0 the next click cannot continue the sequence begun at 4; back at 60, the one after it
    // counts as its double click.
    PESetDoubleClickInterval(0);
    PETrackClick(&f.delegate, PointOf(f, 13), false, false, f.record);
    PESetDoubleClickInterval(60);
    PETrackClick(&f.delegate, PointOf(f, 13), false, false, f.record);
    EXPECT_EQ(Selection(f), std::make_pair(13, 14));  // "x" by the word rules
}

TEST_F(PEClickTrackingTest, DraggingExtendsAndAutoScrolls) {
    std::u16string text;
    for (int i = 0; i < 100; ++i)
        text += u"line of text\n";
    PaneFixture f(text, Rect(0, 0, 100, 300));
    ScriptedMouse mouse;
    // The points are worked out before the drag scrolls, so the last may lie over later text by
    // then. That is why the selection's end is only bounded below.
    mouse.moves = {PointOf(f, 20), PointOf(f, 40), Point{static_cast<SInt16>(150), 10}, PointOf(f, 30)};
    PESetMouseTracker(&ScriptedMouse::Track, &mouse);
    PESetDoubleClickInterval(0);
    PETrackClick(&f.delegate, PointOf(f, 3), false, false, f.record);
    EXPECT_GT(f.pane->topLine, 0);  // dragged below the pane
    auto selection = Selection(f);
    EXPECT_EQ(selection.first, 3);
    EXPECT_GT(selection.second, 3);

    // Rectangular selection: the same columns on every line.
    PEScrollToLine(f.pane, 0);
    mouse.moves = {PointOf(f, 13 * 3 + 7)};
    PETrackRectangularClick(&f.delegate, PointOf(f, 2), false, f.record);
    ASSERT_EQ(f.group->selection.GetCount(), 4);
    for (SInt32 i = 0; i < 4; ++i) {
        SInt32 s = 0, e = 0;
        f.group->selection.GetRange(i, &s, &e);
        EXPECT_EQ(s, 13 * i + 2);
        EXPECT_EQ(e, 13 * i + 7);
    }
}

TEST_F(PEClickTrackingTest, ClickOnAFoldPlaceholderSelectsTheFold) {
    PaneFixture f(u"a {\n b\n} c");
    CRangeList folds;
    folds.AddRange(3, 7);
    ASSERT_EQ(PEFoldRanges(f.pane, &folds), noErr);
    CGPoint p;
    PEOffsetToCGPoint(f.pane, 3, &p);
    PESetDoubleClickInterval(0);
    // 4 to the right of the fold's start is inside the placeholder, not at its edge.
    PETrackClick(&f.delegate, Point{static_cast<SInt16>(p.y - 3), static_cast<SInt16>(p.x + 4)}, false, false,
                 f.record);
    EXPECT_EQ(Selection(f), std::make_pair(3, 7));
}

}  // namespace
