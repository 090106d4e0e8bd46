/*
 * Walks folders on disk and returns their contents as CFArrays of dictionaries holding an item's
 * URL and name. A walk keeps the folders still to visit on a stack of paths and adds an item for
 * an entry that passes the filters. The framework lister builds on it: it finds the header folders
 * of a framework, walks them, then calls itself on the nested frameworks. Listers that cover
 * several root folders make one job per folder and hand the jobs to RunListers, which runs them
 * concurrently and joins the results in job order. A job fills a list of its own, so the jobs need
 * no lock.
 */
#include "languages/builtin/HeaderLists.h"

#include "CoreFoundation/CFDictionary.h"
#include "CoreServices/Folders.h"
#include "Dispatch/Dispatch.h"
#include "foundation/FileUtilities.h"
#include "foundation/FolderScanning.h"
#include "foundation/ObjectRef.h"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <functional>
#include <mutex>
#include <regex>
#include <vector>

#include <sys/stat.h>

namespace fs = std::filesystem;

const CFStringRef kListedItemLocationKey = CFSTR("Location");
const CFStringRef kListedItemLeafNameKey = CFSTR("LeafName");

namespace {

// Normalized as text, without touching the disk, because the walk compares it as a string with the
// paths it builds. An empty result tells the walk that there is no Library folder to leave out.
std::string UserLibraryPath() {
    const std::string path = Folders::PathOf(Folders::Place::kLibrary);
    return path.empty() ? path : fs::path(path).lexically_normal().string();
}

// Gives "" for a null URL and for a path that does not fit the buffer; callers take "" to mean
// that there is nothing to list. The true argument resolves a relative URL against its base.
std::string URLPath(CFURLRef url) {
    UInt8 path[4096];
    return url && CFURLGetFileSystemRepresentation(url, true, path, sizeof path)
               ? std::string(reinterpret_cast<const char*>(path))
               : std::string();
}

// The result is +1 and may be null. The folder flag is taken from the caller; the disk is not
// asked.
CFURLRef CreateURL(const std::string& path, bool folder) {
    return CFURLCreateFromFileSystemRepresentation(nullptr, reinterpret_cast<const UInt8*>(path.data()),
                                                   CFIndex(path.size()), folder);
}

// The callbacks make the list retain its items, so a caller can release an item as soon as it has
// been appended.
CFMutableArrayRef NewList() { return CFArrayCreateMutable(nullptr, 0, &kCFTypeArrayCallBacks); }

// Either argument may be null, in which case the list stays as it was; a lister that returned null
// thus simply adds nothing.
void AppendAll(CFMutableArrayRef list, CFArrayRef items) {
    if (list && items)
        CFArrayAppendArray(list, items, CFRangeMake(0, CFArrayGetCount(items)));
}

// Returns whether the item was added. The walk depends on this: it descends into a folder only
// after the folder itself was listed.
bool AppendItem(CFMutableArrayRef list, const std::string& path, bool folder) {
    auto url = Adopt(CreateURL(path, folder));
    auto name = Adopt(url ? CFURLCopyLastPathComponent(url.Get()) : nullptr);
    if (!name || CFStringGetLength(name.Get()) == 0)
        return false;
    const void* keys[] = {kListedItemLocationKey, kListedItemLeafNameKey};
    const void* values[] = {url.Get(), name.Get()};
    // The dictionary retains the URL and the name, so both local references may be dropped on
    // return.
    auto item = Adopt(CFDictionaryCreate(nullptr, keys, values, 2, &kCFTypeDictionaryKeyCallBacks,
                                         &kCFTypeDictionaryValueCallBacks));
    if (item)
        CFArrayAppendValue(list, item.Get());
    return bool(item);
}

struct Entry {
    std::string name;
    bool folder;
};

// A folder's entries by name, its links as plain items; nothing when it cannot be read.
std::vector<Entry> EntriesOf(const std::string& folder) {
    std::vector<Entry> entries;
    std::error_code error;
    // With an error code in place of exceptions, a folder that cannot be opened gives no entries,
    // and an error halfway ends the loop but keeps the entries read so far.
    for (fs::directory_iterator it(folder, error), end; !error && it != end; it.increment(error)) {
        std::error_code typeError;
        // symlink_status describes the link, not its target, so a link to a folder gets folder ==
        // false and the walk does not enter it.
        const fs::file_status status = it->symlink_status(typeError);
        entries.push_back({it->path().filename().string(), !typeError && fs::is_directory(status)});
    }
    // The iterator's order is unspecified, so sorting makes lists repeatable. Names compare byte
    // by byte: "B.h" comes before "a.h".
    std::sort(entries.begin(), entries.end(), [](const Entry& a, const Entry& b) { return a.name < b.name; });
    return entries;
}

// The size test comes first because front() and back() need a non-empty string. "()" counts as
// parenthesized.
bool IsParenthesized(const std::string& name) { return name.size() >= 2 && name.front() == '(' && name.back() == ')'; }

// A path that cannot be turned into an FSRef counts as an ordinary folder and so stays in the
// list.
bool FolderIsSCMAdmin(const std::string& path) {
    FSRef ref;
    return FSPathMakeRef(reinterpret_cast<const UInt8*>(path.c_str()), &ref, nullptr) == noErr &&
           IsSCMAdminFolder(&ref, nullptr);
}

bool FolderIsPackage(const std::string& path) {
    FSRef ref;
    return FSPathMakeRef(reinterpret_cast<const UInt8*>(path.c_str()), &ref, nullptr) == noErr && FSRefIsPackage(&ref);
}

bool IsFinderData(const std::string& name, bool folder) {
    auto text = Adopt(CFStringCreateWithUTF8(name));
    return !folder && text && NSStringFinderAdditions::isFinderAdminDataFileName(text.Get());
}

void ListFolderItemsWorker(const std::string& root, UInt32 options, CFMutableArrayRef list) {
    const bool invisible = options & kFolderListInvisibleItems;
    const std::string library = UserLibraryPath();
    std::vector<std::string> pending = {root};
    while (!pending.empty()) {
        const std::string folder = pending.back();
        pending.pop_back();
        // The folder's path below the root, "/" first: "/." marks an invisible ancestor.
        const std::string relative =
            folder == root ? std::string("/") : "/" + fs::path(folder).lexically_relative(root).generic_string();
        // Gathered in name order, then pushed in reverse so that the first name is on top of the
        // stack. With subfolders "a" and "b", everything below "a" is listed before the contents
        // of "b", while the items "a" and "b" themselves are both listed before either.
        std::vector<std::string> below;
        for (const Entry& entry : EntriesOf(folder)) {
            if (entry.name.empty())
                continue;
            const std::string path = (fs::path(folder) / entry.name).string();
            // A folder dropped in this block is neither listed nor entered, so its whole subtree
            // goes with it.
            if (entry.folder) {
                if (!(options & kFolderListUserLibrary) && !library.empty() && path == library)
                    continue;
                if (!invisible && entry.name.front() == '.')
                    continue;
                if (!(options & kFolderListSCMAdminFolders) && FolderIsSCMAdmin(path))
                    continue;
                if ((options & kFolderListSkipParenthesizedFolders) && IsParenthesized(entry.name))
                    continue;
            }
            if (IsFinderData(entry.name, entry.folder))
                continue;
            // The test looks at the path below the root, so a root that itself lies inside a dot
            // folder is still listed. The package check asks the file system and therefore comes
            // last, for folders only.
            if (!invisible && (relative.find("/.") != std::string::npos || (entry.folder && FolderIsPackage(path))))
                continue;
            if (AppendItem(list, path, entry.folder) && entry.folder && !(options & kFolderListThisFolderOnly))
                below.push_back(path);
        }
        // Depth first, in name order.
        pending.insert(pending.end(), below.rbegin(), below.rend());
    }
}

// Uses stat, which follows links: a link to a folder counts as a folder here, unlike in EntriesOf.
bool IsFolder(const std::string& path) {
    struct stat info;
    return ::stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

// Runs the jobs on a concurrent queue, each filling a list of its own, and
// joins their lists in the jobs' order once all have ended.
CFArrayRef RunListers(const std::vector<std::function<CFArrayRef()>>& jobs) {
    // Sized before the first job starts, so the vector does not reallocate and the jobs write to
    // separate slots.
    std::vector<ObjectRef<CFArrayRef>> parts(jobs.size());
    dispatch_queue_t queue = dispatch_queue_create("com.orvane.quillet.header-lists", DISPATCH_QUEUE_CONCURRENT);
    dispatch_group_t group = dispatch_group_create();
    for (size_t i = 0; i < jobs.size(); ++i)
        dispatch_group_async(group, queue, [&jobs, &parts, i] { parts[i] = Adopt(jobs[i]()); });
    // The tasks hold references to jobs and parts, so this function must not go on, let alone
    // return, before the last one has ended.
    dispatch_group_wait(group, DISPATCH_TIME_FOREVER);
    dispatch_release(group);
    dispatch_release(queue);
    CFMutableArrayRef list = NewList();
    // Joined by index, so the order does not depend on which job finished first.
    for (const auto& part : parts)
        AppendAll(list, part.Get());
    return list;
}

// A folder of the framework: its path with links followed, "" when it is
// missing, nothing (false) when it is there but not a folder.
bool FrameworkPart(const std::string& framework, const char* name, std::string* folder) {
    folder->clear();
    const std::string path = framework + "/" + name;
    struct stat info;
    // lstat sees the link itself. A dangling "Headers" link therefore counts as present, fails in
    // canonical below and returns false, whereas a name that lstat cannot find returns true with
    // "".
    if (::lstat(path.c_str(), &info) != 0)
        return true;
    std::error_code error;
    const fs::path resolved = fs::canonical(path, error);
    if (error || !IsFolder(resolved.string()))
        return false;
    *folder = resolved.string();
    return true;
}

// The depth is 0 for the folder asked for and grows by one per nested Frameworks folder. Depths 0
// to 8 are scanned; at 9 the list comes back empty, which ends link loops.
CFArrayRef ListFrameworkHeadersAt(const std::string& folder, int depth) {
    CFMutableArrayRef list = NewList();
    // Nested frameworks a link leads back into end here.
    constexpr int kDeepestNesting = 8;
    if (!list || depth > kDeepestNesting)
        return list;
    for (const Entry& entry : EntriesOf(folder)) {
        const fs::path path = fs::path(folder) / entry.name;
        std::string extension = path.extension().string();
        std::transform(extension.begin(), extension.end(), extension.begin(),
                       [](unsigned char c) { return char(std::tolower(c)); });
        // The entry's folder flag is not tested, so a link to a framework is accepted. A plain
        // file with this extension adds nothing, because no parts are found below it.
        if (entry.name.front() == '.' || extension != ".framework")
            continue;
        std::string headers, privateHeaders, nested;
        // The three parts are resolved before anything is listed, so one bad part leaves out the
        // framework without half of it already in the list.
        if (!FrameworkPart(path.string(), "Headers", &headers) ||
            !FrameworkPart(path.string(), "PrivateHeaders", &privateHeaders) ||
            !FrameworkPart(path.string(), "Frameworks", &nested))
            continue;
        auto framework = Adopt(NewList());
        OSErr err = noErr;
        for (const std::string& part : {headers, privateHeaders})
            if (!part.empty()) {
                auto url = Adopt(CreateURL(part, true));
                AppendAll(framework.Get(), Adopt(ListFolderItems(url.Get(), 0, &err)).Get());
            }
        if (!nested.empty())
            AppendAll(framework.Get(), Adopt(ListFrameworkHeadersAt(nested, depth + 1)).Get());
        AppendAll(list, framework.Get());
    }
    return list;
}

}  // namespace

CFArrayRef ListFolderItems(CFURLRef folder, UInt32 options, OSErr* err) {
    if (err)
        *err = noErr;
    CFMutableArrayRef list = NewList();
    const std::string root = URLPath(folder);
    // Normalizing the root lets the paths built from it match the normalized Library path
    // character by character.
    if (list && !root.empty())
        ListFolderItemsWorker(fs::path(root).lexically_normal().string(), options, list);
    return list;
}

CFArrayRef ListFolderItemsAtFSRef(const FSRef* folder, UInt32 options, OSErr* err) {
    auto url = Adopt(folder ? CFURLCreateFromFSRef(nullptr, folder) : nullptr);
    if (!url) {
        if (err)
            *err = paramErr;
        return nullptr;
    }
    return ListFolderItems(url.Get(), options, err);
}

CFURLRef NewestSDKInFolder(const std::string& sdksFolder) {
    static const std::regex pattern(R"(MacOSX(\d+)\.(\d+)\.sdk)", std::regex::icase);
    long best = -1;
    std::string chosen;
    for (const Entry& entry : EntriesOf(sdksFolder)) {
        std::smatch match;
        // The whole name must match, so "MacOSX10.9.sdk.old" is skipped. Six digits at most keep
        // stol and the sum below in range: 999999 * 100 + 999999 is 100999899.
        if (entry.name.empty() || entry.name.front() == '.' || !std::regex_match(entry.name, match, pattern) ||
            match[1].length() > 6 || match[2].length() > 6)
            continue;
        // 10.15 becomes 1015 and 11.3 becomes 1103, so versions compare as numbers and not as
        // text.
        const long version = std::stol(match[1]) * 100 + std::stol(match[2]);
        // The strict comparison keeps the first of equal versions in name order: "MacOSX10.09.sdk"
        // and "MacOSX10.9.sdk" both give 1009, and the former stays.
        if (version > best) {
            best = version;
            chosen = (fs::path(sdksFolder) / entry.name).string();
        }
    }
    return chosen.empty() ? nullptr : CreateURL(chosen, true);
}

// While this returns null, ListSDKFrameworkHeaders returns null too, and ListHeaderFolders gives
// an empty list for a missing folder.
CFURLRef NewestMacOSXSDK() { return nullptr; }

CFArrayRef ListFrameworkHeaders(CFURLRef folder) {
    const std::string path = URLPath(folder);
    return path.empty() ? NewList() : ListFrameworkHeadersAt(path, 0);
}

CFArrayRef ListSDKFrameworkHeaders() {
    auto sdk = Adopt(NewestMacOSXSDK());
    if (!sdk)
        return nullptr;
    auto frameworks = Adopt(CreateURL(URLPath(sdk.Get()) + "/System/Library/Frameworks", true));
    return ListFrameworkHeaders(frameworks.Get());
}

CFArrayRef ListInstalledFrameworkHeaders(bool includeSystem) {
    std::vector<std::string> folders;
    for (Folders::Domain domain : {Folders::Domain::kUser, Folders::Domain::kLocal}) {
        const std::string library = Folders::PathOf(Folders::Place::kLibrary, domain);
        if (!library.empty())
            folders.insert(folders.end(), {library + "/Frameworks", library + "/PrivateFrameworks"});
    }
    if (includeSystem)
        folders.insert(folders.end(), {"/System/Library/Frameworks", "/System/Library/PrivateFrameworks"});
    std::vector<std::function<CFArrayRef()>> jobs;
    for (const std::string& folder : folders)
        jobs.push_back([folder] {
            return IsFolder(folder) ? ListFrameworkHeadersAt(folder, 0) : static_cast<CFArrayRef>(NewList());
        });
    return RunListers(jobs);
}

CFArrayRef ListHeaderFolders(const std::vector<std::string>& folders) {
    std::vector<std::function<CFArrayRef()>> jobs;
    for (const std::string& folder : folders)
        jobs.push_back([folder]() -> CFArrayRef {
            std::string path = folder;
            if (!IsFolder(path)) {
                auto sdk = Adopt(NewestMacOSXSDK());
                if (!sdk)
                    return NewList();
                // The leading slashes go before the path is appended to the SDK's: "/usr/include"
                // becomes "usr/include" below the SDK folder.
                path = URLPath(sdk.Get()) + "/" + folder.substr(folder.find_first_not_of('/'));
            }
            // Tested again because the SDK may lack the folder as well.
            if (!IsFolder(path))
                return NewList();
            auto url = Adopt(CreateURL(path, true));
            OSErr err = noErr;
            return ListFolderItems(url.Get(), 0, &err);
        });
    return RunListers(jobs);
}

CFArrayRef ListUnixHeaders() { return ListHeaderFolders({"/usr/include", "/usr/local/include"}); }
