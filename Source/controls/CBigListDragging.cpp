// The list-level drag protocol of CBigList: the Drag Manager handlers of a
// window (shared by its lists), the list's own flavour, internal and foreign
// drops, the drag image and starting a drag from a click.
//
// An internal drop names its source list by address. The address is taken
// only from a flavour that only this process can see (sender-only), only
// with the size of a pointer, and only when it names a live list with drag
// handlers; anything else is a foreign drop or is refused.

#include "controls/CBigList.h"

#include "HIToolbox/CarbonEvents.h"
#include "HIToolbox/KeyModifiers.h"
#include "controls/ListMouseTracking.h"
#include "foundation/DrawingUtilities.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <utility>
#include <vector>

namespace {

// Drag bookkeeping that all lists share. The pointers are not owned; RemoveDragHandlers takes a
// list out of lists, source and target, so none of them names it afterwards.
struct DragState {
    std::map<WindowRef, int> listsPerWindow;
    std::vector<CBigList*> lists;  // every list with drag handlers, in installation order
    CBigList* source = nullptr;    // while TrackDrag runs
    CBigList* target = nullptr;    // the list under the drag
};

DragState& State() {
    static DragState state;
    return state;
}

CBigList* ListOf(BigListRec* record) { return static_cast<CBigList*>(BigListGetRefCon(record)); }

// Rounds outward so that partly covered points count: top 10.4 becomes 10 and bottom 50.2 becomes
// 51.
Rect Outward(const Rect& r) {
    return Rect(std::floor(r.top), std::floor(r.left), std::ceil(r.bottom), std::ceil(r.right));
}

constexpr double kDragTrackingInterval = 1.0 / 60;

}  // namespace

// Compares addresses only and never follows the pointer, so it can also be asked about a list that
// has already gone.
bool CBigList::IsLiveDragList(const CBigList* list) {
    const auto& lists = State().lists;
    return list && std::find(lists.begin(), lists.end(), list) != lists.end();
}

CBigList* CBigList::GetDragSourceList() { return State().source; }

void CBigList::InstallDragHandlers() {
    if (fDragHandlersInstalled || !fWindow)
        return;
    DragState& state = State();
    // The count decides who installs: the first list of a window takes it from 0 to 1 and installs
    // both handlers, a second takes it to 2 and only registers itself. The thunks find their lists
    // through State, so no refcon is passed.
    if (state.listsPerWindow[fWindow]++ == 0) {
        InstallTrackingHandler(DragTrackingThunk, fWindow, nullptr);
        InstallReceiveHandler(DragReceiveThunk, fWindow, nullptr);
    }
    state.lists.push_back(this);
    BigListSetTrackProc(fRecord, TrackProc);
    fDragHandlersInstalled = true;
}

void CBigList::RemoveDragHandlers() {
    if (!fDragHandlersInstalled)
        return;
    DragState& state = State();
    state.lists.erase(std::remove(state.lists.begin(), state.lists.end(), this), state.lists.end());
    // Without this, DragReceiveThunk could still call a list that has left the registry.
    if (state.source == this)
        state.source = nullptr;
    if (state.target == this)
        state.target = nullptr;
    // fWindow must still be the window of the installation, since it is the key of the count. Only
    // the window's last list takes the handlers down.
    if (--state.listsPerWindow[fWindow] == 0) {
        state.listsPerWindow.erase(fWindow);
        RemoveTrackingHandler(DragTrackingThunk, fWindow);
        RemoveReceiveHandler(DragReceiveThunk, fWindow);
    }
    fDragHandlersInstalled = false;
}

OSErr CBigList::DragTrackingThunk(DragTrackingMessage message, WindowRef window, void*, DragRef drag) {
    const std::vector<CBigList*> lists = State().lists;  // a handler may remove lists
    for (CBigList* list : lists) {
        if (list->fWindow != window || !IsLiveDragList(list))
            continue;
        if (const OSErr status = list->DragTrackingHandler(message, window, drag); status != noErr)
            return status;
    }
    return noErr;
}

OSErr CBigList::DragReceiveThunk(WindowRef window, void*, DragRef drag) {
    CBigList* target = State().target;
    if (!target || target->fWindow != window || !target->IsShown())
        return dragNotAcceptedErr;
    return target->DragReceiveHandler(window, drag);
}

FloatPoint CBigList::ListPointFromScreen(HIPoint screen) const {
    HIPoint local = ConvertScreenPointToContent(fWindow, screen);
    if (fHostView) {
        HIViewRef content = nullptr;
        if (HIViewFindByID(HIViewGetRoot(fWindow), kHIViewWindowContentID, &content) == noErr && content)
            HIViewConvertPoint(&local, content, fHostView);
    }
    return FloatPoint{float(local.y), float(local.x)};
}

HIPoint CBigList::ScreenPointFromList(FloatPoint point) const {
    HIPoint local = CGPointMake(point.h, point.v);
    if (fHostView) {
        HIViewRef content = nullptr;
        if (HIViewFindByID(HIViewGetRoot(fWindow), kHIViewWindowContentID, &content) == noErr && content)
            HIViewConvertPoint(&local, fHostView, content);
    }
    return ConvertContentPointToScreen(fWindow, local);
}

bool CBigList::IsInDragTrackingArea(DragRef, FloatPoint point) {
    if (!fRecord)
        return false;
    // Bounds of top 20, left 0, bottom 220 and right 200 accept h from 0 to 185 and v from 5 to
    // 235: the right 15 points are left out, while 15 points above and below still count.
    const Rect b = Outward(fRecord->bounds);
    return point.h >= b.left && point.h <= b.right - 15 && point.v >= b.top - 15 && point.v <= b.bottom + 15;
}

OSErr CBigList::DragTrackingHandler(DragTrackingMessage message, WindowRef window, DragRef drag) {
    DragState& state = State();
    switch (message) {
    case kDragTrackingEnterWindow:
        delete fDragTrackingTimer;
        fDragTrackingTimer = CTimer::NewTimer(this, 0, nullptr, kDragTrackingInterval, true);
        fDragTrackingWindow = window;
        fDragTrackingDrag = drag;
        // A row kept from an earlier pass through the window must not decide this drop. The enter
        // message then goes on as a first move.
        fRowAtLeave = -1;
        [[fallthrough]];
    case kDragTrackingInWindow: {
        if (!IsShown())
            return noErr;
        Point mouse = {0, 0};
        if (GetDragMouse(drag, &mouse, nullptr) != noErr)
            return noErr;
        const FloatPoint point = ListPointFromScreen(CGPointMake(mouse.h, mouse.v));
        if (IsInDragTrackingArea(drag, point)) {
            const OSStatus status = BigListDragTrack(fRecord, drag, point.v, point.h);
            state.target = this;
            if (status != noErr) {
                BigListEndDragTrack(fRecord);
                state.target = nullptr;
                return OSErr(status);
            }
        } else if (state.target == this) {
            // Only the current target ends its tracking here. The other lists of the window get
            // the same message with the point outside their area and must not clear a target that
            // is not theirs.
            BigListEndDragTrack(fRecord);
            state.target = nullptr;
        }
        return noErr;
    }
    case kDragTrackingLeaveWindow:
        // The drag leaves the window also just before it is dropped there:
        // the row is kept for the receive handler.
        fRowAtLeave = BigListEndDragTrack(fRecord);
        [[fallthrough]];
    // The target stays set in both leave cases, because DragReceiveThunk needs it when a drop
    // follows.
    case kDragTrackingLeaveHandler:
        delete fDragTrackingTimer;
        fDragTrackingTimer = nullptr;
        fDragTrackingDrag = nullptr;
        return noErr;
    default:
        return noErr;
    }
}

OSErr CBigList::DragReceiveHandler(WindowRef, DragRef drag) {
    if (!IsShown())
        return userCanceledErr;
    if (State().target != this)
        return dragNotAcceptedErr;
    SInt16 mouseUpModifiers = 0;
    GetDragModifiers(drag, nullptr, nullptr, &mouseUpModifiers);
    // Option as held at mouse-up, not when the drag began, is what counts.
    return AcceptDrop(drag, State().source == this, (UInt16(mouseUpModifiers) & optionKey) != 0);
}

OSErr CBigList::AcceptDrop(DragRef drag, bool fromThisList, bool optionKey) {
    int row = BigListEndDragTrack(fRecord);
    // Tracking may have ended with the leave message, so the row kept then stands in. Exchanging
    // it for -1 uses it up: with 4 kept, this drop gets row 4 and a later one cannot pick it up
    // again.
    if (row < 0)
        row = std::exchange(fRowAtLeave, -1);
    if (row >= 0 && HasOwnDragFlavor()) {
        UInt16 count = 0;
        if (const OSErr status = CountDragItems(drag, &count); status != noErr)
            return status;
        if (count == 0)
            return dragNotAcceptedErr;
        // Drag items are numbered from 1. Items without the list's own sender-only flavour are
        // passed over; if none has it, the drop is handled as a foreign one.
        for (UInt16 index = 1; index <= count; ++index) {
            DragItemRef item = 0;
            if (GetDragItemReferenceNumber(drag, index, &item) != noErr || item != kBigListOwnFlavorItem)
                continue;
            FlavorFlags flags = 0;
            if (GetFlavorFlags(drag, item, fDragFlavor, &flags) != noErr || !(flags & flavorSenderOnly))
                continue;
            CBigList* source = nullptr;
            Size size = sizeof source;
            if (GetFlavorData(drag, item, fDragFlavor, &source, &size, 0) != noErr)
                continue;
            // Once data has been read, a mismatch refuses the whole drop instead of trying further
            // items. The source is checked as a mere address before anything is called on it.
            if (size != Size(sizeof source) || !IsLiveDragList(source) || source != State().source)
                return dragNotAcceptedErr;
            return ReceiveInternalDrop(source, row, fromThisList, optionKey);
        }
    }
    return ReceiveForeignDrop(drag, fromThisList, optionKey, row);
}

OSErr CBigList::ReceiveInternalDrop(CBigList* source, int row, bool sameList, bool copy) {
    const OSErr status = HandleInternalDrop(source, row, sameList, copy);
    return status != noErr ? status : dragNotAcceptedErr;
}

OSErr CBigList::DragSendThunk(FlavorType flavor, void* refcon, DragItemRef item, DragRef drag) {
    auto* list = static_cast<CBigList*>(refcon);
    // The refcon may name a list that went away during the drag, so it is looked up before its
    // method is called.
    return IsLiveDragList(list) ? list->SendDragData(flavor, item, drag) : cantGetFlavorErr;
}

OSErr CBigList::InstallDragSendProc(DragRef drag) { return SetDragSendProc(drag, DragSendThunk, this); }

OSErr CBigList::AddDragFlavors(DragRef drag) {
    if (!HasOwnDragFlavor())
        return noErr;
    // No data is given, which makes the flavour a promise: the Drag Manager asks the send proc for
    // it when a receiver reads it. RunDrag therefore installs that proc too.
    return AddDragItemFlavor(drag, kBigListOwnFlavorItem, fDragFlavor, nullptr, 0, flavorSenderOnly);
}

OSErr CBigList::SendDragData(FlavorType flavor, DragItemRef item, DragRef drag) {
    if (State().source != this || flavor != fDragFlavor)
        return cantGetFlavorErr;
    CBigList* self = this;
    // The data is the list's address itself, 8 bytes in a 64-bit process; AcceptDrop compares that
    // size.
    return SetDragItemFlavorData(drag, item, flavor, &self, sizeof self, 0);
}

OSStatus CBigList::SetDragImage(DragRef drag) {
    OSStatus status = noErr;
    HIShapeRef shape = BigListCopySelectedRowsShape(fRecord, true, &status);
    if (!shape)
        return status;
    fRenderingDragImage = true;
    CGImageRef image = BigListCreateDragImage(fRecord, shape);
    fRenderingDragImage = false;
    if (image) {
        CGRect bounds;
        HIShapeGetBounds(shape, &bounds);
        HIPoint mouse = CGPointZero;
        HIGetMousePosition(kHICoordSpaceScreenPixel, nullptr, &mouse);
        // The offset runs from the mouse to the image's corner: a shape at x 100, y 200 with the
        // mouse at 130, 210 gives -30, -10, so the image starts 30 left of the pointer and 10
        // above it.
        const HIPoint offset = CGPointMake(bounds.origin.x - mouse.x, bounds.origin.y - mouse.y);
        status = SetDragImageWithCGImage(drag, image, &offset, 0);
        CGImageRelease(image);
    }
    CFRelease(shape);
    return status;
}

OSErr CBigList::RunDrag(DragRef drag, FloatPoint point) {
    OSErr status = InstallDragSendProc(drag);
    // DragDidEnd depends on this alone, so it also runs when the flavours or the image fail and
    // TrackDrag is never reached.
    const bool sendInstalled = status == noErr;
    if (status == noErr)
        status = AddDragFlavors(drag);
    if (status == noErr)
        status = OSErr(SetDragImage(drag));
    if (status == noErr) {
        const HIPoint global = ScreenPointFromList(point);
        EventRecord event;
        event.what = mouseDown;
        event.where = Point{SInt16(global.y), SInt16(global.x)};
        // Event times are in seconds, while an event record counts ticks of a sixtieth: 2.5
        // seconds become 150.
        event.when = UInt32(GetCurrentEventTime() * 60);
        // A drop in this process is received while TrackDrag runs. The receive handler compares
        // its list with this to recognise a drop on the source, and SendDragData answers only
        // while it is set.
        State().source = this;
        status = TrackDrag(drag, &event, nullptr);
        if (State().source == this)
            State().source = nullptr;
    }
    if (sendInstalled)
        DragDidEnd();
    return status;
}

OSErr CBigList::StartRowDrag(FloatPoint point) {
    fDragStarted = true;
    DragRef drag = nullptr;
    OSErr status = NewDrag(&drag);
    if (status != noErr)
        return status;
    status = RunDrag(drag, point);
    DisposeDrag(drag);
    return status != noErr ? status : userCanceledErr;
}

OSErr CBigList::TrackRowDrag(FloatPoint point, UInt32 modifiers, int anchorRow) {
    // Command, Shift and contextual clicks keep the engine's own tracking and start no drag here.
    if ((modifiers & (cmdKey | shiftKey)) || IsShowContextualMenuEvent(GetCurrentEvent()))
        return BigListDefaultTrackProc(fRecord, point.v, point.h, short(modifiers), anchorRow);
    if (!ListWaitForDragStart(point.v, point.h))
        return noErr;
    return StartRowDrag(point);
}

short CBigList::TrackProc(BigListRec* record, float v, float h, short modifiers, int anchorRow) {
    CBigList* list = ListOf(record);
    if (!list)
        return BigListDefaultTrackProc(record, v, h, modifiers, anchorRow);
    // Going through UInt16 avoids sign extension: modifiers of 0x8100 stay 0x8100 instead of
    // widening to 0xFFFF8100.
    return short(list->TrackRowDrag(FloatPoint{v, h}, UInt16(modifiers), anchorRow));
}

int CBigList::GetDropRow(FloatPoint, bool* between) {
    if (between)
        *between = false;
    return 0;
}

void CBigList::ShowDropHighlight(int, bool, bool) {}

int CBigList::DropRowProc(BigListRec* record, float v, float h, bool* between) {
    CBigList* list = ListOf(record);
    // A list that takes no drops answers row 0 without asking GetDropRow, so an override is not
    // consulted for it.
    if (!list || !list->fAcceptsDrops) {
        if (between)
            *between = false;
        return 0;
    }
    return list->GetDropRow(FloatPoint{v, h}, between);
}

void CBigList::DropFeedbackProc(BigListRec* record, int row, bool show, bool between) {
    CBigList* list = ListOf(record);
    if (list && list->fAcceptsDrops)
        list->ShowDropHighlight(row, show, between);
}
