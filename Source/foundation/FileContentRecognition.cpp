/*
 * Recognises gzip, bzip2, zip, tar and property list files by their leading or fixed-offset bytes,
 * and opens gzip and bzip2 streams on a file reference. Each recogniser opens the path through
 * StRegularFile, which stays closed for anything but a regular file, and then compares a
 * signature; the gzip and bzip2 tests first let a known type rule the file out without opening it.
 * The stream openers share one template that opens and checks the descriptor, hands it to the
 * compression library and reports failures as an OSStatus.
 */
#include "foundation/FileContentRecognition.h"

#include "CoreServices/UTType.h"
#include "Foundation/NSURLResourceValues.h"
#include "foundation/FileNames.h"
#include "foundation/ObjectRef.h"
#include "Posix/DescriptorIO.h"
#include "Posix/StFileDescriptor.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <string>
#include <string_view>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Both markers of an XML property list must lie wholly within this many bytes. A "<plist" that
// starts at offset 4092 has only 4 of its 6 bytes read and is missed.
constexpr size_t kPropertyListSniffLength = 4096;

// A descriptor of a regular file opened for reading, closed on every way out.
class StRegularFile {
public:
    explicit StRegularFile(const std::string& path) {
        if (path.empty())
            return;
        // Without O_NONBLOCK, opening a FIFO that has no writer would hang. The kind of file is
        // checked afterwards on the descriptor, so the check applies to the very file that was
        // opened, even if the path changes meanwhile.
        fDescriptor.Reset(open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY));
        struct stat info;
        if (fDescriptor.IsOpen() && (fstat(fDescriptor.Get(), &info) != 0 || !S_ISREG(info.st_mode)))
            fDescriptor.Reset();
    }

    bool IsOpen() const { return fDescriptor.IsOpen(); }
    // Up to `length` bytes from the offset; the count read, or -1.
    ssize_t ReadAt(off_t offset, void* buffer, size_t length) const {
        return ReadFullyAt(fDescriptor.Get(), offset, buffer, length);
    }
    off_t Size() const {
        struct stat info;
        return fstat(fDescriptor.Get(), &info) == 0 ? info.st_size : -1;
    }

private:
    StFileDescriptor fDescriptor;
};

// A URL that is not a file URL gives an empty path, which StRegularFile leaves unopened.
std::string PathOf(CFURLRef url) { return url && url->isFileURL() ? _CFURLGetFileSystemPath(url) : std::string(); }

std::string PathOf(const FSRef* file) { return file ? _FSRefGetPath(file) : std::string(); }

// The file's URL, or null.
ObjectRef<CFURLRef> URLOf(const FSRef* file) {
    return Adopt(file ? CFURLCreateFromFSRef(kCFAllocatorDefault, file) : nullptr);
}

// False when the type is known and is none of the accepted ones: the file
// need not be read.
bool TypeMayBe(CFURLRef url, CFStringRef typeIdentifier, std::initializer_list<CFStringRef> accepted) {
    // A type passed by the caller spares the lookup. When neither gives a type the answer is true,
    // and the file's bytes decide.
    CFStringRef type = typeIdentifier;
    if (!type) {
        id value = nullptr;
        if (NSURLResourceValues::getResourceValue(url, &value, NSURLTypeIdentifierKey, nullptr) && value &&
            CFGetTypeID(value) == CFStringGetTypeID())
            type = static_cast<CFStringRef>(value);
    }
    if (!type)
        return true;
    for (CFStringRef candidate : accepted)
        if (UTTypeConformsTo(type, candidate))
            return true;
    return false;
}

bool StartsWith(const StRegularFile& file, std::string_view magic) {
    char bytes[16];
    // A signature longer than the buffer is refused, and a file shorter than the signature fails
    // on the count before any bytes are compared.
    return magic.size() <= sizeof bytes && file.ReadAt(0, bytes, magic.size()) == static_cast<ssize_t>(magic.size()) &&
           memcmp(bytes, magic.data(), magic.size()) == 0;
}

// The text as UTF-16 bytes of either order.
std::string Wide(std::string_view text, bool bigEndian) {
    // Each character gets one zero byte, which is right for ASCII text only: "<" becomes 3C 00, or
    // 00 3C in big-endian order.
    std::string bytes;
    for (char c : text) {
        if (bigEndian)
            bytes += '\0';
        bytes += c;
        if (!bigEndian)
            bytes += '\0';
    }
    return bytes;
}

bool HoldsBoth(std::string_view haystack, const std::string& first, const std::string& second) {
    return haystack.find(first) != std::string_view::npos && haystack.find(second) != std::string_view::npos;
}

// Opens the path for a compressed stream in the mode: the descriptor of a
// regular file (blocking again), or -1 with errno set.
int OpenForStream(const std::string& path, const char* mode) {
    // A mode with neither 'w' nor 'a' reads. The other characters, such as a compression level, do
    // not matter here and are left to the library.
    int flags = O_RDONLY;
    if (strchr(mode, 'w'))
        flags = O_WRONLY | O_CREAT | O_TRUNC;
    else if (strchr(mode, 'a'))
        flags = O_WRONLY | O_CREAT | O_APPEND;
    int descriptor = open(path.c_str(), flags | O_NONBLOCK | O_CLOEXEC | O_NOCTTY, 0666);
    if (descriptor < 0)
        return -1;
    struct stat info;
    const bool examined = fstat(descriptor, &info) == 0;
    if (!examined || !S_ISREG(info.st_mode)) {
        // The error is saved before close, which may overwrite errno. An item that is not a
        // regular file has no errno of its own, so EINVAL is given.
        int error = examined ? EINVAL : errno;
        close(descriptor);
        errno = error;
        return -1;
    }
    // Non-blocking mode was needed only for the open; the compression library expects ordinary
    // blocking reads and writes.
    fcntl(descriptor, F_SETFL, fcntl(descriptor, F_GETFL) & ~O_NONBLOCK);
    return descriptor;
}

template <class Handle, class Open>
Handle* OpenStream(const FSRef* file, const char* mode, OSStatus* err, Open openDescriptor) {
    OSStatus ignored;
    OSStatus& status = err ? *err : ignored;
    const std::string path = PathOf(file);
    // The mode must be tested here, since OpenForStream searches it with strchr.
    if (path.empty() || !mode) {
        status = coreFoundationUnknownErr;
        return nullptr;
    }
    int descriptor = OpenForStream(path, mode);
    if (descriptor < 0) {
        status = kPOSIXErrorStatusBase + errno;
        return nullptr;
    }
    Handle* handle = openDescriptor(descriptor);
    if (!handle) {
        // The descriptor still belongs to this function when the library refuses it, and is closed
        // here; after a success the handle owns it. The library may fail without setting errno,
        // and ENOMEM then keeps the status from carrying error 0.
        int error = errno ? errno : ENOMEM;
        close(descriptor);
        status = kPOSIXErrorStatusBase + error;
        return nullptr;
    }
    status = noErr;
    return handle;
}

}  // namespace

bool URLIsGzipFile(CFURLRef url, CFStringRef typeIdentifier, UInt32* outUncompressedSize) {
    if (!TypeMayBe(url, typeIdentifier, {kUTTypeGNUZipArchive, CFSTR("org.gnu.gnu-zip-tar-archive")}))
        return false;
    StRegularFile file(PathOf(url));
    if (!file.IsOpen() || !StartsWith(file, "\x1F\x8B"))
        return false;
    // A gzip file ends with its uncompressed length as four little-endian bytes: 10 27 00 00 gives
    // 0x2710, or 10000. The format keeps the length modulo 2^32, so 5 GiB of content reads as 1
    // GiB. When the size is asked for but the trailer cannot be read, the file is not accepted,
    // despite its signature.
    if (outUncompressedSize) {
        UInt8 trailer[4];
        off_t size = file.Size();
        if (size < 4 || file.ReadAt(size - 4, trailer, sizeof trailer) != 4)
            return false;
        *outUncompressedSize = static_cast<UInt32>(trailer[0]) | (static_cast<UInt32>(trailer[1]) << 8) |
                               (static_cast<UInt32>(trailer[2]) << 16) | (static_cast<UInt32>(trailer[3]) << 24);
    }
    return true;
}

bool FSRefIsGzipFile(const FSRef* file, UInt32* outUncompressedSize) {
    ObjectRef<CFURLRef> url = URLOf(file);
    return url && URLIsGzipFile(url, nullptr, outUncompressedSize);
}

bool URLIsBzip2File(CFURLRef url, CFStringRef typeIdentifier, UInt32* outUncompressedSize) {
    if (!TypeMayBe(url, typeIdentifier, {kUTTypeBzip2Archive}))
        return false;
    StRegularFile file(PathOf(url));
    char header[4];
    // The fourth byte is the block size digit, '1' to '9'; checking it keeps out text that merely
    // begins with "BZh".
    if (!file.IsOpen() || file.ReadAt(0, header, sizeof header) != 4 || memcmp(header, "BZh", 3) != 0 ||
        header[3] < '1' || header[3] > '9')
        return false;
    // The bzip2 header holds no uncompressed length, so the caller gets the largest 32-bit value
    // instead of a measured size.
    if (outUncompressedSize)
        *outUncompressedSize = 0xFFFFFFFF;
    return true;
}

bool FSRefIsBzip2File(const FSRef* file, UInt32* outUncompressedSize) {
    ObjectRef<CFURLRef> url = URLOf(file);
    return url && URLIsBzip2File(url, nullptr, outUncompressedSize);
}

gzFile GzipOpenFSRef(const FSRef* file, const char* mode, OSStatus* err) {
    return OpenStream<gzFile_s>(file, mode, err, [mode](int descriptor) -> gzFile_s* {
        gzFile handle = gzdopen(descriptor, mode);
        // zlib accepts a new buffer size only before the first read or write on the handle.
        if (handle)
            gzbuffer(handle, kGzipBufferSize);
        return handle;
    });
}

BZFILE* Bzip2OpenFSRef(const FSRef* file, const char* mode, OSStatus* err) {
    return OpenStream<BZFILE>(file, mode, err, [mode](int descriptor) { return BZ2_bzdopen(descriptor, mode); });
}

bool FSRefIsXMLPropertyList(const FSRef* file) {
    StRegularFile opened(PathOf(file));
    if (!opened.IsOpen())
        return false;
    std::string bytes(kPropertyListSniffLength, '\0');
    ssize_t length = opened.ReadAt(0, bytes.data(), bytes.size());
    if (length <= 0)
        return false;
    // The view covers just the bytes read, so the zero padding of a short file is not searched.
    std::string_view read(bytes.data(), static_cast<size_t>(length));
    return HoldsBoth(read, "<?xml", "<plist") || HoldsBoth(read, Wide("<?xml", false), Wide("<plist", false)) ||
           HoldsBoth(read, Wide("<?xml", true), Wide("<plist", true));
}

bool FSRefIsZipArchive(const FSRef* file) {
    StRegularFile opened(PathOf(file));
    // The second signature is the end record, which comes first in an archive that has no entries.
    return opened.IsOpen() && (StartsWith(opened, "PK\x03\x04") || StartsWith(opened, "PK\x05\x06"));
}

bool FSRefIsTarArchive(const FSRef* file) {
    StRegularFile opened(PathOf(file));
    char magic[5];
    // The magic sits inside the first header block, so a file needs at least 257 + 5 = 262 bytes.
    // Old tar files written without it are not recognised.
    return opened.IsOpen() && opened.ReadAt(257, magic, sizeof magic) == ssize_t(sizeof magic) &&
           memcmp(magic, "ustar", sizeof magic) == 0;
}

bool FSRefIsBinaryPropertyList(const FSRef* file) {
    StRegularFile opened(PathOf(file));
    return opened.IsOpen() && StartsWith(opened, "bplist00");
}

bool DataIsBinaryPropertyList(const void* bytes, size_t length) {
    // The length test guarantees the 8 bytes that memcmp reads.
    return bytes && length > 7 && memcmp(bytes, "bplist00", 8) == 0;
}
