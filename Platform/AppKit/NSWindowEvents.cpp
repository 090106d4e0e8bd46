// The view of the toolbox that shows an NSWindow's content view: it fills the
// window's content, draws the view tree and hands it the mouse; and the
// window's own events (bounds changes) told to its delegate.
#include "AppKit/NSView.h"
#include "AppKit/NSWindow.h"
#include "HIToolbox/WindowEvents.h"
#include "Foundation/NSNotification.h"

#include <functional>

namespace {

// Visits a view before its subviews, depth first. The list of subviews is copied, so a visit that
// adds or removes subviews does not upset the loop.
void ForEachView(NSView* view, const std::function<void(NSView*)>& visit) {
    if (!view)
        return;
    visit(view);
    const std::vector<NSView*> subviews = view->subviews();
    for (NSView* subview : subviews)
        ForEachView(subview, visit);
}

// The fallback is also the buffer the toolbox writes to, and the status is ignored: when the event
// does not carry the parameter, the fallback comes back unchanged.
template <class T> T Parameter(EventRef event, EventParamName name, EventParamType type, T fallback) {
    GetEventParameter(event, name, type, nullptr, sizeof fallback, nullptr, &fallback);
    return fallback;
}

}  // namespace

// Without a content view or a new host view this returns with fHostView not set here, which is why
// the other methods test it before use. The window itself is the handler's user data, so
// HandleHostView gets it back as its object.
void NSWindow::InstallHostView() {
    HIViewRef content = nullptr;
    HIViewFindByID(HIViewGetRoot(fWindow), kHIViewWindowContentID, &content);
    HIObjectRef object = nullptr;
    if (!content || HIObjectCreate(kHIViewClassID, nullptr, &object) != noErr)
        return;
    fHostView = reinterpret_cast<HIViewRef>(object);
    HIViewAddSubview(content, fHostView);
    const EventTypeSpec events[] = {
        {kEventClassControl, kEventControlDraw},   {kEventClassMouse, kEventMouseDown},
        {kEventClassMouse, kEventMouseUp},         {kEventClassMouse, kEventMouseDragged},
        {kEventClassMouse, kEventMouseMoved},      {kEventClassMouse, kEventMouseWheelMoved},
    };
    InstallControlEventHandler(fHostView, &NSWindow::HandleHostView, GetEventTypeCount(events), events, this,
                               nullptr);
    // The host view gets its size before it is made visible.
    FitContentToWindow();
    HIViewSetVisible(fHostView, true);
}

// Gives the host view and the content view the same size, both at the origin, so a point in one is
// the same point in the other. If the content rectangle is 400 by 300 at (10, 52), both get (0, 0,
// 400, 300); the position in the frame is dropped.
void NSWindow::FitContentToWindow() {
    const NSRect content = contentRectForFrameRect(frame());
    if (fHostView) {
        const HIRect bounds = CGRectMake(0, 0, content.size.width, content.size.height);
        HIViewSetFrame(fHostView, &bounds);
    }
    if (fContentView)
        fContentView->setFrame(NSMakeRect(0, 0, content.size.width, content.size.height));
}

void NSWindow::setNeedsDisplayInContentRect(NSRect rect) {
    if (fHostView)
        HIViewSetNeedsDisplayInRect(fHostView, &rect, true);
}

// The stored view counts only while it is under the current content view, so taking it out of the
// tree or replacing the content view makes this answer null without anyone clearing the field.
NSView* NSWindow::firstResponder() const {
    return fFirstResponder && fContentView && fFirstResponder->isDescendantOf(fContentView) ? fFirstResponder
                                                                                           : nullptr;
}

// A refused view leaves the previous first responder in place; null is accepted and clears it.
bool NSWindow::makeFirstResponder(NSView* view) {
    if (view && (!view->acceptsFirstResponder() || !fContentView || !view->isDescendantOf(fContentView)))
        return false;
    fFirstResponder = view;
    return true;
}

// The delegate is held as a plain object, so the cast finds out whether it takes window messages;
// one that does not, or none at all, is skipped. The notification passed is null, so a delegate
// cannot read the window from it.
void NSWindow::Tell(void (NSWindowDelegate::*message)(NSNotification*)) {
    if (auto* delegate = dynamic_cast<NSWindowDelegate*>(fDelegate))
        (delegate->*message)(nullptr);
}

// An event that is not a zoom is taken as a bounds change. The window is retained around the calls
// because a delegate may drop the last other reference to it.
OSStatus NSWindow::HandleWindow(EventHandlerCallRef, EventRef event, void* object) {
    auto* window = static_cast<NSWindow*>(object);
    if (GetEventKind(event) == kEventWindowZoom) {
        NSAutoreleasePool pool;
        window->retain();
        window->zoom(nullptr);
        window->release();
        // Answering noErr ends the event here, so the toolbox does not zoom the window a second
        // time.
        return noErr;
    }
    const UInt32 changed = Parameter<UInt32>(event, kEventParamAttributes, typeUInt32, 0);
    window->retain();
    // The views are fitted before the delegate hears of the change, so it already sees the new
    // size. When both bits are set, the move is told before the resize.
    window->FitContentToWindow();
    if (changed & kWindowBoundsChangeOriginChanged)
        window->Tell(&NSWindowDelegate::windowDidMove);
    if (changed & kWindowBoundsChangeSizeChanged)
        window->Tell(&NSWindowDelegate::windowDidResize);
    window->release();
    // Bounds changes are only observed; this answer lets other handlers see them too.
    return eventNotHandledErr;
}

OSStatus NSWindow::HandleHostView(EventHandlerCallRef, EventRef event, void* object) {
    auto* window = static_cast<NSWindow*>(object);
    // Drawing is the one control event InstallHostView asks for, so the class alone identifies it.
    if (GetEventClass(event) == kEventClassControl) {
        CGContextRef context = Parameter<CGContextRef>(event, kEventParamCGContextRef, typeCGContextRef, nullptr);
        if (window->fContentView && context) {
            NSAutoreleasePool pool;
            window->fContentView->drawInContext(context);
        }
        return noErr;
    }
    NSAutoreleasePool pool;
    // Keeps the window alive until DispatchMouse returns, even if a view's mouse handler closes
    // and releases it.
    window->retain();
    const OSStatus status = window->DispatchMouse(event);
    window->release();
    return status;
}

OSStatus NSWindow::DispatchMouse(EventRef event) {
    const HIPoint global = Parameter<HIPoint>(event, kEventParamMouseLocation, typeHIPoint, HIPoint{0, 0});
    HIRect content = CGRectMake(0, 0, 0, 0);
    HIWindowGetBounds(fWindow, kWindowContentRgn, kHICoordSpace72DPIGlobal, &content);
    // Turns the screen point into one relative to the content's top left corner: a mouse at (350,
    // 260) over content that starts at (100, 80) gives (250, 180).
    const NSPoint where = {global.x - content.origin.x, global.y - content.origin.y};
    const UInt32 modifiers = Parameter<UInt32>(event, kEventParamKeyModifiers, typeUInt32, 0);
    const NSInteger clicks = Parameter<UInt32>(event, kEventParamClickCount, typeUInt32, 1);
    const UInt32 kind = GetEventKind(event);
    if (!fContentView)
        return noErr;
    switch (kind) {
    case kEventMouseDown: {
        NSView* view = fContentView->hitTest(where);
        if (!view)
            return noErr;
        // A contextual click does not make its view the fMouseView, so it starts no drag sequence.
        if (IsShowContextualMenuEvent(event)) {
            view->rightMouseDown(NSEvent::mouseEvent(NSEventTypeRightMouseDown, where, clicks, modifiers, this));
            return noErr;
        }
        // Retained before the old view is released, since both may be the same view. An old one is
        // still here when its mouse-up never arrived.
        view->retain();
        if (fMouseView)
            fMouseView->release();
        fMouseView = view;
        view->mouseDown(NSEvent::mouseEvent(NSEventTypeLeftMouseDown, where, clicks, modifiers, this));
        return noErr;
    }
    case kEventMouseDragged:
        // Drags go to the view that took the press, wherever the mouse is now; there is none when
        // the press hit no view.
        if (fMouseView)
            fMouseView->mouseDragged(NSEvent::mouseEvent(NSEventTypeLeftMouseDragged, where, 1, modifiers, this));
        return noErr;
    case kEventMouseUp:
        if (NSView* view = fMouseView) {
            // Cleared before the call, so an event handled inside mouseUp does not find this view
            // again. The local pointer now carries the reference taken at mouse-down.
            fMouseView = nullptr;
            view->mouseUp(NSEvent::mouseEvent(NSEventTypeLeftMouseUp, where, clicks, modifiers, this));
            view->release();
        }
        return noErr;
    case kEventMouseMoved:
        TrackMouse(NSEvent::mouseEvent(NSEventTypeMouseMoved, where, 0, modifiers, this));
        return noErr;
    case kEventMouseWheelMoved: {
        const SInt32 lines = Parameter<SInt32>(event, kEventParamMouseWheelDelta, typeSInt32, 0);
        // The wheel goes to the view under the mouse, not to the one that took a press.
        if (NSView* view = fContentView->hitTest(where))
            view->scrollWheel(NSEvent::mouseEvent(NSEventTypeScrollWheel, where, 0, modifiers, this, lines));
        return noErr;
    }
    default:
        return eventNotHandledErr;
    }
}

// Tracking areas of every view: entered, moved in and exited, for areas active now.
void NSWindow::TrackMouse(NSEvent* event) {
    const bool key = isKeyWindow();
    const bool appActive = true;  // the program is the active one whenever it gets the mouse
    // The areas are gathered first and both view and area are retained, because the handlers
    // called below may remove views or tracking areas while the loop still needs them.
    std::vector<std::pair<NSView*, NSTrackingArea*>> areas;
    ForEachView(fContentView, [&](NSView* view) {
        for (NSTrackingArea* area : view->trackingAreas())
            areas.emplace_back(view, area);
    });
    for (auto& [view, area] : areas) {
        view->retain();
        area->retain();
    }
    for (auto& [view, area] : areas) {
        const NSTrackingAreaOptions options = area->options();
        const bool active = (options & NSTrackingActiveAlways) ||
                            ((options & NSTrackingActiveInActiveApp) && appActive) ||
                            ((options & NSTrackingActiveInKeyWindow) && key);
        // A null source view stands for window coordinates, so this brings the point into the
        // space that area->rect() is compared in.
        const NSPoint local = view->convertPointFromView(event->locationInWindow(), nullptr);
        // An inactive area counts as outside. One that stops being active under the mouse
        // therefore gets its exit at the next move.
        const bool inside = active && NSPointInRect(local, area->rect());
        NSView* owner = area->owner();
        // Enter and exit are told only on a change against fInside. For moves that are outside,
        // inside, inside, outside, the owner gets one enter, at the second, and one exit, at the
        // fourth; the two inside moves can also give mouseMoved.
        if (owner && inside && !area->fInside && (options & NSTrackingMouseEnteredAndExited))
            owner->mouseEntered(NSEvent::mouseEvent(NSEventTypeMouseEntered, event->locationInWindow(), 0,
                                                    event->modifierFlags(), this));
        if (owner && !inside && area->fInside && (options & NSTrackingMouseEnteredAndExited))
            owner->mouseExited(NSEvent::mouseEvent(NSEventTypeMouseExited, event->locationInWindow(), 0,
                                                   event->modifierFlags(), this));
        if (owner && inside && (options & NSTrackingMouseMoved))
            owner->mouseMoved(event);
        // Recorded even without an owner or matching options, so the next move compares with the
        // true last state.
        area->fInside = inside;
    }
    for (auto& [view, area] : areas) {
        area->release();
        view->release();
    }
}
