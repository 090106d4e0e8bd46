#include "controls/ScrollWheelAdapter.h"

#include "controls/CursorUpdateHook.h"
#include "foundation/DrawingUtilities.h"

#include <algorithm>
#include <vector>

namespace {

std::vector<ScrollWheelAdapter*>* gAdapters = nullptr;  // made on first registration, kept
EventHandlerRef gHandler = nullptr;

}  // namespace

ScrollWheelAdapter::ScrollWheelAdapter() { ScrollWheelDispatcher::Register(this); }

ScrollWheelAdapter::~ScrollWheelAdapter() { ScrollWheelDispatcher::Unregister(this); }

OSStatus ScrollWheelDispatcher::Register(ScrollWheelAdapter* adapter) {
    if (!gAdapters)
        gAdapters = new std::vector<ScrollWheelAdapter*>;
    if (!gHandler) {
        static const EventTypeSpec kWheel[] = {{kEventClassMouse, kEventMouseWheelMoved}};
        if (OSStatus status = InstallApplicationEventHandler(HandleWheelEvent, 1, kWheel, nullptr, &gHandler)) {
            gHandler = nullptr;
            return status;
        }
    }
    gAdapters->push_back(adapter);
    return noErr;
}

OSStatus ScrollWheelDispatcher::Unregister(ScrollWheelAdapter* adapter) {
    if (!gAdapters)
        return paramErr;
    auto found = std::find(gAdapters->begin(), gAdapters->end(), adapter);
    if (found == gAdapters->end())
        return paramErr;
    gAdapters->erase(found);
    if (!gAdapters->empty())
        return noErr;
    if (!gHandler)
        return paramErr;
    const OSStatus status = RemoveEventHandler(gHandler);
    gHandler = nullptr;
    return status;
}

bool ScrollWheelDispatcher::IsHandlerInstalled() { return gHandler != nullptr; }

bool ScrollWheelDispatcher::FindAdapterAt(WindowRef window, Point where, ScrollWheelAdapter** outAdapter) {
    *outAdapter = nullptr;
    if (!gAdapters)
        return false;
    for (ScrollWheelAdapter* adapter : *gAdapters) {
        WindowRef target = nullptr;
        QDRect bounds = {0, 0, 0, 0};
        adapter->GetScrollTarget(&target, &bounds);
        if (target == window && where.v >= bounds.top && where.v <= bounds.bottom && where.h >= bounds.left &&
            where.h <= bounds.right) {
            *outAdapter = adapter;
            return true;
        }
    }
    return false;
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
    const Point where = CGPointToQDPoint(ConvertScreenPointToContent(window, CGPointMake(quick.h, quick.v)));
    ScrollWheelAdapter* adapter = nullptr;
    if (!FindAdapterAt(window, where, &adapter))
        return noErr;
    const OSStatus status = adapter->ScrollByWheel(event, axis, delta);
    UpdateCursorAfterContentMoved();
    return status;
}
