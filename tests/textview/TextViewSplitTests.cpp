// Splitting a text view: the second pane over the same text, the split
// position's normalisation, Control-Tab between the panes, the wheel over
// the lower pane, and unsplitting from the lower pane.

#include "TextViewTestSupport.h"

#include "scripting/CAERecord.h"

using namespace textviewtest;

namespace {

TEST(TextViewSplit, ASplitMakesASecondPaneOverTheSameText) {
    TextViewWindow w("|" + NumberedLines(100));
    ASSERT_TRUE(w.view->SetSplitPosition(50, false, false));
    EXPECT_EQ(w.view->CountPanes(), 2);
    const Rect upper = w.view->GetTextAreaRect(0), lower = w.view->GetTextAreaRect(1);
    const Rect split = w.view->GetSplitBarRect();
    EXPECT_LE(upper.bottom, split.top);
    EXPECT_GE(lower.top, split.bottom);
    EXPECT_NEAR(split.top + (split.bottom - split.top) / 2, w.view->GetFrame().bottom / 2, 2);  // no horizontal bar
    ASSERT_NE(w.view->GetPaneScrollBar(1), nullptr);
    EXPECT_TRUE(HIViewIsVisible(w.view->GetPaneScrollBar(1)));
    EXPECT_EQ(w.view->GetSplitPosition(), 50);
    EXPECT_FALSE(w.view->SetSplitPosition(50, false, false));  // unchanged
}

TEST(TextViewSplit, SplitPositionsAreNormalised) {
    TextViewWindow w("|");
    const float h = w.view->GetFrame().bottom - w.view->GetFrame().top;
    EXPECT_EQ(w.view->NormalizeSplitPosition(5), 0);                       // under 30 points
    EXPECT_NEAR(w.view->NormalizeSplitPosition(15), 6000 / h, 0.01);       // 45 points grow to 60
    EXPECT_EQ(w.view->NormalizeSplitPosition(50), 50);
    EXPECT_NEAR(w.view->NormalizeSplitPosition(85), 100 - 6000 / h, 0.01);  // a lower pane of 45 points
    EXPECT_EQ(w.view->NormalizeSplitPosition(95), 0);
    EXPECT_FALSE(w.view->SetSplitPosition(120, false, false));
}

TEST(TextViewSplit, ControlTabMovesBetweenThePanesAndTypingReachesTheText) {
    TextViewWindow w("|" + NumberedLines(100));
    w.view->SetSplitPosition(50, false, false);
    EXPECT_EQ(w.view->GetActivePaneIndex(), 0);
    w.Keys("ctl+TAB");
    EXPECT_EQ(w.view->GetActivePaneIndex(), 1);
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
    const SInt32 upperTop = upper->topLine, lowerTop = lower->topLine;
    const Rect area = w.view->GetTextAreaRect(1);
    PlatformDeliverWheel(w.window.GetWindowRef(), {area.left + 40, area.top + 20}, -4, 0);
    w.Settle();
    EXPECT_EQ(lower->topLine, lowerTop + 4);
    EXPECT_EQ(upper->topLine, upperTop);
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
    EXPECT_EQ(back.GetSInt16(kDisplaySplitPosition, 0, kAEFlagQuiet), 40);
}

}  // namespace
