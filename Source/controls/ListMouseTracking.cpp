/*
 * Follows the held mouse for the lists, through the installed tracker's functions or, where a
 * member is null, through the toolbox. The tracker and the current origin are globals.
 * ListTrackMouse adds the origin to a point on the way in and takes it off on the way out, so
 * callers keep to their own coordinates.
 */
#include "controls/ListMouseTracking.h"

#include "HIToolbox/CarbonEventQueue.h"
#include "HIToolbox/HIViewExtras.h"

#include <cmath>

namespace {

ListMouseTracker gTracker;
FloatPoint gOrigin;

bool ToolboxTrack(OptionBits options, EventTimeout timeout, FloatPoint* inOutPoint) {
    Point where = inOutPoint ? inOutPoint->ToQDPoint() : Point{};
    UInt32 modifiers = 0;
    MouseTrackingResult result = 0;
    if (TrackMouseLocationWithOptions(nullptr, options, timeout, &where, &modifiers, &result) != noErr)
        return false;
    // A time-out leaves the caller's point as it was, fractions included, since the round trip
    // through 16-bit integers would cut 10.7 to 10.
    if (inOutPoint && result != kMouseTrackingTimedOut)
        *inOutPoint = FloatPoint::FromQDPoint(where);
    return result != kMouseTrackingMouseUp && result != kMouseTrackingUserCancelled;
}

bool ToolboxTrackMouse(EventTimeout timeout, FloatPoint* inOutPoint) { return ToolboxTrack(0, timeout, inOutPoint); }

bool ToolboxWaitForDragStart(float v, float h) {
    EventTime time = 0;
    HISize distance = {4, 4};
    HIMouseTrackingGetParameters(kMouseParamsDragInitiation, &time, &distance);
    FloatPoint where = {v, h};
    // The release stays queued, so that the click's own tracking ends on it.
    while (ToolboxTrack(kTrackMouseLocationOptionDontConsumeMouseUp, kEventDurationForever, &where)) {
        // Either axis is enough: with the distance at 4, a move from h 10 to 14 starts a drag.
        if (std::fabs(where.h - h) >= distance.width || std::fabs(where.v - v) >= distance.height)
            return true;
    }
    return false;
}

}  // namespace

void SetListMouseTracker(const ListMouseTracker& tracker) { gTracker = tracker; }

bool ListTrackMouse(EventTimeout timeout, FloatPoint* inOutPoint) {
    FloatPoint point = inOutPoint ? *inOutPoint : FloatPoint{};
    // With an origin of v 20, a list's v 5 goes out as 25, and an answer of 30 comes back as 10.
    point.v += gOrigin.v;
    point.h += gOrigin.h;
    const bool down = (gTracker.trackMouse ? gTracker.trackMouse : ToolboxTrackMouse)(timeout, &point);
    if (inOutPoint)
        *inOutPoint = FloatPoint{point.v - gOrigin.v, point.h - gOrigin.h};
    return down;
}

// Saving the former origin lets these scopes nest, provided they end in reverse order.
StListTrackingOrigin::StListTrackingOrigin(FloatPoint origin) : fSaved(gOrigin) { gOrigin = origin; }
StListTrackingOrigin::~StListTrackingOrigin() { gOrigin = fSaved; }

bool ListWaitForDragStart(float v, float h) {
    return (gTracker.waitForDragStart ? gTracker.waitForDragStart : ToolboxWaitForDragStart)(v, h);
}

double ListDoubleClickInterval() { return PlatformDoubleClickInterval(); }
double ListKeyRepeatDelay() { return PlatformKeyRepeatDelay(); }
