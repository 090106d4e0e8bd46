#pragma once
// XQAuthHelper: the program's side of the privileged file helper (privd). It
// writes files the user may not write (saving over a root-owned file, into a
// folder without write permission) and links the command-line tools into
// system folders, by asking the daemon, one request per connection.
//
// Where: the socket at the setting "PrivilegedHelperSocketPath", by default
// the one the installed socket unit makes (kAuthHelperDefaultSocketPath, in a
// folder only root may write). Before a byte is sent the peer is checked: the
// socket must be a socket owned by root (or by this user, for a helper the
// user runs himself, which can do nothing the user could not), and the
// connected process's SO_PEERCRED uid must be root or this user.
//
// What: a frame is a 4-byte length in host byte order and a property list;
// the request goes as a binary property list of at most kAuthHelperFrameLimit
// bytes with its prefix, the reply is read within the time limit and at most
// that size. The daemon decides who may do what: it asks polkit about the
// connecting process, and the user's authentication agent asks for the
// password; "ClientAuthorizationData" is only this process's 32-byte token.
//
// Failure: every wrapper answers 0 or a status: -50 for a null argument or a
// request too long for a frame; the daemon's refusals (13850, 13851, 13852,
// -50, errno + 100000 for its system calls); kAuthHelperNoReplyErr when no
// helper is there, the peer is not trusted, or no complete answer came in
// time. A reply without a known "result" keeps the previous last error and
// the wrapper then still answers a failure (never 0).
//
// Threads: the calls block the calling thread while the daemon works (the
// main thread, for saves and the tool installer); the shared instance is made
// once and kept until FinalizeAuthHelper.

#include "CoreFoundation/CFDictionary.h"
#include "CoreFoundation/CFNumber.h"
#include "CoreFoundation/CFString.h"

#include <array>
#include <chrono>
#include <string>

enum : OSStatus {
    kAuthHelperUnknownCommandErr = 13850,      // the daemon does not know the command
    kAuthHelperUnauthorizedErr = 13851,        // the daemon refused: not authorised
    kAuthHelperForeignErrorDomainErr = 13852,  // the daemon failed with an error of another kind
    kAuthHelperNoReplyErr = 13853,             // no trusted helper answered
};

constexpr size_t kAuthHelperFrameLimit = 32768;
constexpr const char* kAuthHelperDefaultSocketPath = "/run/quillet-privd/privd.sock";
// The setting naming the socket (a string; the default when absent or empty).
#define kAuthHelperSocketPathKey CFSTR("PrivilegedHelperSocketPath")
// Long enough for the user to type a password into the authentication agent.
constexpr std::chrono::milliseconds kAuthHelperTimeLimit{180000};

class XQAuthHelper {
public:
    // The shared instance, made on the first call that finds a helper that
    // answers "Ping"; null otherwise (the next call tries again; the last
    // error says why).
    static XQAuthHelper* sharedHelper();
    static void finalizeSharedHelper();

    // One request each on a new connection; YES when the daemon answered "OK".
    bool copyPath(CFStringRef source, CFStringRef destinationFolder, CFStringRef name, CFNumberRef euid);
    bool savePath(CFStringRef source, CFStringRef destination);
    bool symlinkPath(CFStringRef source, CFStringRef destination);
    // Sends "Ping" on the descriptor, closes it, evaluates the reply.
    bool testConnectionWithDescriptor(int descriptor);

    // A connected, checked socket, or -1 (the last error then says why).
    int clientConnect();
    // The reply (+1) to the request on the descriptor, or null when none came.
    CFDictionaryRef clientSendRequest(CFDictionaryRef request, int descriptor);
    static CFDictionaryRef replyDictionaryForOSStatus(OSStatus status);  // +1
    static bool operationDidSucceedOrSetLastError(CFDictionaryRef reply);

    // The socket the setting names.
    static std::string SocketPath();

private:
    XQAuthHelper() = default;
    bool init();
    bool ensureState();
    bool Perform(CFDictionaryRef request);

    std::array<UInt8, 32> fAuthorization{};
};

// The wrappers the rest of the program calls: 0 or the status (see above).
OSStatus AuthCopyFile(CFStringRef sourcePath, CFStringRef destDirPath, CFStringRef name, CFNumberRef euid);
OSStatus AuthSwapFile(CFStringRef sourcePath, CFStringRef destPath);
OSStatus AuthSymlinkFile(CFStringRef sourcePath, CFStringRef destPath);
void FinalizeAuthHelper();
// The status the last request left.
OSStatus AuthHelperLastError();

// One exchange on a connected descriptor, bounded in time and size: the
// request's frame written, the reply (+1) read; null with the status set
// (-50: the request does not fit a frame; kAuthHelperNoReplyErr: no complete
// reply within the limit, or one too long).
CFDictionaryRef ExchangeAuthHelperFrame(int descriptor, CFDictionaryRef request, std::chrono::milliseconds limit,
                                        OSStatus* status);
