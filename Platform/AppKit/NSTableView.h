#pragma once
// NSTableView and NSOutlineView: rows of cells in columns, drawn from a data
// source, with a selection of rows. The data source and the delegate are
// plain objects (not retained) asked through the protocols below: a method
// is "answered" when the object implements its protocol (the responds-to
// test). The outline's rows are its expanded items, depth first.
//
// Editing (editColumn) puts the window's field editor (NSText.h) over the
// cell, through a copy of the column's data cell filled with the row's
// value; the table is the editor's delegate. When the edit ends
// (textDidEndEditing) a data source that sets values gets the edited text.
//
// Content binding (wired by hand): a table bound to an array controller
// shows its arranged objects (the rows, and the values unless a data source
// gives them) and keeps its selection and the controller's the same.
//
// Mouse: a click selects its row (shift extends, command toggles); a
// double-click sends the double action, or, without one, edits an editable
// cell; a click on an outline row's disclosure triangle expands or
// collapses it. A right press selects nothing itself: the view's menu
// (setMenu) shows through menuForEvent, with clickedRow set. Keys: the
// arrows move the selection.
// Main thread only.

#include "AppKit/NSCell.h"
#include "AppKit/NSMenu.h"
#include "AppKit/NSText.h"
#include "Foundation/NSIndexSet.h"

#include <vector>

class NSArrayController;
class NSTableView;
class NSOutlineView;
class NSNotification;

class NSTableColumn : public NSObject {
public:
    // initWithIdentifier: (+1): an editable text column 100 points wide.
    explicit NSTableColumn(NSString* identifier);
    const char* className() const override { return "NSTableColumn"; }
    NSString* identifier() const { return fIdentifier; }
    NSCell* dataCell() const { return fDataCell; }
    void setDataCell(NSCell* cell);
    bool isEditable() const { return fEditable; }
    void setEditable(bool flag) { fEditable = flag; }
    bool isHidden() const { return fHidden; }
    void setHidden(bool flag) { fHidden = flag; }
    CGFloat width() const { return fWidth; }
    void setWidth(CGFloat width) { fWidth = width; }

protected:
    ~NSTableColumn() override;

private:
    NSString* fIdentifier;
    NSCell* fDataCell;
    bool fEditable = true;
    bool fHidden = false;
    CGFloat fWidth = 100;
};

// The data source: rows and their values.
class NSTableViewDataSource {
public:
    virtual NSInteger numberOfRowsInTableView(NSTableView* table) = 0;
    virtual NSObject* tableViewObjectValue(NSTableView* table, NSTableColumn* column, NSInteger row) = 0;

protected:
    ~NSTableViewDataSource() = default;
};

// The data source's tableView:setObjectValue:forTableColumn:row: (an edited value).
class NSTableViewSetObjectValue {
public:
    virtual void tableViewSetObjectValue(NSTableView* table, NSObject* value, NSTableColumn* column,
                                         NSInteger row) = 0;

protected:
    ~NSTableViewSetObjectValue() = default;
};

// The delegate's tableView:willDisplayCell:forTableColumn:row:.
class NSTableViewWillDisplayCell {
public:
    virtual void tableViewWillDisplayCell(NSTableView* table, NSCell* cell, NSTableColumn* column, NSInteger row) = 0;

protected:
    ~NSTableViewWillDisplayCell() = default;
};

// The delegate's tableViewSelectionDidChange:, told after every change of
// the selected rows (by the user or by the program).
class NSTableViewSelectionDelegate {
public:
    virtual void tableViewSelectionDidChange(NSTableView* table) = 0;

protected:
    ~NSTableViewSelectionDelegate() = default;
};

// The outline's data source (item nil is the root).
class NSOutlineViewDataSource {
public:
    virtual NSInteger outlineViewNumberOfChildrenOfItem(NSOutlineView* outline, NSObject* item) = 0;
    virtual NSObject* outlineViewChildOfItem(NSOutlineView* outline, NSInteger index, NSObject* item) = 0;
    virtual bool outlineViewIsItemExpandable(NSOutlineView* outline, NSObject* item) = 0;
    virtual NSObject* outlineViewObjectValue(NSOutlineView* outline, NSTableColumn* column, NSObject* item) = 0;

protected:
    ~NSOutlineViewDataSource() = default;
};

// The outline delegate's outlineView:willDisplayCell:forTableColumn:item:.
class NSOutlineViewWillDisplayCell {
public:
    virtual void outlineViewWillDisplayCell(NSOutlineView* outline, NSCell* cell, NSTableColumn* column,
                                            NSObject* item) = 0;

protected:
    ~NSOutlineViewWillDisplayCell() = default;
};

class NSTableView : public NSControl, public NSTextDelegate {
public:
    // initWithFrame: (+1): rows 17 points high, spacing (3, 2).
    explicit NSTableView(NSRect frame);
    const char* className() const override { return "NSTableView"; }

    void addTableColumn(NSTableColumn* column);
    const std::vector<NSTableColumn*>& tableColumns() const { return fColumns; }
    NSInteger columnWithIdentifier(NSString* identifier) const;

    NSObject* dataSource() const { return fDataSource; }
    virtual void setDataSource(NSObject* source) { fDataSource = source; }
    NSObject* delegate() const { return fDelegate; }
    virtual void setDelegate(NSObject* delegate) { fDelegate = delegate; }
    // The controller bound to the table's content (retained), nil for none.
    NSArrayController* contentController() const { return fContentController; }
    void bindContent(NSArrayController* controller);

    // Targets and actions (the target is not retained).
    NSObject* target() const { return fTarget; }
    void setTarget(NSObject* target) { fTarget = target; }
    SEL action() const { return fAction; }
    void setAction(SEL action) { fAction = action; }
    SEL doubleAction() const { return fDoubleAction; }
    void setDoubleAction(SEL action) { fDoubleAction = action; }
    // The view's contextual menu (retained).
    NSMenu* menu() const { return fMenu; }
    void setMenu(NSMenu* menu);

    CGFloat rowHeight() const { return fRowHeight; }
    virtual void setRowHeight(CGFloat height);
    NSSize intercellSpacing() const { return fSpacing; }
    void setIntercellSpacing(NSSize spacing) { fSpacing = spacing; }
    void setFont(NSFont* font) override;

    virtual NSInteger numberOfRows() const;
    virtual void reloadData();
    NSRect rectOfRow(NSInteger row) const;
    NSRect rectOfColumn(NSInteger column) const;
    // -1 outside the rows or columns.
    NSInteger rowAtPoint(NSPoint point) const;
    NSInteger columnAtPoint(NSPoint point) const;
    virtual NSRect frameOfCellAtColumnRow(NSInteger column, NSInteger row);

    // Selection.
    NSIndexSet* selectedRowIndexes() const { return fSelection; }
    NSInteger numberOfSelectedRows() const { return NSInteger(fSelection->count()); }
    NSInteger selectedRow() const;
    bool isRowSelected(NSInteger row) const;
    void selectRowIndexes(NSIndexSet* indexes, bool extend);
    void deselectAll(id sender);
    virtual void selectAll(id sender);
    // The row of the last click or right press, -1 for none.
    NSInteger clickedRow() const { return fClickedRow; }
    NSInteger clickedColumn() const { return fClickedColumn; }

    // Editing: the edited row and column (-1 when none). select selects the
    // cell's whole text, else the caret goes to its end.
    virtual void editColumn(NSInteger column, NSInteger row, NSEvent* event, bool select);
    NSInteger editedRow() const { return fEditedRow; }
    NSInteger editedColumn() const { return fEditedColumn; }
    // The field editor while an edit runs, else nil.
    NSText* currentEditor() const { return fEditingCell ? fEditor : nullptr; }
    // Ends the edit: the text goes to the data source (not after Escape),
    // the editor leaves and the table becomes first responder again.
    void textDidEndEditing(NSNotification* notification) override;
    void scrollRowToVisible(NSInteger row) { fLastScrolledRow = row; }
    NSInteger lastScrolledRow() const { return fLastScrolledRow; }

    // A picture of the rows (autoreleased); the base draws them.
    virtual NSImage* dragImageForRowsWithIndexes(NSIndexSet* rows, NSEvent* event, NSPoint* offset);
    virtual bool preservesContentDuringLiveResize() const { return true; }

    void drawRect(NSRect dirtyRect) override;
    void mouseDown(NSEvent* event) override;
    void keyDown(NSEvent* event) override;
    void rightMouseDown(NSEvent* event) override;
    NSMenu* menuForEvent(NSEvent* event) override;
    bool acceptsFirstResponder() const override { return true; }

    // The value shown at a row (the data source's); an outline's comes from its items.
    virtual NSObject* objectValueAt(NSTableColumn* column, NSInteger row);
    // Tells the delegate a cell will show; an outline tells its own delegate.
    virtual void willDisplayCell(NSCell* cell, NSTableColumn* column, NSInteger row);

protected:
    ~NSTableView() override;
    NSPoint LocalPoint(NSEvent* event) const { return convertPointFromView(event->locationInWindow(), nullptr); }
    // A click on the row's own furniture (an outline's triangle); true when taken.
    virtual bool clickRowFurniture(NSInteger, NSPoint) { return false; }
    // The indentation of the row's first column (an outline's level).
    virtual CGFloat indentationOfRow(NSInteger) const { return 0; }
    void SendAction(SEL action);
    // Tells the delegate when the selection differs from before (a copy, released here).
    void SelectionMayHaveChanged(NSIndexSet* before);

private:
    // Tells a bound controller of a change of the table's selection.
    void SelectionDidChange();
    void ControllerSelectionDidChange();
    std::vector<NSTableColumn*> fColumns;
    NSObject* fDataSource = nullptr;
    NSObject* fDelegate = nullptr;
    NSArrayController* fContentController = nullptr;
    bool fTakingControllerSelection = false;
    NSObject* fTarget = nullptr;
    SEL fAction = nullptr;
    SEL fDoubleAction = nullptr;
    NSMenu* fMenu = nullptr;
    CGFloat fRowHeight = 17;
    NSSize fSpacing = {3, 2};
    NSMutableIndexSet* fSelection;
    NSInteger fClickedRow = -1;
    NSInteger fClickedColumn = -1;
    NSInteger fEditedRow = -1;
    NSInteger fEditedColumn = -1;
    NSInteger fLastScrolledRow = -1;
    NSCell* fEditingCell = nullptr;  // retained while an edit runs
    NSText* fEditor = nullptr;       // the window's
};

class NSOutlineView : public NSTableView {
public:
    explicit NSOutlineView(NSRect frame) : NSTableView(frame) {}
    const char* className() const override { return "NSOutlineView"; }

    void reloadData() override;
    NSInteger numberOfRows() const override { return NSInteger(fRows.size()); }
    NSObject* itemAtRow(NSInteger row) const;
    NSInteger rowForItem(const NSObject* item) const;
    NSInteger levelForRow(NSInteger row) const;
    bool isItemExpanded(const NSObject* item) const;
    void expandItem(NSObject* item);
    void collapseItem(NSObject* item);
    static constexpr CGFloat kIndentation = 16;

    NSObject* objectValueAt(NSTableColumn* column, NSInteger row) override;
    void willDisplayCell(NSCell* cell, NSTableColumn* column, NSInteger row) override;
    void drawRect(NSRect dirtyRect) override;

protected:
    ~NSOutlineView() override;
    bool clickRowFurniture(NSInteger row, NSPoint point) override;
    CGFloat indentationOfRow(NSInteger row) const override { return levelForRow(row) * kIndentation + kIndentation; }

private:
    struct Row {
        NSObject* item;  // retained
        NSInteger level;
    };
    void AddChildren(NSObject* item, NSInteger level);
    void ClearRows();
    NSOutlineViewDataSource* Source() const { return dynamic_cast<NSOutlineViewDataSource*>(dataSource()); }
    std::vector<Row> fRows;
    std::vector<NSObject*> fExpanded;  // retained
};

// Ours: a value's text for a cell (strings as they are, numbers formatted).
NSString* _NSTableCellTextOfValue(NSObject* value);
