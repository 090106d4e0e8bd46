#pragma once
// Nib files: window layouts made with Qt Designer, read at run time.
//
// A nib is a folder "<nib name>.nib" among the bundle's resources (in
// Resources/ or its English.lproj), holding one Designer file per window:
// "<window name>.ui". The top-level widget is the window: its geometry is
// the content rectangle (global coordinates), its windowTitle the title,
// and two dynamic properties give the Window Manager's view of it:
//   windowClass       "document" (the default), "modal", "movableModal",
//                     "alert", "movableAlert", "floating", "utility",
//                     "sheet", "sheetAlert", "toolbar", "plain", "help",
//                     "overlay", "simple", "altPlain", "drawer", or a number
//   windowAttributes  names joined by '|' ("closeBox", "horizontalZoom",
//                     "verticalZoom", "fullZoom", "collapseBox",
//                     "resizable", "noActivates", "standardHandler",
//                     "liveResize", "standardDocument", "standardFloating"),
//                     or a number
// Every child widget becomes an HIView in the content view at the widget's
// place (positions are absolute: layouts are not applied): a standard
// control of the widget's kind (push button, tool button as bevel button,
// check box, radio button, label as static text, line edit as edit text or
// password field, combo box as pop-up button, progress bar, scroll bar,
// group box, horizontal or vertical line as separator), a view of the class
// named by the dynamic property viewClass, a radio group for a widget with
// radioGroup set, or else a plain view. Children of group boxes, radio groups
// and plain widgets are embedded in their views. Dynamic properties of a child:
//   controlSignature  four characters;  controlID  a number
//                     (the ControlID that HIViewFindByID answers)
//   commandID         four characters or a number
//   cancelButton      true for the window's cancel push button (a push
//                     button with the default property is its default one)
// A hidden widget gives a hidden view, a disabled one a disabled view.
// A widget's objectName is its view's identifier (CopyNibViewIdentifier).

#include "CoreFoundation/CFBundle.h"
#include "HIToolbox/MacWindows.h"

struct OpaqueIBNibRef;
using IBNibRef = OpaqueIBNibRef*;

enum : OSStatus {
    kIBCarbonRuntimeCantFindNibFile = -10960,
    kIBCarbonRuntimeObjectNotOfRequestedType = -10961,
    kIBCarbonRuntimeCantFindObject = -10962,
};

// A reference to the nib of that name in the bundle (null: the main bundle).
// kIBCarbonRuntimeCantFindNibFile when the bundle has no such nib or the name
// is not a plain file name; paramErr for a null name or output.
OSStatus CreateNibReferenceWithCFBundle(CFBundleRef bundle, CFStringRef nibName, IBNibRef* outNib);
OSStatus CreateNibReference(CFStringRef nibName, IBNibRef* outNib);
// A new window (+1, invisible) with its views; kIBCarbonRuntimeCantFindObject
// when the nib has no window of that name, kIBCarbonRuntimeObjectNotOfRequestedType
// when its file is not a window layout the loader can read (or no toolkit
// application runs). Nothing is left behind on failure.
OSStatus CreateWindowFromNib(IBNibRef nib, CFStringRef windowName, WindowRef* outWindow);
void DisposeNibReference(IBNibRef nib);

// The identifier (objectName) the view was loaded with (+1); null without one.
enum : OSType { kNibViewPropertyCreator = 'QLnb', kNibViewIdentifierTag = 'idnt' };
CFStringRef CopyNibViewIdentifier(HIViewRef view);
