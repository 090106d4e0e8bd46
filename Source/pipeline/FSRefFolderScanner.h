#pragma once
// FSRefFolderScanner: the first stage of a batch chain (one-shot). From the
// owner's message it makes one record per thing to work on, read from the
// run's "ScanSources": the files of folders (recursively with
// "SearchRecursive"), each folder's files in the Finder's order; files and
// open documents named directly; the entries of zip archives; all with the
// run's parameters.
//
// In folders: source-control folders are skipped with "CVSDirsAreInvisible";
// unless "SearchInvisibles", invisible folders (flag or leading ".") are
// skipped and packages not entered; with "SkipShielded" a folder named
// "(name)" is not entered. Zip archives inside folders are opened only with
// "SearchCompressedFiles" (default true); one named directly always is.
//
// Symbolic links stand for aliases: a link to a file stands for that file
// when the file lies inside the folder being scanned; a link to a folder is
// not followed. So a walk never leaves the folders the user chose: a link
// leading out of them, and a link that loops, are not followed and are
// reported as warnings at the link.
//
// Each listed item's status is read once; a folder's items' statuses,
// references and file records are made by a few helper threads while the
// walk, and everything it posts, stays in order on the stage's task. The
// records go on in bursts (up to a folder's files at a time).
//
// Errors: an unreadable folder (access denied) or one gone meanwhile is
// reported at its URL and the scan goes on; any other folder error is
// reported there and at every enclosing folder and ends the scan. An archive
// whose listing fails is reported at the archive and the scan goes on.
// Spotlight queries ("MDQuery" sources) cannot run on this system: the scan
// reports that and ends with coreFoundationUnknownErr, as for a query that
// cannot be made.

#include "CoreFoundation/CFArray.h"
#include "CoreServices/Files.h"
#include "foundation/ObjectRef.h"
#include "pipeline/MPTransformTask.h"

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <sys/stat.h>
#include <sys/types.h>
#include <utility>
#include <vector>

// Tells which files, folders and archives of a source to skip (for example
// those a git repository ignores). Carried by a scan source under
// "SourceDataGitFilter"; a source without one skips nothing on that account.
class GitBatchCheckIgnore : public NSObject {
public:
    virtual bool isLocationIgnored(CFURLRef location) = 0;
    const char* className() const override { return "GitBatchCheckIgnore"; }
};

// Scan parameters and the statuses of a malformed source.
extern const CFStringRef kScannerSourcesKey;    // "ScanSources"
extern const CFStringRef kScannerRecursiveKey;  // "SearchRecursive"
extern const CFStringRef kScannerInvisiblesKey; // "SearchInvisibles"
extern const CFStringRef kScannerCVSInvisibleKey;// "CVSDirsAreInvisible"
extern const CFStringRef kScannerSkipShieldedKey;// "SkipShielded"
extern const CFStringRef kScannerCompressedKey; // "SearchCompressedFiles"
extern const CFStringRef kScannerQueryStringKey;// "MDQueryString"
extern const CFStringRef kScannerQueryScopesKey;// "MDQueryScopes"
constexpr OSStatus kBadScanSourceErr = 13704;

class FSRefFolderScanner : public MPTransformTask {
public:
    using MPTransformTask::MPTransformTask;
    static MPTransformTask* Create(CFDictionaryRef arguments, CFStringRef uniqueID, MPQueueID statusQueue,
                                   MPQueueID terminationQueue, SInt32 taskFlags, volatile UInt8* cancelFlag);

    void ProcessRecord(CFDictionaryRef parameters, CFDictionaryRef stageParameters, CFDictionaryRef record) override;

    OSErr ScanAllSources(CFArrayRef sources);
    OSErr ProcessFolder(const FSRef& folder, GitBatchCheckIgnore* filter);
    OSErr ProcessFile(const FSRef& ref, const HFSUniStr255& name, GitBatchCheckIgnore* filter);
    OSErr ProcessArchive(const FSRef& ref, GitBatchCheckIgnore* filter);
    OSErr ProcessArchiveItems(CFURLRef archive, CFDictionaryRef archiveMap, CFArrayRef items);
    OSErr ProcessSpotlightQuery(CFStringRef name, CFDictionaryRef query, GitBatchCheckIgnore* filter);
    void PostSourceRecord(CFDictionaryRef source);
    void PostPendingRecords();

    // One item of a folder's listing (catalog info for folders only; the
    // path and status as the listing read them, none for a link's target).
    struct FileToProcess {
        FSRef ref;
        FSCatalogInfo info;
        HFSUniStr255 name;
        bool isFolder;
        std::string path;
        struct stat status;
    };

private:
    OSErr ScanFSRefSource(CFDictionaryRef source, GitBatchCheckIgnore* filter);
    OSErr ListFolder(const FSRef& folder, const std::string& path, std::vector<FileToProcess>* listing);
    bool MakeListedRef(const FSRef& folder, const std::string& name, FileToProcess* item);
    // What the walk posts for a listed file, made ahead of it.
    struct PreparedFile {
        ObjectRef<CFURLRef> url;
        ObjectRef<CFStringRef> name;
        ObjectRef<CFDictionaryRef> source;
        ObjectRef<CFStringRef> archiveType;  // the type the archive test is asked with
        bool prepared = false;               // source made
    };
    void PrepareListedFile(const FileToProcess& item, PreparedFile* out) const;
    OSErr ProcessListedFile(const FileToProcess& item, const PreparedFile& prepared, GitBatchCheckIgnore* filter);
    bool IsZipArchive(CFURLRef url, CFStringRef type, const FileToProcess& item);
    struct Helpers;
    void ForEachItem(size_t count, const std::function<void(size_t)>& work);
    bool AppendLinkTarget(const std::string& linkPath, std::vector<FileToProcess>* listing);
    bool ShouldEnterFolder(const FileToProcess& item, GitBatchCheckIgnore* filter);
    OSErr DescendInto(const FileToProcess& item, GitBatchCheckIgnore* filter);
    bool IsInsideRoot(const std::string& path) const;
    void PostLinkWarning(const std::string& linkPath, CFStringRef message);

    CFDictionaryRef runParameters = nullptr;  // not retained; set while ProcessRecord runs
    CFMutableArrayRef results = nullptr;      // not retained
    bool searchRecursive = false;
    bool searchInvisibles = false;
    bool cvsDirsAreInvisible = false;
    bool skipShielded = false;
    bool searchCompressedFiles = true;
    std::string rootPath;  // the real path of the folder source being scanned
    std::vector<std::pair<dev_t, ino_t>> enteredFolders;  // the folders of the current descent
    std::vector<ObjectRef<CFDictionaryRef>> pendingRecords;  // made, not yet passed on
    std::unique_ptr<Helpers> helpers;                         // while a scan runs
    std::map<std::string, bool> archiveTypes;                 // the archive test's answers by file type
};
