/*
 * Runs a panel that lists places in a document's text under a filter field and ties the selected
 * row to the text selection. Notifications about windows, documents and views lead to
 * updateNavigationPoints, which asks navigationPointsForTextView for the points, stores them with
 * setContent and lets arrange derive the filtered rows the table reads. A row chosen in the table
 * moves the text selection, while selectRowFollowingText selects a row without touching the text.
 * Flags record which side caused a change, so code that alters the table's selection or rows has
 * to raise the right one first.
 */
#include "editingwindow/XQDocumentNavigationWindowController.h"

#include "controls/XQFieldAboveTableView.h"
#include "Graphics/NSFont.h"
#include "AppKit/NSSearchField.h"
#include "AppKit/NSWindow.h"
#include "CoreFoundation/NSLog.h"
#include "Foundation/NSValue.h"
#include "documents/CTextDocument.h"
#include "documents/DocumentTextView.h"
#include "foundation/BroadcastMessages.h"
#include "textview/CTextView.h"
#include "windows/CWindow.h"
#include "windows/CWindowManager.h"
#include "windows/MAEWindowManager.h"

#include <algorithm>

namespace {

constexpr CGFloat kPanelWidth = 320, kPanelHeight = 360;
constexpr CGFloat kLocationColumnWidth = 70;
// The filter field's band across the top of the panel.
constexpr CGFloat kFieldBand = XQFieldAboveTableView::kFieldBand, kFieldHeight = XQFieldAboveTableView::kFieldHeight;

}  // namespace

// Null when the parameter is missing or is something other than a pointer value, such as data. The
// pointer carries no type, so the caller has to cast it to the class its notification sends.
void* BroadcastNotificationParam(NSNotification* notification) {
    NSDictionary* info = notification ? notification->userInfo() : nullptr;
    auto* value = info ? dynamic_cast<NSValue*>(info->objectForKey(NSSTR("param"))) : nullptr;
    return value ? value->pointerValue() : nullptr;
}

void* BroadcastNotificationObject(NSNotification* notification) {
    NSDictionary* info = notification ? notification->userInfo() : nullptr;
    auto* value = info ? dynamic_cast<NSValue*>(info->objectForKey(NSSTR("object"))) : nullptr;
    // The user info entry wins over the notification's own object, which is used only if it too is
    // a pointer value.
    if (value)
        return value->pointerValue();
    auto* object = notification ? dynamic_cast<NSValue*>(notification->object()) : nullptr;
    return object ? object->pointerValue() : nullptr;
}

CTextView* FocusTextViewOfWindow(CWindow* window) {
    return window ? dynamic_cast<CTextView*>(window->GetFocusTextView()) : nullptr;
}

CTextView* ActiveTextViewOfDocument(CDocument* document) {
    auto* text = dynamic_cast<CTextDocument*>(document);
    if (!text)
        return nullptr;
    // Null and non-text documents have already returned null above. The active view is preferred;
    // the window search only helps when the document names none or one of another class.
    if (auto* view = dynamic_cast<CTextView*>(text->GetActiveView()))
        return view;
    // The view of the front-most window showing the document.
    for (WindowRef window = GetWindowList(); window; window = GetNextWindow(window))
        if (CWindow* shown = GetCWindowFromWindowRef(window))
            if (auto* view = dynamic_cast<CTextView*>(shown->GetTextViewForDocument(document)))
                return view;
    return nullptr;
}

CTextView* FrontTargetTextView() {
    MAEWindowManager* manager = MAEWindowManager::Get();
    SmartPtr<CWindow> front = manager ? manager->GetNthWindow(1, 'cwin') : SmartPtr<CWindow>();
    return FocusTextViewOfWindow(front.Get());
}

XQDocumentNavigationWindowController::XQDocumentNavigationWindowController(NSString* nibName)
    : fNibName(nibName ? nibName : NSSTR("DocumentNavigationPanel")), fContent(NSArray::array()),
      fArranged(NSArray::array()) {
    using Self = XQDocumentNavigationWindowController;
    observe(NSSTR("WindowManagerWindowDidBecomeMain"), [](Self* self, NSNotification* n) {
        // The parameter is the window manager's entry; its first field names the window.
        NSDictionary* info = n->userInfo();
        // The length test guards the cast; data that is too short goes to
        // BroadcastNotificationParam, which returns null for it, and windowDidBecomeMain ignores a
        // null window.
        auto* data = info ? dynamic_cast<NSData*>(info->objectForKey(NSSTR("param"))) : nullptr;
        CWindow* window = nullptr;
        if (data && data->length() >= sizeof(WindowEntryMessage))
            window = static_cast<const WindowEntryMessage*>(data->bytes())->entry.window;
        else
            window = static_cast<CWindow*>(BroadcastNotificationParam(n));
        self->windowDidBecomeMain(window);
    });
    observe(NSSTR("TextViewSelChange"),
            [](Self* self, NSNotification* n) { self->selectionChanged(static_cast<CTextView*>(BroadcastNotificationParam(n))); });
    observe(NSSTR("TolvarEditingWindowDidSelectDocument"),
            [](Self* self, NSNotification* n) { self->documentChanged(static_cast<CDocument*>(BroadcastNotificationParam(n))); });
    // The closing document is read from the object slot, unlike the other four messages, which
    // carry their subject in the parameter.
    observe(NSSTR("DocumentClosing"),
            [](Self* self, NSNotification* n) { self->documentClosing(static_cast<CDocument*>(BroadcastNotificationObject(n))); });
    observe(NSSTR("TextViewGoingAway"),
            [](Self* self, NSNotification* n) { self->textViewGoingAway(static_cast<CTextView*>(BroadcastNotificationParam(n))); });
}

XQDocumentNavigationWindowController::~XQDocumentNavigationWindowController() {
    // The notification center, the field and the table hold handlers or pointers to this object
    // and may outlive it, so each link is cut here.
    NSNotificationCenter::defaultCenter()->removeObserver(this);
    if (fSearchField) {
        fSearchField->setChangeHandler(nullptr);
        fSearchField->setCommandHandler(nullptr);
    }
    if (fTableView) {
        fTableView->setDataSource(nullptr);
        fTableView->setDelegate(nullptr);
    }
}

void XQDocumentNavigationWindowController::observe(NSString* name,
                                                   void (*handler)(XQDocumentNavigationWindowController*, NSNotification*)) {
    NSNotificationCenter::defaultCenter()->addObserver(
        this, [this, handler](NSNotification* n) { handler(this, n); }, name, nullptr);
}

NSWindow* XQDocumentNavigationWindowController::loadWindow() {
    NSPanel* panel = NSPanel::panelWithContentRect(NSMakeRect(60, 200, kPanelWidth, kPanelHeight),
                                                   NSWindowStyleMaskTitled | NSWindowStyleMaskClosable |
                                                       NSWindowStyleMaskResizable | NSWindowStyleMaskUtilityWindow);
    if (!panel)
        return nullptr;
    panel->setMinSize(NSMakeSize(160, 120));
    auto table = Adopt(new NSTableView(NSMakeRect(0, 0, kPanelWidth, kPanelHeight)));
    auto preview = Adopt(new NSTableColumn(NSSTR("Preview")));
    preview->setWidth(kPanelWidth - kLocationColumnWidth - 3);
    preview->setEditable(false);
    auto location = Adopt(new NSTableColumn(NSSTR("Location")));
    location->setWidth(kLocationColumnWidth);
    location->setEditable(false);
    table->addTableColumn(preview);
    table->addTableColumn(location);
    table->setDataSource(this);
    table->setDelegate(this);
    auto field = Adopt(new NSSearchField(NSMakeRect(0, 0, kPanelWidth, kFieldHeight)));
    field->setChangeHandler([this](NSTextField* changed) { controlTextDidChange(changed->stringValue()); });
    field->setCommandHandler([this](NSSearchField*, SEL command) { return controlTextViewDoCommandBySelector(command); });
    auto content = Adopt(new XQFieldAboveTableView(NSMakeRect(0, 0, kPanelWidth, kPanelHeight), field.Get(), table.Get()));
    panel->setContentView(content.Get());
    fTableView = table.Get();
    fSearchField = field.Get();
    // A title given before the window existed was only stored by setPanelTitle and is applied
    // here.
    if (fTitle)
        SetWindowTitleWithCFString(panel->windowRef(), fTitle);
    return panel;
}

void XQDocumentNavigationWindowController::windowDidLoad() {
    if (CTextView* view = FrontTargetTextView()) {
        // The document and its number are recorded so that a later windowDidBecomeMain can tell
        // whether the list already belongs to it.
        fCurrentDocument = view->GetDocument();
        fCurrentDocumentID = fCurrentDocument ? fCurrentDocument->GetUniqueID() : 0;
        updateNavigationPoints(view);
    }
    XQWindowController::windowDidLoad();
}

void XQDocumentNavigationWindowController::setPanelTitle(NSString* title) {
    fTitle = title;
    if (NSWindow* window = windowIfLoaded())
        SetWindowTitleWithCFString(window->windowRef(), title);
}

NSArray* XQDocumentNavigationWindowController::navigationPointsForTextView(CTextView*) {
    NSLog(NSSTR("Subclass should have implemented %s!"),
          "-[XQDocumentNavigationWindowController navigationPointsForTextView:]");
    return NSArray::array();
}

void XQDocumentNavigationWindowController::setContent(NSArray* points) {
    fContent = points ? points : NSArray::array();
    arrange();
}

void XQDocumentNavigationWindowController::arrange() {
    if (!fFilter || fFilter->length() == 0) {
        fArranged = fContent.Get();
    } else {
        NSMutableArray* shown = NSMutableArray::array();
        for (NSUInteger i = 0; i < fContent->count(); ++i) {
            auto* point = static_cast<XQNavigationPointDescriptor*>(fContent->objectAtIndex(i));
            NSString* name = point->displayName();
            // Case-insensitive match anywhere in the name: set keeps both setTitle and Reset. A
            // point without a name is hidden as long as a filter is set.
            if (name && name->rangeOfString(fFilter.Get(), NSCaseInsensitiveSearch).location != NSNotFound)
                shown->addObject(point);
        }
        fArranged = shown;
    }
    if (fTableView)
        fTableView->reloadData();
}

void XQDocumentNavigationWindowController::updateNavigationPoints(CTextView* view) {
    NSArray* points = view ? navigationPointsForTextView(view) : nullptr;
    {
        // Deselecting and reloading can report selection changes; the flag makes
        // tableViewSelectionDidChange ignore them, since they would otherwise be taken for a
        // user's choice of row. The earlier value is put back rather than false, so this also
        // works inside another flagged step.
        bool previous = fShufflingListData;
        fShufflingListData = true;
        if (fTableView)
            fTableView->deselectAll(nullptr);
        setContent(points);
        fShufflingListData = previous;
    }
    ensureCorrectSelection(view);
    if (fTableView)
        fTableView->reloadData();
}

void XQDocumentNavigationWindowController::ensureCorrectSelection(CTextView* view) { selectionChanged(view); }

void XQDocumentNavigationWindowController::windowDidBecomeMain(CWindow* window) {
    if (!window)
        return;
    CTextView* view = FocusTextViewOfWindow(window);
    CDocument* document = view ? view->GetDocument() : nullptr;
    const UInt32 id = document ? document->GetUniqueID() : 0;
    if (fCurrentDocument) {
        // The stored number is compared instead of asking the old document, whose pointer is
        // tested here but not followed. From 7 to 7 the list is kept and only the selection is
        // matched again; from 7 to 9, or 7 to 0, it is rebuilt; from 0 to 0 it is emptied.
        const UInt32 old = fCurrentDocumentID;
        if ((id == 0) != (old == 0) || (id != 0 && id != old))
            updateNavigationPoints(view);
        else if (id == 0 && old == 0)
            updateNavigationPoints(nullptr);
    } else {
        updateNavigationPoints(id ? view : nullptr);
    }
    fCurrentDocument = document;
    fCurrentDocumentID = id;
    ensureCorrectSelection(view);
}

void XQDocumentNavigationWindowController::documentChanged(CDocument* document) {
    CTextView* view = ActiveTextViewOfDocument(document);
    fCurrentDocument = document;
    fCurrentDocumentID = document ? document->GetUniqueID() : 0;
    updateNavigationPoints(view);
    ensureCorrectSelection(view);
}

void XQDocumentNavigationWindowController::documentClosing(CDocument* document) {
    // The list belongs to one document, so the closing of another leaves it alone. For the current
    // one both the points and the stored pointer have to go.
    if (!document || document != fCurrentDocument)
        return;
    updateNavigationPoints(nullptr);
    fCurrentDocument = nullptr;
    fCurrentDocumentID = 0;
}

void XQDocumentNavigationWindowController::textViewGoingAway(CTextView* view) {
    // Only the first point's view is compared, so the points of one list are expected to share a
    // view.
    if (fContent->count() > 0 && rowAt(0) && static_cast<XQNavigationPointDescriptor*>(fContent->objectAtIndex(0))->textView() == view)
        updateNavigationPoints(nullptr);
}

XQNavigationPointDescriptor* XQDocumentNavigationWindowController::rowAt(NSInteger row) const {
    // A table without a selection reports -1, which gives null here. The index counts filtered
    // rows, so it must not be used on fContent.
    if (row < 0 || NSUInteger(row) >= fArranged->count())
        return nullptr;
    return static_cast<XQNavigationPointDescriptor*>(fArranged->objectAtIndex(NSUInteger(row)));
}

void XQDocumentNavigationWindowController::selectRowFollowingText(NSInteger row) {
    if (!fTableView)
        return;
    if (row < 0) {
        fTableView->deselectAll(nullptr);
        return;
    }
    if (fTableView->numberOfSelectedRows() == 1 && fTableView->selectedRow() == row)
        return;
    // Tells tableViewSelectionDidChange that the row follows the text. Without it the text
    // selection would be replaced by the point's whole range, and the caret position lost.
    fChangingForTextSelection = true;
    fTableView->selectRowIndexes(NSIndexSet::indexSetWithIndex(NSUInteger(row)), false);
    fTableView->scrollRowToVisible(row);
    fChangingForTextSelection = false;
}

void XQDocumentNavigationWindowController::tableViewSelectionDidChange(NSTableView* table) {
    if (fShufflingListData)
        return;
    if (!fChangingForTextSelection) {
        XQNavigationPointDescriptor* point = rowAt(table->selectedRow());
        if (point && point->textView()) {
            // A point at location 120 with length 8 selects from 120 to 128, since SetSelection
            // takes a start and an end.
            const NSRange range = point->selectionRange();
            bool previous = fIsChangingTextSelection;
            fIsChangingTextSelection = true;
            point->textView()->SetSelection(SInt32(range.location), SInt32(range.location + range.length), -1, true,
                                            true);
            fIsChangingTextSelection = previous;
        }
    }
    // Clears the mark after one reported change, so the next click in the table moves the text
    // again.
    fChangingForTextSelection = false;
}

void XQDocumentNavigationWindowController::controlTextDidChange(NSString* text) {
    fFilter = text && text->length() > 0 ? text : nullptr;
    bool previous = fShufflingListData;
    fShufflingListData = true;
    // A selected row number could point at a different entry once the rows are filtered, so it is
    // dropped first, under the flag to leave the text selection alone.
    if (fTableView)
        fTableView->deselectAll(nullptr);
    arrange();
    fShufflingListData = previous;
}

bool XQDocumentNavigationWindowController::controlTextViewDoCommandBySelector(SEL selector) {
    const std::string_view command = selector ? selector : "";
    // False leaves the command to the field. The two arrow commands report true even when no row
    // can be selected.
    if (command != "moveUp:" && command != "moveDown:")
        return false;
    if (!fTableView)
        return true;
    const NSInteger rows = NSInteger(fArranged->count());
    const NSInteger selected = fTableView->selectedRow();
    NSInteger row = -1;
    // With five rows, down from none gives row 0, from 3 gives 4, and from 4 gives -1, meaning no
    // move; up from row 0 or from none also stays put.
    if (command == "moveDown:")
        row = selected < 0 ? (rows > 0 ? 0 : -1) : (selected + 1 < rows ? selected + 1 : -1);
    else if (selected > 0)
        row = selected - 1;
    // No flag is raised, so this counts as a user's choice and the text selection follows.
    if (row >= 0)
        fTableView->selectRowIndexes(NSIndexSet::indexSetWithIndex(NSUInteger(row)), false);
    return true;
}

NSInteger XQDocumentNavigationWindowController::numberOfRowsInTableView(NSTableView*) {
    return NSInteger(fArranged->count());
}

NSObject* XQDocumentNavigationWindowController::tableViewObjectValue(NSTableView*, NSTableColumn* column,
                                                                     NSInteger row) {
    XQNavigationPointDescriptor* point = rowAt(row);
    if (!point)
        return nullptr;
    if (column->identifier()->isEqualToString(NSSTR("Location")))
        return NSString::stringWithFormat(NSSTR("%d"), int(point->lineNumber()));
    return point->displayName() ? point->displayName() : NSString::string();
}

CGFloat XQDocumentNavigationWindowController::widthNeededForWidestString(NSString* columnIdentifier) {
    if (!fTableView)
        return 0;
    const NSInteger index = fTableView->columnWithIdentifier(columnIdentifier);
    if (index < 0)
        return 0;
    NSTableColumn* column = fTableView->tableColumns()[size_t(index)];
    // Each column is measured with the first column's font. A margin of 6 is added per text: a
    // width of 90 needs 96, while 10 gives 16 and stays at the minimum of 20.
    NSFont* font = fTableView->tableColumns().front()->dataCell()->drawingFont();
    CGFloat widest = 20;  // the column's minimum
    for (NSInteger row = 0; row < NSInteger(fArranged->count()); ++row)
        if (NSString* text = _NSTableCellTextOfValue(tableViewObjectValue(fTableView.Get(), column, row)))
            widest = std::max(widest, font->widthOfString(text) + 6);
    return widest;
}

NSRect XQDocumentNavigationWindowController::windowWillUseStandardFrame(NSWindow*, NSRect defaultFrame) {
    NSWindow* window = windowIfLoaded();
    if (!window || !fTableView)
        return defaultFrame;
    NSRect frame = window->frame();
    const CGFloat width = widthNeededForWidestString(NSSTR("Preview")) + widthNeededForWidestString(NSSTR("Location")) +
                          2 * fTableView->intercellSpacing().width;
    const CGFloat titleBar = frame.size.height - window->contentRectForFrameRect(frame).size.height;
    const CGFloat rowsHeight = CGFloat(fArranged->count()) * (fTableView->rowHeight() + fTableView->intercellSpacing().height);
    const CGFloat height = std::min(defaultFrame.size.height, rowsHeight + titleBar + kFieldBand);
    // Window coordinates grow upwards from the bottom left, so the origin moves by the height
    // difference to keep the top edge still: at y 200, shrinking from 400 to 300 gives y 300, and
    // the top stays at 600.
    frame.origin.y += frame.size.height - height;
    frame.size = NSMakeSize(width, height);
    return frame;
}

void XQDocumentNavigationWindowController::windowDidResize(NSNotification* notification) {
    if (fTableView) {
        const NSInteger index = fTableView->columnWithIdentifier(NSSTR("Location"));
        if (index >= 0)
            fTableView->tableColumns()[size_t(index)]->setWidth(widthNeededForWidestString(NSSTR("Location")));
    }
    XQWindowController::windowDidResize(notification);
}

void XQDocumentNavigationWindowController::windowWillClose(NSNotification* notification) {
    NSObject* object = notification ? notification->object() : nullptr;
    // Closing notices about another window are not passed on; one without an object is taken as
    // meant for this window.
    if (!object || object == windowIfLoaded())
        XQWindowController::windowWillClose(notification);
}
