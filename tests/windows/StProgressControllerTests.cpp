// The progress scopes showing the windows' progress controller, installed
// as the application installs it.

#include "AppKit/ProgressPanel.h"
#include "foundation/StProgressController.h"
#include "windows/XQProgressController.h"

#include <TestSupport.h>
#include <gtest/gtest.h>

namespace {

using testsupport::RunMainLoopUntil;

// Runs StProgressController scopes against the windows' own controller and checks when its panel
// appears, what a cancel does and who ends the display. The fixture changes two process-wide
// settings, the display delay and the display maker, and puts both back after each test. Tests
// that need a visible panel keep reporting progress until it shows, then read its state through
// the controller behind the scope.
class StProgressTest : public ::testing::Test {
protected:
    void SetUp() override {
        fDelay = XQProgressController::displayDelay();
        XQProgressController::setDisplayDelay(0.05);
        // Clearing the maker returns the one in force, so it has to be saved here, before the
        // install below puts another in its place.
        fPreviousMaker = SetProgressDisplayMaker(nullptr);
        XQProgressController::installAsProgressDisplayMaker();
    }
    void TearDown() override {
        SetProgressDisplayMaker(fPreviousMaker);
        XQProgressController::setDisplayDelay(fDelay);
    }

    // Gives null both for a scope with no controller and for one of another class, so a test
    // should check the result before using it. No reference is added.
    static XQProgressController* Controller(const StProgressController& scope) {
        return dynamic_cast<XQProgressController*>(scope.GetController());
    }
    static bool ShowByProgress(StProgressController& scope) {
        // Progress is reported again on each poll, because the panel may appear only once the
        // delay of 0.05 seconds has passed. Callers assert the result, as the wait can also end
        // without a window.
        return RunMainLoopUntil([&] {
            scope.DoProgress(1);
            return Controller(scope)->progressIsVisible();
        });
    }

    CFTimeInterval fDelay = 2.0;
    ProgressDisplayMaker fPreviousMaker = nullptr;
};

TEST_F(StProgressTest, AScopeEndedBeforeAnyProgressNeverShowsAWindow) {
    XQProgressController* kept = nullptr;
    {
        StProgressController scope(CFSTR("Reading"), 10);
        ASSERT_NE(Controller(scope), nullptr);
        EXPECT_TRUE(scope.OwnsProgress());
        kept = Controller(scope);
        // The scope gives up its reference at the closing brace; this extra one keeps the
        // controller alive for the checks after it and is balanced by the release at the end.
        kept->retain();
        testsupport::RunMainLoopFor(std::chrono::milliseconds(100));  // past the delay
    }
    EXPECT_FALSE(kept->progressIsVisible());
    EXPECT_FALSE(kept->progressPanel().IsVisible());
    EXPECT_FALSE(kept->doProgress(1));  // ended: never shown later either
    EXPECT_FALSE(kept->progressPanel().IsVisible());
    kept->release();
}

TEST_F(StProgressTest, AfterCancelEveryProgressCallAnswersTrue) {
    StProgressController scope(205, 77, 100);
    ASSERT_TRUE(ShowByProgress(scope));
    ProgressPanel& panel = Controller(scope)->progressPanel();
    EXPECT_EQ(panel.TaskTitle(), "The operation could not be completed.");
    scope.SetSubtitle(CFSTR("first"));
    // A null subtitle must leave "first" standing, which the wait below confirms.
    scope.SetSubtitleIfNotNull(nullptr);
    ASSERT_TRUE(RunMainLoopUntil([&] { return panel.Subtitle() == "first"; }));
    panel.ClickCancelButton();
    for (SInt32 i = 0; i < 3; ++i)
        EXPECT_TRUE(scope.DoProgress(i));
}

TEST_F(StProgressTest, AWrappingScopeLeavesTheWindowToItsMaker) {
    XQProgressController* controller = XQProgressController::createProgressControllerFromNib(nullptr, 5);
    ASSERT_NE(controller, nullptr);
    {
        StProgressController wrap(controller);
        EXPECT_FALSE(wrap.OwnsProgress());
        ASSERT_TRUE(ShowByProgress(wrap));
    }
    EXPECT_TRUE(controller->progressPanel().IsVisible());
    // Only the reference from the creating call is left, and the release at the end of the test
    // gives it back.
    EXPECT_EQ(controller->retainCount(), 1);  // the scope's reference is gone
    controller->endProgress();
    EXPECT_FALSE(controller->progressPanel().IsVisible());
    controller->release();
}

TEST_F(StProgressTest, AScopeWithoutAControllerAnswersFalse) {
    StProgressController scope(ProgressNib{NSSTR("NoSuchWindow")}, 10);
    EXPECT_EQ(scope.GetController(), nullptr);
    EXPECT_FALSE(scope.DoProgress(3));
    // With no controller behind the scope there is nothing to compare; these calls only have to
    // return.
    scope.SetTitle(NSSTR("ignored"));
    scope.Reset(5, 1);
}

}  // namespace
