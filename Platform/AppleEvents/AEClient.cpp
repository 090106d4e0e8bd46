// The client of the running application's Apple-event socket.

#include "AppleEvents/AEClient.h"

#include "AppleEvents/AEBuild.h"
#include "AppleEvents/AEStorage.h"
#include "AppleEvents/AETransportIO.h"

#include <cstdarg>
#include <cstring>

#include <unistd.h>

using namespace ae;
using namespace ae::transport;

namespace {

constexpr int kConnectTimeoutMs = 5000;

}  // namespace

OSStatus AEReadReply(const AppleEvent* reply, AEReplyContents* contents) {
    if (!reply || !contents)
        return paramErr;
    contents->errorNumber = 0;
    contents->errorString.clear();
    AEDisposeDesc(&contents->result);
    if (KindOf(*reply) != Kind::event)
        return errAENotAppleEvent;
    AEGetParamPtr(reply, keyErrorNumber, typeSInt32, nullptr, &contents->errorNumber, sizeof contents->errorNumber,
                  nullptr);
    AEDesc text{typeNull, nullptr};
    if (AEGetParamDesc(reply, keyErrorString, typeUTF8Text, &text) == noErr)
        contents->errorString.assign(reinterpret_cast<const char*>(DataBytes(text)), size_t(DataSize(text)));
    AEDisposeDesc(&text);
    AEGetParamDesc(reply, keyDirectObject, typeWildCard, &contents->result);
    return noErr;
}

AEClientConnection::AEClientConnection(int socket, pid_t serverPid) : fSocket(socket), fServerPid(serverPid) {}

AEClientConnection::~AEClientConnection() = default;

OSStatus AEClientConnection::Open(std::string_view bundleIdentifier, std::unique_ptr<AEClientConnection>* connection) {
    if (!connection)
        return paramErr;
    connection->reset();
    std::string path = AEEventSocketPath(bundleIdentifier);
    if (path.empty())
        return procNotFound;
    OSStatus err;
    pid_t serverPid = 0;
    int fd = ConnectToPath(path, Deadline::After(std::chrono::milliseconds(kConnectTimeoutMs)), &err, &serverPid);
    if (fd < 0)
        return err;
    connection->reset(new AEClientConnection(fd, serverPid));
    return noErr;
}

OSStatus AEClientConnection::Send(const AppleEvent* event, AppleEvent* reply, AESendMode sendMode,
                                  SInt32 timeOutInTicks, AEIdleUPP idleProc) {
    if (reply)
        AEInitializeDescInline(reply);
    if (!event)
        return paramErr;
    AESendMode replyMode = sendMode & kAEReplyModeMask;
    if (replyMode != kAENoReply && replyMode != kAEWaitReply)
        return errAEUnknownSendMode;
    if (!fSocket.IsOpen())
        return connectionInvalid;
    bool streamInDoubt = false;
    OSStatus err = SendOnSocket(fSocket.Get(), *event, reply, sendMode, timeOutInTicks, idleProc, &streamInDoubt);
    // Anything that leaves the stream in doubt ends the connection; an error
    // the reply itself carries does not.
    if (streamInDoubt)
        fSocket.Reset();
    return err;
}

bool AEClientConnection::isOpen() const { return fSocket.IsOpen(); }

pid_t AEClientConnection::serverPid() const { return fServerPid; }

OSStatus AESendEventToApplication(const char* bundleIdentifier, AEEventClass eventClass, AEEventID eventID,
                                  AppleEvent* reply, AESendMode sendMode, SInt32 timeOutInTicks, const char* format,
                                  ...) {
    if (reply)
        AEInitializeDescInline(reply);
    if (!bundleIdentifier)
        return paramErr;
    AppleEvent event{typeNull, nullptr};
    va_list args;
    va_start(args, format);
    OSStatus err = vAEBuildAppleEvent(eventClass, eventID, typeApplicationBundleID, bundleIdentifier,
                                      Size(std::strlen(bundleIdentifier)), kAutoGenerateReturnID, kAnyTransactionID,
                                      &event, nullptr, format, args);
    va_end(args);
    if (err)
        return err;
    err = AESendMessage(&event, reply, sendMode, timeOutInTicks);
    AEDisposeDesc(&event);
    return err;
}
