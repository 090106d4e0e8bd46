// The disk browser on the offscreen platform, driven by real clicks and keys:
// a folder's tree that reads a folder when its triangle opens and follows
// files made and removed, a file shown in the embedded editor, typed into and
// saved, a zip member edited and saved back into its archive, a tar.gz shown
// as a folder, the contextual menu's commands, the show modes, and bad input
// (a damaged archive, a folder removed while shown, a link loop, a name that
// is not UTF-8).

#include "ObjectModelSupport.h"

#include "HIToolbox/HIViewExtras.h"
#include "HIToolbox/MacWindows.h"
#include "HIToolbox/Menus.h"
#include "Posix/ChildProcess.h"
#include "browser/CDiskBrowserWindow.h"
#include "browser/CFileListPanelView.h"
#include "browser/CFolderBrowserList.h"
#include "browser/QuickLookPanel.h"
#include "controls/BigListRec.h"
#include "files/TarArchiveReader.h"

#include <zip.h>
#include "documents/CTextDocument.h"
#include "textengine/CTextStorage.h"
#include "textview/CClipboardManager.h"
#include "textview/CTextView.h"
#include "windows/CViewManager.h"

#include <TestSupport.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>

namespace fs = std::filesystem;

namespace {

std::string Text(CFStringRef text) { return text ? CFStringGetUTF8(text) : std::string("<none>"); }

// Gives each test a temporary folder whose "proj" has a source folder, a text file, a hidden file
// and a source control folder. A test acts through clicks and keys delivered to the window, then
// compares the tree with Rows() and the editor with EditorText().
class DiskBrowser : public ::testing::Test {
protected:
    void SetUp() override {
        scripting = std::make_unique<testsupport::ScriptableDocuments>(
            [] { return SmartPtr<CDocument>(CTextDocument::New().Get()); });
        clipboards = std::make_unique<CClipboardManager>();
        folder = testsupport::MakeTemporaryFolder("diskbrowser");
        fs::create_directories(folder / "proj/src");
        testsupport::WriteFile(folder / "proj/src/main.c", "int main(void) { return 0; }\n");
        testsupport::WriteFile(folder / "proj/notes.txt", "notes\n");
        testsupport::WriteFile(folder / "proj/.hidden", "hidden\n");
        fs::create_directories(folder / "proj/.git");
    }
    // The browser is null if a test never got a window open. It is closed and let go first, while
    // the clipboard manager and the scripting support it was opened under still exist.
    void TearDown() override {
        if (browser)
            browser->Close(kAESaveOptionDontSave, nullptr);
        browser = {};
        clipboards.reset();
        scripting.reset();
    }
    // Lets the main loop run for a moment, so that work put off by a click or key is done before a
    // test looks at the outcome.
    void Settle() { testsupport::RunMainLoopFor(std::chrono::milliseconds(60)); }

    // Replaces the fixture's browser, so a test that opens a second window has to close the first
    // one itself. It waits for the window to become active before any events are sent.
    CDiskBrowserWindow* Open(const fs::path& root) {
        browser = CDiskBrowserWindow::OpenForItem(root.string());
        EXPECT_TRUE(browser);
        if (!browser)
            return nullptr;
        testsupport::RunMainLoopUntil([&] { return browser->IsActive(); });
        Settle();
        return browser.Get();
    }
    CFolderBrowserList* Tree() { return browser->GetTree(); }
    // The rows as text: names indented by depth, "+" before a folder.
    std::string Rows() {
        std::string text;
        // Only rows on show are counted, so the contents of a closed folder do not appear in the
        // text.
        for (int row = 0; row < Tree()->CountRows(); ++row) {
            CFolderBrowserNode* node = Tree()->GetBrowserNode(row);
            if (!text.empty())
                text += " ";
            // One dot for each level below the first: a node of depth 1 gets none, and "main.c" in
            // an open "src" has depth 2 and becomes ".main.c". The depth must be at least 1, since
            // the cast would turn a negative count into a huge one.
            text += std::string(size_t(node->GetDepth() - 1), '.') + (node->IsFolder() ? "+" : "") +
                    Text(node->GetName());
        }
        return text;
    }
    // Finds the first row with exactly this name, at any depth, or answers -1. An item in a closed
    // folder has no row and is not found.
    int RowNamed(const std::string& name) {
        for (int row = 0; row < Tree()->CountRows(); ++row)
            if (Text(Tree()->GetBrowserNode(row)->GetName()) == name)
                return row;
        return -1;
    }
    void ClickAt(HIPoint where, int clicks = 1) {
        WindowRef window = browser->GetWindowRef();
        for (int click = 0; click < clicks; ++click) {
            // The release is arranged before the press is delivered, because handling a press may
            // track the mouse and not return until the button is up.
            testsupport::Later(0.02, [window, where] { PlatformDeliverMouse(window, kPlatformMouseRelease, where, 1, 0); });
            PlatformDeliverMouse(window, kPlatformMousePress, where, 1, 0);
            // These 40 milliseconds outlast the 20 set for the release, so it arrives before the
            // next click even if the press returned at once.
            testsupport::RunMainLoopFor(std::chrono::milliseconds(40));
        }
        Settle();
    }
    // A failed ASSERT leaves only this helper and the test goes on, so after a missing row the
    // first failure reported is the one to read.
    void ClickRow(const std::string& name, int clicks = 1) {
        const int row = RowNamed(name);
        ASSERT_GE(row, 0) << name << " in " << Rows();
        const Rect frame = BigListCalcRowFrame(Tree()->GetRecord(), row);
        ClickAt({frame.left + 70, (frame.top + frame.bottom) / 2}, clicks);
    }
    // The triangle's place is asked of the row's item, within the frame of that row. The click
    // toggles: a closed folder opens and an open one closes.
    void ClickTriangle(const std::string& name) {
        const int row = RowNamed(name);
        ASSERT_GE(row, 0) << name << " in " << Rows();
        auto* item = static_cast<CTwistListItem*>(Tree()->GetItem(row));
        const Rect twist = item->GetTwistRect(BigListCalcRowFrame(Tree()->GetRecord(), row));
        ClickAt({(twist.left + twist.right) / 2, (twist.top + twist.bottom) / 2});
    }
    void Type(const std::string& text) {
        // Each byte is sent as one key, so the text has to be plain ASCII. A new line is typed as
        // \r, the Return key, and is stored in the editor as \n.
        for (char c : text)
            PlatformDeliverKey(browser->GetWindowRef(), UniChar(c), 0, true);
        Settle();
    }
    std::string EditorText() {
        CTextView* editor = browser->GetEditorTextView();
        CTextStorage* storage = editor ? editor->GetTextStorage() : nullptr;
        // The view alone is not enough: a text is reported only if the window also says that its
        // editor is present.
        if (!storage || !browser->IsEditorPresent())
            return "<no editor>";
        auto text = Adopt(storage->CopyText(nullptr));
        return Text(text);
    }
    // The document the editor shows (the window keeps it).
    CDocument* EditorDocument() {
        // GetCurrentDocument gives the caller a reference, which is handed back at once. The
        // pointer returned is therefore borrowed, good only as long as the window keeps the
        // document.
        CDocument* document = browser->GetCurrentDocument();
        if (document)
            TObjectRelease(document);
        return document;
    }
    std::string Copied() {
        return Text(clipboards->GetText(clipboards->GetCurrentIndex()));
    }

    std::unique_ptr<testsupport::ScriptableDocuments> scripting;
    std::unique_ptr<CClipboardManager> clipboards;
    fs::path folder;
    SmartPtr<CDiskBrowserWindow> browser;
};

}  // namespace

TEST_F(DiskBrowser, AFolderListsLazilyAndAFileOpensInTheEditorToEditAndSave) {
    Open(folder / "proj");
    // The root's items, folders and files by name; hidden and SCM items left out.
    EXPECT_EQ(Rows(), "notes.txt +src");
    EXPECT_EQ(browser->GetClass(), DescType('DskB'));
    ClickTriangle("src");
    EXPECT_EQ(Rows(), "notes.txt +src .main.c");
    ClickRow("main.c");
    EXPECT_EQ(EditorText(), "int main(void) { return 0; }\n");
    // Typing goes to the editor once it has the focus.
    CTextView* editor = browser->GetEditorTextView();
    ASSERT_TRUE(editor);
    browser->GetViewManager()->SetFocus(editor, false);
    // An empty selection at offset 0, so what is typed goes in before the file's first character.
    editor->SetSelection(0, 0, -1, false, true);
    Type("// hi\r");
    EXPECT_EQ(EditorText().substr(0, 6), "// hi\n");
    CDocument* document = EditorDocument();
    ASSERT_TRUE(document);
    // With no file record given, the document is saved to the file it was opened from, as the next
    // line confirms on disk.
    ASSERT_EQ(document->SaveToFileRecord(nullptr), noErr);
    EXPECT_EQ(testsupport::ReadFile(folder / "proj/src/main.c"), "// hi\nint main(void) { return 0; }\n");
    // Two rows selected: the placeholder.
    ClickRow("notes.txt");
    EXPECT_EQ(EditorText(), "notes\n");
    // This second click on the triangle closes "src" again and takes its row for "main.c" away.
    ClickTriangle("src");
    EXPECT_EQ(Rows(), "notes.txt +src");
}

TEST_F(DiskBrowser, TheTreeFollowsFilesMadeAndRemovedAndAFolderRemovedWhileShown) {
    Open(folder / "proj");
    ClickTriangle("src");
    // The file is made behind the browser's back while "src" is open, so its row can come only
    // from the tree following the disk.
    testsupport::WriteFile(folder / "proj/src/extra.h", "#pragma once\n");
    testsupport::RunMainLoopUntil([&] { return RowNamed("extra.h") >= 0; });
    EXPECT_EQ(Rows(), "notes.txt +src .extra.h .main.c");
    // Selects a file inside the folder about to be removed, so the removal takes away the selected
    // row and its parent together.
    ClickRow("extra.h");
    fs::remove_all(folder / "proj/src");
    testsupport::RunMainLoopUntil([&] { return RowNamed("src") < 0; });
    EXPECT_EQ(Rows(), "notes.txt");
}

// Return on a selected folder makes it the root, unlike its triangle, which opens it in place.
// That is why "main.c" is listed without a dot afterwards: it is now at the first level.
TEST_F(DiskBrowser, KeysOpenFoldersAsTheRootAndGoBackToTheParent) {
    Open(folder / "proj");
    ClickRow("src");
    PlatformDeliverKey(browser->GetWindowRef(), '\r', 0, true);
    // The change of root is waited for, and only the end of the path is compared, so the place of
    // the temporary folder does not matter.
    testsupport::RunMainLoopUntil([&] { return browser->GetRootPath().ends_with("/src"); });
    EXPECT_EQ(Rows(), "main.c");
    PlatformDeliverKey(browser->GetWindowRef(), 30, cmdKey, true);  // Command-Up
    testsupport::RunMainLoopUntil([&] { return browser->GetRootPath().ends_with("/proj"); });
    EXPECT_EQ(Rows(), "notes.txt +src");
}

TEST_F(DiskBrowser, TheContextualMenuCopiesPathsAndMakesFolders) {
    Open(folder / "proj");
    ClickRow("notes.txt");
    CFileListView* list = browser->GetListView();
    MenuRef menu = nullptr;
    ASSERT_EQ(CreateNewMenu(0, 0, &menu), noErr);
    ASSERT_EQ(list->AddContextualMenuItems(menu), noErr);
    std::string titles;
    // Menu items are numbered from 1, so the loop includes the count itself.
    for (MenuItemIndex item = 1; item <= CountMenuItems(menu); ++item) {
        CFStringRef title = nullptr;
        CopyMenuItemTextAsCFString(menu, item, &title);
        titles += Text(title) + ";";
        if (title)
            CFRelease(title);
    }
    EXPECT_EQ(titles, "Open;Copy Path;Copy Full Path;Copy Name;Copy URL;New Disk Browser Here;New Folder;");
    // Starts at a value other than noErr, so the check after the first command proves that the
    // command set it.
    int result = -1;
    ASSERT_TRUE(list->ObeyCommand(kFileListCopyFullPathCommand, &result));
    EXPECT_EQ(result, noErr);
    EXPECT_EQ(Copied(), fs::canonical(folder / "proj/notes.txt").string());
    ASSERT_TRUE(list->ObeyCommand(kFileListCopyNameCommand, &result));
    EXPECT_EQ(Copied(), "notes.txt");
    ASSERT_TRUE(list->ObeyCommand(kFileListNewFolderCommand, &result));
    EXPECT_EQ(result, noErr);
    EXPECT_TRUE(fs::is_directory(folder / "proj/untitled folder"));
    // The test runs no main loop between the command and this check, so the new row must be there
    // as soon as the command returns.
    EXPECT_EQ(Rows(), "notes.txt +src +untitled folder");
    ReleaseMenu(menu);
}

// Hidden items and source control folders are two separate settings. Showing everything brings in
// ".hidden" but not ".git", which appears only after the second command, and both settings are
// taken back at the end to reach the first listing again.
TEST_F(DiskBrowser, ShowModesListHiddenItemsAndSourceControlFolders) {
    Open(folder / "proj");
    CFileListPanelView* panel = browser->GetPanel();
    HICommand command{};
    command.commandID = FileFilterMenuHelper::kCommandShowEverything;
    ASSERT_EQ(panel->HandleCommand(command), noErr);
    EXPECT_EQ(Rows(), ".hidden notes.txt +src");
    command.commandID = FileFilterMenuHelper::kCommandShowSCMAdminData;
    ASSERT_EQ(panel->HandleCommand(command), noErr);
    EXPECT_EQ(Rows(), "+.git .hidden notes.txt +src");
    panel->SetShowSCMAdminData(false);
    panel->SetShowMode(1);
    EXPECT_EQ(Rows(), "notes.txt +src");
}

TEST_F(DiskBrowser, AZipMemberEditedInTheEditorIsSavedBackIntoItsArchive) {
    // Run inside "proj" on ".", so the members are named "src/main.c" and not "proj/src/main.c".
    // The archive also takes in ".hidden" and ".git", which the listing below leaves out as it
    // does on disk.
    ChildProcessResult zipped = ChildProcess({"zip", "-qr", "../book.zip", "."})
                                    .SetSearchesPath(true)
                                    .SetWorkingFolder((folder / "proj").string())
                                    .Run();
    ASSERT_TRUE(zipped.ExitedWithStatusZero()) << zipped.standardError;
    Open(folder / "book.zip");
    // The archive, expanded, as the only item.
    EXPECT_EQ(Rows(), "+book.zip .notes.txt .+src");
    EXPECT_EQ(CDiskBrowserWindow::FindForItem((folder / "book.zip").string()).Get(), browser.Get());
    ClickTriangle("src");
    ClickRow("main.c");
    EXPECT_EQ(EditorText(), "int main(void) { return 0; }\n");
    CTextView* editor = browser->GetEditorTextView();
    browser->GetViewManager()->SetFocus(editor, false);
    editor->SetSelection(0, 0, -1, false, true);
    Type("/* z */");
    ASSERT_EQ(EditorDocument()->SaveToFileRecord(nullptr), noErr);
    // The status of writing the archive is asked for separately from the one the document's save
    // returned.
    EXPECT_EQ(browser->GetLastArchiveSaveStatus(), noErr);
    // The member is read back with the unzip program, so the check does not depend on the
    // browser's own reading of archives.
    ChildProcessResult member = ChildProcess({"unzip", "-p", (folder / "book.zip").string(), "src/main.c"})
                                    .SetSearchesPath(true)
                                    .Run();
    EXPECT_EQ(member.standardOutput, "/* z */int main(void) { return 0; }\n");
    // Nothing was written beside the archive.
    EXPECT_FALSE(fs::exists(folder / "src"));
}

TEST_F(DiskBrowser, ATarGzShowsAsAFolderWhoseMembersShowInTheEditor) {
    ChildProcessResult packed = ChildProcess({"tar", "czf", (folder / "proj.tar.gz").string(), "src", "notes.txt"})
                                    .SetSearchesPath(true)
                                    .SetWorkingFolder((folder / "proj").string())
                                    .Run();
    ASSERT_TRUE(packed.ExitedWithStatusZero()) << packed.standardError;
    Open(folder / "proj.tar.gz");
    // "src" stands before "notes.txt", the order in which they were packed, while the same items
    // on disk are listed by name.
    EXPECT_EQ(Rows(), "+proj.tar.gz .+src .notes.txt");
    ClickRow("notes.txt");
    EXPECT_EQ(EditorText(), "notes\n");
    // A member URL given to the editor side shows that member; a folder member does not.
    auto archive = Adopt(CFURLCreateFromFileSystemRepresentation(
        nullptr, reinterpret_cast<const UInt8*>((folder / "proj.tar.gz").c_str()),
        CFIndex((folder / "proj.tar.gz").native().size()), false));
    OSStatus status = noErr;
    auto member = Adopt(CreateTarballMemberURL(archive, CFSTR("src/main.c"), CFSTR("main.c"), &status));
    // The closing slash in "src/" marks the member as a folder, which the editor has nothing to
    // show for.
    auto directory = Adopt(CreateTarballMemberURL(archive, CFSTR("src/"), CFSTR("src"), &status));
    EXPECT_TRUE(browser->CanShowURLInEditor(member));
    EXPECT_FALSE(browser->CanShowURLInEditor(directory));
    // "src" was never opened in the tree, so a member can be shown without having a row.
    EXPECT_EQ(browser->ShowURLInEditor(member, nullptr), noErr);
    EXPECT_EQ(EditorText(), "int main(void) { return 0; }\n");
}

TEST_F(DiskBrowser, BadInputIsToldAndListsWhatItCan) {
    // The explicit length of 4 takes exactly the opening bytes of a zip entry, and sixty filler
    // bytes follow where the rest of its header should be.
    testsupport::WriteFile(folder / "proj/broken.zip", std::string("PK\x03\x04", 4) + std::string(60, '\x07'));
    // The target is relative to the link's own folder, so "loop" leads back to "src". A tree that
    // followed it would find "loop" again at every level.
    fs::create_symlink(".", folder / "proj/src/loop");
    // The single byte E9 is not valid UTF-8. Read as Latin-1 it is é, which is the two bytes C3 A9
    // in the row's name below.
    testsupport::WriteFile(folder / "proj/caf\xe9.txt", "latin\n");
    Open(folder / "proj");
    // The damaged archive is not listed, and the window says why.
    EXPECT_EQ(RowNamed("broken.zip"), -1);
    ASSERT_TRUE(browser->GetPanel()->GetLastProblem());
    EXPECT_NE(Text(browser->GetPanel()->GetLastProblem()).find("broken.zip"), std::string::npos);
    // A name that is not UTF-8 shows as Latin-1 and still opens.
    ClickRow("caf\xc3\xa9.txt");
    EXPECT_EQ(EditorText(), "latin\n");
    // A link to its own folder lists nothing inside.
    ClickTriangle("src");
    ClickTriangle("loop");
    EXPECT_EQ(Rows(), "caf\xc3\xa9.txt notes.txt +src .+loop .main.c");
}

TEST_F(DiskBrowser, SpaceTogglesThePreviewWhichFollowsTheSelection) {
    Open(folder / "proj");
    ClickRow("notes.txt");
    PlatformDeliverKey(browser->GetWindowRef(), ' ', 0, true);
    Settle();
    ASSERT_TRUE(QuickLookPanelIsVisible());
    // The preview's text comes without the file's closing line break.
    EXPECT_EQ(QuickLookPanelContents(), std::vector<std::string>{"notes"});
    ClickTriangle("src");
    // No key is pressed here: selecting another row is enough to change what the open panel shows.
    ClickRow("main.c");
    EXPECT_EQ(QuickLookPanelContents(), std::vector<std::string>{"int main(void) { return 0; }"});
    // The panel is the key window now: the list's own key handling takes the second space.
    EXPECT_TRUE(browser->GetListView()->HandleKeyDown(' ', 49, 0, 0));
    Settle();
    EXPECT_FALSE(QuickLookPanelIsVisible());
}

TEST_F(DiskBrowser, AnArchiveOfManyEntriesListsTheFirstOnesAndSaysSo) {
    zipFile zip = zipOpen((folder / "many.zip").c_str(), APPEND_STATUS_CREATE);
    ASSERT_TRUE(zip);
    // 25,000 empty members, stored without compression, are 5,000 more than the browser lists.
    for (int i = 0; i < 25000; ++i) {
        const std::string name = "f" + std::to_string(i) + ".txt";
        zip_fileinfo info{};
        zipOpenNewFileInZip(zip, name.c_str(), &info, nullptr, 0, nullptr, 0, nullptr, 0, 0);
        zipCloseFileInZip(zip);
    }
    zipClose(zip, nullptr);
    Open(folder / "many.zip");
    // The archive's row, its first 20,000 members and the note.
    ASSERT_EQ(Tree()->CountRows(), 1 + 20000 + 1);
    EXPECT_TRUE(Tree()->GetBrowserNode(Tree()->CountRows() - 1)->IsNote());
}

TEST_F(DiskBrowser, ItsStateComesBackInAnotherWindow) {
    Open(folder / "proj");
    ClickTriangle("src");
    ClickRow("main.c");
    CFDictionaryRef saved = nullptr;
    ASSERT_EQ(browser->CopyRestorableState(&saved), noErr);
    ASSERT_TRUE(saved);
    auto state = Adopt(saved);
    EXPECT_TRUE(CFDictionaryGetValue(state, CFSTR("RootDirectory")));
    EXPECT_TRUE(CFDictionaryGetValue(state, CFSTR("TwistedItems")));
    EXPECT_TRUE(CFDictionaryGetValue(state, CFSTR("SelectedFiles")));
    // The first window is closed before Open puts the second in its place. The second starts on an
    // empty folder, so everything seen after the restore must come from the saved state.
    browser->Close(kAESaveOptionDontSave, nullptr);
    fs::create_directories(folder / "elsewhere");
    Open(folder / "elsewhere");
    EXPECT_EQ(Rows(), "");
    ASSERT_EQ(browser->RestoreState(state), noErr);
    Settle();
    // The root, the open folder and the selection all have to return; ".main.c" has a row only
    // because "src" was opened again.
    EXPECT_EQ(Rows(), "notes.txt +src .main.c");
    const std::vector<CFolderBrowserNode*> selected = Tree()->SelectedNodes();
    ASSERT_EQ(selected.size(), 1u);
    EXPECT_EQ(Text(selected[0]->GetName()), "main.c");
    // A root that is not a record ends the restore.
    auto bad = Adopt(CFDictionaryCreateMutable(nullptr, 0, &kCFTypeDictionaryKeyCallBacks,
                                               &kCFTypeDictionaryValueCallBacks));
    // The value is a plain string where the saved state has a record, so the restore must stop
    // with an error instead of taking "/etc" as a path.
    CFDictionarySetValue(bad, CFSTR("RootDirectory"), CFSTR("/etc"));
    EXPECT_EQ(browser->RestoreState(bad), coreFoundationUnknownErr);
}
