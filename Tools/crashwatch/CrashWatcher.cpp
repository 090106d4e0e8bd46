/*
 * Watches one process through two abstract Unix sockets and tells a normal quit from a crash.
 * WatchTarget opens the watcher's own port, connects to the target's port and sleeps in poll until
 * one of them has news. A quit notice on the first means a normal end; activity on the second
 * without such a notice means a crash. After a crash, WaitForCrashLog searches repeatedly for the
 * log until its time runs out.
 */
#include "CrashWatcher.h"

#include "Posix/StFileDescriptor.h"
#include "foundation/CrashLog.h"
#include "foundation/CrashWatcherClient.h"

#include <cerrno>
#include <chrono>
#include <cstdint>
#include <cstring>
#include <ctime>
#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <thread>
#include <unistd.h>

namespace {

// Builds an abstract-namespace address: sun_path starts with a zero byte and the name follows
// without a terminator. The returned length must stop at the name's end, because the kernel counts
// every byte within it as part of the name. A 10-byte name gives 2 + 1 + 10 = 13 on Linux.
socklen_t AbstractAddress(const std::string& name, sockaddr_un* address) {
    std::memset(address, 0, sizeof *address);
    address->sun_family = AF_UNIX;
    const size_t length = std::min(name.size(), sizeof address->sun_path - 1);
    std::memcpy(address->sun_path + 1, name.data(), length);
    return socklen_t(offsetof(sockaddr_un, sun_path) + 1 + length);
}

// Whether the socket's other end is the target process of this user.
bool PeerIsTarget(int fd, pid_t targetPID) {
    ucred peer{};
    socklen_t length = sizeof peer;
    return ::getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &peer, &length) == 0 && peer.pid == targetPID &&
           peer.uid == ::getuid();
}

// Abstract names have no file permissions, so the peer's credentials are checked after connecting,
// before the connection is used as a sign of the target's life.
StFileDescriptor ConnectToApplicationPort(pid_t targetPID) {
    StFileDescriptor port(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0));
    sockaddr_un address;
    const socklen_t length = AbstractAddress(CrashWatcherApplicationPortName(targetPID), &address);
    if (!port.IsOpen() || ::connect(port.Get(), reinterpret_cast<sockaddr*>(&address), length) != 0 ||
        !PeerIsTarget(port.Get(), targetPID))
        return StFileDescriptor(-1);
    return port;
}

StFileDescriptor ListenOnWatcherPort(pid_t targetPID) {
    // Non-blocking, because ReceivedQuitNotice accepts until nothing is waiting; on a blocking
    // socket its last accept4 would hang.
    StFileDescriptor port(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0));
    sockaddr_un address;
    const socklen_t length = AbstractAddress(CrashWatcherPortName(targetPID), &address);
    if (!port.IsOpen() || ::bind(port.Get(), reinterpret_cast<sockaddr*>(&address), length) != 0 ||
        ::listen(port.Get(), 4) != 0)
        return StFileDescriptor(-1);
    return port;
}

// Takes every waiting connection; true when one was the target's quit notice.
bool ReceivedQuitNotice(int watcherPort, pid_t targetPID) {
    bool quit = false;
    while (true) {
        StFileDescriptor client(::accept4(watcherPort, nullptr, nullptr, SOCK_CLOEXEC));
        if (!client.IsOpen())
            return quit;
        // A connection from another process is closed by the descriptor's destructor and does not
        // end the loop.
        if (!PeerIsTarget(client.Get(), targetPID))
            continue;
        pollfd ready{client.Get(), POLLIN, 0};
        int32_t messageID = 0;
        // Waits up to 1000 ms for the client's first bytes. The notice must be four bytes in
        // native order that equal the target's pid.
        if (::poll(&ready, 1, 1000) == 1 && ::recv(client.Get(), &messageID, sizeof messageID, MSG_WAITALL) ==
                                                 ssize_t(sizeof messageID) && messageID == int32_t(targetPID))
            quit = true;
    }
}

}  // namespace

CrashWatchRequest ParseCrashWatchRequest(int argc, char** argv) {
    CrashWatchRequest arguments;
    // Arguments are read in pairs, so a last name without a value is ignored, as are unknown
    // names.
    for (int i = 1; i + 1 < argc; i += 2) {
        const std::string name = argv[i];
        const char* value = argv[i + 1];
        if (name == "-targetPID")
            arguments.targetPID = pid_t(std::strtol(value, nullptr, 10));
        else if (name == "-targetBundlePath")
            arguments.targetBundlePath = value;
        else if (name == "-showEmailAddressField")
            arguments.showEmailAddressField = std::strcmp(value, "1") == 0 || std::strcmp(value, "YES") == 0;
    }
    // Zero means no target, and main then exits at once. Text that is not a number also gives 0
    // from strtol.
    if (arguments.targetPID < 0)
        arguments.targetPID = 0;
    return arguments;
}

TargetEnding WatchTarget(pid_t targetPID) {
    // The watcher's port is opened first, so it is already listening when the target sees the
    // connection.
    StFileDescriptor watcherPort = ListenOnWatcherPort(targetPID);
    StFileDescriptor applicationPort = ConnectToApplicationPort(targetPID);
    if (!watcherPort.IsOpen() || !applicationPort.IsOpen())
        return TargetEnding::kNotWatched;
    while (true) {
        pollfd ready[2] = {{applicationPort.Get(), POLLIN, 0}, {watcherPort.Get(), POLLIN, 0}};
        if (::poll(ready, 2, -1) < 0) {
            if (errno == EINTR)
                continue;
            return TargetEnding::kNotWatched;
        }
        // The watcher port is looked at first, so a quit notice wins when both descriptors are
        // ready. Without a valid notice the wait goes on.
        if (ready[1].revents && ReceivedQuitNotice(watcherPort.Get(), targetPID))
            return TargetEnding::kQuit;
        if (ready[0].revents) {
            // The program is gone; a quit notice it sent first is waiting already.
            return ReceivedQuitNotice(watcherPort.Get(), targetPID) ? TargetEnding::kQuit : TargetEnding::kCrashed;
        }
    }
}

std::string WaitForCrashLog(const std::string& programName) {
    const time_t began = ::time(nullptr);
    tm now{};
    ::gmtime_r(&began, &now);
    // The deadline uses the steady clock, so setting the system time cannot stretch or cut the
    // wait.
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (true) {
        // The time passed is fixed at 15 seconds before the start and does not move with later
        // searches. tm_year counts from 1900, so 126 becomes 2026; the year is in UTC.
        const std::string log = NewestCrashLog(CrashLogFolder(), programName, began - 15, now.tm_year + 1900);
        // The deadline is tested after a search, so at least one search is made.
        if (!log.empty() || std::chrono::steady_clock::now() > end)
            return log;
        std::this_thread::sleep_for(std::chrono::seconds(1));
    }
}
