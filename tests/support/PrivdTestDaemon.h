#pragma once
// privd's request handling served by the test process itself on a socket in
// a temporary folder, with an authoriser the test controls; the program's
// setting for the helper's socket points there while it runs. Header only:
// a suite that uses it links privd_core.

#include "CoreFoundation/CFPreferences.h"
#include "PrivilegedDaemon.h"
#include "Posix/StFileDescriptor.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <cstring>
#include <linux/capability.h>
#include <sys/syscall.h>
#include <filesystem>
#include <mutex>
#include <set>
#include <string>
#include <sys/socket.h>
#include <sys/un.h>
#include <thread>
#include <unistd.h>

namespace privdtest {

// Grants what the test lists: these commands, to this user, on any path
// unless paths are listed.
class TestAuthoriser : public MPrivdAuthoriser {
public:
    bool IsAuthorized(const PrivdPeer& peer, const std::string& command, const std::vector<std::string>& paths) override {
        std::lock_guard<std::mutex> lock(mutex);
        if (peer.uid != allowedUID || !commands.count(command))
            return false;
        for (const std::string& path : paths)
            if (!allowedPaths.empty() && !allowedPaths.count(path))
                return false;
        return true;
    }
    void Refuse(const std::string& command) {
        std::lock_guard<std::mutex> lock(mutex);
        commands.erase(command);
    }
    std::mutex mutex;
    uid_t allowedUID = ::getuid();
    std::set<std::string> commands{"Ping", "DoCopyFile", "DoSwapFile", "DoSymlinkFile"};
    std::set<std::string> allowedPaths;
};

// Points the program's helper setting at the path (empty: the default).
inline void SetHelperSocketSetting(const std::string& path) {
    CFStringRef key = CFSTR("PrivilegedHelperSocketPath");
    if (path.empty()) {
        CFPreferencesSetAppValue(key, nullptr, kCFPreferencesCurrentApplication);
        return;
    }
    CFStringRef value = CFStringCreateWithUTF8(path);
    CFPreferencesSetAppValue(key, value, kCFPreferencesCurrentApplication);
    CFRelease(value);
}

// The daemon for one test: started by Start, stopped when it goes.
class TestDaemon {
public:
    TestDaemon() = default;
    TestDaemon(const TestDaemon&) = delete;
    TestDaemon& operator=(const TestDaemon&) = delete;
    ~TestDaemon() {
        if (fServer.joinable()) {
            ::shutdown(fListening.Get(), SHUT_RDWR);  // ends the accepting loop
            fServer.join();
        }
        SetHelperSocketSetting("");
    }

    void Start() {
        folder = std::filesystem::canonical(testsupport::MakeTemporaryFolder("privd"));
        socketPath = folder / "privd.sock";
        fListening = StFileDescriptor(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0));
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        std::strncpy(address.sun_path, socketPath.c_str(), sizeof address.sun_path - 1);
        ASSERT_EQ(::bind(fListening.Get(), reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
        ASSERT_EQ(::listen(fListening.Get(), 8), 0);
        fServer = std::thread([this] { RunPrivd(fListening.Get(), authoriser, 0); });
        SetHelperSocketSetting(socketPath.string());
    }

    std::filesystem::path folder, socketPath;
    TestAuthoriser authoriser;

private:
    StFileDescriptor fListening{-1};
    std::thread fServer;
};

// The calling thread without root's override of file permissions, until it goes.
// Root's tests make a file unwritable for themselves this way: the rights are
// per thread on Linux, so the daemon's threads (made before) keep theirs.
class StWithoutPermissionOverride {
public:
    StWithoutPermissionOverride() {
        if (::geteuid() != 0 || ::syscall(SYS_capget, &fHeader, fSaved) != 0)
            return;
        __user_cap_data_struct reduced[2] = {fSaved[0], fSaved[1]};
        reduced[0].effective &= ~((1u << CAP_DAC_OVERRIDE) | (1u << CAP_DAC_READ_SEARCH));
        fDropped = ::syscall(SYS_capset, &fHeader, reduced) == 0;
    }
    ~StWithoutPermissionOverride() {
        if (fDropped)
            ::syscall(SYS_capset, &fHeader, fSaved);
    }
    StWithoutPermissionOverride(const StWithoutPermissionOverride&) = delete;
    StWithoutPermissionOverride& operator=(const StWithoutPermissionOverride&) = delete;

private:
    __user_cap_header_struct fHeader{_LINUX_CAPABILITY_VERSION_3, 0};
    __user_cap_data_struct fSaved[2]{};
    bool fDropped = false;
};

}  // namespace privdtest
