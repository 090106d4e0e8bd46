// AESend: events to this process (direct or queued on the main loop) and to
// the user's other processes (over the transport).

#include "AppleEvents/AESend.h"
#include "AppleEvents/AERecording.h"

#include "AppleEvents/AEEventDispatch.h"
#include "AppleEvents/AEStorage.h"
#include "AppleEvents/AETransportIO.h"
#include "Dispatch/Dispatch.h"
#include "Posix/StFileDescriptor.h"
#include "Runtime/PlatformRuntime.h"

#include <condition_variable>
#include <cstring>
#include <deque>
#include <mutex>
#include <thread>
#include <utility>

#include <unistd.h>

using namespace ae;
using namespace ae::transport;

namespace {

constexpr int kMainLoopSliceMs = 20;

// ---------------------------------------------------------------------------
// Targets

enum class TargetKind { Self, Pid, Bundle };

struct Target {
    TargetKind kind = TargetKind::Self;
    pid_t pid = 0;
    std::string bundle;
};

// Only the identifier we serve is ours: the helper tools share the
// application's bundle, so its identifier alone does not tell.
bool IsOwnBundleIdentifier(const std::string& identifier) {
    return !identifier.empty() && identifier == AEServedBundleIdentifier();
}

OSStatus ResolveTarget(const AppleEvent& event, Target* target) {
    AEAddressDesc address{typeNull, nullptr};
    if (AEGetAttributeDesc(&event, keyAddressAttr, typeWildCard, &address) != noErr)
        return errAEUnknownAddressType;
    const UInt8* bytes = DataBytes(address);
    Size size = DataSize(address);
    OSStatus err = noErr;
    switch (address.descriptorType) {
    case typeProcessSerialNumber: {
        ProcessSerialNumber psn{};
        if (size != sizeof psn) {
            err = paramErr;
            break;
        }
        std::memcpy(&psn, bytes, sizeof psn);
        if (psn.highLongOfPSN != 0 || psn.lowLongOfPSN != kCurrentProcess)
            err = procNotFound;  // there are no serial numbers of other processes here
        target->kind = TargetKind::Self;
        break;
    }
    case typeKernelProcessID: {
        SInt32 pid = 0;
        if (size != sizeof pid) {
            err = paramErr;
            break;
        }
        std::memcpy(&pid, bytes, sizeof pid);
        target->pid = pid;
        target->kind = pid == getpid() ? TargetKind::Self : TargetKind::Pid;
        if (pid <= 0)
            err = procNotFound;
        break;
    }
    case typeApplicationBundleID:
        target->bundle.assign(reinterpret_cast<const char*>(bytes), size_t(size));
        target->kind = IsOwnBundleIdentifier(target->bundle) ? TargetKind::Self : TargetKind::Bundle;
        break;
    default:
        err = errAEUnknownAddressType;
        break;
    }
    AEDisposeDesc(&address);
    return err;
}

// ---------------------------------------------------------------------------
// Events queued for this process

struct QueuedEvent {
    DispatchRecordPtr record;
    AESendPriority priority;
};

std::mutex gQueueMutex;
std::deque<QueuedEvent> gQueue;

void DispatchOneQueued() {
    DispatchRecordPtr record;
    {
        std::lock_guard lock(gQueueMutex);
        if (gQueue.empty())
            return;
        record = std::move(gQueue.front().record);
        gQueue.pop_front();
    }
    Dispatch(record);
}

// High priority goes behind the other high-priority events, ahead of the rest.
void Enqueue(DispatchRecordPtr record, AESendPriority priority) {
    {
        std::lock_guard lock(gQueueMutex);
        auto position = gQueue.end();
        if (priority == kAEHighPriority) {
            position = gQueue.begin();
            while (position != gQueue.end() && position->priority == kAEHighPriority)
                ++position;
        }
        gQueue.insert(position, {std::move(record), priority});
    }
    dispatch_async(dispatch_get_main_queue(), DispatchOneQueued);  // each block takes the front event
}

// A reply of a kAEQueueReply send, handed to the handlers as an event.
void QueueAnswer(AppleEvent* reply) {
    AppleEvent answer = *reply;
    AEInitializeDescInline(reply);
    SetEventSource(&answer, kAESameProcess);
    Enqueue(std::make_shared<DispatchRecord>(answer, AppleEvent{typeNull, nullptr}, nullptr), kAENormalPriority);
}

// ---------------------------------------------------------------------------
// Waiting for the reply of a direct dispatch

struct WaitState {
    std::mutex mutex;
    std::condition_variable arrivedCondition;
    bool arrived = false;
    AppleEvent reply{typeNull, nullptr};

    WaitState() = default;
    WaitState(const WaitState&) = delete;
    WaitState& operator=(const WaitState&) = delete;
    ~WaitState() { AEDisposeDesc(&reply); }

    void take(AppleEvent* finished) {
        std::lock_guard lock(mutex);
        reply = *finished;
        AEInitializeDescInline(finished);
        arrived = true;
        arrivedCondition.notify_all();
    }
    bool hasArrived() {
        std::lock_guard lock(mutex);
        return arrived;
    }
};

// On the main thread: runs the main loop (so that a suspended event can be
// resumed) and the idle procedure until the reply is there.
OSStatus WaitOnMainLoop(WaitState& wait, const Deadline& deadline, AEIdleUPP idleProc) {
    IdleCaller idle(idleProc);
    while (!wait.hasArrived()) {
        if (idle.callIfDue())
            return errAEWaitCanceled;
        if (deadline.passed())
            return errAETimeout;
        int slice = idle.sliceMs(deadline.remainingMs(kMainLoopSliceMs));
        if (StPlatformRuntime::exists())
            StPlatformRuntime::runOnce(slice);
        else
            std::this_thread::sleep_for(std::chrono::milliseconds(slice));
    }
    return noErr;
}

// On another thread: the main thread handles the event; this one waits.
OSStatus WaitOnCondition(WaitState& wait, const Deadline& deadline) {
    std::unique_lock lock(wait.mutex);
    while (!wait.arrived) {
        if (deadline.passed())
            return errAETimeout;
        wait.arrivedCondition.wait_for(lock, std::chrono::milliseconds(deadline.remainingMs(kMainLoopSliceMs)));
    }
    return noErr;
}

SInt32 ErrorNumberOf(const AppleEvent& reply) {
    SInt32 errorNumber = 0;
    AEGetParamPtr(&reply, keyErrorNumber, typeSInt32, nullptr, &errorNumber, sizeof errorNumber, nullptr);
    return errorNumber;
}

// The copy the handlers see.
OSErr CopyForHandlers(const AppleEvent& event, AppleEvent* copy) {
    if (OSErr err = AEDuplicateDesc(&event, copy))
        return err;
    ResetParameterReads(copy);
    return noErr;
}

OSStatus WaitForDirectReply(const AppleEvent& copy, AppleEvent* reply, SInt32 timeOutInTicks, AEIdleUPP idleProc) {
    AppleEvent replyEvent{typeNull, nullptr};
    if (OSErr err = MakeReplyFor(copy, &replyEvent)) {
        AppleEvent owned = copy;
        AEDisposeDesc(&owned);
        return err;
    }
    auto wait = std::make_shared<WaitState>();
    auto record =
        std::make_shared<DispatchRecord>(copy, replyEvent, [wait](AppleEvent* finished) { wait->take(finished); });
    Deadline deadline = Deadline::FromTicks(timeOutInTicks);
    OSStatus err;
    if (PlatformIsMainThread()) {
        Dispatch(record);
        record.reset();  // a suspended event is kept by the manager
        err = WaitOnMainLoop(*wait, deadline, idleProc);
    } else {
        dispatch_async(dispatch_get_main_queue(), [record] { Dispatch(record); });
        record.reset();
        err = WaitOnCondition(*wait, deadline);
    }
    if (err)
        return err;
    std::lock_guard lock(wait->mutex);
    SInt32 errorNumber = ErrorNumberOf(wait->reply);
    if (reply) {
        *reply = wait->reply;
        AEInitializeDescInline(&wait->reply);
    }
    return errorNumber;
}

OSStatus SendToSelf(const AppleEvent& event, AppleEvent* reply, AESendMode sendMode, AESendPriority priority,
                    SInt32 timeOutInTicks, AEIdleUPP idleProc) {
    AppleEvent alias = event;  // the caller's event learns where it went, as the handler's copy does
    if (OSErr err = SetEventSource(&alias, kAESameProcess))
        return err;
    AppleEvent copy{typeNull, nullptr};
    if (OSErr err = CopyForHandlers(event, &copy))
        return err;
    switch (sendMode & kAEReplyModeMask) {
    case kAEWaitReply:
        return WaitForDirectReply(copy, reply, timeOutInTicks, idleProc);
    case kAEQueueReply: {
        AppleEvent replyEvent{typeNull, nullptr};
        if (OSErr err = MakeReplyFor(copy, &replyEvent)) {
            AEDisposeDesc(&copy);
            return err;
        }
        Enqueue(std::make_shared<DispatchRecord>(copy, replyEvent, QueueAnswer), priority);
        return noErr;
    }
    default:
        Enqueue(std::make_shared<DispatchRecord>(copy, AppleEvent{typeNull, nullptr}, nullptr), priority);
        return noErr;
    }
}

// ---------------------------------------------------------------------------
// Other processes

OSStatus SendToOtherProcess(const AppleEvent& event, const Target& target, AppleEvent* reply, AESendMode sendMode,
                            SInt32 timeOutInTicks, AEIdleUPP idleProc) {
    Deadline deadline = Deadline::FromTicks(timeOutInTicks);
    OSStatus err = procNotFound;
    pid_t serverPid = target.pid;
    int fd = -1;
    if (target.kind == TargetKind::Pid) {
        fd = ConnectToPid(target.pid, deadline, &err);
    } else {
        std::string path = AEEventSocketPath(target.bundle);
        if (!path.empty())
            fd = ConnectToPath(path, deadline, &err, &serverPid);
    }
    if (fd < 0)
        return err;
    StFileDescriptor socket(fd);
    err = SendOnSocket(socket.Get(), event, reply, sendMode, timeOutInTicks, idleProc);
    if (err == noErr && (sendMode & kAEReplyModeMask) == kAEQueueReply) {
        int adopted = socket.Release();
        dispatch_async(dispatch_get_main_queue(), [adopted, serverPid] { AdoptForQueuedReply(adopted, serverPid); });
    }
    return err;
}

OSStatus Send(const AppleEvent* event, AppleEvent* reply, AESendMode sendMode, AESendPriority priority,
              SInt32 timeOutInTicks, AEIdleUPP idleProc) {
    if (reply)
        AEInitializeDescInline(reply);
    if (!event)
        return paramErr;
    if (event->descriptorType != typeAppleEvent || KindOf(*event) != Kind::event)
        return errAENotAppleEvent;
    AESendMode replyMode = sendMode & kAEReplyModeMask;
    if (replyMode == 0)
        return errAEUnknownSendMode;
    Target target;
    if (OSStatus err = ResolveTarget(*event, &target))
        return err;
    if (OSErr err = PutSendAttributes(*event, sendMode, timeOutInTicks))
        return err;
    if (sendMode & kAEDontExecute) {
        AEHandToRecorder(*event);  // only a script recorder takes it
        return noErr;
    }
    if (target.kind == TargetKind::Self)
        return SendToSelf(*event, reply, sendMode, priority, timeOutInTicks, idleProc);
    return SendToOtherProcess(*event, target, reply, sendMode, timeOutInTicks, idleProc);
}

}  // namespace

OSErr AESend(const AppleEvent* theAppleEvent, AppleEvent* reply, AESendMode sendMode, AESendPriority sendPriority,
             SInt32 timeOutInTicks, AEIdleUPP idleProc, AEFilterUPP) {
    return OSErr(Send(theAppleEvent, reply, sendMode, sendPriority, timeOutInTicks, idleProc));
}

OSStatus AESendMessage(const AppleEvent* event, AppleEvent* reply, AESendMode sendMode, SInt32 timeOutInTicks) {
    return Send(event, reply, sendMode, kAENormalPriority, timeOutInTicks, nullptr);
}

size_t AECountPendingSelfEvents() {
    std::lock_guard lock(gQueueMutex);
    return gQueue.size();
}
