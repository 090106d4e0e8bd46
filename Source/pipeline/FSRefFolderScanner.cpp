#include "pipeline/FSRefFolderScanner.h"

#include "CoreFoundation/CFData.h"
#include "CoreFoundation/CFNumber.h"
#include "CoreServices/UTType.h"
#include "Foundation/NSURLResourceValues.h"
#include "files/ZipArchiveReader.h"
#include "files/ZipReaderHelper.h"
#include "foundation/CFUtilities.h"
#include "foundation/FSRefHolder.h"
#include "foundation/FileUtilities.h"
#include "foundation/FolderScanning.h"
#include "foundation/ObjectRef.h"

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

const CFStringRef kScannerSourcesKey = CFSTR("ScanSources");
const CFStringRef kScannerRecursiveKey = CFSTR("SearchRecursive");
const CFStringRef kScannerInvisiblesKey = CFSTR("SearchInvisibles");
const CFStringRef kScannerCVSInvisibleKey = CFSTR("CVSDirsAreInvisible");
const CFStringRef kScannerSkipShieldedKey = CFSTR("SkipShielded");
const CFStringRef kScannerCompressedKey = CFSTR("SearchCompressedFiles");
const CFStringRef kScannerQueryStringKey = CFSTR("MDQueryString");
const CFStringRef kScannerQueryScopesKey = CFSTR("MDQueryScopes");

namespace {

// The catalog fields the walk needs of each item.
constexpr FSCatalogInfoBitmap kListingCatalogInfo = kFSCatInfoNodeFlags | kFSCatInfoPermissions | kFSCatInfoFinderInfo;

// The most records held back to go on together.
constexpr size_t kRecordBurst = 64;

// A folder that cannot be read for want of permission, or that went away
// while the scan ran, is reported and left out; the scan goes on.
bool ScanGoesOnAfter(OSErr err) { return err == afpAccessDenied || err == fnfErr; }

OSErr StatusOfErrno(int error) {
    switch (error) {
    case EACCES:
    case EPERM:
        return afpAccessDenied;
    case ENOENT:
    case ENOTDIR:
        return fnfErr;
    default:
        return OSErr(kPOSIXErrorStatusBase + error);
    }
}

UInt16 FinderFlagsOf(const FSCatalogInfo& info) {
    FileInfo finder;
    std::memcpy(&finder, info.finderInfo, sizeof finder);
    return finder.finderFlags;
}

ObjectRef<CFStringRef> NameString(const HFSUniStr255& name) {
    return Adopt(CFStringCreateWithCharacters(nullptr, name.unicode, name.length));
}

bool NameStartsWithFullStop(const HFSUniStr255& name) { return name.length > 0 && name.unicode[0] == u'.'; }

bool NameIsShielded(const HFSUniStr255& name) {
    return name.length > 2 && name.unicode[0] == u'(' && name.unicode[name.length - 1] == u')';
}

std::string ChildPath(const std::string& folder, const char* name) {
    return folder == "/" ? "/" + std::string(name) : folder + "/" + name;
}

std::string RealPath(const std::string& path, int* error) {
    char resolved[PATH_MAX];
    if (!realpath(path.c_str(), resolved)) {
        *error = errno;
        return std::string();
    }
    *error = 0;
    return resolved;
}

ObjectRef<CFURLRef> URLOfPath(const std::string& path) {
    return Adopt(CFURLCreateFromFileSystemRepresentation(nullptr, reinterpret_cast<const UInt8*>(path.data()),
                                                         CFIndex(path.size()), false));
}

ObjectRef<CFURLRef> URLOfRef(const FSRef& ref) { return Adopt(CFURLCreateFromFSRef(nullptr, &ref)); }

bool IsIgnored(GitBatchCheckIgnore* filter, CFURLRef url) { return filter && url && filter->isLocationIgnored(url); }

// The five resource values a file record carries; an empty dictionary when they cannot be read.
ObjectRef<CFDictionaryRef> FileProperties(CFURLRef url) {
    const void* keys[] = {NSURLNameKey, NSURLIsRegularFileKey, NSURLTypeIdentifierKey, NSURLFileSizeKey,
                          kNSURLFinderInfoKey};
    auto wanted = Adopt(CFArrayCreate(nullptr, keys, 5, &kCFTypeArrayCallBacks));
    NSError* error = nullptr;
    if (NSDictionary* values = NSURLResourceValues::resourceValuesForKeys(url, wanted, &error))
        return ObjectRef<CFDictionaryRef>(values);
    return Adopt(CFDictionaryCreate(nullptr, nullptr, nullptr, 0, &kCFTypeDictionaryKeyCallBacks,
                                    &kCFTypeDictionaryValueCallBacks));
}

// The type identifier a name's extension gives (the last "." not first
// in the name), or null when the extension names no declared type.
ObjectRef<CFStringRef> TypeOfExtension(const std::string& name, bool dotFirstCounts) {
    const size_t dot = name.rfind('.');
    if (dot == std::string::npos || (dot == 0 && !dotFirstCounts) || dot + 1 == name.size())
        return nullptr;
    auto extension = Adopt(CFStringCreateWithUTF8(name.substr(dot + 1)));
    return Adopt(extension ? UTTypeCreatePreferredIdentifierForTag(kUTTagClassFilenameExtension, extension, nullptr)
                           : nullptr);
}

bool IsDynamicType(CFStringRef type) { return !type || CFStringHasPrefix(type, CFSTR("dyn.")); }

// The same five values, from the walk's status of a regular file: its type
// by extension unless the extension names none (then by the whole item),
// its Finder information from its attribute (zeros without one).
ObjectRef<CFDictionaryRef> FileProperties(const std::string& path, const std::string& name,
                                          const struct stat& info) {
    auto values = Adopt(
        CFDictionaryCreateMutable(nullptr, 5, &kCFTypeDictionaryKeyCallBacks, &kCFTypeDictionaryValueCallBacks));
    auto nameString = Adopt(CFStringCreateWithUTF8(name));
    ObjectRef<CFStringRef> type = TypeOfExtension(name, false);
    if (IsDynamicType(type))
        type = Adopt(_UTTypeCreateIdentifierForItemAtPath(path));
    UInt8 finder[32] = {};
    if (lgetxattr(path.c_str(), "user.com.apple.FinderInfo", finder, sizeof finder) != ssize_t(sizeof finder))
        std::memset(finder, 0, sizeof finder);
    auto finderData = Adopt(CFDataCreate(nullptr, finder, sizeof finder));
    NSNumber* regular = NSNumber::numberWithBool(S_ISREG(info.st_mode));
    NSNumber* size = NSNumber::numberWithUnsignedLongLong(static_cast<unsigned long long>(info.st_size));
    if (!values || !nameString || !finderData || !regular || !size)
        return FileProperties(URLOfPath(path));
    CFDictionarySetValue(values, NSURLNameKey, nameString.Get());
    CFDictionarySetValue(values, NSURLIsRegularFileKey, regular);
    if (type)
        CFDictionarySetValue(values, NSURLTypeIdentifierKey, type.Get());
    if (!S_ISDIR(info.st_mode))
        CFDictionarySetValue(values, NSURLFileSizeKey, size);
    CFDictionarySetValue(values, kNSURLFinderInfoKey, finderData.Get());
    return ObjectRef<CFDictionaryRef>(values.Get());
}

ObjectRef<CFMutableDictionaryRef> NewDictionary() {
    return Adopt(
        CFDictionaryCreateMutable(nullptr, 0, &kCFTypeDictionaryKeyCallBacks, &kCFTypeDictionaryValueCallBacks));
}

// Reads a folder's entry names ("." and ".." left out); the folder stays
// open for asking each entry's status.
class StFolderEntries {
public:
    explicit StFolderEntries(const std::string& path) : fFolder(opendir(path.c_str())) {
        if (!fFolder)
            fOpenError = errno;
    }
    ~StFolderEntries() {
        if (fFolder)
            closedir(fFolder);
    }
    StFolderEntries(const StFolderEntries&) = delete;
    StFolderEntries& operator=(const StFolderEntries&) = delete;

    OSErr OpenStatus() const { return fFolder ? noErr : StatusOfErrno(fOpenError); }

    // Every entry's name, in the folder's order.
    OSErr ReadNames(std::vector<std::string>* names) {
        for (;;) {
            errno = 0;
            struct dirent* entry = readdir(fFolder);
            if (!entry)
                return errno ? StatusOfErrno(errno) : noErr;
            if (std::strcmp(entry->d_name, ".") != 0 && std::strcmp(entry->d_name, "..") != 0)
                names->emplace_back(entry->d_name);
        }
    }
    int Descriptor() const { return dirfd(fFolder); }

private:
    DIR* fFolder;
    int fOpenError = 0;
};

}  // namespace

// A few threads that a folder's per-item work is handed to (each item's
// status and reference, each file's record), while the walk itself, and all
// it posts, stays on the scanner's task in the folders' order.
struct FSRefFolderScanner::Helpers {
    explicit Helpers(int count) {
        for (int i = 0; i < count; ++i)
            threads.emplace_back([this] { Serve(); });
    }
    ~Helpers() {
        {
            std::lock_guard<std::mutex> hold(lock);
            stopping = true;
        }
        wake.notify_all();
        for (std::thread& thread : threads)
            thread.join();
    }
    // work(i) for every i below count, on the helpers and the calling thread; returns once all are done.
    void ForEach(size_t count, const std::function<void(size_t)>& work) {
        if (count < kItemsWorthSharing || threads.empty()) {
            NSAutoreleasePool pool;
            for (size_t i = 0; i < count; ++i)
                work(i);
            return;
        }
        {
            std::lock_guard<std::mutex> hold(lock);
            job = &work;
            jobSize = count;
            next.store(0);
            busy = int(threads.size());
            ++round;
        }
        wake.notify_all();
        RunShare(work, count);
        std::unique_lock<std::mutex> hold(lock);
        finished.wait(hold, [this] { return busy == 0; });
        job = nullptr;
    }

private:
    static constexpr size_t kItemsWorthSharing = 8;

    // An item whose work fails (memory) is left as it was: the walk skips it.
    void RunShare(const std::function<void(size_t)>& work, size_t count) {
        NSAutoreleasePool pool;
        for (size_t i = next.fetch_add(1); i < count; i = next.fetch_add(1)) {
            try {
                work(i);
            } catch (const std::exception&) {
            }
        }
    }
    void Serve() {
        UInt64 seen = 0;
        std::unique_lock<std::mutex> hold(lock);
        for (;;) {
            wake.wait(hold, [&] { return stopping || round != seen; });
            if (stopping)
                return;
            seen = round;
            const std::function<void(size_t)>* work = job;
            const size_t count = jobSize;
            hold.unlock();
            RunShare(*work, count);
            hold.lock();
            if (--busy == 0)
                finished.notify_all();
        }
    }

    std::mutex lock;
    std::condition_variable wake, finished;
    const std::function<void(size_t)>* job = nullptr;  // under lock
    size_t jobSize = 0;                                // under lock
    std::atomic<size_t> next{0};
    int busy = 0;       // under lock: helpers still on the round
    UInt64 round = 0;   // under lock
    bool stopping = false;
    std::vector<std::thread> threads;
};

void FSRefFolderScanner::ForEachItem(size_t count, const std::function<void(size_t)>& work) {
    if (helpers) {
        helpers->ForEach(count, work);
        return;
    }
    NSAutoreleasePool pool;
    for (size_t i = 0; i < count; ++i)
        work(i);
}

MPTransformTask* FSRefFolderScanner::Create(CFDictionaryRef arguments, CFStringRef uniqueID, MPQueueID statusQueue,
                                            MPQueueID terminationQueue, SInt32 taskFlags, volatile UInt8* cancelFlag) {
    return new FSRefFolderScanner(arguments, uniqueID, statusQueue, terminationQueue, taskFlags, cancelFlag);
}

void FSRefFolderScanner::ProcessRecord(CFDictionaryRef parameters, CFDictionaryRef, CFDictionaryRef record) {
    if (RecordHasError(record)) {
        PassOn(parameters, record);
        return;
    }
    CFArrayRef sources = CFDictionaryGetArray(parameters, kScannerSourcesKey);
    if (!sources)
        return;
    runParameters = parameters;
    results = NSDynamicCast<NSMutableArray>(CFDictionaryGetValue(parameters, kPipelineResultsKey));
    searchRecursive = CFDictionaryGetBoolean(parameters, kScannerRecursiveKey, false);
    searchInvisibles = CFDictionaryGetBoolean(parameters, kScannerInvisiblesKey, false);
    cvsDirsAreInvisible = CFDictionaryGetBoolean(parameters, kScannerCVSInvisibleKey, false);
    skipShielded = CFDictionaryGetBoolean(parameters, kScannerSkipShieldedKey, false);
    searchCompressedFiles = CFDictionaryGetBoolean(parameters, kScannerCompressedKey, true);
    helpers = std::make_unique<Helpers>(std::clamp(int(MPProcessors() / 4), 1, 3));
    (void)ScanAllSources(sources);  // what went wrong has been reported
    PostPendingRecords();
    helpers.reset();
    runParameters = nullptr;
    results = nullptr;
}

OSErr FSRefFolderScanner::ScanAllSources(CFArrayRef sources) {
    for (CFIndex index = 0; index < CFArrayGetCount(sources); ++index) {
        if (IsCancelled())
            return userCanceledErr;
        auto source = static_cast<CFDictionaryRef>(CFArrayGetValueAtIndex(sources, index));
        if (!source || CFGetTypeID(source) != CFDictionaryGetTypeID())
            return kBadScanSourceErr;
        auto* filter = NSDynamicCast<GitBatchCheckIgnore>(CFDictionaryGetValue(source, kSourceDataGitFilterKey));
        CFStringRef type = CFDictionaryGetString(source, kSourceDataTypeKey);
        if (!type)
            return kBadScanSourceErr;
        OSErr err = noErr;
        if (CFEqual(type, kSourceTypeFSRef)) {
            err = ScanFSRefSource(source, filter);
        } else if (CFEqual(type, kSourceTypeMDQuery)) {
            auto query = static_cast<CFDictionaryRef>(CFDictionaryGetValue(source, kSourceDataRefKey));
            if (!query || CFGetTypeID(query) != CFDictionaryGetTypeID())
                return kBadScanSourceErr;
            err = ProcessSpotlightQuery(CFDictionaryGetString(source, kSourceDataNameKey), query, filter);
        } else {
            PostSourceRecord(source);
        }
        if (err)
            return err;
    }
    return noErr;
}

OSErr FSRefFolderScanner::ScanFSRefSource(CFDictionaryRef source, GitBatchCheckIgnore* filter) {
    CFDataRef data = CFDictionaryGetData(source, kSourceDataRefKey);
    if (!data)
        return kBadScanSourceErr;
    FSRef ref;
    GetFSRefFromData(data, &ref);
    FSCatalogInfo info{};
    HFSUniStr255 name{};
    if (FSGetCatalogInfo(&ref, kFSCatInfoNodeFlags, &info, &name, nullptr, nullptr) != noErr)
        return noErr;  // gone, or no reference: nothing to scan
    if (info.nodeFlags & kFSNodeIsDirectoryMask) {
        int error = 0;
        rootPath = RealPath(_FSRefGetPath(&ref), &error);
        if (rootPath.empty())
            rootPath = _FSRefGetPath(&ref);
        enteredFolders.clear();
        return ProcessFolder(ref, filter);
    }
    if (FSRefIsZipArchive(&ref, &name))
        return ProcessArchive(ref, filter);
    PostSourceRecord(source);
    return noErr;
}

// ---------------------------------------------------------------------------
// Folders.

OSErr FSRefFolderScanner::ProcessFolder(const FSRef& folder, GitBatchCheckIgnore* filter) {
    const std::string path = _FSRefGetPath(&folder);
    std::vector<FileToProcess> listing;
    OSErr err = path.empty() ? OSErr(fnfErr) : ListFolder(folder, path, &listing);
    if (err == noErr && IsCancelled())
        err = userCanceledErr;
    if (err == noErr) {
        // The items stay where the listing put them (they are large); their order is sorted.
        std::vector<const FileToProcess*> order;
        order.reserve(listing.size());
        for (const FileToProcess& item : listing)
            order.push_back(&item);
        std::stable_sort(order.begin(), order.end(), [](const FileToProcess* a, const FileToProcess* b) {
            return CompareHFSNames(&a->name, &b->name) < 0;
        });
        NSAutoreleasePool pool;
        std::vector<PreparedFile> prepared(order.size());
        ForEachItem(order.size(), [&](size_t index) {
            if (!order[index]->isFolder && !IsCancelled())
                PrepareListedFile(*order[index], &prepared[index]);
        });
        for (size_t index = 0; index < order.size(); ++index) {
            const FileToProcess& item = *order[index];
            if (IsCancelled()) {
                err = userCanceledErr;
                break;
            }
            err = item.isFolder ? DescendInto(item, filter) : ProcessListedFile(item, prepared[index], filter);
            if (err)
                break;
        }
    }
    PostPendingRecords();
    if (err && results) {
        auto url = URLOfRef(folder);
        PostError(results, url ? url.Get() : URLOfPath(path).Get(), err, nullptr);
    }
    return ScanGoesOnAfter(err) ? OSErr(noErr) : err;
}

OSErr FSRefFolderScanner::ListFolder(const FSRef& folder, const std::string& path,
                                     std::vector<FileToProcess>* listing) {
    StFolderEntries entries(path);
    if (OSErr err = entries.OpenStatus())
        return err;
    std::vector<std::string> names;
    if (OSErr err = entries.ReadNames(&names))
        return err;
    // Each entry's status and reference, made by the helpers; links, which
    // may be reported, are left to the walk below.
    struct Listed {
        FileToProcess item{};
        int error = 0;  // of its status; ENOENT: gone meanwhile
        bool keep = false, link = false;
    };
    std::vector<Listed> listed(names.size());
    const int descriptor = entries.Descriptor();
    ForEachItem(names.size(), [&](size_t index) {
        Listed& each = listed[index];
        struct stat info;
        if (fstatat(descriptor, names[index].c_str(), &info, AT_SYMLINK_NOFOLLOW) != 0) {
            each.error = errno;
            return;
        }
        each.item.isFolder = S_ISDIR(info.st_mode);
        if (each.item.isFolder && !searchRecursive)
            return;
        each.item.path = ChildPath(path, names[index].c_str());
        if (S_ISLNK(info.st_mode)) {
            each.link = true;
            return;
        }
        each.item.status = info;
        each.keep = MakeListedRef(folder, names[index], &each.item) &&
                    (!each.item.isFolder || FSGetCatalogInfo(&each.item.ref, kListingCatalogInfo, &each.item.info,
                                                             nullptr, nullptr, nullptr) == noErr);
    });
    listing->reserve(names.size());
    for (Listed& each : listed) {
        if (IsCancelled())
            return userCanceledErr;
        if (each.error && each.error != ENOENT)
            return StatusOfErrno(each.error);
        if (each.link)
            AppendLinkTarget(each.item.path, listing);
        else if (each.keep)
            listing->push_back(std::move(each.item));
    }
    return noErr;
}

// The item's name and reference, made from the folder's reference and the
// name (the folder's path is already the real one, so no link needs
// resolving); a name that is not UTF-8 goes the long way, through its path.
bool FSRefFolderScanner::MakeListedRef(const FSRef& folder, const std::string& name, FileToProcess* item) {
    auto units = Adopt(CFStringCreateWithUTF8(name));
    const CFIndex length = units ? CFStringGetLength(units) : 0;
    if (units && length > 0 && length <= 255) {
        item->name.length = static_cast<UInt16>(length);
        CFStringGetCharacters(units, CFRangeMake(0, length), item->name.unicode);
        if (FSMakeFSRefUnicode(&folder, item->name.length, item->name.unicode, kTextEncodingUnknown, &item->ref) ==
            noErr)
            return true;
    }
    return _FSPathMakeRef(item->path, kFSPathMakeRefDoNotFollowLeafSymlink, &item->ref, nullptr) == noErr &&
           FSGetCatalogInfo(&item->ref, kFSCatInfoNone, nullptr, &item->name, nullptr, nullptr) == noErr;
}

// A link stands in the listing for its target when the target is a regular
// file inside the folder being scanned; a link to a folder is left out as an
// alias to a folder is. A link that loops or leads out of the scanned folder
// is reported; a broken link is left out.
bool FSRefFolderScanner::AppendLinkTarget(const std::string& linkPath, std::vector<FileToProcess>* listing) {
    int error = 0;
    const std::string target = RealPath(linkPath, &error);
    if (target.empty()) {
        if (error == ELOOP)
            PostLinkWarning(linkPath, CFSTR("This link leads round in a loop; it was not followed."));
        return false;
    }
    struct stat info;
    if (stat(target.c_str(), &info) != 0 || !S_ISREG(info.st_mode))
        return false;
    if (!IsInsideRoot(target)) {
        PostLinkWarning(linkPath,
                        CFSTR("This link leads outside the folder being searched; it was not followed."));
        return false;
    }
    FileToProcess item{};
    FSRef linkRef;
    if (_FSPathMakeRef(linkPath, kFSPathMakeRefDoNotFollowLeafSymlink, &linkRef, nullptr) != noErr ||
        FSGetCatalogInfo(&linkRef, kListingCatalogInfo, &item.info, nullptr, nullptr, nullptr) != noErr)
        return false;
    if (_FSPathMakeRef(target, kFSPathMakeRefDefaultOptions, &item.ref, nullptr) != noErr ||
        FSGetCatalogInfo(&item.ref, kFSCatInfoNone, nullptr, &item.name, nullptr, nullptr) != noErr)
        return false;
    listing->push_back(item);
    return true;
}

bool FSRefFolderScanner::IsInsideRoot(const std::string& path) const {
    if (rootPath.empty() || rootPath == "/")
        return true;
    return path == rootPath || (path.size() > rootPath.size() && path.compare(0, rootPath.size(), rootPath) == 0 &&
                                path[rootPath.size()] == '/');
}

void FSRefFolderScanner::PostLinkWarning(const std::string& linkPath, CFStringRef message) {
    PostWarning(results, URLOfPath(linkPath), message);
}

bool FSRefFolderScanner::ShouldEnterFolder(const FileToProcess& item, GitBatchCheckIgnore* filter) {
    if (filter) {
        auto url = URLOfRef(item.ref);
        if (IsIgnored(filter, url))
            return false;
    }
    if (cvsDirsAreInvisible && IsSCMAdminFolder(&item.ref, &item.name))
        return false;
    if (!searchInvisibles) {
        if ((FinderFlagsOf(item.info) & kIsInvisible) || NameStartsWithFullStop(item.name))
            return false;
        if (FSRefIsPackage(&item.ref))
            return false;
    }
    return !(skipShielded && NameIsShielded(item.name));
}

OSErr FSRefFolderScanner::DescendInto(const FileToProcess& item, GitBatchCheckIgnore* filter) {
    if (!ShouldEnterFolder(item, filter))
        return noErr;
    PostPendingRecords();
    // A folder met again further down (a mount of a folder inside itself) is not entered twice.
    struct stat info;
    const std::string path = _FSRefGetPath(&item.ref);
    if (stat(path.c_str(), &info) != 0)
        return noErr;
    const auto identity = std::make_pair(info.st_dev, info.st_ino);
    if (std::find(enteredFolders.begin(), enteredFolders.end(), identity) != enteredFolders.end()) {
        PostWarning(results, URLOfRef(item.ref), CFSTR("This folder contains itself; it was not searched again."));
        return noErr;
    }
    enteredFolders.push_back(identity);
    OSErr err = ProcessFolder(item.ref, filter);
    enteredFolders.pop_back();
    return err;
}

// ---------------------------------------------------------------------------
// Files and archives.

OSErr FSRefFolderScanner::ProcessFile(const FSRef& ref, const HFSUniStr255& name, GitBatchCheckIgnore* filter) {
    if (searchCompressedFiles && FSRefIsZipArchive(&ref, &name))
        return ProcessArchive(ref, filter);
    auto nameString = NameString(name);
    auto refData = Adopt(CreateDataFromFSRef(&ref));
    bool ignored = false;
    {
        NSAutoreleasePool pool;
        auto url = URLOfRef(ref);
        ignored = IsIgnored(filter, url);
        if (url && !ignored && nameString && refData) {
            auto source = NewDictionary();
            CFDictionarySetValue(source, kSourceDataTypeKey, kSourceTypeFSRef);
            CFDictionarySetValue(source, kSourceDataNameKey, nameString.Get());
            CFDictionarySetValue(source, kSourceDataRefKey, refData.Get());
            CFDictionarySetValue(source, kSourceDataPropertiesKey, FileProperties(url).Get());
            CFDictionarySetValue(source, kSourceDataLocationKey, url.Get());
            PostSourceRecord(source);
        }
    }
    if (!ignored)
        PostStatusString(kPipelineStatusCurrentName, nameString);
    return noErr;
}

// A file of a folder's listing: as ProcessFile, but from what the listing
// read (its path and status), without asking the file system again what it
// already told. Its URL, archive test and record are made first, by the
// helpers (PrepareListedFile); the walk then posts them in order. A link's
// target (no status kept) goes through ProcessFile.
void FSRefFolderScanner::PrepareListedFile(const FileToProcess& item, PreparedFile* out) const {
    if (item.path.empty() || item.status.st_nlink == 0)
        return;
    const std::string leaf = item.path.substr(item.path.rfind('/') + 1);
    out->url = URLOfPath(item.path);
    out->archiveType = TypeOfExtension(leaf, true);
    out->name = NameString(item.name);
    auto refData = Adopt(CreateDataFromFSRef(&item.ref));
    if (!out->url || !out->name || !refData)
        return;
    auto source = NewDictionary();
    CFDictionarySetValue(source, kSourceDataTypeKey, kSourceTypeFSRef);
    CFDictionarySetValue(source, kSourceDataNameKey, out->name.Get());
    CFDictionarySetValue(source, kSourceDataRefKey, refData.Get());
    CFDictionarySetValue(source, kSourceDataPropertiesKey, FileProperties(item.path, leaf, item.status).Get());
    CFDictionarySetValue(source, kSourceDataLocationKey, out->url.Get());
    out->source = ObjectRef<CFDictionaryRef>(source.Get());
    out->prepared = true;
}

// Whether a listed regular file is a zip archive: the archive test's own
// answer, which for a file type is that of the first file of the type whose
// first bytes it could read; kept here per type once such a file answered,
// so the walk asks the test (its lock and its look at the file) about as
// seldom as the test itself would look.
bool FSRefFolderScanner::IsZipArchive(CFURLRef url, CFStringRef type, const FileToProcess& item) {
    if (!type)
        return URLIsZipArchive(url, nullptr);
    const std::string key = CFStringGetUTF8(type);
    auto known = archiveTypes.find(key);
    if (known != archiveTypes.end())
        return known->second;
    const bool isZip = URLIsZipArchive(url, type);
    if (item.status.st_size >= 5 && ::access(item.path.c_str(), R_OK) == 0)
        archiveTypes.emplace(key, isZip);
    return isZip;
}

OSErr FSRefFolderScanner::ProcessListedFile(const FileToProcess& item, const PreparedFile& prepared,
                                            GitBatchCheckIgnore* filter) {
    if (item.path.empty() || item.status.st_nlink == 0)
        return ProcessFile(item.ref, item.name, filter);
    if (searchCompressedFiles && S_ISREG(item.status.st_mode) && prepared.url &&
        IsZipArchive(prepared.url, prepared.archiveType, item))
        return ProcessArchive(item.ref, filter);
    const bool ignored = IsIgnored(filter, prepared.url);
    if (prepared.prepared && !ignored)
        PostSourceRecord(prepared.source);
    if (!ignored)
        PostStatusString(kPipelineStatusCurrentName, prepared.name);
    return noErr;
}

OSErr FSRefFolderScanner::ProcessArchive(const FSRef& ref, GitBatchCheckIgnore* filter) {
    OSStatus status = noErr;
    auto map = Adopt(CopyZipArchiveListing(&ref, &status));
    auto url = URLOfRef(ref);
    if (map) {
        if (IsIgnored(filter, url))
            return noErr;
        status = ProcessArchiveItems(url, map, CFDictionaryGetArray(map, kZipItemsKey));
    } else if (status == noErr) {
        status = kZipBadArchiveErr;
    }
    // One archive that cannot be read does not end the scan of the others.
    if (status == userCanceledErr)
        return status;
    if (status && results)
        PostError(results, url, status, nullptr);
    return noErr;
}

OSErr FSRefFolderScanner::ProcessArchiveItems(CFURLRef archive, CFDictionaryRef archiveMap, CFArrayRef items) {
    const CFIndex count = items ? CFArrayGetCount(items) : 0;
    for (CFIndex index = 0; index < count; ++index) {
        if (IsCancelled())
            return userCanceledErr;
        auto item = static_cast<CFDictionaryRef>(CFArrayGetValueAtIndex(items, index));
        if (!item || CFGetTypeID(item) != CFDictionaryGetTypeID())
            continue;
        CFStringRef type = CFDictionaryGetString(item, kZipEntryTypeKey);
        CFStringRef name = CFDictionaryGetString(item, kZipEntryNameKey, CFSTR(""));
        CFStringRef path = CFDictionaryGetString(item, kZipEntryPathKey, CFSTR(""));
        if (type && CFEqual(type, kZipTypeDirectory)) {
            const bool invisible = CFStringHasPrefix(name, CFSTR("."));
            if ((invisible && !searchInvisibles) || CFEqual(name, CFSTR("__MACOSX")))
                continue;
            if (OSErr err = ProcessArchiveItems(archive, archiveMap, CFDictionaryGetArray(item, kZipItemsKey)))
                return err;
        } else if (type && CFEqual(type, kZipTypeFile)) {
            OSStatus status = noErr;
            auto entryURL = Adopt(CreateZipFileURL(archive, path, name, &status));
            if (!entryURL)
                return status ? status : OSStatus(coreFoundationUnknownErr);
            NSAutoreleasePool pool;
            auto source = NewDictionary();
            CFDictionarySetValue(source, kSourceDataTypeKey, kSourceTypeURL);
            CFDictionarySetValue(source, kSourceDataRefKey, entryURL.Get());
            CFDictionarySetValue(source, kSourceDataNameKey, path);
            CFDictionarySetValue(source, kSourceDataArchiveMapKey, archiveMap);
            PostSourceRecord(source);
        }
        // Links inside an archive are not followed.
    }
    return noErr;
}

// Spotlight has no counterpart on this system: a query source is checked as
// a query would be, then reported as unavailable and ends the scan with the
// status of a query that cannot be made.
OSErr FSRefFolderScanner::ProcessSpotlightQuery(CFStringRef name, CFDictionaryRef query, GitBatchCheckIgnore*) {
    CFStringRef text = CFDictionaryGetString(query, kScannerQueryStringKey);
    if (!text || CFStringGetLength(text) == 0)
        return kBadScanSourceErr;
    CFTypeRef scopes = CFDictionaryGetValue(query, kScannerQueryScopesKey);
    if (scopes && CFGetTypeID(scopes) != CFArrayGetTypeID())
        return kBadScanSourceErr;
    PostStatusString(kPipelineStatusCurrentName, name);
    auto message = Adopt(CFStringCreateWithFormat(
        nullptr, nullptr, CFSTR("The Spotlight search \"%@\" cannot run: this system has no Spotlight index."),
        name ? name : text));
    PostError(results, nullptr, coreFoundationUnknownErr, message);
    return coreFoundationUnknownErr;
}

// The records go on in bursts (a folder's files, or kRecordBurst of them):
// the next stage then finds them waiting instead of being woken for each.
void FSRefFolderScanner::PostSourceRecord(CFDictionaryRef source) {
    NSAutoreleasePool pool;
    auto record = NewDictionary();
    CFDictionarySetValue(record, kPipelineSourceDataKey, source);
    pendingRecords.push_back(ObjectRef<CFDictionaryRef>(record.Get()));
    if (pendingRecords.size() >= kRecordBurst)
        PostPendingRecords();
}

void FSRefFolderScanner::PostPendingRecords() {
    for (const auto& record : pendingRecords)
        PassOn(runParameters, record);
    pendingRecords.clear();
}
