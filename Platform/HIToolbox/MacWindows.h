#pragma once
// The Window Manager: windows of a class with attributes, on top-level
// toolkit windows. The stand-in keeps the window order itself (front to
// back; floating windows above document windows), so that order, activation
// and hit tests are the same on every display, the offscreen one included.
//
// Geometry: global coordinates, top-left origin, y down. The content region
// is the toolkit window's area; the structure region adds a title bar of
// fixed height above it (22 pixels for titled classes, none for the others),
// whatever frame the display draws.
//
// Events the stand-in sends to a window's target: activated / deactivated
// (5/6) as the active window changes, each followed by handle activate /
// deactivate (91/92), get click activation (7) for a click
// into an inactive window, bounds changed (27), close (72) when the user
// closes it, focus acquired / relinquished (200/201). Windows made with
// kWindowStandardHandlerAttribute close (are released) on 'wind' 72 when no
// handler takes it, and turn the close command into 'wind' 72.
//
// Windows belong to the CF family: CreateNewWindow answers a window that the
// caller owns; ReleaseWindow (or DisposeWindow) gives it up, and the window,
// with its views, goes when the last reference does. Main thread only.

#include "HIToolbox/CarbonEvents.h"
#include "HIToolbox/HIGeometry.h"
#include "HIToolbox/WindowProperties.h"

using WindowClass = UInt32;
using WindowAttributes = UInt32;
using WindowRegionCode = UInt16;
using WindowPartCode = SInt16;
using WindowDefPartCode = SInt16;
using ClickActivationResult = UInt32;
using HIWindowRef = WindowRef;

enum : WindowClass {
    kAlertWindowClass = 1,
    kMovableAlertWindowClass = 2,
    kModalWindowClass = 3,
    kMovableModalWindowClass = 4,
    kFloatingWindowClass = 5,
    kDocumentWindowClass = 6,
    kUtilityWindowClass = 8,
    kHelpWindowClass = 10,
    kSheetWindowClass = 11,
    kToolbarWindowClass = 12,
    kPlainWindowClass = 13,
    kOverlayWindowClass = 14,
    kSheetAlertWindowClass = 15,
    kAltPlainWindowClass = 16,
    kSimpleWindowClass = 18,
    kDrawerWindowClass = 20,
    kAllWindowClasses = 0xFFFFFFFF,
};

enum : WindowAttributes {
    kWindowNoAttributes = 0,
    kWindowCloseBoxAttribute = 1u << 0,
    kWindowHorizontalZoomAttribute = 1u << 1,
    kWindowVerticalZoomAttribute = 1u << 2,
    kWindowFullZoomAttribute = kWindowHorizontalZoomAttribute | kWindowVerticalZoomAttribute,
    kWindowCollapseBoxAttribute = 1u << 3,
    kWindowResizableAttribute = 1u << 4,
    kWindowNoActivatesAttribute = 1u << 17,
    kWindowCompositingAttribute = 1u << 19,
    kWindowStandardHandlerAttribute = 1u << 25,
    kWindowLiveResizeAttribute = 1u << 28,
    kWindowStandardDocumentAttributes =
        kWindowCloseBoxAttribute | kWindowFullZoomAttribute | kWindowCollapseBoxAttribute | kWindowResizableAttribute,
    kWindowStandardFloatingAttributes = kWindowCloseBoxAttribute | kWindowCollapseBoxAttribute,
};

enum : WindowRegionCode {
    kWindowTitleBarRgn = 0,
    kWindowStructureRgn = 32,
    kWindowContentRgn = 33,
    kWindowGlobalPortRgn = 40,
};

enum : WindowPartCode {
    inNoWindow = 0,
    inDesk = 0,
    inMenuBar = 1,
    inContent = 3,
    inDrag = 4,
    inGrow = 5,
    inGoAway = 6,
    inZoomIn = 7,
    inZoomOut = 8,
    inStructure = 15,
};

// Click activation ('clac'): bit 1 = activate the window, bit 0 = handle the click.
enum : ClickActivationResult {
    kDoNotActivateAndIgnoreClick = 0,
    kDoNotActivateAndHandleClick = 1,
    kActivateAndIgnoreClick = 2,
    kActivateAndHandleClick = 3,
};

// Bits of 'attr' in bounds-changed events.
enum : UInt32 {
    kWindowBoundsChangeUserDrag = 1 << 0,
    kWindowBoundsChangeUserResize = 1 << 1,
    kWindowBoundsChangeSizeChanged = 1 << 2,
    kWindowBoundsChangeOriginChanged = 1 << 3,
    kWindowBoundsChangeZoom = 1 << 4,
};

// The height of the title bar that titled classes get.
constexpr SInt16 kWindowTitleBarHeight = 22;

enum : OSStatus { errInvalidWindowClass = -5602 };

// Creates an invisible window in front of the others of its layer. paramErr for a
// null bounds or output; errInvalidWindowClass for an unknown class.
OSStatus CreateNewWindow(WindowClass windowClass, WindowAttributes attributes, const QDRect* contentBounds,
                         WindowRef* outWindow);
OSStatus RetainWindow(WindowRef window);
OSStatus ReleaseWindow(WindowRef window);
void DisposeWindow(WindowRef window);
ItemCount GetWindowRetainCount(WindowRef window);
// True for a window of this Window Manager that is still alive.
bool IsValidWindowPtr(WindowRef window);

OSStatus GetWindowClass(WindowRef window, WindowClass* outClass);
OSStatus GetWindowAttributes(WindowRef window, WindowAttributes* outAttributes);
OSStatus ChangeWindowAttributes(WindowRef window, WindowAttributes setThese, WindowAttributes clearThese);

OSStatus SetWindowTitleWithCFString(WindowRef window, CFStringRef title);
// A new (+1) string.
OSStatus CopyWindowTitleAsCFString(WindowRef window, CFStringRef* outTitle);
OSStatus SetWindowModified(WindowRef window, Boolean modified);
Boolean IsWindowModified(WindowRef window);

// Geometry. errInvalidWindowRef for a window that is not one of ours;
// paramErr for a region other than structure, content or global port, or a null rect.
OSStatus GetWindowBounds(WindowRef window, WindowRegionCode region, QDRect* outBounds);
OSStatus SetWindowBounds(WindowRef window, WindowRegionCode region, const QDRect* bounds);
OSStatus HIWindowGetBounds(WindowRef window, WindowRegionCode region, HICoordinateSpace space, HIRect* outBounds);
OSStatus HIWindowSetBounds(WindowRef window, WindowRegionCode region, HICoordinateSpace space,
                           const HIRect* bounds);
// The widths of the structure beyond the content on each side.
OSStatus GetWindowStructureWidths(WindowRef window, QDRect* outWidths);
// Moves the content's top-left corner to the global point.
void MoveWindow(WindowRef window, SInt16 hGlobal, SInt16 vGlobal, Boolean front);
void SizeWindow(WindowRef window, SInt16 width, SInt16 height, Boolean update);

// Keeping a window on the main screen's area for windows.
using WindowConstrainOptions = UInt32;
enum : WindowConstrainOptions {
    kWindowConstrainMayResize = 1 << 0,             // shrink a window bigger than the area
    kWindowConstrainMoveRegardlessOfFit = 1 << 1,   // move it even when it cannot fit
    kWindowConstrainAllowPartial = 1 << 2,          // part of it may stay off the area
};
// Moves (and with MayResize shrinks) the window so that its region lies on
// the area; with AllowPartial only a window wholly off the area is moved.
// The new structure bounds go to outStructure when given. errInvalidWindowRef
// for a window that is not live; paramErr for a region other than structure.
OSStatus ConstrainWindowToScreen(WindowRef window, WindowRegionCode region, WindowConstrainOptions options,
                                 const QDRect* screenRect, QDRect* outStructure);
// Places the window: kWindowAlertPositionOnMainScreen (Dialogs.h) centres it
// across the main screen's area with a fifth of the space above it.
// paramErr for another method.
using WindowPositionMethod = UInt32;
OSStatus RepositionWindow(WindowRef window, WindowRef parentWindow, WindowPositionMethod method);

// The window's opacity, 0 (clear) to 1 (opaque; the default); values
// outside are clamped. errInvalidWindowRef for a window that is not live.
OSStatus SetWindowAlpha(WindowRef window, CGFloat alpha);
OSStatus GetWindowAlpha(WindowRef window, CGFloat* outAlpha);

// Order and visibility.
void ShowWindow(WindowRef window);
void HideWindow(WindowRef window);
Boolean IsWindowVisible(WindowRef window);
// Brings the window to the front of its layer (and so makes it active).
void SelectWindow(WindowRef window);
// Puts the window right behind behindWindow, or (null) behind all of its layer.
void SendBehind(WindowRef window, WindowRef behindWindow);
Boolean IsWindowHilited(WindowRef window);
Boolean IsWindowActive(WindowRef window);
// The front visible window that is not floating, or null.
WindowRef ActiveNonFloatingWindow();
WindowRef FrontNonFloatingWindow();
WindowRef FrontWindow();
// Visible windows, front to back (kAllWindowClasses: of every class).
WindowRef GetFrontWindowOfClass(WindowClass windowClass, Boolean mustBeVisible);
WindowRef GetNextWindowOfClass(WindowRef window, WindowClass windowClass, Boolean mustBeVisible);
WindowRef GetWindowList();
WindowRef GetNextWindow(WindowRef window);

// The window and its part under a global point.
WindowPartCode FindWindow(Point globalPoint, WindowRef* outWindow);
OSStatus HIWindowFindAtLocation(const HIPoint* location, HICoordinateSpace space, WindowRef startWindow,
                                OptionBits options, WindowRef* outWindow, WindowPartCode* outPart,
                                HIPoint* outWindowLocation);

// The window that gets keyboard input: the active window unless one was set.
// kUserFocusAuto goes back to the active window.
#define kUserFocusAuto (reinterpret_cast<WindowRef>(-1))
WindowRef GetUserFocusWindow();
OSStatus SetUserFocusWindow(WindowRef window);

// Zooming between the user state and the standard state (content bounds).
OSStatus SetWindowStandardState(WindowRef window, const QDRect* bounds);
OSStatus GetWindowStandardState(WindowRef window, QDRect* outBounds);
OSStatus SetWindowUserState(WindowRef window, const QDRect* bounds);
OSStatus GetWindowUserState(WindowRef window, QDRect* outBounds);
// inZoomOut: to the standard state (the current bounds become the user
// state); inZoomIn: back to the user state. paramErr for another part.
OSStatus ZoomWindow(WindowRef window, WindowPartCode part, Boolean front);
// Whether the content is at the standard state: the stored one, or with an
// ideal size given, that size at the window's origin kept on the screen
// (written to idealStandardState when given).
Boolean IsWindowInStandardState(WindowRef window, const Point* idealSize, QDRect* idealStandardState);

// A nested loop that runs while the window is modal: input to other windows
// is dropped. Quit makes the loop return. userCanceledErr when the modal
// questions were ended (Runtime/ModalAnswers.h) before or while it ran.
OSStatus RunAppModalLoopForWindow(WindowRef window);
OSStatus QuitAppModalLoopForWindow(WindowRef window);
