#include "LoopbackPorts.h"

#include <arpa/inet.h>
#include <chrono>
#include <thread>
#include <netinet/in.h>
#include <sys/socket.h>

namespace {

sockaddr_in LoopbackAddress(unsigned port) {
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(uint16_t(port));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    return address;
}

}  // namespace

unsigned FreeLoopbackPort() {
    const StFileDescriptor probe(::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0));
    sockaddr_in address = LoopbackAddress(0);
    socklen_t length = sizeof address;
    if (::bind(probe.Get(), reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
        ::getsockname(probe.Get(), reinterpret_cast<sockaddr*>(&address), &length) != 0)
        return 0;
    return ntohs(address.sin_port);
}

StFileDescriptor ConnectToLoopback(unsigned port) {
    StFileDescriptor connection(::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0));
    const sockaddr_in address = LoopbackAddress(port);
    if (::connect(connection.Get(), reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0)
        return StFileDescriptor();
    return connection;
}

bool StartLoopbackServer(const std::vector<std::string>& arguments, const std::function<bool()>& answers,
                         std::unique_ptr<RunningChild>* daemon, std::string* why) {
    const std::string name = arguments.front().substr(arguments.front().rfind('/') + 1);
    if (int error = ChildProcess(arguments).Start(daemon)) {
        *why = name + " could not be started: " + std::to_string(error);
        return false;
    }
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (std::chrono::steady_clock::now() < deadline) {
        if (answers())
            return true;
        if ((*daemon)->HasEnded())
            break;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    *why = name + " did not answer";
    return false;
}
