// Small functions over CoreFoundation URLs.

#include "foundation/CFURLUtilities.h"

#include "CoreFoundation/CFData.h"
#include "CoreFoundation/CFString.h"
#include "Foundation/NSURLResourceValues.h"

#include <cstdlib>
#include <cstring>

#include <sys/stat.h>

bool CFURLHasScheme(CFURLRef url, CFStringRef scheme) {
    if (!url || !scheme)
        return false;
    CFStringRef own = CFURLCopyScheme(url);
    if (!own)
        return false;
    bool same = CFStringCompare(own, scheme, kCFCompareCaseInsensitive) == kCFCompareEqualTo;
    CFRelease(own);
    return same;
}

namespace {

// Releases a CF object at the end of a scope.
class StURLObject {
public:
    explicit StURLObject(CFTypeRef object) : fObject(object) {}
    ~StURLObject() {
        if (fObject)
            CFRelease(fObject);
    }
    StURLObject(const StURLObject&) = delete;
    StURLObject& operator=(const StURLObject&) = delete;

private:
    CFTypeRef fObject;
};

bool HasNulCharacter(CFStringRef text) {
    for (CFIndex index = 0, length = CFStringGetLength(text); index < length; ++index)
        if (CFStringGetCharacterAtIndex(text, index) == 0)
            return true;
    return false;
}

bool IsFileURL(CFURLRef url) { return CFURLHasScheme(url, CFSTR("file")); }

CFStringRef CopyReplacingAll(CFStringRef text, CFStringRef target, CFStringRef replacement) {
    CFMutableStringRef copy = CFStringCreateMutableCopy(nullptr, 0, text);
    if (copy)
        CFStringFindAndReplace(copy, target, replacement, CFRangeMake(0, CFStringGetLength(copy)), 0);
    return copy;
}

}  // namespace

SInt32 CFURLGetPortNumberWithDefault(CFURLRef url, SInt32 defaultPort) {
    SInt32 port = url ? CFURLGetPortNumber(url) : -1;
    return port == -1 ? defaultPort : port;
}

CFStringRef CFURLCopyHostAndPortKey(CFAllocatorRef allocator, CFURLRef url, OSStatus* err) {
    CFStringRef host = url ? CFURLCopyHostName(url) : nullptr;
    CFStringRef key = nullptr;
    if (host) {
        SInt32 port = CFURLGetPortNumber(url);
        key = port <= 0 ? CFStringRef(CFRetain(host))
                        : CFStringCreateWithFormat(allocator, nullptr, CFSTR("%@:%lu"), host, (unsigned long)port);
        CFRelease(host);
    }
    if (err)
        *err = key ? noErr : coreFoundationUnknownErr;
    return key;
}

CFStringRef CFURLCreateUnescapedPath(CFAllocatorRef allocator, CFURLRef url) {
    CFStringRef path = url ? CFURLCopyStrictPath(url, nullptr) : nullptr;
    if (!path)
        return nullptr;
    CFStringRef unescaped = CFURLCreateStringByReplacingPercentEscapes(allocator, path, CFSTR(""));
    CFRelease(path);
    return unescaped;
}

CFURLRef CFURLCreateForNameInFolder(CFAllocatorRef allocator, CFURLRef folder, CFStringRef name, bool isDirectory) {
    if (!folder || !name)
        return nullptr;
    CFStringRef stored = CopyReplacingAll(name, CFSTR("/"), CFSTR(":"));
    if (!stored)
        return nullptr;
    StURLObject releaseStored(stored);
    // Only a name of one item inside the folder: never the folder itself or its parent.
    if (CFStringGetLength(stored) == 0 || CFEqual(stored, CFSTR(".")) || CFEqual(stored, CFSTR("..")) ||
        HasNulCharacter(stored))
        return nullptr;
    CFURLRef inside = CFURLCreateCopyAppendingPathComponent(allocator, folder, stored, isDirectory);
    if (!inside)
        return nullptr;
    CFURLRef absolute = CFURLCopyAbsoluteURL(inside);
    CFRelease(inside);
    return absolute;
}

CFStringRef CFURLCopyDisplayLastPathComponent(CFURLRef url) {
    CFStringRef last = url ? CFURLCopyLastPathComponent(url) : nullptr;
    if (!last)
        return nullptr;
    CFStringRef shown = CopyReplacingAll(last, CFSTR(":"), CFSTR("/"));
    CFRelease(last);
    return shown;
}

char* CFURLAllocateBufferAndCopyToCString(CFURLRef url, CFStringEncoding encoding) {
    if (!url)
        return nullptr;
    CFDataRef bytes = CFURLCreateData(nullptr, url, encoding, true);
    if (!bytes)
        return nullptr;
    CFIndex length = CFDataGetLength(bytes);
    auto* buffer = static_cast<char*>(std::malloc(size_t(length) + 1));
    if (buffer) {
        std::memcpy(buffer, CFDataGetBytePtr(bytes), size_t(length));
        buffer[length] = 0;
    }
    CFRelease(bytes);
    return buffer;
}

CFComparisonResult CFURLCompareURLs(CFURLRef url1, CFURLRef url2) {
    CFURLRef absolute1 = url1 ? CFURLCopyAbsoluteURL(url1) : nullptr;
    StURLObject release1(absolute1);
    CFURLRef absolute2 = url2 ? CFURLCopyAbsoluteURL(url2) : nullptr;
    StURLObject release2(absolute2);
    if (!absolute1 || !absolute2)
        return kCFCompareEqualTo;
    if (IsFileURL(absolute1) && IsFileURL(absolute2)) {
        id path1 = nullptr;
        id path2 = nullptr;
        if (NSURLResourceValues::getResourceValue(absolute1, &path1, NSURLPathKey, nullptr) && path1 &&
            NSURLResourceValues::getResourceValue(absolute2, &path2, NSURLPathKey, nullptr) && path2)
            return CFComparisonResult(
                static_cast<NSString*>(path1)->compare(static_cast<NSString*>(path2)));
    }
    return CFStringCompare(CFURLGetString(absolute1), CFURLGetString(absolute2), 0);
}

bool CFURLsReferToSameItem(CFURLRef url1, CFURLRef url2) {
    CFURLRef absolute1 = url1 ? CFURLCopyAbsoluteURL(url1) : nullptr;
    StURLObject release1(absolute1);
    CFURLRef absolute2 = url2 ? CFURLCopyAbsoluteURL(url2) : nullptr;
    StURLObject release2(absolute2);
    if (!absolute1 || !absolute2)
        return false;
    if (IsFileURL(absolute1) && IsFileURL(absolute2)) {
        id identity1 = nullptr;
        id identity2 = nullptr;
        if (NSURLResourceValues::getResourceValue(absolute1, &identity1, NSURLFileResourceIdentifierKey, nullptr) &&
            identity1 &&
            NSURLResourceValues::getResourceValue(absolute2, &identity2, NSURLFileResourceIdentifierKey, nullptr) &&
            identity2)
            return CFEqual(identity1, identity2);
    }
    return CFEqual(CFURLGetString(absolute1), CFURLGetString(absolute2));
}

bool CFURLIsExistingFile(CFURLRef url, FSRef* out) {
    if (!url || !IsFileURL(url))
        return false;
    if (out)
        return CFURLGetFSRef(url, out);
    UInt8 path[1024];
    if (!CFURLGetFileSystemRepresentation(url, true, path, sizeof path))
        return false;
    struct stat info;
    return stat(reinterpret_cast<const char*>(path), &info) == 0;
}
