// The editing window as scripts see it: its documents by index (the order
// last shown), its properties, and the display settings that reach every
// document's view.

#include "EditingWindowTestSupport.h"

#include "documents/CAEText.h"
#include "editingwindow/CSyntheticTextWindow.h"
#include "scripting/CAEDesc.h"
#include "textview/CClipboardManager.h"

using namespace ewtest;

namespace {

using EditingWindowScripting = EditingWindowTest;

long CountWindows() {
    long count = 0;
    for (WindowRef window = GetWindowList(); window; window = GetNextWindow(window))
        ++count;
    return count;
}

// A boolean descriptor that disposes of itself.
struct Boolean : CAETempDesc {
    explicit Boolean(bool value) { SetBoolean(value); }
};

TEST_F(EditingWindowScripting, DocumentsAreCountedAndIndexedInTheOrderLastShown) {
    auto a = Add("a.txt");
    auto b = Add("b.txt");
    auto c = Add("c.txt");
    EXPECT_EQ(fWindow->CountElements('docu', 0, 0), 3);
    EXPECT_EQ(fWindow->GetDocument('docu', 1).Get(), c.Get());
    EXPECT_EQ(fWindow->GetDocument('TxtD', 3).Get(), a.Get());
    EXPECT_EQ(fWindow->GetDocument('docu', -1).Get(), nullptr);
    EXPECT_EQ(fWindow->GetElement(4, 'docu', kAEFlagQuiet).Get(), nullptr);
    try {
        fWindow->GetDocument('docu', 0);
        ADD_FAILURE() << "index 0 found something";
    } catch (const Exception& e) {
        EXPECT_EQ(e.GetError(), errAENoSuchObject);
    }
}

TEST_F(EditingWindowScripting, LineNumbersSetOnTheWindowReachEveryViewAndTheViewsToCome) {
    auto a = Add("a.txt");
    auto b = Add("b.txt");
    for (bool on : {false, true}) {
        EXPECT_TRUE(fWindow->SetProperty('Lin#', Boolean(on), 0, nullptr));
        EXPECT_EQ(fWindow->GetEditingTextView(a.Get())->ShowsLineNumbers(), on);
        EXPECT_EQ(fWindow->GetEditingTextView(b.Get())->ShowsLineNumbers(), on);
        auto c = Add(on ? "c-on.txt" : "c-off.txt");
        EXPECT_EQ(fWindow->GetEditingTextView(c.Get())->ShowsLineNumbers(), on);
    }
}

TEST_F(EditingWindowScripting, TheNavigationBarIsAPropertyAndHidingItGivesTheTextItsPlace) {
    Add("a.txt");
    CAEDesc value;
    fWindow->GetPropertyData('NavB', value, typeWildCard, 0, nullptr, nullptr);
    EXPECT_TRUE(value.GetBoolean());
    const float topWithBar = fWindow->GetTextAreaBounds().top;
    EXPECT_TRUE(fWindow->SetProperty('NavB', Boolean(false), 0, nullptr));
    fWindow->GetPropertyData('NavB', value, typeWildCard, 0, nullptr, nullptr);
    EXPECT_FALSE(value.GetBoolean());
    EXPECT_LT(fWindow->GetTextAreaBounds().top, topWithBar);
    EXPECT_EQ(fWindow->GetTextView()->GetFrame().top, fWindow->GetTextAreaBounds().top);
}

TEST_F(EditingWindowScripting, RemoteDocumentPropertiesNeedACurrentDocument) {
    CAEDesc value;
    try {
        fWindow->GetPropertyData('FTP?', value, typeWildCard, 0, nullptr, nullptr);
        ADD_FAILURE() << "answered without a document";
    } catch (const Exception& e) {
        EXPECT_EQ(e.GetError(), errAENoSuchObject);
    }
}

// Cut, copy and paste aimed at a text that no window shows run in the view
// of a synthetic window, and the text takes what the command left there as
// one undoable step; undo needs the text's own view.
TEST_F(EditingWindowScripting, EditEventsOnATextNoViewShowsRunInASyntheticWindow) {
    CTextView::InstallEditCommandHandler();
    CTextView::SetSyntheticTextWindowMaker(CSyntheticTextWindow::Make);
    CClipboardManager clipboards;
    SmartPtr<CZendrelTextDocument> unseen = Open("unseen.txt", "alpha beta gamma\n");
    CTextStorage* storage = unseen->GetTextStorage();
    ASSERT_EQ(CTextView::FindViewShowingStorage(storage), nullptr);
    const long windowsBefore = CountWindows();
    const auto serve = [&](AEEventID eventID, DescType kind, long index) -> OSStatus {
        SmartPtr<CAEText> text = CAEText::Create(storage, nullptr, kind, index);
        EXPECT_TRUE(text);
        const OSStatus status = ServeTo(text.Get(), 'misc', eventID, "");
        return status == kAEValueStatusDone ? OSStatus(noErr) : status;
    };
    EXPECT_EQ(serve('copy', 'cwor', 3), noErr);
    EXPECT_EQ(UTF8(clipboards.GetText(clipboards.GetCurrentIndex())), "gamma");
    EXPECT_EQ(TextOf(unseen.Get()), "alpha beta gamma\n");
    EXPECT_EQ(serve('cut ', 'cwor', 1), noErr);
    EXPECT_EQ(UTF8(clipboards.GetText(clipboards.GetCurrentIndex())), "alpha");
    EXPECT_EQ(TextOf(unseen.Get()), " beta gamma\n");
    EXPECT_EQ(serve('past', 'cwor', 2), noErr);
    EXPECT_EQ(TextOf(unseen.Get()), " beta alpha\n");
    EXPECT_EQ(serve('undo', 'ctxt', 1), errAENoSuchObject);
    // The storage's own undo takes the paste back in one step.
    EXPECT_EQ(storage->Undo(nullptr), noErr);
    EXPECT_EQ(TextOf(unseen.Get()), " beta gamma\n");
    Settle();
    EXPECT_EQ(CountWindows(), windowsBefore) << "every synthetic window went with its command";

    // Without a maker the text has no view to work in.
    CTextView::SetSyntheticTextWindowMaker(nullptr);
    EXPECT_EQ(serve('copy', 'cwor', 1), errAENoSuchObject);
}

}  // namespace
