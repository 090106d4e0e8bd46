// The program's table and outline on a real window, driven by the toolkit's
// keys and mouse: Return edits, Delete deletes through the data source and
// reselects, right presses choose the rows a menu acts on, hover tracking
// redraws whole rows, the outline's triangles expand rows, and the rules of
// row heights.

#include "controls/XQExtendedTableView.h"

#include "AppKit/NSArrayController.h"

#include "CocoaTestSupport.h"
#include "HIToolbox/Menus.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using cocoatest::CocoaWindow;
using cocoatest::Released;
using cocoatest::Rgb;

namespace {

// Rows of names the table shows and deletes; it may refuse deletions.
class Names : public NSObject, public NSTableViewDataSource, public XQTableViewDeleteRows,
              public XQTableViewShouldDeleteRows {
public:
    explicit Names(int count) {
        for (int i = 0; i < count; ++i)
            names.push_back("row " + std::to_string(i));
    }
    NSInteger numberOfRowsInTableView(NSTableView*) override { return NSInteger(names.size()); }
    NSObject* tableViewObjectValue(NSTableView*, NSTableColumn*, NSInteger row) override {
        return NSString::stringWithUTF8String(names[size_t(row)].c_str());
    }
    // Erases from the highest index down, so that a removal doesn't shift the rows still to be
    // removed: rows 3-5 go as 5, 4, 3. The unsigned counter is tested before it is lowered, which
    // lets index 0 be handled and ends the loop there.
    void tableViewDeleteRows(XQExtendedTableView*, NSIndexSet* rows) override {
        for (NSUInteger i = rows->lastIndex() + 1; i-- > 0;)
            if (rows->containsIndex(i))
                names.erase(names.begin() + long(i));
        ++deletions;
    }
    bool tableViewShouldDeleteRows(XQExtendedTableView*, NSIndexSet*, NSEvent*) override { return allow; }
    std::vector<std::string> names;
    bool allow = true;
    int deletions = 0;
};

// A delegate that customises cell display (so hover is tracked).
class Hover : public NSObject, public NSTableViewWillDisplayCell, public NSOutlineViewWillDisplayCell {
public:
    // The colour is set both ways because one cell can draw many rows; without the black branch
    // the red would carry over to rows drawn after the hovered one.
    void tableViewWillDisplayCell(NSTableView* table, NSCell* cell, NSTableColumn*, NSInteger row) override {
        auto* extended = dynamic_cast<XQExtendedTableView*>(table);
        cell->setTextColor(extended && extended->mouseOverRow() == row ? NSColor::colorWithCalibratedRed(1, 0, 0, 1)
                                                                       : NSColor::blackColor());
    }
    // Empty, yet needed: implementing this interface is what makes the outline track the pointer.
    void outlineViewWillDisplayCell(NSOutlineView*, NSCell*, NSTableColumn*, NSObject*) override {}
};

// The table with the rectangles it was asked to redraw.
class RecordingTable : public XQExtendedTableView {
public:
    using XQExtendedTableView::XQExtendedTableView;
    void setNeedsDisplayInRect(NSRect rect) override {
        redrawn.push_back(rect);
        XQExtendedTableView::setNeedsDisplayInRect(rect);
    }
    std::vector<NSRect> redrawn;
};

// Puts a table of two columns, each 140 wide, into a window and makes it first responder, so that
// keys sent to the window reach it. The points used by the tests rest on this layout: x below 140
// falls in "name", x = 200 in "kind".
struct TableWindow {
    CocoaWindow w{320, 240};
    RecordingTable* table = new RecordingTable(NSMakeRect(0, 0, 320, 240));
    Names* names;
    explicit TableWindow(int rows = 8) : names(new Names(rows)) {
        for (const char* identifier : {"name", "kind"}) {
            auto* column = new NSTableColumn(NSString::stringWithUTF8String(identifier));
            column->setWidth(140);
            table->addTableColumn(column);
            column->release();
        }
        table->setDataSource(names);
        w.Add(table);
        // A constructor can't use ASSERT_TRUE, which returns from the function, so a failure here
        // is noted and the test goes on.
        EXPECT_TRUE(w.window->makeFirstResponder(table));
        w.Settle();
    }
    // Takes the table out of the window and releases it before the names, so the data source is
    // there for as long as the table may ask it. The window, a member, is destroyed only after
    // this body has run.
    ~TableWindow() {
        table->removeFromSuperview();
        table->release();
        names->release();
    }
    void Select(NSUInteger first, NSUInteger count) {
        table->selectRowIndexes(NSIndexSet::indexSetWithIndexesInRange(NSMakeRange(first, count)), false);
    }
    // Rows lie 19 apart, so this is close to the middle of a row: row 2 spans y 38 to 56 and gives
    // 47.
    NSPoint RowPoint(NSInteger row, CGFloat x = 50) { return {x, CGFloat(row * 19 + 9)}; }
    std::vector<NSUInteger> Selected() {
        std::vector<NSUInteger> rows;
        table->selectedRowIndexes()->enumerateIndexesUsingBlock([&](NSUInteger i, bool*) { rows.push_back(i); });
        return rows;
    }
    void Key(UniChar character) {
        PlatformDeliverKey(w.window->windowRef(), character, 0, true);
        w.Settle();
    }
};

// Records whether a contextual menu showed (and chooses nothing).
struct MenuSeen {
    int shown = 0;
    ContextualMenuChooser previous;
    MenuSeen() {
        // The chooser isn't tied to a window and now holds this object's address, so the object
        // must stay where it is and must put the previous chooser back before it goes. Returning
        // false ends the menu with nothing chosen.
        previous = SetContextualMenuChooser([this](MenuRef, Point, MenuID*, MenuItemIndex*) {
            ++shown;
            return false;
        });
    }
    ~MenuSeen() { SetContextualMenuChooser(previous); }
};

}  // namespace

TEST(ExtendedTableTest, DeleteRemovesTheSelectedRowsThroughTheDataSourceAndReselects) {
    NSAutoreleasePool pool;
    // With reselection on, the row just above the deleted block is selected: deleting 3-5 selects
    // 2. A block at the top has no row above it, so the new row 0 is taken, and an empty table
    // ends with no selection.
    struct Case {
        const char* name;
        NSUInteger first, count;
        bool allow, selectsNext;
        std::vector<NSUInteger> after;
        size_t rowsLeft;
    } cases[] = {
        {"rows 3-5", 3, 3, true, true, {2}, 5},
        {"rows 0-1", 0, 2, true, true, {0}, 6},
        {"every row", 0, 8, true, true, {}, 0},
        {"refused", 3, 3, false, true, {3, 4, 5}, 8},
        {"no reselection", 3, 1, true, false, {}, 7},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TableWindow t;
        t.names->allow = c.allow;
        t.table->setSelectsNextItemAfterDeleting(c.selectsNext);
        t.Select(c.first, c.count);
        t.Key(0x08);  // Backspace
        EXPECT_EQ(t.names->names.size(), c.rowsLeft);
        EXPECT_EQ(t.Selected(), c.after);
    }
    // Forward Delete deletes too; an auto-repeat of Delete goes on to the table's superclass.
    TableWindow t;
    t.Select(1, 1);
    PlatformDeliverKeyCode(t.w.window->windowRef(), 0x75, 0, 0);
    t.w.Settle();
    EXPECT_EQ(t.names->deletions, 1);
    // Handed straight to keyDown so that the repeat flag can be set. The count stays at 1: a key
    // held down doesn't go on deleting rows through the data source.
    t.table->keyDown(NSEvent::keyEvent(NSEventTypeKeyDown, 0x33, NSSTR("\x7F"), 0, true));
    EXPECT_EQ(t.names->deletions, 1);
}

TEST(ExtendedTableTest, ReturnEditsTheSelectedRowInItsColumn) {
    NSAutoreleasePool pool;
    // An edited column of -1 means that no edit began, which is the outcome of Return with two
    // rows selected. A preferred column is used only while it is visible; when hidden, the choice
    // falls back to column 0.
    struct Case {
        const char* name;
        NSUInteger first, count;
        const char* preferred;
        bool hidePreferred;
        NSInteger editedColumn;
    } cases[] = {
        {"first editable column", 2, 1, nullptr, false, 0},
        {"preferred column", 2, 1, "kind", false, 1},
        {"preferred but hidden", 2, 1, "kind", true, 0},
        {"two rows: not taken", 2, 2, nullptr, false, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TableWindow t;
        if (c.preferred)
            t.table->setPreferredColumnIdentifierForReturnKeyEdit(NSString::stringWithUTF8String(c.preferred));
        t.table->tableColumns()[1]->setHidden(c.hidePreferred);
        t.Select(c.first, c.count);
        t.Key(0x0D);
        EXPECT_EQ(t.table->editedColumn(), c.editedColumn);
        EXPECT_EQ(t.table->editedRow(), c.editedColumn == -1 ? -1 : NSInteger(c.first));
    }
    // An edit that ends with the selection changed meanwhile is logged, not fatal.
    TableWindow t;
    t.Select(1, 1);
    t.Key(0x0D);
    t.table->textDidEndEditing(nullptr);
    EXPECT_EQ(t.table->lastScrolledRow(), 1);
    t.Select(1, 2);
    // Captured only around the second call, so the message can't have come from the first.
    testing::internal::CaptureStderr();
    t.table->textDidEndEditing(nullptr);
    EXPECT_NE(testing::internal::GetCapturedStderr().find("Expected 1 selected row."), std::string::npos);
}

TEST(ExtendedTableTest, ARightPressChoosesTheRowsItsMenuActsOn) {
    NSAutoreleasePool pool;
    // Pressing a row outside the selection selects that row alone; pressing inside it keeps all
    // the selected rows. Below the rows, the selection is cleared and the menu shown only where an
    // empty selection is allowed.
    struct Case {
        const char* name;
        NSUInteger first, count;
        NSInteger pressedRow;  // -1: below the last row
        bool allowEmpty;
        int menus;
        std::vector<NSUInteger> after;
    } cases[] = {
        {"unselected row", 1, 1, 4, false, 1, {4}},
        {"one of several selected", 2, 3, 3, false, 1, {2, 3, 4}},
        {"below the rows", 2, 1, -1, false, 0, {2}},
        {"below the rows, allowed", 2, 1, -1, true, 1, {}},
    };
    auto* menu = new NSMenu(NSSTR("Rows"));
    Released holdMenu{menu};
    menu->addItemWithTitle(NSSTR("Reveal"), "reveal:", NSSTR(""));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TableWindow t;
        t.table->setMenu(menu);
        t.table->setAllowsContextualMenuForEmptySelection(c.allowEmpty);
        t.Select(c.first, c.count);
        MenuSeen seen;
        // Eight rows of 19 end at y = 152, so y = 172 is below them but still inside the 240-high
        // table.
        const NSPoint at = c.pressedRow == -1 ? NSPoint{50, 8 * 19 + 20} : t.RowPoint(c.pressedRow);
        t.w.Click(at, 2);
        EXPECT_EQ(seen.shown, c.menus);
        EXPECT_EQ(t.Selected(), c.after);
        EXPECT_EQ(t.w.window->firstResponder(), t.table);
    }
    TableWindow t;
    t.Select(2, 3);
    t.w.Click(t.RowPoint(6), 2);  // no menu: the row stays the clicked one
    // Rows 2-4 are selected, but the pressed row 6 lies outside them, so the target is that row
    // alone.
    EXPECT_EQ(NSTableViewXQExtensions::targetRowIndexes(t.table)->count(), 1u);
}

TEST(ExtendedTableTest, HoverRedrawsWholeRowsOnlyWhenTheRowOrColumnChanges) {
    NSAutoreleasePool pool;
    TableWindow t;
    auto* hover = new Hover;
    Released holdHover{hover};
    t.w.Move(t.RowPoint(2, 30));
    EXPECT_EQ(t.table->mouseOverRow(), -1) << "no delegate that customises cells: no tracking";
    t.table->setDelegate(hover);
    t.w.Move(t.RowPoint(2, 40));
    EXPECT_EQ(t.table->mouseOverRow(), 2);
    EXPECT_EQ(t.table->mouseOverColumn(), 0);
    t.table->redrawn.clear();
    t.w.Move(t.RowPoint(2, 60));
    EXPECT_TRUE(t.table->redrawn.empty()) << "same row and column";
    // Same row, next column: the column change by itself has to cause a redraw.
    t.w.Move(t.RowPoint(2, 200));
    EXPECT_EQ(t.table->mouseOverColumn(), 1);
    // Without this, the loop below would pass when nothing at all was redrawn.
    ASSERT_FALSE(t.table->redrawn.empty());
    for (const NSRect& r : t.table->redrawn)
        EXPECT_TRUE(CGRectEqualToRect(r, t.table->rectOfRow(2)));
    // The delegate drew the hovered row's text red.
    t.w.Grab();
    // Looks through the "name" column of row 2, which lies at y 38 to 56, although the pointer is
    // over "kind": the delegate colours by row. One pixel with strong red and little green is
    // enough, since the edges of letters blend with the background.
    bool red = false;
    for (int x = 0; x < 140 && !red; ++x)
        for (int y = 38; y < 57 && !red; ++y) {
            const Rgb c = t.w.At(x, y);
            red = c.r > 150 && c.g < 100;
        }
    EXPECT_TRUE(red);
    t.w.Move({10, 300 - 90});  // below the rows, still in the table
    EXPECT_EQ(t.table->mouseOverRow(), -1);
    EXPECT_EQ(t.table->mouseOverColumn(), -1);
}

TEST(ExtendedTableTest, RowHeightsCellFramesSelectAllAndTheHeightOfAllRows) {
    NSAutoreleasePool pool;
    TableWindow t(10);
    // A height under the minimum is raised to it: 14 becomes 18. Lowering the minimum to 12
    // afterwards doesn't bring the 14 back; a new height has to be set.
    t.table->setMinRowHeight(18);
    t.table->setRowHeight(14);
    EXPECT_EQ(t.table->rowHeight(), 18);
    t.table->setMinRowHeight(12);
    EXPECT_EQ(t.table->rowHeight(), 18) << "the current height is applied again";
    t.table->setRowHeight(17);
    EXPECT_EQ(NSTableViewXQExtensions::heightNeededForAllRows(t.table, t.w.window), 210);
    // The window's minimum height is a floor for the result: 300 replaces the 210 that was enough
    // before.
    t.w.window->setMinSize(NSMakeSize(100, 300));
    EXPECT_EQ(NSTableViewXQExtensions::heightNeededForAllRows(t.table, t.w.window), 300);
    EXPECT_FALSE(NSTableViewXQExtensions::drawsCustomSelectionHighlighting(t.table));
    EXPECT_FALSE(t.table->preservesContentDuringLiveResize());

    class Framer : public NSObject, public XQTableViewWillUseFrame, public XQSelectAllInTableView {
    public:
        NSRect tableViewWillUseFrame(XQExtendedTableView*, NSRect frame, NSInteger, NSInteger) override {
            return CGRectInset(frame, 4, 0);
        }
        void selectAllInTableView(XQExtendedTableView*) override { ++selectAlls; }
        int selectAlls = 0;
    };
    auto* framer = new Framer;
    Released holdFramer{framer};
    // Measured before the delegate is set, as the reference for the inset of 4 on each side, which
    // makes the cell 8 narrower.
    const NSRect plain = t.table->frameOfCellAtColumnRow(0, 1);
    t.table->setDelegate(framer);
    EXPECT_EQ(t.table->frameOfCellAtColumnRow(0, 1).size.width, plain.size.width - 8);
    t.table->selectAll(nullptr);
    EXPECT_EQ(framer->selectAlls, 1);
    EXPECT_TRUE(t.Selected().empty()) << "the delegate did the selecting";
    // Without a delegate the table selects all ten rows itself. Clearing it also matters for
    // lifetime: holdFramer was declared after the table and so goes first.
    t.table->setDelegate(nullptr);
    t.table->selectAll(nullptr);
    EXPECT_EQ(t.Selected().size(), 10u);
    EXPECT_NE(t.table->dragImageForRowsWithIndexes(t.table->selectedRowIndexes(), nullptr, nullptr), nullptr);
    EXPECT_FALSE(t.table->isDrawingDragImage());
}

TEST(ExtendedTableTest, ADoubleClickRunsTheDoubleActionInsteadOfEditing) {
    NSAutoreleasePool pool;
    class Opener : public NSObject, public NSActionTarget {
    public:
        // Counts the double action only; "select:" from single clicks can arrive here too and is
        // left out.
        void performAction(SEL action, NSObject*) override {
            if (std::string(action) == "open:")
                ++opened;
        }
        int opened = 0;
    };
    auto* opener = new Opener;
    Released holdOpener{opener};
    // With a double action the second click runs it once and starts no edit; without one, the same
    // click edits row 3.
    struct Case {
        bool doubleAction;
        int opened;
        NSInteger editedRow;
    } cases[] = {{true, 1, -1}, {false, 0, 3}};
    for (const Case& c : cases) {
        TableWindow t;
        t.table->setTarget(opener);
        t.table->setAction("select:");
        if (c.doubleAction)
            t.table->setDoubleAction("open:");
        t.w.Click({300, 230});  // elsewhere first, so that the next two clicks make a double-click
        // The opener is shared by both cases, so the count starts afresh here, after the click
        // elsewhere and before the two that matter.
        opener->opened = 0;
        t.w.Click(t.RowPoint(3));
        t.w.Click(t.RowPoint(3));  // the second click of a double-click
        EXPECT_EQ(opener->opened, c.opened);
        EXPECT_EQ(t.table->editedRow(), c.editedRow);
        EXPECT_TRUE(t.table->tableColumns()[0]->isEditable()) << "the column's flag is restored";
    }
}

namespace {

// A two-level tree: "a" with children "a1", "a2", and "b".
class Tree : public NSObject, public NSOutlineViewDataSource {
public:
    // The order matters: the two roots come first, then the children of "a", and
    // outlineViewChildOfItem relies on these positions.
    Tree() {
        for (const char* name : {"a", "b", "a1", "a2"})
            items.push_back(ObjectRef<NSString*>(NSString::stringWithUTF8String(name)));
    }
    // A null item stands for the root. Items are told apart by address, so the same objects must
    // be handed out each time; keeping them in items ensures that.
    NSInteger outlineViewNumberOfChildrenOfItem(NSOutlineView*, NSObject* item) override {
        return !item ? 2 : item == items[0].Get() ? 2 : 0;
    }
    // Children of "a" start at position 2, so its child 1 is items[3], "a2".
    NSObject* outlineViewChildOfItem(NSOutlineView*, NSInteger index, NSObject* item) override {
        return items[size_t(!item ? index : 2 + index)].Get();
    }
    bool outlineViewIsItemExpandable(NSOutlineView*, NSObject* item) override { return item == items[0].Get(); }
    NSObject* outlineViewObjectValue(NSOutlineView*, NSTableColumn*, NSObject* item) override { return item; }
    std::vector<ObjectRef<NSString*>> items;
};

}  // namespace

TEST(ExtendedTableTest, TheOutlineExpandsOnItsTriangleAndTracksTheHoveredRow) {
    NSAutoreleasePool pool;
    CocoaWindow w(300, 200);
    auto* outline = new XQExtendedOutlineView(NSMakeRect(0, 0, 300, 200));
    Released holdOutline{outline};
    auto* column = new NSTableColumn(NSSTR("name"));
    column->setWidth(200);
    outline->addTableColumn(column);
    column->release();
    auto* tree = new Tree;
    Released holdTree{tree};
    auto* hover = new Hover;
    Released holdHover{hover};
    outline->setDataSource(tree);
    outline->setDelegate(hover);
    outline->reloadData();
    w.Add(outline);
    EXPECT_EQ(outline->numberOfRows(), 2);
    w.Grab();
    const Rgb collapsedTriangle = w.At(7, 9);
    EXPECT_LT(collapsedTriangle.r, 128) << collapsedTriangle;  // the triangle of "a"
    w.Click({8, 9});
    EXPECT_EQ(outline->numberOfRows(), 4);
    // The rows are now a, a1, a2, b, so row 1 is a child of "a" and has level 1.
    EXPECT_EQ(outline->levelForRow(1), 1);
    EXPECT_EQ(outline->selectedRow(), -1) << "the triangle's click selects nothing";
    w.Click({60, 19 + 9});
    EXPECT_EQ(outline->selectedRow(), 1);
    w.Move({60, 2 * 19 + 9});
    EXPECT_EQ(outline->mouseOverRow(), 2);
    // Calling it once more must replace the tracking area, not add a second.
    outline->updateTrackingAreas();
    ASSERT_EQ(outline->trackingAreas().size(), 1u);
    EXPECT_TRUE(outline->trackingAreas()[0]->options() & NSTrackingActiveInActiveApp);
    w.Click({8, 9});
    EXPECT_EQ(outline->numberOfRows(), 2);
}

namespace {

// Deletes rows of a bound table from its controller, as a bound table's data source does.
class ControllerDeleter : public NSObject, public XQTableViewDeleteRows {
public:
    void tableViewDeleteRows(XQExtendedTableView* table, NSIndexSet* rows) override {
        // Needs the table to be bound first, since the controller is taken from the table. The
        // indexes are those of the arranged order, which are the table's rows.
        table->contentController()->removeObjectsAtArrangedObjectIndexes(rows);
    }
};

// Takes edited values into its names.
class EditableNames : public Names, public NSTableViewSetObjectValue {
public:
    using Names::Names;
    // A value that isn't a string, null included, is stored as an empty name. The count tells a
    // commit from a cancelled edit even when the text is the same.
    void tableViewSetObjectValue(NSTableView*, NSObject* value, NSTableColumn*, NSInteger row) override {
        auto* text = dynamic_cast<NSString*>(value);
        names[size_t(row)] = text ? text->UTF8String() : "";
        ++edits;
    }
    int edits = 0;
};

}  // namespace

TEST(ExtendedTableTest, DeleteInABoundTableReselectsThroughTheController) {
    NSAutoreleasePool pool;
    // Selection is compared by name, since row numbers shift: removing "c" and "d" leaves "b"
    // selected, the row above; removing "a" and "b" selects "c", now at the top.
    struct Case {
        const char* name;
        NSUInteger first, count;
        std::vector<std::string> left;
        std::vector<std::string> selected;
    } cases[] = {
        {"a block inside", 2, 2, {"a", "b", "e"}, {"b"}},
        {"the first rows", 0, 2, {"c", "d", "e"}, {"c"}},  // the noted object went: the new top row
        {"everything", 0, 5, {}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CocoaWindow w(320, 200);
        auto* table = new XQExtendedTableView(NSMakeRect(0, 0, 320, 200));
        Released holdTable{table};
        auto* column = new NSTableColumn(NSSTR("name"));
        table->addTableColumn(column);
        column->release();
        auto* controller = new NSArrayController;
        Released holdController{controller};
        for (const char* name : {"a", "b", "c", "d", "e"})
            controller->addObject(NSString::stringWithUTF8String(name));
        auto* deleter = new ControllerDeleter;
        Released holdDeleter{deleter};
        // The rows come from the controller through this binding; the data source set next only
        // handles the deletion.
        table->bindContent(controller);
        table->setDataSource(deleter);
        w.Add(table);
        ASSERT_TRUE(w.window->makeFirstResponder(table));
        // Selecting in the table selects in the controller.
        table->selectRowIndexes(NSIndexSet::indexSetWithIndexesInRange(NSMakeRange(c.first, c.count)), false);
        EXPECT_EQ(controller->selectionIndexes()->count(), c.count);
        PlatformDeliverKey(w.window->windowRef(), 0x08, 0, true);
        w.Settle();
        auto strings = [](NSArray* array) {
            std::vector<std::string> out;
            for (NSUInteger i = 0; i < array->count(); ++i)
                out.push_back(static_cast<NSString*>(array->objectAtIndex(i))->UTF8String());
            return out;
        };
        EXPECT_EQ(strings(controller->arrangedObjects()), c.left);
        EXPECT_EQ(strings(controller->selectedObjects()), c.selected);
        EXPECT_EQ(table->numberOfSelectedRows(), NSInteger(c.selected.size()));
        EXPECT_EQ(table->numberOfRows(), NSInteger(c.left.size()));
        table->removeFromSuperview();
    }
}

TEST(ExtendedTableTest, ReturnOpensTheFieldEditorAndTypingThenReturnSetsTheValue) {
    NSAutoreleasePool pool;
    CocoaWindow w(320, 240);
    auto* table = new XQExtendedTableView(NSMakeRect(0, 0, 320, 240));
    Released holdTable{table};
    auto* column = new NSTableColumn(NSSTR("name"));
    column->setWidth(200);
    auto* cell = new XQTextFieldCell;
    cell->setFontAndHeight(NSFont::systemFontOfSize(12));
    cell->setLineBreakMode(NSLineBreakByTruncatingTail);
    column->setDataCell(cell);
    cell->release();
    table->addTableColumn(column);
    column->release();
    auto* names = new EditableNames(4);
    Released holdNames{names};
    table->setDataSource(names);
    w.Add(table);
    ASSERT_TRUE(w.window->makeFirstResponder(table));
    table->selectRowIndexes(NSIndexSet::indexSetWithIndex(2), false);
    auto key = [&](UniChar c) {
        PlatformDeliverKey(w.window->windowRef(), c, 0, true);
        w.Settle();
    };

    // Both cases use the same table in turn. The second types the same "ok" that the first stored,
    // so it is the edit count staying at 1 that shows Escape threw the typing away.
    struct Case {
        const char* name;
        UniChar end;
        std::string value;
        int edits;
    } cases[] = {
        {"Return commits", 0x0D, "ok", 1},
        {"Escape cancels", 0x1B, "ok", 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        key(0x0D);  // Return starts the edit, the whole text selected
        NSText* editor = table->currentEditor();
        ASSERT_NE(editor, nullptr);
        EXPECT_EQ(w.window->firstResponder(), static_cast<NSView*>(editor));
        // All of the old text is selected, 5 characters for "row 2", so the first key typed
        // replaces it.
        EXPECT_EQ(editor->selectedRange().length, names->names[2].size());
        // On the cell's centred line of row 2.
        EXPECT_GT(editor->frame().origin.y, table->rectOfRow(2).origin.y);
        key('o');
        key('k');
        key(c.end);
        EXPECT_EQ(table->currentEditor(), nullptr);
        // The next case depends on this: its first Return must reach the table to open the editor
        // again.
        EXPECT_EQ(w.window->firstResponder(), static_cast<NSView*>(table));
        EXPECT_EQ(names->names[2], c.value);
        EXPECT_EQ(names->edits, c.edits);
        EXPECT_EQ(table->lastScrolledRow(), 2);
    }
    table->removeFromSuperview();
}
