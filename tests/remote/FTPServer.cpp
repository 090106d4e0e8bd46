#include "FTPServer.h"

#include "LoopbackPorts.h"

#include <TestSupport.h>

#include <chrono>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr const char* kDaemon = "/usr/sbin/vsftpd";

bool Greets(unsigned port) {
    const StFileDescriptor connection = ConnectToLoopback(port);
    char greeting[4] = {};
    return connection.IsOpen() && ::recv(connection.Get(), greeting, 3, MSG_WAITALL) == 3 &&
           std::string(greeting) == "220";
}

}  // namespace

bool FTPServer::IsAvailable() { return ::access(kDaemon, X_OK) == 0; }

FTPServer::FTPServer() : fFolder(testsupport::MakeTemporaryFolder("vsftpd")), fRoot(fFolder / "root") {
    std::filesystem::create_directories(fRoot);
    std::filesystem::create_directories(fFolder / "empty");
    ::chmod(fRoot.c_str(), 0755);
}

FTPServer::~FTPServer() { Stop(); }

void FTPServer::Stop() {
    if (fDaemon)
        fDaemon->Terminate(std::chrono::milliseconds(2000));
    fDaemon.reset();
}

bool FTPServer::Start(std::string* why) {
    if (fPort == 0)
        fPort = FreeLoopbackPort();
    testsupport::WriteFile(fFolder / "vsftpd.conf",
                           "listen=YES\nlisten_ipv6=NO\nlisten_address=127.0.0.1\n"
                           "listen_port=" + std::to_string(fPort) + "\n"
                           "run_as_launching_user=YES\nbackground=NO\nseccomp_sandbox=NO\n"
                           "anonymous_enable=YES\nlocal_enable=NO\nno_anon_password=YES\n"
                           "anon_root=" + fRoot.string() + "\n"
                           "write_enable=YES\nanon_upload_enable=YES\nanon_mkdir_write_enable=YES\n"
                           "anon_other_write_enable=YES\nanon_umask=022\nchmod_enable=YES\n"
                           "anon_world_readable_only=NO\n"
                           "pasv_enable=YES\npasv_address=127.0.0.1\n"
                           "xferlog_enable=NO\n"
                           "secure_chroot_dir=" + (fFolder / "empty").string() + "\n");
    return StartLoopbackServer({kDaemon, (fFolder / "vsftpd.conf").string()}, [&] { return Greets(fPort); },
                               &fDaemon, why);
}

std::string FTPServer::URL(const std::string& path) const {
    return "ftp://127.0.0.1:" + std::to_string(fPort) + "/" + path;
}
