// Small functions over CoreFoundation URLs.

#include "foundation/CFURLUtilities.h"

#include "CoreFoundation/CFData.h"
#include "CoreFoundation/CFString.h"
#include "CoreServices/Files.h"
#include "Foundation/NSURLResourceValues.h"
#include "foundation/ObjectRef.h"

#include <cstdlib>
#include <cstring>

#include <sys/stat.h>

// Answers questions about CoreFoundation URLs and builds names, keys and paths from them, turning
// a null URL into a plain result (false, null, the default port, or an equal comparison).
// Intermediate Copy and Create results are held through Adopt, while returned references belong to
// the caller. Item names pass through CopyReplacingAll in opposite directions: "/" to ":" going
// into a folder URL, ":" to "/" coming out for display. Comparison and identity first make the
// URLs absolute, then use file resource values for file URLs and fall back on the URL strings.
bool CFURLHasScheme(CFURLRef url, CFStringRef scheme) {
    if (!url || !scheme)
        return false;
    auto own = Adopt(CFURLCopyScheme(url));
    return own && CFStringCompare(own, scheme, kCFCompareCaseInsensitive) == kCFCompareEqualTo;
}

namespace {

// A CFString carries its own length, so a NUL can sit in the middle of a name; it would end a C
// path early and name another item.
bool HasNulCharacter(CFStringRef text) {
    for (CFIndex index = 0, length = CFStringGetLength(text); index < length; ++index)
        if (CFStringGetCharacterAtIndex(text, index) == 0)
            return true;
    return false;
}

bool IsFileURL(CFURLRef url) { return CFURLHasScheme(url, CFSTR("file")); }

CFStringRef CopyReplacingAll(CFStringRef text, CFStringRef target, CFStringRef replacement) {
    // The maximum length 0 means no limit. The copy is the caller's to release, and text itself
    // stays unchanged.
    CFMutableStringRef copy = CFStringCreateMutableCopy(nullptr, 0, text);
    if (copy)
        CFStringFindAndReplace(copy, target, replacement, CFRangeMake(0, CFStringGetLength(copy)), 0);
    return copy;
}

}  // namespace

SInt32 CFURLGetPortNumberWithDefault(CFURLRef url, SInt32 defaultPort) {
    // CFURLGetPortNumber answers -1 for a URL without a port, and a null URL is given the same
    // value. An explicit port 0 is therefore returned as 0, not replaced by the default.
    SInt32 port = url ? CFURLGetPortNumber(url) : -1;
    return port == -1 ? defaultPort : port;
}

CFStringRef CFURLCopyHostAndPortKey(CFAllocatorRef allocator, CFURLRef url, OSStatus* err) {
    auto host = Adopt(url ? CFURLCopyHostName(url) : nullptr);
    CFStringRef key = nullptr;
    if (host) {
        SInt32 port = CFURLGetPortNumber(url);
        // Host "example.com" with port 8080 gives "example.com:8080"; with -1 or 0 it gives
        // "example.com", and Detach passes that reference to the caller. The scheme's usual port
        // is not filled in, so a URL that spells out ":80" has another key than one that leaves it
        // out.
        key = port <= 0 ? host.Detach()
                        : CFStringCreateWithFormat(allocator, nullptr, CFSTR("%@:%lu"), host.Get(),
                                                   (unsigned long)port);
    }
    if (err)
        *err = key ? noErr : coreFoundationUnknownErr;
    return key;
}

CFStringRef CFURLCreateUnescapedPath(CFAllocatorRef allocator, CFURLRef url) {
    auto path = Adopt(url ? CFURLCopyStrictPath(url, nullptr) : nullptr);
    if (!path)
        return nullptr;
    return CFURLCreateStringByReplacingPercentEscapes(allocator, path, CFSTR(""));
}

CFURLRef CFURLCreateForNameInFolder(CFAllocatorRef allocator, CFURLRef folder, CFStringRef name, bool isDirectory) {
    if (!folder || !name)
        return nullptr;
    // The name "a/b" becomes "a:b", so that it is appended as one component and not as an item "b"
    // in a folder "a". The checks below look at this stored form.
    auto stored = Adopt(CopyReplacingAll(name, CFSTR("/"), CFSTR(":")));
    if (!stored)
        return nullptr;
    // Only a name of one item inside the folder: never the folder itself or its parent.
    if (CFStringGetLength(stored) == 0 || CFEqual(stored, CFSTR(".")) || CFEqual(stored, CFSTR("..")) ||
        HasNulCharacter(stored))
        return nullptr;
    auto inside = Adopt(CFURLCreateCopyAppendingPathComponent(allocator, folder, stored, isDirectory));
    if (!inside)
        return nullptr;
    // Resolving against the base gives a result that no longer depends on how folder was written.
    return CFURLCopyAbsoluteURL(inside);
}

CFStringRef CFURLCopyDisplayLastPathComponent(CFURLRef url) {
    auto last = Adopt(url ? CFURLCopyLastPathComponent(url) : nullptr);
    if (!last)
        return nullptr;
    return CopyReplacingAll(last, CFSTR(":"), CFSTR("/"));
}

char* CFURLAllocateBufferAndCopyToCString(CFURLRef url, CFStringEncoding encoding) {
    if (!url)
        return nullptr;
    auto bytes = Adopt(CFURLCreateData(nullptr, url, encoding, true));
    if (!bytes)
        return nullptr;
    // CFData has no terminator of its own, hence the extra byte for the 0.
    CFIndex length = CFDataGetLength(bytes);
    auto* buffer = static_cast<char*>(std::malloc(size_t(length) + 1));
    if (buffer) {
        std::memcpy(buffer, CFDataGetBytePtr(bytes), size_t(length));
        buffer[length] = 0;
    }
    return buffer;
}

CFComparisonResult CFURLCompareURLs(CFURLRef url1, CFURLRef url2) {
    auto absolute1 = Adopt(url1 ? CFURLCopyAbsoluteURL(url1) : nullptr);
    auto absolute2 = Adopt(url2 ? CFURLCopyAbsoluteURL(url2) : nullptr);
    if (!absolute1 || !absolute2)
        return kCFCompareEqualTo;
    // When only one of the two is a file URL, or either path cannot be read, the comparison falls
    // through to the absolute strings.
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

CFTypeRef CopyURLItemIdentity(CFURLRef url) {
    auto absolute = Adopt(url ? CFURLCopyAbsoluteURL(url) : nullptr);
    if (!absolute)
        return nullptr;
    id identity = nullptr;
    if (IsFileURL(absolute) &&
        NSURLResourceValues::getResourceValue(absolute, &identity, NSURLFileResourceIdentifierKey, nullptr) && identity)
        return CFRetain(identity);
    // The string belongs to the absolute URL, which is let go on return, so it is retained here;
    // the identifier above is retained too, and the caller releases either in the same way.
    return CFRetain(CFURLGetString(absolute));
}

bool CFURLsReferToSameItem(CFURLRef url1, CFURLRef url2) {
    auto absolute1 = Adopt(url1 ? CFURLCopyAbsoluteURL(url1) : nullptr);
    auto absolute2 = Adopt(url2 ? CFURLCopyAbsoluteURL(url2) : nullptr);
    if (!absolute1 || !absolute2)
        return false;
    // Both identifiers are needed. If one item does not exist, for example, its identifier cannot
    // be read and the strings decide.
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
    // Passing the buffer size makes a longer path fail here instead of overrunning it.
    if (!CFURLGetFileSystemRepresentation(url, true, path, sizeof path))
        return false;
    struct stat info;
    // stat follows symbolic links, so a link whose target is gone counts as missing, and a folder
    // counts as existing.
    return stat(reinterpret_cast<const char*>(path), &info) == 0;
}
