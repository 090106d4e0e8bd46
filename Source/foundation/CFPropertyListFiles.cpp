// Property-list files: reading dictionaries from files and bundle resources,
// writing lists to files.

#include "foundation/CFUtilities.h"
#include "foundation/ObjectRef.h"

#include <cerrno>
#include <string>
#include <unistd.h>

namespace {

void SetStatus(OSStatus* err, OSStatus status) {
    if (err)
        *err = status;
}

bool IsWritableFormat(CFPropertyListFormat format) {
    return format == kCFPropertyListXMLFormat_v1_0 || format == kCFPropertyListBinaryFormat_v1_0;
}

// Deleting an item in the way of a new file: the File Manager delete, and
// when that answers "busy", the path unlinked (errno + 100000 on failure).
OSStatus DeleteForWriter(const FSRef* item) {
    OSStatus status = FSDeleteObject(item);
    if (status != fBsyErr)
        return status;
    std::string path = _FSRefGetPath(item);
    if (path.empty())
        return errFSBadFSRef;
    return unlink(path.c_str()) == 0 ? noErr : static_cast<OSStatus>(errno + kPOSIXErrorStatusBase);
}

bool IsFolder(const FSRef* item) {
    FSCatalogInfo info{};
    return FSGetCatalogInfo(item, kFSCatInfoNodeFlags, &info, nullptr, nullptr, nullptr) == noErr &&
           (info.nodeFlags & kFSNodeIsDirectoryMask);
}

}  // namespace

CFDictionaryRef CFDictionaryCreateFromPropertyListURL(CFAllocatorRef allocator, CFURLRef url, OSStatus* err) {
    if (!url) {
        SetStatus(err, paramErr);
        return nullptr;
    }
    auto stream = Adopt(CFReadStreamCreateWithFile(allocator, url));
    if (!stream) {
        SetStatus(err, coreFoundationUnknownErr);
        return nullptr;
    }
    ObjectRef<CFPropertyListRef> list;
    if (CFReadStreamOpen(stream)) {
        list = Adopt(CFPropertyListCreateWithStream(allocator, stream, 0, kCFPropertyListImmutable, nullptr, nullptr));
        CFReadStreamClose(stream);
    }
    if (!list) {
        SetStatus(err, coreFoundationUnknownErr);
        return nullptr;
    }
    if (CFGetTypeID(list) != CFDictionaryGetTypeID()) {
        SetStatus(err, paramErr);
        return nullptr;
    }
    SetStatus(err, noErr);
    return static_cast<CFDictionaryRef>(list.Detach());
}

CFDictionaryRef CFDictionaryCreateFromPropertyListFSRef(CFAllocatorRef allocator, const FSRef* file, OSStatus* err) {
    if (!file) {
        SetStatus(err, paramErr);
        return nullptr;
    }
    auto url = Adopt(CFURLCreateFromFSRef(allocator, file));
    if (!url) {
        SetStatus(err, coreFoundationUnknownErr);
        return nullptr;
    }
    return CFDictionaryCreateFromPropertyListURL(allocator, url, err);
}

CFDictionaryRef CFDictionaryCreateFromBundleResource(CFAllocatorRef allocator, CFBundleRef bundle, CFStringRef name,
                                                     OSStatus* err) {
    if (!bundle || !name) {
        SetStatus(err, paramErr);
        return nullptr;
    }
    auto url = Adopt(CFBundleCopyResourceURL(bundle, name, CFSTR("plist"), nullptr));
    if (!url)
        return nullptr;
    return CFDictionaryCreateFromPropertyListURL(allocator, url, err);
}

CFDictionaryRef CFDictionaryCreateFromMainBundleResource(CFAllocatorRef allocator, CFStringRef name, OSStatus* err) {
    return CFDictionaryCreateFromBundleResource(allocator, CFBundleGetMainBundle(), name, err);
}

OSStatus CFPropertyListWriteToURL(CFPropertyListRef list, CFURLRef url, CFPropertyListFormat format) {
    if (!list || !url || !IsWritableFormat(format))
        return paramErr;
    auto stream = Adopt(CFWriteStreamCreateWithFile(nullptr, url));
    if (!stream)
        return coreFoundationUnknownErr;
    if (!CFWriteStreamOpen(stream))
        return coreFoundationUnknownErr;
    // The stream replaces the file only when it is closed after a good write;
    // a failed write leaves the old file alone.
    CFIndex written = CFPropertyListWrite(list, stream, format, 0, nullptr);
    if (written > 0)
        CFWriteStreamClose(stream);
    else
        _CFWriteStreamDiscard(stream);
    bool replaced = written > 0 && CFWriteStreamGetStatus(stream) == kCFStreamStatusClosed;
    return replaced ? noErr : coreFoundationUnknownErr;
}

OSStatus CFPropertyListWriteToFSRef(CFPropertyListRef list, const FSRef* file, CFPropertyListFormat format) {
    if (!list || !file || !IsWritableFormat(format))
        return paramErr;
    auto url = Adopt(CFURLCreateFromFSRef(nullptr, file));
    if (!url)
        return coreFoundationUnknownErr;
    return CFPropertyListWriteToURL(list, url, format);
}

OSStatus CFPropertyListWriteToURL(CFPropertyListRef list, const FSRef* parent, const HFSUniStr255* name,
                                  CFPropertyListFormat format) {
    if (!name || name->length == 0 || !parent)
        return paramErr;
    if (!list || !IsWritableFormat(format))
        return paramErr;
    // The name must make a reference in the folder (bdNamErr for "..", "/" and the like).
    FSRef existing;
    OSStatus status = FSMakeFSRefUnicode(parent, name->length, name->unicode, kTextEncodingUnknown, &existing);
    if (status == noErr && IsFolder(&existing)) {
        status = DeleteForWriter(&existing);
        if (status != noErr)
            return status;
    } else if (status != noErr && status != fnfErr) {
        return status;
    }
    std::string folder = _FSRefGetPath(parent);
    if (folder.empty())
        return errFSBadFSRef;
    auto fileName = Adopt(CFStringCreateWithCharacters(nullptr, name->unicode, name->length));
    std::string path = folder + (folder.back() == '/' ? "" : "/") + CFStringGetUTF8(fileName);
    auto url = Adopt(CFURLCreateFromFileSystemRepresentation(nullptr, reinterpret_cast<const UInt8*>(path.data()),
                                                             static_cast<CFIndex>(path.size()), false));
    if (!url)
        return coreFoundationUnknownErr;
    return CFPropertyListWriteToURL(list, url, format);
}

OSStatus CFPropertyListWriteToURL(CFPropertyListRef list, const FSRef* parent, CFStringRef name,
                                  CFPropertyListFormat format) {
    if (!name)
        return paramErr;
    HFSUniStr255 unicodeName{};
    OSStatus status = FSGetHFSUniStrFromString(name, &unicodeName);
    if (status != noErr)
        return status;
    return CFPropertyListWriteToURL(list, parent, &unicodeName, format);
}
