// The server side of the Apple-event transport: the listening socket and the
// connections of other processes, served on the main loop.

#include "AppleEvents/AEEventDispatch.h"
#include "AppleEvents/AEStorage.h"
#include "AppleEvents/AETransportIO.h"
#include "AppleEvents/AETransportLog.h"
#include "CoreFoundation/CFBundle.h"
#include "CoreFoundation/CFString.h"
#include "CoreServices/FileErrors.h"
#include "CoreFoundation/NSLog.h"
#include "Runtime/PlatformRuntime.h"

#include <QSocketNotifier>
#include <QTimer>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <memory>
#include <mutex>
#include <vector>

#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

using namespace ae;
using namespace ae::transport;

namespace {

constexpr int kAcceptsPerTurn = 16;
constexpr size_t kReadBudgetPerTurn = 4 * 1024 * 1024;
constexpr size_t kMaximumQueuedFrames = 64;
// Replies waiting for a peer that does not read them, beyond the one being sent.
constexpr size_t kMaximumPendingOutput = 2 * size_t(kAEMaximumFrameSize);

AEServerLimits gLimits;
size_t gBufferedTotal = 0;  // what all connections read and the handlers did not take yet

const char* const kUnsendableReplyText = "The reply holds data that cannot leave the application.";
const char* const kOversizedReplyText =
    "The reply is larger than one message may carry (1 GiB); ask for less at a time (a range of the text, "
    "or the result written to a file).";
const char* const kInProcessTypeText = "The event holds data that only this application can make.";
const char* const kMalformedFrameText = "The message is not a well-formed Apple event.";
const char* const kStalledFrameText = "The message stopped before its end.";
const char* const kServerFullText = "The application cannot take more messages now.";
const char* const kRefusedConnectionText = "The application does not take this connection.";
const char* const kIdleConnectionText = "The application closed this idle connection to make room for another.";

OSErr PutErrorString(AppleEvent* reply, const char* text) {
    return AEPutParamPtr(reply, keyErrorString, typeUTF8Text, text, Size(std::strlen(text)));
}

// A reply carrying only an error, for the event (or, without one, return ID 0).
OSErr MakeErrorReply(const AppleEvent* event, SInt32 status, const char* text, AppleEvent* reply) {
    OSErr err;
    if (event) {
        err = MakeReplyFor(*event, reply);
    } else {
        AEAddressDesc noAddress{typeNull, nullptr};
        err = AECreateAppleEvent(kCoreEventClass, kAEAnswer, &noAddress, 0, kAnyTransactionID, reply);
    }
    if (!err)
        err = AEPutParamPtr(reply, keyErrorNumber, typeSInt32, &status, sizeof status);
    if (!err && text)
        err = PutErrorString(reply, text);
    return err;
}

// Answers a connection that is refused before anything of it is read, and
// closes it; the answer is dropped when it does not fit the socket at once.
void RefuseConnection(int socket, SInt32 status, const char* text) {
    AppleEvent reply{typeNull, nullptr};
    std::vector<UInt8> frame;
    if (MakeErrorReply(nullptr, status, text, &reply) == noErr &&
        EncodeFrame(reply, AECurrentFrameLimits().replyBytes, &frame) == noErr)
        (void)send(socket, frame.data(), frame.size(), MSG_NOSIGNAL | MSG_DONTWAIT);
    AEDisposeDesc(&reply);
    ::close(socket);
}

size_t RoomLeft(size_t limit, size_t used) { return limit > used ? limit - used : 0; }

std::string CodeText(FourCharCode code) {
    std::string text = "'";
    for (int shift = 24; shift >= 0; shift -= 8) {
        char c = char((code >> shift) & 0xFF);
        text += (c >= 0x20 && c < 0x7F) ? c : '?';
    }
    return text + "'";
}

bool BooleanAttribute(const AppleEvent& event, AEKeyword keyword, bool fallback) {
    Boolean value = fallback;
    if (AEGetAttributePtr(&event, keyword, typeBoolean, nullptr, &value, sizeof value, nullptr) != noErr)
        return fallback;
    return value != 0;
}

bool IsAnswer(const AppleEvent& event) {
    FourCharCode eventClass = 0, eventID = 0;
    AEGetAttributePtr(&event, keyEventClassAttr, typeType, nullptr, &eventClass, sizeof eventClass, nullptr);
    AEGetAttributePtr(&event, keyEventIDAttr, typeType, nullptr, &eventID, sizeof eventID, nullptr);
    return eventClass == kCoreEventClass && eventID == kAEAnswer;
}

// The transport's own say on where an event came from.
OSErr MarkIncoming(AppleEvent* event, pid_t peerPid) {
    SInt32 pid = peerPid;
    AEAddressDesc sender{typeNull, nullptr};
    OSErr err = AECreateDesc(typeKernelProcessID, &pid, sizeof pid, &sender);
    if (!err)
        err = SetEventSource(event, kAELocalProcess);
    if (!err)
        err = AEPutAttributeDesc(event, keyAddressAttr, &sender);
    if (!err)
        err = AEPutAttributeDesc(event, keyOriginalAddressAttr, &sender);
    AEDisposeDesc(&sender);
    ResetParameterReads(event);
    return err;
}

class Connection;

int gHolds = 0;  // the StAEIncomingEventsHeld that live
// Left alone at exit: the GUI toolkit is gone by then.
auto& gConnections = *new std::vector<std::shared_ptr<Connection>>;

// One connected peer. Frames are read as they come and handled one at a time
// (a handler that runs the main loop does not see the next frame of the same
// peer before it returns); replies are written as the handlers finish.
class Connection : public std::enable_shared_from_this<Connection> {
public:
    enum class Role { Server, QueuedReply };

    Connection(int socket, pid_t peerPid, Role role) : fSocket(socket), fPeerPid(peerPid), fRole(role) {}
    ~Connection() {
        closeSocket();
    }
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;

    void start() {
        fStallTimer = new QTimer;
        fStallTimer->setSingleShot(true);
        fReader = new QSocketNotifier(fSocket, QSocketNotifier::Read);
        fWriter = new QSocketNotifier(fSocket, QSocketNotifier::Write);
        fWriter->setEnabled(false);
        std::weak_ptr<Connection> weak = weak_from_this();
        QObject::connect(fReader, &QSocketNotifier::activated, [weak] {
            if (auto self = weak.lock())
                self->onReadable();
        });
        QObject::connect(fWriter, &QSocketNotifier::activated, [weak] {
            if (auto self = weak.lock())
                self->onWritable();
        });
        QObject::connect(fStallTimer, &QTimer::timeout, [weak] {
            if (auto self = weak.lock())
                self->onStalled();
        });
    }

    bool isOpen() const { return fSocket >= 0; }

    // A peer's connection with nothing in flight: nothing sent and waiting
    // (read or not), no reply to come or to write, no handler running for it.
    bool isIdle() const {
        return fRole == Role::Server && isOpen() && fInput.empty() && fFrames.empty() && fOutstanding == 0 &&
               fOutputOffset >= fOutput.size() && !fHandling && !hasPendingData();
    }
    Clock::time_point lastActive() const { return fLastActive; }

    // Closes an idle connection to make room for a new one, telling the peer
    // why when its socket takes the answer at once.
    void evict() {
        auto self = shared_from_this();
        LogTransport(LogKind::ClosedConnection,
                     NSSTR("Closing the Apple-event connection of process %d: it was idle while the server was full"),
                     int(fPeerPid));
        int socket = fSocket;
        fSocket = -1;
        close();
        RefuseConnection(socket, connectionInvalid, kIdleConnectionText);
    }

    // Sends a finished reply (main thread).
    void sendReply(const AppleEvent& reply) {
        if (fOutstanding > 0)
            --fOutstanding;
        if (!isOpen())
            return;
        fLastActive = Clock::now();
        AppleEvent replacement{typeNull, nullptr};
        const AppleEvent* outgoing = &reply;
        if (AEFindInProcessDescType(&reply)) {
            if (MakeErrorReply(&reply, errAECoercionFail, kUnsendableReplyText, &replacement) == noErr)
                outgoing = &replacement;
            else
                outgoing = nullptr;
        }
        if (outgoing)
            queueFrame(*outgoing);
        AEDisposeDesc(&replacement);
        closeWhenDone();
    }

    void close() {
        closeSocket();
        auto self = shared_from_this();
        std::erase(gConnections, self);
    }

    // The frames that waited while incoming events were held.
    void handleHeldFrames() {
        auto self = shared_from_this();
        handleFrames();
        closeWhenDone();
    }

private:
    void closeSocket() {
        for (QSocketNotifier** notifier : {&fReader, &fWriter}) {
            if (*notifier) {
                (*notifier)->setEnabled(false);
                (*notifier)->deleteLater();
                *notifier = nullptr;
            }
        }
        if (fStallTimer) {
            fStallTimer->stop();
            fStallTimer->deleteLater();
            fStallTimer = nullptr;
        }
        dropBuffered();
        if (fSocket >= 0) {
            ::close(fSocket);
            fSocket = -1;
        }
    }

    // The bytes read and not taken by the handlers yet: the input and the
    // frames waiting.
    void account(size_t added, size_t removed) {
        fBuffered = fBuffered + added - removed;
        gBufferedTotal = gBufferedTotal + added - removed;
    }
    void dropBuffered() {
        fInput.clear();
        fFrames.clear();
        account(0, fBuffered);
    }

    bool hasPendingData() const {
        UInt8 byte;
        return recv(fSocket, &byte, 1, MSG_PEEK | MSG_DONTWAIT) > 0;
    }

    // How much may be read now: 0 when the peer's room is full (reading
    // pauses) or the server's is (the peer is refused when it has more).
    size_t roomToRead() {
        size_t peerRoom = RoomLeft(gLimits.bufferedBytesPerPeer, fBuffered);
        size_t totalRoom = RoomLeft(gLimits.bufferedBytesTotal, gBufferedTotal);
        if (peerRoom == 0) {
            if (fFrames.empty())
                refuseStream(errAECorruptData, kMalformedFrameText, "it sent a frame larger than the server takes");
            else
                pauseReading();  // until the handlers take its frames
            return 0;
        }
        if (totalRoom == 0) {
            if (!hasPendingData())
                return 1;  // a byte's room, to see the end of its data or that nothing came
            refuseStream(memFullErr, kServerFullText, "the server holds too much data of all peers");
            return 0;
        }
        return std::min(peerRoom, totalRoom);
    }

    void onReadable() {
        auto self = shared_from_this();  // lives to the end of this turn
        size_t budget = kReadBudgetPerTurn;
        UInt8 chunk[64 * 1024];
        bool progress = false;
        while (budget > 0 && isOpen() && !fStopReading && !fPaused) {
            size_t room = roomToRead();
            if (room == 0)
                break;
            ssize_t got = recv(fSocket, chunk, std::min({sizeof chunk, budget, room}), 0);
            if (got > 0) {
                budget -= size_t(got);
                progress = true;
                fLastActive = Clock::now();
                fInput.insert(fInput.end(), chunk, chunk + got);
                account(size_t(got), 0);
                if (!splitFrames())
                    break;
                continue;
            }
            if (got < 0 && errno == EINTR)
                continue;
            if (got < 0 && (errno == EAGAIN || errno == EWOULDBLOCK))
                break;
            stopReading();  // end of the peer's data, or a failed socket
            fPeerDone = true;
            break;
        }
        if (fFrames.size() >= kMaximumQueuedFrames)
            pauseReading();  // let the handlers catch up first
        watchForStall(progress);
        handleFrames();
        closeWhenDone();
    }

    // A partial frame must make progress while we wait for it.
    void watchForStall(bool progress) {
        if (!fStallTimer)
            return;
        bool waiting = !fInput.empty() && !fStopReading && !fPaused;
        if (!waiting)
            fStallTimer->stop();
        else if (progress || !fStallTimer->isActive())
            fStallTimer->start(gLimits.stalledFrameTimeout);
    }

    void onStalled() {
        auto self = shared_from_this();
        if (!isOpen() || fInput.empty() || fStopReading || fPaused)
            return;
        refuseStream(errAETimeout, kStalledFrameText, "it stopped in the middle of a message");
        closeWhenDone();
    }

    void pauseReading() {
        fPaused = true;
        if (fReader)
            fReader->setEnabled(false);
        watchForStall(false);
    }

    void onWritable() {
        auto self = shared_from_this();
        flush();
        closeWhenDone();
    }

    // The longest frame the peer may send.
    static size_t longestFrame() {
        return std::min(size_t(AECurrentFrameLimits().eventBytes),
                        RoomLeft(gLimits.bufferedBytesPerPeer, kFrameHeaderSize));
    }

    // Moves complete frames out of the input; false when the input is malformed.
    bool splitFrames() {
        size_t offset = 0;
        bool wellFormed = true;
        while (fInput.size() - offset >= kFrameHeaderSize) {
            UInt32 length = FrameLength(fInput.data() + offset);
            if (length == 0 || length > longestFrame()) {
                wellFormed = false;
                break;
            }
            if (fInput.size() - offset - kFrameHeaderSize < length)
                break;
            auto begin = fInput.begin() + std::ptrdiff_t(offset + kFrameHeaderSize);
            fFrames.emplace_back(begin, begin + length);
            offset += kFrameHeaderSize + length;
        }
        fInput.erase(fInput.begin(), fInput.begin() + std::ptrdiff_t(offset));
        if (!wellFormed)
            refuseStream(errAECorruptData, kMalformedFrameText, "it sent a frame of impossible length");
        return wellFormed;
    }

    void handleFrames() {
        if (fHandling)
            return;  // a handler further up the stack runs the main loop
        if (gHolds > 0)
            return;  // handleHeldFrames takes them
        fHandling = true;
        auto self = shared_from_this();
        while (!fFrames.empty() && isOpen()) {
            std::vector<UInt8> payload = std::move(fFrames.front());
            fFrames.pop_front();
            account(0, payload.size() + kFrameHeaderSize);
            handleFrame(payload);
        }
        fHandling = false;
        fPaused = false;
        if (isOpen() && fReader && !fStopReading) {
            fReader->setEnabled(true);
            watchForStall(false);
        }
    }

    void handleFrame(const std::vector<UInt8>& payload) {
        AppleEvent event{typeNull, nullptr};
        OSErr err = AEUnflattenDesc(payload.data(), Size(payload.size()), &event);
        if (err) {
            refuseStream(errAECorruptData, kMalformedFrameText, "it sent a malformed descriptor");
            return;
        }
        if (event.descriptorType != typeAppleEvent || KindOf(event) != Kind::event) {
            AEDisposeDesc(&event);
            refuseStream(errAENotAppleEvent, kMalformedFrameText, "it sent a descriptor that is not an event");
            return;
        }
        bool answer = IsAnswer(event);
        bool wantsReply = !answer && BooleanAttribute(event, keyReplyRequestedAttr, true);
        if (DescType type = AEFindInProcessDescType(&event)) {
            LogTransport(LogKind::RefusedEvent,
                         NSSTR("Refused an Apple event from process %d: it holds data of the in-process type %s"),
                         int(fPeerPid), CodeText(type).c_str());
            if (wantsReply) {
                AppleEvent reply{typeNull, nullptr};
                if (MakeErrorReply(&event, errAEWrongDataType, kInProcessTypeText, &reply) == noErr)
                    queueFrame(reply);
                AEDisposeDesc(&reply);
            }
            AEDisposeDesc(&event);
            return;
        }
        dispatchEvent(event, wantsReply);
        if (fRole == Role::QueuedReply && answer)
            fStopAfterReply = true;
    }

    void dispatchEvent(AppleEvent event, bool wantsReply) {
        AppleEvent reply{typeNull, nullptr};
        OSErr err = MarkIncoming(&event, fPeerPid);
        if (!err && wantsReply)
            err = MakeReplyFor(event, &reply);
        if (err) {
            AEDisposeDesc(&event);
            AEDisposeDesc(&reply);
            return;
        }
        DispatchRecord::Delivery delivery;
        if (wantsReply) {
            ++fOutstanding;
            std::weak_ptr<Connection> weak = weak_from_this();
            delivery = [weak](AppleEvent* finished) {
                if (auto connection = weak.lock())
                    connection->sendReply(*finished);
            };
        }
        Dispatch(std::make_shared<DispatchRecord>(event, reply, std::move(delivery)));
    }

    // Answers a frame that cannot be taken and stops reading: the stream
    // cannot be trusted past it.
    void refuseStream(SInt32 status, const char* text, const char* reason) {
        LogTransport(LogKind::ClosedConnection, NSSTR("Closing the Apple-event connection of process %d: %s"),
                     int(fPeerPid), reason);
        dropBuffered();
        stopReading();
        fPeerDone = true;
        AppleEvent reply{typeNull, nullptr};
        if (MakeErrorReply(nullptr, status, text, &reply) == noErr)
            queueFrame(reply);
        AEDisposeDesc(&reply);
        fOutstanding = 0;  // nothing more is answered on this connection
    }

    void stopReading() {
        fStopReading = true;
        if (fReader)
            fReader->setEnabled(false);
        if (fStallTimer)
            fStallTimer->stop();
    }

    void queueFrame(const AppleEvent& reply) {
        FrameBytes frame;
        const Size longest = AECurrentFrameLimits().replyBytes;
        if (EncodeFrame(reply, longest, &frame) != noErr) {
            // The peer still gets an answer to its event, in words, and the connection goes on.
            const bool oversized = AESizeOfFlattenedDesc(&reply) > longest;
            AppleEvent fallback{typeNull, nullptr};
            frame.clear();
            const SInt32 status = oversized ? SInt32(errAEEventFailed) : SInt32(errAECorruptData);
            if (MakeErrorReply(&reply, status,
                               oversized ? kOversizedReplyText : nullptr, &fallback) != noErr ||
                EncodeFrame(fallback, longest, &frame) != noErr)
                frame.clear();
            AEDisposeDesc(&fallback);
        }
        if (frame.empty())
            return;
        const size_t pending = fOutput.size() - fOutputOffset;
        if (pending > 0 && pending + frame.size() > kMaximumPendingOutput) {
            LogTransport(LogKind::ClosedConnection,
                         NSSTR("Closing the Apple-event connection of process %d: it does not read its replies"),
                         int(fPeerPid));
            close();
            return;
        }
        if (pending == 0) {
            fOutput = std::move(frame);  // a large reply is not copied once more
            fOutputOffset = 0;
        } else {
            fOutput.insert(fOutput.end(), frame.begin(), frame.end());
        }
        flush();
    }

    void flush() {
        while (isOpen() && fOutputOffset < fOutput.size()) {
            ssize_t sent = send(fSocket, fOutput.data() + fOutputOffset, fOutput.size() - fOutputOffset, MSG_NOSIGNAL);
            if (sent > 0) {
                fOutputOffset += size_t(sent);
                continue;
            }
            if (sent < 0 && errno == EINTR)
                continue;
            if (sent < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
                if (fWriter)
                    fWriter->setEnabled(true);
                return;
            }
            close();  // the peer is gone
            return;
        }
        fOutput.clear();
        fOutputOffset = 0;
        if (fWriter)
            fWriter->setEnabled(false);
    }

    // Closes once the peer is done and nothing is left to answer or write.
    void closeWhenDone() {
        if (!isOpen() || fHandling || fOutputOffset < fOutput.size())
            return;
        if (fStopAfterReply || (fPeerDone && fFrames.empty() && fOutstanding == 0))
            close();
    }

    int fSocket;
    pid_t fPeerPid;
    Role fRole;
    QSocketNotifier* fReader = nullptr;
    QSocketNotifier* fWriter = nullptr;
    QTimer* fStallTimer = nullptr;
    std::vector<UInt8> fInput;
    std::deque<std::vector<UInt8>> fFrames;
    FrameBytes fOutput;
    size_t fOutputOffset = 0;
    size_t fBuffered = 0;  // of fInput and fFrames, headers included
    int fOutstanding = 0;  // events handed to the handlers whose reply is still to come
    bool fHandling = false;
    bool fStopReading = false;
    bool fPaused = false;  // reading waits for the handlers to take the frames
    bool fPeerDone = false;
    bool fStopAfterReply = false;
    Clock::time_point fLastActive = Clock::now();  // connected, or last read from or answered
};

void AddConnection(int socket, pid_t peerPid, Connection::Role role) {
    auto connection = std::make_shared<Connection>(socket, peerPid, role);
    gConnections.push_back(connection);
    connection->start();
}

// Makes a place for a new connection when every place is taken: the
// connection idle the longest goes. False when none is idle.
bool MakeRoomForConnection() {
    std::shared_ptr<Connection> oldest;
    for (const auto& connection : gConnections)
        if (connection->isIdle() && (!oldest || connection->lastActive() < oldest->lastActive()))
            oldest = connection;
    if (!oldest)
        return false;
    oldest->evict();
    return true;
}

void HandleHeldFrames() {
    if (gHolds > 0)
        return;
    auto connections = gConnections;
    for (auto& connection : connections)
        connection->handleHeldFrames();
}

void CloseAllConnections() {
    auto connections = gConnections;
    for (auto& connection : connections)
        connection->close();
    gConnections.clear();
}

// ---------------------------------------------------------------------------
// The listening socket

std::string* gExitUnlinkPath = new std::string;  // removed at exit when still served
std::string* gExitAnnouncementPath = new std::string;

void UnlinkAtExit() {
    if (!gExitUnlinkPath->empty())
        unlink(gExitUnlinkPath->c_str());
    if (!gExitAnnouncementPath->empty())
        RemoveAnnouncement(*gExitAnnouncementPath);
}

class Server {
public:
    Server(std::string identifier, std::string path, int socket, ino_t inode, OSType signature)
        : fIdentifier(std::move(identifier)), fPath(std::move(path)), fSocket(socket), fInode(inode) {
        fNotifier = new QSocketNotifier(fSocket, QSocketNotifier::Read);
        QObject::connect(fNotifier, &QSocketNotifier::activated, [this] { acceptConnections(); });
        *gExitUnlinkPath = fPath;
        fAnnouncementPath = AEEventAnnouncementPath(fIdentifier);
        if (!Announce(fAnnouncementPath, signature))
            NSLog(NSSTR("Could not announce the Apple-event server of %s"), fIdentifier.c_str());
        *gExitAnnouncementPath = fAnnouncementPath;
    }
    ~Server() {
        fNotifier->setEnabled(false);
        fNotifier->deleteLater();
        ::close(fSocket);
        struct stat info;
        if (lstat(fPath.c_str(), &info) == 0 && info.st_ino == fInode)
            unlink(fPath.c_str());
        RemoveAnnouncement(fAnnouncementPath);
        gExitUnlinkPath->clear();
        gExitAnnouncementPath->clear();
    }
    Server(const Server&) = delete;
    Server& operator=(const Server&) = delete;

    const std::string& identifier() const { return fIdentifier; }

private:
    void acceptConnections() {
        for (int i = 0; i < kAcceptsPerTurn; ++i) {
            int peer = accept4(fSocket, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
            if (peer < 0)
                return;
            uid_t uid = 0;
            pid_t pid = 0;
            if (!PeerCredentials(peer, &uid, &pid) || !PeerIsAccepted(uid, pid)) {
                LogTransport(LogKind::RefusedConnection,
                             NSSTR("Refused an Apple-event connection of user %u, process %d"), unsigned(uid),
                             int(pid));
                RefuseConnection(peer, connectionInvalid, kRefusedConnectionText);  // before reading anything
                continue;
            }
            const size_t most = size_t(std::max(gLimits.connections, 0));
            while (most > 0 && gConnections.size() >= most && MakeRoomForConnection()) {
            }
            if (gConnections.size() >= most) {
                LogTransport(LogKind::RefusedConnection,
                             NSSTR("Refused an Apple-event connection of process %d: too many connections"),
                             int(pid));
                RefuseConnection(peer, connectionInvalid, kRefusedConnectionText);
                continue;
            }
            AddConnection(peer, pid, Connection::Role::Server);
        }
    }

    std::string fIdentifier;
    std::string fPath;
    std::string fAnnouncementPath;
    int fSocket;
    ino_t fInode;
    QSocketNotifier* fNotifier;
};

Server* gServer = nullptr;  // left alone at exit, like the connections (the socket is removed then)
std::mutex gServedMutex;
std::string gServedIdentifier;  // for senders on any thread

void SetServedIdentifier(const std::string& identifier) {
    std::lock_guard lock(gServedMutex);
    gServedIdentifier = identifier;
}

std::string MainBundleIdentifier() {
    CFBundleRef bundle = CFBundleGetMainBundle();
    CFStringRef identifier = bundle ? CFBundleGetIdentifier(bundle) : nullptr;
    return identifier ? CFStringGetUTF8(identifier) : std::string();
}

// Makes the path free for our socket: absent, or a stale socket of ours.
OSStatus ClaimSocketPath(const std::string& path) {
    struct stat info;
    if (lstat(path.c_str(), &info) != 0)
        return errno == ENOENT ? noErr : OSStatusFromErrno(errno);
    if (!S_ISSOCK(info.st_mode) || info.st_uid != geteuid())
        return permErr;
    OSStatus err;
    int probe = ConnectToPath(path, Deadline::After(std::chrono::milliseconds(200)), &err, nullptr);
    if (probe >= 0) {
        ::close(probe);
        return fBsyErr;  // someone serves it
    }
    if (err != procNotFound)
        return fBsyErr;
    return unlink(path.c_str()) == 0 || errno == ENOENT ? noErr : OSStatusFromErrno(errno);
}

OSStatus OpenListeningSocket(const std::string& path, int* socketOut, ino_t* inode) {
    if (OSStatus err = ClaimSocketPath(path))
        return err;
    int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return OSStatusFromErrno(errno);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
    if (bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
        int error = errno;
        ::close(fd);
        return error == EADDRINUSE ? OSStatus(fBsyErr) : OSStatusFromErrno(error);
    }
    struct stat info;
    if (chmod(path.c_str(), 0600) != 0 || lstat(path.c_str(), &info) != 0 || listen(fd, 64) != 0) {
        int error = errno;
        ::close(fd);
        unlink(path.c_str());
        return OSStatusFromErrno(error);
    }
    *socketOut = fd;
    *inode = info.st_ino;
    return noErr;
}

}  // namespace

OSStatus AEStartEventServer(CFStringRef bundleIdentifier, OSType signature) {
    if (!PlatformIsMainThread() || !StPlatformRuntime::exists())
        return paramErr;
    std::string identifier = bundleIdentifier ? CFStringGetUTF8(bundleIdentifier) : MainBundleIdentifier();
    if (gServer && gServer->identifier() == identifier)
        return noErr;
    std::string path = AEEventSocketPath(identifier);
    if (path.empty())
        return AEEventSocketFolder().empty() ? OSStatus(permErr) : OSStatus(paramErr);
    int socket = -1;
    ino_t inode = 0;
    if (OSStatus err = OpenListeningSocket(path, &socket, &inode))
        return err;
    static bool exitHandlerInstalled = false;
    if (!exitHandlerInstalled) {
        std::atexit(UnlinkAtExit);
        exitHandlerInstalled = true;
    }
    delete gServer;
    gServer = new Server(identifier, path, socket, inode, signature);
    SetServedIdentifier(identifier);
    return noErr;
}

void AEStopEventServer() {
    if (!PlatformIsMainThread())
        return;
    CloseAllConnections();
    delete gServer;
    gServer = nullptr;
    SetServedIdentifier({});
}

AEServerLimits AESetServerLimits(const AEServerLimits& limits) {
    AEServerLimits previous = gLimits;
    gLimits = limits;
    return previous;
}

size_t AEServerBufferedBytes() { return gBufferedTotal; }

std::string AEServedBundleIdentifier() {
    std::lock_guard lock(gServedMutex);
    return gServedIdentifier;
}

StAEIncomingEventsHeld::StAEIncomingEventsHeld() { ++gHolds; }

StAEIncomingEventsHeld::~StAEIncomingEventsHeld() {
    // Not in this turn: the code that tracked the menu still runs when this goes.
    if (--gHolds == 0)
        QTimer::singleShot(0, [] { HandleHeldFrames(); });
}

namespace ae::transport {

bool AdoptForQueuedReply(int socket, pid_t peerPid) {
    if (!PlatformIsMainThread() || !StPlatformRuntime::exists()) {
        ::close(socket);
        return false;
    }
    AddConnection(socket, peerPid, Connection::Role::QueuedReply);
    return true;
}

}  // namespace ae::transport
