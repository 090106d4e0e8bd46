// The jump stack on a real window driven by real keys: far moves are
// remembered, near ones are not, Jump Back and Jump Forward walk the places,
// a new far move empties the forward stack; and the colour transforms.

#include "TextViewTestSupport.h"

#include "Foundation/NSNotification.h"
#include "textview/NSColor-TextViewTransforms.h"

#include <cmath>

using namespace textviewtest;

namespace {

SInt32 Caret(TextViewWindow& w) {
    SInt32 start = 0;
    w.view->GetSelection(&start, nullptr);
    return start;
}

TEST(TextViewJumpStack, FarMovesAreRememberedAndWalked) {
    TextViewWindow w("|" + NumberedLines(300));
    w.Keys("DOWN DOWN");  // fewer than half a screen: nothing remembered
    EXPECT_TRUE(w.view->GetJumpBackStack().empty());
    const SInt32 near = Caret(w);

    int posted = 0;
    NSObject* observer = NSNotificationCenter::defaultCenter()->addObserverForName(
        NSSTR("JumpStackChanged"), nullptr, [&](NSNotification*) { ++posted; });
    w.Keys("cmd+DOWN");  // to the end of the text
    const SInt32 far = Caret(w);
    ASSERT_EQ(w.view->GetJumpBackStack().size(), 1u);
    EXPECT_EQ(posted, 1);

    ASSERT_EQ(w.view->JumpBack(), noErr);
    EXPECT_EQ(Caret(w), near);
    EXPECT_TRUE(w.view->GetJumpBackStack().empty());  // the jump itself is not remembered
    ASSERT_EQ(w.view->JumpForward(), noErr);
    EXPECT_EQ(Caret(w), far);
    ASSERT_EQ(w.view->JumpBack(), noErr);
    EXPECT_EQ(w.view->GetJumpForwardStack().size(), 1u);

    // A new far move empties the forward stack.
    w.Keys("cmd+DOWN");
    EXPECT_EQ(w.view->GetJumpForwardStack().size(), 0u);
    EXPECT_EQ(w.view->GetJumpBackStack().size(), 1u);
    EXPECT_EQ(w.view->JumpForward(), paramErr);
    NSNotificationCenter::defaultCenter()->removeObserver(observer);
}

TEST(TextViewColorTransforms, InactiveAndDifferenceForms) {
    using namespace NSColorTextViewTransforms;
    NSColor* red = colorByAdjustingForInactiveState(NSColor::colorWithCalibratedRed(1, 0, 0, 1));
    EXPECT_FLOAT_EQ(red->redComponent(), 1);
    EXPECT_FLOAT_EQ(red->greenComponent(), 0.5);
    EXPECT_FLOAT_EQ(red->blueComponent(), 0.5);
    NSColor* black = colorByAdjustingForInactiveState(NSColor::colorWithCalibratedRed(0, 0, 0, 1));
    EXPECT_FLOAT_EQ(black->redComponent(), 0);
    EXPECT_FLOAT_EQ(colorByTransformingForSublineDiffHighlight(red)->alphaComponent(), 0.65);
    // A light grey keeps no saturation and darkens by 0.12.
    NSColor* grey = colorByTransformingForSelectedDifference(NSColor::colorWithCalibratedHue(0, 0, 0.9, 1));
    EXPECT_FLOAT_EQ(grey->saturationComponent(), 0);
    EXPECT_NEAR(grey->brightnessComponent(), 0.78, 1e-5);
    NSColor* other = colorByTransformingForNonSelectedDifference(NSColor::colorWithCalibratedHue(0.5, 0.8, 0.4, 1));
    EXPECT_FLOAT_EQ(other->alphaComponent(), 0.25);
    EXPECT_FLOAT_EQ(other->saturationComponent(), 0);
    EXPECT_NEAR(other->brightnessComponent(), 0.52, 1e-5);
}

}  // namespace
