#include "controls/GestureEventAdapter.h"

#include "controls/CursorUpdateHook.h"
#include "foundation/DrawingUtilities.h"

#include <algorithm>
#include <vector>

namespace {

std::vector<GestureEventAdapter*>* gAdapters = nullptr;  // made on first registration, kept
EventHandlerRef gHandler = nullptr;

}  // namespace

GestureEventAdapter::GestureEventAdapter() { GestureEventDispatcher::Register(this); }

GestureEventAdapter::~GestureEventAdapter() { GestureEventDispatcher::Unregister(this); }

OSStatus GestureEventDispatcher::Register(GestureEventAdapter* adapter) {
    if (!gAdapters)
        gAdapters = new std::vector<GestureEventAdapter*>;
    if (!gHandler) {
        static const EventTypeSpec kGestures[] = {
            {kEventClassGesture, kEventGestureStarted}, {kEventClassGesture, kEventGestureEnded},
            {kEventClassGesture, kEventGestureMagnify}, {kEventClassGesture, kEventGestureSwipe},
            {kEventClassGesture, kEventGestureRotate},
        };
        if (OSStatus status = InstallApplicationEventHandler(HandleGestureEvent, std::size(kGestures), kGestures,
                                                             nullptr, &gHandler)) {
            gHandler = nullptr;
            return status;
        }
    }
    gAdapters->push_back(adapter);
    return noErr;
}

OSStatus GestureEventDispatcher::Unregister(GestureEventAdapter* adapter) {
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

bool GestureEventDispatcher::IsHandlerInstalled() { return gHandler != nullptr; }

bool GestureEventDispatcher::FindAdapterAt(WindowRef window, Point where, GestureEventAdapter** outAdapter) {
    *outAdapter = nullptr;
    if (!gAdapters)
        return false;
    for (GestureEventAdapter* adapter : *gAdapters) {
        WindowRef target = nullptr;
        QDRect bounds = {0, 0, 0, 0};
        adapter->GetGestureTarget(&target, &bounds);
        if (target == window && where.v >= bounds.top && where.v <= bounds.bottom && where.h >= bounds.left &&
            where.h <= bounds.right) {
            *outAdapter = adapter;
            return true;
        }
    }
    return false;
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
    UpdateCursorAfterContentMoved();
    return status;
}
