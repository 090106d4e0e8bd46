// The Apple-event socket reader: the bytes another process sends on a
// connection (4-byte big-endian lengths and flattened descriptors), read by
// the reply reader of a send over a local socket pair. The first two bytes
// of the input are the return ID the reader waits for; the rest is the
// stream, after which the peer closes its end.

#include "FuzzSupport.h"

#include "AppleEvents/AEDataModel.h"
#include "AppleEvents/AETransportIO.h"
#include "Posix/StFileDescriptor.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <sys/socket.h>
#include <unistd.h>

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzzsupport::Initialize(false);
    return 0;
}

namespace {

// Enough for many frames; larger inputs are cut (the socket holds them all
// before the reader starts).
constexpr size_t kMaximumStream = 128 * 1024;

void Feed(int socket, const uint8_t* data, size_t size) {
    int buffer = int(2 * kMaximumStream);
    setsockopt(socket, SOL_SOCKET, SO_SNDBUF, &buffer, sizeof buffer);
    size_t done = 0;
    while (done < size) {
        ssize_t sent = send(socket, data + done, size - done, MSG_NOSIGNAL);
        if (sent < 0 && errno == EINTR)
            continue;
        if (sent <= 0)
            break;  // the pair is full: the reader gets what fitted
        done += size_t(sent);
    }
    shutdown(socket, SHUT_WR);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzzsupport::InputCursor input(data, size);
    const AEReturnID returnID = AEReturnID(input.TakeUInt16());
    int pair[2];
    if (socketpair(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0, pair) != 0) {
        std::perror("socketpair");
        std::abort();
    }
    StFileDescriptor reader(pair[0]), writer(pair[1]);
    int buffer = int(2 * kMaximumStream);
    setsockopt(reader.Get(), SOL_SOCKET, SO_RCVBUF, &buffer, sizeof buffer);
    Feed(writer.Get(), input.Rest(), std::min(input.RestSize(), kMaximumStream));
    ae::transport::IdleCaller idle(nullptr);
    AppleEvent reply{typeNull, nullptr};
    ae::transport::ReadReply(reader.Get(), returnID,
                             ae::transport::Deadline::After(std::chrono::milliseconds(200)), idle, &reply);
    AEDisposeDesc(&reply);
    return 0;
}
