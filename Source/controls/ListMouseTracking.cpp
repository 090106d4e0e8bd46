#include "controls/ListMouseTracking.h"

#include "HIToolbox/CarbonEventQueue.h"
#include "HIToolbox/HIViewExtras.h"

#include <cmath>

namespace {

ListMouseTracker gTracker;

bool ToolboxTrackMouse(EventTimeout timeout, FloatPoint* inOutPoint) {
    Point where = inOutPoint ? inOutPoint->ToQDPoint() : Point{};
    UInt32 modifiers = 0;
    MouseTrackingResult result = 0;
    if (TrackMouseLocationWithOptions(nullptr, 0, timeout, &where, &modifiers, &result) != noErr)
        return false;
    if (inOutPoint && result != kMouseTrackingTimedOut)
        *inOutPoint = FloatPoint::FromQDPoint(where);
    return result != kMouseTrackingMouseUp && result != kMouseTrackingUserCancelled;
}

bool ToolboxWaitForDragStart(float v, float h) {
    EventTime time = 0;
    HISize distance = {4, 4};
    HIMouseTrackingGetParameters(kMouseParamsDragInitiation, &time, &distance);
    FloatPoint where = {v, h};
    while (ToolboxTrackMouse(kEventDurationForever, &where)) {
        if (std::fabs(where.h - h) >= distance.width || std::fabs(where.v - v) >= distance.height)
            return true;
    }
    return false;
}

}  // namespace

void SetListMouseTracker(const ListMouseTracker& tracker) { gTracker = tracker; }

bool ListTrackMouse(EventTimeout timeout, FloatPoint* inOutPoint) {
    return (gTracker.trackMouse ? gTracker.trackMouse : ToolboxTrackMouse)(timeout, inOutPoint);
}

bool ListWaitForDragStart(float v, float h) {
    return (gTracker.waitForDragStart ? gTracker.waitForDragStart : ToolboxWaitForDragStart)(v, h);
}

double ListDoubleClickInterval() { return PlatformDoubleClickInterval(); }
double ListKeyRepeatDelay() { return PlatformKeyRepeatDelay(); }
