// The editing window's document list: the order documents were last shown
// in, which view is visible and takes the typing, what closing one leaves,
// the display order, the title's deferred update and the list's messages.

#include "EditingWindowTestSupport.h"

#include "documents/CTextDocument.h"
#include "editingwindow/CEditorPlaceholderView.h"
#include "editingwindow/CNavbarDocumentPopupWidget.h"
#include "editingwindow/CNavbarView.h"
#include "windows/CStatusBarItem.h"
#include "foundation/BroadcastMessages.h"
#include "scripting/CAERecord.h"

using namespace ewtest;

namespace {

using EditingWindowDocuments = EditingWindowTest;

TEST_F(EditingWindowDocuments, DocumentsAreListedInTheOrderTheyWereLastShown) {
    auto a = Add("A.txt");
    auto b = Add("B.txt");
    auto c = Add("C.txt");
    EXPECT_EQ(ListOrder(), "C.txt B.txt A.txt");
    EXPECT_EQ(Current(), "C.txt");
    fWindow->SetSelectedDocument(a.Get());
    EXPECT_EQ(ListOrder(), "A.txt C.txt B.txt");
    // Only the current document's view shows, and the placeholder is gone.
    for (const auto& record : fWindow->GetDocumentRecords())
        EXPECT_EQ(record.textView->IsVisible(), record.document.Get() == a.Get()) << NameOf(record.document.Get());
    EXPECT_FALSE(fWindow->GetPlaceholderView()->IsVisible());
    EXPECT_EQ(fWindow->CountDocumentsOfClass('docu'), 3);
}

TEST_F(EditingWindowDocuments, TypingGoesIntoTheCurrentDocument) {
    auto a = Add("A.txt", "");
    auto b = Add("B.txt", "");
    Type("bee");
    fWindow->SetSelectedDocument(a.Get());
    Type("ay");
    EXPECT_EQ(TextOf(a.Get()), "ay");
    EXPECT_EQ(TextOf(b.Get()), "bee");
    EXPECT_TRUE(a->IsDirty());
}

TEST_F(EditingWindowDocuments, AddingQuietlyKeepsTheCurrentDocument) {
    auto a = Add("A.txt");
    fWindow->SetAddingQuietly(true);
    auto b = Add("B.txt");
    fWindow->SetAddingQuietly(false);
    EXPECT_EQ(Current(), "A.txt");
    EXPECT_EQ(ListOrder(), "A.txt B.txt");
    EXPECT_FALSE(fWindow->GetEditingTextView(b.Get())->IsVisible());
}

TEST_F(EditingWindowDocuments, ClosingTheCurrentDocumentShowsTheOneShownBeforeIt) {
    auto a = Add("A.txt");
    auto b = Add("B.txt");
    auto c = Add("C.txt");
    fWindow->SetSelectedDocument(b.Get());  // B C A
    fWindow->DocumentClosed(b.Get());
    EXPECT_EQ(Current(), "C.txt");
    EXPECT_EQ(ListOrder(), "C.txt A.txt");
    EXPECT_TRUE(fWindow->GetEditingTextView(c.Get())->IsVisible());
    // A document in the background goes without disturbing the current one.
    fWindow->DocumentClosed(a.Get());
    EXPECT_EQ(ListOrder(), "C.txt");
    EXPECT_EQ(fWindow->GetEditingTextView(a.Get()), nullptr);
}

TEST_F(EditingWindowDocuments, TheLastDocumentLeavesThePlaceholderOrClosesTheWindow) {
    auto a = Add("A.txt");
    MessageLog log;
    fWindow->AddListener(&log);
    fWindow->DocumentClosed(a.Get());
    EXPECT_EQ(Current(), "(none)");
    EXPECT_TRUE(fWindow->GetPlaceholderView()->IsVisible());
    EXPECT_EQ(log.Count("TolvarEditingWindowDidSelectDocument"), 2);  // the close, then "none"
    EXPECT_EQ(log.Count("WindowRemovedLastDocument"), 0);

    fWindow->Open(nullptr);
    fWindow->SetClosesWithLastDocument(true);
    auto b = Add("B.txt");
    log.Clear();
    fWindow->DocumentClosed(b.Get());
    EXPECT_EQ(log.Count("WindowRemovedLastDocument"), 1);
    fWindow->RemoveListener(&log);
}

TEST_F(EditingWindowDocuments, ChangesOfTheListAreToldOnceAroundEachChange) {
    MessageLog log;
    fWindow->AddListener(&log);
    auto a = Add("A.txt");
    EXPECT_EQ(log.Count("TolvarEditingWindowWillChangeDocumentList"), 1);
    EXPECT_EQ(log.Count("TolvarEditingWindowDidChangeDocumentList"), 1);
    log.Clear();
    fWindow->BeginDocumentListChange();
    fWindow->BeginDocumentListChange();
    fWindow->NoteDocumentListChanged();  // inside a change: nothing
    fWindow->EndDocumentListChange();
    EXPECT_EQ(log.Count("TolvarEditingWindowDidChangeDocumentList"), 0);
    fWindow->EndDocumentListChange();
    fWindow->EndDocumentListChange();  // not below zero
    EXPECT_EQ(log.Count("TolvarEditingWindowWillChangeDocumentList"), 1);
    EXPECT_EQ(log.Count("TolvarEditingWindowDidChangeDocumentList"), 1);
    // Showing the current document again changes nothing.
    log.Clear();
    fWindow->SetSelectedDocument(a.Get());
    EXPECT_TRUE(log.names.empty());
    fWindow->RemoveListener(&log);
}

TEST_F(EditingWindowDocuments, TheTitleFollowsOnceAfterQuickChangesOfSeveralDocuments) {
    auto a = Add("alpha.txt");
    EXPECT_FALSE(fWindow->HasPendingTitleUpdate());  // one document: at once
    EXPECT_EQ(UTF8(Adopt(fWindow->CopyDisplayName())), "alpha.txt");
    auto b = Add("beta.txt");
    fWindow->SetSelectedDocument(a.Get());
    fWindow->SetSelectedDocument(b.Get());
    EXPECT_TRUE(fWindow->HasPendingTitleUpdate());
    testsupport::RunMainLoopUntil([&] { return !fWindow->HasPendingTitleUpdate(); });
    EXPECT_EQ(UTF8(Adopt(fWindow->CopyDisplayName())), "beta.txt");
}

TEST_F(EditingWindowDocuments, DisplayOrderComparesNamesNumericallyThenLocationsThenAge) {
    Add("file10.txt");
    Add("File9.txt");
    Add("one/same.txt");
    Add("two/same.txt");
    std::vector<std::string> order;
    for (const auto& record : fWindow->GetDocumentsInDisplayOrder())
        order.push_back(NameOf(record.document.Get()));
    EXPECT_EQ(order, (std::vector<std::string>{"File9.txt", "file10.txt", "same.txt", "same.txt"}));
    const auto ordered = fWindow->GetDocumentsInDisplayOrder();
    auto first = Adopt(ordered[2].document->CopyLocationString());
    EXPECT_NE(UTF8(first).find("/one/"), std::string::npos) << UTF8(first);
}

TEST_F(EditingWindowDocuments, TheModifiedMarkFollowsThePreference) {
    auto a = Add("A.txt");
    auto b = Add("B.txt");  // current, clean
    Change(a.Get(), u"more");
    Settle();
    CPrefManager::Shared()->SetBoolean(CFSTR("WindowModifiedBasedOnAllDocuments"), true);
    fWindow->UpdateWindowModified();
    EXPECT_TRUE(IsWindowModified(fWindow->GetWindowRef()));
    CPrefManager::Shared()->SetBoolean(CFSTR("WindowModifiedBasedOnAllDocuments"), false);
    fWindow->UpdateWindowModified();
    EXPECT_FALSE(IsWindowModified(fWindow->GetWindowRef()));
}

TEST_F(EditingWindowDocuments, ADocumentMovesFromAnotherEditingWindowKeepingItsChanges) {
    auto a = Add("A.txt");
    SmartPtr<CTolvarEditingWindow> other(
        dynamic_cast<CTolvarEditingWindow*>(CTolvarEditingWindow::New(nullptr).Get()));
    other->SetClosesWithLastDocument(false);
    auto moving = Open("moving.txt");
    other->SetDocument(moving.Get());
    Change(moving.Get(), u"changed");
    fWindow->ShowDocument(moving.Get(), true);
    EXPECT_EQ(Current(), "moving.txt");
    EXPECT_EQ(other->CountDocumentsOfClass('docu'), 0);
    EXPECT_TRUE(moving->IsDirty());
    EXPECT_EQ(TextOf(moving.Get()), "text\nchanged");
    other->Close(kAESaveOptionDontSave, nullptr);
}

}  // namespace

namespace {

// Without a current document the window still hears its documents (their
// changes mark it) and holds no extra reference on the one shown before.
TEST_F(EditingWindowDocuments, NoCurrentDocumentKeepsTheDocumentsButNotTheirOldReference) {
    auto a = Add("A.txt");
    auto b = Add("B.txt");
    const int before = b->GetRetainCount();
    fWindow->SetSelectedDocument(nullptr);
    EXPECT_EQ(Current(), "(none)");
    EXPECT_EQ(b->GetRetainCount(), before - 1);
    EXPECT_TRUE(fWindow->GetPlaceholderView()->IsVisible());
    CPrefManager::Shared()->SetBoolean(CFSTR("WindowModifiedBasedOnAllDocuments"), true);
    Change(b.Get(), u"more");
    b->BroadcastMessageWithObject(kMsgDocContentChanged, b.Get());
    EXPECT_TRUE(IsWindowModified(fWindow->GetWindowRef()));
    CPrefManager::Shared()->SetBoolean(CFSTR("WindowModifiedBasedOnAllDocuments"), false);
}

}  // namespace

namespace {

// The navigation bar shows the items of the document shown, and keeps
// them when another document is shown.
TEST_F(EditingWindowDocuments, TheBarsShowTheItemsOfTheDocumentShown) {
    auto a = Add("A.txt");
    CNavbarView* bar = fWindow->MNavigationBarHost::GetNavigationBarView();
    ASSERT_TRUE(bar);
    EXPECT_TRUE(fWindow->MNavigationBarHost::IsNavigationBarVisible());
    auto visibleItems = [bar] {
        int count = 0;
        for (size_t i = 0; CStatusBarItem* item = bar->GetItem(i); ++i)
            count += item->IsVisible() ? 1 : 0;
        return count;
    };
    EXPECT_GT(visibleItems(), 0);
    auto b = Add("B.txt");
    fWindow->SetSelectedDocument(a.Get());
    EXPECT_GT(visibleItems(), 0);
}

}  // namespace

namespace {

DocumentTextView* ActiveViewOf(CDocument* document) {
    auto* text = dynamic_cast<CTextDocument*>(document);
    return text ? text->GetActiveView() : nullptr;
}

// The view a document shows in its front window is its active view: set when
// the window shows the document or becomes active, handed to the other
// window's view when it leaves, cleared when no window shows it.
TEST_F(EditingWindowDocuments, TheViewOfTheFrontWindowIsTheDocumentsActiveView) {
    auto a = Add("A.txt");
    auto b = Add("B.txt");
    EXPECT_EQ(ActiveViewOf(a.Get()), fWindow->GetTextViewForDocument(a.Get()));
    EXPECT_EQ(ActiveViewOf(b.Get()), fWindow->GetTextViewForDocument(b.Get()));

    SmartPtr<CTolvarEditingWindow> other(
        dynamic_cast<CTolvarEditingWindow*>(CTolvarEditingWindow::New(nullptr).Get()));
    other->SetClosesWithLastDocument(false);
    other->SetDocument(a.Get());
    other->Show();
    SelectWindow(other->GetWindowRef());
    testsupport::RunMainLoopUntil([&] { return other->IsActive(); });
    DocumentTextView* otherView = other->GetTextViewForDocument(a.Get());
    ASSERT_NE(otherView, nullptr);
    EXPECT_EQ(ActiveViewOf(a.Get()), otherView);

    SelectWindow(fWindow->GetWindowRef());
    testsupport::RunMainLoopUntil([&] { return fWindow->IsActive(); });
    EXPECT_EQ(ActiveViewOf(a.Get()), otherView) << "this window shows B; A shows in the other one";
    fWindow->SetSelectedDocument(a.Get());
    EXPECT_EQ(ActiveViewOf(a.Get()), fWindow->GetTextViewForDocument(a.Get()));

    fWindow->DocumentClosed(a.Get());
    EXPECT_EQ(ActiveViewOf(a.Get()), otherView);
    other->Close(kAESaveOptionDontSave, nullptr);
    other = SmartPtr<CTolvarEditingWindow>();
    Settle();
    EXPECT_EQ(ActiveViewOf(a.Get()), nullptr);
}

// With a switch of the bar on and the text options switch on, the gear
// shows for the document in front (it follows the document's active view).
TEST_F(EditingWindowDocuments, TheTextOptionsGearShowsWithItsSwitch) {
    CPrefManager::Shared()->SetBoolean(CFSTR("ToolbarShowTextOptionsMenu"), true);
    auto a = Add("A.txt");
    CNavbarView* bar = fWindow->MNavigationBarHost::GetNavigationBarView();
    ASSERT_TRUE(bar);
    CStatusBarItem* gear = bar->GetItem(0);
    ASSERT_TRUE(gear);
    EXPECT_EQ(gear->GetVisibilityCode(), OSType('TxOp'));
    EXPECT_TRUE(gear->IsVisible());
    auto b = Add("B.txt");
    EXPECT_TRUE(gear->IsVisible());
    CPrefManager::Shared()->SetBoolean(CFSTR("ToolbarShowTextOptionsMenu"), false);
}

// Saved under a name for the first time, an untitled document's item in the
// navigation bar takes its path and room for it, and the window loses its
// changed mark.
TEST_F(EditingWindowDocuments, SavingAnUntitledDocumentRetitlesTheBarAndTheWindow) {
    SmartPtr<CZendrelTextDocument> draft = CZendrelTextDocument::New();
    fWindow->SetDocument(draft.Get());
    Settle();
    Type("draft");
    ASSERT_TRUE(draft->IsDirty());
    EXPECT_TRUE(IsWindowModified(fWindow->GetWindowRef()));
    CNavbarView* bar = fWindow->MNavigationBarHost::GetNavigationBarView();
    ASSERT_TRUE(bar);
    CStatusBarItem* title = nullptr;
    for (size_t i = 0; CStatusBarItem* item = bar->GetItem(i); ++i)
        if (dynamic_cast<CNavbarDocumentPopupWidget*>(item))
            title = item;
    ASSERT_TRUE(title);
    const Rect before = bar->GetItemRect(title);

    const std::filesystem::path target = fFolder / "a-rather-longer-name-than-untitled.txt";
    auto url = Adopt(CFURLCreateFromFileSystemRepresentation(
        nullptr, reinterpret_cast<const UInt8*>(target.c_str()), CFIndex(target.string().size()), false));
    AEFileRecord file((NSURL*)url.Get());
    ASSERT_EQ(noErr, draft->SaveToFileRecord(&file));
    Settle();
    EXPECT_FALSE(IsWindowModified(fWindow->GetWindowRef()));
    const Rect after = bar->GetItemRect(title);
    EXPECT_GT(after.right - after.left, before.right - before.left + 50);
}

}  // namespace

namespace {

// Each document's view is the application's text view: it answers the
// document window's own display properties (the navigation bar, the
// language by name, colouring) besides the plain view's.
TEST_F(EditingWindowDocuments, EachDocumentsViewIsTheApplicationsTextView) {
    auto a = Add("A.c", "int x;\n");
    CAETempRecord properties;
    fWindow->GetEditingTextView(a.Get())->GetDisplayProperties(&properties);
    EXPECT_TRUE(properties.HasKey('NavB'));
    EXPECT_TRUE(properties.GetBoolean('Colr', false, kAEFlagQuiet));
}

}  // namespace
