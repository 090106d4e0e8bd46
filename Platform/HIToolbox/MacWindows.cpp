#include "HIToolbox/MacWindows.h"

#include "CoreFoundation/CFString.h"
#include "HIToolbox/HIViewInternal.h"
#include "HIToolbox/MacWindowInternal.h"

#include <QCloseEvent>
#include <QEventLoop>
#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

#include <algorithm>
#include <vector>

namespace {

// The toolkit window of a WindowRef: hands input, closing and moves by the
// window system to the stand-in.
class WindowWidget : public QWidget {
public:
    WindowWidget(MacWindow* window, Qt::WindowFlags flags) : QWidget(nullptr, flags), fWindow(window) {
        setFocusPolicy(Qt::StrongFocus);
        setMouseTracking(true);
    }
    void Detach() { fWindow = nullptr; }

protected:
    bool event(QEvent* event) override {
        if (fWindow && TranslateWindowInput(fWindow, event))
            return true;
        return QWidget::event(event);
    }
    void closeEvent(QCloseEvent* event) override {
        event->ignore();
        if (fWindow) {
            StEventRef close(kEventClassWindow, kEventWindowClose);
            WindowRef ref = fWindow;
            SetEventParameter(close, kEventParamDirectObject, typeWindowRef, sizeof ref, &ref);
            SendEventToEventTarget(close, &fWindow->target);
        }
    }
    void moveEvent(QMoveEvent*) override { NoteSystemGeometry(); }
    void resizeEvent(QResizeEvent*) override { NoteSystemGeometry(); }

private:
    // A change that the stand-in did not make came from the user, through
    // the window system.
    void NoteSystemGeometry() {
        if (!fWindow || geometry() == fWindow->content)
            return;
        UInt32 attributes = 0;
        if (geometry().topLeft() != fWindow->content.topLeft())
            attributes |= kWindowBoundsChangeUserDrag;
        if (geometry().size() != fWindow->content.size())
            attributes |= kWindowBoundsChangeUserResize;
        ApplyWindowContent(fWindow, geometry(), attributes);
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
    static std::vector<MacWindow*> windows;
    return windows;
}

MacWindow* gActiveWindow = nullptr;
MacWindow* gFocusWindow = nullptr;
MacWindow* gExplicitFocus = nullptr;
bool gFocusExplicit = false;

// Layers, front to back; windows of a lower rank are in front.
int LayerOf(WindowClass windowClass) {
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
    auto at = std::find_if(order.begin(), order.end(),
                           [layer](MacWindow* w) { return LayerOf(w->windowClass) >= layer; });
    order.insert(at, window);
}

QRect ContentRect(const QDRect& r) { return QRect(r.left, r.top, r.right - r.left, r.bottom - r.top); }
QDRect QDRectOf(const QRect& r) {
    return {SInt16(r.top()), SInt16(r.left()), SInt16(r.top() + r.height()), SInt16(r.left() + r.width())};
}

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
    UpdateFocus();
}

OSStatus StandardWindowHandler(MacWindow* window, EventRef event) {
    if (!(window->attributes & kWindowStandardHandlerAttribute))
        return eventNotHandledErr;
    const EventClass eventClass = GetEventClass(event);
    const UInt32 kind = GetEventKind(event);
    if (eventClass == kEventClassWindow && kind == kEventWindowClose) {
        DisposeWindow(window);
        return noErr;
    }
    if (eventClass == kEventClassCommand && kind == kEventCommandProcess) {
        HICommand command;
        if (GetEventParameterValue(event, kEventParamDirectObject, typeHICommand, &command) &&
            command.commandID == kHICommandClose) {
            SendWindowEvent(window, kEventWindowClose);
            return noErr;
        }
    }
    return eventNotHandledErr;
}

Qt::WindowFlags FlagsOf(WindowClass windowClass) {
    Qt::WindowFlags flags = LayerOf(windowClass) == 3 || windowClass == kUtilityWindowClass ? Qt::Tool : Qt::Window;
    if (!HasTitleBar(windowClass))
        flags |= Qt::FramelessWindowHint;
    return flags;
}

QRect AvailableScreenArea() {
    QScreen* screen = QGuiApplication::primaryScreen();
    return screen ? screen->availableGeometry() : QRect(0, 0, 1024, 768);
}

}  // namespace

// ---------------------------------------------------------------------------
// The window record

MacWindow::MacWindow() {
    target.owner = this;
    target.parent = [] { return GetApplicationEventTarget(); };
    target.standardHandler = [this](EventHandlerCallRef, EventRef event) { return StandardWindowHandler(this, event); };
}

MacWindow::~MacWindow() {
    if (modalLoop)
        modalLoop->exit(0);
    Unlink(this);
    const bool wasActive = gActiveWindow == this;
    if (wasActive)
        gActiveWindow = nullptr;
    if (gFocusWindow == this)
        gFocusWindow = nullptr;
    if (gExplicitFocus == this)
        gExplicitFocus = nullptr;
    if (mouseView)
        CFRelease(mouseView);
    mouseView = nullptr;
    focusView = nullptr;
    static_cast<WindowWidget*>(widget)->Detach();
    widget->hide();
    if (root)
        root->release();
    root = nullptr;
    contentView = nullptr;
    // The widget may be the one delivering the event that released us.
    widget->deleteLater();
    if (wasActive)
        UpdateActivation();
}

SInt16 MacWindow::StructureTop() const { return HasTitleBar(windowClass) ? kWindowTitleBarHeight : 0; }

QRect MacWindow::Structure() const { return content.adjusted(0, -StructureTop(), 0, 0); }

bool MacWindow::IsFloating() const { return LayerOf(windowClass) == 3; }

MacWindow* MacWindowOf(WindowRef window) {
    if (!window)
        return nullptr;
    auto& order = Order();
    auto found = std::find(order.begin(), order.end(), static_cast<MacWindow*>(window));
    // Only windows of the list are ours (a dialog's window is a plain record).
    return found == order.end() ? nullptr : *found;
}

void ApplyWindowContent(MacWindow* window, const QRect& content, UInt32 attributes) {
    const QRect old = window->content;
    if (content == old)
        return;
    window->content = content;
    if (window->widget->geometry() != content)
        window->widget->setGeometry(content);
    if (content.size() != old.size()) {
        attributes |= kWindowBoundsChangeSizeChanged;
        WindowViewsFollowContent(window);
    }
    if (content.topLeft() != old.topLeft())
        attributes |= kWindowBoundsChangeOriginChanged;
    StEventRef changed(kEventClassWindow, kEventWindowBoundsChanged);
    WindowRef ref = window;
    SetEventParameter(changed, kEventParamDirectObject, typeWindowRef, sizeof ref, &ref);
    SetEventParameterValue(changed, kEventParamAttributes, typeUInt32, attributes);
    SetEventParameterValue(changed, kEventParamOriginalBounds, typeQDRectangle, QDRectOf(old));
    SetEventParameterValue(changed, kEventParamPreviousBounds, typeQDRectangle, QDRectOf(old));
    SetEventParameterValue(changed, kEventParamCurrentBounds, typeQDRectangle, QDRectOf(content));
    SendEventToEventTarget(changed, &window->target);
}

void WindowActivationChanged(MacWindow* window, bool active) {
    SendWindowEvent(window, active ? kEventWindowActivated : kEventWindowDeactivated);
    if (MacWindowOf(window))
        SendViewActivation(window, active);
}

EventTargetRef UserFocusEventTarget() {
    MacWindow* window = static_cast<MacWindow*>(GetUserFocusWindow());
    if (!window)
        return GetApplicationEventTarget();
    if (window->focusView)
        return &window->focusView->target;
    return &window->target;
}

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
    window->content = ContentRect(*contentBounds);
    window->widget->setGeometry(window->content);
    window->userState = *contentBounds;
    MakeWindowViews(window);
    InsertAtFrontOfLayer(window);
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
    w->widget->setWindowTitle(QString::fromUtf16(units.data(), qsizetype(units.size())));
    return noErr;
}

OSStatus CopyWindowTitleAsCFString(WindowRef window, CFStringRef* outTitle) {
    MacWindow* w = MacWindowOf(window);
    if (!w)
        return errInvalidWindowRef;
    if (!outTitle)
        return paramErr;
    const QString title = w->widget->windowTitle();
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
// Geometry

OSStatus GetWindowBounds(WindowRef window, WindowRegionCode region, QDRect* outBounds) {
    MacWindow* w = MacWindowOf(window);
    if (!w)
        return errInvalidWindowRef;
    if (!outBounds)
        return paramErr;
    switch (region) {
    case kWindowStructureRgn:
        *outBounds = QDRectOf(w->Structure());
        return noErr;
    case kWindowContentRgn:
    case kWindowGlobalPortRgn:
        *outBounds = QDRectOf(w->content);
        return noErr;
    case kWindowTitleBarRgn:
        *outBounds = QDRectOf(QRect(w->content.left(), w->content.top() - w->StructureTop(), w->content.width(),
                                    w->StructureTop()));
        return noErr;
    default:
        return paramErr;
    }
}

OSStatus SetWindowBounds(WindowRef window, WindowRegionCode region, const QDRect* bounds) {
    MacWindow* w = MacWindowOf(window);
    if (!w)
        return errInvalidWindowRef;
    if (!bounds)
        return paramErr;
    QRect content = ContentRect(*bounds);
    if (region == kWindowStructureRgn)
        content.adjust(0, w->StructureTop(), 0, 0);
    else if (region != kWindowContentRgn && region != kWindowGlobalPortRgn)
        return paramErr;
    if (content.width() < 0 || content.height() < 0)
        return paramErr;
    ApplyWindowContent(w, content, 0);
    return noErr;
}

OSStatus HIWindowGetBounds(WindowRef window, WindowRegionCode region, HICoordinateSpace space, HIRect* outBounds) {
    QDRect bounds;
    if (OSStatus status = GetWindowBounds(window, region, &bounds); status != noErr)
        return status;
    if (!outBounds)
        return paramErr;
    *outBounds = HIRectFromQDRect(bounds);
    if (space == kHICoordSpaceWindow) {
        const QRect structure = MacWindowOf(window)->Structure();
        *outBounds = CGRectOffset(*outBounds, -structure.left(), -structure.top());
    } else if (space != kHICoordSpace72DPIGlobal && space != kHICoordSpaceScreenPixel) {
        return paramErr;
    }
    return noErr;
}

OSStatus HIWindowSetBounds(WindowRef window, WindowRegionCode region, HICoordinateSpace space, const HIRect* bounds) {
    if (!bounds || (space != kHICoordSpace72DPIGlobal && space != kHICoordSpaceScreenPixel))
        return paramErr;
    const QDRect rect = QDRectFromHIRect(*bounds);
    return SetWindowBounds(window, region, &rect);
}

OSStatus GetWindowStructureWidths(WindowRef window, QDRect* outWidths) {
    MacWindow* w = MacWindowOf(window);
    if (!w)
        return errInvalidWindowRef;
    if (!outWidths)
        return paramErr;
    *outWidths = {w->StructureTop(), 0, 0, 0};
    return noErr;
}

void MoveWindow(WindowRef window, SInt16 hGlobal, SInt16 vGlobal, Boolean front) {
    MacWindow* w = MacWindowOf(window);
    if (!w)
        return;
    ApplyWindowContent(w, QRect(QPoint(hGlobal, vGlobal), w->content.size()), 0);
    if (front)
        SelectWindow(window);
}

void SizeWindow(WindowRef window, SInt16 width, SInt16 height, Boolean) {
    MacWindow* w = MacWindowOf(window);
    if (!w || width < 0 || height < 0)
        return;
    ApplyWindowContent(w, QRect(w->content.topLeft(), QSize(width, height)), 0);
}

// ---------------------------------------------------------------------------
// Order and visibility

void ShowWindow(WindowRef window) {
    MacWindow* w = MacWindowOf(window);
    if (!w || w->visible)
        return;
    w->visible = true;
    w->widget->setGeometry(w->content);
    w->widget->show();
    UpdateActivation();
}

void HideWindow(WindowRef window) {
    MacWindow* w = MacWindowOf(window);
    if (!w || !w->visible)
        return;
    w->visible = false;
    w->widget->hide();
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
    RaiseToolkitWindow(w->widget, false);
    UpdateActivation();
}

void SendBehind(WindowRef window, WindowRef behindWindow) {
    MacWindow* w = MacWindowOf(window);
    MacWindow* behind = MacWindowOf(behindWindow);
    if (!w || w == behind)
        return;
    Unlink(w);
    auto& order = Order();
    if (behind) {
        order.insert(std::find(order.begin(), order.end(), behind) + 1, w);
    } else {
        const int layer = LayerOf(w->windowClass);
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
    return w->IsFloating() ? w->visible : w->hilited;
}

Boolean IsWindowActive(WindowRef window) { return IsWindowHilited(window); }

WindowRef ActiveNonFloatingWindow() {
    for (MacWindow* w : Order())
        if (w->visible && !w->IsFloating() && !(w->attributes & kWindowNoActivatesAttribute))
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
    return NextOfClass(std::find(Order().begin(), Order().end(), w) + 1, windowClass, mustBeVisible);
}

WindowRef GetWindowList() { return Order().empty() ? nullptr : Order().front(); }

WindowRef GetNextWindow(WindowRef window) {
    MacWindow* w = MacWindowOf(window);
    if (!w)
        return nullptr;
    auto it = std::find(Order().begin(), Order().end(), w) + 1;
    return it == Order().end() ? nullptr : *it;
}

// ---------------------------------------------------------------------------
// Hit tests

OSStatus HIWindowFindAtLocation(const HIPoint* location, HICoordinateSpace space, WindowRef startWindow, OptionBits,
                                WindowRef* outWindow, WindowPartCode* outPart, HIPoint* outWindowLocation) {
    if (!location || (space != kHICoordSpace72DPIGlobal && space != kHICoordSpaceScreenPixel))
        return paramErr;
    auto& order = Order();
    auto from = order.begin();
    if (MacWindow* start = MacWindowOf(startWindow))
        from = std::find(order.begin(), order.end(), start);
    const QPointF point(location->x, location->y);
    for (auto it = from; it != order.end(); ++it) {
        MacWindow* w = *it;
        const QRect structure = w->Structure();
        if (!w->visible || !QRectF(structure).contains(point) || point.x() >= structure.left() + structure.width() ||
            point.y() >= structure.top() + structure.height())
            continue;
        if (outWindow)
            *outWindow = w;
        if (outPart)
            *outPart = point.y() >= w->content.top() ? inContent : inDrag;
        if (outWindowLocation)
            *outWindowLocation = {location->x - structure.left(), location->y - structure.top()};
        return noErr;
    }
    if (outWindow)
        *outWindow = nullptr;
    if (outPart)
        *outPart = inNoWindow;
    return noErr;
}

WindowPartCode FindWindow(Point globalPoint, WindowRef* outWindow) {
    const HIPoint location = {CGFloat(globalPoint.h), CGFloat(globalPoint.v)};
    WindowPartCode part = inNoWindow;
    HIWindowFindAtLocation(&location, kHICoordSpace72DPIGlobal, nullptr, 0, outWindow, &part, nullptr);
    return part;
}

// ---------------------------------------------------------------------------
// Focus

WindowRef GetUserFocusWindow() { return gFocusExplicit ? gExplicitFocus : gActiveWindow; }

OSStatus SetUserFocusWindow(WindowRef window) {
    if (window == kUserFocusAuto) {
        gFocusExplicit = false;
        gExplicitFocus = nullptr;
    } else {
        MacWindow* w = MacWindowOf(window);
        if (window && !w)
            return errInvalidWindowRef;
        gFocusExplicit = true;
        gExplicitFocus = w;
    }
    UpdateFocus();
    return noErr;
}

// ---------------------------------------------------------------------------
// Zooming

OSStatus SetWindowStandardState(WindowRef window, const QDRect* bounds) {
    MacWindow* w = MacWindowOf(window);
    if (!w)
        return errInvalidWindowRef;
    if (!bounds)
        return paramErr;
    w->standardState = *bounds;
    w->hasStandardState = true;
    return noErr;
}

OSStatus GetWindowStandardState(WindowRef window, QDRect* outBounds) {
    MacWindow* w = MacWindowOf(window);
    if (!w)
        return errInvalidWindowRef;
    if (!outBounds)
        return paramErr;
    if (!w->hasStandardState) {
        // The available screen area below the title bar.
        w->standardState = QDRectOf(AvailableScreenArea().adjusted(0, w->StructureTop(), 0, 0));
        w->hasStandardState = true;
    }
    *outBounds = w->standardState;
    return noErr;
}

OSStatus SetWindowUserState(WindowRef window, const QDRect* bounds) {
    MacWindow* w = MacWindowOf(window);
    if (!w)
        return errInvalidWindowRef;
    if (!bounds)
        return paramErr;
    w->userState = *bounds;
    return noErr;
}

OSStatus GetWindowUserState(WindowRef window, QDRect* outBounds) {
    MacWindow* w = MacWindowOf(window);
    if (!w)
        return errInvalidWindowRef;
    if (!outBounds)
        return paramErr;
    *outBounds = w->userState;
    return noErr;
}

OSStatus ZoomWindow(WindowRef window, WindowPartCode part, Boolean front) {
    MacWindow* w = MacWindowOf(window);
    if (!w)
        return errInvalidWindowRef;
    QDRect target;
    if (part == inZoomOut) {
        // Zooming out again keeps the user state the window came from.
        if (!IsWindowInStandardState(window, nullptr, nullptr))
            w->userState = QDRectOf(w->content);
        GetWindowStandardState(window, &target);
    } else if (part == inZoomIn) {
        target = w->userState;
    } else {
        return paramErr;
    }
    ApplyWindowContent(w, ContentRect(target), kWindowBoundsChangeZoom);
    if (front)
        SelectWindow(window);
    return noErr;
}

Boolean IsWindowInStandardState(WindowRef window, const Point* idealSize, QDRect* idealStandardState) {
    MacWindow* w = MacWindowOf(window);
    if (!w)
        return false;
    QDRect standard;
    if (idealSize) {
        // The ideal size at the window's origin, kept within the screen.
        const QRect screen = AvailableScreenArea();
        QRect ideal(w->content.topLeft(), QSize(idealSize->h, idealSize->v));
        ideal.setWidth(std::min(ideal.width(), screen.width()));
        ideal.setHeight(std::min(ideal.height(), screen.height() - w->StructureTop()));
        standard = QDRectOf(ideal);
    } else {
        GetWindowStandardState(window, &standard);
    }
    if (idealStandardState)
        *idealStandardState = standard;
    return QDRectOf(w->content) == standard;
}

// ---------------------------------------------------------------------------
// Modal loops

namespace {
std::vector<MacWindow*> gModalWindows;
}

MacWindow* CurrentModalWindow() { return gModalWindows.empty() ? nullptr : gModalWindows.back(); }

OSStatus RunAppModalLoopForWindow(WindowRef window) {
    MacWindow* w = MacWindowOf(window);
    if (!w)
        return errInvalidWindowRef;
    if (w->modalLoop)
        return paramErr;
    QEventLoop loop;
    w->modalLoop = &loop;
    gModalWindows.push_back(w);
    w->retain();
    {
        StQueueDispatchResumed dispatching;
        loop.exec();
    }
    std::erase(gModalWindows, w);
    w->modalLoop = nullptr;
    w->release();
    return noErr;
}

OSStatus QuitAppModalLoopForWindow(WindowRef window) {
    MacWindow* w = MacWindowOf(window);
    if (!w)
        return errInvalidWindowRef;
    if (!w->modalLoop)
        return paramErr;
    w->modalLoop->exit(0);
    return noErr;
}
