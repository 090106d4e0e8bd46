/*
 * Pairs this process with a helper that watches for its death, through two abstract Unix sockets
 * whose names contain the process id. StartCrashWatcher checks the preference, registers the exit
 * notice, opens the listening socket and then launches the helper, in that order, so the socket is
 * ready before the helper can look for it. At exit NotifyCrashWatcherOfQuit sends the process id
 * to the helper's socket and then closes its own. The listening socket is shared state and has to
 * stay open in between, since its closing is itself the message.
 */
#include "foundation/CrashWatcherClient.h"

#include "CoreFoundation/CFBundle.h"
#include "CoreFoundation/CFNumber.h"
#include "CoreFoundation/CFPreferences.h"
#include "CoreFoundation/NSLog.h"
#include "Posix/ChildProcess.h"
#include "Posix/StFileDescriptor.h"
#include "foundation/AppIdentity.h"
#include "foundation/ObjectRef.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

namespace {

// The bundle of the crash-report program inside the helpers folder, and the
// watcher inside that bundle's own helpers folder.
constexpr const char* kWatcherInBundle = "/Quillet Crash Reporter.app/Contents/Helpers/crashwatch";

// Set before the preference is read, so a start that is refused or fails isn't tried again.
bool gStarted = false;
StFileDescriptor gApplicationPort(-1);

// A socket address in the abstract namespace (no file; gone with its socket).
socklen_t AbstractAddress(const std::string& name, sockaddr_un* address) {
    std::memset(address, 0, sizeof *address);
    address->sun_family = AF_UNIX;
    // Byte 0 of sun_path stays zero, which marks the name as abstract, and longer names are cut to
    // fit the rest.
    const size_t length = std::min(name.size(), sizeof address->sun_path - 1);
    std::memcpy(address->sun_path + 1, name.data(), length);
    // Counts just the bytes in use, because trailing zeros would be part of an abstract name. On
    // Linux "abc" gives 2 + 1 + 3 = 6.
    return socklen_t(offsetof(sockaddr_un, sun_path) + 1 + length);
}

std::string MainBundlePath() {
    ObjectRef<CFURLRef> url = Adopt(CFBundleCopyBundleURL(CFBundleGetMainBundle()));
    // Without a bundle URL the path is null and the result empty, which StartCrashWatcher treats
    // as not installed.
    ObjectRef<CFStringRef> path = Adopt(url ? CFURLCopyFileSystemPath(url.Get(), kCFURLPOSIXPathStyle) : nullptr);
    return path ? CFStringGetUTF8(path.Get()) : std::string();
}

void AtExit() { NotifyCrashWatcherOfQuit(); }

}  // namespace

bool CrashWatcherEnabled() {
    ObjectRef<CFPropertyListRef> value =
        Adopt(CFPreferencesCopyAppValue(CFSTR("CrashReporterEnabled"), kCFPreferencesCurrentApplication));
    // The value must be a real boolean false: a stored number 0 or string "NO" leaves the watcher
    // on. Comparing pointers works because CFBoolean has a single false object.
    return !(value && CFGetTypeID(value.Get()) == CFBooleanGetTypeID() && value.Get() == kCFBooleanFalse);
}

std::string CrashWatcherApplicationPortName(pid_t pid) {
    return "com.orvane.crashwatch.application-port." + std::to_string(pid);
}

std::string CrashWatcherPortName(pid_t pid) { return "com.orvane.crashwatch.crashwatch-port." + std::to_string(pid); }

std::string CrashWatcherPath() {
    NSString* helpers = NSBundleHelpers::helperPath(NSBundle::mainBundle());
    return helpers ? std::string(helpers->UTF8String()) + kWatcherInBundle : std::string();
}

std::vector<std::string> CrashWatcherArguments(const std::string& watcherPath, pid_t pid,
                                               const std::string& bundlePath, bool showEmailAddressField) {
    return {watcherPath,         "-targetPID",           std::to_string(pid), "-targetBundlePath",
            bundlePath,          "-showEmailAddressField", showEmailAddressField ? "1" : "0"};
}

bool OpenCrashWatcherApplicationPort() {
    if (gApplicationPort.IsOpen())
        return true;
    // SOCK_CLOEXEC matters here: a launched program that inherited the descriptor would hold the
    // socket open after this process died, hiding the crash.
    StFileDescriptor port(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0));
    sockaddr_un address;
    const socklen_t length = AbstractAddress(CrashWatcherApplicationPortName(::getpid()), &address);
    if (!port.IsOpen() || ::bind(port.Get(), reinterpret_cast<sockaddr*>(&address), length) != 0 ||
        ::listen(port.Get(), 1) != 0)
        return false;
    // Moved into the global after bind and listen have succeeded, so a failure leaves the port
    // closed and a later call can try again.
    gApplicationPort = std::move(port);
    return true;
}

bool CrashWatcherApplicationPortIsOpen() { return gApplicationPort.IsOpen(); }

bool WaitForCrashWatcher(int timeoutMs) {
    if (!gApplicationPort.IsOpen())
        return false;
    pollfd ready{gApplicationPort.Get(), POLLIN, 0};
    // A waiting connection makes a listening socket readable. It isn't accepted here, so it stays
    // queued and a repeated call still sees it. A negative timeout waits without limit.
    return ::poll(&ready, 1, timeoutMs) == 1;
}

void StartCrashWatcher(bool showEmailAddressField) {
    if (gStarted)
        return;
    gStarted = true;
    if (!CrashWatcherEnabled())
        return;
    // Registered before the port exists, so the exit routine also runs when a later step fails;
    // its connect then finds no helper and is skipped over.
    std::atexit(AtExit);
    if (!OpenCrashWatcherApplicationPort())
        return;
    const std::string watcher = CrashWatcherPath();
    const std::string bundle = MainBundlePath();
    struct stat info;
    if (watcher.empty() || bundle.empty() || ::stat(watcher.c_str(), &info) != 0) {
        NSLog(NSSTR("The crash watcher is not installed (%s); crashes will not be reported."),
              watcher.empty() ? "no helpers folder" : watcher.c_str());
        return;
    }
    // Launch returns an error number, with 0 meaning success.
    if (int error = ChildProcess(CrashWatcherArguments(watcher, ::getpid(), bundle, showEmailAddressField)).Launch())
        NSLog(NSSTR("The crash watcher could not be started (%s)."), std::strerror(error));
}

void NotifyCrashWatcherOfQuit() {
    StFileDescriptor watcher(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0));
    sockaddr_un address;
    const socklen_t length = AbstractAddress(CrashWatcherPortName(::getpid()), &address);
    // The notice must go out before the port closes, or the helper could see the closing first and
    // take a normal quit for a crash.
    if (watcher.IsOpen() && ::connect(watcher.Get(), reinterpret_cast<sockaddr*>(&address), length) == 0) {
        const int32_t messageID = int32_t(::getpid());
        // MSG_NOSIGNAL keeps a helper that has just gone away from raising SIGPIPE during exit.
        [[maybe_unused]] const ssize_t sent = ::send(watcher.Get(), &messageID, sizeof messageID, MSG_NOSIGNAL);
    }
    CloseCrashWatcherApplicationPort();
}

void CloseCrashWatcherApplicationPort() { gApplicationPort.Reset(); }
