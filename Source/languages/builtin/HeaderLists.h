#pragma once
// The folder listers that produce the header files known to the system, for
// the header index of Open File by Name and the like.
//
// A listed item is a dictionary: "Location" (the item's file URL) and
// "LeafName" (its name). Lists are +1 CFArrays of them.
//
// ListFolderItems walks a folder (and, unless told otherwise, the folders in
// it), one level at a time. A symbolic link is listed as an item but never
// followed, so a walk stays inside the folder it was given and ends on link
// loops. Unreadable folders contribute nothing.
//
// Any thread; nothing raises. The framework and Unix header lists scan their
// folders on a concurrent queue and wait for all of them.

#include "CoreFoundation/CFArray.h"
#include "CoreFoundation/CFString.h"
#include "CoreFoundation/CFURL.h"
#include "CoreServices/Files.h"

#include <string>
#include <vector>

extern const CFStringRef kListedItemLocationKey;  // "Location"
extern const CFStringRef kListedItemLeafNameKey;  // "LeafName"

enum : UInt32 {
    kFolderListThisFolderOnly = 1u << 0,
    kFolderListInvisibleItems = 1u << 1,
    kFolderListSCMAdminFolders = 1u << 2,
    kFolderListSkipParenthesizedFolders = 1u << 3,  // folders named "(*)"
    kFolderListUserLibrary = 1u << 4,
};

// The items of the folder (+1, never null; *err noErr). Options 0: descend;
// no invisible items (names starting with ".", packages, items below an
// invisible folder); no source-control administrative folders; folders in
// parentheses kept; the user's Library folder left out. Finder data files
// are never listed.
CFArrayRef ListFolderItems(CFURLRef folder, UInt32 options, OSErr* err);
// The same for a reference; null with paramErr when no URL can be made.
CFArrayRef ListFolderItemsAtFSRef(const FSRef* folder, UInt32 options, OSErr* err);

// The SDK of the highest version "MacOSX<major>.<minor>.sdk" (any case) in
// the folder (+1; the first of equal versions), or null.
CFURLRef NewestSDKInFolder(const std::string& sdksFolder);
// The newest SDK of the developer application (+1), or null: this system
// has no developer application, so null.
CFURLRef NewestMacOSXSDK();

// The headers of every "*.framework" in the folder (+1): its Headers and
// PrivateHeaders folders and, again, its nested Frameworks. A framework
// whose entry of those names is not a folder (links followed) is left out
// whole.
CFArrayRef ListFrameworkHeaders(CFURLRef folder);
// The headers of the newest SDK's System/Library/Frameworks (+1), or null
// without an SDK.
CFArrayRef ListSDKFrameworkHeaders();
// The headers of the frameworks installed for the user and the machine
// (Frameworks and PrivateFrameworks of each Library folder), and with
// includeSystem also of "/System/Library" (+1, in no particular order).
CFArrayRef ListInstalledFrameworkHeaders(bool includeSystem);
// The items of "/usr/include" and "/usr/local/include" (+1; a folder that is
// missing is taken from the newest SDK instead).
CFArrayRef ListUnixHeaders();
// The same over other folders (+1): the lister behind ListUnixHeaders.
CFArrayRef ListHeaderFolders(const std::vector<std::string>& folders);
