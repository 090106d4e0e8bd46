// HISearchFieldWrapperView: the field's control, its layout, its keys and
// its events.

#include "editingwindow/HISearchFieldWrapperView.h"

#include "HIToolbox/CarbonEventTargets.h"
#include "HIToolbox/HISearchField.h"
#include "HIToolbox/KeyModifiers.h"
#include "HIToolbox/KeyTranslation.h"
#include "foundation/KeyEventCharCode.h"
#include "foundation/ObjectRef.h"
#include "windows/CViewManager.h"
#include "windows/CWindow.h"

#include <algorithm>
#include <cmath>

namespace {

// Creator and tag together key the control property that holds the wrapper's address. The key
// filter is handed only the control, so this property is its one way back to the object.
constexpr OSType kWrapperCreator = '!Qlt';
constexpr OSType kWrapperTag = 'TEFI';
constexpr UInt32 kActivationMessage = 'actv';
constexpr double kActivationDelay = 0.01;
// The unconfirmed range of inline input ('tunr') on a text-changed event.
constexpr EventParamName kEventParamUnconfirmedRange = 'tunr';

constexpr UInt16 kKeypadClearKeyCode = 0x47;
constexpr UniChar kEnterChar = 3;
constexpr UniChar kTabChar = 9;
constexpr UniChar kReturnChar = 13;

// The owner's frame in whole numbers: top and left down, bottom and right up.
Rect WholeFrame(const Rect& frame) {
    // Rounding cannot make an infinite edge finite, so such a frame becomes an empty one at the
    // origin.
    if (std::isinf(frame.top) || std::isinf(frame.left))
        return Rect(0, 0, 0, 0);
    const float top = std::floor(frame.top), left = std::floor(frame.left);
    // An extent of zero must stay zero: top and bottom both 10.4 give 10 and 10, where rounding
    // the bottom up would give 11. A frame from 10.4 to 30.2 becomes 10 to 31.
    const float bottom = frame.bottom == frame.top ? top : std::ceil(frame.bottom);
    const float right = frame.right == frame.left ? left : std::ceil(frame.right);
    return Rect(top, left, bottom, right);
}

}  // namespace

// The owner must not be null, as its window is read at once; the delegate may be null and is
// tested before each call. Both early returns leave fSearchFieldView null, the state the other
// methods test for.
HISearchFieldWrapperView::HISearchFieldWrapperView(CView* owner, HISearchFieldDelegate* delegate)
    : CView(owner->GetWindow()), fOwnerView(owner), fDelegate(delegate) {
    SetDrawsFocusRing(false);
    HIViewRef field = nullptr;
    if (HISearchFieldCreate(nullptr, kHISearchFieldNoAttributes, nullptr, nullptr, &field) != noErr || !field)
        return;
    HIViewRef content = owner->GetWindow() ? owner->GetWindow()->GetContentHIView() : nullptr;
    if (!content || HIViewAddSubview(content, field) != noErr) {
        // The control was not embedded anywhere, so the reference from its creation is given up
        // here.
        CFRelease(field);
        return;
    }
    fSearchFieldView = field;  // the window's content view holds it
    SetControlVisible(field, true);
    HISearchFieldWrapperView* self = this;
    // The property stores the pointer itself, not a copy of the object, so the destructor has to
    // overwrite it.
    SetControlProperty(field, kWrapperCreator, kWrapperTag, sizeof self, &self);
    ControlKeyFilterUPP filter = &SearchFieldKeyFilter;
    SetControlData(field, 0, kControlEditTextKeyFilterTag, sizeof filter, &filter);
    const ControlSize small = kControlSizeSmall;
    SetControlData(field, 0, kControlSizeTag, sizeof small, &small);
    static const EventTypeSpec kEvents[] = {
        {kEventClassSearchField, kEventSearchFieldCancelClicked},
        {kEventClassSearchField, kEventSearchFieldSearchClicked},
        {kEventClassTextField, kEventTextDidChange},
        {kEventClassControl, kEventControlSetFocusPart},
        {kEventClassKeyboard, kEventRawKeyDown},
        {kEventClassKeyboard, kEventRawKeyRepeat},
    };
    // The handler gets this wrapper as its user data and so must be removed before the wrapper is
    // gone; fEventHandler is kept for that.
    InstallControlEventHandler(field, &SearchFieldEventHandler, GetEventTypeCount(kEvents), kEvents, this,
                               &fEventHandler);
}

HISearchFieldWrapperView::~HISearchFieldWrapperView() {
    // A pending timer has this object as its target and must not outlive it. TimerFired nulls the
    // field before it deletes the timer, so no timer is deleted twice.
    delete fActivationTimer;
    if (fEventHandler)
        RemoveEventHandler(fEventHandler);
    if (fSearchFieldView) {
        HISearchFieldWrapperView* none = nullptr;
        // Null goes in before the control is disposed of, so a key filter call during the disposal
        // finds no wrapper and passes the key on.
        SetControlProperty(fSearchFieldView, kWrapperCreator, kWrapperTag, sizeof none, &none);
        DisposeControl(fSearchFieldView);
    }
}

// --- Layout, focus, visibility, activation -----------------------------------------

void HISearchFieldWrapperView::Layout() {
    if (!fLayoutEnabled || !fOwnerView)
        return;
    const Rect owner = WholeFrame(fOwnerView->GetFrame());
    const float right = owner.right - 65;
    // The width is at most 280, and the left edge gives way last. An owner from 0 to 800 gives
    // right 735 and left 455, the full 280; one from 0 to 400 gives right 335 and left 242, only
    // 93 wide.
    const float left = std::max(owner.left + 242, right - std::min(right - owner.left, 280.0f));
    SetFrame(Rect(owner.top + 4, left, owner.bottom - 2, right));
    // The control sits 2 points inside the wrapper's frame on each side. It is placed separately
    // because it is a subview of the window's content view, not a part of the CView tree.
    if (fSearchFieldView)
        SetControlFrame(fSearchFieldView, Rect(owner.top + 6, left + 2, owner.bottom - 4, owner.right - 67));
}

// The control's text part takes (or gives up) the keyboard focus; its own
// report of that does not move the view manager's focus again.
void HISearchFieldWrapperView::FollowFocus(bool focused) {
    // HandleSetFocusPart reads this flag while SetControlFocus runs, so it has to be set before
    // that call and cleared after it.
    fTakingFocus = true;
    if (fSearchFieldView)
        SetControlFocus(fSearchFieldView,
                        focused ? ControlPartCode(kControlEditTextPart) : ControlPartCode(kControlFocusNoPart));
    fTakingFocus = false;
    fLastKeyChar = 0;
}

// The control and the base class are brought up to date first, so the delegate is told when the
// focus change is done. LoseFocus keeps the same order.
void HISearchFieldWrapperView::TakeFocus() {
    FollowFocus(true);
    CView::TakeFocus();
    if (fDelegate)
        fDelegate->FocusGained(this);
}

void HISearchFieldWrapperView::LoseFocus() {
    FollowFocus(false);
    CView::LoseFocus();
    if (fDelegate)
        fDelegate->FocusLost(this);
}

// Hiding a CView does not reach the control in the content view, so the state is copied to it.
// This runs for a change of the wrapper itself and for one of its ancestors.
void HISearchFieldWrapperView::FollowVisibility() {
    fLastKeyChar = 0;
    if (fSearchFieldView)
        SetControlVisible(fSearchFieldView, IsVisible());
}

void HISearchFieldWrapperView::VisibilityChanged() {
    FollowVisibility();
    CView::VisibilityChanged();
}

void HISearchFieldWrapperView::AncestorVisibilityChanged() {
    FollowVisibility();
    CView::AncestorVisibilityChanged();
}

void HISearchFieldWrapperView::ActiveStateChanged(bool) {
    if (!fSearchFieldView)
        return;
    fLastKeyChar = 0;
    // One pending timer is enough: the new state is not stored, since TimerFired asks the window
    // for it. Several quick changes therefore end in a single update with the latest state.
    if (!fActivationTimer)
        fActivationTimer = CTimer::NewTimer(this, kActivationMessage, nullptr, kActivationDelay, false);
}

void HISearchFieldWrapperView::TimerFired(CTimer* timer, UInt32, void*) {
    if (timer != fActivationTimer)
        return;
    if (fSearchFieldView && GetWindow())
        SetControlActive(fSearchFieldView, GetWindow()->IsActive());
    // The field is cleared so that the next activation change can start a new timer.
    fActivationTimer = nullptr;
    delete timer;
}

// --- Keys ------------------------------------------------------------------------------

bool HISearchFieldWrapperView::FilterKey(UniChar charCode, UInt32, bool* outMovesFocus) {
    // These three keys answer false with *outMovesFocus true, so HandleRawKey moves the focus
    // instead of letting the control have the key. Other characters answer true and are typed as
    // usual.
    const bool moves = charCode == kEnterChar || charCode == kTabChar || charCode == kReturnChar;
    *outMovesFocus = moves;
    if ((charCode == kEnterChar || charCode == kReturnChar) && fDelegate)
        fDelegate->ReturnPressed(this);
    return !moves;
}

void HISearchFieldWrapperView::HandleReturnKey() {
    if (fDelegate)
        fDelegate->ReturnPressed(this);
    if (CViewManager* manager = GetViewManager())
        manager->AdvanceFocus(true);
}

ControlKeyFilterResult HISearchFieldWrapperView::FilterTextKey(SInt16, SInt16 charCode, EventModifiers) {
    // The character is kept for GetLastKeyChar even when the key is then blocked. Tab passes here;
    // only Enter and Return are held back from the control.
    fLastKeyChar = charCode;
    return charCode == kEnterChar || charCode == kReturnChar ? kControlKeyFilterBlockKey : kControlKeyFilterPassKey;
}

ControlKeyFilterResult HISearchFieldWrapperView::SearchFieldKeyFilter(ControlRef control, SInt16* keyCode,
                                                                      SInt16* charCode, EventModifiers* modifiers) {
    HISearchFieldWrapperView* wrapper = nullptr;
    // A missing property or a null pointer means there is no wrapper to ask, and the key goes to
    // the control unchanged.
    if (GetControlProperty(control, kWrapperCreator, kWrapperTag, sizeof wrapper, nullptr, &wrapper) != noErr ||
        !wrapper)
        return kControlKeyFilterPassKey;
    return wrapper->FilterTextKey(*keyCode, *charCode, *modifiers);
}

// Command-Delete and Control-K: the text from the selection's end on
// replaces the whole text, with the caret at its start.
bool HISearchFieldWrapperView::DeleteToStart() {
    OSStatus err = noErr;
    ObjectRef<CFStringRef> text = Adopt(CopyText(&err));
    if (!text)
        return false;
    int start = 0, end = 0;
    GetSelection(&start, &end);
    const CFIndex length = CFStringGetLength(text.Get());
    // The end is clamped so that the substring's range stays inside the text. With "find me" and a
    // selection ending at 5, the rest is "me"; an end past 7 leaves an empty text.
    const CFIndex from = std::clamp<CFIndex>(end, 0, length);
    ObjectRef<CFStringRef> rest =
        Adopt(CFStringCreateWithSubstring(nullptr, text.Get(), CFRangeMake(from, length - from)));
    SetText(rest.Get());
    SetSelection(0, 0);
    if (fDelegate)
        fDelegate->TextChanged(this);
    return true;
}

OSStatus HISearchFieldWrapperView::HandleRawKey(EventHandlerCallRef call, EventRef event) {
    UInt32 keyCode = 0, modifiers = 0;
    if (!GetEventParameterValue(event, kEventParamKeyCode, typeUInt32, &keyCode) ||
        !GetEventParameterValue(event, kEventParamKeyModifiers, typeUInt32, &modifiers))
        return eventNotHandledErr;
    // Return and Enter are caught by key code before FilterKey, which would report them to the
    // delegate as well. Answering noErr ends the event, so the control does not see the key.
    if (keyCode == kVK_Return || keyCode == kVK_ANSI_KeypadEnter) {
        if (fDelegate)
            fDelegate->ReturnPressed(this);
        return noErr;
    }
    if (keyCode == kVK_Escape || keyCode == kKeypadClearKeyCode) {
        if (fDelegate)
            fDelegate->EscapePressed(this);
        return noErr;
    }
    UniChar character = 0;
    GetKeyEventCharCode(event, kKeyCharIgnoreControl, &character);
    // Character 11 is the control code of Control-K, accepted beside the plain letter in either
    // case.
    if ((keyCode == kVK_Delete && (modifiers & cmdKey)) ||
        ((character == 'k' || character == 'K' || character == 11) && (modifiers & controlKey)))
        return DeleteToStart() ? OSStatus(noErr) : OSStatus(eventNotHandledErr);
    bool movesFocus = false;
    // An ordinary key continues to the control's own handler, which does the editing.
    if (FilterKey(character, modifiers, &movesFocus))
        return CallNextEventHandler(call, event);
    if (movesFocus) {
        if (CViewManager* manager = GetViewManager())
            manager->AdvanceFocus(!(modifiers & shiftKey));
        return noErr;
    }
    return eventNotHandledErr;
}

// --- Events ----------------------------------------------------------------------------

OSStatus HISearchFieldWrapperView::SearchFieldEventHandler(EventHandlerCallRef call, EventRef event, void* wrapper) {
    return static_cast<HISearchFieldWrapperView*>(wrapper)->HandleEvent(call, event);
}

OSStatus HISearchFieldWrapperView::HandleSetFocusPart(EventHandlerCallRef call, EventRef event) {
    ControlPartCode part = kControlFocusNoPart;
    GetEventParameterValue(event, kEventParamControlPart, typeControlPartCode, &part);
    // Next and previous are turned into a definite part, which makes the whole field one stop:
    // unfocused, it takes the focus in its text; focused, it gives the focus up. The control's own
    // handler then carries out the rewritten request.
    if (part == kControlFocusNextPart || part == kControlFocusPrevPart) {
        ControlRef focused = nullptr;
        if (GetWindow())
            GetKeyboardFocus(GetWindow()->GetWindowRef(), &focused);
        const ControlPartCode current =
            focused && focused == fSearchFieldView ? ControlPartCode(kControlEditTextPart) : ControlPartCode(kControlFocusNoPart);
        const ControlPartCode requested =
            current == kControlFocusNoPart ? ControlPartCode(kControlEditTextPart) : ControlPartCode(kControlFocusNoPart);
        if (!SetEventParameterValue(event, kEventParamControlPart, typeControlPartCode, requested))
            return noErr;
        return CallNextEventHandler(call, event);
    }
    // A positive part names a real part of the control, as after a click, so the view manager's
    // focus is brought here unless it already is. Leaving the event unhandled lets the control
    // focus itself.
    if (part > 0 && !fTakingFocus)
        if (CViewManager* manager = GetViewManager(); manager && manager->GetFocusView() != this)
            manager->SetFocus(this, false);
    return eventNotHandledErr;
}

OSStatus HISearchFieldWrapperView::HandleEvent(EventHandlerCallRef call, EventRef event) {
    const UInt32 kind = GetEventKind(event);
    switch (GetEventClass(event)) {
    case kEventClassSearchField:
        if (!fDelegate)
            return noErr;
        if (kind == kEventSearchFieldCancelClicked)
            fDelegate->CancelClicked(this);
        else if (kind == kEventSearchFieldSearchClicked)
            fDelegate->SearchClicked(this);
        return noErr;
    case kEventClassTextField:
        if (kind != kEventTextDidChange)
            return eventNotHandledErr;
        // Only the presence of the parameter matters, so no buffer is passed. An error means there
        // is no unconfirmed range, and the change is reported.
        if (fDelegate && GetEventParameter(event, kEventParamUnconfirmedRange, typeWildCard, nullptr, 0, nullptr,
                                           nullptr) != noErr)
            fDelegate->TextChanged(this);
        return noErr;
    case kEventClassControl:
        return kind == kEventControlSetFocusPart ? HandleSetFocusPart(call, event) : eventNotHandledErr;
    case kEventClassKeyboard:
        return kind == kEventRawKeyDown || kind == kEventRawKeyRepeat ? HandleRawKey(call, event)
                                                                      : eventNotHandledErr;
    default:
        return eventNotHandledErr;
    }
}

// --- Text ------------------------------------------------------------------------------

SInt32 HISearchFieldWrapperView::GetTextLength() {
    OSStatus err = noErr;
    ObjectRef<CFStringRef> text = Adopt(CopyText(&err));
    return text ? SInt32(CFStringGetLength(text.Get())) : 0;
}

CFStringRef HISearchFieldWrapperView::CopyText(OSStatus* err) {
    CFStringRef text = nullptr;
    // This status stands when there is no control to ask.
    OSStatus status = errMessageNotSupported;
    if (fSearchFieldView)
        status = GetControlData(fSearchFieldView, 0, kControlEditTextCFStringTag, sizeof text, &text, nullptr);
    if (err)
        *err = status;
    return status == noErr ? text : nullptr;
}

OSStatus HISearchFieldWrapperView::SetText(CFStringRef text) {
    if (!fSearchFieldView)
        return errMessageNotSupported;
    // Null is taken as the empty text, so the control is always given a string.
    CFStringRef value = text ? text : CFSTR("");
    return SetControlData(fSearchFieldView, 0, kControlEditTextCFStringTag, sizeof value, &value);
}

void HISearchFieldWrapperView::GetSelection(int* start, int* end) {
    // The zeros are the answer when there is no control or the read fails.
    ControlEditTextSelectionRec selection = {0, 0};
    if (fSearchFieldView)
        GetControlData(fSearchFieldView, 0, kControlEditTextSelectionTag, sizeof selection, &selection, nullptr);
    if (start)
        *start = selection.selStart;
    if (end)
        *end = selection.selEnd;
}

OSStatus HISearchFieldWrapperView::SetSelection(int start, int end) {
    if (!fSearchFieldView)
        return errMessageNotSupported;
    // The record holds 16-bit offsets: 40000 becomes 32767, where a bare cast would wrap to a
    // negative number, and -1 becomes 0.
    const ControlEditTextSelectionRec selection = {SInt16(std::clamp(start, 0, 0x7FFF)),
                                                   SInt16(std::clamp(end, 0, 0x7FFF))};
    return SetControlData(fSearchFieldView, 0, kControlEditTextSelectionTag, sizeof selection, &selection);
}

void HISearchFieldWrapperView::SetCancelButtonVisible(bool visible) {
    // The call takes the attributes to set and those to clear, so the flag goes into exactly one
    // of the two.
    if (fSearchFieldView)
        HISearchFieldChangeAttributes(fSearchFieldView, visible ? OptionBits(kHISearchFieldAttributesCancel) : 0,
                                      visible ? 0 : OptionBits(kHISearchFieldAttributesCancel));
}
