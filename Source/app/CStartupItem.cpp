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
    return application && url && application->GetDocumentClassForFile(url.Get(), 0, 1) != 0;
}

void LogItem(const std::string& path, const char* what, OSStatus status) {
    DebugLogAppendFormat(kDebugLogAtOnce, CFSTR("The support folder item %s %s (%d)\n"), path.c_str(), what,
                         int(status));
}

}  // namespace

std::string WhySupportItemMayNotRun(const std::string& path) {
    struct stat info {};
    if (stat(path.c_str(), &info) != 0)
        return "it cannot be found";
    if (info.st_uid != geteuid())
        return "it is not yours";
    if (info.st_mode & (S_IWGRP | S_IWOTH))
        return "others may change it";
    return {};
}

CStartupItem::CStartupItem(std::string path, bool isFolder, bool queued)
    : fPath(std::move(path)), fOpenWithApplication(!IsProgram(fPath) && OpensAsDocument(fPath, isFolder)),
      fQueued(queued) {}

void CStartupItem::Add(const std::string& path, bool isFolder, bool runNow) {
    auto* item = new CStartupItem(path, isFolder, !runNow);
    if (runNow) {
        item->Run();
        delete item;
        return;
    }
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
    if (const std::string why = WhySupportItemMayNotRun(fPath); !why.empty()) {
        DebugLogAppendFormat(kDebugLogAtOnce, CFSTR("The support folder item %s was skipped: %s\n"), fPath.c_str(),
                             why.c_str());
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
    std::vector<std::filesystem::path> items;
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator(_FSRefGetPath(&folder), error))
        if (const std::string leaf = entry.path().filename().string(); !leaf.empty() && leaf[0] != '.')
            items.push_back(entry.path());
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
        CStartupItem::Add(resolved.string(), isFolder, runNow);
    }
}
