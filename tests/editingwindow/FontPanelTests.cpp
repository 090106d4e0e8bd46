// The font panel and its targets: a text view in a real window as the
// current target, choices made in the panel's widgets, the tab-width field.

#include "QuickFindTestWindow.h"

#include "Graphics/NSFont.h"
#include "AppKit/NSFontPanel.h"
#include "editingwindow/CFontPanelEventTarget.h"
#include "editingwindow/FontPanel.h"

using namespace quickfindtest;

namespace {

// Stands in for a target that has no tab width and counts the calls it gets, so a test can see the
// panel's side without a text view.
class NoTabWidthTarget : public CFontPanelEventTarget {
public:
    void UpdateFontPanel() override { ++updates; }
    void ChangeFont(NSFont*) override { ++changes; }
    bool WantsFontPanelTabWidth() override { return false; }
    int updates = 0, changes = 0;
};

// The panel is shared by the whole process, so what one test leaves in it is still there for the
// next.
NSFontPanel* Panel() { return NSFontManager::sharedFontManager()->fontPanel(true); }

class FontPanel : public ::testing::Test {
protected:
    void SetUp() override {
        InitFontPanelBridge();
        ShowFontPanel(true, true);
    }
    void TearDown() override {
        // The current target is global too. It is emptied here so that the next test starts
        // without one.
        ClearFontPanelEventTarget();
        ShowFontPanel(false, false);
    }
};

TEST_F(FontPanel, ASizeChosenInThePanelReachesTheCurrentTextViewAfterTheAction) {
    QuickFindTestWindow w(u"some text");
    // Declared after the window, so it is destroyed first, while its view still exists.
    CTextViewFontPanelTarget target(w.view);
    SetFontPanelEventTarget(&target);
    EXPECT_EQ(GetFontPanelEventTarget(), &target);
    const CGFloat before = w.view->GetFont()->pointSize();
    EXPECT_EQ(Panel()->pointSize(), before);  // the panel shows the view's font
    // Seven points more than before, so the new size cannot be mistaken for the old one whatever
    // the default font is.
    Panel()->chooseSize(before + 7);
    EXPECT_EQ(w.view->GetFont()->pointSize(), before);  // deferred to the main queue
    w.Settle();
    EXPECT_EQ(w.view->GetFont()->pointSize(), before + 7);
}

TEST_F(FontPanel, TheTabWidthFieldFollowsTheTargetAndRefusesWidthsBelowOne) {
    QuickFindTestWindow w(u"\tindented");
    CTextViewFontPanelTarget target(w.view);
    SetFontPanelEventTarget(&target);
    ASSERT_TRUE(Panel()->hasAccessoryView());
    EXPECT_TRUE(Panel()->isTabWidthEnabled());
    EXPECT_EQ(Panel()->tabWidthValue(), w.view->GetTabWidth());
    Panel()->enterTabWidth(8);
    // Unlike the font size, the tab width has reached the view when the call returns, so no Settle
    // is needed.
    EXPECT_EQ(w.view->GetTabWidth(), 8);
    Panel()->enterTabWidth(0);  // beeps and shows the old width again
    EXPECT_EQ(w.view->GetTabWidth(), 8);
    EXPECT_EQ(Panel()->tabWidthValue(), 8);
    Panel()->enterTabWidth(-3);
    EXPECT_EQ(Panel()->tabWidthValue(), 8);
}

TEST_F(FontPanel, ATargetWithoutTabWidthRemovesTheFieldAndTheNextOneBringsItBack) {
    QuickFindTestWindow w(u"text");
    NoTabWidthTarget other;
    SetFontPanelEventTarget(&other);
    EXPECT_FALSE(Panel()->hasAccessoryView());
    // Becoming the current target asks for exactly one update of the panel.
    EXPECT_EQ(other.updates, 1);
    CTextViewFontPanelTarget target(w.view);
    SetFontPanelEventTarget(&target);
    EXPECT_TRUE(Panel()->hasAccessoryView());
}

TEST_F(FontPanel, NullLeavesTheTargetAndClearingEmptiesTheSlot) {
    NoTabWidthTarget first;
    SetFontPanelEventTarget(&first);
    // Null is ignored and does not mean "no target"; only ClearFontPanelEventTarget or the end of
    // the target empties the slot.
    SetFontPanelEventTarget(nullptr);
    EXPECT_EQ(GetFontPanelEventTarget(), &first);
    ClearFontPanelEventTarget();
    EXPECT_EQ(GetFontPanelEventTarget(), nullptr);
    {
        // The inner block ends this target while it is current. The earlier one is still alive but
        // does not come back.
        NoTabWidthTarget gone;
        SetFontPanelEventTarget(&gone);
    }
    EXPECT_EQ(GetFontPanelEventTarget(), nullptr);  // a target destroyed leaves the slot
}

TEST_F(FontPanel, ClosingTheCurrentTextViewLeavesNoTargetAndLaterChoicesAreIgnored) {
    // Kept outside the block so that it outlives the window: the test needs a target whose view
    // has gone.
    std::unique_ptr<CTextViewFontPanelTarget> target;
    {
        QuickFindTestWindow w(u"text");
        target = std::make_unique<CTextViewFontPanelTarget>(w.view);
        SetFontPanelEventTarget(target.get());
    }
    testsupport::RunMainLoopFor(std::chrono::milliseconds(20));
    EXPECT_EQ(GetFontPanelEventTarget(), nullptr);
    EXPECT_EQ(target->GetTextView(), nullptr);
    Panel()->chooseSize(31);
    testsupport::RunMainLoopFor(std::chrono::milliseconds(20));  // nothing to crash into
    Panel()->enterTabWidth(5);
}

TEST_F(FontPanel, AViewWhoseWindowIsNotKeyDoesNotUpdateThePanel) {
    QuickFindTestWindow back(u"back");
    QuickFindTestWindow front(u"front");
    // Removes a font that an earlier test may have left in the shared manager. If it is still null
    // at the end, the view behind the front window did not report its own.
    NSFontManager::sharedFontManager()->setSelectedFont(nullptr, false);
    CTextViewFontPanelTarget target(back.view);
    SetFontPanelEventTarget(&target);
    EXPECT_EQ(NSFontManager::sharedFontManager()->selectedFont(), nullptr);
}

}  // namespace
