/*
 * Turns a file reference into a dictionary that can be stored, and turns such a dictionary back
 * into a reference. Creating a record collects a volume bookmark, the parent folder's node ID, the
 * item's name and its URL string, and fails if one of them cannot be had. Resolving works from the
 * strongest clue to the weakest: the volume, then the folder by its ID, then the name in that
 * folder, and last the plain path from the URL. The helpers keep no state between calls; the
 * search budget is passed down by pointer so that one resolution shares it.
 */
#include "documents/FileReferenceRecords.h"

#include "CoreFoundation/CFURL.h"
#include "CoreServices/MountTable.h"
#include "Posix/PathComponents.h"
#include "documents/StoredDocumentValues.h"
#include "foundation/CFUtilities.h"
#include "foundation/ObjectRef.h"

#include <deque>
#include <dirent.h>
#include <sys/stat.h>
#include <utility>

namespace {

const CFStringRef kVolumeBookmarkKey = CFSTR("VolumeBookmark");
const CFStringRef kParentDirIDKey = CFSTR("ParentDirID");
const CFStringRef kFileNameKey = CFSTR("FileName");
const CFStringRef kFileURLStringKey = CFSTR("FileURLString");
const CFStringRef kMountPointKey = CFSTR("MountPoint");
const CFStringRef kDeviceKey = CFSTR("Device");
const CFStringRef kSourceKey = CFSTR("Source");

// How many folder entries one resolution may look at while searching, and
// how many folders above the recorded place the search starts from.
constexpr int kSearchBudget = 5000;
// With a recorded folder /a/b/c/d the search starts from /a/b/c, then /a/b, then /a.
constexpr int kSearchLevelsAbove = 3;

void SetStatus(OSErr* err, OSErr status) {
    if (err)
        *err = status;
}

ObjectRef<CFStringRef> StringFromUTF8(const std::string& text) { return Adopt(CFStringCreateWithUTF8(text)); }

CFDataRef CreateVolumeBookmark(const mounts::MountEntry& mount) {
    struct stat info;
    // The device number comes from stat on the mount point, the same source FindBookmarkedVolume
    // later compares it with.
    if (stat(mount.mountPoint.c_str(), &info) != 0)
        return nullptr;
    auto volume = Adopt(CFDictionaryCreateMutable(nullptr, 3, &kCFTypeDictionaryKeyCallBacks,
                                                  &kCFTypeDictionaryValueCallBacks));
    auto mountPoint = StringFromUTF8(mount.mountPoint);
    auto source = StringFromUTF8(mount.source);
    if (!volume || !mountPoint || !source || !SetStoredInteger(volume, kDeviceKey, static_cast<SInt64>(info.st_dev)))
        return nullptr;
    CFDictionarySetValue(volume, kMountPointKey, mountPoint.Get());
    CFDictionarySetValue(volume, kSourceKey, source.Get());
    // The bookmark is kept as one data value, so the record sees the volume's three fields as a
    // single opaque entry. The caller owns the result.
    return CreateBinaryPropertyListData(volume);
}

// The mount point of the bookmark's volume when that volume is mounted now.
bool FindBookmarkedVolume(CFTypeRef bookmark, std::string* mountPoint, dev_t* device) {
    if (!bookmark || CFGetTypeID(bookmark) != CFDataGetTypeID())
        return false;
    // Stored data may be damaged or hold another kind of property list, so the dictionary type is
    // asked for explicitly.
    auto volume = Adopt(static_cast<CFDictionaryRef>(
        CreatePropertyListOfTypeFromData(static_cast<CFDataRef>(bookmark), CFDictionaryGetTypeID())));
    CFStringRef point = CFDictionaryGetString(volume, kMountPointKey);
    CFStringRef source = CFDictionaryGetString(volume, kSourceKey);
    UInt64 storedDevice = 0;
    if (!point || !source || !GetStoredUInt64(volume, kDeviceKey, &storedDevice))
        return false;
    std::string path = CFStringGetUTF8(point);
    mounts::MountEntry mount;
    struct stat info;
    // The path must itself be a mount point. If the volume is gone but its folder remains, the
    // mount found for that path is a different one, such as "/", and the bookmark does not match.
    if (!mounts::MountOfPath(path, &mount) || mount.mountPoint != path || stat(path.c_str(), &info) != 0)
        return false;
    // Device numbers can change between boots; the source names the volume then.
    if (static_cast<UInt64>(info.st_dev) != storedDevice && mount.source != CFStringGetUTF8(source))
        return false;
    *mountPoint = path;
    *device = info.st_dev;
    return true;
}

bool IsUnder(const std::string& path, const std::string& root) {
    // The general test below looks for a slash just after the root, which fails for "/" because
    // the root already ends in one.
    if (root == "/")
        return !path.empty() && path[0] == '/';
    // The slash check keeps "/Volumes/AB" from counting as being under "/Volumes/A".
    return path == root || (path.size() > root.size() && path.compare(0, root.size(), root) == 0 &&
                            path[root.size()] == '/');
}

std::string ChildPath(const std::string& folder, const std::string& name) {
    return folder == "/" ? "/" + name : folder + "/" + name;
}

// The node ID as the File Manager gives it: 2 for the volume's root folder.
bool IsFolderWithNodeID(const std::string& path, const std::string& volumeRoot, dev_t device, UInt32 nodeID) {
    struct stat info;
    // lstat makes a symbolic link fail the folder test, and the device test rejects another
    // volume, where the same inode number may name an unrelated folder.
    if (lstat(path.c_str(), &info) != 0 || !S_ISDIR(info.st_mode) || info.st_dev != device)
        return false;
    // Node IDs are 32 bits wide, so the inode is cut to its low 32 bits here and in SearchBelow;
    // both sides of a comparison must be narrowed alike.
    UInt32 id = path == volumeRoot ? UInt32(fsRtDirID) : static_cast<UInt32>(info.st_ino);
    return id == nodeID;
}

// Breadth-first search below the folder, to the depth, for the folder with
// the node ID; symbolic links and other volumes are not entered.
std::string SearchBelow(const std::string& top, int depth, dev_t device, UInt32 nodeID, int* budget) {
    std::deque<std::pair<std::string, int>> pending{{top, 0}};
    while (!pending.empty() && *budget > 0) {
        auto [folder, level] = pending.front();
        pending.pop_front();
        DIR* listing = opendir(folder.c_str());
        // A folder that cannot be opened is passed over and the search goes on with the others.
        if (!listing)
            continue;
        while (dirent* entry = readdir(listing)) {
            std::string name = entry->d_name;
            if (name == "." || name == "..")
                continue;
            // Files use up the budget as well as folders. The entry that brings it to zero is not
            // examined, and the outer loop then ends too.
            if (--*budget <= 0)
                break;
            std::string path = ChildPath(folder, name);
            struct stat info;
            if (lstat(path.c_str(), &info) != 0 || !S_ISDIR(info.st_mode) || info.st_dev != device)
                continue;
            if (static_cast<UInt32>(info.st_ino) == nodeID) {
                closedir(listing);
                return path;
            }
            // The top is level 0, so depth 2 lists the top and its direct subfolders and can find
            // a folder up to two levels down.
            if (level + 1 < depth)
                pending.emplace_back(path, level + 1);
        }
        closedir(listing);
    }
    return {};
}

// The folder with the node ID on the volume: where it was recorded, else
// searched for under the folders above that place.
std::string FindFolder(const std::string& volumeRoot, dev_t device, UInt32 nodeID, const std::string& recordedPath) {
    // The root's ID is a fixed value and not its inode, so it is answered directly; SearchBelow
    // compares inodes and could not find it.
    if (nodeID == fsRtDirID)
        return volumeRoot;
    // A recorded path outside the volume, for example after it was mounted elsewhere, gives no
    // hint about the place, so the root takes its part.
    std::string near = IsUnder(recordedPath, volumeRoot) ? recordedPath : volumeRoot;
    if (IsFolderWithNodeID(near, volumeRoot, device, nodeID))
        return near;
    int budget = kSearchBudget;
    for (int depth = 1; depth <= kSearchLevelsAbove && near != volumeRoot && budget > 0; ++depth) {
        near = FolderOfPath(near);
        struct stat info;
        if (lstat(near.c_str(), &info) == 0 && S_ISDIR(info.st_mode) && info.st_dev == device) {
            // The depth grows with each step up so that the search still reaches one level below
            // the old place: for /a/b/c/d, two levels below /a/b/c, then three below /a/b. The
            // budget left over carries into the next round.
            std::string found = SearchBelow(near, depth + 1, device, nodeID, &budget);
            if (!found.empty())
                return found;
        }
    }
    // Without a usable recorded place the loop above did not run, as it started at the root. The
    // folder is then looked for within two levels of the root.
    if (recordedPath.empty() || !IsUnder(recordedPath, volumeRoot))
        return SearchBelow(volumeRoot, 2, device, nodeID, &budget);
    return {};
}

OSErr MakeRef(const std::string& path, FSRef* out) {
    // The leaf link is not followed, so a record made for a symbolic link resolves to the link and
    // not to its target.
    return static_cast<OSErr>(_FSPathMakeRef(path, kFSPathMakeRefDoNotFollowLeafSymlink, out, nullptr));
}

std::string PathOfURLString(CFTypeRef text) {
    if (!text || CFGetTypeID(text) != CFStringGetTypeID())
        return {};
    auto url = Adopt(CFURLCreateWithString(nullptr, static_cast<CFStringRef>(text), nullptr));
    // An unparsable string or a URL of another scheme gives an empty path, which the resolver
    // takes as having no recorded place.
    return url && url->isFileURL() ? _CFURLGetFileSystemPath(url) : std::string();
}

}  // namespace

CFDictionaryRef CreateFileReferenceRecord(const FSRef* file, UInt32, OSErr* err) {
    SetStatus(err, noErr);
    if (!file) {
        SetStatus(err, paramErr);
        return nullptr;
    }
    std::string path = _FSRefGetPath(file);
    FSCatalogInfo info{};
    HFSUniStr255 name{};
    // The parent ID and the name come from one call, so they describe the same moment.
    if (path.empty() || FSGetCatalogInfo(file, kFSCatInfoParentDirID, &info, &name, nullptr, nullptr) != noErr) {
        SetStatus(err, errFSBadFSRef);
        return nullptr;
    }
    mounts::MountEntry mount;
    auto bookmark = Adopt(mounts::MountOfPath(path, &mount) ? CreateVolumeBookmark(mount) : nullptr);
    auto fileName = Adopt(CFStringCreateWithCharacters(nullptr, name.unicode, name.length));
    auto url = Adopt(CFURLCreateFromFSRef(nullptr, file));
    auto record = Adopt(CFDictionaryCreateMutable(nullptr, 4, &kCFTypeDictionaryKeyCallBacks,
                                                  &kCFTypeDictionaryValueCallBacks));
    if (!bookmark || !fileName || !url || !record || !SetStoredInteger(record, kParentDirIDKey, info.parentDirID)) {
        SetStatus(err, coreFoundationUnknownErr);
        return nullptr;
    }
    CFDictionarySetValue(record, kVolumeBookmarkKey, bookmark.Get());
    CFDictionarySetValue(record, kFileNameKey, fileName.Get());
    CFDictionarySetValue(record, kFileURLStringKey, CFURLGetString(url));
    // Detach hands the single reference over to the caller.
    return record.Detach();
}

OSErr ResolveFileReferenceRecord(CFDictionaryRef record, UInt32, FSRef* out) {
    if (!record || CFGetTypeID(record) != CFDictionaryGetTypeID() || !out)
        return paramErr;
    std::string recordedPath = PathOfURLString(CFDictionaryGetValue(record, kFileURLStringKey));
    std::string volumeRoot;
    dev_t device = 0;
    bool volumeFound = FindBookmarkedVolume(CFDictionaryGetValue(record, kVolumeBookmarkKey), &volumeRoot, &device);
    UInt32 parentID = 0;
    CFStringRef name = CFDictionaryGetString(record, kFileNameKey);
    if (volumeFound && name && GetStoredUInt32(record, kParentDirIDKey, &parentID)) {
        std::string itemName = CFStringGetUTF8(name);
        // The name must be one plain path component. A stored "../x" would otherwise lead out of
        // the folder that was found.
        if (!itemName.empty() && itemName.find('/') == std::string::npos && itemName != "." && itemName != "..") {
            std::string folder =
                FindFolder(volumeRoot, device, parentID, recordedPath.empty() ? "" : FolderOfPath(recordedPath));
            struct stat info;
            // lstat accepts a symbolic link whose target is missing, since the link itself is the
            // item. A failure here falls through to the recorded path.
            if (!folder.empty() && lstat(ChildPath(folder, itemName).c_str(), &info) == 0 &&
                MakeRef(ChildPath(folder, itemName), out) == noErr)
                return noErr;
        }
    }
    // The status of this last attempt is returned as it is, even when the volume was not found.
    if (!recordedPath.empty())
        return MakeRef(recordedPath, out);
    return volumeFound ? OSErr(fnfErr) : OSErr(nsvErr);
}
