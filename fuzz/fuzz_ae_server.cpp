// The Apple-event server's socket reader: the bytes a peer sends on a
// connection to this process's event server (frames of a 4-byte big-endian
// length and a flattened descriptor), split into frames, checked and
// dispatched on the main loop, which answers them (no handlers are
// installed: every event is answered with an error). The server listens in
// the private socket folder of the temporary home; the peer is this process.

#include "FuzzSupport.h"

#include "AppleEvents/AETransport.h"
#include "CoreFoundation/CFString.h"
#include "Posix/StFileDescriptor.h"
#include "Runtime/PlatformRuntime.h"
#include "foundation/ObjectRef.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

namespace {

constexpr const char* kIdentifier = "org.quillet.fuzz-server";
constexpr size_t kMaximumStream = 256 * 1024;
constexpr auto kMaximumWait = std::chrono::seconds(5);

std::string& SocketPath() {
    static std::string path;
    return path;
}

StFileDescriptor Connect() {
    StFileDescriptor peer(socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0));
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::memcpy(address.sun_path, SocketPath().c_str(), SocketPath().size() + 1);
    if (!peer.IsOpen() || connect(peer.Get(), reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
        std::perror("fuzz: connect to the event server");
        std::abort();
    }
    return peer;
}

// Sends what the server takes while the main loop runs; false when the
// server closed the connection first.
bool Send(int peer, const uint8_t* data, size_t size, std::chrono::steady_clock::time_point until) {
    size_t done = 0;
    while (done < size && std::chrono::steady_clock::now() < until) {
        ssize_t sent = send(peer, data + done, size - done, MSG_NOSIGNAL);
        if (sent > 0) {
            done += size_t(sent);
            continue;
        }
        if (sent < 0 && errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR)
            return false;
        StPlatformRuntime::runOnce(1);
    }
    shutdown(peer, SHUT_WR);
    return true;
}

// Runs the main loop and takes the server's answers until it closes the connection.
void DrainAnswers(int peer, std::chrono::steady_clock::time_point until) {
    uint8_t answers[64 * 1024];
    while (std::chrono::steady_clock::now() < until) {
        StPlatformRuntime::runOnce(1);
        ssize_t got = recv(peer, answers, sizeof answers, 0);
        if (got == 0 || (got < 0 && errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR))
            return;
    }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzzsupport::Initialize(true);
    auto identifier = Adopt(CFStringCreateWithCString(kCFAllocatorDefault, kIdentifier, kCFStringEncodingUTF8));
    OSStatus err = AEStartEventServer(identifier, 'QfzS');
    SocketPath() = AEEventSocketPath(kIdentifier);
    if (err != noErr || SocketPath().empty()) {
        std::fprintf(stderr, "fuzz: the event server does not start (%d)\n", int(err));
        std::abort();
    }
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const auto until = std::chrono::steady_clock::now() + kMaximumWait;
    StFileDescriptor peer = Connect();
    if (Send(peer.Get(), data, std::min(size, kMaximumStream), until))
        DrainAnswers(peer.Get(), until);
    peer.Reset();
    // Let the server see the close before the next connection.
    StPlatformRuntime::runOnce(0);
    return 0;
}
