#pragma once
// Walking folder trees: collecting the items of a tree into a list, and
// writing a tree as text (one line per item, indented by tabs or as full
// paths) on a background queue under a progress sheet. Both leave out
// invisible items and, by the preference "SkipSCMAdminDirsWhenScanningFolders",
// the administrative folders of source-control systems.
//
// Symbolic links are treated as aliases: the file list replaces a link to a
// file by the file and drops a link to a folder or a broken link; the
// listing writes a link as a plain item and never descends through it. So a
// walk never loops and never leaves the tree it was given.

#include "CoreFoundation/CFString.h"
#include "CoreFoundation/CFURL.h"
#include "CoreServices/Files.h"
#include "Dispatch/Dispatch.h"
#include "foundation/VArray.h"
#include "foundation/VBuffer.h"

#include <functional>
#include <mutex>
#include <string>
#include <vector>

// One item of a file list.
struct FileListInfo {
    FSRef ref;          // the item (for a link to a file: the file)
    HFSUniStr255 name;  // its name
    FSCatalogInfo info;  // node flags, creation and modification dates, permissions, Finder information
};

using FileListFilter = std::function<bool(const FSRef*, const FSCatalogInfo*, const HFSUniStr255*)>;
using FileListFilterFunction = bool (*)(const FSRef*, const FSCatalogInfo*, const HFSUniStr255*, void* userData);

// Folder-listing flags.
enum : UInt32 {
    kFolderListingRecursive = 1,
    kFolderListingInvisibles = 2,  // list invisible items, and treat packages as folders
    kFolderListingFullPaths = 4,
};

// The items of the folder (and, when recursive, of its subfolders; a
// folder's entry comes before its contents) in the order the file system
// gives them. A new list owned by the caller, or null with *err.
VArray<FileListInfo>* CreateFileList(const FSRef* folder, bool recursive, bool includeFolders,
                                     bool includeInvisibles, const FileListFilter& filter, OSStatus* err);
// The same with a filter function (every item passes without one).
VArray<FileListInfo>* CreateFileListWithFilterFunction(const FSRef* folder, bool recursive, bool includeFolders,
                                                       bool includeInvisibles, FileListFilterFunction filter,
                                                       void* userData, OSStatus* err);

// The folder's listing (autoreleased), or nil with *err: paramErr for anything but
// a folder, userCanceledErr when the user stops it. Call on the main thread.
NSString* CreateFolderListing(NSURL* folder, UInt32 flags, OSStatus* err);

// The walk behind CreateFolderListing, usable on its own: Run writes the
// listing of the folder's contents into the buffer (any thread); RequestStop
// (any thread) makes a running walk end with userCanceledErr.
class CFolderListingWalk {
public:
    CFolderListingWalk(std::string folderPath, UInt32 flags, VBuffer* buffer);
    ~CFolderListingWalk();
    CFolderListingWalk(const CFolderListingWalk&) = delete;
    CFolderListingWalk& operator=(const CFolderListingWalk&) = delete;

    OSStatus Run();
    void RequestStop();
    // The folder being read now (+1), or null; for the progress display.
    CFStringRef CopyCurrentFolderName() const;

private:
    struct Item;
    OSStatus ListFolder(const std::string& path, UInt32 depth);
    OSStatus CollectChildren(const std::string& path, std::vector<Item>* items);
    OSStatus WriteItem(const std::string& folderPath, const Item& item, UInt32 depth);
    OSStatus WriteErrorLine(OSStatus status, UInt32 depth);
    OSStatus WriteIndent(UInt32 depth);
    bool StopRequested();
    void SetCurrentFolder(const std::string& path);

    std::string fFolderPath;
    UInt32 fFlags;
    VBuffer* fBuffer;
    bool fSkipSCMFolders;
    dispatch_semaphore_t fStop;
    mutable std::mutex fCurrentMutex;
    std::string fCurrentFolder;
};

// ".svn", ".git", ".hg", ".bzr", or "CVS" holding "Entries", "Repository"
// and "Root" (names compared exactly). The name is read when not given.
bool IsSCMAdminFolder(const FSRef* folder, const HFSUniStr255* name);
// Some folder from the item's parent up to the top folder of its volume is one.
bool FSRefIsInsideSCMAdminFolder(const FSRef* item);
// The name (read when not given) is exactly ".DS_Store" or "Icon\r".
bool IsFinderAdminFile(const FSRef* item, const HFSUniStr255* name);
// The same test on a name.
namespace NSStringFinderAdditions {
bool isFinderAdminDataFileName(const NSString* self);
}
