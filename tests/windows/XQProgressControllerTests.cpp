/*
 * Runs progress controllers against a live main loop and checks the panel they put up, from its
 * delayed appearance to its closing. doProgress carries the position in and answers whether the
 * operation should stop, so the tests use it both to bring the window up and to see a
 * cancellation. The fixture shortens the display delay and keeps the current controller in
 * fController, which the polling helper uses and TearDown ends and releases. Later tests time the
 * delay and the bar's updates, record the modal session hooks, and send key events to the Qt
 * window.
 */
#include "AppKit/ProgressPanel.h"
#include "windows/ModalSessionHooks.h"
#include "windows/XQProgressController.h"
#include "windows/XQResultsProgressController.h"

#include <QApplication>
#include <QKeyEvent>
#include <QWidget>

#include <TestSupport.h>
#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

namespace {

using testsupport::RunMainLoopUntil;

std::string Text(NSString* string) { return string ? CFStringGetUTF8(string) : "<nil>"; }

class ProgressTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The delay is shared by the whole class, so it is saved here and put back in TearDown,
        // even when a test sets its own.
        fDelay = XQProgressController::displayDelay();
        XQProgressController::setDisplayDelay(0.05);
    }
    void TearDown() override {
        // Null when a test has released its controller itself. Some tests have already ended the
        // progress, so endProgress must bear a second call.
        if (fController) {
            fController->endProgress();
            fController->release();
        }
        XQProgressController::setDisplayDelay(fDelay);
    }

    XQProgressController* Make(long count) {
        // Overwrites the last pointer without releasing it, so a test that makes several must
        // release each one first. A count of 0 gives an indeterminate bar.
        fController = XQProgressController::createProgressControllerFromNib(nullptr, count);
        return fController;
    }

    // Reports progress until the window shows.
    bool ProgressUntilVisible(long position = 1) {
        // The window comes up through repeated doProgress calls while the main loop runs, so the
        // same position is reported again and again.
        return RunMainLoopUntil([&] {
            fController->doProgress(position);
            return fController->progressIsVisible();
        });
    }

    XQProgressController* fController = nullptr;
    CFTimeInterval fDelay = 2.0;
};

TEST_F(ProgressTest, TheWindowShowsOnceItIsDueWithTitlesAndBar) {
    XQProgressController* progress = Make(200);
    progress->setProgressTitle(NSSTR("Searching 200 files"));
    // The subtitle is set from a second thread, and is read back from the panel after the main
    // loop has run.
    std::thread([progress] { progress->setProgressSubtitle(NSSTR("notes.txt")); }).join();
    EXPECT_FALSE(progress->doProgress(0));
    ASSERT_TRUE(ProgressUntilVisible());

    ProgressPanel& panel = progress->progressPanel();
    EXPECT_TRUE(panel.IsVisible());
    EXPECT_EQ(panel.WindowTitle(), "Quillet Progress");
    EXPECT_EQ(panel.TaskTitle(), "Searching 200 files");
    EXPECT_EQ(panel.Subtitle(), "notes.txt");
    EXPECT_EQ(Text(progress->taskTitle()), "Searching 200 files");
    EXPECT_FALSE(panel.IsIndeterminate());
    EXPECT_EQ(panel.Maximum(), 200);
    EXPECT_EQ(panel.CancelTitle(), "Cancel");
    EXPECT_TRUE(panel.CancelEnabled());

    // The bar follows the position through its update timer.
    progress->doProgress(150);
    ASSERT_TRUE(RunMainLoopUntil([&] { return panel.Value() == 150; }));
    EXPECT_EQ(progress->progressBarCurrentValue(), 150);

    progress->endProgress();
    // The panel is still read after this point, so ending the progress must hide it without
    // destroying it.
    EXPECT_FALSE(panel.IsVisible());
    EXPECT_FALSE(progress->hasBeenCancelled());
    EXPECT_FALSE(progress->doProgress(160));
    EXPECT_FALSE(panel.IsVisible());  // ended for good
}

TEST_F(ProgressTest, AnOperationShorterThanTheDelayNeverShowsTheWindow) {
    XQProgressController::setDisplayDelay(60);
    XQProgressController* progress = Make(10);
    for (long i = 0; i < 10; ++i)
        EXPECT_FALSE(progress->doProgress(i));
    progress->endProgress();
    EXPECT_FALSE(progress->progressIsVisible());
    EXPECT_FALSE(progress->progressPanel().IsVisible());
}

TEST_F(ProgressTest, CancellingStopsTheOperationAndClosesTheWindow) {
    XQProgressController* progress = Make(10);
    ASSERT_TRUE(ProgressUntilVisible());
    progress->progressPanel().ClickCancelButton();
    EXPECT_TRUE(progress->hasBeenCancelled());
    EXPECT_FALSE(progress->progressPanel().IsVisible());
    // Cancelling sticks: later calls keep answering true, whatever the position.
    for (long i = 0; i < 3; ++i)
        EXPECT_TRUE(progress->doProgress(i));
}

TEST_F(ProgressTest, CancellationCanBeRefusedAndTheButtonCanReadStop) {
    XQProgressController* progress = Make(0);
    progress->allowCancellation(false);
    progress->setCancelButtonToStopString();
    ASSERT_TRUE(ProgressUntilVisible());
    ProgressPanel& panel = progress->progressPanel();
    EXPECT_TRUE(panel.IsIndeterminate());
    EXPECT_TRUE(progress->isIndeterminate());
    EXPECT_EQ(panel.CancelTitle(), "Stop");
    EXPECT_FALSE(panel.CancelEnabled());
    // The button is disabled, so the click has no effect and doProgress still says to go on.
    // Allowing cancellation afterwards works on the window already open.
    panel.ClickCancelButton();
    EXPECT_FALSE(progress->doProgress(1));
    progress->allowCancellation(true);
    panel.ClickCancelButton();
    EXPECT_TRUE(progress->doProgress(2));
}

TEST_F(ProgressTest, ResetChangesTheBar) {
    XQProgressController* progress = Make(0);
    // The new maximum of 50 turns the indeterminate bar into a measured one, before the window has
    // come up.
    progress->resetProgress(50, 20);
    ASSERT_TRUE(ProgressUntilVisible(20));
    EXPECT_FALSE(progress->isIndeterminate());
    EXPECT_EQ(progress->progressBarMaxValue(), 50);
    EXPECT_EQ(progress->progressPanel().Maximum(), 50);
}

TEST(ProgressControllerNibs, UnknownNibsMakeNoController) {
    EXPECT_EQ(XQProgressController::createProgressControllerFromNib(NSSTR("NoSuchWindow"), 1), nullptr);
    // There is no fixture here, so this controller has to be ended and released by hand.
    XQProgressController* results = XQProgressController::createProgressControllerFromNib(NSSTR("ProgressDialogWithResults"), 1);
    ASSERT_NE(results, nullptr);
    results->endProgress();
    results->release();
    EXPECT_EQ(XQResultsProgressController::createProgressControllerFromNib(NSSTR("NoSuchWindow"), 1), nullptr);
}

TEST_F(ProgressTest, AResultsProgressShowsItsErrorAndWarningCountsUnderTheBar) {
    XQResultsProgressController* results = XQResultsProgressController::createProgressControllerFromNib(nullptr, 10);
    ASSERT_NE(results, nullptr);
    // Made by the derived class's own factory and not by Make, so it is stored here for
    // ProgressUntilVisible and TearDown.
    fController = results;
    ProgressPanel& panel = results->progressPanel();
    EXPECT_EQ(panel.ResultsLine(), "") << "no line before a count is set";
    // Setting one count brings up the whole line, with the other count shown as 0.
    results->setErrorCount(NSNumber::numberWithLong(3));
    EXPECT_EQ(panel.ResultsLine(), "Errors: 3    Warnings: 0");
    NSNumber* warnings = NSNumber::numberWithLong(12);
    results->setWarningCount(warnings);
    EXPECT_EQ(panel.ResultsLine(), "Errors: 3    Warnings: 12");
    EXPECT_NE(results->warningCount(), nullptr);
    EXPECT_EQ(results->warningCount()->longValue(), 12);
    ASSERT_TRUE(ProgressUntilVisible());
    EXPECT_TRUE(panel.IsVisible());
}

}  // namespace

namespace {

// The progress window's toolkit window (it is the only one of that title).
QWidget* ProgressWindow() {
    for (QWidget* widget : QApplication::topLevelWidgets())
        if (widget->isVisible() && widget->windowTitle() == QStringLiteral("Quillet Progress"))
            return widget;
    return nullptr;
}

}  // namespace

TEST_F(ProgressTest, TheWindowAppearsAfterTwoSecondsAndPutsTheMenusIntoTheModalState) {
    XQProgressController::setDisplayDelay(2.0);
    std::vector<std::string> journal;
    ModalSessionHooks hooks;
    hooks.began = [&](bool partial) { journal.push_back(partial ? "partial" : "all"); };
    hooks.ended = [&] { journal.push_back("back"); };
    // The hooks hold the local journal by reference, so the previous ones must be back in place
    // before this test returns and TearDown calls endProgress again.
    ModalSessionHooks previous = SetModalSessionHooks(hooks);
    const auto start = std::chrono::steady_clock::now();
    XQProgressController* progress = Make(100);
    auto elapsed = [&] { return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count(); };
    // Stays at -1 until the window is first seen, so a window that never comes up fails the lower
    // bound of 2.0 below.
    double shownAfter = -1;
    RunMainLoopUntil(
        [&] {
            progress->doProgress(1);
            if (progress->progressIsVisible() && shownAfter < 0)
                shownAfter = elapsed();
            return shownAfter >= 0;
        },
        std::chrono::seconds(4));
    EXPECT_GE(shownAfter, 2.0);
    EXPECT_LT(shownAfter, 3.0);
    EXPECT_EQ(journal, std::vector<std::string>{"all"});
    progress->endProgress();
    EXPECT_EQ(journal, (std::vector<std::string>{"all", "back"}));
    SetModalSessionHooks(previous);
}

TEST_F(ProgressTest, TheBarFollowsAtMostTenTimesASecond) {
    XQProgressController* progress = Make(1000000);
    ASSERT_TRUE(ProgressUntilVisible());
    ProgressPanel& panel = progress->progressPanel();
    int changes = 0;
    double last = panel.Value();
    long position = 0;
    const auto start = std::chrono::steady_clock::now();
    // The test runs no main loop here, so the bar's changes have to come about inside doProgress.
    // Ten a second gives ten changes, and one more can fall at the edge of the interval, hence at
    // most 11.
    while (std::chrono::steady_clock::now() - start < std::chrono::seconds(1)) {
        progress->doProgress(++position);
        if (panel.Value() != last) {
            ++changes;
            last = panel.Value();
        }
    }
    EXPECT_GT(position, 1000);  // called thousands of times
    EXPECT_GE(changes, 5);
    EXPECT_LE(changes, 11);
}

TEST_F(ProgressTest, CommandPeriodAndEscapeStopTheOperationWhileStoppingIsAllowed) {
    struct Case {
        int key;
        Qt::KeyboardModifiers modifiers;
        bool allowed;
        bool stops;
    } cases[] = {
        {Qt::Key_Period, Qt::ControlModifier, true, true},  // Command-period (Command is the Ctrl key)
        {Qt::Key_Escape, Qt::NoModifier, true, true},
        {Qt::Key_Period, Qt::NoModifier, true, false},
        {Qt::Key_Period, Qt::ControlModifier, false, false},
    };
    for (const Case& c : cases) {
        XQProgressController* progress = Make(10);
        progress->allowCancellation(c.allowed);
        ASSERT_TRUE(ProgressUntilVisible());
        QWidget* window = ProgressWindow();
        ASSERT_NE(window, nullptr);
        QKeyEvent press(QEvent::KeyPress, c.key, c.modifiers, c.key == Qt::Key_Period ? QStringLiteral(".") : QString());
        // sendEvent delivers the key before it returns, so the next doProgress already shows the
        // outcome.
        QApplication::sendEvent(window, &press);
        EXPECT_EQ(progress->doProgress(2), c.stops) << c.key << " " << int(c.modifiers);
        EXPECT_EQ(progress->progressPanel().IsVisible(), !c.stops);
        progress->endProgress();
        progress->release();
        // Without this, TearDown would end and release the same controller a second time.
        fController = nullptr;
    }
}
