/*
 * Holds the user's saved grep patterns as a list of mutable dictionaries, offers them in menus and
 * stores them as an XML property list. The shared list is read on a background thread that
 * StartLoadingShared starts, and Shared waits for that read before handing the manager out. Edits
 * to the list end in Changed, which puts off the write with a timer; SavePendingChanges does the
 * write when the timer fires or when asked to earlier. Each prepared menu keeps copies of the
 * entries it shows, so an edit made meanwhile does not alter what a menu item stands for.
 */
#include "find/XQGrepPatternManager.h"

#include "CoreFoundation/CFArray.h"
#include "CoreFoundation/CFBundle.h"
#include "CoreFoundation/CFData.h"
#include "CoreFoundation/CFPropertyList.h"
#include "CoreFoundation/CFURL.h"
#include "CoreFoundation/CFUUID.h"
#include "foundation/AppIdentity.h"
#include "foundation/CPrefManager.h"
#include "textengine/CTextStorage.h"

#include <fstream>
#include <future>
#include <mutex>
#include <system_error>

namespace {

// These keys are the file format: with a different key, lists already saved would no longer be
// found.
const CFStringRef kListKey = CFSTR("SavedGrepPatterns");
const CFStringRef kTitleKey = CFSTR("Title"), kSearchKey = CFSTR("SearchPattern"),
                  kReplaceKey = CFSTR("ReplacePattern"), kIdentifierKey = CFSTR("UniqueID");
const CFStringRef kFileName = CFSTR("Grep Patterns.xml");

// A null URL gives an empty path, which the callers treat as "no file".
std::filesystem::path PathOf(CFURLRef url) {
    if (!url)
        return {};
    auto path = Adopt(CFURLCopyFileSystemPath(url, kCFURLPOSIXPathStyle));
    return path ? std::filesystem::path(CFStringGetUTF8(path)) : std::filesystem::path();
}

// The support data folder's list when the folder exists, else the bundle's defaults.
std::filesystem::path FileForLoading() {
    const std::filesystem::path folder = PathOf((CFURLRef)CPrefManager::SupportItemURL(nullptr, false));
    std::error_code error;
    // The test is for the file itself, so a support folder without a list also leads to the
    // defaults. With the error code passed in, a failed check counts as absent and does not throw.
    if (!folder.empty() && std::filesystem::exists(folder / CFStringGetUTF8(kFileName), error))
        return folder / CFStringGetUTF8(kFileName);
    auto defaults = Adopt(CFBundleCopyResourceURL(CFBundleGetMainBundle(), CFSTR("DefaultGrepPatterns"),
                                                  CFSTR("plist"), nullptr));
    return PathOf(defaults);
}

// Names the support folder's file whether or not it exists yet. Without a support folder the path
// is empty, and SavePatterns then writes nothing.
std::filesystem::path FileForSaving() {
    const std::filesystem::path folder = PathOf((CFURLRef)CPrefManager::SupportItemURL(nullptr, false));
    return folder.empty() ? folder : folder / CFStringGetUTF8(kFileName);
}

// Null when the file cannot be opened, is not a property list, or has something other than a
// dictionary at its root.
ObjectRef<CFDictionaryRef> ReadDictionary(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    if (!in)
        return {};
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    auto data = Adopt(CFDataCreate(nullptr, reinterpret_cast<const UInt8*>(bytes.data()), CFIndex(bytes.size())));
    auto list = Adopt(CFPropertyListCreateWithData(nullptr, data, kCFPropertyListMutableContainers, nullptr, nullptr));
    if (!list || CFGetTypeID(list) != CFDictionaryGetTypeID())
        return {};
    return ObjectRef<CFDictionaryRef>(static_cast<CFDictionaryRef>(list.Get()));
}

ObjectRef<CFStringRef> NewIdentifier() {
    auto uuid = Adopt(CFUUIDCreate(nullptr));
    return Adopt(CFUUIDCreateString(nullptr, uuid));
}

}  // namespace

namespace {

// Kept apart from the manager because the read can start before the manager is made.
struct SharedLoad {
    std::once_flag started;
    std::filesystem::path from;
    std::future<std::vector<ObjectRef<CFMutableDictionaryRef>>> list;
    // Set only once Shared has finished loading; until then there is nothing that could need
    // saving.
    XQGrepPatternManager* made = nullptr;
};

SharedLoad& TheSharedLoad() {
    static SharedLoad load;
    return load;
}

}  // namespace

// Calling this early lets the file be read while the program does other work. Further calls do
// nothing, and Shared makes the call itself in case nobody has.
void XQGrepPatternManager::StartLoadingShared() {
    SharedLoad& load = TheSharedLoad();
    std::call_once(load.started, [&load] {
        load.from = FileForLoading();  // the folders are looked up here, on the main thread
        // The task has its own copy of the path and returns a new list, so it shares no data with
        // the main thread while it runs.
        load.list = std::async(std::launch::async, [from = load.from] { return ReadList(from); });
    });
}

// Does not go through Shared, which would load the list just to find nothing to save.
void XQGrepPatternManager::SaveSharedPendingChanges() {
    if (XQGrepPatternManager* shared = TheSharedLoad().made)
        shared->SavePendingChanges();
}

XQGrepPatternManager& XQGrepPatternManager::Shared() {
    // The empty path keeps the constructor from reading a file; the list comes from the background
    // read.
    static XQGrepPatternManager shared{std::filesystem::path()};
    // A static initializer runs once, which also matters for the future: its get can be called a
    // single time.
    static const bool loaded = [] {
        StartLoadingShared();
        // Blocks until the background read is done.
        shared.fPatterns = TheSharedLoad().list.get();
        shared.fFile = FileForSaving();  // a list read from the defaults is saved to the support folder
        TheSharedLoad().made = &shared;
        return true;
    }();
    (void)loaded;
    return shared;
}

XQGrepPatternManager::XQGrepPatternManager(std::filesystem::path file) {
    if (!file.empty())
        LoadFrom(file);
}

// Does not count as a change, so reading a list never causes a write.
void XQGrepPatternManager::LoadFrom(const std::filesystem::path& file) {
    fFile = file;
    fPatterns = ReadList(file);
}

// Faults in the file do not stop the program: an unreadable file or a list of the wrong type gives
// an empty list, and entries that are not dictionaries are left out. It uses only its argument,
// which is what lets it run on the background thread.
XQGrepPatternManager::PatternList XQGrepPatternManager::ReadList(const std::filesystem::path& file) {
    PatternList patterns;
    if (file.empty())
        return patterns;
    auto root = ReadDictionary(file);
    // Borrowed from root, which has to stay alive until the loop is done.
    auto list = root ? static_cast<CFArrayRef>(CFDictionaryGetValue(root, kListKey)) : nullptr;
    if (!list || CFGetTypeID(list) != CFArrayGetTypeID())
        return patterns;
    for (CFIndex i = 0; i < CFArrayGetCount(list); ++i) {
        auto entry = static_cast<CFDictionaryRef>(CFArrayGetValueAtIndex(list, i));
        // Each entry becomes a mutable copy, because SetPatternAtIndex writes into it. Keys
        // unknown to this code come along and are saved again.
        if (entry && CFGetTypeID(entry) == CFDictionaryGetTypeID())
            patterns.push_back(Adopt(CFDictionaryCreateMutableCopy(nullptr, 0, entry)));
    }
    return patterns;
}

// Gives an empty string when the key is missing or its value is not a string, so callers need no
// null check. The index is not checked here; callers must have done so. The string belongs to the
// entry and must not be released.
CFStringRef XQGrepPatternManager::Value(size_t index, CFStringRef key) const {
    auto value = static_cast<CFStringRef>(CFDictionaryGetValue(fPatterns[index], key));
    return value && CFGetTypeID(value) == CFStringGetTypeID() ? value : CFSTR("");
}

// Each output may be null when it is not wanted. Those given are cleared first, so after paramErr
// none holds an old pointer. The strings are borrowed from the entry.
OSStatus XQGrepPatternManager::GetPatternAtIndex(size_t index, CFStringRef* name, CFStringRef* search,
                                                 CFStringRef* replace) const {
    for (CFStringRef* out : {name, search, replace})
        if (out)
            *out = nullptr;
    if (index >= fPatterns.size())
        return paramErr;
    if (name)
        *name = Value(index, kTitleKey);
    if (search)
        *search = Value(index, kSearchKey);
    if (replace)
        *replace = Value(index, kReplaceKey);
    return noErr;
}

size_t XQGrepPatternManager::IndexOfPatternWithName(CFStringRef name) const {
    // An entry without a title reads as an empty string, so an empty name would otherwise match
    // it.
    if (!name || CFStringGetLength(name) == 0)
        return kNotFound;
    // The comparison is exact, including case, and the first of several equal titles wins.
    for (size_t i = 0; i < fPatterns.size(); ++i)
        if (CFEqual(Value(i, kTitleKey), name))
            return i;
    return kNotFound;
}

OSStatus XQGrepPatternManager::AddPattern(CFStringRef name, CFStringRef search, CFStringRef replace) {
    // Checked before the entry is appended, so that SetPatternAtIndex below cannot fail and leave
    // an entry without texts.
    if (!name || !search || !replace)
        return paramErr;
    auto entry = Adopt(CFDictionaryCreateMutable(nullptr, 0, &kCFTypeDictionaryKeyCallBacks,
                                                 &kCFTypeDictionaryValueCallBacks));
    // The identifier is given once, here; SetPatternAtIndex leaves it alone, so it survives
    // renaming.
    CFDictionarySetValue(entry, kIdentifierKey, NewIdentifier().Get());
    fPatterns.push_back(entry);
    return SetPatternAtIndex(fPatterns.size() - 1, name, search, replace);
}

OSStatus XQGrepPatternManager::SetPatternAtIndex(size_t index, CFStringRef name, CFStringRef search,
                                                 CFStringRef replace) {
    if (!name || !search || !replace || index >= fPatterns.size())
        return paramErr;
    CFDictionarySetValue(fPatterns[index], kTitleKey, name);
    CFDictionarySetValue(fPatterns[index], kSearchKey, search);
    CFDictionarySetValue(fPatterns[index], kReplaceKey, replace);
    Changed();
    return noErr;
}

namespace {
// Null until SetGrepPatternNameAsker is called.
GrepPatternNameAsker gNameAsker = nullptr;
}  // namespace

void SetGrepPatternNameAsker(GrepPatternNameAsker asker) { gNameAsker = asker; }
GrepPatternNameAsker GetGrepPatternNameAsker() { return gNameAsker; }

// The entries after the removed one move down by one, so indexes held by callers have to be
// adjusted.
OSStatus XQGrepPatternManager::RemovePatternAtIndex(size_t index) {
    if (index >= fPatterns.size())
        return paramErr;
    fPatterns.erase(fPatterns.begin() + std::ptrdiff_t(index));
    Changed();
    return noErr;
}

// Moves the chosen entries, in their order, to the gap before position to, which is counted in the
// list as it was and may equal its size. With A B C D E, indexes {1, 3} and to 4, B and D are
// taken out and A C E are kept. Of the kept ones A and C stood before 4, so the insertion point is
// 2 and the result is A C B D E.
OSStatus XQGrepPatternManager::MovePatterns(const std::vector<size_t>& indexes, size_t to) {
    if (to > fPatterns.size())
        return paramErr;
    // Indexes must be in range and strictly ascending, which also rules out duplicates; the single
    // pass below relies on that. Everything is checked before the list is touched.
    for (size_t i = 0; i < indexes.size(); ++i)
        if (indexes[i] >= fPatterns.size() || (i > 0 && indexes[i] <= indexes[i - 1]))
            return paramErr;
    PatternList moved, kept;
    size_t before = 0;  // kept patterns before the gap
    for (size_t i = 0, next = 0; i < fPatterns.size(); ++i) {
        if (next < indexes.size() && indexes[next] == i) {
            moved.push_back(fPatterns[i]);
            ++next;
        } else {
            kept.push_back(fPatterns[i]);
            if (i < to)
                ++before;
        }
    }
    kept.insert(kept.begin() + std::ptrdiff_t(before), moved.begin(), moved.end());
    fPatterns = std::move(kept);
    Changed();
    return noErr;
}

// A burst of changes is written once, kAutoSaveDelay after the last.
void XQGrepPatternManager::Changed() {
    // Set before the timer is dealt with, because the immediate save below does nothing unless a
    // change is pending.
    fSavePending = true;
    if (!fAutoSaveTimer)
        fAutoSaveTimer.reset(CTimer::CreateTimer(this, 0, nullptr, kAutoSaveDelay, false));
    // A timer still waiting is pushed back, so a run of edits ends in a single write.
    if (fAutoSaveTimer && fAutoSaveTimer->IsInstalled()) {
        fAutoSaveTimer->SetNextFireTime(kAutoSaveDelay);
        return;
    }
    if (!fAutoSaveTimer || fAutoSaveTimer->Restart() != noErr)
        SavePendingChanges();  // no timer: at once rather than never
}

void XQGrepPatternManager::TimerFired(CTimer*, UInt32, void*) { SavePendingChanges(); }

// Can be called at any time, and writes only when a change is waiting. A timer that fires after an
// early save therefore finds nothing to do.
void XQGrepPatternManager::SavePendingChanges() {
    if (!fSavePending)
        return;
    fSavePending = false;
    SavePatterns();
}

OSStatus XQGrepPatternManager::SavePatterns() const {
    if (fFile.empty())
        return noErr;
    std::error_code error;
    if (!std::filesystem::is_directory(fFile.parent_path(), error))
        return noErr;  // no support folder: nothing is kept
    auto list = Adopt(CFArrayCreateMutable(nullptr, 0, &kCFTypeArrayCallBacks));
    for (const auto& entry : fPatterns)
        CFArrayAppendValue(list, entry.Get());
    const void* keys[] = {kListKey};
    const void* values[] = {list.Get()};
    auto root = Adopt(CFDictionaryCreate(nullptr, keys, values, 1, &kCFTypeDictionaryKeyCallBacks,
                                         &kCFTypeDictionaryValueCallBacks));
    auto data = Adopt(CFPropertyListCreateData(nullptr, root, kCFPropertyListXMLFormat_v1_0, 0, nullptr));
    if (!data)
        return coreFoundationUnknownErr;
    // The list is written to a second file in the same folder and then renamed over the old one.
    // If writing fails, the previous list is still whole.
    std::filesystem::path scratch = fFile;
    scratch += ".new";
    {
        // The inner block closes the stream before the rename.
        std::ofstream out(scratch, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(CFDataGetBytePtr(data)), CFDataGetLength(data));
        // Flushing here brings out errors, such as a full disk, that buffering would otherwise
        // hide until the stream closes.
        if (!out.flush())
            return ioErr;
    }
    std::filesystem::rename(scratch, fFile, error);
    return error ? OSStatus(ioErr) : OSStatus(noErr);
}

// Rebuilds the menu with the patterns first, so that item n stands for the nth copy kept;
// ExtractPatternFromMenu depends on that order. With three patterns and both flags set, items 1 to
// 3 are patterns, 4 is the separator, 5 saves and 6 manages. The first error stops the building,
// and what was added until then stays.
OSStatus XQGrepPatternManager::PrepareMenu(MenuRef menu, bool canMakeNewPattern, bool canManagePatterns) {
    CleanupPatternMenu(menu);
    auto& shown = fMenuPatterns[menu];
    OSStatus status = noErr;
    for (size_t i = 0; i < fPatterns.size() && status == noErr; ++i) {
        status = AppendMenuItemTextWithCFString(menu, Value(i, kTitleKey), kMenuItemAttrIgnoreMeta,
                                                kChooseGrepPatternCommand, nullptr);
        // Copied only after its item was added, which keeps items and copies in step.
        if (status == noErr)
            shown.push_back(Adopt(CFDictionaryCreateCopy(nullptr, fPatterns[i])));
    }
    // The key doubles as the fallback text when the table has no translation.
    auto localized = [](CFStringRef key) {
        return Adopt(CFBundleCopyLocalizedString(CFBundleGetMainBundle(), key, key, CFSTR("SearchWindow")));
    };
    auto separator = [&] {
        return AppendMenuItemTextWithCFString(menu, CFSTR("-"), kMenuItemAttrSeparator, 0, nullptr);
    };
    if (canMakeNewPattern && status == noErr) {
        // No separator without patterns, as it would then be the menu's first item.
        if (!shown.empty())
            status = separator();
        if (status == noErr)
            status = AppendMenuItemTextWithCFString(menu, localized(CFSTR("Save Pattern\u2026")),
                                                    kMenuItemAttrIgnoreMeta, kSaveGrepPatternCommand, nullptr);
    }
    if (canManagePatterns && status == noErr) {
        // When the save command is present, the separator is already there.
        if (!shown.empty() && !canMakeNewPattern)
            status = separator();
        if (status == noErr)
            status = AppendMenuItemTextWithCFString(menu, localized(CFSTR("Manage Patterns\u2026")),
                                                    kMenuItemAttrIgnoreMeta, kManageGrepPatternsCommand, nullptr);
    }
    return status;
}

// Drops the kept copies together with the items. PrepareMenu calls it first, so preparing a menu
// twice does not double its contents; for a menu never prepared the erase does nothing.
void XQGrepPatternManager::CleanupPatternMenu(MenuRef menu) {
    fMenuPatterns.erase(menu);
    if (const UInt16 count = CountMenuItems(menu))
        DeleteMenuItems(menu, 1, count);
}

OSStatus XQGrepPatternManager::ExtractPatternFromMenu(MenuRef menu, MenuItemIndex item, CFStringRef* search,
                                                      CFStringRef* replace) const {
    auto found = fMenuPatterns.find(menu);
    // Menu items count from 1, and 0 means none was chosen. Items past the patterns are the
    // separator and the commands: with three patterns, item 3 reads copy 2 and item 5 is refused.
    if (found == fMenuPatterns.end() || item == 0 || item > found->second.size())
        return menuItemNotFoundErr;
    CFDictionaryRef entry = found->second[item - 1];
    auto value = [&](CFStringRef key) {
        auto text = static_cast<CFStringRef>(CFDictionaryGetValue(entry, key));
        return text && CFGetTypeID(text) == CFStringGetTypeID() ? text : CFSTR("");
    };
    // The strings belong to the menu's copies and stay valid until the menu is cleaned up or
    // prepared again.
    if (search)
        *search = value(kSearchKey);
    if (replace)
        *replace = value(kReplaceKey);
    return noErr;
}

OSStatus SaveFindStringsAsGrepPattern(CFStringRef name, CTextStorage* search, CTextStorage* replace) {
    OSStatus status = paramErr;
    if (name && CFStringGetLength(name) > 0 && search && replace) {
        status = noErr;
        auto searchText = Adopt(search->CopyText(&status));
        // Skipped when the first copy failed, so its error code is not overwritten.
        auto replaceText = searchText ? Adopt(replace->CopyText(&status)) : ObjectRef<CFStringRef>();
        if (searchText && replaceText) {
            XQGrepPatternManager& manager = XQGrepPatternManager::Shared();
            // A name already in the list has its texts replaced, so saving twice under one name
            // does not add a second entry.
            const size_t existing = manager.IndexOfPatternWithName(name);
            status = existing == XQGrepPatternManager::kNotFound
                         ? manager.AddPattern(name, searchText, replaceText)
                         : manager.SetPatternAtIndex(existing, name, searchText, replaceText);
        } else if (status == noErr) {
            // A missing text without an error code still has to count as a failure.
            status = memFullErr;
        }
    }
    // Sounds for every failure, including an empty name.
    if (status != noErr)
        PlayAlertSound();
    return status;
}
