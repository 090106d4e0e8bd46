// Events built and sent by the application.

#include "scripting/CTempAppleEvent.h"

#include "AppleEvents/AEBuild.h"
#include "Dispatch/Dispatch.h"
#include "foundation/Exception.h"
#include "scripting/AEUtilities.h"

#include <cstdarg>

namespace {

// Built once, on first use, and kept for the life of the process. Callers share the one descriptor
// and must not dispose it; AECreateAppleEvent copies the address into the event.
const AEAddressDesc& SelfAddress() {
    static dispatch_once_t once;
    static AEAddressDesc address{typeNull, nullptr};
    dispatch_once(&once, [] {
        ProcessSerialNumber self{0, kCurrentProcess};
        AECreateDesc(typeProcessSerialNumber, &self, sizeof self, &address);
    });
    return address;
}

}  // namespace

CTempAppleEvent::CTempAppleEvent(AEEventClass eventClass, AEEventID eventID, OSErr* err) : fIgnoreTimeout(true) {
    *err = AECreateAppleEvent(eventClass, eventID, &SelfAddress(), kAutoGenerateReturnID, kAnyTransactionID, &fDesc);
}

CTempAppleEvent::CTempAppleEvent(AEEventClass eventClass, AEEventID eventID, pid_t pid, OSErr* err) {
    CAETempDesc address;
    SInt32 processID = SInt32(pid);
    *err = AECreateDesc(typeKernelProcessID, &processID, sizeof processID, address.Ptr());
    // When the address cannot be made, its status stays in *err and fDesc remains without an
    // event, so the caller has to check *err before sending.
    if (*err == noErr)
        *err = AECreateAppleEvent(eventClass, eventID, address.Ptr(), kAutoGenerateReturnID, kAnyTransactionID,
                                  &fDesc);
}

CTempAppleEvent::~CTempAppleEvent() = default;  // the record holder disposes the event

void CTempAppleEvent::BuildParameters(const char* format, ...) {
    va_list args;
    va_start(args, format);
    OSStatus err = vAEBuildParameters(&fDesc, nullptr, format, args);
    // Has to precede the raise, which would otherwise leave the function with args still open.
    va_end(args);
    if (err)
        RaiseOSErr(CODE_LOCATION, err);
}

void CTempAppleEvent::Send(AppleEvent* reply, AESendMode mode, AESendPriority priority, SInt32 timeout) {
    if ((mode & kAEReplyModeMask) == 0)
        mode |= kAEWaitReply;
    mode |= kAECanInteract | kAECanSwitchLayer;
    OSErr err = AESend(&fDesc, reply, mode, priority, timeout, AEGetSendIdleProc(), AEGetSendFilterProc());
    if (err == noErr)
        return;
    // Counts as success, so the caller may get a reply that holds no result yet.
    if (err == errAETimeout && fIgnoreTimeout)
        return;
    if (reply) {
        // The send's own status is the default. With err -1708 and an 'errn' of -1728 the raise
        // carries -1728; with no 'errn', or one of 0, it stays -1708.
        SInt32 replyError =
            CAERecord::Over(*reply).GetSInt32(keyErrorNumber, err, kAEFlagQuiet | kAEFlagCoercionQuiet);
        if (replyError != 0)
            err = OSErr(replyError);
        // The handler's words for the failure go on with it.
        if (auto message = ::Adopt(CAERecord::Over(*reply).CopyCFString(keyErrorString,
                                                                       kAEFlagQuiet | kAEFlagCoercionQuiet)))
            RaiseOSErrWithMessage(CODE_LOCATION, err, message);
    }
    RaiseOSErr(CODE_LOCATION, err);
}

// The reply exists only for this call, yet a failed send can still take its error number and
// message from it.
void CTempAppleEvent::SendDiscardingReply(AESendMode mode) {
    CTempAppleEvent reply;
    Send(reply.Ptr(), mode, kAENormalPriority, kNoTimeOut);
}
