#pragma once
// CTagManager: the program's link to ctags data. It finds the tags files
// that apply to a document: the known tags files (found before, kept in the
// known list "com.orvane.zendrel.ctags-data.plist" of the caches folder) in
// the document's folder or above it; only when none is known, a file named
// "tags" in the document's folder and each folder above it, up to the home
// folder or the file system's boundary, each found one becoming known (a
// tags file someone else owns is never read). It looks a name up in them
// with readtags, and when none applies, runs ctags on the document itself;
// completions of a prefix are read from every tags file at once, keeping
// the tags of the document's language group. Both
// tools run as argument vectors (never through a shell), bounded in time and
// output, with nothing on their input; the name goes after readtags' "-"
// and files by absolute path, so neither is ever read as an option. A
// missing tool finds nothing.
//
// Tag entries are the dictionaries of TagEntryParser.h.
//
// Life: one shared manager, made on first use, for the process's lifetime;
// another may be made over a known list of its own (tests). The known list
// is read when the manager is made and written (atomically) whenever a
// walk adds to it. Lookups are synchronous, from any thread; the known set
// is guarded by the manager's lock. Failures are OSErr results.

#include "CoreFoundation/CFArray.h"
#include "CoreFoundation/CFString.h"
#include "CoreFoundation/CFSet.h"
#include "CoreFoundation/CFURL.h"
#include "foundation/CKQueue.h"
#include "foundation/ObjectRef.h"

#include <map>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <vector>

class CDocument;
class XTResultsList;

// One symbol of a document's symbol list: the navigation point made of one
// tag entry (its menu name, line, and the run kind of its ctags kind).
struct DocumentSymbol {
    ObjectRef<CFStringRef> displayName;
    SInt32 lineNumber = 0;
    ObjectRef<CFStringRef> completionType;
};

class CTagManager : public CKEventObserver {
public:
    static CTagManager* GetShared();
    // The path of the shared manager's known list: "<caches>/<bundle
    // id>/com.orvane.zendrel.ctags-data.plist"; empty without a caches folder.
    static std::string KnownListPath();
    // A manager over the known list at that path (read now; empty: none kept).
    explicit CTagManager(std::string knownListPath);

    // The tools, from the preference PathToTagTool (ctags; "/dev/null" means
    // none) or the executable search path; empty when there is none.
    const std::string& CtagsPath() const { return fCtagsPath; }
    const std::string& ReadtagsPath() const { return fReadtagsPath; }

    // The tags files of the folder holding the document at path (or of the
    // folder itself): the known ones in it or above it, else those a walk up
    // finds, nearest first (and from then on known). None for an item on a
    // volume IsTagScanDisabledForPath excludes.
    std::vector<std::string> FindTagsFilesForPath(const std::string& path);
    // The known tags files, by path.
    std::set<std::string> KnownTagsFiles() const;

    // Every entry for the name (+1), the tags files' in their order, each
    // file's sorted by CompareTagEntries; the document's own tags when no
    // tags file applies. Null (with *err 0) when nothing matches; paramErr
    // for a document that is not a file.
    CFArrayRef FindDefinitions(CFURLRef document, OSType language, CFStringRef name, bool partial, OSErr* err);
    // The entries of one tags file for the name (+1), or null.
    CFArrayRef LookUpTagsFile(const std::string& tagsFile, CFStringRef name, bool partial) const;
    // The entries ctags finds in the source file for the name (+1), or null.
    CFArrayRef LookUpSourceFile(const std::string& sourceFile, CFStringRef name) const;
    // The entries of every tags file of the document whose names begin with
    // the prefix, for files of the language's group (kAnyTagLanguage: all);
    // the files are read at once, each on a worker, and the call waits for
    // all. +1, in no particular order; null when there are none.
    // *foundTagsFiles: whether the document has tags files at all.
    CFArrayRef FindCompletions(CFURLRef document, OSType language, CFStringRef prefix, bool* foundTagsFiles,
                               OSErr* err);
    // One tags file's entries beginning with the prefix (+1), or null.
    CFArrayRef ReadTagsWithPrefix(const std::string& tagsFile, CFStringRef prefix, OSType language) const;

    // The names of a tags file (+1; the first field of each line), kept and
    // read again once the file's contents are newer than what was read; in
    // the case mode asked for. A set made on the main thread has its file
    // watched. Null with *err for a file that cannot be read.
    CFSetRef CopyTagsSetForFile(const std::string& tagsFile, bool caseSensitive, OSErr* err);
    // A tags file changed on disk (the file watcher, main thread): the
    // unions over its folder (and the folders below) and its first name set
    // are dropped; a change of attributes alone drops nothing.
    void HandleFileEvent(NSURL* url, unsigned long events, long refCon) override;
    // The names of all the document's tags files (+1): one file's own set, or
    // the union, kept by the files' folders and the case mode, so documents
    // with the same tags files share it. A file read again drops the unions
    // of its folder and the folders below. Null when there are no tags files.
    CFSetRef CopyUnifiedTagsSet(CFURLRef document, bool caseSensitive, OSErr* err);

    // The symbols ctags finds in the document, in no particular order: in
    // its file, or, when it has unsaved changes or no file, in a copy of
    // its text saved to a private temporary file (named by a new UUID, with
    // the file's extension or the document's preferred one; removed after).
    // Nothing (nullopt) without ctags, without an extension for the copy,
    // when the copy cannot be saved, or when ctags fails.
    std::optional<std::vector<DocumentSymbol>> CopyDocumentSymbols(CDocument* document) const;

    // With "DisableCtagsScanOnRemoteVolumes" on, items on a volume that is
    // not local or of the kind "strongfuse" get no tags files: whether the
    // mount's file-system type is such a volume.
    static bool IsTagScanExcludedFileSystem(const std::string& fileSystemType);
    // Whether the item at path lies on such a volume and the preference is on.
    static bool IsTagScanDisabledForPath(const std::string& path);

    // One menu title an entry (+1): "file:line - folder", or "file - folder"
    // without a line; a malformed entry gives none. paramErr for null.
    static CFArrayRef CopyDefinitionMenuTitles(CFArrayRef entries, OSErr* err);
    // The entry's file (+1), line (0: none) and search text (+1, null: none;
    // a "/^text$/" pattern gives its text). fnfErr for a malformed entry or
    // an index outside the array.
    static OSErr GetDefinitionLocation(CFArrayRef entries, CFIndex index, CFURLRef* file, SInt32* line,
                                       CFStringRef* pattern);
    // One note a usable entry in the list, at its file and line.
    static OSErr AddDefinitionsToResultsList(CFArrayRef entries, XTResultsList* list);

private:
    std::string fCtagsPath;
    std::string fReadtagsPath;
    std::string fKnownListPath;
    mutable std::recursive_mutex fLock;  // the known set, and each whole tags-file search
    std::set<std::string> fKnown;
    struct TagsSetCacheEntry {
        std::string file;
        double date = 0;  // the contents' modification time when the names were read
        bool caseSensitive = false;
        ObjectRef<CFSetRef> names;
        bool watching = false;
    };
    std::vector<TagsSetCacheEntry> fTagsSets;                 // under fLock
    std::map<std::string, ObjectRef<CFSetRef>> fUnifiedSets;  // under fLock
    void DropUnifiedSetsOfFolder(const std::string& folder);
    void ReadKnownList();
    void WriteKnownList() const;
    std::vector<std::string> KnownTagsFilesAbove(const std::string& folder) const;
};
