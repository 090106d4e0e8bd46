/*
 * Runs a private sshd on a free loopback port for the tests, with throwaway keys and
 * configurations in a temporary folder. Start makes the keys, writes the known_hosts files and one
 * client configuration per situation (accepted key, stranger, locked key, unknown host, wrong host
 * key), then launches the daemon and waits until its port answers. SFTP options must be set before
 * Start, because they go into sshd_config. StSSHConfig points the code under test at one of the
 * configurations through an environment variable for as long as it lives.
 */
#include "SSHServer.h"

#include "LoopbackPorts.h"

#include <TestSupport.h>

#include <chrono>
#include <cstdlib>
#include <pwd.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr const char* kDaemon = "/usr/sbin/sshd";
constexpr const char* kKeygen = "/usr/bin/ssh-keygen";

bool Answers(unsigned port) { return ConnectToLoopback(port).IsOpen(); }

bool MakeKey(const std::filesystem::path& file, const std::string& passphrase = "") {
    return ChildProcess({kKeygen, "-q", "-t", "ed25519", "-N", passphrase, "-C", "test", "-f", file.string()})
        .Run()
        .ExitedWithStatusZero();
}

std::string ClientConfigText(const std::filesystem::path& key, const std::filesystem::path& knownHosts,
                             const char* checking = "yes") {
    // Keeps the developer's own setup out of the result: only the given key is offered, even when
    // an agent holds others, and only the given known_hosts file is consulted. With passwords off,
    // a refused key ends the login at once.
    return "Host *\n"
           "  IdentityFile " + key.string() + "\n"
           "  IdentitiesOnly yes\n"
           "  UserKnownHostsFile " + knownHosts.string() + "\n"
           "  GlobalKnownHostsFile /dev/null\n"
           "  StrictHostKeyChecking " + std::string(checking) + "\n"
           "  PasswordAuthentication no\n"
           "  KbdInteractiveAuthentication no\n"
           "  LogLevel ERROR\n";
}

}  // namespace

bool SSHServer::IsAvailable() { return ::access(kDaemon, X_OK) == 0 && ::access(kKeygen, X_OK) == 0; }

SSHServer::SSHServer() : fFolder(testsupport::MakeTemporaryFolder("sshd")) {
    // The daemon accepts logins for the account that runs the tests, so no extra user is needed.
    const passwd* entry = ::getpwuid(::getuid());
    fUser = entry ? entry->pw_name : "";
}

SSHServer::~SSHServer() {
    // There is no daemon to end when Start was never called or failed early.
    if (fDaemon)
        fDaemon->Terminate(std::chrono::milliseconds(2000));
}

bool SSHServer::Start(std::string* why) {
    for (const char* key : {"host_key", "other_host_key", "client_key", "stranger_key"})
        if (!MakeKey(fFolder / key)) {
            *why = "ssh-keygen failed";
            return false;
        }
    if (!MakeKey(fFolder / "locked_key", kKeyPassphrase)) {
        *why = "ssh-keygen failed";
        return false;
    }
    // The client and locked keys may log in. The stranger's key is left out, which is what makes
    // its login fail.
    testsupport::WriteFile(fFolder / "authorized_keys", testsupport::ReadFile(fFolder / "client_key.pub") +
                                                            testsupport::ReadFile(fFolder / "locked_key.pub"));
    fPort = FreeLoopbackPort();
    const std::string hostKey = testsupport::ReadFile(fFolder / "host_key.pub");
    const std::string otherKey = testsupport::ReadFile(fFolder / "other_host_key.pub");
    const std::string name = "[127.0.0.1]:" + std::to_string(fPort) + " ";
    testsupport::WriteFile(fFolder / "known_hosts", name + hostKey);
    testsupport::WriteFile(fFolder / "wrong_known_hosts", name + otherKey);
    testsupport::WriteFile(ClientConfig(), ClientConfigText(fFolder / "client_key", fFolder / "known_hosts"));
    testsupport::WriteFile(StrangerConfig(), ClientConfigText(fFolder / "stranger_key", fFolder / "known_hosts"));
    testsupport::WriteFile(LockedKeyConfig(), ClientConfigText(fFolder / "locked_key", fFolder / "known_hosts"));
    testsupport::WriteFile(fFolder / "no_known_hosts", "");
    // "ask" makes ssh put the question about an unknown key; with "yes", as in the other
    // configurations, it would refuse without asking.
    testsupport::WriteFile(UnknownHostConfig(),
                           ClientConfigText(fFolder / "client_key", fFolder / "no_known_hosts", "ask"));
    testsupport::WriteFile(WrongHostKeyConfig(),
                           ClientConfigText(fFolder / "client_key", fFolder / "wrong_known_hosts"));
    // StrictModes is off because sshd would otherwise check the ownership and modes of the folders
    // leading to authorized_keys, and a temporary folder may not pass.
    testsupport::WriteFile(fFolder / "sshd_config",
                           "Port " + std::to_string(fPort) + "\n"
                           "ListenAddress 127.0.0.1\n"
                           "HostKey " + (fFolder / "host_key").string() + "\n"
                           "AuthorizedKeysFile " + (fFolder / "authorized_keys").string() + "\n"
                           "PidFile " + (fFolder / "sshd.pid").string() + "\n"
                           "StrictModes no\n"
                           "PubkeyAuthentication yes\n"
                           "PasswordAuthentication no\n"
                           "KbdInteractiveAuthentication no\n"
                           // Run by root, the daemon takes the account's state from PAM: without
                           // it, a system whose shadow file is missing counts root as locked.
                           + std::string(::getuid() == 0 ? "UsePAM yes\n" : "UsePAM no\n") +
                           "PermitRootLogin prohibit-password\n"
                           "Subsystem sftp internal-sftp " + fSFTPOptions + "\n"
                           "LogLevel ERROR\n");
    // A daemon started by root separates its privileges into this folder.
    if (::getuid() == 0)
        ::mkdir("/run/sshd", 0755);
    // -D keeps sshd in the foreground, so the process held in fDaemon is the daemon itself and the
    // destructor can end it; -e sends its log to standard error.
    return StartLoopbackServer({kDaemon, "-D", "-e", "-f", (fFolder / "sshd_config").string()},
                               [&] { return Answers(fPort); }, &fDaemon, why);
}

const char* const SSHServer::kKeyPassphrase = "correct horse battery";

std::string SSHServer::URL(const std::string& path) const {
    // The slash is added here, so "docs/a.txt" gives ".../docs/a.txt", while a path that starts
    // with a slash gives two.
    return "sftp://" + fUser + "@127.0.0.1:" + std::to_string(fPort) + "/" + path;
}

StSSHConfig::StSSHConfig(const std::filesystem::path& config) { ::setenv("QUILLET_SSH_CONFIG", config.c_str(), 1); }

// Unsets the variable rather than restoring an earlier value, so the lifetimes of two such objects
// should not overlap.
StSSHConfig::~StSSHConfig() { ::unsetenv("QUILLET_SSH_CONFIG"); }
