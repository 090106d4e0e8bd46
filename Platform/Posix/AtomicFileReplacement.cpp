#include "Posix/AtomicFileReplacement.h"
#include "Posix/DescriptorIO.h"
#include "Posix/ExtendedAttributeNames.h"
#include "Posix/PathComponents.h"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <fcntl.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

namespace {

std::string RandomSuffix() {
    unsigned char bytes[6];
    if (getrandom(bytes, sizeof bytes, 0) != static_cast<ssize_t>(sizeof bytes))
        for (unsigned char& b : bytes)
            b = static_cast<unsigned char>(std::rand());
    static const char digits[] = "0123456789abcdef";
    std::string suffix;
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

}  // namespace

std::string AtomicReplacementTarget(const std::string& path) {
    struct stat info{};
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
    fMode = existing.st_mode & 07777;
    fOwner = existing.st_uid;
    fGroup = existing.st_gid;
    fAttributes = ExtendedAttributesOf(fTarget);
}

int StAtomicFileReplacement::begin() {
    if (fDescriptor >= 0 || !fTemporary.empty())
        return EBUSY;
    captureTarget();
    // A file that is new gets its mode now; one that replaces an old file stays
    // private until it takes the old file's mode at the commit.
    const mode_t mode = fTargetExisted ? 0600 : fNewFileMode;
    const std::string stem = FolderOfPath(fTarget) + "/." + LastPathComponent(fTarget) + ".";
    for (int attempt = 0; attempt < 100; ++attempt) {
        std::string candidate = stem + RandomSuffix() + ".tmp";
        fDescriptor = ::open(candidate.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode);
        if (fDescriptor >= 0) {
            fTemporary = std::move(candidate);
            return 0;
        }
        if (errno != EEXIST)
            break;
    }
    return errno;
}

int StAtomicFileReplacement::write(const void* bytes, size_t length) {
    if (fDescriptor < 0)
        return EBADF;
    return WriteFully(fDescriptor, bytes, length);
}

// The old file's permissions, owner and attributes, as far as the file system
// and the user's rights allow (none of these is a reason to lose the save).
void StAtomicFileReplacement::applyTargetMetadata() const {
    if (!fTargetExisted)
        return;
    struct stat current{};
    if (fstat(fDescriptor, &current) == 0 && (current.st_uid != fOwner || current.st_gid != fGroup))
        (void)fchown(fDescriptor, fOwner, fGroup);
    (void)fchmod(fDescriptor, fMode);
    for (const auto& [name, value] : fAttributes)
        fsetxattr(fDescriptor, name.c_str(), value.data(), value.size(), 0);
}

int StAtomicFileReplacement::commit(const std::function<int()>& beforeRename) {
    if (fDescriptor < 0)
        return EBADF;
    applyTargetMetadata();
    int error = fsync(fDescriptor) == 0 ? 0 : errno;
    const int descriptor = fDescriptor;
    fDescriptor = -1;
    if (::close(descriptor) != 0 && error == 0)
        error = errno;
    if (error == 0 && beforeRename)
        error = beforeRename();
    if (error == 0 && rename(fTemporary.c_str(), fTarget.c_str()) != 0)
        error = errno;
    if (error != 0) {
        discard();
        return error;
    }
    fTemporary.clear();
    SyncFolder(FolderOfPath(fTarget));
    return 0;
}

void StAtomicFileReplacement::discard() {
    if (fDescriptor >= 0) {
        ::close(fDescriptor);
        fDescriptor = -1;
    }
    if (!fTemporary.empty()) {
        unlink(fTemporary.c_str());
        fTemporary.clear();
    }
}

int ReplaceFileAtomically(const std::string& path, const void* bytes, size_t length, mode_t newFileMode) {
    StAtomicFileReplacement replacement(path, newFileMode);
    int error = replacement.begin();
    if (error == 0)
        error = replacement.write(bytes, length);
    return error == 0 ? replacement.commit() : error;
}
