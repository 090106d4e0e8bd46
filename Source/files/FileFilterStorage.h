#pragma once
// FileFilterStorage: the one process-wide store of saved file filters (filter
// dictionaries, FileFilterFormat.h), kept in the "FileFilters" document: a
// binary property list {"com.orvane.DocumentType": "FileFilters",
// "com.orvane.DocumentFormatVersion": 1, "FileFilters": [filters]} in the
// application's support data folder. Made by Initialize at start-up, reached
// through gFileFilterStorage, deleted by Terminate at quit. Main thread.
//
// Add, update and remove save the whole document at once; it is replaced
// atomically, so a failed save leaves the old document whole. A document
// that exists but cannot be read is moved aside ("... (damaged)") and
// logged, so that the next save does not write an empty list over the
// filters it held.
//
// After an update the store tells its listeners, with the edited filter
// (valid during the call only), on the calling thread.
//
// The support folders belong to the application, which installs where they
// are with SetFileFilterStorageFolders; without them reading and saving
// answer dirNFErr.

#include "AppleEvents/AEDataModel.h"
#include "CoreFoundation/CFArray.h"
#include "CoreFoundation/CFDictionary.h"
#include "CoreFoundation/CFString.h"

#include <functional>
#include <string>
#include <vector>

// The document's file name.
extern const char* const kFileFiltersFileName;

class FileFilterStorageListener {
public:
    virtual ~FileFilterStorageListener() = default;
    virtual void FileFilterWasEdited(CFDictionaryRef filter) = 0;
};

struct FileFilterStorageFolders {
    // The support data folder's path (made when missing), or a status.
    OSStatus (*dataFolder)(std::string* path) = nullptr;
    // The support folder's path, or a status.
    OSStatus (*supportFolder)(std::string* path) = nullptr;
};
void SetFileFilterStorageFolders(const FileFilterStorageFolders& folders);

class FileFilterStorage {
public:
    // Makes the store and loads the document; noErr at once when the store exists.
    static OSErr Initialize();
    static void Terminate();

    // The store's own array of mutable filter dictionaries, in store order.
    CFMutableArrayRef GetFilters() const { return fFilters; }
    // A copy (+1) of the last filter with the ID; for the current-criteria ID
    // when it is not stored, {UniqueID, Name: "(current criteria)"}. *err is noErr.
    CFDictionaryRef CopyFilterForUniqueID(CFStringRef uniqueID, OSErr* err) const;
    // The name (+1; "" without a string name) of the first filter with the ID, or null.
    CFStringRef CopyNameForUniqueID(CFStringRef uniqueID) const;
    // The filter's record (the caller disposes it). False when the ID is not
    // stored (*err noErr) or the conversion failed (*err). The current-criteria
    // ID gives an empty record.
    bool GetFilterRecordForUniqueID(CFStringRef uniqueID, AERecord* out, OSErr* err) const;

    // paramErr without a string "UniqueID"; else the save's status.
    OSErr AddFilter(CFDictionaryRef filter);
    // Sets "Name", "Mode" and "FilterTerms" of the first filter with the ID
    // and saves (not for the current criteria), then tells the listeners in
    // every case. The save's status (noErr when nothing was saved).
    OSErr UpdateFilter(CFDictionaryRef filter);
    // Removes the first filter with the ID, then saves in every case.
    OSErr RemoveFilter(CFStringRef uniqueID);
    OSErr Save();
    // Each filter in name order (the Finder's order), with its index in that
    // order; setting *stop ends the walk.
    void EnumerateFiltersByName(const std::function<void(CFDictionaryRef filter, CFIndex index, bool* stop)>& visit);

    // Where an unreadable document was moved aside at start-up ("" when none),
    // and why it could not be read, so the application can tell the user.
    const std::string& KeptAsideDocument() const { return fKeptAside; }
    OSErr KeptAsideReason() const { return fKeptAsideReason; }

    // A listener is told until removed; it is not owned.
    void AddListener(FileFilterStorageListener* listener);
    void RemoveListener(FileFilterStorageListener* listener);

private:
    FileFilterStorage();
    ~FileFilterStorage();
    FileFilterStorage(const FileFilterStorage&) = delete;
    FileFilterStorage& operator=(const FileFilterStorage&) = delete;

    OSErr Load();
    OSErr ReadDocument(const std::string& path);
    CFIndex IndexOfFirstFilter(CFStringRef uniqueID) const;

    CFMutableArrayRef fFilters;
    std::string fKeptAside;
    OSErr fKeptAsideReason = noErr;
    std::vector<FileFilterStorageListener*> fListeners;
};

extern FileFilterStorage* gFileFilterStorage;
