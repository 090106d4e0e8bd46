/*
 * Saves a file by writing a locked temporary beside it and renaming that over the target, or hands
 * the work to an in-place rewrite when begin picks one. begin captures the old file's metadata,
 * sweeps stale leftovers and creates the temporary; write fills it; makeDurable applies the
 * metadata and flushes; renameOverTarget swaps the names. commit runs the last two and then
 * flushes the folder. The descriptor, temporary name, lock and durable flag together record how
 * far a replacement has come, and discard resets them all. The sweeps tell dead temporaries from
 * live ones by name pattern, owner and flock.
 */
#include "Posix/AtomicFileReplacement.h"
#include "Posix/DescriptorIO.h"
#include "Posix/ExtendedAttributeNames.h"
#include "Posix/PathComponents.h"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <memory>

namespace {

// The sweeps recognise leftovers by this length and extension. begin spells ".tmp" out itself, so
// a change here must be made there too, or new temporaries would no longer match.
constexpr size_t kSuffixBytes = 6;
constexpr char kTemporaryExtension[] = ".tmp";

std::string RandomSuffix() {
    unsigned char bytes[kSuffixBytes];
    if (getrandom(bytes, sizeof bytes, 0) != static_cast<ssize_t>(sizeof bytes))
        for (unsigned char& b : bytes)
            b = static_cast<unsigned char>(std::rand());
    static const char digits[] = "0123456789abcdef";
    std::string suffix;
    // Each byte gives two digits, high half first: 0xA7 becomes "a7", so 6 bytes make 12 digits.
    for (unsigned char b : bytes) {
        suffix += digits[b >> 4];
        suffix += digits[b & 15];
    }
    return suffix;
}

void SyncFolder(const std::string& folder) {
    int descriptor = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (descriptor >= 0) {
        fsync(descriptor);
        ::close(descriptor);
    }
}

std::vector<std::pair<std::string, std::vector<char>>> ExtendedAttributesOf(const std::string& path) {
    std::vector<std::pair<std::string, std::vector<char>>> attributes;
    auto names = ExtendedAttributeNames(
        [&](char* buffer, size_t size) { return listxattr(path.c_str(), buffer, size); });
    for (std::string& name : names.value_or(std::vector<std::string>())) {
        // The first call asks only for the size. An attribute that vanishes or grows before the
        // second call is skipped; one that shrinks is cut to the length really read.
        ssize_t length = getxattr(path.c_str(), name.c_str(), nullptr, 0);
        if (length < 0)
            continue;
        std::vector<char> value(static_cast<size_t>(length));
        length = getxattr(path.c_str(), name.c_str(), value.data(), value.size());
        if (length >= 0) {
            value.resize(static_cast<size_t>(length));
            attributes.emplace_back(std::move(name), std::move(value));
        }
    }
    return attributes;
}

// "." + some target's name + "." + the hex suffix + ".tmp", and nothing else.
bool IsTemporaryName(const std::string& name) {
    const size_t extension = sizeof kTemporaryExtension - 1;
    // 1 + 12 + 4 = 17 characters. A valid name has at least 19: the leading dot, one character of
    // target name and this tail.
    const size_t tail = 1 + 2 * kSuffixBytes + extension;  // "." + suffix + ".tmp"
    if (name.size() < 2 + tail || name[0] != '.' || name[name.size() - tail] != '.' ||
        name.compare(name.size() - extension, extension, kTemporaryExtension) != 0)
        return false;
    for (size_t i = name.size() - tail + 1; i < name.size() - extension; ++i)
        if (!((name[i] >= '0' && name[i] <= '9') || (name[i] >= 'a' && name[i] <= 'f')))
            return false;
    return true;
}

// A temporary name of exactly this target.
bool IsTemporaryNameOf(const std::string& name, const std::string& targetName) {
    const std::string stem = "." + targetName + ".";
    // The exact length keeps other targets out: for target "a" the stem ".a." also begins the
    // temporaries of a target "a.x", but those are two characters longer.
    return IsTemporaryName(name) && name.size() == stem.size() + 2 * kSuffixBytes + sizeof kTemporaryExtension - 1 &&
           name.compare(0, stem.size(), stem) == 0;
}

// Inode numbers are unique only within one file system, so the device must match as well.
bool SameFile(const struct stat& a, const struct stat& b) { return a.st_dev == b.st_dev && a.st_ino == b.st_ino; }

// Removes the item when it is a regular file of ours that nobody holds locked.
bool RemoveIfStale(const std::string& path) {
    struct stat before{};
    if (lstat(path.c_str(), &before) != 0 || !S_ISREG(before.st_mode) || before.st_uid != geteuid())
        return false;
    // O_NOFOLLOW and O_NONBLOCK cover a link or FIFO put at this name after the lstat: the open
    // neither follows the one nor hangs on the other. The SameFile test then rejects anything
    // swapped in.
    StFileDescriptor file(::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
    struct stat opened{};
    if (!file.IsOpen() || fstat(file.Get(), &opened) != 0 || !SameFile(before, opened))
        return false;
    if (flock(file.Get(), LOCK_EX | LOCK_NB) != 0)
        return false;  // a live writer holds it
    // Between the open and the lock, a writer may have renamed its temporary away and let go of
    // the lock. Looking the name up again makes sure that the unlink hits the file locked here.
    struct stat now{};
    if (lstat(path.c_str(), &now) != 0 || !SameFile(now, opened))
        return false;
    return unlink(path.c_str()) == 0;
}

// Removes the stale temporaries in folder whose names pass the test.
int RemoveStaleTemporariesIn(const std::string& folder, const std::function<bool(const std::string&)>& isCandidate) {
    std::unique_ptr<DIR, int (*)(DIR*)> listing(opendir(folder.c_str()), closedir);
    if (!listing)
        return 0;
    int removed = 0;
    while (const dirent* entry = readdir(listing.get())) {
        const std::string name = entry->d_name;
        if (isCandidate(name) && RemoveIfStale(folder + "/" + name))
            ++removed;
    }
    return removed;
}

}  // namespace

int RemoveStaleReplacementTemporaries(const std::string& path) {
    // Temporaries lie beside the file a link names, not beside the link, so the link is resolved
    // before the folder and name are taken.
    const std::string target = AtomicReplacementTarget(path);
    const std::string targetName = LastPathComponent(target);
    return RemoveStaleTemporariesIn(FolderOfPath(target),
                                    [&](const std::string& name) { return IsTemporaryNameOf(name, targetName); });
}

int RemoveStaleReplacementTemporariesInFolder(const std::string& folder) {
    return RemoveStaleTemporariesIn(folder, IsTemporaryName);
}

std::string AtomicReplacementTarget(const std::string& path) {
    struct stat info{};
    // Only a link in the last component is resolved. If realpath fails, path comes back unchanged.
    if (lstat(path.c_str(), &info) == 0 && S_ISLNK(info.st_mode)) {
        char resolved[PATH_MAX];
        if (realpath(path.c_str(), resolved))
            return resolved;
    }
    return path;
}

StAtomicFileReplacement::StAtomicFileReplacement(const std::string& path, mode_t newFileMode)
    : fTarget(AtomicReplacementTarget(path)), fNewFileMode(newFileMode) {}

StAtomicFileReplacement::~StAtomicFileReplacement() { discard(); }

void StAtomicFileReplacement::captureTarget() {
    struct stat existing{};
    fTargetExisted = stat(fTarget.c_str(), &existing) == 0;
    if (!fTargetExisted)
        return;
    // Keeps the permission, set-ID and sticky bits and drops the file type: 0100644 becomes 0644.
    fMode = existing.st_mode & 07777;
    fOwner = existing.st_uid;
    fGroup = existing.st_gid;
    fAttributes = ExtendedAttributesOf(fTarget);
}

int StAtomicFileReplacement::begin() {
    // The name outlives the descriptor after makeDurable, so both are tested: a replacement still
    // waiting for its rename also answers EBUSY.
    if (fDescriptor >= 0 || !fTemporary.empty())
        return EBUSY;
    captureTarget();
    if (fInPlaceAllowed && fTargetExisted && MustRewriteFileInPlace(fTarget)) {
        fInPlace = std::make_unique<StInPlaceFileRewrite>(fTarget, fBackupFolder);
        if (int error = fInPlace->begin()) {
            // Dropping the object sends later calls back to the temporary-file path, where write
            // answers EBADF because no descriptor is open.
            fInPlace.reset();
            return error;
        }
        return 0;
    }
    RemoveStaleReplacementTemporaries(fTarget);
    // A file that is new gets its mode now; one that replaces an old file stays
    // private until it takes the old file's mode at the commit.
    const mode_t mode = fTargetExisted ? 0600 : fNewFileMode;
    const std::string stem = FolderOfPath(fTarget) + "/." + LastPathComponent(fTarget) + ".";
    for (int attempt = 0; attempt < 100; ++attempt) {
        std::string candidate = stem + RandomSuffix() + ".tmp";
        // O_EXCL makes the open fail on a name already taken, which costs one attempt; any other
        // error ends the loop and is returned.
        fDescriptor = ::open(candidate.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode);
        if (fDescriptor < 0) {
            if (errno != EEXIST)
                break;
            continue;
        }
        if (lockTemporary(candidate)) {
            fTemporary = std::move(candidate);
            return 0;
        }
        // Another save's clean-up took it between its creation and the lock: try another name.
        ::close(fDescriptor);
        fDescriptor = -1;
        // close may have changed errno, and after the hundredth attempt this value is what begin
        // returns.
        errno = EEXIST;
    }
    return errno;
}

// Locks the new temporary file (on a second descriptor, which outlives the
// writing one until the rename) and checks that the name still leads to it.
bool StAtomicFileReplacement::lockTemporary(const std::string& candidate) {
    // A duplicate shares the open file description, and a flock belongs to that description.
    // Closing fDescriptor in makeDurable therefore leaves the file locked until fLock is reset.
    fLock.Reset(fcntl(fDescriptor, F_DUPFD_CLOEXEC, 0));
    struct stat opened{}, named{};
    if (fLock.IsOpen() && flock(fLock.Get(), LOCK_EX | LOCK_NB) == 0 && fstat(fDescriptor, &opened) == 0 &&
        lstat(candidate.c_str(), &named) == 0 && SameFile(opened, named))
        return true;
    fLock.Reset();
    return false;
}

int StAtomicFileReplacement::write(const void* bytes, size_t length) {
    if (fInPlace)
        return fInPlace->write(bytes, length);
    if (fDescriptor < 0)
        return EBADF;
    if (int error = WriteFully(fDescriptor, bytes, length))
        return error;
    // The bytes start on their way to the disk now, so that the flush at the
    // commit finds little left to wait for.
    (void)sync_file_range(fDescriptor, 0, 0, SYNC_FILE_RANGE_WRITE);
    return 0;
}

// The old file's permissions, owner and attributes, as far as the file system
// and the user's rights allow (none of these is a reason to lose the save).
void StAtomicFileReplacement::applyTargetMetadata() const {
    if (!fTargetExisted)
        return;
    struct stat current{};
    // The owner is changed before the mode because a chown can clear the set-user-ID and
    // set-group-ID bits, which the fchmod then restores.
    if (fstat(fDescriptor, &current) == 0 && (current.st_uid != fOwner || current.st_gid != fGroup))
        (void)fchown(fDescriptor, fOwner, fGroup);
    // With the option set, an old mode of 0444 fails this test and the file gets fNewFileMode;
    // 0600 passes and is kept.
    const bool ownerReadsAndWrites = (fMode & (S_IRUSR | S_IWUSR)) == (S_IRUSR | S_IWUSR);
    (void)fchmod(fDescriptor, fOwnerMustReadAndWrite && !ownerReadsAndWrites ? fNewFileMode & 07777 : fMode);
    for (const auto& [name, value] : fAttributes)
        fsetxattr(fDescriptor, name.c_str(), value.data(), value.size(), 0);
}

int StAtomicFileReplacement::commit(const std::function<int()>& beforeRename) {
    if (fInPlace)
        return commitInPlace(beforeRename);
    if (int error = makeDurable())
        return error;
    if (int error = renameOverTarget(beforeRename))
        return error;
    SyncFolder(FolderOfPath(fTarget));
    return 0;
}

int StAtomicFileReplacement::makeDurable() {
    if (fInPlace || fDurable)
        return 0;
    if (fDescriptor < 0)
        return EBADF;
    // Comes before the fsync so that the flush covers the metadata too.
    applyTargetMetadata();
    int error = fsync(fDescriptor) == 0 ? 0 : errno;
    const int descriptor = fDescriptor;
    // Cleared before the close so that discard, on the error path, cannot close the same number
    // twice.
    fDescriptor = -1;
    if (::close(descriptor) != 0 && error == 0)
        error = errno;
    if (error != 0) {
        discard();
        return error;
    }
    fDurable = true;
    return 0;
}

int StAtomicFileReplacement::renameOverTarget(const std::function<int()>& beforeRename) {
    if (fInPlace)
        return commitInPlace(beforeRename);
    // commit has already done this step; a direct caller may skip makeDurable and have it done
    // here.
    if (!fDurable)
        if (int error = makeDurable())
            return error;
    int error = beforeRename ? beforeRename() : 0;
    if (error == 0 && rename(fTemporary.c_str(), fTarget.c_str()) != 0)
        error = errno;
    if (error != 0) {
        discard();
        return error;
    }
    // The name now belongs to the target, so discard and the destructor must have nothing left to
    // unlink. The lock goes only after the rename, which keeps sweeps off the temporary until
    // then.
    fTemporary.clear();
    fLock.Reset();
    fDurable = false;
    return 0;
}

int StAtomicFileReplacement::commitInPlace(const std::function<int()>& beforeRename) {
    int error = beforeRename ? beforeRename() : 0;
    if (error == 0)
        error = fInPlace->commit();
    if (error != 0)
        fInPlace->discard();
    fInPlace.reset();
    return error;
}

// Every step tests its own state, so repeated calls, or the destructor's call after a successful
// commit, do nothing.
void StAtomicFileReplacement::discard() {
    if (fInPlace) {
        fInPlace->discard();
        fInPlace.reset();
    }
    if (fDescriptor >= 0) {
        ::close(fDescriptor);
        fDescriptor = -1;
    }
    if (!fTemporary.empty()) {
        unlink(fTemporary.c_str());
        fTemporary.clear();
    }
    fLock.Reset();
    fDurable = false;
}

void SyncFolderOfFile(const std::string& path) { SyncFolder(FolderOfPath(AtomicReplacementTarget(path))); }

int ReplaceFileAtomically(const std::string& path, const void* bytes, size_t length, mode_t newFileMode) {
    StAtomicFileReplacement replacement(path, newFileMode);
    int error = replacement.begin();
    if (error == 0)
        error = replacement.write(bytes, length);
    // After a failed write the destructor discards the temporary on return.
    return error == 0 ? replacement.commit() : error;
}
