#pragma once
// The classic toolbox calls of code that drives controls itself instead of
// leaving them to the window's event road (the widget toolkit does): click
// and key calls, control colour procedures with the theme drawing state
// they set up, and inserting a menu item at a place. As there,
// GetControlHilite (HIView.h) answers kControlInactivePart (255) for an
// inactive control. Main thread only.

#include "HIToolbox/HITheme.h"
#include "HIToolbox/Menus.h"
#include "HIToolbox/QuickDrawColor.h"
#include "HIToolbox/StandardControls.h"

// HandleControlClick: the part under the point (the window content's
// coordinates) is hilited and released at once (there is no holding the
// mouse here), the control does what a click on that part does (a check box
// toggles, a radio button turns on, a pop-up button shows its menu and takes
// the chosen item), the action procedure is called with the part, and the
// part is the answer (kControlNoPart when the point misses the control, the
// control is disabled or a pop-up's menu was dismissed). No 'cntl' hit is
// sent: the caller acts on the part. HandleControlKey: an edit text field
// takes the character as typed text (its key filter first) and answers
// kControlEditTextPart; Space in a button, check box or radio button clicks
// it and answers its part; other keys and controls answer kControlNoPart.
ControlPartCode HandleControlClick(ControlRef control, Point where, EventModifiers modifiers,
                                   ControlActionUPP action);
ControlPartCode HandleControlKey(ControlRef control, SInt16 keyCode, SInt16 charCode, EventModifiers modifiers);

// A control's colour procedure: asked for the control's background (message
// kControlMsgSetUpBackground) and text colour (kControlMsgApplyTextColor),
// which it sets up with SetThemeBackground / SetThemeTextColor. The control
// asks it, from a normalised drawing state, whenever it brings its widget up
// to date and before each time it paints, and takes the colours it set; the
// answer of the procedure is not looked at. Null removes it;
// errMessageNotSupported for a view that is not a standard control.
enum : SInt16 {
    kControlMsgSetUpBackground = 23,
    kControlMsgApplyTextColor = 30,
};
using ControlColorUPP = OSStatus (*)(ControlRef control, SInt16 message, SInt16 drawDepth, Boolean isColorDevice);
OSStatus SetControlColorProc(ControlRef control, ControlColorUPP proc);

// The theme drawing state: the background brush and the text colour a
// colour procedure sets up; NormalizeThemeDrawingState clears both. Invalid
// brushes and colours give their errors and leave the state.
OSStatus SetThemeBackground(ThemeBrush brush, SInt16 depth, Boolean isColorDevice);
OSStatus SetThemeTextColor(ThemeTextColor color, SInt16 depth, Boolean isColorDevice);
OSStatus NormalizeThemeDrawingState();
// Ours: the colours of the state; false for one not set since the last
// normalisation.
bool _ThemeDrawingBackground(RGBColor* outColor);
bool _ThemeDrawingTextColor(RGBColor* outColor);

// A menu item with the text (shown as it is) after the item (0: first; past
// the end: last).
OSStatus InsertMenuItemTextWithCFString(MenuRef menu, CFStringRef text, MenuItemIndex afterItem,
                                        MenuItemAttributes attributes, MenuCommand command);
