/*
 * Drives the floating palettes for jump points, markers, functions and the character inspector.
 * Each list controller turns a text view into an array of point descriptors and renews it after a
 * notification; the functions list puts this off until the user is idle. GetPaletteFloater makes a
 * palette when it is first asked for and remembers it in a slot for its kind, and the floater's
 * destructor empties that slot so that a later request makes a new one.
 */
#include "editingwindow/NavigationPalettes.h"

#include "AppKit/NSWindow.h"
#include "Foundation/NSValue.h"
#include "documents/CTextDocument.h"
#include "editingwindow/XQCharacterInspectorPanelController.h"
#include "textengine/CTextStorage.h"
#include "textview/CTextView.h"
#include "windows/MAEWindowManager.h"

#include <algorithm>

namespace {

constexpr CGFloat kJumpPointsRowHeight = 30;

// The point is autoreleased, so callers do not release it; the array it is added to retains it.
XQNavigationPointDescriptor* NewPoint(CTextView* view) {
    auto* point = new XQNavigationPointDescriptor(view);
    point->autorelease();
    return point;
}

// NSRange holds unsigned numbers, so a negative value would turn into a huge one. RangeFrom(-1, 4)
// gives location 0 and length 5, and an end before the start gives length 0.
NSRange RangeFrom(SInt32 start, SInt32 end) {
    return NSMakeRange(NSUInteger(std::max<SInt32>(start, 0)), NSUInteger(std::max<SInt32>(end - start, 0)));
}

// The storage's whole text as UTF-16 units.
bool CopyUnits(CTextStorage* storage, std::u16string* units) {
    OSStatus err = noErr;
    auto text = Adopt(storage->CopyText(&err));
    if (!text)
        return false;
    // The string is sized first because CFStringGetCharacters writes into the buffer as it is.
    // CFString counts in UTF-16 units, so offsets in the copy match those of the text.
    units->assign(size_t(CFStringGetLength(text)), u'\0');
    CFStringGetCharacters(text, CFRangeMake(0, CFStringGetLength(text)), reinterpret_cast<UniChar*>(units->data()));
    return true;
}

}  // namespace

// ---------------------------------------------------------------------------
// Jump points

JumpPointsFloaterWindowController::JumpPointsFloaterWindowController()
    : XQDocumentNavigationWindowController(NSSTR("JumpPointsNavigationPanel")) {
    NSNotificationCenter::defaultCenter()->addObserver(
        this,
        [this](NSNotification* n) {
            // The notification's object is an NSValue wrapping the view's address. Without a view
            // the points stay as they are, but the table is still reloaded.
            auto* value = dynamic_cast<NSValue*>(n->object());
            if (auto* view = static_cast<CTextView*>(value ? value->pointerValue() : nullptr))
                updateNavigationPoints(view);
            if (tableView())
                tableView()->reloadData();
        },
        NSSTR("JumpStackChanged"), nullptr);
    setPanelTitle(NSSTR("Jump Points"));
}

NSWindow* JumpPointsFloaterWindowController::loadWindow() {
    NSWindow* window = XQDocumentNavigationWindowController::loadWindow();
    if (NSTableView* table = tableView()) {
        auto cell = Adopt(new XQNavigationPointCell);
        table->tableColumns().front()->setDataCell(cell);
    }
    return window;
}

NSRect JumpPointsFloaterWindowController::windowWillUseStandardFrame(NSWindow* window, NSRect defaultFrame) {
    NSRect frame = XQDocumentNavigationWindowController::windowWillUseStandardFrame(window, defaultFrame);
    // Zooming keeps the panel's present width; the height and origin are the base class's.
    if (window)
        frame.size.width = window->frame().size.width;
    return frame;
}

void JumpPointsFloaterWindowController::windowDidLoad() {
    if (NSTableView* table = tableView()) {
        table->setRowHeight(kJumpPointsRowHeight);
        table->setTarget(this);
        // A click sends this name to the controller, where performAction turns it into a call of
        // jumpToPosition. The two spellings must stay the same.
        table->setAction("jumpToPosition:");
    }
    XQDocumentNavigationWindowController::windowDidLoad();
}

NSArray* JumpPointsFloaterWindowController::navigationPointsForTextView(CTextView* view) {
    if (!view)
        return nullptr;
    NSMutableArray* points = NSMutableArray::array();
    for (const CTextView::NavigationPoint& place : view->CopyNavigationPoints(nullptr)) {
        XQNavigationPointDescriptor* point = NewPoint(view);
        point->setLineNumber(place.lineNumber);
        // RangeFrom takes an end, not a length: a place at 10 with length 5 goes in as 10 and 15.
        point->setSelectionRange(RangeFrom(place.start, place.start + place.length));
        points->addObject(point);
    }
    return points;
}

void JumpPointsFloaterWindowController::jumpToPosition(NSTableView* table) {
    // clickedRow is -1 when the click hit no row.
    if (!table || table->clickedRow() < 0)
        return;
    XQNavigationPointDescriptor* point = rowAt(table->clickedRow());
    if (!point || !point->textView())
        return;
    const NSRange range = point->selectionRange();
    point->textView()->JumpToRange(SInt32(range.location), SInt32(range.location + range.length));
}

void JumpPointsFloaterWindowController::performAction(SEL action, NSObject* sender) {
    // The action is compared by its characters, not its address. A sender that is not a table
    // becomes null, which jumpToPosition ignores.
    if (action && std::string_view(action) == "jumpToPosition:")
        jumpToPosition(dynamic_cast<NSTableView*>(sender));
}

void JumpPointsFloaterWindowController::tableViewWillDisplayCell(NSTableView*, NSCell* cell, NSTableColumn*,
                                                                 NSInteger row) {
    // The column's one data cell draws every row, so it must be given the row's point before each
    // drawing.
    if (auto* place = dynamic_cast<XQNavigationPointCell*>(cell))
        place->setNavPoint(rowAt(row));
}

// ---------------------------------------------------------------------------
// Markers

MarkersFloaterWindowController::MarkersFloaterWindowController() {
    setPanelTitle(NSSTR("Markers"));
    NSNotificationCenter::defaultCenter()->addObserver(
        this,
        [this](NSNotification* n) {
            // This notification wraps a document rather than a view, so the list is renewed only
            // if that document has an active text view.
            auto* value = dynamic_cast<NSValue*>(n->object());
            auto* document = static_cast<CDocument*>(value ? value->pointerValue() : nullptr);
            if (CTextView* view = ActiveTextViewOfDocument(document))
                updateNavigationPoints(view);
        },
        const_cast<NSString*>(kMarkerListChangedNotification), nullptr);
}

NSArray* MarkersFloaterWindowController::navigationPointsForTextView(CTextView* view) {
    CTextStorage* storage = view ? view->GetTextStorage() : nullptr;
    if (!storage || storage->CountMarkers() == 0)
        return nullptr;
    NSMutableArray* points = NSMutableArray::array();
    for (SInt32 i = 0; i < storage->CountMarkers(); ++i) {
        SInt32 start = 0, end = 0;
        CFStringRef name = nullptr;
        // Markers without a name are left out, so a row's number can differ from the marker's
        // index.
        if (!storage->GetMarker(i, &start, &end, &name) || !name || CFStringGetLength(name) == 0)
            continue;
        XQNavigationPointDescriptor* point = NewPoint(view);
        point->setDisplayName(const_cast<NSString*>(name));
        point->setLineNumber(view->GetHardLineIndex(start) + 1);
        point->setSelectionRange(RangeFrom(start, end));
        points->addObject(point);
    }
    return points;
}

// ---------------------------------------------------------------------------
// Functions

FunctionsFloaterWindowController::FunctionsFloaterWindowController() {
    setPanelTitle(NSSTR("Functions"));
    NSNotificationCenter::defaultCenter()->addObserver(
        this,
        [this](NSNotification* n) { functionListChanged(static_cast<CTextStorage*>(BroadcastNotificationParam(n))); },
        NSSTR("TextStorageChangedFunctionList"), nullptr);
}

// The timer holds a bare pointer to this controller, so it must be removed before the controller
// is gone.
FunctionsFloaterWindowController::~FunctionsFloaterWindowController() { stopIdleTimer(); }

void FunctionsFloaterWindowController::windowDidLoad() { XQDocumentNavigationWindowController::windowDidLoad(); }

NSArray* FunctionsFloaterWindowController::navigationPointsForTextView(CTextView* view) {
    CTextStorage* storage = view ? view->GetTextStorage() : nullptr;
    if (!storage)
        return nullptr;
    VArray<XQLMProcInfo> entries;
    if (storage->CopyFunctionListInDisplayOrder(&entries) != noErr)
        return nullptr;
    std::u16string text;
    if (!CopyUnits(storage, &text))
        return nullptr;
    NSMutableArray* points = NSMutableArray::array();
    // Lines are counted onwards from the previous entry's start, so a list in text order needs one
    // pass over the text. With starts at 0 and 20 and two line breaks between them, the lines are
    // 1 and 3.
    size_t countedTo = 0;
    SInt32 line = 1;
    for (SInt32 i = 0; i < entries.GetCount(); ++i) {
        const XQLMProcInfo entry = entries.GetItemAt(i);
        NSString* name = storage->CopyFunctionName(entry);
        if (!name || name->length() == 0)
            continue;
        // A start beyond the text is cut to its length, which keeps the count inside the string.
        const size_t start = std::min<size_t>(entry.start, text.size());
        if (start < countedTo) {  // out of text order: count from the top again
            countedTo = 0;
            line = 1;
        }
        line += SInt32(std::count(text.begin() + std::ptrdiff_t(countedTo), text.begin() + std::ptrdiff_t(start), u'\n'));
        countedTo = start;
        XQNavigationPointDescriptor* point = NewPoint(view);
        point->setDisplayName(name);
        point->setStartOffset(SInt32(entry.start));
        point->setLineNumber(line);
        point->setDataRange(RangeFrom(SInt32(entry.start), SInt32(entry.end)));
        point->setSelectionRange(RangeFrom(SInt32(entry.selectionStart), SInt32(entry.selectionEnd)));
        points->addObject(point);
    }
    return points;
}

// All rows are looked at and the last match wins. If row 0 spans 0 to 100 and row 1 spans 20 to
// 40, offset 30 gives row 1 and offset 50 gives row 0. The end does not belong to a range, and -1
// means that no row holds the offset.
NSInteger FunctionsFloaterWindowController::rowHoldingOffset(SInt32 offset) const {
    NSInteger found = -1;
    NSArray* rows = arrangedObjects();
    for (NSUInteger i = 0; i < rows->count(); ++i) {
        const NSRange range = static_cast<XQNavigationPointDescriptor*>(rows->objectAtIndex(i))->extent();
        if (NSUInteger(offset) >= range.location && NSUInteger(offset) < range.location + range.length)
            found = NSInteger(i);
    }
    return found;
}

XQNavigationPointDescriptor* FunctionsFloaterWindowController::navPointDescriptorForCurrentSelection(CTextView* view) {
    if (!view)
        return nullptr;
    SInt32 start = 0, end = 0;
    view->GetSelection(&start, &end);
    // The row is -1 when no function holds the start of the selection, so rowAt has to accept
    // that.
    return rowAt(rowHoldingOffset(start));
}

void FunctionsFloaterWindowController::selectionChanged(CTextView*) {
    // Selection changes that the controller itself is making are not followed.
    if (isChangingTextSelection())
        return;
    // Only a flag is set here; the work waits for idleTimerFired, so a run of quick changes costs
    // one update.
    fSelectionDidChange = true;
    startIdleTimer();
}

void FunctionsFloaterWindowController::functionListChanged(CTextStorage* storage) {
    CTextView* view = ActiveTextViewOfDocument(currentDocument());
    // The observer is not bound to one sender, so news of storages other than the current
    // document's is dropped here.
    if (!storage || !view || view->GetTextStorage() != storage)
        return;
    fFunctionListDidChange = true;
    startIdleTimer();
}

void FunctionsFloaterWindowController::startIdleTimer() {
    // A timer already waiting will see the flags set since it was installed, so a second one is
    // not needed.
    if (fReloadTimer)
        return;
    // The lambda captures nothing, as it must convert to a plain function pointer; the controller
    // travels as the user data instead.
    InstallEventLoopIdleTimer(
        GetCurrentEventLoop(), kIdleDelay, 0,
        [](EventLoopTimerRef, EventLoopIdleTimerMessage message, void* self) {
            static_cast<FunctionsFloaterWindowController*>(self)->idleTimerFired(message);
        },
        this, &fReloadTimer);
}

void FunctionsFloaterWindowController::stopIdleTimer() {
    if (fReloadTimer)
        RemoveEventLoopTimer(fReloadTimer);
    // Null tells startIdleTimer that it may install a new timer.
    fReloadTimer = nullptr;
}

void FunctionsFloaterWindowController::idleTimerFired(EventLoopIdleTimerMessage message) {
    // An idle timer also reports that idling goes on or has ended; the update is done only when it
    // starts.
    if (message != kEventLoopIdleTimerStarted)
        return;
    CTextView* view = ActiveTextViewOfDocument(currentDocument());
    if (fFunctionListDidChange && currentDocument())
        updateNavigationPoints(view);
    // This follows the renewal of the points, because the row has to be found in the new list.
    // Without a view the row is -1.
    if (fFunctionListDidChange || fSelectionDidChange) {
        SInt32 start = 0, end = 0;
        if (view)
            view->GetSelection(&start, &end);
        selectRowFollowingText(view ? rowHoldingOffset(start) : -1);
    }
    // Both flags are cleared and the timer removed, so the next change starts the cycle afresh.
    fFunctionListDidChange = fSelectionDidChange = false;
    stopIdleTimer();
}

// ---------------------------------------------------------------------------
// Palette windows

CPaletteFloater::CPaletteFloater(NSObject* controller, OSType code, CPaletteFloater** slot)
    : fCode(code), fSlot(slot) {
    windowController = controller;
    // Ties the native window to this object, but only if the controller has loaded it already.
    if (auto* owner = dynamic_cast<NSWindowController*>(controller))
        if (NSWindow* window = owner->windowIfLoaded())
            SetCWindowForWindowRef(window->windowRef(), this);
}

CPaletteFloater::~CPaletteFloater() {
    // The slot is a plain pointer and would dangle if it were not cleared. It is left alone when
    // it already names another floater, and the tie to the native window is undone under the same
    // condition.
    if (fSlot && *fSlot == this)
        *fSlot = nullptr;
    if (auto* owner = dynamic_cast<NSWindowController*>(windowController.Get()))
        if (NSWindow* window = owner->windowIfLoaded(); window && GetCWindowFromWindowRef(window->windowRef()) == this)
            SetCWindowForWindowRef(window->windowRef(), nullptr);
}

void CPaletteFloater::Show() {
    if (auto* owner = dynamic_cast<NSWindowController*>(windowController.Get()))
        owner->showWindow(nullptr);
}

bool CPaletteFloater::Open(TAEServerEvent*) {
    Show();
    return true;
}

// 32767 is the largest SInt16; a greater size would not fit the result.
SInt16 CPaletteFloater::GetZoomedWidth() const { return SInt16(std::min<CGFloat>(PaletteZoomedSize(*this).width, 32767)); }

short CPaletteFloater::GetZoomedHeight() { return short(std::min<CGFloat>(PaletteZoomedSize(*this).height, 32767)); }

namespace {

// The window pointer does not keep the floater alive, while the controller is held by a counted
// reference.
struct PaletteSlot {
    CPaletteFloater* window = nullptr;   // remembered while it lives
    ObjectRef<NSObject*> controller;     // the panel of that window
};

// Kept for the process (never destroyed, so no panel outlives the platform at exit).
PaletteSlot& SlotOf(OSType code) {
    static PaletteSlot& jump = *new PaletteSlot;
    static PaletteSlot& markers = *new PaletteSlot;
    static PaletteSlot& functions = *new PaletteSlot;
    static PaletteSlot& inspector = *new PaletteSlot;
    switch (code) {
    case kJumpPointsPaletteKind: return jump;
    case kMarkersPaletteKind: return markers;
    case kFunctionsPaletteKind: return functions;
    default: return inspector;
    }
}

XQWindowController* NewController(OSType code) {
    switch (code) {
    case kJumpPointsPaletteKind: return new JumpPointsFloaterWindowController;
    case kMarkersPaletteKind: return new MarkersFloaterWindowController;
    case kFunctionsPaletteKind: return new FunctionsFloaterWindowController;
    case kCharacterInspectorKind: return new XQCharacterInspectorPanelController;
    default: return nullptr;
    }
}

// The kind is a template argument because a factory receives only the controller. Each instance is
// a function of its own that knows its code and slot.
template <OSType Code>
SmartPtr<CWindow> NewFloater(NSObject* controller) {
    auto* floater = new CPaletteFloater(controller, Code, &SlotOf(Code).window);
    return SmartPtr<CWindow>(floater);
}

}  // namespace

SmartPtr<CWindow> GetPaletteFloater(OSType code) {
    // Other codes are turned away first: SlotOf would give them the inspector's slot, and
    // NewController would return null, which is used below without a test.
    if (code != kJumpPointsPaletteKind && code != kMarkersPaletteKind && code != kFunctionsPaletteKind &&
        code != kCharacterInspectorKind)
        return SmartPtr<CWindow>();
    PaletteSlot& slot = SlotOf(code);
    if (!slot.window) {
        ObjectRef<NSObject*> controller = Adopt<NSObject*>(NewController(code));
        auto* panel = static_cast<XQWindowController*>(controller.Get());
        if (panel->window())
            slot.window = dynamic_cast<CPaletteFloater*>(panel->maeWindow());
        // The controller is kept only together with a window; otherwise the slot stays empty and
        // the next call tries again. A controller left from an earlier window is let go by this
        // assignment.
        slot.controller = slot.window ? controller : ObjectRef<NSObject*>();
    }
    return SmartPtr<CWindow>(slot.window);
}

SmartPtr<CWindow> GetJumpPointsFloater() { return GetPaletteFloater(kJumpPointsPaletteKind); }
SmartPtr<CWindow> GetMarkersFloater() { return GetPaletteFloater(kMarkersPaletteKind); }
SmartPtr<CWindow> GetFunctionsFloater() { return GetPaletteFloater(kFunctionsPaletteKind); }
SmartPtr<CWindow> GetCharacterInspectorFloater() { return GetPaletteFloater(kCharacterInspectorKind); }

void RegisterPaletteWindowFactories(MAEWindowManager* manager) {
    if (!manager)
        return;
    // A new kind must be added here as well as in SlotOf, NewController and the check in
    // GetPaletteFloater.
    manager->RegisterWindowClass(kJumpPointsPaletteKind, &NewFloater<kJumpPointsPaletteKind>, 'null');
    manager->RegisterWindowClass(kMarkersPaletteKind, &NewFloater<kMarkersPaletteKind>, 'null');
    manager->RegisterWindowClass(kFunctionsPaletteKind, &NewFloater<kFunctionsPaletteKind>, 'null');
    manager->RegisterWindowClass(kCharacterInspectorKind, &NewFloater<kCharacterInspectorKind>, 'null');
}
