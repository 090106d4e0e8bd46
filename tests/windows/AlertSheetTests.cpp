// Standard alert sheets: their buttons and tags, the answer a main-queue turn
// after the sheet closed, delegates that throw, and the text container view.

#include "AppKit/NSAlert.h"
#include "HIToolbox/ThemeCursor.h"
#include "HIToolbox/WindowSheets.h"
#include "CoreFoundation/ModalAnswers.h"
#include "foundation/Exception.h"
#include "windows/AlertSheets.h"
#include "windows/CTextContainerView.h"
#include "windows/CWindow.h"
#include "windows/XQSheetProxy.h"

#include <TestSupport.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

using testsupport::RunMainLoopUntil;

namespace {

// Puts up alert sheets on an open CWindow and checks the answers that come back. A
// StModalResponder takes the user's place: its block gets the question and returns the index of
// the button to press, or -1 to dismiss the sheet. The begin calls return before anything is
// answered, so the tests run the main loop until an answer is recorded and then look at its button
// tag, kind and data pointer. Responder and delegate must be in place before the sheet begins and
// must outlive that loop. The remaining tests cover the container view's frame and limits, and how
// long XQSheetProxy keeps its window.
struct Answer {
    OSType button = 0;
    UInt32 sheetKind = 0;
    void* data = nullptr;
    int calls = 0;
};

class RecordingDelegate : public XTStandardSheetDelegate {
public:
    // Everything is recorded before the optional throw, so a delegate that throws still leaves a
    // full answer, and a loop waiting on calls can end.
    void SheetFinished(OSType button, UInt32 sheetKind, void* data) override {
        answer.button = button;
        answer.sheetKind = sheetKind;
        answer.data = data;
        ++answer.calls;
        if (throws)
            RaiseOSErr(CODE_LOCATION, -43);
    }
    Answer answer;
    bool throws = false;
};

// An EXPECT is used because a function that returns a value cannot ASSERT. If Open fails, the
// caller still gets the window and carries on.
SmartPtr<CWindow> MakeOpenWindow() {
    SmartPtr<CWindow> window(new CWindow(CFSTR("BasicWindows"), CFSTR("BasicDocumentWindow"), false, nullptr));
    EXPECT_TRUE(window->Open(nullptr));
    return window;
}

struct ButtonView {
    std::string title;
    OSType tag;
    bool transparent;
    // Lets EXPECT_EQ compare whole vectors of buttons, so that order, count, title, tag and
    // transparency are checked together.
    bool operator==(const ButtonView&) const = default;
};

// Reads the buttons by index in the alert's own order, transparent ones included.
std::vector<ButtonView> ButtonsOf(NSAlert* alert) {
    std::vector<ButtonView> buttons;
    for (NSInteger index = 0; index < alert->buttonCount(); ++index)
        buttons.push_back({CFStringGetUTF8(alert->buttonTitleAt(index)), OSType(alert->tagOfButtonAt(index)),
                           alert->isTransparentButtonAt(index)});
    return buttons;
}

}  // namespace

TEST(AlertSheetTest, ButtonsCarryTheirTagsAndALoneButtonGetsAnInvisibleCancel) {
    // A null title and an empty one both leave the button out. The tag follows the argument's
    // position and not the title: "Replace" passed as ok still gets 'ok  '. The default title
    // reads "OK" in the first place and "Cancel" in the second. A button left alone gets a
    // transparent Cancel after it, even when it is the cancel button itself, as "Stop" shows.
    struct Case {
        const char* name;
        CFStringRef ok, cancel, other;
        std::vector<ButtonView> buttons;
    } cases[] = {
        {"OK only", kAlertDefaultTitle, nullptr, nullptr, {{"OK", 'ok  ', false}, {"Cancel", 'not!', true}}},
        {"OK and other", kAlertDefaultTitle, nullptr, CFSTR("Discard"), {{"OK", 'ok  ', false}, {"Discard", 'othr', false}}},
        {"all three",
         CFSTR("Replace"),
         kAlertDefaultTitle,
         CFSTR("Skip"),
         {{"Replace", 'ok  ', false}, {"Cancel", 'not!', false}, {"Skip", 'othr', false}}},
        {"empty titles leave buttons out", CFSTR(""), CFSTR("Stop"), CFSTR(""), {{"Stop", 'not!', false}, {"Cancel", 'not!', true}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        NSAlert* alert = CreateStandardAlert(0, CFSTR("Message"), c.ok, c.cancel, c.other, nullptr);
        EXPECT_EQ(ButtonsOf(alert), c.buttons);
        alert->release();
    }
}

TEST(AlertSheetTest, TheAnswerArrivesAMainQueueTurnAfterTheSheetClosed) {
    SmartPtr<CWindow> window = MakeOpenWindow();
    std::vector<std::string> asked;
    StModalResponder responder([&](const ModalQuestion& question) {
        EXPECT_EQ(question.kind, ModalQuestion::Kind::sheet);
        // Joins both texts so that one string checks them, and the vector's length shows that the
        // question was asked once.
        asked.push_back(question.title + "|" + question.informativeText);
        // The buttons shown: the invisible Cancel is not among them.
        EXPECT_EQ(question.buttons, (std::vector<std::string>{"OK", "Cancel", "Other"}));
        // Index 2 in the list above is "Other", so the delegate must be told 'othr'.
        return 2;
    });
    RecordingDelegate delegate;
    // Its address is what counts: the delegate must get the same pointer back.
    int data = 0;
    // Sets another cursor first, so that the arrow found below must come from the begin call.
    SetThemeCursor(kThemeIBeamCursor);
    // The arguments after the format fill it in: "%d files" with 3 becomes "3 files", the
    // informative text checked below.
    ASSERT_EQ(BeginAlertSheetWithFormat(0, CFSTR("Replace?"), kAlertDefaultTitle, kAlertDefaultTitle, CFSTR("Other"),
                                        window.Get(), &delegate, 'kind', &data, CFSTR("%d files"), 3),
              noErr);
    // The call returns before anything is asked; the sheet is up on the
    // window, with the arrow to answer it.
    EXPECT_TRUE(asked.empty());
    EXPECT_EQ(GetCurrentThemeCursor(), kThemeArrowCursor);
    EXPECT_TRUE(window->IsDocumentModalTarget());
    // An ASSERT, since the checks that follow mean nothing without an answer. Two seconds is the
    // limit for a failing run, not a wait that a passing one sits through.
    ASSERT_TRUE(RunMainLoopUntil([&] { return delegate.answer.calls > 0; }, std::chrono::seconds(2)));
    EXPECT_EQ(asked, (std::vector<std::string>{"Replace?|3 files"}));
    EXPECT_EQ(delegate.answer.button, OSType('othr'));
    EXPECT_EQ(delegate.answer.sheetKind, UInt32('kind'));
    EXPECT_EQ(delegate.answer.data, &data);
    // The window is free again by the time the delegate's answer is seen.
    EXPECT_FALSE(window->IsDocumentModalTarget());
    EXPECT_TRUE(window->Close(kAESaveOptionDontSave, nullptr));
}

TEST(AlertSheetTest, DismissingAnOKAlertAnswersTheInvisibleCancel) {
    SmartPtr<CWindow> window = MakeOpenWindow();
    StModalResponder responder([](const ModalQuestion& question) {
        // The alert holds a second, transparent button, but the question lists just the visible
        // one.
        EXPECT_EQ(question.buttons, (std::vector<std::string>{"OK"}));
        // No button has the index -1. The sheet is dismissed, and the answer is the hidden
        // Cancel's 'not!'.
        return -1;
    });
    RecordingDelegate delegate;
    ASSERT_EQ(BeginAlertSheet(1, CFSTR("Done"), kAlertDefaultTitle, nullptr, nullptr, window.Get(), &delegate, 0,
                              nullptr, nullptr),
              noErr);
    ASSERT_TRUE(RunMainLoopUntil([&] { return delegate.answer.calls > 0; }, std::chrono::seconds(2)));
    EXPECT_EQ(delegate.answer.button, OSType('not!'));
    EXPECT_TRUE(window->Close(kAESaveOptionDontSave, nullptr));
}

TEST(AlertSheetTest, ADelegateThatThrowsStillLeavesTheWindowFree) {
    SmartPtr<CWindow> window = MakeOpenWindow();
    // Taken after the window opened, so it is the count to which the window must return.
    const SInt32 references = window->GetRetainCount();
    StModalResponder responder([](const ModalQuestion&) { return 0; });
    RecordingDelegate delegate;
    delegate.throws = true;
    ASSERT_EQ(BeginAlertSheet(0, CFSTR("Oops"), kAlertDefaultTitle, nullptr, nullptr, window.Get(), &delegate, 0,
                              nullptr, CFSTR("details")),
              noErr);
    EXPECT_GT(window->GetRetainCount(), references);  // the proxy keeps it alive
    ASSERT_TRUE(RunMainLoopUntil([&] { return delegate.answer.calls > 0; }, std::chrono::seconds(2)));
    // A second wait is needed: calls goes up before the delegate throws, so the first loop may end
    // while the sheet still holds the window.
    EXPECT_TRUE(RunMainLoopUntil([&] { return window->GetRetainCount() == references; }, std::chrono::seconds(2)));
    EXPECT_FALSE(window->IsDocumentModalTarget());
    EXPECT_EQ(delegate.answer.button, OSType('ok  '));
    EXPECT_TRUE(window->Close(kAESaveOptionDontSave, nullptr));
}

TEST(AlertSheetTest, OneShotCallbacksAndBareCarbonWindows) {
    // The callback captures nothing, so it can reach its result through static storage but not
    // through a local.
    static Answer callbackAnswer;
    // The static outlives the test body, so a repeated run in the same process would otherwise
    // start with calls already above zero.
    callbackAnswer = {};
    SmartPtr<CWindow> window = MakeOpenWindow();
    StModalResponder responder([](const ModalQuestion&) { return 0; });
    ASSERT_EQ(BeginAlertSheetWithCallback(
                  0, CFSTR("Go?"), kAlertDefaultTitle, kAlertDefaultTitle, nullptr, window.Get(),
                  [](OSType button, UInt32 sheetKind, void*) {
                      callbackAnswer.button = button;
                      callbackAnswer.sheetKind = sheetKind;
                      ++callbackAnswer.calls;
                  },
                  7, nullptr, nullptr),
              noErr);
    ASSERT_TRUE(RunMainLoopUntil([&] { return callbackAnswer.calls > 0; }, std::chrono::seconds(2)));
    EXPECT_EQ(callbackAnswer.button, OSType('ok  '));
    EXPECT_EQ(callbackAnswer.sheetKind, 7u);

    RecordingDelegate delegate;
    // Set again because the first sheet has already brought the arrow. The call on a bare
    // WindowRef has to do so by itself.
    SetThemeCursor(kThemeIBeamCursor);
    ASSERT_EQ(BeginAlertSheetOnWindowRef(0, CFSTR("Plain"), kAlertDefaultTitle, nullptr, nullptr,
                                         window->GetWindowRef(), &delegate, 9, nullptr, nullptr),
              noErr);
    EXPECT_EQ(GetCurrentThemeCursor(), kThemeArrowCursor);
    ASSERT_TRUE(RunMainLoopUntil([&] { return delegate.answer.calls > 0; }, std::chrono::seconds(2)));
    EXPECT_EQ(delegate.answer.button, OSType('ok  '));
    EXPECT_EQ(delegate.answer.sheetKind, 9u);
    EXPECT_TRUE(window->Close(kAESaveOptionDontSave, nullptr));
}

TEST(AlertSheetTest, AnEmptyMessageShowsNothing) {
    int asked = 0;
    // Counts the question, then answers with button 0.
    StModalResponder responder([&](const ModalQuestion&) { return ++asked, 0; });
    EXPECT_EQ(ShowAlertSheet(0, CFSTR(""), nullptr), paramErr);
    EXPECT_EQ(ShowAlertSheet(0, nullptr, nullptr), paramErr);
    // With a message but neither window nor delegate, the call fails with a different code from
    // the one for a missing message.
    EXPECT_EQ(BeginAlertSheetWithFormat(0, CFSTR("m"), kAlertDefaultTitle, nullptr, nullptr, nullptr, nullptr, 0,
                                        nullptr, nullptr),
              coreFoundationUnknownErr);
    // Questions are asked from the main loop, so a count of zero straight after the calls would
    // prove little.
    testsupport::RunMainLoopFor(std::chrono::milliseconds(20));
    EXPECT_EQ(asked, 0);
}

// A window whose document area is given, for the container view.
class AreaWindow : public CWindow {
public:
    AreaWindow() : CWindow(CFSTR("BasicWindows"), CFSTR("BasicDocumentWindow"), false, nullptr) {}
    Rect GetDocumentAreaBounds() override { return area; }
    // Rect takes top, left, bottom, right, so this is 200 high and 300 wide. The test changes it
    // between layouts.
    Rect area = Rect(0, 0, 200, 300);
};

TEST(TextContainerViewTest, CoversTheDocumentAreaAndLimitsTheContent) {
    SmartPtr<AreaWindow> window(new AreaWindow);
    auto* container = new CTextContainerView(window.Get());
    window->GetViewManager()->AddView(container, nullptr, nullptr, false);
    window->LayoutViews();
    EXPECT_EQ(container->GetFrame(), Rect(0, 0, 200, 300));
    window->area = Rect(22, 0, 522, 800);
    // The new area reaches the container's frame through this layout: 500 high, 800 wide, starting
    // 22 down.
    window->LayoutViews();
    EXPECT_EQ(container->GetFrame(), Rect(22, 0, 522, 800));
    short low = 0, high = 0;
    container->GetWidthLimits(&low, &high);
    EXPECT_EQ(low, 320);
    // 32767 is the largest short, so in practice there is no upper limit.
    EXPECT_EQ(high, 32767);
    container->GetHeightLimits(&low, &high);
    EXPECT_EQ(low, 170);
    EXPECT_EQ(high, 32767);
    EXPECT_EQ(container->GetClipRect(Rect(0, 0, 50, 50)), Rect());
}

TEST(SheetProxyTest, AProxyWhoseBlockForgetsTheCleanUpLetsTheWindowGo) {
    SmartPtr<CWindow> window = MakeOpenWindow();
    const SInt32 references = window->GetRetainCount();
    // The CWindow and its WindowRef are counted separately, and the proxy must leave both as it
    // found them.
    const ItemCount windowReferences = GetWindowRetainCount(window->GetWindowRef());
    StModalResponder responder([](const ModalQuestion&) { return 0; });
    NSAlert* alert = CreateStandardAlert(0, CFSTR("Forgetful"), kAlertDefaultTitle, nullptr, nullptr, nullptr);
    NSInteger answered = 0;
    auto* proxy = new XQSheetProxy;
    // The block notes the code and does nothing else, so letting go of the window is left to the
    // proxy.
    proxy->beginAlert(alert, window.Get(), [&](NSInteger code) { answered = code; });
    EXPECT_GT(window->GetRetainCount(), references);
    // Zero can stand for "not answered yet" because the expected code, 'ok  ', is not zero.
    ASSERT_TRUE(RunMainLoopUntil([&] { return answered != 0; }, std::chrono::seconds(2)));
    EXPECT_TRUE(RunMainLoopUntil([&] { return window->GetRetainCount() == references; }, std::chrono::seconds(2)));
    EXPECT_EQ(GetWindowRetainCount(window->GetWindowRef()), windowReferences);
    EXPECT_EQ(answered, NSInteger('ok  '));
    alert->release();
    EXPECT_TRUE(window->Close(kAESaveOptionDontSave, nullptr));
}
