// The menu manager as the windows meet it, installed as the application
// installs it: the windows' commands reach it through command events sent to
// the application (and only those), it carries them out through the window
// named, and what the windows tell about their commands reaches the menu
// items and its own record.

#include "HIToolbox/CarbonEvents.h"
#include "../scripting/InertApplication.h"
#include "HIToolbox/Menus.h"
#include "CoreFoundation/ModalAnswers.h"
#include "app/ApplicationHooks.h"
#include "app/CMenuManager.h"
#include "documents/CTextDocument.h"
#include "foundation/CPrefManager.h"
#include "scripting/MAEApplication.h"
#include "scripting/TAEServerEvent.h"
#include "windows/CWindow.h"
#include "windows/CWindowManager.h"
#include "windows/WindowCommandStatus.h"

#include <TestSupport.h>
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

using testsupport::RunMainLoopFor;

namespace {

constexpr UInt32 kTestCommand = 'tcmd';

// A window that carries out one command of its own.
class CommandWindow : public CWindow {
public:
    CommandWindow() {
        const QDRect bounds = {100, 100, 300, 400};
        EXPECT_EQ(noErr, Create(kDocumentWindowClass, kWindowStandardDocumentAttributes, bounds));
    }
    bool ObeyCommand(UInt32 command, int* result) override {
        if (command != kTestCommand)
            return CWindow::ObeyCommand(command, result);
        ++obeyed;
        *result = answer;
        return true;
    }
    int obeyed = 0;
    int answer = noErr;
};

// The nib's document window, whose close box asks about its documents.
class NibWindow : public CWindow {
public:
    NibWindow() : CWindow(CFSTR("BasicWindows"), CFSTR("BasicDocumentWindow"), true, nullptr) {}
};

OSStatus SendCommandEvent(const HICommandExtended& command, EventTargetRef target) {
    EventRef event = nullptr;
    EXPECT_EQ(noErr, CreateEvent(nullptr, kEventClassCommand, kEventCommandProcess, 0, 0, &event));
    SetEventParameter(event, kEventParamDirectObject, typeHICommand, sizeof command, &command);
    const OSStatus status = SendEventToEventTarget(event, target);
    ReleaseEvent(event);
    return status;
}

std::string MenuItemText(MenuRef menu, MenuItemIndex item) {
    CFStringRef text = nullptr;
    CopyMenuItemTextAsCFString(menu, item, &text);
    std::string result = text ? CFStringGetUTF8(text) : "";
    if (text)
        CFRelease(text);
    return result;
}

class MenuManagerTest : public ::testing::Test {
protected:
    void SetUp() override {
        previous = AEValue::GetApplication();
        application = SmartPtr<InertApplication>(new InertApplication);
        AEValue::SetApplication(application.Get());
        InstallApplicationHooks();
    }
    void TearDown() override {
        RemoveApplicationHooks();
        AEValue::SetApplication(previous.Get());
    }
    SmartPtr<AEValue> previous;
    SmartPtr<InertApplication> application;
};

}  // namespace

TEST_F(MenuManagerTest, AWindowsCommandIsCarriedOutThroughTheWindowItNames) {
    SmartPtr<CommandWindow> window(new CommandWindow);
    ASSERT_TRUE(window->Open(nullptr));
    window->answer = -36;
    EXPECT_EQ(SendWindowCommand(kTestCommand, window->GetWindowRef()), -36);
    EXPECT_EQ(window->obeyed, 1);
    // A command nobody carries out.
    EXPECT_EQ(SendWindowCommand('none', window->GetWindowRef()), eventNotHandledErr);

    // Command events from elsewhere (a menu, a control) are not the menu manager's.
    HICommandExtended fromMenu;
    fromMenu.attributes = kHICommandFromMenu;
    fromMenu.commandID = kTestCommand;
    EXPECT_EQ(SendCommandEvent(fromMenu, GetApplicationEventTarget()), eventNotHandledErr);
    EXPECT_EQ(window->obeyed, 1);
    window->Close(kAESaveOptionDontSave, nullptr);

    // Without the application's hooks nobody takes a window's command.
    RemoveApplicationHooks();
    SmartPtr<CommandWindow> other(new CommandWindow);
    ASSERT_TRUE(other->Open(nullptr));
    EXPECT_EQ(SendWindowCommand(kTestCommand, other->GetWindowRef()), eventNotHandledErr);
    EXPECT_EQ(other->obeyed, 0);
    other->Close(kAESaveOptionDontSave, nullptr);
}

TEST_F(MenuManagerTest, TheCloseCommandAsksLikeTheCloseBox) {
    SmartPtr<CTextDocument> document = CTextDocument::New();
    document->SetDirty(true);
    SmartPtr<NibWindow> window(new NibWindow);
    ASSERT_TRUE(window->Open(nullptr));
    window->ShowDocument(document.Get(), false);
    int asked = 0;
    StModalResponder responder([&](const ModalQuestion& question) {
        ++asked;
        return question.cancelButton;
    });
    HICommandExtended close;
    close.commandID = kHICommandClose;
    EXPECT_EQ(SendCommandEvent(close, GetWindowEventTarget(window->GetWindowRef())), noErr);
    RunMainLoopFor(std::chrono::milliseconds(30));
    EXPECT_EQ(asked, 1);
    EXPECT_TRUE(window->IsOpened());
    window->Close(kAESaveOptionDontSave, nullptr);
}

TEST_F(MenuManagerTest, WhatTheWindowManagerTellsOfItsCommandsReachesTheMenuItems) {
    ASSERT_EQ(noErr, CPrefManager::MakeShared());
    CPrefManager::Shared()->SetBoolean(CFSTR("PalettesAreHidden"), false);
    auto manager = std::make_unique<CWindowManager>();
    MenuRef menu = nullptr;
    ASSERT_EQ(noErr, CreateNewMenu(kWindowMenuID, 0, &menu));
    AppendMenuItemTextWithCFString(menu, CFSTR("A window"), 0, kCommandSelectWindowMenuItem, nullptr);
    AppendMenuItemTextWithCFString(menu, CFSTR("Palettes"), 0, kCommandTogglePalettes, nullptr);

    HICommand select;
    select.attributes = kHICommandFromMenu;
    select.commandID = kCommandSelectWindowMenuItem;
    select.menu.menuRef = menu;
    select.menu.menuItemIndex = 1;
    // Window items are off while a modal window is the target.
    EXPECT_EQ(noErr, manager->GetCommandStatus(select, 0, false));
    MenuItemAttributes attributes = 0;
    GetMenuItemAttributes(menu, 1, &attributes);
    EXPECT_TRUE(attributes & kMenuItemAttrDisabled);
    EXPECT_FALSE(CMenuManager::Get()->IsCommandEnabled(kCommandSelectWindowMenuItem));
    EXPECT_EQ(noErr, manager->GetCommandStatus(select, 0, true));
    GetMenuItemAttributes(menu, 1, &attributes);
    EXPECT_FALSE(attributes & kMenuItemAttrDisabled);
    EXPECT_TRUE(CMenuManager::Get()->IsCommandEnabled(kCommandSelectWindowMenuItem));

    HICommand palettes = select;
    palettes.commandID = kCommandTogglePalettes;
    palettes.menu.menuItemIndex = 2;
    EXPECT_EQ(noErr, manager->GetCommandStatus(palettes, 0, true));
    EXPECT_EQ("Hide Palettes", MenuItemText(menu, 2));
    // The menu manager keeps what its item shows.
    EXPECT_EQ("Hide Palettes", CFStringGetUTF8(CMenuManager::Get()->GetCommandText(kCommandTogglePalettes)));
    EXPECT_TRUE(CMenuManager::Get()->IsCommandEnabled(kCommandTogglePalettes));

    manager.reset();
    ReleaseMenu(menu);
    CPrefManager::DisposeShared();
}
