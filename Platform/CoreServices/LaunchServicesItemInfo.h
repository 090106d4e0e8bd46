#pragma once
// Launch Services: what an item is by its name and kind, beyond its content
// type (CoreServices/LaunchServices.h).
//
// Packages here are folders that show as one item: a folder with the
// Finder's has-bundle flag (from the "user.com.apple.FinderInfo" attribute),
// or one whose extension names a package type (app, bundle, framework,
// plugin, ...). Applications are packages with the extension "app".

#include "CoreServices/LaunchServices.h"

enum : UniCharCount {
    kLSInvalidExtensionIndex = ~UniCharCount(0),
};

using LSRequestedInfo = UInt32;
enum : LSRequestedInfo {
    kLSRequestExtension = 0x00000001,
    kLSRequestTypeCreator = 0x00000002,
    kLSRequestBasicFlagsOnly = 0x00000004,
    kLSRequestAppTypeFlags = 0x00000008,
    kLSRequestAllFlags = 0x00000010,
    kLSRequestIconAndKind = 0x00000020,
    kLSRequestExtensionFlagsOnly = 0x00000040,
    kLSRequestAllInfo = 0xFFFFFFFF,
};

using LSItemInfoFlags = UInt32;
enum : LSItemInfoFlags {
    kLSItemInfoIsPlainFile = 0x00000001,
    kLSItemInfoIsPackage = 0x00000002,
    kLSItemInfoIsApplication = 0x00000004,
    kLSItemInfoIsContainer = 0x00000008,
    kLSItemInfoIsAliasFile = 0x00000010,
    kLSItemInfoIsSymlink = 0x00000020,
    kLSItemInfoIsInvisible = 0x00000040,
    kLSItemInfoIsVolume = 0x00001000,
};

struct LSItemInfoRecord {
    LSItemInfoFlags flags;
    OSType filetype;
    OSType creator;
    CFStringRef extension;  // +1 when asked for and the name has one, else null
};

// The index of the first character after the name's last ".", or
// kLSInvalidExtensionIndex when it has no dot or nothing follows the last one.
OSStatus LSGetExtensionInfo(UniCharCount nameLength, const UniChar* nameBuffer, UniCharCount* outExtStartIndex);

// Fills the record (zeroed first) with what is asked: the flags (always),
// the Finder type and creator, the extension (a name has one when at least
// one character stands before its dot).
OSStatus LSCopyItemInfoForRef(const FSRef* item, LSRequestedInfo whichInfo, LSItemInfoRecord* outItemInfo);
