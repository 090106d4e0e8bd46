/*
 * Answers questions about the item a file URL names, reading the file system on each call. Both
 * query functions first run ReadItem, which turns the URL into a path and one lstat result, and
 * then hand that Item to ValueFor, which picks the answer by key. Some keys need further system
 * calls for the parent folder, the volume, the Finder info or the type. Only a failure in ReadItem
 * is reported as an error; a key that has no value gives null, or is left out of the dictionary.
 */
#include "Foundation/NSURLResourceValues.h"

#include "CoreFoundation/CFArray.h"
#include "CoreFoundation/CFData.h"
#include "CoreFoundation/CFDictionary.h"
#include "CoreFoundation/CFNumber.h"
#include "CoreServices/UTType.h"

#include <QStorageInfo>
#include <QString>

#include <sys/stat.h>
#include <sys/xattr.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

NSString* const NSURLNameKey = NSSTR("NSURLNameKey");
NSString* const NSURLLocalizedNameKey = NSSTR("NSURLLocalizedNameKey");
NSString* const NSURLPathKey = NSSTR("_NSURLPathKey");
NSString* const NSURLIsRegularFileKey = NSSTR("NSURLIsRegularFileKey");
NSString* const NSURLIsDirectoryKey = NSSTR("NSURLIsDirectoryKey");
NSString* const NSURLIsSymbolicLinkKey = NSSTR("NSURLIsSymbolicLinkKey");
NSString* const NSURLIsVolumeKey = NSSTR("NSURLIsVolumeKey");
NSString* const NSURLIsHiddenKey = NSSTR("NSURLIsHiddenKey");
NSString* const NSURLFileSizeKey = NSSTR("NSURLFileSizeKey");
NSString* const NSURLParentDirectoryURLKey = NSSTR("NSURLParentDirectoryURLKey");
NSString* const NSURLFileResourceIdentifierKey = NSSTR("NSURLFileResourceIdentifierKey");
NSString* const NSURLVolumeIdentifierKey = NSSTR("NSURLVolumeIdentifierKey");
NSString* const NSURLVolumeURLKey = NSSTR("NSURLVolumeURLKey");
NSString* const NSURLVolumeNameKey = NSSTR("NSURLVolumeNameKey");
NSString* const NSURLTypeIdentifierKey = NSSTR("NSURLTypeIdentifierKey");
NSString* const kNSURLFinderInfoKey = NSSTR("_NSURLFinderInfoKey");

namespace {

// Passes an owned reference to the autorelease pool and drops the const. Use it only on results of
// Create functions: a borrowed object would be released once too often.
template <class T> T* Autoreleased(const T* object) {
    return const_cast<T*>(static_cast<const T*>(CFAutorelease(object)));
}

constexpr const char kFinderInfoAttribute[] = "user.com.apple.FinderInfo";
constexpr size_t kFinderInfoSize = 32;

// The item a URL names, read once per question.
struct Item {
    std::string path;
    struct stat info {};
};

// Nests the POSIX error inside the Cocoa one, so callers can still see the exact errno. The path
// entry is left out when there is no path.
NSError* ReadingError(const std::string& path, int posixError, NSInteger cocoaCode) {
    NSError* underlying = NSError::errorWithDomain(NSPOSIXErrorDomain, posixError, nullptr);
    NSMutableDictionary* userInfo = NSMutableDictionary::dictionary();
    userInfo->setObject(underlying, NSUnderlyingErrorKey);
    if (!path.empty())
        userInfo->setObject(Autoreleased(CFStringCreateWithUTF8(path)), NSFilePathErrorKey);
    return NSError::errorWithDomain(NSCocoaErrorDomain, cocoaCode, userInfo);
}

NSInteger CocoaCodeForErrno(int error) {
    switch (error) {
    case ENOENT:
    // ENOTDIR means the path runs through something that is not a folder, so the item cannot exist
    // there either.
    case ENOTDIR:
        return NSFileReadNoSuchFileError;
    case EACCES:
    case EPERM:
        return NSFileReadNoPermissionError;
    default:
        return NSFileReadUnknownError;
    }
}

// Uses lstat, so a symbolic link is described as itself and not as its target. The error is
// written only on failure and may be null.
bool ReadItem(const NSURL* url, Item* item, NSError** error) {
    if (!url || !url->isFileURL()) {
        if (error)
            *error = NSError::errorWithDomain(NSCocoaErrorDomain, NSFileReadUnsupportedSchemeError, nullptr);
        return false;
    }
    item->path = _CFURLGetFileSystemPath(url);
    // With a trailing slash lstat would follow a link, and NameOf would return an empty name.
    // "/tmp/a//" becomes "/tmp/a"; the size test keeps "/" whole.
    while (item->path.size() > 1 && item->path.back() == '/')
        item->path.pop_back();
    if (!item->path.empty() && lstat(item->path.c_str(), &item->info) == 0)
        return true;
    // An empty path never reached lstat, so errno would be left over from some earlier call;
    // ENOENT stands in for it. Otherwise errno is saved before building the error can change it.
    int posixError = item->path.empty() ? ENOENT : errno;
    if (error)
        *error = ReadingError(item->path, posixError, CocoaCodeForErrno(posixError));
    return false;
}

NSString* StringFromPath(const std::string& path) { return Autoreleased(CFStringCreateWithUTF8(path)); }

std::string NameOf(const std::string& path) {
    if (path == "/")
        return path;
    size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// Works on the text alone: "/a/b" gives "/a" and "/a" gives "/". The root and a path without a
// slash give an empty string, which callers take as "no parent" and which ends the loop in
// MountPointOf.
std::string ParentOf(const std::string& path) {
    size_t slash = path.find_last_of('/');
    if (slash == std::string::npos || path == "/")
        return {};
    return slash == 0 ? "/" : path.substr(0, slash);
}

// The parent folder with the links in its path resolved (the folder the item
// really sits in); the lexical parent when it cannot be resolved.
std::string ResolvedParentOf(const std::string& path) {
    std::string parent = ParentOf(path);
    if (parent.empty())
        return parent;
    // With a null buffer realpath allocates the result with malloc, hence free as the deleter.
    std::unique_ptr<char, decltype(&free)> resolved(realpath(parent.c_str(), nullptr), &free);
    return resolved ? std::string(resolved.get()) : parent;
}

// A folder counts as a volume root when it lies on another device than its parent: /mnt/usb on
// device 9 under /mnt on device 2 is one. A folder with no parent, such as "/", always is.
bool IsVolumeRoot(const Item& item) {
    if (!S_ISDIR(item.info.st_mode))
        return false;
    std::string parent = ParentOf(item.path);
    if (parent.empty())
        return true;
    struct stat parentInfo {};
    if (lstat(parent.c_str(), &parentInfo) != 0)
        return false;
    return parentInfo.st_dev != item.info.st_dev || parentInfo.st_ino == item.info.st_ino;
}

// Climbs from the item, or from its parent if it is not a folder, to the first volume root. With a
// volume at /mnt/usb, "/mnt/usb/d/a.txt" tries "/mnt/usb/d" and then "/mnt/usb". A failing lstat
// on the way gives an empty string.
std::string MountPointOf(const Item& item) {
    std::string path = S_ISDIR(item.info.st_mode) ? item.path : ParentOf(item.path);
    while (!path.empty()) {
        Item candidate{path, {}};
        if (lstat(path.c_str(), &candidate.info) != 0)
            return {};
        if (IsVolumeRoot(candidate))
            return path;
        path = ParentOf(path);
    }
    return {};
}

NSNumber* Boolean(bool value) { return NSNumber::numberWithBool(value); }

// Inode numbers repeat between volumes, so the device goes in as well. Two hard links to one file
// give equal data.
NSData* FileResourceIdentifier(const struct stat& info) {
    UInt64 identifier[2] = {static_cast<UInt64>(info.st_dev), static_cast<UInt64>(info.st_ino)};
    return NSData::dataWithBytes(identifier, sizeof identifier);
}

NSData* FinderInfo(const std::string& path) {
    UInt8 bytes[kFinderInfoSize] = {};
    // The result is 32 bytes in every case. A missing or longer attribute makes the call fail and
    // a shorter one returns a smaller count; both give zeros, and the memset also wipes a partial
    // read.
    if (lgetxattr(path.c_str(), kFinderInfoAttribute, bytes, sizeof bytes) != static_cast<ssize_t>(sizeof bytes))
        memset(bytes, 0, sizeof bytes);
    return NSData::dataWithBytes(bytes, sizeof bytes);
}

NSString* VolumeName(const std::string& mountPoint) {
    if (mountPoint.empty())
        return nullptr;
    QStorageInfo storage(QString::fromStdString(mountPoint));
    QString name = storage.isValid() ? storage.name() : QString();
    // A volume without a label is named after the last part of its mount point, or "/" for the
    // root.
    if (name.isEmpty())
        return StringFromPath(NameOf(mountPoint));
    return StringFromPath(name.toStdString());
}

// Keys are compared by content, so an equal string made elsewhere works too. An unknown key gives
// null, just like a known key without a value.
id ValueFor(const Item& item, const NSString* key) {
    const struct stat& info = item.info;
    if (key->isEqualToString(NSURLNameKey) || key->isEqualToString(NSURLLocalizedNameKey))
        return StringFromPath(NameOf(item.path));
    if (key->isEqualToString(NSURLPathKey))
        return StringFromPath(item.path);
    if (key->isEqualToString(NSURLIsRegularFileKey))
        return Boolean(S_ISREG(info.st_mode));
    if (key->isEqualToString(NSURLIsDirectoryKey))
        return Boolean(S_ISDIR(info.st_mode));
    if (key->isEqualToString(NSURLIsSymbolicLinkKey))
        return Boolean(S_ISLNK(info.st_mode));
    if (key->isEqualToString(NSURLIsVolumeKey))
        return Boolean(IsVolumeRoot(item));
    if (key->isEqualToString(NSURLIsHiddenKey))
        return Boolean(NameOf(item.path).starts_with('.') && item.path != "/");
    // Folders have no size value. For a symbolic link it is the size of the link itself.
    if (key->isEqualToString(NSURLFileSizeKey))
        return S_ISDIR(info.st_mode) ? nullptr : NSNumber::numberWithUnsignedLongLong(info.st_size);
    if (key->isEqualToString(NSURLParentDirectoryURLKey)) {
        std::string parent = ResolvedParentOf(item.path);
        return parent.empty() ? nullptr : NSURL::fileURLWithPath(StringFromPath(parent), true);
    }
    if (key->isEqualToString(NSURLFileResourceIdentifierKey))
        return FileResourceIdentifier(info);
    if (key->isEqualToString(NSURLVolumeIdentifierKey))
        return NSNumber::numberWithUnsignedLongLong(static_cast<unsigned long long>(info.st_dev));
    if (key->isEqualToString(NSURLVolumeURLKey)) {
        std::string mountPoint = MountPointOf(item);
        return mountPoint.empty() ? nullptr : NSURL::fileURLWithPath(StringFromPath(mountPoint), true);
    }
    if (key->isEqualToString(NSURLVolumeNameKey))
        return VolumeName(MountPointOf(item));
    if (key->isEqualToString(NSURLTypeIdentifierKey)) {
        CFStringRef type = _UTTypeCreateIdentifierForItemAtPath(item.path);
        return type ? Autoreleased(type) : nullptr;
    }
    if (key->isEqualToString(kNSURLFinderInfoKey))
        return FinderInfo(item.path);
    return nullptr;
}

}  // namespace

namespace NSURLResourceValues {

// The result is cleared first, so it is null on failure. True with a null result means that the
// item exists but has no value for the key.
bool getResourceValue(const NSURL* self, id* value, NSString* key, NSError** error) {
    if (value)
        *value = nullptr;
    Item item;
    if (!ReadItem(self, &item, error))
        return false;
    if (value && key)
        *value = ValueFor(item, key);
    return true;
}

// One lstat serves all the keys, so the values taken from it agree with each other. Entries that
// are not strings are skipped, and a null key array gives an empty dictionary.
NSDictionary* resourceValuesForKeys(const NSURL* self, const NSArray* keys, NSError** error) {
    Item item;
    if (!ReadItem(self, &item, error))
        return nullptr;
    NSMutableDictionary* values = NSMutableDictionary::dictionary();
    for (NSUInteger i = 0, count = keys ? keys->count() : 0; i < count; ++i) {
        auto* key = NSDynamicCast<NSString>(keys->objectAtIndex(i));
        if (id value = key ? ValueFor(item, key) : nullptr)
            values->setObject(value, key);
    }
    return values;
}

// No value is stored between queries, so there is nothing to remove.
void removeCachedResourceValueForKey(const NSURL*, NSString*) {}

void removeAllCachedResourceValues(const NSURL*) {}

}  // namespace NSURLResourceValues
