// The start-up progress window on a real toolkit window: its title, the
// name of the item reopened last, repeated names ignored, and the display
// let through at most about three times a second however often it is
// tickled.

#include "AppKit/ProgressPanel.h"
#include "Dispatch/Dispatch.h"
#include "foundation/ObjectRef.h"
#include "windows/StartupProgressWindowController.h"

#include <TestSupport.h>
#include <gtest/gtest.h>

#include <chrono>
#include <string>

namespace {

TEST(StartupProgressWindow, ShowsTheStateBeingRestoredAndTheItemReopenedLast) {
    EXPECT_EQ(StartupProgressWindowController::createWithWindowNibName(NSSTR("ProgressDialog")), nullptr);
    auto controller = Adopt(StartupProgressWindowController::createWithWindowNibName(NSSTR("StartupProgressWindow")));
    ASSERT_TRUE(controller);
    ProgressPanel& panel = controller->progressPanel();
    EXPECT_EQ(panel.WindowTitle(), "Restoring Quillet state");
    EXPECT_TRUE(panel.IsIndeterminate());
    EXPECT_FALSE(panel.CancelVisible());
    EXPECT_FALSE(panel.IsVisible());

    controller->showWindow();
    EXPECT_TRUE(panel.IsVisible());
    controller->tickle(NSSTR("notes.txt"));
    EXPECT_EQ(panel.Subtitle(), "notes.txt");
    EXPECT_EQ(CFStringGetUTF8(controller->currentDocumentName()), "notes.txt");
    controller->close();
    EXPECT_FALSE(panel.IsVisible());
}

TEST(StartupProgressWindow, RepeatedNamesAreIgnoredAndTheDisplayIsLetThroughAboutThreeTimesASecond) {
    auto controller = Adopt(StartupProgressWindowController::createWithWindowNibName(NSSTR("StartupProgressWindow")));
    ASSERT_TRUE(controller);
    controller->showWindow();
    testsupport::RunMainLoopFor(std::chrono::milliseconds(400));
    controller->tickle(NSSTR("a.txt"));
    ASSERT_EQ(controller->displayTurns(), 1) << "a third of a second had passed";
    const CFAbsoluteTime let = controller->lastProgressTime();
    controller->tickle(NSSTR("a.txt"));
    EXPECT_EQ(controller->displayTurns(), 1);
    EXPECT_EQ(controller->lastProgressTime(), let);

    // Tickled with a new name all the time for a second: a queued block on
    // the main queue (a stand-in for waiting events) still runs.
    bool served = false;
    dispatch_async(dispatch_get_main_queue(), [&] { served = true; });
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(1);
    for (int i = 0; std::chrono::steady_clock::now() < end; ++i) {
        auto name = Adopt(CFStringCreateWithFormat(nullptr, nullptr, CFSTR("file %d"), i));
        controller->tickle(name.Get());
    }
    EXPECT_GE(controller->displayTurns(), 3);
    EXPECT_LE(controller->displayTurns(), 5);
    EXPECT_TRUE(served);
    controller->close();
}

}  // namespace
