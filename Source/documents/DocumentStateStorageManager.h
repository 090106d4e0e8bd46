#pragma once
// DocumentStateStorageManager: what the program remembers about each file it
// showed, between one opening and the next. Seven entries per file:
//
//   state data        data         (central store only)
//   state             dictionary   attribute "com.orvane:ZendrelStateData"
//   selection ranges  array of {start, length}
//                                  attribute "com.orvane:ZendrelSelectionRanges"
//   fold ranges       array of {start, length}
//                                  attribute "com.orvane:ZendrelFoldRanges"
//   MPW state, "MD"   older forms: read when present, removable, never written
//   markers           array of {start, end, name}
//                                  attribute "com.orvane:ZendrelMarkerData"
//
// Every entry goes to the central store: one binary property list in the
// application support folder ("Document State.plist"), keyed by the file's
// absolute URL, each entry also noting the device and inode the file had, so
// that a file that was moved or renamed is still found. The four entries with
// an attribute are also kept as extended attributes of the file (each value a
// binary property list) when ShouldWriteExtendedAttributes allows it for the
// file (and are only read and removed then too); the attributes travel with
// the file and win over the central store.
//
// Nothing read from disk is trusted: an attribute or a stored value that is
// not in its form is reported in the log and treated as absent (so a broken
// attribute falls back to the central store). A central store that cannot be
// read as one is reported, left in place until the next write, and then set
// aside as "Document State.plist.damaged" before a fresh store is written; a
// store that cannot be read at all (permissions, I/O) is never written over.
//
// The manager may be used from any thread.

#include "CoreFoundation/CFArray.h"
#include "CoreFoundation/CFData.h"
#include "CoreFoundation/CFDictionary.h"
#include "CoreFoundation/CFPropertyList.h"
#include "CoreFoundation/CFURL.h"

#include <memory>
#include <mutex>
#include <string>

class DocumentStateStorageManager {
public:
    // The program's manager, null until CreateSharedManager.
    static DocumentStateStorageManager* GetSharedManager();
    // Makes the program's manager unless there is one (its central store in
    // the application support folder); noErr, or memFullErr when it cannot
    // be made.
    static OSStatus CreateSharedManager();
    static void DisposeSharedManager();

    // A manager whose central store is the file at the path (empty: attributes only).
    explicit DocumentStateStorageManager(std::string centralStorePath);
    ~DocumentStateStorageManager();
    DocumentStateStorageManager(const DocumentStateStorageManager&) = delete;
    DocumentStateStorageManager& operator=(const DocumentStateStorageManager&) = delete;

    const std::string& GetCentralStorePath() const { return fStorePath; }

    // The Copy functions answer the stored value (+1) or null; the Set
    // functions store a value (null removes it) and answer noErr, paramErr for a
    // value not in its form, or the status of writing the central store; the
    // Remove functions answer noErr (also when nothing was stored) or the
    // status of writing the central store. The file is a file URL or the URL
    // of a remote file (central store only).
    CFDataRef CopyStateData(CFURLRef file);
    OSStatus SetStateData(CFURLRef file, CFDataRef data);
    OSStatus RemoveStateData(CFURLRef file);

    CFDictionaryRef CopyState(CFURLRef file);
    OSStatus SetState(CFURLRef file, CFDictionaryRef state);
    OSStatus RemoveState(CFURLRef file);

    CFArrayRef CopySelectionRanges(CFURLRef file);
    OSStatus SetSelectionRanges(CFURLRef file, CFArrayRef ranges);
    OSStatus RemoveSelectionRanges(CFURLRef file);

    CFArrayRef CopyFoldRanges(CFURLRef file);
    OSStatus SetFoldRanges(CFURLRef file, CFArrayRef ranges);
    OSStatus RemoveFoldRanges(CFURLRef file);

    CFPropertyListRef CopyMPWState(CFURLRef file);
    OSStatus RemoveMPWState(CFURLRef file);

    CFPropertyListRef CopyMDState(CFURLRef file);
    OSStatus RemoveMDState(CFURLRef file);

    CFArrayRef CopyMarkers(CFURLRef file);
    OSStatus SetMarkers(CFURLRef file, CFArrayRef markers);
    OSStatus RemoveMarkers(CFURLRef file);

    // Removes every entry of the file but its markers (the reset of the
    // display settings).
    OSStatus RemoveAllButMarkers(CFURLRef file);

    enum class Entry { kStateData, kState, kSelectionRanges, kFoldRanges, kMPWState, kMD, kMarkers };
    struct Store;

private:
    CFPropertyListRef CopyEntry(CFURLRef file, Entry entry);
    OSStatus SetEntry(CFURLRef file, Entry entry, CFPropertyListRef value);
    OSStatus RemoveEntries(CFURLRef file, std::initializer_list<Entry> entries);

    std::string fStorePath;
    std::mutex fMutex;
    std::unique_ptr<Store> fStore;
};
