// The bars and commands of a browser window's editor side as a person meets
// them in a results window: the navigation bar over the embedded editor, the
// quick-find bar shown by its command and searched by typing, the editor's
// status strip, the commands that hide the bar and the editor, the titles,
// the display settings scripts reach, and the close question after rows
// were removed. Real windows on the offscreen platform; keys and clicks go
// through the toolkit's event translation.

#include "../find/FindTestSupport.h"
#include "../find/WindowScreenshot.h"
#include "ObjectModelSupport.h"

#include "HIToolbox/KeyTranslation.h"
#include "HIToolbox/HIViewExtras.h"
#include "HIToolbox/MacWindows.h"
#include "CoreFoundation/ModalAnswers.h"
#include "browser/CBrowserWindowPlaceholderView.h"
#include "browser/MBrowserEditorBars.h"
#include "documents/TextFileReader.h"
#include "editingwindow/CBrowserEditorBars.h"
#include "editingwindow/CNavbarView.h"
#include "editingwindow/CTolvarEditingWindow.h"
#include "editingwindow/QuickFindView.h"
#include "find/CResultsList.h"
#include "find/CResultsWindow.h"
#include "foundation/CPrefManager.h"
#include "foundation/Exception.h"
#include "scripting/CAEDesc.h"
#include "scripting/TAEServerEvent.h"
#include "textengine/PEView.h"
#include "textengine/PEViewGroup.h"
#include "windows/MAEWindowManager.h"

#include <memory>

namespace {

// Puts a results window through clicks, keys and commands and reads back its frames, titles,
// properties and pixels. SetUp prepares the preferences, the bars and two small files; Show then
// builds the window into results, which the other helpers use, so it has to come first in a test.
// ClickRow brings a row's document into the embedded editor, and several tests compare the window
// before and after that step. Changes often take effect through the main loop, hence the Settle
// calls between an action and its check.
class BrowserWindowBars : public ::testing::Test {
protected:
    void SetUp() override {
        scripting = std::make_unique<testsupport::ScriptableDocuments>(
            [] { return SmartPtr<CDocument>(CTextDocument::New().Get()); });
        // A split position left by an earlier window would change the frames measured here, so it
        // is removed before each test.
        CPrefManager::Shared()->RemovePref(CFSTR("BrowserWindowSavedSplitPosition:ResultsWindow"));
        // The navigation bar shows while one of its switches is on.
        CPrefManager::Shared()->SetBoolean(CFSTR("NavbarShowDocumentNavigation"), true);
        // TearDown takes the bars maker away again, so it has to be installed for each test,
        // before Show makes the window.
        InstallBrowserEditorBars();
        folder = testsupport::MakeTemporaryFolder("browser");
        // The offsets given to the matches in Show are counted in these texts, so a change here
        // needs a change there.
        testsupport::WriteFile(folder / "a.c", "alpha\nbeta\nalpha beta\n");
        testsupport::WriteFile(folder / "b.c", "one\ntwo\nthree alpha\n");
    }
    void TearDown() override {
        // results is null when a test stopped before Show made its window. The window is closed
        // and released while the bars maker and the scripting documents still exist.
        if (results)
            results->Close(kAESaveOptionDontSave, nullptr);
        results = {};
        SetBrowserEditorBarsMaker(nullptr);
        SetBrowserDocumentWindowOpener(nullptr);
        scripting.reset();
    }

    void Settle() { testsupport::RunMainLoopFor(std::chrono::milliseconds(60)); }

    // A results window of matches in a.c and b.c, in front.
    CResultsWindow* Show() {
        testsupport::FileURL a(folder / "a.c"), b(folder / "b.c");
        XTResultsList found;
        found.AddNoteInRange(1, 0, 5, CFSTR("alpha"), a);
        found.AddNoteInRange(3, 11, 16, CFSTR("alpha beta"), a);
        found.AddNoteInRange(3, 14, 19, CFSTR("three alpha"), b);
        EXPECT_EQ(found.ShowResultsWindow(kResultsGrouped, CFSTR("Matches"), CFSTR("bars")), noErr);
        // The window is found again by the identifier it was shown with, so the two strings must
        // stay the same.
        results = SmartPtr<CResultsWindow>(CResultsWindow::FindByIdentifier(CFSTR("bars")));
        // ASSERT_TRUE cannot be used in a function that returns a value, so the failure is
        // recorded here, and the null returned stops the test at its own ASSERT_TRUE(Show()).
        EXPECT_TRUE(results);
        if (!results)
            return nullptr;
        results->Show();
        SelectWindow(results->GetWindowRef());
        testsupport::RunMainLoopUntil([&] { return results->IsActive(); });
        Settle();
        return results.Get();
    }
    void ClickAt(HIPoint where) {
        WindowRef window = results->GetWindowRef();
        // The release is queued before the press is delivered, because a press may start a
        // tracking loop that ends only when the button comes up. The window and the point are
        // captured by value, as the block runs later.
        testsupport::Later(0.02, [window, where] { PlatformDeliverMouse(window, kPlatformMouseRelease, where, 1, 0); });
        PlatformDeliverMouse(window, kPlatformMousePress, where, 1, 0);
        // 40 ms outlasts the 20 ms delay of the release, so it is delivered here even when the
        // press returned at once.
        testsupport::RunMainLoopFor(std::chrono::milliseconds(40));
        Settle();
    }
    void ClickRow(int row) {
        // The frame is worked out at the time of the click, so the row is hit where the list shows
        // it now: 60 in from the left, halfway down.
        const Rect frame = BigListCalcRowFrame(results->List()->GetRecord(), row);
        ClickAt({frame.left + 60, (frame.top + frame.bottom) / 2});
    }
    bool Obey(UInt32 command) {
        int result = 0;
        // True needs both that the window took the command and that it reported no error; a
        // handler that leaves result alone counts as success, since it starts at 0.
        return results->ObeyCommand(command, &result) && result == noErr;
    }
    std::string Title() {
        CFStringRef title = nullptr;
        CopyWindowTitleAsCFString(results->GetWindowRef(), &title);
        // The copied title belongs to the caller; held releases it after the conversion on the
        // next line.
        auto held = Adopt(title);
        return UTF8(title);
    }
    int Ink(const Rect& frame) { return DarkPixelsOf(results->GetWindowRef(), frame, 120); }
    bool BooleanProperty(DescType prop) {
        CAETempDesc value;
        results->GetPropertyData(prop, value, typeBoolean, 0, nullptr, nullptr);
        return value.GetBoolean();
    }
    bool SetBoolean(DescType prop, bool on) {
        CAETempDesc value;
        value.SetBoolean(on);
        // The return tells whether the window handled the property, not what the setting now is.
        // An exception passes through to the test.
        return results->SetProperty(prop, value, 0, nullptr);
    }

    std::unique_ptr<testsupport::ScriptableDocuments> scripting;
    std::filesystem::path folder;
    SmartPtr<CResultsWindow> results;
};

TEST_F(BrowserWindowBars, TheNavigationBarSitsOverTheEditorAndItsCommandHidesIt) {
    ASSERT_TRUE(Show());
    MBrowserEditorBars* bars = results->GetEditorBars();
    ASSERT_TRUE(bars);
    ClickRow(1);  // a.c, line 1
    ASSERT_TRUE(results->GetEditorTextView());
    const Rect side = results->GetDocumentAreaBounds();
    const Rect editor = results->GetEditorTextView()->GetFrame();
    EXPECT_TRUE(results->IsNavigationBarVisible());
    // The editor begins 17 below the top of the area: 16 for the strip checked for ink below, and
    // 1 more. Showing the bar again has to give the same 17.
    EXPECT_EQ(editor.top, side.top + 16 + 1) << "the editor starts below the bar";
    EXPECT_GT(Ink(Rect(side.top, side.left, side.top + 16, side.right)), 0) << "the bar's items drawn";

    // Hide Navigation Bar (903), and the editor takes the room.
    ASSERT_TRUE(Obey(kBrowserToggleNavigationBarCommand));
    Settle();
    EXPECT_FALSE(results->IsNavigationBarVisible());
    EXPECT_FALSE(BooleanProperty('NavB'));
    EXPECT_EQ(results->GetEditorTextView()->GetFrame().top, side.top);
    ASSERT_TRUE(Obey(kBrowserToggleNavigationBarCommand));
    Settle();
    EXPECT_TRUE(BooleanProperty('NavB'));
    EXPECT_EQ(results->GetEditorTextView()->GetFrame().top, side.top + 17);
    // Turning every navigation bar switch off puts the bar away too.
    for (CFStringRef key : {CFSTR("NavbarShowDocumentNavigation"), CFSTR("NavbarShowFunctionMenu"),
                            CFSTR("NavbarShowMarkerMenu"), CFSTR("NavbarShowCounterpartButton"),
                            CFSTR("NavbarShowIncludedFilesMenu"), CFSTR("NavbarShowDocumentIcon")})
        CPrefManager::Shared()->SetBoolean(key, false);
    // No command is sent here; the window has to notice the changed preferences by itself while
    // the main loop runs.
    Settle();
    EXPECT_FALSE(results->IsNavigationBarVisible());
    // One switch turned on again is enough to bring the bar back.
    CPrefManager::Shared()->SetBoolean(CFSTR("NavbarShowDocumentNavigation"), true);
    Settle();
    EXPECT_TRUE(results->IsNavigationBarVisible());
}

TEST_F(BrowserWindowBars, QuickFindShowsItsBarOverTheEditorAndSearchesWhatIsTyped) {
    ASSERT_TRUE(Show());
    EXPECT_FALSE(Obey(kCommandQuickFind)) << "no editor, nothing to search";
    ClickRow(1);
    ASSERT_TRUE(results->GetEditorTextView());
    // Taken with the navigation bar already in place, so the 30 + 1 of the quick-find bar comes on
    // top of its 17 and the editor ends up 48 below the top of the area.
    const float editorTop = results->GetEditorTextView()->GetFrame().top;
    ASSERT_TRUE(Obey(kCommandQuickFind));
    Settle();
    MBrowserEditorBars* bars = results->GetEditorBars();
    ASSERT_TRUE(bars->IsQuickFindVisible());
    EXPECT_EQ(results->GetEditorTextView()->GetFrame().top, editorTop + 30 + 1);
    short width = 0, height = 0;
    results->GetMinimumSize(&width, &height);
    // The minimum width is 460 only while the bar is up; after Escape it has to fall back to 450.
    EXPECT_EQ(width, 460) << "room for the bar's field and buttons";

    // The keys go to the window, not to a view, so they reach the field only if the command gave
    // it the focus.
    for (char c : std::string("alpha"))
        PlatformDeliverKey(results->GetWindowRef(), UniChar(c), 0, true);
    // The cast is not checked at run time; it relies on the bars being those that
    // InstallBrowserEditorBars provides.
    auto* quickFind = static_cast<CBrowserEditorBars*>(bars)->GetQuickFindView();
    // The search may still be going on after the last key, so the matches are counted only once it
    // has ended.
    testsupport::RunMainLoopUntil([&] { return !quickFind->IsSearching(); });
    Settle();
    CTextView* editor = results->GetEditorTextView();
    // The two matches are those at 0 and 11. The alpha in b.c does not count, as only the shown
    // document is searched.
    EXPECT_EQ(editor->GetActivePEView()->group->liveMatches.GetCount(), 2) << "both alphas of a.c";

    PlatformDeliverKeyCode(results->GetWindowRef(), kVK_Escape, 0x1B, 0);
    Settle();
    EXPECT_FALSE(bars->IsQuickFindVisible());
    EXPECT_EQ(results->GetEditorTextView()->GetFrame().top, editorTop);
    results->GetMinimumSize(&width, &height);
    EXPECT_EQ(width, 450);
}

TEST_F(BrowserWindowBars, TheTitleNamesTheShownDocumentBeforeTheWindow) {
    ASSERT_TRUE(Show());
    EXPECT_EQ(Title(), "Matches");
    ClickRow(1);
    EXPECT_EQ(Title(), "a.c \u2014 Matches");
    // The menu title has the order turned round: the window's name first, then the document's.
    EXPECT_EQ(UTF8(Adopt(results->CopyMenuTitle())), "Matches \u2014 a.c");
    ClickRow(3);  // b.c
    EXPECT_EQ(Title(), "b.c \u2014 Matches");
    // Hiding the editor takes the document's name out of both titles, and showing it again brings
    // b.c back without another click on the row.
    ASSERT_TRUE(Obey(kBrowserToggleEditorCommand)) << "Hide Embedded Editor";
    EXPECT_FALSE(results->IsEditorVisible());
    EXPECT_EQ(Title(), "Matches");
    EXPECT_EQ(UTF8(Adopt(results->CopyMenuTitle())), "Matches");
    ASSERT_TRUE(Obey(kBrowserToggleEditorCommand));
    EXPECT_TRUE(results->IsEditorVisible());
    EXPECT_EQ(Title(), "b.c \u2014 Matches") << "the selection shown again";
}

TEST_F(BrowserWindowBars, ScriptsReachTheEditorsDisplaySettings) {
    ASSERT_TRUE(Show());
    // Without an editor: flags read false, the page guide is not handled and
    // a setting of the editor's record fails.
    EXPECT_FALSE(BooleanProperty('PhBr'));
    // With no editor, settings answer in three ways: 'PhBr' is not handled and returns false,
    // 'Lin#' throws, and 'Stat' returns true but still reads false.
    EXPECT_FALSE(SetBoolean('PhBr', true));
    EXPECT_THROW(SetBoolean('Lin#', false), Exception);
    EXPECT_TRUE(SetBoolean('Stat', true)) << "accepted and ignored";
    EXPECT_FALSE(BooleanProperty('Stat'));

    ClickRow(1);
    CTextView* editor = results->GetEditorTextView();
    ASSERT_TRUE(editor);
    // Each property is paired with the view's own getter, so a write is checked both in the editor
    // and by reading the property back through the window.
    const struct {
        DescType prop;
        bool (*shown)(CTextView*);
    } flags[] = {
        {'Lin#', [](CTextView* view) { return view->ShowsLineNumbers(); }},
        {'Gttr', [](CTextView* view) { return view->ShowsGutter(); }},
        {'PhBr', [](CTextView* view) { return view->GetShowPageGuide(); }},
        {'TabS', [](CTextView* view) { return view->GetShowTabStops(); }},
    };
    for (const auto& flag : flags) {
        // Going from false to true makes at least one write a real change whatever the flag was
        // before, and it leaves all four flags on.
        for (bool on : {false, true}) {
            EXPECT_TRUE(SetBoolean(flag.prop, on));
            EXPECT_EQ(flag.shown(editor), on) << flag.prop;
            EXPECT_EQ(BooleanProperty(flag.prop), on) << flag.prop;
        }
    }
    // The navigation bar's items start clear of the line numbers and the gutter.
    CNavbarView* bar = static_cast<CBrowserEditorBars*>(results->GetEditorBars())->GetNavigationBarView();
    ASSERT_TRUE(bar);
    SetBoolean('Lin#', true);
    SetBoolean('Gttr', true);
    // The inset is compared with the editor's current widths, so no fixed numbers are needed; the
    // check for more than 0 rules out a match of two zeros.
    EXPECT_EQ(bar->GetLeadingInset(), editor->GetLineNumberBarWidth() + editor->GetGutterWidth());
    EXPECT_GT(bar->GetLeadingInset(), 0);
    SetBoolean('Lin#', false);
    EXPECT_EQ(bar->GetLeadingInset(), editor->GetGutterWidth());
    SetBoolean('Gttr', false);
    EXPECT_EQ(bar->GetLeadingInset(), 0);
    // A status item switched through the window hears of it.
    EXPECT_TRUE(SetBoolean('Curs', false));
    EXPECT_TRUE(SetBoolean('ShLn', false));

    // The next document's editor takes the window's settings.
    ClickRow(3);
    // Both switches were last turned off while a.c was shown, so the editor of b.c can only have
    // the values from the window.
    EXPECT_FALSE(results->GetEditorTextView()->ShowsLineNumbers());
    EXPECT_FALSE(results->GetEditorTextView()->ShowsGutter());
}

TEST_F(BrowserWindowBars, OpeningTheShownDocumentInAnEditingWindow) {
    // The opener captures nothing, so it records into a static, which is cleared first because it
    // outlives a single run of the test.
    static std::vector<CDocument*> opened;
    opened.clear();
    SetBrowserDocumentWindowOpener([](CDocument* document) -> CWindow* {
        opened.push_back(document);
        return nullptr;
    });
    ASSERT_TRUE(Show());
    EXPECT_FALSE(Obey(kBrowserOpenInTextWindowCommand)) << "no document shown";
    ClickRow(1);
    ASSERT_TRUE(Obey(kBrowserOpenInTextWindowCommand));
    ASSERT_EQ(opened.size(), 1u);
    // Sharing one text storage shows that the document handed to the opener is the one in the
    // editor.
    EXPECT_EQ(opened[0]->GetTextStorage(), results->GetEditorTextView()->GetTextStorage());
}

TEST_F(BrowserWindowBars, ADocumentOfAnEditingWindowKeepsThatViewsStateAndComesToTheFrontThere) {
    SmartPtr<CWindow> made = CTolvarEditingWindow::New(nullptr);
    auto* editing = dynamic_cast<CTolvarEditingWindow*>(made.Get());
    ASSERT_TRUE(editing);
    SmartPtr<CTextDocument> document = CTextDocument::New();
    {
        testsupport::FileURL b(folder / "b.c");
        AEFileRecord file((NSURL*)(CFURLRef)b);
        document->OpenFromFile(file, nullptr);
    }
    // Registering the document lets the browser find it by its file; the shared text storage
    // checked below shows that b.c was not read a second time.
    scripting->Documents().RegisterDocument(document.Get());
    editing->SetDocument(document.Get());
    editing->Show();
    // Turning editing off gives this view a state that can be recognised in the browser's editor
    // later.
    editing->GetTextView()->SetModifiable(false);
    static int opened = 0;
    opened = 0;
    SetBrowserDocumentWindowOpener([](CDocument*) -> CWindow* {
        ++opened;
        return nullptr;
    });

    ASSERT_TRUE(Show());
    ClickRow(3);  // b.c
    CTextView* editor = results->GetEditorTextView();
    ASSERT_TRUE(editor);
    EXPECT_EQ(editor->GetTextStorage(), document->GetTextStorage());
    EXPECT_FALSE(editor->IsModifiable()) << "as in the editing window";
    ASSERT_TRUE(Obey(kBrowserOpenInTextWindowCommand));
    EXPECT_EQ(opened, 0) << "its editing window shows it already";
    // The results window was in front until now, so this shows that the command raised the
    // existing window instead of calling the opener.
    EXPECT_EQ(FrontNonFloatingWindow(), editing->GetWindowRef());
    ClickRow(1);
    // Moving on to a.c must not close a document that another window still shows.
    EXPECT_EQ(editing->HasDocumentOfClass('****'), 1) << "b.c stays open in its window";
    // TearDown closes only the results window, so this one is closed here.
    editing->Close(kAESaveOptionDontSave, nullptr);
}

TEST_F(BrowserWindowBars, ClosingAsksFirstOnlyAfterRowsWereRemoved) {
    ASSERT_TRUE(Show());
    static int answers = 0;
    answers = 0;
    const auto completion = [](int, MAEOpenableObject*) { ++answers; };
    std::vector<ModalQuestion> asked;
    // The responder stands in for the person: it keeps each question for the checks below and
    // answers with the default button.
    StModalResponder responder([&](const ModalQuestion& question) {
        asked.push_back(question);
        return question.defaultButton;
    });
    results->ConfirmCloseAsync(kAESaveOptionAsk, completion, results.Get());
    Settle();
    EXPECT_TRUE(asked.empty()) << "nothing removed: no question";
    // The flag is set directly, so the question depends on it alone and no row has to be deleted.
    results->SetItemsRemoved(true);
    // The call without a context fails before anything is asked, which the single question counted
    // at the end confirms.
    EXPECT_EQ(results->ConfirmCloseAsync(kAESaveOptionAsk, completion, nullptr), paramErr) << "no context";
    // Taken after the first call, so an answer already given there does not count towards the one
    // expected from the sheet.
    const int before = answers;
    EXPECT_EQ(results->ConfirmCloseAsync(kAESaveOptionAsk, completion, results.Get()), noErr);
    testsupport::RunMainLoopUntil([&] { return answers > before; });
    EXPECT_EQ(answers, before + 1) << "the sheet answered once";
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(asked[0].title, "Close browser window?");
    EXPECT_EQ(asked[0].informativeText, "You have removed items from the list.");
    ASSERT_FALSE(asked[0].buttons.empty());
    EXPECT_EQ(asked[0].buttons[0], "Close");
}

}  // namespace
