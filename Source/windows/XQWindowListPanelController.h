#pragma once
// XQWindowListPanelController: the windows palette. A floating panel with an
// outline of the open windows (the window manager's descriptions) and, for
// windows that list their documents as children, their documents. Clicking
// a row brings that window or document forward; the close widget of the
// hovered row closes the window or the document (Option: every window or
// every document, through 'core'/'clos' sent to this process).
//
// The palette keeps its own top-level nodes: a burst of "XQWindowListIsDirty"
// notifications becomes one update 0.1 seconds after the last; an update
// drops the nodes of closed windows, appends new windows at the end and
// refreshes the other nodes in place (so expanded rows stay expanded), then
// selects the front window's current document.
//
// Life: made by GetWindowListFloater (CWindowListFloater.h), which loads its
// window; the window's scriptable object (the floater) is made by the 'Wlst'
// factory and holds the controller. Closing the panel lets both go; the
// controller then stops observing and empties the manager's descriptions.
// Main thread only.
//
// Failure: close and save errors are shown (Exception::Display), except a
// sheet already up on the window (kCloseWithSheetErr), which only beeps.

#include "AppKit/NSMenu.h"
#include "AppKit/NSTableView.h"
#include "controls/XQExtendedTableView.h"
#include "foundation/ObjectRef.h"
#include "windows/XQWindowController.h"

class NSTimer;
class XQWindowDescription;
class XQWindowListPanelController;

// The panel's outline: a click on the close column acts through the
// column's button cell and never selects; expanding and collapsing keep the
// selection on the front window's document.
class XQWindowListOutlineView : public XQExtendedOutlineView {
public:
    XQWindowListOutlineView(NSRect frame, XQWindowListPanelController* controller);
    const char* className() const override { return "XQWindowListOutlineView"; }
    void mouseDown(NSEvent* event) override;
    // The column of the close widgets.
    static constexpr NSInteger kCloseColumn = 1;

protected:
    ~XQWindowListOutlineView() override = default;
    bool clickRowFurniture(NSInteger row, NSPoint point) override;

private:
    XQWindowListPanelController* fController;  // owns the view's window
};

class XQWindowListPanelController : public XQWindowController,
                                    public NSOutlineViewDataSource,
                                    public NSOutlineViewWillDisplayCell,
                                    public NSActionTarget {
public:
    // init (+1): observes the window list; the window loads on first use.
    XQWindowListPanelController();
    const char* className() const override { return "XQWindowListPanelController"; }

    OSType windowClass() const override { return 'FWin'; }
    OSType appPropertyID() const override { return 'Wlst'; }
    // The manager's descriptions (not retained; empty without a manager).
    CFArrayRef windowList() const;

    void windowDidLoad() override;

    // Coalesced updates.
    void windowListDidBecomeStale();
    void windowDirtyStatusChanged(NSNotification* notification);
    void doCoalescedUpdates();
    bool hasPendingUpdate() const;
    void ensureCorrectSelection();

    // Actions (the outline's and the close widgets').
    void selectWindow(NSObject* sender);
    void closeWindow(NSObject* sender);
    void closeDocument(NSObject* sender);
    void performAction(SEL action, NSObject* sender) override;

    // The frame the zoom button asks for: as wide as the widest title and
    // the close column, as tall as the rows and the title bar (at most the
    // default frame's height), the top edge kept.
    NSRect windowWillUseStandardFrame(NSWindow* window, NSRect defaultFrame) override;

    XQWindowListOutlineView* outlineView() const { return _outlineView; }
    // The palette's own top-level nodes (not retained).
    CFArrayRef outlineContent() const { return _outlineContent; }

    // --- NSOutlineViewDataSource / delegate.
    NSInteger outlineViewNumberOfChildrenOfItem(NSOutlineView* outline, NSObject* item) override;
    NSObject* outlineViewChildOfItem(NSOutlineView* outline, NSInteger index, NSObject* item) override;
    bool outlineViewIsItemExpandable(NSOutlineView* outline, NSObject* item) override;
    NSObject* outlineViewObjectValue(NSOutlineView* outline, NSTableColumn* column, NSObject* item) override;
    void outlineViewWillDisplayCell(NSOutlineView* outline, NSCell* cell, NSTableColumn* column,
                                    NSObject* item) override;

protected:
    ~XQWindowListPanelController() override;
    NSWindow* loadWindow() override;

private:
    void scheduleUpdate();
    void cancelPendingUpdate();
    void removeClosedWindows();
    bool addNewWindowsAndReconcileDocuments();
    // The node of the row under the mouse, or nil.
    XQWindowDescription* nodeUnderMouse() const;
    // A document's row under a window that lists its documents as children.
    static bool isDocumentRow(const XQWindowDescription* node, NSInteger row, const NSOutlineView* outline);

    XQWindowListOutlineView* _outlineView = nullptr;  // the window's view tree holds it
    ObjectRef<CFMutableArrayRef> _outlineContent;
    ObjectRef<NSTimer*> _pendingUpdate;
    NSObject* _listObserver = nullptr;   // observer tokens (retained by the center)
    NSObject* _touchObserver = nullptr;
};
