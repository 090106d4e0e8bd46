// The navigation panels on a real editing window: the functions panel
// listing a C file's functions with their lines and following the caret
// after the idle delay, the markers and jump points panels, filtering and
// the arrow keys of the filter field, and the palette windows made by the
// window manager's factories.

#include "BarsTestSupport.h"
#include "EditingWindowTestSupport.h"

#include "AppKit/NSEvent.h"
#include "AppKit/NSSearchField.h"
#include "AppKit/NSWindow.h"
#include "HIToolbox/HIViewExtras.h"
#include "HIToolbox/WindowZoom.h"
#include "editingwindow/NavigationPalettes.h"
#include "textengine/CTextStorage.h"
#include "windows/CWindowManager.h"
#include "windows/WindowClassNames.h"

namespace {

using ewtest::EditingWindowTest;

// The numbers at the right are the lines that the rows must report: square is on 3 and main on 8,
// so the full list reads "square:3 main:8".
const char* const kSource =
    "#include \"util.h\"\n"     // 1
    "\n"                        // 2
    "static int square(int x)\n"  // 3
    "{\n"                       // 4
    "\treturn x * x;\n"         // 5
    "}\n"                       // 6
    "\n"                        // 7
    "int main(void)\n"          // 8
    "{\n"                       // 9
    "\treturn square(3);\n"     // 10
    "}\n";                      // 11

SInt32 OffsetOf(const std::string& text, const std::string& part) { return SInt32(text.find(part)); }

// Turns the panel's visible rows into one string of name:line pairs, in display order and after
// filtering, so a test can compare them in one step. A row without a name shows "-", and no rows
// give an empty string.
std::string Rows(XQDocumentNavigationWindowController* panel) {
    std::string rows;
    NSArray* shown = panel->arrangedObjects();
    for (NSUInteger i = 0; i < shown->count(); ++i) {
        auto* point = static_cast<XQNavigationPointDescriptor*>(shown->objectAtIndex(i));
        rows += (rows.empty() ? "" : " ") + ewtest::UTF8(point->displayName() ? point->displayName() : CFSTR("-")) +
                ":" + std::to_string(point->lineNumber());
    }
    return rows;
}

// Shows the panel on construction and closes and releases it on the way out, also when an ASSERT
// ends the test early. The tests make it before adding a document, so the panel must pick the
// document up while already open.
template <class Panel>
struct Opened {
    Opened() : panel(new Panel) { panel->showWindow(nullptr); }
    ~Opened() {
        panel->close();
        panel->release();
    }
    Panel* panel;
};

class NavigationPanelsTest : public EditingWindowTest {
protected:
    // The languages are loaded before the base sets up, so that files opened by the tests are
    // recognised and their functions listed.
    void SetUp() override {
        barstest::LoadLanguages();
        EditingWindowTest::SetUp();
    }
    CTextView* ViewOf(CDocument* document) { return ActiveTextViewOfDocument(document); }
};

}  // namespace

TEST_F(NavigationPanelsTest, TheFunctionsPanelListsTheFunctionsWithTheirLinesAndFollowsTheCaret) {
    Opened<FunctionsFloaterWindowController> functions;
    auto* panel = functions.panel;
    SmartPtr<CZendrelTextDocument> source = Add("square.c", kSource);
    CTextView* view = ViewOf(source.Get());
    ASSERT_NE(view, nullptr);
    // The list arrives through the main loop, not directly from Add. The line after repeats the
    // comparison because a wait that runs out reports nothing.
    testsupport::RunMainLoopUntil([&] { return Rows(panel) == "square:3 main:8"; });
    EXPECT_EQ(Rows(panel), "square:3 main:8");
    EXPECT_EQ(panel->currentDocument(), source.Get());

    // The caret in main selects main's row once the user has been idle.
    const std::string text = kSource;
    view->SetSelection(OffsetOf(text, "square(3)"), OffsetOf(text, "square(3)"), -1, false, true);
    // The row must not change at once: the move only leaves an update pending, which runs after
    // the idle delay.
    EXPECT_TRUE(panel->hasPendingUpdate());
    testsupport::RunMainLoopUntil([&] { return !panel->hasPendingUpdate(); }, std::chrono::milliseconds(3000));
    // Rows count from 0, so 1 is main. The next check asks the panel to work it out from the text
    // view, which must give the same entry.
    EXPECT_EQ(panel->tableView()->selectedRow(), 1);
    EXPECT_EQ(panel->navPointDescriptorForCurrentSelection(view), panel->arrangedObjects()->objectAtIndex(1));
    SInt32 start = 0, end = 0;
    view->GetSelection(&start, &end);
    // Selecting a row normally selects the name in the text. When the panel itself moves the row
    // to follow the caret this must not happen, or typing in a function would throw the caret back
    // to its head.
    EXPECT_EQ(start, OffsetOf(text, "square(3)")) << "following the text does not move it";

    // Outside every function no row is selected; a burst of moves is one update.
    for (const char* place : {"x * x", "int main", "util.h"})
        view->SetSelection(OffsetOf(text, place), OffsetOf(text, place), -1, false, true);
    testsupport::RunMainLoopUntil([&] { return !panel->hasPendingUpdate(); }, std::chrono::milliseconds(3000));
    // The burst passes through square's body but ends in the include line, so only the last place
    // counts and main's earlier row must be cleared too.
    EXPECT_EQ(panel->tableView()->numberOfSelectedRows(), 0);

    // Choosing a row selects the function's name in the text.
    panel->tableView()->selectRowIndexes(NSIndexSet::indexSetWithIndex(0), false);
    // Unlike the update that follows the caret, this choice goes from the table to the text, and
    // exactly the name is selected.
    view->GetSelection(&start, &end);
    EXPECT_EQ(text.substr(size_t(start), size_t(end - start)), "square");
}

TEST_F(NavigationPanelsTest, TheFilterFieldNarrowsTheRowsAndItsArrowsMoveTheTextSelection) {
    Opened<FunctionsFloaterWindowController> functions;
    auto* panel = functions.panel;
    SmartPtr<CZendrelTextDocument> source = Add("square.c", kSource);
    testsupport::RunMainLoopUntil([&] { return Rows(panel) == "square:3 main:8"; });
    CTextView* view = ViewOf(source.Get());

    // Hands the text to the filter method directly, without the field. "MA" must find main, and
    // the empty text must bring back both rows.
    panel->controlTextDidChange(NSSTR("MA"));
    EXPECT_EQ(Rows(panel), "main:8") << "case does not matter";
    panel->controlTextDidChange(NSSTR(""));
    EXPECT_EQ(Rows(panel), "square:3 main:8");

    // Traced with two rows: from no selection, up stays at -1 and down goes to 0; up at 0 stays
    // there; down goes to 1 and a further down stays at 1, the last row.
    struct Step {
        SEL key;
        NSInteger row;
    } steps[] = {{"moveUp:", -1}, {"moveDown:", 0}, {"moveUp:", 0}, {"moveDown:", 1}, {"moveDown:", 1}};
    for (const Step& step : steps) {
        // True means the panel took the key itself, even where the row could not move; the final
        // check shows that another command is refused and left to the field.
        EXPECT_TRUE(panel->controlTextViewDoCommandBySelector(step.key));
        EXPECT_EQ(panel->tableView()->selectedRow(), step.row) << step.key;
    }
    SInt32 start = 0, end = 0;
    view->GetSelection(&start, &end);
    // The last arrow step landed on main, and the text selection must have gone along to its name.
    EXPECT_EQ(start, OffsetOf(kSource, "main(void)"));
    EXPECT_FALSE(panel->controlTextViewDoCommandBySelector("insertNewline:"));
}

// The panel's own search field, typed into as a person does: each key
// filters the rows at once, Escape clears the filter, the arrows move the
// row (and the text) selection.
TEST_F(NavigationPanelsTest, TypingIntoTheSearchFieldFiltersLiveAndEscapeClearsIt) {
    Opened<FunctionsFloaterWindowController> functions;
    auto* panel = functions.panel;
    SmartPtr<CZendrelTextDocument> source = Add("square.c", kSource);
    testsupport::RunMainLoopUntil([&] { return Rows(panel) == "square:3 main:8"; });
    NSSearchField* field = panel->searchField();
    ASSERT_NE(field, nullptr);
    NSWindow* window = panel->window();
    WindowRef ref = window->windowRef();
    window->makeKeyAndOrderFront();
    // A null view means window coordinates, the form in which the mouse events below are
    // delivered.
    const NSPoint inField = field->convertPointToView(NSMakePoint(10, 8), nullptr);
    ASSERT_EQ(noErr, PlatformDeliverMouse(ref, kPlatformMousePress, CGPointMake(inField.x, inField.y), 1, 0));
    ASSERT_EQ(noErr, PlatformDeliverMouse(ref, kPlatformMouseRelease, CGPointMake(inField.x, inField.y), 1, 0));
    // Keys go to the first responder, so without this the typing below would test nothing.
    ASSERT_EQ(window->firstResponder(), field);

    // The filter grows to "M", "Ma" and "Max", which matches nothing; the backspace, 0x08, returns
    // it to "Ma" and brings main back.
    const struct {
        UniChar key;
        const char* rows;
    } typing[] = {{'M', "main:8"}, {'a', "main:8"}, {'x', ""}, {0x08, "main:8"}};
    for (const auto& step : typing) {
        PlatformDeliverKey(ref, step.key, 0, true);
        Settle();
        EXPECT_EQ(Rows(panel), step.rows) << "after " << char(step.key);
    }
    PlatformDeliverKeyCode(ref, 125, 0x1F, 0);  // the down arrow
    // Row 0 here is main, because the arrows work on the filtered rows; in the full list the same
    // index would be square.
    EXPECT_EQ(panel->tableView()->selectedRow(), 0);
    SInt32 start = 0, end = 0;
    ViewOf(source.Get())->GetSelection(&start, &end);
    EXPECT_EQ(start, OffsetOf(kSource, "main(void)"));

    PlatformDeliverKey(ref, 0x1B, 0, true);  // Escape
    Settle();
    EXPECT_EQ(ewtest::UTF8(field->stringValue()), "");
    EXPECT_EQ(Rows(panel), "square:3 main:8");
    // The filter held text, so this Escape is used up by clearing it and must not close the panel
    // as well.
    EXPECT_TRUE(window->isVisible()) << "Escape with text only clears it";
}

TEST_F(NavigationPanelsTest, ZoomingThePanelFitsItsRowsAndTheFilterKeepingTheTop) {
    Opened<FunctionsFloaterWindowController> functions;
    auto* panel = functions.panel;
    SmartPtr<CZendrelTextDocument> source = Add("square.c", kSource);
    testsupport::RunMainLoopUntil([&] { return Rows(panel) == "square:3 main:8"; });
    NSWindow* window = panel->window();
    // Kept from before the zoom, as the reference for the top edge and for the size to return to.
    const NSRect before = window->frame();
    ASSERT_EQ(noErr, PlatformDeliverMaximize(window->windowRef()));
    const NSRect zoomed = window->frame();
    NSTableView* table = panel->tableView();
    // The height of the two functions' rows, each with the spacing that the table adds between
    // rows.
    const CGFloat rows = 2 * (table->rowHeight() + table->intercellSpacing().height);
    const CGFloat titleBar = before.size.height - window->contentRectForFrameRect(before).size.height;
    const CGFloat field = table->frame().origin.y;  // the search field's band above the table
    // The fitted height is never below the window's minimum, so with so few rows the minimum may
    // be what decides.
    EXPECT_GE(zoomed.size.height, std::max<CGFloat>(rows + titleBar + field, window->minSize().height));
    EXPECT_LT(zoomed.size.height, before.size.height);
    // AppKit measures y upwards from the bottom, so origin plus height is the top edge. It must
    // stay put while the bottom edge moves up.
    EXPECT_EQ(zoomed.origin.y + zoomed.size.height, before.origin.y + before.size.height);
    ASSERT_EQ(noErr, PlatformDeliverMaximize(window->windowRef()));
    EXPECT_EQ(window->frame().size.height, before.size.height) << "the zoom box goes back";
}

TEST_F(NavigationPanelsTest, TheMarkersPanelListsNamedMarkersAndFollowsTheirChanges) {
    Opened<MarkersFloaterWindowController> markers;
    auto* panel = markers.panel;
    SmartPtr<CZendrelTextDocument> source = Add("square.c", kSource);
    CTextStorage* storage = source->GetTextStorage();
    const std::string text = kSource;
    // The markers are added out of order, main's first and the one at offset 0 last; the expected
    // rows show that the panel sorts them by place in the text.
    ASSERT_EQ(storage->AddMarker(OffsetOf(text, "int main"), OffsetOf(text, "int main") + 8, CFSTR("entry"), true),
              noErr);
    // The empty name is the case under test: the storage accepts the marker, but the panel must
    // skip it.
    ASSERT_EQ(storage->AddMarker(OffsetOf(text, "return x"), OffsetOf(text, "return x") + 6, CFSTR(""), true), noErr);
    ASSERT_EQ(storage->AddMarker(0, 8, CFSTR("top"), true), noErr);
    Settle();
    EXPECT_EQ(Rows(panel), "top:1 entry:8") << "a marker without a name has no row";

    // Closing the listed document empties the panel.
    source->Close(kAESaveOptionDontSave, nullptr);
    // The smart pointer still holds the document, so the panel must empty because of the closing
    // and not because the object was destroyed.
    Settle();
    EXPECT_EQ(Rows(panel), "");
}

TEST_F(NavigationPanelsTest, TheJumpPointsPanelListsBackThenForwardPlacesAndAClickJumps) {
    Opened<JumpPointsFloaterWindowController> jumps;
    auto* panel = jumps.panel;
    std::string text;
    // Gives enough lines for moves that are long enough to count as jumps.
    for (int i = 1; i <= 200; ++i)
        text += "line " + std::to_string(i) + "\n";
    SmartPtr<CZendrelTextDocument> source = Add("lines.txt", text);
    CTextView* view = ViewOf(source.Get());
    auto at = [&](int line) { return OffsetOf(text, "line " + std::to_string(line) + "\n"); };
    for (int line : {10, 50, 90, 130})
        view->SetSelection(at(line), at(line), -1, true, true);
    // The moves leave 10, 50 and 90 behind the caret at 130. Going back puts the caret at 90, with
    // 10 and 50 still behind and 130 now ahead, so 90 itself has no row.
    ASSERT_EQ(view->JumpBack(), noErr);
    Settle();
    // Two places behind the caret (the oldest first), one ahead; the short
    // move from line 1 to line 10 was no jump.
    EXPECT_EQ(Rows(panel), "-:10 -:50 -:130");
    EXPECT_EQ(panel->tableView()->rowHeight(), 30);

    // A click on the second row jumps there without a new jump point.
    NSTableView* table = panel->tableView();
    const NSRect row = table->rectOfRow(1);
    NSWindow* window = panel->window();
    const NSPoint point = table->convertPointToView(NSMakePoint(row.origin.x + 20, row.origin.y + 10), nullptr);
    // Recorded before the click, since a jump made from the panel must not add an entry to the
    // very list it shows.
    const size_t back = view->GetJumpBackStack().size();
    table->mouseDown(NSEvent::mouseEvent(NSEventTypeLeftMouseDown, point, 1, 0, window));
    SInt32 start = 0, end = 0;
    view->GetSelection(&start, &end);
    EXPECT_EQ(start, at(50));
    EXPECT_EQ(view->GetJumpBackStack().size(), back);
}

TEST_F(NavigationPanelsTest, EachPaletteHasOneScriptableFloatingWindowAtATime) {
    std::unique_ptr<MAEWindowManager> manager;
    // A manager left by earlier tests is used as it is. One is made only when there is none, and
    // the pointer then destroys only the one made here.
    if (!MAEWindowManager::Get())
        manager = std::make_unique<MAEWindowManager>();
    RegisterWindowClassName(CFSTR("FunctionsPalette"), kFunctionsPaletteKind);
    RegisterWindowClassName(CFSTR("MarkersPalette"), kMarkersPaletteKind);
    RegisterPaletteWindowFactories(MAEWindowManager::Get());
    for (OSType code : {kFunctionsPaletteKind, kMarkersPaletteKind}) {
        SmartPtr<CWindow> palette = GetPaletteFloater(code);
        ASSERT_TRUE(palette) << code;
        EXPECT_EQ(palette->GetClass(), 'FWin');
        EXPECT_EQ(palette->GetPositionKey(), code);
        // A second request while the palette is open must return the same window and not a copy.
        EXPECT_EQ(GetPaletteFloater(code).Get(), palette.Get()) << "kept once";
        palette->Show();
        WindowRef ref = palette->GetWindowRef();
        ASSERT_NE(ref, nullptr);
        EXPECT_TRUE(IsWindowVisible(ref));
        WindowClass windowClass = 0;
        GetWindowClass(ref, &windowClass);
        EXPECT_EQ(windowClass, kFloatingWindowClass);
        // The Carbon reference must lead back to the same CWindow object, so code that starts from
        // either side finds one palette.
        EXPECT_EQ(GetCWindowFromWindowRef(ref), palette.Get());
        NSWindow::windowForWindowRef(ref)->close();
        // Lets go of the test's own reference before asking again, so the old palette is not kept
        // alive by the test itself.
        palette = SmartPtr<CWindow>();
        SmartPtr<CWindow> again = GetPaletteFloater(code);
        ASSERT_TRUE(again) << "a closed palette is made anew";
        // Closes the second palette too, so none is left open for the next code in the loop or for
        // later tests.
        NSWindow::windowForWindowRef(again->GetWindowRef())->close();
    }
    // A code without a registered factory gives an empty pointer, which callers have to check.
    EXPECT_FALSE(GetPaletteFloater('none'));
}
