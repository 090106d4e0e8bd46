/*
 * Keeps the file filters in memory as an array of mutable dictionaries and mirrors them in a
 * property list document. Initialize creates the shared instance and loads it; from then on
 * lookups use memory alone, while adding, removing or updating a stored filter changes the array
 * first and then rewrites the whole document through Save. The folders come from callbacks that
 * must be set before Initialize, or no document is found. Just those callbacks are guarded by a
 * lock; the array and the listener list are not, so callers must not use them from several threads
 * at once.
 */
#include "files/FileFilterStorage.h"

#include "CoreFoundation/CFData.h"
#include "CoreFoundation/CFNumber.h"
#include "CoreFoundation/CFPropertyList.h"
#include "CoreFoundation/NSLog.h"
#include "CoreServices/FileErrors.h"
#include "Posix/AtomicFileReplacement.h"
#include "files/FileFilterFormat.h"
#include "files/OwnedCF.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <mutex>

const char* const kFileFiltersFileName = "FileFilters.plist";
FileFilterStorage* gFileFilterStorage = nullptr;

namespace {

const CFStringRef kDocumentTypeKey = CFSTR("com.orvane.DocumentType");
const CFStringRef kDocumentFormatVersionKey = CFSTR("com.orvane.DocumentFormatVersion");
const CFStringRef kDocumentTypeValue = CFSTR("FileFilters");
const CFStringRef kFiltersKey = CFSTR("FileFilters");

std::mutex gFoldersLock;
FileFilterStorageFolders gFolders;

// Returns a copy, so the callbacks are called after the lock is released and may themselves set
// the folders without a deadlock.
FileFilterStorageFolders Folders() {
    std::lock_guard<std::mutex> hold(gFoldersLock);
    return gFolders;
}

OSStatus DataFolder(std::string* path) {
    auto folders = Folders();
    return folders.dataFolder ? folders.dataFolder(path) : dirNFErr;
}

bool Exists(const std::string& path) {
    struct stat info {};
    return stat(path.c_str(), &info) == 0;
}

// Tolerates entries that are not dictionaries and IDs that are not strings, so a search can run
// over whatever a document held.
bool IDEquals(CFTypeRef filter, CFStringRef uniqueID) {
    if (!filter || CFGetTypeID(filter) != CFDictionaryGetTypeID())
        return false;
    CFTypeRef stored = CFDictionaryGetValue(static_cast<CFDictionaryRef>(filter), kFilterUniqueIDKey);
    if (!stored || CFGetTypeID(stored) != CFStringGetTypeID())
        stored = CFSTR("");
    return CFEqual(stored, uniqueID);
}

CFStringRef StringValue(CFDictionaryRef dictionary, CFStringRef key) {
    CFTypeRef value = CFDictionaryGetValue(dictionary, key);
    return value && CFGetTypeID(value) == CFStringGetTypeID() ? static_cast<CFStringRef>(value) : nullptr;
}

OSErr StatusOfErrno(int error) { return error == ENOSPC ? dskFulErr : error == EACCES ? wrPermErr : ioErr; }

}  // namespace

void SetFileFilterStorageFolders(const FileFilterStorageFolders& folders) {
    std::lock_guard<std::mutex> hold(gFoldersLock);
    gFolders = folders;
}

FileFilterStorage::FileFilterStorage()
    : fFilters(CFArrayCreateMutable(kCFAllocatorDefault, 0, &kCFTypeArrayCallBacks)) {}

FileFilterStorage::~FileFilterStorage() {
    if (fFilters)
        CFRelease(fFilters);
}

OSErr FileFilterStorage::Initialize() {
    if (gFileFilterStorage)
        return noErr;
    // The instance is set before loading, so it stays usable with an empty list when Load returns
    // an error. Calling Initialize again returns noErr without reading anything.
    gFileFilterStorage = new FileFilterStorage();
    return gFileFilterStorage->Load();
}

// Nothing is saved here, because each change to a stored filter was already written when it was
// made. Clearing the pointer lets a later Initialize start afresh.
void FileFilterStorage::Terminate() {
    delete gFileFilterStorage;
    gFileFilterStorage = nullptr;
}

OSErr FileFilterStorage::Load() {
    std::string folder;
    OSErr result = static_cast<OSErr>(DataFolder(&folder));
    if (result == noErr) {
        std::string path = folder + "/" + kFileFiltersFileName;
        // The support folder is tried when the data folder is unavailable or has no document, not
        // when its document exists but can't be read.
        if (!Exists(path))
            result = fnfErr;
        else
            ReadDocument(path);
    }
    if (result == noErr)
        return noErr;
    auto folders = Folders();
    std::string support;
    if (!folders.supportFolder || folders.supportFolder(&support) != noErr)
        return result;
    // Filters read from the support folder move to the data folder with the next save, since Save
    // writes nowhere else. If neither folder has a document, the first error is returned.
    std::string fallback = support + "/" + kFileFiltersFileName;
    return Exists(fallback) ? ReadDocument(fallback) : result;
}

// Appends to fFilters without clearing it, so it must run on an empty list or the filters would
// double. Filters are added only once the whole document has passed its checks; a failed read adds
// none.
OSErr FileFilterStorage::ReadDocument(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    std::string bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    OSErr result = noErr;
    auto data = Own(CFDataCreate(kCFAllocatorDefault, reinterpret_cast<const UInt8*>(bytes.data()),
                                 static_cast<CFIndex>(bytes.size())));
    auto root = Own(data && file ? CFPropertyListCreateWithData(kCFAllocatorDefault, data.get(), 0, nullptr, nullptr)
                                 : nullptr);
    if (!file)
        result = ioErr;
    else if (!root || CFGetTypeID(root.get()) != CFDictionaryGetTypeID())
        result = coreFoundationUnknownErr;
    // Borrowed from root, which must stay alive until the loop below has copied the filters.
    CFArrayRef filters = nullptr;
    if (result == noErr) {
        auto dictionary = static_cast<CFDictionaryRef>(root.get());
        CFStringRef type = StringValue(dictionary, kDocumentTypeKey);
        CFTypeRef array = CFDictionaryGetValue(dictionary, kFiltersKey);
        if (!type || !CFEqual(type, kDocumentTypeValue))
            result = kFileFiltersWrongDocumentTypeErr;
        else if (!array || CFGetTypeID(array) != CFArrayGetTypeID())
            result = kFileFiltersNoFilterArrayErr;
        else
            filters = static_cast<CFArrayRef>(array);
    }
    if (result != noErr) {
        // Kept aside, so that the next save does not write over the filters it
        // may hold; an earlier damaged document keeps its own name.
        std::string aside = path + " (damaged)";
        // For "FileFilters.plist" the names tried are "FileFilters.plist (damaged)", then
        // "(damaged 2)", "(damaged 3)" and so on, until one is free.
        for (int n = 2; Exists(aside); ++n)
            aside = path + " (damaged " + std::to_string(n) + ")";
        if (std::rename(path.c_str(), aside.c_str()) == 0) {
            fKeptAside = aside;
            fKeptAsideReason = result;
        }
        NSLog(NSSTR("The file filters document could not be read (%d); it was moved to %s."), int(result),
              aside.c_str());
        return result;
    }
    for (CFIndex i = 0; i < CFArrayGetCount(filters); ++i) {
        CFTypeRef filter = CFArrayGetValueAtIndex(filters, i);
        // Skipping other types keeps fFilters purely dictionaries, which the casts in the lookups
        // and the sort rely on.
        if (!filter || CFGetTypeID(filter) != CFDictionaryGetTypeID())
            continue;
        // The copy must be mutable, because UpdateFilter edits the stored dictionary in place.
        auto copy = Own(CFDictionaryCreateMutableCopy(kCFAllocatorDefault, 0, static_cast<CFDictionaryRef>(filter)));
        if (copy)
            CFArrayAppendValue(fFilters, copy.get());
    }
    return noErr;
}

// Writes the full list every time, always to the data folder. A failure leaves the filters in
// memory as they are, so the next successful save includes them.
OSErr FileFilterStorage::Save() {
    std::string folder;
    OSErr result = static_cast<OSErr>(DataFolder(&folder));
    if (result != noErr)
        return dirNFErr;
    auto filters = Own(CFArrayCreateCopy(kCFAllocatorDefault, fFilters));
    SInt32 version = 1;
    auto versionNumber = Own(CFNumberCreate(kCFAllocatorDefault, kCFNumberSInt32Type, &version));
    if (!filters || !versionNumber)
        return coreFoundationUnknownErr;
    const void* keys[] = {kDocumentTypeKey, kDocumentFormatVersionKey, kFiltersKey};
    const void* values[] = {kDocumentTypeValue, versionNumber.get(), filters.get()};
    auto root = Own(CFDictionaryCreate(kCFAllocatorDefault, keys, values, 3, &kCFTypeDictionaryKeyCallBacks,
                                       &kCFTypeDictionaryValueCallBacks));
    auto data = Own(root ? CFPropertyListCreateData(kCFAllocatorDefault, root.get(), kCFPropertyListBinaryFormat_v1_0,
                                                    0, nullptr)
                         : nullptr);
    if (!data)
        return coreFoundationUnknownErr;
    // Each step runs only if the one before returned 0, so commit is never reached after a failed
    // write. The first errno is what gets translated into the status.
    StAtomicFileReplacement replacement(folder + "/" + kFileFiltersFileName);
    int error = replacement.begin();
    if (error == 0)
        error = replacement.write(CFDataGetBytePtr(data.get()), static_cast<size_t>(CFDataGetLength(data.get())));
    if (error == 0)
        error = replacement.commit();
    return error == 0 ? noErr : StatusOfErrno(error);
}

CFIndex FileFilterStorage::IndexOfFirstFilter(CFStringRef uniqueID) const {
    for (CFIndex i = 0; i < CFArrayGetCount(fFilters); ++i)
        if (IDEquals(CFArrayGetValueAtIndex(fFilters, i), uniqueID))
            return i;
    return kCFNotFound;
}

// If several filters share an ID, the last one is returned, whereas IndexOfFirstFilter picks the
// first. An unknown ID gives null with *err still noErr, so callers must test the result as well.
// The caller owns the returned copy.
CFDictionaryRef FileFilterStorage::CopyFilterForUniqueID(CFStringRef uniqueID, OSErr* err) const {
    if (err)
        *err = noErr;
    if (!uniqueID)
        return nullptr;
    CFDictionaryRef found = nullptr;
    for (CFIndex i = 0; i < CFArrayGetCount(fFilters); ++i) {
        CFTypeRef filter = CFArrayGetValueAtIndex(fFilters, i);
        CFTypeRef stored = CFDictionaryGetValue(static_cast<CFDictionaryRef>(filter), kFilterUniqueIDKey);
        if (stored && CFEqual(stored, uniqueID))
            found = static_cast<CFDictionaryRef>(filter);
    }
    if (found)
        return CFDictionaryCreateCopy(kCFAllocatorDefault, found);
    // The current criteria are not in the array, so a dictionary with just the ID and name stands
    // for them, without mode or terms.
    if (!CFEqual(uniqueID, kCurrentCriteriaFilterID))
        return nullptr;
    const void* keys[] = {kFilterUniqueIDKey, kFilterNameKey};
    const void* values[] = {kCurrentCriteriaFilterID, kCurrentCriteriaFilterName};
    return CFDictionaryCreate(kCFAllocatorDefault, keys, values, 2, &kCFTypeDictionaryKeyCallBacks,
                              &kCFTypeDictionaryValueCallBacks);
}

// Null means that no filter has this ID; a filter without a string name gives an empty string
// instead. The caller releases the result.
CFStringRef FileFilterStorage::CopyNameForUniqueID(CFStringRef uniqueID) const {
    if (!uniqueID)
        return nullptr;
    CFIndex index = IndexOfFirstFilter(uniqueID);
    if (index == kCFNotFound)
        return nullptr;
    CFStringRef name = StringValue(static_cast<CFDictionaryRef>(CFArrayGetValueAtIndex(fFilters, index)), kFilterNameKey);
    return CFStringCreateCopy(kCFAllocatorDefault, name ? name : CFSTR(""));
}

bool FileFilterStorage::GetFilterRecordForUniqueID(CFStringRef uniqueID, AERecord* out, OSErr* err) const {
    *err = noErr;
    if (!uniqueID || CFStringGetLength(uniqueID) == 0) {
        *err = paramErr;
        return false;
    }
    // Answered before the lookup, because the dictionary for the current criteria has no terms to
    // convert. The caller gets an empty record and must dispose of it.
    if (CFEqual(uniqueID, kCurrentCriteriaFilterID)) {
        *err = AECreateList(nullptr, 0, true, out);
        return *err == noErr;
    }
    auto filter = Own(CopyFilterForUniqueID(uniqueID, err));
    // For an unknown ID this returns false with *err at noErr, so false alone doesn't mean that an
    // error was set.
    if (!filter)
        return false;
    *err = FileFilterRecordFromDictionary(filter.get(), out);
    return *err == noErr;
}

// Does not look for an existing filter with the same ID; a second one is simply appended. The
// filter stays in memory even if the save fails.
OSErr FileFilterStorage::AddFilter(CFDictionaryRef filter) {
    if (!filter || !StringValue(filter, kFilterUniqueIDKey))
        return paramErr;
    auto copy = Own(CFDictionaryCreateMutableCopy(kCFAllocatorDefault, 0, filter));
    if (!copy)
        return coreFoundationUnknownErr;
    CFArrayAppendValue(fFilters, copy.get());
    return Save();
}

// Replaces the name, mode and terms of the stored filter and leaves its other keys, such as the
// numeric ID, alone. Listeners are told even when nothing was stored, as with the current criteria
// or an unknown ID, and also when the save failed.
OSErr FileFilterStorage::UpdateFilter(CFDictionaryRef filter) {
    if (!filter)
        return paramErr;
    OSErr saved = noErr;
    CFStringRef uniqueID = StringValue(filter, kFilterUniqueIDKey);
    if (uniqueID && !CFEqual(uniqueID, kCurrentCriteriaFilterID)) {
        CFIndex index = IndexOfFirstFilter(uniqueID);
        if (index != kCFNotFound) {
            auto stored = static_cast<CFMutableDictionaryRef>(
                const_cast<void*>(CFArrayGetValueAtIndex(fFilters, index)));
            for (CFStringRef key : {kFilterNameKey, kFilterModeKey, kFilterTermsKey}) {
                CFTypeRef value = CFDictionaryGetValue(filter, key);
                // A key absent from the edited filter is removed from the stored one, so a caller
                // must pass the complete filter, not just its changes.
                if (value)
                    CFDictionarySetValue(stored, key, value);
                else
                    CFDictionaryRemoveValue(stored, key);
            }
            saved = Save();
        }
    }
    // A listener may add or remove listeners while being called, which would invalidate an
    // iterator over fListeners. Walking a copy avoids this, and the lookup before each call skips
    // those removed meanwhile. One added during the walk is first told of the next edit.
    std::vector<FileFilterStorageListener*> listeners = fListeners;
    for (FileFilterStorageListener* listener : listeners)
        if (std::find(fListeners.begin(), fListeners.end(), listener) != fListeners.end())
            listener->FileFilterWasEdited(filter);
    return saved;
}

// Removes just the first match. The document is rewritten even when nothing matched.
OSErr FileFilterStorage::RemoveFilter(CFStringRef uniqueID) {
    CFIndex index = IndexOfFirstFilter(uniqueID ? uniqueID : CFSTR(""));
    if (index != kCFNotFound)
        CFArrayRemoveValueAtIndex(fFilters, index);
    return Save();
}

// The index passed to visit is the position in name order, not in fFilters, so it must not be used
// to address the stored array.
void FileFilterStorage::EnumerateFiltersByName(
    const std::function<void(CFDictionaryRef filter, CFIndex index, bool* stop)>& visit) {
    std::vector<CFDictionaryRef> snapshot;
    for (CFIndex i = 0; i < CFArrayGetCount(fFilters); ++i)
        snapshot.push_back(static_cast<CFDictionaryRef>(CFArrayGetValueAtIndex(fFilters, i)));
    // The snapshot holds bare pointers. This array retains the filters, so visit may remove one
    // without leaving a dangling entry.
    auto held = Own(CFArrayCreateCopy(kCFAllocatorDefault, fFilters));  // the filters live through the walk
    // The comparison orders digits by value, so "Filter 2" comes before "Filter 10". Filters with
    // equal names keep their stored order.
    std::stable_sort(snapshot.begin(), snapshot.end(), [](CFDictionaryRef a, CFDictionaryRef b) {
        CFStringRef nameA = StringValue(a, kFilterNameKey);
        CFStringRef nameB = StringValue(b, kFilterNameKey);
        return (nameA ? nameA : CFSTR(""))->localizedStandardCompare(nameB ? nameB : CFSTR("")) == NSOrderedAscending;
    });
    bool stop = false;
    for (size_t i = 0; i < snapshot.size() && !stop; ++i)
        visit(snapshot[i], static_cast<CFIndex>(i), &stop);
}

// Null and repeated registrations are ignored, so a listener is called once per edit. The list
// doesn't own its listeners; each must be removed before it is destroyed.
void FileFilterStorage::AddListener(FileFilterStorageListener* listener) {
    if (listener && std::find(fListeners.begin(), fListeners.end(), listener) == fListeners.end())
        fListeners.push_back(listener);
}

void FileFilterStorage::RemoveListener(FileFilterStorageListener* listener) {
    fListeners.erase(std::remove(fListeners.begin(), fListeners.end(), listener), fListeners.end());
}
