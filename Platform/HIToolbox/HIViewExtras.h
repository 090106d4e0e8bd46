#pragma once
#include <functional>
#include <string>
#include <vector>
// Toolbox calls the program's own views use beside those of HIView.h:
// flushing a window, view activation, finding the control under a point,
// the theme focus ring, the platform's plain mouse tracking, and input
// delivered to a window as the toolkit would deliver it (for tests and
// scripted input, without a person at the keyboard).

#include "Graphics/CGContext.h"
#include "HIToolbox/HIView.h"
#include "HIToolbox/Menus.h"

// Draws what is pending in the window now (clean areas are left alone).
OSStatus HIWindowFlush(WindowRef window);

// The view's own activation (ActivateControl / DeactivateControl).
OSStatus HIViewSetActivated(HIViewRef view, Boolean active);
Boolean HIViewIsActive(HIViewRef view, Boolean* outIsLatentActive);

// The deepest visible view under a point of the window's content and the
// part of it hit (kControlNoPart when no view other than the content view is hit).
ControlPartCode FindControl(Point contentPoint, WindowRef window, ControlRef* outControl);

using HIThemeOrientation = UInt32;
enum : HIThemeOrientation { kHIThemeOrientationNormal = 0 };
// A focus ring just outside the rectangle, in the keyboard-focus colour;
// nothing when not focused.
OSStatus HIThemeDrawFocusRect(const HIRect* rect, Boolean hasFocus, CGContextRef context,
                              HIThemeOrientation orientation);

using MouseTrackingResult = UInt16;
enum : MouseTrackingResult {
    kMouseTrackingMouseDown = 1,
    kMouseTrackingMouseUp = 2,
    kMouseTrackingMouseExited = 3,
    kMouseTrackingMouseEntered = 4,
    kMouseTrackingMouseDragged = 5,
    kMouseTrackingKeyModifiersChanged = 6,
    kMouseTrackingUserCancelled = 7,
    kMouseTrackingTimedOut = 8,
    kMouseTrackingMouseMoved = 9,
    kMouseTrackingScrollWheel = 11,
};
enum : OptionBits {
    kTrackMouseLocationOptionDontConsumeMouseUp = 1 << 0,
};
// Waits for the next mouse event (up, moved, dragged) or modifier change,
// taking it from the queue (the release stays with the option), up to the
// timeout; the point is in the content coordinates of the event's window.
// The port argument is ignored.
OSStatus TrackMouseLocationWithOptions(void* port, OptionBits options, EventTimeout timeout, Point* outPoint,
                                       UInt32* outModifiers, MouseTrackingResult* outResult);

// Input as the toolkit delivers it to a window (content coordinates), so it
// goes the way a person's input goes: into the Carbon queue or straight to
// the views. button: 1 primary, 2 secondary; modifiers: Carbon bits.
enum : UInt32 {
    kPlatformMousePress = 1,
    kPlatformMouseRelease = 2,
    kPlatformMouseMove = 5,   // with no button held
    kPlatformMouseDrag = 6,   // with the button held
};
OSStatus PlatformDeliverMouse(WindowRef window, UInt32 kind, HIPoint contentPoint, UInt16 button,
                              UInt32 modifiers);
// A key press (and release, with pressAndRelease) of one character: Tab,
// Return, Escape, Backspace, the arrows (28-31), Home (1), End (4), Page Up
// (11), Page Down (12), letters, digits and other printable ones.
OSStatus PlatformDeliverKey(WindowRef window, UniChar character, UInt32 modifiers, bool pressAndRelease);
// A press and release of the key with the Mac virtual key code (kVK_...):
// arrows, Home, End, page keys, Forward Delete, Return, Tab, letters, and
// the numeric keypad's keys (65-92, sent with the keypad modifier). The
// toolkit key is the one the key translation maps to that code; the text is
// the character the key types (0 for none).
OSStatus PlatformDeliverKeyCode(WindowRef window, UInt16 macKeyCode, UniChar text, UInt32 modifiers);
// An input method's composition as the toolkit gives it to the window: the
// text being composed (preedit, the caret at its end) and the text it
// confirms (commit), which replaces replacementLength units at
// replacementStart from the caret when that length is not 0.
OSStatus PlatformDeliverInputMethod(WindowRef window, const std::u16string& preedit, const std::u16string& commit,
                                    int replacementStart = 0, int replacementLength = 0);
// What the input method learns when it asks the window: the text around
// the selection, the caret and anchor in it, and the caret's rectangle in
// the window (widget coordinates). paramErr for a window without one.
struct PlatformInputMethodAnswers {
    bool enabled = false;
    std::u16string surroundingText;
    int cursorPosition = -1;
    int anchorPosition = -1;
    CGRect cursorRectangle = CGRectZero;
};
OSStatus PlatformQueryInputMethod(WindowRef window, PlatformInputMethodAnswers* answers);
// A drop from another program at the point, as the toolkit delivers it:
// enter, move and drop events whose data are the files (as file URLs of
// the paths) and, when not empty, the plain text, with the modifiers held.
// *accepted tells whether the window took the drop (may be null).
OSStatus PlatformDeliverDrop(WindowRef window, HIPoint contentPoint, const std::vector<std::string>& filePaths,
                             const std::string& text, UInt32 modifiers, bool* accepted);
// The same for a colour alone (the toolkit's colour data; components 0-1).
OSStatus PlatformDeliverColorDrop(WindowRef window, HIPoint contentPoint, CGFloat red, CGFloat green, CGFloat blue,
                                  CGFloat alpha, bool* accepted);
// The window's content as the toolkit paints it now: width x height pixels,
// 0xAARRGGBB, row by row from the top. paramErr for a window without one.
OSStatus PlatformCopyWindowPixels(WindowRef window, std::vector<UInt32>* pixels, int* width, int* height);
// The menu as it would show, drawn off the screen (its items' sizes as laid
// out, custom-drawn items by their handlers): for looking at a pop-up on a
// platform that shows none.
OSStatus PlatformCopyMenuPixels(MenuRef menu, std::vector<UInt32>* pixels, int* width, int* height);
// The pixels of a rectangle of the window's content as last put on the
// screen (the window's image, as the window server holds it): nothing is
// painted for the copy, so what is still marked as needing display shows as
// it was (HIWindowFlush paints it first). The rectangle is clipped to the
// content; paramErr for a window without one or an empty rectangle.
OSStatus PlatformCopyWindowImage(WindowRef window, CGRect contentRect, std::vector<UInt32>* pixels, int* width,
                                 int* height);
// A wheel turn of `lines` lines over a point of the window's content
// (vertical axis; positive is up).
OSStatus PlatformDeliverWheel(WindowRef window, HIPoint contentPoint, SInt32 lines, UInt32 modifiers);
// A trackpad gesture at the point, as the toolkit gives it: kind is one of
// kEventGestureStarted ... kEventGestureRotate, value the magnification (a
// fraction), the swipe's angle (degrees, 0 to the right, 90 up) or the
// rotation (degrees).
OSStatus PlatformDeliverGesture(WindowRef window, UInt32 kind, HIPoint contentPoint, double value);

// Called once, right after the first view of any window was drawn on the
// toolkit (the program's first paint); an empty one removes it.
void HIViewSetFirstPaintObserver(std::function<void()> observer);
