// The state of views: visibility, enabling, activation, hilite, drawing,
// features, IDs, commands and properties.

#include "HIToolbox/HIView.h"

#include "Graphics/HIShapeQt.h"
#include "HIToolbox/HIViewInternal.h"
#include "HIToolbox/MacWindowInternal.h"
#include "HIToolbox/StandardControlsInternal.h"

#include <QWidget>

// ---------------------------------------------------------------------------
// State

OSStatus HIViewSetVisible(HIViewRef view, Boolean visible) {
    if (!view)
        return paramErr;
    // The comparison is with the view's own flag, not its effective visibility, so the event
    // follows a change of that flag even when a superview is hidden.
    if (view->visible == bool(visible))
        return noErr;
    view->visible = visible;
    view->UpdateWidget();
    SendControlEvent(view, kEventControlVisibilityChanged);
    return noErr;
}

Boolean HIViewIsVisible(HIViewRef view) { return view && EffectivelyVisible(view); }
// Reports the view's own flag alone, which can be true while HIViewIsVisible answers false.
Boolean HIViewIsLatentlyVisible(HIViewRef view) { return view && view->visible; }
Boolean IsControlVisible(ControlRef control) { return HIViewIsVisible(control); }

namespace {
OSStatus SetEnabled(ControlRef control, bool enabled) {
    if (!control)
        return paramErr;
    // ChangeInherited compares each view's effective state before and after the flag is written,
    // and runs this lambda just for those that differ. Enabling a parent therefore sends nothing
    // to a child whose own flag is still false, and setting the flag to the value it already has
    // tells nobody.
    ChangeInherited(control, &OpaqueControlRef::enabled, enabled, EffectivelyEnabled, [](OpaqueControlRef* v, bool) {
        SendControlEvent(v, kEventControlEnabledStateChanged);
        if (v->widget)
            v->widget->update();
    });
    return noErr;
}
OSStatus SetActive(ControlRef control, bool active) {
    if (!control)
        return paramErr;
    // The same subtree walk as for enabling, but the view's new effective state picks which of the
    // two events it gets.
    ChangeInherited(control, &OpaqueControlRef::active, active, EffectivelyActive, [](OpaqueControlRef* v, bool now) {
        SendControlEvent(v, now ? kEventControlActivate : kEventControlDeactivate);
        if (v->widget)
            v->widget->update();
    });
    return noErr;
}
}  // namespace

OSStatus EnableControl(ControlRef control) { return SetEnabled(control, true); }
OSStatus DisableControl(ControlRef control) { return SetEnabled(control, false); }
Boolean IsControlEnabled(ControlRef control) { return control && EffectivelyEnabled(control); }

Boolean HIViewIsEnabled(HIViewRef view, Boolean* outIsLatentlyEnabled) {
    // The latent answer is written for a null view too, as false, so the caller's variable is set
    // in either case.
    if (outIsLatentlyEnabled)
        *outIsLatentlyEnabled = view && view->enabled;
    return IsControlEnabled(view);
}

OSStatus ActivateControl(ControlRef control) { return SetActive(control, true); }
OSStatus DeactivateControl(ControlRef control) { return SetActive(control, false); }
Boolean IsControlActive(ControlRef control) { return control && EffectivelyActive(control); }

void HiliteControl(ControlRef control, ControlPartCode part) {
    // An unchanged part returns early, so handlers see the event for real changes and no redraw is
    // scheduled for nothing.
    if (!control || control->hilite == part)
        return;
    // The old part is saved before the field is overwritten because the event carries both. By the
    // time handlers run, GetControlHilite already reflects the new part.
    const ControlPartCode old = control->hilite;
    control->hilite = part;
    SendControlEvent(control, kEventControlHiliteChanged, [&](EventRef e) {
        SetEventParameterValue(e, kEventParamControlPreviousPart, typeControlPartCode, old);
        SetEventParameterValue(e, kEventParamControlCurrentPart, typeControlPartCode, part);
    });
    if (control->widget)
        control->widget->update();
}

OSStatus HIViewSetHilite(HIViewRef view, HIViewPartCode part) {
    if (!view)
        return paramErr;
    // HiliteControl returns nothing, so setting the part the view already has still reports noErr
    // here.
    HiliteControl(view, part);
    return noErr;
}

ControlPartCode GetControlHilite(ControlRef control) {
    if (!control)
        return kControlNoPart;
    // A control deactivated itself answers the inactive part, as classic code expects.
    return control->active ? control->hilite : ControlPartCode(kControlInactivePart);
}

// ---------------------------------------------------------------------------
// Drawing

OSStatus HIViewSetNeedsDisplay(HIViewRef view, Boolean needsDisplay) {
    if (!view)
        return paramErr;
    // Passing false does nothing: it does not withdraw an update that was already scheduled. A
    // view without a widget is accepted and ignored.
    if (needsDisplay && view->widget) {
        view->widget->update();
        StandardControlWidgetNeedsDisplay(view);
    }
    return noErr;
}

OSStatus HIViewSetNeedsDisplayInShape(HIViewRef view, HIShapeRef shape, Boolean needsDisplay) {
    if (!view || !shape)
        return paramErr;
    if (needsDisplay && view->widget) {
        QRegion region = HIShapeGetQRegion(shape);
        // The root draws in the window's own widget, so its region has to be shifted vertically
        // into that widget's coordinates. With a menuBarHeight of 22 and a StructureTop() of 5,
        // the region moves down by 17. Other views use the shape unshifted.
        if (view->isRoot && view->window)
            region.translate(0, view->window->menuBarHeight - view->window->StructureTop());
        view->widget->update(region);
    }
    return noErr;
}

OSStatus HIViewSetNeedsDisplayInRect(HIViewRef view, const HIRect* rect, Boolean needsDisplay) {
    if (!view || !rect)
        return paramErr;
    // The shape is a temporary owned by this function; it is released once the region has been
    // handed to the widget, whatever the status.
    HIShapeRef shape = HIShapeCreateWithRect(rect);
    const OSStatus status = HIViewSetNeedsDisplayInShape(view, shape, needsDisplay);
    CFRelease(shape);
    return status;
}

OSStatus HIViewRender(HIViewRef view) {
    if (!view)
        return paramErr;
    // Unlike the update() calls above, which leave painting to the event loop, repaint() paints
    // before it returns. A hidden widget is left alone, and the call still succeeds.
    if (view->widget && view->widget->isVisible())
        view->widget->repaint();
    return noErr;
}

// ---------------------------------------------------------------------------
// Features, IDs, commands, properties

OSStatus HIViewChangeFeatures(HIViewRef view, HIViewFeatures setThese, HIViewFeatures clearThese) {
    if (!view)
        return paramErr;
    // Bits are set first and cleared second, so a bit named in both arguments ends up cleared.
    // Features 0001 with set 0110 and clear 0100 give 0111, then 0011. OfferFocus reads
    // kControlSupportsFocus from this field when no handler answers.
    view->features = (view->features | setThese) & ~clearThese;
    return noErr;
}

OSStatus HIViewGetFeatures(HIViewRef view, HIViewFeatures* outFeatures) {
    if (!view || !outFeatures)
        return paramErr;
    *outFeatures = view->features;
    return noErr;
}

// Hands out the low 32 bits of the same field that HIViewGetFeatures returns whole.
OSStatus GetControlFeatures(ControlRef control, UInt32* outFeatures) {
    if (!control || !outFeatures)
        return paramErr;
    *outFeatures = UInt32(control->features);
    return noErr;
}

OSStatus SetControlID(ControlRef control, const ControlID* id) {
    if (!control || !id)
        return paramErr;
    control->controlID = *id;
    return noErr;
}

OSStatus GetControlID(ControlRef control, ControlID* outID) {
    if (!control || !outID)
        return paramErr;
    *outID = control->controlID;
    return noErr;
}

// Both pairs of ID calls work on the one controlID field. Passing the address of the by-value
// parameter is fine because SetControlID copies the structure before it returns.
OSStatus HIViewSetID(HIViewRef view, HIViewID id) { return SetControlID(view, &id); }
OSStatus HIViewGetID(HIViewRef view, HIViewID* outID) { return GetControlID(view, outID); }

OSStatus SetControlCommandID(ControlRef control, UInt32 commandID) {
    if (!control)
        return paramErr;
    // The command is just stored; no event is sent and nothing is redrawn.
    control->commandID = commandID;
    return noErr;
}

OSStatus GetControlCommandID(ControlRef control, UInt32* outCommandID) {
    if (!control || !outCommandID)
        return paramErr;
    *outCommandID = control->commandID;
    return noErr;
}

OSStatus HIViewSetCommandID(HIViewRef view, UInt32 commandID) { return SetControlCommandID(view, commandID); }
OSStatus HIViewGetCommandID(HIViewRef view, UInt32* outCommandID) { return GetControlCommandID(view, outCommandID); }

OSStatus SetControlProperty(ControlRef control, OSType creator, OSType tag, ByteCount size, const void* data) {
    // Null data is accepted when the size is zero, which stores a property with no bytes.
    if (!control || (!data && size > 0))
        return paramErr;
    control->properties.Set(creator, tag, data, size);
    return noErr;
}

OSStatus GetControlProperty(ControlRef control, OSType creator, OSType tag, ByteCount bufferSize,
                            ByteCount* actualSize, void* buffer) {
    if (!control)
        return paramErr;
    // The size goes through a local, so actualSize may be null, and it is left untouched when the
    // property is not found.
    size_t size = 0;
    if (!control->properties.Get(creator, tag, bufferSize, &size, buffer))
        return errControlPropertyNotFound;
    if (actualSize)
        *actualSize = size;
    return noErr;
}

OSStatus GetControlPropertySize(ControlRef control, OSType creator, OSType tag, ByteCount* outSize) {
    // A zero-length buffer asks for the size without fetching data, so a missing property gives
    // the same error as a normal read.
    return GetControlProperty(control, creator, tag, 0, outSize, nullptr);
}

OSStatus RemoveControlProperty(ControlRef control, OSType creator, OSType tag) {
    if (!control)
        return paramErr;
    // The casts give both arms of the conditional one type. Removing a property that is not there
    // is reported, and callers that do not mind have to ignore that result.
    return control->properties.Remove(creator, tag) ? OSStatus(noErr) : OSStatus(errControlPropertyNotFound);
}

