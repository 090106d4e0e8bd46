#pragma once
// A small client of the running application's Apple-event socket, for the
// helper tools and the tests: build an event with AEBuild, send it to the
// application with a bundle identifier, read the reply.

#include "AppleEvents/AESend.h"
#include "Posix/StFileDescriptor.h"

#include <memory>
#include <string>

// The answer of a reply: its 'errn' (0 when absent), its 'errs' as UTF-8
// (empty when absent) and a copy of its '----' ({typeNull} when absent).
struct AEReplyContents {
    SInt32 errorNumber = 0;
    std::string errorString;
    AEDesc result{typeNull, nullptr};

    AEReplyContents() = default;
    AEReplyContents(const AEReplyContents&) = delete;
    AEReplyContents& operator=(const AEReplyContents&) = delete;
    ~AEReplyContents() { AEDisposeDesc(&result); }
};

// Reads the reply; paramErr for null arguments, errAENotAppleEvent for a
// reply that is not an event.
OSStatus AEReadReply(const AppleEvent* reply, AEReplyContents* contents);

// A connection to the application serving a bundle identifier, for sending
// several events one after another. Not for use by several threads at once.
class AEClientConnection {
public:
    ~AEClientConnection();
    AEClientConnection(const AEClientConnection&) = delete;
    AEClientConnection& operator=(const AEClientConnection&) = delete;

    // Connects; procNotFound when no process of ours serves the identifier.
    static OSStatus Open(std::string_view bundleIdentifier, std::unique_ptr<AEClientConnection>* connection);

    // Sends the event as AESend does to another process (the event's own
    // address is not looked at). Modes kAENoReply and kAEWaitReply; after a
    // time-out, a closed connection, a malformed reply or the server's
    // refusal of the frame the connection is closed and every later send
    // answers connectionInvalid. An error the event's own reply carries
    // (errAECorruptData or any other) leaves the connection open.
    OSStatus Send(const AppleEvent* event, AppleEvent* reply, AESendMode sendMode, SInt32 timeOutInTicks,
                  AEIdleUPP idleProc = nullptr);

    bool isOpen() const;
    pid_t serverPid() const;

private:
    explicit AEClientConnection(int socket, pid_t serverPid);
    StFileDescriptor fSocket;
    pid_t fServerPid;
};

// Builds an event addressed to the bundle identifier ('bund') from the AEBuild
// format and its arguments (null: no parameters), sends it with the mode and
// time-out and fills *reply (which may be null for kAENoReply). Answers the
// build's or the send's status.
OSStatus AESendEventToApplication(const char* bundleIdentifier, AEEventClass eventClass, AEEventID eventID,
                                  AppleEvent* reply, AESendMode sendMode, SInt32 timeOutInTicks, const char* format,
                                  ...);
