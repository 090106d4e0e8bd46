// privd: the privileged helper daemon (see PrivilegedDaemon.h). Started by
// systemd on its socket (quillet-privd.socket: the socket in the root-owned
// folder /run/quillet-privd); it serves connections and exits after 20
// seconds without one. Authorisation is polkit's (PolkitAuthoriser.h).

#include "PolkitAuthoriser.h"
#include "PrivilegedDaemon.h"

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <sys/socket.h>
#include <syslog.h>
#include <unistd.h>

namespace {

constexpr int kFirstPassedDescriptor = 3;  // systemd's sd_listen_fds convention

// The socket systemd passed, when this process is the one it was meant for.
int PassedSocket() {
    const char* pid = std::getenv("LISTEN_PID");
    const char* count = std::getenv("LISTEN_FDS");
    if (!pid || !count || std::strtol(pid, nullptr, 10) != long(::getpid()) || std::strtol(count, nullptr, 10) != 1)
        return -1;
    int listening = 0;
    socklen_t length = sizeof listening;
    if (::getsockopt(kFirstPassedDescriptor, SOL_SOCKET, SO_ACCEPTCONN, &listening, &length) != 0 || !listening)
        return -1;
    return kFirstPassedDescriptor;
}

}  // namespace

int main() {
    ::openlog("privd", LOG_PID, LOG_AUTHPRIV);
    std::signal(SIGPIPE, SIG_IGN);
    const int listening = PassedSocket();
    if (listening < 0) {
        std::fprintf(stderr, "privd: no listening socket was passed (start it through quillet-privd.socket)\n");
        return 1;
    }
    PolkitAuthoriser authoriser;
    RunPrivd(listening, authoriser, 20);
    return 0;
}
