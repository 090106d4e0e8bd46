// The project file's forms and their conversions, and the project window on
// the editing window driven by the platform's real mouse, key and drop events.

#include "../documents/DocumentsTestSupport.h"
#include "AppKit/OpenPanel.h"
#include "CoreFoundation/CFNumber.h"
#include "CoreFoundation/CFPropertyList.h"
#include "CoreFoundation/ModalAnswers.h"
#include "CoreServices/FileErrors.h"
#include "HIToolbox/HIViewExtras.h"
#include "HIToolbox/MacWindows.h"
#include "TestSupport.h"
#include "controls/BigListRec.h"
#include "foundation/CPrefManager.h"
#include "foundation/Exception.h"
#include "projects/CProjectDocument.h"
#include "projects/CProjectList.h"
#include "projects/CProjectWindow.h"
#include "projects/ProjectPackage.h"
#include "find/CFindMultipleWindow.h"
#include "find/CHierSourceList.h"
#include "find/SourceNodeData.h"
#include "scripting/AEDispatcher.h"
#include "scripting/AEResolveState.h"
#include "scripting/AEUtilities.h"
#include "scripting/TAEServerEvent.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace fs = std::filesystem;
using testsupport::MakeTemporaryFolder;
using testsupport::ReadFile;
using testsupport::WriteFile;

namespace {

// The default arguments give a consistent project: one item, A1, in the items dictionary and a
// tree that names it. Each argument breaks or varies one part: an empty versionEntry leaves the
// version out, itemsKey files the items under another key, and tree can name an item the
// dictionary lacks or have the wrong type.
std::string DataWith(const std::string& versionEntry, const std::string& itemsKey = "ProjectItems",
                     const std::string& tree = "<array><string>A1</string></array>") {
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\"><dict>" + versionEntry + "<key>" +
           itemsKey +
           "</key><dict><key>A1</key><dict><key>ItemType</key><string>StaticCollection</string>"
           "<key>ItemName</key><string>Docs</string><key>ItemData</key><array/></dict></dict>"
           "<key>HierarchyData</key>" + tree + "</dict></plist>\n";
}

std::string Version(int v) { return "<key>com.orvane.DocumentFormatVersion</key><integer>" + std::to_string(v) + "</integer>"; }

// Widens each byte to two by adding a zero byte, so it is right only for ASCII text. After the
// byte order mark, '<' becomes 00 3C in the big-endian form and 3C 00 in the little-endian one.
std::string UTF16(const std::string& text, bool bigEndian) {
    std::string out = bigEndian ? "\xFE\xFF" : "\xFF\xFE";
    for (char c : text) {
        out += bigEndian ? '\0' : c;
        out += bigEndian ? c : '\0';
    }
    return out;
}

SmartPtr<CProjectDocument> OpenProject(const fs::path& path) { return doctest::OpenDocumentAt<CProjectDocument>(path); }

// Opening reports failure by throwing, so the exception's code is turned into a plain status that
// the tests can compare. A document that does open is dropped at once, and exceptions of other
// types pass through to the test.
OSStatus StatusOfOpening(const fs::path& path) {
    try {
        OpenProject(path);
    } catch (const Exception& e) {
        return e.GetError();
    }
    return noErr;
}

// Every file under the folder with its bytes.
std::map<std::string, std::string> Snapshot(const fs::path& folder) {
    // Keys are paths relative to the folder, and the map is ordered, so two snapshots can be
    // compared with ==. A file added, removed or altered makes them differ; an empty folder leaves
    // no trace, as only regular files are recorded.
    std::map<std::string, std::string> files;
    for (const auto& entry : fs::recursive_directory_iterator(folder))
        if (entry.is_regular_file())
            files[fs::relative(entry.path(), folder).string()] = ReadFile(entry.path());
    return files;
}

}  // namespace

// The last three columns are what ReadProjectFile must return and set. Version 5 counts as
// current, 4 and 3 as older, 6 and 7 as too new. A missing version means current in a package but
// older in a single file. On each refusal both flags are expected to stay false.
TEST(ProjectFormat, EachFormIsReadOrRefusedAsItsVersionSays) {
    const fs::path folder = MakeTemporaryFolder();
    struct Case {
        const char* name;
        bool package;
        std::string bytes;
        OSStatus status;
        bool older;
        bool single;
    } cases[] = {
        {"five.xqprojectd", true, DataWith(Version(5)), noErr, false, false},
        {"four.xqprojectd", true, DataWith(Version(4)), noErr, true, false},
        {"six.xqprojectd", true, DataWith(Version(6)), kNewerProjectFormatErr, false, false},
        {"noversion.xqprojectd", true, DataWith(""), noErr, false, false},
        {"groups.xqprojectd", true, DataWith(Version(5), "FileGroupItems"), noErr, false, false},
        {"missing.xqprojectd", true, DataWith(Version(5), "ProjectItems", "<array><string>ZZ</string></array>"),
         kDamagedProjectDataErr, false, false},
        {"tree.xqprojectd", true, DataWith(Version(5), "ProjectItems", "<string>A1</string>"), kDamagedProjectDataErr,
         false, false},
        {"old.xqproject", false, DataWith(Version(3)), noErr, true, true},
        {"plain.xqproject", false, DataWith(""), noErr, true, true},
        {"newer.xqproject", false, DataWith(Version(7)), kNewerProjectFormatErr, false, false},
        {"be.xqproject", false, UTF16(DataWith(Version(4)), true), noErr, true, true},
        {"le.xqproject", false, UTF16(DataWith(Version(4)), false), noErr, true, true},
        {"text.xqproject", false, "just some text\n", kNotAProjectFileErr, false, false},
    };
    for (const Case& c : cases) {
        const fs::path path = folder / c.name;
        // A package is a folder with the data in a member file; a single-file project is the data
        // itself. The same bytes from DataWith thus serve both forms.
        if (c.package) {
            fs::create_directories(path);
            WriteFile(path / kProjectDataMemberName, c.bytes);
        } else {
            WriteFile(path, c.bytes);
        }
        // Made anew for each case, so that a flag set while reading one project cannot pass for
        // the result of the next.
        ProjectPackageContents contents;
        EXPECT_EQ(c.status, ReadProjectFile(path.string(), &contents)) << c.name;
        EXPECT_EQ(c.older, contents.olderFormat) << c.name;
        EXPECT_EQ(c.single, contents.singleFile) << c.name;
    }
}

TEST(ProjectFormat, BackupNamesFitAndNeverTakeAnotherFilesPlace) {
    EXPECT_EQ("Site-backup.xqprojectd", ProjectBackupName("Site.xqprojectd"));
    EXPECT_EQ("Notes-backup", ProjectBackupName("Notes"));
    // The name is 250 + 11 = 261 bytes, over the 255 that common file systems allow for one name.
    // The ending "-backup.xqprojectd" takes 18, so 255 - 18 = 237 bytes of the original name are
    // left: the stem is cut, while the suffix and extension stay whole.
    const std::string longName = std::string(250, 'n') + ".xqprojectd";
    const std::string backup = ProjectBackupName(longName);
    EXPECT_EQ(255u, backup.size());
    EXPECT_EQ("-backup.xqprojectd", backup.substr(backup.size() - 18));
    const fs::path folder = MakeTemporaryFolder();
    // With the backup name taken, the number goes before the extension, so the result is still
    // recognised as a project package.
    WriteFile(folder / "Site-backup.xqprojectd", "someone's");
    EXPECT_EQ("Site-backup 2.xqprojectd", UniqueNameInFolder(folder.string(), "Site-backup.xqprojectd"));
    EXPECT_EQ((folder / "Old.xqprojectd").string(), ConvertedPackagePath((folder / "Old.xqproject").string()));
}

TEST(ProjectFormat, DamagedAndNewerProjectsAreRefusedAndLeftUntouched) {
    const fs::path folder = MakeTemporaryFolder();
    fs::create_directories(folder / "newer.xqprojectd");
    WriteFile(folder / "newer.xqprojectd" / kProjectDataMemberName, DataWith(Version(6)));
    fs::create_directories(folder / "damaged.xqprojectd");
    // The property list breaks off inside its dictionary, so it cannot be parsed at all. This
    // differs from the damaged cases in the table above, which parse but hold a wrong tree.
    WriteFile(folder / "damaged.xqprojectd" / kProjectDataMemberName, "<?xml version=\"1.0\"?><plist><dict>");
    WriteFile(folder / "single.xqproject", DataWith(Version(9)));
    // Taken after all three projects are written and before any is opened; the comparison at the
    // end also shows that no backup or converted package was left behind.
    const auto before = Snapshot(folder);
    EXPECT_EQ(kNewerProjectFormatErr, StatusOfOpening(folder / "newer.xqprojectd"));
    EXPECT_EQ(kDamagedProjectDataErr, StatusOfOpening(folder / "damaged.xqprojectd"));
    EXPECT_EQ(kNewerProjectFormatErr, StatusOfOpening(folder / "single.xqproject"));
    EXPECT_EQ(before, Snapshot(folder));
}

TEST(ProjectFormat, AnOlderPackageIsBackedUpAndRewrittenOnlyAfterTheUserAgrees) {
    const fs::path folder = MakeTemporaryFolder();
    const fs::path package = folder / "Old.xqprojectd";
    fs::create_directories(package);
    WriteFile(package / kProjectDataMemberName, DataWith(Version(4)));
    // Counts over both openings: 1 after the refusal and 2 after the agreement, so each opening
    // asks exactly one question.
    int asked = 0;
    {
        // The inner block ends this responder before the agreeing one is set up, so each opening
        // gets its own answer.
        StModalResponder decline([&](const ModalQuestion& question) {
            ++asked;
            EXPECT_NE(std::string::npos, question.title.find("Old.xqprojectd"));
            return question.cancelButton;
        });
        EXPECT_EQ(userCanceledErr, StatusOfOpening(package));
    }
    EXPECT_EQ(1, asked);
    // Declining must come before any write; a backup found here would mean that the conversion had
    // started without consent.
    EXPECT_FALSE(fs::exists(folder / "Old-backup.xqprojectd"));
    // The comma expression counts the question and then yields the default button as the answer.
    StModalResponder agree([&](const ModalQuestion& question) { return ++asked, question.defaultButton; });
    SmartPtr<CProjectDocument> project = OpenProject(package);
    EXPECT_EQ(2, asked);
    // The backup must hold the version 4 bytes exactly, which shows that it was made from the
    // package before the rewrite.
    EXPECT_EQ(DataWith(Version(4)), ReadFile(folder / "Old-backup.xqprojectd" / kProjectDataMemberName));
    EXPECT_TRUE(project->HasSaveTimer()) << "the conversion is saved at once";
    // Saves directly instead of waiting for the timer, so the package can be read back at once and
    // checked for the current version.
    EXPECT_EQ(noErr, project->SaveNow());
    ProjectPackageContents contents;
    ASSERT_EQ(noErr, ReadProjectFile(package.string(), &contents));
    EXPECT_EQ(kProjectFormatVersion, contents.version);
    EXPECT_FALSE(contents.olderFormat);
}

TEST(ProjectFormat, ASingleFileBecomesAnUntitledPackageBesideItAndStaysAsItWas) {
    const fs::path folder = MakeTemporaryFolder();
    WriteFile(folder / "Old.xqproject", DataWith(Version(3)));
    StModalResponder agree([](const ModalQuestion& question) { return question.defaultButton; });
    SmartPtr<CProjectDocument> project = OpenProject(folder / "Old.xqproject");
    // The converted project has no file yet. It only carries the new name and a proposed place
    // beside the original, and the old single file keeps its bytes.
    EXPECT_FALSE(project->HasFile());
    EXPECT_EQ("Old.xqprojectd", CFStringGetUTF8(Adopt(project->CopyDisplayName())));
    AEFileRecord pending;
    ASSERT_TRUE(project->GetPendingSaveLocation(&pending));
    EXPECT_EQ((folder / "Old.xqprojectd").string(), _CFURLGetFileSystemPath((CFURLRef)pending.GetURL()));
    EXPECT_EQ(DataWith(Version(3)), ReadFile(folder / "Old.xqproject"));
}

// --- The project window ------------------------------------------------------------------------

namespace {

// Gives each test a temporary folder with a few source files and an empty project package, open in
// an active window. The helpers act on that window as a user would, with events at computed
// points, and Rows() and Current() turn the outcome into strings to compare.
class ProjectWindowTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The preference manager is shared by the whole process, so it is made only when an
        // earlier test has not already done so.
        if (!CPrefManager::Shared())
            CPrefManager::MakeShared();
        fFolder = MakeTemporaryFolder("proj");
        fs::create_directories(fFolder / "src" / "lib");
        WriteFile(fFolder / "src" / "main.c", "int main(void) { return 0; }\n");
        WriteFile(fFolder / "src" / "util.c", "void util(void) {}\n");
        WriteFile(fFolder / "README", "read me\n");
        fPackage = fFolder / "Site.xqprojectd";
        ASSERT_EQ(noErr, CreateProjectPackage(fPackage.string()));
        OpenWindow();
    }
    // Works also after a test that closed its own window, because CloseWindow skips whatever has
    // been set to null.
    void TearDown() override { CloseWindow(); }

    // Used by SetUp and again by the test that reopens the project. The document is attached
    // before the window opens, and the wait for activation matters because the tests go on to send
    // clicks and keys to this window.
    void OpenWindow() {
        fProject = OpenProject(fPackage);
        fWindowRef = CProjectWindow::New(nullptr);
        fWindow = dynamic_cast<CProjectWindow*>(fWindowRef.Get());
        ASSERT_TRUE(fWindow);
        fWindow->SetDocument(fProject.Get());
        fWindow->Open(nullptr);
        fWindow->Show();
        SelectWindow(fWindow->GetWindowRef());
        testsupport::RunMainLoopUntil([&] { return fWindow->IsActive(); });
    }
    // The window is closed before its project. The plain pointer is cleared together with the
    // reference that keeps the window alive, so it cannot be left dangling, and the short run of
    // the main loop lets work queued by the closing finish.
    void CloseWindow() {
        if (fWindow)
            fWindow->Close(kAESaveOptionDontSave, nullptr);
        fWindow = nullptr;
        fWindowRef = nullptr;
        if (fProject)
            fProject->Close(kAESaveOptionDontSave, nullptr);
        fProject = nullptr;
        testsupport::RunMainLoopFor(std::chrono::milliseconds(5));
    }
    CProjectList* List() { return fWindow->GetProjectList(); }
    // Types into the dialog once it has the keyboard, then presses its default button.
    int TypeIntoDialog(const std::string& text) {
        // Called from inside a modal responder, while the dialog is up, so the front window is the
        // dialog and not the project window.
        WindowRef dialog = FrontWindow();
        // A click into the name field, as a person would give before typing.
        const ControlID fieldID = {'SEnt', 2};
        ControlRef field = nullptr;
        GetControlByID(dialog, &fieldID, &field);
        // A view's frame is given in its superview's coordinates, while the click is aimed in
        // those of the window's content view, so it is converted first. A converted frame at (100,
        // 20) of size 200 by 22 gives the point (296, 31): 4 inside the right edge, at half
        // height.
        HIRect frame = {};
        HIViewGetFrame(field, &frame);
        HIViewRef content = nullptr;
        HIViewFindByID(HIViewGetRoot(dialog), kHIViewWindowContentID, &content);
        HIViewConvertRect(&frame, HIViewGetSuperview(field), content);
        const HIPoint end = {frame.origin.x + frame.size.width - 4, frame.origin.y + frame.size.height / 2};
        PlatformDeliverMouse(dialog, kPlatformMousePress, end, 1, 0);
        PlatformDeliverMouse(dialog, kPlatformMouseRelease, end, 1, 0);
        // Puts the caret behind the name already in the field, so that typing adds to it: README
        // and "x" give READMEx.
        PlatformDeliverKeyCode(dialog, 0x77, 0, 0);  // End
        for (char c : text)
            PlatformDeliverKey(dialog, UniChar(c), 0, true);
        // The responder hands this on as its answer, which is the index of the button to press.
        return 0;
    }
    // The window is the active one again once a dialog has gone.
    void Reactivate() {
        testsupport::RunMainLoopFor(std::chrono::milliseconds(10));
        SelectWindow(fWindow->GetWindowRef());
        testsupport::RunMainLoopUntil([&] { return fWindow->IsActive(); });
    }
    // The close event as a script or the close box sends it, asking about changes.
    OSStatus ServeClose(const char* option = "ask ") {
        // The option must be a four-character code, padded with blanks as in "no  ", because it
        // goes between the quotes of an enumeration in the event's format string.
        AppleEvent event{typeNull, nullptr};
        const std::string format = std::string("savo:enum('") + option + "')";
        EXPECT_EQ(noErr, AEBuildSelfEvent(&event, 'core', 'clos', format.c_str()));
        AppleEvent noReply{typeNull, nullptr};
        SmartPtr<TAEServerEvent> server = TAEServerEvent::New(event, noReply, &fDispatcher);
        // The window is filled in as the already resolved target, so the event reaches its handler
        // without an object specifier having to be looked up.
        AEResolveState target;
        target.resolved = fWindow;
        target.status = kAEValueStatusDeliver;
        // An Exception from the handler becomes the returned status, so the event is disposed of
        // on that path too.
        OSStatus status = noErr;
        try {
            status = fWindow->HandleEvent(*server, target, 0, nullptr);
        } catch (const Exception& e) {
            status = e.GetError();
        }
        AEDisposeDesc(&event);
        return status;
    }
    // The rows as the sidebar shows them, children indented.
    std::string Rows() {
        // Rows are joined with "|" and get one dash for each level below the top: depth 1 has
        // none, depth 2 has one. A folder src holding lib, which holds inner.c, reads
        // "src|-lib|--inner.c". Collapsed children have no row and so do not appear.
        std::string rows;
        for (int row = 0; row < List()->CountRows(); ++row) {
            CProjectItemNode* node = List()->GetItemOfRow(row);
            rows += (rows.empty() ? "" : "|") + std::string(size_t(node->GetDepth() - 1), '-') +
                    CFStringGetUTF8(Adopt(node->CopyDisplayName()));
        }
        return rows;
    }
    // The point is 60 in from the row's left edge and halfway down it; a row from 20 to 40 is hit
    // at 30. The row must exist, so tests that depend on a count check it first.
    HIPoint RowPoint(int row) {
        const Rect frame = BigListCalcRowFrame(List()->GetRecord(), row);
        return HIPoint{frame.left + 60, (frame.top + frame.bottom) / 2};
    }
    // Presses and releases as the mouse gives them (the release comes while the list tracks the press).
    void ClickRow(int row, int clicks = 1) {
        // The release is scheduled before the press is delivered, since the press may not return
        // until the list has seen the button go up. The timer's lambda holds copies, as it runs
        // later. A double click is two full press and release pairs, each followed by 20 ms of
        // main loop.
        WindowRef ref = fWindow->GetWindowRef();
        const HIPoint where = RowPoint(row);
        for (int i = 0; i < clicks; ++i) {
            testsupport::Later(0.01, [ref, where] { PlatformDeliverMouse(ref, kPlatformMouseRelease, where, 1, 0); });
            PlatformDeliverMouse(ref, kPlatformMousePress, where, 1, 0);
            testsupport::RunMainLoopFor(std::chrono::milliseconds(20));
        }
    }
    void Key(UInt16 code, UniChar text) {
        PlatformDeliverKeyCode(fWindow->GetWindowRef(), code, text, 0);
        testsupport::RunMainLoopFor(std::chrono::milliseconds(5));
    }
    // Reads the name through a counted reference, and gives "(none)" when no document is current,
    // so a failed comparison still prints something readable.
    std::string Current() {
        SmartPtr<CDocument> current = fWindow->GetCurrentDocumentRef();
        return current ? CFStringGetUTF8(Adopt(current->CopyDisplayName())) : "(none)";
    }

    fs::path fFolder, fPackage;
    SmartPtr<CProjectDocument> fProject;
    // Owns the window; fWindow is the same object seen as its real class and holds no reference.
    // Tests that close the window themselves must clear both.
    SmartPtr<CWindow> fWindowRef;
    CProjectWindow* fWindow = nullptr;
    AEDispatcher fDispatcher;
};

}  // namespace

TEST_F(ProjectWindowTest, ItIsTheEditingWindowWithTheSidebarAtItsLeft) {
    EXPECT_TRUE(dynamic_cast<CTolvarEditingWindow*>(fWindow));
    EXPECT_EQ(kClassProjectWindow, fWindow->GetWindowKind());
    // The text area may not begin left of the sidebar's width, or the two would overlap.
    const Rect text = fWindow->GetTextAreaBounds();
    EXPECT_GE(text.left, fWindow->GetSidebarWidth());
    EXPECT_EQ("Site.xqprojectd", CFStringGetUTF8(Adopt(fWindow->CopyDisplayName())));
}

TEST_F(ProjectWindowTest, ItemsComeByTheAddPanelAndByDragAndOpenIntoTheEditor) {
    // Stands in for the user's choice in the panel. The lambda refers to this test's members, so
    // it is taken out again right after the command.
    SetOpenPanelChooser([&](const std::string&, std::vector<std::string>* paths) {
        paths->push_back((fFolder / "src").string());
        return true;
    });
    int result = 0;
    EXPECT_TRUE(fWindow->ObeyCommand(kProjectAddItemsCommand, &result));
    SetOpenPanelChooser(nullptr);
    EXPECT_EQ(noErr, result);
    // Despite its name, this is the middle of row 0, the src folder. The dropped README is still
    // expected as a row of its own at the top level, after src.
    const HIPoint below = RowPoint(0);
    bool accepted = false;
    EXPECT_EQ(noErr, PlatformDeliverDrop(fWindow->GetWindowRef(), below, {(fFolder / "README").string()}, "", 0,
                                         &accepted));
    EXPECT_TRUE(accepted);
    testsupport::RunMainLoopFor(std::chrono::milliseconds(5));
    EXPECT_EQ("src|README", Rows());
    EXPECT_TRUE(fProject->IsDirty()) << "the project saves itself after a change";

    ClickRow(0, 2);  // a folder's double click shows its files
    EXPECT_EQ("src|-lib|-main.c|-util.c|README", Rows());
    // With src expanded the rows are src 0, lib 1, main.c 2 and util.c 3, so this opens main.c,
    // and the next step selects util.c.
    ClickRow(2, 2);
    EXPECT_EQ("main.c", Current());
    ClickRow(3);
    // Return opens the selected row, the keyboard's counterpart to the double click.
    Key(0x24, '\r');
    EXPECT_EQ("util.c", Current());
    // Only the two files count; the double click on the folder expanded it without opening a
    // document.
    EXPECT_EQ(2u, fWindow->GetDocumentRecords().size());
}

TEST_F(ProjectWindowTest, DeleteRemovesTheItemAndACollectionIsNamedInTheDialog) {
    OSStatus status = noErr;
    List()->AddFileItem(Adopt(NewFileURL((fFolder / "README").string(), false)), nullptr, &status);
    List()->AddFileItem(Adopt(NewFileURL((fFolder / "src" / "util.c").string(), false)), nullptr, &status);
    ClickRow(0);
    Key(0x33, 8);  // Delete
    EXPECT_EQ("util.c", Rows());
    EXPECT_TRUE(fs::exists(fFolder / "README")) << "removing an item leaves its file";
    {
        // The responder runs while the name dialog is up, which is what lets it type into the
        // field before giving its answer.
        StModalResponder name([&](const ModalQuestion&) { return TypeIntoDialog("Notes"); });
        int result = 0;
        fWindow->ObeyCommand(kProjectNewCollectionCommand, &result);
        EXPECT_EQ(noErr, result);
    }
    Reactivate();
    ASSERT_EQ(2, List()->CountRows());
    EXPECT_EQ(ProjectItemKind::collection, List()->GetItemOfRow(1)->GetKind());
    EXPECT_EQ("util.c|CollectionNotes", Rows()) << "the default name with the typed text after it";
    // Dragging the file onto the collection moves it in; the tree keeps the order.
    auto data = Adopt(List()->CopyProjectData());
    // The array belongs to the dictionary in data and is only borrowed, so it has to be fetched
    // again once data is replaced after the move.
    auto tree = static_cast<CFArrayRef>(CFDictionaryGetValue(data, CFSTR("HierarchyData")));
    EXPECT_EQ(2, CFArrayGetCount(tree));
    EXPECT_EQ(noErr, List()->MoveItem(List()->GetItemOfRow(0), List()->GetItemOfRow(1)));
    // The file was row 0 and has moved into the collection, so row 0 is now the collection. It
    // must be expanded for its child to show as a row.
    List()->GetItemOfRow(0)->Expand(false);
    EXPECT_EQ("CollectionNotes|-util.c", Rows());
    data = Adopt(List()->CopyProjectData());
    tree = static_cast<CFArrayRef>(CFDictionaryGetValue(data, CFSTR("HierarchyData")));
    ASSERT_EQ(1, CFArrayGetCount(tree));
    // In the tree a plain item is just its identifier string; an entry that holds children is a
    // dictionary, so the type shows that util.c was written inside the collection.
    EXPECT_EQ(CFDictionaryGetTypeID(), CFGetTypeID(CFArrayGetValueAtIndex(tree, 0)));
}

TEST_F(ProjectWindowTest, RenameGivesTheItemItsOwnName) {
    OSStatus status = noErr;
    List()->AddFileItem(Adopt(NewFileURL((fFolder / "README").string(), false)), nullptr, &status);
    ClickRow(0);
    {
        StModalResponder rename([&](const ModalQuestion&) { return TypeIntoDialog("x"); });
        int result = 0;
        fWindow->ObeyCommand(kProjectRenameCommand, &result);
        EXPECT_EQ(noErr, result);
    }
    EXPECT_EQ("READMEx", Rows());
    auto data = Adopt(List()->CopyProjectData());
    // The new name must also reach the saved data under a key of its own, or it would be lost when
    // the project is next opened.
    EXPECT_NE(std::string::npos, CFStringGetUTF8(Adopt(CFCopyDescription(data))).find("UserOverrideItemName"));
}

TEST_F(ProjectWindowTest, ASmartFolderListsWhatItsSearchFinds) {
    // The trailing c makes the comparison ignore case, so "*.C" finds main.c and util.c. The scope
    // is src alone.
    WriteFile(fFolder / "C files.savedSearch",
              "<?xml version=\"1.0\" encoding=\"UTF-8\"?><plist version=\"1.0\"><dict><key>RawQuery</key>"
              "<string>kMDItemFSName == \"*.C\"c</string><key>SearchCriteria</key><dict>"
              "<key>FXScopeArrayOfPaths</key><array><string>" + (fFolder / "src").string() +
              "</string></array></dict></dict></plist>");
    // The link leads from src/lib back to the folder that contains src. A search that followed it
    // would leave its scope and come round to the same files again.
    fs::create_symlink(fFolder, fFolder / "src" / "lib" / "loop");
    OSStatus status = noErr;
    CProjectItemNode* smart =
        List()->AddSmartFolder(Adopt(NewFileURL((fFolder / "C files.savedSearch").string(), false)), nullptr, &status);
    ASSERT_TRUE(smart) << status;
    smart->Expand(false);
    EXPECT_EQ("C files.savedSearch|-main.c|-util.c", Rows()) << "links are not followed out of the scope";
}

TEST_F(ProjectWindowTest, TheSidebarFollowsTheFolderOnDisk) {
    OSStatus status = noErr;
    CProjectItemNode* src = List()->AddFileItem(Adopt(NewFileURL((fFolder / "src").string(), true)), nullptr, &status);
    ASSERT_TRUE(src);
    src->Expand(false);
    EXPECT_EQ("src|-lib|-main.c|-util.c", Rows());
    // Both changes are made behind the list's back, with no call to refresh it. The wait ends only
    // when the rows show the addition and the removal together.
    WriteFile(fFolder / "src" / "added.c", "\n");
    fs::remove(fFolder / "src" / "util.c");
    EXPECT_TRUE(testsupport::RunMainLoopUntil([&] { return Rows() == "src|-added.c|-lib|-main.c"; })) << Rows();
    // The folder stays expanded and watched: the next change shows too, an expanded subfolder stays open.
    WriteFile(fFolder / "src" / "lib" / "inner.c", "\n");
    // Row 2 is lib here, because added.c has come in before it as row 1.
    List()->GetItemOfRow(2)->Expand(false);
    EXPECT_EQ("src|-added.c|-lib|--inner.c|-main.c", Rows());
    fs::remove(fFolder / "src" / "added.c");
    EXPECT_TRUE(testsupport::RunMainLoopUntil([&] { return Rows() == "src|-lib|--inner.c|-main.c"; })) << Rows();
}

TEST_F(ProjectWindowTest, ClosingAsksOnceAboutChangesAndReopeningBringsTheStateBack) {
    OSStatus status = noErr;
    CProjectItemNode* src = List()->AddFileItem(Adopt(NewFileURL((fFolder / "src").string(), true)), nullptr, &status);
    src->Expand(false);
    fWindow->OpenItems({List()->GetItemOfRow(2), List()->GetItemOfRow(3)});
    // Only the flag is set and no text is changed, which is enough to make closing ask about both
    // documents.
    for (const CTolvarEditingWindow::MDInfo& record : fWindow->GetDocumentRecords())
        record.document->SetDirty(true);
    // The last record is made current, so the check after reopening has a definite selection to
    // find again.
    fWindow->SetSelectedDocument(fWindow->GetDocumentRecords().back().document.Get());
    const std::string current = Current();
    int asked = 0;
    {
        StModalResponder dontSave([&](const ModalQuestion& question) {
            ++asked;

            // The button is found by its label, so the test does not depend on the order of the
            // buttons. If the label is missing, the default button is pressed instead.
            for (size_t i = 0; i < question.buttons.size(); ++i)
                if (question.buttons[i] == "Don\u2019t Save")
                    return int(i);
            return question.defaultButton;
        });
        EXPECT_EQ(noErr, ServeClose());
    }
    EXPECT_EQ(1, asked) << "one question for both changed documents";
    // The event has already closed the window, so the members are cleared and the project closed
    // by hand. OpenWindow then starts from the package on disk, as a new session would.
    fWindow = nullptr;
    fWindowRef = nullptr;
    if (fProject)
        fProject->Close(kAESaveOptionDontSave, nullptr);
    fProject = nullptr;
    EXPECT_EQ("int main(void) { return 0; }\n", ReadFile(fFolder / "src" / "main.c"));
    OpenWindow();
    EXPECT_EQ("src|-lib|-main.c|-util.c", Rows()) << "the expanded folder comes back";
    EXPECT_EQ(2u, fWindow->GetDocumentRecords().size());
    EXPECT_EQ(current, Current());
}

TEST_F(ProjectWindowTest, TheCloseBoxAsksAboutTheChangedDocumentOnceAndTheWindowCloses) {
    OSStatus status = noErr;
    List()->AddFileItem(Adopt(NewFileURL((fFolder / "README").string(), false)), nullptr, &status);
    fWindow->OpenItems({List()->GetItemOfRow(0)});
    fWindow->GetDocumentRecords().front().document->SetDirty(true);
    int asked = 0;
    StModalResponder dontSave([&](const ModalQuestion& question) {
        ++asked;
        for (size_t i = 0; i < question.buttons.size(); ++i)
            if (question.buttons[i] == "Don\u2019t Save")
                return int(i);
        return question.defaultButton;
    });
    fWindow->CloseWithQuestion();  // the close box and the Close Window command
    testsupport::RunMainLoopFor(std::chrono::milliseconds(20));
    EXPECT_EQ(1, asked);
    // The answer sends the close event to the window (the application serves it).
    EXPECT_EQ(noErr, ServeClose("no  "));
    EXPECT_FALSE(fWindow->IsOpened());
    EXPECT_EQ("read me\n", ReadFile(fFolder / "README"));
    // The window is closed by now; clearing both members keeps TearDown from closing it a second
    // time. The project is left for TearDown.
    fWindow = nullptr;
    fWindowRef = nullptr;
}

TEST_F(ProjectWindowTest, FindInProjectSearchesItsFilesAndFolders) {
    OSStatus status = noErr;
    List()->AddFileItem(Adopt(NewFileURL((fFolder / "src").string(), true)), nullptr, &status);
    List()->AddFileItem(Adopt(NewFileURL((fFolder / "README").string(), false)), nullptr, &status);
    // A collection has no file of its own, so it must add no path to the search.
    List()->AddCollection(CFSTR("Empty"), nullptr, &status);
    // Starts at a value other than noErr, so the check passes only if the command really wrote its
    // result.
    int result = -1;
    EXPECT_TRUE(fWindow->ObeyCommand(kProjectFindInProjectCommand, &result));
    EXPECT_EQ(noErr, result);
    CFindMultipleWindow* find = CFindMultipleWindow::Existing();
    ASSERT_TRUE(find);
    SourceNodeDataArray records;
    find->GetFindView()->SourceList()->CollectCheckedSources(records, true);
    std::vector<std::string> paths;
    // Records without a location are passed over, and the paths are then sorted, so the check
    // depends on which sources are there and not on their order.
    for (SInt32 i = 0; i < records.GetCount(); ++i)
        if (CFURLRef url = records.GetItemAt(i).location)
            paths.push_back(fs::path(_CFURLGetFileSystemPath(url)).string());
    std::sort(paths.begin(), paths.end());
    EXPECT_EQ((std::vector<std::string>{(fFolder / "README").string(), (fFolder / "src").string()}), paths);
    // The find window is reached through a shared instance, so it is closed here and not left over
    // for later tests.
    find->Close(kAESaveOptionDontSave, nullptr);
}

TEST_F(ProjectWindowTest, ThisUsersListingSettingsChooseWhatAFolderShows) {
    fs::create_directories(fFolder / "site" / ".git");
    WriteFile(fFolder / "site" / ".hidden", "\n");
    WriteFile(fFolder / "site" / "page.html", "<p>\n");
    // The length is given because the bytes contain zeros; without it the string would end at the
    // first one, after 4 bytes instead of 6.
    WriteFile(fFolder / "site" / "logo.png", std::string("\x89PNG\0\0", 6));
    OSStatus status = noErr;
    CProjectItemNode* site =
        List()->AddFileItem(Adopt(NewFileURL((fFolder / "site").string(), true)), nullptr, &status);
    ASSERT_TRUE(site);
    const std::string login = CurrentLoginName();
    // Each key ends in a colon and the login name, which keeps one user's settings apart from
    // another's in the same project.
    auto key = [&](const char* what) { return Adopt(CFStringCreateWithUTF8(std::string(what) + ":" + login)); };
    // The cases also fix which setting wins. ShowInvisibles together with TextFilesOnly brings
    // back .hidden and logo.png, so text-only gives way. A FileFilterMode of 0 overrides
    // ShowInvisibles, and .hidden stays out. Mode 2 shows .hidden but not .git, which needs
    // ShowSCMData.
    struct Case {
        int fileFilterMode;  // -1: absent
        int textFilesOnly, showInvisibles, showSCM;  // -1: absent, else false/true
        const char* rows;
    } cases[] = {
        {-1, -1, -1, -1, "site|-logo.png|-page.html"},
        {2, -1, -1, -1, "site|-.hidden|-logo.png|-page.html"},
        {1, -1, -1, -1, "site|-page.html"},
        {-1, 1, -1, -1, "site|-page.html"},
        {-1, 1, 1, -1, "site|-.hidden|-logo.png|-page.html"},
        {0, -1, 1, -1, "site|-logo.png|-page.html"},
        {-1, -1, -1, 1, "site|-.git|-logo.png|-page.html"},
    };
    for (const Case& c : cases) {
        // A new dictionary for each case, holding only the keys the case names: an absent key and
        // a false one are different inputs. Mode 0 is a real value, so only -1 means absent.
        auto settings = Adopt(CFDictionaryCreateMutable(nullptr, 0, &kCFTypeDictionaryKeyCallBacks,
                                                        &kCFTypeDictionaryValueCallBacks));
        if (c.fileFilterMode >= 0)
            CFDictionarySetValue(settings, key("FileFilterMode"),
                                 Adopt(CFNumberCreate(nullptr, kCFNumberSInt32Type, &c.fileFilterMode)));
        const std::pair<const char*, int> flags[] = {
            {"TextFilesOnly", c.textFilesOnly}, {"ShowInvisibles", c.showInvisibles}, {"ShowSCMData", c.showSCM}};
        for (const auto& [what, value] : flags)
            if (value >= 0)
                CFDictionarySetValue(settings, key(what), value ? kCFBooleanTrue : kCFBooleanFalse);
        ApplyListingSettings(List(), settings);
        // The folder is closed and opened again so that its rows are listed under the settings
        // just applied and not kept from the previous case.
        site->Collapse(false);
        site->Expand(false);
        EXPECT_EQ(c.rows, Rows()) << c.fileFilterMode << c.textFilesOnly << c.showInvisibles << c.showSCM;
    }
}

TEST_F(ProjectWindowTest, AProjectThatCannotBeSavedSaysSoOnceAndStaysChanged) {
    OSStatus status = noErr;
    List()->AddFileItem(Adopt(NewFileURL((fFolder / "README").string(), false)), nullptr, &status);
    EXPECT_TRUE(fProject->IsDirty());
    EXPECT_TRUE(fProject->HasSaveTimer()) << "a change starts the save a moment later";
    // The new name is a sibling of the old folder, so the rename stays on one file system and can
    // be undone below.
    const fs::path elsewhere = fFolder.parent_path() / (fFolder.filename().string() + "-gone");
    fs::rename(fFolder, elsewhere);  // the disk the project was on has gone
    std::vector<std::string> alerts;
    StModalResponder note([&](const ModalQuestion& question) {
        alerts.push_back(question.title);
        return question.defaultButton;
    });
    EXPECT_NE(noErr, fProject->SaveNow());
    // Marks a further change and fails again, to show that the second failure in a row raises no
    // second alert.
    fProject->SetDirty(true);
    EXPECT_NE(noErr, fProject->SaveNow());
    EXPECT_EQ((std::vector<std::string>{"Can\u2019t save project"}), alerts);
    EXPECT_TRUE(fProject->IsDirty());
    // With the folder back in place the same document saves normally, so the earlier failures cost
    // it neither its changes nor its file location. README must then be in the package.
    fs::rename(elsewhere, fFolder);
    EXPECT_EQ(noErr, fProject->SaveNow());
    EXPECT_FALSE(fProject->IsDirty());
    ProjectPackageContents contents;
    ASSERT_EQ(noErr, ReadProjectFile(fPackage.string(), &contents));
    EXPECT_NE(std::string::npos, CFStringGetUTF8(Adopt(CFCopyDescription(contents.projectData))).find("README"));
}

TEST_F(ProjectWindowTest, OlderFileItemsBecomeLocatorsRelativeToTheProjectsFolder) {
    // Version 3: a file reference record, and a locator without a relative path.
    const std::string readme = "file://" + (fFolder / "README").string();
    const std::string main = "file://" + (fFolder / "src" / "main.c").string();
    // Item A keeps its file as a record with FileName and FileURLString, item B as a locator with
    // only an absolute FileURL. Both lie under the folder of the open Site project, so they should
    // be written back as ./README and ./src/main.c.
    const std::string data =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\"><dict>"
        "<key>com.orvane.DocumentFormatVersion</key><integer>3</integer><key>ProjectItems</key><dict>"
        "<key>A</key><dict><key>ItemType</key><string>FileReference</string><key>ItemName</key><string>README"
        "</string><key>ItemData</key><dict><key>FileName</key><string>README</string><key>FileURLString</key>"
        "<string>" + readme + "</string></dict></dict>"
        "<key>B</key><dict><key>ItemType</key><string>FileReference</string><key>ItemName</key><string>main.c"
        "</string><key>ItemData</key><dict><key>TypeID</key><string>_CFileLocator</string><key>Version</key>"
        "<integer>1</integer><key>FileURL</key><string>" + main + "</string></dict></dict>"
        "</dict><key>HierarchyData</key><array><string>A</string><string>B</string></array></dict></plist>\n";
    auto bytes = Adopt(CFDataCreate(nullptr, reinterpret_cast<const UInt8*>(data.data()), CFIndex(data.size())));
    auto list = Adopt(static_cast<CFDictionaryRef>(
        CFPropertyListCreateWithData(nullptr, bytes, kCFPropertyListImmutable, nullptr, nullptr)));
    // Stops the test if the text did not parse, before a null dictionary can reach
    // ReadProjectData.
    ASSERT_TRUE(list);
    ASSERT_EQ(noErr, List()->ReadProjectData(list));
    EXPECT_EQ("README|main.c", Rows());
    auto written = Adopt(List()->CopyProjectData());
    const std::string text = CFStringGetUTF8(Adopt(CFCopyDescription(written)));
    EXPECT_NE(std::string::npos, text.find("./README")) << text;
    EXPECT_NE(std::string::npos, text.find("./src/main.c")) << text;
    // The old key must be gone from the written data, which shows that item A was converted and
    // not carried along in its former shape.
    EXPECT_EQ(std::string::npos, text.find("FileURLString")) << text;
    EXPECT_TRUE(List()->GetItemOfRow(0)->IsAvailable());
}
