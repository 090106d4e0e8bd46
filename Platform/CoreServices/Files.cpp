/*
 * Implements file references, catalog information, item creation and deletion, link resolution and
 * folder lookup on top of POSIX paths. A reference holds an id into a process-wide path table, the
 * item's device and inode, and a keyed check value. Calls that take a reference go through
 * ResolveRef, which verifies it and turns it back into a path; calls that start from a path make
 * it canonical first and then intern it. Finder information and resource fork sizes come from
 * extended attributes, and failures are reported through errno and OSStatusFromErrno.
 */
#include "CoreServices/Files.h"

#include "CoreFoundation/CFString.h"
#include "CoreServices/Folders.h"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <map>
#include <memory>
#include <mutex>
#include <sys/random.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>
#include <unordered_map>
#include <vector>

// Callers must pass errno before another library call can change it. Several of them turn dirNFErr
// into fnfErr afterwards, because for a path lookup a non-folder in the middle simply means the
// item is not there.
OSStatus OSStatusFromErrno(int error) {
    switch (error) {
    case 0:
        return noErr;
    case ENOENT:
        return fnfErr;
    case ENOTDIR:
        return dirNFErr;
    case EEXIST:
        return dupFNErr;
    case EACCES:
    case EPERM:
        return afpAccessDenied;
    case ENOSPC:
    case EDQUOT:
        return dskFulErr;
    case EBUSY:
    case ENOTEMPTY:
        return fBsyErr;
    case ENAMETOOLONG:
        return errFSNameTooLong;
    case EROFS:
        return wPrErr;
    case EIO:
        return ioErr;
    case EMFILE:
    case ENFILE:
        return tmfoErr;
    case ENOMEM:
        return memFullErr;
    case EINVAL:
        return paramErr;
    default:
        // A number without a case keeps its identity: an errno of 40 comes back as 100040.
        return kPOSIXErrorStatusBase + error;
    }
}

namespace {

constexpr const char* kFinderInfoAttribute = "user.com.apple.FinderInfo";
constexpr const char* kResourceForkAttribute = "user.com.apple.ResourceFork";
constexpr UInt32 kRefMagic = 0x514C6672;  // 'QLfr'

// ---------------------------------------------------------------------------
// The process-wide table of canonical paths. Ids start at 1; 0 is no path.

class PathTable {
public:
    // Gives one id per distinct path for the life of the process. Entries are not removed, so an
    // id held in an old reference keeps naming the same string. The first path is stored at index
    // 0 and gets id 1.
    UInt32 intern(const std::string& path) {
        std::lock_guard<std::mutex> lock(fMutex);
        auto found = fIds.find(path);
        if (found != fIds.end())
            return found->second;
        fPaths.push_back(path);
        auto id = static_cast<UInt32>(fPaths.size());
        fIds.emplace(path, id);
        return id;
    }

    // Copies the string out while the lock is held, since a concurrent intern may reallocate the
    // vector. Id 0 and ids beyond the table are refused, which leaves *path untouched.
    bool lookUp(UInt32 id, std::string* path) {
        std::lock_guard<std::mutex> lock(fMutex);
        if (id == 0 || id > fPaths.size())
            return false;
        *path = fPaths[id - 1];
        return true;
    }

private:
    // Guards both containers, which must change together: fIds maps a path to its position in
    // fPaths plus one.
    std::mutex fMutex;
    std::vector<std::string> fPaths;
    std::unordered_map<std::string, UInt32> fIds;
};

PathTable& Paths() {
    static PathTable* table = new PathTable;  // lives for the process: references may outlive statics
    return *table;
}

// ---------------------------------------------------------------------------
// The check value: SipHash-2-4 keyed with a secret of the process.

struct SecretKey {
    UInt64 k0 = 0, k1 = 0;
    SecretKey() {
        UInt64 words[2] = {0, 0};
        // A short read counts as failure too, so the key is taken from getrandom only when both
        // words were filled.
        if (getrandom(words, sizeof words, 0) != static_cast<ssize_t>(sizeof words)) {
            // No entropy source: still unpredictable enough across processes.
            words[0] = static_cast<UInt64>(getpid()) * 0x9E3779B97F4A7C15ULL ^ reinterpret_cast<uintptr_t>(this);
            words[1] = static_cast<UInt64>(time(nullptr)) * 0xC2B2AE3D27D4EB4FULL;
        }
        k0 = words[0];
        k1 = words[1];
    }
};

// The count must lie between 1 and 63; with 0 or 64 one of the shifts would be by the full width,
// which is undefined.
inline UInt64 Rotate(UInt64 x, int b) { return (x << b) | (x >> (64 - b)); }

// Hashes whole 64-bit words, so there are no leftover bytes to pad. Two rounds follow each word
// and four finish the hash; changing either number changes the check value of references made
// later but not of those already handed out.
UInt64 SipHash(const UInt64* words, size_t count) {
    // Created on the first call and then kept, so that references made and verified within one
    // process use the same key. The initialisation of a function-local static is thread-safe.
    static const SecretKey key;
    UInt64 v0 = 0x736f6d6570736575ULL ^ key.k0, v1 = 0x646f72616e646f6dULL ^ key.k1;
    UInt64 v2 = 0x6c7967656e657261ULL ^ key.k0, v3 = 0x7465646279746573ULL ^ key.k1;
    auto round = [&] {
        v0 += v1; v1 = Rotate(v1, 13); v1 ^= v0; v0 = Rotate(v0, 32);
        v2 += v3; v3 = Rotate(v3, 16); v3 ^= v2;
        v0 += v3; v3 = Rotate(v3, 21); v3 ^= v0;
        v2 += v1; v1 = Rotate(v1, 17); v1 ^= v2; v2 = Rotate(v2, 32);
    };
    for (size_t i = 0; i < count; ++i) {
        v3 ^= words[i];
        round();
        round();
        v0 ^= words[i];
    }
    // The closing block carries the input length in bytes in its top byte: three words give 24 <<
    // 56.
    UInt64 last = static_cast<UInt64>(count * 8) << 56;
    v3 ^= last;
    round();
    round();
    v0 ^= last;
    v2 ^= 0xff;
    for (int i = 0; i < 4; ++i)
        round();
    return v0 ^ v1 ^ v2 ^ v3;
}

// ---------------------------------------------------------------------------
// The layout inside FSRef.hidden.

struct RefLayout {
    // These fields are copied as raw bytes into FSRef.hidden, so their order and widths must agree
    // between MakeRef and ResolveRef. They add up to 32 bytes without padding.
    UInt32 magic;
    UInt32 pathID;
    UInt64 device;
    UInt64 inode;
    UInt64 check;
};
static_assert(sizeof(RefLayout) <= sizeof(FSRef));

// Covers the four identifying fields and leaves out check itself, so it gives the same answer
// before and after that field is filled. Magic and path id share one word: path id 1 yields
// 0x514C667200000001.
UInt64 CheckValue(const RefLayout& layout) {
    UInt64 words[3] = {(static_cast<UInt64>(layout.magic) << 32) | layout.pathID, layout.device, layout.inode};
    return SipHash(words, 3);
}

void MakeRef(UInt32 pathID, const struct stat& info, FSRef* ref) {
    RefLayout layout{kRefMagic, pathID, static_cast<UInt64>(info.st_dev), static_cast<UInt64>(info.st_ino), 0};
    layout.check = CheckValue(layout);
    // Clearing the whole reference first gives the bytes beyond the layout a fixed value, so equal
    // layouts produce byte-identical references.
    memset(ref, 0, sizeof *ref);
    memcpy(ref->hidden, &layout, sizeof layout);
}

// The path and status of a reference: errFSBadFSRef when it is not one of
// ours, fnfErr when its path no longer names the same item.
OSStatus ResolveRef(const FSRef* ref, std::string* path, struct stat* info = nullptr) {
    if (!ref)
        return paramErr;
    // The bytes are copied into a local because hidden may not be aligned for 64-bit fields.
    RefLayout layout;
    memcpy(&layout, ref->hidden, sizeof layout);
    // The magic and the check value are tested before the path id is used, so foreign or altered
    // bytes stop here. A zeroed reference fails on the magic.
    if (layout.magic != kRefMagic || layout.check != CheckValue(layout))
        return errFSBadFSRef;
    std::string found;
    if (!Paths().lookUp(layout.pathID, &found))
        return errFSBadFSRef;
    struct stat current;
    // lstat keeps a symbolic link as the item itself; with stat, a reference to a link would be
    // compared with its target's inode and rejected.
    if (lstat(found.c_str(), &current) != 0)
        return OSStatusFromErrno(errno) == dirNFErr ? OSStatus(fnfErr) : OSStatusFromErrno(errno);
    // The path exists but may name another item by now, for instance when a file was deleted and a
    // new one was put in its place. Device and inode together tell the two apart. The outputs are
    // filled after this test, so a failed call leaves them alone.
    if (static_cast<UInt64>(current.st_dev) != layout.device || static_cast<UInt64>(current.st_ino) != layout.inode)
        return fnfErr;
    *path = std::move(found);
    if (info)
        *info = current;
    return noErr;
}

// ---------------------------------------------------------------------------
// Paths.

std::string ParentPath(const std::string& path) {
    size_t slash = path.rfind('/');
    if (slash == std::string::npos || slash == 0)
        return "/";
    return path.substr(0, slash);
}

std::string LeafName(const std::string& path) {
    if (path == "/")
        return "/";
    size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

std::string RealPath(const std::string& path) {
    // realpath allocates its result with malloc, so it is released with free. On failure the
    // pointer is null and free is not run, and errno still holds the reason for the caller.
    std::unique_ptr<char, decltype(&free)> resolved(realpath(path.c_str(), nullptr), &free);
    return resolved ? std::string(resolved.get()) : std::string();
}

// The canonical absolute path of an item: every link resolved, or every link
// but the last component's. Sets errno and answers "" on failure.
std::string CanonicalPath(std::string path, bool followLeaf) {
    if (path.empty()) {
        errno = ENOENT;
        return {};
    }
    if (followLeaf)
        return RealPath(path);
    // Trailing slashes would leave an empty last component: "/a/link/" has to become "/a/link"
    // before the leaf is split off. A lone "/" is kept.
    while (path.size() > 1 && path.back() == '/')
        path.pop_back();
    std::string leaf = LeafName(path);
    // The root and the two dot names are not entries that can be kept as written, so they are
    // resolved in full.
    if (path == "/" || leaf == "." || leaf == "..")
        return RealPath(path);
    // The parent is resolved and the leaf appended unchanged. If /a is a link to /b, then
    // "/a/link" becomes "/b/link". Whether the leaf exists is not checked here;
    // RefForCanonicalPath finds that out with lstat.
    std::string parent = path.find('/') == std::string::npos ? std::string(".") : ParentPath(path);
    std::string realParent = RealPath(parent);
    if (realParent.empty())
        return {};
    return realParent == "/" ? "/" + leaf : realParent + "/" + leaf;
}

std::string UTF8FromUnits(const UniChar* units, UniCharCount length) {
    // The string borrows the caller's characters, and kCFAllocatorNull keeps it from freeing them.
    // It is released before returning, so it does not outlive the buffer.
    CFStringRef string = CFStringCreateWithCharactersNoCopy(kCFAllocatorDefault, units,
                                                            static_cast<CFIndex>(length), kCFAllocatorNull);
    std::string utf8 = CFStringGetUTF8(string);
    CFRelease(string);
    return utf8;
}

void NameFromUTF8(const std::string& name, HFSUniStr255* out) {
    CFStringRef string = CFStringCreateWithUTF8(name);
    CFIndex length = CFStringGetLength(string);
    // The record has room for 255 UTF-16 units; a longer name is cut here, whereas
    // FSGetHFSUniStrFromString refuses it.
    if (length > 255)
        length = 255;
    out->length = static_cast<UInt16>(length);
    CFStringGetCharacters(string, CFRangeMake(0, length), out->unicode);
    CFRelease(string);
}

// The path of a child, or bdNamErr for a name that is not one item's name.
OSStatus ChildPath(const FSRef* parentRef, UniCharCount nameLength, const UniChar* name, std::string* childPath) {
    // A null name is tolerated only with length 0, which then ends as an empty leaf and bdNamErr.
    if (!name && nameLength)
        return paramErr;
    std::string leaf = UTF8FromUnits(name, nameLength);
    // A slash or dot name would lead out of the parent or to more than one component, and an
    // embedded zero would cut the path short in the C calls.
    if (leaf.empty() || leaf == "." || leaf == ".." || leaf.find('/') != std::string::npos ||
        leaf.find('\0') != std::string::npos)
        return bdNamErr;
    // The limit counts UTF-8 bytes, not characters: 100 characters of three bytes each make 300
    // bytes and exceed a NAME_MAX of 255.
    if (leaf.size() > NAME_MAX)
        return errFSNameTooLong;
    std::string parent;
    struct stat parentInfo;
    // The parent is resolved after the name has passed, so a bad name is reported even when the
    // parent reference is stale. The child itself need not exist, since the create calls use this
    // too.
    OSStatus status = ResolveRef(parentRef, &parent, &parentInfo);
    if (status != noErr)
        return status;
    if (!S_ISDIR(parentInfo.st_mode))
        return errFSNotAFolder;
    *childPath = parent == "/" ? "/" + leaf : parent + "/" + leaf;
    return noErr;
}

// The path must already be canonical, because it is interned as given and later looked up again by
// ResolveRef. Both outputs are optional, and a link is described as itself rather than as its
// target.
OSStatus RefForCanonicalPath(const std::string& path, FSRef* ref, Boolean* isDirectory) {
    struct stat info;
    if (lstat(path.c_str(), &info) != 0)
        return OSStatusFromErrno(errno) == dirNFErr ? OSStatus(fnfErr) : OSStatusFromErrno(errno);
    if (ref)
        MakeRef(Paths().intern(path), info, ref);
    if (isDirectory)
        *isDirectory = S_ISDIR(info.st_mode);
    return noErr;
}

// ---------------------------------------------------------------------------
// Catalog fields.

SInt16 VolumeRefNumForDevice(dev_t device) {
    // Guards the map below, which hands out volume numbers in the order devices are first seen. A
    // number is stable within the process but may differ in the next run.
    static std::mutex mutex;
    static std::map<dev_t, SInt16> numbers;
    std::lock_guard<std::mutex> lock(mutex);
    // The root's device is entered before the first lookup so that it gets -100 whichever volume
    // is asked for first.
    if (numbers.empty()) {
        struct stat root;
        if (stat("/", &root) == 0)
            numbers.emplace(root.st_dev, -100);  // the start-up volume
    }
    auto found = numbers.find(device);
    if (found != numbers.end())
        return found->second;
    // The map's size supplies the next free number: with only the root entered, the next device
    // gets -101, then -102.
    auto number = static_cast<SInt16>(-100 - static_cast<int>(numbers.size()));
    numbers.emplace(device, number);
    return number;
}

bool IsVolumeRoot(const std::string& path, const struct stat& info) {
    if (path == "/")
        return true;
    struct stat parent;
    // A mount point lies on a different device from the folder that contains it. If the parent
    // cannot be examined, the item is treated as an ordinary one.
    return stat(ParentPath(path).c_str(), &parent) == 0 && parent.st_dev != info.st_dev;
}

UInt32 NodeID(const std::string& path, const struct stat& info) {
    // A volume's root has the fixed id fsRtDirID whatever its inode number; other items use the
    // low 32 bits of their inode.
    return IsVolumeRoot(path, info) ? UInt32(fsRtDirID) : static_cast<UInt32>(info.st_ino);
}

// Goes through NodeID so that the answer equals the node id reported for the parent folder itself,
// including when that is a volume root. The root has no parent and gets fsRtParID; an unreadable
// parent gives 0.
UInt32 ParentDirID(const std::string& path) {
    if (path == "/")
        return fsRtParID;
    std::string parent = ParentPath(path);
    struct stat info;
    if (stat(parent.c_str(), &info) != 0)
        return 0;
    return NodeID(parent, info);
}

// Moves a 1970-based time to the 2001 epoch that the converter expects: 978307200 seconds becomes
// 0, which is stored as 3061152000 seconds since 1904.
void SetDate(UTCDateTime* date, const timespec& moment) {
    constexpr double kSeconds1970To2001 = 978307200.0;
    UCConvertCFAbsoluteTimeToUTCDateTime(static_cast<double>(moment.tv_sec) - kSeconds1970To2001 + moment.tv_nsec / 1e9,
                                         date);
}

timespec TimespecFromDate(const UTCDateTime& date) {
    CFAbsoluteTime absolute = 0;
    UCConvertUTCDateTimeToCFAbsoluteTime(&date, &absolute);
    double unixSeconds = absolute + 978307200.0;
    timespec moment;
    moment.tv_sec = static_cast<time_t>(unixSeconds);
    moment.tv_nsec = static_cast<long>((unixSeconds - static_cast<double>(moment.tv_sec)) * 1e9);
    // The cast truncates towards zero, so a time before 1970 leaves a negative remainder, which
    // utimensat does not accept. -1.25 first gives -1 s and -250000000 ns; borrowing a second
    // makes it -2 s and 750000000 ns.
    if (moment.tv_nsec < 0) {
        moment.tv_sec -= 1;
        moment.tv_nsec += 1000000000L;
    }
    return moment;
}

timespec CreationTime(const std::string& path, const struct stat& info) {
    // statx can succeed on a file system that keeps no birth time, so the returned mask is tested
    // as well as the result.
    struct statx extended;
    if (statx(AT_FDCWD, path.c_str(), AT_SYMLINK_NOFOLLOW, STATX_BTIME, &extended) == 0 &&
        (extended.stx_mask & STATX_BTIME))
        return timespec{static_cast<time_t>(extended.stx_btime.tv_sec), static_cast<long>(extended.stx_btime.tv_nsec)};
    // No birth time on this file system: the older of the two change times.
    return info.st_mtim.tv_sec <= info.st_ctim.tv_sec ? info.st_mtim : info.st_ctim;
}

// These four helpers work byte by byte, so neither the host's byte order nor the alignment of the
// buffer matters.
UInt16 BigEndian16(const UInt8* p) { return static_cast<UInt16>((p[0] << 8) | p[1]); }
UInt32 BigEndian32(const UInt8* p) {
    return (static_cast<UInt32>(p[0]) << 24) | (static_cast<UInt32>(p[1]) << 16) | (static_cast<UInt32>(p[2]) << 8) | p[3];
}
void PutBigEndian16(UInt8* p, UInt16 v) {
    p[0] = static_cast<UInt8>(v >> 8);
    p[1] = static_cast<UInt8>(v);
}
void PutBigEndian32(UInt8* p, UInt32 v) {
    PutBigEndian16(p, static_cast<UInt16>(v >> 16));
    PutBigEndian16(p + 2, static_cast<UInt16>(v));
}

// The 32 bytes on disk (big-endian) <-> the two 16-byte host-order records.
// Files start with two four-character codes; folders with a rectangle. The
// rest is 16-bit fields, and the extended record ends in a 32-bit one.
void FinderInfoFromDisk(const UInt8* disk, bool isFolder, UInt8* finderInfo, UInt8* extFinderInfo) {
    UInt8* out = finderInfo;
    size_t offset = 0;
    // Swapping depends on field width, so a file's two codes are read as 32-bit values and the
    // loop then starts at byte 8. A folder has 16-bit fields from byte 0 on. Treating one kind as
    // the other would scramble the first eight bytes.
    if (!isFolder) {
        UInt32 type = BigEndian32(disk), creator = BigEndian32(disk + 4);
        memcpy(out, &type, 4);
        memcpy(out + 4, &creator, 4);
        offset = 8;
    }
    for (; offset < 16; offset += 2) {
        UInt16 field = BigEndian16(disk + offset);
        memcpy(out + offset, &field, 2);
    }
    // Six 16-bit fields fill disk bytes 16 to 27, and the 32-bit field takes 28 to 31.
    for (offset = 0; offset < 12; offset += 2) {
        UInt16 field = BigEndian16(disk + 16 + offset);
        memcpy(extFinderInfo + offset, &field, 2);
    }
    UInt32 last = BigEndian32(disk + 28);
    memcpy(extFinderInfo + 12, &last, 4);
}

// The exact inverse of FinderInfoFromDisk. The field widths and offsets of the two must change
// together, or a read followed by a write would alter data that nobody touched.
void FinderInfoToDisk(const UInt8* finderInfo, const UInt8* extFinderInfo, bool isFolder, UInt8* disk) {
    size_t offset = 0;
    if (!isFolder) {
        UInt32 type, creator;
        memcpy(&type, finderInfo, 4);
        memcpy(&creator, finderInfo + 4, 4);
        PutBigEndian32(disk, type);
        PutBigEndian32(disk + 4, creator);
        offset = 8;
    }
    for (; offset < 16; offset += 2) {
        UInt16 field;
        memcpy(&field, finderInfo + offset, 2);
        PutBigEndian16(disk + offset, field);
    }
    for (offset = 0; offset < 12; offset += 2) {
        UInt16 field;
        memcpy(&field, extFinderInfo + offset, 2);
        PutBigEndian16(disk + 16 + offset, field);
    }
    UInt32 last;
    memcpy(&last, extFinderInfo + 12, 4);
    PutBigEndian32(disk + 28, last);
}

bool ReadFinderInfo(const std::string& path, bool isFolder, UInt8* finderInfo, UInt8* extFinderInfo) {
    UInt8 disk[32];
    // Only an attribute of exactly 32 bytes is accepted. A missing, shorter or longer one yields
    // two zeroed records, so callers can use the buffers without looking at the result.
    if (lgetxattr(path.c_str(), kFinderInfoAttribute, disk, sizeof disk) != static_cast<ssize_t>(sizeof disk)) {
        memset(finderInfo, 0, 16);
        memset(extFinderInfo, 0, 16);
        return false;
    }
    FinderInfoFromDisk(disk, isFolder, finderInfo, extFinderInfo);
    return true;
}

// Counts direct children without descending. A folder that cannot be opened counts as 0, the same
// as an empty one.
UInt32 CountEntries(const std::string& path) {
    struct FolderCloser {
        void operator()(DIR* folder) const { closedir(folder); }
    };
    std::unique_ptr<DIR, FolderCloser> folder(opendir(path.c_str()));
    if (!folder)
        return 0;
    UInt32 count = 0;
    while (dirent* entry = readdir(folder.get())) {
        // readdir also returns the folder itself and its parent, which are not children.
        if (strcmp(entry->d_name, ".") != 0 && strcmp(entry->d_name, "..") != 0)
            ++count;
    }
    return count;
}

UInt8 UserAccess(const std::string& path) {
    // The classic access bits: 0x01 no see (search), 0x02 no read, 0x04 no write.
    UInt8 bits = 0;
    if (access(path.c_str(), R_OK) != 0)
        bits |= 0x02;
    if (access(path.c_str(), W_OK) != 0)
        bits |= 0x04;
    return bits;
}

// Writes just the fields selected by `which` and leaves the rest as the caller had them. The
// status comes from ResolveRef's lstat, so for a link the dates and sizes are the link's own.
void FillCatalogInfo(const std::string& path, const struct stat& info, FSCatalogInfoBitmap which,
                     FSCatalogInfo* out) {
    bool isFolder = S_ISDIR(info.st_mode);
    // The hard-link flag is limited to non-folders, because a folder's link count commonly exceeds
    // 1 merely through its subfolders.
    if (which & kFSCatInfoNodeFlags)
        out->nodeFlags = isFolder ? kFSNodeIsDirectoryMask : (info.st_nlink > 1 ? kFSNodeHardLinkMask : 0);
    if (which & kFSCatInfoVolume)
        out->volume = VolumeRefNumForDevice(info.st_dev);
    if (which & kFSCatInfoParentDirID)
        out->parentDirID = ParentDirID(path);
    if (which & kFSCatInfoNodeID)
        out->nodeID = NodeID(path, info);
    if (which & kFSCatInfoTextEncoding)
        out->textEncodingHint = kTextEncodingUnknown;
    if (which & kFSCatInfoCreateDate)
        SetDate(&out->createDate, CreationTime(path, info));
    if (which & kFSCatInfoContentMod)
        SetDate(&out->contentModDate, info.st_mtim);
    if (which & kFSCatInfoAttrMod)
        SetDate(&out->attributeModDate, info.st_ctim);
    if (which & kFSCatInfoAccessDate)
        SetDate(&out->accessDate, info.st_atim);
    // POSIX keeps no backup time, so the date is reported as zero.
    if (which & kFSCatInfoBackupDate)
        memset(&out->backupDate, 0, sizeof out->backupDate);
    if (which & kFSCatInfoPermissions) {
        memset(&out->permissions, 0, sizeof out->permissions);
        out->permissions.userID = info.st_uid;
        out->permissions.groupID = info.st_gid;
        out->permissions.mode = static_cast<UInt16>(info.st_mode);
        out->permissions.userAccess = UserAccess(path);
    }
    if (which & (kFSCatInfoFinderInfo | kFSCatInfoFinderXInfo)) {
        // Both records live in one attribute, so it is read once into local buffers, and then just
        // the requested halves are copied out.
        UInt8 finderInfo[16], extFinderInfo[16];
        ReadFinderInfo(path, isFolder, finderInfo, extFinderInfo);
        if (which & kFSCatInfoFinderInfo)
            memcpy(out->finderInfo, finderInfo, 16);
        if (which & kFSCatInfoFinderXInfo)
            memcpy(out->extFinderInfo, extFinderInfo, 16);
    }
    if (which & kFSCatInfoValence)
        out->valence = isFolder ? CountEntries(path) : 0;
    // Folders report no data size. The physical size counts allocated blocks in units of 512
    // bytes, so 8 blocks give 4096, and a sparse file can occupy less than its logical size.
    if (which & kFSCatInfoDataSizes) {
        out->dataLogicalSize = isFolder ? 0 : static_cast<UInt64>(info.st_size);
        out->dataPhysicalSize = isFolder ? 0 : static_cast<UInt64>(info.st_blocks) * 512;
    }
    if (which & kFSCatInfoRsrcSizes) {
        // A null buffer of size 0 asks for the attribute's length without reading it. A missing
        // attribute returns -1, which becomes 0 below.
        ssize_t size = isFolder ? -1 : lgetxattr(path.c_str(), kResourceForkAttribute, nullptr, 0);
        out->rsrcLogicalSize = size > 0 ? static_cast<UInt64>(size) : 0;
        out->rsrcPhysicalSize = out->rsrcLogicalSize;
    }
    if (which & kFSCatInfoSharingFlags)
        out->sharingFlags = 0;
    if (which & kFSCatInfoUserPrivs)
        out->userPrivileges = 0;
}

// The two records share one attribute, so this is a read, change and write: the half that was not
// selected is carried over from disk. Writing a single record without the read would erase the
// other one.
OSStatus WriteFinderInfo(const std::string& path, bool isFolder, FSCatalogInfoBitmap which, const FSCatalogInfo* info) {
    UInt8 finderInfo[16], extFinderInfo[16];
    ReadFinderInfo(path, isFolder, finderInfo, extFinderInfo);
    if (which & kFSCatInfoFinderInfo)
        memcpy(finderInfo, info->finderInfo, 16);
    if (which & kFSCatInfoFinderXInfo)
        memcpy(extFinderInfo, info->extFinderInfo, 16);
    UInt8 disk[32];
    FinderInfoToDisk(finderInfo, extFinderInfo, isFolder, disk);
    static const UInt8 kZero[32] = {};
    // Removal counts as done when there was no attribute (ENODATA) or the file system has none at
    // all (ENOTSUP), since the item then already has empty Finder information.
    if (memcmp(disk, kZero, sizeof disk) == 0) {
        // All zero is the same as none: keep no attribute rather than invent one.
        if (lremovexattr(path.c_str(), kFinderInfoAttribute) != 0 && errno != ENODATA && errno != ENOTSUP)
            return OSStatusFromErrno(errno);
        return noErr;
    }
    if (lsetxattr(path.c_str(), kFinderInfoAttribute, disk, sizeof disk, 0) != 0)
        return OSStatusFromErrno(errno);
    return noErr;
}

// Applies permissions, Finder information and dates in that order and stops at the first failure,
// leaving earlier steps in place. Bits for other fields have no effect here.
OSStatus SetCatalogInfoAtPath(const std::string& path, const struct stat& info, FSCatalogInfoBitmap which,
                              const FSCatalogInfo* catalogInfo) {
    // Passing no information is fine as long as nothing was asked to be set.
    if (!catalogInfo)
        return which == 0 ? OSStatus(noErr) : OSStatus(paramErr);
    bool isLink = S_ISLNK(info.st_mode);
    // chmod follows links, so it is skipped for a link; otherwise it would change the target's
    // permissions.
    if ((which & kFSCatInfoPermissions) && !isLink) {
        // The mask drops the file-type bits that FillCatalogInfo reports along with the mode:
        // 0100644 becomes 0644.
        if (chmod(path.c_str(), catalogInfo->permissions.mode & 07777) != 0)
            return OSStatusFromErrno(errno);
    }
    if (which & (kFSCatInfoFinderInfo | kFSCatInfoFinderXInfo)) {
        OSStatus status = WriteFinderInfo(path, S_ISDIR(info.st_mode), which, catalogInfo);
        if (status != noErr)
            return status;
    }
    if (which & (kFSCatInfoContentMod | kFSCatInfoAccessDate)) {
        // The first slot is the access time and the second the modification time. UTIME_OMIT
        // leaves a date that was not selected as it is, where a zero would set it to 1970.
        timespec times[2] = {{0, UTIME_OMIT}, {0, UTIME_OMIT}};
        if (which & kFSCatInfoAccessDate)
            times[0] = TimespecFromDate(catalogInfo->accessDate);
        if (which & kFSCatInfoContentMod)
            times[1] = TimespecFromDate(catalogInfo->contentModDate);
        if (utimensat(AT_FDCWD, path.c_str(), times, AT_SYMLINK_NOFOLLOW) != 0)
            return OSStatusFromErrno(errno);
    }
    return noErr;
}

// Makes a new item by `make`, then applies the catalog information; an item
// that cannot be given its information is removed again.
template <class Make>
OSStatus CreateItem(const FSRef* parentRef, UniCharCount nameLength, const UniChar* name, FSCatalogInfoBitmap which,
                    const FSCatalogInfo* catalogInfo, FSRef* newRef, Make make) {
    // A cleared reference fails ResolveRef's magic test, so a caller that ignores an error cannot
    // go on using an older item by mistake.
    if (newRef)
        memset(newRef, 0, sizeof *newRef);
    std::string path;
    OSStatus status = ChildPath(parentRef, nameLength, name, &path);
    if (status != noErr)
        return status;
    // `make` must return false with errno still set from the call that failed, because the status
    // is derived from it here.
    if (!make(path))
        return OSStatusFromErrno(errno);
    struct stat info;
    if (lstat(path.c_str(), &info) != 0)
        return OSStatusFromErrno(errno);
    // Bits outside the settable set are dropped rather than refused, so a mask that was used for
    // reading can be passed on. If settable bits remain but catalogInfo is null, this fails and
    // the new item is removed again.
    status = SetCatalogInfoAtPath(path, info, which & kFSCatInfoSettableInfo, catalogInfo);
    if (status != noErr) {
        // The status was stored before the removal, which may change errno.
        if (S_ISDIR(info.st_mode))
            rmdir(path.c_str());
        else
            unlink(path.c_str());
        return status;
    }
    // The status was taken before the catalog information was applied, but a reference uses only
    // device and inode, which those changes leave alone.
    if (newRef)
        MakeRef(Paths().intern(path), info, newRef);
    return noErr;
}

}  // namespace

// ---------------------------------------------------------------------------

OSStatus _FSPathMakeRef(const std::string& path, OptionBits options, FSRef* ref, Boolean* isDirectory) {
    if (path.empty())
        return paramErr;
    std::string canonical = CanonicalPath(path, !(options & kFSPathMakeRefDoNotFollowLeafSymlink));
    if (canonical.empty())
        return OSStatusFromErrno(errno) == dirNFErr ? OSStatus(fnfErr) : OSStatusFromErrno(errno);
    return RefForCanonicalPath(canonical, ref, isDirectory);
}

OSStatus FSPathMakeRefWithOptions(const UInt8* path, OptionBits options, FSRef* ref, Boolean* isDirectory) {
    if (!path)
        return paramErr;
    return _FSPathMakeRef(reinterpret_cast<const char*>(path), options, ref, isDirectory);
}

OSStatus FSPathMakeRef(const UInt8* path, FSRef* ref, Boolean* isDirectory) {
    return FSPathMakeRefWithOptions(path, kFSPathMakeRefDefaultOptions, ref, isDirectory);
}

// Answers "" for a null, foreign or stale reference alike; callers that need the reason use
// ResolveRef.
std::string _FSRefGetPath(const FSRef* ref) {
    std::string path;
    return ResolveRef(ref, &path) == noErr ? path : std::string();
}

OSStatus FSRefMakePath(const FSRef* ref, UInt8* path, UInt32 maxPathSize) {
    if (!path || maxPathSize == 0)
        return paramErr;
    std::string found;
    OSStatus status = ResolveRef(ref, &found);
    if (status != noErr)
        return status;
    // The size includes the terminating zero, so "/tmp" needs 5 bytes. A buffer that is too small
    // is refused untouched rather than given a shortened path.
    if (found.size() + 1 > maxPathSize)
        return paramErr;
    memcpy(path, found.c_str(), found.size() + 1);
    return noErr;
}

Boolean FSIsFSRefValid(const FSRef* ref) {
    std::string path;
    return ref && ResolveRef(ref, &path) == noErr;
}

// Compares device and inode instead of paths, so two hard links to one file are equal. Both
// references must resolve first; a stale one gives its own error, not errFSRefsDifferent.
OSErr FSCompareFSRefs(const FSRef* ref1, const FSRef* ref2) {
    std::string path1, path2;
    struct stat info1, info2;
    OSStatus status = ResolveRef(ref1, &path1, &info1);
    if (status == noErr)
        status = ResolveRef(ref2, &path2, &info2);
    if (status != noErr)
        return status;
    return info1.st_dev == info2.st_dev && info1.st_ino == info2.st_ino ? OSStatus(noErr)
                                                                      : OSStatus(errFSRefsDifferent);
}

// The child must exist, otherwise the result is fnfErr. If it is a link, the reference is to the
// link.
OSErr FSMakeFSRefUnicode(const FSRef* parentRef, UniCharCount nameLength, const UniChar* name,
                         TextEncoding /*textEncodingHint*/, FSRef* newRef) {
    std::string path;
    OSStatus status = ChildPath(parentRef, nameLength, name, &path);
    if (status != noErr)
        return status;
    return RefForCanonicalPath(path, newRef, nullptr);
}

OSErr FSGetCatalogInfo(const FSRef* ref, FSCatalogInfoBitmap whichInfo, FSCatalogInfo* catalogInfo,
                       HFSUniStr255* outName, FSSpecPtr /*fsSpec*/, FSRef* parentRef) {
    std::string path;
    struct stat info;
    OSStatus status = ResolveRef(ref, &path, &info);
    if (status != noErr)
        return status;
    if (catalogInfo)
        FillCatalogInfo(path, info, whichInfo, catalogInfo);
    // The path is already a local copy at this point, so overwriting parentRef is harmless even if
    // it is the same object as ref.
    if (outName)
        NameFromUTF8(LeafName(path), outName);
    if (parentRef) {
        // The root has no parent, so its parentRef stays zeroed, which other calls reject as
        // errFSBadFSRef. A parent that cannot be examined leaves the same result.
        memset(parentRef, 0, sizeof *parentRef);
        if (path != "/")
            RefForCanonicalPath(ParentPath(path), parentRef, nullptr);
    }
    return noErr;
}

OSErr FSSetCatalogInfo(const FSRef* ref, FSCatalogInfoBitmap whichInfo, const FSCatalogInfo* catalogInfo) {
    std::string path;
    struct stat info;
    OSStatus status = ResolveRef(ref, &path, &info);
    if (status != noErr)
        return status;
    return SetCatalogInfoAtPath(path, info, whichInfo, catalogInfo);
}

OSErr FSGetHFSUniStrFromString(CFStringRef string, HFSUniStr255* name) {
    if (!string || !name)
        return paramErr;
    CFIndex length = CFStringGetLength(string);
    // A name that does not fit is refused, because a shortened one could name a different item.
    if (length > 255)
        return paramErr;
    name->length = static_cast<UInt16>(length);
    CFStringGetCharacters(string, CFRangeMake(0, length), name->unicode);
    return noErr;
}

OSErr FSCreateFileUnicode(const FSRef* parentRef, UniCharCount nameLength, const UniChar* name,
                          FSCatalogInfoBitmap whichInfo, const FSCatalogInfo* catalogInfo, FSRef* newRef,
                          FSSpecPtr /*newSpec*/) {
    return CreateItem(parentRef, nameLength, name, whichInfo, catalogInfo, newRef, [](const std::string& path) {
        // O_EXCL makes the existence test and the creation one step: an existing item, even a
        // dangling link, fails with EEXIST and is reported as dupFNErr. The process's umask still
        // reduces 0666.
        int fd = open(path.c_str(), O_CREAT | O_EXCL | O_WRONLY | O_NOFOLLOW | O_CLOEXEC, 0666);
        if (fd < 0)
            return false;
        close(fd);
        return true;
    });
}

OSErr FSCreateDirectoryUnicode(const FSRef* parentRef, UniCharCount nameLength, const UniChar* name,
                               FSCatalogInfoBitmap whichInfo, const FSCatalogInfo* catalogInfo, FSRef* newRef,
                               FSSpecPtr /*newSpec*/, UInt32* newDirID) {
    // A local reference is used so that the node id can be looked up even when the caller passes
    // no newRef. CreateItem clears it first, so after a failure newRef receives zeros.
    FSRef made;
    OSStatus status = CreateItem(parentRef, nameLength, name, whichInfo, catalogInfo, &made,
                                 [](const std::string& path) { return mkdir(path.c_str(), 0777) == 0; });
    if (newRef)
        *newRef = made;
    if (status == noErr && newDirID) {
        FSCatalogInfo info;
        FSGetCatalogInfo(&made, kFSCatInfoNodeID, &info, nullptr, nullptr, nullptr);
        *newDirID = info.nodeID;
    }
    return status;
}

OSErr FSDeleteObject(const FSRef* ref) {
    std::string path;
    struct stat info;
    OSStatus status = ResolveRef(ref, &path, &info);
    if (status != noErr)
        return status;
    // Links are removed themselves, not their targets, and rmdir removes nothing but an empty
    // folder.
    int result = S_ISDIR(info.st_mode) ? rmdir(path.c_str()) : unlink(path.c_str());
    // POSIX lets rmdir report a folder with contents as EEXIST or ENOTEMPTY. The general mapping
    // would turn EEXIST into dupFNErr, so both are brought to fBsyErr here.
    if (result != 0)
        return errno == EEXIST ? OSStatus(fBsyErr) : OSStatusFromErrno(errno);
    return noErr;
}

// Symbolic links play the part of alias files. theRef is replaced only once the target has been
// found, so after a dangling link it still refers to the link.
OSErr FSResolveAliasFileWithMountFlags(FSRef* theRef, Boolean resolveAliasChains, Boolean* targetIsFolder,
                                       Boolean* wasAliased, unsigned long /*mountFlags*/) {
    std::string path;
    struct stat info;
    OSStatus status = ResolveRef(theRef, &path, &info);
    if (status != noErr)
        return status;
    if (wasAliased)
        *wasAliased = false;
    // Anything that is not a link is its own target: theRef stays as it is and the call succeeds
    // with wasAliased false.
    if (!S_ISLNK(info.st_mode)) {
        if (targetIsFolder)
            *targetIsFolder = S_ISDIR(info.st_mode);
        return noErr;
    }
    std::string target;
    OptionBits options = kFSPathMakeRefDefaultOptions;
    // With chains, the link's own path is handed on and resolved to the end. Without, one step is
    // read, and the target is kept as a link if it is one.
    if (resolveAliasChains) {
        target = path;
    } else {
        char buffer[PATH_MAX];
        ssize_t length = readlink(path.c_str(), buffer, sizeof buffer - 1);
        if (length < 0)
            return OSStatusFromErrno(errno);
        // readlink adds no terminating zero, so the length is passed explicitly.
        target.assign(buffer, static_cast<size_t>(length));
        // A relative target counts from the folder that holds the link, not from the working
        // directory: /a/b/link pointing to "../c" gives "/a/b/../c", which becomes "/a/c".
        if (target.empty() || target[0] != '/')
            target = ParentPath(path) + "/" + target;
        options = kFSPathMakeRefDoNotFollowLeafSymlink;
    }
    Boolean isFolder = false;
    FSRef resolved;
    status = _FSPathMakeRef(target, options, &resolved, &isFolder);
    if (status != noErr)
        return status == dirNFErr ? OSStatus(fnfErr) : status;
    *theRef = resolved;
    if (targetIsFolder)
        *targetIsFolder = isFolder;
    if (wasAliased)
        *wasAliased = true;
    return noErr;
}

OSErr FSResolveAliasFile(FSRef* theRef, Boolean resolveAliasChains, Boolean* targetIsFolder, Boolean* wasAliased) {
    return FSResolveAliasFileWithMountFlags(theRef, resolveAliasChains, targetIsFolder, wasAliased, 0);
}

// Translates the folder type into a place and the first argument into a domain, then leaves the
// path to Folders. An unknown type fails with fnfErr before the domain is looked at.
OSErr FSFindFolder(SInt16 domainOrVRefNum, OSType folderType, Boolean createFolder, FSRef* foundRef) {
    if (!foundRef)
        return paramErr;
    using Folders::Place;
    Place place;
    switch (folderType) {
    case kDomainLibraryFolderType:
        place = Place::kLibrary;
        break;
    case kPreferencesFolderType:
        place = Place::kPreferences;
        break;
    case kApplicationSupportFolderType:
        place = Place::kApplicationSupport;
        break;
    case kCachedDataFolderType:
        place = Place::kCaches;
        break;
    case kTemporaryFolderType:
    case kChewableItemsFolderType:
    case kTemporaryItemsInCacheDataFolderType:
        place = Place::kTemporaryItems;
        break;
    case kCurrentUserFolderType:
        place = Place::kHome;
        break;
    case kTrashFolderType:
        place = Place::kTrash;
        break;
    default:
        return fnfErr;
    }
    // The user domain is the default; the three shared domains all map to the single local one.
    Folders::Domain domain = Folders::Domain::kUser;
    switch (domainOrVRefNum) {
    case kUserDomain:
    case kOnAppropriateDisk:
    case kOnSystemDisk:
        break;
    case kLocalDomain:
    case kSystemDomain:
    case kNetworkDomain:
        domain = Folders::Domain::kLocal;
        break;
    default:
        // Volume numbers are negative, as VolumeRefNumForDevice hands them out, so other negative
        // values are accepted as volumes and the rest are refused.
        if (domainOrVRefNum >= 0)
            return nsvErr;
        break;  // a volume: the user's folders live on it
    }
    std::string path;
    // Without createFolder the path is only computed, so a folder that does not exist yet makes
    // _FSPathMakeRef below answer fnfErr.
    if (createFolder) {
        OSStatus status = Folders::MakeFolder(place, domain, &path);
        if (status != noErr)
            return status;
    } else {
        path = Folders::PathOf(place, domain);
        if (path.empty())
            return fnfErr;
    }
    return _FSPathMakeRef(path, kFSPathMakeRefDefaultOptions, foundRef, nullptr);
}

Boolean CFURLGetFSRef(CFURLRef url, FSRef* fsRef) {
    if (!url || !fsRef)
        return false;
    std::string path = _CFURLGetFileSystemPath(url);
    if (path.empty())
        return false;
    // The leaf is not followed, so the URL of a link gives a reference to the link itself, which
    // FSResolveAliasFile can then resolve.
    return _FSPathMakeRef(path, kFSPathMakeRefDoNotFollowLeafSymlink, fsRef, nullptr) == noErr;
}

// Returns null when the reference does not resolve. The caller owns the URL and must release it,
// following the Core Foundation create rule.
CFURLRef CFURLCreateFromFSRef(CFAllocatorRef alloc, const FSRef* fsRef) {
    std::string path = _FSRefGetPath(fsRef);
    if (path.empty())
        return nullptr;
    struct stat info;
    // lstat makes a link to a folder count as a non-folder, matching references, which stand for
    // the link itself.
    const bool isDirectory = lstat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
    return CFURLCreateFromFileSystemRepresentation(alloc, reinterpret_cast<const UInt8*>(path.data()),
                                                   static_cast<CFIndex>(path.size()), isDirectory);
}
