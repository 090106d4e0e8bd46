#pragma once
// The standard controls: HIViews of built-in classes, each drawn by the
// matching toolkit widget, made with HIObjectCreate of their class ID or from
// a nib. Input reaches them the way it reaches every view (through the
// window and the Carbon queue), so the widgets only draw; the view record
// holds value, minimum, maximum, title, hilite and enabled state and the
// widget follows it.
//
// Behaviour: a press and release in a button, check box or radio button
// hits it (part 10 / 11) and sends its command ('cmds' 1, from control);
// a check box toggles and a radio button turns on before the hit. A radio
// button inside a radio group turns its siblings off and gives the group its
// index (from 1) as value; a click then also sends the group's command. An
// edit text field takes the keyboard focus on a click, takes text input when
// focused (after its key filter), sends 'txfd' 1 after each change and
// calls its validation procedure. A pop-up button shows its menu on a press
// (ContextualMenuSelect); the chosen item becomes its value. A scroll bar
// answers its parts and follows a drag of its indicator.
//
// Control data: 'cfst' (edit text, static text: a CFStringRef, the copy a new
// +1 string), 'pwcf' (the password field's text), 'sele' (edit text
// selection), 'plac' (edit text placeholder), 'fltr' and 'vali' (edit text procedures), 'dflt' and 'cncl'
// (push button default and cancel flags), 'size' (ControlSize), 'mhan' (the
// pop-up menu; set retains it and rebuilds the items, get does not retain),
// 'inde' (progress bar indeterminate) and 'kind' (every standard control).

#include "HIToolbox/HITheme.h"
#include "HIToolbox/HIView.h"
#include "HIToolbox/Menus.h"

struct ControlKind {
    OSType signature;
    OSType kind;
};

enum : OSType {
    kControlKindSignatureApple = 'appl',
    kControlKindPushButton = 'push',
    kControlKindBevelButton = 'bevl',
    kControlKindCheckBox = 'cbox',
    kControlKindRadioButton = 'rdio',
    kControlKindRadioGroup = 'rgrp',
    kControlKindStaticText = 'stxt',
    kControlKindEditUnicodeText = 'eutx',
    kControlKindPopupButton = 'popb',
    kControlKindProgressBar = 'prgb',
    kControlKindScrollBar = 'sbar',
    kControlKindGroupBox = 'grpb',
    kControlKindSeparator = 'sepa',
    kControlKindHIView = 'hivw',  // a plain view (containers in nibs)
};

#define kHIPushButtonClassID CFSTR("com.apple.HIPushButton")
#define kHIBevelButtonClassID CFSTR("com.apple.HIBevelButton")
#define kHICheckBoxClassID CFSTR("com.apple.HICheckBox")
#define kHIRadioButtonClassID CFSTR("com.apple.HIRadioButton")
#define kHIRadioGroupClassID CFSTR("com.apple.HIRadioGroup")
#define kHIStaticTextClassID CFSTR("com.apple.HIStaticTextView")
#define kHIEditTextClassID CFSTR("com.apple.HITextField")
#define kHIPasswordTextClassID CFSTR("com.apple.HISecureTextField")
#define kHIPopupButtonClassID CFSTR("com.apple.HIPopupButton")
#define kHIProgressBarClassID CFSTR("com.apple.HIProgressBar")
#define kHIScrollBarClassID CFSTR("com.apple.HIScrollBar")
#define kHIGroupBoxClassID CFSTR("com.apple.HIGroupBox")
#define kHISeparatorClassID CFSTR("com.apple.HISeparator")

enum : ControlPartCode {
    kControlMenuPart = 2,
    kControlEditTextPart = 5,
    kControlCheckBoxPart = 11,
    kControlRadioButtonPart = 11,
    kControlUpButtonPart = 20,
    kControlDownButtonPart = 21,
    kControlPageUpPart = 22,
    kControlPageDownPart = 23,
};

enum : ResType {
    kControlKindTag = 'kind',
    kControlSizeTag = 'size',
    kControlEditTextCFStringTag = 'cfst',
    kControlStaticTextCFStringTag = 'cfst',
    kControlEditTextPasswordCFStringTag = 'pwcf',
    kControlEditTextSelectionTag = 'sele',
    kControlEditTextPlaceholderCFStringTag = 'plac',  // ours: the grey text an empty field shows
    kControlEditTextKeyFilterTag = 'fltr',
    kControlEditTextValidationProcTag = 'vali',
    kControlPushButtonDefaultTag = 'dflt',
    kControlPushButtonCancelTag = 'cncl',
    kControlPopupButtonMenuRefTag = 'mhan',
    kControlProgressBarIndeterminateTag = 'inde',
};

// The value of a check box: off, on, mixed.
enum : SInt32 {
    kControlCheckBoxUncheckedValue = 0,
    kControlCheckBoxCheckedValue = 1,
    kControlCheckBoxMixedValue = 2,
};

using ControlSize = UInt16;
enum : ControlSize {
    kControlSizeNormal = 0,
    kControlSizeSmall = 1,
    kControlSizeLarge = 2,
    kControlSizeMini = 3,
};

struct ControlEditTextSelectionRec {
    SInt16 selStart;
    SInt16 selEnd;
};

using ControlKeyFilterResult = SInt16;
enum : ControlKeyFilterResult {
    kControlKeyFilterBlockKey = 0,
    kControlKeyFilterPassKey = 1,
};
using ControlKeyFilterUPP = ControlKeyFilterResult (*)(ControlRef control, SInt16* keyCode, SInt16* charCode,
                                                      EventModifiers* modifiers);
using ControlEditTextValidationUPP = void (*)(ControlRef control);

// The text field's event: its text changed.
enum : EventClass { kEventClassTextField = 'txfd' };
enum : UInt32 { kEventTextDidChange = 1 };

// The procedure a control calls while the mouse is held in it: a scroll
// bar calls it with the arrow or page part on the press and again while the
// press lasts, and with the indicator part after each move of a dragged
// indicator (live tracking). Null for none.
using ControlActionUPP = void (*)(ControlRef control, ControlPartCode part);
OSStatus SetControlAction(ControlRef control, ControlActionUPP action);
ControlActionUPP GetControlAction(ControlRef control);

// A scroll bar's kEventControlDraw handlers run after the toolkit has drawn
// the bar, and draw over it (tick marks in its track). Ours: the track, where
// the indicator moves, in the bar's own coordinates; paramErr for a view
// that is not a scroll bar.
OSStatus GetScrollBarTrackBounds(ControlRef bar, HIRect* outTrack);

// The type a control's text is drawn in. Of the record, the font (one of
// the system fonts below), size, face (bold 1, italic 2) and the colours are
// used, each when its mask bit is set. errMessageNotSupported for a view
// that is not a standard control.
enum : SInt16 {
    kControlUseFontMask = 0x0001,
    kControlUseFaceMask = 0x0002,
    kControlUseSizeMask = 0x0004,
    kControlUseForeColorMask = 0x0008,
    kControlUseBackColorMask = 0x0010,
};
enum : SInt16 {
    kControlFontBigSystemFont = -1,
    kControlFontSmallSystemFont = -2,
    kControlFontSmallBoldSystemFont = -3,
    kControlFontViewSystemFont = -4,
    kControlFontMiniSystemFont = -5,
};
struct ControlFontStyleRec {
    SInt16 flags = 0;
    SInt16 font = 0;
    SInt16 size = 0;
    SInt16 style = 0;
    SInt16 mode = 0;
    SInt16 just = 0;
    RGBColor foreColor = {0, 0, 0};
    RGBColor backColor = {0xFFFF, 0xFFFF, 0xFFFF};
};
OSStatus SetControlFontStyle(ControlRef control, const ControlFontStyleRec* style);

// Control Manager forms of view calls: enabling, sizing and focusing.
OSStatus HIViewSetEnabled(HIViewRef view, Boolean enabled);
void SizeControl(ControlRef control, SInt16 width, SInt16 height);
OSStatus HIViewSetFocus(HIViewRef view, HIViewPartCode part, OptionBits options);

// The control's kind ('kind' data); errDataNotSupported for a view that
// does not answer it (a view of the base class answers 'appl'/'hivw').
OSStatus GetControlKind(ControlRef control, ControlKind* outKind);

// A click in the part as the user would make it: the part is hilited for a
// moment, the control acts (a check box toggles) and is hit, and its command
// is sent. paramErr for a null view; errInvalidPartCode for part 0.
OSStatus HIViewSimulateClick(HIViewRef view, HIViewPartCode partToClick, UInt32 modifiers,
                             ControlPartCode* outPartClicked);

// Ours: the class ID of a standard control of that kind, or null.
CFStringRef StandardControlClassIDOfKind(OSType kind);

// The window's default and cancel buttons: Return or Enter clicks the
// default button, Escape or Command-period the cancel button (when enabled
// and visible), for the text input that nothing in the window took. The
// default button draws as one ('dflt'). A null control clears the role.
OSStatus SetWindowDefaultButton(WindowRef window, ControlRef control);
OSStatus SetWindowCancelButton(WindowRef window, ControlRef control);
// Null when the window has none (or it left the window).
OSStatus GetWindowDefaultButton(WindowRef window, ControlRef* outControl);
OSStatus GetWindowCancelButton(WindowRef window, ControlRef* outControl);
