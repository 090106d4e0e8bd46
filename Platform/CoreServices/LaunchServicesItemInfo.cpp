/*
 * Describes a file-system item by its name, catalog record and Finder info. LSCopyItemInfoForRef
 * makes one catalog query, finds the extension in the name it returns and derives the flags from
 * node kind, Finder flags and extension together. LSGetExtensionInfo does the raw search for the
 * dot and works on its own; ExtensionOf adds the rule that a name may not begin with that dot. No
 * state is shared between calls.
 */
#include "CoreServices/LaunchServicesItemInfo.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <string>
#include <sys/stat.h>

namespace {

std::string Lowercased(std::string text) {
    // The lambda takes unsigned char because tolower is undefined for negative values, which a
    // plain char above 0x7F can have.
    std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return std::tolower(c); });
    return text;
}

bool IsPackageExtension(const std::string& extension) {
    static const char* const kPackageExtensions[] = {
        "app",       "bundle",      "framework",  "plugin",  "kext",   "xcodeproj", "xcworkspace",
        "pbproj",    "rtfd",        "pkg",        "mpkg",    "docset", "prefpane",  "qlgenerator",
        "mdimporter", "appex",      "xpc",        "component", "wdgt", "saver",     "xcdatamodeld",
        "playground", "xcarchive",
    };
    const std::string lowered = Lowercased(extension);
    for (const char* known : kPackageExtensions)
        if (lowered == known)
            return true;
    return false;
}

// The name's extension (a character must stand before the dot), +1 in
// *outExtension when asked; "" when there is none.
std::string ExtensionOf(const HFSUniStr255& name, CFStringRef* outExtension) {
    UniCharCount start = kLSInvalidExtensionIndex;
    LSGetExtensionInfo(name.length, name.unicode, &start);
    // For ".app" the index is 1, so nothing stands before the dot and the name has no extension;
    // "a.app" gives 2 and passes.
    if (start == kLSInvalidExtensionIndex || start < 2)
        return {};
    CFStringRef extension = CFStringCreateWithCharacters(kCFAllocatorDefault, name.unicode + start,
                                                         static_cast<CFIndex>(name.length - start));
    std::string text = CFStringGetUTF8(extension);
    if (outExtension)
        *outExtension = extension;
    else
        CFRelease(extension);
    return text;
}

}  // namespace

OSStatus LSGetExtensionInfo(UniCharCount nameLength, const UniChar* nameBuffer, UniCharCount* outExtStartIndex) {
    if (!outExtStartIndex || (!nameBuffer && nameLength))
        return paramErr;
    *outExtStartIndex = kLSInvalidExtensionIndex;
    for (UniCharCount i = nameLength; i > 0; --i) {
        // i is one past the character tested, so at the dot it is already the index wanted:
        // "a.txt" has its dot at 1 and answers 2. For "a." i equals the length and the index stays
        // invalid.
        if (nameBuffer[i - 1] == u'.') {
            if (i < nameLength)
                *outExtStartIndex = i;
            break;
        }
    }
    return noErr;
}

OSStatus LSCopyItemInfoForRef(const FSRef* item, LSRequestedInfo whichInfo, LSItemInfoRecord* outItemInfo) {
    if (!outItemInfo)
        return paramErr;
    memset(outItemInfo, 0, sizeof *outItemInfo);
    FSCatalogInfo info;
    HFSUniStr255 name;
    OSStatus status = FSGetCatalogInfo(item, kFSCatInfoNodeFlags | kFSCatInfoNodeID | kFSCatInfoFinderInfo |
                                                 kFSCatInfoPermissions,
                                       &info, &name, nullptr, nullptr);
    if (status != noErr)
        return status;
    const bool isFolder = info.nodeFlags & kFSNodeIsDirectoryMask;
    const bool isLink = S_ISLNK(info.permissions.mode);
    CFStringRef extension = nullptr;
    // The text is needed for the package test below even when the caller did not ask for the
    // extension; only the CFString depends on the request.
    const std::string extensionText = ExtensionOf(name, (whichInfo & kLSRequestExtension) ? &extension : nullptr);
    outItemInfo->extension = extension;
    UInt16 finderFlags = 0;
    memcpy(&finderFlags, info.finderInfo + 8, sizeof finderFlags);  // the same place in file and folder records
    LSItemInfoFlags flags = 0;
    if (isLink)
        flags |= kLSItemInfoIsSymlink | kLSItemInfoIsAliasFile;
    else if (isFolder)
        flags |= kLSItemInfoIsContainer;
    else
        flags |= kLSItemInfoIsPlainFile;
    if (isFolder && ((finderFlags & kHasBundle) || IsPackageExtension(extensionText))) {
        // A package replaces the container flag instead of adding to it, so a folder is reported
        // as one or the other.
        flags = (flags & ~kLSItemInfoIsContainer) | kLSItemInfoIsPackage;
        if (Lowercased(extensionText) == "app")
            flags |= kLSItemInfoIsApplication;
    }
    if ((name.length > 0 && name.unicode[0] == u'.') || (finderFlags & kIsInvisible))
        flags |= kLSItemInfoIsInvisible;
    if (isFolder && info.nodeID == fsRtDirID)
        flags |= kLSItemInfoIsVolume;
    outItemInfo->flags = flags;
    // Folders keep zero here, since these eight bytes hold a type and creator only in a file's
    // Finder info.
    if ((whichInfo & kLSRequestTypeCreator) && !isFolder) {
        memcpy(&outItemInfo->filetype, info.finderInfo, sizeof(OSType));
        memcpy(&outItemInfo->creator, info.finderInfo + 4, sizeof(OSType));
    }
    return noErr;
}
