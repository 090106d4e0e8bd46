/*
 * Builds a tree of the differences between two folders. The walk lists both sides of a level in
 * one shared name order, merges the two lists and adds nodes for one-sided items, folder pairs and
 * file pairs. File pairs that need their contents compared get a blank node and go into a queue,
 * which worker threads empty while the walk continues. Once the workers have been joined, the
 * blank nodes are either filled with URLs or deleted, and folder pairs left without children are
 * deleted too. All this runs on a second thread, while the caller waits and passes on a cancel
 * through a shared atomic flag.
 */
#include "compare/FolderComparison.h"

#include "documents/TextFileReader.h"
#include "files/CFileFilter.h"
#include "foundation/FileTypeTests.h"
#include "foundation/NSURL-Extensions.h"
#include "foundation/CPrefManager.h"

#include "Posix/DescriptorIO.h"
#include "Posix/StFileDescriptor.h"

#include <algorithm>
#include <atomic>
#include <cctype>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <deque>
#include <memory>
#include <dirent.h>
#include <fcntl.h>
#include <mutex>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

constexpr OSStatus kFolderParamErr = -50;
constexpr OSStatus kFolderCancelledErr = -128;
// Items with a longer path are left out of a listing without an error.
constexpr size_t kMaxPathBytes = 1024;
constexpr auto kWaitSlice = std::chrono::milliseconds(300);
// Past this size a pair of files is decided by its bytes alone: decoding two
// such files into memory to compare their texts is not worth the risk.
constexpr off_t kLargestTextCompared = off_t(128) << 20;
// 262144 bytes a read; each thread that compares bytes holds two buffers of this size.
constexpr size_t kCompareChunk = 1 << 18;

enum class ItemKind { kFile, kFolder };

// A followed link keeps its own name, which is what gets sorted and paired, while path and size
// are those of its destination.
struct FolderItem {
    std::string name;
    std::string path;  // for a followed link, its destination
    ItemKind kind;
    off_t size = 0;
};

// The caller owns the result, which may be null; callers here wrap it with Adopt.
CFURLRef CopyURLForPath(const std::string& path, bool isFolder) {
    return CFURLCreateFromFileSystemRepresentation(nullptr, reinterpret_cast<const UInt8*>(path.data()),
                                                   CFIndex(path.size()), isFolder);
}

bool IsFinderAdminName(const std::string& name) { return name == ".DS_Store" || name == "Icon\r"; }

bool IsSCMAdminFolder(const std::string& name) {
    return name == ".svn" || name == ".git" || name == ".hg" || name == ".bzr" || name == "CVS";
}

// A folder whose name is in parentheses, "(Private)", is shielded.
bool IsShieldedFolder(const std::string& name) {
    // The size test comes first because front() and back() are undefined on an empty string. "()"
    // counts as shielded.
    return name.size() >= 2 && name.front() == '(' && name.back() == ')';
}

// "/a/b" gives "/a", "/a" gives "/", and a bare "a" gives ".".
std::string ParentOf(const std::string& path) {
    const size_t slash = path.rfind('/');
    return slash == 0 ? "/" : slash == std::string::npos ? "." : path.substr(0, slash);
}

// The link's destination, followed once: an absolute one as it is, a
// relative one from the link's folder. Empty when it cannot be read.
std::string LinkDestination(const std::string& link) {
    char buffer[kMaxPathBytes + 1];
    const ssize_t length = ::readlink(link.c_str(), buffer, kMaxPathBytes);
    if (length <= 0)
        return {};
    // readlink writes no terminating zero, so the string must be built from the returned length.
    std::string target(buffer, size_t(length));
    // A link "/a/l" holding "b/c" gives "/a/b/c"; any ".." in it is left for the file system to
    // resolve.
    return target.front() == '/' ? target : ParentOf(link) + "/" + target;
}

// An object serves one Walk, since the queue position and the end flag are not reset. Only the
// thread that calls Walk changes the tree; the workers touch nothing but the queue and the pairs
// they took from it.
class FolderWalk {
public:
    FolderWalk(CompareFolderFlags flags, const CFileFilter* filter, const CompareOptions& options,
               FolderCompareProgress* progress, const std::atomic<bool>& cancelled)
        : fFlags(flags), fFilter(const_cast<CFileFilter*>(filter)), fOptions(options), fProgress(progress),
          fCancelled(cancelled) {
        CPrefManager* prefs = CPrefManager::Shared();
        // Read once, before any thread starts. A missing setting counts as true, but without a
        // preference manager the value is false.
        fSniff = prefs && prefs->GetBooleanWithDefault(CFSTR("InspectTextFileContentsForListFiltering"), true);
    }

    // Walks the two folders; pairs of files are decided meanwhile on other
    // threads. Then drops identical pairs and folder pairs left without children.
    OSStatus Walk(const std::string& newFolder, DiffSourceListNode* root, const std::string& oldFolder);
    bool IdenticalLeftOut() const { return fIdenticalLeftOut; }

private:
    // The worker that took the pair writes identical without the lock. That works because no one
    // reads it until the workers are joined.
    struct PendingPair {
        DiffSourceListNode* node;
        std::string newPath, oldPath;
        off_t newSize, oldSize;
        bool identical = false;
    };

    bool Cancelled() const { return fCancelled.load(std::memory_order_relaxed); }
    OSStatus ListFolderItems(const std::string& folder, std::vector<FolderItem>* items);
    bool KeepsFile(const std::string& path);
    void AddOneSided(DiffSourceListNode* parent, const FolderItem* newItem, const FolderItem* oldItem);
    OSStatus AddPair(DiffSourceListNode* parent, const FolderItem& newItem, const FolderItem& oldItem);
    bool PairIsIdentical(const PendingPair& pair) const;
    OSStatus CompareLevel(const std::string& newFolder, DiffSourceListNode* parent, const std::string& oldFolder);
    void DecidePendingPairs();
    OSStatus SettlePairs();

    CompareFolderFlags fFlags;
    CFileFilter* fFilter;
    CompareOptions fOptions;
    FolderCompareProgress* fProgress;
    const std::atomic<bool>& fCancelled;
    bool fSniff = true;
    // Set when settling removes an identical pair; it has its final value once Walk has returned.
    bool fIdenticalLeftOut = false;
    // Pairs of files waiting for a decision: the walk appends, the deciding
    // threads take them in turn (a deque keeps every pair where it is).
    std::deque<PendingPair> fPending;
    // Guards fPending, fNextPending and fWalkDone while the workers run.
    std::mutex fPendingLock;
    std::condition_variable fPendingAdded;
    // Index of the first pair not yet taken; it equals the queue's size when nothing is waiting.
    size_t fNextPending = 0;
    bool fWalkDone = false;
    std::vector<DiffSourceListNode*> fFolderPairs;  // parents before their children
};

// The text test and the filter must both accept the file. With neither in force it is kept without
// making a URL.
bool FolderWalk::KeepsFile(const std::string& path) {
    if (!(fFlags & kCompareTextFilesOnly) && !fFilter)
        return true;
    ObjectRef<CFURLRef> url = Adopt(CopyURLForPath(path, false));
    if (!url)
        return false;
    if ((fFlags & kCompareTextFilesOnly) &&
        !FileLooksLikeText(const_cast<NSURL*>(static_cast<const NSURL*>(url.Get())), nullptr, fSniff))
        return false;
    if (fFilter) {
        FileFilterItem item(*fFilter, url.Get());
        bool matched = false;
        // An error from the filter leaves the file out, just as a mismatch does.
        if (fFilter->MatchItem(&item, &matched) || !matched)
            return false;
    }
    return true;
}

OSStatus FolderWalk::ListFolderItems(const std::string& folder, std::vector<FolderItem>* items) {
    DIR* dir = ::opendir(folder.c_str());
    // The error codes tell a missing folder (-43) and a denied one (-5000) from other failures
    // (-36).
    if (!dir)
        return OSStatus(errno == ENOENT ? -43 : errno == EACCES ? -5000 : -36);
    while (dirent* entry = ::readdir(dir)) {
        const std::string name = entry->d_name;
        if (name.empty() || name[0] == '.' || IsFinderAdminName(name))
            continue;  // hidden items (".", "..", dot files) and Finder data
        std::string path = folder + "/" + name;
        if (path.size() > kMaxPathBytes)
            continue;
        struct stat status;
        // lstat reports a link as a link, which the next test relies on. An item that vanished
        // since readdir is skipped here.
        if (::lstat(path.c_str(), &status) != 0)
            continue;
        if (S_ISLNK(status.st_mode)) {
            // Followed once, to a regular file only: the walk never enters
            // a folder through a link, so it never leaves the two roots.
            path = LinkDestination(path);
            // This second lstat refills status, so the size stored below is the destination's. A
            // link that leads to another link fails S_ISREG and is dropped.
            if (path.empty() || path.size() > kMaxPathBytes || ::lstat(path.c_str(), &status) != 0 ||
                !S_ISREG(status.st_mode))
                continue;
        }
        if (S_ISDIR(status.st_mode)) {
            if ((fFlags & kCompareSkipSCMAdminFolders) && IsSCMAdminFolder(name))
                continue;
            if ((fFlags & kCompareSkipShieldedFolders) && IsShieldedFolder(name))
                continue;
            items->push_back({name, path, ItemKind::kFolder, 0});
        } else if (S_ISREG(status.st_mode)) {
            if (KeepsFile(path))
                items->push_back({name, path, ItemKind::kFile, status.st_size});
        }
    }
    ::closedir(dir);
    // CompareLevel's merge depends on both lists being in exactly this order.
    std::sort(items->begin(), items->end(),
              [](const FolderItem& a, const FolderItem& b) { return CompareItemNames(a.name, b.name) < 0; });
    return noErr;
}

// Exactly one of the two items is given. A one-sided folder becomes a single node and its contents
// are not listed.
void FolderWalk::AddOneSided(DiffSourceListNode* parent, const FolderItem* newItem, const FolderItem* oldItem) {
    if (fFlags & kCompareCommonFilesOnly)
        return;
    const FolderItem& item = newItem ? *newItem : *oldItem;
    if (fProgress)
        fProgress->SetSubtitle(item.name);
    ObjectRef<CFURLRef> url = Adopt(CopyURLForPath(item.path, item.kind == ItemKind::kFolder));
    parent->AddLastChild(new DiffSourceListNode(nullptr, newItem ? url.Get() : nullptr, oldItem ? url.Get() : nullptr));
}

OSStatus FolderWalk::AddPair(DiffSourceListNode* parent, const FolderItem& newItem, const FolderItem& oldItem) {
    if (fProgress)
        fProgress->SetSubtitle(newItem.name);
    if (Cancelled())
        return kFolderCancelledErr;
    if (newItem.kind == ItemKind::kFolder && oldItem.kind == ItemKind::kFolder) {
        // No node is made for the folder pair here: its contents go straight under the current
        // parent, and it is not recorded in fFolderPairs.
        if (fFlags & kCompareFlattenHierarchy)
            return CompareLevel(newItem.path, parent, oldItem.path);
        ObjectRef<CFURLRef> newURL = Adopt(CopyURLForPath(newItem.path, true));
        ObjectRef<CFURLRef> oldURL = Adopt(CopyURLForPath(oldItem.path, true));
        auto* node = new DiffSourceListNode(nullptr, newURL.Get(), oldURL.Get());
        parent->AddLastChild(node);
        fFolderPairs.push_back(node);
        return CompareLevel(newItem.path, node, oldItem.path);
    }
    if (newItem.kind == ItemKind::kFile && oldItem.kind == ItemKind::kFile && !(fFlags & kCompareListIdenticalFiles)) {
        // Its place in the tree now, its URLs once it is known to differ.
        auto* node = new DiffSourceListNode(nullptr, nullptr, nullptr);
        parent->AddLastChild(node);
        std::lock_guard<std::mutex> lock(fPendingLock);
        fPending.push_back({node, newItem.path, oldItem.path, newItem.size, oldItem.size});
        fPendingAdded.notify_one();
        return noErr;
    }
    // Reached when a file faces a folder of the same name, or for two files when identical ones
    // are to be listed. The latter are added without reading them, so IdenticalLeftOut stays
    // false.
    ObjectRef<CFURLRef> newURL = Adopt(CopyURLForPath(newItem.path, newItem.kind == ItemKind::kFolder));
    ObjectRef<CFURLRef> oldURL = Adopt(CopyURLForPath(oldItem.path, oldItem.kind == ItemKind::kFolder));
    parent->AddLastChild(new DiffSourceListNode(nullptr, newURL.Get(), oldURL.Get()));
    return noErr;
}

// Merges two sorted lists. With old "a", "c" and new "b", "c", it adds "a" as old only, then "b"
// as new only, then pairs "c". A subfolder that cannot be opened, at whatever depth, ends the
// whole walk with its error.
OSStatus FolderWalk::CompareLevel(const std::string& newFolder, DiffSourceListNode* parent,
                                  const std::string& oldFolder) {
    std::vector<FolderItem> newItems, oldItems;
    if (OSStatus err = ListFolderItems(newFolder, &newItems))
        return err;
    if (OSStatus err = ListFolderItems(oldFolder, &oldItems))
        return err;
    size_t n = 0, o = 0;
    while (n < newItems.size() && o < oldItems.size()) {
        if (Cancelled())
            return kFolderCancelledErr;
        const int order = CompareItemNames(oldItems[o].name, newItems[n].name);
        if (order < 0) {
            AddOneSided(parent, nullptr, &oldItems[o++]);
        } else if (order > 0) {
            AddOneSided(parent, &newItems[n++], nullptr);
        } else {
            if (OSStatus err = AddPair(parent, newItems[n++], oldItems[o++]))
                return err;
        }
    }
    // At most one of these two loops has anything left to do, since the merge stops when either
    // list runs out.
    for (; o < oldItems.size(); ++o) {
        AddOneSided(parent, nullptr, &oldItems[o]);
        if (Cancelled())
            return kFolderCancelledErr;
    }
    for (; n < newItems.size(); ++n) {
        AddOneSided(parent, &newItems[n], nullptr);
        if (Cancelled())
            return kFolderCancelledErr;
    }
    return noErr;
}

// Whether two files hold the same bytes (unreadable: false).
bool SameBytes(const std::string& a, const std::string& b, off_t size) {
    StFileDescriptor fa(::open(a.c_str(), O_RDONLY | O_CLOEXEC)), fb(::open(b.c_str(), O_RDONLY | O_CLOEXEC));
    if (!fa.IsOpen() || !fb.IsOpen())
        return false;
    // One pair of buffers a thread, not cleared: only what was read is compared.
    thread_local std::unique_ptr<char[]> ba(new char[kCompareChunk]), bb(new char[kCompareChunk]);
    // A size of 600000 takes reads at 0, 262144 and 524288, the last returning 75712 bytes. A size
    // of 0 skips the loop and leaves the answer to the final reads.
    for (off_t at = 0; at < size;) {
        const ssize_t ra = ReadFullyAt(fa.Get(), at, ba.get(), kCompareChunk);
        const ssize_t rb = ReadFullyAt(fb.Get(), at, bb.get(), kCompareChunk);
        if (ra < 0 || ra != rb || std::memcmp(ba.get(), bb.get(), size_t(ra)) != 0)
            return false;
        if (ra == 0)
            break;
        at += ra;
    }
    // Both must end where the listing said.
    char extra;
    // A byte found at offset size means that file has grown since it was listed, so the pair does
    // not count as the same.
    return ReadFullyAt(fa.Get(), size, &extra, 1) == 0 && ReadFullyAt(fb.Get(), size, &extra, 1) == 0;
}

// A failure returns an empty text, as an empty file may, so callers must look at ok before using
// the result.
std::vector<UniChar> ComparisonTextOfFile(const std::string& path, const CompareOptions& options, bool* ok) {
    ObjectRef<CFURLRef> url = Adopt(CopyURLForPath(path, false));
    TextFileReadInfo info;
    info.skipOpenDocuments = true;
    OSStatus err = noErr;
    size_t capacity = 0;
    TextUnitBlock text = url ? ReadTextFileBlockFromURLWithDefaults(url.Get(), &info, 0, &capacity, &err) : nullptr;
    *ok = text && err == noErr;
    if (!*ok)
        return {};
    std::vector<UniChar> copy = CopyTextForComparison(text.get(), info.length, options, &err);
    *ok = err == noErr;
    return copy;
}

// Runs on a worker without the lock. The cheap byte test comes first, and decoding is tried only
// if it fails. A file that cannot be read makes the pair count as different, so it stays in the
// tree.
bool FolderWalk::PairIsIdentical(const PendingPair& pair) const {
    // The same bytes read as the same text, whatever the options.
    if (pair.newSize == pair.oldSize && SameBytes(pair.newPath, pair.oldPath, pair.newSize))
        return true;
    if (pair.newSize > kLargestTextCompared || pair.oldSize > kLargestTextCompared)
        return false;
    // Different bytes may still be the same text (another encoding, other
    // line breaks, or what the options leave out).
    bool newOK = false, oldOK = false;
    const std::vector<UniChar> newText = ComparisonTextOfFile(pair.newPath, fOptions, &newOK);
    if (!newOK)
        return false;
    const std::vector<UniChar> oldText = ComparisonTextOfFile(pair.oldPath, fOptions, &oldOK);
    return oldOK && newText == oldText;
}

// The loop each worker runs. The lock is held just long enough to take a pair, so several pairs
// can be compared at once.
void FolderWalk::DecidePendingPairs() {
    for (;;) {
        PendingPair* pair = nullptr;
        {
            std::unique_lock<std::mutex> lock(fPendingLock);
            // wait tests the condition before sleeping, so a pair added or a walk ended before
            // this point is not missed.
            fPendingAdded.wait(lock, [&] { return fNextPending < fPending.size() || fWalkDone; });
            if (fNextPending == fPending.size())
                return;  // the walk is over and every pair taken
            pair = &fPending[fNextPending++];
        }
        // After a cancel the rest of the queue is emptied without reading files, which lets the
        // workers end soon.
        if (!Cancelled())
            pair->identical = PairIsIdentical(*pair);
    }
}

// Needs the workers to have been joined, since it reads the queue without the lock.
OSStatus FolderWalk::SettlePairs() {
    // A cancel may have left pairs undecided with identical still false, so their results must not
    // be used.
    if (Cancelled())
        return kFolderCancelledErr;
    for (PendingPair& pair : fPending) {
        if (pair.identical) {
            fIdenticalLeftOut = true;
            pair.node->Delete();
            continue;
        }
        ObjectRef<CFURLRef> newURL = Adopt(CopyURLForPath(pair.newPath, false));
        ObjectRef<CFURLRef> oldURL = Adopt(CopyURLForPath(pair.oldPath, false));
        // Fills the blank node where it stands, which keeps the sorted order the walk gave it.
        pair.node->AssignFrom(DiffSourceListNode(nullptr, newURL.Get(), oldURL.Get()));
    }
    // Backwards, so children go before their parents. If A holds just B and B is empty, B is
    // deleted first and A is then found empty as well; going forwards, A would still have B when
    // tested and would stay. Folder pairs that had nothing to list from the start go too.
    for (auto it = fFolderPairs.rbegin(); it != fFolderPairs.rend(); ++it) {
        if (!(*it)->HasChildren())
            (*it)->Delete();
    }
    return noErr;
}

OSStatus FolderWalk::Walk(const std::string& newFolder, DiffSourceListNode* root, const std::string& oldFolder) {
    // hardware_concurrency may return 0 when the count is unknown, which gives 2 workers; 8 cores
    // give 4.
    const unsigned workers = std::clamp(std::thread::hardware_concurrency(), 2u, 4u);
    std::vector<std::thread> threads;
    for (unsigned i = 0; i < workers; ++i)
        threads.emplace_back([this] { DecidePendingPairs(); });
    const OSStatus err = CompareLevel(newFolder, root, oldFolder);
    {
        // Done even when the walk failed, because workers waiting on an empty queue would
        // otherwise not wake and the joins below would hang.
        std::lock_guard<std::mutex> lock(fPendingLock);
        fWalkDone = true;
        fPendingAdded.notify_all();
    }
    for (std::thread& thread : threads)
        thread.join();
    // After an error the blank nodes stay unfilled; CompareFolders then returns no tree, so they
    // are not seen.
    return err ? err : SettlePairs();
}

// Also fills path. Trailing slashes are removed because item paths are made by adding "/" and a
// name, but a lone "/" is kept. stat follows links, so a root may itself be a link to a folder,
// unlike the folders below it.
bool IsFolder(CFURLRef url, std::string* path) {
    UInt8 buffer[PATH_MAX];
    if (!url || !CFURLGetFileSystemRepresentation(url, true, buffer, sizeof buffer))
        return false;
    *path = reinterpret_cast<const char*>(buffer);
    while (path->size() > 1 && path->back() == '/')
        path->pop_back();
    struct stat status;
    return ::stat(path->c_str(), &status) == 0 && S_ISDIR(status.st_mode);
}

// Compares two runs of digits by value and moves i and j past them. Leading zeros are skipped,
// then the longer run is the larger number and equal lengths compare digit by digit, so no run is
// too long to handle. "007" against "12" compares "7" with "12" and gives -1; "01" and "1" give 0.
int CompareDigitRuns(const std::string& a, size_t& i, const std::string& b, size_t& j) {
    size_t ai = i, bj = j;
    while (ai < a.size() && a[ai] == '0')
        ++ai;
    while (bj < b.size() && b[bj] == '0')
        ++bj;
    size_t ae = ai, be = bj;
    while (ae < a.size() && std::isdigit(static_cast<unsigned char>(a[ae])))
        ++ae;
    while (be < b.size() && std::isdigit(static_cast<unsigned char>(b[be])))
        ++be;
    int order = 0;
    if (ae - ai != be - bj)
        order = ae - ai < be - bj ? -1 : 1;
    else
        order = a.compare(ai, ae - ai, b, bj, be - bj);
    i = ae;
    j = be;
    return order < 0 ? -1 : order > 0 ? 1 : 0;
}

}  // namespace

// Ignores ASCII case and orders digit runs as numbers, so "file2" comes before "File10". It
// returns 0 only for identical bytes: "a01" and "a1" tie in the loop, and the byte comparison at
// the end puts "a01" first. The sort and the merge both rely on this.
int CompareItemNames(const std::string& a, const std::string& b) {
    size_t i = 0, j = 0;
    while (i < a.size() && j < b.size()) {
        const unsigned char ca = static_cast<unsigned char>(a[i]), cb = static_cast<unsigned char>(b[j]);
        if (std::isdigit(ca) && std::isdigit(cb)) {
            if (int order = CompareDigitRuns(a, i, b, j))
                return order;
            continue;
        }
        // Bytes from 0x80 up, the parts of multi-byte UTF-8 characters, are compared as they are.
        const int la = ca < 0x80 ? std::tolower(ca) : ca, lb = cb < 0x80 ? std::tolower(cb) : cb;
        if (la != lb)
            return la < lb ? -1 : 1;
        ++i;
        ++j;
    }
    // When one name is the beginning of the other, the shorter comes first.
    if (i < a.size() || j < b.size())
        return i < a.size() ? 1 : -1;
    // Names equal in that order but not the same bytes ("README" and
    // "readme" can live side by side here) are different items.
    const int bytes = a.compare(b);
    return bytes < 0 ? -1 : bytes > 0 ? 1 : 0;
}

// Blocks until the walk has ended. Progress is used from two threads: the walker sets subtitles
// while this one asks about cancelling. When nothing differs the result is a root without
// children, not null; null comes with a non-zero status.
DiffTree CompareFolders(CFURLRef newFolder, CFURLRef oldFolder, CompareFolderFlags flags, const CFileFilter* filter,
                        const CompareOptions& options, bool* identicalLeftOut, FolderCompareProgress* progress,
                        OSStatus* status) {
    *identicalLeftOut = false;
    std::string newPath, oldPath;
    if (!IsFolder(newFolder, &newPath) || !IsFolder(oldFolder, &oldPath)) {
        *status = kFolderParamErr;
        return nullptr;
    }
    DiffTree root(new DiffSourceListNode(nullptr, newFolder, oldFolder));
    std::atomic<bool> cancelled{false};
    std::mutex mutex;
    std::condition_variable finished;
    bool done = false;
    OSStatus walkStatus = noErr;
    // Holds a reference to cancelled, which must therefore outlive it.
    FolderWalk walk(flags, filter, options, progress, cancelled);
    std::thread walker([&] {
        const OSStatus err = walk.Walk(newPath, root.get(), oldPath);
        std::lock_guard<std::mutex> lock(mutex);
        walkStatus = err;
        done = true;
        finished.notify_all();
    });
    {
        std::unique_lock<std::mutex> lock(mutex);
        // Comes back false after each slice in which the walk has not finished, which is when the
        // progress is asked.
        while (!finished.wait_for(lock, kWaitSlice, [&] { return done; })) {
            // The lock is released while progress is asked, so that the walker can store its
            // result meanwhile.
            lock.unlock();
            // Setting the flag does not end the wait; the loop goes on until the walker has
            // noticed it and finished.
            if (!cancelled.load() && progress && progress->IsCancelled())
                cancelled.store(true);
            lock.lock();
        }
    }
    // The walker uses this function's locals by reference, so it must have ended before they go.
    walker.join();
    *status = walkStatus;
    if (walkStatus)
        return nullptr;
    *identicalLeftOut = walk.IdenticalLeftOut();
    return root;
}
