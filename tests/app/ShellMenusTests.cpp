// The rest of the menu bar, with the real application object in this
// process: the Help menu and the help book, commands that become Apple
// events from the command-event resources, the File menu's close shortcuts
// trading places, menu scripts, the Scripts menu following its folder on
// disk, and the shortcuts of folder-menu items stored and shown.

#include "CoreFoundation/CFData.h"
#include "CoreFoundation/CFNumber.h"
#include "CoreFoundation/CFPreferences.h"
#include "CoreServices/LaunchServicesOpen.h"
#include "CoreServices/Events.h"
#include "HIToolbox/KeyPressSimulation.h"
#include "HIToolbox/KeyTranslation.h"
#include "HIToolbox/Menus.h"
#include "CoreFoundation/ModalAnswers.h"
#include "app/CApplication.h"
#include "app/CHierFolderTree.h"
#include "app/CMenuManager.h"
#include "app/KeystrokeStorageManager.h"
#include "app/MenuScripts.h"
#include "app/ScriptsMenu.h"
#include "app/SupportFolders.h"
#include "documents/MAEDocManager.h"
#include "foundation/CFStringUtilities.h"
#include "foundation/CPrefManager.h"
#include "foundation/ObjectRef.h"
#include "scripting/AEUtilities.h"
#include "windows/CWindow.h"

#include "MenuTestSupport.h"

#include <TestSupport.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

using namespace testsupport;

namespace {

using apptest::IndexOfText;
using apptest::ItemKeystroke;
using apptest::ItemTexts;
using apptest::Keystroke;
using apptest::OpenedURLs;
using apptest::RecordURL;
using apptest::UTF8;


// The answer is -1 when there is no document manager, so a missing manager cannot pass for an
// empty one in a test that expects a count of 0.
long DocumentCount() { return MAEDocManager::Get() ? MAEDocManager::Get()->CountDocuments('TxtD') : -1; }

// The path goes through a void pointer because static_cast does not convert directly between the
// two unrelated pointer types; the object itself is then read as a CFString. The result has no
// slash at its end, so callers add "/Scripts" and the like.
std::string SupportFolder() { return UTF8(static_cast<CFStringRef>(static_cast<const void*>(SupportFolderURL(true)->path()))); }

// The value goes into the shared preference manager, not into the fixture, and TearDown puts no
// preference back. A test that sets one therefore resets or removes it before it ends.
void SetPreference(CFStringRef key, CFTypeRef value) {
    CPrefManager::Shared()->SetValue(key, value);
}

class ShellMenus : public ::testing::Test {
protected:
    // The two folders are emptied before the application starts, so that the menus it builds at
    // its start do not pick up scripts from the test before. Removal ignores errors; creating the
    // folders throws on failure, which ends the test early.
    void SetUp() override {
        std::error_code ignored;
        std::filesystem::remove_all(SupportFolder() + "/Scripts", ignored);
        std::filesystem::remove_all(SupportFolder() + "/Menu Scripts", ignored);
        std::filesystem::create_directories(SupportFolder() + "/Scripts");
        std::filesystem::create_directories(SupportFolder() + "/Menu Scripts");
        apptest::StartTestApplication(fApplication, "shellmenus");
        ASSERT_TRUE(fApplication);
    }
    void TearDown() override {
        // A runner set by a test points at a ScriptedRunner on that test's stack, which is gone by
        // now, so it is taken out before the application is stopped and its loop can run again.
        SetMenuScriptRunner(nullptr);
        apptest::StopTestApplication(fApplication, std::chrono::milliseconds(400));
        EXPECT_EQ(CApplication::Get(), nullptr) << "the application object is still held";
    }
    // A new untitled document's window, in front.
    CWindow* NewDocument() {
        fApplication->NewUntitledDocument(nullptr);
        // The front window is asked for after the loop has run a little, which gives the new
        // window time to come to the front.
        RunMainLoopFor(std::chrono::milliseconds(20));
        return GetFrontCommandWindow();
    }
    SmartPtr<CApplication> fApplication;
};

TEST_F(ShellMenus, TheHelpMenuEndsTheBarAndOpensTheBooksPagesAndTheSupportPage) {
    CMenuManager* manager = CMenuManager::Get();
    // The last entry of the bar's list must be the Help menu, whatever other menus are installed
    // before it.
    ASSERT_EQ(manager->GetMenuBarMenus().back(), kHMHelpMenuID);
    MenuRef help = GetMenuRef(kHMHelpMenuID);
    EXPECT_EQ(ItemTexts(help),
              (std::vector<std::string>{"Quillet Help", "User Manual", "Tutorial", "-", "Service and Support"}));
    struct {
        const char* item;
        const char* url;
    } table[] = {{"Quillet Help", "/Quillet%20Help/index.html"},
                 {"Tutorial", "/Quillet%20Help/tutorial.html"},
                 {"User Manual", "/Quillet%20Help/index.html"},
                 {"Service and Support", "https://quillet.example.org/support/"}};
    for (const auto& row : table) {
        // The list of opened URLs is shared and keeps growing, so it is emptied before each
        // choice; a size of 1 then means that this item opened exactly one page.
        OpenedURLs().clear();
        ASSERT_TRUE(ChooseMenuItem(help, IndexOfText(help, row.item))) << row.item;
        RunMainLoopFor(std::chrono::milliseconds(10));
        ASSERT_EQ(OpenedURLs().size(), 1u) << row.item;
        const std::string& url = OpenedURLs()[0];
        // A part of the URL is looked for, not the whole, because what comes before
        // "/Quillet%20Help/" depends on where the help book lies.
        EXPECT_NE(url.find(row.url), std::string::npos) << url;
    }
    // A help page the book does not have is no error, and nothing opens.
    OpenedURLs().clear();
    // Starting at 1 makes the check for noErr mean something: the command has to write the status
    // itself. Other tests here do the same.
    OSStatus status = 1;
    EXPECT_TRUE(manager->ExecuteCommand(30, &status, nullptr));
    EXPECT_EQ(status, noErr);
    EXPECT_TRUE(OpenedURLs().empty());
}

TEST_F(ShellMenus, CloseAllIsAnAppleEventFromTheResourcesAndAsksAboutChanges) {
    const long before = DocumentCount();
    // 'new ' is sent as the resources say: a document appears.
    OSStatus status = 1;
    ASSERT_TRUE(CMenuManager::Get()->ExecuteCommand(kCommandNewDocument, &status, nullptr));
    EXPECT_EQ(status, noErr);
    NewDocument();
    // Two documents are expected: one from the command above and one from NewDocument. The wait
    // goes by the count because the command's event may be answered later, from the loop.
    RunMainLoopUntil([&] { return DocumentCount() == before + 2; });
    ASSERT_EQ(DocumentCount(), before + 2);
    // A changed document asks; Cancel keeps every window.
    CWindow* front = GetFrontCommandWindow();
    ASSERT_TRUE(front && front->GetWindowRef());
    // A plain 'x' typed into the front window is what makes its document a changed one; the other
    // new document stays untouched and so has nothing to ask about.
    ASSERT_EQ(HIWindowSimulateKeyPress(front->GetWindowRef(), 'x', 0), noErr);
    RunMainLoopFor(std::chrono::milliseconds(50));
    std::vector<std::string> asked;
    {
        // The responder answers questions for as long as it lives, so the braces end it before the
        // next one, with a different answer, is made.
        StModalResponder cancel([&](const ModalQuestion& question) {
            asked.push_back(question.title);
            return question.cancelButton;
        });
        CMenuManager::Get()->ExecuteCommand(kCommandCloseAllWindows, &status, nullptr);
        RunMainLoopFor(std::chrono::milliseconds(50));
    }
    // The changed one asked once and stays (Cancel may stop the rest too).
    EXPECT_EQ(asked.size(), 1u);
    // Both outcomes are allowed here: before + 1 when the untouched document was closed, before +
    // 2 when Cancel stopped the whole command. Fewer would mean that the changed document was
    // lost.
    EXPECT_GE(DocumentCount(), before + 1);
    // Don't Save closes them all: 122 closes every document.
    {
        StModalResponder discard([](const ModalQuestion& question) {
            // The button is found by how its title begins, so the kind of apostrophe in "Don't
            // Save" does not matter. The answer is the button's index; a question without such a
            // button gets its default answer.
            for (size_t i = 0; i < question.buttons.size(); ++i)
                if (question.buttons[i].find("Don") == 0)
                    return int(i);
            return question.defaultButton;
        });
        EXPECT_TRUE(CMenuManager::Get()->ExecuteCommand(kCommandCloseAllDocuments, &status, nullptr));
        RunMainLoopUntil([&] { return DocumentCount() == 0; });
    }
    EXPECT_EQ(DocumentCount(), 0);
}

TEST_F(ShellMenus, TheCloseShortcutsTradePlacesWhileADocumentIsInFront) {
    CMenuManager* manager = CMenuManager::Get();
    // The four shortcuts are read before anything can swap them, and serve below as the expected
    // values after the swap. Within each pair they differ by controlKey alone: Close Window has
    // cmdKey, Close Document cmdKey and controlKey, and the two "all" commands add optionKey to
    // the same pattern.
    const KeystrokeRecord closeWindow = ItemKeystroke(kHICommandClose), closeDocument = ItemKeystroke(kCommandCloseDocument);
    const KeystrokeRecord allWindows = ItemKeystroke(kCommandCloseAllWindows),
                          allDocuments = ItemKeystroke(kCommandCloseAllDocuments);
    EXPECT_EQ(closeWindow, Keystroke(cmdKey, 'W'));
    EXPECT_EQ(closeDocument, Keystroke(cmdKey | controlKey, 'W'));
    EXPECT_EQ(allWindows, Keystroke(cmdKey | optionKey, 'W'));
    EXPECT_EQ(allDocuments, Keystroke(cmdKey | optionKey | controlKey, 'W'));
    NewDocument();
    MenuRef file = GetMenuRef(kFileMenuID);
    // With the Mac keyboard's meanings the preference alone decides.
    SetPreference(CFSTR("UseMacKeyboardMeanings"), kCFBooleanTrue);
    // Off: opening the File menu changes nothing.
    SetPreference(CFSTR("AutoSwapCloseShortcuts"), kCFBooleanFalse);
    // Updating the items with these two context flags stands for a person pulling the menu down,
    // which is the moment the File menu's shortcuts are looked at again.
    UpdateMenuItemsStatus(file, kMenuContextMenuBar | kMenuContextPullDown);
    EXPECT_FALSE(manager->AreCloseShortcutsSwapped());
    EXPECT_EQ(ItemKeystroke(kHICommandClose), closeWindow);
    SetPreference(CFSTR("AutoSwapCloseShortcuts"), kCFBooleanTrue);
    UpdateMenuItemsStatus(file, kMenuContextMenuBar | kMenuContextPullDown);
    EXPECT_TRUE(manager->AreCloseShortcutsSwapped());
    EXPECT_EQ(ItemKeystroke(kHICommandClose), closeDocument);
    EXPECT_EQ(ItemKeystroke(kCommandCloseDocument), closeWindow);
    EXPECT_EQ(ItemKeystroke(kCommandCloseAllWindows), allDocuments);
    EXPECT_EQ(ItemKeystroke(kCommandCloseAllDocuments), allWindows);
    // Ctrl-W now closes the document: its window goes with it.
    const long before = DocumentCount();
    // cmdKey is the modifier that the comments here call Ctrl. The same key press would have meant
    // Close Window before the swap. The count is taken just before, so exactly one document has to
    // go.
    ASSERT_EQ(HIWindowSimulateKeyPress(GetFrontCommandWindow()->GetWindowRef(), 'w', cmdKey), noErr);
    RunMainLoopUntil([&] { return DocumentCount() == before - 1; });
    EXPECT_EQ(DocumentCount(), before - 1);
    // With no document in front, the items have their own shortcuts again.
    fApplication->CloseAllWindows();
    // Closing the windows is followed by another opening of the menu, so that the swap is decided
    // anew with no document in front.
    UpdateMenuItemsStatus(file, kMenuContextMenuBar | kMenuContextPullDown);
    EXPECT_FALSE(manager->AreCloseShortcutsSwapped());
    EXPECT_EQ(ItemKeystroke(kHICommandClose), closeWindow);
    EXPECT_EQ(ItemKeystroke(kCommandCloseAllDocuments), allDocuments);
    SetPreference(CFSTR("AutoSwapCloseShortcuts"), kCFBooleanFalse);
    CPrefManager::Shared()->RemovePref(CFSTR("UseMacKeyboardMeanings"));
}

namespace {

// A raw key event of the kind, as the toolkit's key translation makes it.
OSStatus SendRawKey(UInt32 kind, UInt32 keyCode, UInt32 modifiers) {
    // The event carries a key code and modifiers but no character, so a handler has to recognise
    // the key by its code. The caller owns the event from CreateEvent and releases it after
    // sending. The status returned is the one from sending: noErr means that a handler took the
    // key.
    EventRef event = nullptr;
    CreateEvent(nullptr, kEventClassKeyboard, kind, 0, kEventAttributeUserEvent, &event);
    SetEventParameter(event, kEventParamKeyCode, typeUInt32, sizeof keyCode, &keyCode);
    SetEventParameter(event, kEventParamKeyModifiers, typeUInt32, sizeof modifiers, &modifiers);
    const OSStatus status = SendEventToEventTarget(event, GetApplicationEventTarget());
    ReleaseEvent(event);
    return status;
}

}  // namespace

// Ctrl-Page Down shows the window's next document, and so does each repeat
// of it while it is held; with one document it does nothing.
TEST_F(ShellMenus, CtrlPageDownAndItsRepeatsShowTheNextDocument) {
    // With this preference the second document opens as another one in the same window. In a
    // window of its own it would leave the first window with no next document to show.
    SetPreference(CFSTR("NewAndOpenPrefersSharedWindow"), kCFBooleanTrue);
    CWindow* window = NewDocument();
    ASSERT_TRUE(window);
    CDocument* first = window->GetCurrentDocument();
    // The key is reported as handled although nothing changes; otherwise it would go on to the
    // text as an ordinary Page Down.
    EXPECT_EQ(SendRawKey(kEventRawKeyDown, kVK_PageDown, cmdKey), noErr) << "one document: nothing, and no paging";
    EXPECT_EQ(window->GetCurrentDocument(), first);
    fApplication->NewUntitledDocument(nullptr);
    RunMainLoopFor(std::chrono::milliseconds(20));
    ASSERT_EQ(GetFrontCommandWindow(), window);
    CDocument* second = window->GetCurrentDocument();
    ASSERT_NE(second, first);
    // The second document is the current one and the last of two, so the next one wraps round to
    // the first. The repeat below then goes from the first to the second.
    EXPECT_EQ(SendRawKey(kEventRawKeyDown, kVK_PageDown, cmdKey), noErr);
    RunMainLoopFor(std::chrono::milliseconds(20));
    EXPECT_EQ(window->GetCurrentDocument(), first);
    EXPECT_EQ(SendRawKey(kEventRawKeyRepeat, kVK_PageDown, cmdKey), noErr);
    RunMainLoopFor(std::chrono::milliseconds(20));
    EXPECT_EQ(window->GetCurrentDocument(), second);
    CPrefManager::Shared()->RemovePref(CFSTR("NewAndOpenPrefersSharedWindow"));
}

// The PC keyboard's meanings (the default): with a document in front Ctrl-W
// closes the document, at once, without the File menu opened first; the
// window keeps its other document. With the Mac meanings Ctrl-W is Close Window again.
TEST_F(ShellMenus, WithThePCKeyboardsMeaningsCtrlWClosesTheDocumentInFront) {
    ASSERT_TRUE(PCKeyboardMeaningsOn());
    // Automatic swapping is turned off so that the swap seen below can come from the keyboard
    // meanings alone.
    SetPreference(CFSTR("AutoSwapCloseShortcuts"), kCFBooleanFalse);
    SetPreference(CFSTR("NewAndOpenPrefersSharedWindow"), kCFBooleanTrue);
    CWindow* window = NewDocument();
    ASSERT_TRUE(window);
    const long before = DocumentCount();
    fApplication->NewUntitledDocument(nullptr);
    RunMainLoopUntil([&] { return DocumentCount() == before + 1; });
    ASSERT_EQ(GetFrontCommandWindow(), window) << "the new document joins the window";
    ASSERT_EQ(HIWindowSimulateKeyPress(window->GetWindowRef(), 'w', cmdKey), noErr);
    // The count falls back to what it was with one document, and the same window is still in
    // front: the key closed a document and not the window.
    RunMainLoopUntil([&] { return DocumentCount() == before; });
    EXPECT_EQ(DocumentCount(), before);
    EXPECT_EQ(GetFrontCommandWindow(), window);
    EXPECT_TRUE(CMenuManager::Get()->AreCloseShortcutsSwapped());

    SetPreference(CFSTR("UseMacKeyboardMeanings"), kCFBooleanTrue);
    EXPECT_FALSE(PCKeyboardMeaningsOn());
    // The window needs two documents again to tell the commands apart. Close Document would bring
    // the count down to before, while Close Window stops at its question and leaves before + 1.
    fApplication->NewUntitledDocument(nullptr);
    RunMainLoopUntil([&] { return DocumentCount() == before + 1; });
    // Close Window asks about its two documents (and nobody answers here).
    ASSERT_EQ(HIWindowSimulateKeyPress(window->GetWindowRef(), 'w', cmdKey), noErr);
    // A fixed wait is used because nothing is expected to change, so there is no condition to wait
    // for. It gives a wrong close the time to show itself.
    RunMainLoopFor(std::chrono::milliseconds(100));
    EXPECT_FALSE(CMenuManager::Get()->AreCloseShortcutsSwapped());
    EXPECT_EQ(ItemKeystroke(kHICommandClose), Keystroke(cmdKey, 'W'));
    EXPECT_EQ(DocumentCount(), before + 1);
    CPrefManager::Shared()->RemovePref(CFSTR("UseMacKeyboardMeanings"));
    CPrefManager::Shared()->RemovePref(CFSTR("NewAndOpenPrefersSharedWindow"));
    EXPECT_TRUE(PCKeyboardMeaningsOn());
}

// A script runner that answers as its table says, and notes each call.
struct ScriptedRunner {
    struct Call {
        std::string script, handler;
        std::vector<std::string> parameters;
    };
    std::vector<Call> calls;
    MenuScriptReply menuselect, postmenuselect, run;
    // The function returned holds a pointer to this object, so the object must stay alive and in
    // place for as long as the runner is set. Calls are noted in order, which lets a test compare
    // the sequence of handlers.
    MenuScriptRunner Runner() {
        return [this](const std::string& script, const char* handler, CFArrayRef parameters) {
            // A null handler means that the script itself is run, and it is noted as "run". The
            // script is noted by file name alone, so that tests need not spell out the folder.
            Call call{std::filesystem::path(script).filename().string(), handler ? handler : "run", {}};
            for (CFIndex i = 0; i < CFArrayGetCount(parameters); ++i)
                call.parameters.push_back(UTF8(static_cast<CFStringRef>(CFArrayGetValueAtIndex(parameters, i))));
            calls.push_back(call);
            // The reply is chosen by the handler: null gives run, "menuselect" gives menuselect,
            // and any other name gives postmenuselect.
            return !handler ? run : std::string(handler) == "menuselect" ? menuselect : postmenuselect;
        };
    }
};

MenuScriptReply Reply(OSStatus status, bool result = false, CFStringRef message = nullptr) {
    MenuScriptReply reply;
    reply.status = status;
    reply.result = result;
    // Without a message the reply's field is left as it was made, since an error with words and
    // one without are handled differently. The copy belongs to the reply through Adopt.
    if (message)
        reply.message = Adopt(CFStringCreateCopy(nullptr, message));
    return reply;
}

TEST_F(ShellMenus, AMenuScriptSeesTheCommandFirstAndMayCancelOrReplaceIt) {
    const std::string folder = CMenuManager::Get()->GetMenuScriptsFolder();
    ASSERT_FALSE(folder.empty());
    EXPECT_EQ(folder, SupportFolder() + "/Menu Scripts");
    WriteFile(folder + "/File\u2022New.scpt", "FasdUAS");
    // Each row gives the script's answer to menuselect and what must follow. The command runs in
    // just one case, noErr with a false result, and postmenuselect follows it. A true result
    // cancels, a missing handler runs the script in place of the command, and an error stops the
    // command. An error with words becomes an alert and status noErr; one without words shows no
    // alert and comes back as the status.
    struct Row {
        const char* name;
        MenuScriptReply menuselect;
        bool commandRuns;
        std::vector<std::string> handlers;
        OSStatus status;
        size_t alerts;
    } table[] = {
        {"let through", Reply(noErr, false), true, {"menuselect", "postmenuselect"}, noErr, 0},
        {"cancelled", Reply(noErr, true), false, {"menuselect"}, noErr, 0},
        {"no menuselect", Reply(errAEEventNotHandled), false, {"menuselect", "run"}, noErr, 0},
        {"error with words", Reply(errOSAScriptError, false, CFSTR("It broke")), false, {"menuselect"}, noErr, 1},
        {"error without words", Reply(errOSAScriptError), false, {"menuselect"}, errOSAScriptError, 0},
    };
    for (const Row& row : table) {
        // A new runner for each row keeps the calls of one row out of the next. It is declared
        // inside the loop and replaced at the start of the following row.
        ScriptedRunner runner;
        runner.menuselect = row.menuselect;
        runner.postmenuselect = Reply(errAEEventNotHandled);  // the handler is optional
        SetMenuScriptRunner(runner.Runner());
        size_t alerts = 0;
        StModalResponder count([&](const ModalQuestion& question) {
            ++alerts;
            return question.defaultButton;
        });
        const long before = DocumentCount();
        OSStatus status = 1;
        EXPECT_TRUE(CMenuManager::Get()->ExecuteCommand(kCommandNewDocument, &status, nullptr)) << row.name;
        RunMainLoopFor(std::chrono::milliseconds(30));  // alerts are shown from the loop
        EXPECT_EQ(DocumentCount(), before + (row.commandRuns ? 1 : 0)) << row.name;
        std::vector<std::string> handlers;
        for (const auto& call : runner.calls) {
            handlers.push_back(call.handler);
            EXPECT_EQ(call.script, "File\u2022New.scpt");
            EXPECT_EQ(call.parameters, (std::vector<std::string>{"File", "New"}));
        }
        EXPECT_EQ(handlers, row.handlers) << row.name;
        EXPECT_EQ(status, row.status) << row.name;
        EXPECT_EQ(alerts, row.alerts) << row.name;
    }
    // Without a scripting component the script cannot run: the command does
    // not run either, and says why.
    SetMenuScriptRunner(nullptr);
    const long before = DocumentCount();
    // Here the status starts at 0, because the expected value is an error and must have been
    // written by the command.
    OSStatus status = 0;
    CMenuManager::Get()->ExecuteCommand(kCommandNewDocument, &status, nullptr);
    EXPECT_EQ(status, unimpErr);
    EXPECT_EQ(DocumentCount(), before);
}

TEST_F(ShellMenus, TheQuitItemsScriptIsNamedAfterTheProductAndTheQuitWord) {
    const std::string folder = CMenuManager::Get()->GetMenuScriptsFolder();
    // This name has no extension, so the file can be known as a compiled script just by its
    // contents.
    WriteFile(folder + "/Quillet\u2022Quit", "FasdUAS compiled");
    // A file of the name that is not a compiled script is no menu script.
    WriteFile(folder + "/File\u2022New", "plain text");
    ScriptedRunner runner;
    // A true result cancels the command, which keeps Quit from ending the application in the
    // middle of the test. It is also why one call is expected and no postmenuselect after it.
    runner.menuselect = Reply(noErr, true);
    SetMenuScriptRunner(runner.Runner());
    OSStatus status = 1;
    EXPECT_TRUE(CMenuManager::Get()->ExecuteCommand(kHICommandQuit, &status, nullptr));
    RunMainLoopFor(std::chrono::milliseconds(30));
    EXPECT_FALSE(fApplication->IsQuitLoopSet());
    ASSERT_EQ(runner.calls.size(), 1u);
    EXPECT_EQ(runner.calls[0].parameters, (std::vector<std::string>{"Quillet", "Quit"}));
    runner.calls.clear();
    const long before = DocumentCount();
    CMenuManager::Get()->ExecuteCommand(kCommandNewDocument, &status, nullptr);
    RunMainLoopUntil([&] { return DocumentCount() == before + 1; });
    EXPECT_TRUE(runner.calls.empty());
}

// The Scripts menu's items, opened as a person opens it, after "Open
// Scripts Folder" and the user domain's separator.
std::vector<std::string> ScriptsMenuItems() {
    MenuRef menu = GetMenuRef(kScriptsMenuID);
    // The items are brought up to date first, as on opening the menu, and read afterwards. Reading
    // starts at item 3, past the two fixed ones.
    UpdateMenuItemsStatus(menu, kMenuContextMenuBar | kMenuContextPullDown);
    return ItemTexts(menu, 3);
}

// The index of the item in the opened Scripts menu; 0 when none.
MenuItemIndex OpenedScriptsItem(const std::string& text) {
    // The call is made for its update and its result is dropped. An index holds for the menu as it
    // is now, so callers ask again after anything that may change the items.
    ScriptsMenuItems();
    return IndexOfText(GetMenuRef(kScriptsMenuID), text);
}

TEST_F(ShellMenus, TheScriptsMenuFollowsItsFolderAndRunsItsPrograms) {
    const std::string scripts = SupportFolder() + "/Scripts";
    const std::string marker = MakeTemporaryFolder("ran").string() + "/ran";
    // The script appends its own path to the marker file. The marker thus shows which path was run
    // and, by its number of lines, how often. The single quotes keep spaces in the marker's path
    // together.
    WriteFile(scripts + "/01)Deploy.sh", "#!/bin/sh\necho \"$0\" >> '" + marker + "'\n");
    chmod((scripts + "/01)Deploy.sh").c_str(), 0755);
    WriteFile(scripts + "/02)-.txt", "");
    WriteFile(scripts + "/1)X", "");
    WriteFile(scripts + "/ab)cd", "");
    WriteFile(scripts + "/a))b", "");
    WriteFile(scripts + "/.hidden", "");
    std::filesystem::create_directories(scripts + "/Empty");
    std::filesystem::create_directories(scripts + "/Tools");
    WriteFile(scripts + "/Tools/Lint.sh", "#!/bin/sh\n");
    // The link's target is relative to the link's own folder, so ".." in Tools is the Scripts
    // folder itself. Following it would lead back into Tools without end.
    std::filesystem::create_directory_symlink("..", scripts + "/Tools/Loop");
    // The tree of the application's start was made before these files: a new one sees them at once.
    RemoveScriptsMenu();
    InstallScriptsMenu();
    CHierFolderTree* tree = GetScriptMenuFolderTree();
    MenuRef menu = GetMenuRef(kScriptsMenuID);
    // The scan finishes while the main loop runs, so the test waits both for the tree to be
    // scanned and for the opened menu to show items.
    ASSERT_TRUE(RunMainLoopUntil([&] { return tree->IsScanned() && !ScriptsMenuItems().empty(); },
                                 std::chrono::seconds(20)));
    // Name order, prefixes taken off, extensions stripped, "-" a separator,
    // hidden files and empty folders left out, a link back not entered.
    EXPECT_EQ(ScriptsMenuItems(), (std::vector<std::string>{"Deploy", "-", "1)X", "Tools", "a))b", "cd"}));
    MenuRef tools = nullptr;
    GetMenuItemHierarchicalMenu(menu, IndexOfText(menu, "Tools"), &tools);
    EXPECT_EQ(ItemTexts(tools), (std::vector<std::string>{"Lint"}));
    // A file added on disk appears, one removed goes.
    WriteFile(scripts + "/Zap.sh", "#!/bin/sh\n");
    // The condition opens the menu afresh on every try, since a change on disk is noticed some
    // time later.
    EXPECT_TRUE(RunMainLoopUntil([&] { return OpenedScriptsItem("Zap") != 0; }, std::chrono::seconds(20)));
    std::filesystem::remove(scripts + "/ab)cd");
    EXPECT_TRUE(RunMainLoopUntil([&] { return OpenedScriptsItem("cd") == 0; }, std::chrono::seconds(20)));
    // Choosing an item runs the program by its path.
    ASSERT_TRUE(ChooseMenuItem(menu, OpenedScriptsItem("Deploy")));
    // Equality, not a search, is asked for: one line with the full path means that the program ran
    // once and was started by that path.
    EXPECT_TRUE(RunMainLoopUntil([&] { return ReadFile(marker) == scripts + "/01)Deploy.sh\n"; },
                                 std::chrono::seconds(20)));
    CHierFolderTreeItem* deploy = GetMenuItemTreeItem(menu, OpenedScriptsItem("Deploy"));
    ASSERT_TRUE(deploy);
    // Shift shows its folder, and nothing runs.
    OpenedURLs().clear();
    EXPECT_EQ(tree->OpenItemWithModifiers(deploy, shiftKey), noErr);
    ASSERT_EQ(OpenedURLs().size(), 1u);
    EXPECT_NE(OpenedURLs()[0].find("/Scripts/"), std::string::npos) << OpenedURLs()[0];
    // The script appends, so a second run would have left a second line.
    EXPECT_EQ(ReadFile(marker), scripts + "/01)Deploy.sh\n");
}

TEST_F(ShellMenus, AFolderItemsShortcutIsStoredShownAndFound) {
    const std::string scripts = SupportFolder() + "/Scripts";
    WriteFile(scripts + "/Build.sh", "#!/bin/sh\n");
    RemoveScriptsMenu();
    InstallScriptsMenu();
    CHierFolderTree* tree = GetScriptMenuFolderTree();
    ASSERT_TRUE(RunMainLoopUntil([&] { return tree->IsScanned() && !ScriptsMenuItems().empty(); }));
    MenuRef menu = GetMenuRef(kScriptsMenuID);
    CHierFolderTreeItem* build = GetMenuItemTreeItem(menu, OpenedScriptsItem("Build"));
    ASSERT_TRUE(build);
    const KeystrokeRecord shortcut = Keystroke(cmdKey | optionKey, 'B');
    ASSERT_TRUE(build->SetShortcut(shortcut));
    KeystrokeRecord shown;
    CMenuManager::GetItemKeystroke(menu, OpenedScriptsItem("Build"), &shown);
    EXPECT_EQ(shown, shortcut);
    CFStringRef name = nullptr;
    // The shortcut was stored with 'B' and is looked for with 'b': letter case does not count. The
    // name comes back as a reference that the caller must release.
    EXPECT_TRUE(tree->FindItemWithKeystroke(Keystroke(cmdKey | optionKey, 'b'), &name));
    EXPECT_EQ(UTF8(name), "Build");
    if (name)
        CFRelease(name);
    // The file holds it under the item's place, and a new start reads it back.
    const std::string file = SupportFolder() + "/Data/Not Menu Shortcuts.plist";
    ASSERT_TRUE(std::filesystem::exists(file));
    // The stored shortcuts held in memory are dropped, so that the shortcut seen after the menu is
    // installed again has to come from the file.
    KeystrokeStorageManager::Forget();
    RemoveScriptsMenu();
    InstallScriptsMenu();
    // The earlier tree went with RemoveScriptsMenu, so its pointer is replaced before use. The
    // menu itself stays, and menu can still be used.
    tree = GetScriptMenuFolderTree();
    ASSERT_TRUE(RunMainLoopUntil([&] { return tree->IsScanned() && !ScriptsMenuItems().empty(); }));
    CMenuManager::GetItemKeystroke(menu, OpenedScriptsItem("Build"), &shown);
    EXPECT_EQ(shown, shortcut);
    FSRef root, item;
    ASSERT_EQ(_FSPathMakeRef(scripts, kFSPathMakeRefDefaultOptions, &root, nullptr), noErr);
    ASSERT_EQ(_FSPathMakeRef(scripts + "/Build.sh", kFSPathMakeRefDefaultOptions, &item, nullptr), noErr);
    // The key is made of the domain, the menu's name and the item's path below the root. With
    // Scripts as root, Scripts/Build.sh gives "Build.sh", so the key does not depend on where the
    // support folder is.
    EXPECT_EQ(UTF8(KeystrokeStorageManager::MakeKey(kUserDomain, CFSTR("Scripts"), root, item)),
              "UserDomain;Scripts;Build.sh");
    // Clearing takes it away from the item and the file.
    EXPECT_TRUE(tree->ClearKeystroke(shortcut));
    KeystrokeRecord stored;
    EXPECT_FALSE(KeystrokeStorageManager::Get()->GetKeystroke(kUserDomain, CFSTR("Scripts"), root, item, &stored));
}

TEST_F(ShellMenus, TheScriptsMenuTakesItsItemsAwayWithItsTree) {
    WriteFile(SupportFolder() + "/Scripts/Build.sh", "#!/bin/sh\n");
    MenuRef menu = GetMenuRef(kScriptsMenuID);
    // The second round shows that removal left nothing behind: leftover items would make "Build"
    // appear twice. The first round also installs over the menu set up at the application's start,
    // and must still list it once.
    for (int install = 0; install < 2; ++install) {
        InstallScriptsMenu();
        CHierFolderTree* tree = GetScriptMenuFolderTree();
        ASSERT_TRUE(RunMainLoopUntil([&] { return tree->IsScanned() && !ScriptsMenuItems().empty(); }));
        EXPECT_EQ(ScriptsMenuItems(), (std::vector<std::string>{"Build"}));
        RemoveScriptsMenu();
        // No item is left naming an item of the tree that went.
        for (MenuItemIndex item = 1; item <= CountMenuItems(menu); ++item)
            EXPECT_EQ(GetMenuItemTreeItem(menu, item), nullptr) << item;
    }
}

// Modifiers are shown in a fixed order, control, option, shift, command, with the key last and a
// letter's case kept. Character 16 says nothing about which function key it is; key code 96 makes
// it F5, which is why 96 and 97 compare as different below. Without a key the string is empty,
// even with a modifier set.
TEST(ShortcutDisplay, GlyphsAndComparisons) {
    struct {
        KeystrokeRecord keystroke;
        const char* shown;
    } table[] = {
        {Keystroke(controlKey | optionKey | shiftKey | cmdKey, 'k'), "\u2303\u2325\u21E7\u2318k"},
        {Keystroke(cmdKey, 13), "\u2318\u21A9"},
        {Keystroke(cmdKey, 16, 96), "\u2318F5"},
        {Keystroke(shiftKey, 27), "\u21E7\u238B"},
        {Keystroke(cmdKey, 0), ""},
    };
    for (const auto& row : table)
        EXPECT_EQ(UTF8(KeystrokeDisplayString(row.keystroke)), row.shown);
    EXPECT_TRUE(KeystrokeEquals(Keystroke(cmdKey, 'a'), Keystroke(cmdKey, 'A')));
    EXPECT_FALSE(KeystrokeEquals(Keystroke(cmdKey, 'a'), Keystroke(cmdKey | shiftKey, 'a')));
    EXPECT_FALSE(KeystrokeEquals(Keystroke(cmdKey, 16, 96), Keystroke(cmdKey, 16, 97)));
}

TEST(ShortcutStorage, StoredFormsAreReadAsTheyWereWritten) {
    const UInt8 blob[] = {0x01, 0x00, 0x00, 0x61, 0x00, 0x00};
    // Adopt takes over the reference that the Create call returns, so nothing here is released by
    // hand.
    auto data = Adopt(CFDataCreate(nullptr, blob, sizeof blob));
    KeystrokeRecord read;
    ASSERT_TRUE(ReadStoredKeystroke(data, &read));
    EXPECT_EQ(read, Keystroke(cmdKey, 'a'));
    SInt32 values[] = {0x300, 0, 'k'};
    auto modifiers = Adopt(CFNumberCreate(nullptr, kCFNumberSInt32Type, &values[0]));
    auto key = Adopt(CFNumberCreate(nullptr, kCFNumberSInt32Type, &values[2]));
    const void* keys[] = {CFSTR("Modifiers"), CFSTR("Key")};
    const void* entries[] = {modifiers.Get(), key.Get()};
    auto lacking = Adopt(CFDictionaryCreate(nullptr, keys, entries, 2, &kCFTypeDictionaryKeyCallBacks,
                                            &kCFTypeDictionaryValueCallBacks));
    EXPECT_FALSE(ReadStoredKeystroke(lacking, &read));  // no "KeyCode"
    // The record still held the keystroke from the first read, so this shows that a failed read
    // empties it and does not leave the old value to be used by mistake.
    EXPECT_TRUE(read.IsEmpty());
}

}  // namespace
