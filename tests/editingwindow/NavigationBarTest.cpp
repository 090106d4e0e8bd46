// The navigation bar in a real window that mixes in its host: shown by its
// switches, its items following the window's current document, the
// function pop-up listing a C file's functions and jumping to the chosen
// one, the documents pop-up naming documents by ID, and the document icon.
// Clicks are real mouse events in the window.

#include "BarsTestSupport.h"

#include "Graphics/CGImage.h"
#include "HIToolbox/Drag.h"
#include "CoreFoundation/ModalAnswers.h"
#include "documents/DocumentTextView.h"
#include "editingwindow/CCounterpartStatusBarItem.h"
#include "editingwindow/CCurrentFunctionStatusBarItem.h"
#include "editingwindow/CIncludesMenuStatusBarItem.h"
#include "editingwindow/CMarkerMenuStatusBarItem.h"
#include "editingwindow/CNavbarDocumentIconWidget.h"
#include "editingwindow/CNavbarDocumentPopupWidget.h"
#include "editingwindow/CNavbarView.h"
#include "editingwindow/MNavigationBarHost.h"
#include "editingwindow/NavigationBarItems.h"
#include "editingwindow/StatusItemActions.h"
#include "editingwindow/TextOptionsNavBarItem.h"
#include "foundation/BroadcastMessages.h"
#include "foundation/CRangeList.h"
#include "windows/CViewManager.h"

#include <algorithm>

using namespace barstest;

namespace {

// The last key starts with "Toolbar" yet also controls an item in this bar, so it has to be set
// and removed with the others. A switch missing from this list would keep its value from one test
// to the next.
const char* const kNavbarSwitches[] = {"NavbarShowDocumentNavigation", "NavbarShowFunctionMenu",
                                       "NavbarShowMarkerMenu",         "NavbarShowCounterpartButton",
                                       "NavbarShowIncludedFilesMenu",  "NavbarShowDocumentIcon",
                                       "ToolbarShowTextOptionsMenu"};

// Writes an explicit value for each key, so false here means a stored "off" and not a missing
// preference; TearDown removes the keys afterwards.
void SetNavbarSwitches(bool on) {
    for (const char* key : kNavbarSwitches)
        SetBooleanPreference(key, on);
}

// A text view below the navigation bar, as a document's view.
class BarTextView : public CTextView, public DocumentTextView {
public:
    BarTextView(CWindow* window, CTextDocument* document)
        : CTextView(window, document->GetTextStorage(), document, true, true) {}
    // Two bases declare this method, and GetTextStorage below, so each override names CTextView's
    // version. Without the qualifier the call would reach this same override and recurse without
    // end.
    bool CanModifyText() override { return CTextView::CanModifyText(); }
    CTextStorage* GetTextStorage() override { return CTextView::GetTextStorage(); }
    // The remaining overrides only satisfy the interface: copying ranges reports success but
    // leaves the list as it was, and there is no document state to apply or hand out.
    OSErr CopySelectionRanges(CRangeList&) override { return noErr; }
    void ApplyDocumentState(CFDictionaryRef, const AERecord*, CFArrayRef, CFArrayRef) override {}
    CFDictionaryRef CopyDocumentState() override { return nullptr; }
};

// A window with a navigation bar over one text view per document.
class NavbarWindow : public CWindow, public MNavigationBarHost, public MNavbarDocumentSource {
public:
    // The tests set the switches before they construct this window. The bar gets its frame, goes
    // into the view manager and is named as the host's bar before its items are added.
    NavbarWindow() : CWindow(CFSTR("BasicWindows"), CFSTR("BasicDocumentWindow"), false, nullptr) {
        // The order is top, left, bottom, right, so the content is 900 wide (940 - 40) and 400
        // high (460 - 60). The frames of the bar and the text views repeat these two numbers and
        // must change with them.
        QDRect content = {60, 40, 460, 940};
        SetWindowBounds(GetWindowRef(), kWindowContentRgn, &content);
        bar = new CNavbarView(this);
        bar->SetFrame(Rect(0, 0, kNavigationBarHeight, 900));
        GetViewManager()->AddView(bar, nullptr, nullptr, false);
        SetNavigationBarView(bar);
        AddNavigationBarItems(bar, this);
        Show();
        SelectWindow(GetWindowRef());
        // Activation may arrive only through the main loop, so the constructor waits for it; the
        // tests can then click and type into an active window straight away.
        testsupport::RunMainLoopUntil([&] { return IsActive(); });
    }

    void Add(CTextDocument* document) {
        auto* view = new BarTextView(this, document);
        // The view starts where the bar ends. With the bar hidden the height is 0 and the text
        // takes the whole content.
        view->SetFrame(Rect(GetNavigationBarHeight(), 0, 400, 900));
        view->InitPEView();
        GetViewManager()->AddView(view, nullptr, nullptr, true);
        // The entry must be in the list before Select runs, because Select looks the document up
        // there. Growing the vector can also move its entries and leave fCurrent pointing at old
        // memory; Select sets it again at once.
        fDocuments.push_back({document, view});
        Select(document);
    }
    void Select(CDocument* document) {
        // Cleared first, so that selecting a document this window does not hold leaves no current
        // document and hides each view.
        fCurrent = nullptr;
        for (auto& [each, view] : fDocuments) {
            view->SetVisible(each == document);
            if (each == document) {
                fCurrent = &each;
                each->SetActiveView(view);
            }
        }
        // Sent last, when the views and fCurrent are already up to date, because a listener may
        // ask the host for its current document or text view while it handles the message. The
        // casts go through CWindow to settle which base's address is sent as the broadcaster.
        BroadcastMessage(kMsgTolvarEditingWindowDidSelectDocument, static_cast<TObject*>(static_cast<CWindow*>(this)), document, kBroadcastParamPointer);
    }
    void Remove(CTextDocument* document) {
        // The first message goes out while the document is still listed and its view can still be
        // looked up, so listeners can let go of it in an orderly way.
        BroadcastMessage(kMsgTolvarEditingWindowWillRemoveDocument, static_cast<TObject*>(static_cast<CWindow*>(this)), document, kBroadcastParamPointer);
        std::erase_if(fDocuments, [&](const auto& entry) { return entry.first == document; });
        // Erasing shifts the later entries, so a pointer into the vector can't be kept. No other
        // document is chosen in its place: the window then has no current document, even if some
        // remain, and the second message says so with null.
        fCurrent = nullptr;
        BroadcastMessage(kMsgTolvarEditingWindowDidSelectDocument, static_cast<TObject*>(static_cast<CWindow*>(this)), nullptr, kBroadcastParamPointer);
    }
    // A linear search that gives null for a document not in the window; the two host lookups below
    // pass that null on to their callers.
    BarTextView* ViewOf(CDocument* document) {
        for (auto& [each, view] : fDocuments)
            if (each == document)
                return view;
        return nullptr;
    }

    DocumentTextView* GetFocusTextView() override { return fCurrent ? ViewOf(*fCurrent) : nullptr; }
    DocumentTextView* GetTextViewForDocument(CDocument* document) override { return ViewOf(document); }

    CWindow* GetNavbarWindow() override { return this; }
    // fCurrent points at the list's own pointer, hence the extra dereference; with nothing
    // selected the answer is null.
    CDocument* GetNavbarCurrentDocument() override { return fCurrent ? *fCurrent : nullptr; }
    // Made anew at each call and kept until the next, as a host keeps its menu.
    MenuRef CopyDocumentsMenu() override {
        MenuRef menu = nullptr;
        CreateNewMenu(0, 0, &menu);
        // Resetting fMenu releases the menu of the previous call and takes over the new one.
        // Despite the method's name the caller gets no reference of its own and must not release
        // the result, which is valid only until the next call.
        fMenu.reset(menu);
        for (auto& [document, view] : fDocuments) {
            auto title = Adopt(document->CopyTitle());
            MenuItemIndex item = 0;
            AppendMenuItemTextWithCFString(menu, title, 0, 0, &item);
            // Once closedIDs has an entry, every item carries the last of those IDs in place of
            // its document's own, which imitates a menu that has outlived its documents.
            const UInt32 id = closedIDs.empty() ? document->GetUniqueID() : closedIDs.back();
            // The ID travels with the item as a property, so a choice does not depend on the
            // item's title or position, both of which could be shared or change.
            SetMenuItemProperty(menu, item, kDocumentItemCreator, kDocumentItemTag, sizeof id, &id);
        }
        return menu;
    }
    // Menu items are numbered from 1, so 0 names no item as the current one.
    MenuItemIndex GetCurrentDocumentMenuItem() override { return 0; }
    // Compares IDs and never touches a stored document pointer. An unknown ID returns the error
    // before Select is called, so the current document stays as it was.
    OSStatus SelectDocumentFromMenu(UInt32 documentID) override {
        for (auto& [document, view] : fDocuments)
            if (document->GetUniqueID() == documentID) {
                Select(document);
                return noErr;
            }
        return errAENoSuchObject;
    }

    CNavbarView* bar = nullptr;  // owned by the view manager
    std::vector<UInt32> closedIDs;  // a menu made before these documents closed

private:
    // Neither pointer is deleted here: the tests hold the documents through OpenedFile, and the
    // views were handed to the view manager.
    std::vector<std::pair<CTextDocument*, BarTextView*>> fDocuments;
    // Points into an entry of fDocuments, so each change to that vector must be followed by
    // setting it anew, as Add does through Select and Remove does directly.
    CTextDocument** fCurrent = nullptr;
    // ReleaseMenu runs when the menu is replaced or the window is destroyed; a unique_ptr does not
    // call its deleter for null, so a window whose menu was never asked for is fine.
    std::unique_ptr<OpaqueMenuRef, OSStatus (*)(MenuRef)> fMenu{nullptr, ReleaseMenu};
};

// Writes the contents to disk before opening, since the document is read from the file. The path
// is kept because tests compare it with what the bar reports, and the smart pointer holds the
// document for the length of the test.
struct OpenedFile {
    OpenedFile(const std::filesystem::path& folder, const std::string& name, const std::string& contents) {
        path = folder / name;
        testsupport::WriteFile(path, contents);
        document = OpenDocumentFile(path);
    }
    std::filesystem::path path;
    SmartPtr<CZendrelTextDocument> document;
};

// Returns the first item of the wanted dynamic type, or null if the bar has none. Most callers use
// the result unchecked and rely on SetUp having turned all the switches on.
template <class Item>
Item* FindItem(CNavbarView* bar) {
    for (size_t i = 0; i < bar->CountItems(); ++i)
        if (auto* item = dynamic_cast<Item*>(bar->GetItem(i)))
            return item;
    return nullptr;
}

// Clicks the middle of the item, using whole-number division: an item from 100 to 175 is hit at x
// = 275 / 2 = 137. The coordinates come from the bar, which sits at the window content's origin,
// so they need no conversion.
void ClickItem(NavbarWindow& window, CStatusBarItem* item, UInt32 modifiers = 0) {
    const Rect r = window.bar->GetItemRect(item);
    const HIPoint p = CGPointMake((r.left + r.right) / 2, (r.top + r.bottom) / 2);
    WindowRef ref = window.GetWindowRef();
    // The release is queued before the press is sent, because handling the press may run a
    // tracking loop that ends only when the button goes up. The values are captured by copy since
    // the block runs later.
    testsupport::Later(0.03, [ref, p, modifiers] { PlatformDeliverMouse(ref, kPlatformMouseRelease, p, 1, modifiers); });
    PlatformDeliverMouse(ref, kPlatformMousePress, p, 1, modifiers);
    // 80 ms is longer than the 30 ms delay of the release, so the release has been delivered by
    // the time the click returns.
    testsupport::RunMainLoopFor(std::chrono::milliseconds(80));
}

// The tests depend on this text's shape: one include line, then two functions in the order square,
// main. Offset 0 lies outside both, and "square" also occurs inside main, so a plain search for
// that name is not enough to tell the functions apart.
const char* const kFunctions =
    "#include \"util.h\"\n"
    "\n"
    "static int square(int x)\n"
    "{\n"
    "\treturn x * x;\n"
    "}\n"
    "\n"
    "int main(void)\n"
    "{\n"
    "\treturn square(3);\n"
    "}\n";

class NavigationBarTest : public ::testing::Test {
protected:
    // The languages come first because the function list of a C file depends on them, and the
    // switches must be on before a test makes its window.
    void SetUp() override {
        LoadLanguages();
        DocumentWindow::SetDefaults();
        SetNavbarSwitches(true);
        folder = testsupport::MakeTemporaryFolder("navbar");
    }
    void TearDown() override {
        SetNavbarSwitches(false);
        // Removing the keys leaves no stored value behind, neither on nor off, so later tests see
        // the preferences as if unset.
        for (const char* key : kNavbarSwitches)
            RemovePreference(key);
        std::error_code ignored;
        // The overload with an error code does not throw, so a file that can't be deleted does not
        // turn into a failure of the test.
        std::filesystem::remove_all(folder, ignored);
    }
    std::filesystem::path folder;
};

}  // namespace

TEST_F(NavigationBarTest, TheBarShowsWhileASwitchIsOnAndItsHeightFollows) {
    struct Case {
        std::vector<const char*> on;
        bool wanted;
    };
    // The text options switch adds an item but does not keep the bar open by itself, so its row
    // expects false like the row with no switch at all.
    const Case cases[] = {
        {{}, false},
        {{"ToolbarShowTextOptionsMenu"}, false},
        {{"NavbarShowIncludedFilesMenu"}, true},
        {{"NavbarShowDocumentIcon"}, true},
    };
    for (const Case& c : cases) {
        // SetUp turned everything on, so each case starts by clearing all seven switches;
        // otherwise the earlier ones would decide the result.
        SetNavbarSwitches(false);
        for (const char* key : c.on)
            SetBooleanPreference(key, true);
        // The guard in the message matters for the first case, whose list is empty and has no
        // element 0 to print.
        EXPECT_EQ(IsNavigationBarWanted(), c.wanted) << (c.on.empty() ? "none" : c.on[0]);
        NavbarWindow window;
        EXPECT_EQ(window.IsNavigationBarVisible(), c.wanted);
        // The height is checked as a plain 16, not through the constant, so a change of the bar's
        // height shows up here. A hidden bar must give 0, because Add uses this value as the top
        // of the text view.
        EXPECT_EQ(window.GetNavigationBarHeight(), c.wanted ? 16 : 0);
        window.Close(kAESaveOptionDontSave, nullptr);
    }
}

TEST_F(NavigationBarTest, ItemsStandInTheirOrderAndFollowTheCurrentDocument) {
    NavbarWindow window;
    CNavbarView* bar = window.bar;
    // An assertion, not an expectation, since the lines below index items 0 to 6 directly.
    ASSERT_EQ(bar->CountItems(), 7u);
    EXPECT_NE(dynamic_cast<TextOptionsNavBarItem*>(bar->GetItem(0)), nullptr);
    EXPECT_NE(dynamic_cast<CNavbarDocumentPopupWidget*>(bar->GetItem(1)), nullptr);
    EXPECT_NE(dynamic_cast<CCurrentFunctionStatusBarItem*>(bar->GetItem(2)), nullptr);
    EXPECT_NE(dynamic_cast<CMarkerMenuStatusBarItem*>(bar->GetItem(3)), nullptr);
    EXPECT_NE(dynamic_cast<CCounterpartStatusBarItem*>(bar->GetItem(4)), nullptr);
    EXPECT_NE(dynamic_cast<CIncludesMenuStatusBarItem*>(bar->GetItem(5)), nullptr);
    EXPECT_NE(dynamic_cast<CNavbarDocumentIconWidget*>(bar->GetItem(6)), nullptr);
    // Without a document: nothing attached, the icon hidden, the documents
    // pop-up with no narrowest width.
    auto* icon = FindItem<CNavbarDocumentIconWidget>(bar);
    auto* documents = FindItem<CNavbarDocumentPopupWidget>(bar);
    EXPECT_FALSE(icon->IsVisible());
    // With no document there is no title to show, so the pop-up asks for no room at all; the same
    // item is 75 wide once a document is added.
    EXPECT_EQ(documents->GetWidth(), 0);

    OpenedFile source(folder, "square.c", kFunctions);
    OpenedFile notes(folder, "notes.txt", "plain notes\n");
    // Only the C file joins the window here. The notes document is open but not yet listed, so the
    // items can follow only the first one.
    window.Add(source.document.Get());
    auto* function = FindItem<CCurrentFunctionStatusBarItem>(bar);
    auto* includes = FindItem<CIncludesMenuStatusBarItem>(bar);
    // The items are expected to attach during Add, through the message sent by Select, with no run
    // of the main loop in between.
    EXPECT_EQ(function->GetTextView(), window.ViewOf(source.document.Get()));
    EXPECT_TRUE(function->IsVisible());
    EXPECT_TRUE(includes->IsVisible());
    EXPECT_TRUE(icon->IsVisible());
    EXPECT_EQ(documents->GetWidth(), 75);
    // Left-aligned items from the left, right-aligned ones from the right end.
    EXPECT_LT(bar->GetItemRect(bar->GetItem(0)).left, bar->GetItemRect(documents).left);
    // (neighbours share one pixel column)
    EXPECT_LE(bar->GetItemRect(function).right, bar->GetItemRect(includes).left + 1);
    EXPECT_LE(bar->GetItemRect(includes).right, bar->GetItemRect(icon).left + 1);

    // A language that lists no functions hides the function and include items.
    window.Add(notes.document.Get());
    // The icon must have moved from the first document's view to the second's, which shows that
    // items are re-attached and not only attached once.
    EXPECT_EQ(icon->GetTextView(), window.ViewOf(notes.document.Get()));
    EXPECT_FALSE(function->IsVisible());
    EXPECT_FALSE(includes->IsVisible());
    // The icon turns to its modified rendering with unsaved changes.
    EXPECT_FALSE(icon->ShowsModified());
    // Nothing is typed; setting the flag on the document must reach the icon directly.
    notes.document->SetDirty(true);
    EXPECT_TRUE(icon->ShowsModified());
    // A leaving document detaches the items.
    window.Remove(notes.document.Get());
    // The C file is still in the window at this point, but Remove selects nothing in its place, so
    // the icon has no view and hides.
    EXPECT_EQ(icon->GetTextView(), nullptr);
    EXPECT_FALSE(icon->IsVisible());
    window.Close(kAESaveOptionDontSave, nullptr);
}

TEST_F(NavigationBarTest, TheFocusedTextViewBelowLeavesTheBarsTextWhole) {
    NavbarWindow window;
    OpenedFile source(folder, "typing.c", "int x;\n");
    window.Add(source.document.Get());
    CTextView* view = window.ViewOf(source.document.Get());
    // The case is about a text view that has the focus, so the focus is set and then asserted;
    // without it the picture below would prove nothing.
    window.GetViewManager()->EnsureFocus();
    ASSERT_EQ(window.GetViewManager()->GetFocusView(), static_cast<CView*>(view));
    // Draws at once, and the short run of the main loop then lets any queued drawing reach the
    // window before its pixels are copied.
    window.GetViewManager()->RenderNow();
    testsupport::RunMainLoopFor(std::chrono::milliseconds(50));
    DocumentWindow::Image image;
    PlatformCopyWindowPixels(window.GetWindowRef(), &image.pixels, &image.width, &image.height);
    // The descenders of the title's "y", "p" and "g" lie in the bar's last
    // rows, which the view below must not erase.
    Rect title = window.bar->GetItemRect(FindItem<CNavbarDocumentPopupWidget>(window.bar));
    // An item with no width would hold no pixels, and the count below would then fail for a
    // misleading reason.
    ASSERT_GT(title.right, title.left);
    // Narrows the rectangle to the bar's last five rows: with a height of 16 that is from 11 up to
    // 16. The title "typing.c" was chosen for its letters that reach down there.
    title.top = SInt16(kNavigationBarHeight - 5);
    title.bottom = SInt16(kNavigationBarHeight);
    EXPECT_GT(image.CountDark(title), 3);
    window.Close(kAESaveOptionDontSave, nullptr);
}

TEST_F(NavigationBarTest, TheFunctionPopupListsTheFunctionsAndJumpsToTheChosenOne) {
    NavbarWindow window;
    OpenedFile source(folder, "square.c", kFunctions);
    window.Add(source.document.Get());
    CTextView* view = window.ViewOf(source.document.Get());
    auto* function = FindItem<CCurrentFunctionStatusBarItem>(window.bar);
    // Puts the caret at the start of the include line, outside both functions, so the label has a
    // known starting text.
    view->SetSelection(0, 0, -1, false, true);
    testsupport::RunMainLoopFor(std::chrono::milliseconds(50));
    auto outside = Adopt(function->CopyLabel());
    EXPECT_EQ(UTF8(outside), "No function selected");
    // The label reaches the bar's pixels.
    DocumentWindow::Image image;
    PlatformCopyWindowPixels(window.GetWindowRef(), &image.pixels, &image.width, &image.height);
    DocumentWindow::Keep(image, "navigation-bar");
    // More than 20 dark pixels means text was really drawn in the item's area; the exact number
    // depends on the font and is not checked.
    EXPECT_GT(image.CountDark(window.bar->GetItemRect(function)), 20);

    // The chooser stands in for the user at the pop-up: it records the titles offered and picks
    // the one named here.
    MenuChooser chooser;
    chooser.choose = "main";
    ClickItem(window, function);
    ASSERT_EQ(chooser.opened, 1);
    EXPECT_EQ(chooser.titles, (std::vector<std::string>{"square", "main"}));
    SInt32 start = 0, end = 0;
    view->GetSelection(&start, &end);
    const std::string text = kFunctions;
    // rfind with position 0 can match only at the very start, so this is a "begins with" test. The
    // selection must start at the name main, but its length is left open.
    EXPECT_EQ(text.substr(size_t(start), size_t(end - start)).rfind("main", 0), 0u)
        << text.substr(size_t(start), size_t(end - start));
    // The label follows once the user is idle.
    testsupport::RunMainLoopUntil([&] { return UTF8(Adopt(function->CopyLabel()).Get()) == "main"; },
                                  std::chrono::seconds(3));
    // The wait above gives up after three seconds without failing the test, so the label is
    // checked once more here.
    EXPECT_EQ(UTF8(Adopt(function->CopyLabel()).Get()), "main");
    window.Close(kAESaveOptionDontSave, nullptr);
}

// A document large enough to be scanned from the main loop is not scanned
// by the bar when it is shown: the function label waits for the list and
// follows once it comes.
TEST_F(NavigationBarTest, TheFunctionLabelOfALargeDocumentFollowsItsScan) {
    // The setting is shared by all text storages, so it is lowered within a scope object: its
    // destructor puts the old value back even when an ASSERT leaves the test early.
    struct StScanFrom {
        // The member is initialised before the constructor's body runs, so it holds the old value
        // and not 16.
        SInt32 saved = CTextStorage::DeferredFunctionScanFrom();
        StScanFrom() { CTextStorage::DeferredFunctionScanFrom() = 16; }
        ~StScanFrom() { CTextStorage::DeferredFunctionScanFrom() = saved; }
    } scanFrom;
    // The file must be opened after the limit is lowered. The sample text is far longer than 16
    // characters, so it counts as large and its scan is put off, as the next assertion confirms.
    OpenedFile source(folder, "large.c", kFunctions);
    CTextStorage* storage = source.document->GetTextStorage();
    ASSERT_TRUE(storage->IsFunctionScanScheduled());
    NavbarWindow window;
    window.Add(source.document.Get());
    auto* function = FindItem<CCurrentFunctionStatusBarItem>(window.bar);
    window.ViewOf(source.document.Get())->SetSelection(0, 0, -1, false, true);
    // A null label means the list is not known yet, which differs from "No function selected", the
    // answer for a finished list with the caret outside each function.
    EXPECT_EQ(Adopt(function->CopyLabel()).Get(), nullptr);
    // Asking for the label must not start the scan early: it is still scheduled and the count is
    // still 0.
    EXPECT_TRUE(storage->IsFunctionScanScheduled());
    EXPECT_EQ(storage->CountFunctions(), 0);

    testsupport::RunMainLoopUntil([&] { return UTF8(Adopt(function->CopyLabel()).Get()) == "No function selected"; },
                                  std::chrono::seconds(3));
    // The wait ends once the label changes; the scan must be finished by then, with square and
    // main making the count of 2.
    EXPECT_FALSE(storage->IsFunctionScanScheduled());
    EXPECT_EQ(storage->CountFunctions(), 2);
    EXPECT_EQ(UTF8(Adopt(function->CopyLabel()).Get()), "No function selected");
    window.Close(kAESaveOptionDontSave, nullptr);
}

TEST_F(NavigationBarTest, FunctionLabelsCompressWhitespace) {
    // Leading and trailing blanks go away and a run such as "\t\t" becomes one plain space. A
    // single tab is the exception: it turns into a no-break space, while a single newline turns
    // into a plain one.
    const std::pair<const char*, const char*> cases[] = {
        {"  plain ", "plain"},
        {"a\tb", "a\u00A0b"},
        {"two\nlines", "two lines"},
        {"wide   gap\t\tend", "wide gap end"},
    };
    for (const auto& [name, label] : cases) {
        auto text = Adopt(CFStringCreateWithUTF8(name));
        auto made = Adopt(CopyFunctionLabel(text));
        EXPECT_EQ(UTF8(made), label) << name;
    }
}

TEST_F(NavigationBarTest, TheDocumentsPopupSelectsByIDAndReportsAClosedDocument) {
    NavbarWindow window;
    OpenedFile first(folder, "first.c", kFunctions);
    OpenedFile second(folder, "second.txt", "two\n");
    window.Add(first.document.Get());
    window.Add(second.document.Get());
    auto* documents = FindItem<CNavbarDocumentPopupWidget>(window.bar);
    auto title = Adopt(CNavbarDocumentPopupWidget::CopyDocumentTitle(second.document.Get()));
    // Only searched for, since the title may hold more than the file name; after a display path is
    // set, the next check demands that the title is exactly that path.
    EXPECT_NE(UTF8(title).find("second.txt"), std::string::npos);
    second.document->SetDisplayPath(CFSTR("remote:/shown/path"));
    title = Adopt(CNavbarDocumentPopupWidget::CopyDocumentTitle(second.document.Get()));
    EXPECT_EQ(UTF8(title), "remote:/shown/path");

    MenuChooser chooser;
    // The second document is current because it was added last, so choosing the first shows a real
    // change.
    chooser.choose = "first.c";
    ClickItem(window, documents);
    ASSERT_EQ(chooser.opened, 1);
    EXPECT_EQ(window.GetNavbarCurrentDocument(), first.document.Get());
    // A menu whose document has gone since names an ID the window no longer has.
    window.closedIDs.push_back(0xFFFFFFF0u);
    // Calls the host directly, with an ID that belongs to neither document, and expects the error
    // and not a jump to some other document.
    EXPECT_EQ(window.SelectDocumentFromMenu(0xFFFFFFF0u), errAENoSuchObject);
    window.Close(kAESaveOptionDontSave, nullptr);
}

TEST_F(NavigationBarTest, CounterpartsAndTheFolderAreListedWithBackupsOfPresentFilesLeftOut) {
    // Five files cover the rules: square.h is the counterpart, square.c~ is dropped because
    // square.c exists, other.c~ stays because there is no other.c, and the name starting with a
    // dot is left out.
    OpenedFile source(folder, "square.c", kFunctions);
    testsupport::WriteFile(folder / "square.h", "int square(int);\n");
    testsupport::WriteFile(folder / "other.c~", "old\n");
    testsupport::WriteFile(folder / "square.c~", "old\n");
    testsupport::WriteFile(folder / ".hidden", "x\n");
    EXPECT_EQ(FindCounterpartFiles(source.path.string()),
              (std::vector<std::string>{(folder / "square.h").string()}));
    NavbarWindow window;
    window.Add(source.document.Get());
    // No title is set to choose, so the menu is only read and no file is opened by the click.
    MenuChooser chooser;
    ClickItem(window, FindItem<CCounterpartStatusBarItem>(window.bar));
    ASSERT_EQ(chooser.opened, 1);
    // The counterpart comes first with its full path, then a separator, recorded as an empty
    // title, then the header and the folder's files by bare name in sorted order.
    const std::vector<std::string> expected = {(folder / "square.h").string(), "", "Also in " + folder.filename().string() + ":",
                                               "other.c~", "square.c", "square.h"};
    std::vector<std::string> titles = chooser.titles;
    // The menu may shorten the home folder to "~". Dropping the first two characters turns
    // "~/a/square.h" into "a/square.h", which is joined to the test's home folder. Only the first
    // title is a path, so only it needs this.
    if (!titles.empty() && titles[0].rfind("~", 0) == 0)
        titles[0] = (testsupport::TemporaryHome() / titles[0].substr(2)).string();
    EXPECT_EQ(titles, expected);
    // Each file's item shows a document icon; the header and separator none.
    EXPECT_EQ(chooser.withIcons, (std::vector<std::string>{chooser.titles[0], "other.c~", "square.c", "square.h"}));
    window.Close(kAESaveOptionDontSave, nullptr);
}

TEST_F(NavigationBarTest, TheIconsClicksGoToTheirPresentersAndTheMarkerMenuHasItsCommands) {
    NavbarWindow window;
    OpenedFile source(folder, "square.c", kFunctions);
    window.Add(source.document.Get());
    std::vector<std::string> journal;
    // Both handlers are replaced by ones that write to the journal, so no panel opens. They
    // capture it by reference and are therefore cleared again further down, before it goes out of
    // scope.
    SetDocumentInfoPresenter(
        [&](CTextView*, const char* path, HIPoint, UInt32 tabs) {
            journal.push_back(std::string("info ") + path + " tab " + std::to_string(tabs));
        });
    SetDocumentFileRevealer(
        [&](CTextView*, const char* path, HIPoint) { journal.push_back(std::string("reveal ") + path); });
    auto* icon = FindItem<CNavbarDocumentIconWidget>(window.bar);
    ClickItem(window, icon);
    ClickItem(window, icon, cmdKey);
    // The order proves which click went where: the plain one asks for the information, the one
    // with the Command key reveals the file.
    EXPECT_EQ(journal, (std::vector<std::string>{"info " + source.path.string() + " tab 2", "reveal " + source.path.string()}));
    SetDocumentInfoPresenter(nullptr);
    SetDocumentFileRevealer(nullptr);

    // The marker's range is simply returned as the selection, so 17 and 23 are the numbers
    // expected below after it is chosen.
    source.document->GetTextStorage()->AddMarker(17, 23, CFSTR("square's start"), true);
    MenuChooser chooser;
    chooser.choose = "square's start";
    ClickItem(window, FindItem<CMarkerMenuStatusBarItem>(window.bar));
    ASSERT_EQ(chooser.opened, 1);
    // Six commands in three pairs take indexes 0 to 5, and the marker is last at index 7, with one
    // more entry between them.
    ASSERT_EQ(chooser.titles.size(), 8u);
    EXPECT_EQ(chooser.titles[0], "Set Marker…");
    EXPECT_EQ(chooser.titles[7], "square's start");
    // Copied now, because the second click fills the chooser again and the two lists are compared
    // below.
    const std::vector<std::string> plain = chooser.shown;
    SInt32 start = 0, end = 0;
    window.ViewOf(source.document.Get())->GetSelection(&start, &end);
    EXPECT_EQ(start, 17);
    EXPECT_EQ(end, 23);
    // Option held shows the second of each pair of marker commands instead of the first.
    chooser.choose.clear();
    ClickItem(window, FindItem<CMarkerMenuStatusBarItem>(window.bar), optionKey);
    ASSERT_EQ(chooser.opened, 2);
    // titles holds both commands of each pair whether visible or not, while shown holds just those
    // the user would see; the loop needs both. For pair = 2 it expects t[2] without the key and
    // t[3] with it.
    const auto& t = chooser.titles;
    for (size_t pair = 0; pair < 6; pair += 2) {
        const auto shows = [](const std::vector<std::string>& list, const std::string& title) {
            return std::find(list.begin(), list.end(), title) != list.end();
        };
        EXPECT_TRUE(shows(plain, t[pair]) && !shows(plain, t[pair + 1])) << t[pair];
        EXPECT_TRUE(shows(chooser.shown, t[pair + 1]) && !shows(chooser.shown, t[pair])) << t[pair + 1];
    }
    EXPECT_EQ(chooser.shown.back(), "square's start");
    window.Close(kAESaveOptionDontSave, nullptr);
}

TEST_F(NavigationBarTest, DraggingTheIconDragsTheFileAndOnlyRealFailuresAreShownAfterwards) {
    NavbarWindow window;
    OpenedFile source(folder, "square.c", kFunctions);
    window.Add(source.document.Get());
    auto* icon = FindItem<CNavbarDocumentIconWidget>(window.bar);
    std::vector<std::string> alerts;
    // Collects alert titles and answers 0, so a modal question can't block the test. The earlier
    // responder is kept and put back at the end.
    ModalResponder previous = SetModalResponder([&](const ModalQuestion& question) {
        alerts.push_back(question.title);
        return 0;
    });
    // One result per drag, taken from the front: the first is a refused drop, the second a genuine
    // error.
    std::vector<OSErr> answers = {dragNotAcceptedErr, paramErr};
    int flavors = 0;
    size_t imageWidth = 0;
    HIPoint imageOffset = {0, 0};
    // Takes the place of interactive tracking: it inspects what the drag carries, then ends it
    // with the next prepared result.
    SetDragTrackingDriver([&](DragRef drag) -> OSErr {
        DragItemRef item = 0;
        UInt16 count = 0;
        if (GetDragItemReferenceNumber(drag, 1, &item) == noErr && CountDragItemFlavors(drag, item, &count) == noErr)
            flavors = count;
        if (CGImageRef image = GetDragImage(drag, &imageOffset))
            imageWidth = CGImageGetWidth(image);
        const OSErr answer = answers.front();
        answers.erase(answers.begin());
        return answer;
    });
    const Rect r = window.bar->GetItemRect(icon);
    const HIPoint from = CGPointMake((r.left + r.right) / 2, (r.top + r.bottom) / 2);
    WindowRef ref = window.GetWindowRef();
    for (int drag = 0; drag < 2; ++drag) {
        // The movement after 20 ms and the release after 50 ms are queued before the press, since
        // the press may not return until the drag is over. The 150 ms run afterwards covers both.
        testsupport::Later(0.02, [ref, from] {
            PlatformDeliverMouse(ref, kPlatformMouseDrag, CGPointMake(from.x - 20, from.y + 30), 1, 0);
        });
        testsupport::Later(0.05, [ref, from] {
            PlatformDeliverMouse(ref, kPlatformMouseRelease, CGPointMake(from.x - 20, from.y + 30), 1, 0);
        });
        PlatformDeliverMouse(ref, kPlatformMousePress, from, 1, 0);
        testsupport::RunMainLoopFor(std::chrono::milliseconds(150));
    }
    // Both prepared results were used, which shows that each of the two gestures really started a
    // drag.
    EXPECT_TRUE(answers.empty());
    EXPECT_GT(flavors, 0);
    EXPECT_EQ(imageWidth, 16u);  // the icon, its middle under the mouse
    // Half of the icon's 16 pixels, negative because the image begins above and to the left of the
    // mouse.
    EXPECT_EQ(imageOffset.x, -8);
    EXPECT_EQ(imageOffset.y, -8);
    EXPECT_EQ(alerts.size(), 1u);  // the refused drop said nothing; the failure once
    // The driver captures this test's local variables, so it must be removed before they are
    // destroyed.
    SetDragTrackingDriver(nullptr);
    SetModalResponder(previous);
    window.Close(kAESaveOptionDontSave, nullptr);
}
