/*
 * Turns a typed name into a ranked list of files, or into one location when the text itself names
 * something that exists. Search tries the query as a URL and as a path first, then splits it into
 * folders and a name and runs that over the root index, the open documents and the header indexes,
 * before scoring and sorting what matched. An index fills its path map by a recursive scan, and a
 * watched one is then changed by its own thread, with one mutex between that thread and readers.
 * Header indexes are built on a loader thread without a lock, so they may be read only after
 * WaitForHeaderLists has joined it. FindFileForName picks the root, runs Search in exact mode and
 * reduces the list to one file or none.
 */
#include "browser/OpenByNameEngine.h"

#include "browser/CDiskBrowserWindow.h"
#include "files/PathRecognisers.h"
#include "foundation/AbbreviationScoring.h"
#include "foundation/CPrefManager.h"
#include "foundation/WildcardMatching.h"
#include "HIToolbox/MacWindows.h"
#include "windows/CWindow.h"

#include <dirent.h>
#include <fcntl.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/inotify.h>
#include <strings.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <set>

namespace {

// Writes to a file are not watched, since the index holds names only. A rename inside the tree
// arrives as IN_MOVED_FROM and then IN_MOVED_TO, and is handled as a removal and an addition.
constexpr uint32_t kWatchedEvents = IN_CREATE | IN_DELETE | IN_MOVED_FROM | IN_MOVED_TO | IN_DELETE_SELF;

// Shared by the first scan and the watcher, so a folder made later follows the same rule. Only
// folders are tested: a file named ".profile" is still listed.
bool IsSkippedFolderName(const char* name) {
    return name[0] == '.' || std::strcmp(name, "CVS") == 0;
}

std::string LeafOf(const std::string& path) {
    const size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// "/etc" gives "/", "a/b" gives "a", and a bare name gives the empty string.
std::string FolderOf(const std::string& path) {
    const size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? std::string() : slash == 0 ? std::string("/") : path.substr(0, slash);
}

ObjectRef<CFStringRef> StringOf(const std::string& text) {
    CFStringRef string = CFStringCreateWithBytes(nullptr, reinterpret_cast<const UInt8*>(text.data()),
                                                 CFIndex(text.size()), kCFStringEncodingUTF8, false);
    // Names on disk are bytes and need not be valid UTF-8; Latin-1 accepts any byte, so such a
    // name still gets a string.
    if (!string)
        string = CFStringCreateWithBytes(nullptr, reinterpret_cast<const UInt8*>(text.data()), CFIndex(text.size()),
                                         kCFStringEncodingISOLatin1, false);
    return Adopt(string);
}

std::string Trimmed(const std::string& text) {
    const size_t first = text.find_first_not_of(" \t\r\n");
    // Text of blanks only must leave here, because substr would throw on npos.
    if (first == std::string::npos)
        return {};
    return text.substr(first, text.find_last_not_of(" \t\r\n") - first + 1);
}

std::string Tilde(const std::string& path) {
    const char* home = std::getenv("HOME");
    const size_t length = home ? std::strlen(home) : 0;
    // The length test keeps a home of "/" from matching every absolute path, and the test of the
    // next character keeps "/home/ann" from matching "/home/anna". With that home, "/home/ann/src"
    // becomes "~/src".
    if (length > 1 && path.compare(0, length, home) == 0 && (path.size() == length || path[length] == '/'))
        return "~" + path.substr(length);
    return path;
}

bool Exists(const std::string& path) {
    struct stat info {};
    // stat follows links, so a link whose target is gone counts as missing; a folder counts as
    // existing.
    return !path.empty() && stat(path.c_str(), &info) == 0;
}

std::string WithoutExtension(const std::string& name) {
    const size_t dot = name.find_last_of('.');
    // A leading dot is part of the name: ".bashrc" stays whole, while "a.tar.gz" becomes "a.tar".
    return dot == std::string::npos || dot == 0 ? name : name.substr(0, dot);
}

std::vector<std::string> Split(const std::string& path) {
    std::vector<std::string> parts;
    size_t start = 0;
    // The "<=" lets an ending slash yield a last empty part: "src/" gives "src" and "". Even an
    // empty path gives one part, so a caller may use back() on the result.
    while (start <= path.size()) {
        size_t end = path.find('/', start);
        if (end == std::string::npos)
            end = path.size();
        parts.push_back(path.substr(start, end - start));
        start = end + 1;
    }
    return parts;
}

// The entry's folders, from the end, against the query's folders from the end.
bool FoldersMatch(const std::string& path, const std::vector<std::string>& folders) {
    std::vector<std::string> parts = Split(path);
    // Drops the file's own name, leaving its folders.
    if (parts.size() >= 2)
        parts.pop_back();
    // The query's folders must be the nearest ones, in order: "Source/browser" accepts
    // "/p/Source/browser/X.cpp" but not "/p/Source/old/browser/X.cpp". Case is ignored, and a
    // query without folders accepts every path.
    auto part = parts.rbegin();
    for (auto wanted = folders.rbegin(); wanted != folders.rend() && part != parts.rend(); ++wanted, ++part)
        if (strcasecmp(wanted->c_str(), part->c_str()) != 0)
            return false;
    return true;
}

OpenByNameResult LiteralResult(const std::string& path, CFURLRef url) {
    OpenByNameResult result;
    // Tells FindFileForName to take this result without comparing its name.
    result.unique = true;
    result.path = path;
    if (url) {
        result.url = ObjectRef<CFURLRef>(url);
    } else {
        result.url = Adopt(CFURLCreateFromFileSystemRepresentation(
            nullptr, reinterpret_cast<const UInt8*>(path.data()), CFIndex(path.size()), false));
    }
    result.leafName = LeafOf(path);
    result.displayPath = result.url ? CFStringGetUTF8(CFURLGetString(result.url)) : path;
    return result;
}

}  // namespace

// --- FileNameIndex ---------------------------------------------------------------------------

FileNameIndex::FileNameIndex(std::string root, bool watch) : fRoot(std::move(root)) {
    // Scan and RemovePath add their own "/" to a folder, so the stored root must not end in one.
    // The size test leaves "/" itself alone.
    while (fRoot.size() > 1 && fRoot.back() == '/')
        fRoot.pop_back();
    // Both descriptors must exist before the scan, since Scan adds a watch for each folder as it
    // goes.
    if (watch) {
        fInotify = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
        fStop = eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    }
    {
        std::lock_guard<std::mutex> hold(fLock);
        Scan(fRoot);
    }
    // The thread starts after the scan; changes made meanwhile wait in the inotify queue. If
    // either descriptor could not be made, the list stays as first read.
    if (fInotify >= 0 && fStop >= 0)
        fWatcher = std::thread([this] { RunWatcher(); });
    else
        fFullyWatched = false;
}

FileNameIndex::~FileNameIndex() {
    // The order matters: wake the thread through the eventfd, join it, and only then close the
    // descriptors it polls.
    if (fWatcher.joinable()) {
        const uint64_t one = 1;
        [[maybe_unused]] ssize_t wrote = write(fStop, &one, sizeof one);
        fWatcher.join();
    }
    if (fInotify >= 0)
        close(fInotify);
    if (fStop >= 0)
        close(fStop);
}

size_t FileNameIndex::Count() const {
    std::lock_guard<std::mutex> hold(fLock);
    return fFiles.size();
}

void FileNameIndex::ForEach(const std::function<bool(const std::string&, const std::string&)>& block) const {
    // The block runs with the lock held, and the mutex is not recursive, so it must not call Count
    // or ForEach on the same index. A slow block also holds up the watcher.
    std::lock_guard<std::mutex> hold(fLock);
    for (const auto& [path, entry] : fFiles)
        if (!block(path, entry.leaf))
            return;
}

// Under the lock.
void FileNameIndex::Watch(const std::string& folder) {
    if (fInotify < 0)
        return;
    // IN_ONLYDIR and IN_DONT_FOLLOW make the call fail if the path has meanwhile become a file or
    // a link, so nothing outside the tree gets watched.
    const int watch = inotify_add_watch(fInotify, folder.c_str(), kWatchedEvents | IN_ONLYDIR | IN_DONT_FOLLOW);
    if (watch < 0)
        fFullyWatched = false;  // past the system's watch limit: the rest is read but not followed
    else
        fWatches[watch] = folder;
}

// Keyed by full path, so a file met both by a scan and by an event is still one entry.
void FileNameIndex::AddFile(const std::string& path) { fFiles[path] = Entry{LeafOf(path)}; }

void FileNameIndex::Scan(const std::string& folder) {
    // Watched before it is read: a file made in between is then listed, reported or both, but not
    // missed. The caller holds the lock.
    Watch(folder);
    DIR* directory = opendir(folder.c_str());
    if (!directory)
        return;
    const int fd = dirfd(directory);
    std::vector<std::string> folders;
    while (dirent* entry = readdir(directory)) {
        if (std::strcmp(entry->d_name, ".") == 0 || std::strcmp(entry->d_name, "..") == 0)
            continue;
        unsigned char type = entry->d_type;
        // Some file systems leave d_type unset. The link itself is examined, not its target, so a
        // link to a folder is not descended into; an entry that has vanished since is skipped.
        if (type == DT_UNKNOWN) {
            struct stat info {};
            if (fstatat(fd, entry->d_name, &info, AT_SYMLINK_NOFOLLOW) != 0)
                continue;
            type = S_ISDIR(info.st_mode) ? DT_DIR : S_ISLNK(info.st_mode) ? DT_LNK : DT_REG;
        }
        const std::string path = folder + "/" + entry->d_name;
        if (type == DT_DIR) {
            if (!IsSkippedFolderName(entry->d_name))
                folders.push_back(path);
        } else if (type == DT_REG || type == DT_LNK) {
            // A link is listed under its own name, whatever it points to.
            AddFile(path);
        }
    }
    closedir(directory);
    // Subfolders are read after closedir, so only one directory is open at a time however deep the
    // tree goes.
    for (const std::string& inner : folders)
        Scan(inner);
}

// Under the lock.
void FileNameIndex::RemovePath(const std::string& path) {
    // The path may have been a file or a folder; for a file the two loops below normally find
    // nothing.
    fFiles.erase(path);
    // The slash keeps the removal of "src" from taking "src2" as well. As the map is sorted,
    // everything below the folder is one unbroken run starting at lower_bound.
    const std::string below = path + "/";
    for (auto it = fFiles.lower_bound(below); it != fFiles.end() && it->first.compare(0, below.size(), below) == 0;)
        it = fFiles.erase(it);
    for (auto it = fWatches.begin(); it != fWatches.end();)
        if (it->second == path || it->second.compare(0, below.size(), below) == 0) {
            // A folder that was moved keeps its watch, which would go on reporting under the old
            // path. If it stayed in the tree, the IN_MOVED_TO event scans it and watches it anew.
            // For a deleted folder the call fails harmlessly.
            inotify_rm_watch(fInotify, it->first);
            it = fWatches.erase(it);
        } else {
            ++it;
        }
}

void FileNameIndex::RunWatcher() {
    // Aligned because the records are read in place as inotify_event.
    alignas(inotify_event) char buffer[64 * 1024];
    for (;;) {
        pollfd waits[2] = {{fInotify, POLLIN, 0}, {fStop, POLLIN, 0}};
        if (poll(waits, 2, -1) < 0) {
            if (errno == EINTR)
                continue;
            return;
        }
        // Checked before reading, so a flood of events cannot delay the destructor.
        if (waits[1].revents)
            return;
        const ssize_t length = read(fInotify, buffer, sizeof buffer);
        if (length <= 0)
            continue;
        // Held for the whole batch, so a reader sees the list before or after it, not in the
        // middle.
        std::lock_guard<std::mutex> hold(fLock);
        for (ssize_t at = 0; at < length;) {
            const auto* event = reinterpret_cast<const inotify_event*>(buffer + at);
            // A record is the fixed header plus len bytes of name. The step is taken here so that
            // each continue below already points at the next record.
            at += ssize_t(sizeof(inotify_event) + event->len);
            if (event->mask & IN_Q_OVERFLOW) {
                // Events were lost: read the whole tree again.
                for (const auto& [watch, folder] : fWatches)
                    inotify_rm_watch(fInotify, watch);
                fWatches.clear();
                fFiles.clear();
                Scan(fRoot);
                continue;
            }
            auto folder = fWatches.find(event->wd);
            // An event about the watched folder itself has no name, and one still queued for a
            // watch already dropped has no folder; neither changes the list.
            if (folder == fWatches.end() || event->len == 0)
                continue;
            const std::string name = event->name;
            const std::string path = folder->second + "/" + name;
            if (event->mask & (IN_DELETE | IN_MOVED_FROM)) {
                RemovePath(path);
            } else if (event->mask & (IN_CREATE | IN_MOVED_TO)) {
                if (event->mask & IN_ISDIR) {
                    // A new folder is read as well as watched: files may have been put in it
                    // before the watch existed, and one moved in brings contents that cause no
                    // events of their own.
                    if (!IsSkippedFolderName(name.c_str()))
                        Scan(path);
                } else {
                    AddFile(path);
                }
            }
        }
    }
}

// --- OpenByNameEngine ------------------------------------------------------------------------

OpenByNameEngine& OpenByNameEngine::Shared() {
    static OpenByNameEngine* engine = new OpenByNameEngine;  // for the process's life
    return *engine;
}

bool OpenByNameEngine::SetSearchRoot(const std::string& folder) {
    if (folder.empty()) {
        const bool had = bool(fRootIndex);
        fRootIndex.reset();
        return had;
    }
    // Keeping the index for an unchanged root avoids reading the whole tree again.
    if (fRootIndex && fRootIndex->Root() == folder)
        return false;
    // Reads the whole tree before returning. The old index is destroyed by the assignment, its
    // watcher joined, so a pointer from GetRootIndex does not outlive a change of root.
    fRootIndex = std::make_unique<FileNameIndex>(folder, true);
    return true;
}

bool OpenByNameEngine::UpdateSearchRoot() {
    // Only the first disk browser in the window list counts: if its root is not an existing
    // folder, the search stops and the current root stays.
    for (WindowRef window = GetWindowList(); window; window = GetNextWindow(window))
        if (auto* browser = dynamic_cast<CDiskBrowserWindow*>(GetCWindowFromWindowRef(window))) {
            const std::string root = browser->GetRootPath();
            struct stat info {};
            if (!root.empty() && stat(root.c_str(), &info) == 0 && S_ISDIR(info.st_mode))
                return SetSearchRoot(root);
            break;
        }
    return false;
}

void OpenByNameEngine::StartLoadingHeaderLists() {
    // The exchange lets only the first call start a thread; later ones return until Flush clears
    // the flag.
    if (fHeadersStarted.exchange(true))
        return;
    // The thread gets its own copy, so a later SetIncludeFolders cannot change the list under it.
    const std::vector<std::string> folders = fIncludeFolders;
    fHeaderLoader = std::thread([this, folders] {
        for (const std::string& folder : folders) {
            struct stat info {};
            // These indexes are not watched; they stay as read until Flush and a new start.
            if (stat(folder.c_str(), &info) == 0 && S_ISDIR(info.st_mode))
                fHeaderIndexes.push_back(std::make_unique<FileNameIndex>(folder, false));
        }
    });
}

void OpenByNameEngine::WaitForHeaderLists() {
    if (fHeaderLoader.joinable())
        fHeaderLoader.join();
}

void OpenByNameEngine::Flush() {
    // Joined first, because the loader may still be appending to the vector cleared next.
    WaitForHeaderLists();
    fHeaderIndexes.clear();
    fHeadersStarted = false;
    fRootIndex.reset();
}

std::vector<OpenByNameResult> OpenByNameEngine::Search(const std::string& query, bool exactName, SInt32* outLine,
                                                       SInt32* outColumn) {
    // Cleared before any early return, so the caller gets 0 and not an old value.
    if (outLine)
        *outLine = 0;
    if (outColumn)
        *outColumn = 0;
    const std::string trimmed = Trimmed(query);
    if (trimmed.empty())
        return {};
    if (PathTextIsURL(trimmed)) {
        auto text = StringOf(trimmed);
        auto url = Adopt(text ? CFURLCreateWithString(nullptr, text, nullptr) : nullptr);
        if (url) {
            char path[4096] = {};
            const bool isFile = CFURLGetFileSystemRepresentation(url, true, reinterpret_cast<UInt8*>(path), sizeof path);
            // A URL that is not a file is answered unchecked; a file URL must exist, or the text
            // goes on to be read as a path.
            if (!isFile || Exists(path))
                return {LiteralResult(isFile ? path : trimmed, url)};
        }
    }
    PathQuery parsed = ParsePathQueryText(query);
    if (outLine)
        *outLine = parsed.line;
    if (outColumn)
        *outColumn = parsed.column;
    std::string name = Trimmed(parsed.path);
    if (!parsed.base.empty() && Exists(parsed.base + "/" + name))
        return {LiteralResult(parsed.base + "/" + name, nullptr)};
    if (parsed.base.empty() && !name.empty() && name[0] == '/' && Exists(name))
        return {LiteralResult(name, nullptr)};
    // Text starting with "~" or "/" means one place, so if that was not found, it does not turn
    // into a search by name.
    if (name.empty() || trimmed[0] == '~' || trimmed[0] == '/')
        return {};
    std::vector<std::string> folders = Split(name);
    name = folders.back();
    folders.pop_back();
    if (name.empty())
        return {};
    auto nameText = StringOf(name);
    ObjectRef<CFStringRef> pattern = nameText;
    // Wildcards typed by the user stand as they are; only a plain name is widened, and only when
    // the exact flag is off.
    if (!exactName && name.find_first_of("*?#") == std::string::npos)
        pattern = ObjectRef<CFStringRef>(NSStringTextUtils::stringWithInterposedWildcards(nameText.Get()));
    // 0 means no limit. Each source keeps its own count, so many matches in the root do not crowd
    // out documents or headers.
    UInt32 limit = 0;
    if (CPrefManager* prefs = CPrefManager::Shared())
        limit = prefs->GetUInt32(CFSTR("OpenByNameMaxWildcardMatches"));

    // Matching: each source group into its own set of paths.
    std::vector<std::pair<std::string, int>> found;
    // Shared by all sources in the order they run: an open document that also lies in the root is
    // kept once, as cache 0.
    std::set<std::string> seen;
    // Names are matched as the bytes they are stored as: an exact name by a
    // caseless comparison, a pattern by the wildcard matcher.
    const std::string patternText = CFStringGetUTF8(pattern.Get());
    const bool literal = patternText.find_first_of("*?#\\") == std::string::npos;
    auto nameMatches = [&](const std::string& leaf) {
        return literal ? strcasecmp(leaf.c_str(), patternText.c_str()) == 0
                       : CStringMatchesWildcard(patternText.c_str(), leaf.c_str(), false);
    };
    auto matchIndex = [&](const FileNameIndex& index, int cache, size_t* count) {
        index.ForEach([&](const std::string& path, const std::string& leaf) {
            // The insert comes last, so only a path that passed both tests is marked as seen.
            if (nameMatches(leaf) && FoldersMatch(path, folders) && seen.insert(path).second) {
                found.push_back({path, cache});
                ++*count;
            }
            return limit == 0 || *count < limit;
        });
    };
    size_t rootCount = 0, documentCount = 0, headerCount = 0;
    if (fRootIndex)
        matchIndex(*fRootIndex, 0, &rootCount);
    if (fOpenDocuments)
        for (const std::string& path : fOpenDocuments()) {
            if ((limit == 0 || documentCount < limit) && nameMatches(LeafOf(path)) && FoldersMatch(path, folders) &&
                seen.insert(path).second) {
                found.push_back({path, 1});
                ++documentCount;
            }
        }
    // Blocks until the loader is done. If loading was never started, there is nothing to wait for
    // and no header results.
    WaitForHeaderLists();
    for (const auto& index : fHeaderIndexes)
        matchIndex(*index, 2, &headerCount);

    // Scoring.
    auto abbreviation = StringOf(WithoutExtension(name));
    const CFIndex abbreviationLength = abbreviation ? CFStringGetLength(abbreviation) : 0;
    // Only the first ten characters take part in scoring: a name of 25 gives the range {0, 10},
    // one of 4 gives {0, 4}.
    const NSRange abbreviationRange{0, NSUInteger(std::min<CFIndex>(abbreviationLength, 10))};
    std::vector<OpenByNameResult> results;
    results.reserve(found.size());
    for (const auto& [path, cache] : found) {
        OpenByNameResult result;
        result.path = path;
        result.leafName = LeafOf(path);
        result.displayPath = Tilde(FolderOf(path));
        result.cache = cache;
        result.url = Adopt(CFURLCreateFromFileSystemRepresentation(
            nullptr, reinterpret_cast<const UInt8*>(path.data()), CFIndex(path.size()), false));
        auto base = StringOf(WithoutExtension(result.leafName));
        // Without both strings the score stays 0, and the file is still listed.
        if (base && abbreviation) {
            const NSRange stringRange{0, NSUInteger(CFStringGetLength(base))};
            result.score = TextRanking::scoreForAbbreviationWithRanges(base.Get(), abbreviation.Get(), nullptr,
                                                                       &stringRange, &abbreviationRange);
        }
        results.push_back(std::move(result));
    }
    std::sort(results.begin(), results.end(), [&](const OpenByNameResult& a, const OpenByNameResult& b) {
        if (a.score != b.score)
            return a.score > b.score;
        const bool aExact = strcasecmp(a.leafName.c_str(), name.c_str()) == 0;
        const bool bExact = strcasecmp(b.leafName.c_str(), name.c_str()) == 0;
        if (aExact != bExact)
            return aExact;
        // The source decides only between names that both equal the query's; others go on to the
        // order by name, then by folder.
        if (aExact && a.cache != b.cache)
            return a.cache < b.cache;
        if (const int order = strcasecmp(a.leafName.c_str(), b.leafName.c_str()))
            return order < 0;
        return a.displayPath < b.displayPath;
    });
    return results;
}

CFURLRef OpenByNameEngine::FindFileForName(const std::string& query, SInt32* outLine, SInt32* outColumn) {
    UpdateSearchRoot();
    const std::vector<OpenByNameResult> results = Search(query, true, outLine, outColumn);
    const std::string wanted = LeafOf(Trimmed(query));
    CFURLRef answer = nullptr;
    for (const OpenByNameResult& result : results) {
        if (result.unique)
            return CFURLCopyAbsoluteURL(result.url.Get());
        // Search ignores case, but this test does not: "readme" will not settle on "README". A
        // query with wildcards finds no file here either, unless a file bears that very name.
        if (result.leafName != ParsePathQueryText(wanted).path)
            continue;
        if (answer) {
            CFRelease(answer);
            return nullptr;  // two files of that name: none is the one
        }
        answer = CFURLCopyAbsoluteURL(result.url.Get());
    }
    return answer;
}
