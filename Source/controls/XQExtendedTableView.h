#pragma once
// XQExtendedTableView and XQExtendedOutlineView: the program's tables and
// outlines. Both track the row and column under the mouse for hover drawing
// (for a delegate that customises cell display). The table also turns Return
// and Enter into editing of the selected row and Delete into deletion of the
// selected rows through its data source, lets the delegate adjust cell frames
// and take over Select All, keeps a double-click from starting an edit when
// it has a double action, selects the clicked row before a contextual menu,
// keeps a minimum row height and says when it draws a drag image.
//
// A table bound to an array controller (NSTableView::bindContent) reselects
// after a Delete through the controller: the object above the deleted block,
// or, when that object was itself deleted, the row that moved into place at
// the top.
//
// The delegate's and data source's methods are the optional protocols below,
// asked when the object implements one. None of the added settings is
// archived: a table from a nib starts with the defaults. Main thread only.
//
// Failure: an edit that ends without exactly one selected row is logged
// ("Expected 1 selected row.") and the table goes on.

#include "AppKit/NSTableView.h"
#include "controls/XQTextFieldCell.h"
#include "foundation/ObjectRef.h"

class XQExtendedTableView;

class XQTableViewWillUseFrame {
public:
    virtual NSRect tableViewWillUseFrame(XQExtendedTableView* table, NSRect frame, NSInteger column,
                                         NSInteger row) = 0;

protected:
    ~XQTableViewWillUseFrame() = default;
};

class XQSelectAllInTableView {
public:
    virtual void selectAllInTableView(XQExtendedTableView* table) = 0;

protected:
    ~XQSelectAllInTableView() = default;
};

class XQTableViewHandleReturnKey {
public:
    virtual void tableViewHandleReturnKeyEvent(XQExtendedTableView* table, NSEvent* event) = 0;

protected:
    ~XQTableViewHandleReturnKey() = default;
};

class XQTableViewShouldDeleteRows {
public:
    virtual bool tableViewShouldDeleteRows(XQExtendedTableView* table, NSIndexSet* rows, NSEvent* event) = 0;

protected:
    ~XQTableViewShouldDeleteRows() = default;
};

class XQTableViewDeleteRows {
public:
    virtual void tableViewDeleteRows(XQExtendedTableView* table, NSIndexSet* rows) = 0;

protected:
    ~XQTableViewDeleteRows() = default;
};

class XQTableViewHandleDeleteKey {
public:
    virtual void tableViewHandleDeleteKeyEvent(XQExtendedTableView* table, NSEvent* event) = 0;

protected:
    ~XQTableViewHandleDeleteKey() = default;
};

// The mouse-over row and column of a table or outline, kept from its
// mouse-moved events; whole rows are redrawn when the pair changes.
class XQMouseOverTracker {
public:
    NSInteger mouseOverRow = -1, lastOverRow = -1;
    NSInteger mouseOverColumn = -1, lastOverColumn = -1;
    void Update(NSTableView* table, NSEvent* event);
    void Exited(NSTableView* table);
    // Replaces the view's area with a new one over its visible rectangle.
    void Install(NSTableView* table, NSTrackingAreaOptions active);
    void Remove(NSTableView* table);

private:
    NSTrackingArea* fArea = nullptr;  // owned
};

class XQExtendedTableView : public NSTableView, public XQCustomSelectionHighlighting {
public:
    explicit XQExtendedTableView(NSRect frame);
    const char* className() const override { return "XQExtendedTableView"; }

    bool selectsNextItemAfterDeleting() const { return _selectsNextItemAfterDeleting; }
    void setSelectsNextItemAfterDeleting(bool flag) { _selectsNextItemAfterDeleting = flag; }
    bool allowsContextualMenuForEmptySelection() const { return _allowsContextualMenuForEmptySelection; }
    void setAllowsContextualMenuForEmptySelection(bool flag) { _allowsContextualMenuForEmptySelection = flag; }
    bool returnKeyStartsEdit() const { return _returnKeyStartsEdit; }
    void setReturnKeyStartsEdit(bool flag) { _returnKeyStartsEdit = flag; }
    NSString* preferredColumnIdentifierForReturnKeyEdit() const { return _preferredColumnIdentifier.Get(); }
    void setPreferredColumnIdentifierForReturnKeyEdit(NSString* identifier);
    CGFloat minRowHeight() const { return _minRowHeight; }
    void setMinRowHeight(CGFloat height);
    bool isDrawingDragImage() const { return _drawingDragImage; }
    void setDrawingDragImage(bool flag) { _drawingDragImage = flag; }
    NSInteger mouseOverRow() const { return _tracker.mouseOverRow; }
    void setMouseOverRow(NSInteger row) { _tracker.mouseOverRow = row; }
    NSInteger mouseOverColumn() const { return _tracker.mouseOverColumn; }
    void setMouseOverColumn(NSInteger column) { _tracker.mouseOverColumn = column; }

    bool drawsCustomSelectionHighlighting() const override { return false; }

    void setDelegate(NSObject* delegate) override;
    NSRect frameOfCellAtColumnRow(NSInteger column, NSInteger row) override;
    void setFont(NSFont* font) override;
    void setRowHeight(CGFloat height) override;
    void selectAll(id sender) override;
    bool preservesContentDuringLiveResize() const override { return false; }
    NSImage* dragImageForRowsWithIndexes(NSIndexSet* rows, NSEvent* event, NSPoint* offset) override;
    void mouseDown(NSEvent* event) override;
    void keyDown(NSEvent* event) override;
    NSMenu* menuForEvent(NSEvent* event) override;
    void textDidEndEditing(NSNotification* notification) override;
    void mouseMoved(NSEvent* event) override;
    void scrollWheel(NSEvent* event) override;
    void mouseExited(NSEvent* event) override;
    void updateTrackingAreas() override;

    bool handleReturnKeyEvent(NSEvent* event);
    bool handleDeleteKeyEvent(NSEvent* event);
    NSInteger XQ_firstEditableColumn() const;
    bool XQ_hasDoubleClickTarget() const;
    void updateMouseOverRowAndColumn(NSEvent* event);

protected:
    ~XQExtendedTableView() override;

private:
    bool _selectsNextItemAfterDeleting = true;
    bool _allowsContextualMenuForEmptySelection = false;
    bool _returnKeyStartsEdit = true;
    ObjectRef<NSString*> _preferredColumnIdentifier;
    CGFloat _minRowHeight = 0;
    bool _drawingDragImage = false;
    XQMouseOverTracker _tracker;
    bool _willUseFrameForCellAtColumnRow = false;
};

class XQExtendedOutlineView : public NSOutlineView {
public:
    explicit XQExtendedOutlineView(NSRect frame);
    const char* className() const override { return "XQExtendedOutlineView"; }
    NSInteger mouseOverRow() const { return _tracker.mouseOverRow; }
    void setMouseOverRow(NSInteger row) { _tracker.mouseOverRow = row; }
    NSInteger mouseOverColumn() const { return _tracker.mouseOverColumn; }
    void setMouseOverColumn(NSInteger column) { _tracker.mouseOverColumn = column; }

    void mouseMoved(NSEvent* event) override;
    void scrollWheel(NSEvent* event) override;
    void mouseExited(NSEvent* event) override;
    // Areas made here are active whenever the program is (a palette that is
    // not key still tracks).
    void updateTrackingAreas() override;
    void updateMouseOverRowAndColumn(NSEvent* event);

protected:
    ~XQExtendedOutlineView() override;

private:
    XQMouseOverTracker _tracker;
};

namespace NSTableViewXQExtensions {

// NO unless the table's class draws its own selection.
bool drawsCustomSelectionHighlighting(const NSTableView* table);
// The selected rows when no row was clicked or the clicked one is selected,
// else the clicked row alone (autoreleased).
NSIndexSet* targetRowIndexes(const NSTableView* table);
// Rows x (row height + 2 x vertical spacing), at least the window's minimum height.
CGFloat heightNeededForAllRows(const NSTableView* table, const NSWindow* window);

}  // namespace NSTableViewXQExtensions
