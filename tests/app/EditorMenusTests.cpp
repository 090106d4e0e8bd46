// The editor's own menu commands with the real application object in this
// process: the menu manager it installs, the commands' places and keys in
// the bar, their enabling as the front editing window's document says,
// pressing their keys in that window (new documents from the selection and
// the clipboard), Reopen Using Encoding from its menu, the server commands
// the preference leaves out, and what the bars' buttons and the find
// window's help tags reach through the hooks the application installs.

#include "AppKit/SavePanel.h"
#include "CoreFoundation/CFNumber.h"
#include "CoreServices/LaunchServicesOpen.h"
#include "HIToolbox/KeyPressSimulation.h"
#include "HIToolbox/Menus.h"
#include "CoreFoundation/ModalAnswers.h"
#include "app/ApplicationMain.h"
#include "app/CApplication.h"
#include "app/CTolvarMenuManager.h"
#include "app/SupportFolders.h"
#include "app/XQAboutWindowController.h"
#include "documents/CTextDocument.h"
#include "documents/MAEDocManager.h"
#include "documents/RecentItems.h"
#include "documents/TextEncodingMenus.h"
#include "editingwindow/CEditingTextView.h"
#include "editingwindow/CTolvarEditingWindow.h"
#include "editingwindow/StatusItemActions.h"
#include "app/MenuKeystrokes.h"
#include "find/CFindWindow.h"
#include "find/XQGrepPatternManager.h"
#include "pipeline/ScriptOutput.h"
#include "pipeline/ShellCommand.h"
#include "foundation/CFStringUtilities.h"
#include "foundation/CPrefManager.h"
#include "foundation/ObjectRef.h"
#include "textengine/CTextStorage.h"
#include "textview/CClipboardManager.h"
#include "scripting/AEUtilities.h"
#include "textview/CTextView.h"
#include "windows/CViewManager.h"
#include "windows/CWindowManager.h"

#include "MenuTestSupport.h"

#include <TestSupport.h>
#include "prefs/window/XQSetupWindowController.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <string>
#include <unistd.h>
#include <vector>

using namespace testsupport;

namespace {

using apptest::CommandItemText;
using apptest::ItemKeystroke;
using apptest::Keystroke;
using apptest::OpenedURLs;
using apptest::RecordURL;
using apptest::UTF8;


long DocumentCount() { return MAEDocManager::Get() ? MAEDocManager::Get()->CountDocuments('TxtD') : -1; }

CTolvarEditingWindow* FrontEditingWindow() { return dynamic_cast<CTolvarEditingWindow*>(GetFrontCommandWindow()); }

std::string FrontText() {
    CTolvarEditingWindow* window = FrontEditingWindow();
    CTextView* view = window ? window->GetTextView() : nullptr;
    OSStatus err = noErr;
    return view ? UTF8(Adopt(view->GetTextStorage()->CopyText(&err)).Get()) : "(no view)";
}

// The enabled state of each command of the menu once it was opened.
std::map<UInt32, bool> OpenedStates(SInt16 menuID) {
    MenuRef menu = GetMenuRef(menuID);
    UpdateMenuItemsStatus(menu, kMenuContextMenuBar | kMenuContextPullDown);
    std::map<UInt32, bool> states;
    for (MenuItemIndex i = 1; menu && i <= CountMenuItems(menu); ++i) {
        MenuCommand command = 0;
        if (GetMenuItemCommandID(menu, i, &command) == noErr && command)
            states[command] = IsMenuItemEnabled(menu, i);
    }
    return states;
}

void SetPreference(CFStringRef key, CFTypeRef value) { CPrefManager::Shared()->SetValue(key, value); }

class EditorMenus : public ::testing::Test {
protected:
    void SetUp() override {
        folder = MakeTemporaryFolder("editormenus");
        apptest::StartTestApplication(fApplication, "editormenus");
        ASSERT_TRUE(fApplication);
    }
    void TearDown() override {
        apptest::StopTestApplication(fApplication, std::chrono::milliseconds(300));
        std::error_code ignored;
        std::filesystem::remove_all(folder, ignored);
    }
    // The file opened into an editing window in front.
    CTolvarEditingWindow* Open(const std::string& name, const std::string& contents) {
        const std::string path = (folder / name).string();
        WriteFile(path, contents);
        const long before = DocumentCount();
        EXPECT_EQ(SendLaunchEventToSelf({path}), noErr);
        RunMainLoopUntil([&] { return DocumentCount() > before && FrontEditingWindow(); });
        return FrontEditingWindow();
    }
    bool PressKey(char16_t character, UInt32 modifiers, long expectedDocuments) {
        if (HIWindowSimulateKeyPress(GetFrontCommandWindow()->GetWindowRef(), character, modifiers) != noErr)
            return false;
        return RunMainLoopUntil([&] { return DocumentCount() == expectedDocuments; });
    }
    std::filesystem::path folder;
    SmartPtr<CApplication> fApplication;
};

TEST_F(EditorMenus, TheApplicationsManagerIsTheEditorsAndItsCommandsHaveTheirPlacesAndKeys) {
    ASSERT_TRUE(dynamic_cast<CTolvarMenuManager*>(CMenuManager::Get()));
    const struct {
        UInt32 command;
        KeystrokeRecord keys;
    } table[] = {
        {10107, Keystroke(cmdKey | optionKey, 'N')}, {10108, Keystroke(cmdKey | shiftKey, 'N')},
        {402, Keystroke(cmdKey, 'G')},               {403, Keystroke(cmdKey | shiftKey, 'G')},
        {102, Keystroke(0, 0)},                      {10125, Keystroke(0, 0)},
        {10121, Keystroke(0, 0)},                    {10126, Keystroke(0, 0)},
        {11330, Keystroke(0, 0)},                    {11331, Keystroke(0, 0)},
    };
    for (const auto& row : table) {
        MenuRef menu = nullptr;
        MenuItemIndex item = 0;
        EXPECT_EQ(GetIndMenuItemWithCommandID(nullptr, row.command, 1, &menu, &item), noErr) << row.command;
        EXPECT_EQ(ItemKeystroke(row.command), row.keys) << row.command;
    }
    // Reopen Using Encoding opens its submenu of the enabled encodings.
    MenuRef file = GetMenuRef(kFileMenuID);
    MenuItemIndex reopen = 0;
    ASSERT_EQ(GetIndMenuItemWithCommandID(file, 10126, 1, nullptr, &reopen), noErr);
    MenuRef encodings = nullptr;
    ASSERT_EQ(GetMenuItemHierarchicalMenu(file, reopen, &encodings), noErr);
    EXPECT_EQ(GetMenuID(encodings), 148);
}

// The "#!" menu holds the commands that run the front document by its "#!"
// line or through its language module's tools; a document with neither has
// them all disabled, and choosing one anyway changes nothing.
TEST_F(EditorMenus, TheShebangMenuFollowsTheFrontDocumentsLanguageModule) {
    const std::map<UInt32, bool> none = {{22005, false}, {22007, false}, {22008, false},
                                         {22015, false}, {22016, false}, {22012, false}};
    CTolvarEditingWindow* window = Open("notes.txt", "no tools for plain text\n");
    ASSERT_TRUE(window);
    EXPECT_EQ(OpenedStates(1138), none);
    OSStatus status = noErr;
    ASSERT_TRUE(CMenuManager::Get()->ExecuteCommand(22005, &status, window));
    EXPECT_EQ(status, OSStatus(13301));
    ASSERT_TRUE(CMenuManager::Get()->ExecuteCommand(22007, &status, window));
    EXPECT_EQ(status, OSStatus(13904));
    EXPECT_EQ(FrontText(), "no tools for plain text\n");
}

// Which of the window's commands the File menu enables: none without a
// document file, all with a clean saved one, and the reopen ones not while
// it has unsaved changes.
TEST_F(EditorMenus, TheFileMenuEnablesTheWindowsCommandsAsItsDocumentSays) {
    fApplication->NewUntitledDocument(nullptr);
    RunMainLoopUntil([] { return FrontEditingWindow() != nullptr; });
    std::map<UInt32, bool> states = OpenedStates(kFileMenuID);
    const std::map<UInt32, bool> untitled = {{102, false}, {10121, false}, {10125, false}, {11330, true}, {11331, true}};
    for (const auto& [command, enabled] : untitled)
        EXPECT_EQ(states[command], enabled) << "untitled " << command;
    CTolvarEditingWindow* window = Open("saved.c", "int x;\n");
    ASSERT_TRUE(window);
    states = OpenedStates(kFileMenuID);
    for (UInt32 command : {102u, 10121u, 10125u, 10126u, 11330u, 11331u})
        EXPECT_TRUE(states[command]) << "saved " << command;
    // A change: Reopen's items are off (10126 itself is the manager's, always on).
    const UniChar x = 'x';
    window->GetTextView()->InsertChars(&x, 1, nullptr, false);
    MenuRef encodings = GetMenuRef(148);
    UpdateMenuItemsStatus(encodings, kMenuContextMenuBar | kMenuContextPullDown);
    ASSERT_GT(CountMenuItems(encodings), 2);
    EXPECT_FALSE(IsMenuItemEnabled(encodings, 1));
    EXPECT_TRUE(OpenedStates(kFileMenuID).at(10126));
    // The window's own commands still answer as before.
    const std::map<UInt32, bool> windowMenu = OpenedStates(kWindowMenuID);
    EXPECT_TRUE(windowMenu.at(903));
}

// Ctrl-Alt-N makes a document of the selected text; Ctrl-Shift-N one of the
// clipboard's text. Neither is enabled without what it takes.
TEST_F(EditorMenus, NewWithSelectionAndNewWithClipboardFromTheirKeys) {
    CTolvarEditingWindow* window = Open("words.txt", "alpha beta gamma\n");
    ASSERT_TRUE(window);
    window->Select();
    EXPECT_FALSE(OpenedStates(kFileMenuID).at(10107));  // only a caret
    window->GetTextView()->SetSelection(6, 10, -1, false, false);
    EXPECT_TRUE(OpenedStates(kFileMenuID).at(10107));
    const long before = DocumentCount();
    ASSERT_TRUE(PressKey('n', cmdKey | optionKey, before + 1)) << DocumentCount();
    RunMainLoopUntil([] { return FrontText() == "beta"; });
    EXPECT_EQ(FrontText(), "beta");

    CClipboardManager* clipboards = CClipboardManager::Shared();
    ASSERT_TRUE(clipboards);
    ASSERT_EQ(clipboards->SetText(clipboards->GetCurrentIndex(), CFSTR("from the clipboard")), noErr);
    EXPECT_TRUE(OpenedStates(kFileMenuID).at(10108));
    ASSERT_TRUE(PressKey('N', cmdKey, before + 2)) << DocumentCount();
    RunMainLoopUntil([] { return FrontText() == "from the clipboard"; });
    EXPECT_EQ(FrontText(), "from the clipboard");
}

// With new documents going to a shared window, New (Ctrl-N) makes its
// document at that window: it joins the window in front, becomes its current
// document and its text view takes the keys. Without the preference the new
// document has a window of its own.
TEST_F(EditorMenus, NewMakesItsDocumentAtTheWindowThatTakesNewDocuments) {
    SetPreference(CFSTR("NewAndOpenPrefersSharedWindow"), kCFBooleanTrue);
    CTolvarEditingWindow* window = Open("first.c", "int a;\n");
    ASSERT_TRUE(window);
    window->Select();
    const long before = DocumentCount();
    ASSERT_TRUE(PressKey('n', cmdKey, before + 1)) << DocumentCount();
    EXPECT_EQ(FrontEditingWindow(), window);
    SmartPtr<CDocument> current = window->GetCurrentDocumentRef();
    ASSERT_TRUE(current);
    EXPECT_FALSE(current->HasFile()) << "the new untitled document is the window's current one";
    EXPECT_EQ(window->GetViewManager()->GetFocusView(), static_cast<CView*>(window->GetEditingTextView(current.Get())));
    ASSERT_EQ(HIWindowSimulateKeyPress(window->GetWindowRef(), 'z', 0), noErr);
    RunMainLoopUntil([] { return FrontText() == "z"; });
    EXPECT_EQ(FrontText(), "z");

    SetPreference(CFSTR("NewAndOpenPrefersSharedWindow"), kCFBooleanFalse);
    ASSERT_TRUE(PressKey('n', cmdKey, before + 2)) << DocumentCount();
    EXPECT_NE(FrontEditingWindow(), window) << "a window of its own";
}

// New Project from the File menu: the place chosen in the panel becomes a
// package shown in a project window; a second project at the same place asks
// first, and Replace sends the first one to the Trash before the new one is made.
TEST_F(EditorMenus, NewProjectMakesThePackageAtThePlaceChosenAndAsksBeforeReplacing) {
    const std::filesystem::path place = folder / "Made.xqprojectd";
    SavePanelChooser previous = SetSavePanelChooser([&](const std::string&, const std::string& suggested,
                                                         SavePanelChoice* choice) {
        EXPECT_EQ(suggested, "untitled.xqprojectd");
        choice->path = (folder / "Made").string();
        return true;
    });
    const auto projects = [] { return MAEDocManager::Get()->CountDocuments('GrpD'); };
    MenuRef menu = nullptr;
    EXPECT_EQ(GetIndMenuItemWithCommandID(GetMenuRef(kFileMenuID), 10110, 1, &menu, nullptr), noErr);
    EXPECT_TRUE(OpenedStates(kFileMenuID).at(10110));
    OSStatus status = 1;
    ASSERT_TRUE(CMenuManager::Get()->ExecuteCommand(10110, &status, nullptr));
    EXPECT_EQ(status, noErr);
    ASSERT_TRUE(RunMainLoopUntil([&] { return projects() == 1; }));
    EXPECT_TRUE(std::filesystem::exists(place / "project.xqprojectdata"));
    ObjectRef<CFStringRef> title = Adopt(GetFrontCommandWindow()->CopyDisplayName());
    EXPECT_TRUE(title && CFEqual(title, CFSTR("Made.xqprojectd")));
    ASSERT_EQ(AESendToSelf('core', 'clos', kAEWaitReply, nullptr,
                           "'----':obj {form:indx, want:type(GrpD), seld:1, from:'null'()}, savo:'no  '"),
              noErr);
    WriteFile(place / "Scratchpad.txt", "first project's notes");

    int asked = 0;
    {
        StModalResponder cancel([&](const ModalQuestion& question) {
            ++asked;
            return question.cancelButton;
        });
        EXPECT_TRUE(CMenuManager::Get()->ExecuteCommand(10110, &status, nullptr));
        EXPECT_EQ(status, userCanceledErr);
    }
    EXPECT_EQ(asked, 1);
    EXPECT_EQ(ReadFile(place / "Scratchpad.txt"), "first project's notes");
    {
        StModalResponder replace([&](const ModalQuestion&) { return 0; });
        EXPECT_TRUE(CMenuManager::Get()->ExecuteCommand(10110, &status, nullptr));
        EXPECT_EQ(status, noErr);
    }
    ASSERT_TRUE(RunMainLoopUntil([&] { return projects() == 1; }));
    EXPECT_EQ(ReadFile(place / "Scratchpad.txt"), "") << "a new, empty project";
    EXPECT_EQ(ReadFile(TemporaryHome() / ".local/share/Trash/files/Made.xqprojectd/Scratchpad.txt"),
              "first project's notes");
    SetSavePanelChooser(previous);
}

// The encodings menu is filled when it opens, each item reopening the file
// in its encoding; a key-equivalent check leaves it alone, and a change of
// the enabled encodings has it filled again.
TEST_F(EditorMenus, ReopenUsingEncodingReadsTheFileAgainInTheChosenEncoding) {
    CTolvarEditingWindow* window = Open("latin.txt", "caf\xE9\n");
    ASSERT_TRUE(window);
    MenuRef encodings = GetMenuRef(148);
    ASSERT_TRUE(encodings);
    DeleteMenuItems(encodings, 1, CountMenuItems(encodings));
    UpdateMenuItemsStatus(encodings, kMenuContextKeyMatching);
    EXPECT_EQ(CountMenuItems(encodings), 0) << "a key check filled the menu";
    UpdateMenuItemsStatus(encodings, kMenuContextMenuBar | kMenuContextPullDown);
    SInt16 latin = 0;
    ASSERT_TRUE(FindEncodingMenuItem(encodings, kCFStringEncodingISOLatin1, &latin));
    MenuCommand command = 0;
    GetMenuItemCommandID(encodings, MenuItemIndex(latin), &command);
    EXPECT_EQ(command, 10127u);
    ASSERT_TRUE(ChooseMenuItem(encodings, MenuItemIndex(latin)));
    RunMainLoopUntil([] { return FrontText() == "caf\u00E9\n"; });
    EXPECT_EQ(FrontText(), "caf\u00E9\n");
    auto* document = dynamic_cast<CTextDocument*>(window->GetCurrentDocumentRef().Get());
    ASSERT_TRUE(document);
    EXPECT_EQ(document->GetTextEncoding(), UInt32(kCFStringEncodingISOLatin1));

    auto& manager = CTolvarMenuManager::Shared();
    SetPreference(CFSTR("EnabledTextEncodings"), CFSTR("changed"));
    EXPECT_TRUE(manager.RebuildsEncodingsMenu());
    EXPECT_TRUE(manager.RebuildsSecondEncodingsMenu());
    CPrefManager::Shared()->SetValue(CFSTR("EnabledTextEncodings"), nullptr);
}

TEST_F(EditorMenus, HidingTheServerCommandsSuppressesThemAndNothingElse) {
    const CTolvarMenuManager& manager = CTolvarMenuManager::Shared();
    const UInt32 table[] = {10101, 10102, 10103, 11325};
    SetPreference(CFSTR("HideFTPMenuCommands"), kCFBooleanTrue);
    for (UInt32 command : table)
        EXPECT_TRUE(manager.IsCommandSuppressed(command)) << command;
    EXPECT_FALSE(manager.IsCommandSuppressed(10104));
    EXPECT_FALSE(manager.IsCommandSuppressed(10107));
    SetPreference(CFSTR("HideFTPMenuCommands"), kCFBooleanFalse);
    for (UInt32 command : table)
        EXPECT_FALSE(manager.IsCommandSuppressed(command)) << command;
}

// Command-click on the document icon shows the file's folder in the file
// manager (the desktop's opener, here recorded); the find window's buttons
// tell their keys; Manage Patterns opens the saved patterns to edit.
TEST_F(EditorMenus, TheHooksTheApplicationInstallsReachTheDesktopTheKeysAndThePatterns) {
    CTolvarEditingWindow* window = Open("shown.c", "int y;\n");
    ASSERT_TRUE(window && DocumentFileRevealer());
    const std::string path = (folder / "shown.c").string();
    DocumentFileRevealer()(window->GetTextView(), path.c_str(), CGPointMake(0, 0));
    ASSERT_EQ(OpenedURLs().size(), 1u);
    EXPECT_EQ(OpenedURLs()[0], "file://" + folder.string() + "/");

    CFindWindow* find = GetFindWindow();
    ASSERT_TRUE(find && (find->IsOpened() || find->Open(nullptr)));
    find->GetFindView()->UpdateHelpTags();
    ControlRef next = nullptr;
    const ControlID nextID = {'FndW', 1};
    ASSERT_EQ(GetControlByID(find->GetWindowRef(), &nextID, &next), noErr);
    EXPECT_EQ(UTF8(find->GetFindView()->HelpTag(next)), UTF8(KeystrokeDisplayString(Keystroke(cmdKey, 'G')).Get()));
    find->Close(kAESaveOptionDontSave, nullptr);
    OSStatus status = -1;
    ASSERT_TRUE(IsSupportDataFolderAvailable());
    // The patterns are edited in the setup window.
    EXPECT_TRUE(CMenuManager::Get()->ExecuteCommand(kManageGrepPatternsCommand, &status, nullptr));
    EXPECT_EQ(status, noErr);
    XQSetupWindowController* setup = XQSetupWindowController::sharedSetupWindowController();
    EXPECT_TRUE(setup->window()->isVisible());
    EXPECT_TRUE(setup->isPatternsEditorSelected());
    EXPECT_TRUE(CMenuManager::Get()->ExecuteCommand(11604, &status, nullptr));  // Manage Filters…
    EXPECT_TRUE(setup->isFiltersEditorSelected());
    setup->close();
}

}  // namespace

// The Edit menu's items that take their titles from the localized strings
// show words, never the keys; About is enabled with or without a window.
TEST_F(EditorMenus, TheEditMenuShowsItsTitlesInWordsAndAboutIsEnabled) {
    EXPECT_TRUE(OpenedStates(kApplicationMenuID).at(1)) << "About with no window";
    CTolvarEditingWindow* window = Open("words.txt", "alpha beta\n");
    ASSERT_TRUE(window);
    window->Select();
    OpenedStates(1130);
    EXPECT_EQ(CommandItemText('undo'), "Can\u2019t Undo");
    EXPECT_EQ(CommandItemText('redo'), "Can\u2019t Redo");
    EXPECT_EQ(CommandItemText(250), "Start Speaking");
    EXPECT_TRUE(OpenedStates(kApplicationMenuID).at(1)) << "About with a document in front";
}

// A script's output written to the shared log is saved with it: the log is
// the program's own file, so quitting finds nothing unsaved in it.
TEST_F(EditorMenus, TheScriptOutputLogIsSavedAsItIsWritten) {
    ASSERT_EQ(WriteScriptOutput(CFSTR("ran once\n"), nullptr, CFSTR("a.sh"), nullptr), noErr);
    NSURL* logs = ApplicationLogsFolderURL(false);
    ASSERT_TRUE(logs);
    const std::string path = UTF8(logs->path()) + "/Quillet/Unix Script Output.log";
    RunMainLoopUntil([&] { return ReadFile(path).find("ran once") != std::string::npos; });
    EXPECT_NE(ReadFile(path).find("ran once\n"), std::string::npos) << "written to its file";
    bool found = false;
    for (WindowRef window = GetWindowList(); window; window = GetNextWindow(window))
        if (auto* editing = dynamic_cast<CTolvarEditingWindow*>(GetCWindowFromWindowRef(window)))
            for (const CTolvarEditingWindow::MDInfo& record : editing->GetDocumentRecords())
                if (DocumentFilePath(record.document.Get()) == path) {
                    found = true;
                    EXPECT_FALSE(record.document->IsDirty()) << "nothing to ask about at quit";
                }
    EXPECT_TRUE(found) << "the log is open";
}

namespace {

// Chooses the item as the menu bar does: its command, from the menu item.
void ChooseItem(MenuRef menu, MenuItemIndex item) {
    HICommand command = {};
    command.attributes = kHICommandFromMenu;
    GetMenuItemCommandID(menu, item, &command.commandID);
    command.menu.menuRef = menu;
    command.menu.menuItemIndex = item;
    ProcessHICommand(&command);
}

}  // namespace

// File > Open Recent lists what was opened; choosing it opens it again; a
// file gone away is told of by name; Clear History leaves "No Recent Items".
TEST_F(EditorMenus, OpenRecentListsOpensAgainAndClearsWhatWasOpened) {
    SetPreference(CFSTR("RecentItems_RememberTempFiles"), kCFBooleanTrue);  // the test's folder is in /tmp
    ASSERT_TRUE(gRecentItems);
    gRecentItems->ClearAll();
    MenuRef recent = GetMenuRef(kRecentItemsMenuID);
    ASSERT_TRUE(recent);
    MenuRef file = nullptr;
    MenuItemIndex openRecent = 0;
    ASSERT_EQ(GetIndMenuItemWithCommandID(nullptr, kCommandOpen, 1, &file, &openRecent), noErr);
    MenuRef submenu = nullptr;
    GetMenuItemHierarchicalMenu(file, MenuItemIndex(openRecent + 1), &submenu);
    EXPECT_EQ(submenu, recent) << "Open Recent follows Open";

    CTolvarEditingWindow* window = Open("again.txt", "again\n");
    ASSERT_TRUE(window);
    UpdateMenuItemsStatus(recent, kMenuContextMenuBar | kMenuContextPullDown);
    std::vector<std::string> texts = apptest::ItemTexts(recent);
    const MenuItemIndex item = apptest::IndexOfText(recent, "again.txt");
    ASSERT_NE(item, 0) << testing::PrintToString(texts);
    EXPECT_TRUE(IsMenuItemEnabled(recent, item));
    EXPECT_EQ(texts.back(), "Clear History");
    EXPECT_TRUE(IsMenuItemEnabled(recent, CountMenuItems(recent)));

    // Closed, then chosen: it opens again.
    const long before = DocumentCount();
    ASSERT_TRUE(window->GetCurrentDocument());
    MAEDocManager::Get()->CloseDocument(window->GetCurrentDocument(), kAESaveOptionDontSave, nullptr);
    RunMainLoopUntil([&] { return DocumentCount() < before; });
    ASSERT_LT(DocumentCount(), before);
    UpdateMenuItemsStatus(recent, kMenuContextMenuBar | kMenuContextPullDown);
    ChooseItem(recent, apptest::IndexOfText(recent, "again.txt"));
    EXPECT_TRUE(RunMainLoopUntil([&] { return DocumentCount() == before && FrontText() == "again\n"; }))
        << DocumentCount() << " of " << before << ": " << FrontText();

    // Gone from its place: said in words, nothing opened.
    std::filesystem::remove(folder / "again.txt");
    std::vector<std::string> told;
    {
        StModalResponder responder([&](const ModalQuestion& question) {
            told.push_back(question.title + " " + question.informativeText);
            return 0;
        });
        UpdateMenuItemsStatus(recent, kMenuContextMenuBar | kMenuContextPullDown);
        ChooseItem(recent, apptest::IndexOfText(recent, "again.txt"));
        RunMainLoopUntil([&] { return !told.empty(); });
    }
    // The open document whose file went away may say so too, as files are watched.
    std::erase_if(told, [](const std::string& t) { return t.find("has been moved or deleted") != std::string::npos; });
    ASSERT_EQ(told.size(), 1u);
    EXPECT_NE(told[0].find("\u201Cagain.txt\u201D cannot be opened"), std::string::npos) << told[0];

    UpdateMenuItemsStatus(recent, kMenuContextMenuBar | kMenuContextPullDown);
    ChooseItem(recent, CountMenuItems(recent));  // Clear History
    UpdateMenuItemsStatus(recent, kMenuContextMenuBar | kMenuContextPullDown);
    EXPECT_EQ(apptest::ItemTexts(recent), (std::vector<std::string>{"No Recent Items"}));
    EXPECT_FALSE(IsMenuItemEnabled(recent, 1));
    CPrefManager::Shared()->RemovePref(CFSTR("RecentItems_RememberTempFiles"));
}

// About Quillet, chosen in its menu, opens the about box.
TEST_F(EditorMenus, AboutQuilletOpensTheAboutBox) {
    MenuRef menu = GetMenuRef(kApplicationMenuID);
    ASSERT_TRUE(menu);
    UpdateMenuItemsStatus(menu, kMenuContextMenuBar | kMenuContextPullDown);
    const MenuItemIndex about = apptest::IndexOfText(menu, "About Quillet");
    ASSERT_NE(about, 0);
    ASSERT_TRUE(IsMenuItemEnabled(menu, about));
    ChooseItem(menu, about);
    ASSERT_TRUE(RunMainLoopUntil([] { return XQAboutWindowController::shared() != nullptr; }));
    EXPECT_TRUE(XQAboutWindowController::shared()->window()->isVisible());
    XQAboutWindowController::shared()->cancel();
    testsupport::RunMainLoopFor(std::chrono::milliseconds(10));
}
