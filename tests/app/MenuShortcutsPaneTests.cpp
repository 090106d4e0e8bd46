// The Menus & Shortcuts preferences pane over the real menu manager, driven
// by clicks and keys on the offscreen platform: a shortcut typed into the
// hotkey field is assigned and shown by the menu item at once and after the
// next launch's bar is built; a shortcut another command holds is taken from
// it once the user agrees; Delete removes one; Escape keeps it; hiding
// commands is saved once for several clicks; Restore Defaults goes back to the
// factory bindings with nothing hidden.

#include "../scripting/InertApplication.h"
#include "scripting/MAEApplication.h"
#include "scripting/TAEServerEvent.h"
#include "CoreFoundation/CFArray.h"
#include "CoreFoundation/ModalAnswers.h"
#include "HIToolbox/HIViewExtras.h"
#include "HIToolbox/Menus.h"
#include "AppKit/NSWindow.h"
#include "app/ApplicationHooks.h"
#include "app/CMenuManager.h"
#include "app/HiddenMenuItems.h"
#include "app/MenuKeyTable.h"
#include "app/SupportFolders.h"
#include "foundation/CPrefManager.h"
#include "prefs/window/PreferencePanes.h"
#include "prefs/window/XQMenusAndShortcutsPreferenceModule.h"
#include "prefs/window/XQPreferencesWindowController.h"
#include "windows/CWindowManager.h"

#include "MenuTestSupport.h"

#include <TestSupport.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <set>

namespace {

using apptest::ItemKeystroke;
using apptest::Keystroke;

// Fixture for driving the pane through real clicks and keys. Setup builds the application,
// preferences, window manager and menu bar, then opens the pane and finds its list of commands;
// the tests' helpers work on that list and on the menu currently selected in the module.
class MenuShortcutsPane : public ::testing::Test {
protected:
    void SetUp() override {
        previous = AEValue::GetApplication();
        application = SmartPtr<InertApplication>(new InertApplication);
        AEValue::SetApplication(application.Get());
        InstallApplicationHooks();
        ASSERT_EQ(noErr, CPrefManager::MakeShared());
        windows = std::make_unique<CWindowManager>();
        ASSERT_TRUE(CMenuManager::Get()->BuildMenuBar());
        CMenuManager::Get()->SetModalState(true, false);
        RegisterPreferenceModules();
        XQPreferenceModule::registerDefaultsForAllModules();
        // Hidden items live in the preferences, so a state left over from an earlier test would
        // change which rows are clickable and what the last test counts.
        ShowAllMenusAndCommands();  // nothing hidden by the tests before
        XQPreferencesWindowController::showPreferenceWindowWithActiveModule(NSSTR("XQMenusAndShortcutsPreferences"));
        controller = XQPreferencesWindowController::existingController();
        ASSERT_NE(controller, nullptr);
        // The current module is read only after the switch animation has ended. A timeout is not
        // checked here; the assertions below catch a missing module.
        testsupport::RunMainLoopUntil([&] { return !controller->isSwitchAnimationRunning(); });
        module = dynamic_cast<XQMenusAndShortcutsPreferenceModule*>(controller->currentModule());
        ASSERT_NE(module, nullptr);
        // The list is recognised by its identifier. A subview without one is compared as an empty
        // string, so no null string is converted.
        for (NSView* each : module->view()->subviews())
            if (CFStringGetUTF8(each->identifier() ? each->identifier() : NSSTR("")) == "Commands")
                list = each;
        ASSERT_NE(list, nullptr);
    }
    void TearDown() override {
        // The responder is global and one test's responder captures a local variable by reference,
        // so it must go before anything below could raise a question.
        SetModalResponder(nullptr);
        // The controller is looked up again instead of using the field, because teardown also runs
        // when setup stopped at a failed assertion and the field may still be null.
        if (XQPreferencesWindowController* open = XQPreferencesWindowController::existingController())
            open->close();
        testsupport::RunMainLoopFor(std::chrono::milliseconds(20));
        RestoreDefaultKeyBindings();
        windows.reset();
        CPrefManager::DisposeShared();
        RemoveApplicationHooks();
        AEValue::SetApplication(previous.Get());
        std::error_code ignored;
        std::filesystem::remove(CFStringGetUTF8(SupportFolderURL(true)->path()) + "/Menu Shortcuts.plist", ignored);
    }

    // Shows the menu holding the command; its row there.
    size_t RowOf(UInt32 command) {
        // Selects menu after menu until one holds the command and leaves that menu selected, so a
        // row number returned here is good for clicks only until another menu is chosen.
        for (size_t m = 0; m < module->rootMenus().size(); ++m) {
            module->selectMenu(NSInteger(m));
            const auto rows = module->commandRows();
            for (size_t r = 0; r < rows.size(); ++r)
                if (rows[r]->command == command)
                    return r;
        }
        // The failure is recorded without stopping the test, which goes on with row 0 of the last
        // menu.
        ADD_FAILURE() << "no row for " << command;
        return 0;
    }
    void ClickAt(NSPoint local) {
        const NSPoint where = list->convertPointToView(local, nullptr);
        const HIPoint point = {where.x, where.y};
        WindowRef ref = controller->window()->windowRef();
        // The release is queued before the press is delivered, so a press that tracks the mouse in
        // its own loop still gets its end. The 60 ms run below outlasts the 30 ms delay.
        testsupport::Later(0.03, [ref, point] { PlatformDeliverMouse(ref, kPlatformMouseRelease, point, 1, 0); });
        PlatformDeliverMouse(ref, kPlatformMousePress, point, 1, 0);
        testsupport::RunMainLoopFor(std::chrono::milliseconds(60));
    }
    // Rows are 20 points high and the 10 aims at the middle: row 3 is clicked at y = 70. The
    // shortcut column is reached from the right edge, the check box from the left.
    void ClickShortcut(size_t row) { ClickAt(NSMakePoint(list->bounds().size.width - 60, row * 20.0 + 10)); }
    void ClickCheck(size_t row) { ClickAt(NSMakePoint(14, row * 20.0 + 10)); }
    void Press(UniChar character, UInt32 modifiers) {
        PlatformDeliverKey(controller->window()->windowRef(), character, modifiers, true);
        testsupport::RunMainLoopFor(std::chrono::milliseconds(20));
    }
    // Reads what the pane shows, not the menu item, and only for the selected menu. "(no row)"
    // keeps a missing command apart from one with an empty shortcut.
    std::string Shown(UInt32 command) {
        for (XQShortcutEntry* row : module->commandRows())
            if (row->command == command)
                return row->shortcut;
        return "(no row)";
    }

    SmartPtr<AEValue> previous;
    SmartPtr<InertApplication> application;
    std::unique_ptr<CWindowManager> windows;
    // Plain pointers found during setup; the fixture does not own them, and they are of use only
    // while the preferences window is open.
    XQPreferencesWindowController* controller = nullptr;
    XQMenusAndShortcutsPreferenceModule* module = nullptr;
    NSView* list = nullptr;
};

TEST_F(MenuShortcutsPane, ATypedShortcutIsAssignedAtOnceAndKeptForTheNextLaunch) {
    const size_t revert = RowOf(kCommandRevert);
    ClickShortcut(revert);
    ASSERT_NE(module->hotkeyTextView(), nullptr);
    // Press delivers keys to the window, so the hotkey field must have the focus to receive them.
    EXPECT_EQ(controller->window()->firstResponder(), module->hotkeyTextView());
    Press('r', cmdKey | shiftKey);
    EXPECT_EQ(Keystroke(cmdKey | shiftKey, 'R'), ItemKeystroke(kCommandRevert));
    // -1 means no row is being edited: an accepted shortcut ends the editing by itself.
    EXPECT_EQ(module->rowBeingEdited(), -1);
    EXPECT_FALSE(Shown(kCommandRevert).empty());

    // Escape while editing keeps the shortcut.
    ClickShortcut(revert);
    // 27 is the character code of Escape.
    Press(27, 0);
    EXPECT_EQ(Keystroke(cmdKey | shiftKey, 'R'), ItemKeystroke(kCommandRevert));

    // The next launch's bar has it.
    CMenuManager* manager = CMenuManager::Get();
    ASSERT_TRUE(manager->BuildMenuBar());
    manager->SetModalState(true, false);
    // The rebuilt bar gets the user's shortcut from the stored table, so this checks what was
    // saved and not merely what the old menu item held.
    UpdateKeyBindingsFromDefaults();
    EXPECT_EQ(Keystroke(cmdKey | shiftKey, 'R'), ItemKeystroke(kCommandRevert));

    // Delete removes it everywhere.
    ClickShortcut(revert);
    // 8 is the backspace character, sent by the Delete key.
    Press(8, 0);
    EXPECT_TRUE(ItemKeystroke(kCommandRevert).IsEmpty());
    EXPECT_EQ(Shown(kCommandRevert), "");
}

TEST_F(MenuShortcutsPane, AShortcutAnotherCommandHoldsIsTakenOnlyWhenTheUserAgrees) {
    const size_t revert = RowOf(kCommandRevert);
    std::string asked;
    SetModalResponder([&](const ModalQuestion& question) {
        asked = question.title + " " + question.informativeText;
        return question.cancelButton;
    });
    ClickShortcut(revert);
    Press('s', cmdKey);
    // The question has to name the command that would lose its shortcut.
    EXPECT_NE(asked.find("Save"), std::string::npos) << asked;
    // After a refusal both commands stay as they were: Save keeps Command-S and Revert still has
    // none.
    EXPECT_EQ(Keystroke(cmdKey, 'S'), ItemKeystroke(kCommandSave));
    EXPECT_TRUE(ItemKeystroke(kCommandRevert).IsEmpty());

    SetModalResponder([](const ModalQuestion& question) { return question.defaultButton; });
    ClickShortcut(revert);
    Press('s', cmdKey);
    EXPECT_EQ(Keystroke(cmdKey, 'S'), ItemKeystroke(kCommandRevert));
    EXPECT_TRUE(ItemKeystroke(kCommandSave).IsEmpty());
    // The tree was read again: the Save row shows no shortcut now.
    RowOf(kCommandRevert);
    // Save is in the same menu as Revert, so its row is among those shown after selecting Revert's
    // menu.
    EXPECT_EQ(Shown(kCommandSave), "");
}

TEST_F(MenuShortcutsPane, HiddenCommandsAreSavedOnceAfterTheClicksAndRestoreDefaultsShowsAll) {
    RowOf(kCommandRevert);
    // The first command of the File menu that may be hidden.
    const auto rows = module->commandRows();
    size_t row = 0;
    // Disabled rows stand for commands that can't be hidden, so clicking their check boxes would
    // prove nothing.
    while (row < rows.size() && rows[row]->disabled)
        ++row;
    ASSERT_LT(row, rows.size());
    const UInt32 command = rows[row]->command;
    ClickCheck(row);
    ClickCheck(row);
    // Each click toggles: hidden, shown, hidden. An odd number is needed to end with the command
    // hidden.
    ClickCheck(row);  // hidden after three clicks
    // The clicks only schedule the save; the preference is read after the pending save has run.
    EXPECT_TRUE(module->hasPendingSave());
    ASSERT_TRUE(testsupport::RunMainLoopUntil([&] { return !module->hasPendingSave(); }));
    const std::set<UInt32> hidden = CreateCommandSetFromPreference(CFSTR("HiddenCommands"));
    EXPECT_EQ(hidden.count(command), 1u);
    EXPECT_EQ(hidden.size(), 1u);
    // -1 is the mixed state: one command of this menu is hidden while others are still shown.
    EXPECT_EQ(XQMenusAndShortcutsPreferenceModule::stateForItem(*module->selectedMenuEntry()), -1);

    SetModalResponder([](const ModalQuestion& question) {
        // Agrees to the expected question only; any other one is cancelled, so the reset can't
        // pass by way of a different prompt.
        return question.title == "Discard custom settings?" ? question.defaultButton : question.cancelButton;
    });
    module->resetToModuleDefaults();
    testsupport::RunMainLoopFor(std::chrono::milliseconds(20));
    EXPECT_TRUE(CreateCommandSetFromPreference(CFSTR("HiddenCommands")).empty());
    EXPECT_EQ(Keystroke(cmdKey, 'S'), ItemKeystroke(kCommandSave));
}

}  // namespace
