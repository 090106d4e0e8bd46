// Results windows as a person uses them: the output of real tools (grep over
// several files, the C compiler on a broken file) run through the child
// process runner and shown grouped by file; the groups opened and closed,
// the kind filters switched and a match opened by clicks and keys through
// the toolkit's event translation; the rows' pixels read back.
#include "../scripting/InertApplication.h"
#include "browser/CBrowserWindowPlaceholderView.h"
#include "CoreFoundation/CFNumber.h"
#include "windows/CViewResizer.h"
#include "HIToolbox/HIViewExtras.h"
#include "HIToolbox/MacWindows.h"
#include "Posix/ChildProcess.h"
#include "CoreFoundation/ModalAnswers.h"
#include "documents/CAEText.h"
#include "documents/CTextDocument.h"
#include "documents/MAEDocManager.h"
#include "documents/TextFileReader.h"
#include "find/CFindManager.h"
#include "find/CResultsList.h"
#include "find/CResultsPanelView.h"
#include "find/CResultsWindow.h"
#include "find/CResultsListItem.h"
#include "find/CSearchResultsPanelView.h"
#include "scripting/CAERecord.h"
#include "browser/CBrowserSurfer.h"
#include "find/CheckerOutput.h"
#include "find/GrepPattern.h"
#include "find/TextSearchEvents.h"
#include "foundation/CPrefManager.h"
#include "scripting/AEAccessor.h"
#include "scripting/AEDispatcher.h"
#include "scripting/AEFileRecord.h"
#include "scripting/AEUtilities.h"
#include "scripting/TAEServerEvent.h"
#include "textview/CPrinter.h"
#include "textview/CTextView.h"
#include "windows/WindowPrinting.h"
#include "PrintCore/PMPrinting.h"
#include "PdfPages.h"
#include "windows/CButton.h"
#include "windows/CViewManager.h"
#include "windows/MAEWindowManager.h"
#include "ObjectModelSupport.h"

#include "FindTestSupport.h"
#include "WindowScreenshot.h"

#include <TestSupport.h>
#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace {

// Builds real results windows, sends them presses and keys, and checks their rows, their
// selections and their drawn pixels. The ResultsWindow fixture writes three small files and opens
// b.c in a window of its own; GrepResults() then turns grep's output into a results window. Input
// helpers queue the mouse release before they deliver the press and run the main loop afterwards,
// so a test reads state only once the window has settled. Rows() reduces a list to a string that
// can be compared at a glance. A derived fixture prints the list to PDF, and tests without the
// fixture cover edit tracking and the row texts.
ObjectRef<CFDataRef> Bytes(const std::string& text) {
    return Adopt(CFDataCreate(nullptr, reinterpret_cast<const UInt8*>(text.data()), CFIndex(text.size())));
}

// What a row shows, for comparing whole lists: "F name" for a file row,
// "  line" for an entry under it, "line" for an entry under the root.
std::string Rows(CResultsList* list) {
    std::string rows;
    for (int row = 0; row < list->CountRows(); ++row) {
        CResultsNode* node = list->GetResultsNode(row);
        auto name = Adopt(node->Entry()->copyFileNameForDisplay());
        if (node->Kind() == kResultsFileNode)
            rows += "F " + UTF8(name) + " ";
        else
            rows += std::string(node->GetDepth() > 1 ? "  " : "") + std::to_string(node->Entry()->lineNumber()) + " ";
    }
    return rows;
}

class ResultsWindow : public ::testing::Test {
protected:
    // The order matters: preferences and the application come first, then the window and document
    // managers, and only then a document and a window that use them. TearDown takes them apart
    // from the other end.
    void SetUp() override {
        testsupport::MakeObjectAccessorAndPreferences();
        // Each test starts from the kind's first split.
        CPrefManager::Shared()->RemovePref(CFSTR("BrowserWindowSavedSplitPosition:ResultsWindow"));
        // Kept so that TearDown can put it back; the application is one global value shared by the
        // tests of the process.
        previousApplication = AEValue::GetApplication();
        application = SmartPtr<DispatchingApplication>(new DispatchingApplication);
        AEValue::SetApplication(application.Get());
        application->InstallHandler(typeWildCard, typeWildCard, 0);
        windows = std::make_unique<MAEWindowManager>();
        documents = std::make_unique<MAEDocManager>();
        InstallTextStorageFileReader();
        folder = testsupport::MakeTemporaryFolder("results");
        testsupport::WriteFile(folder / "a.c", "alpha\nbeta\nalpha beta\n");
        testsupport::WriteFile(folder / "b.c", "one\ntwo\nthree alpha\nfour\n");
        testsupport::WriteFile(folder / "c.c", "alpha\nalpha\nalpha\n");
        // b.c is open in a window of its own, so results open in it.
        document = CTextDocument::New();
        // Files the results window shows open as text documents of their own.
        documents->RegisterDocumentType(document->GetClass(), 'cwin', true, [] {
            // Called when a results window needs a document for a file that is not open yet.
            return SmartPtr<CDocument>(CTextDocument::New().Get());
        });
        target = SmartPtr<DocumentWindow>(new DocumentWindow);
        view = ShowFileInWindow(document.Get(), *documents, folder / "b.c", target.Get());
        // Puts the caret at the start of b.c, so typing goes in at the top and a later change of
        // selection can be seen.
        view->SetSelection(0, 0, -1, false, true);
    }
    void TearDown() override {
        for (WindowRef window = GetWindowList(); window;) {
            // Fetched before the close, because a closed window can no longer lead to its
            // neighbour.
            WindowRef next = GetNextWindow(window);
            if (auto* results = dynamic_cast<CResultsWindow*>(GetCWindowFromWindowRef(window)))
                results->Close(kAESaveOptionDontSave, nullptr);
            window = next;
        }
        // The results windows are gone by now, so b.c's own window is the last to let go of the
        // document. The managers follow, documents before windows.
        target->Close(kAESaveOptionDontSave, nullptr);
        documents.reset();
        windows.reset();
        AEValue::SetApplication(previousApplication.Get());
    }

    // Runs the main loop for a moment, so that work put off until after an event, such as updating
    // the editor or redrawing, is done before a test looks.
    void Settle() { testsupport::RunMainLoopFor(std::chrono::milliseconds(80)); }

    // A press, moves with the button held and the release, through the window's event translation.
    void DragFrom(CResultsWindow* results, HIPoint from, HIPoint to) {
        WindowRef window = results->GetWindowRef();
        // The moves and the release are queued before the press is delivered, because handling the
        // press tracks the mouse until the release arrives. Sent in the order they happen, the
        // press would wait for a release not yet scheduled.
        testsupport::Later(0.02, [=] { PlatformDeliverMouse(window, kPlatformMouseDrag, {from.x, (from.y + to.y) / 2}, 1, 0); });
        testsupport::Later(0.04, [=] { PlatformDeliverMouse(window, kPlatformMouseDrag, to, 1, 0); });
        testsupport::Later(0.06, [=] { PlatformDeliverMouse(window, kPlatformMouseRelease, to, 1, 0); });
        PlatformDeliverMouse(window, kPlatformMousePress, from, 1, 0);
        testsupport::RunMainLoopFor(std::chrono::milliseconds(120));
        Settle();
    }

    // grep over the three files, its output ("file:line:text") shown as
    // results through a pattern of our own.
    CResultsWindow* GrepResults(const std::string& word) {
        // With several files named, grep -n starts each line with the file's name, as in
        // "a.c:1:alpha", which is the form the pattern below takes apart.
        ChildProcessResult run = ChildProcess({"grep", "-n", word, "a.c", "b.c", "c.c"})
                                     .SetSearchesPath(true)
                                     .SetWorkingFolder(folder.string())
                                     .Run();
        // grep exits with 1 when nothing matches, so the word has to occur in at least one of the
        // three files.
        EXPECT_TRUE(run.ExitedWithStatusZero()) << run.standardError;
        testsupport::FileURL base(folder);
        CFStringRef remainder = nullptr;
        EXPECT_EQ(ShowResultsFromCheckerOutput(Bytes(run.standardOutput), base,
                                               CFSTR("^(?P<file>[^:]+):(?P<line>\\d+):(?P<msg>.*)$"), nullptr, 0,
                                               &remainder),
                  noErr);
        // Text that was left over comes back as a string owned by the caller, or as null.
        if (remainder)
            CFRelease(remainder);
        // Several results windows may be open; the one just shown is expected in front.
        return FrontResults();
    }
    CResultsWindow* FrontResults() {
        // The window list runs from front to back, so the first results window found is the
        // frontmost one. Windows of other kinds, such as b.c's own, fail the cast and are passed
        // over.
        for (WindowRef window = GetWindowList(); window; window = GetNextWindow(window))
            if (auto* results = dynamic_cast<CResultsWindow*>(GetCWindowFromWindowRef(window)))
                return results;
        return nullptr;
    }
    void Activate(CResultsWindow* results) {
        results->Show();
        SelectWindow(results->GetWindowRef());
        // Activation arrives through the main loop. Tests that go on to send keys or clicks need
        // it finished first.
        testsupport::RunMainLoopUntil([&] { return results->IsActive(); });
        Settle();
    }
    // A press, and its release while the press is being tracked.
    void ClickAt(CResultsWindow* results, HIPoint where, int clicks = 1) {
        for (int click = 0; click < clicks; ++click) {
            WindowRef window = results->GetWindowRef();
            // Due 20 ms after it is queued, while the press delivered below is being tracked. The
            // 40 ms run that follows gives it time to arrive before a second click begins, and two
            // clicks this close together count as a double click.
            testsupport::Later(0.02, [window, where] {
                PlatformDeliverMouse(window, kPlatformMouseRelease, where, 1, 0);
            });
            PlatformDeliverMouse(window, kPlatformMousePress, where, 1, 0);
            testsupport::RunMainLoopFor(std::chrono::milliseconds(40));
        }
        Settle();
    }
    // The frame is used both as a place to click and as an area of the window's pixels. It has to
    // be asked for again after rows open, close or go, since the numbering shifts.
    Rect RowFrame(CResultsWindow* results, int row) {
        return BigListCalcRowFrame(results->List()->GetRecord(), row);
    }
    void ClickRow(CResultsWindow* results, int row, int clicks = 1) {
        const Rect frame = RowFrame(results, row);
        // 60 units in from the left is past the triangle, so the click selects the row and leaves
        // its group as it is.
        ClickAt(results, {frame.left + 60, (frame.top + frame.bottom) / 2}, clicks);
    }
    void ClickTriangle(CResultsWindow* results, int row) {
        // The cast is unchecked, so the row must be one whose item has a triangle, which means a
        // file row.
        auto* item = static_cast<CTwistListItem*>(results->List()->GetItem(row));
        const Rect twist = item->GetTwistRect(RowFrame(results, row));
        ClickAt(results, {(twist.left + twist.right) / 2, (twist.top + twist.bottom) / 2});
    }
    void ClickButton(CResultsWindow* results, CButton* button) {
        HIRect frame = {};
        HIViewGetFrame(button->GetControl(), &frame);
        // Six units in from the left edge lands on a check box's mark as well as on a push button.
        ClickAt(results, {frame.origin.x + 6, frame.origin.y + frame.size.height / 2});
    }
    // The selection in b.c's own window as "start,end". EditorSelection() reads the editor inside
    // the results window instead.
    std::string Selection() {
        SInt32 start = 0, end = 0;
        view->GetSelection(&start, &end);
        return std::to_string(start) + "," + std::to_string(end);
    }

    SmartPtr<AEValue> previousApplication;
    SmartPtr<DispatchingApplication> application;
    std::unique_ptr<MAEWindowManager> windows;
    std::unique_ptr<MAEDocManager> documents;
    std::filesystem::path folder;
    SmartPtr<CTextDocument> document;
    SmartPtr<DocumentWindow> target;
    // Belongs to the target window; not to be used once TearDown has closed that window.
    CTextView* view = nullptr;
};

// How many pixels of a row are strongly of one colour ('r' red, 'b' blue).
int ColouredPixels(CResultsWindow* results, const Rect& frame, char colour) {
    std::vector<UInt32> pixels;
    int width = 0, height = 0;
    PlatformCopyWindowPixels(results->GetWindowRef(), &pixels, &width, &height);
    int count = 0;
    for (int y = int(frame.top); y < int(frame.bottom) && y < height; ++y)
        for (int x = int(frame.left); x < int(frame.right) && x < width; ++x) {
            // Pixels lie row after row, width to a row, with red in bits 16 to 23, green in 8 to
            // 15 and blue in 0 to 7.
            const UInt32 p = pixels[size_t(y) * size_t(width) + size_t(x)];
            const int r = (p >> 16) & 0xFF, g = (p >> 8) & 0xFF, b = p & 0xFF;
            // One channel must be strong and the other two weak: (200, 30, 30) counts as red,
            // while grey text or a dimmed, paler red does not. A letter other than 'r' counts
            // blue.
            count += colour == 'r' ? (r > 150 && g < 90 && b < 90) : (b > 150 && r < 90 && g < 90);
        }
    return count;
}

TEST_F(ResultsWindow, GrepOverSeveralFilesIsGroupedByFileAndItsGroupsCloseAndOpen) {
    CResultsWindow* results = GrepResults("alpha");
    ASSERT_TRUE(results);
    Activate(results);
    CResultsList* list = results->List();
    // Two or more matches in a file go under its row; b.c's one match stands alone.
    EXPECT_EQ(Rows(list), "F a.c   1   3 3 F c.c   1   2   3 ");
    // Counts files and not file rows: b.c is included although it has no row of its own.
    EXPECT_EQ(list->FileCount(), 3);
    SaveScreenshot(results->GetWindowRef(), "results-grouped.ppm");
    ClickTriangle(results, 0);
    EXPECT_EQ(Rows(list), "F a.c 3 F c.c   1   2   3 ") << "a.c closed";
    // With a.c closed its two entries are gone from the numbering, so c.c's row has moved up from
    // 4 to 2.
    ClickTriangle(results, 2);
    EXPECT_EQ(Rows(list), "F a.c 3 F c.c ");
    ClickTriangle(results, 0);
    EXPECT_EQ(Rows(list), "F a.c   1   3 3 F c.c ") << "a.c open again";
    // Next result walks into a closed group and opens it.
    ClickRow(results, 3);
    // From b.c's match at row 3 the next result is c.c's first entry, hidden in the closed group.
    // The group opens and the selection lands on row 5, past the file row at 4.
    EXPECT_EQ(results->SelectNextResult(), noErr);
    EXPECT_EQ(Rows(list), "F a.c   1   3 3 F c.c   1   2   3 ");
    EXPECT_EQ(BigListGetFirstSelectedRow(list->GetRecord()), 5);
    // The arrow keys close and open the selected file's group too.
    ClickRow(results, 4);
    PlatformDeliverKey(results->GetWindowRef(), 28, 0, true);  // left arrow
    Settle();
    EXPECT_EQ(Rows(list), "F a.c   1   3 3 F c.c ");
    PlatformDeliverKey(results->GetWindowRef(), 29, 0, true);  // right arrow
    Settle();
    EXPECT_EQ(Rows(list), "F a.c   1   3 3 F c.c   1   2   3 ");
}

TEST_F(ResultsWindow, ZoomingToTheStandardSizeLeavesRoomForTheList) {
    CResultsWindow* results = GrepResults("alpha");
    ASSERT_TRUE(results);
    SInt16 width = 0, height = 0;
    results->GetStandardSize(&width, &height);
    // The extra 225 goes on top of what CWindow gives for false; asked with true, the results
    // window returns CWindow's own width unchanged.
    EXPECT_EQ(width, results->CWindow::GetStandardWidth(false) + 225);
    EXPECT_EQ(results->GetStandardWidth(true), results->CWindow::GetStandardWidth(true));
}

TEST_F(ResultsWindow, TheModeDecidesTheGroups) {
    CResultsWindow* results = GrepResults("alpha");
    ASSERT_TRUE(results);
    // A copy, taken before SetEntries replaces what the window holds, so that the same entries can
    // be shown again in each mode.
    const auto entries = results->Entries();
    const struct {
        int flags;
        const char* rows;
    } cases[] = {
        {kResultsGrouped, "F a.c   1   3 F b.c   3 F c.c   1   2   3 "},
        {kResultsFlat, "1 3 3 1 2 3 "},
        {0, "F a.c   1   3 3 F c.c   1   2   3 "},
    };
    for (const auto& c : cases) {
        results->SetEntries(entries, c.flags);
        EXPECT_EQ(Rows(results->List()), c.rows) << c.flags;
        EXPECT_EQ(results->List()->FileCount(), 3);
    }
    // A file that comes back after another is a run of its own.
    results->SetEntries({entries[0], entries[2], entries[1]}, kResultsGrouped);
    EXPECT_EQ(Rows(results->List()), "F a.c   1 F b.c   3 F a.c   3 ");
    EXPECT_EQ(results->List()->FileCount(), 3);
}

TEST_F(ResultsWindow, ADoubleClickOpensTheMatchAtItsLineAndReturnToo) {
    CResultsWindow* results = GrepResults("alpha");
    ASSERT_TRUE(results);
    Activate(results);
    ClickRow(results, 3, 2);  // b.c, line 3
    EXPECT_EQ(Selection(), "8,19") << "\"three alpha\"";
    // Moves the selection away, so that the check after Return cannot pass on what the double
    // click left behind.
    view->SetSelection(0, 0, -1, false, true);
    // Opening the match brought b.c's window to the front; the results window has to be active
    // again to take the next click and key.
    Activate(results);
    ClickRow(results, 3);
    PlatformDeliverKey(results->GetWindowRef(), '\r', 0, true);
    Settle();
    EXPECT_EQ(Selection(), "8,19");
    // The Open button opens the selection as well, and is dimmed without one.
    view->SetSelection(0, 0, -1, false, true);
    Activate(results);
    CButton* open = results->Panel()->OpenButton();
    ASSERT_TRUE(open);
    EXPECT_TRUE(IsControlEnabled(open->GetControl()));
    ClickButton(results, open);
    EXPECT_EQ(Selection(), "8,19");
    Activate(results);
    results->List()->SetAllSelected(false);
    // The button follows the selection only after the main loop has run.
    Settle();
    EXPECT_FALSE(IsControlEnabled(open->GetControl()));
}

TEST_F(ResultsWindow, KindFiltersCountDimAndColourTheRows) {
    // b.c is left out. The error and one warning belong to a.c and the other warning to c.c, which
    // has nothing else.
    testsupport::FileURL a(folder / "a.c"), c(folder / "c.c");
    XTResultsList found;
    found.AddError(1, CFSTR("no alpha here"), a);
    found.AddWarning(3, CFSTR("alpha beta"), a);
    found.AddWarning(1, CFSTR("first\nof three"), c);
    ASSERT_EQ(found.ShowResultsWindow(kResultsGrouped, CFSTR("Kinds"), nullptr), noErr);
    CResultsWindow* results = FrontResults();
    ASSERT_TRUE(results);
    Activate(results);
    CResultsPanelView* panel = results->Panel();
    auto title = [](CCheckboxButton* box) { return UTF8(Adopt(HIViewCopyText(box->GetControl()))); };
    EXPECT_EQ(title(panel->ErrorsBox()), "1 Error");
    EXPECT_EQ(title(panel->WarningsBox()), "2 Warnings");
    EXPECT_EQ(title(panel->NotesBox()), "0 Notes");
    EXPECT_FALSE(IsControlEnabled(panel->NotesBox()->GetControl())) << "no notes: off and dimmed";
    // A kind without entries starts unchecked as well as dimmed, and the list's own flag agrees
    // with the box.
    EXPECT_EQ(panel->NotesBox()->GetValue(), 0);
    EXPECT_FALSE(results->List()->ShowsNotes());
    // Rows: F a.c, error, warning, F c.c, warning. Errors red, warnings blue.
    SaveScreenshot(results->GetWindowRef(), "results-kinds.ppm");
    EXPECT_GT(ColouredPixels(results, RowFrame(results, 1), 'r'), 10);
    EXPECT_EQ(ColouredPixels(results, RowFrame(results, 1), 'b'), 0);
    EXPECT_GT(ColouredPixels(results, RowFrame(results, 2), 'b'), 10);
    // The file row takes the colour of its first entry. c.c starts with a warning, so its row at 3
    // has no red.
    EXPECT_GT(ColouredPixels(results, RowFrame(results, 0), 'r'), 10) << "a file that starts with an error";
    EXPECT_EQ(ColouredPixels(results, RowFrame(results, 3), 'r'), 0);
    // Unchecking Warnings dims the warnings (and c.c, which has nothing else).
    ClickButton(results, panel->WarningsBox());
    EXPECT_EQ(panel->WarningsBox()->GetValue(), 0);
    EXPECT_FALSE(results->List()->ShowsWarnings());
    // Filtering disables nodes and leaves them in the list, so row numbers stay the same. a.c's
    // row stays enabled because its error still shows, while c.c's goes dim along with its one
    // warning.
    EXPECT_TRUE(results->List()->GetResultsNode(0)->IsEnabled());
    EXPECT_FALSE(results->List()->GetResultsNode(2)->IsEnabled());
    EXPECT_FALSE(results->List()->GetResultsNode(3)->IsEnabled());
    EXPECT_EQ(ColouredPixels(results, RowFrame(results, 2), 'b'), 0) << "dimmed";
    // A dimmed row cannot stay selected.
    ClickRow(results, 4);
    // The click on c.c's dimmed warning leaves nothing selected, which is what -1 means.
    EXPECT_EQ(BigListGetFirstSelectedRow(results->List()->GetRecord()), -1);
    ClickButton(results, panel->WarningsBox());
    EXPECT_TRUE(results->List()->GetResultsNode(4)->IsEnabled());
}

TEST_F(ResultsWindow, PanelFlagsLeaveOutTheFiltersOrTheOpenButton) {
    testsupport::FileURL a(folder / "a.c");
    const struct {
        int flags;
        bool boxes, open;
    } cases[] = {{0, true, true}, {kResultsNoKindFilters, false, true}, {kResultsNoOpenButton, true, false}};
    for (const auto& c : cases) {
        XTResultsList found;
        found.AddNote(1, CFSTR("alpha"), a);
        // Gives each case an identifier of its own, so FindByIdentifier returns the window just
        // made for these flags.
        auto id = Adopt(CFStringCreateWithFormat(nullptr, nullptr, CFSTR("flags %d"), c.flags));
        ASSERT_EQ(found.ShowResultsWindow(c.flags, CFSTR("Flags"), id), noErr);
        CResultsWindow* results = CResultsWindow::FindByIdentifier(id);
        ASSERT_TRUE(results);
        EXPECT_EQ(results->Panel()->ErrorsBox() != nullptr, c.boxes) << c.flags;
        EXPECT_EQ(results->Panel()->OpenButton() != nullptr, c.open) << c.flags;
        results->Close(kAESaveOptionDontSave, nullptr);
    }
}

TEST_F(ResultsWindow, RemovingTheOnlyEntryOfAFileRemovesItsRowAndCopyTakesEachEntryOnce) {
    CResultsWindow* results = GrepResults("beta");  // a.c lines 2 and 3
    ASSERT_TRUE(results);
    CResultsList* list = results->List();
    // Without the grouped flag, a result set from a single file stays flat even when it has two
    // matches.
    EXPECT_EQ(Rows(list), "2 3 ") << "the matches of one file need no file row";
    results->SetEntries(results->Entries(), kResultsGrouped);
    Activate(results);
    ASSERT_EQ(Rows(list), "F a.c   2   3 ");
    auto text = Adopt(CFStringCreateMutable(nullptr, 0));
    list->SetAllSelected(true);
    ASSERT_EQ(list->AppendEntriesText(text, true, '\n'), noErr);
    // The copied text shortens the home folder to "~". The tests' home is a temporary folder, so
    // the expected path is worked out relative to that one.
    const std::string file = "~/" + std::filesystem::relative(folder, testsupport::TemporaryHome()).string() + "/a.c";
    // All rows are selected, including the file row that stands for both entries, yet each entry
    // is written once.
    EXPECT_EQ(UTF8(text), file + ":2: beta\n" + file + ":3: alpha beta\n") << "the file row and its entries once";
    list->SetAllSelected(false);
    ClickRow(results, 1);
    PlatformDeliverKey(results->GetWindowRef(), 8, 0, true);  // Delete
    Settle();
    EXPECT_EQ(Rows(list), "F a.c   3 ");
    ClickRow(results, 1);
    PlatformDeliverKey(results->GetWindowRef(), 8, 0, true);
    Settle();
    EXPECT_EQ(Rows(list), "") << "the file row goes with its last entry";
    EXPECT_EQ(list->FileCount(), 0);
    EXPECT_EQ(list->NoteCount(), 0);
    // A file row selected with its only entry goes, and nothing after it.
    CResultsWindow* grouped = GrepResults("alpha");
    ASSERT_TRUE(grouped);
    grouped->SetEntries(grouped->Entries(), kResultsGrouped);
    Activate(grouped);
    ASSERT_EQ(Rows(grouped->List()), "F a.c   1   3 F b.c   3 F c.c   1   2   3 ");
    ClickRow(grouped, 3);
    // Row 3 is b.c's file row and row 4 its only entry. Removing the entry takes the file row with
    // it, so a second removal by row number would hit c.c's row, which moves up into the same
    // place.
    grouped->List()->SetRowSelected(4, true);
    PlatformDeliverKey(grouped->GetWindowRef(), 8, 0, true);
    Settle();
    EXPECT_EQ(Rows(grouped->List()), "F a.c   1   3 F c.c   1   2   3 ");
    EXPECT_EQ(grouped->List()->FileCount(), 2);
}

TEST_F(ResultsWindow, CompilerErrorsOfABrokenFileOpenAtTheirLines) {
    testsupport::WriteFile(folder / "broken.c", "int main(void) {\n    int x = y;\n    return z;\n}\n");
    ChildProcessResult run = ChildProcess({"gcc", "-fsyntax-only", "broken.c"})
                                 .SetSearchesPath(true)
                                 .SetWorkingFolder(folder.string())
                                 .Run();
    // The compiler must have run to its end and reported failure by itself. A compiler that could
    // not be started or was killed would leave nothing to parse.
    ASSERT_EQ(run.ending, ChildEnding::kExited);
    ASSERT_NE(run.exitStatus, 0);
    // The default pattern takes "file:line:col: message"; without a type
    // group every entry takes the default kind asked for.
    testsupport::FileURL base(folder);
    CFStringRef remainder = nullptr;
    ASSERT_EQ(ShowResultsFromCheckerOutput(Bytes(run.standardError), base, CFSTR(""), nullptr,
                                           kCheckerDefaultsToErrors, &remainder),
              noErr);
    // gcc names the function on a line without a line number before the first error, so the
    // pattern skips it and it comes back as the remainder.
    EXPECT_NE(UTF8(Adopt(remainder)).find("In function"), std::string::npos) << "the text before the first match";
    CResultsWindow* results = FrontResults();
    ASSERT_TRUE(results);
    CFStringRef windowTitle = nullptr;
    CopyWindowTitleAsCFString(results->GetWindowRef(), &windowTitle);
    EXPECT_EQ(UTF8(Adopt(windowTitle)), "Results for broken.c");
    bool sawLine2 = false, sawLine3 = false;
    for (const auto& entry : results->Entries()) {
        EXPECT_EQ(entry->resultKind(), kResultError);
        EXPECT_EQ(UTF8(Adopt(entry->copyFileNameForDisplay())), "broken.c");
        sawLine2 |= entry->lineNumber() == 2;
        sawLine3 |= entry->lineNumber() == 3;
    }
    EXPECT_TRUE(sawLine2 && sawLine3);
    EXPECT_GT(results->List()->ErrorCount(), 1);
    // A pattern of the caller's own that does not compile is its error, and no window comes.
    results->Close(kAESaveOptionDontSave, nullptr);
    EXPECT_EQ(ShowResultsFromCheckerOutput(Bytes(run.standardError), base, CFSTR("(?P<file>[a-z"), nullptr, 0,
                                           &remainder),
              kGrepCompileErrBase + 6);
    // Holds because the earlier results window was closed just above.
    EXPECT_EQ(FrontResults(), nullptr);
}

TEST_F(ResultsWindow, OpeningMoreFilesThanTheThresholdAsksFirst) {
    CResultsWindow* results = GrepResults("alpha");
    ASSERT_TRUE(results);
    results->SetEntries(results->Entries(), kResultsGrouped);  // F a.c, 1, 3, F b.c, 3, F c.c, 1, 2, 3
    const struct {
        UInt32 threshold;
        int answer;  // the button the person presses: 0 open, 1 cancel
        bool asked;
        OSErr result;
    } cases[] = {
        {0, 0, false, noErr},               // no limit
        {3, 0, false, noErr},               // three files, as many as allowed
        {2, 1, true, userCanceledErr},      // declined
        {2, 0, true, noErr},                // accepted
    };
    for (const auto& c : cases) {
        CPrefManager::Shared()->SetUInt32(CFSTR("LotsOfFilesThreshold"), c.threshold);
        std::string question;
        // Answers the alert in place of a person and notes its title. The title stays empty when
        // no question was put, and that is how the check below tells the two apart.
        StModalResponder responder([&](const ModalQuestion& asked) {
            question = asked.title;
            return c.answer;
        });
        // Only b.c is open here; the others fail to open, after the question.
        results->List()->SetAllSelected(false);
        results->List()->SetRowSelected(3, true);
        results->List()->SetRowSelected(1, true);
        results->List()->SetRowSelected(6, true);
        const OSErr err = results->List()->OpenSelection(false);
        EXPECT_EQ(!question.empty(), c.asked) << c.threshold;
        if (c.asked) {
            EXPECT_EQ(question, "Open 3 files?");
        }
        // a.c and c.c cannot be opened here, so an accepted case may still return an error. What
        // is checked is whether that error is the cancel.
        EXPECT_TRUE(c.result == userCanceledErr ? err == userCanceledErr : err != userCanceledErr) << c.threshold;
    }
    // The preference manager is shared, so the limit goes back to 0, which means no limit, for
    // whatever runs next.
    CPrefManager::Shared()->SetUInt32(CFSTR("LotsOfFilesThreshold"), 0);
}

TEST_F(ResultsWindow, CheckerWindowsOfFarApartPlacesAreNeverShared) {
    // Two places whose locations agree in their first several thousand characters.
    std::string common = "/";
    // Each part adds 200 letters and a slash, so the shared start is 1 + 30 * 201 = 6031
    // characters long, and the two places differ only after that.
    for (int part = 0; part < 30; ++part)
        common += std::string(200, char('a' + part % 26)) + "/";
    testsupport::FileURL base(folder);
    for (const char* leaf : {"x", "y"}) {
        CFStringRef remainder = nullptr;
        const std::string output = common + leaf + "/a.c:1: one\n" + common + leaf + "/b.c:2: two\n";
        ASSERT_EQ(ShowResultsFromCheckerOutput(Bytes(output), base, CFSTR(""), nullptr, 0, &remainder), noErr);
        CFRelease(remainder);
    }
    int windowsOfResults = 0;
    for (WindowRef window = GetWindowList(); window; window = GetNextWindow(window))
        windowsOfResults += dynamic_cast<CResultsWindow*>(GetCWindowFromWindowRef(window)) != nullptr;
    // An identity cut short or taken from the start of the location would make the second run
    // reuse the first window, and the count would be 1.
    EXPECT_EQ(windowsOfResults, 2);
}

TEST_F(ResultsWindow, EntriesFollowWhatIsTypedInTheirDocument) {
    CResultsWindow* results = GrepResults("alpha");
    ASSERT_TRUE(results);
    CResultsList* list = results->List();
    EXPECT_EQ(Rows(list), "F a.c   1   3 3 F c.c   1   2   3 ");
    // A line typed at the top of b.c, in its window.
    target->Show();
    SelectWindow(target->GetWindowRef());
    testsupport::RunMainLoopUntil([&] { return target->IsActive(); });
    for (UniChar key : std::u16string(u"new\r"))
        PlatformDeliverKey(target->GetWindowRef(), key, 0, true);
    Settle();
    EXPECT_EQ(Rows(list), "F a.c   1   3 4 F c.c   1   2   3 ") << "b.c's match is a line further down";
    // Typing within a line moves nothing.
    for (UniChar key : std::u16string(u"er"))
        PlatformDeliverKey(target->GetWindowRef(), key, 0, true);
    Settle();
    EXPECT_EQ(Rows(list), "F a.c   1   3 4 F c.c   1   2   3 ");
    // Clears the selection that typing left, so the check after the double click sees only what
    // opening the match did.
    view->SetSelection(0, 0, -1, false, true);
    Activate(results);
    ClickRow(results, 3, 2);
    // The match began at 8; four units for the typed line and two for "er" bring it to 14, and
    // eleven more end it at 25.
    EXPECT_EQ(Selection(), "14,25") << "\"three alpha\" after \"newer\\n\"";
}

TEST_F(ResultsWindow, DraggedRowsCarryTheirTextAndEachFileOnce) {
    CResultsWindow* results = GrepResults("alpha");
    ASSERT_TRUE(results);
    Activate(results);
    // Rows: F a.c, 1, 3, 3 (b.c), F c.c, ... : a.c's two entries and b.c's one.
    results->List()->SetAllSelected(false);
    results->List()->SetRowsSelected(1, 1, true);
    results->List()->SetRowsSelected(3, 3, true);
    Settle();
    WindowRef window = results->GetWindowRef();
    // The drag starts on a row that is already selected, and the whole selection goes along with
    // it.
    const Rect frame = RowFrame(results, 1);
    const HIPoint from = {frame.left + 60, (frame.top + frame.bottom) / 2};
    std::string utf8, files;
    std::u16string utf16;
    DragActions allowed = 0;
    // Stands in for the tracking of a real drag: it reads what the drag carries, then cancels, so
    // nothing is dropped. It holds references to the locals above and is taken out again before
    // they go away.
    SetDragTrackingDriver([&](DragRef drag) {
        UInt16 items = 0;
        CountDragItems(drag, &items);
        // Drag items are numbered from 1.
        for (UInt16 index = 1; index <= items; ++index) {
            DragItemRef item = 0;
            GetDragItemReferenceNumber(drag, index, &item);
            auto flavor = [&](FlavorType type) {
                Size size = 0;
                // A flavor the item lacks gives an empty string instead of failing the read.
                if (GetFlavorDataSize(drag, item, type, &size) != noErr)
                    return std::string();
                std::string bytes(size_t(size), '\0');
                GetFlavorData(drag, item, type, bytes.data(), &size, 0);
                return bytes;
            };
            // The text of the whole selection is expected on the first item, and the file URLs are
            // spread over the items, one on each.
            if (index == 1) {
                utf8 = flavor('utf8');
                const std::string units = flavor('utxt');
                // The flavor's size is in bytes and a UTF-16 unit takes two.
                utf16.assign(reinterpret_cast<const char16_t*>(units.data()), units.size() / 2);
            }
            // An item without a URL would still add its space, so the comparison below also
            // catches extra items.
            files += flavor('furl') + " ";
        }
        GetDragAllowableActions(drag, &allowed);
        return DragDriverCancel(drag);
    });
    // A move of 40 units with the button held turns the press into a drag. The references stay
    // valid because the loop below runs past both events inside this test.
    testsupport::Later(0.02, [&] { PlatformDeliverMouse(window, kPlatformMouseDrag, {from.x, from.y + 40}, 1, 0); });
    testsupport::Later(0.06, [&] { PlatformDeliverMouse(window, kPlatformMouseRelease, from, 1, 0); });
    PlatformDeliverMouse(window, kPlatformMousePress, from, 1, 0);
    testsupport::RunMainLoopFor(std::chrono::milliseconds(150));
    SetDragTrackingDriver({});
    EXPECT_NE(utf8.find("alpha"), std::string::npos) << utf8;
    EXPECT_EQ(std::count(utf8.begin(), utf8.end(), '\n'), 2) << utf8;
    // Widening byte by byte is enough because the dragged text is plain ASCII.
    EXPECT_EQ(utf16, std::u16string(utf8.begin(), utf8.end()));
    auto url = [&](const char* name) { return UTF8(CFURLGetString(testsupport::FileURL(folder / name))); };
    EXPECT_EQ(files, url("a.c") + " " + url("b.c") + " ") << "one URL per file";
    EXPECT_EQ(allowed, DragActions(kDragActionCopy | kDragActionAlias));
}

std::string EditorSelection(CResultsWindow* results) {
    CTextView* editor = results->GetEditorTextView();
    // A missing editor gives readable text, so a test that expects a selection fails with "no
    // editor" instead of crashing on a null view.
    if (!editor)
        return "no editor";
    SInt32 start = 0, end = 0;
    editor->GetSelection(&start, &end);
    return std::to_string(start) + "," + std::to_string(end);
}

std::string EditorText(CResultsWindow* results) {
    CTextView* editor = results->GetEditorTextView();
    if (!editor)
        return "no editor";
    // Keeps the characters available while it lives; the string made below copies them, so the
    // result outlasts it.
    StTextCharacters characters(editor->GetTextStorage());
    OSErr err = noErr;
    const UniChar* text = characters.GetCharacters(&err);
    return UTF8(Adopt(CFStringCreateWithCharacters(nullptr, text, characters.GetLength())));
}

// Pixels of the frame darker than mid grey: drawn text.
int DarkPixels(CResultsWindow* results, const Rect& frame) { return DarkPixelsOf(results->GetWindowRef(), frame); }

TEST_F(ResultsWindow, ClickingAnEntryShowsItsFileInTheEmbeddedEditorWithTheMatchSelected) {
    CResultsWindow* results = GrepResults("alpha");
    ASSERT_TRUE(results);
    Activate(results);
    CBrowserWindowPlaceholderView* placeholder = results->GetPlaceholder();
    ASSERT_TRUE(placeholder);
    EXPECT_TRUE(placeholder->IsVisible()) << "nothing selected yet";
    const Rect editorSide = results->GetDocumentAreaBounds();
    EXPECT_GT(editorSide.top, results->ListView()->GetFrame().bottom) << "the editor is below the list";
    // Measured while no entry is selected, so dark pixels on this side can only come from the
    // placeholder.
    const int placeholderInk = DarkPixels(results, editorSide);
    EXPECT_GT(placeholderInk, 0) << "the placeholder's message";

    ClickRow(results, 1);  // a.c, line 1
    ASSERT_TRUE(results->GetEditorTextView());
    EXPECT_FALSE(placeholder->IsVisible());
    EXPECT_EQ(EditorText(results), "alpha\nbeta\nalpha beta\n");
    // The embedded editor selects the line together with its line feed, six units for "alpha\n".
    // Opening the same kind of match in a separate window stops before the line feed.
    EXPECT_EQ(EditorSelection(results), "0,6") << "the whole line with its line feed";
    SaveScreenshot(results->GetWindowRef(), "results-embedded-editor.ppm");
    EXPECT_GT(DarkPixels(results, editorSide), 0) << "the text drawn";
    testsupport::FileURL a(folder / "a.c");
    EXPECT_TRUE(documents->LookUpDocumentForURL(a, 'docu'));

    // b.c is open in its own window too: the editor shows that same document.
    ClickRow(results, 3);
    // The same storage object and not just equal text, so an edit in either view is an edit to the
    // one document.
    EXPECT_EQ(results->GetEditorTextView()->GetTextStorage(), document->GetTextStorage());
    EXPECT_EQ(EditorSelection(results), "8,20") << "\"three alpha\\n\"";
    // The editor lets go of a.c when b.c takes its place, and with no other window showing it the
    // document closes.
    EXPECT_FALSE(documents->LookUpDocumentForURL(a, 'docu')) << "a.c, shown only here, was closed";
    ClickRow(results, 1);
    // Moving the editor back to a.c must not close b.c, which its own window still holds.
    EXPECT_EQ(target->HasDocumentOfClass('****'), 1) << "b.c stays open in its window";
}

TEST_F(ResultsWindow, NoneOrSeveralSelectedShowThePlaceholder) {
    CResultsWindow* results = GrepResults("alpha");
    ASSERT_TRUE(results);
    Activate(results);
    ClickRow(results, 1);
    ASSERT_TRUE(results->GetEditorTextView());
    // Shift-click adds a second row.
    const Rect second = RowFrame(results, 2);
    WindowRef window = results->GetWindowRef();
    const HIPoint where = {second.left + 60, (second.top + second.bottom) / 2};
    // The release carries the shift key too, so the whole click extends the selection.
    testsupport::Later(0.02, [=] { PlatformDeliverMouse(window, kPlatformMouseRelease, where, 1, shiftKey); });
    PlatformDeliverMouse(window, kPlatformMousePress, where, 1, shiftKey);
    Settle();
    ASSERT_EQ(BigListGetFirstSelectedRow(results->List()->GetRecord()), 1);
    // The search starts at the row it is given, so asking from 2 returns 2 when that row is
    // selected.
    ASSERT_EQ(BigListNextSelectedRow(results->List()->GetRecord(), 2), 2);
    EXPECT_FALSE(results->GetEditorTextView());
    EXPECT_TRUE(results->GetPlaceholder()->IsVisible());
    EXPECT_EQ(UTF8(results->GetPlaceholder()->GetMessage()), "No document selected");
    ClickRow(results, 3);
    EXPECT_TRUE(results->GetEditorTextView());
    results->List()->SetAllSelected(false);
    Settle();
    EXPECT_FALSE(results->GetEditorTextView());
    EXPECT_TRUE(results->GetPlaceholder()->IsVisible());
    // A file that went away shows why.
    ClickRow(results, 1);
    // c.c has not been shown yet, so the click below must read it from disk and find it gone.
    std::filesystem::remove(folder / "c.c");
    ClickRow(results, 5);  // c.c, line 1
    EXPECT_FALSE(results->GetEditorTextView());
    EXPECT_EQ(UTF8(results->GetPlaceholder()->GetMessage()), "The file could not be found");
}

TEST_F(ResultsWindow, TypingInTheEmbeddedEditorEditsTheDocumentAndTheRowsFollow) {
    CResultsWindow* results = GrepResults("alpha");
    ASSERT_TRUE(results);
    Activate(results);
    ClickRow(results, 3);  // b.c, also open in its window
    CTextView* editor = results->GetEditorTextView();
    ASSERT_TRUE(editor);
    // A click at the start of the editor's first line, then typing.
    const Rect frame = editor->GetFrame();
    // The line number bar and the gutter are added so that the click falls in the text. It gives
    // the editor the keyboard, and SetSelection then puts the caret exactly at 0.
    ClickAt(results, {frame.left + editor->GetLineNumberBarWidth() + editor->GetGutterWidth() + 6, frame.top + 6});
    editor->SetSelection(0, 0, -1, false, true);
    for (UniChar key : std::u16string(u"new\r"))
        PlatformDeliverKey(results->GetWindowRef(), key, 0, true);
    Settle();
    EXPECT_EQ(EditorText(results), "new\none\ntwo\nthree alpha\nfour\n");
    EXPECT_TRUE(document->IsDirty()) << "the document itself changed";
    EXPECT_EQ(Rows(results->List()), "F a.c   1   3 4 F c.c   1   2   3 ") << "b.c's match is a line further down";
    // Leaving b.c and coming back makes the editor take its selection from the entry again,
    // instead of keeping the one left by typing.
    ClickRow(results, 1);
    ClickRow(results, 3);
    // Three lines of four units now come before the match, so it starts at 12, and "three alpha\n"
    // adds twelve more.
    EXPECT_EQ(EditorSelection(results), "12,24") << "the match where it moved";
}

TEST_F(ResultsWindow, TheSplitPositionIsRememberedAcrossWindows) {
    CResultsWindow* results = GrepResults("alpha");
    ASSERT_TRUE(results);
    Activate(results);
    const Rect before = results->GetSplitterFrame();
    const float middle = (before.left + before.right) / 2;
    // The press is 4 units below the splitter's top and the release is 80 units further down, so
    // the splitter should move by 80 as well.
    DragFrom(results, {middle, before.top + 4}, {middle, before.top + 84});
    const Rect after = results->GetSplitterFrame();
    EXPECT_NEAR(after.top, before.top + 80, 1) << "dragged down";
    ClickRow(results, 1);
    EXPECT_GE(results->GetEditorTextView()->GetFrame().top, after.bottom) << "the editor follows the splitter";
    // Worked out while the window is open, because closing it is what saves the position.
    const SInt16 percent = results->SplitPositionToPercent(SInt16(after.top));
    results->Close(kAESaveOptionDontSave, nullptr);
    Settle();
    EXPECT_EQ(CPrefManager::Shared()->GetShort(CFSTR("BrowserWindowSavedSplitPosition:ResultsWindow")), percent);

    // A different search gives a new window, which has to take its split from the saved preference
    // and not from the window before it.
    CResultsWindow* again = GrepResults("beta");
    ASSERT_TRUE(again);
    // Kept as a whole percentage of the height the window is made with (720).
    EXPECT_NEAR(again->GetSplitterFrame().top, percent * 7.2 - 9, 2);
    CFDictionaryRef settings = nullptr;
    ASSERT_EQ(again->CopyKindSettings(&settings), noErr);
    // The copied dictionary belongs to the caller; this releases it when the test ends, also if a
    // check fails.
    auto held = Adopt(settings);
    EXPECT_EQ(CFDictionaryGetValue(settings, CFSTR("EditorVisible")), kCFBooleanTrue);
    SInt16 kept = 0;
    CFNumberGetValue(static_cast<CFNumberRef>(CFDictionaryGetValue(settings, CFSTR("SplitterPosition"))),
                     kCFNumberSInt16Type, &kept);
    EXPECT_EQ(kept, again->SplitPositionToPercent(SInt16(again->GetSplitterFrame().top)));
}

TEST_F(ResultsWindow, HidingTheEditorLetsTheDocumentGoAndShowingItShowsTheSelection) {
    CResultsWindow* results = GrepResults("alpha");
    ASSERT_TRUE(results);
    Activate(results);
    ClickRow(results, 1);
    ASSERT_TRUE(results->GetEditorTextView());
    EXPECT_EQ(results->ToggleEmbeddedEditor(), noErr);
    // Hiding takes away both the editor and the placeholder, so neither is left drawn in the space
    // the list can now use.
    EXPECT_FALSE(results->IsEditorVisible());
    EXPECT_FALSE(results->GetEditorTextView());
    EXPECT_FALSE(results->GetPlaceholder()->IsVisible());
    testsupport::FileURL a(folder / "a.c");
    // Succeeds without showing anything: being hidden is not an error for callers that ask for a
    // file.
    EXPECT_EQ(results->ShowURLInEditor(a, nullptr), noErr);
    EXPECT_FALSE(results->GetEditorTextView()) << "nothing is shown while the side is hidden";
    EXPECT_EQ(results->ToggleEmbeddedEditor(), noErr);
    EXPECT_TRUE(results->IsEditorVisible());
    // Row 1 was still selected, so showing the side again loads a.c and selects its first line.
    EXPECT_EQ(EditorSelection(results), "0,6");
    // Next and previous result go through the front surfer window.
    EXPECT_EQ(SurfNextInFrontBrowser(), noErr);
    EXPECT_EQ(EditorSelection(results), "11,22") << "a.c, line 3";
    EXPECT_EQ(SurfPreviousInFrontBrowser(), noErr);
    EXPECT_EQ(EditorSelection(results), "0,6");
}

TEST(ResultEntries, FollowEditsWithoutEverGoingNegative) {
    const struct {
        SInt32 location, length;  // the entry's range
        SInt32 position, deleted, inserted;
        SInt32 wantLocation, wantLength;
    } cases[] = {
        {100, 4, 10, 0, 5, 105, 4},   // inserted before: moved
        {100, 4, 100, 4, 0, 100, 0},  // its own text deleted: empty at the change
        {100, 4, 102, 0, 3, 100, 7},  // inserted inside: longer
        {100, 4, 200, 5, 0, 100, 4},  // after it: unchanged
        {5, 10, 0, 10, 0, 0, 5},      // a deletion over its start: what is left, never before 0
        {0, 5, 3, 10, 0, 0, 3},       // a deletion past its end: shorter, never negative
        {10, 2, 5, 20, 1, 5, 0},      // inside a larger deletion: empty at the change
    };
    testsupport::FileURL somewhere("/tmp/x.c");
    for (const auto& c : cases) {
        XQResultEntry* entry = XQResultEntry::resultEntryWithKindAndLocation(
            kResultNote, somewhere, 1, 0, c.location, c.location + c.length, nullptr, 0, nullptr);
        // The zeros are the line of the edit and the change in line count; these cases test the
        // offsets alone.
        AdjustEntryForEdit(entry, c.position, 0, c.deleted, c.inserted, 0);
        EXPECT_EQ(entry->selectionRange().location, c.wantLocation) << c.location << "+" << c.length;
        EXPECT_EQ(entry->selectionRange().length, c.wantLength) << c.location << "+" << c.length;
    }
    // Without a range the line moves when lines change before it.
    XQResultEntry* line = XQResultEntry::resultEntryWithKindAndLocation(kResultNote, somewhere, 5, 0, -1, -1, nullptr,
                                                                        0, nullptr);
    EXPECT_TRUE(AdjustEntryForEdit(line, 0, 2, 0, 1, 1));
    EXPECT_EQ(line->lineNumber(), 6);
    EXPECT_FALSE(AdjustEntryForEdit(line, 0, 7, 0, 1, 1)) << "a change after its line";
}

}  // namespace

// --- Search results rows and the summary line --------------------------------------------------

TEST(SearchResultRows, MessagesAreCutAndKeptOnOneLine) {
    const std::string longest(256, 'a');
    const struct {
        CFStringRef message;
        std::string shown;
    } cases[] = {
        {CFSTR("first\nsecond\tthird"), "first\u00A0second\u00A0third"},
        {CFSTR("a\r\nb"), "a\u00A0\u00A0b"},
        {nullptr, ""},
        {CFSTR(""), ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(UTF8(CopySearchResultMessage(c.message)), c.shown);
    auto three = Adopt(CFStringCreateWithCString(nullptr, std::string(300, 'a').c_str(), kCFStringEncodingUTF8));
    EXPECT_EQ(UTF8(CopySearchResultMessage(three)), longest) << "only the first 256 characters";
}

TEST(SearchResultRows, AFileRowCountsItsMatchesAndWarnings) {
    const struct {
        long warnings, others;
        bool filesOnly;
        const char* shown;
    } cases[] = {
        {0, 1, false, "(1 match)"},
        {0, 5, false, "(5 matches)"},
        {0, 5, true, ""},
        {2, 0, false, "(2 warnings)"},
        {2, 5, true, "(2 warnings)"},
        {2, 5, false, "(5 matches, 2 warnings)"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(UTF8(CopySearchResultFileCounts(c.warnings, c.others, c.filesOnly)), c.shown)
            << c.warnings << " " << c.others << " " << c.filesOnly;
}

TEST(ResultRows, AFileRowNamesEachKindItHas) {
    // The arguments are errors, warnings and others, in that order. A kind with a count of 0 is
    // left out along with its comma.
    EXPECT_EQ(UTF8(CopyResultCountsText(1, 3, 0)), "1 error, 3 warnings");
    EXPECT_EQ(UTF8(CopyResultCountsText(0, 0, 4)), "4 others");
    EXPECT_EQ(UTF8(CopyResultCountsText(0, 1, 1)), "1 warning, 1 other");
}

// The rightmost column of a row with ink in it.
int RightmostInk(CResultsWindow* results, const Rect& frame) {
    std::vector<UInt32> pixels;
    int width = 0, height = 0;
    PlatformCopyWindowPixels(results->GetWindowRef(), &pixels, &width, &height);
    // Stays at -1 when the row has no ink at all.
    int rightmost = -1;
    for (int y = std::max(0, int(frame.top)); y < int(frame.bottom) && y < height; ++y)
        for (int x = std::max(0, int(frame.left)); x < int(frame.right) && x < width; ++x) {
            const UInt32 p = pixels[size_t(y) * size_t(width) + size_t(x)];
            // The three channels must add up to less than 300: (90, 90, 90) makes 270 and counts
            // as ink, while mid grey at 3 * 128 = 384 does not.
            if (((p >> 16) & 0xFF) + ((p >> 8) & 0xFF) + (p & 0xFF) < 3 * 100)
                rightmost = std::max(rightmost, x);
        }
    return rightmost;
}

TEST_F(ResultsWindow, SearchResultsShowOneLineRowsAndTheSummaryOfTheSearch) {
    testsupport::FileURL a(folder / "a.c"), b(folder / "b.c"), c(folder / "c.c");
    XTResultsList found;
    // Line number, then start and end offset of the match, then the message and the file.
    found.AddNoteInRange(1, 0, 5, CFSTR("alpha"), a);
    found.AddNoteInRange(3, 11, 16, CFSTR("alpha\tbeta\nwith more after the break"), a);
    // A warning about the file as a whole has no line, and its row shows up as 0 in Rows().
    found.AddWarning(0, CFSTR("could not be read"), b);
    found.AddNoteInRange(1, 0, 5, CFSTR("alpha"), c);
    found.AddNoteInRange(2, 6, 11, CFSTR("alpha"), c);
    CAETempRecord settings;
    // The direct object holds the string searched for, which the summary line quotes.
    settings.PutCFString(keyDirectObject, CFSTR("alpha"), 0);
    ASSERT_EQ(found.ShowSearchResultsWindow(kResultsGrouped | kResultsOneLineRows | kResultsSummaryLine,
                                            CFSTR("Search"), CFSTR("search"), settings, false),
              noErr);
    CResultsWindow* results = CResultsWindow::FindByIdentifier(CFSTR("search"));
    ASSERT_TRUE(results);
    EXPECT_EQ(results->GetClass(), DescType('SRsl'));
    Activate(results);
    auto* panel = dynamic_cast<CSearchResultsPanelView*>(results->Panel());
    ASSERT_TRUE(panel);
    // The four notes are the matches. The warning is not one of them, but its file counts, which
    // makes three files.
    EXPECT_EQ(UTF8(panel->CopySummary()), "4 matches of “alpha” in 3 files");
    SaveScreenshot(results->GetWindowRef(), "search-results.ppm");
    // The summary line between the check boxes and the list.
    const Rect list = results->ListView()->GetFrame();
    const Rect panelFrame = panel->GetFrame();
    // This Rect is built as top, left, bottom, right: a strip from 20 to 3 units above the list,
    // where the summary is drawn.
    EXPECT_GT(DarkPixels(results, Rect(list.top - 20, panelFrame.left + 10, list.top - 3, panelFrame.right - 10)), 20);

    // Rows: F a.c, a 1, a 3, F b.c, b warning, F c.c, c 1, c 2.
    EXPECT_EQ(Rows(results->List()), "F a.c   1   3 F b.c   0 F c.c   1   2 ");
    EXPECT_EQ(ColouredPixels(results, RowFrame(results, 1), 'b'), 0) << "a match has no kind label";
    EXPECT_GT(ColouredPixels(results, RowFrame(results, 4), 'b'), 10) << "a warning's label in blue";
    // The message with a tab and a line break runs on along its one line.
    EXPECT_GT(RightmostInk(results, RowFrame(results, 2)), RightmostInk(results, RowFrame(results, 1)) + 60);
    EXPECT_EQ(RowFrame(results, 2).bottom - RowFrame(results, 2).top, CResultsList::RowHeight(true));
}

TEST_F(ResultsWindow, AFilesOnlySearchSaysHowManyFilesAndTheFirstOfAprilIsCelebratedOnce) {
    testsupport::FileURL a(folder / "a.c"), c(folder / "c.c");
    XTResultsList found;
    found.AddNote(1, CFSTR("alpha"), a);
    found.AddNote(1, CFSTR("alpha"), c);
    CAETempRecord settings;
    settings.PutCFString(keyDirectObject, CFSTR("al\tpha"), 0);
    const bool april = true;
    // Replaces the date check with the given value. The panel code is handed a pointer, so the
    // variable must stay alive until nullptr restores the real date at the end.
    CSearchResultsPanelView::SetFirstOfAprilForTesting(&april);
    ASSERT_EQ(found.ShowSearchResultsWindow(kResultsSummaryLine, CFSTR("Matches"), CFSTR("matches"), settings, false),
              noErr);
    ASSERT_EQ(found.ShowSearchResultsWindow(kResultsSummaryLine, CFSTR("Again"), CFSTR("again"), settings, false),
              noErr);
    ASSERT_EQ(found.ShowSearchResultsWindow(kResultsSummaryLine, CFSTR("Files"), CFSTR("files"), settings, true),
              noErr);
    // The window is looked up without a null check, so it must have been shown under this
    // identifier first.
    auto panelOf = [](CFStringRef identifier) {
        return dynamic_cast<CSearchResultsPanelView*>(CResultsWindow::FindByIdentifier(identifier)->Panel());
    };
    CSearchResultsPanelView* matches = panelOf(CFSTR("matches"));
    CSearchResultsPanelView* again = panelOf(CFSTR("again"));
    CSearchResultsPanelView* files = panelOf(CFSTR("files"));
    ASSERT_TRUE(matches && again && files);
    // The last argument of the call above was true, which gives the files-only wording. The tab in
    // the search string is written as a backslash and a t, so the summary stays on one line.
    EXPECT_EQ(UTF8(files->CopySummary()), "Files containing “al\\tpha”: 2") << "the search string escaped";
    // Certain in whatever order the tests run, because the "matches" window was made before this
    // one.
    EXPECT_FALSE(again->IsFirstPanel());
    EXPECT_EQ(UTF8(again->CopySummary()), "2 matches of “al\\tpha” in 2 files") << "only the first panel jokes";
    // The first panel of the run (when no other test of this process made one before).
    if (matches->IsFirstPanel()) {
        EXPECT_EQ(UTF8(matches->CopySummary()), "2 needles found in the haystack");
    }
    CSearchResultsPanelView::SetFirstOfAprilForTesting(nullptr);
}

namespace {

// The print commands and the print event print the list, row by row, to PDF.
class ResultsWindowPrinting : public ResultsWindow {
protected:
    void SetUp() override {
        // The base fixture goes first, since printing needs its managers and files. TearDown
        // undoes the printing part before the base takes those away.
        ResultsWindow::SetUp();
        prints = testsupport::MakeTemporaryFolder("resultprints");
        auto url = Adopt(CFURLCreateFromFileSystemRepresentation(
            nullptr, reinterpret_cast<const UInt8*>(prints.c_str()), CFIndex(prints.string().size()), true));
        // Sends print jobs to this folder as PDF files, so the tests can count and read them.
        ASSERT_EQ(PMSetPrintFolder(url), noErr);
        InstallWindowPrinting();
    }
    void TearDown() override {
        SetWindowPrinting(nullptr);
        PMSetPrintFolder(nullptr);
        ResultsWindow::TearDown();
    }
    // The PDFs printed so far, oldest first.
    std::vector<std::filesystem::path> Prints() {
        std::vector<std::filesystem::path> found;
        for (const auto& entry : std::filesystem::directory_iterator(prints))
            found.push_back(entry.path());
        // Directory iteration has no set order, so the files are sorted by when they were last
        // written; back() is then the newest print.
        std::sort(found.begin(), found.end(), [](const auto& a, const auto& b) {
            return std::filesystem::last_write_time(a) < std::filesystem::last_write_time(b);
        });
        return found;
    }
    // Every row of the list is on one of the printed pages.
    void ExpectEveryRow(const std::filesystem::path& pdf) {
        // The pages are joined before searching, because a row may be on any of them.
        std::string text;
        for (int page = 1; page <= testsupport::PdfPageCount(pdf); ++page)
            text += testsupport::PdfPageText(pdf, page);
        for (const char* row : {"a.c", "c.c", "alpha beta", "three alpha"})
            EXPECT_NE(text.find(row), std::string::npos) << row << " in:\n" << text;
    }
    std::filesystem::path prints;
};

}  // namespace

TEST_F(ResultsWindowPrinting, ThePrintCommandAndThePrintEventPrintTheList) {
    CResultsWindow* results = GrepResults("alpha");
    ASSERT_TRUE(results);
    Settle();
    int answer = 0;
    // True means that the window took the command; the print itself is checked through the file
    // that appears.
    EXPECT_TRUE(results->ObeyCommand('prnt', &answer));
    ASSERT_EQ(Prints().size(), 1u);
    ExpectEveryRow(Prints().back());

    AppleEvent event{typeNull, nullptr};
    // The event's parameter asks for printing without a dialog, which nobody would be there to
    // answer.
    ASSERT_EQ(AEBuildSelfEvent(&event, 'aevt', 'pdoc', "pdlg:'fals'()"), noErr);
    // As a script sends it: its parameters are optional.
    CAETempDesc optional;
    ASSERT_EQ(AECreateList(nullptr, 0, false, optional.Ptr()), noErr);
    // Index 0 appends to the list. Both parameters are named as optional, so a handler that does
    // not read one of them can still accept the event.
    for (AEKeyword keyword : {AEKeyword('prdt'), AEKeyword('pdlg')})
        AEPutPtr(optional.Ptr(), 0, typeKeyword, &keyword, sizeof keyword);
    ASSERT_EQ(AEPutAttributeDesc(&event, keyOptionalKeywordAttr, optional.Ptr()), noErr);
    AppleEvent noReply{typeNull, nullptr};
    AEDispatcher dispatcher;
    SmartPtr<TAEServerEvent> server = TAEServerEvent::New(event, noReply, &dispatcher);
    AEResolveState target;
    // Names the window as the object already resolved and ready for delivery, so the event goes
    // straight to its handler.
    target.resolved = results;
    target.status = kAEValueStatusDeliver;
    OSStatus status = noErr;
    // Handlers may report errors by throwing. Turning the exception into a status lets the event
    // be disposed of below in either case.
    try {
        status = results->HandleEvent(*server, target, 0, nullptr);
    } catch (const Exception& e) {
        status = e.GetError();
    }
    AEDisposeDesc(&event);
    EXPECT_EQ(status, noErr);
    // One file from the command and one from the event, so the event printed exactly once.
    ASSERT_EQ(Prints().size(), 2u);
    ExpectEveryRow(Prints().back());
}
