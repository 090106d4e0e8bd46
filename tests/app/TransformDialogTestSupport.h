#pragma once
// Filling in the option dialogs of the text commands with real events: a
// click on a control, keys typed into a field (what it held deleted with
// the keys first), an item chosen from a pop-up's menu. The dialog is the
// window with the user focus (a modal responder runs while it is up).

#include "CoreFoundation/ModalAnswers.h"
#include "HIToolbox/HIView.h"
#include "HIToolbox/HIViewExtras.h"
#include "HIToolbox/KeyTranslation.h"
#include "HIToolbox/Menus.h"
#include "editingwindow/CTolvarEditingWindow.h"
#include "textengine/CTextStorage.h"
#include "textview/CTextView.h"
#include "transforms/TextTransformDialogController.h"
#include "windows/CWindowManager.h"

#include "../textview/TextViewTestSupport.h"
#include "AppleEvents/AEBuild.h"
#include "AppleEvents/AERecording.h"
#include "AppleEvents/AESend.h"
#include "app/ApplicationMain.h"
#include "app/CApplication.h"
#include "ApplicationTestServer.h"
#include "MenuTestSupport.h"

#include <TestSupport.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

namespace transformdialogtest {

using namespace testsupport;

constexpr OSType kSignature = TextTransformDialogController::kSignature;

inline CTolvarEditingWindow* FrontEditingWindow() { return dynamic_cast<CTolvarEditingWindow*>(GetFrontCommandWindow()); }

inline std::string TextOf(CTextView* view) {
    OSStatus err = noErr;
    return apptest::UTF8(Adopt(view->GetTextStorage()->CopyText(&err)).Get());
}

inline ControlRef DialogControl(SInt32 id) {
    const ControlID controlID = {kSignature, id};
    ControlRef control = nullptr;
    GetControlByID(GetUserFocusWindow(), &controlID, &control);
    return control;
}

inline bool OKEnabled() {
    ControlRef ok = DialogControl(TextTransformDialogController::kOKID);
    return ok && IsControlEnabled(ok);
}

// One step of filling a dialog in.
struct Step {
    enum Kind { click, type, choose } kind;
    SInt32 id;
    std::string text;  // typed, or the pop-up's item (1-based) as digits
};

inline void Click(SInt32 id) {
    ControlRef control = DialogControl(id);
    ASSERT_NE(control, nullptr) << id;
    textviewtest::ClickControl(control);
}

// Clicks into the field, deletes what it holds with the keys and types the text.
inline void Type(SInt32 id, const std::string& text) {
    Click(id);
    WindowRef window = GetUserFocusWindow();
    CFStringRef shown = nullptr;
    GetControlData(DialogControl(id), 0, kControlEditTextCFStringTag, sizeof shown, &shown, nullptr);
    const CFIndex length = shown ? CFStringGetLength(shown) : 0;
    if (shown)
        CFRelease(shown);
    for (CFIndex i = 0; i < length; ++i) {
        PlatformDeliverKeyCode(window, kVK_ForwardDelete, 0, 0);
        PlatformDeliverKeyCode(window, kVK_Delete, 0, 0);
    }
    for (char c : text)
        PlatformDeliverKey(window, UniChar(c), 0, true);
    RunMainLoopFor(std::chrono::milliseconds(20));
}

// A click on the pop-up, the menu answered with the item.
inline void Choose(SInt32 id, MenuItemIndex item) {
    ContextualMenuChooser previous = SetContextualMenuChooser([&](MenuRef, Point, MenuID* menuID, MenuItemIndex* chosen) {
        *menuID = 0;
        *chosen = item;
        return true;
    });
    Click(id);
    SetContextualMenuChooser(std::move(previous));
}

inline void Perform(const Step& step) {
    switch (step.kind) {
    case Step::click: Click(step.id); break;
    case Step::type: Type(step.id, step.text); break;
    case Step::choose: Choose(step.id, MenuItemIndex(std::stoi(step.text))); break;
    }
}

// An application object of this process with the script recorder watching;
// ForgetSettings runs before and after each test.
class TransformDialogTest : public ::testing::Test {
protected:
    void SetUp() override {
        folder = MakeTemporaryFolder("linecommanddialogs");
        apptest::StartTestApplication(fApplication, "linecommanddialogs");
        ASSERT_TRUE(fApplication);
        ForgetSettings();
        previousRecorder = AESetRecorder([this](const AppleEvent& event) {
            recorded.push_back(AEPrintDescToString(&event));
            AEDesc copy{typeNull, nullptr};
            AEDuplicateDesc(&event, &copy);
            recordedEvents.push_back(copy);
        });
    }
    void TearDown() override {
        AESetRecorder(std::move(previousRecorder));
        for (AEDesc& event : recordedEvents)
            AEDisposeDesc(&event);
        ForgetSettings();
        apptest::StopTestApplication(fApplication, std::chrono::milliseconds(300));
        std::error_code ignored;
        std::filesystem::remove_all(folder, ignored);
    }
    virtual void ForgetSettings() {}
    // The text view of a new editing window in front holding the text, the
    // insertion point at its start.
    CTextView* Open(const std::string& contents) {
        const std::string path = (folder / ("lines" + std::to_string(++opened) + ".txt")).string();
        WriteFile(path, contents);
        EXPECT_EQ(SendLaunchEventToSelf({path}), noErr);
        RunMainLoopUntil([&] {
            CTolvarEditingWindow* window = FrontEditingWindow();
            return window && window->GetTextView() && TextOf(window->GetTextView()) == contents;
        });
        CTolvarEditingWindow* window = FrontEditingWindow();
        CTextView* view = window ? window->GetTextView() : nullptr;
        // A selection the document kept from an earlier test goes.
        if (view)
            view->SetSelection(0, 0, -1, false, true);
        return view;
    }
    // The command through the view; the dialog, when one comes, filled in by the steps and
    // answered with OK (button 0) or Cancel (1). Whether a dialog came.
    bool Obey(CTextView* view, UInt32 command, const std::vector<Step>& steps, int button,
              bool* okEnabledBefore = nullptr, bool* okEnabledAfter = nullptr) {
        bool asked = false;
        StModalResponder responder([&](const ModalQuestion&) {
            asked = true;
            if (okEnabledBefore)
                *okEnabledBefore = OKEnabled();
            for (const Step& step : steps)
                Perform(step);
            if (okEnabledAfter)
                *okEnabledAfter = OKEnabled();
            return button;
        });
        int result = -12345;
        EXPECT_TRUE(view->ObeyCommand(command, &result)) << command;
        EXPECT_EQ(result, noErr);
        RunMainLoopUntil([&] { return !recorded.empty() || (asked && button == 1); }, std::chrono::seconds(3));
        RunMainLoopFor(std::chrono::milliseconds(50));  // the queued event is handled
        return asked;
    }
    std::string Recorded() {
        std::string all;
        for (const std::string& event : recorded)
            all += event;
        recorded.clear();
        return all;
    }

    std::filesystem::path folder;
    SmartPtr<CApplication> fApplication;
    std::vector<std::string> recorded;
    std::vector<AEDesc> recordedEvents;
    AERecorder previousRecorder;
    int opened = 0;
};

}  // namespace transformdialogtest
