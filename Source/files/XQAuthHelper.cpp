/*
 * Sends file copy, swap and symlink requests to a privileged helper daemon over a Unix-domain
 * socket and turns its replies into OSStatus codes. The free functions at the end check their
 * arguments and fetch the shared helper, which exists only once a "Ping" has been answered with
 * "OK". Each operation then opens its own connection, sends one length-prefixed binary property
 * list and reads one back. Failures travel through gLastError rather than through return values,
 * so the wrappers read it right after the call.
 */
#include "files/XQAuthHelper.h"

#include "CoreFoundation/CFData.h"
#include "CoreFoundation/CFPreferences.h"
#include "CoreFoundation/CFPropertyList.h"
#include "Posix/StFileDescriptor.h"
#include "files/OwnedCF.h"

#include <atomic>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <memory>
#include <poll.h>
#include <sys/random.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

namespace {

// Added to an errno so that it cannot be mistaken for another status: errno 13 is reported as
// 100013.
constexpr OSStatus kPosixStatusOffset = 100000;
constexpr OSStatus kParamErr = -50;

// Shared by the whole process and not reset when the helper is finalized, so the last status can
// still be read afterwards.
std::atomic<OSStatus> gLastError{0};
std::unique_ptr<XQAuthHelper> gShared;

using Clock = std::chrono::steady_clock;

// Waits for the descriptor until the deadline; false when it passed.
bool WaitFor(int descriptor, short events, Clock::time_point deadline) {
    // The time left is worked out anew on each pass, so a wait cut short by a signal (EINTR)
    // resumes with what remains and does not start the full limit again.
    while (true) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
        // The cast drops fractions, so with 0.6 ms left the count is 0 and the deadline counts as
        // passed.
        if (left <= 0)
            return false;
        pollfd ready{descriptor, events, 0};
        const int polled = ::poll(&ready, 1, int(std::min<long long>(left, INT32_MAX)));
        // A hang-up or socket error also makes poll return a positive count; the send or recv that
        // follows then reports the failure.
        if (polled > 0)
            return true;
        if (polled == 0 || errno != EINTR)
            return false;
    }
}

// Loops because a stream socket may take only part of the bytes: if 10 are due and 4 go out, the
// next pass sends 6 from offset 4. False means that part of the data may already have been sent,
// so the connection cannot be used for another frame.
bool SendAll(int descriptor, const void* bytes, size_t length, Clock::time_point deadline) {
    const auto* at = static_cast<const char*>(bytes);
    for (size_t done = 0; done < length;) {
        if (!WaitFor(descriptor, POLLOUT, deadline))
            return false;
        // MSG_NOSIGNAL turns a closed peer into an EPIPE error where SIGPIPE would end the
        // process; MSG_DONTWAIT keeps the call from blocking past the deadline that WaitFor
        // enforces.
        const ssize_t count = ::send(descriptor, at + done, length - done, MSG_NOSIGNAL | MSG_DONTWAIT);
        if (count <= 0 && !(count < 0 && (errno == EINTR || errno == EAGAIN)))
            return false;
        // An interrupted or would-block attempt has a count of -1 and must add nothing; the loop
        // then waits again.
        done += count > 0 ? size_t(count) : 0;
    }
    return true;
}

bool ReceiveAll(int descriptor, void* bytes, size_t length, Clock::time_point deadline) {
    auto* at = static_cast<char*>(bytes);
    for (size_t done = 0; done < length;) {
        if (!WaitFor(descriptor, POLLIN, deadline))
            return false;
        const ssize_t count = ::recv(descriptor, at + done, length - done, MSG_DONTWAIT);
        // A count of 0 means the peer closed the connection before all the bytes came, which is a
        // failure here even if some were received. A length of 0 never reaches this point and
        // succeeds at once.
        if (count <= 0 && !(count < 0 && (errno == EINTR || errno == EAGAIN)))
            return false;
        done += count > 0 ? size_t(count) : 0;
    }
    return true;
}

CFStringRef StringFor(const std::string& text) { return CFStringCreateWithUTF8(text); }

// The result is borrowed from the dictionary: it must not be released, and it lasts only as long
// as the dictionary holds it. Null when the key is absent.
CFTypeRef Value(CFDictionaryRef dictionary, const char* key) {
    OwnedCF<CFStringRef> name = Own(StringFor(key));
    return CFDictionaryGetValue(dictionary, name.get());
}

// Checks the type before the cast, since a reply may hold a value of any property-list type under
// a key; null simply does not match.
bool IsString(CFTypeRef value, const char* text) {
    return value && CFGetTypeID(value) == CFStringGetTypeID() &&
           CFStringGetUTF8(static_cast<CFStringRef>(value)) == text;
}

// The fallback is used when the key is missing, when the value is not a number, and when the
// number does not fit 32 bits.
OSStatus IntegerValue(CFDictionaryRef dictionary, const char* key, OSStatus fallback) {
    CFTypeRef value = Value(dictionary, key);
    SInt32 number = 0;
    if (value && CFGetTypeID(value) == CFNumberGetTypeID() &&
        CFNumberGetValue(static_cast<CFNumberRef>(value), kCFNumberSInt32Type, &number))
        return number;
    return fallback;
}

// A request of the command with the given keys (nulls left out), +1.
CFMutableDictionaryRef NewRequest(const char* command) {
    CFMutableDictionaryRef request =
        CFDictionaryCreateMutable(nullptr, 0, &kCFTypeDictionaryKeyCallBacks, &kCFTypeDictionaryValueCallBacks);
    OwnedCF<CFStringRef> name = Own(StringFor(command));
    // The dictionary's callbacks retain the name, so the local reference can be dropped on return.
    CFDictionarySetValue(request, CFSTR("Command"), name.get());
    return request;
}

// The wrappers' answer: 0 on success, else the last error (never 0 then).
OSStatus Answer(bool succeeded) {
    if (succeeded)
        return 0;
    // A failure can leave 0 here, for instance when the daemon answers "OSStatus" with code 0;
    // returning that would tell the caller that the operation had succeeded.
    const OSStatus last = gLastError.load();
    return last ? last : kAuthHelperNoReplyErr;
}

}  // namespace

// One frame out, one frame back: a 4-byte length in the machine's own byte order, then that many
// bytes of binary property list. The length does not count the prefix, but the frame limit does,
// in both directions. The status starts as "no reply", so the plain null returns below report
// that. The caller owns the dictionary returned.
CFDictionaryRef ExchangeAuthHelperFrame(int descriptor, CFDictionaryRef request, std::chrono::milliseconds limit,
                                        OSStatus* status) {
    *status = kAuthHelperNoReplyErr;
    CFErrorRef serialisationError = nullptr;
    OwnedCF<CFDataRef> bytes = Own(
        CFPropertyListCreateData(nullptr, request, kCFPropertyListBinaryFormat_v1_0, 0, &serialisationError));
    // Takes ownership of the error, if one was made, so that it is released on every return path.
    OwnedCF<CFErrorRef> heldError = Own(serialisationError);
    if (!bytes) {
        std::fprintf(stderr, "privileged helper: the request could not be serialised\n");
        *status = kParamErr;
        return nullptr;
    }
    const size_t length = size_t(CFDataGetLength(bytes.get()));
    if (length + sizeof(uint32_t) > kAuthHelperFrameLimit) {
        *status = kParamErr;  // not sent: the daemon would refuse it anyway
        return nullptr;
    }
    // A single deadline covers sending and receiving together, so a peer that delivers a byte now
    // and then cannot stretch the exchange beyond the limit.
    const Clock::time_point deadline = Clock::now() + limit;
    const uint32_t prefix = uint32_t(length);
    if (!SendAll(descriptor, &prefix, sizeof prefix, deadline) ||
        !SendAll(descriptor, CFDataGetBytePtr(bytes.get()), length, deadline))
        return nullptr;
    uint32_t replyLength = 0;
    // The length comes from the peer and is checked before the buffer is allocated; with a limit
    // of L, a reply of L - 4 bytes is accepted and one of L - 3 is refused.
    if (!ReceiveAll(descriptor, &replyLength, sizeof replyLength, deadline) ||
        replyLength + sizeof(uint32_t) > kAuthHelperFrameLimit)
        return nullptr;
    std::string reply(replyLength, '\0');
    if (!ReceiveAll(descriptor, reply.data(), reply.size(), deadline))
        return nullptr;
    OwnedCF<CFDataRef> data =
        Own(CFDataCreate(nullptr, reinterpret_cast<const UInt8*>(reply.data()), CFIndex(reply.size())));
    CFPropertyListRef list = CFPropertyListCreateWithData(nullptr, data.get(), kCFPropertyListImmutable, nullptr, nullptr);
    if (!list)
        return nullptr;
    // A property list may also be a string, array or number at the top; the cast below is valid
    // only for a dictionary.
    if (CFGetTypeID(list) != CFDictionaryGetTypeID()) {
        CFRelease(list);
        return nullptr;
    }
    *status = 0;
    return static_cast<CFDictionaryRef>(list);
}

// ---------------------------------------------------------------------------

std::string XQAuthHelper::SocketPath() {
    // Looked up on every call; a preference that is missing, empty or not a string falls back to
    // the default path.
    OwnedCF<CFPropertyListRef> value =
        Own(CFPreferencesCopyAppValue(kAuthHelperSocketPathKey, kCFPreferencesCurrentApplication));
    if (value && CFGetTypeID(value.get()) == CFStringGetTypeID()) {
        std::string path = CFStringGetUTF8(static_cast<CFStringRef>(value.get()));
        if (!path.empty())
            return path;
    }
    return kAuthHelperDefaultSocketPath;
}

// The helper is stored only after init succeeds, so a failed start is not remembered and the next
// call tries again from the beginning. The pointer stays valid until finalizeSharedHelper, after
// which a new helper draws new authorization bytes.
XQAuthHelper* XQAuthHelper::sharedHelper() {
    if (gShared)
        return gShared.get();
    std::unique_ptr<XQAuthHelper> made(new XQAuthHelper);
    if (!made->init())
        return nullptr;
    gShared = std::move(made);
    return gShared.get();
}

void XQAuthHelper::finalizeSharedHelper() { gShared.reset(); }

bool XQAuthHelper::init() {
    const ssize_t count = ::getrandom(fAuthorization.data(), fAuthorization.size(), 0);
    // A short read sets no errno, so EIO stands in for it; a negative count uses the real errno.
    // The 0 stored on success is also what clientConnect puts back after the first connection.
    gLastError = count == ssize_t(fAuthorization.size()) ? 0 : kPosixStatusOffset + (count < 0 ? errno : EIO);
    return gLastError == 0 && ensureState();
}

bool XQAuthHelper::ensureState() {
    const std::string path = SocketPath();
    struct stat info;
    // Tested apart from clientConnect, which repeats the check, so that a missing socket gets its
    // own message.
    if (::lstat(path.c_str(), &info) != 0) {
        std::fprintf(stderr, "%s appears to be missing\n", path.c_str());
        gLastError = kAuthHelperNoReplyErr;
        return false;
    }
    const int descriptor = clientConnect();
    // testConnectionWithDescriptor takes over the descriptor, so it must not be closed here.
    return descriptor >= 0 && testConnectionWithDescriptor(descriptor);
}

// Returns a connected descriptor that the caller owns, or -1 with the last error set to "no
// reply". On success the last error is put back as it was, so only the daemon's reply changes it.
int XQAuthHelper::clientConnect() {
    const std::string path = SocketPath();
    const uid_t self = ::geteuid();
    const OSStatus previous = gLastError.load();
    struct stat info;
    // Only root (or this user) can have made the socket a trusted helper listens on.
    gLastError = kAuthHelperNoReplyErr;  // until a trusted helper is connected
    // lstat does not follow links, so a symbolic link at the path fails the socket test even when
    // it points to a socket.
    if (::lstat(path.c_str(), &info) != 0 || !S_ISSOCK(info.st_mode) || (info.st_uid != 0 && info.st_uid != self))
        return -1;
    sockaddr_un address{};
    // Equal length is refused too, because the terminating null copied below needs the last byte.
    if (path.size() >= sizeof address.sun_path)
        return -1;
    address.sun_family = AF_UNIX;
    std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
    StFileDescriptor socket(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0));
    if (!socket.IsOpen())
        return -1;
    if (::connect(socket.Get(), reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
        std::fprintf(stderr, "error in connect(): %i\n", errno);
        return -1;
    }
    ucred peer{};
    socklen_t length = sizeof peer;
    // The path could have been replaced between lstat and connect, so the owner of the process at
    // the other end is checked as well, by the credentials the kernel recorded.
    if (::getsockopt(socket.Get(), SOL_SOCKET, SO_PEERCRED, &peer, &length) != 0 ||
        (peer.uid != 0 && peer.uid != self)) {
        std::fprintf(stderr, "privileged helper: the process at %s is not trusted (uid %u)\n", path.c_str(),
                     unsigned(peer.uid));
        return -1;
    }
    gLastError = previous;
    // Gives up ownership; without it the wrapper would close the descriptor on return.
    return socket.Release();
}

// Builds the same form of reply the daemon uses for a status, so that local failures pass through
// operationDidSucceedOrSetLastError like remote ones. The caller owns it.
CFDictionaryRef XQAuthHelper::replyDictionaryForOSStatus(OSStatus status) {
    CFMutableDictionaryRef reply =
        CFDictionaryCreateMutable(nullptr, 0, &kCFTypeDictionaryKeyCallBacks, &kCFTypeDictionaryValueCallBacks);
    CFDictionarySetValue(reply, CFSTR("result"), CFSTR("OSStatus"));
    const SInt32 code = status;
    OwnedCF<CFNumberRef> number = Own(CFNumberCreate(nullptr, kCFNumberSInt32Type, &code));
    CFDictionarySetValue(reply, CFSTR("OSStatusCode"), number.get());
    return reply;
}

// Works on a copy, so the caller's request never carries the authorization bytes. The answer is
// the daemon's reply or a made-up one: a timeout becomes result "OSStatus" with the "no reply"
// code.
CFDictionaryRef XQAuthHelper::clientSendRequest(CFDictionaryRef request, int descriptor) {
    OwnedCF<CFMutableDictionaryRef> sent = Own(CFDictionaryCreateMutableCopy(nullptr, 0, request));
    OwnedCF<CFDataRef> token = Own(CFDataCreate(nullptr, fAuthorization.data(), CFIndex(fAuthorization.size())));
    CFDictionarySetValue(sent.get(), CFSTR("ClientAuthorizationData"), token.get());
    OSStatus status = 0;
    CFDictionaryRef reply = ExchangeAuthHelperFrame(descriptor, sent.get(), kAuthHelperTimeLimit, &status);
    return reply ? reply : replyDictionaryForOSStatus(status);
}

// Maps the "result" string to gLastError; only "OK" is success. An "NSError" with domain
// "NSPOSIXErrorDomain" and code 2 becomes 100002, while one from "NSOSStatusErrorDomain" keeps its
// code unchanged.
bool XQAuthHelper::operationDidSucceedOrSetLastError(CFDictionaryRef reply) {
    CFTypeRef result = reply ? Value(reply, "result") : nullptr;
    if (IsString(result, "OK")) {
        gLastError = 0;
        return true;
    }
    if (IsString(result, "ParamError"))
        gLastError = kParamErr;
    else if (IsString(result, "UnknownCommand"))
        gLastError = kAuthHelperUnknownCommandErr;
    else if (IsString(result, "Unauthorized"))
        gLastError = kAuthHelperUnauthorizedErr;
    else if (IsString(result, "OSStatus"))
        gLastError = IntegerValue(reply, "OSStatusCode", kAuthHelperForeignErrorDomainErr);
    else if (IsString(result, "NSError")) {
        CFTypeRef domain = Value(reply, "ErrorDomain");
        const OSStatus code = IntegerValue(reply, "ErrorCode", 0);
        if (IsString(domain, "NSPOSIXErrorDomain"))
            gLastError = code + kPosixStatusOffset;
        else if (IsString(domain, "NSOSStatusErrorDomain"))
            gLastError = code;
        else
            gLastError = kAuthHelperForeignErrorDomainErr;
    }
    return false;  // a missing or unknown result leaves the last error as it was
}

bool XQAuthHelper::testConnectionWithDescriptor(int descriptor) {
    // Owns the descriptor from here on, whatever the outcome of the ping.
    StFileDescriptor held(descriptor);
    OwnedCF<CFMutableDictionaryRef> request = Own(NewRequest("Ping"));
    OwnedCF<CFDictionaryRef> reply = Own(clientSendRequest(request.get(), held.Get()));
    return operationDidSucceedOrSetLastError(reply.get());
}

// Connects anew for each request. When the connection fails, clientConnect has already set the
// last error, so false is enough.
bool XQAuthHelper::Perform(CFDictionaryRef request) {
    StFileDescriptor connection(clientConnect());
    if (!connection.IsOpen())
        return false;
    OwnedCF<CFDictionaryRef> reply = Own(clientSendRequest(request, connection.Get()));
    connection.Reset();
    return operationDidSucceedOrSetLastError(reply.get());
}

// The arguments go into the request unchecked; AuthCopyFile has refused nulls before this point.
bool XQAuthHelper::copyPath(CFStringRef source, CFStringRef destinationFolder, CFStringRef name, CFNumberRef euid) {
    OwnedCF<CFMutableDictionaryRef> request = Own(NewRequest("DoCopyFile"));
    CFDictionarySetValue(request.get(), CFSTR("SourcePath"), source);
    CFDictionarySetValue(request.get(), CFSTR("DestDirPath"), destinationFolder);
    CFDictionarySetValue(request.get(), CFSTR("Name"), name);
    CFDictionarySetValue(request.get(), CFSTR("euid"), euid);
    return Perform(request.get());
}

bool XQAuthHelper::savePath(CFStringRef source, CFStringRef destination) {
    OwnedCF<CFMutableDictionaryRef> request = Own(NewRequest("DoSwapFile"));
    CFDictionarySetValue(request.get(), CFSTR("SourcePath"), source);
    CFDictionarySetValue(request.get(), CFSTR("DestPath"), destination);
    return Perform(request.get());
}

bool XQAuthHelper::symlinkPath(CFStringRef source, CFStringRef destination) {
    OwnedCF<CFMutableDictionaryRef> request = Own(NewRequest("DoSymlinkFile"));
    CFDictionarySetValue(request.get(), CFSTR("SourcePath"), source);
    CFDictionarySetValue(request.get(), CFSTR("DestPath"), destination);
    return Perform(request.get());
}

// ---------------------------------------------------------------------------

OSStatus AuthCopyFile(CFStringRef sourcePath, CFStringRef destDirPath, CFStringRef name, CFNumberRef euid) {
    // Returned directly without touching gLastError, so AuthHelperLastError still gives the status
    // of the last real attempt.
    if (!sourcePath || !destDirPath || !name || !euid)
        return kParamErr;
    XQAuthHelper* helper = XQAuthHelper::sharedHelper();
    // The operation runs before Answer reads the last error. Without a helper it is skipped, and
    // the error left by the failed init is what gets returned.
    return Answer(helper && helper->copyPath(sourcePath, destDirPath, name, euid));
}

OSStatus AuthSwapFile(CFStringRef sourcePath, CFStringRef destPath) {
    if (!sourcePath || !destPath)
        return kParamErr;
    XQAuthHelper* helper = XQAuthHelper::sharedHelper();
    return Answer(helper && helper->savePath(sourcePath, destPath));
}

OSStatus AuthSymlinkFile(CFStringRef sourcePath, CFStringRef destPath) {
    if (!sourcePath || !destPath)
        return kParamErr;
    XQAuthHelper* helper = XQAuthHelper::sharedHelper();
    return Answer(helper && helper->symlinkPath(sourcePath, destPath));
}

void FinalizeAuthHelper() { XQAuthHelper::finalizeSharedHelper(); }

OSStatus AuthHelperLastError() { return gLastError.load(); }
