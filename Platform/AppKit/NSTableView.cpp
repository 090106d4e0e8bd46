/*
 * Draws rows of cells, turns clicks and keys into selection changes, edits and actions, and
 * flattens a tree of items into rows for the outline. The row count, the values and the cell
 * set-up go through virtual methods, so the outline reuses the table's drawing, hit testing and
 * selection by answering them from its own row list. The selection lives in one index set; the
 * methods that change it for the user or the program first pass it to a bound controller, then
 * tell the delegate if it differs from a copy taken before. An edit works on a copy of the
 * column's cell and ends in textDidEndEditing, which hands the text to the data source.
 */
#include "AppKit/NSTableView.h"

#include "CoreFoundation/NSRetainedSlot.h"

#include "AppKit/NSArrayController.h"
#include "AppKit/NSGraphicsContext.h"
#include "AppKit/NSImage.h"
#include "AppKit/NSWindow.h"
#include "Foundation/NSNotification.h"
#include "CoreFoundation/CFNumber.h"
#include "CoreServices/Events.h"

#include <algorithm>
#include <cmath>

namespace {

// An action sent to a target that performs actions.
void Perform(NSObject* target, SEL action, NSObject* sender) {
    // A null target, one that performs no actions, or a null action sends nothing.
    if (auto* performer = dynamic_cast<NSActionTarget*>(target); performer && action)
        performer->performAction(action, sender);
}

}  // namespace

// A string comes back as the same object, not a copy. A number is written through longValue as a
// decimal integer. For nil and other kinds of value the result is nil, which callers pass on as
// the cell's title.
NSString* _NSTableCellTextOfValue(NSObject* value) {
    if (auto* string = dynamic_cast<NSString*>(value))
        return string;
    if (auto* number = dynamic_cast<NSNumber*>(value))
        return NSString::stringWithFormat(NSSTR("%ld"), number->longValue());
    return nullptr;
}

// The column keeps its own copy of the identifier, so later changes to the caller's string do not
// reach it. A nil identifier is allowed; columnWithIdentifier then passes over the column.
NSTableColumn::NSTableColumn(NSString* identifier)
    : fIdentifier(identifier ? static_cast<NSString*>(identifier->copy()) : nullptr),
      fDataCell(NSTextFieldCell::Class()->make()) {}

NSTableColumn::~NSTableColumn() {
    if (fIdentifier)
        fIdentifier->release();
    fDataCell->release();
}

void NSTableColumn::setDataCell(NSCell* cell) {
    // A nil cell is ignored, because drawing and editing use dataCell without a check.
    if (cell)
        NSReplaceRetained(fDataCell, cell);
}

// ---------------------------------------------------------------------------

NSTableView::NSTableView(NSRect frame)
    : NSControl(frame), fSelection(static_cast<NSMutableIndexSet*>(NSMutableIndexSet::indexSet()->retain())) {}

NSTableView::~NSTableView() {
    // The controller's observer captures this table, so it has to be removed before the table
    // goes: the controller may live longer.
    bindContent(nullptr);
    if (fEditingCell) {
        // An edit still running here is dropped: its text does not go to the data source.
        fEditingCell->endEditing(fEditor);
        fEditingCell->release();
    }
    for (NSTableColumn* column : fColumns)
        column->release();
    fSelection->release();
    NSReplaceRetained(fMenu, static_cast<NSMenu*>(nullptr));
}

void NSTableView::addTableColumn(NSTableColumn* column) {
    if (!column)
        return;
    column->retain();
    fColumns.push_back(column);
}

// Compares by content, not by pointer. The first match wins among duplicates, and a nil identifier
// finds nothing.
NSInteger NSTableView::columnWithIdentifier(NSString* identifier) const {
    for (size_t i = 0; i < fColumns.size(); ++i)
        if (identifier && fColumns[i]->identifier() && CFEqual(fColumns[i]->identifier(), identifier))
            return NSInteger(i);
    return -1;
}

void NSTableView::bindContent(NSArrayController* controller) {
    // The former controller must stop calling this table before it is replaced.
    if (fContentController)
        fContentController->setSelectionObserver(nullptr);
    NSReplaceRetained(fContentController, controller);
    if (!controller)
        return;
    controller->setSelectionObserver([this](NSArrayController*) { ControllerSelectionDidChange(); });
    // On binding, the controller's selection wins: it replaces the table's at once. Unbinding
    // returns earlier and leaves the table's selection as it was.
    ControllerSelectionDidChange();
}

// Sends the table's selection to the controller, except while that selection is itself being taken
// from the controller; without the flag the two could answer each other.
void NSTableView::SelectionDidChange() {
    if (fContentController && !fTakingControllerSelection)
        fContentController->setSelectionIndexes(fSelection);
}

void NSTableView::ControllerSelectionDidChange() {
    fTakingControllerSelection = true;
    fSelection->removeAllIndexes();
    fSelection->addIndexes(fContentController->selectionIndexes());
    fTakingControllerSelection = false;
    setNeedsDisplay(true);
}

void NSTableView::setMenu(NSMenu* menu) { NSReplaceRetained(fMenu, menu); }

void NSTableView::setRowHeight(CGFloat height) {
    fRowHeight = std::max<CGFloat>(height, 1);  // a zero height would leave no rows to hit
    setNeedsDisplay(true);
}

void NSTableView::setFont(NSFont* font) {
    NSControl::setFont(font);
    setNeedsDisplay(true);
}

// A bound controller decides the count even when a data source is set, whereas objectValueAt asks
// the data source first. With neither there are no rows, and a negative count from the source is
// read as 0.
NSInteger NSTableView::numberOfRows() const {
    if (fContentController)
        return NSInteger(fContentController->arrangedObjects()->count());
    auto* source = dynamic_cast<NSTableViewDataSource*>(fDataSource);
    return source ? std::max<NSInteger>(0, source->numberOfRowsInTableView(const_cast<NSTableView*>(this))) : 0;
}

void NSTableView::reloadData() {
    const NSInteger rows = numberOfRows();
    // Selected rows past the new end are dropped. With 5 rows left and a last index of 7, the
    // range starts at 5 and is 7 + 1 - 5 = 3 long, so 5, 6 and 7 go. The count test comes first
    // because an empty set has no last index.
    if (fSelection->count() && NSInteger(fSelection->lastIndex()) >= rows)
        fSelection->removeIndexesInRange(NSMakeRange(NSUInteger(rows), fSelection->lastIndex() + 1 - NSUInteger(rows)));
    SelectionDidChange();
    setNeedsDisplay(true);
}

// A row's rectangle includes the spacing, so rows touch without gaps. With the default height 17
// and spacing 2 the pitch is 19, and row 3 starts at y = 57. The row is not checked against the
// count.
NSRect NSTableView::rectOfRow(NSInteger row) const {
    const CGFloat pitch = fRowHeight + fSpacing.height;
    return NSMakeRect(0, row * pitch, frame().size.width, pitch);
}

// Adds up the widths to the left, each with its spacing: with two default columns the second
// starts at 100 + 3 = 103. A hidden column takes no width and no spacing; an index outside the
// columns gives the zero rectangle.
NSRect NSTableView::rectOfColumn(NSInteger column) const {
    CGFloat x = 0;
    for (NSInteger i = 0; i < NSInteger(fColumns.size()); ++i) {
        const CGFloat width = fColumns[size_t(i)]->isHidden() ? 0 : fColumns[size_t(i)]->width() + fSpacing.width;
        if (i == column)
            return NSMakeRect(x, 0, width, frame().size.height);
        x += width;
    }
    return NSZeroRect;
}

NSInteger NSTableView::rowAtPoint(NSPoint point) const {
    if (point.y < 0 || point.x < 0 || point.x >= frame().size.width)
        return -1;
    // Uses the same pitch as rectOfRow, so the two must change together: at the default 19, y = 40
    // gives floor(2.1), row 2.
    const NSInteger row = NSInteger(std::floor(point.y / (fRowHeight + fSpacing.height)));
    return row < numberOfRows() ? row : -1;
}

NSInteger NSTableView::columnAtPoint(NSPoint point) const {
    for (NSInteger i = 0; i < NSInteger(fColumns.size()); ++i) {
        const NSRect r = rectOfColumn(i);
        // A hidden column has zero width and can't be hit.
        if (r.size.width > 0 && point.x >= r.origin.x && point.x < r.origin.x + r.size.width)
            return i;
    }
    return -1;
}

// The spacing is split evenly around the cell, and just the first column is indented. With the
// defaults, cell (0, 0) lies at (1.5, 1), 100 wide. In an outline at level 1 the indent is 32, so
// the cell starts at 33.5 and is 103 - 3 - 32 = 68 wide. A column narrower than its indent gets
// width 0 rather than a negative one.
NSRect NSTableView::frameOfCellAtColumnRow(NSInteger column, NSInteger row) {
    const NSRect r = rectOfRow(row), c = rectOfColumn(column);
    const CGFloat indent = column == 0 ? indentationOfRow(row) : 0;
    return NSMakeRect(c.origin.x + fSpacing.width / 2 + indent, r.origin.y + fSpacing.height / 2,
                      std::max<CGFloat>(0, c.size.width - fSpacing.width - indent), fRowHeight);
}

// With several rows selected this is the topmost one.
NSInteger NSTableView::selectedRow() const { return fSelection->count() ? NSInteger(fSelection->firstIndex()) : -1; }

bool NSTableView::isRowSelected(NSInteger row) const { return row >= 0 && fSelection->containsIndex(NSUInteger(row)); }

// Takes over the reference to before and releases it on both paths, so callers must not use it
// afterwards. Comparing the contents keeps the delegate quiet when, say, the one selected row is
// clicked again.
void NSTableView::SelectionMayHaveChanged(NSIndexSet* before) {
    const bool changed = !before->isEqualToIndexSet(fSelection);
    before->release();
    if (!changed)
        return;
    setNeedsDisplay(true);
    if (auto* delegate = dynamic_cast<NSTableViewSelectionDelegate*>(fDelegate))
        delegate->tableViewSelectionDidChange(this);
}

// Without extend the indexes replace the selection, so nil clears it; with extend they are added.
// The copy must be taken before the first change. The controller is told before the delegate, so a
// delegate that asks the controller finds the new selection.
void NSTableView::selectRowIndexes(NSIndexSet* indexes, bool extend) {
    auto* before = static_cast<NSIndexSet*>(fSelection->copy());
    if (!extend)
        fSelection->removeAllIndexes();
    if (indexes)
        fSelection->addIndexes(indexes);
    SelectionDidChange();
    setNeedsDisplay(true);
    SelectionMayHaveChanged(before);
}

void NSTableView::deselectAll(id) {
    auto* before = static_cast<NSIndexSet*>(fSelection->copy());
    fSelection->removeAllIndexes();
    SelectionDidChange();
    setNeedsDisplay(true);
    SelectionMayHaveChanged(before);
}

void NSTableView::selectAll(id) {
    auto* before = static_cast<NSIndexSet*>(fSelection->copy());
    fSelection->removeAllIndexes();
    // With no rows this leaves the selection empty, as the former one is already removed.
    if (numberOfRows() > 0)
        fSelection->addIndexesInRange(NSMakeRange(0, NSUInteger(numberOfRows())));
    SelectionDidChange();
    setNeedsDisplay(true);
    SelectionMayHaveChanged(before);
}

void NSTableView::editColumn(NSInteger column, NSInteger row, NSEvent* event, bool select) {
    if (column < 0 || row < 0 || column >= NSInteger(fColumns.size()) || row >= numberOfRows())
        return;
    // An edit already running is ended first. Without a notification the movement counts as other
    // than cancel, so its text is kept.
    if (fEditingCell)
        textDidEndEditing(nullptr);
    fEditedColumn = column;
    fEditedRow = row;
    NSTableColumn* each = fColumns[size_t(column)];
    // The column's own cell is refilled for each row while drawing, so the edit needs a copy that
    // holds its text undisturbed.
    fEditingCell = static_cast<NSCell*>(each->dataCell()->copy());
    fEditingCell->setTitle(_NSTableCellTextOfValue(objectValueAt(each, row)));
    fEditingCell->setHighlighted(false);
    if (font())
        fEditingCell->setFont(font());
    // Comes after the title and font are set, so that the delegate can override them, as in
    // drawRect.
    willDisplayCell(fEditingCell, each, row);
    NSWindow* window = this->window();
    fEditor = window ? window->fieldEditor(true, this) : nullptr;
    const NSRect frame = frameOfCellAtColumnRow(column, row);
    if (select) {
        NSString* title = fEditingCell->title();
        fEditingCell->selectWithFrame(frame, this, fEditor, this, 0, title ? CFStringGetLength(title) : 0);
    } else {
        fEditingCell->editWithFrame(frame, this, fEditor, this, event);
    }
    setNeedsDisplay(true);
}

void NSTableView::textDidEndEditing(NSNotification* notification) {
    if (fEditingCell) {
        // A notification without a movement number counts as a normal end, and the text is stored.
        NSInteger movement = NSTextMovementOther;
        if (auto* number = notification && notification->userInfo()
                               ? dynamic_cast<NSNumber*>(notification->userInfo()->objectForKey(NSTextMovementUserInfoKey()))
                               : nullptr)
            movement = number->longValue();
        NSCell* cell = fEditingCell;
        // Cleared before anything else is called, so currentEditor is nil from here on and a
        // further call finds no edit to store. The local pointer carries the reference until the
        // title has been read.
        fEditingCell = nullptr;
        cell->endEditing(fEditor);
        auto* setter = dynamic_cast<NSTableViewSetObjectValue*>(fDataSource);
        // The rows may have become fewer during the edit; a value for a row that is gone is
        // dropped.
        if (setter && movement != NSTextMovementCancel && fEditedRow < numberOfRows())
            setter->tableViewSetObjectValue(this, cell->title(), fColumns[size_t(fEditedColumn)], fEditedRow);
        cell->release();
        if (NSWindow* window = this->window())
            window->makeFirstResponder(this);
    }
    fEditedColumn = -1;
    fEditedRow = -1;
    setNeedsDisplay(true);
}

NSImage* NSTableView::dragImageForRowsWithIndexes(NSIndexSet* rows, NSEvent*, NSPoint* offset) {
    if (offset)
        *offset = {0, 0};
    const NSRect first = rectOfRow(rows && rows->count() ? NSInteger(rows->firstIndex()) : 0);
    auto* image = new NSImage(NSMakeSize(frame().size.width, first.size.height));
    // Until unlockFocus, drawing goes into the image instead of the view, so the two calls must
    // stay paired.
    image->lockFocus();
    NSColor::colorWithCalibratedWhite(0.5, 0.5)->set();
    NSRectFill(NSMakeRect(0, 0, frame().size.width, first.size.height));
    image->unlockFocus();
    return static_cast<NSImage*>(image->autorelease());
}

// The data source comes first, even with a controller bound. Without one, the value is the
// arranged object itself, the same for every column.
NSObject* NSTableView::objectValueAt(NSTableColumn* column, NSInteger row) {
    if (auto* source = dynamic_cast<NSTableViewDataSource*>(fDataSource))
        return source->tableViewObjectValue(this, column, row);
    if (fContentController && row >= 0 && row < numberOfRows())
        return static_cast<NSObject*>(fContentController->arrangedObjects()->objectAtIndex(NSUInteger(row)));
    return nullptr;
}

void NSTableView::willDisplayCell(NSCell* cell, NSTableColumn* column, NSInteger row) {
    if (auto* delegate = dynamic_cast<NSTableViewWillDisplayCell*>(fDelegate))
        delegate->tableViewWillDisplayCell(this, cell, column, row);
}

// Goes through all the rows, whatever the dirty rectangle. One cell per column serves every row,
// so title and highlight are set anew each time; other things a delegate changes on the cell stay
// for the following rows until set again.
void NSTableView::drawRect(NSRect) {
    NSColor::whiteColor()->set();
    NSRectFill(bounds());
    const NSInteger rows = numberOfRows();
    for (NSInteger row = 0; row < rows; ++row) {
        const bool selected = isRowSelected(row);
        if (selected) {
            NSColor::selectedTextBackgroundColor()->set();
            NSRectFill(rectOfRow(row));
        }
        for (NSInteger column = 0; column < NSInteger(fColumns.size()); ++column) {
            NSTableColumn* each = fColumns[size_t(column)];
            if (each->isHidden())
                continue;
            NSCell* cell = each->dataCell();
            cell->setTitle(_NSTableCellTextOfValue(objectValueAt(each, row)));
            cell->setHighlighted(selected);
            if (font())
                cell->setFont(font());
            willDisplayCell(cell, each, row);
            cell->drawWithFrame(frameOfCellAtColumnRow(column, row), this);
        }
    }
}

void NSTableView::SendAction(SEL action) { Perform(fTarget, action, this); }

void NSTableView::mouseDown(NSEvent* event) {
    const NSPoint point = LocalPoint(event);
    fClickedRow = rowAtPoint(point);
    fClickedColumn = columnAtPoint(point);
    if (NSWindow* window = this->window())
        window->makeFirstResponder(this);
    // Asked before the selection code, so a click on a disclosure triangle neither selects the row
    // nor sends the action.
    if (fClickedRow >= 0 && clickRowFurniture(fClickedRow, point))
        return;
    // The double action takes precedence over editing. A double-click returns here without
    // touching the selection, which its first click has already set; one below the last row goes
    // on and deselects.
    if (event->clickCount() == 2 && fClickedRow >= 0) {
        if (fDoubleAction) {
            SendAction(fDoubleAction);
        } else if (fClickedColumn >= 0 && fColumns[size_t(fClickedColumn)]->isEditable()) {
            editColumn(fClickedColumn, fClickedRow, event, true);
        }
        return;
    }
    if (fClickedRow < 0) {
        deselectAll(nullptr);
    } else if (event->modifierFlags() & cmdKey) {
        // Toggles a single row in place, with the same sequence as selectRowIndexes: copy, change,
        // controller, delegate.
        auto* before = static_cast<NSIndexSet*>(fSelection->copy());
        if (isRowSelected(fClickedRow))
            fSelection->removeIndex(NSUInteger(fClickedRow));
        else
            fSelection->addIndex(NSUInteger(fClickedRow));
        SelectionDidChange();
        setNeedsDisplay(true);
        SelectionMayHaveChanged(before);
    } else if ((event->modifierFlags() & shiftKey) && fSelection->count()) {
        // The range spans the old selection and the clicked row, filling gaps and never shrinking.
        // With rows 2 and 5 selected, a click on 7 selects 2 to 7, and a click on 3 selects 2 to
        // 5. Without a selection there is nothing to extend, and the click selects as a plain one.
        const NSUInteger from = std::min<NSUInteger>(fSelection->firstIndex(), NSUInteger(fClickedRow));
        const NSUInteger to = std::max<NSUInteger>(fSelection->lastIndex(), NSUInteger(fClickedRow));
        selectRowIndexes(NSIndexSet::indexSetWithIndexesInRange(NSMakeRange(from, to - from + 1)), false);
    } else {
        selectRowIndexes(NSIndexSet::indexSetWithIndex(NSUInteger(fClickedRow)), false);
    }
    // Also sent for a click outside the rows, with clickedRow at -1.
    SendAction(fAction);
}

void NSTableView::keyDown(NSEvent* event) {
    NSString* characters = event->charactersIgnoringModifiers();
    const UniChar key = characters && CFStringGetLength(characters) == 1 ? CFStringGetCharacterAtIndex(characters, 0) : 0;
    const NSInteger rows = numberOfRows();
    if ((key == 0x1E || key == 0x1F) && rows > 0) {  // up and down arrows
        NSInteger row = selectedRow();
        // With no selection either arrow picks row 0. Otherwise the step starts at the topmost
        // selected row and collapses the selection to one: from rows 2 to 4, down selects 3. At
        // the ends the clamp keeps the row.
        row = row < 0 ? 0 : std::clamp<NSInteger>(row + (key == 0x1E ? -1 : 1), 0, rows - 1);
        selectRowIndexes(NSIndexSet::indexSetWithIndex(NSUInteger(row)), false);
        return;
    }
    NSControl::keyDown(event);
}

void NSTableView::rightMouseDown(NSEvent* event) {
    const NSPoint point = LocalPoint(event);
    // Set before the base class handles the press, so that the menu's actions can read the clicked
    // row. The selection stays as it is.
    fClickedRow = rowAtPoint(point);
    fClickedColumn = columnAtPoint(point);
    NSView::rightMouseDown(event);
}

NSMenu* NSTableView::menuForEvent(NSEvent*) { return fMenu; }

// ---------------------------------------------------------------------------

NSOutlineView::~NSOutlineView() {
    // Rows and fExpanded hold separate references, so an expanded item that is showing has one to
    // give back for each.
    ClearRows();
    for (NSObject* item : fExpanded)
        item->release();
}

void NSOutlineView::ClearRows() {
    for (Row& row : fRows)
        row.item->release();
    fRows.clear();
}

// Appends each child before its own children, which puts the rows in display order. If A is
// expanded and holds B and C, and D follows A, the rows are A, B, C, D at levels 0, 1, 1, 0. A nil
// child is skipped. Children of a collapsed item are not visited, so expansion below it is kept in
// fExpanded and shows again when it reopens.
void NSOutlineView::AddChildren(NSObject* item, NSInteger level) {
    NSOutlineViewDataSource* source = Source();
    if (!source)
        return;
    const NSInteger count = source->outlineViewNumberOfChildrenOfItem(this, item);
    for (NSInteger i = 0; i < count; ++i) {
        NSObject* child = source->outlineViewChildOfItem(this, i, item);
        if (!child)
            continue;
        child->retain();
        fRows.push_back({child, level});
        if (isItemExpanded(child) && source->outlineViewIsItemExpandable(this, child))
            AddChildren(child, level + 1);
    }
}

void NSOutlineView::reloadData() {
    // The row list must be rebuilt before the base class runs, since that trims the selection by
    // numberOfRows, which here is the size of fRows.
    ClearRows();
    AddChildren(nullptr, 0);
    NSTableView::reloadData();
}

NSObject* NSOutlineView::itemAtRow(NSInteger row) const {
    return row >= 0 && row < NSInteger(fRows.size()) ? fRows[size_t(row)].item : nullptr;
}

// Matches by pointer, as isItemExpanded does, so a data source has to return the same object for
// an item at each reload, or its expansion is lost.
NSInteger NSOutlineView::rowForItem(const NSObject* item) const {
    for (size_t i = 0; i < fRows.size(); ++i)
        if (fRows[i].item == item)
            return NSInteger(i);
    return -1;
}

// The -1 for a row out of range makes indentationOfRow come to -16 + 16 = 0.
NSInteger NSOutlineView::levelForRow(NSInteger row) const {
    return row >= 0 && row < NSInteger(fRows.size()) ? fRows[size_t(row)].level : -1;
}

bool NSOutlineView::isItemExpanded(const NSObject* item) const {
    return std::find(fExpanded.begin(), fExpanded.end(), item) != fExpanded.end();
}

// An item enters the list once at most, so the single release in collapseItem balances the retain.
// Whether it can be expanded is not asked here; AddChildren checks that before showing children.
void NSOutlineView::expandItem(NSObject* item) {
    if (!item || isItemExpanded(item))
        return;
    item->retain();
    fExpanded.push_back(item);
    reloadData();
}

void NSOutlineView::collapseItem(NSObject* item) {
    auto found = std::find(fExpanded.begin(), fExpanded.end(), item);
    if (found == fExpanded.end())
        return;
    // Taken out of the list before the release, so the list does not hold an item that may be
    // gone.
    fExpanded.erase(found);
    item->release();
    reloadData();
}

bool NSOutlineView::clickRowFurniture(NSInteger row, NSPoint point) {
    NSObject* item = itemAtRow(row);
    NSOutlineViewDataSource* source = Source();
    if (!item || !source || !source->outlineViewIsItemExpandable(this, item))
        return false;
    // The triangle's zone is one indentation wide at the item's level: at level 2 it covers x from
    // 32 up to, but not including, 48, over the full height of the row.
    const CGFloat left = levelForRow(row) * kIndentation;
    if (point.x < left || point.x >= left + kIndentation)
        return false;
    if (isItemExpanded(item))
        collapseItem(item);
    else
        expandItem(item);
    return true;
}

NSObject* NSOutlineView::objectValueAt(NSTableColumn* column, NSInteger row) {
    NSOutlineViewDataSource* source = Source();
    NSObject* item = itemAtRow(row);
    return source && item ? source->outlineViewObjectValue(this, column, item) : nullptr;
}

// Asks the outline's protocol, with the item in place of the row; the table's own protocol is not
// consulted.
void NSOutlineView::willDisplayCell(NSCell* cell, NSTableColumn* column, NSInteger row) {
    if (auto* delegate = dynamic_cast<NSOutlineViewWillDisplayCell*>(this->delegate()))
        delegate->outlineViewWillDisplayCell(this, cell, column, itemAtRow(row));
}

void NSOutlineView::drawRect(NSRect dirtyRect) {
    // The base fills the background, so the triangles have to come after it. They land in the
    // space that indentationOfRow keeps free before the first column's cell.
    NSTableView::drawRect(dirtyRect);
    // The disclosure triangles of expandable rows: right for collapsed, down for expanded.
    NSOutlineViewDataSource* source = Source();
    CGContextRef context = NSGraphicsContext::currentContext()->CGContext();
    CGContextSetGrayFillColor(context, 0.35, 1);
    for (NSInteger row = 0; row < numberOfRows(); ++row) {
        NSObject* item = itemAtRow(row);
        if (!source || !source->outlineViewIsItemExpandable(this, item))
            continue;
        const NSRect r = rectOfRow(row);
        // The 4 points set the triangle inside its click zone: at level 1 the zone runs from 16 to
        // 32 and the expanded triangle from 20 to 28, with its tip at 24.
        const CGFloat x = levelForRow(row) * kIndentation + 4, y = r.origin.y + r.size.height / 2;
        CGContextBeginPath(context);
        if (isItemExpanded(item)) {
            CGContextMoveToPoint(context, x, y - 3);
            CGContextAddLineToPoint(context, x + 8, y - 3);
            CGContextAddLineToPoint(context, x + 4, y + 3);
        } else {
            CGContextMoveToPoint(context, x + 1, y - 4);
            CGContextAddLineToPoint(context, x + 7, y);
            CGContextAddLineToPoint(context, x + 1, y + 4);
        }
        CGContextClosePath(context);
        CGContextFillPath(context);
    }
}
