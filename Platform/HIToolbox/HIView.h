#pragma once
// HIView: the view tree of a window, each view a toolkit child widget.
//
// Every window has a root view covering its structure, and the content view
// (kHIViewWindowContentID) inside it at the content's place (frame origin
// 0, 22 for a titled window), which follows the window's size. A view's
// frame is in its superview's coordinates, its bounds start at 0, 0.
// Subviews are kept front to back: a view added last is in front, and
// HIViewGetFirstSubview answers the frontmost. Hit tests take the top and
// left edges and leave out the bottom and right ones.
//
// An HIViewRef is an HIObjectRef at the same address, so the references of
// HIObjectCreate convert by a cast, as on the platform.
//
// A view made with HIObjectCreate is hidden until HIViewSetVisible. Adding
// it to a superview hands the creator's reference to the tree: the tree
// releases it with the window or when it is disposed (DisposeControl);
// HIViewRemoveFromSuperview hands the reference back to the caller.
//
// Control events the stand-in sends a view (not propagated): 1000
// initialize (answer the features in 'cftr'), 4 draw ('cntx' a CGContextRef
// in view coordinates, 'shap' the area to draw), 3 hit test ('mloc' in
// view coordinates; answer 'cprt'), 7 set focus part, 9/10 activate /
// deactivate, 1 hit (after a press and release in the same part, with 'cprt'
// and 'kmod'), 154 bounds changed ('attr', 'ocrt', 'ccrt'), 157 visibility,
// 160 hilite ('copc', 'cnpc') and 161 enabled state changed, 1001 dispose.
// Mouse events go to the deepest visible view under the mouse (while a
// button is held: the view it was pressed in) and key events to the focus
// view; both propagate up the tree to the window and the application.

#include "Graphics/HIShape.h"
#include "HIToolbox/CarbonEvents.h"
#include "HIToolbox/HIObject.h"
#include "HIToolbox/MacWindows.h"

using ControlPartCode = SInt16;
using ControlFocusPart = SInt16;
using HIViewPartCode = ControlPartCode;
using HIViewFeatures = UInt64;

struct ControlID {
    OSType signature;
    SInt32 id;
};
using HIViewID = ControlID;

extern const HIViewID kHIViewWindowContentID;

enum : ControlPartCode {
    kControlNoPart = 0,
    kControlIndicatorPart = 129,
    kControlButtonPart = 10,
    kControlEntireControl = 0,
    kControlStructureMetaPart = -1,
    kControlContentMetaPart = -2,
    kControlInactivePart = 255,
};

enum : ControlFocusPart {
    kControlFocusNoPart = 0,
    kControlFocusNextPart = -1,
    kControlFocusPrevPart = -2,
};

enum : HIViewFeatures {
    kControlSupportsEmbedding = 1 << 1,
    kControlSupportsFocus = 1 << 2,
    kControlGetsFocusOnClick = 1 << 8,
    kControlSupportsDragAndDrop = 1 << 12,
    kControlSupportsGetRegion = 1 << 17,
    kHIViewFeatureIsOpaque = 1 << 25,
    kHIViewFeatureDoesNotDraw = 1 << 27,
    kHIViewFeatureIgnoresClicks = 1 << 29,
    kControlSupportsDataAccess = 1 << 6,
};

// Bits of 'attr' in the bounds-changed control event.
enum : UInt32 {
    kControlBoundsChangeSizeChanged = 1 << 2,
    kControlBoundsChangePositionChanged = 1 << 3,
};

enum : OSStatus {
    errControlDoesntSupportFocus = -30582,
    errUnknownControl = -30584,
    errCouldntSetFocus = -30585,
    errInvalidPartCode = -30588,
    errDataSizeMismatch = -30591,
    errControlPropertyNotFound = -5603,
};

// Tree.
HIViewRef HIViewGetRoot(WindowRef window);
// Searches startView and its subviews; errUnknownControl when none has the ID.
OSStatus HIViewFindByID(HIViewRef startView, HIViewID id, HIViewRef* outView);
OSStatus GetControlByID(WindowRef window, const ControlID* id, ControlRef* outControl);
// Puts the view in front of the superview's subviews (taking it out of its
// old superview). paramErr for a view added into itself or one of its subviews.
OSStatus HIViewAddSubview(HIViewRef parent, HIViewRef newSubview);
OSStatus HIViewRemoveFromSuperview(HIViewRef view);
HIViewRef HIViewGetSuperview(HIViewRef view);
HIViewRef HIViewGetFirstSubview(HIViewRef view);
HIViewRef HIViewGetLastSubview(HIViewRef view);
HIViewRef HIViewGetNextView(HIViewRef view);
HIViewRef HIViewGetPreviousView(HIViewRef view);
WindowRef HIViewGetWindow(HIViewRef view);
WindowRef GetControlOwner(ControlRef control);
// Removes the view from its window and releases it.
void DisposeControl(ControlRef control);

// The frontmost visible subview under a point of the view's coordinates
// (deep: the deepest one); null when no subview is hit.
OSStatus HIViewGetSubviewHit(HIViewRef view, const HIPoint* point, Boolean deep, HIViewRef* outView);
// Asks the view's hit test ('cntl' 3) for the part under a point.
OSStatus HIViewGetPartHit(HIViewRef view, const HIPoint* point, HIViewPartCode* outPart);
// From one view's coordinates to another's of the same window; a null view
// stands for the window's root view.
OSStatus HIViewConvertPoint(HIPoint* ioPoint, HIViewRef sourceView, HIViewRef destinationView);
OSStatus HIViewConvertRect(HIRect* ioRect, HIViewRef sourceView, HIViewRef destinationView);

// Geometry.
OSStatus HIViewSetFrame(HIViewRef view, const HIRect* frame);
OSStatus HIViewGetFrame(HIViewRef view, HIRect* outFrame);
OSStatus HIViewGetBounds(HIViewRef view, HIRect* outBounds);

// State. Visible / enabled / active are the view's own flags and its
// ancestors'; the latent forms are the view's own.
OSStatus HIViewSetVisible(HIViewRef view, Boolean visible);
Boolean HIViewIsVisible(HIViewRef view);
Boolean HIViewIsLatentlyVisible(HIViewRef view);
Boolean IsControlVisible(ControlRef control);
OSStatus EnableControl(ControlRef control);
OSStatus DisableControl(ControlRef control);
Boolean IsControlEnabled(ControlRef control);
Boolean HIViewIsEnabled(HIViewRef view, Boolean* outIsLatentlyEnabled);
OSStatus ActivateControl(ControlRef control);
OSStatus DeactivateControl(ControlRef control);
Boolean IsControlActive(ControlRef control);
void HiliteControl(ControlRef control, ControlPartCode part);
OSStatus HIViewSetHilite(HIViewRef view, HIViewPartCode part);
ControlPartCode GetControlHilite(ControlRef control);

// Drawing: the view redraws in the next turn of the loop (the area only, for
// a shape or rect); HIViewRender draws what is pending now.
OSStatus HIViewSetNeedsDisplay(HIViewRef view, Boolean needsDisplay);
OSStatus HIViewSetNeedsDisplayInShape(HIViewRef view, HIShapeRef shape, Boolean needsDisplay);
OSStatus HIViewSetNeedsDisplayInRect(HIViewRef view, const HIRect* rect, Boolean needsDisplay);
OSStatus HIViewRender(HIViewRef view);

// Features, IDs and commands.
OSStatus HIViewChangeFeatures(HIViewRef view, HIViewFeatures setThese, HIViewFeatures clearThese);
OSStatus HIViewGetFeatures(HIViewRef view, HIViewFeatures* outFeatures);
OSStatus GetControlFeatures(ControlRef control, UInt32* outFeatures);
OSStatus SetControlID(ControlRef control, const ControlID* id);
OSStatus GetControlID(ControlRef control, ControlID* outID);
OSStatus HIViewSetID(HIViewRef view, HIViewID id);
OSStatus HIViewGetID(HIViewRef view, HIViewID* outID);
OSStatus SetControlCommandID(ControlRef control, UInt32 commandID);
OSStatus GetControlCommandID(ControlRef control, UInt32* outCommandID);
OSStatus HIViewSetCommandID(HIViewRef view, UInt32 commandID);
OSStatus HIViewGetCommandID(HIViewRef view, UInt32* outCommandID);

// Values: 32-bit value, minimum, maximum and view size. The value is kept
// within the minimum and maximum; a change sends 'cntl' 151.
SInt32 GetControl32BitValue(ControlRef control);
void SetControl32BitValue(ControlRef control, SInt32 value);
SInt32 GetControl32BitMinimum(ControlRef control);
void SetControl32BitMinimum(ControlRef control, SInt32 minimum);
SInt32 GetControl32BitMaximum(ControlRef control);
void SetControl32BitMaximum(ControlRef control, SInt32 maximum);
SInt32 GetControlViewSize(ControlRef control);
void SetControlViewSize(ControlRef control, SInt32 viewSize);

// Text (title); a change sends 'cntl' 158. The copies are new (+1) strings.
OSStatus SetControlTitleWithCFString(ControlRef control, CFStringRef title);
OSStatus CopyControlTitleAsCFString(ControlRef control, CFStringRef* outTitle);
OSStatus HIViewSetText(HIViewRef view, CFStringRef text);
CFStringRef HIViewCopyText(HIViewRef view);

// Tagged data that a view keeps itself, through 'cntl' 103 / 104 ('cprt'
// part, 'cdtg' tag, 'cdsz' size, 'cdbf' buffer). errDataNotSupported when the
// view does not take the tag.
enum : OSStatus {
    errMessageNotSupported = -30580,
    errDataNotSupported = -30581,
};
OSStatus SetControlData(ControlRef control, ControlPartCode part, ResType tag, Size size, const void* data);
OSStatus GetControlData(ControlRef control, ControlPartCode part, ResType tag, Size bufferSize, void* buffer,
                        Size* outActualSize);
OSStatus GetControlDataSize(ControlRef control, ControlPartCode part, ResType tag, Size* outSize);

// Sizes the view answers: 'cntl' 105 (errMessageNotSupported unanswered) and
// 1003 (unanswered: its frame as it is, baseline 0).
OSStatus HIViewGetSizeConstraints(HIViewRef view, HISize* outMinimum, HISize* outMaximum);
OSStatus GetBestControlRect(ControlRef control, QDRect* outRect, SInt16* outBaselineOffset);
// The frame as a QuickDraw rectangle in the superview's coordinates.
OSStatus GetControlBounds(ControlRef control, QDRect* outBounds);
OSStatus SetControlBounds(ControlRef control, const QDRect* bounds);

// Control properties, as the window properties (errControlPropertyNotFound when absent).
OSStatus SetControlProperty(ControlRef control, OSType creator, OSType tag, ByteCount size, const void* data);
OSStatus GetControlProperty(ControlRef control, OSType creator, OSType tag, ByteCount bufferSize,
                            ByteCount* actualSize, void* buffer);
OSStatus GetControlPropertySize(ControlRef control, OSType creator, OSType tag, ByteCount* outSize);
OSStatus RemoveControlProperty(ControlRef control, OSType creator, OSType tag);

// Keyboard focus within a window. The part is told to the view with 'cntl' 7;
// a view that does not take that event takes the focus when it supports
// focus (kControlSupportsFocus). errCouldntSetFocus when it refuses.
OSStatus SetKeyboardFocus(WindowRef window, ControlRef control, ControlFocusPart part);
OSStatus GetKeyboardFocus(WindowRef window, ControlRef* outControl);
OSStatus ClearKeyboardFocus(WindowRef window);
// Moves the focus to the next view (shift: the previous one) under the root,
// in tree order, that takes it; errCouldntSetFocus when none does.
OSStatus HIViewAdvanceFocus(HIViewRef rootForFocus, EventModifiers modifiers);
