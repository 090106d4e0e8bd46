// The socket side of the Apple-event transport: the private folder, socket
// names, peer checks, frames and the blocking I/O of a send.

#include "AppleEvents/AETransportIO.h"

#include "AppleEvents/AEStorage.h"
#include "CoreServices/FileErrors.h"
#include "CoreServices/Folders.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <set>
#include <thread>

#include <dirent.h>
#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

using namespace ae;

namespace {

// Supplies the non-blocking socket work behind a send. ConnectToPath or ConnectToPid turns a name
// or a process into a connected descriptor and checks the peer's credentials before anything is
// written. SendOnSocket then stamps the event, encodes it as a length-prefixed frame, writes it
// and, when the caller waits for a reply, reads frames until one answers it. One Deadline and one
// IdleCaller travel through the writes and reads of SendOnSocket, so its time limit covers that
// whole exchange. The peer predicate and the in-process types share one mutex, while the frame
// limits are atomics.
constexpr const char* kSocketSuffix = ".aesocket";
constexpr const char* kAnnouncementSuffix = ".aeserver";
constexpr size_t kMaximumAnnouncementSize = 256;
constexpr size_t kMaximumIdentifierLength = 100;
constexpr int kMaximumSocketsScanned = 256;
constexpr int kMaximumSkippedReplies = 64;
// Upper bound of a single poll, so that a long wait still comes back about four times a second to
// look at the deadline and the idle procedure.
constexpr int kWaitSliceCapMs = 250;
constexpr SInt32 kDefaultTimeoutTicks = 60 * 60;  // a minute

// ---------------------------------------------------------------------------
// Frame limits

// QUILLET_AE_EVENT_FRAME_LIMIT and QUILLET_AE_REPLY_FRAME_LIMIT (bytes) narrow
// the limits of a process started for a test; they never widen them.
Size NarrowedLimit(const char* variable, Size limit) {
    const char* text = std::getenv(variable);
    if (!text || !*text)
        return limit;
    char* end = nullptr;
    const unsigned long long value = std::strtoull(text, &end, 10);
    // The whole text must be a number: "4096" gives 4096, while "4096k" stops at the 'k' and keeps
    // the limit. Zero, and anything not below the limit, keeps it too, which covers the huge value
    // strtoull answers on overflow.
    return end && *end == 0 && value > 0 && value < (unsigned long long)limit ? Size(value) : limit;
}

// The two words are loaded and stored separately; no lock ties them together as a pair.
struct FrameLimitWords {
    std::atomic<Size> eventBytes{NarrowedLimit("QUILLET_AE_EVENT_FRAME_LIMIT", kAEMaximumFrameSize)};
    std::atomic<Size> replyBytes{NarrowedLimit("QUILLET_AE_REPLY_FRAME_LIMIT", kAEMaximumReplyFrameSize)};
};

FrameLimitWords& FrameLimitsInForce() {
    // Built at the first use, so the environment is read once per process and later changes to the
    // variables have no effect.
    static FrameLimitWords limits;
    return limits;
}

// ---------------------------------------------------------------------------
// Private folders

// The folder at path, made 0700 when missing; false when it is not a real
// folder of ours or cannot be made private.
bool MakePrivateFolder(const std::string& path) {
    // An existing entry is no failure here; the checks below decide whether it can be used.
    if (mkdir(path.c_str(), 0700) != 0 && errno != EEXIST)
        return false;
    struct stat info;
    // lstat does not follow links, so a symbolic link fails S_ISDIR even when it points to a
    // folder of ours.
    if (lstat(path.c_str(), &info) != 0 || !S_ISDIR(info.st_mode) || info.st_uid != geteuid())
        return false;
    // 077 covers every group and other bit: 0750 leaves 050 and is tightened, 0700 leaves 0 and
    // needs no chmod.
    if ((info.st_mode & 077) != 0 && chmod(path.c_str(), 0700) != 0)
        return false;
    return true;
}

std::string RuntimeFolderFromEnvironment() {
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    // A relative path would depend on the working directory, and two processes could then end up
    // with different folders.
    if (!runtime || runtime[0] != '/')
        return {};
    // stat follows links here, unlike the check in MakePrivateFolder: the base folder may be
    // reached through a link, the quillet folder inside it may not be one.
    struct stat info;
    // The folder must be the user's own and not writable by others.
    if (stat(runtime, &info) != 0 || !S_ISDIR(info.st_mode) || info.st_uid != geteuid() ||
        (info.st_mode & 022) != 0)
        return {};
    std::string folder = std::string(runtime) + "/quillet";
    return MakePrivateFolder(folder) ? folder : std::string();
}

// Without a runtime folder every process of the user must still find the same
// sockets: the usual temporary folder when it is ours (a loose mode is
// tightened), else one in the user's cache folder, which another user cannot
// make first; never a folder of the process's own.
std::string SharedSocketFolder() {
    const std::string usual = Folders::UsualTemporaryItemsPath();
    // Starting at index 1 skips the root slash: for "/a/b/c" this makes "/a" and "/a/b" and leaves
    // the last part to MakePrivateFolder. Failures are ignored, since an existing parent is the
    // usual case and a missing one makes the next step fail.
    for (size_t slash = usual.find('/', 1); slash != std::string::npos; slash = usual.find('/', slash + 1))
        mkdir(usual.substr(0, slash).c_str(), 0700);  // missing parents of a chosen folder
    if (!usual.empty() && MakePrivateFolder(usual))
        return usual;
    const std::string caches = Folders::PathOf(Folders::Place::kCaches);
    if (caches.empty() || Folders::MakeFolder(Folders::Place::kCaches, Folders::Domain::kUser, nullptr) != noErr)
        return {};
    const std::string folder = caches + "/runtime";
    if (!MakePrivateFolder(folder))
        return {};
    // The folder is worked out again at each call, so the flag keeps the message to one per
    // process.
    static std::once_flag logged;
    std::call_once(logged, [&] {
        std::fprintf(stderr, "Quillet: %s is not this user's own folder; the Apple-event sockets are in %s\n",
                     usual.c_str(), folder.c_str());
    });
    return folder;
}

// Spelled out as ranges so that the locale has no say. There is no '/' in the set, so an
// identifier cannot lead out of the socket folder.
bool IsIdentifierCharacter(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '.' || c == '-' ||
           c == '_';
}

bool IsPlainIdentifier(std::string_view identifier) {
    // Refusing a leading '.' also rules out the names "." and "..".
    if (identifier.empty() || identifier.size() > kMaximumIdentifierLength || identifier.front() == '.')
        return false;
    return std::all_of(identifier.begin(), identifier.end(), IsIdentifierCharacter);
}

// ---------------------------------------------------------------------------
// Peers and in-process types

std::mutex gPolicyMutex;
// Guarded by gPolicyMutex; while it is empty, PeerIsAccepted applies the default rule.
AEPeerPredicate gPeerPredicate;

// Callers hold gPolicyMutex for as long as they use the reference. Being built at first use, the
// set is ready even for a registration made during static initialisation.
std::set<DescType>& InProcessTypes() {
    static std::set<DescType> types = {
        FourCharCodeFromText("objR"), FourCharCodeFromText("objM"), FourCharCodeFromText("ErrT"),
        typeFSRef,                    typeFSS,
    };
    return types;
}

// Bounds the recursion, and with it the stack, for a deeply nested descriptor that came from
// another process.
constexpr int kMaximumScanDepth = 128;

DescType FindInProcessType(const AEDesc& desc, int depth);

DescType FindInItems(const std::vector<Item>& items, int depth) {
    for (const auto& item : items)
        if (DescType found = FindInProcessType(item.desc, depth + 1))
            return found;
    return 0;
}

// Looks at the descriptor itself, then its attributes, then its items, and answers the first
// match. The mutex is taken afresh inside AEIsInProcessDescType for each descriptor; holding it
// across the recursion would deadlock, since std::mutex cannot be locked twice by one thread.
DescType FindInProcessType(const AEDesc& desc, int depth) {
    if (AEIsInProcessDescType(desc.descriptorType))
        return desc.descriptorType;
    if (!IsStructured(desc))
        return 0;
    // Only structured descriptors get this far, so a plain value is accepted at any depth. Since
    // the answer is the descriptor's own type, a caller sees the same non-zero result as for a
    // real match.
    if (depth > kMaximumScanDepth)
        return desc.descriptorType;  // deeper than anything we make: refuse it as well
    if (DescType found = FindInItems(desc.dataHandle->attributes, depth))
        return found;
    return FindInItems(desc.dataHandle->items, depth);
}

// ---------------------------------------------------------------------------
// Waiting

// Waits for the socket to become ready for `events` at most one slice;
// answers poll's result (0 on a time-out), -1 with errno on failure.
int PollSlice(int socket, short events, const transport::Deadline& deadline, transport::IdleCaller& idle) {
    // The shortest of three times wins: the slice cap, what is left of the deadline, and the time
    // to the next idle call.
    int slice = idle.sliceMs(deadline.remainingMs(kWaitSliceCapMs));
    pollfd entry{socket, events, 0};
    int ready;
    // A signal restarts the wait with the full slice. A hang-up or socket error counts as ready,
    // and the recv or send that follows then reports it.
    do
        ready = poll(&entry, 1, slice);
    while (ready < 0 && errno == EINTR);
    return ready;
}

// What a wait answers when a slice passed without the socket getting ready.
OSStatus AfterIdleSlice(const transport::Deadline& deadline, transport::IdleCaller& idle) {
    // The idle procedure is asked before the deadline is looked at, so when both end the wait at
    // once the result is errAEWaitCanceled.
    if (idle.callIfDue())
        return errAEWaitCanceled;
    if (deadline.passed())
        return errAETimeout;
    return noErr;
}

OSStatus ReadExactly(int socket, UInt8* buffer, size_t size, const transport::Deadline& deadline,
                     transport::IdleCaller& idle) {
    size_t done = 0;
    while (done < size) {
        // Reading is tried before waiting, so bytes that have already arrived are taken without a
        // poll, even when the deadline has just passed. On an error, what was read so far is lost
        // to the stream, which then stands in the middle of a frame.
        ssize_t got = recv(socket, buffer + done, size - done, 0);
        if (got > 0) {
            done += size_t(got);
            continue;
        }
        if (got == 0)
            return connectionInvalid;  // the other side closed
        if (errno == EINTR)
            continue;
        if (errno != EAGAIN && errno != EWOULDBLOCK)
            return connectionInvalid;
        int ready = PollSlice(socket, POLLIN, deadline, idle);
        if (ready < 0)
            return connectionInvalid;
        if (ready == 0)
            if (OSStatus err = AfterIdleSlice(deadline, idle))
                return err;
    }
    return noErr;
}

AEReturnID ReturnIDOf(const AppleEvent& event) {
    // Stays 0 when the attribute is missing, the same ID that the answer to a refused frame
    // carries.
    AEReturnID returnID = 0;
    AEGetAttributePtr(&event, keyReturnIDAttr, typeSInt16, nullptr, &returnID, sizeof returnID, nullptr);
    return returnID;
}

// Reads the frame's bytes, growing the buffer as they arrive: a length a
// peer announces allocates no more than what it has sent and a step.
OSStatus ReadPayload(int socket, size_t length, const transport::Deadline& deadline, transport::IdleCaller& idle,
                     std::vector<UInt8>* payload) {
    constexpr size_t kGrowthStep = 16 * 1024 * 1024;
    size_t done = 0;
    while (done < length) {
        // Grows by 16 MiB at first and then doubles, which keeps the total copying proportional to
        // the length. A 100 MiB frame is read in parts of 16, 16, 32 and 36 MiB.
        const size_t part = std::min(length - done, std::max(kGrowthStep, done));
        try {
            payload->resize(done + part);
        } catch (const std::bad_alloc&) {
            return memFullErr;
        }
        if (OSStatus err = ReadExactly(socket, payload->data() + done, part, deadline, idle))
            return err;
        done += part;
    }
    return noErr;
}

// Reads one frame of at most `longest` bytes and checks it holds a clean event.
OSStatus ReadEventFrame(int socket, size_t longest, const transport::Deadline& deadline,
                        transport::IdleCaller& idle, AppleEvent* event) {
    UInt8 header[transport::kFrameHeaderSize];
    if (OSStatus err = ReadExactly(socket, header, sizeof header, deadline, idle))
        return err;
    UInt32 length = transport::FrameLength(header);
    // Checked before the payload buffer exists, so an oversized length costs nothing but the
    // header.
    if (length == 0 || length > longest)
        return errAECorruptData;
    std::vector<UInt8> payload;
    if (OSStatus err = ReadPayload(socket, length, deadline, idle, &payload))
        return err;
    if (AEUnflattenDesc(payload.data(), Size(payload.size()), event) != noErr)
        return errAECorruptData;
    // Gives the flat bytes back before the tree is walked, so that a large reply is not held in
    // both forms longer than needed.
    payload.clear();
    payload.shrink_to_fit();
    // Both are checked: the type code names an Apple event, and the storage behind it must really
    // be of the event kind.
    if (event->descriptorType != typeAppleEvent || KindOf(*event) != Kind::event) {
        AEDisposeDesc(event);
        return errAECorruptData;
    }
    // The event is disposed of before each refusal, so a caller that gets an error has nothing to
    // release.
    if (AEFindInProcessDescType(event)) {
        AEDisposeDesc(event);
        return errAEWrongDataType;
    }
    return noErr;
}

void SleepBriefly() { std::this_thread::sleep_for(std::chrono::milliseconds(2)); }

// Non-blocking, so that connect, send and recv return at once and waiting happens where the
// deadline is checked. SOCK_CLOEXEC keeps the descriptor out of programs this process starts.
int OpenSocket() { return socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0); }

bool FillAddress(const std::string& path, sockaddr_un* address) {
    std::memset(address, 0, sizeof *address);
    address->sun_family = AF_UNIX;
    // The comparison leaves room for the terminating zero: with the 108 bytes of sun_path on
    // Linux, a path of 107 characters fits and one of 108 does not.
    if (path.size() >= sizeof address->sun_path)
        return false;
    std::memcpy(address->sun_path, path.c_str(), path.size() + 1);
    return true;
}

// ---------------------------------------------------------------------------
// Announcements

std::string PathInFolder(std::string_view bundleIdentifier, const char* suffix) {
    if (!IsPlainIdentifier(bundleIdentifier))
        return {};
    std::string folder = AEEventSocketFolder();
    if (folder.empty())
        return {};
    std::string path = folder + "/" + std::string(bundleIdentifier) + suffix;
    // Applied to announcements as well. The two suffixes are equally long, so an identifier that
    // has a socket path also has an announcement path.
    if (path.size() >= sizeof(sockaddr_un::sun_path))
        return {};
    return path;
}

std::string AnnouncementText(pid_t pid, OSType signature) {
    char text[64];
    std::snprintf(text, sizeof text, "pid %d\nsignature %08x\n", int(pid), unsigned(signature));
    return text;
}

// The announcement at the path, when it is a small regular file of ours that
// reads as one.
bool ReadAnnouncement(const std::string& path, pid_t* pid, OSType* signature) {
    // O_NOFOLLOW refuses a link in the last part of the path, and O_NONBLOCK keeps the open from
    // hanging on a named pipe that has no writer.
    int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
    if (fd < 0)
        return false;
    struct stat info;
    char text[kMaximumAnnouncementSize + 1];
    ssize_t got = -1;
    // The check is made on the open descriptor, so it concerns the very file that is read, even if
    // the name is replaced meanwhile.
    if (fstat(fd, &info) == 0 && S_ISREG(info.st_mode) && info.st_uid == geteuid())
        got = read(fd, text, kMaximumAnnouncementSize);
    close(fd);
    if (got <= 0)
        return false;
    // At most 256 bytes were read into 257, so there is always room for the terminator sscanf
    // needs.
    text[got] = '\0';
    int pidValue = 0;
    unsigned signatureValue = 0;
    // A pid of zero or below is refused because kill would take it for a process group rather than
    // one process.
    if (std::sscanf(text, "pid %d\nsignature %x", &pidValue, &signatureValue) != 2 || pidValue <= 0)
        return false;
    *pid = pid_t(pidValue);
    *signature = OSType(signatureValue);
    return true;
}

// Signal 0 delivers nothing and only tests for existence; EPERM means the process is there but may
// not be signalled.
bool ProcessIsRunning(pid_t pid) { return kill(pid, 0) == 0 || errno == EPERM; }

bool IsOwnSocket(const std::string& path) {
    struct stat info;
    return lstat(path.c_str(), &info) == 0 && S_ISSOCK(info.st_mode) && info.st_uid == geteuid();
}

}  // namespace

// ---------------------------------------------------------------------------
// Public names

std::string AEEventSocketFolder() {
    std::string folder = RuntimeFolderFromEnvironment();
    if (!folder.empty())
        return folder;
    return SharedSocketFolder();
}

std::string AEEventSocketPath(std::string_view bundleIdentifier) {
    return PathInFolder(bundleIdentifier, kSocketSuffix);
}

std::string AEEventAnnouncementPath(std::string_view bundleIdentifier) {
    return PathInFolder(bundleIdentifier, kAnnouncementSuffix);
}

std::vector<AEEventServerInfo> AEListEventServers() {
    std::vector<AEEventServerInfo> servers;
    std::string folder = AEEventSocketFolder();
    DIR* directory = folder.empty() ? nullptr : opendir(folder.c_str());
    if (!directory)
        return servers;
    int scanned = 0;
    while (dirent* entry = readdir(directory)) {
        std::string_view name = entry->d_name;
        // Demanding more than the suffix leaves out a file named just ".aeserver", whose
        // identifier would be empty.
        if (name.size() <= std::strlen(kAnnouncementSuffix) || !name.ends_with(kAnnouncementSuffix))
            continue;
        // Counts the matching names, including those skipped below, so a folder full of dead
        // announcements cannot prolong the scan.
        if (++scanned > kMaximumSocketsScanned)
            break;
        AEEventServerInfo server;
        server.bundleIdentifier = std::string(name.substr(0, name.size() - std::strlen(kAnnouncementSuffix)));
        std::string socketPath = AEEventSocketPath(server.bundleIdentifier);
        // Also drops names that are no plain identifier, because their socket path is empty.
        if (socketPath.empty() || !IsOwnSocket(socketPath))
            continue;
        if (!ReadAnnouncement(folder + "/" + std::string(name), &server.pid, &server.signature) ||
            !ProcessIsRunning(server.pid))
            continue;  // left by a process that is gone
        servers.push_back(std::move(server));
    }
    closedir(directory);
    return servers;
}

void AESetPeerPredicate(AEPeerPredicate predicate) {
    std::lock_guard lock(gPolicyMutex);
    gPeerPredicate = std::move(predicate);
}

bool AEIsInProcessDescType(DescType type) {
    std::lock_guard lock(gPolicyMutex);
    return InProcessTypes().count(type) != 0;
}

void AERegisterInProcessDescType(DescType type) {
    std::lock_guard lock(gPolicyMutex);
    InProcessTypes().insert(type);
}

DescType AEFindInProcessDescType(const AEDesc* desc) { return desc ? FindInProcessType(*desc, 0) : 0; }

namespace ae::transport {

// ---------------------------------------------------------------------------
// Deadlines and idle procedures

Deadline Deadline::FromTicks(SInt32 timeOutInTicks) {
    // Tested before the sign: any other negative value means the default of 3600 ticks.
    if (timeOutInTicks == kNoTimeOut)
        return Never();
    SInt32 ticks = timeOutInTicks < 0 ? kDefaultTimeoutTicks : timeOutInTicks;
    // Widened first, because ticks * 1000 would overflow 32 bits beyond about ten hours. 90 ticks
    // give 1500 ms.
    return After(std::chrono::milliseconds(SInt64(ticks) * 1000 / 60));
}

int Deadline::remainingMs(int cap) const {
    // Without a deadline the caller's cap is the answer, so such a wait still proceeds in slices.
    if (!fWhen)
        return cap;
    auto left = std::chrono::duration_cast<std::chrono::milliseconds>(*fWhen - Clock::now()).count();
    if (left <= 0)
        return 0;
    return int(std::min<decltype(left)>(left, cap));
}

// The first call is due at once, so the procedure runs as soon as the first slice passes without
// progress.
IdleCaller::IdleCaller(AEIdleUPP idleProc) : fProc(idleProc), fNext(Clock::now()) {}

// True only when the procedure asks to cancel; having no procedure, or not being due yet, answers
// false.
bool IdleCaller::callIfDue() {
    if (!fProc || Clock::now() < fNext)
        return false;
    EventRecord event;
    event.what = nullEvent;
    RgnHandle mouseRegion = nullptr;
    SInt32 sleepTicks = fSleepTicks;
    bool cancel = fProc(&event, &sleepTicks, &mouseRegion);
    // The procedure chooses its next interval through sleepTicks, kept within 0 to 60 ticks: 30
    // gives 500 ms, 600 gives one second. The interval counts from its return, so its own running
    // time is not part of it.
    fSleepTicks = std::clamp<SInt32>(sleepTicks, 0, 60);
    fNext = Clock::now() + std::chrono::milliseconds(fSleepTicks * 1000 / 60);
    return cancel;
}

int IdleCaller::sliceMs(int cap) const {
    if (!fProc)
        return cap;
    auto untilNext = std::chrono::duration_cast<std::chrono::milliseconds>(fNext - Clock::now()).count();
    // Never below 1 ms, so an overdue call cannot turn the wait into a busy loop. With a cap of
    // 250, a call due in 40 ms gives 40 and one overdue by 5 ms gives 1.
    return int(std::clamp<decltype(untilNext)>(untilNext, 1, std::max(cap, 1)));
}

// ---------------------------------------------------------------------------
// Peers

bool PeerCredentials(int socket, uid_t* uid, pid_t* pid) {
    ucred credentials{};
    socklen_t size = sizeof credentials;
    if (getsockopt(socket, SOL_SOCKET, SO_PEERCRED, &credentials, &size) != 0 || size != sizeof credentials)
        return false;
    *uid = credentials.uid;
    *pid = credentials.pid;
    return true;
}

bool PeerIsAccepted(uid_t uid, pid_t pid) {
    // Copied out so that the predicate runs without the lock; it may then take its time, or call
    // functions that need gPolicyMutex themselves.
    AEPeerPredicate predicate;
    {
        std::lock_guard lock(gPolicyMutex);
        predicate = gPeerPredicate;
    }
    if (predicate)
        return predicate(uid, pid);
    return uid == geteuid();
}

OSStatus StatusFromErrno(int error) {
    // A missing socket file and one that nobody listens on both mean that the application is not
    // running. The second group means that a connection existed and was lost.
    switch (error) {
    case ENOENT:
    case ECONNREFUSED:
        return procNotFound;
    case EPIPE:
    case ECONNRESET:
    case ENOTCONN:
        return connectionInvalid;
    default:
        return OSStatusFromErrno(error);
    }
}

// ---------------------------------------------------------------------------
// Frames

namespace {

// Shared by both EncodeFrame overloads, so that the two buffer types hold the same bytes.
template <class Bytes>
OSStatus EncodeFrameInto(const AEDesc& desc, Size longest, Bytes* frame) {
    Size size = AESizeOfFlattenedDesc(&desc);
    // Besides the caller's limit, the size must fit the four bytes of the length prefix.
    if (size <= 0 || size > longest || size > Size(UINT32_MAX))
        return errAECorruptData;
    try {
        frame->resize(kFrameHeaderSize + size_t(size));
    } catch (const std::bad_alloc&) {
        return memFullErr;
    }
    UInt32 length = UInt32(size);
    // Most significant byte first, with shifts of 24, 16, 8 and 0: a length of 0x00012345 becomes
    // 00 01 23 45. FrameLength is the inverse.
    for (size_t i = 0; i < kFrameHeaderSize; ++i)
        (*frame)[i] = UInt8(length >> (24 - 8 * i));
    WriteFlattenedDesc(desc, frame->data() + kFrameHeaderSize);  // sized once, above
    return noErr;
}

}  // namespace

OSStatus EncodeFrame(const AEDesc& desc, Size longest, std::vector<UInt8>* frame) {
    return EncodeFrameInto(desc, longest, frame);
}

OSStatus EncodeFrame(const AEDesc& desc, Size longest, FrameBytes* frame) {
    return EncodeFrameInto(desc, longest, frame);
}

UInt32 FrameLength(const UInt8* header) {
    // Each byte is widened before the shift; a byte promoted to int could be shifted into the sign
    // bit.
    return (UInt32(header[0]) << 24) | (UInt32(header[1]) << 16) | (UInt32(header[2]) << 8) | UInt32(header[3]);
}

// ---------------------------------------------------------------------------
// Connecting

int ConnectToPath(const std::string& path, const Deadline& deadline, OSStatus* err, pid_t* serverPid) {
    sockaddr_un address;
    if (!FillAddress(path, &address)) {
        *err = procNotFound;
        return -1;
    }
    int fd = OpenSocket();
    if (fd < 0) {
        *err = StatusFromErrno(errno);
        return -1;
    }
    for (;;) {
        if (connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0)
            break;
        // Kept at once, since close may change errno before the status is worked out.
        int error = errno;
        if (error == EINTR)
            continue;
        // A full backlog: the server is busy; try again until the deadline.
        if ((error == EAGAIN || error == EWOULDBLOCK) && !deadline.passed()) {
            SleepBriefly();
            continue;
        }
        close(fd);
        *err = error == EAGAIN || error == EWOULDBLOCK ? OSStatus(errAETimeout) : StatusFromErrno(error);
        return -1;
    }
    uid_t uid;
    pid_t pid;
    // The kernel's word on who serves the socket is checked before any byte is sent, so an event
    // does not reach a process the predicate refuses.
    if (!PeerCredentials(fd, &uid, &pid) || !PeerIsAccepted(uid, pid)) {
        close(fd);
        *err = connectionInvalid;
        return -1;
    }
    if (serverPid)
        *serverPid = pid;
    *err = noErr;
    return fd;
}

// The connection to the server that announced the pid, when it still serves.
int ConnectToAnnouncedPid(pid_t pid, const Deadline& deadline) {
    // The announcements are only a shortcut that saves connecting to every socket; -1 makes
    // ConnectToPid fall back to its scan.
    for (const AEEventServerInfo& server : AEListEventServers()) {
        if (server.pid != pid)
            continue;
        OSStatus connectErr;
        pid_t serverPid = 0;
        int fd = ConnectToPath(AEEventSocketPath(server.bundleIdentifier), deadline, &connectErr, &serverPid);
        // The announcement may be out of date, or the socket may have passed to another process,
        // so the pid the kernel reports decides.
        if (fd >= 0 && serverPid == pid)
            return fd;
        if (fd >= 0)
            close(fd);
    }
    return -1;
}

int ConnectToPid(pid_t pid, const Deadline& deadline, OSStatus* err) {
    *err = noErr;
    if (int announced = ConnectToAnnouncedPid(pid, deadline); announced >= 0)
        return announced;
    *err = procNotFound;
    std::string folder = AEEventSocketFolder();
    DIR* directory = folder.empty() ? nullptr : opendir(folder.c_str());
    if (!directory)
        return -1;
    int found = -1;
    int scanned = 0;
    while (dirent* entry = readdir(directory)) {
        std::string_view name = entry->d_name;
        if (name.size() <= std::strlen(kSocketSuffix) || !name.ends_with(kSocketSuffix))
            continue;
        if (++scanned > kMaximumSocketsScanned)
            break;
        std::string path = folder + "/" + std::string(name);
        struct stat info;
        if (lstat(path.c_str(), &info) != 0 || !S_ISSOCK(info.st_mode) || info.st_uid != geteuid())
            continue;
        OSStatus connectErr;
        pid_t serverPid = 0;
        // With no matching announcement, the way to learn who serves a socket is to connect and
        // compare the pid. All attempts share the one deadline, and their failures are dropped, so
        // an unsuccessful search answers procNotFound.
        int fd = ConnectToPath(path, deadline, &connectErr, &serverPid);
        if (fd < 0)
            continue;
        if (serverPid == pid) {
            found = fd;
            *err = noErr;
            break;
        }
        // A connection to some other server is closed without anything having been sent on it.
        close(fd);
    }
    closedir(directory);
    return found;
}

// ---------------------------------------------------------------------------
// Announcing

bool Announce(const std::string& path, OSType signature) {
    if (path.empty())
        return false;
    // Written aside and then renamed, so a reader finds the previous announcement or the complete
    // new one, not a half-written one. The pid keeps two processes from sharing the temporary
    // name, and its ".tmp" ending keeps it out of AEListEventServers.
    std::string temporary = path + "." + std::to_string(getpid()) + ".tmp";
    int fd = open(temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0)
        return false;
    std::string text = AnnouncementText(getpid(), signature);
    bool written = write(fd, text.data(), text.size()) == ssize_t(text.size());
    // close stands first in the expression so that it runs even after a failed write; its own
    // failure counts as well.
    written = close(fd) == 0 && written;
    if (!written || rename(temporary.c_str(), path.c_str()) != 0) {
        unlink(temporary.c_str());
        return false;
    }
    return true;
}

void RemoveAnnouncement(const std::string& path) {
    pid_t pid = 0;
    OSType signature = 0;
    // Removed only while it still carries our pid, so an announcement that another server has
    // since put there stays.
    if (!path.empty() && ReadAnnouncement(path, &pid, &signature) && pid == getpid())
        unlink(path.c_str());
}

// ---------------------------------------------------------------------------
// Sending

OSStatus WriteAll(int socket, const std::vector<UInt8>& bytes, const Deadline& deadline, IdleCaller& idle) {
    size_t done = 0;
    while (done < bytes.size()) {
        // MSG_NOSIGNAL turns a write to a closed peer into an EPIPE error; otherwise SIGPIPE would
        // end the process by default.
        ssize_t sent = send(socket, bytes.data() + done, bytes.size() - done, MSG_NOSIGNAL);
        if (sent > 0) {
            done += size_t(sent);
            continue;
        }
        if (sent < 0 && errno == EINTR)
            continue;
        if (sent < 0 && errno != EAGAIN && errno != EWOULDBLOCK)
            return connectionInvalid;
        // Reached when the socket's buffer is full; the part already sent stays counted in done,
        // and the loop goes on from there.
        int ready = PollSlice(socket, POLLOUT, deadline, idle);
        if (ready < 0)
            return connectionInvalid;
        if (ready == 0)
            if (OSStatus err = AfterIdleSlice(deadline, idle))
                return err;
    }
    return noErr;
}

OSStatus ReadReply(int socket, AEReturnID returnID, const Deadline& deadline, IdleCaller& idle, AppleEvent* reply) {
    AEInitializeDescInline(reply);
    // Frames meant for another event are passed over, such as the answer to an earlier
    // kAEQueueReply event on this connection, which was requested but not read. The deadline is
    // shared by all of them, and after 65 frames without a match the read gives up.
    for (int skipped = 0; skipped <= kMaximumSkippedReplies; ++skipped) {
        AppleEvent candidate{typeNull, nullptr};
        if (OSStatus err = ReadEventFrame(socket, size_t(AECurrentFrameLimits().replyBytes), deadline, idle,
                                          &candidate))
            return err;
        AEReturnID candidateID = ReturnIDOf(candidate);
        // A server that refuses a frame may not know its return ID, so an ID of 0 together with an
        // error number is taken as the answer to whatever was sent.
        bool answersFrame = candidateID == 0 && AESizeOfParam(&candidate, keyErrorNumber, nullptr, nullptr) == noErr;
        // Ownership passes to the caller here; every skipped candidate is disposed of below.
        if (candidateID == returnID || answersFrame) {
            *reply = candidate;
            return noErr;
        }
        AEDisposeDesc(&candidate);
    }
    return errAECorruptData;
}

OSErr PutSendAttributes(const AppleEvent& event, AESendMode sendMode, SInt32 timeOutInTicks) {
    AppleEvent alias = event;  // the same storage: attributes go onto the caller's event
    AESendMode replyMode = sendMode & kAEReplyModeMask;
    // True for kAEQueueReply too, although SendOnSocket reads an answer only for kAEWaitReply.
    Boolean wantsReply = replyMode == kAEWaitReply || replyMode == kAEQueueReply;
    SInt32 interaction = sendMode & (kAEInteractionModeMask | kAECanSwitchLayer);
    OSErr err = AEPutAttributePtr(&alias, keyReplyRequestedAttr, typeBoolean, &wantsReply, sizeof wantsReply);
    if (!err)
        err = AEPutAttributePtr(&alias, keyInteractLevelAttr, typeSInt32, &interaction, sizeof interaction);
    if (!err)
        err = AEPutAttributePtr(&alias, keyTimeoutAttr, typeSInt32, &timeOutInTicks, sizeof timeOutInTicks);
    return err;
}

OSStatus SendOnSocket(int socket, const AppleEvent& event, AppleEvent* reply, AESendMode sendMode,
                      SInt32 timeOutInTicks, AEIdleUPP idleProc, bool* streamInDoubt) {
    // Stands in when the caller passes no pointer, so the code below can set the flag without
    // testing for null.
    bool unusedDoubt = false;
    bool& inDoubt = streamInDoubt ? *streamInDoubt : unusedDoubt;
    inDoubt = false;
    if (reply)
        AEInitializeDescInline(reply);
    // Everything up to the encoding happens before the first byte goes out, so an error here
    // leaves the connection in step and inDoubt false.
    if (KindOf(event) != Kind::event)
        return errAENotAppleEvent;
    if (AEFindInProcessDescType(&event))
        return errAEWrongDataType;
    if (OSErr err = PutSendAttributes(event, sendMode, timeOutInTicks))
        return err;
    std::vector<UInt8> frame;
    if (OSStatus err = EncodeFrame(event, AECurrentFrameLimits().eventBytes, &frame))
        return err;
    Deadline deadline = Deadline::FromTicks(timeOutInTicks);
    IdleCaller idle(idleProc);
    // From here until a matching answer arrives, a failure may leave part of a frame in the stream
    // or a reply still to come. The caller learns this through the flag and must not count on the
    // next frame being its own.
    inDoubt = true;
    if (OSStatus err = WriteAll(socket, frame, deadline, idle))
        return err;
    if ((sendMode & kAEReplyModeMask) != kAEWaitReply) {
        // The frame went out whole and no answer is awaited here, so the stream is at a frame
        // boundary.
        inDoubt = false;
        return noErr;
    }
    AppleEvent answer{typeNull, nullptr};
    const AEReturnID returnID = ReturnIDOf(event);
    if (OSStatus err = ReadReply(socket, returnID, deadline, idle, &answer))
        return err;
    // A reply of return ID 0 to another is the server refusing the frame: it closes then.
    inDoubt = returnID == 0 || ReturnIDOf(answer) != returnID;
    // Stays 0 when the reply has no error number, which makes the result noErr. Otherwise the
    // handler's error becomes the result, and the reply is still handed over, so a caller may have
    // to dispose of one even after an error.
    SInt32 errorNumber = 0;
    AEGetParamPtr(&answer, keyErrorNumber, typeSInt32, nullptr, &errorNumber, sizeof errorNumber, nullptr);
    if (reply)
        *reply = answer;
    else
        AEDisposeDesc(&answer);
    return errorNumber;
}

}  // namespace ae::transport

AEFrameLimits AESetFrameLimits(const AEFrameLimits& limits) {
    // Read before the stores, so that a test can put the earlier limits back.
    AEFrameLimits previous = AECurrentFrameLimits();
    FrameLimitsInForce().eventBytes.store(limits.eventBytes);
    FrameLimitsInForce().replyBytes.store(limits.replyBytes);
    return previous;
}

AEFrameLimits AECurrentFrameLimits() {
    AEFrameLimits limits;
    limits.eventBytes = FrameLimitsInForce().eventBytes.load();
    limits.replyBytes = FrameLimitsInForce().replyBytes.load();
    return limits;
}
