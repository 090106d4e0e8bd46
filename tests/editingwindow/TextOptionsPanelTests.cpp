// The text options popover on a real editing window: every check box and
// wrap style reaches the front view at once, one property per change; the
// panel hangs below (or stands above) the button, stays inside the screen,
// and fades out once.

#include "EditingWindowTestSupport.h"

#include "AppKit/NSPopover.h"
#include "editingwindow/TextOptionsPanelController.h"
#include "scripting/CAERecord.h"
#include "textview/CTextView.h"

namespace {

using ewtest::EditingWindowTest;

// Asks the view for a new record on each call, so a value read after a click is the view's state
// and not the panel's. A property missing from the record reads as false, the same as one that is
// off.
bool PropertyOf(CTextView* view, OSType code) {
    CAETempRecord properties;
    view->GetDisplayProperties(&properties);
    return properties.GetBoolean(code, false, kAEFlagQuiet);
}

// The default 'null' matches none of the three wrap styles tested below, so a record without a
// wrap mode fails the comparison instead of passing as a style.
OSType WrapModeOf(CTextView* view) {
    CAETempRecord properties;
    view->GetDisplayProperties(&properties);
    return properties.GetEnum(kDisplayWrapMode, 'null', kAEFlagQuiet);
}

class TextOptionsPanelTest : public EditingWindowTest {
protected:
    void SetUp() override {
        EditingWindowTest::SetUp();
        Add("options.c", "int main(void) {\n\treturn 0;\n}\n");
        view = fWindow->GetTextView();
        ASSERT_NE(view, nullptr);
        controller = new TextOptionsPanelController;
        controller->showPanelForTextView(view, CGPointMake(60, 24));
        panel = controller->panel();
        // The test's own reference, taken before the controller is released, so that the panel can
        // still be asked whether it is visible after it has closed. TearDown gives it back.
        panel->retain();
        controller->release();  // as the gear does: the panel keeps itself while shown
        Settle();
    }
    // The controller is used only while the panel is still visible, because a panel that has
    // closed may have let its controller go. The fade runs on the main loop and has to end before
    // the window is torn down.
    void TearDown() override {
        if (panel->isVisible()) {
            controller->close();
            testsupport::RunMainLoopUntil([&] { return !panel->isVisible(); });
        }
        panel->release();
        EditingWindowTest::TearDown();
    }
    CTextView* view = nullptr;
    // Not owned once SetUp has released it: valid while the panel is shown, or for as long as a
    // test holds its own reference.
    TextOptionsPanelController* controller = nullptr;
    NSPopover* panel = nullptr;
};

}  // namespace

TEST_F(TextOptionsPanelTest, EveryCheckBoxReachesTheViewAtOnce) {
    ASSERT_TRUE(panel->isVisible());
    for (const TextOptionsPanelController::Option& option : TextOptionsPanelController::options()) {
        if (!panel->hasControl(option.key))
            continue;  // the wrap style is chosen with the radio buttons
        SCOPED_TRACE(ewtest::UTF8(option.key));
        // The expected values are relative to this one, so the test doesn't depend on which
        // options are on by default.
        const bool before = PropertyOf(view, option.code);
        EXPECT_EQ(panel->state(option.key), before) << "filled from the view";
        panel->click(option.key);
        EXPECT_EQ(PropertyOf(view, option.code), !before) << "applied at once";
        EXPECT_EQ(controller->option(option.key), !before);
        // The second click shows that the box also switches back, and leaves the view as it was
        // for the next option.
        panel->click(option.key);
        EXPECT_EQ(PropertyOf(view, option.code), before);
    }
}

TEST_F(TextOptionsPanelTest, TheWrapStyleButtonsSetTheStyleAndTurnTheOthersOff) {
    CAETempRecord properties;
    view->GetDisplayProperties(&properties);
    // The title is built from the view's own wrap column, so the check holds for whatever width
    // the view starts with.
    auto title = Adopt(CopyWrapToCharacterWidthTitle(UInt32(properties.GetSInt32(kDisplayWrapColumn, 0, kAEFlagQuiet))));
    EXPECT_EQ(ewtest::UTF8(panel->text(TextOptionsPanelController::wrapStyleButtonKey(2))), ewtest::UTF8(title.Get()));
    EXPECT_EQ(ewtest::UTF8(title.Get()).find("TEXT_OPT"), std::string::npos) << "the localized format";
    // Indexed by button tag: 0 is 'WrPh', 1 is 'WrWn' and 2 is 'WrCh'.
    const OSType styles[] = {'WrPh', 'WrWn', 'WrCh'};
    // Tag 0 comes last because the check after the loop expects 'WrPh' to be the style still in
    // force.
    for (int tag : {1, 2, 0}) {
        panel->click(TextOptionsPanelController::wrapStyleButtonKey(tag));
        EXPECT_EQ(WrapModeOf(view), styles[tag]);
        for (int other = 0; other <= 2; ++other)
            EXPECT_EQ(panel->state(TextOptionsPanelController::wrapStyleButtonKey(other)), other == tag);
    }
    controller->changeWrapMode(3);
    EXPECT_EQ(WrapModeOf(view), 'WrPh') << "a tag above 2 is ignored";
}

TEST_F(TextOptionsPanelTest, ClosingTwiceFadesOnceAndLetsTheControllerGo) {
    // Keeps the controller alive past the end of the fade, so that its state can be asked for
    // after the panel no longer holds it.
    controller->retain();
    controller->close();
    EXPECT_TRUE(controller->isAnimatingOut());
    controller->close();
    EXPECT_TRUE(controller->isAnimatingOut()) << "the second close starts nothing";
    testsupport::RunMainLoopUntil([&] { return !panel->isVisible(); });
    EXPECT_FALSE(panel->isVisible());
    EXPECT_FALSE(controller->isAnimatingOut());
    EXPECT_EQ(controller->hostWindow(), nullptr) << "the host window was let go";
    controller->release();
}

TEST_F(TextOptionsPanelTest, ClosingTheViewClosesThePanel) {
    fWindow->Close(kAESaveOptionDontSave, nullptr);
    fWindow = nullptr;
    testsupport::RunMainLoopUntil([&] { return !panel->isVisible(); });
    EXPECT_FALSE(panel->isVisible());
}

// Works on plain rectangles and needs no window. The callout offset is measured leftwards from the
// panel's right edge.
TEST(PopoverPlacement, StaysInsideTheScreenWithTheCalloutAtTheAnchor) {
    const NSRect screen = NSMakeRect(0, 0, 1280, 900);
    const NSSize size = NSMakeSize(200, 150);
    // Centred on x 5 the panel would start at 5 - 100 = -95, so it is held at 16 and the offset
    // becomes 16 + 200 - 5 = 211. At x 1200 it is held at 1280 - 16 - 200 = 1064, with offset 1064
    // + 200 - 1200 = 64. A height of 100 is below 900 / 4 = 225, so that panel stands on the point
    // instead of hanging at y - 150.
    struct Case {
        NSPoint anchor;
        unsigned long edge;
        CGFloat x, y, offset;
    } cases[] = {
        {{640, 700}, NSPopover::kCalloutTop, 540, 550, 100},     // hangs below the point
        {{640, 100}, NSPopover::kCalloutBottom, 540, 100, 100},  // lowest quarter: opens above
        {{5, 700}, NSPopover::kCalloutTop, 16, 550, 211},        // 16 points inside the left edge
        {{1200, 700}, NSPopover::kCalloutTop, 1064, 550, 64},    // and the right edge
    };
    for (const Case& c : cases) {
        const NSPopoverPlacement placement = NSPopoverPlacementFor(c.anchor, size, screen);
        EXPECT_EQ(placement.calloutEdge, c.edge);
        EXPECT_EQ(placement.frame.origin.x, c.x);
        EXPECT_EQ(placement.frame.origin.y, c.y);
        EXPECT_EQ(placement.calloutOffset, c.offset);
        // The tip (offset from the right edge) stays at the anchor.
        EXPECT_EQ(placement.frame.origin.x + size.width - placement.calloutOffset, c.anchor.x);
    }
}
