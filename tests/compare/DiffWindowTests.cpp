// The differences window as a person uses it: two real files compared by the
// system's diff, the rows walked with the arrow keys, a difference applied by
// clicking the bar's button (one undo step, the other side untouched), the
// character-level rows of a changed block, a file changed on disk noted and
// read again on Reload, and the window's 'DifW' properties and text
// elements through Apple events served by the dispatcher.
#include "AppleEvents/AEBuild.h"
#include "AppleEvents/AESend.h"
#include "ObjectModelSupport.h"
#include "../find/FindTestSupport.h"
#include "../windows/ServedEventSupport.h"
#include "AppleEvents/AEBuild.h"
#include "HIToolbox/MacWindows.h"
#include "CoreFoundation/ModalAnswers.h"
#include "compare/DiffWindow.h"
#include "compare/DiffSourceList.h"
#include "compare/FolderComparison.h"
#include "controls/BigListRec.h"
#include "foundation/CPrefManager.h"
#include "CoreFoundation/CFNumber.h"
#include "documents/TextFileReader.h"
#include "scripting/AEAccessor.h"
#include "scripting/CAEObjectSpecifier.h"
#include "textengine/CTextStorage.h"
#include "windows/CButton.h"
#include "windows/CViewResizer.h"
#include "windows/CBigListView.h"
#include "windows/MAEWindowManager.h"
#include "textview/TextViewCommands.h"
#include "textview/CClipboardManager.h"

#include <TestSupport.h>
#include <gtest/gtest.h>

#include <fstream>

namespace {

#define WINDOW_PROPERTY(code) "obj{want:type(prop), from:@, form:prop, seld:type(" code ")}"

std::string TextOf(CTextView* view) {
    OSStatus err = noErr;
    return UTF8(Adopt(view->GetTextStorage()->CreateTextStringNoCopy(&err)));
}

class DiffWindowTest : public ::testing::Test {
protected:
    void SetUp() override {
        static AEAccessor* accessor = new AEAccessor(typeWildCard, typeWildCard);  // lives for the process
        (void)accessor;
        testsupport::MakeObjectAccessorAndPreferences();
        previousApplication = AEValue::GetApplication();
        application = SmartPtr<DispatchingApplication>(new DispatchingApplication);
        AEValue::SetApplication(application.Get());
        application->InstallHandler(typeWildCard, typeWildCard, 0);
        windows = std::make_unique<MAEWindowManager>();
        documents = std::make_unique<MAEDocManager>();
        InstallTextStorageFileReader();
        folder = testsupport::MakeTemporaryFolder("diffwindow");
        testsupport::WriteFile(folder / "new.txt", "one\ntwo changed here\nthree\nfour\nadded\n");
        testsupport::WriteFile(folder / "old.txt", "one\ntwo here\nthree\ngone\nfour\n");
    }
    void TearDown() override {
        if (window)
            window->Close(kAESaveOptionDontSave, nullptr);
        window = SmartPtr<DiffWindow>();
        documents.reset();
        windows.reset();
        AEValue::SetApplication(previousApplication.Get());
    }
    void Settle() { testsupport::RunMainLoopFor(std::chrono::milliseconds(60)); }

    DiffWindow* Open() {
        testsupport::FileURL newURL(folder / "new.txt"), oldURL(folder / "old.txt");
        window = DiffWindow::Create(newURL, oldURL, nullptr, DiffTree());
        EXPECT_TRUE(window);
        EXPECT_TRUE(window->Open(nullptr));
        window->Show();
        SelectWindow(window->GetWindowRef());
        testsupport::RunMainLoopUntil([&] { return window->IsActive(); });
        Settle();
        return window.Get();
    }
    void ClickAt(HIPoint where) {
        WindowRef ref = window->GetWindowRef();
        testsupport::Later(0.02, [ref, where] { PlatformDeliverMouse(ref, kPlatformMouseRelease, where, 1, 0); });
        PlatformDeliverMouse(ref, kPlatformMousePress, where, 1, 0);
        testsupport::RunMainLoopFor(std::chrono::milliseconds(40));
        Settle();
    }
    void ClickButton(CButton* button) {
        HIRect frame{};
        HIViewGetFrame(button->GetControl(), &frame);
        ClickAt({frame.origin.x + frame.size.width / 2, frame.origin.y + frame.size.height / 2});
    }
    void ClickRow(int row) {
        const Rect frame = BigListCalcRowFrame(window->GetList()->GetRecord(), row);
        ClickAt({frame.left + 60, (frame.top + frame.bottom) / 2});
    }
    void Key(UInt16 code) {
        PlatformDeliverKey(window->GetWindowRef(), code, 0, true);
        Settle();
    }
    int SelectedRow() { return BigListGetFirstSelectedRow(window->GetList()->GetRecord()); }
    // Folders n and o: both.txt on both sides (different), only-new.txt and
    // only-old.txt on one side each; the window shows their tree.
    void OpenFolderComparison() {
    std::filesystem::create_directories(folder / "n");
    std::filesystem::create_directories(folder / "o");
    testsupport::WriteFile(folder / "n" / "both.txt", "alpha\nbeta\n");
    testsupport::WriteFile(folder / "o" / "both.txt", "alpha\ngamma\n");
    testsupport::WriteFile(folder / "n" / "only-new.txt", "fresh\n");
    testsupport::WriteFile(folder / "o" / "only-old.txt", "stale\n");
    auto folderURL = [](const std::filesystem::path& path) {
        auto text = Adopt(CFStringCreateWithFileSystemRepresentation(nullptr, path.c_str()));
        return Adopt(CFURLCreateWithFileSystemPath(nullptr, text, kCFURLPOSIXPathStyle, true));
    };
    auto newFolder = folderURL(folder / "n"), oldFolder = folderURL(folder / "o");
    OSStatus status = noErr;
    bool identicalLeftOut = false;
    DiffTree tree = CompareFolders(newFolder, oldFolder, 0, nullptr, CompareOptions(), &identicalLeftOut, nullptr, &status);
    ASSERT_EQ(noErr, status);
    ASSERT_TRUE(tree);
    window = DiffWindow::Create(newFolder, oldFolder, nullptr, std::move(tree));
    ASSERT_TRUE(window);
    ASSERT_TRUE(window->Open(nullptr));
    window->Show();
    SelectWindow(window->GetWindowRef());
    testsupport::RunMainLoopUntil([&] { return window->IsActive(); });
    Settle();
    }
    // A drag of the mouse from one point of the window to another.
    void DragFrom(HIPoint from, HIPoint to) {
        WindowRef ref = window->GetWindowRef();
        const HIPoint half = {(from.x + to.x) / 2, (from.y + to.y) / 2};
        testsupport::Later(0.02, [ref, half] { PlatformDeliverMouse(ref, kPlatformMouseDrag, half, 1, 0); });
        testsupport::Later(0.04, [ref, to] { PlatformDeliverMouse(ref, kPlatformMouseDrag, to, 1, 0); });
        testsupport::Later(0.06, [ref, to] { PlatformDeliverMouse(ref, kPlatformMouseRelease, to, 1, 0); });
        PlatformDeliverMouse(ref, kPlatformMousePress, from, 1, 0);
        testsupport::RunMainLoopFor(std::chrono::milliseconds(120));
        Settle();
    }
    OSStatus Serve(AEEventID id, const char* params, const AEDesc* argument, CAEDesc* result = nullptr) {
        CAEObjectSpecifier specifier;
        window->MakeUniqueIDSpecifier(specifier);
        CAETempDesc event;
        ProcessSerialNumber self{0, kCurrentProcess};
        OSStatus err = AEBuildAppleEvent(kAECoreSuite, id, typeProcessSerialNumber, &self, sizeof self,
                                         kAutoGenerateReturnID, kAnyTransactionID, event.Ptr(), nullptr, params,
                                         specifier.Ptr(), argument);
        if (err)
            return err;
        return ServeEventAndReadReply(*application, *event.Ptr(), result);
    }

    SmartPtr<AEValue> previousApplication;
    SmartPtr<DispatchingApplication> application;
    std::unique_ptr<MAEWindowManager> windows;
    std::unique_ptr<MAEDocManager> documents;
    std::filesystem::path folder;
    SmartPtr<DiffWindow> window;
};

TEST_F(DiffWindowTest, TheRowsAreWalkedByKeysAndAClickAppliesOneDifferenceAsOneUndoStep) {
    Open();
    DiffList* list = window->GetList();
    ASSERT_EQ(3u, list->TopLevelNodes().size());  // the changed line, the deleted one, the added one
    EXPECT_EQ(0, SelectedRow());  // the first difference is selected at once

    window->GetViewManager()->SetFocus(window->GetListView(), false);
    const int rows = list->CountRows();  // the change's character-level rows too
    ASSERT_GT(rows, 3);
    Key(31);
    EXPECT_EQ(1, SelectedRow());
    Key(30);
    EXPECT_EQ(0, SelectedRow());
    EXPECT_TRUE(window->ObeyCommand(kCmdPreviousDifference, nullptr));  // nothing before the first: a beep
    EXPECT_EQ(0, SelectedRow());
    // The list's text goes to the clipboard: one line for each top-level row.
    CClipboardManager clipboards;
    int copied = -1;
    EXPECT_TRUE(window->ObeyCommand(kCmdCopyDifferences, &copied));
    EXPECT_EQ(noErr, copied);
    const std::string copiedText = UTF8(clipboards.GetText(0));
    EXPECT_EQ(3, std::count(copiedText.begin(), copiedText.end(), '\n')) << copiedText;

    // The deleted line, applied to the new side by the bar's button.
    DiffListNode* deletion = list->TopLevelNodes()[1];
    ClickRow(deletion->GetRow());
    ASSERT_EQ(deletion, list->GetSelectedNode());
    const std::string oldBefore = TextOf(window->GetOldView());
    ClickButton(window->GetApplyButton(true));
    EXPECT_EQ("one\ntwo changed here\nthree\ngone\nfour\nadded\n", TextOf(window->GetNewView()));
    EXPECT_EQ(oldBefore, TextOf(window->GetOldView()));  // the source side is not touched
    EXPECT_TRUE(deletion->IsApplied());
    // The rows after the edit moved with it: the added line still names "added".
    DiffListNode* addition = list->TopLevelNodes()[2];
    const auto [start, end] = addition->GetRange(true);
    EXPECT_EQ("added\n", TextOf(window->GetNewView()).substr(size_t(start), size_t(end - start)));
    // Applying it again does nothing.
    EXPECT_EQ(noErr, window->ApplyDifference(true));
    EXPECT_EQ("one\ntwo changed here\nthree\ngone\nfour\nadded\n", TextOf(window->GetNewView()));

    // One undo takes the whole apply back.
    EXPECT_EQ(noErr, window->GetNewView()->Undo());
    EXPECT_EQ("one\ntwo changed here\nthree\nfour\nadded\n", TextOf(window->GetNewView()));
}

TEST_F(DiffWindowTest, AChangedBlockGetsCharacterLevelRowsAndAllRowsApplyTheWholeText) {
    Open();
    DiffList* list = window->GetList();
    DiffListNode* change = list->TopLevelNodes()[0];
    ASSERT_EQ(kEditChange, change->GetRecord().kind);
    ASSERT_EQ(change, list->GetExpandedNode());
    // "two changed here" against "two here": one inserted word (with its space).
    std::vector<std::string> inserted;
    for (CHierNode* child = change->GetFirstChildNode(); child; child = child->GetNextNode()) {
        auto* node = static_cast<DiffListNode*>(child);
        EXPECT_TRUE(node->IsCharacterLevel());
        const auto [start, end] = node->GetRange(true);
        inserted.push_back(TextOf(window->GetNewView()).substr(size_t(start), size_t(end - start)));
    }
    ASSERT_FALSE(inserted.empty());
    std::string all;
    for (const auto& piece : inserted)
        all += piece;
    EXPECT_NE(std::string::npos, all.find("changed"));

    // Another top-level row takes the character rows away.
    ClickRow(list->TopLevelNodes()[1]->GetRow());
    EXPECT_EQ(list->TopLevelNodes()[1], list->GetSelectedNode()) << list->TopLevelNodes()[1]->GetRow() << " " << SelectedRow();
    EXPECT_FALSE(change->HasChildren());

    // Two of three rows selected: refused with a beep.
    list->SetRowSelected(0, true);
    EXPECT_EQ(userCanceledErr, window->ApplyDifference(false));
    // All rows: the whole old text becomes the new one.
    list->SetAllSelected(true);
    Settle();
    ASSERT_EQ(list->CountRows(), BigListCountSelectedRows(list->GetRecord()));
    ClickButton(window->GetApplyButton(false));
    EXPECT_EQ(TextOf(window->GetNewView()), TextOf(window->GetOldView()));
}

TEST_F(DiffWindowTest, AFileChangedOnDiskIsNotedAndReadAgainOnReload) {
    Open();
    EXPECT_EQ(3u, window->GetList()->TopLevelNodes().size());
    EXPECT_EQ(0, CFStringGetLength(window->GetNote()));
    // Another program rewrites the old file (a different size, so it shows at once).
    testsupport::WriteFile(folder / "old.txt", "one\ntwo changed here\nthree\nfour\nadded\n");
    EXPECT_TRUE(window->ShownPairChangedOnDisk());
    EXPECT_NE(std::string::npos, UTF8(window->GetNote()).find("old.txt"));
    // Nothing is read until the user asks.
    EXPECT_EQ("one\ntwo here\nthree\ngone\nfour\n", TextOf(window->GetOldView()));
    ClickButton(window->GetReloadButton());
    EXPECT_EQ("one\ntwo changed here\nthree\nfour\nadded\n", TextOf(window->GetOldView()));
    EXPECT_TRUE(window->GetList()->TopLevelNodes().empty());
    EXPECT_EQ(0, CFStringGetLength(window->GetNote()));
}

TEST_F(DiffWindowTest, ScriptsReadAndSetTheWindowsPropertiesAndItsTwoTexts) {
    Open();
    try {
    CAETempDesc read;
    ASSERT_EQ(noErr, Serve('getd', "'----':" WINDOW_PROPERTY("WDSC"), nullptr, &read));
    EXPECT_FALSE(read.GetBoolean());
    CAETempDesc on;
    on.SetBoolean(true);
    ASSERT_EQ(noErr, Serve('setd', "'----':" WINDOW_PROPERTY("WDSC") ", data:@", on.Ptr()));
    EXPECT_TRUE(window->UsesWidescreenLayout());
    // Stacked: the new text above the old one.
    EXPECT_LT(window->GetNewView()->GetFrame().bottom, window->GetOldView()->GetFrame().top + 1);

    // The layout kept for the kind says so, and a window given it takes it.
    CFDictionaryRef kept = nullptr;
    ASSERT_EQ(noErr, window->CopyKindSettings(&kept));
    auto keptSettings = Adopt(kept);
    EXPECT_EQ(kCFBooleanTrue, CFDictionaryGetValue(kept, CFSTR("UseWidescreenLayout")));
    // The preference switches every window back.
    CPrefManager::Shared()->SetBoolean(CFSTR("DiffWindowsUseWidescreenLayout"), false);
    EXPECT_FALSE(window->UsesWidescreenLayout());
    EXPECT_EQ(noErr, window->ApplyKindSettings(kept));
    EXPECT_TRUE(window->UsesWidescreenLayout());

    // The text views' own settings are the new view's; the window's other
    // properties (which the views ask the window for) stay the window's.
    CAETempDesc navigationBar;
    Serve('getd', "'----':" WINDOW_PROPERTY("NavB"), nullptr, &navigationBar);
    CAETempDesc noGutter;
    noGutter.SetBoolean(false);
    ASSERT_EQ(noErr, Serve('setd', "'----':" WINDOW_PROPERTY("Gttr") ", data:@", noGutter.Ptr()));
    EXPECT_FALSE(window->GetNewView()->ShowsGutter());
    EXPECT_FALSE(window->GetOldView()->ShowsGutter());

    CAETempDesc off;
    off.SetBoolean(false);
    ASSERT_EQ(noErr, Serve('setd', "'----':" WINDOW_PROPERTY("SySc") ", data:@", off.Ptr()));
    EXPECT_FALSE(window->SyncsScrolling());

    // Text 2 is the old side's text.
    CAETempDesc text;
    ASSERT_EQ(noErr, Serve('getd', "'----':obj{want:type(ctxt), from:@, form:indx, seld:2}", nullptr, &text));
    EXPECT_EQ("one\ntwo here\nthree\ngone\nfour\n", UTF8(Adopt(text.CopyCFString(0))));
    EXPECT_EQ(-1728, Serve('getd', "'----':obj{want:type(ctxt), from:@, form:indx, seld:3}", nullptr, &text));
    CAETempDesc count;
    ASSERT_EQ(noErr, Serve('cnte', "'----':@, kocl:type(ctxt)", nullptr, &count));
    EXPECT_EQ(2, count.GetSInt32(0));
    CAETempDesc documentCount;
    ASSERT_EQ(noErr, Serve('cnte', "'----':@, kocl:type(docu)", nullptr, &documentCount));
    EXPECT_EQ(2, documentCount.GetSInt32(0));
    CAETempDesc name;
    ASSERT_EQ(noErr, Serve('getd', "'----':obj{want:type(prop), form:prop, seld:type(pnam), from:obj{want:type(docu), from:@, form:indx, seld:2}}", nullptr, &name));
    EXPECT_EQ("old.txt", UTF8(Adopt(name.CopyCFString(0))));

    // A changed compare option compares again: case ignored, the lists agree on more.
    CAETempDesc options;
    ASSERT_EQ(noErr, AEBuildDesc(options.Ptr(), nullptr, "{Whsp:'true'}"));
    ASSERT_EQ(noErr, Serve('setd', "'----':" WINDOW_PROPERTY("DifO") ", data:@", options.Ptr()));
    CAETempDesc record;
    ASSERT_EQ(noErr, Serve('getd', "'----':" WINDOW_PROPERTY("DifO"), nullptr, &record));
    EXPECT_NE(0u, CAERecord::Over(*record.Ptr()).HasKey('Whsp'));
    } catch (const Exception& e) { ADD_FAILURE() << e.GetError(); e.Log(true); }
}

TEST_F(DiffWindowTest, AFolderComparisonShowsAPairAndCopiesAOneSidedFileByItsButton) {
    ASSERT_NO_FATAL_FAILURE(OpenFolderComparison());
    DiffSourceList* sources = window->GetSourceList();
    ASSERT_NE(nullptr, sources);
    ASSERT_EQ(3, sources->CountRows());
    EXPECT_EQ(nullptr, window->GetNewView());  // nothing chosen yet

    // A click on the pair shows it with its difference.
    auto rowNamed = [&](const char* name) {
        for (int row = 0; row < sources->CountRows(); ++row) {
            DiffSourceListNode* node = sources->GetSourceNode(row);
            CFURLRef url = node->GetNewURL() ? node->GetNewURL() : node->GetOldURL();
            if (DiffPathOfURL(url).filename() == name)
                return row;
        }
        return -1;
    };
    const Rect pairRow = BigListCalcRowFrame(sources->GetRecord(), rowNamed("both.txt"));
    ClickAt({pairRow.left + 30, (pairRow.top + pairRow.bottom) / 2});
    ASSERT_NE(nullptr, window->GetNewView());
    EXPECT_EQ("alpha\nbeta\n", TextOf(window->GetNewView()));
    EXPECT_EQ(1u, window->GetList()->TopLevelNodes().size());

    // An edited text is not given up silently: cancelling the question keeps the pair shown, edit and all.
    window->GetNewView()->SetSelection(0, 0, -1, false, true);
    ASSERT_EQ(noErr, window->GetNewView()->InsertText(CFSTR("edited "), CFSTR("Typing"), false));
    {
        int asked = 0;
        StModalResponder responder([&](const ModalQuestion& question) {
            ++asked;
            return question.cancelButton >= 0 ? question.cancelButton : int(question.buttons.size()) - 1;
        });
        const Rect folderRow = BigListCalcRowFrame(sources->GetRecord(), rowNamed("only-new.txt"));
        ClickAt({folderRow.left + 30, (folderRow.top + folderRow.bottom) / 2});
        EXPECT_EQ(1, asked);
    }
    ASSERT_NE(nullptr, window->GetNewView());
    EXPECT_EQ("edited alpha\nbeta\n", TextOf(window->GetNewView()));
    EXPECT_EQ("alpha\nbeta\n", testsupport::ReadFile(folder / "n" / "both.txt"));  // nothing written either
    window->GetNewView()->Undo();

    // The old-side-only file's button copies it into the new folder, and the row becomes a pair.
    const int oldOnly = rowNamed("only-old.txt");
    const Rect button = sources->GetCopyButtonFrame(oldOnly);
    ASSERT_GT(button.right, button.left);
    ClickAt({(button.left + button.right) / 2, (button.top + button.bottom) / 2});
    EXPECT_EQ("stale\n", testsupport::ReadFile(folder / "n" / "only-old.txt"));
    EXPECT_NE(nullptr, sources->GetSourceNode(oldOnly)->GetNewURL());
    EXPECT_FALSE(sources->GetSourceNode(oldOnly)->IsOneSided());
    EXPECT_EQ(0, CFStringGetLength(window->GetNote()));

    // A second copy onto an existing file is refused and overwrites nothing.
    testsupport::WriteFile(folder / "o" / "only-new.txt", "other\n");
    const int newOnly = rowNamed("only-new.txt");
    const Rect second = sources->GetCopyButtonFrame(newOnly);
    ClickAt({(second.left + second.right) / 2, (second.top + second.bottom) / 2});
    EXPECT_EQ("other\n", testsupport::ReadFile(folder / "o" / "only-new.txt"));
    EXPECT_TRUE(sources->GetSourceNode(newOnly)->IsOneSided());
    EXPECT_NE(std::string::npos, UTF8(window->GetNote()).find("already"));

    // Hiding the sidebar narrows the window by its width; the panes keep theirs.
    const Rect before = window->GetBounds();
    const short paneWidth = short(window->GetNewView()->GetFrame().right - window->GetNewView()->GetFrame().left);
    EXPECT_TRUE(window->ObeyCommand(kCmdToggleSidebar, nullptr));
    EXPECT_FALSE(window->IsSidebarVisible());
    EXPECT_EQ(before.right - before.left - 220, window->GetBounds().right - window->GetBounds().left);
    EXPECT_NEAR(paneWidth, window->GetNewView()->GetFrame().right - window->GetNewView()->GetFrame().left, 1);
    EXPECT_TRUE(window->ObeyCommand(kCmdToggleSidebar, nullptr));
    EXPECT_EQ(before.right - before.left, window->GetBounds().right - window->GetBounds().left);
}

// The two sides scroll together, kept at the offset they had at the selected
// difference, until 'SySc' is switched off; the pane's command switches the
// window's property.
TEST_F(DiffWindowTest, ThePanesScrollTogetherWhileSynchronizedScrollingIsOn) {
    std::string newText, oldText = "";
    for (int i = 0; i < 30; ++i)
        oldText += "only in the old file " + std::to_string(i) + "\n";
    for (int i = 0; i < 400; ++i) {
        newText += "line " + std::to_string(i) + "\n";
        oldText += "line " + std::to_string(i) + "\n";
    }
    testsupport::WriteFile(folder / "new.txt", newText);
    testsupport::WriteFile(folder / "old.txt", oldText);
    Open();
    CTextView* newView = window->GetNewView();
    CTextView* oldView = window->GetOldView();
    ASSERT_TRUE(window->SyncsScrolling());
    const SInt32 offset = oldView->GetTopLine() - newView->GetTopLine();
    const Rect frame = newView->GetFrame();
    const HIPoint inNew = {CGFloat(frame.left + 40), CGFloat((frame.top + frame.bottom) / 2)};
    PlatformDeliverWheel(window->GetWindowRef(), inNew, -10, 0);
    Settle();
    ASSERT_GT(newView->GetTopLine(), 0) << "the wheel scrolled the new side";
    EXPECT_EQ(oldView->GetTopLine() - newView->GetTopLine(), offset) << "the old side followed";

    window->GetViewManager()->SetFocus(newView, false);
    int result = 0;
    EXPECT_FALSE(newView->ObeyCommand(kCmdSynchronizedScrolling, &result)) << "the command goes on to the window";
    EXPECT_TRUE(window->ObeyCommand(kCmdSynchronizedScrolling, &result));
    EXPECT_FALSE(window->SyncsScrolling());
    const SInt32 oldTop = oldView->GetTopLine();
    PlatformDeliverWheel(window->GetWindowRef(), inNew, -10, 0);
    Settle();
    EXPECT_EQ(oldView->GetTopLine(), oldTop) << "not synchronized: the old side stays";
}

// The save command over the focused list writes the list's text, one line a
// difference as copied, to the file the save panel chose; over another view
// it is the document's.
TEST_F(DiffWindowTest, SaveOverTheFocusedListWritesTheListToTheChosenFile) {
    Open();
    const std::filesystem::path chosen = folder / "differences.txt";
    testsupport::WriteFile(chosen, "old contents\n");
    window->GetViewManager()->SetFocus(window->GetListView(), false);
    StModalResponder choose([&](const ModalQuestion& q) {
        EXPECT_TRUE(q.choosePath && q.choosePath(chosen.string()));
        return q.defaultButton;
    });
    int result = 0;
    ASSERT_TRUE(window->ObeyCommand(kHICommandSave, &result));
    EXPECT_EQ(noErr, result);
    testsupport::RunMainLoopUntil([&] { return testsupport::ReadFile(chosen) != "old contents\n"; });
    auto listed = Adopt(window->GetList()->CopyListText());
    EXPECT_EQ(testsupport::ReadFile(chosen), CFStringGetUTF8(listed.Get()));
    EXPECT_FALSE(std::filesystem::exists(folder / "differences.txt.partial"));
}

// The splitter above the list, dragged by the mouse, shares the height
// between the panes and the list; resizing the window afterwards keeps the
// list's height.
TEST_F(DiffWindowTest, TheListSplitterIsDraggedAndTheListKeepsItsHeight) {
    Open();
    CViewResizer* splitter = window->GetListSplitter();
    ASSERT_TRUE(splitter);
    const Rect before = splitter->GetFrame();
    const HIPoint grip = {CGFloat((before.left + before.right) / 2), CGFloat((before.top + before.bottom) / 2)};
    DragFrom(grip, {grip.x, grip.y - 100});
    const Rect dragged = splitter->GetFrame();
    EXPECT_NEAR(dragged.top, before.top - 100, 2) << "the splitter follows the mouse";
    EXPECT_NEAR(window->GetListView()->GetFrame().top, dragged.bottom + 28, 2) << "the list (below its bar) follows";
    EXPECT_NEAR(window->GetNewView()->GetFrame().bottom, dragged.top, 2) << "the panes end above it";

    const Rect content = window->GetContentBounds();
    const float listHeight = float(content.bottom - dragged.bottom);
    Rect bounds = window->GetBounds();
    bounds.bottom = short(bounds.bottom + 80);
    window->SetBounds(bounds);
    Settle();
    const Rect grown = window->GetContentBounds();
    EXPECT_NEAR(float(grown.bottom - splitter->GetFrame().bottom), listHeight, 2) << "the list keeps its height";
}

// A folder comparison's sidebar has a splitter of its own: dragged, it
// widens the sidebar, and the list splitter and the pair start after it.
TEST_F(DiffWindowTest, TheSidebarSplitterSetsTheSidebarsWidth) {
    ASSERT_NO_FATAL_FAILURE(OpenFolderComparison());
    CViewResizer* splitter = window->GetSidebarSplitter();
    ASSERT_TRUE(splitter);
    const Rect before = splitter->GetFrame();
    const HIPoint grip = {CGFloat((before.left + before.right) / 2), 200};
    DragFrom(grip, {grip.x + 60, 200});
    const Rect dragged = splitter->GetFrame();
    EXPECT_NEAR(dragged.right, before.right + 60, 2);
    EXPECT_NEAR(window->GetListSplitter()->GetFrame().left, dragged.right, 2) << "the list splitter starts after it";
    EXPECT_NEAR(window->GetListView()->GetFrame().left, dragged.right, 2) << "so does the list";
}

}  // namespace
