/*
 * Hands each trackpad gesture event to the registered adapter under the mouse. An adapter
 * registers itself on construction and leaves on destruction; the shared registry finds the one at
 * a point, using TargetOf to ask an adapter for its current window and region. HandleGestureEvent
 * takes the window and location from the event, looks up the adapter and returns that adapter's
 * own status.
 */
#include "controls/GestureEventAdapter.h"

#include "controls/AdapterRegistry.h"
#include "controls/CursorUpdateHook.h"
#include "foundation/DrawingUtilities.h"

namespace {

// The handler counts only on the first call, which builds the registry; later calls get the same
// one whatever they pass, so callers must agree on it.
AdapterRegistry& Registry(EventHandlerUPP handler) {
    static AdapterRegistry* registry = new AdapterRegistry(handler, {{kEventClassGesture, kEventGestureStarted}, {kEventClassGesture, kEventGestureEnded},
                                     {kEventClassGesture, kEventGestureMagnify}, {kEventClassGesture, kEventGestureSwipe},
                                     {kEventClassGesture, kEventGestureRotate}});
    return *registry;  // kept for the process: adapters may outlive static destruction
}

// Register takes a GestureEventAdapter*, so the void* handed back here came from that very type
// and the cast is valid.
void TargetOf(void* adapter, WindowRef* outWindow, QDRect* outBounds) {
    static_cast<GestureEventAdapter*>(adapter)->GetGestureTarget(outWindow, outBounds);
}

}  // namespace

GestureEventAdapter::GestureEventAdapter() { GestureEventDispatcher::Register(this); }

GestureEventAdapter::~GestureEventAdapter() { GestureEventDispatcher::Unregister(this); }

OSStatus GestureEventDispatcher::Register(GestureEventAdapter* adapter) { return Registry(HandleGestureEvent).Register(adapter); }

OSStatus GestureEventDispatcher::Unregister(GestureEventAdapter* adapter) { return Registry(HandleGestureEvent).Unregister(adapter); }

bool GestureEventDispatcher::IsHandlerInstalled() { return Registry(HandleGestureEvent).IsHandlerInstalled(); }

bool GestureEventDispatcher::FindAdapterAt(WindowRef window, Point where, GestureEventAdapter** outAdapter) {
    *outAdapter = static_cast<GestureEventAdapter*>(Registry(HandleGestureEvent).FindAt(window, where, TargetOf));
    return *outAdapter != nullptr;
}

OSStatus GestureEventDispatcher::HandleGestureEvent(EventHandlerCallRef, EventRef event, void*) {
    WindowRef window = nullptr;
    if (OSStatus status =
            GetEventParameter(event, kEventParamWindowRef, typeWindowRef, nullptr, sizeof window, nullptr, &window))
        return status;
    HIPoint location;
    if (OSStatus status = GetEventParameter(event, kEventParamWindowMouseLocation, typeHIPoint, nullptr,
                                            sizeof location, nullptr, &location))
        return status;
    if (!window)
        return noErr;
    GestureEventAdapter* adapter = nullptr;
    if (!FindAdapterAt(window, CGPointToQDPoint(location), &adapter))
        return noErr;
    const OSStatus status = adapter->HandleGesture(event);
    // The content may have moved under a still pointer, so the cursor is refreshed whatever the
    // status.
    UpdateCursorAfterContentMoved();
    return status;
}
