#include "app/SupportFolders.h"

#include "CoreFoundation/CFBundle.h"
#include "CoreServices/FileErrors.h"
#include "CoreServices/Folders.h"
#include "CoreServices/Resources.h"
#include "Foundation/NSLog.h"
#include "foundation/AppIdentity.h"
#include "foundation/CFStringUtilities.h"
#include "foundation/ObjectRef.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstring>
#include <mutex>
#include <string>
#include <vector>

#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr SInt16 kSupportStringList = 204;
constexpr SInt16 kDataFolderNameIndex = 1;
constexpr CFIndex kLongestName = 255;

// What the set-up found; guarded by gLock.
struct SupportState {
    bool setUp = false;
    OSStatus status = noErr;
    std::string user;   // the user's support folder
    std::string local;  // the local domain's, when it exists
    std::string data;   // the data folder in the user's
};

std::mutex gLock;
SupportState gState;
std::mutex gAliasedLock;
std::vector<std::string> gAliasedItems;  // paths, in the order found

std::string ProductName() { return CFStringGetUTF8(Adopt(CopyApplicationName())); }

bool IsFolder(const std::string& path) {
    struct stat info {};
    return stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

bool IsLink(const std::string& path) {
    struct stat info {};
    return lstat(path.c_str(), &info) == 0 && S_ISLNK(info.st_mode);
}

bool Exists(const std::string& path) {
    struct stat info {};
    return lstat(path.c_str(), &info) == 0;
}

OSStatus MakeRef(const std::string& path, FSRef* out) {
    if (!out)
        return noErr;
    return _FSPathMakeRef(path, kFSPathMakeRefDefaultOptions, out, nullptr);
}

OSStatus MakeFolderAt(const std::string& path) {
    if (mkdir(path.c_str(), 0700) == 0 || errno == EEXIST)
        return IsFolder(path) ? OSStatus(noErr) : OSStatus(dirNFErr);
    return errno == ENOENT ? OSStatus(dirNFErr) : OSStatus(ioErr);
}

// A link among the support items: refused, logged and remembered.
OSStatus RefuseLink(const std::string& path) {
    std::lock_guard lock(gAliasedLock);
    for (const std::string& known : gAliasedItems)
        if (known == path)
            return dirNFErr;
    gAliasedItems.push_back(path);
    NSLog(NSSTR("WARNING: the item at %s is an alias or symlink. This is no longer supported."), path.c_str());
    return dirNFErr;
}

// The path of the domain's Application Support folder and "Quillet" in it.
OSStatus SupportFolderPath(SInt16 domain, bool create, std::string* out) {
    const Folders::Domain where = domain == kUserDomain ? Folders::Domain::kUser : Folders::Domain::kLocal;
    std::string support;
    if (create) {
        if (OSStatus status = Folders::MakeFolder(Folders::Place::kApplicationSupport, where, &support))
            return status;
    } else {
        support = Folders::PathOf(Folders::Place::kApplicationSupport, where);
    }
    if (support.empty())
        return dirNFErr;
    std::string folder = support + "/" + ProductName();
    if (IsLink(folder) && !IsFolder(folder))
        return dirNFErr;  // a link to something that is not a folder
    if (!IsFolder(folder)) {
        if (!create || Exists(folder))
            return dirNFErr;
        if (OSStatus status = MakeFolderAt(folder))
            return status;
    }
    *out = folder;
    return noErr;
}

// The named item of a support folder: dirNFErr for a link; made as a folder when create is set.
OSStatus SubfolderPath(const std::string& folder, const std::string& name, bool create, std::string* out) {
    if (name.empty() || name.find('/') != std::string::npos || name == "." || name == "..")
        return bdNamErr;
    const std::string item = folder + "/" + name;
    if (IsLink(item))
        return RefuseLink(item);
    if (!Exists(item)) {
        if (!create)
            return fnfErr;
        if (OSStatus status = MakeFolderAt(item))
            return status;
    }
    *out = item;
    return noErr;
}

std::string DataFolderName() {
    return CFStringGetUTF8(Adopt(CFStringCreateFromStringListResource(nullptr, kSupportStringList,
                                                                       kDataFolderNameIndex)));
}

// The set-up, under gLock.
void SetUpLocked() {
    if (gState.setUp)
        return;
    gState = SupportState();
    gState.setUp = true;
    if (OSStatus status = SupportFolderPath(kUserDomain, true, &gState.user)) {
        gState.status = dirNFErr;
        (void)status;
        return;
    }
    const std::string dataName = DataFolderName();
    if (!dataName.empty())
        SubfolderPath(gState.user, dataName, true, &gState.data);
}

OSStatus WithFolder(const std::string SupportState::*member, OSStatus defaultResult, const SupportFolderBlock& block) {
    std::string folder;
    {
        std::lock_guard lock(gLock);
        SetUpLocked();
        if (gState.status)
            return gState.status;
        folder = gState.*member;
    }
    if (folder.empty())
        return defaultResult;
    if (!block)
        return noErr;
    FSRef ref;
    if (OSStatus status = MakeRef(folder, &ref))
        return status;
    return block(&ref);
}

NSURL* FolderURL(const std::string& path) {
    return NSURL::fileURLWithPath(NSString::stringWithUTF8String(path.c_str()), true);
}

}  // namespace

OSStatus FindSupportFolder(SInt16 domain, bool create, FSRef* out) {
    std::string folder;
    if (OSStatus status = SupportFolderPath(domain, create, &folder))
        return status;
    return MakeRef(folder, out);
}

OSStatus SupportFolderSetUpStatus() {
    std::lock_guard lock(gLock);
    SetUpLocked();
    return gState.status;
}

OSStatus InitSupportFolders() {
    std::lock_guard lock(gLock);
    SetUpLocked();
    std::string local;
    if (SupportFolderPath(kLocalDomain, false, &local) == noErr)
        gState.local = local;
    return noErr;
}

OSStatus WithSupportDataFolder(OSStatus defaultResult, const SupportFolderBlock& block) {
    return WithFolder(&SupportState::data, defaultResult, block);
}

OSStatus WithSupportFolder(OSStatus defaultResult, const SupportFolderBlock& block) {
    return WithFolder(&SupportState::user, defaultResult, block);
}

bool IsSupportDataFolderAvailable() { return WithSupportDataFolder(dirNFErr, nullptr) == noErr; }

OSStatus FindSupportSubfolderNamed(SInt16 domain, NSString* name, bool create, FSRef* out) {
    if (!name)
        return paramErr;
    CFStringRef text = static_cast<CFStringRef>(static_cast<const void*>(name));
    const CFIndex length = std::min(CFStringGetLength(text), kLongestName);
    auto clipped = Adopt(CFStringCreateWithSubstring(nullptr, text, CFRangeMake(0, length)));
    std::string folder, item;
    if (OSStatus status = SupportFolderPath(domain, create, &folder))
        return status;
    if (OSStatus status = SubfolderPath(folder, CFStringGetUTF8(clipped), create, &item))
        return status;
    return MakeRef(item, out);
}

OSStatus FindSupportSubfolderFromStringList(SInt16 domain, SInt16 listID, SInt16 index, bool create, FSRef* out) {
    auto name = Adopt(CFStringCreateFromStringListResource(nullptr, listID, index));
    if (!name || CFStringGetLength(name) == 0)
        return resNotFound;
    return FindSupportSubfolderNamed(domain, static_cast<NSString*>(const_cast<void*>(static_cast<const void*>(name.Get()))),
                                     create, out);
}

CFStringRef GetSupportDomainName(SInt16 domain) {
    switch (domain) {
    case -32768:
    case kLocalDomain:
        return CFSTR("LocalDomain");
    case kNetworkDomain:
        return CFSTR("NetworkDomain");
    case kUserDomain:
        return CFSTR("UserDomain");
    default:
        return CFSTR("UserPackageDomain");
    }
}

NSURL* SupportFolderURL(bool create) {
    std::string folder;
    if (SupportFolderPath(kUserDomain, create, &folder) == noErr)
        return FolderURL(folder);
    const std::string support = Folders::PathOf(Folders::Place::kApplicationSupport);
    return support.empty() ? nullptr : FolderURL(support + "/" + ProductName());
}

NSURL* SupportFolderItemURL(NSString* name, bool create) {
    if (!name)
        return SupportFolderURL(create);
    FSRef item;
    const std::string text = CFStringGetUTF8(static_cast<CFStringRef>(static_cast<const void*>(name)));
    if (FindSupportSubfolderNamed(kUserDomain, name, create, &item) == noErr)
        return FolderURL(_FSRefGetPath(&item));
    const std::string support = Folders::PathOf(Folders::Place::kApplicationSupport);
    return support.empty() ? nullptr : FolderURL(support + "/" + ProductName() + "/" + text);
}

NSURL* ApplicationLogsFolderURL(bool create) {
    const std::string library = Folders::PathOf(Folders::Place::kLibrary);
    if (library.empty())
        return nullptr;
    const std::string logs = library + "/Logs";
    const std::string folder = logs + "/" + ProductName();
    if (!create)
        return IsFolder(folder) ? FolderURL(folder) : nullptr;
    std::string made;
    OSStatus status = Folders::MakeFolder(Folders::Place::kLibrary, Folders::Domain::kUser, &made);
    if (!status)
        status = MakeFolderAt(logs);
    if (!status)
        status = MakeFolderAt(folder);
    if (status) {
        static std::once_flag reported;
        std::call_once(reported, [&] { NSLog(NSSTR("Error creating application logs folder: %s"), folder.c_str()); });
        return nullptr;
    }
    return FolderURL(folder);
}

NSArray* CopyAliasedSupportItems() {
    std::lock_guard lock(gAliasedLock);
    NSMutableArray* items = NSMutableArray::array();
    for (const std::string& path : gAliasedItems)
        items->addObject(FolderURL(path));
    return static_cast<NSArray*>(items->copy());
}

OSStatus CheckSupportItemAlias(FSRef* item, bool resolve) {
    if (!item)
        return paramErr;
    const std::string path = _FSRefGetPath(item);
    if (path.empty())
        return fnfErr;
    if (!IsLink(path))
        return noErr;
    if (!resolve)
        return RefuseLink(path);
    if (!IsFolder(path))
        return dirNFErr;
    char target[PATH_MAX];
    if (!realpath(path.c_str(), target))
        return dirNFErr;
    return MakeRef(target, item);
}

void ReleaseSupportFolders() {
    std::lock_guard lock(gLock);
    gState = SupportState();
}
