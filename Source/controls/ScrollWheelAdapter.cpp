/*
 * Routes mouse wheel events to the adapter under the pointer. Constructing an adapter enters it in
 * one shared registry and destroying it takes it out. The event handler reads the axis, position,
 * distance and window from the event, converts the position to content coordinates, and asks the
 * registry for an adapter whose target matches. That adapter does the scrolling, and its status
 * becomes the handler's result.
 */
#include "controls/ScrollWheelAdapter.h"

#include "controls/AdapterRegistry.h"
#include "controls/CursorUpdateHook.h"
#include "foundation/DrawingUtilities.h"

namespace {

AdapterRegistry& Registry(EventHandlerUPP handler) {
    // The registry is built on the first call with that call's handler; later calls get the same
    // object and their argument has no effect. Each caller therefore passes HandleWheelEvent.
    static AdapterRegistry* registry = new AdapterRegistry(handler, {{kEventClassMouse, kEventMouseWheelMoved}});
    return *registry;  // kept for the process: adapters may outlive static destruction
}

void TargetOf(void* adapter, WindowRef* outWindow, QDRect* outBounds) {
    static_cast<ScrollWheelAdapter*>(adapter)->GetScrollTarget(outWindow, outBounds);
}

}  // namespace

// Registration happens before the derived constructor runs, when GetScrollTarget is still pure
// virtual. No lookup may take place until the derived object is complete.
ScrollWheelAdapter::ScrollWheelAdapter() { ScrollWheelDispatcher::Register(this); }

// The derived part is already destroyed here, so no lookup may run between its destruction and
// this call.
ScrollWheelAdapter::~ScrollWheelAdapter() { ScrollWheelDispatcher::Unregister(this); }

OSStatus ScrollWheelDispatcher::Register(ScrollWheelAdapter* adapter) { return Registry(HandleWheelEvent).Register(adapter); }

OSStatus ScrollWheelDispatcher::Unregister(ScrollWheelAdapter* adapter) { return Registry(HandleWheelEvent).Unregister(adapter); }

bool ScrollWheelDispatcher::IsHandlerInstalled() { return Registry(HandleWheelEvent).IsHandlerInstalled(); }

bool ScrollWheelDispatcher::FindAdapterAt(WindowRef window, Point where, ScrollWheelAdapter** outAdapter) {
    *outAdapter = static_cast<ScrollWheelAdapter*>(Registry(HandleWheelEvent).FindAt(window, where, TargetOf));
    return *outAdapter != nullptr;
}

OSStatus ScrollWheelDispatcher::HandleWheelEvent(EventHandlerCallRef, EventRef event, void*) {
    EventMouseWheelAxis axis = 0;
    HIPoint global;
    SInt32 delta = 0;
    if (OSStatus status =
            GetEventParameter(event, kEventParamMouseWheelAxis, typeMouseWheelAxis, nullptr, sizeof axis, nullptr, &axis))
        return status;
    if (OSStatus status =
            GetEventParameter(event, kEventParamMouseLocation, typeHIPoint, nullptr, sizeof global, nullptr, &global))
        return status;
    if (OSStatus status =
            GetEventParameter(event, kEventParamMouseWheelDelta, typeSInt32, nullptr, sizeof delta, nullptr, &delta))
        return status;
    // Without a distance there is nothing to scroll, so the window and adapter lookups are
    // skipped.
    if (delta == 0)
        return noErr;
    WindowRef window = nullptr;
    if (OSStatus status =
            GetEventParameter(event, kEventParamWindowRef, typeWindowRef, nullptr, sizeof window, nullptr, &window))
        return status;
    if (!window)
        return noErr;
    // The global point, as whole QuickDraw coordinates, made the window content's.
    const Point quick = CGPointToQDPoint(global);
    // The fields are named one by one because a QuickDraw Point stores v before h, whereas
    // CGPointMake takes x first.
    const Point where = CGPointToQDPoint(ConvertScreenPointToContent(window, CGPointMake(quick.h, quick.v)));
    ScrollWheelAdapter* adapter = nullptr;
    if (!FindAdapterAt(window, where, &adapter))
        return noErr;
    const OSStatus status = adapter->ScrollByWheel(event, axis, delta);
    // Runs whatever status the adapter returned; that status is kept aside and passed on
    // afterwards.
    UpdateCursorAfterContentMoved();
    return status;
}
