#include "CoreServices/Trash.h"

#include "CoreServices/Folders.h"
#include "Posix/DescriptorIO.h"
#include "Posix/PathComponents.h"

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// A trash: its folder, and the folder its records' paths are relative to
// (empty for the home trash, whose records hold absolute paths).
struct TrashPlace {
    std::string folder;
    std::string topFolder;
};

std::string ParentOf(const std::string& path) {
    size_t slash = path.rfind('/');
    return slash == std::string::npos || slash == 0 ? std::string("/") : path.substr(0, slash);
}

// A real folder (not a link) of the user.
bool IsOwnFolder(const std::string& path) {
    struct stat info;
    return lstat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode) && info.st_uid == getuid();
}

// Makes the folder (0700) unless it is there; true when it is a folder of ours.
bool MakeOwnFolder(const std::string& path) {
    if (mkdir(path.c_str(), 0700) != 0 && errno != EEXIST)
        return false;
    return IsOwnFolder(path);
}

bool MakeTrashFolders(const std::string& trash) {
    return MakeOwnFolder(trash) && MakeOwnFolder(trash + "/files") && MakeOwnFolder(trash + "/info");
}

// The mount point of the volume holding the path: the highest folder above
// it that is still on the same device.
std::string TopFolderOf(const std::string& path, dev_t device) {
    std::string top = path;
    while (top != "/") {
        std::string parent = ParentOf(top);
        struct stat info;
        if (stat(parent.c_str(), &info) != 0 || info.st_dev != device)
            break;
        top = parent;
    }
    return top;
}

std::string Joined(const std::string& folder, const std::string& name) {
    return folder == "/" ? "/" + name : folder + "/" + name;
}

// The trash an item on the device goes to; false when there is none.
bool FindTrash(dev_t device, const std::string& itemPath, TrashPlace* place) {
    std::string home;
    if (Folders::MakeFolder(Folders::Place::kTrash, Folders::Domain::kUser, &home) == noErr) {
        struct stat info;
        if (stat(home.c_str(), &info) == 0 && info.st_dev == device && MakeTrashFolders(home)) {
            *place = {home, {}};
            return true;
        }
    }
    std::string top = TopFolderOf(ParentOf(itemPath), device);
    std::string uid = std::to_string(getuid());
    std::string shared = Joined(top, ".Trash");
    struct stat info;
    if (lstat(shared.c_str(), &info) == 0 && S_ISDIR(info.st_mode) && (info.st_mode & S_ISVTX)) {
        std::string own = shared + "/" + uid;
        if (MakeTrashFolders(own)) {
            *place = {own, top};
            return true;
        }
    }
    std::string own = Joined(top, ".Trash-" + uid);
    if (MakeTrashFolders(own)) {
        *place = {own, top};
        return true;
    }
    return false;
}

bool IsInside(const std::string& path, const std::string& folder) {
    return path == folder || (path.size() > folder.size() && path.compare(0, folder.size(), folder) == 0 &&
                              path[folder.size()] == '/');
}

// The path as a record's Path= value: every byte but the unreserved ones and
// "/" percent-escaped.
std::string EscapedPath(const std::string& path) {
    static const char hex[] = "0123456789ABCDEF";
    std::string escaped;
    for (unsigned char c : path) {
        bool plain = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' ||
                     c == '_' || c == '.' || c == '~' || c == '/';
        if (plain) {
            escaped += static_cast<char>(c);
        } else {
            escaped += '%';
            escaped += hex[c >> 4];
            escaped += hex[c & 15];
        }
    }
    return escaped;
}

std::string DeletionDate() {
    time_t now = time(nullptr);
    struct tm local;
    localtime_r(&now, &local);
    char text[32];
    strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%S", &local);
    return text;
}

// Cuts a UTF-8 text to at most `bytes` bytes without splitting a character.
std::string CutUTF8(const std::string& text, size_t bytes) {
    if (text.size() <= bytes)
        return text;
    size_t end = bytes;
    while (end > 0 && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80)
        --end;
    return text.substr(0, end);
}

// The n-th candidate name in the trash: the name itself, then "stem.n.ext".
// Short enough that its record's name (plus ".trashinfo") is a legal name.
std::string CandidateName(const std::string& name, int n) {
    constexpr size_t kRecordSuffix = sizeof(".trashinfo") - 1;
    constexpr size_t kLimit = NAME_MAX - kRecordSuffix;
    if (n == 1 && name.size() <= kLimit)
        return name;
    size_t dot = name.find('.', 1);
    std::string stem = dot == std::string::npos ? name : name.substr(0, dot);
    std::string extension = dot == std::string::npos ? std::string() : name.substr(dot);
    std::string number = n == 1 ? std::string() : "." + std::to_string(n);
    if (stem.size() + number.size() + extension.size() > kLimit)
        extension = CutUTF8(extension, kLimit / 4);
    stem = CutUTF8(stem, kLimit - number.size() - extension.size());
    return stem + number + extension;
}


// Makes the record of a new trash entry under a free name; noErr and the
// name, or a status.
OSStatus ReserveEntry(const TrashPlace& trash, const std::string& itemPath, std::string* entryName) {
    std::string recordedPath = itemPath;
    if (!trash.topFolder.empty() && trash.topFolder != "/")
        recordedPath = itemPath.substr(trash.topFolder.size() + 1);
    else if (!trash.topFolder.empty())
        recordedPath = itemPath.substr(1);
    const std::string record = "[Trash Info]\nPath=" + EscapedPath(recordedPath) + "\nDeletionDate=" + DeletionDate() + "\n";
    const std::string name = LastPathComponent(itemPath);
    for (int n = 1; n < 100000; ++n) {
        std::string candidate = CandidateName(name, n);
        std::string recordPath = trash.folder + "/info/" + candidate + ".trashinfo";
        int descriptor = open(recordPath.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
        if (descriptor < 0) {
            if (errno == EEXIST)
                continue;
            return OSStatusFromErrno(errno);
        }
        struct stat existing;
        bool nameTaken = lstat((trash.folder + "/files/" + candidate).c_str(), &existing) == 0;
        bool written =
            !nameTaken && WriteFully(descriptor, record.data(), record.size()) == 0 && fsync(descriptor) == 0;
        int error = errno;
        close(descriptor);
        if (nameTaken) {
            unlink(recordPath.c_str());  // an entry without its record: leave it alone, take another name
            continue;
        }
        if (!written) {
            unlink(recordPath.c_str());
            return OSStatusFromErrno(error);
        }
        *entryName = candidate;
        return noErr;
    }
    return dupFNErr;
}

// Renames the item unless something already has the new name.
bool MoveWithoutReplacing(const std::string& from, const std::string& to) {
    if (renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0)
        return true;
    if (errno != EINVAL && errno != ENOSYS)
        return false;
    struct stat existing;  // a file system without the no-replace flag
    if (lstat(to.c_str(), &existing) == 0) {
        errno = EEXIST;
        return false;
    }
    return rename(from.c_str(), to.c_str()) == 0;
}

}  // namespace

OSStatus FSMoveObjectToTrashSync(const FSRef* source, FSRef* target, OptionBits /*options*/) {
    if (target)
        memset(target, 0, sizeof *target);
    UInt8 buffer[PATH_MAX];
    OSStatus status = FSRefMakePath(source, buffer, sizeof buffer);
    if (status != noErr)
        return status;
    const std::string itemPath(reinterpret_cast<const char*>(buffer));
    struct stat info;
    if (lstat(itemPath.c_str(), &info) != 0)
        return OSStatusFromErrno(errno);
    if (itemPath == "/")
        return paramErr;
    TrashPlace trash;
    if (!FindTrash(info.st_dev, itemPath, &trash))
        return dirNFErr;
    if (IsInside(itemPath, trash.folder) || IsInside(trash.folder, itemPath))
        return paramErr;
    std::string entryName;
    status = ReserveEntry(trash, itemPath, &entryName);
    if (status != noErr)
        return status;
    const std::string entryPath = trash.folder + "/files/" + entryName;
    if (!MoveWithoutReplacing(itemPath, entryPath)) {
        int error = errno;
        unlink((trash.folder + "/info/" + entryName + ".trashinfo").c_str());
        return error == EXDEV ? OSStatus(dirNFErr) : OSStatusFromErrno(error);
    }
    if (target)
        return _FSPathMakeRef(entryPath, kFSPathMakeRefDoNotFollowLeafSymlink, target, nullptr);
    return noErr;
}
