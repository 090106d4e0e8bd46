/*
 * Answers file system questions with direct POSIX calls: folder listing, existence tests, and
 * copies that are forwarded to _NSFileManagerCopyItemAtURL. The only state is the optional copy
 * question, which belongs to one manager; set on the shared manager it would apply to everybody's
 * copies, so a caller with its own question takes a newManager.
 */
#include "Foundation/NSFileManager.h"

#include "Foundation/NSFileManagerCopying.h"

#include <algorithm>
#include <cerrno>
#include <dirent.h>
#include <string>
#include <sys/stat.h>
#include <vector>

NSFileManager* NSFileManager::defaultManager() {
    static NSFileManager* const manager = [] {
        auto* made = new NSFileManager();
        made->makeImmortal();
        return made;
    }();
    return manager;
}

NSArray* NSFileManager::contentsOfDirectoryAtURL(const NSURL* url, const NSArray*, NSDirectoryEnumerationOptions options,
                                                 NSError** error) const {
    std::string folder = url && url->isFileURL() ? _CFURLGetFileSystemPath(url) : std::string();
    DIR* listing = folder.empty() ? nullptr : opendir(folder.c_str());
    if (!listing) {
        // An empty folder string means the URL was null, not a file URL or had no path; opendir
        // was not called then, so errno says nothing and EINVAL stands in.
        if (error)
            *error = NSError::errorWithDomain(kCFErrorDomainPOSIX, folder.empty() ? EINVAL : errno, nullptr);
        return nullptr;
    }
    std::vector<std::string> names;
    while (dirent* entry = readdir(listing)) {
        std::string name = entry->d_name;
        if (name == "." || name == "..")
            continue;
        if ((options & NSDirectoryEnumerationSkipsHiddenFiles) && name[0] == '.')
            continue;
        names.push_back(std::move(name));
    }
    closedir(listing);
    // readdir gives no particular order; sorting by bytes makes the result repeatable, with "B"
    // before "a".
    std::sort(names.begin(), names.end());
    NSMutableArray* items = NSMutableArray::arrayWithCapacity(names.size());
    // The root already ends in a slash; adding another would give "//name".
    std::string prefix = folder == "/" ? folder : folder + "/";
    for (const std::string& name : names) {
        std::string path = prefix + name;
        struct stat info;
        // stat follows links, so a link to a folder is listed as a folder; a dangling link fails
        // the call and is listed as a non-folder.
        bool isFolder = stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
        NSURL* item = NSURL::fileURLWithFileSystemRepresentation(path.c_str(), isFolder, nullptr);
        if (item)
            items->addObject(item);
    }
    return items;
}

bool NSFileManager::fileExistsAtPath(const NSString* path, bool* isDirectory) const {
    struct stat info;
    bool exists = path && stat(CFStringGetUTF8(path).c_str(), &info) == 0;
    // info is filled only when stat succeeded, hence the test of exists first.
    if (isDirectory)
        *isDirectory = exists && S_ISDIR(info.st_mode);
    return exists;
}

bool NSFileManager::copyItemAtURL(const NSURL* source, const NSURL* destination, NSError** error) const {
    return _NSFileManagerCopyItemAtURL(source, destination, error, fShouldCopy);
}

NSFileManager* NSFileManager::newManager() { return new NSFileManager(); }
