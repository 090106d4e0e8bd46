// askpass-helper: the program ssh runs (SSH_ASKPASS) when it has a question
// for the user of an SFTP connection. It hands the question to the
// application over the connection's private socket (QUILLET_ASKPASS_SOCKET),
// with the connection's token (ZENDREL_CLIENT_UUID), and prints the answer
// for ssh. Exit status 0 with the answer on standard output; 1 when the
// application refused or could not be reached (ssh then gives up asking).

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

namespace {

bool SendAll(int socket, const std::string& bytes) {
    size_t sent = 0;
    while (sent < bytes.size()) {
        const ssize_t n = ::send(socket, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
        if (n <= 0)
            return false;
        sent += size_t(n);
    }
    return true;
}

std::string ReceiveAll(int socket) {
    std::string bytes;
    char buffer[1024];
    ssize_t n;
    while ((n = ::read(socket, buffer, sizeof buffer)) > 0 && bytes.size() < 65536)
        bytes.append(buffer, size_t(n));
    return bytes;
}

}  // namespace

int main(int argc, char** argv) {
    const char* path = std::getenv("QUILLET_ASKPASS_SOCKET");
    const char* token = std::getenv("ZENDREL_CLIENT_UUID");
    if (!path || !token || std::strlen(path) >= sizeof(sockaddr_un::sun_path))
        return 1;
    const int connection = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::strcpy(address.sun_path, path);
    if (connection < 0 || ::connect(connection, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0)
        return 1;
    const std::string question = std::string(token) + "\n" + (argc > 1 ? argv[1] : "");
    if (!SendAll(connection, question) || ::shutdown(connection, SHUT_WR) != 0)
        return 1;
    const std::string reply = ReceiveAll(connection);
    ::close(connection);
    if (reply.compare(0, 2, "A\n") != 0)
        return 1;
    std::fwrite(reply.data() + 2, 1, reply.size() - 2, stdout);
    std::fputc('\n', stdout);
    return 0;
}
