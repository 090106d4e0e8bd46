// The windows palette on real windows: it lists every open window and the
// documents of windows that list them, follows the window manager's list a
// tenth of a second after the last change, keeps expanded rows, selects the
// front window's document, and selects and closes through real clicks (the
// close widget drawn under the mouse, read back from the panel's pixels).

#include "../controls/CocoaTestSupport.h"
#include "scripting/TAEServerEvent.h"
#include "../scripting/InertApplication.h"
#include "AppleEvents/AEEventHandlers.h"
#include "HIToolbox/KeyModifiers.h"
#include "HIToolbox/MacWindows.h"
#include "HIToolbox/WindowZoom.h"
#include "CoreFoundation/ModalAnswers.h"
#include "documents/CZendrelTextDocument.h"
#include "foundation/CPrefManager.h"
#include "windows/CWindowListFloater.h"
#include "windows/CWindowManager.h"
#include "windows/WindowClassNames.h"
#include "windows/XQWindowDescription.h"
#include "windows/XQWindowListPanelController.h"

#include <TestSupport.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

using namespace std::chrono_literals;

namespace {

std::string Text(CFStringRef string) { return string ? CFStringGetUTF8(string) : ""; }

// Takes the bytes from the highest down, so 'cwin' reads "cwin", and padding spaces stay: 'no  '
// gives "no  ".
std::string Code(OSType code) {
    const char text[] = {char(code >> 24), char(code >> 16), char(code >> 8), char(code), 0};
    return text;
}

// A document window; a project-like one lists its documents as children.
class ListedWindow : public CWindow {
public:
    ListedWindow(const std::string& title, bool listsChildren) {
        // The order is top, left, bottom, right: 200 high and 300 wide.
        QDRect bounds = {100, 300, 300, 600};
        EXPECT_EQ(noErr, Create(kDocumentWindowClass, 0, bounds));
        SetWindowTitleWithCFString(GetWindowRef(), Adopt(CFStringCreateWithCString(nullptr, title.c_str(),
                                                                                   kCFStringEncodingUTF8)));
        SetListsDocumentsAsMenuChildren(listsChildren);
    }
    // The document added last becomes the current one, and the window's row in the palette takes
    // its name: adding "one" and then "two" gives a row called "two".
    void AddDocument(CDocument* document) {
        fDocuments.emplace_back(document);
        SetCurrentDocument(document);
    }
    // The class asked for is ignored, so '****' and a specific class both give the full count.
    long CountDocumentsOfClass(OSType) override { return long(fDocuments.size()); }
    // The index starts at one, as in Apple events; zero, a negative index or one past the end
    // gives an empty pointer.
    SmartPtr<MAEDocument> GetDocument(OSType, long index) override {
        if (index < 1 || index > long(fDocuments.size()))
            return {};
        return SmartPtr<MAEDocument>(fDocuments[size_t(index - 1)].Get());
    }
    // Drops the document, then moves on to the last remaining one if the closed document was
    // current, or to none if the list is empty. With "one", "two" and "three" open and "three"
    // current, closing "one" leaves "three" current. The manager is told last, when the list is
    // already in its new state.
    void DocumentClosed(CDocument* document) override {
        std::erase_if(fDocuments, [&](const SmartPtr<CDocument>& each) { return each.Get() == document; });
        if (document == fCurrent())
            SetCurrentDocument(fDocuments.empty() ? nullptr : fDocuments.back().Get());
        MAEWindowManager::Get()->WindowListChanged();
    }

private:
    // GetCurrentDocument hands out a reference, which is given back at once. The result is
    // therefore borrowed and serves for comparison only.
    CDocument* fCurrent() {
        CDocument* current = GetCurrentDocument();
        if (current)
            current->Release();
        return current;
    }
    std::vector<SmartPtr<CDocument>> fDocuments;
};

// The 'core'/'clos' events sent to this process, as "<class>:<form>:<savo>".
std::vector<std::string> gCloseEvents;

// Records the request and reports success without closing anything, so the rows stay as they were
// and a test can click them again. An event without a direct object is noted as "?", and one
// without 'savo' ends in "-".
OSErr RecordClose(const AppleEvent* event, AppleEvent*, SRefCon) {
    AEDesc object = {typeNull, nullptr};
    std::string text = "?";
    if (AEGetParamDesc(event, keyDirectObject, typeWildCard, &object) == noErr) {
        DescType type = 0, want = 0, form = 0;
        Size size = 0;
        AEGetKeyPtr(&object, keyAEDesiredClass, typeType, &type, &want, sizeof want, &size);
        AEGetKeyPtr(&object, keyAEKeyForm, typeEnumerated, &type, &form, sizeof form, &size);
        text = Code(want) + ":" + Code(form);
        AEDisposeDesc(&object);
    }
    OSType savo = 0;
    DescType type = 0;
    Size size = 0;
    AEGetParamPtr(event, 'savo', typeEnumerated, &type, &savo, sizeof savo, &size);
    gCloseEvents.push_back(text + ":" + (savo ? Code(savo) : std::string("-")));
    return noErr;
}

// The 'core'/'save' events, as the name of their 'kfil' file; the document
// they save counts as saved.
std::vector<std::string> gSaveEvents;
// Borrowed from the test that expects a save; TearDown clears it so that a later test cannot touch
// a document that is gone.
CDocument* gSavedDocument = nullptr;

OSErr RecordSave(const AppleEvent* event, AppleEvent*, SRefCon) {
    char path[1024] = {};
    DescType type = 0;
    Size size = 0;
    AEGetParamPtr(event, 'kfil', typeFileURL, &type, path, sizeof path - 1, &size);
    const std::string url(path, size_t(size));
    // Keeps what follows the last slash. Without a slash, rfind gives npos, adding one wraps to
    // zero, and the whole text is kept.
    gSaveEvents.push_back(url.substr(url.rfind('/') + 1));
    // Nothing is written to disk, so the document is marked unchanged here to let the close go on
    // as after a real save.
    if (gSavedDocument)
        gSavedDocument->SetDirty(false);
    return noErr;
}

// Runs the palette against its own window manager, with the close and save events caught by the
// recorders above. Tests open windows through Open, call ShowPalette once, then click and compare
// Rows. The palette updates with a delay, so a change shows in Rows only after Settle or
// doCoalescedUpdates.
class WindowListPaletteTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_EQ(noErr, CPrefManager::MakeShared());
        previousApplication = AEValue::GetApplication();
        application = SmartPtr<InertApplication>(new InertApplication);
        AEValue::SetApplication(application.Get());
        manager = std::make_unique<CWindowManager>();
        RegisterWindowClassName(CFSTR("WindowListFloater"), 'Wlst');
        RegisterWindowPrefKeyBase('Wlst', CFSTR("WindowListFloater"));
        manager->RegisterWindowClass('Wlst', CreateWindowListFloater, 0);
        // These lists are global and outlive a test, so they are emptied before the handlers start
        // recording.
        gCloseEvents.clear();
        gSaveEvents.clear();
        AEInstallEventHandler('core', 'clos', RecordClose, 0, false);
        AEInstallEventHandler('core', 'save', RecordSave, 0, false);
    }
    // Takes things down from the outside in: the palette first, then the windows, then the manager
    // they are registered with. The application is restored last, since it was installed before
    // all of these.
    void TearDown() override {
        if (floater) {
            floater->controller()->close();
            floater->Release();
        }
        // Lets work queued by closing the palette run while the windows and the manager still
        // exist.
        testsupport::RunMainLoopFor(20ms);
        for (auto& window : windows)
            manager->WindowRemoved(window.Get());
        windows.clear();
        manager.reset();
        AERemoveEventHandler('core', 'clos', RecordClose, false);
        AERemoveEventHandler('core', 'save', RecordSave, false);
        gSavedDocument = nullptr;
        AEValue::SetApplication(previousApplication);
    }
    // Gives the window its documents before showing it and reporting it, so the manager first sees
    // it complete. It is then brought to the front and reported as active. The returned pointer is
    // borrowed from the windows vector and is good until Close or TearDown.
    ListedWindow* Open(const std::string& title, std::vector<std::string> documents, bool listsChildren = false) {
        windows.push_back(SmartPtr<ListedWindow>(new ListedWindow(title, listsChildren)));
        ListedWindow* window = windows.back().Get();
        for (const std::string& name : documents)
            window->AddDocument(Document(name).Get());
        window->Show();
        SelectWindow(window->GetWindowRef());
        manager->WindowAdded(window);
        manager->WindowActivated(window);
        return window;
    }
    // The manager forgets the window before the fixture drops its reference; the caller must not
    // use the pointer afterwards.
    void Close(ListedWindow* window) {
        manager->WindowRemoved(window);
        HideWindow(window->GetWindowRef());
        std::erase_if(windows, [&](const SmartPtr<ListedWindow>& each) { return each.Get() == window; });
    }
    // Returns the existing document of that name, or makes and registers one. Naming "one" in two
    // windows therefore puts the same document in both, which the test of shared documents relies
    // on.
    SmartPtr<CDocument> Document(const std::string& name) {
        for (auto& document : documents)
            if (Text(Adopt(document->CopyDisplayName())) == name)
                return SmartPtr<CDocument>(document.Get());
        SmartPtr<CZendrelTextDocument> document = CZendrelTextDocument::New();
        document->SetUntitledName(Adopt(CFStringCreateWithCString(nullptr, name.c_str(), kCFStringEncodingUTF8)));
        manager->RegisterDocument(document.Get());
        documents.push_back(document);
        return SmartPtr<CDocument>(document.Get());
    }
    // Opens the palette and waits for its first update.
    void ShowPalette() {
        floater = GetWindowListFloater();
        ASSERT_NE(nullptr, floater);
        floater->Show();
        palette = floater->controller();
        outline = palette->outlineView();
        panel = palette->window()->windowRef();
        Settle();
    }
    // Longer than the palette's delay of 100 ms, so one pending update has run when this returns.
    void Settle() { testsupport::RunMainLoopFor(150ms); }
    // The rows as shown: the names after the mark, documents indented by "  ".
    std::vector<std::string> Rows() {
        std::vector<std::string> rows;
        for (NSInteger row = 0; row < outline->numberOfRows(); ++row) {
            auto* node = dynamic_cast<XQWindowDescription*>(outline->itemAtRow(row));
            std::string name = Text(Adopt(node->copyDisplayName()));
            // Cuts off the mark and the tab after it; a name without a tab stays whole, as npos
            // plus one is zero.
            name = name.substr(name.find('\t') + 1);
            rows.push_back(std::string(size_t(outline->levelForRow(row)) * 2, ' ') + name);
        }
        return rows;
    }
    // The name includes the indentation, so "  one" finds a document's row and "one" a window's.
    // The first match wins, and -1 means none.
    NSInteger RowNamed(const std::string& name) {
        std::vector<std::string> rows = Rows();
        auto found = std::find(rows.begin(), rows.end(), name);
        return found == rows.end() ? -1 : NSInteger(found - rows.begin());
    }
    // The middle of the cell where the row and the column cross.
    NSPoint Point(NSInteger row, NSInteger column) {
        NSRect r = outline->rectOfRow(row), c = outline->rectOfColumn(column);
        return {c.origin.x + c.size.width / 2, r.origin.y + r.size.height / 2};
    }
    // The main loop runs after each event, so its effects are in place before the next one is
    // sent.
    void Mouse(UInt32 kind, NSPoint at, UInt32 modifiers = 0) {
        PlatformDeliverMouse(panel, kind, at, 1, modifiers);
        testsupport::RunMainLoopFor(20ms);
    }
    // The move comes first because the close widget appears only under the mouse. Modifiers go
    // with the press and the release alone.
    void Click(NSPoint at, UInt32 modifiers = 0) {
        Mouse(kPlatformMouseMove, at);
        Mouse(kPlatformMousePress, at, modifiers);
        Mouse(kPlatformMouseRelease, at, modifiers);
    }
    cocoatest::Rgb Pixel(NSPoint at) {
        // The whole content is marked for redrawing and given time to draw, so the pixels show the
        // present hover state and not an earlier one.
        palette->window()->contentView()->setNeedsDisplay(true);
        testsupport::RunMainLoopFor(30ms);
        std::vector<UInt32> pixels;
        int width = 0, height = 0;
        PlatformCopyWindowPixels(panel, &pixels, &width, &height);
        // Pixels lie row by row from the top, so the index is y times the width plus x. Red, green
        // and blue fill the low three bytes: 0x00204060 gives 32, 64 and 96.
        const UInt32 p = pixels[size_t(at.y) * size_t(width) + size_t(at.x)];
        return {int((p >> 16) & 0xFF), int((p >> 8) & 0xFF), int(p & 0xFF)};
    }
    // The first 'cwin' window is the front document window; the palette answers 'FWin' and is not
    // counted. The pointer is for comparison, as the reference behind it ends with this call.
    CWindow* FrontWindow() { return manager->GetNthWindow(1, 'cwin').Get(); }

    AEValue* previousApplication = nullptr;
    SmartPtr<InertApplication> application;
    std::unique_ptr<CWindowManager> manager;
    std::vector<SmartPtr<ListedWindow>> windows;
    std::vector<SmartPtr<CZendrelTextDocument>> documents;
    CWindowListFloater* floater = nullptr;
    XQWindowListPanelController* palette = nullptr;
    XQWindowListOutlineView* outline = nullptr;
    WindowRef panel = nullptr;
};

TEST_F(WindowListPaletteTest, ListsEveryWindowAndDocumentAndFollowsTheList) {
    NSAutoreleasePool pool;
    ListedWindow* alpha = Open("Alpha", {"notes"});
    Open("Project", {"one", "two"}, true);
    ShowPalette();
    EXPECT_EQ(CWindowListFloater::Current(), floater);
    EXPECT_EQ('FWin', floater->GetClass());
    // The project is still collapsed, so it takes one row, named after its current document "two".
    EXPECT_EQ((std::vector<std::string>{"notes", "two"}), Rows());

    // The project's row expands through its triangle; its documents follow it.
    NSRect projectRow = outline->rectOfRow(1);
    // Eight points from the left edge lies on the triangle and not on the title, so the row
    // expands.
    Click({8, projectRow.origin.y + projectRow.size.height / 2});
    EXPECT_EQ((std::vector<std::string>{"notes", "two", "  one", "  two"}), Rows());

    // A new window comes last; a closed one leaves; the expansion stays.
    Open("Zeta", {"zeta"});
    Close(alpha);
    // Both changes have reached the manager, but the main loop has not run since, so the old rows
    // must still be there.
    EXPECT_EQ((std::vector<std::string>{"notes", "two", "  one", "  two"}), Rows()) << "not before the delay";
    Settle();
    EXPECT_EQ((std::vector<std::string>{"two", "  one", "  two", "zeta"}), Rows());

    // A document added to the project is added to its expanded row in place.
    windows[0]->AddDocument(Document("three").Get());
    // Close took alpha out of the vector, so windows[0] is now the project. The change is
    // announced by hand, as Open does for a new window.
    manager->WindowListChanged();
    Settle();
    // The project's own row changes its name too, since "three" is now its current document.
    EXPECT_EQ((std::vector<std::string>{"three", "  one", "  two", "  three", "zeta"}), Rows());
}

TEST_F(WindowListPaletteTest, ABurstOfChangesGivesOneUpdateATenthOfASecondAfterTheLast) {
    NSAutoreleasePool pool;
    Open("Alpha", {"notes"});
    ShowPalette();
    ASSERT_EQ((std::vector<std::string>{"notes"}), Rows());
    Open("Beta", {"beta"});
    // Ten rounds of 15 ms keep every gap far below the delay of 100 ms, so each change must push
    // the update back.
    for (int i = 0; i < 10; ++i) {
        testsupport::RunMainLoopFor(15ms);
        manager->WindowListChanged();
    }
    // 150 ms after the first change, but within the delay of the last one.
    testsupport::RunMainLoopFor(40ms);
    // About 190 ms have passed since Beta opened, so a delay counted from the first change would
    // have run out by now. Only 40 ms have passed since the last one.
    EXPECT_EQ((std::vector<std::string>{"notes"}), Rows());
    EXPECT_TRUE(palette->hasPendingUpdate());
    // Brings the time since the last change to about 140 ms, past the delay.
    testsupport::RunMainLoopFor(100ms);
    EXPECT_EQ((std::vector<std::string>{"notes", "beta"}), Rows());
    EXPECT_FALSE(palette->hasPendingUpdate());
}

TEST_F(WindowListPaletteTest, ClicksSelectWindowsAndDocumentsAndTheSelectionFollowsTheFront) {
    NSAutoreleasePool pool;
    ListedWindow* alpha = Open("Alpha", {"notes"});
    ListedWindow* project = Open("Project", {"one", "two"}, true);
    ShowPalette();
    outline->expandItem(outline->itemAtRow(1));
    // Runs the update at once, so the check of the selection need not wait for the delay.
    palette->doCoalescedUpdates();
    // The front window's current document is selected.
    EXPECT_EQ(RowNamed("  two"), outline->selectedRow());

    Click(Point(RowNamed("notes"), 0));
    EXPECT_EQ(alpha, FrontWindow());
    palette->doCoalescedUpdates();
    EXPECT_EQ(RowNamed("notes"), outline->selectedRow());

    // The row is looked up by name again, since its number depends on what is listed at that
    // moment.
    Click(Point(RowNamed("  one"), 0));
    EXPECT_EQ(project, FrontWindow());
    // The call hands over a reference, which is released after the comparison.
    CDocument* current = project->GetCurrentDocument();
    EXPECT_EQ(Document("one").Get(), current);
    current->Release();
    manager->WindowChanged(project);
    Settle();
    EXPECT_EQ(RowNamed("  one"), outline->selectedRow());
}

TEST_F(WindowListPaletteTest, TheCloseWidgetShowsUnderTheMouseAndClosesWithoutSelecting) {
    NSAutoreleasePool pool;
    ListedWindow* alpha = Open("Alpha", {"notes"});
    Open("Beta", {"beta"});
    ShowPalette();
    // Beta was opened last and is in front, so its row is the one selected before any click.
    const NSInteger selected = outline->selectedRow();
    ASSERT_EQ(RowNamed("beta"), selected);
    const NSPoint alphaWidget = Point(RowNamed("notes"), XQWindowListOutlineView::kCloseColumn);
    const NSPoint betaWidget = Point(RowNamed("beta"), XQWindowListOutlineView::kCloseColumn);

    // The hover image (darker) under the mouse, the plain one elsewhere.
    Mouse(kPlatformMouseMove, alphaWidget);
    // Both samples lie four pixels left of their widget's centre, so they compare much the same
    // part of the image.
    const cocoatest::Rgb hovered = Pixel({alphaWidget.x - 4, alphaWidget.y});
    const cocoatest::Rgb plain = Pixel({betaWidget.x - 4, betaWidget.y - 1});
    // The ranges leave a gap: hovered red is below 120, plain red between 140 and 200. The upper
    // limit also makes a cell fail that shows only a bright background.
    EXPECT_LT(hovered.r, 120) << hovered;
    EXPECT_GT(plain.r, 140) << plain;
    EXPECT_LT(plain.r, 200) << plain;

    // A click on it asks the window to close (its clean document does not
    // ask) and leaves the selection alone.
    Click(alphaWidget);
    testsupport::RunMainLoopFor(30ms);
    EXPECT_EQ(selected, outline->selectedRow());
    ASSERT_EQ(1u, gCloseEvents.size());
    // The window is named by its unique ID, and 'no  ' says that nothing needs saving.
    EXPECT_EQ("cwin:ID  :no  ", gCloseEvents[0]);
    (void)alpha;

    // With Option held: every window.
    gCloseEvents.clear();
    // The recorder closed nothing, so both rows are where they were and the point worked out
    // earlier still hits Beta's widget.
    Click(betaWidget, optionKey);
    testsupport::RunMainLoopFor(30ms);
    EXPECT_EQ(selected, outline->selectedRow());
    ASSERT_EQ(1u, gCloseEvents.size());
    // With Option the object is given by index instead of by ID, and no 'savo' is sent, hence the
    // "-".
    EXPECT_EQ("cwin:indx:-", gCloseEvents[0]);
}

TEST_F(WindowListPaletteTest, ClosingADocumentShownInAnotherWindowOnlyLetsItGoHere) {
    NSAutoreleasePool pool;
    // "one" is also opened in the next window, and Document returns the same object for both.
    ListedWindow* project = Open("Project", {"one", "two", "three"}, true);
    Open("Other", {"one"});
    ShowPalette();
    outline->expandItem(outline->itemAtRow(RowNamed("three")));
    palette->doCoalescedUpdates();
    // The last row is the other window, named after its only document; the indented "  one"
    // belongs to the project.
    ASSERT_EQ((std::vector<std::string>{"three", "  one", "  two", "  three", "one"}), Rows());

    Click(Point(RowNamed("  one"), XQWindowListOutlineView::kCloseColumn));
    // Checked before Settle: the window lets go of the document during the click, while the row
    // leaves only with the next update.
    EXPECT_EQ(2, project->CountDocumentsOfClass('****'));
    EXPECT_TRUE(gCloseEvents.empty());
    Settle();
    EXPECT_EQ((std::vector<std::string>{"three", "  two", "  three", "one"}), Rows());

    // A document only this window shows closes through 'core'/'clos';
    // Option closes every document.
    Click(Point(RowNamed("  two"), XQWindowListOutlineView::kCloseColumn));
    testsupport::RunMainLoopFor(30ms);
    ASSERT_EQ(1u, gCloseEvents.size());
    // This close is only recorded, so "  two" keeps its row and can be clicked again with Option.
    EXPECT_EQ("TxtD:ID  :no  ", gCloseEvents[0]);
    gCloseEvents.clear();
    Click(Point(RowNamed("  two"), XQWindowListOutlineView::kCloseColumn), optionKey);
    testsupport::RunMainLoopFor(30ms);
    ASSERT_EQ(1u, gCloseEvents.size());
    EXPECT_EQ("docu:indx:-", gCloseEvents[0]);
}

TEST_F(WindowListPaletteTest, SavingAnUntitledDocumentOnCloseAsksForAFileThenCloses) {
    NSAutoreleasePool pool;
    Open("Project", {"one", "draft", "three"}, true);
    ShowPalette();
    outline->expandItem(outline->itemAtRow(0));
    palette->doCoalescedUpdates();
    // Holds a reference of its own, so the document outlives whatever the close does to it.
    SmartPtr<CDocument> draft = Document("draft");
    draft->SetDirty(true);
    // Must be set before the click, or the recorded save would leave the draft changed.
    gSavedDocument = draft.Get();
    // Declared before the responder, which refers to it, so it is destroyed after the responder.
    std::vector<std::string> asked;
    StModalResponder responder([&](const ModalQuestion& question) {
        asked.push_back(question.title);
        return 0;  // Save, then Save in the panel
    });
    Click(Point(RowNamed("  draft"), XQWindowListOutlineView::kCloseColumn));
    // The questions, the save and the close follow one another through the main loop, so the test
    // waits for the last step, for three seconds at most.
    ASSERT_TRUE(testsupport::RunMainLoopUntil([&] { return !gCloseEvents.empty(); }, std::chrono::seconds(3)));
    EXPECT_EQ(2u, asked.size());
    EXPECT_EQ("Save As:", asked.back());
    ASSERT_EQ(1u, gSaveEvents.size());
    // Zero is the position of the match, so the file name must begin with "draft"; an extension
    // may follow.
    EXPECT_EQ(0u, gSaveEvents[0].find("draft")) << gSaveEvents[0];
    // The close still says 'no  ', as the save has already been made by an event of its own.
    EXPECT_EQ((std::vector<std::string>{"TxtD:ID  :no  "}), gCloseEvents);
}

TEST_F(WindowListPaletteTest, ZoomingFitsTheWidestTitleAndTheRowsKeepingTheTopFromTheBoxAndTheCommand) {
    NSAutoreleasePool pool;
    Open("Alpha", {"a document with a rather long name indeed"});
    Open("Beta", {"b"});
    ShowPalette();
    NSWindow* window = palette->window();
    const NSRect before = window->frame();
    // Called directly, this only works out the frame; the window does not move until it is zoomed
    // further down.
    const NSRect zoomed = palette->windowWillUseStandardFrame(window, NSMakeRect(0, 0, 1000, 800));
    const NSFont* font = NSFont::systemFontOfSize(NSFont::smallSystemFontSize());
    // Measures the text as the row shows it, with the em space and the tab in front of the name,
    // in the small system font.
    const CGFloat title = font->widthOfString(NSSTR("\u2003\ta document with a rather long name indeed"));
    EXPECT_GE(zoomed.size.width, title + NSOutlineView::kIndentation + 18);
    // The upper limit allows less than 20 points of slack, so a width that ignores the titles
    // fails as well as one that cuts them off.
    EXPECT_LT(zoomed.size.width, title + NSOutlineView::kIndentation + 18 + 20);
    // The part of the frame above the content. The panel's height is measured with it, while the
    // rows fill only the content.
    const CGFloat titleBar = before.size.height - window->contentRectForFrameRect(before).size.height;
    EXPECT_EQ(2 * (outline->rowHeight() + outline->intercellSpacing().height) + titleBar, zoomed.size.height);
    // Frames have their origin at the bottom left, so the top is the origin plus the height.
    // Growing or shrinking must move the origin to keep that sum.
    EXPECT_EQ(before.origin.y + before.size.height, zoomed.origin.y + zoomed.size.height);
    // Never taller than the default frame.
    EXPECT_EQ(20, palette->windowWillUseStandardFrame(window, NSMakeRect(0, 0, 1000, 20)).size.height);

    // The zoom box (the window system's maximize) and the Zoom command both
    // take the palette there, within its minimum size, and back; the
    // floater's own zoomed size is the panel's minimum, its maximum while
    // zooming to the maximum.
    ASSERT_EQ(noErr, PlatformDeliverMaximize(panel));
    Settle();
    const NSRect shown = window->frame();
    // The zoomed frame does not take the minimum into account, so the expected size is the larger
    // of the two.
    EXPECT_EQ(shown.size.width, std::max(zoomed.size.width, window->minSize().width));
    EXPECT_EQ(shown.size.height, std::max(zoomed.size.height, window->minSize().height)) << "within the minimum";
    EXPECT_EQ(shown.origin.y + shown.size.height, before.origin.y + before.size.height);
    EXPECT_TRUE(floater->IsZoomed());

    floater->SetZoomed(false);
    EXPECT_EQ(window->frame().size.width, before.size.width);
    EXPECT_EQ(window->frame().size.height, before.size.height);
    EXPECT_FALSE(floater->IsZoomed());
    floater->SetZoomed(true);
    // The command must arrive at the width that the zoom box gave.
    EXPECT_EQ(window->frame().size.width, shown.size.width);

    // Gives the maximum known values, so that the 500 and 640 below can come only from here.
    window->setMaxSize(NSMakeSize(500, 640));
    EXPECT_EQ(floater->GetZoomedWidth(), 120) << "the panel's minimum width";
    floater->SetZoomToMaximum(true);
    EXPECT_EQ(floater->GetZoomedWidth(), 500);
    EXPECT_EQ(floater->GetZoomedHeight(), 640);
    // Puts the mode back before the palette is closed.
    floater->SetZoomToMaximum(false);
}

}  // namespace
