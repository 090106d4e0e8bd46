// HISearchField over the edit text control: a line edit that shows a
// magnifier and a clear button, and a handler that turns clicks at the
// field's ends into the search field's events.

#include "HIToolbox/HISearchField.h"

#include "HIToolbox/CarbonEventTargets.h"
#include "HIToolbox/CarbonEvents.h"
#include "HIToolbox/HIObject.h"
#include "HIToolbox/StandardControls.h"
#include "HIToolbox/StandardControlsInternal.h"

#include <QAction>
#include <QLineEdit>
#include <QPainter>
#include <QPixmap>

namespace {

// Both properties sit on the control under this creator code: the attribute bits and the pointer
// to the line edit. That is how functions given only a view get at the field's own data.
constexpr OSType kSearchFieldCreator = 'HISF';
constexpr OSType kAttributesTag = 'attr';
constexpr OSType kLineEditTag = 'ledt';

QIcon MagnifierIcon() {
    QPixmap pixmap(14, 14);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(QColor(90, 90, 90), 1.6));
    painter.drawEllipse(QRectF(1.5, 1.5, 7.5, 7.5));
    painter.drawLine(QPointF(8.2, 8.2), QPointF(12.5, 12.5));
    return QIcon(pixmap);
}

// Answers null for a view without the line edit property, so callers test the result. The property
// holds the bare pointer and gives no ownership.
QLineEdit* LineEditOf(HIViewRef field) {
    QLineEdit* edit = nullptr;
    if (GetControlProperty(field, kSearchFieldCreator, kLineEditTag, sizeof edit, nullptr, &edit) != noErr)
        return nullptr;
    return edit;
}

// Text that can't be read, or comes back null, counts as empty. The string is released here, after
// its length has been taken.
bool FieldHasText(HIViewRef field) {
    CFStringRef text = nullptr;
    if (GetControlData(field, 0, kControlEditTextCFStringTag, sizeof text, &text, nullptr) != noErr || !text)
        return false;
    const bool has = CFStringGetLength(text) > 0;
    CFRelease(text);
    return has;
}

// The event goes to the field's own target with the field as direct object, so one handler can
// serve several fields. What the handlers answer is not passed on.
void SendSearchFieldEvent(HIViewRef field, UInt32 kind) {
    StEventRef event(kEventClassSearchField, kind);
    SetEventParameter(event, kEventParamDirectObject, typeControlRef, sizeof field, &field);
    SendEventToEventTarget(event, GetControlEventTarget(field));
}

// A press on a button of the field reports it and is not tracked further.
OSStatus TrackHandler(EventHandlerCallRef, EventRef event, void* userData) {
    auto* field = static_cast<HIViewRef>(userData);
    HIPoint where = {};
    if (!GetEventParameterValue(event, kEventParamMouseLocation, typeHIPoint, &where))
        return eventNotHandledErr;
    HIRect bounds = {};
    HIViewGetBounds(field, &bounds);
    OptionBits attributes = 0;
    HISearchFieldGetAttributes(field, &attributes);
    UInt32 kind = 0;
    // In a field 200 wide with 18-wide buttons, x from 182 up is the cancel end and x below 18 the
    // search end. Without text or the cancel attribute, a press at 190 falls through both tests
    // and kind stays 0. In a field narrower than 36 the ends overlap and cancel is tested first.
    if (where.x >= bounds.size.width - kHISearchFieldButtonWidth && (attributes & kHISearchFieldAttributesCancel) &&
        FieldHasText(field))
        kind = kEventSearchFieldCancelClicked;
    else if (where.x < kHISearchFieldButtonWidth)
        kind = kEventSearchFieldSearchClicked;
    // Zero is free to mean "no button" because the event kinds start at 1. Answering
    // eventNotHandledErr leaves the press to the edit text control.
    if (kind == 0)
        return eventNotHandledErr;
    SetEventParameterValue(event, kEventParamControlPart, typeControlPartCode, ControlPartCode(kControlNoPart));
    SendSearchFieldEvent(field, kind);
    return noErr;
}

}  // namespace

OSStatus HISearchFieldCreate(const HIRect* frame, OptionBits attributes, MenuRef searchMenu,
                             CFStringRef descriptiveText, HIViewRef* outView) {
    if (!outView || searchMenu)
        return paramErr;
    *outView = nullptr;
    // The line edit must exist before the object, since the initialize event carries it in. Until
    // creation succeeds it still belongs to this function, hence the delete on the failure path.
    auto* edit = new QLineEdit();
    edit->addAction(MagnifierIcon(), QLineEdit::LeadingPosition);
    StEventRef initialize(kEventClassHIObject, kEventHIObjectInitialize);
    void* adopted = edit;
    SetEventParameter(initialize, kEventParamStandardControlWidget, typeVoidPtr, sizeof adopted, &adopted);
    HIObjectRef object = nullptr;
    if (OSStatus status = HIObjectCreate(kHIEditTextClassID, initialize, &object); status != noErr) {
        delete edit;
        return status;
    }
    auto* field = reinterpret_cast<HIViewRef>(object);
    SetControlProperty(field, kSearchFieldCreator, kLineEditTag, sizeof edit, &edit);
    SetControlProperty(field, kSearchFieldCreator, kAttributesTag, sizeof attributes, &attributes);
    edit->setClearButtonEnabled(attributes & kHISearchFieldAttributesCancel);
    if (descriptiveText)
        SetControlData(field, 0, kControlEditTextPlaceholderCFStringTag, sizeof descriptiveText, &descriptiveText);
    if (frame)
        HIViewSetFrame(field, frame);
    static const EventTypeSpec kTrack[] = {{kEventClassControl, kEventControlTrack}};
    // The field is passed as user data too, which TrackHandler casts back to the view.
    InstallControlEventHandler(field, TrackHandler, 1, kTrack, field, nullptr);
    *outView = field;
    return noErr;
}

OSStatus HISearchFieldGetAttributes(HIViewRef field, OptionBits* outAttributes) {
    if (!outAttributes)
        return paramErr;
    *outAttributes = 0;
    // The output is already zero here, so TrackHandler, which ignores the status, sees no cancel
    // attribute when the lookup fails.
    if (!field || GetControlProperty(field, kSearchFieldCreator, kAttributesTag, sizeof *outAttributes, nullptr,
                                     outAttributes) != noErr)
        return errMessageNotSupported;
    return noErr;
}

OSStatus HISearchFieldChangeAttributes(HIViewRef field, OptionBits attributesToSet, OptionBits attributesToClear) {
    OptionBits attributes = 0;
    if (OSStatus status = HISearchFieldGetAttributes(field, &attributes); status != noErr)
        return status;
    // Clearing wins over setting: with attributes 0 and the cancel bit in both arguments, (0 | 1)
    // & ~1 gives 0.
    attributes = (attributes | attributesToSet) & ~attributesToClear;
    SetControlProperty(field, kSearchFieldCreator, kAttributesTag, sizeof attributes, &attributes);
    // The visible clear button has to follow the stored bit, because TrackHandler decides by the
    // property and not by the widget.
    if (QLineEdit* edit = LineEditOf(field))
        edit->setClearButtonEnabled(attributes & kHISearchFieldAttributesCancel);
    HIViewSetNeedsDisplay(field, true);
    return noErr;
}
