/*
 * Serves numbered resources from files in the main bundle. Get1Resource builds the file name from
 * type and id, lets the bundle find it, reads the file into a new handle and records that handle
 * as live; ReleaseResource disposes of recorded handles only. The live set is shared by all
 * threads under a mutex, while the last error is kept per thread.
 */
#include "CoreServices/Resources.h"

#include "CoreFoundation/CFBundle.h"

#include <cerrno>
#include <fcntl.h>
#include <mutex>
#include <set>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Larger files are not taken for resources (a resource's size was a 24-bit
// quantity in the classic format; a few megabytes leave room to spare).
constexpr off_t kLargestResource = 16 * 1024 * 1024;

thread_local OSErr gResError = noErr;

OSErr Report(OSErr err) {
    gResError = err;
    return err;
}

// The handles given out by Get1Resource and not yet released.
std::mutex gLiveMutex;
// Guarded by gLiveMutex. Membership is what tells a resource from any other handle.
std::set<Handle> gLiveResources;

bool IsPlainNameCharacter(unsigned char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '#' || c == '_' ||
           c == '.';
}

std::string PathOfResource(ResType theType, ResID theID) {
    std::string name = _ResourceFileName(theType, theID);
    // The bundle call takes the extension as a separate argument, so the five characters of
    // ".rsrc" come off the name.
    std::string stem = name.substr(0, name.size() - 5);  // without ".rsrc"
    CFStringRef resourceName = CFStringCreateWithUTF8(stem);
    CFURLRef url = CFBundleCopyResourceURL(CFBundleGetMainBundle(), resourceName, CFSTR("rsrc"), nullptr);
    CFRelease(resourceName);
    if (!url)
        return {};
    std::string path = _CFURLGetFileSystemPath(url);
    CFRelease(url);
    return path;
}

// Reads the whole regular file into a new handle; null with the status on failure.
Handle ReadFileIntoHandle(const std::string& path, OSErr* err) {
    // O_NONBLOCK keeps the open from waiting on a FIFO without a writer; the regular-file check
    // below then refuses it.
    int fd = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        *err = errno == ENOENT ? resNotFound : mapReadErr;
        return nullptr;
    }
    struct stat info;
    Handle h = nullptr;
    *err = mapReadErr;
    if (fstat(fd, &info) == 0 && S_ISREG(info.st_mode) && info.st_size <= kLargestResource) {
        h = NewHandle(static_cast<Size>(info.st_size));
        if (!h)
            *err = MemError();
        Size done = 0;
        // read may deliver less than asked, so the loop goes on until the size from fstat is
        // reached. An empty file skips it and gives an empty handle with noErr.
        while (h && done < info.st_size) {
            ssize_t got = read(fd, *h + done, static_cast<size_t>(info.st_size - done));
            if (got < 0 && errno == EINTR)
                continue;
            if (got <= 0) {  // the file shrank or cannot be read
                DisposeHandle(h);
                h = nullptr;
                break;
            }
            done += got;
        }
        if (h)
            *err = noErr;
    }
    close(fd);
    return h;
}

}  // namespace

std::string _ResourceFileName(ResType theType, ResID theID) {
    static const char kHex[] = "0123456789ABCDEF";
    std::string name;
    // The type's first character sits in its top byte, so shifts run 24, 16, 8, 0. A '/' (0x2F)
    // becomes "%2F" and cannot split the name into folders.
    for (int shift = 24; shift >= 0; shift -= 8) {
        auto c = static_cast<unsigned char>(theType >> shift);
        if (IsPlainNameCharacter(c)) {
            name += static_cast<char>(c);
        } else {
            name += '%';
            name += kHex[c >> 4];
            name += kHex[c & 0xF];
        }
    }
    return name + "-" + std::to_string(theID) + ".rsrc";
}

Handle Get1Resource(ResType theType, ResID theID) {
    std::string path = PathOfResource(theType, theID);
    if (path.empty()) {
        Report(resNotFound);
        return nullptr;
    }
    OSErr err = noErr;
    Handle h = ReadFileIntoHandle(path, &err);
    if (h) {
        std::lock_guard<std::mutex> lock(gLiveMutex);
        gLiveResources.insert(h);
    }
    Report(err);
    return h;
}

void ReleaseResource(Handle theResource) {
    {
        std::lock_guard<std::mutex> lock(gLiveMutex);
        // Looking up and erasing are one step under the lock, so of two threads releasing the same
        // handle only one goes on to dispose of it.
        if (!theResource || gLiveResources.erase(theResource) == 0) {
            Report(resNotFound);
            return;
        }
    }
    DisposeHandle(theResource);
    Report(noErr);
}

OSErr ResError() { return gResError; }
