/*
 * Adds hover tracking, keyboard editing and deletion, and optional delegate hooks, found by
 * dynamic_cast, to the table and outline views. Key presses go from keyDown to a Return or Delete
 * handler, and on to the base class when that handler returns false. Mouse moves and scrolls pass
 * through updateMouseOverRowAndColumn to the XQMouseOverTracker each view owns, which marks rows
 * for redrawing when the row or column changes. The tracker's area is installed in the
 * constructor, replaced in updateTrackingAreas and removed in the destructor.
 */
#include "controls/XQExtendedTableView.h"

#include "AppKit/NSArrayController.h"
#include "AppKit/NSWindow.h"
#include "CoreFoundation/NSLog.h"
#include "controls/NSFont-XQExtensions.h"

#include <algorithm>
#include <string>

namespace {

// AppKit also needs to know when an area is active, so Install combines this with the caller's
// choice.
constexpr NSTrackingAreaOptions kTracking = NSTrackingMouseEnteredAndExited | NSTrackingMouseMoved;

// The 0 that SingleCharacter returns matches neither this test nor IsDeleteKey, so such events go
// straight to the base class.
bool IsReturnKey(UniChar c) { return c == 0x0003 || c == 0x000A || c == 0x000D; }
bool IsDeleteKey(UniChar c) { return c == 0x0008 || c == 0x007F || c == NSDeleteFunctionKey; }

// The one character the key typed, or 0 (auto-repeats count as none).
UniChar SingleCharacter(NSEvent* event) {
    NSString* characters = event->charactersIgnoringModifiers();
    // Ignoring repeats means that holding Delete runs the deletion once, not once per repeat.
    if (event->isARepeat() || !characters || CFStringGetLength(characters) != 1)
        return 0;
    return CFStringGetCharacterAtIndex(characters, 0);
}

// Turns a column's editable flag off for the guard's life.
class StColumnNotEditable {
public:
    // The old flag is read before the body clears it, so a column that was not editable to begin
    // with stays that way afterwards.
    explicit StColumnNotEditable(NSTableColumn* column) : fColumn(column), fEditable(column->isEditable()) {
        fColumn->setEditable(false);
    }
    ~StColumnNotEditable() { fColumn->setEditable(fEditable); }
    StColumnNotEditable(const StColumnNotEditable&) = delete;
    StColumnNotEditable& operator=(const StColumnNotEditable&) = delete;

private:
    // Not retained: the column has to outlive the guard.
    NSTableColumn* fColumn;
    bool fEditable;
};

}  // namespace

// ---------------------------------------------------------------------------
// Mouse-over tracking, shared by tables and outlines.

void XQMouseOverTracker::Install(NSTableView* table, NSTrackingAreaOptions active) {
    // Dropping the old area first lets Install be called again and again without the areas piling
    // up.
    Remove(table);
    // The visible rectangle is read once, here, so the area has to be installed again after the
    // visible part changes.
    fArea = new NSTrackingArea(table->visibleRect(), kTracking | active, table);
    table->addTrackingArea(fArea);
}

void XQMouseOverTracker::Remove(NSTableView* table) {
    if (!fArea)
        return;
    table->removeTrackingArea(fArea);
    // Gives up the reference from new in Install; the null below makes a second Remove do nothing.
    fArea->release();
    fArea = nullptr;
}

void XQMouseOverTracker::Update(NSTableView* table, NSEvent* event) {
    // A null view makes AppKit convert from window coordinates, which is what locationInWindow
    // gives.
    const NSPoint point = table->convertPointFromView(event->locationInWindow(), nullptr);
    mouseOverRow = table->rowAtPoint(point);
    // Off the rows the column is forced to -1 too, so every point outside them compares as the
    // same pair.
    mouseOverColumn = mouseOverRow == -1 ? -1 : table->columnAtPoint(point);
    // Moving within one cell stops here. Going from row 3 to row 5 redraws both rows, and from row
    // 3 to empty space only row 3.
    if (mouseOverRow == lastOverRow && mouseOverColumn == lastOverColumn)
        return;
    if (lastOverRow != -1)
        table->setNeedsDisplayInRect(table->rectOfRow(lastOverRow));
    lastOverRow = mouseOverRow;
    lastOverColumn = mouseOverColumn;
    if (mouseOverRow != -1)
        table->setNeedsDisplayInRect(table->rectOfRow(mouseOverRow));
}

void XQMouseOverTracker::Exited(NSTableView* table) {
    if (mouseOverRow != -1)
        table->setNeedsDisplayInRect(table->rectOfRow(mouseOverRow));
    // The last pair is cleared as well, so coming back to the same cell counts as a change and
    // redraws it.
    mouseOverRow = lastOverRow = mouseOverColumn = lastOverColumn = -1;
}

// ---------------------------------------------------------------------------

XQExtendedTableView::XQExtendedTableView(NSRect frame) : NSTableView(frame) {
    _tracker.Install(this, NSTrackingActiveInKeyWindow);
}

// The area names this view as its owner, so it must go while the view still exists.
XQExtendedTableView::~XQExtendedTableView() { _tracker.Remove(this); }

void XQExtendedTableView::setPreferredColumnIdentifierForReturnKeyEdit(NSString* identifier) {
    // The copy shields the setting from later changes to a mutable string, and Adopt takes over
    // the copy's reference. Null clears the preference.
    _preferredColumnIdentifier = identifier ? Adopt(static_cast<NSString*>(identifier->copy())) : nullptr;
}

void XQExtendedTableView::setDelegate(NSObject* delegate) {
    NSTableView::setDelegate(delegate);
    // Remembered here so that frameOfCellAtColumnRow, asked for cell after cell, can skip the cast
    // when the delegate lacks the protocol. A null delegate gives false.
    _willUseFrameForCellAtColumnRow = dynamic_cast<XQTableViewWillUseFrame*>(delegate) != nullptr;
}

NSRect XQExtendedTableView::frameOfCellAtColumnRow(NSInteger column, NSInteger row) {
    const NSRect frame = NSTableView::frameOfCellAtColumnRow(column, row);
    if (!_willUseFrameForCellAtColumnRow)
        return frame;
    auto* delegate = dynamic_cast<XQTableViewWillUseFrame*>(this->delegate());
    return delegate ? delegate->tableViewWillUseFrame(this, frame, column, row) : NSZeroRect;
}

void XQExtendedTableView::setFont(NSFont* font) {
    for (NSTableColumn* column : tableColumns())
        column->dataCell()->setFont(font);
    // Goes through this class's setRowHeight, so a small font cannot take the rows below the
    // minimum.
    setRowHeight(NSFontXQExtensions::cellHeight(font));
    setNeedsDisplay(true);
    NSTableView::setFont(font);
}

void XQExtendedTableView::setRowHeight(CGFloat height) { NSTableView::setRowHeight(std::max(height, _minRowHeight)); }

void XQExtendedTableView::setMinRowHeight(CGFloat height) {
    _minRowHeight = height;
    // Applies the new minimum to the current height: with rows of 17, a minimum of 24 gives 24.
    // Lowering the minimum later does not shrink them again.
    setRowHeight(rowHeight());
}

void XQExtendedTableView::selectAll(id sender) {
    if (auto* delegate = dynamic_cast<XQSelectAllInTableView*>(this->delegate()))
        delegate->selectAllInTableView(this);
    else
        NSTableView::selectAll(sender);
}

NSImage* XQExtendedTableView::dragImageForRowsWithIndexes(NSIndexSet* rows, NSEvent* event, NSPoint* offset) {
    struct Drawing {
        XQExtendedTableView* table;
        // Set and cleared by a local object, so the flag is true exactly while the base class
        // makes the image, however that call ends.
        explicit Drawing(XQExtendedTableView* t) : table(t) { table->setDrawingDragImage(true); }
        ~Drawing() { table->setDrawingDragImage(false); }
    } drawing(this);
    return NSTableView::dragImageForRowsWithIndexes(rows, event, offset);
}

bool XQExtendedTableView::XQ_hasDoubleClickTarget() const {
    // Selectors are C strings here, so they are compared by content, not by address. A double
    // action equal to the single action does not count; one without any single action does.
    return target() && doubleAction() && (!action() || std::string(doubleAction()) != action());
}

void XQExtendedTableView::mouseDown(NSEvent* event) {
    if (event->clickCount() != 2) {
        NSTableView::mouseDown(event);
        return;
    }
    const NSInteger column = columnAtPoint(LocalPoint(event));
    // The -1 test must come before the column is used as an index below.
    if (column != -1 && XQ_hasDoubleClickTarget()) {
        // The base class finds the column not editable for this one call, so the double-click
        // sends the action and opens no editor.
        StColumnNotEditable guard(tableColumns()[size_t(column)]);
        NSTableView::mouseDown(event);
        return;
    }
    NSTableView::mouseDown(event);
}

void XQExtendedTableView::keyDown(NSEvent* event) {
    const UniChar key = SingleCharacter(event);
    if (IsReturnKey(key) && handleReturnKeyEvent(event))
        return;
    if (IsDeleteKey(key) && handleDeleteKeyEvent(event))
        return;
    NSTableView::keyDown(event);
}

NSInteger XQExtendedTableView::XQ_firstEditableColumn() const {
    const auto& columns = tableColumns();
    // Returns an index into tableColumns(), hidden columns included in the count. Columns whose
    // cell is not a text field cell or a subclass of it are passed over.
    for (size_t i = 0; i < columns.size(); ++i)
        if (columns[i]->isEditable() && !columns[i]->isHidden() &&
            columns[i]->dataCell()->cellClass()->isSubclassOfClass(NSTextFieldCell::Class()))
            return NSInteger(i);
    return -1;
}

bool XQExtendedTableView::handleReturnKeyEvent(NSEvent* event) {
    // The delegate comes first and takes the key whatever _returnKeyStartsEdit and the selection
    // say.
    if (auto* delegate = dynamic_cast<XQTableViewHandleReturnKey*>(this->delegate())) {
        delegate->tableViewHandleReturnKeyEvent(this, event);
        return true;
    }
    if (!_returnKeyStartsEdit || numberOfSelectedRows() != 1)
        return false;
    NSInteger column = -1;
    if (_preferredColumnIdentifier) {
        const NSInteger preferred = columnWithIdentifier(_preferredColumnIdentifier.Get());
        // A preferred column that is missing, hidden or not editable is dropped, and the first
        // editable column is tried instead.
        if (preferred != -1 && tableColumns()[size_t(preferred)]->isEditable() &&
            !tableColumns()[size_t(preferred)]->isHidden())
            column = preferred;
    }
    if (column == -1)
        column = XQ_firstEditableColumn();
    // Returning false hands the key back to keyDown, which passes it to the base class.
    if (column == -1)
        return false;
    editColumn(column, selectedRow(), event, true);
    return true;
}

bool XQExtendedTableView::handleDeleteKeyEvent(NSEvent* event) {
    auto* deleter = dynamic_cast<XQTableViewDeleteRows*>(dataSource());
    if (deleter && numberOfSelectedRows() > 0) {
        // A copy, because the selection may change while the rows are being deleted.
        auto rows = Adopt(static_cast<NSIndexSet*>(selectedRowIndexes()->copy()));
        // A refusal still returns true: the key counts as handled and reaches neither the delegate
        // nor the base class.
        if (auto* asker = dynamic_cast<XQTableViewShouldDeleteRows*>(dataSource()))
            if (!asker->tableViewShouldDeleteRows(this, rows.Get(), event))
                return true;
        const NSInteger first = NSInteger(rows->firstIndex());
        // The row above the first deleted one: deleting rows 4 and 5 gives 3, deleting rows 2 and
        // 5 gives 1. Row 0 has none above it, so it stays 0.
        const NSInteger next = first == 0 ? 0 : first - 1;
        // A bound table reselects the object noted before deleting.
        NSArrayController* controller = contentController();
        // Keeps the controller alive across the data source's call, since it is used again
        // afterwards.
        ObjectRef<NSArrayController*> keepController(controller);
        ObjectRef<NSObject*> noted;
        if (controller && next < NSInteger(controller->arrangedObjects()->count()))
            noted = static_cast<NSObject*>(controller->arrangedObjects()->objectAtIndex(NSUInteger(next)));
        deleter->tableViewDeleteRows(this, rows.Get());
        // Must precede the choice of selection below, which relies on the new numberOfRows().
        reloadData();
        if (!_selectsNextItemAfterDeleting)
            deselectAll(nullptr);
        else if (noted && controller->arrangedObjects()->indexOfObjectIdenticalTo(noted.Get()) != NSNotFound)
            controller->setSelectedObjects(NSArray::arrayWithObject(noted.Get()));
        else if (next < numberOfRows())
            // Unbound, or the noted object was itself deleted (the first row was
            // selected): the row that moved into place at the top.
            selectRowIndexes(NSIndexSet::indexSetWithIndex(NSUInteger(next)), false);
        else
            deselectAll(nullptr);
        return true;
    }
    // Reached only when the data source cannot delete rows or no row is selected.
    if (auto* delegate = dynamic_cast<XQTableViewHandleDeleteKey*>(this->delegate())) {
        delegate->tableViewHandleDeleteKeyEvent(this, event);
        return true;
    }
    return false;
}

void XQExtendedTableView::textDidEndEditing(NSNotification* notification) {
    // The base class ends the edit first, so the test below sees the selection it leaves behind.
    NSTableView::textDidEndEditing(notification);
    if (numberOfSelectedRows() != 1) {
        // A script may change the selection during an edit: logged, not fatal.
        NSLog(NSSTR("Expected 1 selected row."));
        return;
    }
    scrollRowToVisible(selectedRow());
}

NSMenu* XQExtendedTableView::menuForEvent(NSEvent* event) {
    NSMenu* menu = NSTableView::menuForEvent(event);
    if (!menu)
        return nullptr;
    const NSInteger row = rowAtPoint(LocalPoint(event));
    if (row == -1) {
        if (!_allowsContextualMenuForEmptySelection)
            return nullptr;
        // The menu opened over no row, so the selection is cleared to keep its commands from
        // applying to rows elsewhere.
        deselectAll(nullptr);
    } else if (!isRowSelected(row)) {
        // With rows 2 to 4 selected, a click on row 3 keeps all three, while a click on row 7
        // leaves only row 7 selected.
        selectRowIndexes(NSIndexSet::indexSetWithIndex(NSUInteger(row)), false);
    }
    // Menu commands sent along the responder chain then start at this table.
    if (NSWindow* window = this->window())
        window->makeFirstResponder(this);
    return menu;
}

void XQExtendedTableView::updateMouseOverRowAndColumn(NSEvent* event) {
    if (!dynamic_cast<NSTableViewWillDisplayCell*>(delegate()))
        return;
    _tracker.Update(this, event);
}

void XQExtendedTableView::mouseMoved(NSEvent* event) {
    NSTableView::mouseMoved(event);
    updateMouseOverRowAndColumn(event);
}

void XQExtendedTableView::scrollWheel(NSEvent* event) {
    NSTableView::scrollWheel(event);
    // Scrolling moves the rows under a still pointer, so the position is worked out again once the
    // base class has scrolled.
    updateMouseOverRowAndColumn(event);
}

void XQExtendedTableView::mouseExited(NSEvent*) { _tracker.Exited(this); }

void XQExtendedTableView::updateTrackingAreas() { _tracker.Install(this, NSTrackingActiveInKeyWindow); }

// ---------------------------------------------------------------------------

XQExtendedOutlineView::XQExtendedOutlineView(NSRect frame) : NSOutlineView(frame) {
    // Active only in the key window until updateTrackingAreas first replaces this area.
    _tracker.Install(this, NSTrackingActiveInKeyWindow);
}

XQExtendedOutlineView::~XQExtendedOutlineView() { _tracker.Remove(this); }

void XQExtendedOutlineView::updateMouseOverRowAndColumn(NSEvent* event) {
    if (!dynamic_cast<NSOutlineViewWillDisplayCell*>(delegate()))
        return;
    _tracker.Update(this, event);
}

void XQExtendedOutlineView::mouseMoved(NSEvent* event) {
    NSOutlineView::mouseMoved(event);
    updateMouseOverRowAndColumn(event);
}

void XQExtendedOutlineView::scrollWheel(NSEvent* event) {
    NSOutlineView::scrollWheel(event);
    updateMouseOverRowAndColumn(event);
}

void XQExtendedOutlineView::mouseExited(NSEvent*) { _tracker.Exited(this); }

void XQExtendedOutlineView::updateTrackingAreas() { _tracker.Install(this, NSTrackingActiveInActiveApp); }

// ---------------------------------------------------------------------------

namespace NSTableViewXQExtensions {

bool drawsCustomSelectionHighlighting(const NSTableView* table) {
    auto* custom = dynamic_cast<const XQCustomSelectionHighlighting*>(table);
    return custom && custom->drawsCustomSelectionHighlighting();
}

NSIndexSet* targetRowIndexes(const NSTableView* table) {
    const NSInteger clicked = table->clickedRow();
    if (clicked == -1 || table->isRowSelected(clicked))
        return table->selectedRowIndexes();
    return NSIndexSet::indexSetWithIndex(NSUInteger(clicked));
}

CGFloat heightNeededForAllRows(const NSTableView* table, const NSWindow* window) {
    // Ten rows of 17 with a spacing of 2 need 10 x (17 + 4) = 210; a window minimum of 300 raises
    // that to 300. Without a window the floor is 0.
    const CGFloat height = table->numberOfRows() * (table->rowHeight() + 2 * table->intercellSpacing().height);
    return std::max(height, window ? window->minSize().height : 0);
}

}  // namespace NSTableViewXQExtensions
