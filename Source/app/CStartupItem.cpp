/*
 * Runs or opens the entries of one support subfolder, once per done flag. RunSupportFolderItems
 * lists and sorts the folder, resolves each entry and hands it to CStartupItem::Add, which runs it
 * on the spot or leaves it to a timer that runs and deletes it. Run first checks the item and the
 * folders above it, then that the path still leads to the same file, and only then opens, launches
 * or runs it. An item that fails is logged and does not stop the next.
 */
#include "app/CStartupItem.h"

#include "CoreFoundation/CFURL.h"
#include "app/ApplicationMain.h"
#include "app/CApplication.h"
#include "app/SupportFolders.h"
#include "app/SupportPrograms.h"
#include "foundation/DebugLog.h"
#include "foundation/ObjectRef.h"

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Folders usually carry the execute bit too, so the regular-file test is what keeps them out. stat
// follows links, so a link to a program counts as one.
bool IsProgram(const std::string& path) {
    struct stat info {};
    return stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode) && access(path.c_str(), X_OK) == 0;
}

bool OpensAsDocument(const std::string& path, bool isFolder) {
    if (isFolder)
        return true;
    CApplication* application = CApplication::Get();
    auto url = Adopt(CFURLCreateFromFileSystemRepresentation(nullptr, reinterpret_cast<const UInt8*>(path.data()),
                                                             CFIndex(path.size()), false));
    // Without an application object or a URL the file does not count as a document, and Run then
    // leaves it alone unless it is a program.
    return application && url && application->GetDocumentClassForFile(url.Get(), 0, 1) != 0;
}

void LogItem(const std::string& path, const char* what, OSStatus status) {
    DebugLogAppendFormat(kDebugLogAtOnce, CFSTR("The support folder item %s %s (%d)\n"), path.c_str(), what,
                         int(status));
}

// Why a file or folder may not be trusted: not the user's own, or writable by others.
std::string WhyNotTheUsers(const struct stat& info, bool isLink) {
    if (info.st_uid != geteuid())
        return "it is not yours";
    // A link's own mode bits say nothing about who may change what it names, so they are passed
    // over here; WhySupportItemMayNotRun tests the target separately.
    if (!isLink && (info.st_mode & (S_IWGRP | S_IWOTH)))
        return "others may change it";
    return {};
}

// The folders from the item's own up to the support folder: each a folder
// (or the user's own link to one), the user's own, that no one else may
// write to.
std::string WhyFoldersMayNotBeTrusted(const std::filesystem::path& item, const std::filesystem::path& supportFolder) {
    // For /S/Startup Items/a and the support folder /S this tests /S/Startup Items, then /S, and
    // ends there. The paths are compared as text, so both must be spelled the same way.
    for (std::filesystem::path folder = item.parent_path();; folder = folder.parent_path()) {
        struct stat info {};
        if (lstat(folder.c_str(), &info) != 0)
            return "the folder " + folder.string() + " cannot be found";
        if (S_ISLNK(info.st_mode) && info.st_uid != geteuid())
            return "the folder " + folder.string() + " is a link that is not yours";
        // stat overwrites info, so the tests below judge the folder the link names and no longer
        // the link.
        if (S_ISLNK(info.st_mode) && stat(folder.c_str(), &info) != 0)
            return "the folder " + folder.string() + " cannot be found";
        if (!S_ISDIR(info.st_mode))
            return "the folder " + folder.string() + " is not a folder";
        if (info.st_uid != geteuid())
            return "the folder " + folder.string() + " is not yours";
        if (info.st_mode & (S_IWGRP | S_IWOTH))
            return "the folder " + folder.string() + " may be changed by others";
        if (folder == supportFolder)
            return {};
        // The root is its own parent and a relative path runs out to an empty one; without this
        // test the walk would not end for an item outside the support folder.
        if (folder == folder.parent_path() || folder.empty())
            return "it is not in the support folder";
    }
}

}  // namespace

std::string WhySupportItemMayNotRun(const std::string& item, const std::string& supportFolder) {
    struct stat own {};
    if (lstat(item.c_str(), &own) != 0)
        return "it cannot be found";
    const bool isLink = S_ISLNK(own.st_mode);
    if (std::string why = WhyNotTheUsers(own, isLink); !why.empty())
        return why;
    if (std::string why = WhyFoldersMayNotBeTrusted(item, supportFolder); !why.empty())
        return why;
    struct stat named {};
    if (stat(item.c_str(), &named) != 0)
        return "it cannot be found";
    return WhyNotTheUsers(named, false);  // what a link names
}

// A program is never opened as a document, even if the application could open it: the program test
// comes first. fPath is initialized from fItem and then read, so the three members must stay
// declared in this order.
CStartupItem::CStartupItem(const SupportFolderItem& item, bool isFolder, bool queued)
    : fItem(item), fPath(fItem.resolved), fOpenWithApplication(!IsProgram(fPath) && OpensAsDocument(fPath, isFolder)),
      fQueued(queued) {}

void CStartupItem::Add(const SupportFolderItem& found, bool isFolder, bool runNow) {
    auto* item = new CStartupItem(found, isFolder, !runNow);
    if (runNow) {
        item->Run();
        delete item;
        return;
    }
    // From here the item owns itself through its timer, and TimerFired deletes it. If no timer can
    // be made it runs now, so that it is not lost.
    item->fTimer.reset(CTimer::NewTimer(item, 0, nullptr, 0.0, false));
    if (!item->fTimer) {
        item->Run();
        delete item;
    }
}

void CStartupItem::TimerFired(CTimer*, UInt32, void*) {
    Run();
    delete this;  // with its timer
}

void CStartupItem::Run() {
    // Whoever could change the item or a folder on its way could run code as the user.
    if (const std::string why = WhySupportItemMayNotRun(fItem.path, fItem.supportFolder); !why.empty()) {
        DebugLogAppendFormat(kDebugLogAtOnce, CFSTR("The support folder item %s was skipped: %s\n"),
                             fItem.path.c_str(), why.c_str());
        return;
    }
    // The link must still name what it named when the item was queued.
    std::error_code error;
    // On failure canonical gives an empty path, which differs from fPath, so a target that has
    // vanished is caught here as well.
    if (std::filesystem::canonical(fItem.path, error).string() != fPath) {
        LogItem(fItem.path, "changed before it ran", fnfErr);
        return;
    }
    OSStatus status = noErr;
    if (fOpenWithApplication)
        status = SendLaunchEventToSelf({fPath});
    else if (!IsProgram(fPath))
        status = errAEEventNotHandled;
    else if (fQueued)
        status = LaunchSupportProgram(fPath);
    else
        status = RunSupportProgram(fPath, std::chrono::seconds(10));
    if (status)
        LogItem(fPath, status == errAEEventNotHandled ? "is neither a program nor a document" : "did not run", status);
}

void RunSupportFolderItems(const char* folderName, bool* done, bool includeFolders, bool runNow) {
    if (*done)
        return;
    *done = true;
    auto name = Adopt(CFStringCreateWithUTF8(folderName));
    FSRef folder;
    if (FindSupportSubfolderNamed(kUserDomain, const_cast<NSString*>(name.Get()), false, &folder) != noErr)
        return;
    const std::filesystem::path folderPath = _FSRefGetPath(&folder);
    std::vector<std::filesystem::path> items;
    std::error_code error;
    // A folder that cannot be opened gives an empty loop because of the error argument. Names with
    // a leading dot, such as .DS_Store, are left out.
    for (const auto& entry : std::filesystem::directory_iterator(folderPath, error))
        if (const std::string leaf = entry.path().filename().string(); !leaf.empty() && leaf[0] != '.')
            items.push_back(entry.path());
    // The directory is read in no particular order. Sorting compares characters, not numbers, so
    // "10 b" runs before "2 a".
    std::sort(items.begin(), items.end());
    for (const std::filesystem::path& item : items) {
        // A link stands for what it names, followed to its end.
        const std::filesystem::path resolved = std::filesystem::canonical(item, error);
        if (error) {
            LogItem(item.string(), "names nothing", fnfErr);
            continue;
        }
        const bool isFolder = std::filesystem::is_directory(resolved, error);
        if (isFolder && !includeFolders)
            continue;
        CStartupItem::Add({item.string(), resolved.string(), folderPath.parent_path().string()}, isFolder, runNow);
    }
}
