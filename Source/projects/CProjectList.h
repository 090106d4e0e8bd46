#pragma once
// CProjectList: the ordered tree of a project's items in the sidebar, and
// CProjectItemNode, one row of it.
//
// Every item the user adds (a file, a folder, a collection, a smart folder,
// a remote URL) is persistent: it has an item ID (a UUID string) and an item
// dictionary ("ItemType", "ItemName", "ItemData", optional
// "UserOverrideItemName"), which the project data stores under "ProjectItems"
// with the tree's order under "HierarchyData". The rows a folder or a smart
// folder lists beneath itself are transient: no ID, no dictionary, made when
// the row is expanded and dropped when it collapses.
//
// An expanded folder row is watched: a change on disk refreshes its rows a
// moment later (changes coalesce), keeping the expanded and selected rows
// that still exist. A smart folder's saved search ("RawQuery" with
// kMDItemFSName or kMDItemDisplayName comparisons joined by && and ||, under
// the search's scope folders) is run by a bounded walk that never leaves
// those folders and follows no links; an unknown query lists nothing.
//
// Files are stored as file locator records relative to the base folder (the
// folder holding the project package), so a project moved with its files
// still finds them.
//
// Life: the list belongs to its list view; nodes belong to the list. The
// changed callback hears every change of the persistent items (the document
// marks itself dirty). Failures: statuses, the list as it was.

#include "CoreFoundation/CFArray.h"
#include "CoreFoundation/CFDictionary.h"
#include "CoreFoundation/CFURL.h"
#include "controls/CHierList.h"
#include "controls/CHierNode.h"
#include "foundation/CListener.h"
#include "foundation/CTimer.h"
#include "foundation/ObjectRef.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

class CFolderSubscription;
class CWindow;
class CProjectList;

enum class ProjectItemKind { file, folder, package, smartFolder, collection, remote, openDocument, none };

// The kind named by an "ItemType" value (none for another).
ProjectItemKind ProjectItemKindOf(CFStringRef itemType);
CFStringRef ProjectItemTypeName(ProjectItemKind kind);

// Folder listing filter modes.
enum ProjectFileFilterMode : int { kListVisibleFiles = 0, kListTextFilesOnly = 1, kListAllFiles = 2 };

class CProjectItemNode : public CHierNode, public CListener, public CTimerTarget {
public:
    // A persistent item (ID and dictionary copied), or the root (both null).
    CProjectItemNode(CProjectList* list, CFStringRef itemID, CFDictionaryRef item);
    // A transient row of a folder listing.
    CProjectItemNode(CProjectList* list, CFURLRef url, bool isFolder);
    ~CProjectItemNode() override;

    CHierNode* NewNode() override;
    CHierListItem* NewListItem() override;
    void Expand(bool recursive) override;
    void Collapse(bool recursive) override;

    ProjectItemKind GetKind() const;
    bool IsPersistent() const { return fItemID != nullptr; }
    CFStringRef GetItemID() const { return fItemID; }
    CFDictionaryRef GetItemDictionary() const { return fItem; }
    // The item's file or remote URL (not retained), resolved once; null for a
    // collection or an item that cannot be found.
    CFURLRef GetURL();
    // What the row shows: the user's own name, else the file's name, else "ItemName" (+1).
    CFStringRef CopyDisplayName();
    // Whether a file, folder or package item is where it was (others: true).
    bool IsAvailable();
    // The user's own name for the item: paramErr for null, -4960 for a transient row.
    OSErr SetUserName(CFStringRef name);
    CProjectItemNode* GetParentItem() const { return dynamic_cast<CProjectItemNode*>(GetParent()); }
    CProjectItemNode* GetFirstChildItem() const { return static_cast<CProjectItemNode*>(GetFirstChild()); }
    CProjectItemNode* GetNextItem() const { return static_cast<CProjectItemNode*>(GetNext()); }
    // Re-reads an expanded folder's or smart folder's rows now.
    void Refresh();
    bool IsWatched() const { return fSubscription != nullptr; }

    void ListenToMessage(CFStringRef message, TObject* object, void* param) override;
    void TimerFired(CTimer* timer, UInt32 message, void* data) override;

private:
    CProjectList* List() const;
    void AddListedChildren();
    void AddSmartFolderResults();
    void Watch();

    ObjectRef<CFStringRef> fItemID;
    ObjectRef<CFDictionaryRef> fItem;
    ObjectRef<CFURLRef> fURL;
    bool fResolved = false;
    bool fIsFolder = false;  // transient rows
    std::unique_ptr<CFolderSubscription> fSubscription;
    std::unique_ptr<CTimer> fRefreshTimer;
    ObjectRef<CFStringRef> fDisplayName;
};

class CProjectList : public CHierList {
public:
    CProjectList(Rect bounds, BigListGraphicsDelegate* delegate);
    CHierNode* CreateRootNode() override;
    CProjectItemNode* GetRootItem() const { return static_cast<CProjectItemNode*>(GetRoot()); }
    CProjectItemNode* GetItemOfRow(int row) const { return dynamic_cast<CProjectItemNode*>(GetNodeOfRow(row)); }

    // The folder file items are stored relative to (retained), or null.
    void SetBaseFolder(CFURLRef folder) { fBaseFolder = folder; }
    CFURLRef GetBaseFolder() const { return fBaseFolder; }
    void SetFilterMode(ProjectFileFilterMode mode) { fFilterMode = mode; }
    ProjectFileFilterMode GetFilterMode() const { return fFilterMode; }
    // Whether folder listings show version-control folders (".git", ".svn"...).
    void SetShowsVersionControlFolders(bool shows) { fShowsVersionControl = shows; }
    bool ShowsVersionControlFolders() const { return fShowsVersionControl; }
    void SetChangedCallback(std::function<void()> changed) { fChanged = std::move(changed); }
    // The window the list is shown in (not owned), or null.
    void SetOwnerWindow(CWindow* window) { fOwnerWindow = window; }
    CWindow* GetOwnerWindow() const { return fOwnerWindow; }

    // --- Storage.
    // The tree of the project data in place of the list's items:
    // kDamagedProjectDataErr for malformed data (the list then holds what
    // came before the fault); noErr for null data (an empty list). Data of
    // version 3 or older (or without a version) has its file items' older
    // records turned into locators relative to the base folder; a file item
    // with neither a locator nor a "FileURLString" fails with fnfErr.
    OSStatus ReadProjectData(CFDictionaryRef projectData);
    // The project data of the persistent items (+1): "ProjectItems",
    // "HierarchyData", the document type and format version 5.
    CFDictionaryRef CopyProjectData() const;

    // --- Items (each answers the new node, or null with *status).
    // A file or folder (by what is on disk), into the collection or the top (parent null), at the end.
    CProjectItemNode* AddFileItem(CFURLRef url, CProjectItemNode* parent, OSStatus* status);
    CProjectItemNode* AddCollection(CFStringRef name, CProjectItemNode* parent, OSStatus* status);
    // A smart folder over a saved search file.
    CProjectItemNode* AddSmartFolder(CFURLRef searchFile, CProjectItemNode* parent, OSStatus* status);
    // Removes persistent items (transient rows are left); answers how many went.
    int RemoveItems(const std::vector<CProjectItemNode*>& nodes);
    // Moves a persistent node into the collection (null: the top level), at the end.
    OSStatus MoveItem(CProjectItemNode* node, CProjectItemNode* collection);
    std::vector<CProjectItemNode*> GetSelectedItems() const;
    // The first node (pre-order, rows or not) whose URL is the url, or null.
    CProjectItemNode* FindItemForURL(CFURLRef url) const;
    // Pre-order over the persistent nodes.
    void ForEachItem(const std::function<void(CProjectItemNode*)>& block) const;

    // --- Node state: the IDs of the expanded persistent items, and expanding them again.
    CFArrayRef CopyExpandedItemIDs() const;  // +1
    void ExpandItemIDs(CFArrayRef ids);

    // Files dropped from elsewhere are added (into the collection dropped on, else the top).
    OSErr ReceiveForeignDrop(DragRef drag, bool fromSameList, bool optionKey, int row) override;
    // Rows dragged within the list move into the collection they are dropped on.
    OSErr ReceiveInternalDrop(CBigList* source, int row, bool sameList, bool copy) override;

    void NoteChanged() {
        if (fChanged)
            fChanged();
    }

private:
    OSStatus AppendTree(CFArrayRef tree, CFDictionaryRef items, CProjectItemNode* parent);
    OSStatus UpgradeFileItem(CFDictionaryRef item, ObjectRef<CFDictionaryRef>* out) const;
    CProjectItemNode* Insert(CProjectItemNode* node, CProjectItemNode* parent);

    ObjectRef<CFURLRef> fBaseFolder;
    ProjectFileFilterMode fFilterMode = kListVisibleFiles;
    bool fShowsVersionControl = false;
    std::function<void()> fChanged;
    CWindow* fOwnerWindow = nullptr;
    bool fUpgradingItems = false;  // while reading data of version 3 or older
};

// The saved search of a smart folder: its query and scope folders; false
// when the file is not one.
bool ReadSavedSearch(const std::string& path, std::string* rawQuery, std::vector<std::string>* scopes);
// The files under the scope folders (no links followed, at most `limit`
// entries examined) whose names match the query; unknown queries match nothing.
std::vector<std::string> RunSavedSearch(const std::string& rawQuery, const std::vector<std::string>& scopes,
                                        size_t limit);
