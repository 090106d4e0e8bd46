// The application controller's sheets on program windows: a window of its
// own run as a sheet on a real window, with a block or a modal delegate. The
// sheet ends once, is ordered out, and lets the window go; a sheet that
// cannot go up ends at once.

#include "AppKit/NSWindow.h"
#include "HIToolbox/HIViewExtras.h"
#include "app/ZendrelApplicationController.h"
#include "windows/CView.h"
#include "windows/CViewManager.h"
#include "windows/CWindow.h"

#include <TestSupport.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using testsupport::RunMainLoopFor;
using testsupport::RunMainLoopUntil;

// Runs sheets on real program windows and checks who receives clicks, how often the end is
// reported and what is released afterwards. Each test opens its windows with MakeOpenWindow,
// starts a sheet through the shared application controller and ends it through the sheet's parent
// window. PressCounter shows whether a click got through to the content, and RecordingDelegate
// keeps what the delegate form reports. Results expected at once are checked without running the
// main loop; the loop runs where events or later cleanup need time.
SmartPtr<CWindow> MakeOpenWindow() {
    SmartPtr<CWindow> window(new CWindow(CFSTR("BasicWindows"), CFSTR("BasicDocumentWindow"), false, nullptr));
    EXPECT_TRUE(window->Open(nullptr));
    window->Show();
    window->Select();
    return window;
}

// A view over the window's content that counts the presses reaching it.
class PressCounter : public CView {
public:
    // The frame from 0, 0 to 400, 600 contains the point 20, 300 that the tests click, so a count
    // that stays at zero means the press was blocked, not missed.
    explicit PressCounter(CWindow* window) : CView(window) { SetFrame(Rect(0, 0, 400, 600)); }
    void Draw(CGContextRef) override {}
    bool MouseDown(const FloatPoint*, UInt32, double) override {
        ++presses;
        return true;
    }
    int presses = 0;
};

// The caller owns the sheet: each test releases what it gets here once the sheet has ended.
NSWindow* MakeSheet() { return NSWindow::windowWithContentRect(NSMakeRect(0, 0, 240, 90), NSWindowStyleMaskTitled); }

// Each call adds one entry to all three lists, so they stay in step and their length is the number
// of callbacks. An entry in heard is the selector, a space and the return code.
class RecordingDelegate : public NSSheetModalDelegate {
public:
    void sheetDidEnd(SEL selector, NSWindow* sheet, NSInteger returnCode, void* contextInfo) override {
        heard.push_back(std::string(selector) + " " + std::to_string(returnCode));
        sheets.push_back(sheet);
        contexts.push_back(contextInfo);
    }
    std::vector<std::string> heard;
    std::vector<NSWindow*> sheets;
    std::vector<void*> contexts;
};

// Sends one press and one release at the same point, then runs the loop for 30 ms so the events
// are handled before the caller reads a counter. One click therefore adds at most one press.
void Click(CWindow* window, HIPoint where) {
    PlatformDeliverMouse(window->GetWindowRef(), kPlatformMousePress, where, 1, 0);
    PlatformDeliverMouse(window->GetWindowRef(), kPlatformMouseRelease, where, 1, 0);
    RunMainLoopFor(std::chrono::milliseconds(30));
}

TEST(ApplicationControllerSheets, ABlockSheetIsModalToItsWindowAndEndsOnce) {
    SmartPtr<CWindow> window = MakeOpenWindow();
    auto* counter = new PressCounter(window.Get());
    window->GetViewManager()->AddView(counter, nullptr, nullptr, false);
    // Taken after the view is added and before the sheet begins, so any difference at the end
    // comes from the sheet.
    const SInt32 references = window->GetRetainCount();
    NSWindow* sheet = MakeSheet();
    std::vector<NSInteger> codes;
    ZendrelApplicationController::sharedController()->beginSheet(sheet, window.Get(),
                                                                  [&](NSInteger code) { codes.push_back(code); });
    ASSERT_TRUE(sheet->isSheet());
    EXPECT_TRUE(sheet->isVisible());
    EXPECT_TRUE(window->IsDocumentModalTarget());
    Click(window.Get(), HIPoint{20, 300});
    EXPECT_EQ(counter->presses, 0) << "the window is blocked while its sheet is up";
    SmartPtr<CWindow> other = MakeOpenWindow();
    auto* otherCounter = new PressCounter(other.Get());
    other->GetViewManager()->AddView(otherCounter, nullptr, nullptr, false);
    Click(other.Get(), HIPoint{20, 300});
    EXPECT_EQ(otherCounter->presses, 1) << "other windows keep working";

    NSWindow* host = sheet->sheetParent();
    ASSERT_NE(host, nullptr);
    EXPECT_EQ(host->windowRef(), window->GetWindowRef()) << "the sheet stands on the program window";
    // The two calls use different codes, so a result of exactly 5 shows that the first call
    // decides and the second is ignored. The block must have run by the time endSheet returns.
    host->endSheet(sheet, 5);
    host->endSheet(sheet, 6);
    EXPECT_EQ(codes, std::vector<NSInteger>{5});
    EXPECT_FALSE(sheet->isVisible()) << "ordered out before the block ran";
    EXPECT_FALSE(window->IsDocumentModalTarget());
    EXPECT_TRUE(RunMainLoopUntil([&] { return NSWindow::windowForWindowRef(window->GetWindowRef()) == nullptr; },
                                 std::chrono::seconds(2)))
        << "the proxy lets the window standing for the program window go";
    EXPECT_EQ(window->GetRetainCount(), references);
    // The other window was selected and clicked in the meantime, so this one is brought back
    // before the click that shows it is no longer blocked.
    window->Select();
    RunMainLoopFor(std::chrono::milliseconds(30));
    Click(window.Get(), HIPoint{20, 300});
    EXPECT_EQ(counter->presses, 1);
    EXPECT_EQ(codes.size(), 1u);
    sheet->release();
    EXPECT_TRUE(other->Close(kAESaveOptionDontSave, nullptr));
    EXPECT_TRUE(window->Close(kAESaveOptionDontSave, nullptr));
}

TEST(ApplicationControllerSheets, TheDelegateHearsItsSelectorOnceAndARefusedSheetEndsAtOnce) {
    SmartPtr<CWindow> window = MakeOpenWindow();
    NSWindow* sheet = MakeSheet();
    RecordingDelegate delegate;
    int context = 0;
    ZendrelApplicationController* controller = ZendrelApplicationController::sharedController();
    controller->beginSheet(sheet, window.Get(), &delegate, "sheetDidEnd:returnCode:contextInfo:", &context);
    ASSERT_TRUE(sheet->isSheet());

    // A second sheet on the same window cannot go up: it ends at once.
    NSWindow* second = MakeSheet();
    std::vector<NSInteger> codes;
    controller->beginSheet(second, window.Get(), [&](NSInteger code) { codes.push_back(code); });
    // The refusal arrives through the same block as a normal end, before beginSheet returns, so a
    // caller needs only one place to handle both outcomes.
    EXPECT_EQ(codes, std::vector<NSInteger>{NSModalResponseAbort});
    EXPECT_FALSE(second->isVisible());
    EXPECT_TRUE(sheet->isSheet()) << "the first sheet stays up";
    EXPECT_TRUE(delegate.heard.empty());

    sheet->sheetParent()->endSheet(sheet, 1);
    EXPECT_EQ(delegate.heard, std::vector<std::string>{"sheetDidEnd:returnCode:contextInfo: 1"});
    EXPECT_EQ(delegate.sheets, std::vector<NSWindow*>{sheet});
    // The context pointer comes back unchanged; only its address matters, and the integer behind
    // it is never read.
    EXPECT_EQ(delegate.contexts, std::vector<void*>{&context});
    EXPECT_FALSE(sheet->isVisible());
    EXPECT_FALSE(window->IsDocumentModalTarget());
    // Gives a late second callback the chance to show up before the count is checked again.
    RunMainLoopFor(std::chrono::milliseconds(30));
    EXPECT_EQ(delegate.heard.size(), 1u);
    second->release();
    sheet->release();
    EXPECT_TRUE(window->Close(kAESaveOptionDontSave, nullptr));
}

}  // namespace
