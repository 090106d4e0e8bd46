#include "Posix/InPlaceFileRewrite.h"

#include "Posix/DescriptorIO.h"
#include "Posix/PathComponents.h"

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>

#include <vector>

namespace {

constexpr size_t kCopyBufferBytes = 1 << 20;

std::string RandomHex() {
    unsigned char bytes[6] = {};
    (void)getrandom(bytes, sizeof bytes, 0);
    static const char digits[] = "0123456789abcdef";
    std::string hex;
    for (unsigned char b : bytes) {
        hex += digits[b >> 4];
        hex += digits[b & 15];
    }
    return hex;
}

// Copies every byte of from (from its start) over to (from its start) and
// cuts to after them; 0 or errno.
int CopyContents(int from, int to) {
    std::vector<char> buffer(kCopyBufferBytes);
    off_t offset = 0;
    if (lseek(to, 0, SEEK_SET) != 0)
        return errno;
    for (;;) {
        ssize_t got = ReadFullyAt(from, offset, buffer.data(), buffer.size());
        if (got < 0)
            return errno;
        if (got == 0)
            break;
        if (int error = WriteFully(to, buffer.data(), size_t(got)))
            return error;
        offset += got;
    }
    if (ftruncate(to, offset) != 0)
        return errno;
    return fsync(to) == 0 ? 0 : errno;
}

bool CanWriteFolder(const std::string& folder) { return access(folder.c_str(), W_OK | X_OK) == 0; }

}  // namespace

bool MustRewriteFileInPlace(const std::string& path) {
    struct stat info{};
    // A file the user may not write is left to the replacement, which may
    // succeed (a writable folder) or fail as it always did.
    if (stat(path.c_str(), &info) != 0 || !S_ISREG(info.st_mode) || access(path.c_str(), W_OK) != 0)
        return false;
    return info.st_nlink > 1 || !CanWriteFolder(FolderOfPath(path));
}

StInPlaceFileRewrite::~StInPlaceFileRewrite() { discard(); }

int StInPlaceFileRewrite::begin() {
    if (fFile.IsOpen())
        return EBUSY;
    fFile.Reset(::open(fPath.c_str(), O_RDWR | O_NOFOLLOW | O_CLOEXEC));
    if (!fFile.IsOpen())
        return errno;
    struct stat info{};
    if (fstat(fFile.Get(), &info) != 0 || !S_ISREG(info.st_mode)) {
        const int error = errno ? errno : EINVAL;
        fFile.Reset();
        return error;
    }
    if (int error = makeBackup()) {
        fFile.Reset();
        return error;
    }
    return 0;
}

int StInPlaceFileRewrite::makeBackup() {
    const std::string& folder = fBackupFolder;
    if (folder.empty())
        return EACCES;
    for (int attempt = 0; attempt < 100 && !fBackup.IsOpen(); ++attempt) {
        std::string candidate = folder + "/" + LastPathComponent(fPath) + "." + RandomHex() + ".backup";
        fBackup.Reset(::open(candidate.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600));
        if (fBackup.IsOpen())
            fBackupPath = std::move(candidate);
        else if (errno != EEXIST)
            return errno;
    }
    if (!fBackup.IsOpen())
        return EEXIST;
    if (int error = CopyContents(fFile.Get(), fBackup.Get())) {
        removeBackup();
        return error;
    }
    return 0;
}

int StInPlaceFileRewrite::write(const void* bytes, size_t length) {
    if (!fFile.IsOpen())
        return EBADF;
    fTouched = true;
    if (int error = WriteFully(fFile.Get(), bytes, length))
        return error;
    fWritten += off_t(length);
    return 0;
}

int StInPlaceFileRewrite::commit() {
    if (!fFile.IsOpen())
        return EBADF;
    fTouched = true;
    int error = ftruncate(fFile.Get(), fWritten) == 0 ? 0 : errno;
    if (error == 0 && fsync(fFile.Get()) != 0)
        error = errno;
    if (error == 0)
        error = fFile.Close();
    if (error != 0) {
        discard();
        return error;
    }
    removeBackup();
    return 0;
}

void StInPlaceFileRewrite::discard() {
    if (!fFile.IsOpen() && fBackupPath.empty())
        return;
    if (fTouched && !fFile.IsOpen())
        fFile.Reset(::open(fPath.c_str(), O_RDWR | O_NOFOLLOW | O_CLOEXEC));
    if (fTouched && restoreFromBackup() != 0) {
        fKeptBackup = fBackupPath;
        std::fprintf(stderr, "quillet: the old contents of \"%s\" are kept in \"%s\".\n", fPath.c_str(),
                     fKeptBackup.c_str());
        fBackup.Reset();
        fBackupPath.clear();
    } else {
        removeBackup();
    }
    fFile.Reset();
    fTouched = false;
}

int StInPlaceFileRewrite::restoreFromBackup() {
    if (!fFile.IsOpen() || !fBackup.IsOpen())
        return EBADF;
    return CopyContents(fBackup.Get(), fFile.Get());
}

void StInPlaceFileRewrite::removeBackup() {
    if (!fBackupPath.empty())
        unlink(fBackupPath.c_str());
    fBackupPath.clear();
    fBackup.Reset();
}
