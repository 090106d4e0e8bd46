// What a view holds besides its place in the tree: values, text, tagged
// data kept by the view's handlers, and the sizes it answers.

#include "HIToolbox/HIView.h"

#include "CoreFoundation/CFString.h"
#include "HIToolbox/HIViewInternal.h"

#include <algorithm>

namespace {

void SetValues(ControlRef control, SInt32 value, SInt32 minimum, SInt32 maximum) {
    // The maximum is raised to the minimum before clamping, because std::clamp needs an ordered
    // range. A value of 5 with minimum 10 and maximum 3 becomes maximum 10 and value 10.
    maximum = std::max(maximum, minimum);
    value = std::clamp(value, minimum, maximum);
    // Compared after clamping, so a request that changes nothing stays silent: setting 150 on a
    // control already at its maximum of 100 sends no event.
    if (value == control->value && minimum == control->minimum && maximum == control->maximum)
        return;
    // The three fields are stored together before the single event, so a handler that reads them
    // back sees a consistent range.
    control->value = value;
    control->minimum = minimum;
    control->maximum = maximum;
    SendControlEvent(control, kEventControlValueFieldChanged);
    HIViewSetNeedsDisplay(control, true);
}

}  // namespace

SInt32 GetControl32BitValue(ControlRef control) { return control ? control->value : 0; }
SInt32 GetControl32BitMinimum(ControlRef control) { return control ? control->minimum : 0; }
SInt32 GetControl32BitMaximum(ControlRef control) { return control ? control->maximum : 0; }
SInt32 GetControlViewSize(ControlRef control) { return control ? control->viewSize : 0; }

void SetControl32BitValue(ControlRef control, SInt32 value) {
    if (control)
        SetValues(control, value, control->minimum, control->maximum);
}

// A new minimum above the maximum raises the maximum with it.
void SetControl32BitMinimum(ControlRef control, SInt32 minimum) {
    // The value is clamped into the new range as well. With range 0 to 10 and value 5, a minimum
    // of 20 gives range 20 to 20 and value 20.
    if (control)
        SetValues(control, control->value, minimum, std::max(minimum, control->maximum));
}

// A new maximum below the minimum lowers the minimum with it.
void SetControl32BitMaximum(ControlRef control, SInt32 maximum) {
    // The minimum has to be lowered here, since SetValues would otherwise raise the maximum back
    // up. With range 10 to 50 and value 30, a maximum of 5 gives range 5 to 5 and value 5.
    if (control)
        SetValues(control, control->value, std::min(maximum, control->minimum), maximum);
}

void SetControlViewSize(ControlRef control, SInt32 viewSize) {
    if (!control || control->viewSize == viewSize)
        return;
    // The view size is stored as given, with no clamping against the range, and shares its change
    // event with the value fields.
    control->viewSize = viewSize;
    SendControlEvent(control, kEventControlValueFieldChanged);
    HIViewSetNeedsDisplay(control, true);
}

OSStatus SetControlTitleWithCFString(ControlRef control, CFStringRef title) {
    if (!control || !title)
        return paramErr;
    // Titles are compared by content, so a different string object with equal text causes no event
    // and no redraw.
    if (control->title && CFEqual(control->title, title))
        return noErr;
    // Taking a copy keeps the title fixed if the caller's string is mutable and changes later. The
    // control owns this copy, and the old one is released before the new one is stored.
    CFStringRef copy = CFStringCreateCopy(nullptr, title);
    if (control->title)
        CFRelease(control->title);
    control->title = copy;
    SendControlEvent(control, kEventControlTitleChanged);
    HIViewSetNeedsDisplay(control, true);
    return noErr;
}

// The caller receives a retained reference and must release it. A view with no title still yields
// a string rather than null.
OSStatus CopyControlTitleAsCFString(ControlRef control, CFStringRef* outTitle) {
    if (!control || !outTitle)
        return paramErr;
    *outTitle = static_cast<CFStringRef>(CFRetain(control->title ? control->title : CFSTR("")));
    return noErr;
}

OSStatus HIViewSetText(HIViewRef view, CFStringRef text) { return SetControlTitleWithCFString(view, text); }

CFStringRef HIViewCopyText(HIViewRef view) {
    // Stays null when the view is null, because the call below fails before writing to it.
    CFStringRef text = nullptr;
    CopyControlTitleAsCFString(view, &text);
    return text;
}

OSStatus SetControlData(ControlRef control, ControlPartCode part, ResType tag, Size size, const void* data) {
    if (!control || size < 0 || (size > 0 && !data))
        return paramErr;
    // The handlers do the storing; this function keeps nothing itself. The buffer parameter
    // carries the address of the caller's data, so a handler that wants the bytes after the call
    // has to copy them.
    const OSStatus status = SendControlEvent(control, kEventControlSetData, [&](EventRef e) {
        SetEventParameterValue(e, kEventParamControlPart, typeControlPartCode, part);
        SetEventParameterValue(e, kEventParamControlDataTag, typeEnumeration, tag);
        SetEventParameterValue(e, kEventParamControlDataBufferSize, typeSInt32, SInt32(size));
        SetEventParameterValue(e, kEventParamControlDataBuffer, typePtr, const_cast<void*>(data));
    });
    // No handler taking the event means that the tag is unknown to this view, which gets its own
    // error code; other statuses pass through.
    return status == eventNotHandledErr ? OSStatus(errDataNotSupported) : status;
}

OSStatus GetControlData(ControlRef control, ControlPartCode part, ResType tag, Size bufferSize, void* buffer,
                        Size* outActualSize) {
    if (!control || bufferSize < 0 || (bufferSize > 0 && !buffer))
        return paramErr;
    SInt32 actual = 0;
    const OSStatus status = SendControlEvent(
        control, kEventControlGetData,
        [&](EventRef e) {
            SetEventParameterValue(e, kEventParamControlPart, typeControlPartCode, part);
            SetEventParameterValue(e, kEventParamControlDataTag, typeEnumeration, tag);
            // This parameter works both ways: it goes in as the buffer's capacity and is read back
            // as the actual size. A handler that returns noErr without rewriting it therefore
            // reports the full capacity, for instance 64 for a 64-byte buffer.
            SetEventParameterValue(e, kEventParamControlDataBufferSize, typeSInt32, SInt32(bufferSize));
            SetEventParameterValue(e, kEventParamControlDataBuffer, typePtr, buffer);
        },
        [&](EventRef e, OSStatus result) {
            if (result == noErr)
                GetEventParameterValue(e, kEventParamControlDataBufferSize, typeSInt32, &actual);
        });
    if (status == eventNotHandledErr)
        return errDataNotSupported;
    // The caller's size is written on success alone and keeps its old content after an error.
    if (status == noErr && outActualSize)
        *outActualSize = actual;
    return status;
}

OSStatus GetControlDataSize(ControlRef control, ControlPartCode part, ResType tag, Size* outSize) {
    // A zero size with a null buffer passes the argument check, so handlers of the get event must
    // cope with a null buffer and still report the size.
    return GetControlData(control, part, tag, 0, nullptr, outSize);
}

OSStatus HIViewGetSizeConstraints(HIViewRef view, HISize* outMinimum, HISize* outMaximum) {
    if (!view)
        return paramErr;
    // A handler that supplies just one of the two sizes leaves the other at zero by zero.
    HISize minimum = {0, 0};
    HISize maximum = {0, 0};
    const OSStatus status = SendControlEvent(view, kEventControlGetSizeConstraints, {}, [&](EventRef e, OSStatus result) {
        if (result == noErr) {
            GetEventParameterValue(e, kEventParamMinimumSize, typeHISize, &minimum);
            GetEventParameterValue(e, kEventParamMaximumSize, typeHISize, &maximum);
        }
    });
    if (status == eventNotHandledErr)
        return errMessageNotSupported;
    if (status != noErr)
        return status;
    // Either output may be null, and neither is written unless a handler answered with noErr.
    if (outMinimum)
        *outMinimum = minimum;
    if (outMaximum)
        *outMaximum = maximum;
    return noErr;
}

OSStatus GetBestControlRect(ControlRef control, QDRect* outRect, SInt16* outBaselineOffset) {
    if (!control || !outRect)
        return paramErr;
    // The current frame is the fallback, with a baseline of 0. The event's status is not returned,
    // so a view without a handler for it still gets a usable rectangle and noErr.
    QDRect best = QDRectFromHIRect(control->frame);
    SInt16 baseline = 0;
    SendControlEvent(control, kEventControlGetOptimalBounds, {}, [&](EventRef e, OSStatus result) {
        if (result == noErr) {
            GetEventParameterValue(e, kEventParamControlOptimalBounds, typeQDRectangle, &best);
            GetEventParameterValue(e, kEventParamControlOptimalBaselineOffset, typeSInt16, &baseline);
        }
    });
    *outRect = best;
    if (outBaselineOffset)
        *outBaselineOffset = baseline;
    return noErr;
}

OSStatus GetControlBounds(ControlRef control, QDRect* outBounds) {
    if (!control || !outBounds)
        return paramErr;
    *outBounds = QDRectFromHIRect(control->frame);
    return noErr;
}

OSStatus SetControlBounds(ControlRef control, const QDRect* bounds) {
    if (!bounds)
        return paramErr;
    // Bounds have no storage of their own: they are the frame converted to a QDRect, so setting
    // them goes through HIViewSetFrame like any other move or resize.
    const HIRect frame = HIRectFromQDRect(*bounds);
    return HIViewSetFrame(control, &frame);
}
