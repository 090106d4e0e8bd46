// Clicks in a view, as the view the mouse went to handles them when its own
// handlers leave them: a contextual-menu click is offered as 'cntl' 12; a
// view may track the mouse itself on 'cntl' 51 (answering the part in
// 'cprt'); otherwise the part under the press is hilited while the mouse is
// over it, and a release in the same part hits the view ('cntl' 1) and sends
// its command.

#include "HIToolbox/HIViewInternal.h"
#include "HIToolbox/MacWindowInternal.h"

void SendViewHit(OpaqueControlRef* view, ControlPartCode part, UInt32 modifiers) {
    view->retain();
    StEventRef hit(kEventClassControl, kEventControlHit);
    HIViewRef ref = view;
    SetEventParameter(hit, kEventParamDirectObject, typeControlRef, sizeof ref, &ref);
    SetEventParameterValue(hit, kEventParamControlPart, typeControlPartCode, part);
    SetEventParameterValue(hit, kEventParamKeyModifiers, typeUInt32, modifiers);
    SendEventToEventTarget(hit, &view->target);
    if (view->commandID != 0 && !view->destroying) {
        HICommandExtended command;
        command.attributes = kHICommandFromControl;
        command.commandID = view->commandID;
        command.source.control = view;
        StEventRef process(kEventClassCommand, kEventCommandProcess);
        SetEventParameter(process, kEventParamDirectObject, typeHICommand, sizeof command, &command);
        SendEventToEventTarget(process, &view->target);
    }
    view->release();
}

namespace {

// Offers a contextual-menu click to the view and up its tree.
bool OfferedContextualClick(OpaqueControlRef* view, EventRef press, HIPoint local) {
    StEventRef click(kEventClassControl, kEventControlContextualMenuClick);
    HIViewRef ref = view;
    SetEventParameter(click, kEventParamDirectObject, typeControlRef, sizeof ref, &ref);
    SetEventParameterValue(click, kEventParamMouseLocation, typeHIPoint, local);
    SetEventParameter(click, kEventParamEventRef, typeEventRef, sizeof press, &press);
    return SendEventToEventTarget(click, &view->target) == noErr;
}

// Lets a view track the mouse itself; true when it did, with the part it ended in.
bool TrackedByView(OpaqueControlRef* view, EventRef press, HIPoint local, ControlPartCode part, UInt32 modifiers,
                   ControlPartCode* outPart) {
    *outPart = part;
    const OSStatus status = SendControlEvent(
        view, kEventControlTrack,
        [&](EventRef e) {
            SetEventParameterValue(e, kEventParamMouseLocation, typeHIPoint, local);
            SetEventParameterValue(e, kEventParamKeyModifiers, typeUInt32, modifiers);
            SetEventParameterValue(e, kEventParamControlPart, typeControlPartCode, part);
            SetEventParameter(e, kEventParamEventRef, typeEventRef, sizeof press, &press);
        },
        [&](EventRef e, OSStatus result) {
            if (result == noErr)
                GetEventParameterValue(e, kEventParamControlPart, typeControlPartCode, outPart);
        });
    return status == noErr;
}

}  // namespace

OSStatus HandleViewMouse(OpaqueControlRef* view, MacWindow* owner, EventRef event) {
    if ((view->features & kHIViewFeatureIgnoresClicks) || !EffectivelyEnabled(view))
        return eventNotHandledErr;
    HIPoint where;
    if (!GetEventParameterValue(event, kEventParamWindowMouseLocation, typeHIPoint, &where))
        return eventNotHandledErr;
    const HIPoint origin = view->OriginInRoot();
    const HIPoint local = {where.x - origin.x, where.y - origin.y};
    UInt32 modifiers = 0;
    GetEventParameterValue(event, kEventParamKeyModifiers, typeUInt32, &modifiers);
    HIViewPartCode part = kControlNoPart;
    switch (GetEventKind(event)) {
    case kEventMouseDown: {
        if (IsShowContextualMenuEvent(event) && OfferedContextualClick(view, event, local))
            return noErr;
        HIViewGetPartHit(view, &local, &part);
        if (view->features & kControlGetsFocusOnClick)
            SetKeyboardFocus(owner, view, part != kControlNoPart ? part : ControlFocusPart(kControlFocusNextPart));
        ControlPartCode tracked;
        if (TrackedByView(view, event, local, part, modifiers, &tracked)) {
            if (tracked != kControlNoPart && !view->destroying)
                SendViewHit(view, tracked, modifiers);
            return noErr;
        }
        if (part == kControlNoPart)
            return eventNotHandledErr;
        view->trackedPart = part;
        HiliteControl(view, part);
        return noErr;
    }
    case kEventMouseDragged:
        if (view->trackedPart == kControlNoPart)
            return eventNotHandledErr;
        HIViewGetPartHit(view, &local, &part);
        HiliteControl(view, part == view->trackedPart ? part : ControlPartCode(kControlNoPart));
        return noErr;
    case kEventMouseUp: {
        if (view->trackedPart == kControlNoPart)
            return eventNotHandledErr;
        const ControlPartCode tracked = view->trackedPart;
        view->trackedPart = kControlNoPart;
        HIViewGetPartHit(view, &local, &part);
        HiliteControl(view, kControlNoPart);
        if (part == tracked)
            SendViewHit(view, part, modifiers);
        return noErr;
    }
    default:
        return eventNotHandledErr;
    }
}
