#pragma once
// XQDocumentNavigationWindowController: the floating panel that lists places
// of the front document (jump points, markers, functions) in a table with
// the columns "Preview" and "Location", filters them by the name typed
// into the search field above the table, and selects a
// row's range in its text view when the row is chosen. It follows the front
// document through the broadcasts the program mirrors as notifications:
// "WindowManagerWindowDidBecomeMain", "TextViewSelChange",
// "TolvarEditingWindowDidSelectDocument", "DocumentClosing" and
// "TextViewGoingAway". Subclasses answer navigationPointsForTextView.
//
// Life: made by its palette's get function (NavigationPalettes.h), which
// keeps it while its window is open. The current document and the rows'
// text views are not retained: the list is emptied when the document closes
// or the listed view goes away. Main thread only.

#include "AppKit/NSSearchField.h"
#include "AppKit/NSTableView.h"
#include "Foundation/NSArray.h"
#include "Foundation/NSNotification.h"
#include "editingwindow/XQNavigationPointDescriptor.h"
#include "windows/XQWindowController.h"

class CDocument;
class CTextView;
class CWindow;

class XQDocumentNavigationWindowController : public XQWindowController,
                                             public NSTableViewDataSource,
                                             public NSTableViewSelectionDelegate {
public:
    // initWithWindowNibName: (+1); the panel is built on first use.
    explicit XQDocumentNavigationWindowController(NSString* nibName = nullptr);
    const char* className() const override { return "XQDocumentNavigationWindowController"; }
    OSType windowClass() const override { return 'FWin'; }
    NSString* nibName() const { return fNibName.Get(); }

    // The rows for a view (autoreleased, nil: none). The base logs and answers none.
    virtual NSArray* navigationPointsForTextView(CTextView* view);
    // The row holding the view's selection start, or nil.
    virtual XQNavigationPointDescriptor* navPointDescriptorForCurrentSelection(CTextView*) { return nullptr; }

    void updateNavigationPoints(CTextView* view);
    void ensureCorrectSelection(CTextView* view);
    // A text view's selection changed (also called by ensureCorrectSelection).
    virtual void selectionChanged(CTextView*) {}
    void documentChanged(CDocument* document);
    void documentClosing(CDocument* document);
    void textViewGoingAway(CTextView* view);
    void windowDidBecomeMain(CWindow* window);

    // The filter field's text changed: rows whose name contains it, in any case.
    void controlTextDidChange(NSString* text);
    // Up and down arrows in the filter field ("moveUp:", "moveDown:"): true when handled.
    bool controlTextViewDoCommandBySelector(SEL selector);

    CGFloat widthNeededForWidestString(NSString* columnIdentifier);
    NSRect windowWillUseStandardFrame(NSWindow* window, NSRect defaultFrame) override;
    void windowDidResize(NSNotification* notification) override;
    void windowWillClose(NSNotification* notification) override;

    // The rows shown (the content through the filter) and all rows.
    NSArray* arrangedObjects() const { return fArranged.Get(); }
    NSArray* content() const { return fContent.Get(); }
    NSTableView* tableView() const { return fTableView.Get(); }
    // The filter field above the table (typing filters live, Escape clears,
    // the arrows move the row selection); nil before the panel is built.
    NSSearchField* searchField() const { return fSearchField.Get(); }
    CDocument* currentDocument() const { return fCurrentDocument; }
    bool isChangingTextSelection() const { return fIsChangingTextSelection; }

    // NSTableViewDataSource, NSTableViewSelectionDelegate
    NSInteger numberOfRowsInTableView(NSTableView*) override;
    NSObject* tableViewObjectValue(NSTableView*, NSTableColumn* column, NSInteger row) override;
    void tableViewSelectionDidChange(NSTableView* table) override;

protected:
    ~XQDocumentNavigationWindowController() override;
    NSWindow* loadWindow() override;
    void windowDidLoad() override;
    // The panel's title and the "Preview" column's header.
    void setPanelTitle(NSString* title);
    // The row's descriptor, or nil.
    XQNavigationPointDescriptor* rowAt(NSInteger row) const;
    // Selects one row (or none for -1) to follow the text, without moving the text.
    void selectRowFollowingText(NSInteger row);

    bool fChangingForTextSelection = false;

private:
    void observe(NSString* name, void (*handler)(XQDocumentNavigationWindowController*, NSNotification*));
    void arrange();
    void setContent(NSArray* points);

    ObjectRef<NSString*> fNibName;
    ObjectRef<NSString*> fTitle;
    ObjectRef<NSString*> fFilter;
    ObjectRef<NSArray*> fContent;
    ObjectRef<NSArray*> fArranged;
    ObjectRef<NSTableView*> fTableView;
    ObjectRef<NSSearchField*> fSearchField;
    CDocument* fCurrentDocument = nullptr;  // not retained
    UInt32 fCurrentDocumentID = 0;
    bool fIsChangingTextSelection = false;
    bool fShufflingListData = false;
};

// The pointer a mirrored broadcast carries under "param" (an NSValue), or null.
void* BroadcastNotificationParam(NSNotification* notification);
// The pointer under "object", or null.
void* BroadcastNotificationObject(NSNotification* notification);
// The text view the window shows in front, or null.
CTextView* FocusTextViewOfWindow(CWindow* window);
// The active view of a document (else its view in the front-most window showing it), or null.
CTextView* ActiveTextViewOfDocument(CDocument* document);
// The front document window's focused text view, or null.
CTextView* FrontTargetTextView();
