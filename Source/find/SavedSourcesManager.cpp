/*
 * Keeps the saved search sets in memory and mirrors them to a property list in the preferences
 * folder. CreateInstance makes the single manager and loads the file through AddEntry, with
 * broadcasting off and without saving. Later changes alter the list, broadcast the entry concerned
 * and write the whole file again. Titles are the only key: lookup, replacing and deleting all go
 * through SavedSourceTitlesEqual.
 */
#include "find/SavedSourcesManager.h"

#include "CoreFoundation/CFDictionary.h"
#include "CoreFoundation/CFPropertyList.h"
#include "CoreFoundation/CFURL.h"
#include "CoreServices/Files.h"
#include "foundation/AppUtilities.h"
#include "foundation/CFUtilities.h"

#include <algorithm>


namespace {

constexpr OSStatus kCannotMakeListErr = -4960;
const CFStringRef kFileName = CFSTR("Saved Search Sets.plist");
const CFStringRef kSetsKey = CFSTR("SavedSources");
const CFStringRef kTitleKey = CFSTR("MenuTitle");
const CFStringRef kSourcesKey = CFSTR("ListOfSources");

// Owns the manager; pointers from GetInstance and to its entries end with DestroyInstance.
std::unique_ptr<SavedSourcesManager> gManager;

// Gives a new reference the caller must release; a null array becomes an empty one, so a set
// without sources still has a list.
CFArrayRef CopyArray(CFArrayRef array) {
    return array ? CFArrayCreateCopy(nullptr, array) : CFArrayCreate(nullptr, nullptr, 0, &kCFTypeArrayCallBacks);
}

}  // namespace

// A null title equals nothing, not even another null.
bool SavedSourceTitlesEqual(CFStringRef a, CFStringRef b) {
    return a && b && CFStringCompare(a, b, kCFCompareLocalized) == kCFCompareEqualTo;
}

// --- SavedSourcesEntry --------------------------------------------------------------------------

SavedSourcesEntry::SavedSourcesEntry(CFStringRef title, CFArrayRef sources)
    : fTitle(Adopt(CFStringCreateCopy(nullptr, title ? title : CFSTR("")))), fSources(Adopt(CopyArray(sources))) {}

CFStringRef SavedSourcesEntry::CopyMenuTitle() const { return CFStringCreateCopy(nullptr, fTitle); }

CFArrayRef SavedSourcesEntry::CopyListOfSources() const { return CopyArray(fSources); }

// The copy is made before the old list is replaced, so later changes to the caller's array do not
// reach the entry.
void SavedSourcesEntry::SetListOfSources(CFArrayRef sources) { fSources = Adopt(CopyArray(sources)); }

// --- SavedSourcesManager ------------------------------------------------------------------------

OSStatus SavedSourcesManager::CreateInstance() {
    if (gManager)
        return paramErr;
    // The manager is in place before loading and stays there when Load returns an error, so
    // GetInstance works either way.
    gManager.reset(new SavedSourcesManager);
    return gManager->Load();
}

SavedSourcesManager* SavedSourcesManager::GetInstance() { return gManager.get(); }

void SavedSourcesManager::DestroyInstance() { gManager.reset(); }

// Builds the address without asking whether the file exists, since Save needs it before the first
// file is written. The preferences folder is created if missing.
CFURLRef SavedSourcesManager::CopyFileURL(OSStatus* err) {
    OSErr found = noErr;
    FSRef folder;
    FSRefInitFindFolder(&folder, &found, kUserDomain, kPreferencesFolderType, true);
    *err = found;
    if (found)
        return nullptr;
    auto folderURL = Adopt(CFURLCreateFromFSRef(nullptr, &folder));
    if (!folderURL) {
        *err = fnfErr;
        return nullptr;
    }
    return CFURLCreateCopyAppendingPathComponent(nullptr, folderURL, kFileName, false);
}

// Adds to the entries already held and does not clear them, so a second call would list the sets
// twice.
OSStatus SavedSourcesManager::Load() {
    StopBroadcasting();
    // Its destructor turns broadcasting on again at every return below, early ones included.
    struct Resume {
        CBroadcaster* broadcaster;
        ~Resume() { broadcaster->StartBroadcasting(); }
    } resume{this};
    OSStatus err = noErr;
    auto url = Adopt(CopyFileURL(&err));
    FSRef file;
    // An FSRef can only be made for an existing file, so this is also the test for a first start.
    if (!url || !CFURLGetFSRef(url, &file))
        return noErr;  // no file: no sets
    auto root = Adopt(CFDictionaryCreateFromPropertyListURL(nullptr, url, &err));
    if (!root)
        return err;
    auto sets = static_cast<CFArrayRef>(CFDictionaryGetValue(root, kSetsKey));
    if (!sets || CFGetTypeID(sets) != CFArrayGetTypeID())
        return kCannotMakeListErr;
    for (CFIndex i = 0; i < CFArrayGetCount(sets); ++i) {
        auto set = static_cast<CFDictionaryRef>(CFArrayGetValueAtIndex(sets, i));
        // A set of the wrong shape is passed over alone; the sets after it are still read.
        if (!set || CFGetTypeID(set) != CFDictionaryGetTypeID() || CFDictionaryContainsKey(set, CFSTR("SourceList")))
            continue;
        auto title = static_cast<CFStringRef>(CFDictionaryGetValue(set, kTitleKey));
        auto sources = static_cast<CFArrayRef>(CFDictionaryGetValue(set, kSourcesKey));
        // The title is required, but missing sources are accepted and become an empty list.
        if (!title || CFGetTypeID(title) != CFStringGetTypeID() ||
            (sources && CFGetTypeID(sources) != CFArrayGetTypeID()))
            continue;
        // Passing false keeps the file from being rewritten for each set while it is being read.
        AddEntry(title, sources, false);
    }
    return noErr;
}

// Builds the whole tree before touching the file, so a failure to make any part of it leaves the
// file as it was.
OSStatus SavedSourcesManager::Save() const {
    auto sets = Adopt(CFArrayCreateMutable(nullptr, 0, &kCFTypeArrayCallBacks));
    if (!sets)
        return kCannotMakeListErr;
    for (const auto& entry : fEntries) {
        const void* keys[] = {kTitleKey, kSourcesKey};
        const void* values[] = {entry->GetTitle(), entry->GetListOfSources()};
        auto set = Adopt(CFDictionaryCreate(nullptr, keys, values, 2, &kCFTypeDictionaryKeyCallBacks,
                                            &kCFTypeDictionaryValueCallBacks));
        if (!set)
            return kCannotMakeListErr;
        // The array retains the dictionary, so the local reference can go at the end of each pass.
        CFArrayAppendValue(sets, set.Get());
    }
    const void* rootKeys[] = {kSetsKey};
    const void* rootValues[] = {sets.Get()};
    auto root = Adopt(CFDictionaryCreate(nullptr, rootKeys, rootValues, 1, &kCFTypeDictionaryKeyCallBacks,
                                         &kCFTypeDictionaryValueCallBacks));
    if (!root)
        return kCannotMakeListErr;
    OSStatus err = noErr;
    auto url = Adopt(CopyFileURL(&err));
    // The path step can fail without setting err, hence the fallback to a folder error.
    if (!url)
        return err ? err : OSStatus(dirNFErr);
    // Written beside the old file and moved over it: a failed write keeps the old sets.
    return CFPropertyListWriteToURL(root.Get(), url, kCFPropertyListBinaryFormat_v1_0);
}

// Returns the first match in stored order; AddEntry does not prevent equal titles.
SavedSourcesEntry* SavedSourcesManager::Find(CFStringRef title) const {
    for (const auto& entry : fEntries)
        if (SavedSourceTitlesEqual(entry->GetTitle(), title))
            return entry.get();
    return nullptr;
}

void SavedSourcesManager::AddEntry(CFStringRef title, CFArrayRef sources, bool save) {
    // Callers that want unique titles must ask HasEntry first, as the sheet's Save button does.
    // The entry joins the list before the message, so listeners already find it there.
    fEntries.push_back(std::make_unique<SavedSourcesEntry>(title, sources));
    BroadcastMessageWithTransientData(kMsgSavedSourceAdded, nullptr, fEntries.back().get());
    if (save)
        Save();
}

// An unknown title adds nothing and sends no message, though the file is still written.
void SavedSourcesManager::ReplaceSources(CFStringRef title, CFArrayRef sources) {
    if (SavedSourcesEntry* entry = Find(title)) {
        entry->SetListOfSources(sources);
        BroadcastMessageWithTransientData(kMsgSavedSourceUpdated, nullptr, entry);
    }
    Save();
}

void SavedSourcesManager::DeleteEntry(CFStringRef title) {
    auto found = std::find_if(fEntries.begin(), fEntries.end(),
                              [&](const auto& entry) { return SavedSourceTitlesEqual(entry->GetTitle(), title); });
    if (found != fEntries.end()) {
        // Sent before the erase, which destroys the entry the message points to.
        BroadcastMessageWithTransientData(kMsgSavedSourceDeleted, nullptr, found->get());
        fEntries.erase(found);
    }
    Save();
}

bool SavedSourcesManager::HasEntry(CFStringRef title) const { return Find(title) != nullptr; }

// The pointers lead to separately allocated entries, so adding sets does not disturb them;
// deleting a set ends its pointer.
std::vector<SavedSourcesEntry*> SavedSourcesManager::CopyEntriesSortedByName() const {
    std::vector<SavedSourcesEntry*> sorted;
    for (const auto& entry : fEntries)
        sorted.push_back(entry.get());
    // Stable, so sets with equal titles keep their stored order.
    std::stable_sort(sorted.begin(), sorted.end(), [](SavedSourcesEntry* a, SavedSourcesEntry* b) {
        return CFStringCompare(a->GetTitle(), b->GetTitle(), kCFCompareLocalized) == kCFCompareLessThan;
    });
    return sorted;
}

// Appends after whatever the menu already holds. The first failure stops the loop and leaves the
// items added so far.
OSStatus SavedSourcesManager::FillMenu(MenuRef menu) const {
    for (SavedSourcesEntry* entry : CopyEntriesSortedByName())
        if (OSStatus err = AppendMenuItemTextWithCFString(menu, entry->GetTitle(), kMenuItemAttrIgnoreMeta, 0, nullptr))
            return err;
    return noErr;
}
