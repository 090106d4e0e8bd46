/*
 * Walks folders with the POSIX directory calls, either into an array of file records or into a
 * text listing, and recognises source control folders and the Finder's own files by name. Both
 * walks draw on StFolderReader and recurse depth first. CreateFileList works on the caller's
 * thread, and a failing status anywhere discards the whole list. CreateFolderListing runs
 * CFolderListingWalk on a dispatch queue while the calling thread shows progress. Those two
 * threads share the current folder's name, under a mutex, and a semaphore that serves as the stop
 * flag; the text buffer belongs to the walk until the dispatch group has finished.
 */
#include "foundation/FolderScanning.h"

#include "CoreFoundation/CFArray.h"
#include "foundation/CFStringUtilities.h"
#include "foundation/CPrefManager.h"
#include "foundation/DocumentTextServices.h"
#include "foundation/FileUtilities.h"
#include "foundation/NSURL-Extensions.h"
#include "foundation/ObjectRef.h"
#include "foundation/StProgressController.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr size_t kFileListBatchSize = 64;
// The listing looks for a stop request before each batch, so this also bounds how many entries are
// read before a stop is noticed.
constexpr size_t kListingBatchSize = 128;
// Both the length of the shared tab buffer and the cap in WriteIndent, which must agree: an item
// at depth 200 is written with 128 tabs.
constexpr UInt32 kMaxIndent = 128;
// The only fields requested for FileListInfo::info, so a filter must not depend on others. The
// walk itself needs the Finder information for its invisibility test.
constexpr FSCatalogInfoBitmap kFileListCatalogBits =
    kFSCatInfoNodeFlags | kFSCatInfoCreateDate | kFSCatInfoContentMod | kFSCatInfoPermissions | kFSCatInfoFinderInfo;

OSStatus PosixStatus(int error) { return error + kPOSIXErrorStatusBase; }

// Without a preferences manager the answer is false, and source control folders are treated like
// others.
bool SkipSCMFoldersPreference() {
    CPrefManager* prefs = CPrefManager::Shared();
    return prefs && prefs->GetBoolean(CFSTR("SkipSCMAdminDirsWhenScanningFolders"));
}

// The root is a special case because it already ends in a slash: "/" and "usr" give "/usr", not
// "//usr".
std::string ChildPath(const std::string& folder, const std::string& name) {
    return folder == "/" ? "/" + name : folder + "/" + name;
}

bool NameIsInvisible(const std::string& name) { return !name.empty() && name[0] == '.'; }

// The catalog record holds the Finder information as raw bytes, hence the copy into a typed
// record. A folder's record keeps its flags at the same offset, so this serves folders as well.
UInt16 FinderFlagsOf(const FSCatalogInfo& info) {
    FileInfo finder;
    memcpy(&finder, info.finderInfo, sizeof finder);
    return finder.finderFlags;
}

// Uses lstat, so a link counts as present even when its target is missing.
bool PathExists(const std::string& path) {
    struct stat info;
    return lstat(path.c_str(), &info) == 0;
}

// The four dotted names are distinctive enough to be accepted alone. "CVS" could be anyone's
// folder, so it must also contain Entries, Repository and Root.
bool IsSCMAdminFolderAtPath(const std::string& path, const std::string& name) {
    if (name == ".svn" || name == ".git" || name == ".hg" || name == ".bzr")
        return true;
    if (name != "CVS")
        return false;
    return PathExists(path + "/Entries") && PathExists(path + "/Repository") && PathExists(path + "/Root");
}

// An exact comparison, case included. The length is tested first because std::equal reads
// text.size() units from the name, which is counted and not terminated.
bool HFSNameEquals(const HFSUniStr255& name, std::u16string_view text) {
    return name.length == text.size() && std::equal(text.begin(), text.end(), name.unicode);
}

// A path without a slash is returned whole; "/" gives an empty string.
std::string LeafOf(const std::string& path) {
    size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// ---------------------------------------------------------------------------
// Reading a folder's entries in batches.

class StFolderReader {
public:
    // A constructor cannot return a status, so errno is saved at once, before another call can
    // change it. Check OpenStatus before ReadBatch, which uses the folder handle without testing
    // it.
    explicit StFolderReader(const std::string& path) : fFolder(opendir(path.c_str())) {
        if (!fFolder)
            fOpenError = errno;
    }
    ~StFolderReader() {
        if (fFolder)
            closedir(fFolder);
    }
    // The reader owns the open folder; a copy would close it a second time.
    StFolderReader(const StFolderReader&) = delete;
    StFolderReader& operator=(const StFolderReader&) = delete;

    OSStatus OpenStatus() const { return fFolder ? noErr : PosixStatus(fOpenError); }

    struct Entry {
        std::string name;
        struct stat info;  // of the entry itself (links not followed)
    };

    // The next entries ("." and ".." left out, entries gone meanwhile
    // skipped), at most `count`. An empty batch means the end.
    OSStatus ReadBatch(size_t count, std::vector<Entry>* out) {
        out->clear();
        while (out->size() < count) {
            // readdir answers null both at the end and on failure, and only errno tells them
            // apart. It is cleared on every turn because the fstatat below may have left ENOENT in
            // it.
            errno = 0;
            struct dirent* entry = readdir(fFolder);
            // Reaching the end with entries in hand is still noErr; the next call then gives the
            // empty batch. A folder of 100 entries read by 64 yields 64, 36 and 0.
            if (!entry)
                return errno ? PosixStatus(errno) : noErr;
            if (strcmp(entry->d_name, ".") == 0 || strcmp(entry->d_name, "..") == 0)
                continue;
            Entry read{entry->d_name, {}};
            // Looks the name up relative to the open folder, so the entry is found even if the
            // folder's path has changed since it was opened. ENOENT means the entry vanished after
            // readdir returned it.
            if (fstatat(dirfd(fFolder), entry->d_name, &read.info, AT_SYMLINK_NOFOLLOW) != 0) {
                if (errno == ENOENT)
                    continue;
                return PosixStatus(errno);
            }
            out->push_back(std::move(read));
        }
        return noErr;
    }

private:
    DIR* fFolder;
    int fOpenError = 0;
};

// ---------------------------------------------------------------------------
// The file-list walk.

struct FileListOptions {
    bool recursive;
    bool includeFolders;
    bool includeInvisibles;
    bool skipSCMFolders;
    // A reference, so the filter must outlive the walk. An empty filter accepts every item.
    const FileListFilter& filter;
};

// The item's reference, name and catalog record; a link is resolved (to a
// file only). false: drop the item; a status other than noErr ends the walk.
bool MakeFileListInfo(const std::string& path, const struct stat& info, FileListInfo* out, OSStatus* err) {
    *err = noErr;
    // Normally the reference names the entry itself. Only a link whose target exists and is not a
    // folder is resolved, so that the record describes the target file.
    OptionBits options = kFSPathMakeRefDoNotFollowLeafSymlink;
    if (S_ISLNK(info.st_mode)) {
        struct stat target;
        if (stat(path.c_str(), &target) != 0 || S_ISDIR(target.st_mode))
            return false;  // a broken link, or a link to a folder
        options = kFSPathMakeRefDefaultOptions;
    }
    if (_FSPathMakeRef(path, options, &out->ref, nullptr) != noErr)
        return false;  // gone meanwhile
    *err = FSGetCatalogInfo(&out->ref, kFileListCatalogBits, &out->info, &out->name, nullptr, nullptr);
    // Unlike the exits above, a failure here leaves its status in *err, which ends the whole walk
    // instead of dropping one item.
    return *err == noErr;
}

// Appends in the order the directory gives, a folder before its contents. The reader stays open
// during the recursion, so each level of depth holds one open folder. A failing status is passed
// up through every level.
OSStatus WalkFileList(const std::string& folder, const FileListOptions& options, VArray<FileListInfo>* list) {
    StFolderReader reader(folder);
    if (OSStatus status = reader.OpenStatus())
        return status;
    std::vector<StFolderReader::Entry> batch;
    batch.reserve(kFileListBatchSize);
    for (;;) {
        if (OSStatus status = reader.ReadBatch(kFileListBatchSize, &batch))
            return status;
        if (batch.empty())
            return noErr;
        for (const auto& entry : batch) {
            if (!options.includeInvisibles && NameIsInvisible(entry.name))
                continue;
            std::string path = ChildPath(folder, entry.name);
            bool isFolder = S_ISDIR(entry.info.st_mode);
            // Asking for invisible items overrides the preference here. CollectChildren differs:
            // there the preference alone decides.
            if (isFolder && options.skipSCMFolders && !options.includeInvisibles &&
                IsSCMAdminFolderAtPath(path, entry.name))
                continue;
            FileListInfo item{};
            OSStatus status = noErr;
            if (!MakeFileListInfo(path, entry.info, &item, &status)) {
                if (status != noErr)
                    return status;
                continue;
            }
            // The Finder's flag is known only once the catalog record is read, so this test comes
            // after the one by name. A folder left out here is not entered either.
            if (!options.includeInvisibles && (FinderFlagsOf(item.info) & kIsInvisible))
                continue;
            // Decides only whether the item is recorded. A folder that the filter rejects, or that
            // is left out because includeFolders is off, is still entered below.
            if ((options.includeFolders || !isFolder) &&
                (!options.filter || options.filter(&item.ref, &item.info, &item.name))) {
                if (OSStatus appended = list->AppendItem(item))
                    return appended;
            }
            if (options.recursive && isFolder) {
                if (OSStatus inner = WalkFileList(path, options, list))
                    return inner;
            }
        }
    }
}

// ---------------------------------------------------------------------------
// The listing.

const UniChar* IndentTabs() {
    // Filled on the first call, and C++ makes that initialisation happen once even with several
    // threads. The buffer is static, so the pointer stays valid, but it has no terminator: pass a
    // count of at most kMaxIndent.
    static const auto* tabs = [] {
        static UniChar buffer[kMaxIndent];
        std::fill(std::begin(buffer), std::end(buffer), u'\t');
        return buffer;
    }();
    return tabs;
}

// Names on disk may be decomposed; "e" followed by U+0301 becomes the single unit U+00E9. Null
// when no string can be made from the bytes.
NSString* PrecomposedString(const std::string& utf8) {
    auto made = Adopt(CFStringCreateWithUTF8(utf8));
    if (!made.Get())
        return nullptr;
    std::u16string units = CFStringGetU16(made.Get());
    return NSStringDocumentAdditions::stringByPrecomposingUnicodeCharacters(units.data(),
                                                                            static_cast<unsigned>(units.size()));
}

NSString* ListingTitle(NSString* displayName) {
    // The format comes from string list 203, item 3, and the built-in one stands in when that is
    // missing or empty. With the built-in format, "Docs" gives "Listing “Docs”…".
    auto format = Adopt(CFStringCreateFromStringListResource(kCFAllocatorDefault, 203, 3));
    if (!format.Get() || CFStringGetLength(format.Get()) == 0)
        format = CFSTR("Listing \u201C%@\u201D\u2026");
    NSString* title = NSString::stringWithFormat(format.Get(), displayName);
    return title ? PrecomposedString(CFStringGetUTF8(title)) : nullptr;
}

}  // namespace

// ---------------------------------------------------------------------------

VArray<FileListInfo>* CreateFileList(const FSRef* folder, bool recursive, bool includeFolders,
                                     bool includeInvisibles, const FileListFilter& filter, OSStatus* err) {
    OSStatus status = noErr;
    auto* list = new VArray<FileListInfo>();
    // A null folder gives an empty path and so errFSBadFSRef, the same as a reference without a
    // path.
    std::string path = folder ? _FSRefGetPath(folder) : std::string();
    if (path.empty()) {
        status = errFSBadFSRef;
    } else {
        // The preference is read once, so one walk keeps to one rule even if the setting changes
        // meanwhile.
        FileListOptions options{recursive, includeFolders, includeInvisibles, SkipSCMFoldersPreference(), filter};
        status = WalkFileList(path, options, list);
    }
    if (err)
        *err = status;
    // A partly filled list is never handed out. On success the caller owns the list, which is
    // empty and not null for a folder with nothing to report.
    if (status != noErr) {
        delete list;
        return nullptr;
    }
    return list;
}

VArray<FileListInfo>* CreateFileListWithFilterFunction(const FSRef* folder, bool recursive, bool includeFolders,
                                                       bool includeInvisibles, FileListFilterFunction filter,
                                                       void* userData, OSStatus* err) {
    // With no function the block stays empty, which the walk takes as accepting everything;
    // wrapping a null pointer would make the walk call through it. The user data is only passed
    // along and must stay valid until this returns.
    FileListFilter block;
    if (filter)
        block = [filter, userData](const FSRef* ref, const FSCatalogInfo* info, const HFSUniStr255* name) {
            return filter(ref, info, name, userData);
        };
    return CreateFileList(folder, recursive, includeFolders, includeInvisibles, block, err);
}

// ---------------------------------------------------------------------------

struct CFolderListingWalk::Item {
    // The bytes as read from the directory, used to build the child's path. The display name is
    // precomposed for sorting and writing, and may no longer match the bytes on disk.
    std::string name;
    ObjectRef<NSString*> displayName;
    bool isFolder;     // written as a folder
    bool canDescend;   // a real folder (never a link)
};

// The buffer is borrowed and must outlive the walk. The semaphore starts at 0, meaning no stop is
// requested.
CFolderListingWalk::CFolderListingWalk(std::string folderPath, UInt32 flags, VBuffer* buffer)
    : fFolderPath(std::move(folderPath)),
      fFlags(flags),
      fBuffer(buffer),
      fSkipSCMFolders(SkipSCMFoldersPreference()),
      fStop(dispatch_semaphore_create(0)) {}

CFolderListingWalk::~CFolderListingWalk() { dispatch_release(fStop); }

OSStatus CFolderListingWalk::Run() {
    // The walk runs on a dispatch queue's thread, so it brings its own pool. Depth starts at 1
    // because the heading, written by CreateFolderListing, stands at the margin.
    NSAutoreleasePool pool;
    return ListFolder(fFolderPath, 1);
}

// Meant for another thread than the one in Run. It only raises the flag; the walk ends when it
// next calls StopRequested.
void CFolderListingWalk::RequestStop() { dispatch_semaphore_signal(fStop); }

bool CFolderListingWalk::StopRequested() {
    // Does not block: with DISPATCH_TIME_NOW a nonzero answer just means that the count is 0. A
    // successful wait uses the signal up, which is why it is given back.
    if (dispatch_semaphore_wait(fStop, DISPATCH_TIME_NOW) != 0)
        return false;
    dispatch_semaphore_signal(fStop);  // keep the request for the folders above
    return true;
}

// Called by the waiting thread while the walk sets the name, hence the lock. Null before the first
// folder is reached and for the root, whose leaf name is empty; otherwise the caller releases the
// string.
CFStringRef CFolderListingWalk::CopyCurrentFolderName() const {
    std::lock_guard<std::mutex> lock(fCurrentMutex);
    return fCurrentFolder.empty() ? nullptr : CFStringCreateWithUTF8(fCurrentFolder);
}

void CFolderListingWalk::SetCurrentFolder(const std::string& path) {
    std::lock_guard<std::mutex> lock(fCurrentMutex);
    fCurrentFolder = LeafOf(path);
}

// Gathers the whole folder before anything is written, since ListFolder has to sort it. The reader
// is closed on return, so unlike WalkFileList no folder stays open during the recursion.
OSStatus CFolderListingWalk::CollectChildren(const std::string& path, std::vector<Item>* items) {
    StFolderReader reader(path);
    if (OSStatus status = reader.OpenStatus())
        return status;
    bool listInvisibles = (fFlags & kFolderListingInvisibles) != 0;
    std::vector<StFolderReader::Entry> batch;
    for (;;) {
        if (StopRequested())
            return userCanceledErr;
        SetCurrentFolder(path);
        if (OSStatus status = reader.ReadBatch(kListingBatchSize, &batch))
            return status;
        if (batch.empty())
            return noErr;
        for (const auto& entry : batch) {
            // Frees the temporary strings entry by entry, so that a large folder does not pile
            // them up. The item's display name has to outlast this pool and is therefore held in
            // an ObjectRef.
            NSAutoreleasePool pool;
            std::string childPath = ChildPath(path, entry.name);
            bool isFolder = S_ISDIR(entry.info.st_mode);
            if (isFolder && fSkipSCMFolders && IsSCMAdminFolderAtPath(childPath, entry.name))
                continue;
            FSRef ref{};
            // Failing to get a reference is not an error here: the entry is still listed, but the
            // tests for the Finder's flag and for a package are passed over.
            bool haveRef = _FSPathMakeRef(childPath, kFSPathMakeRefDoNotFollowLeafSymlink, &ref, nullptr) == noErr;
            if (!listInvisibles) {
                if (NameIsInvisible(entry.name))
                    continue;
                FSCatalogInfo info{};
                if (haveRef && FSGetCatalogInfo(&ref, kFSCatInfoFinderInfo, &info, nullptr, nullptr, nullptr) == noErr &&
                    (FinderFlagsOf(info) & kIsInvisible))
                    continue;
            }
            NSString* displayName = PrecomposedString(entry.name);
            if (!displayName)
                continue;  // a name that is not UTF-8 cannot be written
            // A package such as "Foo.app" normally counts as one file: no colon or slash after it,
            // and its contents stay closed. When invisible items are asked for, it is listed and
            // entered like any folder.
            bool isPackage = isFolder && !listInvisibles && haveRef && FSRefIsPackage(&ref);
            items->push_back(Item{entry.name, ObjectRef<NSString*>(displayName), isFolder && !isPackage, isFolder});
        }
    }
}

OSStatus CFolderListingWalk::WriteIndent(UInt32 depth) {
    return fBuffer->AppendChars(IndentTabs(), std::min(depth, kMaxIndent));
}

// For "a.txt" in "/Top/sub", with "/Top" as the listed folder, the full-path style writes
// "/Top/sub/a.txt" and the indented one two tabs and "a.txt". A folder ends in "/" or ":" to match
// the style.
OSStatus CFolderListingWalk::WriteItem(const std::string& folderPath, const Item& item, UInt32 depth) {
    bool fullPaths = (fFlags & kFolderListingFullPaths) != 0;
    OSStatus status = noErr;
    if (fullPaths) {
        // The separator is appended afterwards, so the root is written as nothing; otherwise its
        // items would start with "//".
        NSString* folder = PrecomposedString(folderPath == "/" ? std::string() : folderPath);
        status = folder ? fBuffer->AppendNSString(folder) : OSStatus(coreFoundationUnknownErr);
        if (status == noErr)
            status = fBuffer->AppendChar(u'/');
    } else {
        status = WriteIndent(depth);
    }
    if (status == noErr)
        status = fBuffer->AppendNSString(item.displayName.Get());
    if (status == noErr && item.isFolder)
        status = fBuffer->AppendChar(fullPaths ? u'/' : u':');
    if (status == noErr)
        status = fBuffer->AppendChar(u'\n');
    return status;
}

// Stands where the folder's contents would have been, one level deeper than the folder's own line.
// The full-path style has no indentation, so there it starts at the margin.
OSStatus CFolderListingWalk::WriteErrorLine(OSStatus error, UInt32 depth) {
    if ((fFlags & kFolderListingFullPaths) == 0) {
        if (OSStatus status = WriteIndent(depth))
            return status;
    }
    NSString* line = NSString::stringWithFormat(NSSTR("(error %ld)%C"), static_cast<long>(error), static_cast<unsigned>(u'\n'));
    return line ? fBuffer->AppendNSString(line) : OSStatus(coreFoundationUnknownErr);
}

// A folder that cannot be read returns its status before any line of its own is written. For a
// subfolder the level above turns that into an error line; for the top folder it becomes the
// result of Run.
OSStatus CFolderListingWalk::ListFolder(const std::string& path, UInt32 depth) {
    std::vector<Item> items;
    if (OSStatus status = CollectChildren(path, &items))
        return status;
    // This comparison follows the user's locale and takes digits as numbers, so "file2" comes
    // before "file10".
    std::sort(items.begin(), items.end(), [](const Item& a, const Item& b) {
        return a.displayName.Get()->localizedStandardCompare(b.displayName.Get()) == NSOrderedAscending;
    });
    bool recursive = (fFlags & kFolderListingRecursive) != 0;
    for (const Item& item : items) {
        NSAutoreleasePool pool;
        if (OSStatus status = WriteItem(path, item, depth))
            return status;
        if (!recursive || !item.isFolder || !item.canDescend)
            continue;
        // Asked again before each descent, so that a stop takes effect without opening another
        // folder.
        if (StopRequested())
            return userCanceledErr;
        OSStatus inner = ListFolder(ChildPath(path, item.name), depth + 1);
        if (inner != noErr) {
            if (OSStatus status = WriteErrorLine(inner, depth + 1))
                return status;
            return inner == userCanceledErr ? userCanceledErr : noErr;
        }
    }
    return noErr;
}

// ---------------------------------------------------------------------------

NSString* CreateFolderListing(NSURL* folder, UInt32 flags, OSStatus* err) {
    // Lets each failing exit be a single return: it stores the status if the caller wants one and
    // gives back null.
    auto answer = [err](OSStatus status) -> NSString* {
        if (err)
            *err = status;
        return nullptr;
    };
    // A null URL, or one that is not a file URL, leaves the path empty and ends in paramErr. stat
    // follows links, so a link to a folder is accepted as the top folder, though links met during
    // the walk are not entered.
    std::string path = folder && folder->isFileURL() ? _CFURLGetFileSystemPath(folder) : std::string();
    struct stat info;
    if (path.empty() || stat(path.c_str(), &info) != 0 || !S_ISDIR(info.st_mode))
        return answer(paramErr);
    NSString* displayName = NSURLExtensions::displayName(folder);
    if (!displayName)
        displayName = PrecomposedString(LeafOf(path));
    NSString* title = displayName ? ListingTitle(displayName) : nullptr;
    if (!title)
        return answer(coreFoundationUnknownErr);

    VBuffer buffer;
    bool fullPaths = (flags & kFolderListingFullPaths) != 0;
    // The heading for "/Users/Docs" is "/Users/Docs/" with full paths and the display name with
    // ":" otherwise. The root becomes an empty string here, so that the slash added next gives "/"
    // and not "//".
    NSString* firstLine = fullPaths ? PrecomposedString(path == "/" ? std::string() : path) : displayName;
    OSStatus status = firstLine ? buffer.AppendNSString(firstLine) : OSStatus(coreFoundationUnknownErr);
    if (status == noErr)
        status = buffer.AppendChar(fullPaths ? u'/' : u':');
    if (status == noErr)
        status = buffer.AppendChar(u'\n');
    if (status != noErr)
        return answer(status);

    CFolderListingWalk walk(path, flags, &buffer);
    OSStatus walkStatus = noErr;
    {
        StProgressController progress(title, 0);
        dispatch_queue_t queue = dispatch_queue_create("folder listing", DISPATCH_QUEUE_CONCURRENT);
        dispatch_group_t group = dispatch_group_create();
        // The block refers to local variables, so this function must not return before the group
        // is done. For the same reason walkStatus is read only after the loop.
        dispatch_group_async(group, queue, [&walk, &walkStatus] { walkStatus = walk.Run(); });
        bool stopped = false;
        constexpr int64_t kWaitSlice = static_cast<int64_t>(NSEC_PER_SEC) * 3 / 10;
        // A nonzero answer means the slice of 0.3 seconds ran out with the walk still busy. A
        // listing that finishes within the first slice therefore never updates the progress.
        while (dispatch_group_wait(group, dispatch_time(DISPATCH_TIME_NOW, kWaitSlice)) != 0) {
            auto current = Adopt(walk.CopyCurrentFolderName());
            progress.SetSubtitleIfNotNull(current.Get());
            // A true answer is taken as the user's wish to cancel. The stop is requested once and
            // cancelling is then switched off, but the loop keeps waiting, because the walk still
            // uses the buffer until it notices.
            if (progress.DoProgress(0) && !stopped) {
                walk.RequestStop();
                progress.AllowCancellation(false);
                stopped = true;
            }
        }
        dispatch_release(group);
        dispatch_release(queue);
    }
    // After a failure or a stop the text gathered so far is dropped with the buffer; the caller
    // gets only the status.
    if (walkStatus != noErr)
        return answer(walkStatus);
    if (err)
        *err = noErr;
    return buffer.GetString();
}

// ---------------------------------------------------------------------------

bool IsSCMAdminFolder(const FSRef* folder, const HFSUniStr255* name) {
    std::string path = folder ? _FSRefGetPath(folder) : std::string();
    if (path.empty())
        return false;
    HFSUniStr255 readName{};
    // Passing a known name spares this catalog lookup. Otherwise the pointer is turned to the
    // local copy, which lasts as long as the function.
    if (!name) {
        if (FSGetCatalogInfo(folder, kFSCatInfoNone, nullptr, &readName, nullptr, nullptr) != noErr)
            return false;
        name = &readName;
    }
    auto nameString = Adopt(CFStringCreateWithCharacters(kCFAllocatorDefault, name->unicode, name->length));
    return nameString.Get() && IsSCMAdminFolderAtPath(path, CFStringGetUTF8(nameString.Get()));
}

// Climbs from the item's parent towards the top of the volume; the item itself is not tested. For
// "/a/.git/objects/x" it tests "objects", then ".git", and answers true. A failed lookup on the
// way answers false.
bool FSRefIsInsideSCMAdminFolder(const FSRef* item) {
    if (!item)
        return false;
    FSCatalogInfo info{};
    FSRef current{};
    if (FSGetCatalogInfo(item, kFSCatInfoNone, nullptr, nullptr, nullptr, &current) != noErr)
        return false;
    for (;;) {
        FSRef parent{};
        // One call gives both the current folder's IDs, for the tests that end the climb, and the
        // reference for the next step up.
        if (FSGetCatalogInfo(&current, kFSCatInfoNodeID | kFSCatInfoParentDirID, &info, nullptr, nullptr, &parent) !=
            noErr)
            return false;
        if (info.nodeID == fsRtDirID)
            return false;  // the top folder of the volume is never tested
        if (IsSCMAdminFolder(&current, nullptr))
            return true;
        // When the parent is the volume's top folder there is nothing left to test, so the climb
        // ends one step early.
        if (info.parentDirID == fsRtDirID || !FSIsFSRefValid(&parent))
            return false;
        current = parent;
    }
}

// With a name given the item is not looked at and may be null; with neither the answer is false.
bool IsFinderAdminFile(const FSRef* item, const HFSUniStr255* name) {
    HFSUniStr255 readName{};
    if (!name) {
        if (!item || FSGetCatalogInfo(item, kFSCatInfoNone, nullptr, &readName, nullptr, nullptr) != noErr)
            return false;
        name = &readName;
    }
    // The second name ends in a carriage return, so it has five units, and a file called plain
    // "Icon" does not match.
    return HFSNameEquals(*name, u".DS_Store") || HFSNameEquals(*name, u"Icon\r");
}

namespace NSStringFinderAdditions {
// The same two names tested on a string; a null string answers false.
bool isFinderAdminDataFileName(const NSString* self) {
    return self && (self->isEqualToString(NSSTR(".DS_Store")) || self->isEqualToString(NSSTR("Icon\r")));
}
}  // namespace NSStringFinderAdditions
