/*
 * Replaces the contents of one zip entry by building a whole new archive and renaming it over the
 * old one. SaveDataToZipMemberURL splits a member URL and passes the parts to SaveDataToZipEntry,
 * which checks them, takes the lock and makes the temporary file. WriteNewArchive then walks the
 * old entries in order, sending the matching one to WriteContents and the others to CopyRaw. The
 * order at the end matters: the new archive is finished, then synced and closed, and only then
 * renamed.
 */
#include "files/ZipEntrySaving.h"

#include "CoreServices/FileErrors.h"
#include "Posix/StFileDescriptor.h"
#include "files/OwnedCF.h"
#include "files/ZipArchiveReader.h"
#include "files/ZipReaderHelper.h"

#include <fcntl.h>
#include <minizip/unzip.h>
#include <minizip/zip.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <mutex>
#include <string>
#include <vector>

namespace {

// Shared by saves to all archives. Without it two saves to one archive could both start from the
// same old file, and the later rename would drop the earlier change.
std::mutex gSaving;

// Empty when the URL is null, has no file path, or its path does not fit 4096 bytes with the
// terminator.
std::string PathOfURL(CFURLRef url) {
    char path[4096] = {};
    if (!url || !CFURLGetFileSystemRepresentation(url, true, reinterpret_cast<UInt8*>(path), sizeof path))
        return {};
    return path;
}

bool IsEscapingPath(const std::string& path) {
    if (path.empty() || path[0] == '/' || path[0] == '\\')
        return true;
    size_t start = 0;
    // For "a/.." the first component ends at 1, then start 2 runs to the end, 4, and matches "..".
    // For "a/" start equals the size and the component is empty, which compare allows.
    while (start <= path.size()) {
        size_t end = path.find_first_of("/\\", start);
        if (end == std::string::npos)
            end = path.size();
        if (path.compare(start, end - start, "..") == 0 && end - start == 2)
            return true;
        start = end + 1;
    }
    return false;
}

// minizip's errors are negative, so subtracting adds: -102 gives 12600 + 102 = 12702.
OSStatus ZipStatus(int result) { return result == ZIP_OK ? noErr : OSStatus(kZipSaveErrorBase - result); }

// minizip writes the new archive through this descriptor (the file made with
// O_EXCL), never by opening a name of its own.
voidpf OpenMadeFile(voidpf opaque, const void*, int) {
    // Closing the archive closes the stream and with it this duplicate; the caller's descriptor
    // stays open for fchmod and fsync.
    const int fd = dup(*static_cast<int*>(opaque));
    if (fd < 0)
        return nullptr;
    FILE* file = fdopen(fd, "w+b");
    // fdopen takes over the descriptor only when it succeeds.
    if (!file)
        close(fd);
    return file;
}

// The unzip handle; closed when it goes.
struct StUnzip {
    unzFile handle;
    explicit StUnzip(const std::string& path) : handle(unzOpen64(path.c_str())) {}
    ~StUnzip() {
        if (handle)
            unzClose(handle);
    }
};

// The zip writer; an unfinished one is closed (the file is then removed by the caller).
struct StZip {
    zipFile handle = nullptr;
    ~StZip() {
        if (handle)
            zipClose(handle, nullptr);
    }
    // Reports whether the central directory was written, which the destructor cannot. The handle
    // is cleared because zipClose has freed it, and a second close would use freed memory.
    int Finish(const char* comment) {
        int result = zipClose(handle, comment);
        handle = nullptr;
        return result;
    }
};

struct EntryInfo {
    unz_file_info64 info{};
    std::string name;
    std::vector<char> extraGlobal;
    std::string comment;
};

OSStatus ReadEntryInfo(unzFile archive, EntryInfo* out) {
    // The first call, without buffers, only learns the lengths; the second fills strings sized to
    // match.
    int result = unzGetCurrentFileInfo64(archive, &out->info, nullptr, 0, nullptr, 0, nullptr, 0);
    if (result != UNZ_OK)
        return ZipErrorToOSStatus(result);
    out->name.assign(out->info.size_filename, '\0');
    out->extraGlobal.assign(out->info.size_file_extra, '\0');
    out->comment.assign(out->info.size_file_comment, '\0');
    result = unzGetCurrentFileInfo64(archive, &out->info, out->name.data(), out->name.size(),
                                     out->extraGlobal.data(), out->extraGlobal.size(), out->comment.data(),
                                     out->comment.size());
    return result == UNZ_OK ? noErr : ZipErrorToOSStatus(result);
}

// minizip takes dosDate when it is not zero and looks at tmz_date only otherwise, so a copied
// entry keeps its exact stored date.
zip_fileinfo FileInfoOf(const unz_file_info64& info) {
    zip_fileinfo written{};
    written.tmz_date.tm_sec = info.tmu_date.tm_sec;
    written.tmz_date.tm_min = info.tmu_date.tm_min;
    written.tmz_date.tm_hour = info.tmu_date.tm_hour;
    written.tmz_date.tm_mday = info.tmu_date.tm_mday;
    written.tmz_date.tm_mon = info.tmu_date.tm_mon;
    written.tmz_date.tm_year = info.tmu_date.tm_year;
    written.dosDate = info.dosDate;
    written.internal_fa = info.internal_fa;
    written.external_fa = info.external_fa;
    return written;
}

// Copies the current entry's stored bytes unchanged.
OSStatus CopyRaw(unzFile from, zipFile to, const EntryInfo& entry) {
    int method = 0, level = 0;
    // The last argument asks for raw reading, so the bytes come out still compressed, and `method`
    // and `level` are filled in for the new header.
    int result = unzOpenCurrentFile2(from, &method, &level, 1);
    if (result != UNZ_OK)
        return ZipErrorToOSStatus(result);
    std::vector<char> localExtra(size_t(std::max(0, unzGetLocalExtrafield(from, nullptr, 0))));
    if (!localExtra.empty())
        unzGetLocalExtrafield(from, localExtra.data(), unsigned(localExtra.size()));
    const zip_fileinfo info = FileInfoOf(entry.info);
    // A size of 0xffffffff (4294967295) is the 32-bit field's mark for "see the ZIP64 field", so
    // that value already needs ZIP64.
    const int zip64 = entry.info.uncompressed_size >= 0xffffffffu || entry.info.compressed_size >= 0xffffffffu;
    result = zipOpenNewFileInZip2_64(to, entry.name.c_str(), &info, localExtra.empty() ? nullptr : localExtra.data(),
                                     unsigned(localExtra.size()),
                                     entry.extraGlobal.empty() ? nullptr : entry.extraGlobal.data(),
                                     unsigned(entry.extraGlobal.size()),
                                     entry.comment.empty() ? nullptr : entry.comment.c_str(), method, level, 1, zip64);
    OSStatus status = ZipStatus(result);
    std::vector<char> buffer(1 << 16);
    while (status == noErr) {
        int got = unzReadCurrentFile(from, buffer.data(), unsigned(buffer.size()));
        if (got < 0) {
            status = ZipErrorToOSStatus(got);
            break;
        }
        if (got == 0)
            break;
        status = ZipStatus(zipWriteInFileInZip(to, buffer.data(), unsigned(got)));
    }
    const int closedRead = unzCloseCurrentFile(from);
    // minizip saw only compressed bytes and cannot work out the original size or CRC, so both are
    // passed on from the old entry.
    if (status == noErr && result == ZIP_OK)
        status = ZipStatus(zipCloseFileInZipRaw64(to, entry.info.uncompressed_size, entry.info.crc));
    if (status == noErr && closedRead != UNZ_OK)
        status = ZipErrorToOSStatus(closedRead);
    return status;
}

OSStatus WriteContents(zipFile to, const EntryInfo& entry, CFDataRef contents) {
    zip_fileinfo info = FileInfoOf(entry.info);
    time_t now = time(nullptr);
    struct tm local {};
    localtime_r(&now, &local);
    // Zero makes minizip use tmz_date, set here to the present local time. tm_year counts from
    // 1900, so 125 is written as 2025.
    info.dosDate = 0;
    info.tmz_date = {uInt(local.tm_sec), uInt(local.tm_min), uInt(local.tm_hour),
                     uInt(local.tm_mday), uInt(local.tm_mon), uInt(local.tm_year + 1900)};
    const bool stored = entry.name == "mimetype";
    const CFIndex length = CFDataGetLength(contents);
    int result = zipOpenNewFileInZip2_64(to, entry.name.c_str(), &info, nullptr, 0,
                                         entry.extraGlobal.empty() ? nullptr : entry.extraGlobal.data(),
                                         unsigned(entry.extraGlobal.size()),
                                         entry.comment.empty() ? nullptr : entry.comment.c_str(),
                                         stored ? 0 : Z_DEFLATED, stored ? 0 : Z_DEFAULT_COMPRESSION, 0,
                                         length >= 0xffffffffL);
    if (result == ZIP_OK && length > 0)
        result = zipWriteInFileInZip(to, CFDataGetBytePtr(contents), unsigned(length));
    if (result == ZIP_OK)
        result = zipCloseFileInZip(to);
    return ZipStatus(result);
}

OSStatus WriteNewArchive(unzFile from, int fd, const std::string& entryPath, CFDataRef contents) {
    unz_global_info64 global{};
    int result = unzGetGlobalInfo64(from, &global);
    if (result != UNZ_OK)
        return ZipErrorToOSStatus(result);
    std::string comment(global.size_comment, '\0');
    // The extra byte is for the terminator, which falls on the string's own.
    if (global.size_comment > 0 && unzGetGlobalComment(from, comment.data(), comment.size() + 1) < 0)
        comment.clear();
    zlib_filefunc64_def io{};
    fill_fopen64_filefunc(&io);
    int descriptor = fd;
    // Only opening is replaced; the stdio functions filled in above do the rest. OpenMadeFile
    // ignores the name, so "new archive" never reaches the file system.
    io.zopen64_file = OpenMadeFile;
    io.opaque = &descriptor;
    StZip to;
    to.handle = zipOpen2_64("new archive", APPEND_STATUS_CREATE, nullptr, &io);
    if (!to.handle)
        return kZipSaveErrorBase + 1;
    bool saved = false;
    for (result = unzGoToFirstFile(from); result == UNZ_OK; result = unzGoToNextFile(from)) {
        EntryInfo entry;
        if (OSStatus status = ReadEntryInfo(from, &entry))
            return status;
        OSStatus status = noErr;
        // The first entry with this exact name gets the new contents; a later duplicate is copied
        // like the others.
        if (!saved && entry.name == entryPath) {
            status = WriteContents(to.handle, entry, contents);
            saved = true;
        } else {
            status = CopyRaw(from, to.handle, entry);
        }
        if (status != noErr)
            return status;
    }
    if (result != UNZ_END_OF_LIST_OF_FILE)
        return ZipErrorToOSStatus(result);
    if (!saved)
        return fnfErr;
    return ZipStatus(to.Finish(comment.empty() ? nullptr : comment.c_str()));
}

}  // namespace

OSStatus SaveDataToZipEntry(CFURLRef archive, CFStringRef entryPath, CFDataRef contents) {
    if (!archive || !entryPath || !contents)
        return paramErr;
    const std::string path = PathOfURL(archive);
    const std::string entry = CFStringGetUTF8(entryPath);
    if (path.empty() || IsEscapingPath(entry))
        return paramErr;
    std::lock_guard<std::mutex> hold(gSaving);
    // lstat does not follow a link, so the check below sees the link itself.
    struct stat old {};
    if (lstat(path.c_str(), &old) != 0)
        return fnfErr;
    if (!S_ISREG(old.st_mode))
        return paramErr;  // a link or anything but a plain file is not replaced
    StUnzip from(path);
    if (!from.handle)
        return kZipBadArchiveErr;
    // In the same folder, hence on the same volume, as rename cannot cross volumes.
    std::string temporary = path + ".ziptemp-XXXXXX";
    StFileDescriptor made(mkostemp(temporary.data(), O_CLOEXEC));
    if (!made.IsOpen())
        return OSStatus(kZipSystemErrorBase + errno);
    OSStatus status = WriteNewArchive(from.handle, made.Get(), entry, contents);
    // mkostemp makes a file with mode 0600, so an old 0644 has to be set again. The sync comes
    // before the rename, so that after a crash the name does not point to contents that never
    // reached the disk.
    if (status == noErr && (fchmod(made.Get(), old.st_mode & 07777) != 0 || fsync(made.Get()) != 0))
        status = OSStatus(kZipSystemErrorBase + errno);
    if (made.Close() != 0 && status == noErr)
        status = OSStatus(kZipSystemErrorBase + errno);
    if (status == noErr && rename(temporary.c_str(), path.c_str()) != 0)
        status = kZipSaveCannotReplaceErr;
    if (status != noErr)
        unlink(temporary.c_str());
    return status;
}

OSStatus SaveDataToZipMemberURL(CFURLRef member, CFDataRef contents) {
    CFStringRef archivePath = nullptr, entryPath = nullptr, name = nullptr;
    if (!CopyZipFileURLParts(member, &archivePath, &entryPath, &name))
        return paramErr;
    auto heldArchive = Own(archivePath);
    auto heldEntry = Own(entryPath);
    auto heldName = Own(name);
    auto archive = Own(CFURLCreateWithFileSystemPath(kCFAllocatorDefault, archivePath, kCFURLPOSIXPathStyle, false));
    return archive ? SaveDataToZipEntry(archive.get(), entryPath, contents) : coreFoundationUnknownErr;
}
