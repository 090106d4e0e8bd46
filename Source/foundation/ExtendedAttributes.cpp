/*
 * Reads, sets and removes extended attributes of files, and decides whether they should be written
 * at all. The primitives turn a URL and a name into a path and a prefixed attribute name, make the
 * system call and translate errno into an OSStatus; the NSFileManager functions wrap them and turn
 * a bad status into an NSError. The decisions start from a writing mode, and the smart mode goes
 * on to ask the volume and, for an existing file, the file itself. What a volume answered is kept
 * by device number in a map shared by all threads under a mutex.
 */
#include "foundation/ExtendedAttributes.h"

#include "CoreServices/Volumes.h"
#include "Foundation/NSError.h"
#include "foundation/FileNames.h"
#include "foundation/ObjectRef.h"
#include "foundation/PreferenceQueries.h"
#include "Posix/ExtendedAttributeNames.h"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <map>
#include <mutex>
#include <string>
#include <sys/stat.h>
#include <sys/statfs.h>
#include <sys/xattr.h>
#include <vector>

namespace {

// The array's size counts the terminating zero, so code that compares the prefix must use sizeof
// minus one: 6 bytes here, 5 of them characters.
constexpr const char kUserNamespace[] = "user.";
constexpr const char kProbeAttribute[] = "user.com.orvane.QuilletAttributeProbe";

OSStatus POSIXStatus(int error) { return kPOSIXErrorStatusBase + error; }

// The URL's path and the attribute's name in the file system's form; -50 or
// -4960 when they cannot be had.
OSStatus PathAndName(CFURLRef file, CFStringRef name, std::string* path, std::string* attribute) {
    if (!file || !name)
        return paramErr;
    char buffer[PATH_MAX];
    // A relative URL is resolved against its base, and the call fails when the path does not fit
    // the buffer. A result that still does not start with a slash is refused, since the system
    // calls would resolve it against the working directory.
    if (!CFURLGetFileSystemRepresentation(file, true, reinterpret_cast<UInt8*>(buffer), sizeof buffer) ||
        buffer[0] != '/')
        return coreFoundationUnknownErr;
    *path = buffer;
    std::string utf8 = CFStringGetUTF8(name);
    // A zero inside the name would end it early in c_str(), and the calls would then work on a
    // different, shorter attribute. An empty name would leave the bare prefix.
    if (utf8.empty() || utf8.find('\0') != std::string::npos)
        return coreFoundationUnknownErr;
    *attribute = kUserNamespace + utf8;
    return noErr;
}

NSError* ErrorForStatus(OSStatus status) {
    return NSError::errorWithDomain(NSOSStatusErrorDomain, status, nullptr);
}

// Writes *error on failure only; after a success the caller's variable keeps whatever it held.
bool Answer(OSStatus status, NSError** error) {
    if (status != noErr && error)
        *error = ErrorForStatus(status);
    return status == noErr;
}

// What reading a missing attribute tells of the file system: 1 supported,
// 0 not supported, -1 undecided (the item cannot be asked).
int ProbeAt(const std::string& path) {
    struct stat info;
    // lstat looks at the item itself, so a symbolic link is undecided here rather than being
    // judged by its target.
    if (lstat(path.c_str(), &info) != 0 || !(S_ISREG(info.st_mode) || S_ISDIR(info.st_mode)))
        return -1;  // other kinds of item answer "no such attribute" whatever the file system
    // A size of zero asks for the length without copying a value. Any length, even 0, means the
    // probe attribute exists, which proves support as well as ENODATA does.
    if (lgetxattr(path.c_str(), kProbeAttribute, nullptr, 0) >= 0 || errno == ENODATA)
        return 1;
    if (errno == ENOTSUP)
        return 0;
    // Other errors, such as a denied permission, say nothing about the volume, so the caller may
    // try a folder further up.
    return -1;
}

// "/a/b" gives "/a", while "/a" and "/" both give "/". The root is therefore its own parent, and a
// loop that climbs with this needs its own stop there.
std::string ParentOf(const std::string& path) {
    size_t slash = path.rfind('/');
    return slash == std::string::npos || slash == 0 ? std::string("/") : path.substr(0, slash);
}

// Looks up the volume's remembered answer, or finds one by probing the item and then its parent
// folders until one of them decides. The mutex is held for the lookup and for the store but not
// during the file system calls, so a slow volume does not hold up other threads; two threads may
// then probe the same volume, and each stores its result.
bool VolumeSupportsAttributes(const std::string& path) {
    static std::mutex mutex;
    static std::map<dev_t, bool> answers;
    struct stat info;
    if (stat(path.c_str(), &info) != 0)
        return false;
    {
        std::lock_guard<std::mutex> lock(mutex);
        auto known = answers.find(info.st_dev);
        if (known != answers.end())
            return known->second;
    }
    // The item, else the folders above it on the same volume.
    std::string candidate = path;
    int answer = -1;
    // For a FIFO at "/mnt/a/pipe" the first probe gives -1, the candidate becomes "/mnt/a", and
    // that folder decides. The step count bounds the climb on very deep paths.
    for (int steps = 0; steps < 64 && answer < 0; ++steps) {
        struct stat here;
        // A different device number means the climb has crossed a mount point, and the folders
        // from there on would answer for another volume.
        if (stat(candidate.c_str(), &here) != 0 || here.st_dev != info.st_dev)
            break;
        answer = ProbeAt(candidate);
        if (candidate == "/")
            break;
        candidate = ParentOf(candidate);
    }
    // An undecided volume counts as unsupported for this call but is not remembered, so a later
    // call with another item can still find the real answer.
    if (answer < 0)
        return false;
    std::lock_guard<std::mutex> lock(mutex);
    answers[info.st_dev] = answer == 1;
    return answer == 1;
}

// Turns the volume number into its root folder and lets that folder stand for the volume.
bool VolumeRootSupportsAttributes(SInt16 volumeRefNum) {
    FSRef root;
    return FSGetVolumeInfo(volumeRefNum, 0, nullptr, kFSVolInfoNone, nullptr, nullptr, &root) == noErr &&
           FSRefVolumeSupportsExtendedAttributes(&root);
}

}  // namespace

// ---------------------------------------------------------------------------
// The primitives.

CFDataRef CFURLCopyExtendedAttribute(CFURLRef file, bool followSymlinks, CFStringRef name, OSStatus* err) {
    OSStatus ignored;
    // Lets the rest of the function write a status without testing err each time; a null err sends
    // it to the local.
    OSStatus& status = err ? *err : ignored;
    std::string path, attribute;
    status = PathAndName(file, name, &path, &attribute);
    if (status != noErr)
        return nullptr;
    auto get = followSymlinks ? &getxattr : &lgetxattr;
    ssize_t size = get(path.c_str(), attribute.c_str(), nullptr, 0);
    if (size < 0) {
        status = POSIXStatus(errno);
        return nullptr;
    }
    // An empty value must be handled before the allocation: malloc(0) may return null, which would
    // be taken for a lack of memory. The status is already noErr here.
    if (size == 0)
        return CFDataCreate(kCFAllocatorDefault, nullptr, 0);
    auto* bytes = static_cast<UInt8*>(malloc(static_cast<size_t>(size)));
    if (!bytes) {
        status = memFullErr;
        return nullptr;
    }
    // The value may change after its size was asked. If it grew, the call fails with ERANGE; if it
    // shrank, the smaller count read becomes the length of the data; if it became empty, that is
    // reported as a missing attribute.
    ssize_t read = get(path.c_str(), attribute.c_str(), bytes, static_cast<size_t>(size));
    if (read <= 0) {
        status = POSIXStatus(read == 0 ? ENODATA : errno);  // it changed between the two calls
        free(bytes);
        return nullptr;
    }
    // The data takes the bytes over and frees them.
    return CFDataCreateWithBytesNoCopy(kCFAllocatorDefault, bytes, read, kCFAllocatorDefault);
}

OSStatus CFURLSetExtendedAttribute(CFURLRef file, CFStringRef name, CFDataRef value) {
    if (!file || !name || !value)
        return paramErr;
    std::string path, attribute;
    OSStatus status = PathAndName(file, name, &path, &attribute);
    if (status != noErr)
        return status;
    // Flags of 0 let the call create the attribute or replace it; neither case is an error.
    if (setxattr(path.c_str(), attribute.c_str(), CFDataGetBytePtr(value), static_cast<size_t>(CFDataGetLength(value)),
                 0) != 0)
        return POSIXStatus(errno);
    return noErr;
}

OSStatus CFURLSetExtendedAttributeString(CFURLRef file, CFStringRef name, CFStringRef text,
                                         CFStringEncoding encoding) {
    if (!name || !text)
        return paramErr;
    const CFRange whole = CFRangeMake(0, CFStringGetLength(text));
    CFIndex needed = 0;
    // The first pass only counts bytes. With a loss byte of 0 the conversion stops at the first
    // character the encoding lacks, so a count below the full length means the text would be
    // damaged: "né" in ASCII converts 1 of 2 characters and is refused.
    if (CFStringGetBytes(text, whole, encoding, 0, false, nullptr, 0, &needed) != whole.length)
        return coreFoundationUnknownErr;
    std::vector<UInt8> bytes(static_cast<size_t>(needed));
    CFStringGetBytes(text, whole, encoding, 0, false, bytes.data(), needed, &needed);
    // Empty text gives data of length 0, which is stored as an attribute with no bytes and does
    // not remove it.
    ObjectRef<CFDataRef> value = Adopt(CFDataCreate(kCFAllocatorDefault, bytes.data(), needed));
    if (!value)
        return coreFoundationUnknownErr;
    return CFURLSetExtendedAttribute(file, name, value);
}

OSStatus CFURLRemoveExtendedAttribute(CFURLRef file, CFStringRef name) {
    if (!file)
        return paramErr;
    std::string path, attribute;
    OSStatus status = PathAndName(file, name, &path, &attribute);
    if (status != noErr)
        return status;
    // Removing an attribute that is not there fails with ENODATA, so a caller that merely wants it
    // gone has to accept that status.
    if (removexattr(path.c_str(), attribute.c_str()) != 0)
        return POSIXStatus(errno);
    return noErr;
}

// ---------------------------------------------------------------------------
// The NSFileManager category.

namespace NSFileManagerExtendedAttributes {

NSData* extendedAttributeWithName(NSFileManager*, NSString* name, NSURL* url, bool followSymLinks, NSError** error) {
    OSStatus status = noErr;
    CFDataRef value = CFURLCopyExtendedAttribute(url, followSymLinks, name, &status);
    if (!value) {
        // Null with noErr happens when the data object itself could not be made. Without the
        // substitute status, Answer would take it for success and leave *error unset.
        Answer(status == noErr ? OSStatus(coreFoundationUnknownErr) : status, error);
        return nullptr;
    }
    return const_cast<NSData*>(static_cast<const NSData*>(CFAutorelease(value)));
}

bool setExtendedAttributeWithName(NSFileManager*, NSString* name, NSURL* url, NSData* data, NSError** error) {
    return Answer(CFURLSetExtendedAttribute(url, name, data), error);
}

bool setExtendedAttributeWithName(NSFileManager*, NSString* name, NSURL* url, NSString* string, NSError** error) {
    return Answer(CFURLSetExtendedAttributeString(url, name, string, kCFStringEncodingUTF8), error);
}

bool removeExtendedAttributeWithName(NSFileManager*, NSString* name, NSURL* url, NSError** error) {
    return Answer(CFURLRemoveExtendedAttribute(url, name), error);
}

}  // namespace NSFileManagerExtendedAttributes

// ---------------------------------------------------------------------------
// When to write.

ExtendedAttributeWritingMode ExtendedAttributeWritingModeForValue(CFTypeRef value) {
    // The null test has to come first, because CFGetTypeID needs an object. A number or a Boolean
    // stored in the preference falls back to the smart rule.
    if (!value || CFGetTypeID(value) != CFStringGetTypeID())
        return ExtendedAttributeWritingMode::kSmart;
    // The comparison is exact, so "always" in lower case gives the smart rule.
    if (CFEqual(value, CFSTR("Always")))
        return ExtendedAttributeWritingMode::kAlways;
    if (CFEqual(value, CFSTR("Never")))
        return ExtendedAttributeWritingMode::kNever;
    return ExtendedAttributeWritingMode::kSmart;
}

ExtendedAttributeWritingMode GetExtendedAttributeWritingMode() {
    ObjectRef<CFStringRef> value = Adopt(CopyStringPreference(CFSTR("WriteExtendedAttributes")));
    return ExtendedAttributeWritingModeForValue(value.Get());
}

namespace {

// Always and never decide by themselves; smart asks where the file goes.
template <class Smart> bool ShouldWriteIn(ExtendedAttributeWritingMode mode, Smart smart) {
    // The smart question comes as a callable so that the always and never modes cause no file
    // system access here.
    switch (mode) {
    case ExtendedAttributeWritingMode::kAlways:
        return true;
    case ExtendedAttributeWritingMode::kNever:
        return false;
    case ExtendedAttributeWritingMode::kSmart:
        break;
    }
    return smart();
}

}  // namespace

bool ShouldWriteExtendedAttributes(ExtendedAttributeWritingMode mode, const FSRef* file) {
    // The volume is asked first, and the file's own attributes are listed only when the volume
    // gives no support.
    return ShouldWriteIn(mode,
                         [&] { return FSRefVolumeSupportsExtendedAttributes(file) || FSRefHasExtendedAttributes(file); });
}

bool ShouldWriteExtendedAttributesOnVolume(ExtendedAttributeWritingMode mode, SInt16 volumeRefNum) {
    return ShouldWriteIn(mode, [&] { return VolumeRootSupportsAttributes(volumeRefNum); });
}

bool URLShouldWriteExtendedAttributes(ExtendedAttributeWritingMode mode, CFURLRef file) {
    if (!file)
        return false;
    FSRef ref;
    // An existing file is judged by its own reference. Otherwise the folder that would hold it
    // supplies the volume number, and the volume's root is asked.
    if (CFURLGetFSRef(file, &ref))
        return ShouldWriteExtendedAttributes(mode, &ref);
    ObjectRef<CFURLRef> folder = Adopt(CFURLCreateCopyDeletingLastPathComponent(kCFAllocatorDefault, file));
    FSRef folderRef;
    FSCatalogInfo info;
    // Without a reachable folder there is nowhere to write, so the answer is false even in the
    // always mode.
    if (!folder || !CFURLGetFSRef(folder, &folderRef) ||
        FSGetCatalogInfo(&folderRef, kFSCatInfoVolume, &info, nullptr, nullptr, nullptr) != noErr)
        return false;
    return ShouldWriteExtendedAttributesOnVolume(mode, info.volume);
}

bool ShouldWriteExtendedAttributes(const FSRef* file) {
    return ShouldWriteExtendedAttributes(GetExtendedAttributeWritingMode(), file);
}

bool URLShouldWriteExtendedAttributes(CFURLRef file) {
    return URLShouldWriteExtendedAttributes(GetExtendedAttributeWritingMode(), file);
}

bool ShouldWriteExtendedAttributesOnVolume(SInt16 volumeRefNum) {
    return ShouldWriteExtendedAttributesOnVolume(GetExtendedAttributeWritingMode(), volumeRefNum);
}

bool FSRefVolumeSupportsExtendedAttributes(const FSRef* anyItemOnTheVolume) {
    const std::string path = anyItemOnTheVolume ? _FSRefGetPath(anyItemOnTheVolume) : std::string();
    struct statfs volume;
    if (path.empty() || statfs(path.c_str(), &volume) != 0)
        return false;
    return VolumeSupportsAttributes(path);
}

bool FSRefHasExtendedAttributes(const FSRef* item) {
    const std::string path = item ? _FSRefGetPath(item) : std::string();
    if (path.empty())
        return false;
    // A listing that fails has no value and is treated as an empty list, so the item then counts
    // as carrying no attributes.
    auto names = ExtendedAttributeNames(
        [&](char* buffer, size_t size) { return llistxattr(path.c_str(), buffer, size); });
    for (const std::string& name : names.value_or(std::vector<std::string>())) {
        // Names outside the prefix, such as "security.selinux", belong to the system and do not
        // count as attributes the file carries.
        if (name.compare(0, sizeof kUserNamespace - 1, kUserNamespace) == 0)
            return true;
    }
    return false;
}
