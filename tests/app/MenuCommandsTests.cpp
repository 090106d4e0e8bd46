// The menu bar the menu manager builds from the application's resources:
// which menus it has, the status its items get before a menu opens (with no
// window, a window, a window with a changed document in front), the modal
// state, and command shortcuts assigned, checked for conflicts, stored and
// read back at the next build.

#include "HIToolbox/CarbonEvents.h"
#include "../scripting/InertApplication.h"
#include "HIToolbox/Menus.h"
#include "CoreFoundation/ModalAnswers.h"
#include "app/ApplicationHooks.h"
#include "app/CMenuManager.h"
#include "app/MenuKeyTable.h"
#include "app/MenuKeystrokes.h"
#include "app/SupportFolders.h"
#include "CoreFoundation/CFArray.h"
#include "CoreFoundation/CFDate.h"
#include "CoreFoundation/CFNumber.h"
#include "foundation/ObjectRef.h"
#include "documents/CTextDocument.h"
#include "editingwindow/CTolvarEditingWindow.h"
#include "find/CFindWindow.h"
#include "find/CFindMultipleWindow.h"
#include "HIToolbox/HIViewExtras.h"
#include "prefs/window/XQPreferencesWindowController.h"
#include "windows/ModalSessionHooks.h"
#include "foundation/CPrefManager.h"
#include "scripting/MAEApplication.h"
#include "scripting/TAEServerEvent.h"
#include "windows/CWindow.h"
#include "windows/CWindowManager.h"

#include "MenuTestSupport.h"

#include <TestSupport.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <set>
#include <memory>
#include <string>
#include <vector>

namespace {

using apptest::CommandItemText;
using apptest::ItemKeystroke;
using apptest::Keystroke;

// A plain window from the application's resources that shows no document until a test gives it
// one, which provides the state between no window and a window with a document.
class NibWindow : public CWindow {
public:
    NibWindow() : CWindow(CFSTR("BasicWindows"), CFSTR("BasicDocumentWindow"), true, nullptr) {}
};

// The enabled state of every command of the menu after it was opened.
std::map<UInt32, bool> OpenedStates(SInt16 menuID) {
    // A missing menu is reported without leaving the function, since a function with a return
    // value cannot use the fatal assertions. The loop condition then skips the items and an empty
    // map is returned.
    MenuRef menu = GetMenuRef(menuID);
    EXPECT_TRUE(menu) << menuID;
    UpdateMenuItemsStatus(menu, kMenuContextMenuBar | kMenuContextPullDown);
    std::map<UInt32, bool> states;
    // Menu items count from 1. Items without a command, such as separators, are left out, and if a
    // command occurs twice the later item's state is the one kept.
    for (MenuItemIndex i = 1; menu && i <= CountMenuItems(menu); ++i) {
        MenuCommand command = 0;
        GetMenuItemCommandID(menu, i, &command);
        if (command)
            states[command] = IsMenuItemEnabled(menu, i);
    }
    return states;
}

// Builds the menu bar over an inert application object instead of launching the real one.
// Preferences, hooks and window manager are set up and taken down around each test, so a test may
// change them freely; windows it opens it closes itself.
class MenuCommands : public ::testing::Test {
protected:
    void SetUp() override {
        // The application object is global to the scripting values, so the one found here is held
        // and put back in TearDown.
        previous = AEValue::GetApplication();
        application = SmartPtr<InertApplication>(new InertApplication);
        AEValue::SetApplication(application.Get());
        InstallApplicationHooks();
        ASSERT_EQ(noErr, CPrefManager::MakeShared());
        windows = std::make_unique<CWindowManager>();
        // A newly built bar starts with a modal count of 1 and its menus off. The call after it
        // leaves that state, without which opening a menu would not update any item.
        ASSERT_TRUE(CMenuManager::Get()->BuildMenuBar());
        CMenuManager::Get()->SetModalState(true, false);  // the launch completed
    }
    // Goes backwards through SetUp: the window manager is released while the preferences and hooks
    // still exist, and the former application object returns last.
    void TearDown() override {
        windows.reset();
        CPrefManager::DisposeShared();
        RemoveApplicationHooks();
        AEValue::SetApplication(previous.Get());
        std::error_code ignored;
        // A test that assigns shortcuts writes this file. Left in place, it would supply its
        // shortcuts to a later test that applies the stored ones.
        std::filesystem::remove(ShortcutsFile(), ignored);
    }
    static std::string ShortcutsFile() {
        // The path's string class and CFStringRef are unrelated types to the compiler, so the cast
        // goes through a void pointer; both name the same string object.
        return CFStringGetUTF8(static_cast<CFStringRef>(static_cast<const void*>(SupportFolderURL(true)->path()))) +
               "/Menu Shortcuts.plist";
    }
    SmartPtr<AEValue> previous;
    SmartPtr<InertApplication> application;
    std::unique_ptr<CWindowManager> windows;
};

}  // namespace

TEST_F(MenuCommands, TheBarHasTheResourcesMenusInOrderAndStartsOff) {
    // The order is that of the bar, not of the numbers: 1137 and 1138 stand before 1135 and 1136,
    // and the Help menu comes last.
    EXPECT_EQ((std::vector<SInt16>{1128, 1129, 1130, 1131, 1137, 1138, 1135, 1136, 1150, kHMHelpMenuID}), CMenuManager::Get()->GetMenuBarMenus());
    EXPECT_EQ("New", CommandItemText(kCommandNewDocument));
    EXPECT_EQ("Save", CommandItemText(kCommandSave));
    EXPECT_EQ(Keystroke(cmdKey, 'S'), ItemKeystroke(kCommandSave));
    EXPECT_EQ(Keystroke(cmdKey | controlKey, 'W'), ItemKeystroke(kCommandCloseDocument));
    // A bar built again is off until the launch leaves the modal state.
    ASSERT_TRUE(CMenuManager::Get()->BuildMenuBar());
    // The fixture had brought the count down to 0, so 1 shows that building the bar enters the
    // modal state anew.
    EXPECT_EQ(1, CMenuManager::Get()->GetModalStateCount());
    // Item 0 stands for the menu as a whole, so this asks about the menu itself and not one of its
    // items.
    EXPECT_FALSE(IsMenuItemEnabled(GetMenuRef(kFileMenuID), 0));
    EXPECT_FALSE(CMenuManager::Get()->IsCommandEnabled(kHICommandQuit));
    // While modal, opening a menu changes nothing.
    const std::map<UInt32, bool> modal = OpenedStates(kApplicationMenuID);
    EXPECT_FALSE(modal.at(kHICommandQuit));
    CMenuManager::Get()->SetModalState(true, false);
    EXPECT_TRUE(IsMenuItemEnabled(GetMenuRef(kFileMenuID), 0));
    // The item's state is worked out again when the menu opens, now that the count is back at 0.
    EXPECT_TRUE(OpenedStates(kApplicationMenuID).at(kHICommandQuit));
}

TEST_F(MenuCommands, ItemsAreEnabledAsTheFrontWindowAndItsDocumentSay) {
    // One row holds a command and its expected state in the three situations. Close and Close
    // Document differ in the middle one: an empty window can be closed, but it has no document to
    // close.
    struct Expected {
        UInt32 command;
        bool noWindow, emptyWindow, changedDocument;
    } table[] = {
        {kCommandNewDocument, true, true, true},
        {kHICommandClose, false, true, true},
        {kCommandCloseDocument, false, false, true},
        {kCommandCloseAllWindows, false, true, true},
        {kCommandSave, false, false, true},
        {kCommandRevert, false, false, true},
        {kCommandMinimize, false, true, true},
        {kCommandBringAllToFront, false, true, true},
    };
    // The states are copied in each situation and compared at the end, because the menus
    // themselves hold just the latest state. Two menus are read since the commands in the table
    // are spread over both.
    const std::map<UInt32, bool> none = OpenedStates(kFileMenuID);
    const std::map<UInt32, bool> noneWindow = OpenedStates(kWindowMenuID);

    SmartPtr<NibWindow> window(new NibWindow);
    ASSERT_TRUE(window->Open(nullptr));
    window->Select();
    const std::map<UInt32, bool> empty = OpenedStates(kFileMenuID);
    const std::map<UInt32, bool> emptyWindow = OpenedStates(kWindowMenuID);

    SmartPtr<CTextDocument> document = CTextDocument::New();
    window->ShowDocument(document.Get(), false);
    // The change flag is set after the document is shown and before the menus are read, so that
    // Save and Revert have something to act on.
    document->SetDirty(true);
    const std::map<UInt32, bool> changed = OpenedStates(kFileMenuID);
    const std::map<UInt32, bool> changedWindow = OpenedStates(kWindowMenuID);

    // Looks in the File menu's states first and then in the Window menu's. A command in neither
    // makes at() throw, which fails the test instead of passing as disabled.
    const auto stateOf = [](const std::map<UInt32, bool>& file, const std::map<UInt32, bool>& windowMenu,
                            UInt32 command) {
        auto found = file.find(command);
        return found != file.end() ? found->second : windowMenu.at(command);
    };
    for (const Expected& row : table) {
        EXPECT_EQ(row.noWindow, stateOf(none, noneWindow, row.command)) << std::hex << row.command;
        EXPECT_EQ(row.emptyWindow, stateOf(empty, emptyWindow, row.command)) << std::hex << row.command;
        EXPECT_EQ(row.changedDocument, stateOf(changed, changedWindow, row.command)) << std::hex << row.command;
    }
    // The document is still marked as changed, so the window is closed with the option that does
    // not save it.
    window->Close(kAESaveOptionDontSave, nullptr);
}

// The window manager retitles the palettes item and marks the front window's item.
TEST_F(MenuCommands, TheWindowMenuIsRetitledAndMarked) {
    // The item's title depends on this preference, so it is fixed before the menu opens: with the
    // palettes not hidden, the item offers to hide them.
    CPrefManager::Shared()->SetBoolean(CFSTR("PalettesAreHidden"), false);
    SmartPtr<NibWindow> window(new NibWindow);
    ASSERT_TRUE(window->Open(nullptr));
    window->Select();
    // Called for its effect alone: opening the menu is what sets the title and the mark checked
    // below.
    OpenedStates(kWindowMenuID);
    EXPECT_EQ("Hide Palettes", CommandItemText(kCommandTogglePalettes));
    MenuRef menu = nullptr;
    MenuItemIndex item = 0;
    // Window items share one command, so the index picks among them; the first is taken, as the
    // test opened a single window.
    ASSERT_EQ(noErr, GetIndMenuItemWithCommandID(nullptr, kCommandSelectWindowMenuItem, 1, &menu, &item));
    EXPECT_EQ(kWindowMenuID, GetMenuID(menu));
    CharParameter mark = 0;
    GetItemMark(menu, item, &mark);
    EXPECT_EQ(CharParameter(kWindowKeyMark), mark);
    EXPECT_TRUE(IsMenuItemEnabled(menu, item));
    window->Close(kAESaveOptionDontSave, nullptr);
}

TEST_F(MenuCommands, TheModalStateNestsAndAPartialOneKeepsTheFirstAndThirdMenus) {
    CMenuManager* manager = CMenuManager::Get();
    const auto enabled = [](SInt16 id) { return bool(IsMenuItemEnabled(GetMenuRef(id), 0)); };
    // A first argument of false enters the modal state and true leaves it. The second one, when
    // true on entering, makes the state partial, which spares the menus 1128 and 1130.
    manager->SetModalState(false, true);
    EXPECT_TRUE(enabled(1128));
    EXPECT_FALSE(enabled(1129));
    EXPECT_TRUE(enabled(1130));
    EXPECT_FALSE(enabled(1131));
    EXPECT_FALSE(enabled(1135));
    manager->SetModalState(true, false);
    EXPECT_TRUE(enabled(1129) && enabled(1135));
    // A modal dialog enters through the application's hook; nested entries leave once each.
    ModalSessionBegan(false);
    // The hook has entered once already, so this raises the count to 2 and the next call lowers it
    // to 1. The menus must still be off then, and come back when the session's own entry ends.
    manager->SetModalState(false, false);
    manager->SetModalState(true, false);
    EXPECT_FALSE(enabled(1128));
    EXPECT_FALSE(manager->IsCommandEnabled(kHICommandQuit));
    ModalSessionEnded();
    EXPECT_TRUE(enabled(1128));
    EXPECT_TRUE(manager->IsCommandEnabled(kHICommandQuit));
    manager->SetModalState(true, false);  // one leave too many changes nothing
    // The count stops at 0. If it went to -1, the next dialog would merely bring it back to 0 and
    // leave the menus usable.
    EXPECT_EQ(0, manager->GetModalStateCount());
}

TEST_F(MenuCommands, UsableShortcutsAndTheirGlyphs) {
    // A letter needs more than Option to be usable, while function keys and Help work without
    // modifiers. Function keys share character 16 and are told apart by their key code, 96 being
    // F5.
    struct Case {
        KeystrokeRecord keystroke;
        bool usable;
    } cases[] = {
        {Keystroke(cmdKey, 'A'), true},
        {Keystroke(optionKey, 'A'), false},
        {Keystroke(0, 16, 96), true},  // F5 alone
        {Keystroke(0, 5), true},       // help
        {Keystroke(cmdKey, 2), false},
        {Keystroke(controlKey, 13), true},
        {Keystroke(cmdKey, 0), false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.usable, CMenuManager::IsUsableMenuKeystroke(c.keystroke)) << int(c.keystroke.character);
    // Keys without a printable character are shown by a glyph number: character 16 with key code
    // 105 gives 135, and a space gives 9. An ordinary letter has no glyph, so the function answers
    // false.
    UInt16 glyph = 0;
    EXPECT_TRUE(KeyCharToMenuGlyph(16, 105, &glyph));  // F13
    EXPECT_EQ(135, glyph);
    EXPECT_TRUE(KeyCharToMenuGlyph(32, 0, &glyph));
    EXPECT_EQ(9, glyph);
    EXPECT_FALSE(KeyCharToMenuGlyph('x', 0, &glyph));
    UInt8 character = 0;
    // Starts at 1 so that the 0 expected below proves the function wrote it. F17 comes back as
    // character 16 without a key code.
    SInt16 keyCode = 1;
    EXPECT_TRUE(MenuGlyphToKeyChar(144, &character, &keyCode));  // F17
    EXPECT_EQ(16, character);
    EXPECT_EQ(0, keyCode);

    MenuRef menu = nullptr;
    MenuItemIndex item = 0;
    ASSERT_EQ(noErr, GetIndMenuItemWithCommandID(nullptr, kCommandRevert, 1, &menu, &item));
    const KeystrokeRecord optionShiftX = Keystroke(optionKey | shiftKey, 'X');
    // The last argument decides about unusable keystrokes: with false the item stays as it was,
    // with true the keystroke is written all the same, as the second call shows.
    CMenuManager::ApplyKeystrokeToMenuItem(menu, item, optionShiftX, false);
    EXPECT_EQ(KeystrokeRecord().character, ItemKeystroke(kCommandRevert).character);  // not usable: not written
    CMenuManager::ApplyKeystrokeToMenuItem(menu, item, optionShiftX, true);
    UInt8 modifiers = 0;
    GetMenuItemModifiers(menu, item, &modifiers);
    // Menu items imply the Command key, so a shortcut without it needs the no-command flag besides
    // Option and Shift.
    EXPECT_EQ(kMenuOptionModifier | kMenuShiftModifier | kMenuNoCommandModifier, modifiers);
    CMenuManager::ApplyKeystrokeToMenuItem(menu, item, Keystroke(cmdKey, 16, 105), false);
    SInt16 shownGlyph = 0;
    GetMenuItemKeyGlyph(menu, item, &shownGlyph);
    EXPECT_EQ(135, shownGlyph);
    // The item is read back to the full keystroke, key code included, although the menu shows it
    // through its glyph.
    EXPECT_EQ(Keystroke(cmdKey, 16, 105), ItemKeystroke(kCommandRevert));
}

TEST_F(MenuCommands, AssignedShortcutsAreCheckedStoredAndReadBack) {
    CMenuManager* manager = CMenuManager::Get();
    // Starts as true so that the false expected after the first assignment proves the call set it.
    bool conflict = true;
    // A free shortcut, and the one the command holds already, find no conflict.
    const KeystrokeRecord free = Keystroke(cmdKey | shiftKey, 'R');
    ASSERT_TRUE(manager->AssignKeystroke(kCommandRevert, CFSTR("Revert to Saved"), free, &conflict));
    EXPECT_FALSE(conflict);
    EXPECT_EQ(free, ItemKeystroke(kCommandRevert));
    EXPECT_TRUE(std::filesystem::exists(ShortcutsFile()));
    // The command is passed along to be left out of the search; otherwise its own shortcut would
    // count as a conflict.
    EXPECT_FALSE(manager->FindKeystrokeConflict(free, kCommandRevert, nullptr));

    // Another command's shortcut asks first: refused, nothing changes.
    const KeystrokeRecord save = Keystroke(cmdKey, 'S');
    std::string asked;
    {
        // The responder holds for this block alone, and the cancel button makes AssignKeystroke
        // return false. The question's title is kept to check that it names the command holding
        // the shortcut.
        StModalResponder responder([&](const ModalQuestion& question) {
            asked = question.title;
            return question.cancelButton;
        });
        EXPECT_FALSE(manager->AssignKeystroke(kCommandRevert, CFSTR("Revert to Saved"), save, &conflict));
    }
    EXPECT_TRUE(conflict);
    EXPECT_NE(std::string::npos, asked.find("Save")) << asked;
    EXPECT_EQ(save, ItemKeystroke(kCommandSave));
    // Taken over: the other command loses it.
    {
        // The default button agrees to take the shortcut over, so the call succeeds and one
        // shortcut never stands on two items.
        StModalResponder responder([](const ModalQuestion& question) { return question.defaultButton; });
        EXPECT_TRUE(manager->AssignKeystroke(kCommandRevert, CFSTR("Revert to Saved"), save, &conflict));
    }
    EXPECT_TRUE(ItemKeystroke(kCommandSave).IsEmpty());
    EXPECT_EQ(save, ItemKeystroke(kCommandRevert));
    // An unusable shortcut is refused.
    EXPECT_FALSE(manager->AssignKeystroke(kCommandRevert, CFSTR("Revert"), Keystroke(optionKey, 'Q'), &conflict));

    // The next launch's bar shows the stored shortcuts.
    ASSERT_TRUE(manager->BuildMenuBar());
    // The rebuilt bar is modal again, so that state is left before going on.
    manager->SetModalState(true, false);
    EXPECT_EQ(Keystroke(cmdKey, 'S'), ItemKeystroke(kCommandSave));  // the resource's, until applied
    // Building the bar reads the resource's shortcuts; this call lays the stored ones over them.
    // The file also records that Save lost its shortcut, or the resource's Command-S would stay on
    // both items.
    UpdateKeyBindingsFromDefaults();
    EXPECT_EQ(save, ItemKeystroke(kCommandRevert));
    EXPECT_TRUE(ItemKeystroke(kCommandSave).IsEmpty());
}

TEST_F(MenuCommands, TheStoredTableKeepsItsLayoutAndRefusesAShortBlock) {
    MenuKeyTable table = BuiltInMenuKeyTable();
    ASSERT_FALSE(table.entries.empty());
    EXPECT_EQ(kMenuKeyMenuEntry, table.entries[0].kind);
    // An entry for a menu carries the menu's number in its modifiers field, so the first entry
    // gives 1128, the first menu of the bar.
    EXPECT_EQ(1128, table.entries[0].modifiers);
    const std::vector<UInt8> bytes = EncodeMenuKeyTable(table);
    // The block is a header of 6 bytes followed by 44 bytes for each entry; ten entries, for
    // example, make 446 bytes.
    EXPECT_EQ(6 + 44 * table.entries.size(), bytes.size());
    MenuKeyTable decoded;
    ASSERT_TRUE(DecodeMenuKeyTable(bytes, &decoded));
    ASSERT_EQ(table.entries.size(), decoded.entries.size());
    for (size_t i = 0; i < table.entries.size(); ++i) {
        EXPECT_EQ(table.entries[i].command, decoded.entries[i].command);
        EXPECT_EQ(table.entries[i].title, decoded.entries[i].title);
        EXPECT_EQ(table.entries[i].Keystroke(), decoded.entries[i].Keystroke());
    }
    // One byte short of the size its entries need, the block must be refused. The table from the
    // successful decoding still has all its entries afterwards.
    std::vector<UInt8> shortBlock(bytes.begin(), bytes.end() - 1);
    EXPECT_FALSE(DecodeMenuKeyTable(shortBlock, &decoded));
    EXPECT_EQ(table.entries.size(), decoded.entries.size());
}

// The user's hidden commands leave their items out of the menus, except the
// commands that can never be hidden; the preference's array keeps numbers and
// four-character strings only.
TEST_F(MenuCommands, HiddenCommandsLeaveTheMenusButNeverHiddenOnesStay) {
    // A variable is needed because CFNumberCreate reads the value through a pointer.
    const SInt32 saveACopy = 124;
    auto number = Adopt(CFNumberCreate(nullptr, kCFNumberSInt32Type, &saveACopy));
    auto date = Adopt(CFDateCreate(nullptr, 0));
    const void* values[] = {CFSTR("quit"), number.Get(), CFSTR(""), date.Get(), CFSTR("toolong")};
    auto hidden = Adopt(CFArrayCreate(nullptr, values, 5, &kCFTypeArrayCallBacks));
    CPrefManager::Shared()->SetArray(CFSTR("HiddenCommands"), hidden);
    // Of the five values two come through: "quit" as a four-character code and the number 124. The
    // date is neither string nor number, and "toolong" has seven characters.
    EXPECT_EQ((std::set<UInt32>{'quit', 124}), CreateCommandSetFromPreference(CFSTR("HiddenCommands")));
    // Hidden commands take effect when the bar is built, so it is built again after the preference
    // is set.
    ASSERT_TRUE(CMenuManager::Get()->BuildMenuBar());
    const auto attributesOf = apptest::CommandItemAttributes;
    EXPECT_TRUE(attributesOf(124) & kMenuItemAttrHidden);
    // Quit is in the set read from the preference and still stays visible, which separates the
    // rule about such commands from the reading of the array. Save was not listed and serves as
    // the comparison.
    EXPECT_FALSE(attributesOf(kHICommandQuit) & kMenuItemAttrHidden);
    EXPECT_FALSE(attributesOf(kCommandSave) & kMenuItemAttrHidden);
    // Cleared so that bars built later have their full menus.
    CPrefManager::Shared()->SetArray(CFSTR("HiddenCommands"), nullptr);
}

// Search > Find… shows the find window, whose own buttons then find.
// Close Document in a window of several documents closes the one it shows
// and keeps the window with the others.
TEST_F(MenuCommands, CloseDocumentClosesOnlyTheDocumentShown) {
    SmartPtr<CWindow> window = CTolvarEditingWindow::New(nullptr);
    auto* editing = static_cast<CTolvarEditingWindow*>(window.Get());
    SmartPtr<CTextDocument> first = CTextDocument::New();
    SmartPtr<CTextDocument> second = CTextDocument::New();
    // SetDocument adds to the window instead of replacing, as the count of 2 below confirms. The
    // second document is then selected explicitly, since the command acts on the one shown.
    editing->SetDocument(first.Get());
    editing->SetDocument(second.Get());
    editing->SetSelectedDocument(second.Get());
    editing->Show();
    editing->Select();
    ASSERT_EQ(editing->CountDocumentsOfClass(typeWildCard), 2);
    // Starts as an error so that noErr can only come from the command. The return value tells
    // whether the command was handled, the status how it went.
    OSStatus status = -1;
    EXPECT_TRUE(CMenuManager::Get()->ExecuteCommand(kCommandCloseDocument, &status, nullptr));
    EXPECT_EQ(status, noErr);
    EXPECT_FALSE(second->IsOpen());
    EXPECT_TRUE(first->IsOpen());
    EXPECT_EQ(editing->CountDocumentsOfClass(typeWildCard), 1);
    EXPECT_TRUE(IsWindowVisible(editing->GetWindowRef()));
    // The window survived the command with the first document in it, so the test closes it itself.
    editing->Close(kAESaveOptionDontSave, nullptr);
}

TEST_F(MenuCommands, FindShowsTheFindWindow) {
    EXPECT_TRUE(OpenedStates(1131).at(kCommandFind));
    OSStatus status = -1;
    EXPECT_TRUE(CMenuManager::Get()->ExecuteCommand(kCommandFind, &status, nullptr));
    EXPECT_EQ(noErr, status);
    CFindWindow* find = GetFindWindow();
    ASSERT_TRUE(find);
    EXPECT_TRUE(IsWindowVisible(find->GetWindowRef()));
    // Closed here so that no find window is left for the tests that follow.
    find->Close(kAESaveOptionDontSave, nullptr);
}

// Search > Multi-File Search… (Command-Shift-F) shows the one multi-file
// find window; choosing it again brings the same window.
TEST_F(MenuCommands, MultiFileSearchShowsTheMultiFileFindWindow) {
    EXPECT_EQ(CommandItemText(kCommandFindMultiple), "Multi-File Search\u2026");
    EXPECT_TRUE(OpenedStates(1131).at(kCommandFindMultiple));
    OSStatus status = -1;
    EXPECT_TRUE(CMenuManager::Get()->ExecuteCommand(kCommandFindMultiple, &status, nullptr));
    EXPECT_EQ(noErr, status);
    CFindMultipleWindow* find = CFindMultipleWindow::Existing();
    ASSERT_TRUE(find);
    EXPECT_TRUE(IsWindowVisible(find->GetWindowRef()));
    EXPECT_TRUE(CMenuManager::Get()->ExecuteCommand(kCommandFindMultiple, &status, nullptr));
    // The same pointer means the second choice reused the window instead of making another.
    EXPECT_EQ(CFindMultipleWindow::Existing(), find);
    find->Close(kAESaveOptionDontSave, nullptr);
    EXPECT_EQ(CFindMultipleWindow::Existing(), nullptr);
}

// The line commands of the text view stand in the Edit and Search menus.
TEST_F(MenuCommands, TheLineCommandsAreInTheMenus) {
    // The commands are given by number, and each title is compared in full, so a changed number or
    // a renamed item fails here.
    const std::pair<UInt32, const char*> items[] = {
        {414, "Go To Line\u2026"},     {416, "Next Placeholder"}, {415, "Previous Placeholder"},
        {241, "Move Line Up"},         {242, "Move Line Down"},   {243, "Delete Line"},
        {252, "Duplicate Line"},       {247, "Insert Line Above"}, {248, "Insert Line Below"},
        {222, "Insert Emacs Local Variables"},
    };
    for (const auto& [command, title] : items)
        EXPECT_EQ(CommandItemText(command), title) << command;
    EXPECT_EQ(Keystroke(cmdKey, 'L'), ItemKeystroke(414));
}

// The application menu's Preferences item: its shortcut, typed on a window,
// opens the preferences window; choosing it again brings the same one front.
TEST_F(MenuCommands, ThePreferencesItemAndItsShortcutOpenThePreferencesWindow) {
    EXPECT_EQ("Preferences\u2026", CommandItemText(kCommandPreferences));
    EXPECT_EQ(Keystroke(cmdKey, ','), ItemKeystroke(kCommandPreferences));
    EXPECT_TRUE(OpenedStates(kApplicationMenuID).at(kCommandPreferences));
    // No controller may exist beforehand; otherwise finding one after the key press would not
    // prove that the shortcut opened the window.
    ASSERT_EQ(XQPreferencesWindowController::existingController(), nullptr);

    // The application's handler of key equivalents, as its start-up installs it.
    EventHandlerRef handler = nullptr;
    const EventTypeSpec keys[] = {{kEventClassKeyboard, kEventRawKeyDown}};
    // The fixture does not install this handler. Without it the key would reach the window but not
    // the menu manager, which turns it into the command.
    ASSERT_EQ(InstallApplicationEventHandler(NewEventHandlerUPP(CMenuManager::HandleKeyEquivalentEvent), 1, keys,
                                             nullptr, &handler),
              noErr);
    SmartPtr<NibWindow> window(new NibWindow);
    ASSERT_TRUE(window->Open(nullptr));
    window->Select();
    PlatformDeliverKey(window->GetWindowRef(), ',', cmdKey, true);
    // Removed as soon as the key is delivered, so that it handles no keys of later tests; the loop
    // then runs briefly to let the window open.
    RemoveEventHandler(handler);
    testsupport::RunMainLoopFor(std::chrono::milliseconds(30));
    XQPreferencesWindowController* preferences = XQPreferencesWindowController::existingController();
    ASSERT_NE(preferences, nullptr);
    EXPECT_TRUE(preferences->window()->isVisible());

    OSStatus status = noErr;
    EXPECT_TRUE(CMenuManager::Get()->ExecuteCommand(kCommandPreferences, &status, nullptr));
    EXPECT_EQ(status, noErr);
    EXPECT_EQ(XQPreferencesWindowController::existingController(), preferences);
    preferences->close();
    window->Close(kAESaveOptionDontSave, nullptr);
    // Lets the closing of both windows finish before TearDown releases the window manager.
    testsupport::RunMainLoopFor(std::chrono::milliseconds(20));
}
