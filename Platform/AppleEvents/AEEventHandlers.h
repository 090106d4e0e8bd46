#pragma once
// Apple-event handlers: the dispatch tables, the event being handled, and
// suspending an event to answer it later.
//
// There are two tables, the application's and the system's. An event is
// offered to the application's handler for its class and ID, then (when that
// handler answers errAEEventNotHandled or there is none) to the system's.
// In each table the entry for the exact class and ID is taken first, then
// (class, '****'), ('****', ID) and ('****', '****').
//
// A handler gets the event, the reply ('aevt'/'ansr' carrying the event's
// return ID; {typeNull} when the sender wants no reply) and its reference
// value. When the final answer is not noErr and the reply has no 'errn', the
// answer is put there as 'errn' ('long'); an event nobody handled is answered
// with 'errn' errAEEventNotHandled. The event and the reply belong to the
// Apple Event Manager: they stay valid until the handler returns or, for a
// suspended event, until it is resumed.
//
// Events are handled on the main thread only.

#include "AppleEvents/AppleEvents.h"
#include "CoreServices/Events.h"

using AEEventHandlerProcPtr = OSErr (*)(const AppleEvent* theAppleEvent, AppleEvent* reply, SRefCon handlerRefcon);
using AEEventHandlerUPP = AEEventHandlerProcPtr;

inline AEEventHandlerUPP NewAEEventHandlerUPP(AEEventHandlerProcPtr proc) { return proc; }
inline void DisposeAEEventHandlerUPP(AEEventHandlerUPP) {}
inline OSErr InvokeAEEventHandlerUPP(const AppleEvent* theAppleEvent, AppleEvent* reply, SRefCon handlerRefcon,
                                     AEEventHandlerUPP userUPP) {
    return userUPP(theAppleEvent, reply, handlerRefcon);
}

// Installs the handler for the class and ID ('****' for any) in the
// application's or the system's table, replacing the entry that is there.
// paramErr for a null handler.
OSErr AEInstallEventHandler(AEEventClass theAEEventClass, AEEventID theAEEventID, AEEventHandlerUPP handler,
                            SRefCon handlerRefcon, Boolean isSysHandler);
// Removes the entry for exactly this class and ID when its handler is the one
// given (null: whatever handler it holds); errAEHandlerNotFound otherwise.
OSErr AERemoveEventHandler(AEEventClass theAEEventClass, AEEventID theAEEventID, AEEventHandlerUPP handler,
                           Boolean isSysHandler);
// The entry for exactly this class and ID (a '****' entry only when asked for
// '****'); errAEHandlerNotFound when there is none. Either output may be null.
OSErr AEGetEventHandler(AEEventClass theAEEventClass, AEEventID theAEEventID, AEEventHandlerUPP* handler,
                        SRefCon* handlerRefcon, Boolean isSysHandler);

// ---------------------------------------------------------------------------
// The event being handled.

// The event whose handler is running (innermost, when handlers send to their
// own process), or the one made current by AESetTheCurrentEvent; {typeNull}
// when there is none. The descriptor is the manager's: do not dispose it.
OSErr AEGetTheCurrentEvent(AppleEvent* theAppleEvent);
// Makes a suspended event (or one being handled) the current one, for
// instance before working on it from a timer; errAENotAppleEvent for any
// other descriptor.
OSErr AESetTheCurrentEvent(const AppleEvent* theAppleEvent);

// Keeps the event being handled, its reply and the way back to its sender
// after the handler returns; nothing is answered until AEResumeTheCurrentEvent.
// errAENotAppleEvent when the event is not being handled.
OSErr AESuspendTheCurrentEvent(const AppleEvent* theAppleEvent);

// Special values of AEResumeTheCurrentEvent's dispatcher.
inline const AEEventHandlerUPP kAENoDispatch = nullptr;
inline const AEEventHandlerUPP kAEUseStandardDispatch = reinterpret_cast<AEEventHandlerUPP>(~uintptr_t(0));

// Finishes a suspended event: with kAENoDispatch the reply is sent as it
// stands; with kAEUseStandardDispatch the event is offered to the tables again
// (handlerRefcon is then ignored); with a handler, that handler is called with
// the event, the reply and handlerRefcon. A non-zero answer of the handler
// goes into the reply's 'errn' as at first dispatch. The event and the reply
// are disposed afterwards (unless the event was suspended again).
// errAENotAppleEvent when the event is not suspended.
OSErr AEResumeTheCurrentEvent(const AppleEvent* theAppleEvent, const AppleEvent* reply, AEEventHandlerUPP dispatcher,
                              SRefCon handlerRefcon);

// ---------------------------------------------------------------------------
// Interaction with the user.

using AEInteractAllowed = SInt8;
enum : AEInteractAllowed {
    kAEInteractWithSelf = 0,
    kAEInteractWithLocal = 1,
    kAEInteractWithAll = 2,
};

// Which senders may make this application interact with the user (default
// kAEInteractWithLocal: this process and the user's other processes).
OSErr AESetInteractionAllowed(AEInteractAllowed level);
OSErr AEGetInteractionAllowed(AEInteractAllowed* level);

struct NMRec;
using NMRecPtr = NMRec*;
struct OpaqueRgnHandle;
using RgnHandle = OpaqueRgnHandle*;

// Called while a send waits for its reply (see AESend): with a null event
// every *sleepTime ticks (in: the current interval; the procedure may change
// it). Answering true cancels the wait (errAEWaitCanceled).
using AEIdleProcPtr = Boolean (*)(EventRecord* theEvent, SInt32* sleepTime, RgnHandle* mouseRgn);
using AEIdleUPP = AEIdleProcPtr;
inline AEIdleUPP NewAEIdleUPP(AEIdleProcPtr proc) { return proc; }
inline void DisposeAEIdleUPP(AEIdleUPP) {}

// Asks whether the handler of the current event may interact with the user:
// errAENoUserInteraction when the sender asked for none (kAENeverInteract) or
// the allowed level excludes the sender; otherwise the application is brought
// to the front (its active or first visible window is raised) and noErr is
// answered. Without a current event the application may always interact. The
// notification record and the idle procedure are not used (the answer never
// waits).
OSErr AEInteractWithUser(SInt32 timeOutInTicks, NMRecPtr nmReqPtr, AEIdleUPP idleProc);
