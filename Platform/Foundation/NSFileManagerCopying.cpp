/*
 * Copies a file, folder, link or FIFO to a free name, recursively for folders.
 * _NSFileManagerCopyItemAtURL checks the URLs, CopyItemAtPath tests the preconditions and cleans
 * up after a failure, and CopyItem asks the caller's question and picks the routine for the item's
 * kind; CopyFolder calls CopyItem again for its entries. The helpers return false with the reason
 * in errno, which CopyItemAtPath turns into an NSError, so a step added between a failing call and
 * its return must leave errno alone.
 */
#include "Foundation/NSFileManagerCopying.h"
#include "Posix/DescriptorIO.h"
#include "Posix/ExtendedAttributeNames.h"
#include "Posix/StFileDescriptor.h"

#include <cerrno>
#include <climits>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <memory>
#include <string>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>
#include <vector>

namespace {

bool CopyBytes(int from, int to) {
    std::vector<char> buffer(1 << 17);
    for (;;) {
        ssize_t got = read(from, buffer.data(), buffer.size());
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0)
            return false;
        if (got == 0)
            return true;
        // WriteFully returns the error number; it is put into errno, where the callers look for
        // it.
        if (int error = WriteFully(to, buffer.data(), static_cast<size_t>(got))) {
            errno = error;
            return false;
        }
    }
}

// Copies the extended attributes a file system supports; a target that
// supports none is not an error.
bool CopyAttributes(int from, int to) {
    auto names = ExtendedAttributeNames([&](char* buffer, size_t size) { return flistxattr(from, buffer, size); });
    if (!names)
        return false;
    for (const std::string& attribute : *names) {
        const char* name = attribute.c_str();
        // The first call, with no buffer, only asks for the size. If the value grows before the
        // second call, that one fails and the attribute is skipped.
        ssize_t length = fgetxattr(from, name, nullptr, 0);
        if (length < 0)
            continue;  // gone meanwhile, or not readable by us
        std::vector<char> value(static_cast<size_t>(length));
        length = fgetxattr(from, name, value.data(), value.size());
        if (length < 0)
            continue;
        // ENOTSUP and EPERM skip just this attribute; another error, such as a full disk, fails
        // the whole copy.
        if (fsetxattr(to, name, value.data(), static_cast<size_t>(length), 0) != 0 && errno != ENOTSUP &&
            errno != EPERM)
            return false;
    }
    return true;
}

bool KeepTimes(int to, const struct stat& info) {
    timespec times[2] = {info.st_atim, info.st_mtim};
    return futimens(to, times) == 0;
}

void RemoveTree(const std::string& path) {
    struct stat info;
    // lstat does not follow links: a link to a folder is unlinked itself and the folder it points
    // to stays untouched.
    if (lstat(path.c_str(), &info) != 0)
        return;
    if (S_ISDIR(info.st_mode)) {
        if (DIR* folder = opendir(path.c_str())) {
            // The names are gathered and the folder closed before anything is deleted, so the
            // listing is not read while it changes and no descriptor stays open during the
            // recursion.
            std::vector<std::string> names;
            while (dirent* entry = readdir(folder))
                if (strcmp(entry->d_name, ".") != 0 && strcmp(entry->d_name, "..") != 0)
                    names.emplace_back(entry->d_name);
            closedir(folder);
            for (const std::string& name : names)
                RemoveTree(path + "/" + name);
        }
        rmdir(path.c_str());
    } else {
        unlink(path.c_str());
    }
}

using ShouldCopy = std::function<bool(const NSURL* source, const NSURL* destination)>;

// Declared ahead because CopyFolder and CopyItem call each other.
bool CopyItem(const std::string& from, const std::string& to, const ShouldCopy& shouldCopy);

// Whether the question lets the item be copied (no question: yes).
bool MayCopy(const std::string& from, const std::string& to, const ShouldCopy& shouldCopy) {
    if (!shouldCopy)
        return true;
    struct Releaser {
        void operator()(CFURLRef url) const { CFRelease(url); }
    };
    auto url = [](const std::string& path) {
        return std::unique_ptr<std::remove_pointer_t<CFURLRef>, Releaser>(CFURLCreateFromFileSystemRepresentation(
            nullptr, reinterpret_cast<const UInt8*>(path.data()), CFIndex(path.size()), false));
    };
    // Both URLs are made with the folder flag false, even for folders, and are released when this
    // function returns; a question that keeps one must retain it.
    auto source = url(from), destination = url(to);
    return shouldCopy(source.get(), destination.get());
}

bool CopyFile(const std::string& from, const std::string& to, const struct stat& info) {
    // The item may have been swapped since the lstat: O_NOFOLLOW refuses a link, and O_NONBLOCK
    // keeps the open from waiting on a FIFO.
    StFileDescriptor source(open(from.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK));
    if (!source.IsOpen())
        return false;
    // O_EXCL makes the open fail if the name has been taken meanwhile. Mode 0600 keeps the
    // half-written file from other users until the final bits are set.
    StFileDescriptor target(open(to.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600));
    if (!target.IsOpen())
        return false;
    // The order matters. Attributes come before fchmod, since a read-only mode such as 0444 could
    // refuse them, and the times come last, since writing the contents changes the modification
    // time.
    return CopyBytes(source.Get(), target.Get()) && CopyAttributes(source.Get(), target.Get()) &&
           fchmod(target.Get(), info.st_mode & 07777) == 0 && KeepTimes(target.Get(), info);
}

bool CopyFolder(const std::string& from, const std::string& to, const struct stat& info, const ShouldCopy& shouldCopy) {
    // Private and writable at first: the source's own mode may lack the write bit needed to create
    // the entries, so it is applied at the end.
    if (mkdir(to.c_str(), 0700) != 0)
        return false;
    std::vector<std::string> names;
    {
        std::unique_ptr<DIR, int (*)(DIR*)> folder(opendir(from.c_str()), &closedir);
        if (!folder)
            return false;
        // readdir returns null both at the end and on an error; only an errno that was zero
        // beforehand tells the two apart.
        errno = 0;
        while (dirent* entry = readdir(folder.get()))
            if (strcmp(entry->d_name, ".") != 0 && strcmp(entry->d_name, "..") != 0)
                names.emplace_back(entry->d_name);
        if (errno != 0)
            return false;
    }
    for (const std::string& name : names)
        if (!CopyItem(from + "/" + name, to + "/" + name, shouldCopy))
            return false;
    // The listing was closed before the recursion, so nesting depth uses up no descriptors; both
    // folders are opened again here for their attributes.
    StFileDescriptor source(open(from.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    StFileDescriptor target(open(to.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!source.IsOpen() || !target.IsOpen())
        return false;
    // Must follow the copying of the entries, because each item created in the folder changes its
    // modification time.
    return CopyAttributes(source.Get(), target.Get()) && fchmod(target.Get(), info.st_mode & 07777) == 0 &&
           KeepTimes(target.Get(), info);
}

bool CopyLink(const std::string& from, const std::string& to) {
    char target[PATH_MAX];
    // readlink does not terminate the text; one byte is held back for the zero written below.
    ssize_t length = readlink(from.c_str(), target, sizeof target - 1);
    if (length < 0)
        return false;
    target[length] = '\0';
    return symlink(target, to.c_str()) == 0;
}

bool CopyItem(const std::string& from, const std::string& to, const ShouldCopy& shouldCopy) {
    // Asked before the item is examined. If the answer for the topmost item is false, the whole
    // copy succeeds and creates nothing.
    if (!MayCopy(from, to, shouldCopy))
        return true;  // left out, as asked
    struct stat info;
    if (lstat(from.c_str(), &info) != 0)
        return false;
    if (S_ISREG(info.st_mode))
        return CopyFile(from, to, info);
    if (S_ISDIR(info.st_mode))
        return CopyFolder(from, to, info, shouldCopy);
    if (S_ISLNK(info.st_mode))
        return CopyLink(from, to);
    if (S_ISFIFO(info.st_mode))
        return mkfifo(to.c_str(), info.st_mode & 07777) == 0;
    errno = ENOTSUP;  // devices and sockets are not copied
    return false;
}

bool Fail(int code, NSError** error) {
    if (error)
        *error = NSError::errorWithDomain(NSPOSIXErrorDomain, code, nullptr);
    return false;
}

bool CopyItemAtPath(const std::string& from, const std::string& to, NSError** error, const ShouldCopy& shouldCopy) {
    if (from.empty() || to.empty())
        return Fail(EINVAL, error);
    struct stat existing;
    // lstat also finds a dangling link, so such a name counts as taken.
    if (lstat(to.c_str(), &existing) == 0)
        return Fail(EEXIST, error);
    if (lstat(from.c_str(), &existing) != 0)
        return Fail(errno, error);
    // existing describes the source by now. The added slash limits the match to real descendants:
    // from "/a", the target "/a/b" is refused while "/ab" is allowed. Without this test the copy
    // would find itself in its own source.
    if (S_ISDIR(existing.st_mode) && (to == from || to.compare(0, from.size() + 1, from + "/") == 0))
        return Fail(EINVAL, error);  // a folder into itself
    errno = 0;
    if (CopyItem(from, to, shouldCopy))
        return true;
    // Saved before RemoveTree, whose calls may change errno. EIO covers a failure that left no
    // number.
    int failure = errno ? errno : EIO;
    // EEXIST can mean that somebody else took the name after the test above, so the destination is
    // then left alone.
    if (failure != EEXIST)
        RemoveTree(to);  // all of it is ours: the name was free when we started
    return Fail(failure, error);
}

}  // namespace

bool _NSFileManagerCopyItemAtURL(const NSURL* source, const NSURL* destination, NSError** error,
                                 const ShouldCopy& shouldCopy) {
    // Cleared first, so that an error left from an earlier call is not taken for this one's.
    if (error)
        *error = nullptr;
    if (!source || !destination || !source->isFileURL() || !destination->isFileURL())
        return Fail(EINVAL, error);
    return CopyItemAtPath(_CFURLGetFileSystemPath(source), _CFURLGetFileSystemPath(destination), error, shouldCopy);
}
