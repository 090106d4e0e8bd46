// The batch status window running real chains of small stages on their
// tasks: the item being worked on and the count it shows, Stop clicked
// through the window's event translation, Escape and Command-period typed
// into it, a close request while the run lasts, and the one report when the
// chain has drained; its pixels read back (and saved under
// $QL_SCREENSHOT_DIR for a look).

#include "pipeline/CMPTaskStatusWindow.h"

#include "../find/WindowScreenshot.h"
#include "TaskStatusTestSupport.h"

using namespace statustest;

namespace {

// Counts its reports and the entries they saw.
class RecordingWindow : public CMPTaskStatusWindow {
public:
    using CMPTaskStatusWindow::CMPTaskStatusWindow;
    void ReportResults(CFDictionaryRef parameters, TAEServerEvent*, long* count) override {
        ++reports;
        auto results = parameters ? static_cast<CFArrayRef>(CFDictionaryGetValue(parameters, kPipelineResultsKey))
                                  : nullptr;
        *count = results ? CFArrayGetCount(results) : 0;
        reportedEntries = *count;
    }
    int reports = 0;
    long reportedEntries = -1;
};

class TaskStatusWindow : public ::testing::Test {
protected:
    void SetUp() override { GateOpen() = false; }
    void TearDown() override {
        GateOpen() = true;
        if (window && window->IsOpened()) {
            testsupport::RunMainLoopUntil([&] { return window->IsRunDone(); });
            window->Close(kAESaveOptionDontSave, nullptr);
        }
        window = {};
        testsupport::RunMainLoopFor(std::chrono::milliseconds(20));
    }

    RecordingWindow* Start(SInt32 count, CFStringRef positionKey = nullptr) {
        ChainRun run = MakeRun(count);
        window = SmartPtr<RecordingWindow>(
            new RecordingWindow(run.entries.Get(), run.parameters.Get(), run.terminationQueue, positionKey, nullptr));
        EXPECT_TRUE(window->Open(nullptr));
        return window.Get();
    }
    // Until the view has read every record's count (the gate then holds the chain).
    void WaitForCount(long count) {
        ASSERT_TRUE(testsupport::RunMainLoopUntil(
            [&] { return window->GetStatusView()->GetCompletedCount() == count; }));
    }
    void WaitUntilClosed() {
        ASSERT_TRUE(testsupport::RunMainLoopUntil([&] { return !window->IsOpened(); }));
    }

    ObjectModel model;
    SmartPtr<RecordingWindow> window;
};

TEST_F(TaskStatusWindow, ShowsTheCurrentItemAndCountThenReportsOnceAndCloses) {
    Start(5);
    EXPECT_EQ(CMPTaskStatusWindow::CountStatusWindows(), 1);
    CFStringRef shown = nullptr;
    CopyWindowTitleAsCFString(window->GetWindowRef(), &shown);
    const std::string title = UTF8(Adopt(shown).Get());
    EXPECT_NE(title.find(" Batch Status"), std::string::npos) << title;
    EXPECT_EQ(title.find('@'), std::string::npos) << "the application's name stands in the title: " << title;
    short width = 0, height = 0;
    window->GetMinimumSize(&width, &height);
    EXPECT_EQ(width, 300);
    EXPECT_EQ(height, 79);
    WaitForCount(5);
    CMPTaskStatusView* view = window->GetStatusView();
    EXPECT_EQ(UTF8(view->GetCurrentName()), "file5.txt");
    EXPECT_FALSE(window->IsRunDone());
    testsupport::RunMainLoopFor(std::chrono::milliseconds(50));
    WindowRef ref = window->GetWindowRef();
    SaveScreenshot(ref, "task-status-window.ppm");
    // The two status lines are drawn left of the Stop button, above and below the bar.
    EXPECT_GT(DarkPixelsOf(ref, Rect(10, 15, 30, 200)), 10) << "the current item's line";
    EXPECT_GT(DarkPixelsOf(ref, Rect(58, 15, 76, 200)), 10) << "the count line";
    HIRect bar = {};
    HIViewGetFrame(view->GetProgressBar()->GetControl(), &bar);
    EXPECT_EQ(bar.origin.x, 15);
    EXPECT_EQ(bar.size.width, 300 - 15 - 100);
    EXPECT_EQ(window->reports, 0);

    GateOpen() = true;
    WaitUntilClosed();
    EXPECT_FALSE(window->IsCancelled());
    EXPECT_EQ(window->reports, 1);
    EXPECT_EQ(window->reportedEntries, 5);
    window = {};
    testsupport::RunMainLoopFor(std::chrono::milliseconds(20));
    EXPECT_EQ(CMPTaskStatusWindow::CountStatusWindows(), 0);
}

// Each way to stop: the chain drains (the gate lets go without passing more
// work on) and the window reports what was found and closes.
TEST_F(TaskStatusWindow, StopEscapeAndCommandPeriodCancelTheRun) {
    enum class How { click, escape, commandPeriod };
    for (How how : {How::click, How::escape, How::commandPeriod}) {
        SCOPED_TRACE(int(how));
        GateOpen() = false;
        Start(3);
        WaitForCount(3);
        WindowRef ref = window->GetWindowRef();
        switch (how) {
            case How::click:
                ClickButton(ref, window->GetStatusView()->GetStopButton());
                break;
            case How::escape:
                PlatformDeliverKey(ref, 27, 0, true);
                break;
            case How::commandPeriod:
                PlatformDeliverKey(ref, '.', cmdKey, true);
                break;
        }
        testsupport::RunMainLoopFor(std::chrono::milliseconds(60));
        EXPECT_TRUE(window->IsCancelled());
        WaitUntilClosed();
        EXPECT_EQ(window->reports, 1);
        EXPECT_EQ(window->reportedEntries, 3);
        window = {};
    }
}

// A close request while the run lasts is put off: it stops the run, and
// once the chain has ended the window reports and closes on its own.
TEST_F(TaskStatusWindow, ACloseRequestDuringTheRunWaitsForTheChainToEnd) {
    Start(2);
    WaitForCount(2);
    EXPECT_EQ(window->ConfirmClose(kAESaveOptionDontSave, nullptr, nullptr), kAEAnswerCancel);
    EXPECT_TRUE(window->IsOpened());
    EXPECT_TRUE(window->IsCancelled());
    WaitUntilClosed();
    EXPECT_EQ(window->reports, 1);
}

// A chain that cannot start (fewer than two stages) ends at once; the
// window still reports and closes.
TEST_F(TaskStatusWindow, AChainThatCannotStartStillReportsAndCloses) {
    ChainRun run = MakeRun(1);
    auto one = Adopt(CFArrayCreate(nullptr, nullptr, 0, &kCFTypeArrayCallBacks));
    window = SmartPtr<RecordingWindow>(
        new RecordingWindow(one.Get(), run.parameters.Get(), run.terminationQueue, nullptr, nullptr));
    ASSERT_TRUE(window->Open(nullptr));
    WaitUntilClosed();
    EXPECT_EQ(window->reports, 1);
    EXPECT_EQ(window->reportedEntries, 0);
}

// Without parameters to hand to the first stage the started chain gets its
// end mark at once, so its stages end and the window still closes.
TEST_F(TaskStatusWindow, AChainWithoutParametersIsEndedAndTheWindowCloses) {
    ChainRun run = MakeRun(3);
    window = SmartPtr<RecordingWindow>(
        new RecordingWindow(run.entries.Get(), nullptr, run.terminationQueue, nullptr, nullptr));
    ASSERT_TRUE(window->Open(nullptr));
    WaitUntilClosed();
    EXPECT_EQ(window->reports, 1);
    EXPECT_EQ(window->reportedEntries, 0);
}

// The last status window to go keeps its place; the next first one comes back there.
TEST_F(TaskStatusWindow, TheLastWindowKeepsItsPlaceForTheNextFirstOne) {
    auto key = Adopt(MWindowGeometry::CopyWindowPositionKey(CFSTR("StatusTest"), true));
    CPrefManager::Shared()->RemovePref(key.Get());
    GateOpen() = true;
    Start(1, CFSTR("StatusTest"));
    WaitUntilClosed();
    const Rect first = window->GetStructureBounds();
    window = {};
    testsupport::RunMainLoopFor(std::chrono::milliseconds(20));
    ASSERT_EQ(CMPTaskStatusWindow::CountStatusWindows(), 0);
    GateOpen() = false;
    Start(1, CFSTR("StatusTest"));
    MoveWindow(window->GetWindowRef(), first.left + 40, first.top + 30, false);
    const Rect moved = window->GetStructureBounds();
    GateOpen() = true;
    WaitUntilClosed();
    window = {};
    testsupport::RunMainLoopFor(std::chrono::milliseconds(20));
    GateOpen() = false;
    Start(1, CFSTR("StatusTest"));
    EXPECT_EQ(window->GetStructureBounds().left, moved.left);
    EXPECT_EQ(window->GetStructureBounds().top, moved.top);
}

}  // namespace
