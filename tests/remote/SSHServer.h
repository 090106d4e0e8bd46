#pragma once
// A real OpenSSH server on a loopback port, run by the test as this user:
// its own host key, its own authorized_keys (the test's client key), strict
// modes off, public keys only. The client side gets an ssh configuration
// file naming the client key and a known_hosts that holds the server's key,
// handed to the program through QUILLET_SSH_CONFIG.

#include "Posix/ChildProcess.h"

#include <filesystem>
#include <memory>
#include <string>

class SSHServer {
public:
    // Whether sshd and ssh-keygen are installed.
    static bool IsAvailable();

    SSHServer();
    ~SSHServer();
    // Starts the server; false (with the reason in *why) when it does not answer.
    bool Start(std::string* why);
    // Options of the server's SFTP subsystem, given before Start ("-P posix-rename"
    // refuses that request, as servers without the extension do).
    void SetSFTPOptions(std::string options) { fSFTPOptions = std::move(options); }

    unsigned Port() const { return fPort; }
    const std::string& User() const { return fUser; }
    const std::filesystem::path& Folder() const { return fFolder; }
    // Configuration files for the client: with the authorized key, with a key
    // the server does not know, and with a known_hosts holding another host key.
    std::filesystem::path ClientConfig() const { return fFolder / "client_config"; }
    std::filesystem::path StrangerConfig() const { return fFolder / "stranger_config"; }
    std::filesystem::path WrongHostKeyConfig() const { return fFolder / "wrong_host_config"; }
    // With the authorized key that is locked by kKeyPassphrase (ssh asks for it).
    std::filesystem::path LockedKeyConfig() const { return fFolder / "locked_key_config"; }
    static const char* const kKeyPassphrase;
    // With an empty known_hosts, and ssh told to ask about unknown hosts.
    std::filesystem::path UnknownHostConfig() const { return fFolder / "unknown_host_config"; }
    // "sftp://user@127.0.0.1:port/" followed by the path.
    std::string URL(const std::string& path) const;

private:
    std::filesystem::path fFolder;
    std::string fUser;
    unsigned fPort = 0;
    std::string fSFTPOptions;
    std::unique_ptr<RunningChild> fDaemon;
};

// Sets QUILLET_SSH_CONFIG for the scope.
class StSSHConfig {
public:
    explicit StSSHConfig(const std::filesystem::path& config);
    ~StSSHConfig();
};
