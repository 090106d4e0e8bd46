/*
 * Runs drags out of a window's views and steers drags over the window to the view that should take
 * them. StartDrag waits until the mouse has travelled far enough, then stays in TrackDrag until
 * the drag ends. DragEnter, DragWithin, DragLeave and Drop choose a target from the linked list of
 * draggers and pass the event on to it. DragEnter has to come first and DragLeave last, since they
 * set and clear the current drag and the timer that feeds DragWithin. Both halves share
 * sDragSource, by which a drop knows that it landed on the dragger it came from.
 */
#include "controls/CDragManager.h"

#include "HIToolbox/CarbonEventQueue.h"
#include "controls/DragUtilities.h"
#include "controls/DropStatusReport.h"
#include "foundation/DrawingUtilities.h"

#include <cmath>

CDragger* CDragger::sDragSource = nullptr;

namespace {

constexpr EventTimerInterval kAutoScrollInterval = 1.0 / 60.0;
// How long one wait for the mouse lasts before the button state is asked again.
constexpr EventTimeout kThresholdPollInterval = 0.25;

// Waits until the mouse has moved the drag-initiation distance from the
// global point (true) or the button was released first (false).
bool WaitForDragThreshold(HIPoint start) {
    // Stands as the threshold if the call below leaves the distance unwritten.
    HISize distance = {4, 4};
    EventTime time = 0;
    HIMouseTrackingGetParameters(kMouseParamsDragInitiation, &time, &distance);
    static const EventTypeSpec kMouseTypes[] = {{kEventClassMouse, kEventMouseDragged},
                                                {kEventClassMouse, kEventMouseUp}};
    for (;;) {
        EventRef event = nullptr;
        // The true argument takes the event off the queue, so it has to be released below, and a
        // mouse-up that ends the wait is used up here.
        const OSStatus status =
            ReceiveNextEvent(GetEventTypeCount(kMouseTypes), kMouseTypes, kThresholdPollInterval, true, &event);
        if (status == eventLoopTimedOutErr) {
            // Asking for the button itself ends the wait even if the mouse-up never arrives as an
            // event.
            if (GetCurrentButtonState() == 0)
                return false;
            continue;
        }
        if (status != noErr || !event)
            return false;
        const UInt32 kind = GetEventKind(event);
        // Keeps the start point if the location cannot be read, which then counts as no movement.
        HIPoint where = start;
        GetEventParameter(event, kEventParamMouseLocation, typeHIPoint, nullptr, sizeof where, nullptr, &where);
        ReleaseEvent(event);
        if (kind != kEventMouseDragged)
            return false;
        // One axis is enough: with a distance of 4 by 4 and a press at (100, 100), the point (103,
        // 103) keeps waiting while (104, 100) starts the drag.
        if (std::fabs(where.x - start.x) >= distance.width || std::fabs(where.y - start.y) >= distance.height)
            return true;
    }
}

}  // namespace

// ---------------------------------------------------------------------------
// CDragger

CDragger::CDragger(CDragManager* theManager) : manager(theManager) {
    // The manager keeps a bare pointer and the destructor calls back into it, so a manager must
    // outlive its draggers.
    if (manager)
        manager->AddDragger(this);
}

CDragger::~CDragger() {
    if (manager)
        manager->RemoveDragger(this);
}

OSErr CDragger::SendDragData(DragRef, DragItemRef, FlavorType) { return cantGetFlavorErr; }

bool CDragger::ContainsPoint(FloatPoint where) {
    ObjectRef<HIShapeRef> shape = CopyDragSourceShape();
    // The default CopyDragSourceShape gives a null shape, so a dragger that overrides neither
    // method never starts a drag.
    if (shape.IsNull())
        return false;
    const CGPoint point = where.ToCGPoint();
    return HIShapeContainsPoint(shape, &point);
}

OSErr CDragger::SetDragImage(DragRef) { return noErr; }

ObjectRef<HIShapeRef> CDragger::CopyDragSourceShape() { return {}; }

void CDragger::DragFinished(DragRef, OSErr) {}

OSErr CDragger::SendProc(FlavorType flavor, void* refcon, DragItemRef item, DragRef drag) {
    // The Drag Manager calls this through a C callback, and no exception may unwind through its
    // frames, so a throw becomes a missing flavour.
    try {
        return static_cast<CDragger*>(refcon)->SendDragData(drag, item, flavor);
    } catch (...) {
        return cantGetFlavorErr;
    }
}

bool CDragger::StartDrag(FloatPoint where, EventModifiers modifiers, OSStatus* status) {
    OSStatus ignored = noErr;
    OSStatus& result = status ? *status : ignored;
    result = noErr;
    const WindowRef window = manager ? manager->GetWindow() : nullptr;
    const HIPoint screen = ConvertContentPointToScreen(window, where.ToCGPoint());
    if (!ContainsPoint(where))
        return false;
    if (!WaitForDragThreshold(screen))
        return false;

    // TrackDrag is given the position of the press, not the point where the threshold was crossed.
    EventRecord event;
    event.what = nullEvent;
    event.message = 0;
    event.when = 0;
    event.where = FloatPoint::FromCGPoint(screen).ToQDPoint();
    event.modifiers = modifiers;

    // The process's drag source, cleared however the drag ends.
    struct StDragSource {
        explicit StDragSource(CDragger* source) { sDragSource = source; }
        // Runs as StartDrag returns, after TrackDrag and DragFinished, so both a drop inside this
        // process and DragFinished still see the source.
        ~StDragSource() { sDragSource = nullptr; }
    } source(this);
    DragRef drag = nullptr;
    result = NewDrag(&drag);
    if (result == noErr)
        result = RunDrag(event, drag);
    // Comes before DisposeDrag so that an override can still read the drag.
    DragFinished(drag, static_cast<OSErr>(result));
    if (drag)
        DisposeDrag(drag);
    return true;
}

OSStatus CDragger::RunDrag(const EventRecord& event, DragRef drag) {
    OSStatus status = AddDragFlavors(drag);
    if (status != noErr)
        return status;
    SetDragImage(drag);
    // Has to be in place before TrackDrag, during which a receiver may ask for promised flavours.
    // The pointer passed here comes back to SendProc as its refcon.
    status = SetDragSendProc(drag, NewDragSendDataUPP(SendProc), this);
    if (status != noErr)
        return status;
    status = TrackDrag(drag, &event, nullptr);
    if (status != noErr)
        return status;
    // The drop action is known only after TrackDrag. A cancelled drag has already returned above,
    // so its source is not deleted.
    if (DragActionIsDelete(drag))
        status = DeleteDragSource(drag);
    return status;
}

// ---------------------------------------------------------------------------
// CDragManager

CDragManager::~CDragManager() { RemoveAutoScrollTimer(); }

void CDragManager::DetachWindow() {
    window = nullptr;
    currentTarget = nullptr;
}

// Appends at the tail, because the searches take the first match and so depend on construction
// order. The dragger must not be in a list already, since its next link is reset.
void CDragManager::AddDragger(CDragger* dragger) {
    if (!dragger)
        return;
    dragger->next = nullptr;
    if (last)
        last->next = dragger;
    else
        first = dragger;
    last = dragger;
}

void CDragManager::RemoveDragger(CDragger* dragger) {
    CDragger* previous = nullptr;
    for (CDragger* each = first; each; previous = each, each = each->next) {
        if (each != dragger)
            continue;
        if (previous)
            previous->next = each->next;
        else
            first = each->next;
        // Removing C from A, B, C moves last back to B; removing a sole dragger leaves both first
        // and last null.
        if (last == each)
            last = previous;
        each->next = nullptr;
        return;
    }
}

void CDragManager::ShowDraggerHilite(CDragger* dragger, bool show) {
    if (!dragger)
        return;
    // The shape is asked for again when hiding, so a dragger should return the same area it gave
    // for showing.
    ObjectRef<HIShapeRef> shape = dragger->CopyDragHiliteShape();
    if (shape.IsValid())
        ShowDragHilite(shape, show);
}

CDragger* CDragManager::FindDragSourceAt(Point where) const {
    for (CDragger* each = first; each; each = each->next)
        if (each->ContainsDropPoint(where))
            return each;
    return nullptr;
}

CDragManager::DragPosition CDragManager::ReadDragPosition(DragRef drag) const {
    DragPosition position;
    GetDragAttributes(drag, &position.attributes);
    Point mouse = {0, 0};
    Point pinned = {0, 0};
    GetDragMouse(drag, &mouse, &pinned);
    // The Drag Manager reports global screen points, while the draggers test points in window
    // content coordinates.
    const auto toContent = [this](Point global) {
        const HIPoint content = ConvertScreenPointToContent(window, HIPoint{CGFloat(global.h), CGFloat(global.v)});
        return FloatPoint::FromCGPoint(content).ToQDPoint();
    };
    position.mouse = toContent(mouse);
    position.pinnedMouse = toContent(pinned);
    return position;
}

CDragger* CDragManager::FindDropTarget(Point where, DragRef drag) const {
    // Where draggers overlap, one that refuses the drag lets a later one under the same point take
    // it.
    for (CDragger* each = first; each; each = each->next)
        if (each->ContainsDropPoint(where) && each->CanAcceptDrag(drag))
            return each;
    return nullptr;
}

// A drag of a dragger's own content shows no highlight on it until the drag
// has left the sender window.
void CDragManager::ShowTargetHilite(CDragger* target, DragAttributes attributes) {
    if (!target)
        return;
    // Tested only when a target is entered, so a source that keeps the drag gets no highlight
    // later on.
    if ((attributes & kDragHasLeftSenderWindow) || target != CDragger::GetDragSource())
        ShowDraggerHilite(target, true);
}

void CDragManager::HideDragHilite(DragRef) {
    if (currentTarget)
        ShowDraggerHilite(currentTarget, false);
}

bool CDragManager::DragEnter(DragRef drag) {
    const DragPosition position = ReadDragPosition(drag);
    currentTarget = FindDropTarget(position.pinnedMouse, drag);
    if (currentTarget) {
        currentTarget->DragEnter(drag);
        ShowTargetHilite(currentTarget, position.attributes);
    }
    currentDrag = drag;
    InstallAutoScrollTimer();
    return true;
}

void CDragManager::DragWithin(DragRef drag) {
    const DragPosition position = ReadDragPosition(drag);
    CDragger* found = FindDropTarget(position.pinnedMouse, drag);
    // Moving from A to B sends A its leave and hides its highlight before B is entered. Over a
    // gap, found is null and only the leave happens. A new target gets its first DragWithin on the
    // next call.
    if (found != currentTarget) {
        if (currentTarget) {
            currentTarget->DragLeave(drag);
            ShowDraggerHilite(currentTarget, false);
        }
        if (found) {
            found->DragEnter(drag);
            ShowTargetHilite(found, position.attributes);
        }
        currentTarget = found;
    } else if (currentTarget) {
        currentTarget->DragWithin(drag);
    }
}

void CDragManager::DragLeave(DragRef drag) {
    if (currentTarget) {
        currentTarget->DragLeave(drag);
        ShowDraggerHilite(currentTarget, false);
        currentTarget = nullptr;
    }
    // Cleared along with the timer so that no later tick uses a drag that is gone.
    currentDrag = nullptr;
    RemoveAutoScrollTimer();
}

OSStatus CDragManager::Drop(DragRef drag) {
    // The highlight goes first, before ReceiveDrop can change the content beneath it.
    HideDragHilite(drag);
    if (!currentTarget)
        return userCanceledErr;
    SInt16 mouseUpModifiers = 0;
    const bool optionDown =
        GetDragModifiers(drag, nullptr, nullptr, &mouseUpModifiers) == noErr && (mouseUpModifiers & optionKey);
    // Still valid here for a local drag, because StartDrag is waiting inside TrackDrag.
    const bool fromDragSource = currentTarget == CDragger::GetDragSource();
    const OSStatus status = currentTarget->ReceiveDrop(drag, fromDragSource, optionDown);
    if (status == dragNotAcceptedErr || status == userCanceledErr)
        return status;
    ReportDropStatus(status);
    return status;
}

void CDragManager::InstallAutoScrollTimer() {
    // A second DragEnter without a leave would otherwise lose the old timer and leave it running.
    RemoveAutoScrollTimer();
    InstallEventLoopTimer(GetCurrentEventLoop(), 0, kAutoScrollInterval, AutoScrollTimerFired, this,
                          &autoScrollTimer);
}

void CDragManager::RemoveAutoScrollTimer() {
    if (!autoScrollTimer)
        return;
    RemoveEventLoopTimer(autoScrollTimer);
    autoScrollTimer = nullptr;
}

void CDragManager::AutoScrollTimerFired(EventLoopTimerRef, void* userData) {
    auto* manager = static_cast<CDragManager*>(userData);
    // Takes the same path as a mouse move, so a resting mouse still gives the target its
    // DragWithin, and a target that has scrolled away is replaced.
    if (manager->currentDrag)
        manager->DragWithin(manager->currentDrag);
}
