#pragma once
// The folder comparison: walks two folders side by side, one level at a
// time, and builds the tree a differences window lists: a node for every
// pair of same-named items that differ, one for every item found on one
// side only and, unless flattened, one for every pair of same-named
// subfolders with differences inside. Pairs of files are identical when
// their texts, normalised by the compare options, are equal; diff is not
// run for them.
//
// The walk never leaves the two folders: symbolic links to files are
// followed once (a link to a folder or to another link is not listed), and
// subfolders are entered by name from a listing, never through a link.
// Names are compared as bytes are stored (any byte sequence, valid UTF-8
// or not) in the program's name order (Finder-like: case-insensitive,
// numbers by value).
//
// Threads: CompareFolders runs the walk on a thread of its own and waits for
// it, polling the progress in 0.3-second slices; a cancel ends the walk
// with -128 and no tree.

#include "compare/DiffSourceListNode.h"
#include "compare/DifferenceEngine.h"

#include "CoreFoundation/CFURL.h"

#include <string>

class CFileFilter;

enum CompareFolderFlag : UInt32 {
    kCompareTextFilesOnly = 0x1,
    kCompareSkipShieldedFolders = 0x2,  // folders named in parentheses, "(Private)", are left out
    kCompareSkipSCMAdminFolders = 0x8,
    kCompareListIdenticalFiles = 0x10,
    kCompareFlattenHierarchy = 0x100,
    kCompareCommonFilesOnly = 0x200,
};
using CompareFolderFlags = UInt32;

// What the walk shows while it runs: the item it is at, and whether the user
// cancelled. Called from the walk's thread (SetSubtitle) and the caller's
// (IsCancelled).
struct FolderCompareProgress {
    virtual ~FolderCompareProgress() = default;
    virtual void SetSubtitle(const std::string& itemName) = 0;
    virtual bool IsCancelled() = 0;
};

// The tree of (new folder, old folder) with its differences (possibly no
// children), or null with *status: -50 when either URL is not a folder,
// -128 when cancelled, a listing's failure. *identicalLeftOut tells whether
// a pair of identical files was left out.
DiffTree CompareFolders(CFURLRef newFolder, CFURLRef oldFolder, CompareFolderFlags flags, const CFileFilter* filter,
                        const CompareOptions& options, bool* identicalLeftOut, FolderCompareProgress* progress,
                        OSStatus* status);

// The order of two item names in a listing (<0, 0, >0).
int CompareItemNames(const std::string& a, const std::string& b);
