#pragma once
// The Drag Manager: drags of items, each item with flavours (four-character
// types with bytes, or promised bytes that the sender's send proc supplies
// when a receiver asks), tracked over the windows of this process through
// their tracking and receive handlers, and over the views of windows with
// automatic control drag tracking ('cntl' 18-21 with 'drag').
//
// A drag made here (NewDrag) is "sent" by this process: its sender-only
// flavours are seen by receivers of this process. A drag that comes from
// another process arrives with the bytes that process offered; it has no
// sender-only flavours, whatever it carries.
//
// The toolkit's drag and drop carries the flavours as MIME types (see
// Drag.cpp); a drop from elsewhere becomes a drag of one item per URL, plus
// the plain text.
//
// Tracking: a drag moves over the windows under the mouse. A window's
// tracking handlers get kDragTrackingEnterWindow as the drag arrives,
// kDragTrackingInWindow on every move (and while the drag rests there),
// kDragTrackingLeaveWindow as it leaves; a drop runs the window's receive
// handlers, the newest first, until one answers noErr (no handler, or none
// taking it: dragNotAcceptedErr). Main thread only.
//
// Without a display that runs drags (the offscreen platform), TrackDrag runs
// the drag through the driver that SetDragTrackingDriver installed, which
// moves it with DragDriverMoveTo and ends it with DragDriverDrop or
// DragDriverCancel: the same tracking and receive handlers run as for a drag
// of the toolkit. Without a driver it answers unsupportedForPlatformErr.

#include "Graphics/CGImage.h"
#include "HIToolbox/CarbonEvents.h"
#include "CoreServices/Events.h"
#include "HIToolbox/HIGeometry.h"
#include "HIToolbox/Pasteboard.h"

#include <functional>
#include <vector>

struct OpaqueDragRef;
using DragRef = OpaqueDragRef*;
using DragItemRef = uintptr_t;
using FlavorType = OSType;
using FlavorFlags = UInt32;
using DragAttributes = UInt32;
using DragActions = UInt32;
using DragTrackingMessage = SInt16;
using DragImageFlags = OptionBits;

struct OpaqueRgnHandle;
using RgnHandle = OpaqueRgnHandle*;

enum : FlavorFlags {
    flavorSenderOnly = 1u << 0,        // only the sending process sees it
    flavorSenderTranslated = 1u << 1,
    flavorNotSaved = 1u << 2,
    flavorSystemTranslated = 1u << 8,
    flavorDataPromised = 1u << 9,      // ours to report: the bytes come from the send proc
};

enum : DragAttributes {
    kDragHasLeftSenderWindow = 1u << 0,
    kDragInsideSenderApplication = 1u << 1,
    kDragInsideSenderWindow = 1u << 2,
};

enum : DragActions {
    kDragActionNothing = 0,
    kDragActionCopy = 1u << 0,
    kDragActionAlias = 1u << 1,
    kDragActionGeneric = 1u << 2,
    kDragActionPrivate = 1u << 3,
    kDragActionMove = 1u << 4,
    kDragActionDelete = 1u << 5,
    kDragActionAll = 0xFFFFFFFFu,
};

enum : DragTrackingMessage {
    kDragTrackingEnterHandler = 1,
    kDragTrackingEnterWindow = 2,
    kDragTrackingInWindow = 3,
    kDragTrackingLeaveWindow = 4,
    kDragTrackingLeaveHandler = 5,
};

enum : OSStatus {
    badDragRefErr = -1850,
    badDragItemErr = -1851,
    badDragFlavorErr = -1852,
    duplicateFlavorErr = -1853,
    cantGetFlavorErr = -1854,
    duplicateHandlerErr = -1855,
    handlerNotFoundErr = -1856,
    dragNotAcceptedErr = -1857,
    unsupportedForPlatformErr = -1858,
    noSuitableDisplaysErr = -1859,
    nonDragOriginatorErr = -1862,
};

// Control events of drag tracking, with kEventParamDragRef; an enter handler
// answers in kEventParamControlWouldAcceptDrop whether the view tracks the drag.
enum : UInt32 {
    kEventControlDragEnter = 18,
    kEventControlDragWithin = 19,
    kEventControlDragLeave = 20,
    kEventControlDragReceive = 21,
};
enum : EventParamName {
    kEventParamDragRef = 'drag',
    kEventParamControlWouldAcceptDrop = 'cldg',
};
enum : EventParamType { typeDragRef = 'drag' };

using DragSendDataProcPtr = OSErr (*)(FlavorType type, void* refcon, DragItemRef item, DragRef drag);
using DragSendDataUPP = DragSendDataProcPtr;
using DragTrackingHandlerProcPtr = OSErr (*)(DragTrackingMessage message, WindowRef window, void* refcon,
                                             DragRef drag);
using DragTrackingHandlerUPP = DragTrackingHandlerProcPtr;
using DragReceiveHandlerProcPtr = OSErr (*)(WindowRef window, void* refcon, DragRef drag);
using DragReceiveHandlerUPP = DragReceiveHandlerProcPtr;
inline DragSendDataUPP NewDragSendDataUPP(DragSendDataProcPtr proc) { return proc; }
inline DragTrackingHandlerUPP NewDragTrackingHandlerUPP(DragTrackingHandlerProcPtr proc) { return proc; }
inline DragReceiveHandlerUPP NewDragReceiveHandlerUPP(DragReceiveHandlerProcPtr proc) { return proc; }

// ---------------------------------------------------------------------------
// Making a drag (the sender). paramErr for null outputs; badDragRefErr for a drag
// that is not alive.

OSErr NewDrag(DragRef* outDrag);
OSErr DisposeDrag(DragRef drag);
// Adds a flavour to the item (a new item for a new reference number). Null
// data promises the bytes: the send proc gives them when they are asked for.
// duplicateFlavorErr when the item has the flavour already.
OSErr AddDragItemFlavor(DragRef drag, DragItemRef item, FlavorType type, const void* data, Size size,
                        FlavorFlags flags);
// Sets (or, past the end, extends) the flavour's bytes from dataOffset on;
// badDragFlavorErr when the item lacks the flavour. The send proc fills
// promised flavours with it.
OSErr SetDragItemFlavorData(DragRef drag, DragItemRef item, FlavorType type, const void* data, Size size,
                            UInt32 dataOffset);
OSErr SetDragSendProc(DragRef drag, DragSendDataUPP proc, void* refcon);
// Keeps a copy of the image for the toolkit's drag (offset: of the image's
// top-left corner from the mouse). paramErr for a null image.
OSStatus SetDragImageWithCGImage(DragRef drag, CGImageRef image, const HIPoint* imageOffset, DragImageFlags flags);
// The image set last (not retained; null without one) and its offset.
CGImageRef GetDragImage(DragRef drag, HIPoint* imageOffset);
// Runs the drag from the mouse-down in theEvent (where: global) until the
// drop: noErr when a receiver took it, the receiver's failure (or
// dragNotAcceptedErr when none took it), userCanceledErr when the
// user cancelled it. Only drags made by NewDrag, once.
OSErr TrackDrag(DragRef drag, const EventRecord* theEvent, RgnHandle theRegion);

// ---------------------------------------------------------------------------
// Reading a drag (the receiver). Items are numbered from 1.

OSErr CountDragItems(DragRef drag, UInt16* outNumItems);
OSErr GetDragItemReferenceNumber(DragRef drag, UInt16 index, DragItemRef* outItem);
OSErr CountDragItemFlavors(DragRef drag, DragItemRef item, UInt16* outNumFlavors);
OSErr GetFlavorType(DragRef drag, DragItemRef item, UInt16 index, FlavorType* outType);
// badDragItemErr for an unknown item, badDragFlavorErr for a flavour the
// item lacks (a sender-only flavour of a drag from another process included).
OSErr GetFlavorFlags(DragRef drag, DragItemRef item, FlavorType type, FlavorFlags* outFlags);
// The size of the bytes; a promised flavour is asked of the send proc first.
OSErr GetFlavorDataSize(DragRef drag, DragItemRef item, FlavorType type, Size* outSize);
// Copies up to *ioSize bytes from dataOffset on into buffer; *ioSize gets the
// count copied. cantGetFlavorErr when a promise is not kept.
OSErr GetFlavorData(DragRef drag, DragItemRef item, FlavorType type, void* buffer, Size* ioSize,
                    UInt32 dataOffset);

OSErr GetDragAttributes(DragRef drag, DragAttributes* outFlags);
// The mouse and the pinned mouse, global (either output may be null).
OSErr GetDragMouse(DragRef drag, Point* outMouse, Point* outGlobalPinnedMouse);
// The modifiers now, at the mouse-down and at the mouse-up (0 until the drop);
// any output may be null.
OSErr GetDragModifiers(DragRef drag, SInt16* outModifiers, SInt16* outMouseDownModifiers,
                       SInt16* outMouseUpModifiers);
OSStatus GetDragDropAction(DragRef drag, DragActions* outAction);
OSStatus SetDragDropAction(DragRef drag, DragActions action);
OSStatus GetDragAllowableActions(DragRef drag, DragActions* outActions);
OSStatus SetDragAllowableActions(DragRef drag, DragActions actions, Boolean isLocal);
// The drag's items as a pasteboard (+0, kept by the drag): one item per drag
// item (its identifier the reference number), one flavour per drag flavour,
// named "CorePasteboardFlavorType 0x" and the type in eight hex digits.
// Sender-only flavours show only to the sending process.
OSStatus GetDragPasteboard(DragRef drag, PasteboardRef* outPasteboard);

// ---------------------------------------------------------------------------
// Handlers of a window (a null window: of every window).

OSErr InstallTrackingHandler(DragTrackingHandlerUPP handler, WindowRef window, void* refcon);
OSErr RemoveTrackingHandler(DragTrackingHandlerUPP handler, WindowRef window);
OSErr InstallReceiveHandler(DragReceiveHandlerUPP handler, WindowRef window, void* refcon);
OSErr RemoveReceiveHandler(DragReceiveHandlerUPP handler, WindowRef window);

// Automatic control drag tracking: the window sends its views that enable
// drag tracking the control drag events for the deepest such view under the
// mouse.
OSStatus SetAutomaticControlDragTrackingEnabledForWindow(WindowRef window, Boolean enabled);
OSStatus IsAutomaticControlDragTrackingEnabledForWindow(WindowRef window, Boolean* outEnabled);
OSStatus SetControlDragTrackingEnabled(ControlRef control, Boolean enabled);
OSStatus IsControlDragTrackingEnabled(ControlRef control, Boolean* outEnabled);

// ---------------------------------------------------------------------------
// Driving a drag by hand: what the toolkit's drag events do, for displays
// that run no drags. The drag moves to a global point (with the modifiers
// held), tracked over the window there (leaving the window it was over);
// the drop runs the receive handlers of the window under the mouse and
// answers their status (dragNotAcceptedErr over no window).

using DragTrackingDriver = std::function<OSErr(DragRef drag)>;
// Installs the driver TrackDrag runs its drags through (empty: none).
void SetDragTrackingDriver(DragTrackingDriver driver);

OSErr DragDriverMoveTo(DragRef drag, HIPoint globalMouse, EventModifiers modifiers);
OSErr DragDriverDrop(DragRef drag, EventModifiers mouseUpModifiers);
// Leaves the window the drag is over; TrackDrag then answers userCanceledErr.
OSErr DragDriverCancel(DragRef drag);
// Leaves the window and ends the drag as a drop on the Trash (drop action
// kDragActionDelete; TrackDrag answers noErr).
OSErr DragDriverDropOnTrash(DragRef drag, EventModifiers mouseUpModifiers);

// A driver that moves the drag as the mouse moves: it takes the mouse's
// dragged and moved events from the event queue (global locations, their
// modifiers) and drops where the button comes up, with the release's
// modifiers. When the button is found up with no release queued the drag is
// cancelled. What a person's hand does on a display that runs no drags.
OSErr DragDriverFollowMouse(DragRef drag);

// A drag that comes from another process, made of the flavours given per
// item (one vector entry per item, in item order). Dispose it with DisposeDrag.
struct ForeignDragFlavor {
    FlavorType type;
    CFDataRef data;
};
OSErr NewForeignDrag(const std::vector<std::vector<ForeignDragFlavor>>& items, DragRef* outDrag);
