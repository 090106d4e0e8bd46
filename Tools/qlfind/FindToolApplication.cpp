/*
 * Picks the application for a tool name, finds its process among the Apple-event servers, starts
 * it if needed and reads its version. FindOrLaunchApplication looks for a process first, then
 * locates a program file relative to the tool's own executable, starts it detached and polls the
 * server list until the signature shows up. ApplicationVersionString uses the same lookups but
 * starts nothing. No process is remembered between calls; each lookup asks for the server list
 * anew.
 */
#include "FindToolApplication.h"

#include "AppleEvents/AESend.h"
#include "AppleEvents/AETransport.h"
#include "CoreFoundation/CFDictionary.h"
#include "CoreFoundation/CFPropertyList.h"
#include "CoreServices/LaunchServices.h"
#include "Posix/ChildProcess.h"
#include "Posix/PathComponents.h"
#include "foundation/ObjectRef.h"

#include <cerrno>
#include <chrono>
#include <climits>
#include <cstdlib>
#include <thread>

#include <sys/stat.h>
#include <unistd.h>

const FindToolApplication kQuilletApplication{"com.orvane.quillet", FourCharCodeFromText("!Qlt"), "Quillet", "edit ",
                                              "quillet"};
const FindToolApplication kZendrelApplication{"com.orvane.zendrel", FourCharCodeFromText("Q*lt"), "Zendrel",
                                              "zendrel ", "zendrel"};

namespace {

// How long a started application has to serve its socket, and how often we look.
constexpr std::chrono::seconds kLaunchTimeLimit{60};
constexpr std::chrono::milliseconds kLaunchPollInterval{50};
// Added to errno values to keep them apart from other status codes: ENOENT (2) comes back as
// 100002.
constexpr int kPosixStatusBase = 100000;

// readlink writes no terminating NUL, so the string is built from the returned length. Empty when
// the link cannot be read.
std::string LinkTarget(const std::string& link) {
    char buffer[PATH_MAX];
    const ssize_t length = ::readlink(link.c_str(), buffer, sizeof buffer - 1);
    return length > 0 ? std::string(buffer, size_t(length)) : std::string();
}

// The regular-file test is needed because a folder can pass the X_OK test as well.
bool IsExecutableFile(const std::string& path) {
    struct stat info;
    return ::stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode) && ::access(path.c_str(), X_OK) == 0;
}

bool IsFile(const std::string& path) {
    struct stat info;
    return ::stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

// The application's program file beside this tool; empty when there is none.
std::string ApplicationProgramPath(const FindToolApplication& application) {
    // This link names the real file even when the tool was started through a symbolic link, so the
    // folder does not depend on argv[0]. A tool at /b/tools/qlfind tries /b/quillet first.
    const std::string toolFolder = FolderOfPath(LinkTarget("/proc/self/exe"));
    const std::string inBuildFolder = FolderOfPath(toolFolder) + "/" + application.executableName;
    if (IsExecutableFile(inBuildFolder))
        return inBuildFolder;
    // Installed: the tool in bin/ beside the program.
    const std::string besideTool = toolFolder + "/" + application.executableName;
    if (LastPathComponent(toolFolder) == "bin" && IsExecutableFile(besideTool))
        return besideTool;
    const std::string helpersSuffix = "/lib/quillet/helpers";
    // /usr/lib/quillet/helpers is cut back to /usr, giving /usr/bin/quillet. The size test demands
    // some prefix in front of the suffix.
    if (toolFolder.size() > helpersSuffix.size() && toolFolder.ends_with(helpersSuffix)) {
        const std::string installed =
            toolFolder.substr(0, toolFolder.size() - helpersSuffix.size()) + "/bin/" + application.executableName;
        if (IsExecutableFile(installed))
            return installed;
    }
    return {};
}

// The Info.plist the program file reads: the installed one beside an
// installed program, the source tree's for the program of this build.
std::string InfoPlistOfProgram(const std::string& programPath) {
    if (programPath.empty())
        return {};
    const std::string folder = FolderOfPath(programPath);
    const std::string installed = FolderOfPath(folder) + "/share/quillet/Info.plist";
    if (LastPathComponent(folder) == "bin" && IsFile(installed))
        return installed;
    if (folder == QL_FIND_TOOL_BUILD_DIR && LastPathComponent(programPath) == "quillet")
        return QL_FIND_TOOL_BUILD_INFO_PLIST;
    return {};
}

std::string InfoString(CFDictionaryRef info, CFStringRef key) {
    // A borrowed reference, owned by the dictionary. The type is checked before the cast, so a
    // missing or non-string value gives an empty string.
    CFTypeRef value = CFDictionaryGetValue(info, key);
    return value && CFGetTypeID(value) == CFStringGetTypeID() ? CFStringGetUTF8(static_cast<CFStringRef>(value))
                                                              : std::string();
}

std::string VersionOfPlist(const std::string& plistPath) {
    if (plistPath.empty())
        return {};
    auto list = Adopt(_CFPropertyListCreateFromFilePath(plistPath, kCFPropertyListImmutable));
    if (!list || CFGetTypeID(list.Get()) != CFDictionaryGetTypeID())
        return {};
    // Borrowed from list, which has to stay alive while info is used.
    auto info = static_cast<CFDictionaryRef>(list.Get());
    return InfoString(info, CFSTR("com.orvane.MarketingVersion")) + " (" +
           InfoString(info, CFSTR("com.orvane.ProductBuildNumber")) + ")";
}

// Starts the program in a session of its own; noErr once it is on its way.
OSStatus StartProgram(const std::string& programPath) {
    // setsid -f forks and returns at once, so a zero exit does not show that the program is
    // running; FindOrLaunchApplication learns that by polling. The ten seconds limit setsid, not
    // the application.
    ChildProcess starter({"setsid", "-f", programPath});
    starter.SetSearchesPath(true)
        .SetStandardOutput(ChildStream::kDiscard)
        .SetStandardError(ChildStream::kDiscard)
        .SetTimeLimit(std::chrono::seconds(10));
    const ChildProcessResult result = starter.Run();
    if (result.ending == ChildEnding::kNotStarted)
        return kPosixStatusBase + result.error;
    return result.ExitedWithStatusZero() ? noErr : kPosixStatusBase + ECHILD;
}

}  // namespace

const FindToolApplication& ApplicationForProgramPath(const std::string& programPath, bool* guessed) {
    *guessed = false;
    // Searches the whole path, folders included, and tests xqfind first: /opt/xqfind/qlfind
    // selects Zendrel.
    if (programPath.find("xqfind") != std::string::npos)
        return kZendrelApplication;
    if (programPath.find("qlfind") != std::string::npos)
        return kQuilletApplication;
    *guessed = true;
    return kZendrelApplication;
}

const FindToolApplication& ApplicationForVersion(const std::string& programPath) {
    return LastPathComponent(programPath) == "qlfind" ? kQuilletApplication : kZendrelApplication;
}

pid_t FindApplicationProcess(const FindToolApplication& application) {
    for (const AEEventServerInfo& server : AEListEventServers()) {
        if (server.signature == application.signature)
            return server.pid;
    }
    return 0;
}

OSStatus FindOrLaunchApplication(const FindToolApplication& application, pid_t* pid) {
    *pid = FindApplicationProcess(application);
    if (*pid)
        return noErr;
    const std::string program = ApplicationProgramPath(application);
    if (program.empty())
        return kLSApplicationNotFoundErr;
    if (OSStatus err = StartProgram(program))
        return err;
    const auto end = std::chrono::steady_clock::now() + kLaunchTimeLimit;
    // The steady clock keeps a change of the system time from stretching or cutting the wait. One
    // look every 50 ms for 60 s makes about 1200 at most, and *pid is 0 if none succeeds.
    while (std::chrono::steady_clock::now() < end) {
        if ((*pid = FindApplicationProcess(application)) != 0)
            return noErr;
        std::this_thread::sleep_for(kLaunchPollInterval);
    }
    return procNotFound;
}

std::string ApplicationVersionString(const FindToolApplication& application) {
    std::string program;
    // A running process comes first, since its program may lie elsewhere than the file this tool
    // would start. An unreadable link leaves program empty, and that file is used instead.
    if (pid_t running = FindApplicationProcess(application))
        program = LinkTarget("/proc/" + std::to_string(running) + "/exe");
    if (program.empty())
        program = ApplicationProgramPath(application);
    std::string version = VersionOfPlist(InfoPlistOfProgram(program));
    return version.empty() ? "(unknown)" : version;
}
