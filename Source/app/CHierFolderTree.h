#pragma once
// CHierFolderTree: the model of a folder-backed menu (the Scripts menu and
// its like). It scans the folder of one name inside the local and the user
// support folder (SupportFolders.h) into a tree of CHierFolderTreeItems,
// first on a background queue at creation (queries answer as if the tree
// were empty until that scan is done), then again on the next query after a
// change on disk. Every scanned folder is watched (documents/CFolderSubscription);
// a change broadcasts "CHierFolderTree_TreeChanged" (parameter: the tree) once
// per change, from a timer on the main loop, and the listeners query again.
//
// File names order and shape the menu: "01)Deploy" shows as "Deploy" (a
// prefix of two characters and ")"), an item named "-" (or a folder whose
// name ends in "-***") puts a separator after the item before it, names
// starting with "." are left out, and so are empty folders and backup files
// whose original is beside them. Entries are taken in name order. A
// symbolic link is the alias here: it shows under its own name and its item
// stands for the target (a link to a folder is a submenu of the target's
// contents); a link that leads nowhere or round in a loop is left out, and
// a link to a folder already being scanned is not entered again.
//
// Each tree registers with the menu manager (for shortcut conflicts across
// trees) and unregisters at its end. Items own their children; the tree owns
// its roots. Queries and changes on the main thread.

#include "CoreFoundation/CFString.h"
#include "CoreServices/Files.h"
#include "Dispatch/Dispatch.h"
#include "HIToolbox/Menus.h"
#include "app/MenuKeystrokes.h"
#include "foundation/CBroadcaster.h"
#include "foundation/CListener.h"
#include "foundation/CTimer.h"
#include "foundation/ObjectRef.h"

#include <atomic>
#include <functional>
#include <memory>
#include <string>
#include <vector>

class CFolderSubscription;
class CHierFolderTree;

class CHierFolderTreeItem {
public:
    CHierFolderTreeItem(CHierFolderTree* tree, SInt16 domain, std::string rootFolder, std::string path,
                        std::string name, bool isDirectory);
    CHierFolderTreeItem(const CHierFolderTreeItem&) = delete;
    CHierFolderTreeItem& operator=(const CHierFolderTreeItem&) = delete;

    CHierFolderTree* GetTree() const { return fTree; }
    SInt16 GetDomain() const { return fDomain; }
    const std::string& GetRootFolder() const { return fRootFolder; }
    const std::string& GetPath() const { return fPath; }  // empty for a root
    const std::string& GetName() const { return fName; }
    bool IsDirectory() const { return fIsDirectory; }
    bool HasChildren() const { return !fChildren.empty(); }
    bool IsFollowedBySeparator() const { return fSeparatorAfter; }
    void SetFollowedBySeparator(bool separator) { fSeparatorAfter = separator; }
    bool IsFromPackage() const { return false; }
    UInt32 GetTag() const { return fTag; }
    void SetTag(UInt32 tag) { fTag = tag; }
    // The item's file reference: fnfErr without a file (a root without one).
    OSStatus GetFileRef(FSRef* out) const;
    // The path inside the root ("" unless the root is an ancestor).
    std::string GetDomainRootRelativePath() const;

    const std::vector<std::unique_ptr<CHierFolderTreeItem>>& GetChildren() const { return fChildren; }
    // Calls the block for each child in order until it sets stop; true when every child was visited.
    bool EnumerateChildren(const std::function<void(CHierFolderTreeItem*, size_t, bool*)>& block) const;
    void AddChild(std::unique_ptr<CHierFolderTreeItem> child) { fChildren.push_back(std::move(child)); }

    // The item's shortcut (KeystrokeStorageManager), read once; zero when none.
    const KeystrokeRecord& GetShortcut();
    // Stores the shortcut and broadcasts "CHierFolderTree_NodeKeystrokeChanged"
    // (parameter: the item); false when it could not be stored.
    bool SetShortcut(const KeystrokeRecord& keystroke);
    // Shows the item's shortcut on the menu item (not forced).
    void ApplyShortcutToMenuItem(MenuRef menu, MenuItemIndex item);

private:
    CHierFolderTree* fTree;
    SInt16 fDomain;
    std::string fRootFolder;
    std::string fPath;
    std::string fName;
    std::vector<std::unique_ptr<CHierFolderTreeItem>> fChildren;
    UInt32 fTag = 0;
    bool fShortcutLoaded = false;
    KeystrokeRecord fShortcut;
    bool fSeparatorAfter = false;
    bool fIsDirectory = false;
};

class CHierFolderTree : public CBroadcaster, public CListener, public CTimerTarget {
public:
    // The tree of the support folders' subfolder named by the string list
    // item; name is the tree's own name (also in its shortcuts' keys). Trees
    // are made with Make, which starts the first scan in the background once
    // the whole object (and so its overrides) exists.
    CHierFolderTree(SInt16 folderNameList, SInt16 folderNameIndex, SInt16 conflictList, SInt16 conflictIndex,
                    CFStringRef name, bool stripExtensions, bool includePackages, bool keepEmptyFolders);
    ~CHierFolderTree() override;

    template <class Tree, class... Arguments>
    static std::unique_ptr<Tree> Make(Arguments&&... arguments) {
        auto tree = std::make_unique<Tree>(std::forward<Arguments>(arguments)...);
        tree->StartFirstScan();
        return tree;
    }

    // Roots: slot 0 the local domain's (null when that folder is missing),
    // slot 1 the user's. GetRoot takes kUserDomain, kLocalDomain or a slot.
    // While the first scan runs they answer as for an empty tree; otherwise
    // they scan again first when the disk changed.
    int CountRoots();
    CHierFolderTreeItem* GetRoot(SInt16 domainOrIndex);
    bool RootHasChildren(SInt16 domainOrIndex);
    void ForEachRoot(const std::function<void(SInt16 index, CHierFolderTreeItem*, bool* stop)>& block);
    // Whether the first scan is done (tests wait for it), and waiting for it.
    bool IsScanned() const { return fFirstScanDone; }
    void WaitForScan() { dispatch_group_wait(fScanGroup, DISPATCH_TIME_FOREVER); }
    // At most that long (main thread); when the scan is done in time the
    // tree answers queries at once (its change is broadcast first). Whether it is.
    bool WaitForScan(double seconds);

    CFStringRef GetName() const { return fName; }
    bool GetConflictStringID(SInt16* list, SInt16* index) const;
    bool GetHideLocalDomain() const { return fHideLocalDomain; }
    // Stores the preference and broadcasts "CHierFolderTree_NodeVisibilityChanged" when it changes.
    void SetHideLocalDomain(bool hide);

    // The user domain's folder (made when missing), opened on the desktop.
    OSStatus OpenFolder();
    // Folders with children open on the desktop; Shift shows the item in
    // its folder; Option opens it as a document; otherwise OpenItem. The
    // failure is shown.
    OSStatus OpenItemWithModifiers(CHierFolderTreeItem* item, UInt32 modifiers);

    // The first item (roots in order, depth first) with the shortcut; its
    // name into *name (+1; may be null).
    bool FindItemWithKeystroke(const KeystrokeRecord& keystroke, CFStringRef* name);
    // That item loses its shortcut.
    bool ClearKeystroke(const KeystrokeRecord& keystroke);

    virtual bool CanOpenItems() { return true; }
    virtual OSStatus OpenItem(CHierFolderTreeItem* item, UInt32 modifiers) = 0;
    // The file opened as a document of the application.
    virtual OSStatus OpenItemAsDocument(CHierFolderTreeItem* item);
    // Visible, not starting with ".", and not a backup whose original is beside it.
    virtual bool ShouldIncludeFile(const std::string& path, const std::string& name);
    virtual bool IsFolderAnItem(const std::string&, const std::string&) { return false; }

    void TimerFired(CTimer* timer, UInt32 message, void* data) override;
    void ListenToMessage(CFStringRef message, TObject* object, void* param) override;

    // The name an item shows for a file name (the ordering prefix taken off;
    // "-" for a folder name ending in "-***").
    static std::string MenuItemNameFromFileName(const std::string& fileName, bool isFolder);

private:
    void StartFirstScan();
    bool ReadyForQueries();
    // The first scan's end on the main thread (once): watching, then the broadcast.
    void FinishFirstScan();
    void Scan();
    OSStatus ProcessFolder(const std::string& folder, CHierFolderTreeItem* parent,
                           std::vector<std::string>& scanning, std::vector<std::string>& watched);
    void WatchFolders(const std::vector<std::string>& paths);
    void NoteChangeOnDisk();

    SInt16 fFolderNameList, fFolderNameIndex, fConflictList, fConflictIndex;
    ObjectRef<CFStringRef> fName;
    ObjectRef<CFStringRef> fHideLocalDomainKey;
    bool fStripExtensions;
    bool fKeepEmptyFolders;
    bool fHideLocalDomain = false;
    std::atomic<bool> fFirstScanDone{false};
    bool fNeedsScan = true;
    std::vector<std::unique_ptr<CHierFolderTreeItem>> fRoots;  // slot 0 local, slot 1 user
    std::vector<std::unique_ptr<CFolderSubscription>> fSubscriptions;
    std::vector<std::string> fPendingWatch;  // found by the background scan, watched on the main thread
    std::unique_ptr<CTimer> fChangeTimer;
    bool fChangePending = false;
    dispatch_group_t fScanGroup = nullptr;
    std::shared_ptr<int> fLife = std::make_shared<int>(0);  // blocks queued for the tree check it
};
