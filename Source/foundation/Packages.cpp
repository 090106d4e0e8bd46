/*
 * Looks up folders and display names inside package folders. The subfolder lookups go from the
 * installed list through PackageURLForSubfolder, which checks the name and the folder on disk.
 * Display names come from Info.plist or the file name and are kept in one process-wide cache
 * guarded by its mutex.
 */
#include "foundation/Packages.h"

#include "CoreFoundation/CFDictionary.h"
#include "CoreFoundation/NSLog.h"
#include "foundation/NSURL-Extensions.h"

#include <unistd.h>

#include <mutex>

namespace {

NSString* const kDisplayNameKey = NSSTR("DisplayName");

// The name becomes one path component, so anything that would name another level ("..", "a/b") is
// refused.
bool IsSingleFileName(const NSString* name) {
    if (!name || name->length() == 0 || name->isEqualToString(NSSTR(".")) || name->isEqualToString(NSSTR("..")))
        return false;
    for (UniChar c : name->view()) {
        // A zero character would end the path early in the C file functions.
        if (c == '/' || c == 0)
            return false;
    }
    return true;
}

struct DisplayNameCache {
    std::mutex lock;
    NSMutableDictionary* names = new NSMutableDictionary();  // package URL -> Info.plist keys -> values
};

DisplayNameCache& Cache() {
    // Not deleted at exit, so calls made during static destruction still find a live mutex and
    // dictionary.
    static DisplayNameCache* cache = new DisplayNameCache;  // lives for the process
    return *cache;
}

NSString* DisplayNameFromInfoPlist(const NSURL* package) {
    NSURL* infoPlist = package->URLByAppendingPathComponent(NSSTR("Contents"), true)
                           ->URLByAppendingPathComponent(NSSTR("Info.plist"), false);
    NSString* path = infoPlist ? infoPlist->path() : nullptr;
    NSDictionary* info = path ? NSDictionary::dictionaryWithContentsOfFile(path) : nullptr;
    // A package without an Info.plist is ordinary and passes silently; one that is there but did
    // not load is logged.
    if (!info && path && access(path->fileSystemRepresentation(), F_OK) == 0)
        NSLog(NSSTR("The package's Info.plist cannot be read: %@"), path);
    auto* name = info ? NSDynamicCast<NSString>(info->objectForKey(kDisplayNameKey)) : nullptr;
    // An empty name counts as none, so the caller falls back to the file name.
    return name && name->length() > 0 ? name : nullptr;
}

}  // namespace

NSArray* GetInstalledPackageURLs() {
    static NSArray* packages = [] {
        auto* list = static_cast<NSArray*>(NSArray::array()->copy());
        list->makeImmortal();
        return list;
    }();
    return packages;
}

NSURL* PackageURLForSubfolder(const NSURL* package, NSString* name) {
    if (!package || !package->isFileURL() || !IsSingleFileName(name))
        return nullptr;
    NSURL* folder =
        package->URLByAppendingPathComponent(NSSTR("Contents"), true)->URLByAppendingPathComponent(name, true);
    // The link is followed only for the folder test; the URL answered is still the one inside the
    // package.
    return folder && NSURLExtensions::isDirectory(NSURLExtensions::URLByResolvingSymlink(folder)) ? folder : nullptr;
}

NSArray* CopyPackageSubfolderURLs(NSString* name) {
    NSMutableArray* folders = new NSMutableArray();
    NSArray* packages = GetInstalledPackageURLs();
    for (NSUInteger i = 0; i < packages->count(); ++i) {
        // Packages without such a folder are skipped, so the result can be shorter than the
        // package list.
        if (NSURL* folder = PackageURLForSubfolder(NSDynamicCast<NSURL>(packages->objectAtIndex(i)), name))
            folders->addObject(folder);
    }
    return folders;
}

NSString* GetPackageDisplayName(const NSURL* package) {
    if (!package)
        return nullptr;
    DisplayNameCache& cache = Cache();
    // Held during the file read too, so two threads do not load the same package at once, but a
    // slow read delays other callers.
    std::lock_guard<std::mutex> guard(cache.lock);
    auto* keys = NSDynamicCast<NSMutableDictionary>(cache.names->objectForKey(package));
    if (keys) {
        // The extra retain and autorelease keep the string alive for the caller after the lock is
        // released.
        if (auto* cached = NSDynamicCast<NSString>(keys->objectForKey(kDisplayNameKey)))
            return static_cast<NSString*>(cached->retain()->autorelease());
    }
    NSString* name = package->isFileURL() ? DisplayNameFromInfoPlist(package) : nullptr;
    // Without a usable DisplayName, a package folder "Tools.bundle" is called "Tools".
    if (!name)
        name = package->lastPathComponent() ? package->lastPathComponent()->stringByDeletingPathExtension() : nullptr;
    if (!name)
        return nullptr;
    // The entry is made only once a name is found, so a failed lookup leaves nothing behind and is
    // tried again next time.
    if (!keys) {
        keys = NSMutableDictionary::dictionary();
        cache.names->setObject(keys, package);
    }
    // A fallback name is cached as well, so an Info.plist changed later has no effect until the
    // process restarts.
    keys->setObject(name, kDisplayNameKey);
    return name;
}
