#pragma once
// RecentItems: the files, folders and remote files the user opened or saved,
// by kind (the document class's name: "Text", "Project", "Folder", ...),
// kept in the preference "RecentItems:ItemData" across launches, and the
// Open Recent menu built from them.
//
// Stored form: a dictionary from kind name to an array of entries, each a
// dictionary of "Locator" (the file locator record, files.h) or "URL" (a
// remote item's URL text), "Date" (the last add), "Name" (shown in menus)
// and "DocumentClass" (the kind name). It is saved after every add and
// after ClearAll.
//
// Each kind keeps at most its limit: "NSRecentDocumentsLimit_<title>" when
// set, else "NSRecentDocumentsLimit" (values above 128 count as 128), the
// newest kept. Files in temporary folders, "svn-commit*.tmp" and files
// inside version-control folders are not remembered unless
// "RecentItems_RememberTempFiles" is on.
//
// The menu (PopulateRecentMenu): the newest entries of all kinds under
// "Recent" ("MostRecentItemsGroupLimit" of them, 0: all), then each kind by
// name, the kinds in the order of the bundle's "RecentItemSortOrders", their
// titles from the strings table "RecentItemTypes"; then "Clear History", or
// "No Recent Items" when nothing is listed. An item shows its name, or its
// path ("~" for home) when another entry of its kind has the same name or
// "Display_FullPathInRecentMenu" is on. Choosing one (OpenMenuItem) opens
// it through an open-documents event to the application; an item whose
// file is gone is reported in words naming it and stays in the list.
//
// Broadcasts "RecentFileAdded" (the FSRef) and "RecentURLAdded" (the URL)
// on every add, also when an entry was only refreshed; "RecentFileRemoved"
// and "RecentURLRemoved" for each entry ClearAll, or a limit of 0, removes.
//
// Life: one process-wide instance, gRecentItems, made by CreateRecentItems
// when the menu bar is built (null before: callers test it) and ended by
// DisposeRecentItems. Main thread only.

#include "CoreFoundation/CFArray.h"
#include "CoreFoundation/CFDictionary.h"
#include "CoreFoundation/CFURL.h"
#include "CoreServices/Files.h"
#include "HIToolbox/Menus.h"
#include "foundation/CBroadcaster.h"
#include "foundation/CListener.h"
#include "foundation/ObjectRef.h"

#include <vector>

// The commands of the menu's items.
enum : UInt32 {
    kRecentItemCommand = 'RcnI',
    kClearRecentItemsCommand = 'RcnC',
};
// The Open Recent menu.
enum : MenuID { kRecentItemsMenuID = 136 };

// CopyEntryURL's flags.
enum : UInt32 {
    kRecentEntryAllowInteraction = 1,  // resolving may mount volumes and ask the user
    kRecentEntryResolve = 2,           // find the file even when the record holds its URL
};

class RecentItems : public CListener, public CBroadcaster {
public:
    // The kind name of a document class (not retained), null for a class
    // that has none; 'cfol' is "Folder" and 'null' "None" whatever it says.
    using KindNamer = CFStringRef (*)(OSType documentClass);

    explicit RecentItems(KindNamer namer);
    ~RecentItems() override;
    RecentItems(const RecentItems&) = delete;
    RecentItems& operator=(const RecentItems&) = delete;

    // Reads the stored entries (a missing preference: none).
    void Load();

    // The entry of a local file or folder, or of a URL ("file" URLs as
    // files); nothing for a kind without a name or an item that cannot be
    // located. An item already listed is refreshed (its date and name).
    void AddItem(const FSRef* item, OSType kind);
    void AddURLItem(CFURLRef url, OSType kind);

    bool HasItems() const;
    // The kind's entries (not retained), in stored order; null when none.
    CFArrayRef GetItems(CFStringRef kindName) const;
    UInt32 GetLimitForKind(CFStringRef kindName) const;
    // Broadcasts the removal of every entry, empties the lists and saves them.
    void ClearAll();

    // The entry's URL (+1), or null with *err set (0 for an entry that is not
    // a valid record): fnfErr when resolving finds no file.
    static CFURLRef CopyEntryURL(CFDictionaryRef entry, UInt32 flags, OSStatus* err);

    // Rebuilds the menu from the entries; -4960 when an array cannot be made.
    OSStatus PopulateRecentMenu(MenuRef menu);
    // The entry of an item the menu was last populated with (not retained), or null.
    CFDictionaryRef GetMenuItemEntry(MenuRef menu, MenuItemIndex item) const;
    // Opens the item's entry; a failure is shown in an alert naming the item
    // and answered (0 when it was shown).
    OSStatus OpenMenuItem(MenuRef menu, MenuItemIndex item);
    // The open-documents event for a file URL, the get-URL event for any
    // other, sent to this application; the status of the open. paramErr for null.
    static OSStatus OpenURL(CFURLRef url);

    // "PrefChanged" of "NSRecentDocumentsLimit": every kind is trimmed.
    void ListenToMessage(CFStringRef message, TObject* object, void* param) override;

private:
    CFStringRef KindName(OSType kind) const;
    CFMutableArrayRef ListOfKind(CFStringRef kindName, bool create);
    void AddEntry(CFMutableDictionaryRef entry);
    void Save() const;
    void TrimList(CFMutableArrayRef list, UInt32 limit);
    void TrimAll();
    void BroadcastRemoval(CFDictionaryRef entry);
    OSStatus AppendGroup(MenuRef menu, CFStringRef title, CFArrayRef list, UInt32 limit, bool sortByName);
    OSStatus AppendEntryItem(MenuRef menu, CFArrayRef list, CFDictionaryRef entry, bool indented);
    void ShowOpenFailure(CFDictionaryRef entry, OSStatus error) const;

    ObjectRef<CFMutableDictionaryRef> fItems;
    KindNamer fNamer;
    // The entries of the menu's items; an item holds its index as a property.
    std::vector<ObjectRef<CFDictionaryRef>> fMenuEntries;
    MenuRef fMenu = nullptr;  // the menu the entries are of (not retained)
};

extern RecentItems* gRecentItems;

// Makes gRecentItems once, with the stored entries loaded; it listens to
// the preferences (later calls only make sure of that).
void CreateRecentItems(RecentItems::KindNamer namer);
void DisposeRecentItems();
