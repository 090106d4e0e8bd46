// Colours for the text engine and the scroll bars, and the shared colour
// panel with its changing targets.

#include "AppKit/NSColorPanel.h"
#include "AppKit/NSPasteboard.h"
#include "HIToolbox/Pasteboard.h"
#include "foundation/ATSUStyleCache.h"
#include "foundation/CColorPanel.h"
#include "foundation/NSColor-XQColorUtilities.h"
#include "foundation/ObjectRef.h"

#include <gtest/gtest.h>

#include <memory>

using namespace NSColorXQColorUtilities;

namespace {

void ExpectRGBA(const NSColor* color, CGFloat r, CGFloat g, CGFloat b, CGFloat a) {
    ASSERT_NE(color, nullptr);
    CGFloat cr, cg, cb, ca;
    color->getRed(&cr, &cg, &cb, &ca);
    EXPECT_NEAR(cr, r, 1e-5);
    EXPECT_NEAR(cg, g, 1e-5);
    EXPECT_NEAR(cb, b, 1e-5);
    EXPECT_NEAR(ca, a, 1e-5);
}

}  // namespace

TEST(ColorUtilitiesTest, TickContrastBrightensGreysAndDarkensBrightColours) {
    ExpectRGBA(colorByTransformingForControlTick(NSColor::whiteColor()), 1, 1, 1, 0.5);
    // A grey goes half of the way to white and gets half alpha: 0.8 + (1 - 0.8) / 2 = 0.9. White
    // is there already, so only its alpha changes.
    ExpectRGBA(colorByTransformingForControlTick(NSColor::colorWithCalibratedWhite(0.8f, 1)), 0.9, 0.9, 0.9, 0.5);
    NSColor* black = NSColor::blackColor();
    EXPECT_EQ(colorByTransformingForControlTick(black), black);
    NSColor* darkRed = NSColor::colorWithCalibratedRed(0.4f, 0, 0, 1);
    // Dark colours come back as the same object, with nothing new made; hence the comparison by
    // pointer.
    EXPECT_EQ(colorByTransformingForControlTick(darkRed), darkRed);

    NSColor* blue = NSColor::colorWithCalibratedHue(0.6f, 0.5f, 1, 1);
    CGFloat hue, saturation, brightness, alpha;
    colorByTransformingForControlTick(blue)->getHue(&hue, &saturation, &brightness, &alpha);
    EXPECT_NEAR(hue, 0.6, 1e-5);
    // Hue stays, saturation is halved from 0.5 to 0.25, and brightness and alpha drop from 1 to
    // 0.8.
    EXPECT_NEAR(saturation, 0.25, 1e-5);
    EXPECT_NEAR(brightness, 0.8, 1e-5);
    EXPECT_NEAR(alpha, 0.8, 1e-5);
    EXPECT_EQ(colorByTransformingForControlTick(nullptr), nullptr);
}

TEST(ColorUtilitiesTest, TheATSUIFormIsTheRGBComponentsAndLuminanceWeighsThem) {
    const ATSURGBAlphaColor c = asATSURGBAlphaColor(NSColor::colorWithCalibratedWhite(0.5f, 0.25f));
    EXPECT_FLOAT_EQ(c.red, 0.5f);
    EXPECT_FLOAT_EQ(c.blue, 0.5f);
    EXPECT_FLOAT_EQ(c.alpha, 0.25f);
    const ATSURGBAlphaColor none = asATSURGBAlphaColor(nullptr);
    EXPECT_EQ(none.red + none.green + none.blue + none.alpha, 0);
    EXPECT_NEAR(relativeLuminance(NSColor::colorWithCalibratedRed(0, 1, 0, 1)), 0.7152, 1e-5);
}

TEST(ColorUtilitiesTest, TheStyleCacheMakesOneStyleAColourAndFlushesThemAll) {
    // Later counts are taken relative to this number, since styles made elsewhere in the process
    // may still be alive.
    const long before = ATSUCountLiveStyles();
    CFMutableDictionaryRef cache = CreateATSUStyleCache();
    NSColor* red = NSColor::colorWithCalibratedRed(1, 0, 0, 1);
    ATSUStyle first = GetATSUStyleForColor(cache, red);
    ASSERT_NE(first, nullptr);
    // A new colour object with the same components finds the same style, so the lookup goes by
    // value and not by address.
    EXPECT_EQ(GetATSUStyleForColor(cache, NSColor::colorWithCalibratedRed(1, 0, 0, 1)), first);
    EXPECT_EQ(ATSUCountLiveStyles(), before + 1);
    ATSURGBAlphaColor stored = {};
    ByteCount size = 0;
    ASSERT_EQ(ATSUGetAttribute(first, kATSURGBAlphaColorTag, sizeof stored, &stored, &size), noErr);
    EXPECT_EQ(size, sizeof stored);
    EXPECT_FLOAT_EQ(stored.red, 1);
    EXPECT_FLOAT_EQ(stored.alpha, 1);
    EXPECT_EQ(GetATSUStyleForColor(cache, nullptr), nullptr);

    int customized = 0;
    ATSUStyle custom = GetATSUStyleForColor(cache, NSColor::colorWithCalibratedRed(0, 0, 1, 1), [&](ATSUStyle, const NSColor*) { ++customized; });
    EXPECT_EQ(customized, 1);
    // With a callback the cache sets no colour itself, so what the callback leaves out stays unset
    // on the style.
    EXPECT_EQ(ATSUGetAttribute(custom, kATSURGBAlphaColorTag, 0, nullptr, nullptr), kATSUNotSetErr);

    FlushATSUStyleCache(cache);
    EXPECT_EQ(ATSUCountLiveStyles(), before);
    EXPECT_EQ(CFDictionaryGetCount(cache), 0);
    // Adds a style again, so that DisposeATSUStyleCache has one to free without a flush before it.
    // The flush has already disposed of first and custom, which must not be used from there on.
    GetATSUStyleForColor(cache, red);
    DisposeATSUStyleCache(cache);
    EXPECT_EQ(ATSUCountLiveStyles(), before);
}

TEST(ColorUtilitiesTest, AColourIsReadFromACarbonPasteboardAndFromADrag) {
    PasteboardRef pasteboard = nullptr;
    ASSERT_EQ(PasteboardCreate(CFSTR("com.example.colour-test"), &pasteboard), noErr);
    EXPECT_EQ(colorFromPasteboardRef(pasteboard), nullptr);
    // Written through NSPasteboard and read through the Carbon reference: the two meet only by the
    // shared name.
    NSColor::colorWithCalibratedRed(0.25f, 0.5f, 0.75f, 1)
        ->writeToPasteboard(NSPasteboard::pasteboardWithName(NSSTR("com.example.colour-test")));
    ExpectRGBA(colorFromPasteboardRef(pasteboard), 0.25, 0.5, 0.75, 1);
    EXPECT_EQ(colorFromPasteboardRef(nullptr), nullptr);
    CFRelease(pasteboard);
    EXPECT_FALSE(DragHasColor(nullptr));
}

namespace {

// Counts changes and gives a fixed answer about the level. The unnamed namespace keeps it apart
// from the CTimer tests' class of the same name; two such definitions with external linkage would
// break the one-definition rule.
class RecordingTarget : public CColorPanelTarget {
public:
    explicit RecordingTarget(bool floating = false) : fFloating(floating) {}
    void ColorChanged(CColorPanel*) override { ++changes; }
    bool WantsFloatingPanel(CColorPanel*) override { return fFloating; }
    int changes = 0;

private:
    bool fFloating;
};

// The shared panel sends its action as it does when the user picks a colour.
void UserChangesColour() {
    NSColorPanel* panel = NSColorPanel::sharedColorPanel();
    ASSERT_NE(panel->action(), nullptr);
    panel->action()(panel->target(), panel);
}

bool gModal = false;
bool ModalNow() { return gModal; }

// Tests on this fixture share one process-wide panel, so TearDown has to undo what would leak into
// the next one: target, visibility and modal test. Targets are locals of the test body and are
// already destroyed when TearDown runs, so the panel must cope with a target that died while set.
struct ColorPanelTest : ::testing::Test {
    CColorPanel* panel = CColorPanel::GetColorPanel();
    void SetUp() override { panel->Show(); }
    void TearDown() override {
        panel->SetTarget(nullptr);
        panel->Hide();
        CColorPanel::SetModalStateTest(nullptr);
        gModal = false;
    }
};

}  // namespace

TEST_F(ColorPanelTest, ChangesGoToTheCurrentTargetOnly) {
    EXPECT_EQ(CColorPanel::GetColorPanel(), panel);
    EXPECT_TRUE(panel->IsVisible());
    RecordingTarget first, second;
    panel->SetTarget(&first);
    UserChangesColour();
    panel->SetTarget(&second);
    UserChangesColour();
    UserChangesColour();
    EXPECT_EQ(first.changes, 1);
    EXPECT_EQ(second.changes, 2);
    EXPECT_EQ(panel->GetTarget(), &second);
    // Clearing in the name of a target that is no longer current does nothing, so a target that
    // lets go late cannot unhook its successor.
    panel->ClearTargetIf(&first);
    EXPECT_EQ(panel->GetTarget(), &second);
    panel->ClearTargetIf(&second);
    EXPECT_EQ(panel->GetTarget(), nullptr);
}

TEST_F(ColorPanelTest, ADestroyedTargetIsNeverCalled) {
    auto target = std::make_unique<RecordingTarget>();
    panel->SetTarget(target.get());
    target.reset();
    EXPECT_EQ(panel->GetTarget(), nullptr);
    UserChangesColour();  // nothing to call, nothing crashes
}

TEST_F(ColorPanelTest, ChangesAreIgnoredWhileAModalStateRuns) {
    RecordingTarget target;
    panel->SetTarget(&target);
    CColorPanel::SetModalStateTest(ModalNow);
    gModal = true;
    UserChangesColour();
    gModal = false;
    UserChangesColour();
    // The change made while gModal was true is dropped, not held back for later; otherwise this
    // would be 2.
    EXPECT_EQ(target.changes, 1);
}

TEST_F(ColorPanelTest, TheTargetChoosesTheLevelAndTheSettingsReachTheSharedPanel) {
    RecordingTarget floating(true), plain(false);
    panel->SetTarget(&floating);
    // A target that wants floating puts the panel at NSModalPanelWindowLevel, and one that does
    // not still gets NSFloatingWindowLevel. Setting another target is enough to switch the level,
    // with no new Show().
    EXPECT_TRUE(panel->IsFloating());
    EXPECT_EQ(NSColorPanel::sharedColorPanel()->level(), NSModalPanelWindowLevel);
    panel->SetTarget(&plain);
    EXPECT_FALSE(panel->IsFloating());
    EXPECT_EQ(NSColorPanel::sharedColorPanel()->level(), NSFloatingWindowLevel);

    panel->SetShowsAlpha(true);
    EXPECT_TRUE(panel->ShowsAlpha());
    panel->SetShowsAlpha(false);
    EXPECT_FALSE(panel->ShowsAlpha());
    panel->SetContinuous(false);
    EXPECT_FALSE(panel->IsContinuous());
    panel->SetContinuous(true);
    // Set on the shared panel and read through CColorPanel, which shows that both see one colour.
    NSColorPanel::sharedColorPanel()->setColor(NSColor::colorWithCalibratedRed(0, 1, 0, 1));
    ExpectRGBA(panel->GetColor(), 0, 1, 0, 1);
    panel->Hide();
    EXPECT_FALSE(panel->IsVisible());
}
