#pragma once
// CopyFolderListing: a folder's contents as text, one item per line, by the
// Finder's order of names (CompareHFSNames). Folders end with "/". Indented
// style: the folder's name, then each item one tab deeper than its folder;
// flat style: each item as a path from the folder's name. Symbolic links are
// listed, never followed; hidden items (names starting with ".") only when
// asked for.
//
// Failure: null with *err (fnfErr for a missing folder, dirNFErr for a path
// that is not a folder, afpAccessDenied for one that cannot be read); a
// subfolder that cannot be read is listed without its contents.

#include "CoreFoundation/CFString.h"

#include <string>

enum : UInt32 {
    kFolderListingSubfolders = 1,  // include the contents of subfolders
    kFolderListingInvisibles = 2,  // include hidden items
    kFolderListingFlat = 4,        // paths instead of indentation
};

// The listing of the folder at path (UTF-8), +1.
CFStringRef CopyFolderListing(const std::string& folder, UInt32 flags, OSStatus* err);
