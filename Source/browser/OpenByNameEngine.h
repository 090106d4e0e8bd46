#pragma once
// The open-by-name search: files found by (part of) their name in the
// search root's tree, the open documents and the system's include folders,
// ranked by how well the typed name abbreviates them.
//
// FileNameIndex: the files below one folder, read once (folders whose names
// begin with "." and source-control folders left out, links not followed, so
// the walk never leaves the folder) and then kept current through inotify: a
// file or folder made, moved in, removed or moved out changes the list
// shortly after. A tree with more folders than the system lets us watch is
// watched as far as it can be (IsFullyWatched false). The watch runs on a
// thread of the index's own; the list is guarded by the index's lock.
//
// OpenByNameEngine (one per process): the search root (the front disk
// browser's root, or one set by the caller) with its index, and the include
// folders' index loaded in the background (StartLoadingHeaderLists). A query
// is widened into a loose pattern ("abc" matches "*a*b*c*") unless the exact
// flag is set; "dir/name" keeps only files inside a folder of that name;
// "name:12:5" names a line and column; "/abs", "~/x" and URLs are answered
// as themselves when they exist. Results: higher score first, then a name
// equal to the query's, then the root before open documents before headers,
// then by name and folder; each file once.
//
// Main thread for the engine; the indexes may be read from any thread.

#include "CoreFoundation/CFURL.h"
#include "foundation/ObjectRef.h"

#include <atomic>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

class FileNameIndex {
public:
    // watch: follow changes with inotify.
    FileNameIndex(std::string root, bool watch);
    ~FileNameIndex();
    FileNameIndex(const FileNameIndex&) = delete;
    FileNameIndex& operator=(const FileNameIndex&) = delete;

    const std::string& Root() const { return fRoot; }
    size_t Count() const;
    bool IsFullyWatched() const { return fFullyWatched; }
    // Every file (path and leaf name) under the lock; the walk stops when the block answers false.
    void ForEach(const std::function<bool(const std::string& path, const std::string& leaf)>& block) const;

private:
    struct Entry {
        std::string leaf;  // the name as stored (UTF-8 bytes)
    };
    void Scan(const std::string& folder);
    void AddFile(const std::string& path);
    void RemovePath(const std::string& path);
    void Watch(const std::string& folder);
    void RunWatcher();

    std::string fRoot;
    mutable std::mutex fLock;
    std::map<std::string, Entry> fFiles;
    std::map<int, std::string> fWatches;
    int fInotify = -1;
    int fStop = -1;
    bool fFullyWatched = true;
    std::thread fWatcher;
};

struct OpenByNameResult {
    ObjectRef<CFURLRef> url;
    std::string path;         // the file's path ("" for a URL that is not a file)
    std::string leafName;
    std::string displayPath;  // the folder, with "~" for the home folder
    float score = 0;
    int cache = 0;            // 0 the search root, 1 open documents, 2 include folders
    bool unique = false;      // a location the query named itself
};

class OpenByNameEngine {
public:
    static OpenByNameEngine& Shared();

    // Chooses the root from the front disk browser (the current root stays
    // otherwise); true when the index was built anew.
    bool UpdateSearchRoot();
    // Uses the folder as the root ("" for none); true when it changed.
    bool SetSearchRoot(const std::string& folder);
    const FileNameIndex* GetRootIndex() const { return fRootIndex.get(); }
    // The include folders (/usr/include, /usr/local/include), indexed once in
    // the background; WaitForHeaderLists blocks until they are.
    void StartLoadingHeaderLists();
    void WaitForHeaderLists();
    // The folders indexed as include folders (before the first start).
    void SetIncludeFolders(std::vector<std::string> folders) { fIncludeFolders = std::move(folders); }
    // The open documents' files, as a source (the application installs it).
    void SetOpenDocumentsSource(std::function<std::vector<std::string>()> source) { fOpenDocuments = std::move(source); }

    std::vector<OpenByNameResult> Search(const std::string& query, bool exactName, SInt32* outLine, SInt32* outColumn);
    // The one file the query stands for (+1), or null (none, or two of that exact name).
    CFURLRef FindFileForName(const std::string& query, SInt32* outLine, SInt32* outColumn);
    // Drops every index (the header loading waited for first).
    void Flush();

private:
    OpenByNameEngine() = default;

    std::unique_ptr<FileNameIndex> fRootIndex;
    std::vector<std::string> fIncludeFolders = {"/usr/include", "/usr/local/include"};
    std::vector<std::unique_ptr<FileNameIndex>> fHeaderIndexes;
    std::function<std::vector<std::string>()> fOpenDocuments;
    std::thread fHeaderLoader;
    std::atomic<bool> fHeadersStarted{false};
};
