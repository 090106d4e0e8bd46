/*
 * Puts single controls into a view's window and turns each hit on one into a call of a plain
 * function pointer. Each constructor obtains the control in its own way and then runs Attach,
 * which settles the reference count, installs the hit handler and registers the button with its
 * owner view. Frame, value, visibility and activation changes go through that owner. Control and
 * owner may each be null, so the methods test them before use. The subclasses add a mirrored byte
 * with a broadcast, and a gear view with a menu.
 */
#include "windows/CButton.h"

#include "controls/CActionGearHIView.h"
#include "foundation/BroadcastMessages.h"
#include "foundation/CFStringUtilities.h"
#include "foundation/Exception.h"
#include "HIToolbox/HITheme.h"
#include "HIToolbox/HIViewExtras.h"
#include "HIToolbox/StandardControls.h"
#include "windows/CView.h"
#include "windows/CWindow.h"

#include <chrono>
#include <cmath>
#include <thread>

namespace {

constexpr QDRect kDefaultButtonFrame = {0, 0, 28, 70};
constexpr double kDefaultFlash = 1.0 / 6;

HIRect HIRectOf(const QDRect& r) { return CGRectMake(r.left, r.top, r.right - r.left, r.bottom - r.top); }

ObjectRef<CFStringRef> CopyStringListEntry(SInt16 listID, SInt16 index) {
    if (listID == 0 || index == 0)
        return nullptr;
    return Adopt(CFStringCreateFromStringListResource(nullptr, listID, index));
}

// Half-open, so adjoining frames never both claim a point: with left 10 and right 80, h = 10 is
// inside and h = 80 is not.
bool InFrame(const Rect& r, FloatPoint p) { return p.h >= r.left && p.h < r.right && p.v >= r.top && p.v < r.bottom; }

ObjectRef<CFStringRef> FromStr255(const unsigned char* text) {
    if (!text || text[0] == 0)
        return nullptr;
    return Adopt(CFStringCreateWithBytes(nullptr, text + 1, text[0], kCFStringEncodingMacRoman, false));
}

}  // namespace

// ---------------------------------------------------------------------------
// CButton

CButton::CButton(SInt16 kind, UInt32 options, SInt16 titleListID, SInt16 titleIndex, const QDRect* frame,
                 CView* owner, CButtonAction action, SInt32 value, void* refcon)
    : fAction(action), fValue(value), fRefcon(refcon), fOwner(owner) {
    // Another kind leaves classID null: no control is made, yet Attach still registers the button.
    CFStringRef classID = kind == kButtonKindPush       ? kHIPushButtonClassID
                          : kind == kButtonKindCheckBox ? kHICheckBoxClassID
                                                        : nullptr;
    HIObjectRef object = nullptr;
    if (classID && HIObjectCreate(classID, nullptr, &object) == noErr)
        fControl = reinterpret_cast<ControlRef>(object);
    if (fControl) {
        ObjectRef<CFStringRef> title = CopyStringListEntry(titleListID, titleIndex);
        HIViewSetText(fControl, title ? title.Get() : CFSTR(""));
        const HIRect rect = HIRectOf(frame ? *frame : kDefaultButtonFrame);
        HIViewSetFrame(fControl, &rect);
        if (owner && owner->GetWindow())
            HIViewAddSubview(owner->GetWindow()->GetContentHIView(), fControl);
        if (options & kButtonOptionSmall) {
            ControlFontStyleRec style;
            style.flags = kControlUseFontMask;
            style.font = kControlFontSmallSystemFont;
            SetControlFontStyle(fControl, &style);
            const ControlSize size = kControlSizeSmall;
            SetControlData(fControl, kControlEntireControl, kControlSizeTag, sizeof size, &size);
        }
    }
    Attach();
}

// A control in a view is retained by Attach; one in no view hands the caller's reference over to
// the button.
CButton::CButton(ControlRef control, CView* owner, CButtonAction action, SInt32 value, void* refcon)
    : fAction(action), fValue(value), fRefcon(refcon), fControl(control), fOwner(owner) {
    Attach();
}

CButton::CButton(CFStringRef classID, CView* owner, CButtonAction action, SInt32 value, void* refcon)
    : fAction(action), fValue(value), fRefcon(refcon), fOwner(owner) {
    HIObjectRef object = nullptr;
    if (classID && HIObjectCreate(classID, nullptr, &object) == noErr) {
        fControl = reinterpret_cast<ControlRef>(object);
        if (owner && owner->GetWindow())
            HIViewAddSubview(owner->GetWindow()->GetContentHIView(), fControl);
    }
    Attach();
}

// Calls none of the button's virtual methods, as the subclass part is not built yet while the
// constructors run.
void CButton::Attach() {
    if (fControl) {
        // The button keeps its own reference, so that the control outlives a
        // window torn down before its views; a control in no view is the
        // creator's reference, which the button then holds.
        if (HIViewGetSuperview(fControl))
            CFRetain(reinterpret_cast<CFTypeRef>(fControl));
        ApplyVisibility();
        static const EventTypeSpec kHit[] = {{kEventClassControl, kEventControlHit}};
        // The handler holds a bare pointer to the button, so the destructor has to remove it.
        InstallControlEventHandler(fControl, HitHandler, 1, kHit, this, &fHitHandler);
        if (fOwner)
            fOwner->SetControlActive(fControl, fOwner->IsActive());
        Redraw();
    }
    // Done even without a control, so the owner deletes such a button too. It uses delete, so a
    // button with an owner must come from new.
    if (fOwner)
        fOwner->AddButton(this);
}

// Leaves the owner's list first; DeleteButtons relies on this to come to an end.
CButton::~CButton() {
    if (fOwner)
        fOwner->RemoveButton(this);
    if (fHitHandler)
        RemoveEventHandler(fHitHandler);
    if (fControl) {
        // In a view two references are given up, the tree's and the one taken at construction;
        // outside a view just one.
        if (HIViewGetSuperview(fControl)) {
            HIViewRemoveFromSuperview(fControl);  // the tree's reference comes back
            CFRelease(reinterpret_cast<CFTypeRef>(fControl));
        }
        CFRelease(reinterpret_cast<CFTypeRef>(fControl));
    }
}

// Answers noErr on every path, so the hit counts as handled even with no action. Exceptions stop
// here because the caller is toolbox code not built to pass them on; one that is not an Exception
// is dropped without a message.
OSStatus CButton::HitHandler(EventHandlerCallRef, EventRef event, void* data) {
    auto* button = static_cast<CButton*>(data);
    UInt32 modifiers = 0;
    GetEventParameter(event, kEventParamKeyModifiers, typeUInt32, nullptr, sizeof modifiers, nullptr, &modifiers);
    if (!button->fAction)
        return noErr;
    try {
        button->fAction(button, modifiers, button->fValue, button->fRefcon);
    } catch (Exception& e) {
        e.Display();
    } catch (...) {
    }
    return noErr;
}

bool CButton::GetHelpTagStrings(FloatPoint, Str255, Str255, Rect*) { return false; }

// The first source that is set wins: SetHelpText's texts, then the string list IDs, then the
// virtual GetHelpTagStrings. They are not mixed, so an extended text set alone hides the main text
// the IDs name. The caller must release the copies returned.
bool CButton::GetHelpTagContent(FloatPoint where, CFStringRef* help, CFStringRef* extendedHelp, Rect* frame) {
    const Rect controlFrame = fControl && fOwner ? fOwner->GetControlFrame(fControl) : Rect();
    // Filled in even when the answer is false, unlike help and extendedHelp.
    if (frame)
        *frame = controlFrame;
    if (!IsVisible() || !InFrame(controlFrame, where))
        return false;
    ObjectRef<CFStringRef> main, extended;
    if (fHelpText || fExtendedHelpText) {
        main = fHelpText;
        extended = fExtendedHelpText;
    } else if (fHelpStringIDs.listID || fHelpStringIDs.extendedListID) {
        main = CopyStringListEntry(fHelpStringIDs.listID, fHelpStringIDs.index);
        extended = CopyStringListEntry(fHelpStringIDs.extendedListID, fHelpStringIDs.extendedIndex);
    } else {
        Str255 mainText = {0}, extendedText = {0};
        if (GetHelpTagStrings(where, mainText, extendedText, frame)) {
            main = FromStr255(mainText);
            extended = FromStr255(extendedText);
        }
    }
    *help = main ? CFStringCreateCopy(nullptr, main) : nullptr;
    *extendedHelp = extended ? CFStringCreateCopy(nullptr, extended) : nullptr;
    return *help || *extendedHelp;
}

void CButton::SetValue(SInt16 value) {
    if (fControl && fOwner)
        fOwner->SetControlValue(fControl, value);
}

SInt16 CButton::GetValue() { return fControl && fOwner ? SInt16(fOwner->GetControlValue(fControl)) : 0; }

void CButton::SetFrame(const Rect& frame) {
    if (fControl && fOwner)
        fOwner->SetControlFrame(fControl, frame);
}

// Keeps the left edge. GetIdealWidth is 0 in CButton itself, so this is for classes that override
// it.
void CButton::SizeToFit() {
    if (!fControl || !fOwner)
        return;
    Rect frame = fOwner->GetControlFrame(fControl);
    frame.right = frame.left + GetIdealWidth();
    SetFrame(frame);
}

// Remembers the wish apart from the owner's state, so a button shown under a hidden owner appears
// once the owner's change reaches ApplyVisibility.
void CButton::SetVisible(bool visible) {
    fVisible = visible;
    ApplyVisibility();
}

bool CButton::IsVisible() const { return fVisible && fOwner && fOwner->IsVisible(); }

void CButton::ApplyVisibility() {
    if (fControl && fOwner)
        fOwner->SetControlVisible(fControl, IsVisible());
}

void CButton::SetActive(bool active) {
    if (fControl && fOwner)
        fOwner->SetControlActive(fControl, active);
    Redraw();
}

void CButton::SetEnabled(bool enabled) {
    if (fControl && bool(IsControlEnabled(fControl)) != enabled)
        HIViewSetEnabled(fControl, enabled);
    Redraw();
}

void CButton::SetTitle(CFStringRef title) {
    if (!title || !fControl)
        return;
    HIViewSetText(fControl, title);
    Redraw();
}

// A control that cannot report the flag counts as not default: clearing then stops early, while
// setting is still tried. Flash uses the old state returned to put it back.
bool CButton::SetDefault(bool makeDefault) {
    Boolean previous = false;
    if (!fControl || GetControlData(fControl, kControlEntireControl, kControlPushButtonDefaultTag, sizeof previous,
                                    &previous, nullptr) != noErr) {
        if (!makeDefault)
            return false;
        previous = false;
    }
    if (bool(previous) != makeDefault && fControl) {
        const Boolean flag = makeDefault;
        SetControlData(fControl, kControlEntireControl, kControlPushButtonDefaultTag, sizeof flag, &flag);
        Redraw();
    }
    return previous;
}

bool CButton::Flash(double seconds) {
    if (!fControl || !IsControlActive(fControl) || !IsControlEnabled(fControl))
        return false;
    const bool wasDefault = SetDefault(false);
    HIViewSetHilite(fControl, kControlButtonPart);
    // The thread sleeps below and the event loop cannot draw meanwhile, so the highlight is
    // rendered and flushed by hand.
    HIViewRender(fControl);
    HIWindowFlush(GetControlOwner(fControl));
    // 0 becomes 1/6 second, 0.5 stays, and -1 skips the sleep.
    const double wait = seconds == 0 ? kDefaultFlash : seconds;
    if (wait > 0)
        std::this_thread::sleep_for(std::chrono::duration<double>(wait));
    SetDefault(wasDefault);
    HIViewSetHilite(fControl, kControlNoPart);
    HIViewRender(fControl);
    HIWindowFlush(GetControlOwner(fControl));
    return true;
}

void CButton::SetHelpText(CFStringRef help, CFStringRef extendedHelp) {
    // Null clears the field and an equal text keeps the present string. Otherwise a copy is taken,
    // so later changes to a caller's mutable string have no effect.
    auto keep = [](ObjectRef<CFStringRef>& field, CFStringRef text) {
        if (text && field && CFEqual(field, text))
            return;
        field = Adopt(text ? CFStringCreateCopy(nullptr, text) : nullptr);
    };
    keep(fHelpText, help);
    keep(fExtendedHelpText, extendedHelp);
}

void CButton::Redraw() {
    if (!fControl || !fOwner || !IsVisible())
        return;
    const Rect frame = fOwner->GetControlFrame(fControl);
    const HIRect bounds = frame.ToCGRect();
    HIThemeButtonDrawInfo info;
    info.kind = kThemePushButton;
    info.state = IsControlActive(fControl) && IsControlEnabled(fControl) ? kThemeStateActive : kThemeStateInactive;
    HIRect background = bounds;
    HIThemeGetButtonBackgroundBounds(&bounds, &info, &background);
    // The theme may paint beyond the control's frame, so its background bounds are invalidated,
    // cut to the owner's frame.
    const CGRect clipped = CGRectIntersection(background, fOwner->GetFrame().ToCGRect());
    if (!CGRectIsEmpty(clipped))
        fOwner->InvalidateRect(Rect(clipped));
}

// ---------------------------------------------------------------------------
// CCheckboxButton

CCheckboxButton::CCheckboxButton(SInt32 size, SInt16 titleListID, SInt16 titleIndex, const QDRect* frame,
                                 CView* owner, UInt8* boundValue)
    : CButton(kButtonKindCheckBox, size == 1 ? UInt32(kButtonOptionSmall) : 0, titleListID, titleIndex, frame, owner,
              Clicked, 0, nullptr),
      fBoundValue(boundValue),
      fSize(size) {
    // Set on the control directly, not through SetValue, so creating the box broadcasts nothing.
    if (fBoundValue && GetControl() && owner)
        owner->SetControlValue(GetControl(), *fBoundValue ? 1 : 0);
}

void CCheckboxButton::Clicked(CButton* button, UInt32, SInt32, void*) {
    auto* self = static_cast<CCheckboxButton*>(button);
    // The byte is written before the broadcast, so a listener asking GetValue gets the new state.
    if (self->fBoundValue)
        *self->fBoundValue =
            UInt8(self->GetControl() && self->GetOwner() ? self->GetOwner()->GetControlValue(self->GetControl()) : 0);
    CCheckboxButton* param = self;
    self->BroadcastMessage(kMsgCheckboxDidChangeState, nullptr, param, kBroadcastParamPointer, {});
}

void CCheckboxButton::SetValue(SInt16 value) {
    // Read first, because the steps below overwrite both the control and the byte. The byte keeps
    // the low 8 bits only: 256 would be stored as 0.
    const SInt16 before = GetValue();
    CButton::SetValue(value);
    if (fBoundValue)
        *fBoundValue = UInt8(value);
    if (value != before) {
        CCheckboxButton* param = this;
        BroadcastMessage(kMsgCheckboxDidChangeState, nullptr, param, kBroadcastParamPointer, {});
    }
}

SInt16 CCheckboxButton::GetValue() { return fBoundValue ? SInt16(*fBoundValue) : CButton::GetValue(); }

SInt16 CCheckboxButton::GetIdealWidth() {
    SInt32 box = 0;
    GetThemeMetric(fSize == 1 ? kThemeMetricSmallCheckBoxWidth : kThemeMetricCheckBoxWidth, &box);
    CGFloat titleWidth = 0;
    if (ControlRef control = GetControl()) {
        ObjectRef<CFStringRef> title = Adopt(HIViewCopyText(control));
        HIThemeTextInfo info;
        info.version = 1;
        info.fontID = kThemeSmallSystemFont;
        if (!title || HIThemeGetTextDimensions(title, 0, &info, &titleWidth, nullptr, nullptr) != noErr)
            titleWidth = 0;
    }
    // Adding 0.5 and rounding halves up gives the next whole number above the sum, so the width
    // never falls short of it: a box of 18 and a title of 50.2 make 86.7, hence 87, and a title of
    // exactly 50 makes 86.5, also 87.
    return SInt16(std::lround(2.0 * box + titleWidth + 0.5));
}

// ---------------------------------------------------------------------------
// CSquarePopupButton

ControlRef CSquarePopupButton::MakeGear(const QDRect* frame, MenuRef menu, CFStringRef imageName) {
    // The view made here is in no window yet and carries the creator's reference. A failure gives
    // null, and the button then has no control.
    const HIRect rect = frame ? HIRectOf(*frame)
                              : CGRectMake(0, 0, CActionGearHIView::GetDefaultWidth(),
                                           CActionGearHIView::GetDefaultHeight());
    HIViewRef view = nullptr;
    CActionGearHIView* gear = nullptr;
    if (CActionGearHIView::Create(&rect, menu, &view, &gear) != noErr)
        return nullptr;
    if (imageName)
        gear->SetImageNamed(imageName);
    return view;
}

// The gear reaches Attach without a superview, so no extra reference is taken there; the retain
// below makes up for it once the view is embedded. If embedding fails, the button keeps the one
// reference its destructor will release.
CSquarePopupButton::CSquarePopupButton(CView* owner, const QDRect* frame, MenuRef menu, CFStringRef imageName,
                                       CButtonAction action, SInt32 value, void* refcon)
    : CButton(MakeGear(frame, menu, imageName), owner, action, value, refcon) {
    ControlRef control = GetControl();
    if (control && owner && owner->GetWindow() &&
        HIViewAddSubview(owner->GetWindow()->GetContentHIView(), control) == noErr) {
        CFRetain(reinterpret_cast<CFTypeRef>(control));  // the creator's reference went to the tree
        ApplyVisibility();
    }
    if (frame && control && owner)
        owner->SetControlFrame(control, Rect(HIRectOf(*frame)));
}

void CSquarePopupButton::SetMenu(MenuRef menu) {
    if (CActionGearHIView* gear = GetControl() ? CActionGearHIView::FromHIView(GetControl()) : nullptr)
        gear->SetMenu(menu);
}

void CSquarePopupButton::SetImageResource(CFStringRef imageName) {
    if (CActionGearHIView* gear = GetControl() ? CActionGearHIView::FromHIView(GetControl()) : nullptr)
        gear->SetImageNamed(imageName);
}
