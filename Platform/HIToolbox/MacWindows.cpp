/*
 * Keeps the records behind WindowRefs in one front-to-back list, grouped by layer, and drives a
 * toolkit widget for each. Calls that take a WindowRef look it up in that list, change the record
 * and its widget, and where order or visibility changed work out the active window and the focus
 * again, which sends events to the windows concerned. In the other direction, the widget turns
 * input, closing, moves and maximizing into Carbon events or changes to the record. Records are
 * reference counted; the destructor takes a window off the list for good and detaches its widget,
 * which is deleted later.
 */
#include "HIToolbox/MacWindows.h"
#include "HIToolbox/WindowEvents.h"

#include "CoreFoundation/CFString.h"
#include "HIToolbox/HIViewInternal.h"
#include "HIToolbox/MacWindowInternal.h"
#include "HIToolbox/WindowSheets.h"
#include "HIToolbox/MenusInternal.h"

#include <QCloseEvent>
#include <QWindowStateChangeEvent>
#include <QEventLoop>
#include <QGuiApplication>
#include <QWidget>

#include <algorithm>
#include <vector>

namespace {

// The toolkit window of a WindowRef: hands input, closing and moves by the
// window system to the stand-in.
class WindowWidget : public QWidget {
public:
    // Without mouse tracking the toolkit reports moves only while a button is down, and without
    // the input method attribute it delivers no composed text.
    WindowWidget(MacWindow* window, Qt::WindowFlags flags) : QWidget(nullptr, flags), fWindow(window) {
        setFocusPolicy(Qt::StrongFocus);
        setMouseTracking(true);
        setAttribute(Qt::WA_InputMethodEnabled);
    }
    // The widget outlives its record for a while, as the destructor only schedules its deletion.
    // From this call on fWindow is null, which the overrides here test before they touch the
    // record.
    void Detach() { fWindow = nullptr; }

protected:
    bool event(QEvent* event) override {
        // Translation comes first; an event it does not take goes on to QWidget, which calls
        // closeEvent, changeEvent, moveEvent and resizeEvent from there.
        if (fWindow && TranslateWindowInput(fWindow, event))
            return true;
        return QWidget::event(event);
    }
    void closeEvent(QCloseEvent* event) override {
        // The toolkit must not close the widget by itself: the window goes only when a handler, or
        // StandardWindowHandler, releases it in answer to the close event.
        event->ignore();
        if (fWindow) {
            StEventRef close(kEventClassWindow, kEventWindowClose);
            WindowRef ref = fWindow;
            SetEventParameter(close, kEventParamDirectObject, typeWindowRef, sizeof ref, &ref);
            SendEventToEventTarget(close, &fWindow->target);
        }
    }
    // The window system's maximize is the zoom box: the toolkit window goes
    // back to its own geometry and the window is asked to zoom.
    void changeEvent(QEvent* event) override {
        QWidget::changeEvent(event);
        if (!fWindow || event->type() != QEvent::WindowStateChange)
            return;
        const auto* change = static_cast<QWindowStateChangeEvent*>(event);
        // Only the step into the maximized state counts. Taking that state off below brings
        // another change event, with the old state maximized and the new one not, and this test
        // drops it.
        if (!(windowState() & Qt::WindowMaximized) || (change->oldState() & Qt::WindowMaximized))
            return;
        setWindowState(windowState() & ~Qt::WindowMaximized);
        setGeometry(fWindow->WidgetGeometry());
        WindowSystemAskedToZoom(fWindow);
    }
    void moveEvent(QMoveEvent*) override { NoteSystemGeometry(); }
    void resizeEvent(QResizeEvent*) override { NoteSystemGeometry(); }

private:
    // A change that the stand-in did not make came from the user, through
    // the window system.
    void NoteSystemGeometry() {
        // A geometry equal to the record's is the echo of a change made here, so code that moves
        // the widget must update the record first, or its change is taken for the user's.
        if (!fWindow || geometry() == fWindow->WidgetGeometry())
            return;
        // Only the top edge moves, so the height shrinks too: with a menu bar of 20, a widget at y
        // 100 and 320 high holds content at y 120 and 300 high.
        QRect content = geometry().adjusted(0, fWindow->menuBarHeight, 0, 0);
        UInt32 attributes = 0;
        // Dragging the left or top edge changes both origin and size, and then both bits are set.
        if (content.topLeft() != fWindow->content.topLeft())
            attributes |= kWindowBoundsChangeUserDrag;
        if (content.size() != fWindow->content.size()) {
            attributes |= kWindowBoundsChangeUserResize;
            content.setSize(SizeWithinResizeLimits(fWindow, content.size()));
        }
        ApplyWindowContent(fWindow, content, attributes);
        // A size past the limits goes back to the nearest within them.
        if (geometry() != fWindow->WidgetGeometry())
            setGeometry(fWindow->WidgetGeometry());
    }
    MacWindow* fWindow;
};

// Brings a toolkit window forward where the display orders windows (the
// offscreen one does not, and says so on every call).
void RaiseToolkitWindow(QWidget* widget, bool activate) {
    if (!widget->isVisible() || QGuiApplication::platformName() == QLatin1String("offscreen"))
        return;
    widget->raise();
    if (activate)
        widget->activateWindow();
}

// Every live window, front to back.
std::vector<MacWindow*>& Order() {
    // Built on the first call, so the list is ready whatever the order in which static objects are
    // set up.
    static std::vector<MacWindow*> windows;
    return windows;
}

// gActiveWindow and gFocusWindow remember what was last announced, so that events go out on a
// change only. These pointers hold no reference, which is why the destructor has to clear them.
MacWindow* gActiveWindow = nullptr;
MacWindow* gFocusWindow = nullptr;
MacWindow* gExplicitFocus = nullptr;
// Kept beside the pointer because an explicit null focus (no window gets the keys) differs from
// following the active window.
bool gFocusExplicit = false;

// Layers, front to back; windows of a lower rank are in front.
int LayerOf(WindowClass windowClass) {
    // Ranks 0 and 3 are also tested by number elsewhere: 0 keeps a window from being activated, 3
    // makes it floating. Renumbering the layers means changing those tests too. Sheets, drawers
    // and plain windows share rank 4 with documents.
    switch (windowClass) {
    case kHelpWindowClass:
    case kOverlayWindowClass:
        return 0;
    case kAlertWindowClass:
    case kMovableAlertWindowClass:
    case kModalWindowClass:
    case kMovableModalWindowClass:
        return 1;
    case kUtilityWindowClass:
        return 2;
    case kFloatingWindowClass:
    case kToolbarWindowClass:
        return 3;
    default:
        return 4;
    }
}

// kAllWindowClasses is a wildcard for searches and not listed, so no window can be made with it.
bool IsKnownClass(WindowClass windowClass) {
    switch (windowClass) {
    case kAlertWindowClass:
    case kMovableAlertWindowClass:
    case kModalWindowClass:
    case kMovableModalWindowClass:
    case kFloatingWindowClass:
    case kDocumentWindowClass:
    case kUtilityWindowClass:
    case kHelpWindowClass:
    case kSheetWindowClass:
    case kToolbarWindowClass:
    case kPlainWindowClass:
    case kOverlayWindowClass:
    case kSheetAlertWindowClass:
    case kAltPlainWindowClass:
    case kSimpleWindowClass:
    case kDrawerWindowClass:
        return true;
    default:
        return false;
    }
}

// Decides two things that must agree: the title bar height counted in the structure region, and
// whether the toolkit window gets a frame.
bool HasTitleBar(WindowClass windowClass) {
    switch (windowClass) {
    case kDocumentWindowClass:
    case kFloatingWindowClass:
    case kUtilityWindowClass:
    case kMovableAlertWindowClass:
    case kMovableModalWindowClass:
    case kToolbarWindowClass:
        return true;
    default:
        return false;
    }
}

void Unlink(MacWindow* window) { std::erase(Order(), window); }

// Puts the window in front of the others of its layer.
void InsertAtFrontOfLayer(MacWindow* window) {
    auto& order = Order();
    const int layer = LayerOf(window->windowClass);
    // Stops at the first window of the same or a higher rank. With ranks 0, 1, 4, 4 in the list, a
    // window of rank 4 goes in at index 2, before both others. The window must be off the list
    // already, or it would stand there twice.
    auto at = std::find_if(order.begin(), order.end(),
                           [layer](MacWindow* w) { return LayerOf(w->windowClass) >= layer; });
    order.insert(at, window);
}

// The handlers' result is dropped, so these events only inform; a caller cannot learn here whether
// one was handled.
void SendWindowEvent(MacWindow* window, UInt32 kind) {
    StEventRef event(kEventClassWindow, kind);
    WindowRef ref = window;
    SetEventParameter(event, kEventParamDirectObject, typeWindowRef, sizeof ref, &ref);
    SendEventToEventTarget(event, &window->target);
}

void UpdateFocus() {
    MacWindow* focus = gFocusExplicit ? gExplicitFocus : gActiveWindow;
    if (focus == gFocusWindow)
        return;
    MacWindow* old = gFocusWindow;
    // Stored before the events go out, so that a handler that gets back into this function finds
    // the focus settled and does not announce it twice.
    gFocusWindow = focus;
    if (old)
        SendWindowEvent(old, kEventWindowFocusRelinquish);
    if (focus)
        SendWindowEvent(focus, kEventWindowFocusAcquired);
}

// The active window is the front visible non-floating one; a change is told
// to the old window, then to the new one.
void UpdateActivation() {
    auto* active = static_cast<MacWindow*>(ActiveNonFloatingWindow());
    if (active != gActiveWindow) {
        MacWindow* old = gActiveWindow;
        // Set before either window is told, so that handlers asking for the focus window already
        // get the new one.
        gActiveWindow = active;
        if (old) {
            old->hilited = false;
            WindowActivationChanged(old, false);
        }
        if (active) {
            active->hilited = true;
            RaiseToolkitWindow(active->widget, true);
            WindowActivationChanged(active, true);
        }
    }
    // Needed even when the active window stayed the same: a destroyed window may have held the
    // focus without being active.
    UpdateFocus();
}

OSStatus StandardWindowHandler(MacWindow* window, EventRef event) {
    if (!(window->attributes & kWindowStandardHandlerAttribute))
        return eventNotHandledErr;
    const EventClass eventClass = GetEventClass(event);
    const UInt32 kind = GetEventKind(event);
    if (eventClass == kEventClassWindow && kind == kEventWindowClose) {
        // Gives up one reference only; a window that someone else has retained stays alive after
        // its close event.
        DisposeWindow(window);
        return noErr;
    }
    if (eventClass == kEventClassCommand && kind == kEventCommandProcess) {
        HICommand command;
        if (GetEventParameterValue(event, kEventParamDirectObject, typeHICommand, &command) &&
            command.commandID == kHICommandClose) {
            // Sent as a close event instead of disposing at once, so that the program's own close
            // handlers come first; unhandled, it returns to the branch above.
            SendWindowEvent(window, kEventWindowClose);
            return noErr;
        }
    }
    return eventNotHandledErr;
}

Qt::WindowFlags FlagsOf(WindowClass windowClass) {
    // Utility windows have a layer of their own (2), so the test for rank 3 misses them and they
    // are named separately to become tool windows too.
    Qt::WindowFlags flags = LayerOf(windowClass) == 3 || windowClass == kUtilityWindowClass ? Qt::Tool : Qt::Window;
    if (!HasTitleBar(windowClass))
        flags |= Qt::FramelessWindowHint;
    return flags;
}

// The toolkit shows a changed window's mark where its title holds "[*]" (and
// warns about a changed window whose title lacks it); a "[*]" of the title
// itself is doubled, which the toolkit shows as it stands.
QString TitleWithChangedMark(const QString& title) {
    QString shown = title;
    // The doubling must come before the final mark is added: "a[*]b" becomes "a[*][*]b[*]", in
    // which only the last one is the placeholder.
    shown.replace(QStringLiteral("[*]"), QStringLiteral("[*][*]"));
    return shown + QStringLiteral("[*]");
}

}  // namespace

// ---------------------------------------------------------------------------
// The window record

MacWindow::MacWindow() {
    target.owner = this;
    target.parent = [] { return GetApplicationEventTarget(); };
    // Capturing this is sound because the handler is stored in the target, which is a member of
    // the same record.
    target.standardHandler = [this](EventHandlerCallRef, EventRef event) { return StandardWindowHandler(this, event); };
}

void MacWindow::dealloc() const {
    auto* self = const_cast<MacWindow*>(this);
    // Handlers that run while the window goes must not start it again.
    if (self->destroying)
        return;
    self->destroying = true;
    self->target.owner = nullptr;
    OpaqueWindowPtr::dealloc();
}

MacWindow::~MacWindow() {
    if (modalLoop)
        modalLoop->exit(0);
    // Off the list first, so that MacWindowOf no longer finds the window and the UpdateActivation
    // at the end cannot choose it again.
    Unlink(this);
    // Read before the globals are cleared. Clearing them keeps UpdateActivation from sending
    // deactivation or focus events to a window that is going.
    const bool hadFocus = gActiveWindow == this || gFocusWindow == this;
    if (gActiveWindow == this)
        gActiveWindow = nullptr;
    if (gFocusWindow == this)
        gFocusWindow = nullptr;
    if (gExplicitFocus == this) {
        // The focus goes back to the active window.
        gExplicitFocus = nullptr;
        gFocusExplicit = false;
    }
    if (mouseView)
        CFRelease(mouseView);
    mouseView = nullptr;
    focusView = nullptr;
    // Detached before it is hidden, so that events caused by hiding do not reach the
    // half-destroyed record.
    static_cast<WindowWidget*>(widget)->Detach();
    widget->hide();
    if (root)
        root->release();
    root = nullptr;
    contentView = nullptr;
    // The widget may be the one delivering the event that released us.
    widget->deleteLater();
    if (hadFocus)
        UpdateActivation();
}

SInt16 MacWindow::StructureTop() const {
    // A titled window with a menu bar of 20 gives 22 + 20 = 42, so content whose top is at 100 has
    // its structure start at 58.
    return SInt16((HasTitleBar(windowClass) ? kWindowTitleBarHeight : 0) + menuBarHeight);
}

QRect MacWindow::Structure() const { return content.adjusted(0, -StructureTop(), 0, 0); }

// Rank 3 means the floating and toolbar classes; a utility window does not count as floating here
// and can become the active window.
bool MacWindow::IsFloating() const { return LayerOf(windowClass) == 3; }

const std::vector<MacWindow*>& WindowOrder() { return Order(); }

MacWindow* MacWindowOf(WindowRef window) {
    if (!window)
        return nullptr;
    // Only windows of the list are ours (a dialog's window is a plain record).
    auto& order = Order();
    // Compares addresses and reads nothing through window, so a reference whose window has left
    // the list gives null.
    auto found = std::find_if(order.begin(), order.end(), [window](MacWindow* w) { return w == window; });
    return found == order.end() ? nullptr : *found;
}

void WindowActivationChanged(MacWindow* window, bool active) {
    SendWindowEvent(window, active ? kEventWindowActivated : kEventWindowDeactivated);
    // Then the request to the window's own handler to show the change.
    SendWindowEvent(window, active ? kEventWindowHandleActivate : kEventWindowHandleDeactivate);
    // The handlers just run may have released the window, so it is looked up again before its
    // views are told.
    if (MacWindowOf(window))
        SendViewActivation(window, active);
}

// Keys go to the most specific target there is: the focused view, else the focus window, else the
// application.
EventTargetRef UserFocusEventTarget() {
    MacWindow* window = static_cast<MacWindow*>(GetUserFocusWindow());
    if (!window)
        return GetApplicationEventTarget();
    if (window->focusView)
        return &window->focusView->target;
    return &window->target;
}

EventTargetRef GetUserFocusEventTarget() { return UserFocusEventTarget(); }

// ---------------------------------------------------------------------------
// Making and releasing

OSStatus CreateNewWindow(WindowClass windowClass, WindowAttributes attributes, const QDRect* contentBounds,
                         WindowRef* outWindow) {
    if (!contentBounds || !outWindow)
        return paramErr;
    if (!IsKnownClass(windowClass))
        return errInvalidWindowClass;
    auto* window = new MacWindow;
    window->windowClass = windowClass;
    window->attributes = attributes | kWindowCompositingAttribute;
    window->widget = new WindowWidget(window, FlagsOf(windowClass));
    window->widget->setWindowTitle(TitleWithChangedMark(QString()));
    // The content must be set before the widget's geometry, which is worked out from it.
    window->content = ContentRect(*contentBounds);
    window->widget->setGeometry(window->WidgetGeometry());
    window->userState = *contentBounds;
    MakeWindowViews(window);
    // From here on MacWindowOf finds the window. Activation need not be worked out again, since a
    // new window is invisible and cannot become active.
    InsertAtFrontOfLayer(window);
    AttachMenuBarIfWanted(window);
    *outWindow = window;
    return noErr;
}

OSStatus RetainWindow(WindowRef window) {
    if (!MacWindowOf(window))
        return errInvalidWindowRef;
    window->retain();
    return noErr;
}

OSStatus ReleaseWindow(WindowRef window) {
    if (!MacWindowOf(window))
        return errInvalidWindowRef;
    // May destroy the window when this was the last reference, so the caller must not use the
    // reference afterwards unless it holds another.
    window->release();
    return noErr;
}

void DisposeWindow(WindowRef window) { ReleaseWindow(window); }

ItemCount GetWindowRetainCount(WindowRef window) {
    return MacWindowOf(window) ? ItemCount(window->retainCount()) : 0;
}

bool IsValidWindowPtr(WindowRef window) { return MacWindowOf(window) != nullptr; }

EventTargetRef GetWindowEventTarget(WindowRef window) {
    MacWindow* w = MacWindowOf(window);
    // Points into the record itself, so it is good only as long as the window lives.
    return w ? &w->target : nullptr;
}

// ---------------------------------------------------------------------------
// Class, attributes, title

OSStatus GetWindowClass(WindowRef window, WindowClass* outClass) {
    MacWindow* w = MacWindowOf(window);
    if (!w)
        return errInvalidWindowRef;
    if (!outClass)
        return paramErr;
    *outClass = w->windowClass;
    return noErr;
}

OSStatus GetWindowAttributes(WindowRef window, WindowAttributes* outAttributes) {
    MacWindow* w = MacWindowOf(window);
    if (!w)
        return errInvalidWindowRef;
    if (!outAttributes)
        return paramErr;
    *outAttributes = w->attributes;
    return noErr;
}

OSStatus ChangeWindowAttributes(WindowRef window, WindowAttributes setThese, WindowAttributes clearThese) {
    MacWindow* w = MacWindowOf(window);
    if (!w)
        return errInvalidWindowRef;
    // Clearing comes last: a bit given in both arguments ends up cleared. Setting 3 and clearing 1
    // on empty attributes leaves 2.
    w->attributes = (w->attributes | setThese) & ~clearThese;
    return noErr;
}

OSStatus SetWindowTitleWithCFString(WindowRef window, CFStringRef title) {
    MacWindow* w = MacWindowOf(window);
    if (!w)
        return errInvalidWindowRef;
    if (!title)
        return paramErr;
    const CFIndex length = CFStringGetLength(title);
    std::u16string units(size_t(length), u'\0');
    CFStringGetCharacters(title, CFRangeMake(0, length), units.data());
    // Kept without the changed mark, so that CopyWindowTitleAsCFString gives back the program's
    // own text. The length is passed along, so a zero unit inside the title does not cut it short.
    w->title = QString::fromUtf16(units.data(), qsizetype(units.size()));
    w->widget->setWindowTitle(TitleWithChangedMark(w->title));
    return noErr;
}

OSStatus CopyWindowTitleAsCFString(WindowRef window, CFStringRef* outTitle) {
    MacWindow* w = MacWindowOf(window);
    if (!w)
        return errInvalidWindowRef;
    if (!outTitle)
        return paramErr;
    const QString& title = w->title;
    *outTitle = CFStringCreateWithCharacters(nullptr, reinterpret_cast<const UniChar*>(title.utf16()), title.size());
    return noErr;
}

OSStatus SetWindowModified(WindowRef window, Boolean modified) {
    MacWindow* w = MacWindowOf(window);
    if (!w)
        return errInvalidWindowRef;
    w->modified = modified;
    w->widget->setWindowModified(modified);
    return noErr;
}

Boolean IsWindowModified(WindowRef window) {
    MacWindow* w = MacWindowOf(window);
    return w && w->modified;
}

// ---------------------------------------------------------------------------
// Order and visibility

OSStatus SetWindowAlpha(WindowRef window, CGFloat alpha) {
    MacWindow* w = MacWindowOf(window);
    if (!w)
        return errInvalidWindowRef;
    // The widget is the only holder of the opacity; 1.7 is stored as 1 and -0.2 as 0.
    w->widget->setWindowOpacity(std::clamp(double(alpha), 0.0, 1.0));
    return noErr;
}

OSStatus GetWindowAlpha(WindowRef window, CGFloat* outAlpha) {
    MacWindow* w = MacWindowOf(window);
    if (!w)
        return errInvalidWindowRef;
    if (!outAlpha)
        return paramErr;
    *outAlpha = w->widget->windowOpacity();
    return noErr;
}

void ShowWindow(WindowRef window) {
    MacWindow* w = MacWindowOf(window);
    if (!w || w->visible)
        return;
    // Must be set before UpdateActivation, which considers visible windows only. The window keeps
    // its place in the order, so one shown behind another active candidate does not become active.
    w->visible = true;
    w->widget->setGeometry(w->WidgetGeometry());
    w->widget->show();
    UpdateActivation();
}

void HideWindow(WindowRef window) {
    MacWindow* w = MacWindowOf(window);
    if (!w || !w->visible)
        return;
    w->visible = false;
    w->widget->hide();
    // The hidden window stays in the list, and the next visible window that may be active takes
    // over if this one was.
    UpdateActivation();
}

Boolean IsWindowVisible(WindowRef window) {
    MacWindow* w = MacWindowOf(window);
    return w && w->visible;
}

void SelectWindow(WindowRef window) {
    MacWindow* w = MacWindowOf(window);
    if (!w)
        return;
    Unlink(w);
    InsertAtFrontOfLayer(w);
    // Raised without activation, as a floating window comes forward but leaves the active window
    // alone; UpdateActivation activates the widget if the window became the active one.
    RaiseToolkitWindow(w->widget, false);
    UpdateActivation();
    // A window with a sheet up comes forward with its sheet in front, which keeps the keys.
    WindowRef sheet = GetWindowSheet(window);
    if (sheet && sheet != window && HIWindowIsDocumentModalTarget(window, nullptr))
        SelectWindow(sheet);
}

void SendBehind(WindowRef window, WindowRef behindWindow) {
    MacWindow* w = MacWindowOf(window);
    MacWindow* behind = MacWindowOf(behindWindow);
    // Placing a window behind itself must be refused: once unlinked it would not be found below,
    // and the insertion point would lie past the end of the list. A behindWindow that is not live
    // counts as null.
    if (!w || w == behind)
        return;
    Unlink(w);
    auto& order = Order();
    if (behind) {
        order.insert(std::find(order.begin(), order.end(), behind) + 1, w);
    } else {
        const int layer = LayerOf(w->windowClass);
        // Passes over the whole layer, unlike InsertAtFrontOfLayer: with ranks 1, 3, 3, 4 a window
        // of rank 3 goes in at index 3, right before the 4.
        auto at = std::find_if(order.begin(), order.end(),
                               [layer](MacWindow* other) { return LayerOf(other->windowClass) > layer; });
        order.insert(at, w);
    }
    if (w->visible && QGuiApplication::platformName() != QLatin1String("offscreen"))
        w->widget->lower();
    UpdateActivation();
}

Boolean IsWindowHilited(WindowRef window) {
    MacWindow* w = MacWindowOf(window);
    if (!w)
        return false;
    // A floating window never becomes the active one and so never gets hilited set; it counts as
    // hilited whenever it is visible.
    return w->IsFloating() ? w->visible : w->hilited;
}

Boolean IsWindowActive(WindowRef window) { return IsWindowHilited(window); }

// Help tags and overlays (the bottom layer of the order) never take the
// activation, nor the keys, from the window under them.
WindowRef ActiveNonFloatingWindow() {
    // The list runs by layer, so a visible alert (rank 1) normally wins over a document (rank 4).
    // Windows that refuse activation are passed over, not treated as the end of the search.
    for (MacWindow* w : Order())
        if (w->visible && !w->IsFloating() && LayerOf(w->windowClass) != 0 &&
            !(w->attributes & kWindowNoActivatesAttribute))
            return w;
    return nullptr;
}

WindowRef FrontNonFloatingWindow() { return ActiveNonFloatingWindow(); }

WindowRef FrontWindow() {
    for (MacWindow* w : Order())
        if (w->visible)
            return w;
    return nullptr;
}

namespace {
// Starting at the end of the list is fine and gives null.
WindowRef NextOfClass(std::vector<MacWindow*>::iterator from, WindowClass windowClass, bool mustBeVisible) {
    for (auto it = from; it != Order().end(); ++it)
        if ((windowClass == kAllWindowClasses || (*it)->windowClass == windowClass) && (!mustBeVisible || (*it)->visible))
            return *it;
    return nullptr;
}
}  // namespace

WindowRef GetFrontWindowOfClass(WindowClass windowClass, Boolean mustBeVisible) {
    return NextOfClass(Order().begin(), windowClass, mustBeVisible);
}

WindowRef GetNextWindowOfClass(WindowRef window, WindowClass windowClass, Boolean mustBeVisible) {
    MacWindow* w = MacWindowOf(window);
    if (!w)
        return nullptr;
    // Stepping past the found position is valid because MacWindowOf has just found w in this same
    // list.
    return NextOfClass(std::find(Order().begin(), Order().end(), w) + 1, windowClass, mustBeVisible);
}

// Hidden windows are included; following GetNextWindow from here visits the whole list until null.
WindowRef GetWindowList() { return Order().empty() ? nullptr : Order().front(); }

WindowRef GetNextWindow(WindowRef window) {
    MacWindow* w = MacWindowOf(window);
    if (!w)
        return nullptr;
    auto it = std::find(Order().begin(), Order().end(), w) + 1;
    return it == Order().end() ? nullptr : *it;
}

// ---------------------------------------------------------------------------
// Focus

WindowRef GetUserFocusWindow() { return gFocusExplicit ? gExplicitFocus : gActiveWindow; }

OSStatus SetUserFocusWindow(WindowRef window) {
    // Tested before the lookup, since this value is a marker and not a window, and MacWindowOf
    // would turn it into an error.
    if (window == kUserFocusAuto) {
        gFocusExplicit = false;
        gExplicitFocus = nullptr;
    } else {
        MacWindow* w = MacWindowOf(window);
        // Null is accepted and means that no window has the focus: GetUserFocusWindow then answers
        // null and keys go to the application target. Only a non-null reference that is not live
        // is an error, and it leaves the focus as it was.
        if (window && !w)
            return errInvalidWindowRef;
        gFocusExplicit = true;
        gExplicitFocus = w;
    }
    UpdateFocus();
    return noErr;
}
