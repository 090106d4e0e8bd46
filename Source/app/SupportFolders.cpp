/*
 * Turns the support folder, its subfolders and the logs folder into paths and hands them out as
 * FSRefs or URLs, making them on request. WithFolder and the status calls go through SetUpLocked,
 * which works once under gLock and leaves its paths in gState; the Find and URL functions look at
 * the disk on each call and leave gState alone. Both routes meet in SupportFolderPath and
 * SubfolderPath, and the latter passes links to RefuseLink. InitSupportFolders belongs before any
 * call with create set, because the set-up seeds only a folder that did not exist before it.
 */
#include "app/SupportFolders.h"

#include "CoreFoundation/CFBundle.h"
#include "CoreServices/FileErrors.h"
#include "CoreServices/Folders.h"
#include "CoreServices/Resources.h"
#include "CoreFoundation/NSLog.h"
#include "foundation/AppIdentity.h"
#include "foundation/CFStringUtilities.h"
#include "foundation/CFUtilities.h"
#include "documents/EmacsVariables.h"
#include "foundation/ObjectRef.h"

#include <algorithm>
#include <filesystem>
#include <functional>
#include <cerrno>
#include <climits>
#include <cstring>
#include <fstream>
#include <mutex>
#include <string>
#include <vector>

#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr CFIndex kLongestName = 255;

// What the set-up found; guarded by gLock.
struct SupportState {
    // True once a set-up was tried, also when it failed: the failure is then returned again
    // without a new attempt until ReleaseSupportFolders.
    bool setUp = false;
    OSStatus status = noErr;
    std::string user;   // the user's support folder
    // Filled by InitSupportFolders alone; SetUpLocked starts from a fresh state and leaves it
    // empty.
    std::string local;  // the local domain's, when it exists
    // Empty when the string list has no name for it, or when the item is a link or cannot be made;
    // the set-up still counts as successful then.
    std::string data;   // the data folder in the user's
};

// Not recursive: code that holds it must not call WithFolder, SupportFolderSetUpStatus or
// InitSupportFolders.
std::mutex gLock;
SupportState gState;
// A lock of its own because RefuseLink runs both with gLock held (during the set-up) and without
// it. The order is gLock first, then this one; nothing that holds this one takes gLock.
std::mutex gAliasedLock;
std::vector<std::string> gAliasedItems;  // paths, in the order found

std::string ProductName() { return CFStringGetUTF8(Adopt(CopyApplicationName())); }

// Follows links, so a link to a folder counts as a folder. IsLink and Exists look at the item
// itself, and the callers combine the two views.
bool IsFolder(const std::string& path) {
    struct stat info {};
    return stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

bool IsLink(const std::string& path) {
    struct stat info {};
    return lstat(path.c_str(), &info) == 0 && S_ISLNK(info.st_mode);
}

// True for a link whose target is gone as well, so such a name counts as taken.
bool Exists(const std::string& path) {
    struct stat info {};
    return lstat(path.c_str(), &info) == 0;
}

// A null out is allowed and turns the Find functions into plain tests of whether the folder can be
// had.
OSStatus MakeRef(const std::string& path, FSRef* out) {
    if (!out)
        return noErr;
    return _FSPathMakeRef(path, kFSPathMakeRefDefaultOptions, out, nullptr);
}

// Makes one level only; a missing parent gives dirNFErr. An item that is already there is success
// if it is a folder, which also covers another process making it between the caller's test and
// this call.
OSStatus MakeFolderAt(const std::string& path) {
    if (mkdir(path.c_str(), 0700) == 0 || errno == EEXIST)
        return IsFolder(path) ? OSStatus(noErr) : OSStatus(dirNFErr);
    return errno == ENOENT ? OSStatus(dirNFErr) : OSStatus(ioErr);
}

// A link among the support items: refused, logged and remembered.
OSStatus RefuseLink(const std::string& path) {
    std::lock_guard lock(gAliasedLock);
    // A path is logged and stored on its first refusal only; later refusals just return the
    // status.
    for (const std::string& known : gAliasedItems)
        if (known == path)
            return dirNFErr;
    gAliasedItems.push_back(path);
    NSLog(NSSTR("WARNING: the item at %s is an alias or symlink. This is no longer supported."), path.c_str());
    return dirNFErr;
}

// The path of the domain's Application Support folder and "Quillet" in it.
OSStatus SupportFolderPath(SInt16 domain, bool create, std::string* out) {
    // Any domain other than the user's, the network domain included, is looked up as the local
    // one.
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
        // Something that is not a folder already has the name: it is left in place, and create
        // does not replace it.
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
    // Keeps the result directly inside the folder: "a/b" or ".." would name something elsewhere.
    if (name.empty() || name.find('/') != std::string::npos || name == "." || name == "..")
        return bdNamErr;
    const std::string item = folder + "/" + name;
    // Tested before Exists, which is also true for links and would let one through. A link is
    // refused even when it leads to a folder.
    if (IsLink(item))
        return RefuseLink(item);
    // An existing item is accepted whatever its kind, so a plain file of that name gives its path
    // and noErr.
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
    return CFStringGetUTF8(Adopt(CFStringCreateFromStringListResource(nullptr, kSupportFolderNamesList,
                                                                       kDataFolderName)));
}

// --- Seeding and migration ------------------------------------------------------------------

// The bundle's resource file of that name; "" when it has none.
std::string BundleResourcePath(CFStringRef name) {
    // The type is null because the name already carries its extension.
    auto url = Adopt(CFBundleCopyResourceURL(CFBundleGetMainBundle(), name, nullptr, nullptr));
    char path[PATH_MAX] = {};
    if (!url || !CFURLGetFileSystemRepresentation(url, true, reinterpret_cast<UInt8*>(path), sizeof path))
        return std::string();
    return path;
}

// The names of the folders a new support folder gets: the array
// "SupportSubfolderNames" of the bundle's "<identifier>.SupportSubfolderNames.plist".
std::vector<std::string> SeedFolderNames() {
    std::vector<std::string> names;
    // Borrowed from the bundle, so it is not adopted; the objects made by Create and Copy calls
    // are.
    CFStringRef identifier = CFBundleGetIdentifier(CFBundleGetMainBundle());
    auto resource = Adopt(CFStringCreateWithFormat(nullptr, nullptr, CFSTR("%@.SupportSubfolderNames"),
                                                   identifier ? identifier : CFSTR("")));
    OSStatus err = noErr;
    auto list = Adopt(CFDictionaryCreateFromMainBundleResource(nullptr, resource, &err));
    auto array = list ? static_cast<CFArrayRef>(CFDictionaryGetValue(list, CFSTR("SupportSubfolderNames"))) : nullptr;
    // The type is checked before the count is taken, since the property list may hold something
    // else under the key; the result is then an empty list.
    for (CFIndex i = 0; array && CFGetTypeID(array) == CFArrayGetTypeID() && i < CFArrayGetCount(array); ++i) {
        auto name = static_cast<CFStringRef>(CFArrayGetValueAtIndex(array, i));
        // An entry that is not a string is passed over and the names after it still count.
        if (!name || CFGetTypeID(name) != CFStringGetTypeID())
            continue;
        const std::string text = CFStringGetUTF8(name);
        if (text.empty())
            break;  // a name that cannot be had ends the list
        names.push_back(text);
    }
    return names;
}

// Copies the bundle's file into the folder, read-only. With onlyIfNewer,
// only when the bundle's "version" variable is above the copy's (0 without one).
void CopyBundleFileToSupportFolder(CFStringRef resource, const std::string& folder, bool onlyIfNewer) {
    const std::string source = BundleResourcePath(resource);
    if (source.empty())
        return;
    const std::string destination = folder + "/" + CFStringGetUTF8(resource);
    // A missing copy has version 0, so a bundle file needs at least version 1 to be copied for the
    // first time here. With 3 in the bundle, a copy at 2 is replaced and a copy at 3 stays.
    if (onlyIfNewer && GetTextFileVersion(source) <= GetTextFileVersion(destination))
        return;
    std::error_code error;
    // An earlier copy was left at 0444 and could not be overwritten without this. On the first
    // copy there is no file to change; that error does not matter, as copy_file sets the variable
    // anew.
    std::filesystem::permissions(destination, std::filesystem::perms::owner_write, std::filesystem::perm_options::add,
                                 error);
    std::filesystem::copy_file(source, destination, std::filesystem::copy_options::overwrite_existing, error);
    if (!error)
        chmod(destination.c_str(), 0444);
}

// Copies the folder's items into the destination, leaving items of the same
// name there alone; files the filter takes go to the alternate destination.
OSStatus CopyFolderItems(const std::string& destination, const std::string& source, const std::string& alternate,
                         const std::function<bool(const std::string&)>& filter) {
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator(source, error)) {
        const std::string name = entry.path().filename().string();
        // Hidden items such as ".DS_Store" are not carried over.
        if (name.empty() || name[0] == '.')
            continue;
        // The filter comes last because it reads the file; folders are not offered to it and go to
        // the destination.
        const bool toAlternate = filter && !alternate.empty() && !entry.is_directory(error) && filter(entry.path().string());
        const std::filesystem::path target = std::filesystem::path(toAlternate ? alternate : destination) / name;
        // Keeps what the user already has, and lets a repeated migration pass over items an
        // earlier attempt copied.
        if (Exists(target.string()))
            continue;
        std::filesystem::copy(entry.path(), target, std::filesystem::copy_options::recursive, error);
        // The first failure ends the copying; items copied before it remain.
        if (error)
            return ioErr;
    }
    return error ? OSStatus(ioErr) : OSStatus(noErr);
}

// A text factory that lists its sources: a property list with a non-empty
// "TextTransformSources" array.
bool IsTextFactoryWithSources(const std::string& path) {
    auto url = Adopt(CFURLCreateFromFileSystemRepresentation(nullptr, reinterpret_cast<const UInt8*>(path.data()),
                                                             CFIndex(path.size()), false));
    OSStatus err = noErr;
    auto list = Adopt(url ? CFDictionaryCreateFromPropertyListURL(nullptr, url, &err) : nullptr);
    auto sources = list ? static_cast<CFArrayRef>(CFDictionaryGetValue(list, CFSTR("TextTransformSources"))) : nullptr;
    // A file that is no property list ends up here with a null list and gives false, so the filter
    // can be asked about any file.
    return sources && CFGetTypeID(sources) == CFArrayGetTypeID() && CFArrayGetCount(sources) > 0;
}

// Moves the items of older layouts into the current one, once: the marker
// file "SupportFolderMigration.txt" says it was done. The old folders stay.
void MigrateOlderLayout(const std::string& folder) {
    // The marker is written last, after each copy has succeeded. A return before that leaves it
    // out, and the next set-up tries again.
    if (Exists(folder + "/SupportFolderMigration.txt"))
        return;
    std::string scripts, filters;
    if (SubfolderPath(folder, "Scripts", true, &scripts) || SubfolderPath(folder, "Text Filters", true, &filters))
        return;
    if (const std::string unix = folder + "/Unix Support"; IsFolder(unix)) {
        if (IsFolder(unix + "/Unix Scripts") && CopyFolderItems(scripts, unix + "/Unix Scripts", "", nullptr))
            return;
        if (IsFolder(unix + "/Unix Filters") && CopyFolderItems(filters, unix + "/Unix Filters", "", nullptr))
            return;
    }
    // Factories that list their own sources go to Scripts, the other items to Text Filters.
    if (const std::string factories = folder + "/Text Factories"; IsFolder(factories))
        if (CopyFolderItems(filters, factories, scripts, IsTextFactoryWithSources))
            return;
    // Copied under the version rule, so the bundle's file must carry a version above 0; without
    // the marker the migration would run again at each set-up.
    CopyBundleFileToSupportFolder(CFSTR("SupportFolderMigration.txt"), folder, true);
}

// The set-up, under gLock.
void SetUpLocked() {
    if (gState.setUp)
        return;
    gState = SupportState();
    // Set before the work, so that the early return below also counts as done.
    gState.setUp = true;
    std::string existing;
    // Has to be asked before the next call, which makes the folder and would hide the difference
    // between a new and an existing one.
    const bool isNew = SupportFolderPath(kUserDomain, false, &existing) != noErr;
    if (SupportFolderPath(kUserDomain, true, &gState.user) != noErr) {
        gState.status = dirNFErr;
        return;
    }
    if (isNew) {
        for (const std::string& name : SeedFolderNames()) {
            std::string made;
            SubfolderPath(gState.user, name, true, &made);  // a failure leaves that folder out
        }
        // A new folder has no older layout to move in: never look for one.
        CopyBundleFileToSupportFolder(CFSTR("SupportFolderMigration.txt"), gState.user, true);
    }
    // A new folder gets the file whatever its version; an existing one only when the bundle's
    // version is higher.
    CopyBundleFileToSupportFolder(CFSTR("Read Me.txt"), gState.user, !isNew);
    const std::string dataName = DataFolderName();
    // On failure the path stays empty and the status stays noErr; WithSupportDataFolder then
    // answers with its caller's default.
    if (!dataName.empty())
        SubfolderPath(gState.user, dataName, true, &gState.data);
    if (!isNew && !gState.data.empty())
        MigrateOlderLayout(gState.user);
}

// Picks the user or data path through the member pointer, after running the set-up if it has not
// run yet.
OSStatus WithFolder(const std::string SupportState::*member, OSStatus defaultResult, const SupportFolderBlock& block) {
    std::string folder;
    {
        // The path is copied out and the lock released before the block runs, so the block may
        // itself call WithSupportFolder or WithSupportDataFolder without a deadlock.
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

SInt32 GetTextFileVersion(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    if (!file)
        return 0;
    const std::string bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    // Bytes that are not valid UTF-8 give no string, and the version is then 0 as for an
    // unreadable file.
    auto text = Adopt(CFStringCreateWithBytes(nullptr, reinterpret_cast<const UInt8*>(bytes.data()),
                                              CFIndex(bytes.size()), kCFStringEncodingUTF8, false));
    auto version = Adopt(text ? CopyEmacsVariable(text, CFSTR("version")) : nullptr);
    return version ? CFStringGetIntValue(version) : 0;
}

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

// A failed set-up is not reported here; SupportFolderSetUpStatus returns it. The local folder is
// only looked for, not made.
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

// With no block WithFolder stops once it knows the path, so only the set-up and the path decide
// the answer.
bool IsSupportDataFolderAvailable() { return WithSupportDataFolder(dirNFErr, nullptr) == noErr; }

OSStatus FindSupportSubfolderNamed(SInt16 domain, NSString* name, bool create, FSRef* out) {
    if (!name)
        return paramErr;
    CFStringRef text = static_cast<CFStringRef>(static_cast<const void*>(name));
    // A name of 300 units loses its last 45; a shorter one is copied whole.
    const CFIndex length = std::min(CFStringGetLength(text), kLongestName);
    auto clipped = Adopt(CFStringCreateWithSubstring(nullptr, text, CFRangeMake(0, length)));
    std::string folder, item;
    // With create this makes the support folder too, but without the seed folders and files, which
    // come from the set-up alone.
    if (OSStatus status = SupportFolderPath(domain, create, &folder))
        return status;
    if (OSStatus status = SubfolderPath(folder, CFStringGetUTF8(clipped), create, &item))
        return status;
    return MakeRef(item, out);
}

OSStatus FindSupportSubfolderFromStringList(SInt16 domain, SInt16 listID, SInt16 index, bool create, FSRef* out) {
    auto name = Adopt(CFStringCreateFromStringListResource(nullptr, listID, index));
    // An empty name is caught here to give resNotFound; further on it would give bdNamErr.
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
    // The folder cannot be had, so the URL names the place where it would be. Callers must not
    // take a URL as proof that the folder exists.
    const std::string support = Folders::PathOf(Folders::Place::kApplicationSupport);
    return support.empty() ? nullptr : FolderURL(support + "/" + ProductName());
}

NSURL* SupportFolderItemURL(NSString* name, bool create) {
    if (!name)
        return SupportFolderURL(create);
    FSRef item;
    const std::string text = CFStringGetUTF8(static_cast<CFStringRef>(static_cast<const void*>(name)));
    // Fails for a link, a bad name, or a missing item without create; "Scripts" missing then still
    // gives the URL ending in "/Scripts" below.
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
    // Made from the outside in, Library, then Logs, then the application's folder, since
    // MakeFolderAt makes one level; the first failure skips the rest.
    OSStatus status = Folders::MakeFolder(Folders::Place::kLibrary, Folders::Domain::kUser, &made);
    if (!status)
        status = MakeFolderAt(logs);
    if (!status)
        status = MakeFolderAt(folder);
    if (status) {
        // One line per process; later failures return null without logging.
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
    // The copy belongs to the caller and is a snapshot: links refused later do not appear in it.
    return static_cast<NSArray*>(items->copy());
}

OSStatus CheckSupportItemAlias(FSRef* item, bool resolve) {
    if (!item)
        return paramErr;
    const std::string path = _FSRefGetPath(item);
    if (path.empty())
        return fnfErr;
    // Looks at the last part of the path only; a link further up does not count.
    if (!IsLink(path))
        return noErr;
    // Without resolve a link is refused whatever it leads to, as in SubfolderPath.
    if (!resolve)
        return RefuseLink(path);
    if (!IsFolder(path))
        return dirNFErr;
    char target[PATH_MAX];
    // Resolves every link in the path, so the reference ends up naming the real folder.
    if (!realpath(path.c_str(), target))
        return dirNFErr;
    return MakeRef(target, item);
}

// Also clears the local path, which returns only with InitSupportFolders. The refused links are
// kept, so they are not logged a second time.
void ReleaseSupportFolders() {
    std::lock_guard lock(gLock);
    gState = SupportState();
}
