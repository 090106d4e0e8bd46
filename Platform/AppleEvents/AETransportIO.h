#pragma once
// The socket side of the Apple-event transport, shared by the server and the
// senders (internal to the Apple-event stand-in; no GUI toolkit here).

#include "AppleEvents/AESend.h"
#include "AppleEvents/AETransport.h"

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <memory>
#include <utility>
#include <vector>

namespace ae::transport {

using Clock = std::chrono::steady_clock;

constexpr size_t kFrameHeaderSize = 4;

// A point in time a wait gives up at; none for "no time-out".
class Deadline {
public:
    // From an Apple-event time-out in ticks (kAEDefaultTimeout, kNoTimeOut).
    static Deadline FromTicks(SInt32 timeOutInTicks);
    static Deadline Never() { return Deadline(std::nullopt); }
    static Deadline After(std::chrono::milliseconds delay) { return Deadline(Clock::now() + delay); }

    bool passed() const { return fWhen && Clock::now() >= *fWhen; }
    // Milliseconds left, at most `cap`; `cap` for no deadline.
    int remainingMs(int cap) const;

private:
    explicit Deadline(std::optional<Clock::time_point> when) : fWhen(when) {}
    std::optional<Clock::time_point> fWhen;
};

// Calls the idle procedure of a send while it waits, as often as it asks.
class IdleCaller {
public:
    explicit IdleCaller(AEIdleUPP idleProc);
    // Calls the procedure when it is due; true when it cancelled the wait.
    bool callIfDue();
    // How long to wait before the next call (a slice of the wait), in ms.
    int sliceMs(int cap) const;
    bool hasProc() const { return fProc != nullptr; }

private:
    AEIdleUPP fProc;
    SInt32 fSleepTicks = 1;
    Clock::time_point fNext;
};

// The peer's credentials (SO_PEERCRED); false when they cannot be read.
bool PeerCredentials(int socket, uid_t* uid, pid_t* pid);
// The installed peer predicate (or the default one: the own uid).
bool PeerIsAccepted(uid_t uid, pid_t pid);

// A status for an errno value of a failed socket call.
OSStatus StatusFromErrno(int error);

// Bytes that are written whole as soon as they are made: growing the vector
// does not zero them first (a reply's frame may be hundreds of megabytes).
template <class T>
struct UnzeroedAllocator : std::allocator<T> {
    template <class U>
    struct rebind {
        using other = UnzeroedAllocator<U>;
    };
    UnzeroedAllocator() = default;
    template <class U>
    UnzeroedAllocator(const UnzeroedAllocator<U>&) noexcept {}
    template <class U>
    void construct(U* place) noexcept {
        ::new (static_cast<void*>(place)) U;
    }
    template <class U, class... Arguments>
    void construct(U* place, Arguments&&... arguments) {
        ::new (static_cast<void*>(place)) U(std::forward<Arguments>(arguments)...);
    }
};
using FrameBytes = std::vector<UInt8, UnzeroedAllocator<UInt8>>;

// The frame of a descriptor: the big-endian length and the flattened bytes.
// errAECorruptData when they would exceed `longest` (an event's or a reply's
// limit, AECurrentFrameLimits).
OSStatus EncodeFrame(const AEDesc& desc, Size longest, std::vector<UInt8>* frame);
OSStatus EncodeFrame(const AEDesc& desc, Size longest, FrameBytes* frame);
// The length of a frame header.
UInt32 FrameLength(const UInt8* header);

// A connected, non-blocking, close-on-exec client socket to the path; the
// server's credentials are checked against the peer predicate.
// procNotFound when nothing serves the path.
int ConnectToPath(const std::string& path, const Deadline& deadline, OSStatus* err, pid_t* serverPid);
// A connection to the process with the pid among the user's servers: the one
// that announced the pid, else the one whose socket's peer has it.
int ConnectToPid(pid_t pid, const Deadline& deadline, OSStatus* err);

// Writes all bytes, waiting (and calling the idle procedure) while the socket
// is full. errAETimeout, errAEWaitCanceled or connectionInvalid.
OSStatus WriteAll(int socket, const std::vector<UInt8>& bytes, const Deadline& deadline, IdleCaller& idle);
// Reads the reply to the event with the return ID: frames of other return IDs
// (late replies of earlier sends) are skipped, a bounded number of them; a
// reply with return ID 0 that carries 'errn' is the server's answer to a frame
// it could not take. The reply must be a well-formed event without
// in-process-only types (errAECorruptData, errAEWrongDataType otherwise).
OSStatus ReadReply(int socket, AEReturnID returnID, const Deadline& deadline, IdleCaller& idle, AppleEvent* reply);

// Sends one event on a connected socket and, for kAEWaitReply, reads its
// reply. The event gets 'repq', 'inte' and 'timo' from the mode and time-out.
// Answers the reply's 'errn' when it carries one. *streamInDoubt (when given)
// tells whether the connection can go on: false when the event went and its
// own reply came (whatever error that reply carries), true when the send or
// the read failed or the server answered with a refusal of the frame.
OSStatus SendOnSocket(int socket, const AppleEvent& event, AppleEvent* reply, AESendMode sendMode,
                      SInt32 timeOutInTicks, AEIdleUPP idleProc, bool* streamInDoubt = nullptr);

// Puts the send attributes ('repq', 'inte', 'timo') on an event.
OSErr PutSendAttributes(const AppleEvent& event, AESendMode sendMode, SInt32 timeOutInTicks);

// Writes the announcement of this process's server (atomically, 0600); false
// when it cannot be written.
bool Announce(const std::string& path, OSType signature);
// Removes the announcement when it is this process's.
void RemoveAnnouncement(const std::string& path);

// Hands a connected socket to the server side, which takes the reply of a
// kAEQueueReply send from it (and handles it as an 'aevt'/'ansr' event).
// Main thread; false when the main loop cannot take it (the socket is then
// closed).
bool AdoptForQueuedReply(int socket, pid_t peerPid);

}  // namespace ae::transport
