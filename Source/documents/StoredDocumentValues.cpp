/*
 * Turns ranges, markers and integers into property-list values and back, and moves whole files
 * between memory and disk. The creators refuse the same out-of-range values as the readers, so a
 * range or marker made here passes its own check later. The integer readers share one type test
 * and then narrow to their own width. The file functions are independent of the value formats:
 * they carry raw bytes, which the property-list functions encode or parse.
 */
#include "documents/StoredDocumentValues.h"

#include "CoreFoundation/CFNumber.h"
#include "CoreServices/FileErrors.h"
#include "Posix/AtomicFileReplacement.h"
#include "Posix/DescriptorIO.h"
#include "Posix/StFileDescriptor.h"
#include "foundation/CFUtilities.h"
#include "foundation/DebugLog.h"
#include "foundation/ObjectRef.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include <limits>
#include <string>

namespace {

const CFStringRef kStartKey = CFSTR("start");
const CFStringRef kLengthKey = CFSTR("length");
const CFStringRef kEndKey = CFSTR("end");
const CFStringRef kNameKey = CFSTR("name");

// Insists on an integer CFNumber: a real such as 3.0 is refused although its value is whole, and
// so is a CFBoolean, which has a type of its own.
bool GetInteger(CFDictionaryRef dict, CFStringRef key, SInt64* value) {
    CFTypeRef number = CFDictionaryGetValue(dict, key);
    if (!number || CFGetTypeID(number) != CFNumberGetTypeID())
        return false;
    auto asNumber = static_cast<CFNumberRef>(number);
    if (CFNumberIsFloatType(asNumber))
        return false;
    return CFNumberGetValue(asNumber, kCFNumberSInt64Type, value);
}

// Reads 64 bits wide and checks before narrowing, so 2147483648 is refused instead of wrapping to
// a negative position.
bool GetPosition(CFDictionaryRef dict, CFStringRef key, SInt32* value) {
    SInt64 wide = 0;
    if (!GetInteger(dict, key, &wide) || wide < 0 || wide > std::numeric_limits<SInt32>::max())
        return false;
    *value = static_cast<SInt32>(wide);
    return true;
}

CFDictionaryRef AsDictionary(CFTypeRef value) {
    return value && CFGetTypeID(value) == CFDictionaryGetTypeID() ? static_cast<CFDictionaryRef>(value) : nullptr;
}

// Stops at the first element that fails; an array without elements passes, since nothing in it
// fails.
template <class IsValid> bool IsArrayOf(CFTypeRef value, IsValid isValid) {
    if (!value || CFGetTypeID(value) != CFArrayGetTypeID())
        return false;
    auto array = static_cast<CFArrayRef>(value);
    CFIndex count = CFArrayGetCount(array);
    for (CFIndex index = 0; index < count; ++index)
        if (!isValid(CFArrayGetValueAtIndex(array, index)))
            return false;
    return true;
}

}  // namespace

CFDictionaryRef CreateStoredRange(SInt32 start, SInt32 length) {
    // Comparing with the maximum minus start avoids the overflow that start + length could cause.
    // For start 2147483647 and length 1 the room left is 0, so the range is refused. The
    // subtraction itself cannot overflow because start is known to be non-negative by then.
    if (start < 0 || length < 0 || length > std::numeric_limits<SInt32>::max() - start)
        return nullptr;
    auto range = Adopt(CFDictionaryCreateMutable(nullptr, 2, &kCFTypeDictionaryKeyCallBacks,
                                                 &kCFTypeDictionaryValueCallBacks));
    if (!range)
        return nullptr;
    if (!SetStoredInteger(range, kStartKey, start) || !SetStoredInteger(range, kLengthKey, length))
        return nullptr;
    // Detach passes the reference to the caller; on the earlier returns the ObjectRef releases the
    // half-filled dictionary.
    return range.Detach();
}

CFDictionaryRef CreateStoredMarker(SInt32 start, SInt32 end, CFStringRef name) {
    // An end equal to start is allowed, so a marker may cover nothing.
    if (start < 0 || end < start || !name)
        return nullptr;
    auto marker = Adopt(CFDictionaryCreateMutable(nullptr, 3, &kCFTypeDictionaryKeyCallBacks,
                                                  &kCFTypeDictionaryValueCallBacks));
    if (!marker)
        return nullptr;
    if (!SetStoredInteger(marker, kStartKey, start) || !SetStoredInteger(marker, kEndKey, end))
        return nullptr;
    CFDictionarySetValue(marker, kNameKey, name);
    return marker.Detach();
}

// Collects into locals and stores only after every check has passed, so a failure leaves the
// caller's variables alone. Either output may be null, which lets IsStoredRangeArray use this
// purely as a test.
bool GetStoredRange(CFTypeRef value, SInt32* start, SInt32* length) {
    CFDictionaryRef range = AsDictionary(value);
    SInt32 first = 0;
    SInt32 count = 0;
    if (!range || !GetPosition(range, kStartKey, &first) || !GetPosition(range, kLengthKey, &count) ||
        count > std::numeric_limits<SInt32>::max() - first)
        return false;
    if (start)
        *start = first;
    if (length)
        *length = count;
    return true;
}

bool GetStoredMarker(CFTypeRef value, SInt32* start, SInt32* end, CFStringRef* name) {
    CFDictionaryRef marker = AsDictionary(value);
    SInt32 first = 0;
    SInt32 last = 0;
    if (!marker || !GetPosition(marker, kStartKey, &first) || !GetPosition(marker, kEndKey, &last) || last < first)
        return false;
    CFTypeRef text = CFDictionaryGetValue(marker, kNameKey);
    if (!text || CFGetTypeID(text) != CFStringGetTypeID())
        return false;
    if (start)
        *start = first;
    if (end)
        *end = last;
    // The name is borrowed from the marker's dictionary: a caller that needs it after the
    // dictionary is released must retain it.
    if (name)
        *name = static_cast<CFStringRef>(text);
    return true;
}

bool IsStoredRangeArray(CFTypeRef value) {
    return IsArrayOf(value, [](CFTypeRef element) { return GetStoredRange(element, nullptr, nullptr); });
}

bool IsStoredMarkerArray(CFTypeRef value) {
    return IsArrayOf(value,
                     [](CFTypeRef element) { return GetStoredMarker(element, nullptr, nullptr, nullptr); });
}

CFDataRef CreateBinaryPropertyListData(CFPropertyListRef list) {
    if (!list)
        return nullptr;
    return CFPropertyListCreateData(nullptr, list, kCFPropertyListBinaryFormat_v1_0, 0, nullptr);
}

CFPropertyListRef CreatePropertyListOfTypeFromData(CFDataRef data, CFTypeID type) {
    if (!data)
        return nullptr;
    // Bytes that do not parse leave the list null, and Detach then returns null. A list of another
    // type is released by the ObjectRef on the early return.
    auto list = Adopt(CFPropertyListCreateWithData(nullptr, data, kCFPropertyListImmutable, nullptr, nullptr));
    if (list && CFGetTypeID(list) != type)
        return nullptr;
    return list.Detach();
}

bool SetStoredInteger(CFMutableDictionaryRef dict, CFStringRef key, SInt64 value) {
    if (!dict || !key)
        return false;
    // Stored at 64 bits whatever the caller's type, so one setter serves all the getters, which do
    // the narrowing.
    auto number = Adopt(CFNumberCreate(nullptr, kCFNumberSInt64Type, &value));
    if (!number)
        return false;
    CFDictionarySetValue(dict, key, number);
    return true;
}

bool GetStoredUInt32(CFDictionaryRef dict, CFStringRef key, UInt32* value) {
    SInt64 wide = 0;
    // Accepts 0 to 4294967295; 4294967296 or a negative number is refused before the cast could
    // wrap it.
    if (!dict || !GetInteger(dict, key, &wide) || wide < 0 || wide > std::numeric_limits<UInt32>::max())
        return false;
    *value = static_cast<UInt32>(wide);
    return true;
}

bool GetStoredSInt32(CFDictionaryRef dict, CFStringRef key, SInt32* value) {
    SInt64 wide = 0;
    if (!dict || !GetInteger(dict, key, &wide) || wide < std::numeric_limits<SInt32>::min() ||
        wide > std::numeric_limits<SInt32>::max())
        return false;
    *value = static_cast<SInt32>(wide);
    return true;
}

bool GetStoredUInt64(CFDictionaryRef dict, CFStringRef key, UInt64* value) {
    SInt64 wide = 0;
    if (!dict || !GetInteger(dict, key, &wide))
        return false;
    *value = static_cast<UInt64>(wide);
    return true;
}

void LogStoredDataWarning(std::string_view what, std::string_view detail) {
    std::string message(what);
    message += ": ";
    message += detail;
    SystemLog(message);
}

namespace {

constexpr off_t kLargestStoredFile = off_t(1) << 30;

}  // namespace

OSStatus ReadStoredFile(const std::string& path, CFDataRef* data) {
    *data = nullptr;
    // Without O_NONBLOCK, opening a FIFO that has no writer would hang here. With it the open
    // returns at once and the regular-file test below turns the item away.
    StFileDescriptor file(open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK));
    if (file.Get() < 0)
        return OSStatusFromErrno(errno);
    struct stat info;
    // Asks the open descriptor, not the path, so the type and size belong to the very file being
    // read even if the path is replaced meanwhile.
    if (fstat(file.Get(), &info) != 0)
        return OSStatusFromErrno(errno);
    // The size is checked before the buffer is allocated, so a huge file costs no memory.
    if (!S_ISREG(info.st_mode) || info.st_size > kLargestStoredFile)
        return coreFoundationUnknownErr;
    std::vector<UInt8> bytes(static_cast<size_t>(info.st_size));
    ssize_t count = ReadFullyAt(file.Get(), 0, bytes.data(), bytes.size());
    if (count < 0)
        return OSStatusFromErrno(errno);
    *data = CFDataCreate(nullptr, bytes.data(), count);
    // The data was made from the number of bytes actually read, not the size from fstat, so a
    // short read does not add zero bytes at its end.
    return *data ? OSStatus(noErr) : OSStatus(coreFoundationUnknownErr);
}

OSStatus WriteStoredFile(const std::string& path, CFDataRef data) {
    if (!data)
        return paramErr;
    // The replacement answers with an errno value as its result, 0 for success, so that value is
    // converted and not the global errno.
    int error = ReplaceFileAtomically(path, CFDataGetBytePtr(data), static_cast<size_t>(CFDataGetLength(data)), 0600);
    return error == 0 ? OSStatus(noErr) : OSStatusFromErrno(error);
}

OSStatus MakeStoredFolder(const std::string& path) {
    if (path.empty() || path[0] != '/')
        return paramErr;
    // Visits each ancestor from the top down, as mkdir makes only one level. For "/a/b" the first
    // slash found after the root is at 2, giving "/a"; the next search finds none, and substr up
    // to npos gives the whole "/a/b", the last round.
    for (size_t end = path.find('/', 1);; end = path.find('/', end + 1)) {
        std::string folder = path.substr(0, end);
        struct stat info;
        if (stat(folder.c_str(), &info) != 0) {
            // EEXIST counts as success because another thread or process may make the folder
            // between stat and mkdir. The errno returned is stat's when that failed for another
            // reason than ENOENT, else mkdir's.
            if (errno != ENOENT || (mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST))
                return OSStatusFromErrno(errno);
        } else if (!S_ISDIR(info.st_mode)) {
            return errFSNotAFolder;
        }
        if (end == std::string::npos)
            return noErr;
    }
}
