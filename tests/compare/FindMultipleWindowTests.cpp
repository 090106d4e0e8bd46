// The multi-file find window driven as a person drives it: keys typed into
// its fields, clicks on its buttons, on the check boxes of its source list
// and in its sheets, the open panel answered with real folders; Find All and
// Replace All go through the find manager the application makes, the
// program's own 'Q*lt' events and the stage chain over real files on disk.
#include "compare/CTolvarFindManager.h"
#include "browser/CDiskBrowserWindow.h"

#include "../find/FindTestSupport.h"
#include "CoreFoundation/CFNumber.h"
#include "CoreFoundation/CFPreferences.h"
#include "CoreFoundation/ModalAnswers.h"
#include "HIToolbox/HIViewExtras.h"
#include "HIToolbox/KeyModifiers.h"
#include "HIToolbox/KeyTranslation.h"
#include "HIToolbox/StandardControls.h"
#include "ObjectModelSupport.h"
#include "documents/RecentItems.h"
#include "files/FileFilterFormat.h"
#include "files/FileFilterStorage.h"
#include "find/CFindMultipleWindow.h"
#include "find/CFindTextView.h"
#include "find/CHierSourceList.h"
#include "find/XQGrepPatternManager.h"
#include "textview/CTextView.h"
#include "find/CResultsWindow.h"
#include "find/SavedSourcesManager.h"
#include "find/TextSearchEvents.h"
#include "foundation/CPrefManager.h"
#include "foundation/StringEscaping.h"
#include "pipeline/MultiFileSearchChain.h"
#include "scripting/CAERecord.h"
#include "scripting/TAEServerEvent.h"
#include "windows/MAEWindowManager.h"

#include <algorithm>
#include <memory>
#include <string>

namespace fs = std::filesystem;

namespace {

// Stands in for the program's application object: 'Q*lt' events with the ID Find, Repl or Extr
// that carry a 'FnIn' parameter go to DoMultiFileSearchEvent, so a click on a button of the window
// starts a real search. All other events, and those that DoMultiFileSearchEvent declines, fall
// through to InertApplication.
class SearchingApplication : public DispatchingApplication {
public:
    int HandleEvent(TAEServerEvent& event, AEResolveState& target, AEFlags flags, AEResolveState* location) override {
        const AEEventID id = event.GetEventID();
        CAETempDesc searchIn;
        // The order of the tests matters: class and ID are looked at first, and 'FnIn' must have
        // filled searchIn before DoMultiFileSearchEvent is given it. An event without that
        // parameter is not handled here.
        if (event.GetEventClass() == 'Q*lt' && (id == 'Find' || id == 'Repl' || id == 'Extr') &&
            CAERecord::Over(event.GetEvent()).GetParamDesc('FnIn', searchIn, typeWildCard, kAEFlagQuiet) &&
            DoMultiFileSearchEvent(event, searchIn))
            return kAEValueStatusDone;
        return InertApplication::HandleEvent(event, target, flags, location);
    }
};

// A click on a control of any window, as the mouse gives it: near its left
// end, where a check box has its box and a button its title.
void ClickControl(ControlRef control) {
    // A fatal assertion in a helper returns from the helper only. Without a control no click is
    // sent, the failure is recorded and the calling test goes on.
    ASSERT_TRUE(control);
    WindowRef window = GetControlOwner(control);
    HIRect frame = {};
    HIViewGetFrame(control, &frame);
    HIViewRef content = nullptr;
    HIViewFindByID(HIViewGetRoot(window), kHIViewWindowContentID, &content);
    // HIViewGetFrame gives the frame in the coordinates of the superview, while the mouse point is
    // taken in those of the window's content view. Without the conversion a control nested in
    // another view would be clicked at the wrong place.
    HIViewConvertRect(&frame, HIViewGetSuperview(control), content);  // a radio button sits in its group
    // Centred in height only: the click goes 8 units in from the left edge, or to the middle of a
    // control narrower than 16. A width of 10 gives 5, a width of 100 gives 8.
    const HIPoint middle = {frame.origin.x + std::min<CGFloat>(8, frame.size.width / 2),
                            frame.origin.y + frame.size.height / 2};
    PlatformDeliverMouse(window, kPlatformMousePress, middle, 1, 0);
    PlatformDeliverMouse(window, kPlatformMouseRelease, middle, 1, 0);
    testsupport::RunMainLoopFor(std::chrono::milliseconds(20));
}

// Looks in the window that has the user focus, which is the sheet while one is up, so it is meant
// to be called from inside a modal responder. The result stays null when no control has that
// signature and ID.
ControlRef SheetControl(OSType signature, SInt32 id) {
    const ControlID identifier = {signature, id};
    ControlRef control = nullptr;
    GetControlByID(GetUserFocusWindow(), &identifier, &control);
    return control;
}

// Turns a button's title into the index a modal responder has to return. With the buttons "Cancel"
// and "OK" the title "OK" gives 1; a title that is not among them gives the question's default
// button.
int ButtonIndex(const ModalQuestion& question, const std::string& title) {
    auto found = std::find(question.buttons.begin(), question.buttons.end(), title);
    return found == question.buttons.end() ? question.defaultButton : int(found - question.buttons.begin());
}

// Preferences that outlive a test and would change how the next window opens. SetUp removes them
// all; a test that sets others has to remove those itself, as the recent folder and filter tests
// do.
const CFStringRef kResetKeys[] = {
    CFSTR("FindDialog_SelectedSourceNodes"),    CFSTR("FindDialog_MultiFileSearchOptions"),
    CFSTR("FindDialog_RecursiveSearch"),        CFSTR("FindDialog_SkipShielded"),
    CFSTR("FindDialog_TextFilesOnly"),          CFSTR("FindDialog_SearchInvisibleFolders"),
    CFSTR("FindDialog_ExcludeMatches"),         CFSTR("FindDialog_SearchCompressedFiles"),
    CFSTR("Search_mode"),                       CFSTR("Search_CaseSensitive"),
    CFSTR("Search_EntireWord"),                 CFSTR("FindDialog_SearchReplaceHistory"),
};

// Gives each test an open find window over two real folders. The expected results rest on the file
// contents: "alpha" is once in a.c, twice in sub/b.c and once in c.txt of the other folder, so 3
// matches in one folder and 4 in both. A change to these texts changes the counts in many tests.
class FindMultipleWindowTest : public ::testing::Test {
protected:
    // The window is opened last, because it has to find the preferences, the application, the
    // managers, the empty search strings and the new store of saved sources already in place.
    void SetUp() override {
        testsupport::MakeObjectAccessorAndPreferences();
        // A null value removes the key, so that the window meets an unset preference and not one
        // set to false or empty.
        for (CFStringRef key : kResetKeys)
            CFPreferencesSetAppValue(key, nullptr, kCFPreferencesCurrentApplication);
        CPrefManager::Shared()->SetBoolean(CFSTR("FindDialog_RecursiveSearch"), true);
        CPrefManager::Shared()->SetBoolean(CFSTR("FindDialog_TextFilesOnly"), true);
        CPrefManager::Shared()->SetBoolean(CFSTR("FindDialog_SearchCompressedFiles"), true);
        // Kept so that TearDown can put it back; the application is global and would otherwise
        // still be the one of this test when the next fixture starts.
        previousApplication = AEValue::GetApplication();
        application = SmartPtr<SearchingApplication>(new SearchingApplication);
        AEValue::SetApplication(application.Get());
        application->InstallHandler(typeWildCard, typeWildCard, 0);
        windows = std::make_unique<MAEWindowManager>();
        documents = std::make_unique<MAEDocManager>();
        findManager = std::make_unique<CTolvarFindManager>();
        // Empty fields to start from: the find pasteboard keeps an earlier test's search.
        findManager->SetSearchStrings(CFSTR(""), CFSTR(""), 'Ltrl', true);
        InstallTextStorageFileReader();
        InstallTextSearchEvents();
        InstallMultiFileSearchChain();
        OSStatus err = noErr;
        // The file of saved sets stays on disk between tests. It has to go before CreateInstance,
        // or sets of an earlier test would be read in and the tests that expect exactly one entry
        // would count more.
        if (auto file = Adopt(SavedSourcesManager::CopyFileURL(&err)))
            fs::remove(UTF8(Adopt(CFURLCopyFileSystemPath(file, kCFURLPOSIXPathStyle))));
        ASSERT_EQ(noErr, SavedSourcesManager::CreateInstance());
        folder = testsupport::MakeTemporaryFolder("mfwin");
        fs::create_directories(folder / "sub");
        testsupport::WriteFile(folder / "a.c", "alpha\nbeta\n");
        testsupport::WriteFile(folder / "sub" / "b.c", "one alpha two alpha\n");
        other = testsupport::MakeTemporaryFolder("mfother");
        testsupport::WriteFile(other / "c.txt", "gamma alpha\n");
        OpenWindow();
    }
    // Takes things down in about the reverse order of SetUp: windows first, while the managers,
    // the store and the event handlers they use still exist, and the previous application last.
    void TearDown() override {
        CloseWindow();
        // ResultsWindows returns a list of its own, so closing a window here does not upset a walk
        // over the window list.
        for (CResultsWindow* results : ResultsWindows())
            results->Close(kAESaveOptionDontSave, nullptr);
        SavedSourcesManager::DestroyInstance();
        InstallMultiFileSearchChain(false);
        RemoveTextSearchEvents();
        findManager.reset();
        documents.reset();
        windows.reset();
        AEValue::SetApplication(previousApplication.Get());
    }

    // Also used in the middle of a test, after CloseWindow, to see what a new window reads back
    // from the preferences. It waits until the window is active, since keys and clicks are meant
    // for an active window.
    void OpenWindow() {
        window = CFindMultipleWindow::ShowWithSources(nullptr);
        ASSERT_TRUE(window && window->GetWindowRef());
        ASSERT_TRUE(window->Open(nullptr));
        SelectWindow(window->GetWindowRef());
        testsupport::RunMainLoopUntil([&] { return window->IsActive(); });
        Settle();
    }
    // Closes the window and gives up the fixture's reference to it. The null pointer left behind
    // lets TearDown call this again after a test that closed the window itself; until OpenWindow
    // runs, View, List and the click helpers must not be used.
    void CloseWindow() {
        if (!window)
            return;
        window->Close(kAESaveOptionDontSave, nullptr);
        TObjectRelease(window);
        window = nullptr;
    }
    // Runs the main loop for a fixed time so that delayed work can happen. It checks nothing;
    // where a state can be named, Becomes or RunMainLoopUntil is the surer way to wait.
    void Settle() { testsupport::RunMainLoopFor(std::chrono::milliseconds(80)); }
    CFindMultipleView* View() { return window->GetFindView(); }
    CHierSourceList* List() { return View()->SourceList(); }
    // Sends the text as single key events to whatever has the focus in the find window, so a test
    // clicks a field first when the keys may be elsewhere. Each byte becomes one UniChar, which
    // makes this fit for ASCII text only.
    void Type(const std::string& text) {
        for (char c : text)
            PlatformDeliverKey(window->GetWindowRef(), UniChar(c), 0, true);
        Settle();
    }
    void ClickField(CFindTextView* field) {
        const Rect frame = field->GetFrame();
        const HIPoint where = {frame.left + 10, frame.top + 8};
        WindowRef ref = window->GetWindowRef();
        // The release is scheduled before the press is delivered, because the field may follow the
        // mouse from inside the press; a release sent afterwards would then come too late to end
        // the tracking.
        testsupport::Later(0.03, [ref, where] { PlatformDeliverMouse(ref, kPlatformMouseRelease, where, 1, 0); });
        PlatformDeliverMouse(ref, kPlatformMousePress, where, 1, 0);
        Settle();
    }
    void Click(int control) {
        ClickControl(View()->Control(control));
        Settle();
    }
    bool Enabled(int control) { return IsControlEnabled(View()->Control(control)); }
    // The buttons follow a change after a short delay: waits for the state.
    bool Becomes(int control, bool enabled) {
        return testsupport::RunMainLoopUntil([&] { return Enabled(control) == enabled; });
    }
    // A click on the check box of the row that shows the node.
    void ClickCheckbox(CHierSourceNode* node) {
        // The click needs a row to aim at. A node that is not shown in the list fails here and no
        // mouse event is sent, so a closed group has to be expanded first.
        ASSERT_TRUE(node && node->HasRow());
        auto* item = static_cast<CCheckboxHierListItem*>(node->GetItem());
        // The place is worked out from the row the node has at this moment, so the helper stays
        // right when items are added above it or groups open and close between two clicks.
        const Rect box = item->GetCheckboxRect(BigListCalcRowFrame(List()->GetRecord(), node->GetRow()));
        const HIPoint where = {(box.left + box.right) / 2, (box.top + box.bottom) / 2};
        WindowRef ref = window->GetWindowRef();
        // The list follows the mouse from the press: the release comes while it does.
        testsupport::Later(0.03, [ref, where] { PlatformDeliverMouse(ref, kPlatformMouseRelease, where, 1, 0); });
        PlatformDeliverMouse(ref, kPlatformMousePress, where, 1, 0);
        Settle();
    }
    // Other… with the open panel answered by choosing the folders.
    void ChooseFolders(const std::vector<fs::path>& chosen) {
        // The responder answers modal questions for as long as it lives, here to the end of the
        // function. It hands each folder to the panel and then takes the default button, which
        // stands for the panel's own confirmation.
        StModalResponder responder([&](const ModalQuestion& question) {
            EXPECT_TRUE(question.choosePath) << "the open panel";
            for (const fs::path& path : chosen)
                EXPECT_TRUE(question.choosePath(path.string())) << path;
            return question.defaultButton;
        });
        Click(CFindMultipleView::kOtherSourceButton);
        // Works because a choice in the panel leaves just the chosen folders checked. Only the
        // number is compared here; the tests check the paths themselves.
        testsupport::RunMainLoopUntil([&] { return CheckedPaths().size() == chosen.size(); });
    }
    std::vector<std::string> CheckedPaths() {
        SourceNodeDataArray records;
        List()->CollectCheckedSources(records, true);
        std::vector<std::string> paths;
        // Records without a location are left out. A checked saved set is such a record, which is
        // why a test can find no paths here although one source is checked.
        for (SInt32 i = 0; i < records.GetCount(); ++i)
            if (CFURLRef url = records.GetItemAt(i).location)
                paths.push_back(fs::path(UTF8(Adopt(CFURLCopyFileSystemPath(url, kCFURLPOSIXPathStyle)))).string());
        return paths;
    }
    std::vector<CResultsWindow*> ResultsWindows() {
        std::vector<CResultsWindow*> found;
        // GetWindowList starts at the frontmost window, so the first entry of the result is the
        // results window nearest the front. Callers use front() as the newest one for that reason.
        for (WindowRef ref = GetWindowList(); ref; ref = GetNextWindow(ref))
            if (auto* results = dynamic_cast<CResultsWindow*>(GetCWindowFromWindowRef(ref)))
                found.push_back(results);
        return found;
    }
    // The files of the newest results window's entries, relative to the folder.
    std::multiset<std::string> ResultFiles(const fs::path& base) {
        // A multiset, because there is one entry for each match and not for each file: two matches
        // in sub/b.c give that name twice. A file outside the base is kept too, with a path that
        // starts with "..", so it still counts and still spoils an exact comparison.
        std::multiset<std::string> files;
        auto shown = ResultsWindows();
        if (shown.empty())
            return files;
        for (const auto& entry : shown.front()->Entries())
            if (CFURLRef url = entry->locatorAsCFURL())
                files.insert(fs::relative(UTF8(Adopt(CFURLCopyFileSystemPath(url, kCFURLPOSIXPathStyle))), base).string());
        return files;
    }
    // Find All clicked; waits for its results window.
    void FindAll() {
        // The button is enabled a little after the last change to the text or the checks; a click
        // sent before that would start nothing and the wait below would run out.
        EXPECT_TRUE(Becomes(CFindMultipleView::kFindAllButton, true));
        // Results windows of earlier searches may still be open, so the wait is for more windows
        // than before and not just for one.
        const size_t before = ResultsWindows().size();
        Click(CFindMultipleView::kFindAllButton);
        EXPECT_TRUE(testsupport::RunMainLoopUntil([&] { return ResultsWindows().size() > before; }));
        Settle();
        SelectWindow(window->GetWindowRef());  // the results window came in front
        testsupport::RunMainLoopUntil([&] { return window->IsActive(); });
    }

    SmartPtr<AEValue> previousApplication;
    SmartPtr<SearchingApplication> application;
    std::unique_ptr<MAEWindowManager> windows;
    std::unique_ptr<MAEDocManager> documents;
    std::unique_ptr<CTolvarFindManager> findManager;
    fs::path folder, other;
    CFindMultipleWindow* window = nullptr;
};

// The plain path through the window. Text alone does not enable Find All; a checked folder does.
// The nested sub/b.c is among the results because SetUp turns the recursive search on.
TEST_F(FindMultipleWindowTest, AFolderChosenInTheOpenPanelIsSearchedByFindAll) {
    Type("alpha");
    EXPECT_TRUE(Becomes(CFindMultipleView::kFindAllButton, false)) << "nothing to search yet";
    ChooseFolders({folder});
    ASSERT_EQ(CheckedPaths(), std::vector<std::string>{folder.string()});
    EXPECT_TRUE(Becomes(CFindMultipleView::kFindAllButton, true));
    EXPECT_NE(UTF8(Adopt(View()->CopySummaryText())).find("mfwin"), std::string::npos);
    FindAll();
    EXPECT_EQ((std::multiset<std::string>{"a.c", "sub/b.c", "sub/b.c"}), ResultFiles(folder));
}

// Choosing folders in the panel leaves exactly those checked; clicks on the
// check boxes uncheck and check them again, and the buttons follow.
TEST_F(FindMultipleWindowTest, ChecksFollowThePanelAndTheClicks) {
    Type("alpha");
    ChooseFolders({folder});
    // The first folder is chosen a second time together with a new one. It is already in the list,
    // so there are two items afterwards and the new one stands above it.
    ChooseFolders({folder, other});
    ASSERT_EQ(CheckedPaths().size(), 2u);
    CHierSourceNode* first = List()->UserItems()->FirstChild();
    CHierSourceNode* second = first->Next();
    ASSERT_TRUE(first->RefersToURL(testsupport::FileURL(other))) << "a new item goes first";
    ASSERT_TRUE(second->RefersToURL(testsupport::FileURL(folder)));
    ClickCheckbox(first);
    ClickCheckbox(second);
    EXPECT_TRUE(CheckedPaths().empty());
    EXPECT_TRUE(Becomes(CFindMultipleView::kFindAllButton, false));
    EXPECT_TRUE(Becomes(CFindMultipleView::kReplaceAllButton, false));
    ClickCheckbox(second);
    EXPECT_EQ(CheckedPaths().size(), 1u);
    EXPECT_TRUE(Becomes(CFindMultipleView::kFindAllButton, true));
    // Only the first folder is checked again, so the match in c.txt of the other folder must be
    // missing; were it found, the exact set below would not be equal.
    FindAll();
    EXPECT_EQ((std::multiset<std::string>{"a.c", "sub/b.c", "sub/b.c"}), ResultFiles(folder));
}

// The options sheet writes its choices on OK only; nested folders off keeps
// the search to the folder itself.
TEST_F(FindMultipleWindowTest, TheOptionsSheetSetsHowFoldersAreSearched) {
    Type("alpha");
    ChooseFolders({folder});
    // The sheet's answer, and the two preferences expected after it. Both rounds make the same
    // clicks. The Cancel round comes first and must leave both values true; if it kept its
    // changes, the second click on the check box would turn nested folders on again.
    struct Row {
        const char* answer;
        bool recursive, textOnly;
    } rows[] = {{"Cancel", true, true}, {"OK", false, false}};
    for (const Row& row : rows) {
        bool answered = false;
        StModalResponder responder([&](const ModalQuestion& question) {
            ClickControl(SheetControl('MFSO', 1));   // nested folders off
            ClickControl(SheetControl('MFSO', 62));  // all files
            answered = true;
            return ButtonIndex(question, row.answer);
        });
        Click(CFindMultipleView::kOptionsButton);
        EXPECT_TRUE(testsupport::RunMainLoopUntil([&] { return answered; }));
        testsupport::RunMainLoopFor(std::chrono::milliseconds(150));  // the answer taken on a later turn
        EXPECT_EQ(CPrefManager::Shared()->GetBoolean(CFSTR("FindDialog_RecursiveSearch")), row.recursive) << row.answer;
        EXPECT_EQ(CPrefManager::Shared()->GetBoolean(CFSTR("FindDialog_TextFilesOnly")), row.textOnly) << row.answer;
    }
    // With nested folders off, the two matches in sub/b.c drop out and one of the three entries is
    // left.
    FindAll();
    EXPECT_EQ((std::multiset<std::string>{"a.c"}), ResultFiles(folder));
}

// Replace All asks what to do with the changed files: Cancel leaves every
// file as it was; OK with saving (each save not confirmed) saves them.
TEST_F(FindMultipleWindowTest, ReplaceAllAsksFirstAndThenChangesTheFiles) {
    Type("alpha");
    // A new window has the keys in its search field, so the first text needs no click. This click
    // moves them to the replace field before the second text is typed.
    ClickField(View()->ReplaceField());
    Type("omega");
    ChooseFolders({folder});
    const std::string a = testsupport::ReadFile(folder / "a.c"), b = testsupport::ReadFile(folder / "sub" / "b.c");
    // One round for each answer: the file contents and the stored preference expected afterwards.
    // Cancel has to come first, since both its files and its preference are compared with the
    // untouched state.
    struct Row {
        const char* answer;
        const char* a;
        const char* b;
        OSType preference;
    } rows[] = {
        {"Cancel", "alpha\nbeta\n", "one alpha two alpha\n", 0x3F3F3F3F},  // not stored: "????"
        {"Replace All", "omega\nbeta\n", "one omega two omega\n", 'yes '},
    };
    for (const Row& row : rows) {
        bool sawConfirm = false, answered = false;
        StModalResponder responder([&](const ModalQuestion& question) {
            // The box is read before the click turns it off. It must be on in both rounds, because
            // Cancel stores nothing. With the box off, "Replace All" stores 'yes ' and the files
            // are saved without a question for each one.
            ControlRef confirm = SheetControl('MFRA', 2);
            sawConfirm = confirm && GetControl32BitValue(confirm) == 1;  // no preference: save and ask
            ClickControl(confirm);
            answered = true;
            return ButtonIndex(question, row.answer);
        });
        EXPECT_TRUE(Becomes(CFindMultipleView::kReplaceAllButton, true));
        Click(CFindMultipleView::kReplaceAllButton);
        EXPECT_TRUE(testsupport::RunMainLoopUntil([&] { return answered; }));
        // After Cancel the files already have the expected text and this wait ends at once; the
        // fixed time that follows gives an unwanted change the chance to show before the contents
        // are compared.
        testsupport::RunMainLoopUntil(
            [&] { return testsupport::ReadFile(folder / "a.c") == row.a && testsupport::ReadFile(folder / "sub" / "b.c") == row.b; });
        testsupport::RunMainLoopFor(std::chrono::milliseconds(150));
        EXPECT_TRUE(sawConfirm) << row.answer;
        EXPECT_EQ(testsupport::ReadFile(folder / "a.c"), row.a) << row.answer;
        EXPECT_EQ(testsupport::ReadFile(folder / "sub" / "b.c"), row.b) << row.answer;
        EXPECT_EQ(CPrefManager::Shared()->GetOSType(CFSTR("FindDialog_MultiFileSearchOptions")), row.preference);
    }
}

// A saved search set is written to its file and comes back after a relaunch
// (a new store read from the file, a new window over the preferences).
TEST_F(FindMultipleWindowTest, ASavedSearchSetComesBackAfterARelaunch) {
    ChooseFolders({folder, other});
    {
        // The block keeps the responder alive until the store has its new entry, and removes it
        // before the window is closed and opened again.
        StModalResponder responder([&](const ModalQuestion& question) {
            // "Untitled" has eight letters, so eight presses of the delete key clear the name the
            // sheet proposes. The keys go to the focus window, which is the sheet and not the find
            // window.
            for (int i = 0; i < 8; ++i)  // "Untitled" away
                PlatformDeliverKeyCode(GetUserFocusWindow(), kVK_Delete, 0, 0);
            for (char c : std::string("Both trees"))
                PlatformDeliverKey(GetUserFocusWindow(), UniChar(c), 0, true);
            testsupport::RunMainLoopFor(std::chrono::milliseconds(30));
            return ButtonIndex(question, "Save");
        });
        Click(CFindMultipleView::kSaveSetButton);
        testsupport::RunMainLoopUntil([] { return SavedSourcesManager::GetInstance()->CountEntries() == 1; });
    }
    ASSERT_EQ(SavedSourcesManager::GetInstance()->CountEntries(), 1);
    ASSERT_TRUE(List()->SavedSets() && List()->SavedSets()->FirstChild()) << "the new set is listed at once";

    // Closing the window stores its checked sources, and the synchronize call writes the
    // preferences out. Only then is the store thrown away and made again, so that all that follows
    // comes from disk.
    CloseWindow();
    EXPECT_TRUE(CFPreferencesAppSynchronize(kCFPreferencesCurrentApplication));
    SavedSourcesManager::DestroyInstance();
    ASSERT_EQ(noErr, SavedSourcesManager::CreateInstance());
    OpenWindow();
    ASSERT_TRUE(List()->SavedSets());
    CHierSourceNode* set = List()->SavedSets()->FirstChild();
    ASSERT_TRUE(set);
    EXPECT_EQ(UTF8(Adopt(set->CopyName())), "Both trees");
    EXPECT_EQ(CheckedPaths().size(), 2u) << "the checked sources come back too";
    ClickCheckbox(List()->UserItems());  // all user items off
    ClickCheckbox(set);
    EXPECT_EQ(CheckedPaths().size(), 0u) << "a set stands for its sources";
    // CheckedPaths has just found nothing, as a set has no location of its own. The full records
    // show the set as one source that holds its two folders in its sources array.
    SourceNodeDataArray records;
    List()->CollectCheckedSources(records, true);
    ASSERT_EQ(records.GetCount(), 1);
    EXPECT_EQ(CFArrayGetCount(records.GetItemAt(0).sources), 2);
    ClickField(View()->SearchField());  // the clicks left the list with the keys
    Type("alpha");
    EXPECT_TRUE(Becomes(CFindMultipleView::kFindAllButton, true));
    // Searches through the set alone: three matches in the first folder and one in the other make
    // four entries.
    FindAll();
    EXPECT_EQ(ResultFiles(folder).size(), 4u) << "three matches in the folder, one in the other";
}

// A checked folder deleted between two searches: the second search names it
// in a sheet, searches nothing and leaves the window working.
TEST_F(FindMultipleWindowTest, AFolderDeletedBetweenTwoSearchesIsNamed) {
    Type("alpha");
    ChooseFolders({folder, other});
    FindAll();
    // The folder goes from the disk while its item stays checked in the list, so the next click on
    // Find All meets a source that no longer resolves.
    fs::remove_all(other);
    std::string message;
    {
        StModalResponder responder([&](const ModalQuestion& question) {
            message = question.title + " " + question.informativeText;
            return question.defaultButton;
        });
        const size_t before = ResultsWindows().size();
        Click(CFindMultipleView::kFindAllButton);
        testsupport::RunMainLoopUntil([&] { return !message.empty(); });
        // The message has been shown by now, and the number of results windows must not have
        // grown: the first folder still exists but is not searched on its own.
        EXPECT_EQ(ResultsWindows().size(), before);
    }
    EXPECT_NE(message.find("mfother"), std::string::npos) << message;
    EXPECT_NE(message.find("no longer exist"), std::string::npos) << message;
    // Takes the missing folder out of the search. Which of the two user items stands first is
    // asked and not assumed: if the first is the folder that still exists, the missing one is the
    // second, otherwise it is the first.
    ClickCheckbox(List()->UserItems()->FirstChild()->RefersToURL(testsupport::FileURL(folder))
                      ? List()->UserItems()->FirstChild()->Next()
                      : List()->UserItems()->FirstChild());
    ASSERT_EQ(CheckedPaths(), std::vector<std::string>{folder.string()});
    FindAll();
    EXPECT_EQ(ResultFiles(folder).size(), 3u);
}

}  // namespace

// The number of a group's children (0 without the group).
int CountChildren(CHierSourceNode* group) {
    int count = 0;
    for (CHierSourceNode* child = group ? group->FirstChild() : nullptr; child; child = child->Next())
        ++count;
    return count;
}

// The list follows the results windows by itself: a group appears with the first window and its
// item goes when that window closes. The changes may come on a later turn of the main loop, so the
// test waits for them.
TEST_F(FindMultipleWindowTest, AResultsWindowIsASourceUntilItCloses) {
    EXPECT_EQ(List()->ResultsBrowsers(), nullptr) << "no results window yet";
    ChooseFolders({folder});
    Type("alpha");
    FindAll();
    ASSERT_TRUE(testsupport::RunMainLoopUntil([&] { return CountChildren(List()->ResultsBrowsers()) == 1; }));
    CHierSourceNode* results = List()->ResultsBrowsers()->FirstChild();
    EXPECT_EQ(results->GetKind(), UInt32(kSourceNodeSearchResultsBrowser));
    EXPECT_EQ(List()->ResultsBrowsers()->Next(), nullptr) << "the group that was missing comes back last";
    ClickCheckbox(List()->UserItems());  // the folder off
    ClickCheckbox(results);
    SourceNodeDataArray records;
    // Called with false here, unlike in CheckedPaths. The only item of the group is checked, so
    // the answer is one record for the group and not one for the results window.
    List()->CollectCheckedSources(records, false);
    ASSERT_EQ(records.GetCount(), 1);
    EXPECT_EQ(records.GetItemAt(0).kind, UInt32(kSourceGroupResultsBrowsers)) << "a whole group counts once";

    // The node kept in results belongs to this window and may be gone once it closes, so from here
    // on only the group is asked.
    ResultsWindows().front()->Close(kAESaveOptionDontSave, nullptr);
    EXPECT_TRUE(testsupport::RunMainLoopUntil([&] { return CountChildren(List()->ResultsBrowsers()) == 0; }));
}

// Recent items are set up with no window open, so that the new window finds them from its start.
// Two folders are then added while it is open, one is checked, and a reopened window must check
// that same item.
TEST_F(FindMultipleWindowTest, ARecentFolderComesInAndStaysCheckedAcrossReopening) {
    CloseWindow();
    // Gives the name under which a kind of item is kept. Only 'cfol' has one, "Folder", which is
    // also the name GetItems is asked for below; other kinds get null.
    CreateRecentItems([](OSType kind) -> CFStringRef { return kind == 'cfol' ? CFSTR("Folder") : nullptr; });
    gRecentItems->ClearAll();
    CPrefManager::Shared()->SetBoolean(CFSTR("RecentItems_RememberTempFiles"), true);  // the folders are in /tmp
    SInt32 limit = 10;
    CPrefManager::Shared()->SetValue(CFSTR("NSRecentDocumentsLimit"),
                                     Adopt(CFNumberCreate(nullptr, kCFNumberSInt32Type, &limit)).Get());
    OpenWindow();
    ASSERT_TRUE(List()->RecentFolders()) << "shown even when empty";
    EXPECT_EQ(CountChildren(List()->RecentFolders()), 0);

    FSRef ref;
    ASSERT_TRUE(CFURLGetFSRef(testsupport::FileURL(other), &ref));
    // The other folder is added first and the main one last. By time of use the main one would
    // lead, but by name "mfother" comes before "mfwin", which is the order the list must show.
    gRecentItems->AddItem(&ref, 'cfol');
    ASSERT_TRUE(CFURLGetFSRef(testsupport::FileURL(folder), &ref));
    gRecentItems->AddItem(&ref, 'cfol');
    CFArrayRef stored = gRecentItems->GetItems(CFSTR("Folder"));
    ASSERT_TRUE(stored && CFArrayGetCount(stored) == 2);
    ASSERT_TRUE(testsupport::RunMainLoopUntil([&] { return CountChildren(List()->RecentFolders()) == 2; }));
    CHierSourceNode* first = List()->RecentFolders()->FirstChild();
    EXPECT_TRUE(first->RefersToURL(testsupport::FileURL(other))) << "in name order, not in order of use";
    CHierSourceNode* second = first->Next();
    EXPECT_TRUE(second->IsRemovable());
    List()->RecentFolders()->Expand(false);  // it was stored closed while empty
    ClickCheckbox(second);
    ASSERT_EQ(CheckedPaths(), std::vector<std::string>{folder.string()});

    CloseWindow();  // the checked sources are stored ...
    OpenWindow();   // ... and read back: the recent folder, not a new user item
    EXPECT_EQ(CountChildren(List()->UserItems()), 0);
    ASSERT_EQ(CheckedPaths(), std::vector<std::string>{folder.string()});
    // Still the second item, now checked. Together with the empty group of user items this shows
    // that the stored path was matched with the recent folder and not added anew.
    EXPECT_EQ(List()->RecentFolders()->FirstChild()->Next()->GetCheckedState(), kCheckboxChecked);
    gRecentItems->ClearAll();
    DisposeRecentItems();
    // These two preferences are not among those that SetUp clears, so they are removed here,
    // before they can reach another test.
    CPrefManager::Shared()->RemovePref(CFSTR("RecentItems_RememberTempFiles"));
    CPrefManager::Shared()->RemovePref(CFSTR("NSRecentDocumentsLimit"));
}

// Answers the next pop-up menu shown with its item of that title.
class StPopUpChoice {
public:
    // The chooser stays installed for the life of the object and answers every pop-up shown in
    // that time. It is put in a small block around the one click it is meant for.
    explicit StPopUpChoice(std::string title)
        : fPrevious(SetContextualMenuChooser([title](MenuRef menu, Point, MenuID* menuID, MenuItemIndex* item) {
              *menuID = GetMenuID(menu);
              *item = 0;
              // Menu items count from 1, so 0 can stand for no match and makes the chooser return
              // false. If two items had the same title, the later one would be taken.
              for (MenuItemIndex i = 1; i <= CountMenuItems(menu); ++i) {
                  CFStringRef text = nullptr;
                  CopyMenuItemTextAsCFString(menu, i, &text);
                  if (text && UTF8(Adopt(text)) == title)
                      *item = i;
              }
              return *item != 0;
          })) {}
    // Puts back the chooser that was there before, so nested objects must end in the reverse order
    // of their making, as block scope sees to.
    ~StPopUpChoice() { SetContextualMenuChooser(std::move(fPrevious)); }

private:
    ContextualMenuChooser fPrevious;
};

std::string ControlText(ControlRef control) {
    CFStringRef text = nullptr;
    CopyControlTitleAsCFString(control, &text);
    return text ? UTF8(Adopt(text)) : std::string();
}

TEST_F(FindMultipleWindowTest, ASetChosenFromTheSheetsPopUpIsReplaced) {
    ChooseFolders({folder, other});
    OSStatus err = noErr;
    // The set is put into the store directly, with both folders in it. One folder is then
    // unchecked, so the number of sources tells at the end whether the set was replaced: 2 before,
    // 1 after.
    auto both = Adopt(List()->CopyCheckedSourceDictionaries(&err));
    SavedSourcesManager::GetInstance()->AddEntry(CFSTR("Both trees"), both, true);
    ClickCheckbox(List()->UserItems()->FirstChild());  // one folder left
    ASSERT_EQ(CheckedPaths().size(), 1u);
    std::string field, button;
    {
        StModalResponder responder([&](const ModalQuestion& question) {
            {
                StPopUpChoice choice("Both trees");
                ClickControl(SheetControl('Remb', 2));
            }
            CFStringRef text = nullptr;
            // The control hands out a copy of its text that the caller has to release, which Adopt
            // does. The field must show the name of the set picked in the pop-up.
            GetControlData(SheetControl('Remb', 1), 0, kControlEditTextCFStringTag, sizeof text, &text, nullptr);
            field = text ? UTF8(Adopt(text)) : std::string();
            button = ControlText(SheetControl('Remb', 500));
            return ButtonIndex(question, "Save");  // the same button, now titled Replace
        });
        Click(CFindMultipleView::kSaveSetButton);
        // The title is filled in only inside the responder, so a title that is no longer empty
        // means the sheet has been up. Settle then leaves time for the answer to reach the store.
        testsupport::RunMainLoopUntil([&] { return !button.empty(); });
        Settle();
    }
    EXPECT_EQ(field, "Both trees");
    EXPECT_EQ(button, "Replace");
    EXPECT_EQ(SavedSourcesManager::GetInstance()->CountEntries(), 1) << "replaced, not added";
    auto sets = SavedSourcesManager::GetInstance()->CopyEntriesSortedByName();
    ASSERT_EQ(sets.size(), 1u);
    auto sources = Adopt(sets.front()->CopyListOfSources());
    EXPECT_EQ(CFArrayGetCount(sources), 1);
}

// FilterFolder has no argument for the folder it should name, so the path comes through this
// global. It must be set before the filter storage is initialized.
std::string gFilterFolder;
OSStatus FilterFolder(std::string* path) {
    *path = gFilterFolder;
    return noErr;
}
// Reports the second folder as not found, which leaves the temporary folder as the only place for
// filters.
OSStatus NoFilterSupportFolder(std::string*) { return dirNFErr; }

TEST_F(FindMultipleWindowTest, TheSummaryNamesTheFilterChosenInThePopUp) {
    CloseWindow();
    CFPreferencesSetAppValue(CFSTR("FindDialog_LastUsedFilterUniqueID"), nullptr, kCFPreferencesCurrentApplication);
    gFilterFolder = testsupport::MakeTemporaryFolder("mffilters").string();
    // The folders have to be set before the storage is ended and started again, so that the new
    // one works in the temporary folder. No window is open meanwhile that could still use the old
    // storage.
    SetFileFilterStorageFolders({FilterFolder, NoFilterSupportFolder});
    FileFilterStorage::Terminate();
    FileFilterStorage::Initialize();
    ASSERT_TRUE(gFileFilterStorage);
    // Keys and values stand in parallel arrays, and the count passed to CFDictionaryCreate must
    // match both: 3 for the term, 4 for the filter that holds it.
    const void* termKeys[] = {kFilterTermFieldKey, kFilterTermOperatorKey, kFilterTermDataKey};
    const void* termValues[] = {CFSTR("FileName"), CFSTR("+Cnt"), CFSTR(".c")};
    auto term = Adopt(CFDictionaryCreate(nullptr, termKeys, termValues, 3, &kCFTypeDictionaryKeyCallBacks,
                                         &kCFTypeDictionaryValueCallBacks));
    const void* one[] = {term.Get()};
    auto terms = Adopt(CFArrayCreate(nullptr, one, 1, &kCFTypeArrayCallBacks));
    const void* keys[] = {kFilterUniqueIDKey, kFilterNameKey, kFilterModeKey, kFilterTermsKey};
    const void* values[] = {CFSTR("ID-C-sources"), CFSTR("C sources"), kFilterModeAnyValue, terms.Get()};
    auto filter = Adopt(CFDictionaryCreate(nullptr, keys, values, 4, &kCFTypeDictionaryKeyCallBacks,
                                           &kCFTypeDictionaryValueCallBacks));
    // Added before the window is opened, so that its filter pop-up can offer "C sources" by name.
    ASSERT_EQ(gFileFilterStorage->AddFilter(filter), noErr);
    OpenWindow();
    ChooseFolders({folder});
    EXPECT_EQ(UTF8(Adopt(View()->CopySummaryText())).find("filter"), std::string::npos) << "no filter yet";
    {
        StPopUpChoice choice("C sources");
        Click(CFindMultipleView::kFilterPopUp);
    }
    const std::string summary = UTF8(Adopt(View()->CopySummaryText()));
    EXPECT_NE(summary.find("\u201CC sources\u201D"), std::string::npos) << summary;
    EXPECT_NE(summary.find("mfwin"), std::string::npos) << "the sources follow: " << summary;

    CloseWindow();  // the choice is stored and read back
    OpenWindow();
    EXPECT_NE(UTF8(Adopt(View()->CopySummaryText())).find("\u201CC sources\u201D"), std::string::npos);
    // The window is closed before its filter preference is cleared and the storage is ended, so
    // that no open window still uses either of them. The one opened afterwards starts without the
    // filter.
    CloseWindow();
    CFPreferencesSetAppValue(CFSTR("FindDialog_LastUsedFilterUniqueID"), nullptr, kCFPreferencesCurrentApplication);
    FileFilterStorage::Terminate();
    SetFileFilterStorageFolders({});
    OpenWindow();
}

std::string FieldText(CFindTextView* field) { return UTF8(Adopt(field->GetTextStorage()->CopyText(nullptr))); }

TEST_F(FindMultipleWindowTest, TheRecentSearchesAndSavedPatternsPopUpsFillTheFields) {
    // Added from old to new, while the menu shows the newest first: "al.ha" with grep becomes item
    // 1 and "beta" item 2.
    ASSERT_EQ(findManager->AddToSearchHistory(CFSTR("beta"), CFSTR(""), 'Ltrl'), noErr);
    ASSERT_EQ(findManager->AddToSearchHistory(CFSTR("al.ha"), CFSTR("A"), 'Grep'), noErr);
    int shown = 0;
    // The chooser holds this by reference, so changing it between two clicks changes the answer
    // without a new chooser being installed.
    MenuItemIndex pick = 2;
    ContextualMenuChooser previous = SetContextualMenuChooser([&](MenuRef menu, Point, MenuID*, MenuItemIndex* item) {
        shown = CountMenuItems(menu);
        *item = pick;
        return true;
    });
    Click(CFindMultipleView::kRecentPopUp);  // newest first: the second is "beta"
    EXPECT_GE(shown, 2);
    EXPECT_EQ(FieldText(View()->SearchField()), "beta");
    EXPECT_FALSE(View()->Option(CFindMultipleView::kGrepBox));
    pick = 1;
    Click(CFindMultipleView::kRecentPopUp);
    EXPECT_EQ(FieldText(View()->SearchField()), "al.ha");
    EXPECT_EQ(FieldText(View()->ReplaceField()), "A");
    EXPECT_TRUE(View()->Option(CFindMultipleView::kGrepBox)) << "the search's mode comes back";

    const fs::path file = folder / "Grep Patterns.xml";
    testsupport::WriteFile(file, "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\"><dict>"
                                 "<key>SavedGrepPatterns</key><array><dict><key>Title</key><string>Words</string>"
                                 "<key>SearchPattern</key><string>t(\\w+)</string>"
                                 "<key>ReplacePattern</key><string>[\\1]</string></dict></array></dict></plist>");
    XQGrepPatternManager& patterns = XQGrepPatternManager::Shared();
    patterns.LoadFrom(file);
    // The search just recalled has turned grep on. It is turned off again, or the last check could
    // not tell that the saved pattern turns it on.
    Click(CFindMultipleView::kGrepBox);  // off again
    ASSERT_FALSE(View()->Option(CFindMultipleView::kGrepBox));
    // The pick is still 1, and the file just loaded holds one pattern, so the first item is
    // "Words".
    Click(CFindMultipleView::kPatternsPopUp);
    EXPECT_EQ(FieldText(View()->SearchField()), "t(\\w+)");
    EXPECT_EQ(FieldText(View()->ReplaceField()), "[\\1]");
    EXPECT_TRUE(View()->Option(CFindMultipleView::kGrepBox)) << "a pattern turns grep on";
    // The chooser refers to local variables of this test and must not stay installed after they
    // are gone.
    SetContextualMenuChooser(previous);
    patterns.LoadFrom({});
}

// Follows the commands through three states of the window behind: none there, one without a
// selection, one with a selection. Only in the last may command 406 be enabled.
TEST_F(FindMultipleWindowTest, UseSelectionTakesTheTextOfTheWindowBehind) {
    // Static, so the character sets are set up once in the process however often the test is run.
    static const OSStatus sets = InitTextUtilCharacterSets();  // as the program does at start-up
    ASSERT_EQ(sets, noErr);
    // Asks the view whether a command can be used now; noErr means that it can.
    auto status = [&](UInt32 command) {
        HICommandExtended request = {};
        request.commandID = command;
        return View()->GetCommandStatus(&request, 0, true);
    };
    EXPECT_NE(status(406), noErr) << "no window behind";
    SmartPtr<CTextDocument> document = CTextDocument::New();
    documents->RegisterDocumentType(document->GetClass(), 'cwin', true, nullptr);
    testsupport::WriteFile(folder / "notes.txt", "one gamma.x two");
    SmartPtr<DocumentWindow> target(new DocumentWindow);
    CTextView* text = ShowFileInWindow(document.Get(), *documents, folder / "notes.txt", target.Get());
    target->GetViewManager()->EnsureFocus();
    // Start and end are equal, so this is only an insertion point and the command must stay
    // disabled.
    text->SetSelection(4, 4, -1, false, true);
    // Opening the document may have brought its window forward. The find window has to be in front
    // again, since the commands take their text from the window behind it.
    SelectWindow(window->GetWindowRef());
    testsupport::RunMainLoopUntil([&] { return window->IsActive(); });
    EXPECT_NE(status(406), noErr) << "nothing selected behind";
    // In "one gamma.x two" offset 4 is the "g" and 11 is just past the "x", so the seven
    // characters of "gamma.x" are selected.
    text->SetSelection(4, 11, -1, false, true);
    EXPECT_EQ(status(406), noErr);
    // The rows run over the same fields without clearing them, so their order counts: the replace
    // field is empty after 406 and holds the text from 407 on, whichever row put it there.
    const struct {
        UInt32 command;
        const char* search;
        const char* replacement;
    } cases[] = {
        {406, "gamma.x", ""},
        {407, "gamma.x", "gamma.x"},
        {419, "gamma.x", "gamma.x"},
    };
    for (const auto& c : cases) {
        int result = noErr;
        EXPECT_TRUE(View()->ObeyCommand(c.command, &result));
        EXPECT_EQ(result, noErr);
        Settle();
        EXPECT_EQ(FieldText(View()->SearchField()), c.search) << c.command;
        EXPECT_EQ(FieldText(View()->ReplaceField()), c.replacement) << c.command;
    }
    EXPECT_TRUE(View()->Option(CFindMultipleView::kGrepBox)) << "419 takes the text as a pattern";
    target->Close(kAESaveOptionDontSave, nullptr);
}

// The minimum width is fixed, while the height grows by 12 for each unit of line height. A line
// height of 15 gives 20 + 18 + 180 + 151 = 369.
TEST_F(FindMultipleWindowTest, TheMinimumHeightFollowsTheSearchFieldsLineHeight) {
    const int lh = View()->SearchField()->GetLineHeight();
    ASSERT_GT(lh, 0);
    short width = 0, height = 0;
    View()->GetMinimumSize(&width, &height);
    EXPECT_EQ(width, 626);
    EXPECT_EQ(height, 20 + 18 + 12 * lh + 151);
}

// A plain drop replaces the checked sources, a drop with Option adds to them. The folder checked
// at the start is unchecked by the first drop but stays in the list, so the second drop only has
// to check it again.
TEST_F(FindMultipleWindowTest, FilesDroppedOnTheListReplaceOrJoinTheCheckedSources) {
    ChooseFolders({other});
    const Rect list = View()->SourceListView()->GetFrame();
    const HIPoint where = {list.left + 40, list.top + 30};
    bool accepted = false;
    const std::string file = (folder / "a.c").string();
    // The file lies inside the folder dropped with it, and still each of the two becomes a source
    // of its own.
    ASSERT_EQ(PlatformDeliverDrop(window->GetWindowRef(), where, {folder.string(), file}, "", 0, &accepted), noErr);
    Settle();
    EXPECT_TRUE(accepted);
    EXPECT_EQ(CheckedPaths(), (std::vector<std::string>{folder.string(), file})) << "replaced, in the dragged order";
    ASSERT_EQ(PlatformDeliverDrop(window->GetWindowRef(), where, {other.string()}, "", optionKey, &accepted), noErr);
    Settle();
    EXPECT_EQ(CheckedPaths(), (std::vector<std::string>{folder.string(), file, other.string()}))
        << "with Option the drop joins the checked sources; the listed folder is checked where it is";
    EXPECT_EQ(CountChildren(List()->UserItems()), 3) << "a listed item is checked, not added again";
}

namespace {

// Looks through the groups directly under the root. Null means that the group is not there, which
// CountChildren takes as 0, so the two can be combined while the group comes and goes.
CHierSourceNode* DiskBrowsersGroup(CHierSourceList* list) {
    for (CHierSourceNode* group = list->Root()->FirstChild(); group; group = group->Next())
        if (group->GetKind() == UInt32(kSourceGroupDiskBrowsers))
            return group;
    return nullptr;
}

}  // namespace

TEST_F(FindMultipleWindowTest, ADiskBrowsersRootIsASourceUntilItCloses) {
    EXPECT_EQ(DiskBrowsersGroup(List()), nullptr) << "no disk browser yet";
    SmartPtr<CDiskBrowserWindow> browser = CDiskBrowserWindow::OpenForItem(folder.string());
    ASSERT_TRUE(browser);
    ASSERT_TRUE(testsupport::RunMainLoopUntil([&] { return CountChildren(DiskBrowsersGroup(List())) == 1; }));
    CHierSourceNode* node = DiskBrowsersGroup(List())->FirstChild();
    EXPECT_EQ(node->GetKind(), UInt32(kSourceNodeDiskBrowser));
    ASSERT_TRUE(node->Record().location);
    auto path = Adopt(CFURLCopyFileSystemPath(node->Record().location, kCFURLPOSIXPathStyle));
    // The record holds the resolved path, and the temporary folder may lie behind a symbolic link,
    // as /tmp does on macOS; so the comparison is with the canonical path and not with the one the
    // browser was opened with.
    EXPECT_EQ(CFStringGetUTF8(path), fs::canonical(folder).string());
    // The browser's "Find in Disk Browser" command reaches its window.
    HICommandExtended command{};
    command.commandID = kFindInDiskBrowserCommand;
    EXPECT_NE(browser->GetCommandStatus(&command, 0), OSStatus(noErr)) << "no find opener installed in this test";
    browser->Close(kAESaveOptionDontSave, nullptr);
    // Gives up the test's own reference after the close, so that it does not keep the browser
    // alive while the list is expected to drop its item.
    browser = {};
    // Either outcome will do: the whole group gone, or the group still there with nothing in it.
    EXPECT_TRUE(testsupport::RunMainLoopUntil([&] { return DiskBrowsersGroup(List()) == nullptr ||
                                                          CountChildren(DiskBrowsersGroup(List())) == 0; }));
}
