/*
 * Reads a whole file into a CFData and orders two such blocks. An FSRef is turned into a URL and
 * the URL into a path, and ReadWholeFile does the reading, so both public readers share one route
 * and its failure codes. Both write *err before anything else, so err must not be null.
 */
#include "find/FileDataReaders.h"

#include "CoreServices/Files.h"
#include "Posix/DescriptorIO.h"
#include "Posix/StFileDescriptor.h"
#include "foundation/ObjectRef.h"

#include <cerrno>
#include <climits>
#include <cstring>
#include <fcntl.h>
#include <new>
#include <sys/stat.h>
#include <vector>

namespace {

OSStatus StatusOfErrno(int error) { return kPOSIXErrorStatusBase + error; }

CFDataRef ReadWholeFile(const char* path, OSStatus* err) {
    StFileDescriptor file(open(path, O_RDONLY | O_CLOEXEC));
    struct stat info {};
    if (!file.IsOpen() || fstat(file.Get(), &info) != 0) {
        *err = StatusOfErrno(errno);
        return nullptr;
    }
    // Opening a directory read-only succeeds, so it has to be refused here; EISDIR is 21 on Linux,
    // which gives 100021.
    if (S_ISDIR(info.st_mode)) {
        *err = StatusOfErrno(EISDIR);
        return nullptr;
    }
    std::vector<UInt8> bytes;
    try {
        bytes.resize(static_cast<size_t>(info.st_size));
    } catch (const std::bad_alloc&) {
        *err = memFullErr;
        return nullptr;
    }
    const ssize_t read = ReadFullyAt(file.Get(), 0, bytes.data(), bytes.size());
    if (read < 0) {
        *err = StatusOfErrno(errno);
        return nullptr;
    }
    // Takes the count really read, not the size from fstat, so a file that shrank in between gives
    // shorter data without padding.
    CFDataRef data = CFDataCreate(kCFAllocatorDefault, bytes.data(), static_cast<CFIndex>(read));
    if (!data)
        *err = memFullErr;
    return data;
}

}  // namespace

CFDataRef CopyDataFromURL(CFAllocatorRef, CFURLRef url, UInt32, OSStatus* err) {
    *err = noErr;
    if (!url) {
        *err = paramErr;
        return nullptr;
    }
    NSAutoreleasePool pool;
    UInt8 path[PATH_MAX];
    if (!CFURLGetFileSystemRepresentation(url, true, path, sizeof path)) {
        *err = coreFoundationUnknownErr;
        return nullptr;
    }
    return ReadWholeFile(reinterpret_cast<const char*>(path), err);
}

CFDataRef CopyDataFromFSRef(CFAllocatorRef allocator, const FSRef* ref, UInt32 readingOptions, OSStatus* err) {
    *err = noErr;
    // A null ref ends here with coreFoundationUnknownErr and does not reach the paramErr check in
    // CopyDataFromURL.
    auto url = Adopt(ref ? CFURLCreateFromFSRef(allocator, ref) : nullptr);
    if (!url) {
        *err = coreFoundationUnknownErr;
        return nullptr;
    }
    return CopyDataFromURL(allocator, url, readingOptions, err);
}

int CompareCFData(CFDataRef a, CFDataRef b) {
    if (!a)
        return -1;
    if (!b)
        return 1;
    const CFIndex lengthA = CFDataGetLength(a), lengthB = CFDataGetLength(b);
    // Length decides before content, so "b" sorts before "aa".
    if (lengthA != lengthB)
        return lengthA < lengthB ? -1 : 1;
    return lengthA == 0 ? 0 : std::memcmp(CFDataGetBytePtr(a), CFDataGetBytePtr(b), static_cast<size_t>(lengthA));
}
