#pragma once
// A real vsftpd on a loopback port, run by the test as this user
// (run_as_launching_user): anonymous logins only, into a folder of the
// test's, with uploads, renames and deletions allowed; passive mode on
// loopback. Other users are refused ("530 This FTP server is anonymous only.").

#include "Posix/ChildProcess.h"

#include <filesystem>
#include <memory>
#include <string>

class FTPServer {
public:
    static bool IsAvailable();

    FTPServer();
    ~FTPServer();
    // Starts the server (again on the same port after Stop).
    bool Start(std::string* why);
    // Ends the server and every connection it holds.
    void Stop();

    unsigned Port() const { return fPort; }
    // The folder anonymous logins see (the server's working folder after login).
    const std::filesystem::path& Root() const { return fRoot; }
    // "ftp://127.0.0.1:port/" followed by the path.
    std::string URL(const std::string& path) const;

private:
    std::filesystem::path fFolder, fRoot;
    unsigned fPort = 0;
    std::unique_ptr<RunningChild> fDaemon;
};
