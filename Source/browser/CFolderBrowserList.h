#pragma once
// CFolderBrowserList: the outline of files and folders at the left of a disk
// browser. A row is a file, a folder, or a member of a zip or tar archive;
// an archive is a folder whose members come from its listing.
//
// A plain folder reads its contents when it is expanded (at most
// kFolderListingLimit items, then a "more items" note row), forgets them when
// it is collapsed and watches itself while expanded: a change re-reads it
// shortly after (one 0.05 s timer per node, none while a click is tracked),
// keeping the expanded and selected items. A folder deleted while shown
// simply lists nothing. Links are followed for reading but a link to a
// folder that is one of its own ancestors (a loop) is listed without
// contents. Archive members are built when the archive is added and stay.
//
// URLs: a plain item's file URL; a member's "x-zendrel-zipfile" or
// "x-zendrel-tarball" URL; an archive top's file URL.
//
// Life: the list owns the nodes (CHierList); a node owns its subscription,
// its refresh timer and the temporary file a member was extracted to (deleted
// with the node). Main thread only.
//
// Failure: a folder that cannot be read lists nothing; an archive whose
// listing cannot be read is not listed and its reason is kept for the
// owner (CopyArchiveProblem).

#include "controls/CHierList.h"
#include "foundation/CListener.h"
#include "foundation/CTimer.h"
#include "foundation/ObjectRef.h"

#include "CoreFoundation/CFArray.h"
#include "CoreFoundation/CFDictionary.h"
#include "CoreFoundation/CFURL.h"

#include <functional>
#include <memory>
#include <string>

class CFolderBrowserList;
class CFolderSubscription;

// The most items one folder lists.
constexpr size_t kFolderListingLimit = 20000;

enum class FolderItemKind : int { kPlain = 0, kZip = 1, kTar = 2, kNote = 3 };

class CFolderBrowserNode : public CHierNode, public CListener, public CTimerTarget {
public:
    // A plain item at the path, or an archive entry (top or member) of the
    // archive at archivePath (the entry dictionary is retained).
    CFolderBrowserNode(CFolderBrowserList* list, FolderItemKind kind, std::string path, CFDictionaryRef entry,
                       bool isFolder, CFStringRef name);
    ~CFolderBrowserNode() override;

    FolderItemKind Kind() const { return fKind; }
    bool IsFolder() const { return fIsFolder; }
    bool IsArchiveTop() const { return fIsTop; }
    bool IsArchiveMember() const { return (fKind == FolderItemKind::kZip || fKind == FolderItemKind::kTar) && !fIsTop; }
    bool IsNote() const { return fKind == FolderItemKind::kNote; }
    // The path of a plain item or of an archive (for members, the archive's).
    const std::string& GetPath() const { return fPath; }
    CFStringRef GetName() const { return fName.Get(); }
    CFDictionaryRef GetEntry() const { return fEntry.Get(); }
    // The node's URL (+1), or null.
    CFURLRef CopyURL() const;
    // A real file with the member's bytes (extracted once, kept for the
    // node's life); the item's own path for plain items; "" on failure.
    std::string MaterializeMember(OSStatus* status);

    // Reads a plain folder's items as children (rows follow when the node is
    // expanded); the status of the read.
    OSStatus LoadChildren();
    void Expand(bool recursive) override;
    void Collapse(bool recursive) override;
    CHierListItem* NewListItem() override;
    void ListenToMessage(CFStringRef message, TObject* object, void* param) override;
    void TimerFired(CTimer* timer, UInt32 message, void* data) override;
    // Re-reads the folder keeping expanded and selected items.
    void Refresh();

private:
    void AddArchiveMembers(CFArrayRef items, FolderItemKind kind, bool textOnly, bool showHidden);
    bool IsLoopingLink() const;

    CFolderBrowserList* fBrowser;
    FolderItemKind fKind;
    std::string fPath;
    ObjectRef<CFDictionaryRef> fEntry;
    ObjectRef<CFStringRef> fName;
    bool fIsFolder;
    bool fIsTop = false;
    std::unique_ptr<CFolderSubscription> fSubscription;
    CTimer* fRefreshTimer = nullptr;
    std::string fMemberFile;

    friend class CFolderBrowserList;
};

class CFolderBrowserListItem : public CHierListItem {
public:
    CFolderBrowserListItem(CBigList* list, CFolderBrowserNode* node);
    void Draw(Rect& rowRect, HIShapeRef update, CGContextRef context) override;
    bool WasTruncated() const { return fTruncated; }

private:
    bool fTruncated = false;
};

class CFolderBrowserList : public CHierList {
public:
    // Whether a folder's item (path, name, is-folder) is listed.
    using ItemFilter = std::function<bool(const std::string& path, const std::string& name, bool isFolder)>;

    CFolderBrowserList(Rect bounds, BigListGraphicsDelegate* delegate);
    ~CFolderBrowserList() override;

    OSStatus Create(bool acceptsDrops) override;
    CHierNode* CreateRootNode() override;

    void SetItemFilter(ItemFilter filter) { fFilter = std::move(filter); }
    bool IncludeItem(const std::string& path, const std::string& name, bool isFolder) const;
    // 0 all available, 1 text only, 2 everything: how archive members are shown.
    void SetShowMode(int mode) { fShowMode = mode; }
    int GetShowMode() const { return fShowMode; }

    // The items of the root: one node per path (archives as archive nodes),
    // replacing what was there. A single item is expanded.
    void SetRootItems(const std::vector<std::string>& paths);
    // The folder's items as the root's (the listing limit and its note as a folder's).
    void SetRootFolder(const std::string& folder);
    // Adds the node for one item under the parent (no rows when the parent
    // is not expanded); null when it is an archive that cannot be listed.
    CFolderBrowserNode* AddItem(CFolderBrowserNode* parent, const std::string& path, bool isFolder);

    CFolderBrowserNode* GetBrowserNode(int row) const;
    // flags: 1 files, 2 folders (members count by their type).
    std::vector<ObjectRef<CFURLRef>> CopySelectedURLs(int flags) const;
    std::vector<CFolderBrowserNode*> SelectedNodes() const;
    std::vector<ObjectRef<CFURLRef>> CopyExpandedURLs() const;
    void RestoreExpandedURLs(const std::vector<ObjectRef<CFURLRef>>& urls);
    void SelectURLs(const std::vector<ObjectRef<CFURLRef>>& urls);
    // The last archive that could not be listed, in words (+1), or null; cleared.
    CFStringRef CopyArchiveProblem();
    void NoteArchiveProblem(const std::string& path, OSStatus status);
    bool IsTrackingClick() const { return fInClick; }

    OSErr AddDragFlavors(DragRef drag) override;

private:
    ItemFilter fFilter;
    int fShowMode = 1;
    ObjectRef<CFStringRef> fArchiveProblem;
};

// Whether two URLs name the same item (file URLs by path, others by text).
bool FolderBrowserURLsMatch(CFURLRef a, CFURLRef b);
