#pragma once
// Sending Apple events.
//
// Targets (the event's 'addr' attribute):
//   'psn ' {0, kCurrentProcess}      this process
//   'kpid' pid (SInt32)             this process when it is our pid, else the
//                                   user's process with that pid that serves
//                                   Apple events (AETransport.h)
//   'bund' bundle identifier (UTF-8) this process when it is the identifier we
//                                   serve (AEStartEventServer), else the
//                                   user's application serving that identifier
// Any other address type answers errAEUnknownAddressType; a process that is
// not found answers procNotFound.
//
// To this process: kAEWaitReply calls the handler at once (a direct
// dispatch) and answers with its reply; kAENoReply and kAEQueueReply queue the
// event on the main loop (high priority ahead of normal priority) and answer
// at once; with kAEQueueReply the reply arrives later as an 'aevt'/'ansr'
// event. The handler sees 'esrc' kAESameProcess.
//
// To another process: the event goes over the user's Apple-event socket
// (AETransport.h). kAEWaitReply waits for the reply at most the time-out
// (kAEDefaultTimeout: about a minute; kNoTimeOut: until the reply comes or
// the other process closes the connection), calling the idle procedure while
// it waits; kAENoReply answers once the event is written; kAEQueueReply hands
// the reply to the handlers later as an 'aevt'/'ansr' event.
//
// With kAEWaitReply, AESend answers the reply's 'errn' when it is non-zero (the
// reply is still handed back, so that 'errs' can be read), errAETimeout when no
// reply came in time (the reply is then {typeNull}), errAEWaitCanceled when the
// idle procedure cancelled. An event sent with kAEDontExecute is not handled at
// all; it goes to the attached script recorder (AERecording.h), if any.
// kAEDontRecord has no effect: only unexecuted events are recorded.
//
// AESend sets the attributes 'repq' ('bool': a reply is wanted), 'inte'
// ('long': the interaction bits of the mode) and 'timo' ('long': the
// time-out), and for this process 'esrc' ('shor' kAESameProcess), on the event
// it is given as well as on the copy the handler sees.

#include "AppleEvents/AEEventHandlers.h"

// ---------------------------------------------------------------------------
// Processes.

struct ProcessSerialNumber {
    UInt32 highLongOfPSN;
    UInt32 lowLongOfPSN;
};
using ProcessSerialNumberPtr = ProcessSerialNumber*;

enum : UInt32 {
    kNoProcess = 0,
    kSystemProcess = 1,
    kCurrentProcess = 2,
};

enum : OSStatus {
    procNotFound = -600,
    connectionInvalid = -609,
    noUserInteractionAllowed = -610,
    errAEEventFailed = -10000,
};

// ---------------------------------------------------------------------------
// Send modes, priorities and time-outs.

using AESendMode = SInt32;
enum : AESendMode {
    kAENoReply = 0x00000001,
    kAEQueueReply = 0x00000002,
    kAEWaitReply = 0x00000003,
    kAEDontReconnect = 0x00000080,
    kAEWantReceipt = 0x00000200,
    kAENeverInteract = 0x00000010,
    kAECanInteract = 0x00000020,
    kAEAlwaysInteract = 0x00000030,
    kAECanSwitchLayer = 0x00000040,
    kAEDontRecord = 0x00001000,
    kAEDontExecute = 0x00002000,
    kAEProcessNonReplyEvents = 0x00008000,
};
constexpr AESendMode kAEReplyModeMask = 0x00000003;
constexpr AESendMode kAEInteractionModeMask = 0x00000030;

using AESendPriority = SInt16;
enum : AESendPriority {
    kAENormalPriority = 0x00000000,
    kAEHighPriority = 0x00000001,
};

enum : SInt32 {
    kAEDefaultTimeout = -1,
    kNoTimeOut = -2,
};

// Where an event came from, in its 'esrc' attribute ('shor').
using AEEventSource = SInt8;
enum : AEEventSource {
    kAEUnknownSource = 0,
    kAEDirectCall = 1,
    kAESameProcess = 2,
    kAELocalProcess = 3,
    kAERemoteProcess = 4,
};

// The filter procedure of AESend is accepted and kept for the caller's sake;
// no event is offered to it (events that arrive while a send waits are handled
// by the main loop as at any other time).
using AEFilterProcPtr = Boolean (*)(EventRecord* theEvent, SInt32 returnID, AETransactionID transactionID,
                                    const AEAddressDesc* sender);
using AEFilterUPP = AEFilterProcPtr;
inline AEFilterUPP NewAEFilterUPP(AEFilterProcPtr proc) { return proc; }
inline void DisposeAEFilterUPP(AEFilterUPP) {}

// Sends the event (see above). reply may be null when no reply is wanted; it is
// {typeNull} unless a reply came back. Main thread for targets in this process
// (AESendMessage serves other threads).
OSErr AESend(const AppleEvent* theAppleEvent, AppleEvent* reply, AESendMode sendMode, AESendPriority sendPriority,
             SInt32 timeOutInTicks, AEIdleUPP idleProc, AEFilterUPP filterProc);

// AESend without idle and filter procedures, for any thread: from another
// thread an event to this process is handled on the main thread while the
// caller waits (kAEWaitReply) or goes on (the other modes).
OSStatus AESendMessage(const AppleEvent* event, AppleEvent* reply, AESendMode sendMode, SInt32 timeOutInTicks);

// The number of events queued for this process and not yet handled (for tests
// and for quitting without losing work).
size_t AECountPendingSelfEvents();
