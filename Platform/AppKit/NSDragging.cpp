#include "AppKit/NSDragging.h"

#include "AppKit/NSWindow.h"

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

namespace {

// The registered views (not retained: they unregister before they go) and
// the one the drag is over now.
std::vector<NSView*>& Registered() {
    static std::vector<NSView*> views;
    return views;
}
NSView* gCurrent = nullptr;
bool gCurrentAccepts = false;  // what the current view answered on entering

bool IsRegistered(const NSView* view) {
    const auto& views = Registered();
    return std::find(views.begin(), views.end(), view) != views.end();
}

NSPoint ContentPoint(DragRef drag, WindowRef window) {
    Point mouse = {0, 0};
    GetDragMouse(drag, &mouse, nullptr);
    QDRect content;
    GetWindowBounds(window, kWindowContentRgn, &content);
    return {CGFloat(mouse.h - content.left), CGFloat(mouse.v - content.top)};
}

// The registered view under the point of the window's content, or nil.
NSView* DestinationAt(NSWindow* window, NSPoint point) {
    NSView* view = window ? window->contentView()->hitTest(point) : nullptr;
    while (view && !IsRegistered(view))
        view = view->superview();
    return view;
}

NSDraggingDestination* Destination(NSView* view) { return dynamic_cast<NSDraggingDestination*>(view); }

OSErr Track(DragTrackingMessage message, WindowRef window, void*, DragRef drag) {
    NSWindow* cocoa = NSWindow::windowForWindowRef(window);
    const NSPoint point = ContentPoint(drag, window);
    NSDraggingInfo info(drag, cocoa, point);
    // A drop is told after leaving the window, so the view is left only
    // when the drag leaves the window's handler.
    if (message == kDragTrackingEnterHandler || message == kDragTrackingLeaveWindow)
        return noErr;
    const bool inWindow = message == kDragTrackingEnterWindow || message == kDragTrackingInWindow;
    NSView* over = inWindow ? DestinationAt(cocoa, point) : nullptr;
    if (over == gCurrent)
        return noErr;
    if (NSView* left = std::exchange(gCurrent, nullptr))
        Destination(left)->draggingExited(&info);
    gCurrent = over;
    gCurrentAccepts = over && Destination(over)->draggingEntered(&info) != NSDragOperationNone;
    if (over)
        SetDragDropAction(drag, gCurrentAccepts ? kDragActionCopy : kDragActionNothing);
    return noErr;
}

OSErr Receive(WindowRef window, void*, DragRef drag) {
    NSWindow* cocoa = NSWindow::windowForWindowRef(window);
    const NSPoint point = ContentPoint(drag, window);
    NSView* target = DestinationAt(cocoa, point);
    // Only a view that said it would take the drag gets the drop.
    const bool accepts = target && target == gCurrent && gCurrentAccepts;
    gCurrent = nullptr;
    if (!accepts)
        return dragNotAcceptedErr;
    NSDraggingInfo info(drag, cocoa, point);
    NSDraggingDestination* destination = Destination(target);
    return destination->prepareForDragOperation(&info) && destination->performDragOperation(&info)
               ? OSErr(noErr)
               : OSErr(dragNotAcceptedErr);
}

NSURL* URLOfFlavor(DragRef drag, DragItemRef item, FlavorType type) {
    Size size = 0;
    if (GetFlavorDataSize(drag, item, type, &size) != noErr || size <= 0)
        return nullptr;
    std::string bytes(size_t(size), '\0');
    if (GetFlavorData(drag, item, type, bytes.data(), &size, 0) != noErr)
        return nullptr;
    bytes.resize(size_t(size));
    return NSURL::URLWithString(NSString::stringWithUTF8String(bytes.c_str()));
}

}  // namespace

NSURL* NSDraggingInfo::draggedURL() const {
    UInt16 count = 0;
    CountDragItems(fDrag, &count);
    for (UInt16 index = 1; index <= count; ++index) {
        DragItemRef item = 0;
        if (GetDragItemReferenceNumber(fDrag, index, &item) != noErr)
            continue;
        for (FlavorType type : {FlavorType('furl'), FlavorType('url ')})
            if (NSURL* url = URLOfFlavor(fDrag, item, type))
                return url;
    }
    return nullptr;
}

void NSViewRegisterForDraggedURLs(NSView* view) {
    if (!Destination(view))
        return;
    if (!IsRegistered(view))
        Registered().push_back(view);
    // The handlers of the view's window (once per window; a second install
    // of the same handler is refused) make the toolkit deliver its drops.
    if (NSWindow* window = view->window()) {
        InstallTrackingHandler(Track, window->windowRef(), nullptr);
        InstallReceiveHandler(Receive, window->windowRef(), nullptr);
    }
}

void NSViewUnregisterDraggedTypes(NSView* view) {
    std::erase(Registered(), view);
    if (gCurrent == view)
        gCurrent = nullptr;
}
