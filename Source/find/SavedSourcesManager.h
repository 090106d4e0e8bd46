#pragma once
// Saved search sets: named lists of search sources (source dictionaries,
// SourceNodeData.h) that the person stored from the multi-file find
// window's source list and checks again later as one source.
//
// SavedSourcesManager is the one store of all sets: it reads them from the
// file "Saved Search Sets.plist" in the preferences folder at start-up,
// keeps them in memory in the order they were added or read, writes the file
// after every change (a binary property list {"SavedSources": [{"MenuTitle",
// "ListOfSources"}]}, replaced atomically) and broadcasts every change
// ("SavedSourceAdded", "SavedSourceUpdated", "SavedSourceDeleted"; the
// parameter is the SavedSourcesEntry*, valid during the message).
//
// Titles compare with the localized comparison alone: two titles that differ
// only in case are two sets.
//
// Life: CreateInstance at start-up makes the one manager; it lives until
// DestroyInstance (the application's end). Main thread.

#include "foundation/CBroadcaster.h"
#include "foundation/ObjectRef.h"

#include "CoreFoundation/CFArray.h"
#include "CoreFoundation/CFString.h"
#include "CoreFoundation/CFURL.h"
#include "HIToolbox/Menus.h"

#include <memory>
#include <vector>

#include "foundation/BroadcastMessages.h"  // kMsgSavedSourceAdded, kMsgSavedSourceUpdated, kMsgSavedSourceDeleted

class SavedSourcesEntry {
public:
    SavedSourcesEntry(CFStringRef title, CFArrayRef sources);

    CFStringRef GetTitle() const { return fTitle.Get(); }
    CFArrayRef GetListOfSources() const { return fSources.Get(); }
    CFStringRef CopyMenuTitle() const;
    CFArrayRef CopyListOfSources() const;
    void SetListOfSources(CFArrayRef sources);

private:
    ObjectRef<CFStringRef> fTitle;
    ObjectRef<CFArrayRef> fSources;
};

class SavedSourcesManager : public CBroadcaster {
public:
    // paramErr when the manager exists; else Load's result.
    static OSStatus CreateInstance();
    static SavedSourcesManager* GetInstance();
    static void DestroyInstance();

    // The file of the sets (+1): the preferences folder's "Saved Search Sets.plist".
    static CFURLRef CopyFileURL(OSStatus* err);

    // Reads the file without broadcasting: a missing file is no error; a file
    // without "SavedSources" is -4960; sets carrying "SourceList" are skipped.
    OSStatus Load();
    // Writes every set; -4960 when the property list cannot be made.
    OSStatus Save() const;

    void AddEntry(CFStringRef title, CFArrayRef sources, bool save);
    void ReplaceSources(CFStringRef title, CFArrayRef sources);
    void DeleteEntry(CFStringRef title);
    bool HasEntry(CFStringRef title) const;
    int CountEntries() const { return int(fEntries.size()); }
    // Every set, sorted by title; the pointers stay the manager's.
    std::vector<SavedSourcesEntry*> CopyEntriesSortedByName() const;
    // One item per set in title order (titles shown literally).
    OSStatus FillMenu(MenuRef menu) const;

private:
    SavedSourcesManager() = default;
    SavedSourcesEntry* Find(CFStringRef title) const;

    std::vector<std::unique_ptr<SavedSourcesEntry>> fEntries;
};

// Titles equal for the sets (the localized comparison alone).
bool SavedSourceTitlesEqual(CFStringRef a, CFStringRef b);
