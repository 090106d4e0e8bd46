/*
 * Replaces an installed application folder with an update once the running program has quit.
 * RunUpdateInstaller finds the application's name, which the messages share through
 * gApplicationName, and hands over to Install. That asks the process to quit, waits for its end,
 * checks the update folder, swaps it in, sends the old folder to the Trash and relaunches on
 * request. The identity recorded by the check is compared again after the swap, so the order of
 * these two matters. The clean-up of the installer's files is attempted after success and failure
 * alike.
 */
#include "UpdateInstaller.h"

#include "AppleEvents/AESend.h"
#include "AppleEvents/AppleEvents.h"
#include "CoreFoundation/CFData.h"
#include "CoreFoundation/CFPropertyList.h"
#include "CoreServices/Files.h"
#include "CoreServices/Trash.h"
#include "Posix/ChildProcess.h"
#include "StAEDesc.h"
#include "foundation/ObjectRef.h"

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <sys/stat.h>
#include <syslog.h>
#include <thread>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;

constexpr auto kCheckInterval = std::chrono::milliseconds(200);
// The first reminder is logged about 60 seconds into the wait and further ones 15 seconds apart:
// at 60, 75, 90 and so on.
constexpr auto kAskToQuitAfter = std::chrono::seconds(60);
constexpr auto kAskAgainAfter = std::chrono::seconds(15);

// Set by RunUpdateInstaller before anything is logged, because WithName puts it into the messages.
std::string gApplicationName = "<UNKNOWN>";

std::string WithName(std::string text) {
    const std::string placeholder = "${APPNAME}";
    for (size_t at; (at = text.find(placeholder)) != std::string::npos;)
        text.replace(at, placeholder.size(), gApplicationName);
    return text;
}

// Both outputs pass the line through "%s", so a percent sign in a path is printed as it stands and
// not read as a format.
void Log(const std::string& line) {
    std::fprintf(stderr, "update-installer: %s\n", line.c_str());
    ::syslog(LOG_ERR, "%s", line.c_str());
}

// The alert of the original is a log entry here: the header, the message and the error.
void ReportError(const std::string& message, const std::string& error = {}) {
    std::string text = message;
    if (!error.empty())
        text += (text.empty() ? "" : "\n\n") + ("(" + error + ")");
    // The name is filled in after joining, so placeholders in the caller's message are replaced
    // too.
    Log(WithName("An error occurred while installing the ${APPNAME} update. " + text));
}

// Signal 0 delivers nothing and only tests whether the process exists. EPERM means that it does,
// but may not be signalled by this user.
bool ProcessRuns(pid_t pid) { return ::kill(pid, 0) == 0 || errno == EPERM; }

// The quit event to the program; SIGTERM when it has no event socket.
bool AskToQuit(const UpdateInstallerArguments& arguments) {
    StAEDesc target, event;
    const SInt32 process = arguments.pid;
    OSStatus err = AECreateDesc(typeKernelProcessID, &process, sizeof process, target.Ptr());
    if (!err)
        err = AECreateAppleEvent(arguments.quitEventClass, arguments.quitEventID, target.Ptr(), kAutoGenerateReturnID,
                                 kAnyTransactionID, event.Ptr());
    // No reply is asked for, so success says only that the event was sent; WaitUntilGone sees
    // whether the program really ends.
    if (!err)
        err = AESendMessage(event.Ptr(), nullptr, kAENoReply, kAEDefaultTimeout);
    // If the process has ended in the meantime, no signal is sent and procNotFound stays, which
    // the next test accepts.
    if (err == procNotFound && ProcessRuns(arguments.pid) && ::kill(arguments.pid, SIGTERM) == 0)
        err = noErr;
    // A program already gone and a quit the user cancelled are not failures: the wait that follows
    // returns at once or goes on until the program ends.
    if (err != noErr && err != procNotFound && err != userCanceledErr) {
        ReportError("There was a problem quitting ${APPNAME}.", "status " + std::to_string(err));
        return false;
    }
    return true;
}

// The wait has no time limit; passing askAt only logs a reminder. The steady clock keeps the
// intervals right when the system time is changed.
void WaitUntilGone(pid_t pid) {
    using Clock = std::chrono::steady_clock;
    Clock::time_point askAt = Clock::now() + kAskToQuitAfter;
    while (ProcessRuns(pid)) {
        if (Clock::now() >= askAt) {
            Log(WithName("Please quit ${APPNAME} before continuing with this update."));
            askAt = Clock::now() + kAskAgainAfter;
        }
        std::this_thread::sleep_for(kCheckInterval);
    }
}

// Device and inode together identify a folder independently of its name, and a rename keeps them,
// so the folder can be recognised at its new place.
struct Identity {
    dev_t device = 0;
    ino_t inode = 0;
};

// The folder's identity when it may be installed; the refusal otherwise.
std::string CheckUpdateFolder(const std::string& path, Identity* identity) {
    struct stat info;
    // lstat looks at the link itself; stat would follow it and the symbolic link test below could
    // never succeed.
    if (::lstat(path.c_str(), &info) != 0)
        return std::string("it cannot be found: ") + std::strerror(errno);
    if (S_ISLNK(info.st_mode))
        return "it is a symbolic link";
    if (!S_ISDIR(info.st_mode))
        return "it is not a folder";
    if (info.st_uid != ::geteuid())
        return "it belongs to another user";
    // Mode 0755 passes, while 0775 is refused for its group write bit.
    if (info.st_mode & (S_IWGRP | S_IWOTH))
        return "other users may change it";
    *identity = {info.st_dev, info.st_ino};
    return {};
}

bool IsAt(const std::string& path, const Identity& identity) {
    struct stat info;
    return ::lstat(path.c_str(), &info) == 0 && info.st_dev == identity.device && info.st_ino == identity.inode;
}

// The new folder in the old one's place; 0, or the errno value with nothing changed.
// *old is where the old folder is afterwards.
int SwapIntoPlace(const std::string& source, const std::string& destination, const Identity& checked, std::string* old) {
    // The exchange swaps both names in one step, so at no moment is the destination missing.
    // Afterwards the old folder stands at the source path.
    if (::renameat2(AT_FDCWD, source.c_str(), AT_FDCWD, destination.c_str(), RENAME_EXCHANGE) == 0) {
        // The rename goes by name, so what arrived is compared with what was checked; if it
        // differs, the names are exchanged back.
        if (IsAt(destination, checked)) {
            *old = source;
            return 0;
        }
        ::renameat2(AT_FDCWD, source.c_str(), AT_FDCWD, destination.c_str(), RENAME_EXCHANGE);
        return EPERM;  // the update folder was replaced after it was checked
    }
    // These two values say that the exchange is not supported here. Any other error is returned
    // before anything has been moved.
    if (errno != EINVAL && errno != ENOSYS)
        return errno;
    // No exchange on this file system: aside, into place, back on failure.
    const std::string aside = destination + ".previous-" + std::to_string(::getpid());
    // The aside name is a sibling of the destination, so the rename stays within one parent
    // folder: /opt/app and process 4321 give /opt/app.previous-4321.
    if (::rename(destination.c_str(), aside.c_str()) != 0)
        return errno;
    if (::rename(source.c_str(), destination.c_str()) != 0 || !IsAt(destination, checked)) {
        const int error = errno ? errno : EPERM;
        if (IsAt(destination, checked))
            ::rename(destination.c_str(), source.c_str());
        ::rename(aside.c_str(), destination.c_str());
        return error;
    }
    *old = aside;
    return 0;
}

// A failure is logged but not returned, because the new version is already in place and the
// installation still counts.
void MoveToTrash(const std::string& path) {
    FSRef item, trashed;
    Boolean isFolder = false;
    // If the old item is itself a symbolic link, the link goes to the Trash and not the folder it
    // points to.
    if (_FSPathMakeRef(path, kFSPathMakeRefDoNotFollowLeafSymlink, &item, &isFolder) != noErr ||
        FSMoveObjectToTrashSync(&item, &trashed, 0) != noErr)
        Log("The previous version was left at " + path + " (it could not be moved to the Trash).");
}

bool Relaunch(const std::string& dstPath) {
    const std::string program = dstPath + "/bin/quillet";
    // Tested beforehand so that the message can name the program that is missing or not
    // executable.
    if (::access(program.c_str(), X_OK) != 0) {
        ReportError("There was a problem launching the updated version of ${APPNAME}.", program + " cannot be run");
        return false;
    }
    if (const int error = ChildProcess({program}).Launch()) {
        ReportError("There was a problem launching the updated version of ${APPNAME}.", std::strerror(error));
        return false;
    }
    return true;
}

// True when path is the folder itself or lies below it. Only normalised text is compared, so both
// must be absolute. The added slash keeps /opt/app from containing /opt/apple; the root already
// ends in one.
bool Contains(const fs::path& folder, const fs::path& path) {
    const std::string outer = folder.lexically_normal().string(), inner = path.lexically_normal().string();
    return inner == outer || inner.rfind(outer.back() == '/' ? outer : outer + "/", 0) == 0;
}

void RemoveInstallerFiles(const UpdateInstallerArguments& arguments) {
    if (arguments.installerPath.empty())
        return;
    struct stat info;
    if (::lstat(arguments.installerPath.c_str(), &info) != 0)
        return;
    const fs::path installer = fs::absolute(arguments.installerPath);
    const char* home = std::getenv("HOME");
    // Removal is recursive, so a folder that holds the home folder, the installed application or
    // the update is left alone: with a home of /home/user, both /home and /home/user are refused,
    // but /home/user/tmp/installer is not.
    if (S_ISLNK(info.st_mode) || info.st_uid != ::geteuid() || installer.lexically_normal() == "/" ||
        (home && *home && Contains(installer, fs::absolute(home))) ||
        (!arguments.dstPath.empty() && Contains(installer, fs::absolute(arguments.dstPath))) ||
        (!arguments.srcPath.empty() && Contains(installer, fs::absolute(arguments.srcPath)))) {
        Log("The installer's files at " + arguments.installerPath + " were left alone.");
        return;
    }
    // With an error code remove_all reports file system errors without throwing, and files that
    // remain do not alter the exit status.
    std::error_code ignored;
    fs::remove_all(installer, ignored);
}

// Steps 3 to 7: false after a failure (already reported).
bool Install(const UpdateInstallerArguments& arguments) {
    if (!AskToQuit(arguments))
        return false;
    WaitUntilGone(arguments.pid);
    Identity update;
    // Checked after the wait, which may be long, so that little time passes between the check and
    // the swap.
    if (const std::string refusal = CheckUpdateFolder(arguments.srcPath, &update); !refusal.empty()) {
        ReportError("There was a problem installing the updated version of ${APPNAME}.",
                    "the update folder " + arguments.srcPath + " is refused: " + refusal);
        return false;
    }
    struct stat installed;
    // The swap needs an existing folder to replace, so an absent destination is reported here
    // under its own message.
    if (::lstat(arguments.dstPath.c_str(), &installed) != 0) {
        ReportError("There was a problem moving ${APPNAME} to the Trash.", "The file doesn\u2019t exist.");
        return false;
    }
    std::string old;
    if (const int error = SwapIntoPlace(arguments.srcPath, arguments.dstPath, update, &old)) {
        ReportError("There was a problem installing the updated version of ${APPNAME}.", std::strerror(error));
        return false;
    }
    MoveToTrash(old);
    // A failed relaunch makes the result false, although the new version is already installed.
    return !arguments.relaunch || Relaunch(arguments.dstPath);
}

}  // namespace

// Packs four bytes with the first one highest: "quit" gives 0x71756974. Any other length gives 0.
unsigned FourCharCodeFromArgument(const std::string& text) {
    if (text.size() != 4)
        return 0;
    unsigned code = 0;
    // Unsigned, since a negative char would be sign-extended and overwrite the bytes already
    // packed.
    for (unsigned char c : text)
        code = code << 8 | c;
    return code;
}

UpdateInstallerArguments ParseUpdateInstallerArguments(const std::vector<std::string>& argv) {
    std::map<std::string, std::string> given;
    // Reads "-name value" pairs: -pid 42 -relaunch YES stores two entries. The first use of a name
    // wins, and a name at the very end has no value and so counts as missing.
    for (size_t i = 1; i + 1 < argv.size(); ++i)
        if (argv[i].size() > 1 && argv[i][0] == '-' && !given.count(argv[i].substr(1))) {
            given[argv[i].substr(1)] = argv[i + 1];
            ++i;
        }
    UpdateInstallerArguments arguments;
    // Must come before the lookups below, because operator[] inserts an empty entry for a name
    // that was not given.
    for (const char* name : {"pid", "quitEventClass", "quitEventID", "srcPath", "dstPath", "installerPath", "relaunch"})
        if (!given.count(name))
            arguments.missing.push_back(name);
    arguments.pid = given.count("pid") ? pid_t(std::atol(given["pid"].c_str())) : 0;
    arguments.quitEventClass = FourCharCodeFromArgument(given["quitEventClass"]);
    arguments.quitEventID = FourCharCodeFromArgument(given["quitEventID"]);
    arguments.srcPath = given["srcPath"];
    arguments.dstPath = given["dstPath"];
    arguments.installerPath = given["installerPath"];
    // Only the exact text YES asks for a relaunch; "yes" or "1" does not.
    arguments.relaunch = given["relaunch"] == "YES";
    return arguments;
}

std::string InstalledApplicationName(const std::string& dstPath) {
    if (dstPath.empty())
        return "<UNKNOWN>";
    // A file that cannot be opened reads as empty, and the name then comes from the folder.
    std::ifstream in(dstPath + "/share/quillet/Info.plist", std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (!bytes.empty()) {
        ObjectRef<CFDataRef> data =
            Adopt(CFDataCreate(nullptr, reinterpret_cast<const UInt8*>(bytes.data()), CFIndex(bytes.size())));
        ObjectRef<CFPropertyListRef> list =
            Adopt(CFPropertyListCreateWithData(nullptr, data.Get(), kCFPropertyListImmutable, nullptr, nullptr));
        // The types are checked before the casts because a property list may have another root,
        // such as an array, and its values may be of any type.
        if (list && CFGetTypeID(list.Get()) == CFDictionaryGetTypeID()) {
            CFTypeRef name = CFDictionaryGetValue(static_cast<CFDictionaryRef>(list.Get()), CFSTR("CFBundleName"));
            if (name && CFGetTypeID(name) == CFStringGetTypeID() && CFStringGetLength(static_cast<CFStringRef>(name)))
                return CFStringGetUTF8(static_cast<CFStringRef>(name));
        }
    }
    // With a trailing slash the last component is empty, so /opt/Quillet.app/ takes its name from
    // the parent path instead; the stem then drops the extension and leaves Quillet.
    std::string name = fs::path(dstPath).lexically_normal().filename().string();
    if (name.empty())
        name = fs::path(dstPath).lexically_normal().parent_path().filename().string();
    return fs::path(name).stem().string();
}

// The same check that Install makes, without keeping the identity; an empty string means the
// folder is accepted.
std::string UpdateFolderRefusal(const std::string& path) {
    Identity ignored;
    return CheckUpdateFolder(path, &ignored);
}

int RunUpdateInstaller(const UpdateInstallerArguments& arguments) {
    gApplicationName = InstalledApplicationName(arguments.dstPath);
    bool installed = false;
    // With any argument missing, no installation step is tried. The clean-up below still runs, but
    // returns at once when installerPath is empty.
    if (!arguments.missing.empty()) {
        std::string names;
        for (const std::string& name : arguments.missing)
            names += (names.empty() ? "" : ", ") + name;
        Log("Invalidate arguments error: Some arguments were missing: " + names);
        ReportError("Invalid arguments were passed to the installer.");
    } else {
        installed = Install(arguments);
    }
    RemoveInstallerFiles(arguments);
    return installed ? 0 : 1;
}
