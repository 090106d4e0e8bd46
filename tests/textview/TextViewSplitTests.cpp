// Splitting a text view: the second pane over the same text, the split
// position's normalisation, Control-Tab between the panes, the wheel over
// the lower pane, and unsplitting from the lower pane.

#include "TextViewTestSupport.h"

#include "HIToolbox/CarbonEventQueue.h"
#include "scripting/CAERecord.h"
#include "textview/TextViewStatusBarItems.h"

using namespace textviewtest;

namespace {

// Drives a text view through calls, commands, keys and mouse gestures, then reads its panes,
// rectangles and scroll bars back. The view tests each build a TextViewWindow, whose view starts
// unsplit; pane 0 is the upper or sole pane and pane 1 the lower, both over one text storage.
// Mouse tests find their target with SplitGrip, because the place to grab moves when the view
// splits, and wait in PauseAfterClicks, because a recent click could pair with the next. Tests
// that set an application preference clear it again, since preferences outlive the window.
TEST(TextViewSplit, ASplitMakesASecondPaneOverTheSameText) {
    TextViewWindow w("|" + NumberedLines(100));
    ASSERT_TRUE(w.view->SetSplitPosition(50, false, false));
    EXPECT_EQ(w.view->CountPanes(), 2);
    const Rect upper = w.view->GetTextAreaRect(0), lower = w.view->GetTextAreaRect(1);
    const Rect split = w.view->GetSplitBarRect();
    EXPECT_EQ(upper.bottom, split.top + 1);  // the panes reach one point under the bar
    EXPECT_EQ(lower.top, split.bottom - 1);
    const float h = w.view->GetFrame().bottom - 15;  // less the horizontal bar's row
    EXPECT_NEAR(split.top + 5, h / 2, 1);
    ASSERT_NE(w.view->GetPaneScrollBar(1), nullptr);
    EXPECT_TRUE(HIViewIsVisible(w.view->GetPaneScrollBar(1)));
    EXPECT_EQ(w.view->GetSplitPosition(), 50);
    // The return value tells whether the split changed, so asking for the current position again
    // gives false.
    EXPECT_FALSE(w.view->SetSplitPosition(50, false, false));  // unchanged
}

TEST(TextViewSplit, SplitPositionsAreNormalised) {
    TextViewWindow w("|");
    // The fixture's view is 300 points high, so 285 remain for the panes. A minimum pane of 60
    // points is then 6000 / 285, about 21.05 percent.
    const float h = w.view->GetFrame().bottom - w.view->GetFrame().top - 15;
    EXPECT_EQ(w.view->NormalizeSplitPosition(5), 0);                       // under 30 points
    EXPECT_NEAR(w.view->NormalizeSplitPosition(15), 6000 / h, 0.01);       // 45 points grow to 60
    EXPECT_EQ(w.view->NormalizeSplitPosition(50), 50);
    EXPECT_NEAR(w.view->NormalizeSplitPosition(85), 100 - 6000 / h, 0.01);  // a lower pane of 45 points
    // The rule is the same from both ends: 95 percent leaves a lower pane of about 14 points, too
    // small to grow, so the result is 0, no split.
    EXPECT_EQ(w.view->NormalizeSplitPosition(95), 0);
    // A position above 100 is refused, and the unsplit view reports no change.
    EXPECT_FALSE(w.view->SetSplitPosition(120, false, false));
}

TEST(TextViewSplit, ControlTabMovesBetweenThePanesAndTypingReachesTheText) {
    TextViewWindow w("|" + NumberedLines(100));
    w.view->SetSplitPosition(50, false, false);
    EXPECT_EQ(w.view->GetActivePaneIndex(), 0);
    w.Keys("ctl+TAB");
    EXPECT_EQ(w.view->GetActivePaneIndex(), 1);
    // The caret goes to offset 0 while the lower pane is active, so the typed x has to become
    // character 0 of the storage both panes share.
    w.view->SetSelection(0, 0, -1, false, true);
    w.Keys("x");
    EXPECT_EQ(w.storage->GetCharacter(0), UniChar('x'));
    w.Keys("shift+ctl+TAB");
    EXPECT_EQ(w.view->GetActivePaneIndex(), 0);
}

TEST(TextViewSplit, TheWheelScrollsTheLowerPaneUnderTheMouse) {
    TextViewWindow w("|" + NumberedLines(200));
    w.view->SetSplitPosition(50, false, false);
    PEView* upper = w.view->GetPEViewPtr(0);
    PEView* lower = w.view->GetPEViewPtr(1);
    // The top lines are noted after the split, so the test needs no assumption about where the
    // split leaves each pane.
    const SInt32 upperTop = upper->topLine, lowerTop = lower->topLine;
    const Rect area = w.view->GetTextAreaRect(1);
    // The point lies 40 points right and 20 down inside the lower pane. A negative delta scrolls
    // towards the end, so -4 raises topLine by 4.
    PlatformDeliverWheel(w.window.GetWindowRef(), {area.left + 40, area.top + 20}, -4, 0);
    w.Settle();
    EXPECT_EQ(lower->topLine, lowerTop + 4);
    EXPECT_EQ(upper->topLine, upperTop);
    // The wheel goes to the pane under the mouse without making it the active one.
    EXPECT_EQ(w.view->GetActivePaneIndex(), 0);
}

TEST(TextViewSplit, UnsplittingFromTheLowerPaneKeepsItsPlace) {
    TextViewWindow w("|" + NumberedLines(200));
    w.view->SetSplitPosition(50, false, false);
    w.view->ScrollToLine(60, 1);
    w.Keys("ctl+TAB");
    ASSERT_EQ(w.view->GetActivePaneIndex(), 1);
    EXPECT_TRUE(w.view->SetSplitPosition(0, false, false));
    EXPECT_EQ(w.view->CountPanes(), 1);
    EXPECT_EQ(w.view->GetActivePaneIndex(), 0);
    EXPECT_EQ(w.view->GetTopLine(), 60);
}

TEST(TextViewSplit, TheSplitPositionTravelsInTheDisplayProperties) {
    TextViewWindow w("|" + NumberedLines(50));
    CAETempRecord change;
    change.PutSInt16(kDisplaySplitPosition, 40, 0);
    EXPECT_EQ(w.view->SetDisplayProperties(&change), noErr);
    EXPECT_EQ(w.view->CountPanes(), 2);
    CAETempRecord back;
    w.view->GetDisplayProperties(&back);
    // The fallback is 0, so a record without the split position could not pass for 40.
    EXPECT_EQ(back.GetSInt16(kDisplaySplitPosition, 0, kAEFlagQuiet), 40);
}

// The middle of the split box (unsplit) or of the split bar.
HIPoint SplitGrip(TextViewWindow& w) {
    // Recomputed first, because the rectangle depends on whether the view is split at this moment.
    w.view->ComputeSplitBarRects();
    const Rect& r = w.view->GetSplitBarTrackRect();
    // When split, the point is 100 points right of the middle, still on the wide bar. The unsplit
    // box begins only 15 points from the view's right edge, so there the exact middle is needed.
    return {(r.left + r.right) / 2 + (w.view->GetSplitPosition() != 0 ? 100 : 0), (r.top + r.bottom) / 2};
}

// Past the double-click interval, so that the next click is a first one.
void PauseAfterClicks() { testsupport::RunMainLoopFor(std::chrono::milliseconds(int(PlatformDoubleClickInterval() * 1000) + 50)); }

// The pause keeps the first click from joining an earlier one. Each Click takes about 50 ms, so
// the second press follows soon enough to count as a double click.
void DoubleClick(TextViewWindow& w, HIPoint where, UInt32 modifiers = 0) {
    PauseAfterClicks();
    Click(w, where, modifiers);
    Click(w, where, modifiers);
    testsupport::RunMainLoopFor(std::chrono::milliseconds(50));
}

TEST(TextViewSplit, TheSplitBoxAndTheSplitBarHaveTheirSizes) {
    TextViewWindow w("|" + Lines(100));
    const Rect frame = w.view->GetFrame();
    ASSERT_TRUE(w.view->ComputeSplitBarRects());
    Rect box = w.view->GetSplitBarTrackRect();
    EXPECT_EQ(box.top, frame.top);
    EXPECT_EQ(box.bottom - box.top, 6);
    EXPECT_EQ(box.left, frame.right - 15);
    HIRect bar = {};
    HIViewGetFrame(w.view->GetPaneScrollBar(0), &bar);
    EXPECT_GE(bar.origin.y, box.bottom);  // the scroll bar leaves the box free
    w.view->SetSplitPosition(50, false, false);
    // The track rectangle has to be computed again after the split changes; before that it may
    // still describe the box.
    w.view->ComputeSplitBarRects();
    box = w.view->GetSplitBarTrackRect();
    EXPECT_EQ(box.bottom - box.top, 11);
    EXPECT_EQ(box.left, frame.left);  // a click anywhere across the bar takes it
}

TEST(TextViewSplit, TheSplitCommandSplitsAndUnsplits) {
    TextViewWindow w("|" + Lines(100));
    // Starts at -1 so that the 0 expected below must have been written by the command.
    int result = -1;
    ASSERT_TRUE(w.window.ObeyCommand(11366, &result));  // the window's command dispatch
    EXPECT_EQ(result, 0);
    EXPECT_EQ(w.view->CountPanes(), 2);
    EXPECT_EQ(w.view->GetSplitPosition(), 50);  // the previous position of a new view
    ASSERT_TRUE(w.window.ObeyCommand(11366, &result));
    EXPECT_EQ(w.view->CountPanes(), 1);
}

TEST(TextViewSplit, DoubleClicksOnTheSplitBoxSplitAndUnsplit) {
    TextViewWindow w("|" + Lines(100));
    w.view->SetSplitPosition(30, false, false);
    w.view->SetSplitPosition(0, false, false);  // the previous position is now 30
    // SplitGrip is called anew for each double click, since the target alternates between the box
    // and the bar.
    DoubleClick(w, SplitGrip(w));
    EXPECT_EQ(w.view->CountPanes(), 2);
    EXPECT_EQ(w.view->GetSplitPosition(), 30);
    DoubleClick(w, SplitGrip(w));
    EXPECT_EQ(w.view->CountPanes(), 1);
    // With the option key the split goes to 50, although the remembered position is still 30.
    DoubleClick(w, SplitGrip(w), optionKey);
    EXPECT_EQ(w.view->GetSplitPosition(), 50);
}

TEST(TextViewSplit, DraggingTheSplitBoxDownLandsOnLinesOfTheLowerPane) {
    TextViewWindow w("|" + Lines(100));
    const HIPoint start = SplitGrip(w);
    PauseAfterClicks();
    // The first point is the press, the others are drags 20 ms apart, and the release comes at the
    // last point, 131 points below the start.
    Gesture(w, {start, {start.x, start.y + 40}, {start.x, start.y + 97}, {start.x, start.y + 131}});
    ASSERT_EQ(w.view->CountPanes(), 2);
    // The bar should stand a whole number of lines above this base, which is 285 - 13 - 2 = 270 in
    // the fixture's view. With a line height of 15, for example, a bar line at 135 gives (270 -
    // 135) / 15 = 9 steps.
    const float base = std::ceil(w.view->GetFrame().bottom - 15) - 13 - 2;
    const float line = w.view->GetLineHeight();
    const float barLine = w.view->GetSplitBarRect().top + 5;
    const float steps = (base - barLine) / line;
    // The tolerance is 1.5 points, divided by the line height because steps are counted in lines.
    EXPECT_NEAR(steps, std::round(steps), 1.5 / line) << "the bar at " << barLine;
    // Snapping to a line may move the bar away from the release point, but by no more than one
    // line.
    EXPECT_NEAR(barLine, start.y + 131, line);
}

TEST(TextViewSplit, DraggingTheSplitBarToTheTopUnsplits) {
    TextViewWindow w("|" + Lines(100));
    w.view->SetSplitPosition(50, false, false);
    const HIPoint grip = SplitGrip(w);
    PauseAfterClicks();
    // The drag ends 10 points from the top, which would leave an upper pane under the 30 points
    // that a split needs.
    Gesture(w, {grip, {grip.x, grip.y - 80}, {grip.x, 10}});
    EXPECT_EQ(w.view->CountPanes(), 1);
}

TEST(TextViewSplit, TheScrollBarColumnHitsNoPane) {
    TextViewWindow w("|" + Lines(100));
    w.view->SetSplitPosition(50, false, false);
    const Rect frame = w.view->GetFrame();
    const Rect split = w.view->GetSplitBarRect();
    // Each row is a point and the panes that should contain it. The points at x = 100 lie over the
    // text; those 10 points from the right edge lie in the 15-point scroll bar column and belong
    // to neither pane, whatever their height.
    struct Row {
        HIPoint where;
        bool upper, lower;
    } rows[] = {
        {{100, 20}, true, false},
        {{100, split.bottom + 10}, false, true},
        {{frame.right - 10, 20}, false, false},
        {{frame.right - 10, split.bottom + 10}, false, false},
    };
    for (const Row& row : rows) {
        EXPECT_EQ(w.view->PaneContainsPoint(0, row.where), row.upper) << row.where.x << "," << row.where.y;
        EXPECT_EQ(w.view->PaneContainsPoint(1, row.where), row.lower) << row.where.x << "," << row.where.y;
    }
}

TEST(TextViewSplit, TheStatusStripAppearsWithAStatusBarItem) {
    TextViewWindow w("|");
    EXPECT_TRUE(w.view->GetStatusBarRect().IsEmpty());
    CPrefManager::Shared()->SetBoolean(CFSTR("TextStatusBarShowMagnification"), true);
    // Copied while the preference is still set, so that the preference can be cleared before the
    // expectations are checked.
    const Rect strip = w.view->GetStatusBarRect();
    CFPreferencesSetAppValue(CFSTR("TextStatusBarShowMagnification"), nullptr, kCFPreferencesCurrentApplication);
    EXPECT_EQ(strip.bottom, w.view->GetFrame().bottom);
    EXPECT_EQ(strip.bottom - strip.top, 15);
    EXPECT_EQ(strip.right - strip.left, w.view->GetFrame().right - w.view->GetFrame().left);
}

TEST(TextViewSplit, NumbersForTheLineBar) {
    // The flag adds an ellipsis after the digits. 4294967295 is the largest UInt32 and would come
    // out as -1 if it were treated as signed; 100000 shows that no grouping separators are put in.
    const std::pair<UInt32, bool> rows[] = {{0, false}, {4294967295u, false}, {4294967295u, true}, {100000, false}};
    const char* expected[] = {"0", "4294967295", "4294967295\u2026", "100000"};
    for (size_t i = 0; i < std::size(rows); ++i) {
        auto text = Adopt(CopyStringFromInteger(rows[i].first, rows[i].second));
        auto wanted = Adopt(CFStringCreateWithCString(nullptr, expected[i], kCFStringEncodingUTF8));
        EXPECT_EQ(CFStringCompare(text.Get(), wanted.Get(), 0), kCFCompareEqualTo) << expected[i];
    }
}

TEST(TextViewSplit, ExtraSpacePastTheEndFollowsThePreference) {
    struct Row {
        CFStringRef mode;  // null: the preference not set
        bool endsWithBreak;
        // Zero means no extra lines, a negative number is added to v, and 'half' is a marker for v
        // / 2 + 1. With v = 20 the four rows expect 0, 11, 18 and 19.
        SInt32 extra;      // v: the visible lines
    } rows[] = {
        {nullptr, true, 0}, {CFSTR("EShp"), true, 'half'}, {CFSTR("ESfp"), true, -2}, {CFSTR("ESfp"), false, -1},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.mode ? CFStringGetUTF8(row.mode) : "none");
        CFPreferencesSetAppValue(CFSTR("ExtraSpaceInTextViews"), row.mode, kCFPreferencesCurrentApplication);
        std::string text = Lines(200);
        if (!row.endsWithBreak)
            text += "last";
        TextViewWindow w("|" + text);
        // Cleared as soon as the view exists, so the expectations also show that the view took the
        // mode while it was being made.
        CFPreferencesSetAppValue(CFSTR("ExtraSpaceInTextViews"), nullptr, kCFPreferencesCurrentApplication);
        const SInt32 v = w.view->GetVisibleLineCount(0);
        const SInt32 wanted = row.extra == 'half' ? v / 2 + 1 : row.extra < 0 ? v + row.extra : 0;
        const SInt32 lines = PEGetLineCount(w.view->GetPEViewPtr(0));
        EXPECT_EQ(w.view->ExtraLinesPastEnd(0), wanted);
        // The extra lines lengthen the scroll range: 200 lines with v = 20 and 18 extra give a
        // maximum of 198.
        EXPECT_EQ(GetControl32BitMaximum(w.view->GetPaneScrollBar(0)), lines - v + wanted);
    }
}

}  // namespace
