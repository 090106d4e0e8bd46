/*
 * Keeps the state of documents, such as selections, folds and markers, in two places: extended
 * attributes of the file itself and one central property list. CopyEntry looks at the attribute
 * first and then at the store, SetEntry writes to both, and RemoveEntries clears both; the typed
 * methods at the end only pass their entry to these three. The store is read at first need, kept
 * in memory under fMutex and written out whole after a change. Its entries are keyed by URL text
 * and also carry the file's device and inode, by which the entry of a moved file is found again.
 */
#include "documents/DocumentStateStorageManager.h"

#include "CoreServices/FileErrors.h"
#include "CoreServices/Folders.h"
#include "documents/StoredDocumentValues.h"
#include "foundation/CFUtilities.h"
#include "foundation/ExtendedAttributes.h"
#include "foundation/ObjectRef.h"

#include <cerrno>
#include <cstdio>
#include <sys/stat.h>
#include <vector>

namespace {

using Entry = DocumentStateStorageManager::Entry;

const char kStoreFileName[] = "Document State.plist";
const char kDamagedSuffix[] = ".damaged";
const char kWarning[] = "Document state";

const CFStringRef kVersionKey = CFSTR("Version");
const CFStringRef kDocumentsKey = CFSTR("Documents");
const CFStringRef kDeviceKey = CFSTR("Device");
const CFStringRef kInodeKey = CFSTR("Inode");
constexpr SInt64 kStoreVersion = 1;

// CFGetTypeID must not be given null, so whoever calls one of these checks has to test for null
// first.
bool IsData(CFTypeRef value) { return CFGetTypeID(value) == CFDataGetTypeID(); }
bool IsDictionary(CFTypeRef value) { return CFGetTypeID(value) == CFDictionaryGetTypeID(); }
bool IsAnything(CFTypeRef) { return true; }

// How one kind of entry is stored. The same isValid check is applied to values read from either
// place and to values about to be written, so callers can rely on the type they get back.
struct EntryInfo {
    CFStringRef key;        // in the central store
    CFStringRef attribute;  // or null
    bool (*isValid)(CFTypeRef value);
    // When false, SetEntry refuses the entry with paramErr; it can still be read and removed.
    bool writable;
};

// The enumerator's value is the index into the table, so the rows must stand in the order of
// Entry, and a new entry needs its row at the same position.
const EntryInfo& InfoFor(Entry entry) {
    static const EntryInfo kTable[] = {
        {CFSTR("StateData"), nullptr, IsData, true},
        {CFSTR("State"), CFSTR("com.orvane:ZendrelStateData"), IsDictionary, true},
        {CFSTR("SelectionRanges"), CFSTR("com.orvane:ZendrelSelectionRanges"), IsStoredRangeArray, true},
        {CFSTR("FoldRanges"), CFSTR("com.orvane:ZendrelFoldRanges"), IsStoredRangeArray, true},
        {CFSTR("MPWState"), nullptr, IsAnything, false},
        {CFSTR("MD"), nullptr, IsAnything, false},
        {CFSTR("Markers"), CFSTR("com.orvane:ZendrelMarkerData"), IsStoredMarkerArray, true},
    };
    return kTable[static_cast<int>(entry)];
}

std::string EntryName(Entry entry) { return CFStringGetUTF8(InfoFor(entry).key); }

// The local path of a file URL ("" for other URLs).
std::string LocalPath(CFURLRef file) {
    if (!file || !file->isFileURL())
        return {};
    return _CFURLGetFileSystemPath(file);
}

// The key of the file in the central store: the absolute URL's text, a file
// URL rebuilt from its path, a remote URL without its password.
ObjectRef<CFStringRef> KeyForURL(CFURLRef file) {
    // Rebuilding the URL from the path gives the same key to file URLs that are written
    // differently but lead to the same path. Without that, state saved through one form would not
    // be found by key through the other.
    std::string path = LocalPath(file);
    if (!path.empty()) {
        auto url = Adopt(CFURLCreateFromFileSystemRepresentation(
            nullptr, reinterpret_cast<const UInt8*>(path.data()), static_cast<CFIndex>(path.size()), false));
        // CFURLGetString hands over no reference of its own, so the string is put into an
        // ObjectRef directly and not through Adopt, which is for created or copied objects.
        return url ? ObjectRef<CFStringRef>(CFURLGetString(url)) : nullptr;
    }
    auto absolute = Adopt(CFURLCopyAbsoluteURL(file));
    if (!absolute)
        return nullptr;
    const CFRange password = absolute->parts().password;
    // A URL without a password has no location here, and its text is used unchanged.
    if (password.location < 1)
        return ObjectRef<CFStringRef>(CFURLGetString(absolute));
    std::u16string text(absolute->text());
    text.erase(static_cast<size_t>(password.location - 1), static_cast<size_t>(password.length + 1));
    return Adopt(CFStringCreateWithCharacters(nullptr, reinterpret_cast<const UniChar*>(text.data()),
                                              static_cast<CFIndex>(text.size())));
}

// Gives false for an empty path, as remote URLs have, and for a file that cannot be examined; the
// outputs are then not set. Because stat follows symbolic links, the numbers are those of the
// link's target.
bool FileIdentity(const std::string& path, UInt64* device, UInt64* inode) {
    struct stat info;
    if (path.empty() || stat(path.c_str(), &info) != 0)
        return false;
    *device = info.st_dev;
    *inode = info.st_ino;
    return true;
}

// The path of a stored key when it is a file URL ("" otherwise).
std::string PathOfKey(CFStringRef key) {
    auto url = Adopt(CFURLCreateWithString(nullptr, key, nullptr));
    return url ? LocalPath(url) : std::string();
}

// Reading, writing and removing all ask this same question. Where URLShouldWriteExtendedAttributes
// says no, an attribute already on the file is therefore neither read nor removed.
bool UsesAttributes(CFURLRef file, Entry entry) {
    return InfoFor(entry).attribute && !LocalPath(file).empty() && URLShouldWriteExtendedAttributes(file);
}

// The attribute's value when it is there and in its form.
CFPropertyListRef CopyAttributeValue(CFURLRef file, Entry entry) {
    // UsesAttributes must have said yes before this is called, since info.attribute is null for
    // some entries.
    const EntryInfo& info = InfoFor(entry);
    OSStatus status = noErr;
    // The status is not looked at: an attribute that is absent and one that cannot be read both
    // give null, and CopyEntry then turns to the central store.
    auto data = Adopt(CFURLCopyExtendedAttribute(file, true, info.attribute, &status));
    if (!data)
        return nullptr;
    auto list = Adopt(CFPropertyListCreateWithData(nullptr, data, kCFPropertyListImmutable, nullptr, nullptr));
    if (!list || !info.isValid(list.Get())) {
        LogStoredDataWarning(kWarning, "ignoring the malformed attribute \"" + CFStringGetUTF8(info.attribute) +
                                           "\" of \"" + LocalPath(file) + "\"");
        return nullptr;
    }
    // The reference passes to the caller, who must release it.
    return list.Detach();
}

void WriteAttributeValue(CFURLRef file, Entry entry, CFPropertyListRef value) {
    // A null value means removal. Failures are only logged, because the central store receives the
    // same change and its result is the one callers get.
    const EntryInfo& info = InfoFor(entry);
    OSStatus status = noErr;
    if (value) {
        auto data = Adopt(CreateBinaryPropertyListData(value));
        status = data ? CFURLSetExtendedAttribute(file, info.attribute, data) : OSStatus(coreFoundationUnknownErr);
    } else {
        status = CFURLRemoveExtendedAttribute(file, info.attribute);
        // Removing an attribute that was never there counts as success. The status carries errno
        // shifted by kPOSIXErrorStatusBase, so ENODATA has to be shifted as well before comparing.
        if (status == ENODATA + kPOSIXErrorStatusBase)
            status = noErr;
    }
    if (status != noErr)
        LogStoredDataWarning(kWarning, "the attribute \"" + CFStringGetUTF8(info.attribute) + "\" of \"" +
                                           LocalPath(file) + "\" could not be changed (" + std::to_string(status) +
                                           ")");
}

// Guards the pointer gShared, not the use of the manager behind it; the manager has its own fMutex
// for the store.
std::mutex gSharedMutex;
DocumentStateStorageManager* gShared = nullptr;

}  // namespace

// The central store as it was read, with what is known of its file.
struct DocumentStateStorageManager::Store {
    enum class Condition {
        kReadable,    // read, or not there yet
        kDamaged,     // there, but not a store: set aside before the next write
        kUnreadable,  // could not be read: never written over
    };

    explicit Store(const std::string& path) : path(path) { Load(); }

    void Load() {
        // The empty dictionary is made before anything can fail, so lookups after an early return
        // simply find nothing.
        documents = Adopt(CFDictionaryCreateMutable(nullptr, 0, &kCFTypeDictionaryKeyCallBacks,
                                                    &kCFTypeDictionaryValueCallBacks));
        // An empty path means that no Application Support folder was found. Attributes can still
        // be read and written, but saving to the store reports fnfErr.
        if (path.empty()) {
            condition = Condition::kUnreadable;
            readStatus = fnfErr;
            return;
        }
        CFDataRef data = nullptr;
        OSStatus status = ReadStoredFile(path, &data);
        // The data is adopted before the status is tested, so it is released on every way out.
        auto bytes = Adopt(data);
        // A store that does not exist yet is no error: the condition stays kReadable and the first
        // Save creates the file.
        if (status == fnfErr)
            return;
        if (status != noErr) {
            // Only coreFoundationUnknownErr is taken as damage. With any other error the contents
            // may be intact, so the file is marked kUnreadable and Save will not replace it.
            condition = status == coreFoundationUnknownErr ? Condition::kDamaged : Condition::kUnreadable;
            readStatus = status;
            LogStoredDataWarning(kWarning, "the store \"" + path + "\" cannot be read (" + std::to_string(status) +
                                               ")");
            return;
        }
        auto list = Adopt(CreatePropertyListOfTypeFromData(bytes, CFDictionaryGetTypeID()));
        CFTypeRef stored = list ? CFDictionaryGetValue(static_cast<CFDictionaryRef>(list.Get()), kDocumentsKey)
                                : nullptr;
        // A property list that is no dictionary, or whose "Documents" value is missing or of
        // another type, ends up here as well as data that cannot be parsed.
        if (!stored || !IsDictionary(stored)) {
            condition = Condition::kDamaged;
            LogStoredDataWarning(kWarning, "the store \"" + path + "\" is not a document state store; it is set "
                                           "aside when state is next saved");
            return;
        }
        // The copy is shallow: entries can be added and removed, but each file's own dictionary
        // must be copied before it is changed, as SetEntry and RemoveEntries do.
        auto copy = Adopt(CFDictionaryCreateMutableCopy(nullptr, 0, static_cast<CFDictionaryRef>(stored)));
        if (copy)
            documents = copy;
    }

    // The entry of the file: under its key, or (for a file moved away from
    // where it was stored) the one recorded with its device and inode.
    CFDictionaryRef FindEntry(CFStringRef key, const std::string& localPath, CFStringRef* foundKey) const {
        *foundKey = key;
        // An entry under the file's own key always wins. If it is not a dictionary the result is
        // null and no search by identity follows. The returned dictionary and *foundKey are
        // borrowed from documents, so they may only be used under the manager's lock and until
        // that entry is replaced or removed.
        CFTypeRef entry = CFDictionaryGetValue(documents, key);
        if (entry)
            return IsDictionary(entry) ? static_cast<CFDictionaryRef>(entry) : nullptr;
        UInt64 device = 0, inode = 0;
        if (!FileIdentity(localPath, &device, &inode))
            return nullptr;
        CFIndex count = CFDictionaryGetCount(documents);
        std::vector<const void*> keys(static_cast<size_t>(count)), values(static_cast<size_t>(count));
        CFDictionaryGetKeysAndValues(documents, keys.data(), values.data());
        // There is no index by inode, so every entry may be visited; this happens only for files
        // without an entry under their own key.
        for (CFIndex index = 0; index < count; ++index) {
            CFTypeRef storedKey = keys[static_cast<size_t>(index)];
            CFTypeRef value = values[static_cast<size_t>(index)];
            if (!IsDictionary(value) || CFGetTypeID(storedKey) != CFStringGetTypeID())
                continue;
            auto candidate = static_cast<CFDictionaryRef>(value);
            UInt64 storedDevice = 0, storedInode = 0;
            // Both numbers must be stored and must match, because inode numbers are unique only
            // within one device.
            if (!GetStoredUInt64(candidate, kDeviceKey, &storedDevice) ||
                !GetStoredUInt64(candidate, kInodeKey, &storedInode) || storedDevice != device ||
                storedInode != inode)
                continue;
            std::string oldPath = PathOfKey(static_cast<CFStringRef>(storedKey));
            struct stat info;
            // lstat, unlike stat, also succeeds on a symbolic link whose target is gone, so such a
            // path still counts as occupied. Example: an entry for /a/x with device 5 and inode 70
            // is accepted for /b/x with the same numbers only once nothing can be found at /a/x.
            if (oldPath.empty() || lstat(oldPath.c_str(), &info) == 0)
                continue;  // still there: another file that happens to share the numbers
            *foundKey = static_cast<CFStringRef>(storedKey);
            return candidate;
        }
        return nullptr;
    }

    OSStatus Save() {
        // Load could not see what the file holds, so writing now could destroy the state of other
        // documents. The error from reading is returned instead.
        if (condition == Condition::kUnreadable)
            return readStatus;
        auto list = Adopt(CFDictionaryCreateMutable(nullptr, 2, &kCFTypeDictionaryKeyCallBacks,
                                                    &kCFTypeDictionaryValueCallBacks));
        if (!list)
            return coreFoundationUnknownErr;
        SetStoredInteger(list, kVersionKey, kStoreVersion);
        CFDictionarySetValue(list, kDocumentsKey, documents.Get());
        // The new contents are built before the damaged file is moved, so a failure here leaves
        // that file where it is.
        auto data = Adopt(CreateBinaryPropertyListData(list));
        if (!data)
            return coreFoundationUnknownErr;
        if (condition == Condition::kDamaged) {
            std::string aside = path + kDamagedSuffix;
            // ENOENT means the damaged file has gone in the meantime and nothing needs moving. An
            // earlier file with the ".damaged" name is replaced by rename.
            if (rename(path.c_str(), aside.c_str()) != 0 && errno != ENOENT)
                return OSStatusFromErrno(errno);
            LogStoredDataWarning(kWarning, "the damaged store was moved to \"" + aside + "\"");
            // Without this the next Save would move the good new store aside as damaged.
            condition = Condition::kReadable;
        }
        // The part before the last slash: "/a/b/Document State.plist" gives "/a/b". It is empty
        // for a file directly in the root, where no folder has to be made.
        std::string folder = path.substr(0, path.rfind('/'));
        if (!folder.empty()) {
            OSStatus status = MakeStoredFolder(folder);
            if (status != noErr)
                return status;
        }
        return WriteStoredFile(path, data);
    }

    std::string path;
    ObjectRef<CFMutableDictionaryRef> documents;
    Condition condition = Condition::kReadable;
    // The error met by Load. Save and SetEntry return it while the condition is kUnreadable.
    OSStatus readStatus = noErr;
};

// Null before CreateSharedManager and after DisposeSharedManager. The lock is released on return,
// so the caller must see to it that the manager is not disposed of while in use.
DocumentStateStorageManager* DocumentStateStorageManager::GetSharedManager() {
    std::lock_guard<std::mutex> lock(gSharedMutex);
    return gShared;
}

OSStatus DocumentStateStorageManager::CreateSharedManager() {
    std::lock_guard<std::mutex> lock(gSharedMutex);
    // A repeated call keeps the existing manager and succeeds.
    if (gShared)
        return noErr;
    std::string support = Folders::PathOf(Folders::Place::kApplicationSupport);
    // Nothing is read from disk here; the store is loaded by the first method that needs it.
    gShared = new (std::nothrow) DocumentStateStorageManager(support.empty() ? std::string()
                                                                             : support + "/" + kStoreFileName);
    return gShared ? OSStatus(noErr) : OSStatus(memFullErr);
}

void DocumentStateStorageManager::DisposeSharedManager() {
    std::lock_guard<std::mutex> lock(gSharedMutex);
    delete gShared;
    gShared = nullptr;
}

DocumentStateStorageManager::DocumentStateStorageManager(std::string centralStorePath)
    : fStorePath(std::move(centralStorePath)) {}

DocumentStateStorageManager::~DocumentStateStorageManager() = default;

CFPropertyListRef DocumentStateStorageManager::CopyEntry(CFURLRef file, Entry entry) {
    if (!file)
        return nullptr;
    // A valid attribute is preferred to the store. A missing or malformed one falls through to the
    // central entry, which SetEntry writes as well.
    if (UsesAttributes(file, entry))
        if (CFPropertyListRef value = CopyAttributeValue(file, entry))
            return value;
    ObjectRef<CFStringRef> key = KeyForURL(file);
    if (!key)
        return nullptr;
    std::lock_guard<std::mutex> lock(fMutex);
    // Loading happens under the lock, so two threads cannot both read the file and replace each
    // other's store.
    if (!fStore)
        fStore = std::make_unique<Store>(fStorePath);
    CFStringRef foundKey = nullptr;
    CFDictionaryRef stored = fStore->FindEntry(key, LocalPath(file), &foundKey);
    CFTypeRef value = stored ? CFDictionaryGetValue(stored, InfoFor(entry).key) : nullptr;
    if (!value)
        return nullptr;
    if (!InfoFor(entry).isValid(value)) {
        LogStoredDataWarning(kWarning, "ignoring the malformed stored " + EntryName(entry) + " of " +
                                           CFStringGetUTF8(key));
        return nullptr;
    }
    // The value belongs to the store and could be released by another thread once the lock is
    // gone. The caller gets a reference of its own and must release it.
    return CFRetain(value);
}

OSStatus DocumentStateStorageManager::SetEntry(CFURLRef file, Entry entry, CFPropertyListRef value) {
    // A null value is a removal, which is why it is handled before the writable test: read-only
    // entries may be removed too.
    if (!value)
        return RemoveEntries(file, {entry});
    // All arguments are checked before the attribute is written, so a refused value changes
    // neither place.
    if (!file || !InfoFor(entry).writable || !InfoFor(entry).isValid(value))
        return paramErr;
    if (UsesAttributes(file, entry))
        WriteAttributeValue(file, entry, value);
    ObjectRef<CFStringRef> key = KeyForURL(file);
    if (!key)
        return paramErr;
    std::string localPath = LocalPath(file);
    std::lock_guard<std::mutex> lock(fMutex);
    if (!fStore)
        fStore = std::make_unique<Store>(fStorePath);
    // Tested before documents is changed; otherwise the memory would hold entries that can never
    // be saved. The attribute, written above, keeps its new value even so.
    if (fStore->condition == Store::Condition::kUnreadable)
        return fStore->readStatus;
    CFStringRef foundKey = nullptr;
    CFDictionaryRef old = fStore->FindEntry(key, localPath, &foundKey);
    // Starting from a copy of the old entry keeps the file's other values, such as its markers
    // when only the selection is set.
    auto updated = Adopt(old ? CFDictionaryCreateMutableCopy(nullptr, 0, old)
                             : CFDictionaryCreateMutable(nullptr, 0, &kCFTypeDictionaryKeyCallBacks,
                                                         &kCFTypeDictionaryValueCallBacks));
    if (!updated)
        return coreFoundationUnknownErr;
    UInt64 device = 0, inode = 0;
    // The numbers are refreshed at each write, since a file replaced by a new one at the same path
    // gets another inode. For a remote or missing file the old ones, if any, stay.
    if (FileIdentity(localPath, &device, &inode)) {
        SetStoredInteger(updated, kDeviceKey, static_cast<SInt64>(device));
        SetStoredInteger(updated, kInodeKey, static_cast<SInt64>(inode));
    }
    CFDictionarySetValue(updated, InfoFor(entry).key, value);
    // Both old and foundKey may be borrowed from the entry removed here, so neither may be used
    // after this step; updated is already a separate copy.
    if (!CFEqual(foundKey, key))
        CFDictionaryRemoveValue(fStore->documents, foundKey);  // the file moved: its entry moves with it
    CFDictionarySetValue(fStore->documents, key, updated.Get());
    // If saving fails, the change stays in memory and goes out with the next save that succeeds.
    return fStore->Save();
}

OSStatus DocumentStateStorageManager::RemoveEntries(CFURLRef file, std::initializer_list<Entry> entries) {
    if (!file)
        return paramErr;
    // Attributes are removed first, even for a file that has no entry in the central store.
    for (Entry entry : entries)
        if (UsesAttributes(file, entry))
            WriteAttributeValue(file, entry, nullptr);
    ObjectRef<CFStringRef> key = KeyForURL(file);
    if (!key)
        return paramErr;
    std::lock_guard<std::mutex> lock(fMutex);
    if (!fStore)
        fStore = std::make_unique<Store>(fStorePath);
    CFStringRef foundKey = nullptr;
    CFDictionaryRef old = fStore->FindEntry(key, LocalPath(file), &foundKey);
    // Nothing stored for the file counts as success, and the store is not written.
    if (!old)
        return noErr;
    auto updated = Adopt(CFDictionaryCreateMutableCopy(nullptr, 0, old));
    if (!updated)
        return coreFoundationUnknownErr;
    // Stays false when none of the entries was stored, which spares writing the whole store for
    // nothing.
    bool changed = false;
    for (Entry entry : entries) {
        if (CFDictionaryGetValue(updated, InfoFor(entry).key)) {
            CFDictionaryRemoveValue(updated, InfoFor(entry).key);
            changed = true;
        }
    }
    if (!changed)
        return noErr;
    if (fStore->condition == Store::Condition::kUnreadable)
        return fStore->readStatus;
    // Device and inode alone are not worth keeping. With Device, Inode and Markers, removing
    // Markers leaves 2 keys of which 2 are identity keys, so the whole entry goes; with FoldRanges
    // as well, 3 keys remain and the entry stays.
    CFIndex identityKeys = (CFDictionaryGetValue(updated, kDeviceKey) ? 1 : 0) +
                           (CFDictionaryGetValue(updated, kInodeKey) ? 1 : 0);
    if (CFDictionaryGetCount(updated) == identityKeys)
        CFDictionaryRemoveValue(fStore->documents, foundKey);
    else
        CFDictionarySetValue(fStore->documents, foundKey, updated.Get());
    // An entry that remains is kept under foundKey, so a removal does not move the entry of a
    // moved file to its new key; the next SetEntry does that.
    return fStore->Save();
}

CFDataRef DocumentStateStorageManager::CopyStateData(CFURLRef file) {
    // The cast holds because CopyEntry returns only values that passed the entry's isValid check.
    // As with the other Copy methods, the caller releases the result.
    return static_cast<CFDataRef>(CopyEntry(file, Entry::kStateData));
}
OSStatus DocumentStateStorageManager::SetStateData(CFURLRef file, CFDataRef data) {
    return SetEntry(file, Entry::kStateData, data);
}
OSStatus DocumentStateStorageManager::RemoveStateData(CFURLRef file) {
    return RemoveEntries(file, {Entry::kStateData});
}

CFDictionaryRef DocumentStateStorageManager::CopyState(CFURLRef file) {
    // Unlike the state data, this entry may come from an attribute of the file.
    return static_cast<CFDictionaryRef>(CopyEntry(file, Entry::kState));
}
OSStatus DocumentStateStorageManager::SetState(CFURLRef file, CFDictionaryRef state) {
    return SetEntry(file, Entry::kState, state);
}
OSStatus DocumentStateStorageManager::RemoveState(CFURLRef file) { return RemoveEntries(file, {Entry::kState}); }

CFArrayRef DocumentStateStorageManager::CopySelectionRanges(CFURLRef file) {
    return static_cast<CFArrayRef>(CopyEntry(file, Entry::kSelectionRanges));
}
OSStatus DocumentStateStorageManager::SetSelectionRanges(CFURLRef file, CFArrayRef ranges) {
    return SetEntry(file, Entry::kSelectionRanges, ranges);
}
OSStatus DocumentStateStorageManager::RemoveSelectionRanges(CFURLRef file) {
    return RemoveEntries(file, {Entry::kSelectionRanges});
}

CFArrayRef DocumentStateStorageManager::CopyFoldRanges(CFURLRef file) {
    return static_cast<CFArrayRef>(CopyEntry(file, Entry::kFoldRanges));
}
OSStatus DocumentStateStorageManager::SetFoldRanges(CFURLRef file, CFArrayRef ranges) {
    return SetEntry(file, Entry::kFoldRanges, ranges);
}
OSStatus DocumentStateStorageManager::RemoveFoldRanges(CFURLRef file) {
    return RemoveEntries(file, {Entry::kFoldRanges});
}

// Its check accepts any type, so the caller must test what it gets before using it. SetEntry
// refuses this entry and the next one.
CFPropertyListRef DocumentStateStorageManager::CopyMPWState(CFURLRef file) { return CopyEntry(file, Entry::kMPWState); }
OSStatus DocumentStateStorageManager::RemoveMPWState(CFURLRef file) { return RemoveEntries(file, {Entry::kMPWState}); }

CFPropertyListRef DocumentStateStorageManager::CopyMDState(CFURLRef file) { return CopyEntry(file, Entry::kMD); }
OSStatus DocumentStateStorageManager::RemoveMDState(CFURLRef file) { return RemoveEntries(file, {Entry::kMD}); }

CFArrayRef DocumentStateStorageManager::CopyMarkers(CFURLRef file) {
    return static_cast<CFArrayRef>(CopyEntry(file, Entry::kMarkers));
}
OSStatus DocumentStateStorageManager::SetMarkers(CFURLRef file, CFArrayRef markers) {
    return SetEntry(file, Entry::kMarkers, markers);
}
OSStatus DocumentStateStorageManager::RemoveMarkers(CFURLRef file) { return RemoveEntries(file, {Entry::kMarkers}); }

OSStatus DocumentStateStorageManager::RemoveAllButMarkers(CFURLRef file) {
    // The table's entries except Markers, listed by hand: a new entry that should be cleared here
    // must be added. One call for all of them means at most one write of the store.
    return RemoveEntries(file, {Entry::kStateData, Entry::kState, Entry::kSelectionRanges, Entry::kFoldRanges,
                                Entry::kMPWState, Entry::kMD});
}
