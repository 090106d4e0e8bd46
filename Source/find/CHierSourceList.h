#pragma once
// The search-source list of the multi-file find window: an outline with one
// check box per row of every place a search can look in, in groups (the
// person's own files and folders, saved search sets, open documents). The
// window turns the checked rows into the places of its multi-file request.
//
// CHierSourceNode is a node (a SourceNodeData record and whether its row
// shows a removal button); CSourceListItem its row (check box and name);
// CHierSourceList the list. The list keeps the checked sources and the
// expanded groups in preferences, follows new saved sets, takes dropped
// files and folders, and tells its owner about keys through messages:
//   "MessageSourceListConfirm" (Return, Enter), "MessageSourceListDismiss"
//   (Escape, Command-period), "SourceListUserDeletedSelection" (Delete with
//   a selection; the first selected item as parameter),
//   "CHierSourceListHandledDrop", and the check-box list's
//   kMsgCheckboxListCheckedStateChanged.
//
// Life: the list belongs to its view (CHierSourceListView), nodes to the
// list. Main thread.

#include "controls/CCheckboxHierList.h"
#include "find/SourceNodeData.h"
#include "foundation/CListener.h"
#include "foundation/ObjectRef.h"

extern const CFStringRef kMsgSourceListConfirm;          // "MessageSourceListConfirm"
extern const CFStringRef kMsgSourceListDismiss;          // "MessageSourceListDismiss"
extern const CFStringRef kMsgSourceListDeletedSelection;  // "SourceListUserDeletedSelection"
extern const CFStringRef kMsgSourceListHandledDrop;       // "CHierSourceListHandledDrop"

class CDocument;
class CWindow;
class SavedSourcesEntry;

enum : UInt32 {
    kSourceGroupUserItems = kSourceNodeGroupFlag | kSourceNodeUserItem,
    kSourceGroupSavedSets = kSourceNodeGroupFlag | kSourceNodeSavedSearchSet,
    kSourceGroupOpenDocuments = kSourceNodeGroupFlag | kSourceNodeOpenDocument,
    kSourceGroupOpenWindows = kSourceNodeGroupFlag | kSourceNodeOpenWindows,
    kSourceGroupDiskBrowsers = kSourceNodeGroupFlag | kSourceNodeDiskBrowser,
    kSourceGroupRecentFolders = kSourceNodeGroupFlag | kSourceNodeFolder,
    kSourceGroupResultsBrowsers = kSourceNodeGroupFlag | kSourceNodeSearchResultsBrowser,
};

class CHierSourceNode : public CCheckboxHierNode, public CListener {
public:
    explicit CHierSourceNode(CHierList* list, UInt32 kind = kSourceNodeNone);
    ~CHierSourceNode() override;

    CHierNode* NewNode() override { return new CHierSourceNode(GetList()); }
    CHierListItem* NewListItem() override;
    // A document node leaves the tree when its document closes.
    void ListenToMessage(CFStringRef message, TObject* object, void* param) override;

    const SourceNodeData& Record() const { return fRecord; }
    SourceNodeData& Record() { return fRecord; }
    UInt32 GetKind() const { return fRecord.kind; }
    UInt32 GetPlainKind() const { return fRecord.kind & ~kSourceNodeGroupFlag; }
    bool IsGroup() const { return fRecord.kind & kSourceNodeGroupFlag; }
    bool IsRemovable() const { return fRemovable; }
    void SetRemovable(bool removable) { fRemovable = removable; }
    // A copy of the record with its references retained.
    SourceNodeData CopyNodeData() const { return CopySourceNodeData(fRecord); }
    CFStringRef CopyName() const;
    CFStringRef CopyDetail() const;
    void SetName(CFStringRef name);
    bool RefersToURL(CFURLRef url) const;
    CHierSourceNode* FirstChild() const { return static_cast<CHierSourceNode*>(GetFirstChildNode()); }
    CHierSourceNode* Next() const { return static_cast<CHierSourceNode*>(GetNextNode()); }

private:
    SourceNodeData fRecord = {};
    bool fRemovable = false;
};

class CSourceListItem : public CCheckboxHierListItem {
public:
    using CCheckboxHierListItem::CCheckboxHierListItem;

    void Draw(Rect& rowRect, HIShapeRef update, CGContextRef context) override;
    CFStringRef GetMatchText() override;
    CFStringRef GetImageName() override;
    bool WasTruncated() const { return fTruncated; }
    CHierSourceNode* SourceNode() const { return static_cast<CHierSourceNode*>(GetNode()); }

private:
    bool fTruncated = false;
};

class CHierSourceList : public CCheckboxHierList {
public:
    // The keys name the preferences of the checked sources and of the
    // expanded groups (null: not kept).
    CHierSourceList(Rect bounds, BigListGraphicsDelegate* delegate, CFStringRef checkedSourcesKey,
                    CFStringRef expandedGroupsKey);
    ~CHierSourceList() override;

    OSStatus Create(bool acceptsDrops) override;
    CHierNode* CreateRootNode() override { return new CHierSourceNode(this); }
    void ListenToMessage(CFStringRef message, TObject* object, void* param) override;
    bool HandleKeyDown(UInt16 charCode, UInt16 keyCode, UInt32 modifiers, double time) override;
    OSStatus TrackTwistClick(FloatPoint point, UInt32 modifiers, double time, bool* doubleClick,
                             int* toggledRow) override;
    OSErr AddDragFlavors(DragRef) override { return userCanceledErr; }
    int GetDropRow(FloatPoint point, bool* between) override;
    OSErr ReceiveForeignDrop(DragRef drag, bool fromSameList, bool optionKey, int dropRow) override;
    bool GetHelpTag(FloatPoint point, CFStringRef* outText, Rect* outRect) override;

    // The groups, then the stored checked sources and expanded groups.
    void BuildSourceTree();
    // Each rebuilds one group in its place (a group that was missing comes
    // back last), keeping the checked sources and expanded groups.
    void RefreshOpenWindows();
    void RefreshOpenDocuments();
    void RefreshRecentFolders();
    void RefreshResultsBrowsers();
    void RefreshDiskBrowsers();
    // Removes the first node of a group that stands for the window.
    void RemoveWindowSource(CWindow* window);

    // The checked sources, depth first; 0 or the code that stopped it (the
    // array then empty). With expandWholeGroups false a fully checked open
    // documents group counts as one record.
    OSStatus CollectCheckedSources(SourceNodeDataArray& out, bool expandWholeGroups);
    // The checked sources as a source list (+1), or null with *err.
    CFArrayRef CopyCheckedSourceDictionaries(OSStatus* err);
    void SaveCheckedSources();
    void RestoreCheckedSources();
    // Unchecks everything, then checks the sources of the list (a file or
    // folder in no group comes back as a checked user item).
    void ApplyCheckedSources(CFArrayRef sources);
    void SaveExpandedGroups();
    void RestoreExpandedGroups();
    // Checks the item's node among the user items and open documents, or adds
    // it, checked, first among the user items; with uncheckOthers all else is
    // unchecked first.
    void AddOrCheckFileSource(CFURLRef item, bool uncheckOthers);
    // The summary of the checked sources (+1), null when none.
    CFStringRef CopySourcesSummary();
    void ForgetSourcesSummary() { fSummary = nullptr; }

    CHierSourceNode* Root() const { return static_cast<CHierSourceNode*>(GetRoot()); }
    CHierSourceNode* UserItems() const { return fUserItems; }
    CHierSourceNode* SavedSets() const { return fSavedSets; }
    CHierSourceNode* OpenDocuments() const { return fOpenDocuments; }
    CHierSourceNode* OpenWindows() const { return fOpenWindows; }
    CHierSourceNode* RecentFolders() const { return fRecentFolders; }
    CHierSourceNode* ResultsBrowsers() const { return fResultsBrowsers; }
    CHierSourceNode* DiskBrowsers() const { return fDiskBrowsers; }
    // The source node of a row (null for none).
    CHierSourceNode* SourceNodeOfRow(int row) const;
    // Sets a node's check state (a person's click, without the mouse).
    void Toggle(CHierSourceNode* node);
    // Removes the node and its rows.
    void RemoveNode(CHierSourceNode* node);

private:
    CHierSourceNode* MakeGroup(UInt32 kind, CFStringRef titleKey);
    CHierSourceNode* MakeUserItem(CFURLRef url);
    CHierSourceNode* MakeSavedSetNode(const SavedSourcesEntry& entry);
    CHierSourceNode* MakeOpenDocumentsGroup();
    CHierSourceNode* MakeDocumentNode(CDocument* document);
    CHierSourceNode* MakeWindowNode(CWindow* window, UInt32 kind);
    // The group of the windows of a class ('TxW*', 'RslW'), null when empty.
    CHierSourceNode* MakeWindowGroup(OSType windowClass);
    CHierSourceNode* MakeOpenWindowsGroup();
    CHierSourceNode* MakeRecentFoldersGroup();
    void ReplaceGroup(CHierSourceNode*& slot, CHierSourceNode* (CHierSourceList::*make)());
    CHierSourceNode* MakeResultsBrowsersGroup() { return MakeWindowGroup('RslW'); }
    // One node per disk browser with a root folder (the root searched); null without any.
    CHierSourceNode* MakeDiskBrowsersGroup();
    void AppendGroup(CHierSourceNode* group);
    void ToggleSelectedRows();
    void Collect(CHierSourceNode* node, SourceNodeDataArray& out, bool expandWholeGroups);
    void IndexGroupChildren(CFMutableDictionaryRef index);
    bool CheckMatching(const SourceNodeData& record, CFMutableDictionaryRef index);

    ObjectRef<CFStringRef> fSummary;
    ObjectRef<CFStringRef> fCheckedSourcesKey;
    ObjectRef<CFStringRef> fExpandedGroupsKey;
    CHierSourceNode* fUserItems = nullptr;
    CHierSourceNode* fSavedSets = nullptr;
    CHierSourceNode* fOpenDocuments = nullptr;
    CHierSourceNode* fOpenWindows = nullptr;
    CHierSourceNode* fRecentFolders = nullptr;
    CHierSourceNode* fResultsBrowsers = nullptr;
    CHierSourceNode* fDiskBrowsers = nullptr;
};
