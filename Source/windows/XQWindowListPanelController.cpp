/*
 * Runs the palette that lists the open windows and their documents, and lets the user select or
 * close them by mouse. Notices that the list is stale restart a short timer; when it fires, the
 * window manager's fresh nodes are merged into _outlineContent, the outline reloads and the front
 * window's row is selected. The outline reads its rows from that array through the data source
 * methods. Clicks act on the row and column under the mouse, not on the selection, so the hover
 * position must be current before an action runs. Closing a document may go on after closeDocument
 * returns, through callbacks that hand one retained reference along.
 */
#include "windows/XQWindowListPanelController.h"

#include "AppKit/NSButton.h"
#include "AppKit/NSGraphicsContext.h"
#include "AppKit/NSImage.h"
#include "AppKit/NSWindow.h"
#include "AppleEvents/AESend.h"
#include "CoreFoundation/CFRunLoop.h"
#include "Foundation/NSNotification.h"
#include "HIToolbox/CarbonEvents.h"
#include "HIToolbox/KeyModifiers.h"
#include "controls/NSNotification-ZendrelBroadcastExtensions.h"
#include "controls/NSTimer-Blocks.h"
#include "controls/XQTextFieldCell.h"
#include "documents/CDocument.h"
#include "foundation/AppIdentity.h"
#include "foundation/BroadcastMessages.h"
#include "foundation/Exception.h"
#include "Dispatch/Dispatch.h"
#include "scripting/AEFileRecord.h"
#include "scripting/AEUtilities.h"
#include "windows/CWindow.h"
#include "windows/CWindowManager.h"
#include "windows/XQWindowDescription.h"

#include <algorithm>

namespace {

constexpr NSTimeInterval kCoalescingDelay = 0.1;
constexpr CGFloat kMarkTabStop = 12;
constexpr CGFloat kCloseColumnWidth = 18;
constexpr CGFloat kTitleMinimumWidth = 60;

NSString* const kTitleColumn = NSSTR("title");
NSString* const kCloseWidgetColumn = NSSTR("closeWidget");

// The cast is unchecked and nothing is retained: the array must hold only XQWindowDescription
// nodes, the index must be in range, and the node is good only while something else keeps it.
XQWindowDescription* Node(CFArrayRef array, CFIndex index) {
    return static_cast<XQWindowDescription*>(const_cast<void*>(CFArrayGetValueAtIndex(array, index)));
}

bool SameString(const NSString* a, const char* b) { return a && CFStringGetUTF8(a) == b; }

NSFont* TitleFont() { return NSFont::systemFontOfSize(NSFont::smallSystemFontSize()); }

// The text with its middle replaced by an ellipsis until it fits the width.
NSString* TruncatedInTheMiddle(NSString* text, NSFont* font, CGFloat width) {
    if (!text || font->widthOfString(text) <= width)
        return text;
    const CFIndex length = CFStringGetLength(text);
    // Tries the longest result first, so the first candidate that fits keeps the most text. The
    // head gets the odd character: of "abcdef" with kept 5, head is 3 and tail 2, which gives
    // "abc", the ellipsis, "ef".
    for (CFIndex kept = length - 1; kept > 0; --kept) {
        const CFIndex head = (kept + 1) / 2, tail = kept - head;
        NSString* candidate = NSString::stringWithFormat(
            NSSTR("%@\u2026%@"), Adopt(CFStringCreateWithSubstring(nullptr, text, CFRangeMake(0, head))).Get(),
            Adopt(CFStringCreateWithSubstring(nullptr, text, CFRangeMake(length - tail, tail))).Get());
        if (font->widthOfString(candidate) <= width)
            return candidate;
    }
    // Not even one character fits beside the ellipsis, so it stands alone, whatever the width.
    return NSSTR("\u2026");
}

// The palette's title cell: the mark, then the name at one left tab stop,
// truncated in the middle.
class XQWindowListTitleCell : public XQTextFieldCell {
public:
    static const NSCellClass* Class() {
        static const NSCellClass kClass = {"XQWindowListTitleCell", XQTextFieldCell::Class(),
                                           NSMakeCell<XQWindowListTitleCell>};
        return &kClass;
    }
    const NSCellClass* cellClass() const override { return Class(); }

    void drawWithFrame(NSRect frame, NSView*) override {
        NSString* text = title();
        if (!text)
            return;
        NSRect rect = titleRectForBounds(frame);
        // Splits at the first tab, which copyDisplayName puts right after the mark; a later tab
        // stays part of the name. With a one-character mark the tab is at 1 and the name starts at
        // 2.
        const CFRange tab = CFStringFind(text, CFSTR("\t"), 0);
        if (tab.location == kCFNotFound) {
            drawTitleInRect(TruncatedInTheMiddle(text, drawingFont(), rect.size.width), rect);
            return;
        }
        ObjectRef<CFStringRef> mark = Adopt(CFStringCreateWithSubstring(nullptr, text, CFRangeMake(0, tab.location)));
        const CFIndex start = tab.location + 1;
        ObjectRef<CFStringRef> name =
            Adopt(CFStringCreateWithSubstring(nullptr, text, CFRangeMake(start, CFStringGetLength(text) - start)));
        drawTitleInRect(const_cast<NSString*>(mark.Get()), rect);
        rect.origin.x += kMarkTabStop;
        // The name loses the width given to the mark. A cell 10 wide would come to -2, so the
        // width stops at 0.
        rect.size.width = std::max<CGFloat>(0, rect.size.width - kMarkTabStop);
        drawTitleInRect(TruncatedInTheMiddle(const_cast<NSString*>(name.Get()), drawingFont(), rect.size.width), rect);
    }

protected:
    ~XQWindowListTitleCell() override = default;
};

// Takes over the caller's reference to the cell, which belongs to the column from here on. The
// column itself is returned owned, and the caller must release it.
NSTableColumn* MakeColumn(NSString* identifier, CGFloat width, NSCell* cell) {
    auto* column = new NSTableColumn(identifier);
    column->setWidth(width);
    column->setEditable(false);
    column->setDataCell(cell);
    cell->release();
    return column;
}

NSButtonCell* MakeCloseWidgetCell() {
    auto* cell = new NSButtonCell();
    cell->setBordered(false);
    cell->setImagePosition(NSImageOnly);
    cell->setImage(NSImage::imageNamed(NSSTR("CloseWidget")));
    return cell;
}

// Close and save failures: shown, except a sheet already up, which beeps.
void ShowCloseError(Exception& exception) {
    if (exception.GetError() == kCloseWithSheetErr)
        PlayAlertSound();
    else
        exception.Display();
}

// With Option held every window (or every document) closes, through
// 'core'/'clos' sent to this process; answers whether Option was held.
bool ClosedEveryElementWithOption(bool documents) {
    if (!(GetCurrentEventKeyModifiers() & optionKey))
        return false;
    const char* format = documents
                             ? "'----':obj {form:indx, want:type(docu), seld:abso('all '), from:'null'()}"
                             : "'----':obj {form:indx, want:type(cwin), seld:abso('all '), from:'null'()}";
    try {
        // An error code is turned into an exception so that both kinds of failure reach the user
        // through the one handler below.
        if (OSErr err = AESendToSelfAsync('core', 'clos', kAENoReply, format))
            RaiseOSErr(CODE_LOCATION, err);
    } catch (Exception& exception) {
        ShowCloseError(exception);
    }
    // True even when the event could not be sent: Option was held, so the caller must not go on to
    // close the single item under the mouse.
    return true;
}

// The end of the save panel for a document that had no file: saved to the
// chosen file, then closed once the save has run and left it unchanged.
void SavePanelEnded(int answer, const AEFileRecord* file, const AERecord* options, void* context) {
    // The context carries a reference taken in closeDocument and passed on by
    // DocumentCloseAnswered. Each path here ends in the release at the bottom, including a
    // cancelled panel or a missing file.
    auto* document = static_cast<CDocument*>(context);
    if (answer == 1 && file) {
        try {
            document->SendSaveEvent(*file, options);
            // Queued behind the save: closes what the save left unchanged.
            document->Retain();
            // The block needs a reference of its own, because the one from the context is released
            // before the block can run on the main queue.
            dispatch_async(dispatch_get_main_queue(), [document] {
                // A document that is still dirty stays open, so a save that did not go through
                // loses no changes. The 1 is the value DocumentCloseAnswered sends for "don't
                // save".
                if (!document->IsDirty())
                    document->SendCloseEvent(1);
                document->Release();
            });
        } catch (Exception& exception) {
            ShowCloseError(exception);
        }
    }
    document->Release();
}

// The answer to "save before closing?" for a document of the palette.
void DocumentCloseAnswered(int answer, MAEOpenableObject* context) {
    auto* document = dynamic_cast<CDocument*>(context);
    // A document without a file has nowhere to be saved yet, so the panel must supply one before
    // the close. If the panel cannot be started, the error is shown, the document stays open and
    // the reference is released at the end.
    if (document && answer == kAEAnswerSave && !document->HasFile()) {
        try {
            if (OSStatus status = document->RunSavePanel(SavePanelEnded, document))
                RaiseOSErr(CODE_LOCATION, status);
            return;  // the panel's end releases it
        } catch (Exception& exception) {
            ShowCloseError(exception);
        }
    } else if (context && (answer == kAEAnswerSave || answer == kAEAnswerDontSave)) {
        // Sends 0 to save and 1 to discard. Any other answer, such as cancel, sends nothing and
        // only gives the reference back.
        context->SendCloseEvent(answer == kAEAnswerSave ? 0 : 1);
    }
    if (context)
        context->Release();
}

}  // namespace

// ---------------------------------------------------------------------------
// The outline.

XQWindowListOutlineView::XQWindowListOutlineView(NSRect frame, XQWindowListPanelController* controller)
    : XQExtendedOutlineView(frame), fController(controller) {}

// A click in the close column is handled here and does not reach the base class. The column has
// one data cell for all its rows, so the cell is first prepared for the clicked row, which gives
// it the target and the action for a window or a document. The hover position must be updated
// before that, since outlineViewWillDisplayCell sets them only for the hovered row.
void XQWindowListOutlineView::mouseDown(NSEvent* event) {
    updateMouseOverRowAndColumn(event);
    const NSInteger row = mouseOverRow();
    if (row >= 0 && mouseOverColumn() == kCloseColumn) {
        NSTableColumn* column = tableColumns()[size_t(kCloseColumn)];
        NSCell* cell = column->dataCell();
        fController->outlineViewWillDisplayCell(this, cell, column, itemAtRow(row));
        if (auto* target = dynamic_cast<NSActionTarget*>(static_cast<NSObject*>(cell->target())))
            target->performAction(cell->action(), this);
        return;
    }
    XQExtendedOutlineView::mouseDown(event);
}

bool XQWindowListOutlineView::clickRowFurniture(NSInteger row, NSPoint point) {
    if (!XQExtendedOutlineView::clickRowFurniture(row, point))
        return false;
    // Once the base class has used the click, the visible rows may have changed, so the selected
    // row is worked out again from the front window.
    fController->ensureCorrectSelection();
    return true;
}

// ---------------------------------------------------------------------------
// Life.

XQWindowListPanelController::XQWindowListPanelController()
    : _outlineContent(Adopt(CFArrayCreateMutable(nullptr, 0, &kCFTypeArrayCallBacks))) {
    // The blocks capture this without retaining it. The two tokens are kept so that the destructor
    // can take the observers off before the controller goes away.
    NSNotificationCenter* center = NSNotificationCenter::defaultCenter();
    _listObserver = center->addObserverForName(const_cast<NSString*>(kWindowListIsDirtyNotification), nullptr,
                                               [this](NSNotification*) { windowListDidBecomeStale(); });
    _touchObserver =
        center->addObserverForName(const_cast<NSString*>(kMsgWindowManagerTouchStatusChanged), nullptr,
                                   [this](NSNotification* notification) { windowDirtyStatusChanged(notification); });
}

XQWindowListPanelController::~XQWindowListPanelController() {
    // The timer's block also uses this, so a pending update has to be stopped before the members
    // are destroyed.
    cancelPendingUpdate();
    NSNotificationCenter* center = NSNotificationCenter::defaultCenter();
    center->removeObserver(_listObserver);
    center->removeObserver(_touchObserver);
    if (CWindowManager* manager = CWindowManager::Get())
        manager->ClearWindowDescriptions();
}

// What the nib "WindowListFloater" holds: a utility panel filled by the
// outline, its columns "title" and "closeWidget".
NSWindow* XQWindowListPanelController::loadWindow() {
    const NSRect content = NSMakeRect(40, 400, 220, 260);
    NSPanel* panel = NSPanel::panelWithContentRect(content, NSWindowStyleMaskTitled | NSWindowStyleMaskClosable |
                                                                NSWindowStyleMaskResizable |
                                                                NSWindowStyleMaskUtilityWindow);
    if (!panel)
        return nullptr;
    panel->setMinSize(NSMakeSize(120, 80));
    _outlineView = new XQWindowListOutlineView(NSMakeRect(0, 0, content.size.width, content.size.height), this);
    _outlineView->setFont(TitleFont());
    auto* titleCell = static_cast<XQTextFieldCell*>(XQWindowListTitleCell::Class()->make());
    titleCell->setFontAndHeight(TitleFont());
    titleCell->setLineBreakMode(NSLineBreakByTruncatingMiddle);
    // Two columns have three gaps: before, between and after them. With a spacing of 3, for
    // example, the title column gets 220 - 18 - 9 = 193. The zoom code counts the same three gaps.
    const CGFloat titleWidth = content.size.width - kCloseColumnWidth - 3 * _outlineView->intercellSpacing().width;
    // The order matters: kCloseColumn is used as an index into tableColumns(), so the close column
    // must stay at that position.
    for (NSTableColumn* column : {MakeColumn(kTitleColumn, titleWidth, titleCell),
                                  MakeColumn(kCloseWidgetColumn, kCloseColumnWidth, MakeCloseWidgetCell())}) {
        _outlineView->addTableColumn(column);
        column->release();
    }
    panel->setContentView(_outlineView);
    // The panel holds the outline as its content view from here on, so the reference from new is
    // given back.
    _outlineView->release();
    return panel;
}

void XQWindowListPanelController::windowDidLoad() {
    XQWindowController::windowDidLoad();
    if (!_outlineView)
        return;
    _outlineView->setDataSource(this);
    _outlineView->setDelegate(this);
    _outlineView->setTarget(this);
    // The name is matched as text in performAction; a new action needs a branch there as well.
    _outlineView->setAction("selectWindow:");
    scheduleUpdate();
}

CFArrayRef XQWindowListPanelController::windowList() const {
    // One shared empty array answers when there is no window manager, so callers can count the
    // list without testing for null.
    static CFArrayRef const kNone = CFArrayCreate(nullptr, nullptr, 0, &kCFTypeArrayCallBacks);
    CWindowManager* manager = CWindowManager::Get();
    return manager ? manager->CopyWindowDescriptions() : kNone;
}

// ---------------------------------------------------------------------------
// Coalesced updates.

void XQWindowListPanelController::cancelPendingUpdate() {
    if (_pendingUpdate)
        _pendingUpdate->invalidate();
    _pendingUpdate = nullptr;
}

void XQWindowListPanelController::scheduleUpdate() {
    // Each call starts the delay afresh, so a burst leads to one update. Calls at 0, 0.05 and 0.09
    // seconds give a single update at about 0.19.
    cancelPendingUpdate();
    _pendingUpdate = NSTimerBlocks::scheduledTimerWithTimeInterval(kCoalescingDelay, [this] {
        // Cleared before the work starts, so that a notice arriving during the update schedules a
        // new timer instead of invalidating the one now firing.
        _pendingUpdate = nullptr;
        doCoalescedUpdates();
    });
}

bool XQWindowListPanelController::hasPendingUpdate() const { return _pendingUpdate && _pendingUpdate->isValid(); }

void XQWindowListPanelController::windowListDidBecomeStale() { scheduleUpdate(); }

// The order counts. Closed windows go first, so the merge does not meet nodes that have lost their
// window; the outline reloads after the array is final; the selection comes last because it
// searches the reloaded rows.
void XQWindowListPanelController::doCoalescedUpdates() {
    removeClosedWindows();
    addNewWindowsAndReconcileDocuments();
    if (_outlineView) {
        _outlineView->reloadData();
        _outlineView->setNeedsDisplay(true);
    }
    ensureCorrectSelection();
}

void XQWindowListPanelController::removeClosedWindows() {
    CFArrayRef current = windowList();
    // Runs backwards, so removing an entry does not shift those still to be looked at. A node
    // whose window() has turned null matches nothing and is removed as closed.
    for (CFIndex i = CFArrayGetCount(_outlineContent); i-- > 0;) {
        CWindow* window = Node(_outlineContent, i)->window();
        bool open = false;
        for (CFIndex j = 0; window && !open && j < CFArrayGetCount(current); ++j)
            open = Node(current, j)->window() == window;
        if (!open)
            CFArrayRemoveValueAtIndex(_outlineContent, i);
    }
}

// Brings the fresh nodes into the array while keeping the node objects already there, because an
// outline view knows its items by identity and would take a replaced node for a new row. Windows
// are matched by pointer. A new one goes to the end, so rows stay in order of first appearance and
// do not follow the front-to-back order.
bool XQWindowListPanelController::addNewWindowsAndReconcileDocuments() {
    CFArrayRef current = windowList();
    bool reload = false;
    for (CFIndex j = 0; j < CFArrayGetCount(current); ++j) {
        XQWindowDescription* description = Node(current, j);
        XQWindowDescription* existing = nullptr;
        for (CFIndex i = 0; !existing && i < CFArrayGetCount(_outlineContent); ++i)
            if (Node(_outlineContent, i)->window() == description->window())
                existing = Node(_outlineContent, i);
        if (!existing) {
            CFArrayAppendValue(_outlineContent, description);
            continue;
        }
        // The array may hold the manager's own node, appended by an earlier update; there is
        // nothing to merge then.
        if (existing == description)
            continue;
        CFMutableArrayRef oldChildren = existing->mutableDocumentNodes();
        CFArrayRef newChildren = description->mutableDocumentNodes();
        const CFIndex before = CFArrayGetCount(oldChildren), after = CFArrayGetCount(newChildren);
        reload = reload || before == 0;
        // Children are matched by position, not by document. With 3 old and 2 new ones, positions
        // 0 and 1 are replaced and the loop below removes position 2; with 1 old and 3 new,
        // position 0 is replaced and two are appended.
        for (CFIndex k = 0; k < after; ++k) {
            if (k < before)
                CFArraySetValueAtIndex(oldChildren, k, CFArrayGetValueAtIndex(newChildren, k));
            else
                CFArrayAppendValue(oldChildren, CFArrayGetValueAtIndex(newChildren, k));
        }
        for (CFIndex k = before; k-- > after;)
            CFArrayRemoveValueAtIndex(oldChildren, k);
        existing->setWindowTitle(description->windowTitle());
        existing->setItemMark(description->itemMark());
        existing->setCanHaveChildren(description->canHaveChildren());
        existing->setIsForegroundDocument(description->isForegroundDocument());
    }
    return reload;
}

void XQWindowListPanelController::windowDirtyStatusChanged(NSNotification* notification) {
    // The parameter is an untyped pointer, so whoever sends this broadcast must pass a
    // WindowEntryMessage.
    auto* message = static_cast<const WindowEntryMessage*>(
        NSNotificationZendrelBroadcastExtensions::broadcastParameter(notification));
    if (!message || !_outlineView)
        return;
    for (CFIndex i = 0; i < CFArrayGetCount(_outlineContent); ++i) {
        XQWindowDescription* node = Node(_outlineContent, i);
        if (node->window() != message->entry.window)
            continue;
        const NSInteger row = _outlineView->rowForItem(node);
        // Only this row is repainted, at once and without the coalescing timer. A node that is not
        // on display has row -1 and is passed over.
        if (row >= 0)
            _outlineView->setNeedsDisplayInRect(_outlineView->rectOfRow(row));
    }
}

void XQWindowListPanelController::ensureCorrectSelection() {
    if (!_outlineView)
        return;
    MAEWindowManager* manager = MAEWindowManager::Get();
    SmartPtr<CWindow> front = manager ? manager->GetNthWindow(1, 'cwin') : SmartPtr<CWindow>();
    // The reference handed back is released as soon as the SmartPtr holds its own, as in
    // BuildWindowDescription.
    CDocument* retained = front ? front->GetCurrentDocument() : nullptr;
    SmartPtr<CDocument> current(retained);
    if (retained)
        retained->Release();
    NSInteger chosen = -1;
    for (NSInteger row = 0; front && row < _outlineView->numberOfRows(); ++row) {
        auto* node = dynamic_cast<XQWindowDescription*>(_outlineView->itemAtRow(row));
        if (!node || node->window() != front.Get())
            continue;
        chosen = row;
        // A row showing the current document ends the search unless it can have children: then it
        // is the window's row, and the document's own row may follow. With the window at row 0,
        // its documents at 1 to 3 and the second one current, the choice moves from 0 to 1 to 2
        // and stops. While the window is collapsed, row 0 stays chosen.
        if (node->document() == current.Get() && !node->canHaveChildren())
            break;
    }
    if (chosen < 0)
        _outlineView->deselectAll(nullptr);
    else
        _outlineView->selectRowIndexes(NSIndexSet::indexSetWithIndex(NSUInteger(chosen)), false);
}

// ---------------------------------------------------------------------------
// Rows and clicks.

XQWindowDescription* XQWindowListPanelController::nodeUnderMouse() const {
    const NSInteger row = _outlineView ? _outlineView->mouseOverRow() : -1;
    return row < 0 ? nullptr : dynamic_cast<XQWindowDescription*>(_outlineView->itemAtRow(row));
}

bool XQWindowListPanelController::isDocumentRow(const XQWindowDescription* node, NSInteger row,
                                                const NSOutlineView* outline) {
    CWindow* window = node ? node->window() : nullptr;
    // The document alone does not decide, because a window's row carries its current document too.
    // Only a row below the top level counts as a document's.
    return window && node->document() && window->ListsDocumentsAsMenuChildren() && outline->levelForRow(row) > 0;
}

void XQWindowListPanelController::selectWindow(NSObject*) {
    const NSInteger row = _outlineView ? _outlineView->mouseOverRow() : -1;
    // Clicks in the close column belong to the outline's mouseDown and must not bring the window
    // forward.
    if (row < 0 || _outlineView->mouseOverColumn() == XQWindowListOutlineView::kCloseColumn)
        return;
    XQWindowDescription* node = nodeUnderMouse();
    CWindow* window = node ? node->window() : nullptr;
    if (!window)
        return;
    // Keeps the window alive through the calls below, since the node holds it without retaining
    // it.
    SmartPtr<CWindow> held(window);
    if (isDocumentRow(node, row, _outlineView)) {
        if (window->CanShowDocument(node->document()))
            window->SetCurrentDocument(node->document());
        // The window comes forward even when it cannot show the document; only the switch of
        // document is skipped.
        window->Select();
    } else {
        window->SelectViaAppleEvent();
    }
}

void XQWindowListPanelController::closeWindow(NSObject*) {
    if (ClosedEveryElementWithOption(false))
        return;
    XQWindowDescription* node = nodeUnderMouse();
    if (CWindow* window = node ? node->window() : nullptr) {
        SmartPtr<CWindow> held(window);
        window->CloseWithQuestion();
    }
}

void XQWindowListPanelController::closeDocument(NSObject*) {
    if (ClosedEveryElementWithOption(true))
        return;
    XQWindowDescription* node = nodeUnderMouse();
    CDocument* document = node ? node->document() : nullptr;
    if (!document)
        return;
    try {
        // While other windows still show the document, only this window lets go of it. The
        // document stays open, so there is no question about saving.
        if (document->CountWindows('****') > 1) {
            CWindow* window = node->window();
            if (!window)
                RaiseOSErr(CODE_LOCATION, userCanceledErr);
            SmartPtr<CWindow> held(window);
            window->DocumentClosed(document);
            return;
        }
        document->Retain();  // released by the answer
        OSStatus status = noErr;
        try {
            status = document->ConfirmCloseAsync(kAESaveOptionAsk, DocumentCloseAnswered, document);
        } catch (...) {
            // The answer that would release the document is not expected after a failure, so the
            // reference is given back here. A throw and an error status each have their own
            // release; raising the status outside the inner try keeps it from being released
            // twice.
            document->Release();
            throw;
        }
        if (status != noErr) {
            document->Release();
            RaiseOSErr(CODE_LOCATION, status);
        }
    } catch (Exception& exception) {
        ShowCloseError(exception);
    }
}

void XQWindowListPanelController::performAction(SEL action, NSObject* sender) {
    // The name is built from a C string, which must not be null.
    if (!action)
        return;
    const std::string name = action;
    if (name == "selectWindow:")
        selectWindow(sender);
    else if (name == "closeWindow:")
        closeWindow(sender);
    else if (name == "closeDocument:")
        closeDocument(sender);
}

// ---------------------------------------------------------------------------
// The outline's data.

NSInteger XQWindowListPanelController::outlineViewNumberOfChildrenOfItem(NSOutlineView*, NSObject* item) {
    // A null item stands for the invisible root, whose children are the windows.
    if (!item)
        return CFArrayGetCount(_outlineContent);
    auto* node = dynamic_cast<XQWindowDescription*>(item);
    return node ? CFArrayGetCount(node->mutableDocumentNodes()) : 0;
}

NSObject* XQWindowListPanelController::outlineViewChildOfItem(NSOutlineView*, NSInteger index, NSObject* item) {
    auto* node = dynamic_cast<XQWindowDescription*>(item);
    CFArrayRef children = node ? node->mutableDocumentNodes() : static_cast<CFArrayRef>(_outlineContent.Get());
    // An index past the end answers null instead of reading outside the array, which may have
    // changed since the outline last asked for the count.
    return index >= 0 && index < CFArrayGetCount(children) ? Node(children, index) : nullptr;
}

bool XQWindowListPanelController::outlineViewIsItemExpandable(NSOutlineView*, NSObject* item) {
    auto* node = dynamic_cast<XQWindowDescription*>(item);
    return node && node->canHaveChildren();
}

NSObject* XQWindowListPanelController::outlineViewObjectValue(NSOutlineView*, NSTableColumn* column,
                                                              NSObject* item) {
    auto* node = dynamic_cast<XQWindowDescription*>(item);
    if (!node || !SameString(column->identifier(), "title"))
        return nullptr;
    // The name comes back owned, so it is autoreleased for the outline. The close column has no
    // value; its picture is set in outlineViewWillDisplayCell.
    CFStringRef name = node->copyDisplayName();
    return name ? name->autorelease() : nullptr;
}

void XQWindowListPanelController::outlineViewWillDisplayCell(NSOutlineView* outline, NSCell* cell,
                                                             NSTableColumn* column, NSObject* item) {
    auto* node = dynamic_cast<XQWindowDescription*>(item);
    if (!node)
        return;
    if (SameString(column->identifier(), "title")) {
        NSFont* font = TitleFont();
        if (node->isForegroundDocument())
            if (auto* titleCell = dynamic_cast<XQTextFieldCell*>(cell)) {
                // The plain font goes in first, then the cell is asked for the bold one. The font
                // is set on each call, bold or not, because the cell is shared and may still have
                // the last row's.
                titleCell->setFont(font);
                font = titleCell->boldFont();
            }
        cell->setFont(font);
        return;
    }
    auto* extended = dynamic_cast<XQExtendedOutlineView*>(outline);
    const NSInteger row = outline->rowForItem(node);
    // The test for row >= 0 is needed because an item not on display and a mouse over no row both
    // give -1, which would compare equal.
    const bool hovered = extended && extended->mouseOverRow() == row && row >= 0 &&
                         extended->mouseOverColumn() == XQWindowListOutlineView::kCloseColumn;
    cell->setImage(NSImage::imageNamed(hovered ? NSSTR("CloseWidgetHover") : NSSTR("CloseWidget")));
    if (hovered) {
        cell->setTarget(this);
        cell->setAction(isDocumentRow(node, row, outline) ? "closeDocument:" : "closeWindow:");
    } else {
        // Clears what the hovered row left in the shared cell, so that no other row can trigger
        // its close action.
        cell->setTarget(nullptr);
        cell->setAction(nullptr);
    }
}

// ---------------------------------------------------------------------------
// Zoom.

NSRect XQWindowListPanelController::windowWillUseStandardFrame(NSWindow*, NSRect defaultFrame) {
    NSWindow* window = windowIfLoaded();
    if (!window || !_outlineView)
        return defaultFrame;
    CGFloat widest = kTitleMinimumWidth;
    NSFont* font = TitleFont();
    for (NSInteger row = 0; row < _outlineView->numberOfRows(); ++row) {
        auto* node = dynamic_cast<XQWindowDescription*>(_outlineView->itemAtRow(row));
        ObjectRef<CFStringRef> name = Adopt(node ? node->copyDisplayName() : nullptr);
        // A row is indented one step more than its level: at level 1 the text is measured behind
        // two steps. Collapsed documents are not among the rows and do not count.
        const CGFloat width = CGFloat(_outlineView->levelForRow(row) + 1) * NSOutlineView::kIndentation +
                              font->widthOfString(name.Get());
        widest = std::max(widest, width);
    }
    const NSSize spacing = _outlineView->intercellSpacing();
    const CGFloat closeWidth = _outlineView->tableColumns()[size_t(XQWindowListOutlineView::kCloseColumn)]->width();
    const NSRect frame = window->frame();
    const NSRect content = window->contentRectForFrameRect(frame);
    const CGFloat titleBar = frame.size.height - content.size.height;
    const CGFloat rows = CGFloat(_outlineView->numberOfRows()) * (_outlineView->rowHeight() + spacing.height);
    NSRect result = frame;
    // Rounded up, so that a fraction of a point does not cause the widest title to be truncated.
    result.size.width = std::ceil(widest + 3 * spacing.width + closeWidth);
    // The height follows the rows but stops at the height offered by the caller.
    result.size.height = std::min(defaultFrame.size.height, rows + titleBar);
    // Cocoa measures y from the bottom, so the origin moves to keep the top edge in place. A frame
    // at y 400 with height 300 has its top at 700; shrunk to 200, it starts at 500.
    result.origin.y = frame.origin.y + frame.size.height - result.size.height;
    return result;
}
