#pragma once
// How the lists follow the mouse while its button is held. The window
// framework has the full tracking loop (keys typed meanwhile are kept and
// posted again); it lives above this library, so the lists reach it through
// this hook, which the application installs at start-up. Without it the
// lists use the toolbox's own tracking call directly.

#include "HIToolbox/CarbonEventLoop.h"
#include "controls/FloatPoint.h"

struct ListMouseTracker {
    // True while the button is still down; waits up to the timeout
    // (kEventDurationForever: no limit) for the next mouse movement and
    // updates the point (window content coordinates).
    bool (*trackMouse)(EventTimeout timeout, FloatPoint* inOutPoint) = nullptr;
    // True when the held mouse moves the drag distance from (v, h).
    bool (*waitForDragStart)(float v, float h) = nullptr;
};

// Null members restore the toolbox forms.
void SetListMouseTracker(const ListMouseTracker& tracker);
bool ListTrackMouse(EventTimeout timeout, FloatPoint* inOutPoint);
bool ListWaitForDragStart(float v, float h);
// While one lives, the points of ListTrackMouse are in the coordinates of a
// host view whose origin lies at `origin` (window content coordinates).
class StListTrackingOrigin {
public:
    explicit StListTrackingOrigin(FloatPoint origin);
    ~StListTrackingOrigin();
    StListTrackingOrigin(const StListTrackingOrigin&) = delete;
    StListTrackingOrigin& operator=(const StListTrackingOrigin&) = delete;

private:
    FloatPoint fSaved;
};

// The double-click interval the lists use, in seconds.
double ListDoubleClickInterval();
// The key-repeat delay type-to-select measures its time-out from, in seconds.
double ListKeyRepeatDelay();
