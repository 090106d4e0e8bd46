/*
 * Finds the tags files that apply to a document and turns them into definitions, completions, sets
 * of tag names and symbol lists. A document's path first goes through FindTagsFilesForPath;
 * definitions and completions then run readtags on each file found, while the name sets read the
 * files directly. With no tags file, definitions come from running ctags on the source itself, as
 * symbol lists do. Entries travel as arrays of dictionaries, and the arrays and sets returned
 * belong to the caller. One recursive lock guards the remembered files and both set caches,
 * because methods that hold it call others that take it again.
 */
#include "languages/builtin/CTagManager.h"

#include "CoreFoundation/CFBundle.h"
#include "CoreFoundation/CFPropertyList.h"
#include "CoreServices/Files.h"
#include "CoreServices/Folders.h"
#include "CoreServices/MountTable.h"
#include "Dispatch/Dispatch.h"
#include "Posix/AtomicFileReplacement.h"
#include "Posix/ChildProcess.h"
#include "Runtime/PlatformRuntime.h"
#include "documents/CDocument.h"
#include "find/XTResultsList.h"
#include "foundation/CFUtilities.h"
#include "foundation/CPrefManager.h"
#include "foundation/Exception.h"
#include "foundation/FileUtilities.h"
#include "foundation/UUIDBytes.h"
#include "foundation/ObjectRef.h"
#include "languages/builtin/DeveloperTools.h"
#include "languages/builtin/TagEntryParser.h"

#include <chrono>
#include <cstdlib>
#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <iterator>

#include <sys/stat.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

constexpr std::chrono::milliseconds kToolTimeLimit{5000};
// 16 << 20 is 16,777,216 bytes.
constexpr size_t kToolOutputLimit = size_t(16) << 20;

constexpr std::streamsize kLongestKnownList = std::streamsize(4) << 20;

// A null URL gives false, so the result of a failed URL creation can be passed straight in.
bool IsFileURL(CFURLRef url) {
    auto scheme = Adopt(url ? CFURLCopyScheme(url) : nullptr);
    return scheme && CFStringCompare(scheme.Get(), CFSTR("file"), kCFCompareCaseInsensitive) == kCFCompareEqualTo;
}

bool ReadSmallFile(const std::string& path, std::string* out) {
    std::error_code error;
    const auto size = fs::file_size(path, error);
    std::ifstream file(path, std::ios::binary);
    // The error is tested first because the size means nothing after a failure. The length is
    // checked again after reading, as the file may have grown in between.
    if (error || size > uintmax_t(kLongestKnownList) || !file)
        return false;
    out->assign(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
    return out->size() <= size_t(kLongestKnownList);
}

// Only an absolute HOME is accepted. It is normalised because FindTagsFilesForPath compares it
// with a folder as plain text.
std::string HomeFolder() {
    const char* home = std::getenv("HOME");
    return home && *home == '/' ? fs::path(home).lexically_normal().string() : std::string();
}

// A tags file worth reading: a regular file of ours or the system's.
bool IsTrustedTagsFile(const std::string& path, dev_t* device) {
    // stat follows symbolic links, so type, owner and device are those of the file a link leads
    // to. The device goes back to the caller, which uses it to stay on one volume.
    struct stat info;
    if (::stat(path.c_str(), &info) != 0 || !S_ISREG(info.st_mode))
        return false;
    *device = info.st_dev;
    return info.st_uid == ::getuid() || info.st_uid == 0;
}

// The tool's standard output when it ran to its end; empty otherwise.
std::string RunTool(std::vector<std::string> arguments) {
    ChildProcess tool(std::move(arguments));
    tool.SetStandardError(ChildStream::kDiscard).SetTimeLimit(kToolTimeLimit).SetOutputLimit(kToolOutputLimit);
    ChildProcessResult result = tool.Run();
    return result.ending == ChildEnding::kExited ? std::move(result.standardOutput) : std::string();
}

// Returns null instead of an empty array, so callers need a single test for "nothing found"; a
// non-null array is theirs to release. The defaults suit definition look-ups, while completions
// and symbol lists pass false and a null comparator.
CFArrayRef ParseToolOutput(const std::string& output, CFURLRef base, OSType language = kAnyTagLanguage,
                           bool navigationOnly = true, TagEntryComparator comparator = CompareTagEntries) {
    if (output.empty())
        return nullptr;
    auto text = Adopt(CFStringCreateWithBytes(nullptr, reinterpret_cast<const UInt8*>(output.data()),
                                              CFIndex(output.size()), kCFStringEncodingUTF8, false));
    // Bytes that are not valid UTF-8 are read as Mac OS Roman, which has a character for every
    // byte value, so one odd name does not lose the whole output.
    if (!text)
        text = Adopt(CFStringCreateWithBytes(nullptr, reinterpret_cast<const UInt8*>(output.data()),
                                             CFIndex(output.size()), kCFStringEncodingMacRoman, false));
    CFMutableArrayRef entries = ParseTagLines(base, text.Get(), language, navigationOnly, comparator);
    if (entries && CFArrayGetCount(entries) == 0) {
        CFRelease(entries);
        return nullptr;
    }
    return entries;
}

CFURLRef CreateFileURL(const std::string& path, bool folder) {
    return CFURLCreateFromFileSystemRepresentation(nullptr, reinterpret_cast<const UInt8*>(path.data()),
                                                   CFIndex(path.size()), folder);
}

// The string is borrowed from the entry and must not be released or outlive it. A value of another
// type counts as missing.
CFStringRef EntryString(CFDictionaryRef entry, CFStringRef key) {
    CFTypeRef value = CFDictionaryGetValue(entry, key);
    return value && CFGetTypeID(value) == CFStringGetTypeID() ? static_cast<CFStringRef>(value) : nullptr;
}

// The range check here lets callers pass on an index they were given without testing it. The
// dictionary is borrowed from the array.
CFDictionaryRef EntryAt(CFArrayRef entries, CFIndex index) {
    if (!entries || index < 0 || index >= CFArrayGetCount(entries))
        return nullptr;
    CFTypeRef value = CFArrayGetValueAtIndex(entries, index);
    return value && CFGetTypeID(value) == CFDictionaryGetTypeID() ? static_cast<CFDictionaryRef>(value) : nullptr;
}

// The text a "/^text$/" search pattern looks for; another pattern whole.
CFStringRef CopySearchText(CFStringRef pattern) {
    // "/^int main(void)$/" becomes "int main(void)". The slashes go first, so '^' and '$' are
    // dropped only at the very edges of the text between them; a lone "/" is too short and stays
    // whole.
    std::string text = CFStringGetUTF8(pattern);
    if (text.size() >= 2 && text.front() == '/' && text.back() == '/') {
        text = text.substr(1, text.size() - 2);
        if (!text.empty() && text.front() == '^')
            text.erase(0, 1);
        if (!text.empty() && text.back() == '$')
            text.pop_back();
    }
    return CFStringCreateWithUTF8(text);
}

}  // namespace

CTagManager* CTagManager::GetShared() {
    // The language makes this initialisation happen once, even with several threads calling. The
    // object is not deleted, so pointers to it stay good until the program ends.
    static CTagManager* shared = new CTagManager(KnownListPath());
    return shared;
}

// Without a caches folder the path is empty, and ReadKnownList and WriteKnownList then do nothing:
// tags files are remembered only while the program runs.
std::string CTagManager::KnownListPath() {
    const std::string caches = Folders::PathOf(Folders::Place::kCaches);
    if (caches.empty())
        return {};
    CFStringRef identifier = CFBundleGetIdentifier(CFBundleGetMainBundle());
    const std::string bundle = identifier ? CFStringGetUTF8(identifier) : std::string("com.orvane.Quillet");
    return caches + "/" + bundle + "/com.orvane.zendrel.ctags-data.plist";
}

// The tools are looked up here, not at each use. The methods that run one test its path first and
// give up when it is empty.
CTagManager::CTagManager(std::string knownListPath)
    : fCtagsPath(FindDeveloperTool("ctags", CFSTR("PathToTagTool"))),
      fReadtagsPath(FindDeveloperTool("readtags", nullptr)),
      fKnownListPath(std::move(knownListPath)) {
    ReadKnownList();
}

// The list: an XML property list, an array of the files' "file:" URLs.
void CTagManager::ReadKnownList() {
    std::lock_guard<std::recursive_mutex> hold(fLock);
    std::string bytes;
    if (fKnownListPath.empty() || !ReadSmallFile(fKnownListPath, &bytes))
        return;
    auto data = Adopt(CFDataCreate(nullptr, reinterpret_cast<const UInt8*>(bytes.data()), CFIndex(bytes.size())));
    auto list = Adopt(data ? CFPropertyListCreateWithData(nullptr, data.Get(), 0, nullptr, nullptr) : nullptr);
    if (!list || CFGetTypeID(list.Get()) != CFArrayGetTypeID())
        return;
    // Cleared only once a proper array has been read, so a missing or damaged list leaves the set
    // as it was.
    fKnown.clear();
    auto array = static_cast<CFArrayRef>(list.Get());
    for (CFIndex i = 0; i < CFArrayGetCount(array); ++i) {
        CFTypeRef item = CFArrayGetValueAtIndex(array, i);
        // An item that is not a string, or not a file URL, is passed over without giving up the
        // rest of the list.
        if (!item || CFGetTypeID(item) != CFStringGetTypeID())
            continue;
        auto url = Adopt(CFURLCreateWithString(nullptr, static_cast<CFStringRef>(item), nullptr));
        auto path = Adopt(IsFileURL(url.Get()) ? CFURLCopyFileSystemPath(url.Get(), kCFURLPOSIXPathStyle) : nullptr);
        if (path && CFStringGetLength(path.Get()))
            fKnown.insert(CFStringGetUTF8(path.Get()));
    }
}

// Takes no lock itself although it walks fKnown, so the caller must hold fLock, as
// FindTagsFilesForPath does.
void CTagManager::WriteKnownList() const {
    if (fKnownListPath.empty())
        return;
    auto list = Adopt(CFArrayCreateMutable(nullptr, 0, &kCFTypeArrayCallBacks));
    for (const std::string& file : fKnown)
        if (auto url = Adopt(CreateFileURL(file, false)))
            CFArrayAppendValue(list.Get(), CFURLGetString(url.Get()));
    auto data = Adopt(CFPropertyListCreateData(nullptr, list.Get(), kCFPropertyListXMLFormat_v1_0, 0, nullptr));
    // create_directories also returns false when the folder already exists, so the error code is
    // what tells a failure.
    std::error_code error;
    fs::create_directories(fs::path(fKnownListPath).parent_path(), error);
    if (!data || error)
        return;
    StAtomicFileReplacement replacement(fKnownListPath, 0600);
    // The commit is reached only when begin and write have both returned 0.
    if (replacement.begin() == 0 &&
        replacement.write(CFDataGetBytePtr(data.Get()), size_t(CFDataGetLength(data.Get()))) == 0)
        replacement.commit();
}

// Returns a copy, so the caller can go through it without the lock.
std::set<std::string> CTagManager::KnownTagsFiles() const {
    std::lock_guard<std::recursive_mutex> hold(fLock);
    return fKnown;
}

// The known tags files in the folder or a folder above it, still there and trusted.
std::vector<std::string> CTagManager::KnownTagsFilesAbove(const std::string& folder) const {
    std::vector<std::string> found;
    for (const std::string& file : fKnown) {
        const std::string owner = fs::path(file).parent_path().string();
        // A bare prefix is not enough: "/src/app" is above "/src/app/ui" but not above
        // "/src/apple", where the character at index 8 is 'l' and not a slash. The root is a case
        // of its own, since its path already ends in the slash.
        const bool above = folder == owner || (folder.size() > owner.size() && folder.compare(0, owner.size(), owner) == 0 &&
                                               (owner == "/" || folder[owner.size()] == '/'));
        dev_t device = 0;
        if (above && IsTrustedTagsFile(file, &device))
            found.push_back(file);
    }
    // Nearest first: the deepest folder's file leads.
    std::stable_sort(found.begin(), found.end(),
                     [](const std::string& a, const std::string& b) { return a.size() > b.size(); });
    return found;
}

bool CTagManager::IsTagScanExcludedFileSystem(const std::string& fileSystemType) {
    return mounts::IsNetworkFileSystemType(fileSystemType) || mounts::VolumeKindOfType(fileSystemType) == "strongfuse";
}

bool CTagManager::IsTagScanDisabledForPath(const std::string& path) {
    CPrefManager* prefs = CPrefManager::Shared();
    // Without preferences, or with the setting off, no volume is excluded.
    if (!prefs || !prefs->GetBoolean(CFSTR("DisableCtagsScanOnRemoteVolumes")))
        return false;
    mounts::MountEntry mount;
    std::error_code error;
    fs::path item = fs::absolute(path, error);
    // A document not yet written lies on its folder's volume.
    while (!error && !item.empty() && !fs::exists(item, error) && item != item.root_path())
        item = item.parent_path();
    // When no mount is found for the path, the scan stays allowed.
    return mounts::MountOfPath(item.string(), &mount) && IsTagScanExcludedFileSystem(mount.fileSystemType);
}

// Remembered files come first: if one still applies, the folders are not searched at all.
// Otherwise the climb collects each file named "tags" from the document's folder upwards and
// remembers it. Both ways give the nearest file first, and callers keep that order when they look
// names up.
std::vector<std::string> CTagManager::FindTagsFilesForPath(const std::string& path) {
    std::vector<std::string> found;
    if (IsTagScanDisabledForPath(path))
        return found;
    std::lock_guard<std::recursive_mutex> hold(fLock);
    std::error_code error;
    fs::path folder = fs::absolute(path, error).lexically_normal();
    // A path that is not an existing folder is taken for a document, and the search starts in the
    // folder that holds it.
    if (error || !fs::is_directory(folder, error))
        folder = folder.parent_path();
    if (std::vector<std::string> known = KnownTagsFilesAbove(folder.string()); !known.empty())
        return known;
    const std::string home = HomeFolder();
    struct stat start;
    // The starting folder's device is the measure for the whole climb, so without it there is
    // nothing to search.
    if (::stat(folder.c_str(), &start) != 0)
        return found;
    for (;;) {
        const std::string candidate = (folder / "tags").string();
        dev_t device = 0;
        // The device test also turns down a "tags" link that leads to another volume.
        if (IsTrustedTagsFile(candidate, &device) && device == start.st_dev)
            found.push_back(candidate);
        struct stat here;
        // Tested after the candidate, so a tags file in the home folder itself still counts while
        // nothing above it is looked at. The root must end the loop because its parent is the root
        // again.
        if (folder.string() == home || folder == folder.root_path() || ::stat(folder.c_str(), &here) != 0 ||
            here.st_dev != start.st_dev)
            break;
        folder = folder.parent_path();
    }
    const size_t before = fKnown.size();
    fKnown.insert(found.begin(), found.end());
    // The list is written only when the set has grown; finding files it already holds costs no
    // write.
    if (fKnown.size() != before)
        WriteKnownList();
    return found;
}

CFArrayRef CTagManager::LookUpTagsFile(const std::string& tagsFile, CFStringRef name, bool partial) const {
    const std::string word = name ? CFStringGetUTF8(name) : std::string();
    // An empty name gives null before any process is started.
    if (fReadtagsPath.empty() || word.empty())
        return nullptr;
    std::vector<std::string> arguments = {fReadtagsPath};
    if (partial)
        arguments.push_back("-p");
    // "-n" keeps the line numbers; "-" ends the options, whatever the name.
    arguments.insert(arguments.end(), {"-i", "-e", "-n", "-t", tagsFile, "-", word});
    // The tags file's own URL serves as the base for the parser. LookUpSourceFile passes none,
    // since it gives ctags an absolute path and turns relative tags off.
    auto base = Adopt(CreateFileURL(tagsFile, false));
    return ParseToolOutput(RunTool(std::move(arguments)), base.Get());
}

CFArrayRef CTagManager::LookUpSourceFile(const std::string& sourceFile, CFStringRef name) const {
    // The path must begin with '/', which also keeps ctags from taking it for an option.
    if (fCtagsPath.empty() || sourceFile.empty() || sourceFile.front() != '/' || !name)
        return nullptr;
    auto all = Adopt(ParseToolOutput(RunTool({fCtagsPath, "--excmd=number", "--tag-relative=no",
                                              "--fields=+a+m+n+S+k+z", "-f", "-", sourceFile}),
                                     nullptr));
    if (!all)
        return nullptr;
    // ctags lists every symbol of the file, so the wanted ones are picked out here by exact
    // comparison, case included. SortName is preferred, and MenuName stands in when an entry has
    // none.
    CFMutableArrayRef named = CFArrayCreateMutable(nullptr, 0, &kCFTypeArrayCallBacks);
    for (CFIndex i = 0; named && i < CFArrayGetCount(all.Get()); ++i) {
        CFDictionaryRef entry = EntryAt(all.Get(), i);
        CFStringRef menuName = entry ? EntryString(entry, CFSTR("SortName")) : nullptr;
        if (entry && !menuName)
            menuName = EntryString(entry, CFSTR("MenuName"));
        if (menuName && CFStringCompare(menuName, name, 0) == kCFCompareEqualTo)
            CFArrayAppendValue(named, entry);
    }
    if (named && CFArrayGetCount(named) == 0) {
        CFRelease(named);
        return nullptr;
    }
    return named;
}

// Null with noErr means that nothing was found; only a document without a file path gives
// paramErr. The source file is searched only when there are no tags files, not when they hold no
// match, and that search ignores partial and compares whole names.
CFArrayRef CTagManager::FindDefinitions(CFURLRef document, OSType, CFStringRef name, bool partial, OSErr* err) {
    *err = noErr;
    auto path = Adopt(document ? CFURLCopyFileSystemPath(document, kCFURLPOSIXPathStyle) : nullptr);
    if (!path) {
        *err = paramErr;
        return nullptr;
    }
    const std::string documentPath = CFStringGetUTF8(path.Get());
    const std::vector<std::string> tagsFiles = FindTagsFilesForPath(documentPath);
    if (tagsFiles.empty())
        return LookUpSourceFile(documentPath, name);
    CFMutableArrayRef combined = nullptr;
    for (const std::string& tagsFile : tagsFiles) {
        auto found = Adopt(LookUpTagsFile(tagsFile, name, partial));
        if (!found)
            continue;
        // Created at the first match, so the result stays null when no file has one.
        if (!combined)
            combined = CFArrayCreateMutable(nullptr, 0, &kCFTypeArrayCallBacks);
        if (!combined) {
            *err = coreFoundationUnknownErr;
            return nullptr;
        }
        CFArrayAppendArray(combined, found.Get(), CFRangeMake(0, CFArrayGetCount(found.Get())));
    }
    return combined;
}

CFArrayRef CTagManager::CopyDefinitionMenuTitles(CFArrayRef entries, OSErr* err) {
    *err = noErr;
    if (!entries) {
        *err = paramErr;
        return nullptr;
    }
    CFMutableArrayRef titles = CFArrayCreateMutable(nullptr, 0, &kCFTypeArrayCallBacks);
    for (CFIndex i = 0; titles && i < CFArrayGetCount(entries); ++i) {
        CFDictionaryRef entry = EntryAt(entries, i);
        CFStringRef file = entry ? EntryString(entry, CFSTR("FilePath")) : nullptr;
        if (!file)
            continue;
        const fs::path path(CFStringGetUTF8(file));
        auto name = Adopt(CFStringCreateWithUTF8(path.filename().string()));
        auto folder = Adopt(CFStringCreateWithUTF8(path.parent_path().string()));
        CFStringRef line = EntryString(entry, CFSTR("LineNumber"));
        auto title = Adopt(line ? CFStringCreateWithFormat(nullptr, nullptr, CFSTR("%@:%@ - %@"), name.Get(), line,
                                                           folder.Get())
                                : CFStringCreateWithFormat(nullptr, nullptr, CFSTR("%@ - %@"), name.Get(),
                                                           folder.Get()));
        if (title)
            CFArrayAppendValue(titles, title.Get());
    }
    return titles;
}

// The three results are cleared first, so they are defined on failure too. The caller must release
// the file and the pattern. A bad index, a missing path and a failed URL all give fnfErr.
OSErr CTagManager::GetDefinitionLocation(CFArrayRef entries, CFIndex index, CFURLRef* file, SInt32* line,
                                         CFStringRef* pattern) {
    *file = nullptr;
    *line = 0;
    *pattern = nullptr;
    CFDictionaryRef entry = EntryAt(entries, index);
    CFStringRef path = entry ? EntryString(entry, CFSTR("FilePath")) : nullptr;
    if (!path)
        return fnfErr;
    *file = CreateFileURL(CFStringGetUTF8(path), false);
    if (!*file)
        return fnfErr;
    // The line number wins: a pattern is returned only when the entry has no LineNumber, so at
    // most one of the two is set.
    if (CFStringRef number = EntryString(entry, CFSTR("LineNumber")))
        *line = SInt32(std::strtol(CFStringGetUTF8(number).c_str(), nullptr, 10));
    else if (CFStringRef search = EntryString(entry, CFSTR("SearchPattern")))
        *pattern = CopySearchText(search);
    return noErr;
}

OSErr CTagManager::AddDefinitionsToResultsList(CFArrayRef entries, XTResultsList* list) {
    if (!entries || !list)
        return paramErr;
    for (CFIndex i = 0; i < CFArrayGetCount(entries); ++i) {
        CFURLRef fileURL = nullptr;
        SInt32 line = 0;
        CFStringRef pattern = nullptr;
        // An entry without a location is skipped, and the remaining ones are still added.
        if (GetDefinitionLocation(entries, i, &fileURL, &line, &pattern) != noErr)
            continue;
        // Adopting both here releases them at the end of each round, once AddEntry has returned.
        auto file = Adopt(fileURL);
        auto search = Adopt(pattern);
        list->AddEntry(kResultNote, line, -1, -1, -1, CFSTR(""), 'CTSS', search.Get(), file.Get());
    }
    return noErr;
}

// FindCompletions calls this on several threads at once. It takes no lock and, of the manager's
// members, reads only the tool's path; keep it free of the shared sets.
CFArrayRef CTagManager::ReadTagsWithPrefix(const std::string& tagsFile, CFStringRef prefix, OSType language) const {
    const std::string word = prefix ? CFStringGetUTF8(prefix) : std::string();
    if (fReadtagsPath.empty() || word.empty())
        return nullptr;
    auto base = Adopt(CreateFileURL(tagsFile, false));
    return ParseToolOutput(RunTool({fReadtagsPath, "-i", "-e", "-n", "-p", "-t", tagsFile, "-", word}), base.Get(),
                           language, false, nullptr);
}

// foundTagsFiles tells a null result apart: false means that no tags file applies, true that the
// files hold no match or the array could not be made. The lock is held only while the files are
// being found, not while the tools run.
CFArrayRef CTagManager::FindCompletions(CFURLRef document, OSType language, CFStringRef prefix, bool* foundTagsFiles,
                                        OSErr* err) {
    *foundTagsFiles = false;
    *err = noErr;
    auto path = Adopt(document ? CFURLCopyFileSystemPath(document, kCFURLPOSIXPathStyle) : nullptr);
    if (!path)
        return nullptr;
    const std::vector<std::string> tagsFiles = FindTagsFilesForPath(CFStringGetUTF8(path.Get()));
    if (tagsFiles.empty())
        return nullptr;
    *foundTagsFiles = true;
    CFMutableArrayRef found = CFArrayCreateMutable(nullptr, 0, &kCFTypeArrayCallBacks);
    if (!found) {
        *err = coreFoundationUnknownErr;
        return nullptr;
    }
    // A mutable CFArray cannot take changes from several threads at once, so the workers append
    // one at a time. They do so as they finish, which leaves the order between files open.
    std::mutex appending;
    dispatch_group_t group = dispatch_group_create();
    dispatch_queue_t queue = dispatch_get_global_queue(DISPATCH_QUEUE_PRIORITY_DEFAULT, 0);
    for (const std::string& tagsFile : tagsFiles)
        dispatch_group_async(group, queue, [this, &tagsFile, prefix, language, found, &appending] {
            auto entries = Adopt(ReadTagsWithPrefix(tagsFile, prefix, language));
            if (!entries)
                return;
            std::lock_guard<std::mutex> hold(appending);
            CFArrayAppendArray(found, entries.Get(), CFRangeMake(0, CFArrayGetCount(entries.Get())));
        });
    // The blocks refer to locals of this method: the file names, the mutex and the array.
    // Returning before the last one ends would leave them with dangling references.
    dispatch_group_wait(group, DISPATCH_TIME_FOREVER);
    dispatch_release(group);
    if (CFArrayGetCount(found) == 0) {
        CFRelease(found);
        return nullptr;
    }
    return found;
}

// --- Tag-name sets -------------------------------------------------------------------------

namespace {

// 256 << 20 is 268,435,456 bytes; a longer file is reported as memFullErr, a missing one as
// fnfErr.
constexpr uintmax_t kLongestTagsFile = uintmax_t(256) << 20;

bool ContentDate(const std::string& path, double* date) {
    struct stat info;
    if (::stat(path.c_str(), &info) != 0)
        return false;
    *date = double(info.st_mtim.tv_sec) + double(info.st_mtim.tv_nsec) / 1e9;
    return true;
}

// The first field of every line (lines end at CR or LF), UTF-8 or else Mac OS Roman.
CFSetRef LoadTagNamesFromFile(const std::string& path, bool caseSensitive, OSErr* err) {
    std::error_code error;
    const uintmax_t size = fs::file_size(path, error);
    std::ifstream file(path, std::ios::binary);
    if (error || !file || size > kLongestTagsFile) {
        *err = error || !file ? OSErr(fnfErr) : OSErr(memFullErr);
        return nullptr;
    }
    const std::string bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    CFMutableSetRef names = caseSensitive ? CFSetCreateMutableCaseSensitive(nullptr, 0)
                                          : CFSetCreateMutableCaseInsensitive(nullptr, 0);
    for (size_t start = 0; names && start < bytes.size();) {
        size_t end = bytes.find_first_of("\r\n", start);
        if (end == std::string::npos)
            end = bytes.size();
        const size_t tab = bytes.find('\t', start);
        // In "main\tmain.c\t12" the tab is at 4 and the name is "main". A line without a tab finds
        // one in a later line or none, and either lies beyond end; a line that begins with a tab
        // has no name. The empty line between CR and LF drops out the same way.
        if (tab < end && tab > start) {
            const std::string name = bytes.substr(start, tab - start);
            auto text = Adopt(CFStringCreateWithBytes(nullptr, reinterpret_cast<const UInt8*>(name.data()),
                                                      CFIndex(name.size()), kCFStringEncodingUTF8, false));
            if (!text)
                text = Adopt(CFStringCreateWithBytes(nullptr, reinterpret_cast<const UInt8*>(name.data()),
                                                     CFIndex(name.size()), kCFStringEncodingMacRoman, false));
            if (text)
                CFSetAddValue(names, text.Get());
        }
        start = end + 1;
    }
    if (!names)
        *err = coreFoundationUnknownErr;
    return names;
}

}  // namespace

// The keys of fUnifiedSets are joined folder paths, so a search for the folder finds each union it
// took part in, in both case modes. The match is loose: "/src/app" also drops unions of
// "/src/apple", which costs only building them again. The caller holds fLock.
void CTagManager::DropUnifiedSetsOfFolder(const std::string& folder) {
    auto lower = [](std::string text) {
        std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return char(std::tolower(c)); });
        return text;
    };
    const std::string changed = lower(folder);
    for (auto i = fUnifiedSets.begin(); i != fUnifiedSets.end();)
        i = lower(i->first).find(changed) != std::string::npos ? fUnifiedSets.erase(i) : std::next(i);
}

// Cached by file and case mode together, so one file can have two entries. The caller gets its own
// reference and must release it.
CFSetRef CTagManager::CopyTagsSetForFile(const std::string& tagsFile, bool caseSensitive, OSErr* err) {
    *err = noErr;
    std::lock_guard<std::recursive_mutex> hold(fLock);
    double date = 0;
    // The date is taken before the file is read, so a change made during the reading looks newer
    // at the next call and causes another read.
    if (!ContentDate(tagsFile, &date)) {
        *err = fnfErr;
        return nullptr;
    }
    for (TagsSetCacheEntry& entry : fTagsSets) {
        if (entry.file != tagsFile || entry.caseSensitive != caseSensitive)
            continue;
        if (date > entry.date) {
            auto names = Adopt(LoadTagNamesFromFile(tagsFile, caseSensitive, err));
            // A failed reload leaves the entry's old names and date in place, so the next call
            // tries again.
            if (!names)
                return nullptr;
            entry.names = names;
            entry.date = date;
            // The unions built with this folder still contain the old names.
            DropUnifiedSetsOfFolder(fs::path(tagsFile).parent_path().string());
        }
        return static_cast<CFSetRef>(CFRetain(entry.names.Get()));
    }
    auto names = Adopt(LoadTagNamesFromFile(tagsFile, caseSensitive, err));
    if (!names)
        return nullptr;
    bool watching = false;
    // An observer is added only on the main thread. An entry made elsewhere does without one and
    // relies on the date check at each call; watching records which kind it is, so that
    // HandleFileEvent removes only an observer that was added.
    if (PlatformIsMainThread())
        if (auto url = Adopt(CreateFileURL(tagsFile, false)))
            watching = CKQueue::GetShared()->AddObserverForURL(
                static_cast<NSURL*>(const_cast<void*>(static_cast<const void*>(url.Get()))), kCKDocumentEvents, this, 0);
    fTagsSets.push_back({tagsFile, date, caseSensitive, names, watching});
    return static_cast<CFSetRef>(CFRetain(names.Get()));
}

void CTagManager::HandleFileEvent(NSURL* url, unsigned long events, long) {
    // Events that carry nothing but attribute bits leave the contents alone, so the caches stay.
    if ((events & ~kCKEventAttributes) == 0 || !url)
        return;
    auto path = Adopt(CFURLCopyFileSystemPath(static_cast<CFURLRef>(static_cast<const void*>(url)), kCFURLPOSIXPathStyle));
    if (!path)
        return;
    const std::string file = CFStringGetUTF8(path.Get());
    std::lock_guard<std::recursive_mutex> hold(fLock);
    DropUnifiedSetsOfFolder(fs::path(file).parent_path().string());
    // The first entry goes; the other case mode's is refreshed by its date.
    for (auto i = fTagsSets.begin(); i != fTagsSets.end(); ++i) {
        if (i->file != file)
            continue;
        // Both case modes may watch the same file, so the observer goes only when no other
        // watching entry is left for it.
        if (i->watching && !std::any_of(fTagsSets.begin(), fTagsSets.end(), [&](const TagsSetCacheEntry& other) {
                return &other != &*i && other.file == file && other.watching;
            }))
            CKQueue::GetShared()->RemoveObserver(this, url);
        fTagsSets.erase(i);
        // The erase has made i invalid, so the loop has to end here.
        break;
    }
}

// Null with noErr means that the document has no path or no tags files. If one of several files
// cannot be read, the whole call fails with that file's error and no partial union is cached.
CFSetRef CTagManager::CopyUnifiedTagsSet(CFURLRef document, bool caseSensitive, OSErr* err) {
    *err = noErr;
    auto path = Adopt(document ? CFURLCopyFileSystemPath(document, kCFURLPOSIXPathStyle) : nullptr);
    if (!path)
        return nullptr;
    std::lock_guard<std::recursive_mutex> hold(fLock);
    const std::vector<std::string> tagsFiles = FindTagsFilesForPath(CFStringGetUTF8(path.Get()));
    if (tagsFiles.empty())
        return nullptr;
    // Fetched first: a file read again drops the unions it is part of.
    auto sets = Adopt(CFArrayCreateMutable(nullptr, 0, &kCFTypeArrayCallBacks));
    // Folders in search order, then the case mode: "/src/app:/src:CaseSensitive".
    std::string key;
    for (const std::string& tagsFile : tagsFiles) {
        auto names = Adopt(CopyTagsSetForFile(tagsFile, caseSensitive, err));
        if (!names)
            return nullptr;
        CFArrayAppendValue(sets.Get(), names.Get());
        key += fs::path(tagsFile).parent_path().string() + ":";
    }
    key += caseSensitive ? "CaseSensitive" : "CaseInsensitive";
    if (auto cached = fUnifiedSets.find(key); cached != fUnifiedSets.end())
        return static_cast<CFSetRef>(CFRetain(cached->second.Get()));
    // A single set is shared instead of copied. It belongs to the array, so it is not adopted; the
    // new union is, because creating it gave a reference.
    ObjectRef<CFSetRef> unified =
        CFArrayGetCount(sets.Get()) == 1
            ? ObjectRef<CFSetRef>(static_cast<CFSetRef>(CFArrayGetValueAtIndex(sets.Get(), 0)))
            : Adopt(CFSetCreateUnion(nullptr, caseSensitive, sets.Get()));
    if (!unified) {
        *err = coreFoundationUnknownErr;
        return nullptr;
    }
    fUnifiedSets[key] = unified;
    return static_cast<CFSetRef>(CFRetain(unified.Get()));
}

// --- A document's symbol list --------------------------------------------------------------

namespace {

// A null URL gives an empty path, which CopyDocumentSymbols takes to mean a document without a
// file.
std::string URLPath(CFURLRef url) {
    auto path = Adopt(url ? CFURLCopyFileSystemPath(url, kCFURLPOSIXPathStyle) : nullptr);
    return path ? CFStringGetUTF8(path.Get()) : std::string();
}

// A private temporary file ("<UUID>.<extension>", 0600), removed when it goes.
class StTemporaryCopy {
public:
    // A constructor cannot return a failure, so each failed step leaves the path empty. Users must
    // test Path(), and the destructor then has nothing to remove.
    explicit StTemporaryCopy(CFStringRef extension) {
        auto uuid = Adopt(CreateUUIDString());
        auto name = Adopt(uuid ? CFStringCreateWithFormat(nullptr, nullptr, CFSTR("%@.%@"), uuid.Get(), extension)
                               : nullptr);
        FSRef file;
        UInt8 path[4096];
        if (name && CreateTemporaryFile(name.Get(), false, &file) == noErr &&
            FSRefMakePath(&file, path, sizeof path) == noErr)
            fPath = reinterpret_cast<const char*>(path);
    }
    ~StTemporaryCopy() {
        if (!fPath.empty())
            ::unlink(fPath.c_str());
    }
    // A second copy of the object would remove the same file while the first still needs it.
    StTemporaryCopy(const StTemporaryCopy&) = delete;
    StTemporaryCopy& operator=(const StTemporaryCopy&) = delete;
    const std::string& Path() const { return fPath; }

private:
    std::string fPath;
};

bool SaveCopy(CDocument* document, const std::string& path) {
    auto url = Adopt(CreateFileURL(path, false));
    if (!url)
        return false;
    // A failed save arrives either as false or as an Exception; both become false here.
    try {
        AEFileRecord file(const_cast<NSURL*>(static_cast<const NSURL*>(static_cast<const void*>(url.Get()))));
        return document->SaveToFile(file, false);
    } catch (const Exception&) {
        return false;
    }
}

}  // namespace

// nullopt means that the list could not be made, while an empty vector means that ctags ran and
// found no symbols.
std::optional<std::vector<DocumentSymbol>> CTagManager::CopyDocumentSymbols(CDocument* document) const {
    if (!document || fCtagsPath.empty())
        return std::nullopt;
    OSErr urlErr = noErr;
    auto url = Adopt(document->CopyFileURL(&urlErr));
    std::string source = URLPath(url.Get());
    // Declared out here so that the temporary file lasts until ctags has read it; inside the block
    // below it would be gone before the run.
    std::optional<StTemporaryCopy> copy;
    // ctags reads from disk, so unsaved changes are visible to it only through a copy.
    if (source.empty() || document->IsDirty()) {
        ObjectRef<CFStringRef> extension;
        // ctags chooses the language by the file name, so the copy needs a fitting extension: the
        // document's own, or else the preferred one. With neither there is no list.
        if (url)
            extension = Adopt(CFURLCopyPathExtension(url.Get()));
        if (!extension || CFStringGetLength(extension.Get()) == 0)
            extension = Adopt(document->CopyPreferredFilenameExtension());
        if (!extension || CFStringGetLength(extension.Get()) == 0)
            return std::nullopt;
        copy.emplace(extension.Get());
        if (copy->Path().empty() || !SaveCopy(document, copy->Path()))
            return std::nullopt;
        source = copy->Path();
    }
    // Run here and not through RunTool, whose empty string would not tell a failed run from a file
    // without symbols.
    ChildProcess tool({fCtagsPath, "--excmd=number", "--tag-relative=no", "--fields=+a+m+n+S+k+z", "-f", "-", source});
    tool.SetStandardError(ChildStream::kDiscard).SetTimeLimit(kToolTimeLimit).SetOutputLimit(kToolOutputLimit);
    ChildProcessResult result = tool.Run();
    if (result.ending != ChildEnding::kExited)
        return std::nullopt;
    std::vector<DocumentSymbol> symbols;
    auto entries = Adopt(ParseToolOutput(result.standardOutput, nullptr, kAnyTagLanguage, false, nullptr));
    for (CFIndex i = 0; entries && i < CFArrayGetCount(entries.Get()); ++i) {
        CFDictionaryRef entry = EntryAt(entries.Get(), i);
        if (!entry)
            continue;
        DocumentSymbol symbol;
        symbol.displayName = EntryString(entry, CFSTR("MenuName"));
        // An entry without a line number keeps the symbol's default.
        if (CFStringRef line = EntryString(entry, CFSTR("LineNumber")))
            symbol.lineNumber = SInt32(std::strtol(CFStringGetUTF8(line).c_str(), nullptr, 10));
        symbol.completionType = TagKindToRunKind(EntryString(entry, CFSTR("kind")));
        symbols.push_back(std::move(symbol));
    }
    return symbols;
}
