// Clicks in a text view through real mouse events: a click places the
// caret, a double click selects the word, a drag selects, shift extends;
// the cursor over the text; the caret blinks while the view is active.

#include "TextViewTestSupport.h"

#include "AppKit/NSCursor.h"
#include "HIToolbox/CarbonEventLoop.h"
#include "HIToolbox/Drag.h"

#include <functional>

using namespace textviewtest;

namespace {

// A point just right of the boundary before offset, in content coordinates.
HIPoint PointOf(TextViewWindow& w, SInt32 offset) {
    CGPoint baseline = {};
    PEView* pane = w.view->GetActivePEView();
    PEOffsetToCGPoint(pane, offset, &baseline);
    return {baseline.x + 1, baseline.y - 3};
}

TEST(TextViewMouse, AClickPlacesTheCaretAndShiftClickExtends) {
    TextViewWindow w("hello world\nsecond line|");
    Click(w, PointOf(w, 2));
    EXPECT_EQ(w.Marked(), "he|llo world\nsecond line");
    testsupport::RunMainLoopFor(std::chrono::milliseconds(600));  // not a double click
    Click(w, PointOf(w, 15), shiftKey);
    EXPECT_EQ(w.Marked(), "he[llo world\nsec]ond line");
}

TEST(TextViewMouse, ADoubleClickSelectsTheWord) {
    TextViewWindow w("hello world|");
    const HIPoint point = PointOf(w, 8);
    Click(w, point);
    Click(w, point);
    EXPECT_EQ(w.Marked(), "hello [world]");
}

TEST(TextViewMouse, ADragSelects) {
    TextViewWindow w("hello world|");
    Gesture(w, {PointOf(w, 1), PointOf(w, 4), PointOf(w, 7)});
    SInt32 start = 0, end = 0;
    w.view->GetSelection(&start, &end);
    EXPECT_EQ(start, 1);
    EXPECT_EQ(end, 7);
}

TEST(TextViewMouse, TheCursorIsTheIBeamOverTheText) {
    TextViewWindow w("hello|", {{"EditingWindowShowLineNumbers", 1}});
    NSCursor* over = w.view->CopyCursorAt(FloatPoint::FromCGPoint(PointOf(w, 1)), 0);
    EXPECT_EQ(over, NSCursor::IBeamCursor());
    if (over)
        over->release();
    NSCursor* bar = w.view->CopyCursorAt(FloatPoint::FromCGPoint(CGPointMake(10, 10)), 0);
    EXPECT_NE(bar, NSCursor::IBeamCursor());
    if (bar)
        bar->release();
}

TEST(TextViewMouse, OverTheSelectionTheCursorIsTheArrowForDragging) {
    TextViewWindow w("he[ll]o world");
    for (const auto& [offset, arrow] : {std::pair{3, true}, std::pair{8, false}}) {
        NSCursor* cursor = w.view->CopyCursorAt(FloatPoint::FromCGPoint(PointOf(w, offset)), 0);
        EXPECT_EQ(cursor, arrow ? NSCursor::arrowCursor() : NSCursor::IBeamCursor()) << offset;
        if (cursor)
            cursor->release();
    }
}

// A second press close to the first within the double-click interval is a
// double click, even on the selection: it selects the word instead of dragging.
TEST(TextViewMouse, ADoubleClickOnTheSelectionNeverStartsADrag) {
    SetDragTrackingDriver(DragDriverFollowMouse);
    TextViewWindow w("hello world|");
    const HIPoint point = PointOf(w, 8);
    Click(w, point);
    w.view->SetSelection(6, 11, -1, false, true);
    Gesture(w, {{point.x + 3, point.y}, PointOf(w, 1), PointOf(w, 0)});
    testsupport::RunMainLoopFor(std::chrono::milliseconds(30));
    EXPECT_EQ(UTF8(w.Text()), "hello world");  // a drag would have moved "world" to the front
    SetDragTrackingDriver({});
}

TEST(TextViewMouse, TheCaretBlinksOnlyWhileTheViewIsActive) {
    TextViewWindow w("hello|");
    w.view->ActiveStateChanged(true);
    EXPECT_TRUE(w.view->IsCaretBlinking());
    w.view->ActiveStateChanged(false);
    EXPECT_FALSE(w.view->IsCaretBlinking());
}

}  // namespace
