/*
 * Builds and runs the checkbox list of places to search: user items, saved sets, open windows and
 * documents, disk browsers, recent folders and results browsers. BuildSourceTree makes one group
 * node per kind, then restores checks and expansion from the preferences. A Refresh call swaps a
 * single group through ReplaceGroup, which saves both states first and restores them afterwards.
 * Checked rows leave the list as source records through Collect, for the preferences and for a
 * cached summary text that changes to the list must drop. Keys, drops and deletions are reported
 * to listeners by broadcast.
 */
#include "find/CHierSourceList.h"

#include "browser/CDiskBrowserWindow.h"

#include "CoreFoundation/CFBundle.h"
#include "HIToolbox/HITheme.h"
#include "HIToolbox/KeyModifiers.h"
#include "controls/DragUtilities.h"
#include "documents/CDocument.h"
#include "documents/MAEDocManager.h"
#include "documents/RecentItems.h"
#include "documents/WindowAndDocumentURLs.h"
#include "find/SavedSourcesManager.h"
#include "foundation/BroadcastMessages.h"
#include "foundation/CFURLUtilities.h"
#include "foundation/CPrefManager.h"
#include "foundation/Exception.h"
#include "foundation/FSRefHolder.h"
#include "foundation/FileUtilities.h"
#include "windows/CWindow.h"
#include "windows/MAEWindowManager.h"

#include <algorithm>

const CFStringRef kMsgSourceListConfirm = CFSTR("MessageSourceListConfirm");
const CFStringRef kMsgSourceListDismiss = CFSTR("MessageSourceListDismiss");
// Sent with the first selected item as its data; the list removes nothing itself on a delete key,
// so a listener has to act on it.
const CFStringRef kMsgSourceListDeletedSelection = CFSTR("SourceListUserDeletedSelection");
// Sent once per accepted drop, after its files have been gone through, even if none of them could
// be added.
const CFStringRef kMsgSourceListHandledDrop = CFSTR("CHierSourceListHandledDrop");

namespace {

constexpr float kRowHeight = 18;
// The list's own drag flavour: its drag handlers take dropped files; its
// rows are never dragged out (AddDragFlavors refuses).
constexpr OSType kSourceListFlavor = 'FvHS';

// The shared manager is made on the first call, because callers here use the result without a null
// check.
CPrefManager* Preferences() {
    if (!CPrefManager::Shared())
        CPrefManager::MakeShared();
    return CPrefManager::Shared();
}

// The key doubles as the default value, so a title missing from the SearchSources table shows as
// its key instead of as nothing.
ObjectRef<CFStringRef> GroupTitle(CFStringRef key) {
    return Adopt(CFBundleCopyLocalizedString(CFBundleGetMainBundle(), key, key, CFSTR("SearchSources")));
}

// Returns +1 and turns null into the empty string, so a record field filled through it can be
// measured, drawn and released without a null test.
CFStringRef Retained(CFStringRef text) { return static_cast<CFStringRef>(CFRetain(text ? text : CFSTR(""))); }

// Inserted with its rows as the parent's last child (or first); the parent's
// check state follows its children again.
void Insert(CHierSourceNode* parent, CHierSourceNode* node, bool first) {
    // The WithRows variants are for a parent that is already in the list; groups still being built
    // use plain AddLastChild and get their rows when AppendGroup or ReplaceGroup puts them in.
    if (first)
        parent->AddFirstChildWithRows(node);
    else
        parent->AddLastChildWithRows(node);
}

}  // namespace

// --- CHierSourceNode ----------------------------------------------------------------------------

CHierSourceNode::CHierSourceNode(CHierList* list, UInt32 kind) : CCheckboxHierNode(list) { fRecord.kind = kind; }

// The record owns a reference to its name, detail, location and sources, so whatever is stored in
// it must come from a Copy or Create call or be retained first.
CHierSourceNode::~CHierSourceNode() { ClearSourceNodeData(&fRecord); }

CHierListItem* CHierSourceNode::NewListItem() {
    auto* item = new CSourceListItem(GetList(), this);
    // The twist is decided from the children present now: a node without children gets state 0,
    // one with children starts collapsed and is opened later by Expand.
    item->SetTwistState(HasChildren() ? CTwistListItem::kTwistCollapsed : 0, false);
    return item;
}

// A document node listens to its document from MakeDocumentNode on, and takes itself out of the
// list when the document closes. Other messages are ignored.
void CHierSourceNode::ListenToMessage(CFStringRef message, TObject*, void*) {
    if (!CFEqual(message, kMsgDocumentClosing))
        return;
    // Listening ends before the removal, since RemoveNode destroys the object that would receive
    // any further message.
    StopListening();
    CHierList* list = GetList();
    if (auto* sources = dynamic_cast<CHierSourceList*>(list))
        sources->RemoveNode(this);  // deletes this node: nothing after it
}

CFStringRef CHierSourceNode::CopyName() const { return Retained(fRecord.name); }

CFStringRef CHierSourceNode::CopyDetail() const { return Retained(fRecord.detail); }

// Takes its own reference to the new name and releases the one it replaces; null becomes the empty
// string. Only the name changes, the detail text stays as it was.
void CHierSourceNode::SetName(CFStringRef name) {
    if (fRecord.name)
        CFRelease(fRecord.name);
    fRecord.name = Retained(name);
    RedrawRow();
}

// Compares the items the two URLs refer to and not their text. A node without a location matches
// nothing.
bool CHierSourceNode::RefersToURL(CFURLRef url) const {
    return fRecord.location && url && CFURLsReferToSameItem(fRecord.location, url);
}

// --- CSourceListItem ----------------------------------------------------------------------------

void CSourceListItem::Draw(Rect& rowRect, HIShapeRef update, CGContextRef context) {
    // The base class draws the row first; the name then goes on top, in the rectangle as the base
    // class leaves it, which it receives by reference.
    CCheckboxHierListItem::Draw(rowRect, update, context);
    CHierSourceNode* node = SourceNode();
    if (!node || !node->Record().name || !context)
        return;
    // Leaves a 5 point margin and 19 more for the minus image of a removable row. With a right
    // edge of 200 the text ends at 176 on a removable row and at 195 on others.
    const float right = rowRect.right - 5 - (GetImageName() ? 19 : 0);
    if (right <= rowRect.left)
        return;
    HIThemeTextInfo info;
    info.fontID = kThemeSmallSystemFont;
    info.truncationPosition = kHIThemeTextTruncationEnd;
    info.truncationMaxLines = 1;
    CGFloat width = 0, height = 0, baseline = 0;
    // A width of 0 measures the name unwrapped, so the result is its natural width and can be
    // compared with the space there is.
    HIThemeGetTextDimensions(node->Record().name, 0, &info, &width, &height, &baseline);
    // Remembered for GetHelpTag, which offers the full name just for rows whose last drawing cut
    // it off.
    fTruncated = float(width) > right - rowRect.left;
    // White text is for a selected row in an active list; a selected row in an inactive list keeps
    // the ordinary colour.
    const bool selected = IsSelected() && GetList() && GetList()->HasActiveLook();
    HIThemeSetTextFill(selected ? kThemeTextColorWhite : kThemeTextColorPlacardActive, nullptr, context,
                       kHIThemeOrientationNormal);
    // Centres the text vertically: in a row 18 high, a text height of 14 starts 2 below the top.
    const float top = rowRect.top + (rowRect.bottom - rowRect.top - float(height)) / 2;
    const HIRect box = CGRectMake(rowRect.left, top, right - rowRect.left, float(height) + 1);
    HIThemeDrawTextBox(node->Record().name, &box, &info, context, kHIThemeOrientationNormal);
}

// The returned string is borrowed from the record, unlike CopyName's, so the caller must not
// release it.
CFStringRef CSourceListItem::GetMatchText() {
    CHierSourceNode* node = SourceNode();
    return node ? node->Record().name : nullptr;
}

// Draw also asks this to learn how much room the name has, so the image and the text margin stay
// in step.
CFStringRef CSourceListItem::GetImageName() {
    CHierSourceNode* node = SourceNode();
    return node && node->IsRemovable() ? CFSTR("MinusWidget") : nullptr;
}

// --- CHierSourceList ----------------------------------------------------------------------------

CHierSourceList::CHierSourceList(Rect bounds, BigListGraphicsDelegate* delegate, CFStringRef checkedSourcesKey,
                                 CFStringRef expandedGroupsKey)
    : CCheckboxHierList(bounds, delegate, true, kRowHeight, false, true, kSourceListFlavor),
      fCheckedSourcesKey(checkedSourcesKey ? Adopt(CFStringCreateCopy(nullptr, checkedSourcesKey))
                                           : ObjectRef<CFStringRef>()),
      fExpandedGroupsKey(expandedGroupsKey ? Adopt(CFStringCreateCopy(nullptr, expandedGroupsKey))
                                           : ObjectRef<CFStringRef>()) {
    // Goes with GetDropRow, which reports each drop as falling between rows.
    SetAllowsDropBetween(true);
}

// Expansion is written here while the nodes still exist. Checked sources are not saved at this
// point; SaveCheckedSources has to be called for them.
CHierSourceList::~CHierSourceList() { SaveExpandedGroups(); }

OSStatus CHierSourceList::Create(bool acceptsDrops) {
    const OSStatus err = CHierList::Create(acceptsDrops);
    // Listening starts only after the base class has succeeded. From then on a set saved elsewhere
    // reaches ListenToMessage and gets its row without a rebuild.
    if (err == noErr)
        if (SavedSourcesManager* sets = SavedSourcesManager::GetInstance())
            sets->AddListener(this);
    return err;
}

// Null for a row whose node is of another class, so callers must test the result.
CHierSourceNode* CHierSourceList::SourceNodeOfRow(int row) const {
    return dynamic_cast<CHierSourceNode*>(GetNodeOfRow(row));
}

// The group is returned detached, without children or rows. Name and detail each hold their own
// reference to the localized title, because the record releases them separately.
CHierSourceNode* CHierSourceList::MakeGroup(UInt32 kind, CFStringRef titleKey) {
    auto* group = new CHierSourceNode(this, kind);
    auto title = GroupTitle(titleKey);
    group->Record().name = Retained(title);
    group->Record().detail = Retained(title);
    return group;
}

// Returns null for a null URL or one that yields no FSRef, such as a file that no longer exists;
// callers then add nothing. The FSRef also decides between the folder and the file kind.
CHierSourceNode* CHierSourceList::MakeUserItem(CFURLRef url) {
    FSRef ref;
    if (!url || !CFURLGetFSRef(url, &ref))
        return nullptr;
    auto* node = new CHierSourceNode(this, FSRefIsFolder(&ref) ? kSourceNodeFolder : kSourceNodeFile);
    FSRefPathString path(&ref, true);
    SourceNodeData& record = node->Record();
    record.name = path.CopyMenuString();
    record.detail = path.CopyString();
    // Retained because the record owns its location while the caller keeps its own reference to
    // the URL.
    record.location = static_cast<CFURLRef>(CFRetain(url));
    record.fsRef = ref;
    record.fsRefValid = true;
    return node;
}

// Name and detail come from two separate copies, since each field owns its reference. The node has
// no location, which is why CheckMatching finds saved sets by name.
CHierSourceNode* CHierSourceList::MakeSavedSetNode(const SavedSourcesEntry& entry) {
    auto* node = new CHierSourceNode(this, kSourceNodeSavedSearchSet);
    node->Record().name = entry.CopyMenuTitle();
    node->Record().detail = entry.CopyMenuTitle();
    node->Record().sources = entry.CopyListOfSources();
    node->SetRemovable(true);
    return node;
}

CHierSourceNode* CHierSourceList::MakeDocumentNode(CDocument* document) {
    auto* node = new CHierSourceNode(this, kSourceNodeOpenDocument);
    bool shortened = false;
    SourceNodeData& record = node->Record();
    record.name = Retained(Adopt(document->CopyDisplayPath(-1, &shortened)));
    auto location = Adopt(document->CopyLocationString());
    // A document with no location text, or an empty one, shows its name as the detail as well.
    record.detail = Retained(location && CFStringGetLength(location) ? location.Get() : record.name);
    record.location = CopyDocumentURL(document);
    // From here on the node hears of the document's closing and removes itself, so a document row
    // does not outlive its document.
    document->AddListener(node);
    return node;
}

// Returns null when there is nothing to show, so the group is left out of the list altogether
// instead of standing there empty.
CHierSourceNode* CHierSourceList::MakeOpenDocumentsGroup() {
    MAEDocManager* documents = MAEDocManager::Get();
    if (!documents || documents->CountDocuments('TxtD') == 0)
        return nullptr;
    CHierSourceNode* group = MakeGroup(kSourceGroupOpenDocuments, CFSTR("OPEN_DOCUMENTS"));
    documents->ForEachDocument(
        [&](CDocument* document) {
            group->AddLastChild(MakeDocumentNode(document));
            return true;
        },
        'TxtD');
    if (!group->HasChildren()) {
        delete group;
        return nullptr;
    }
    return group;
}

// A node for a window (a results browser, a sub-group of a text window's
// documents): its display name, with its suggested title in parentheses
// when it has one, and its window URL.
CHierSourceNode* CHierSourceList::MakeWindowNode(CWindow* window, UInt32 kind) {
    auto* node = new CHierSourceNode(this, kind);
    auto name = Adopt(window->CopyDisplayName());
    // Text window sub-groups keep the plain display name. For other kinds, a window named
    // "Results" with the suggested title "main" becomes "Results (main)".
    if (kind != kSourceGroupOpenWindows)
        if (auto suggested = Adopt(window->CopySuggestedTitle()); suggested && CFStringGetLength(suggested))
            name = Adopt(CFStringCreateWithFormat(nullptr, nullptr, CFSTR("%@ (%@)"), name ? name.Get() : CFSTR(""),
                                                  suggested.Get()));
    node->Record().name = Retained(name);
    node->Record().detail = Retained(name);
    node->Record().location = CopyWindowURL(window);
    return node;
}

namespace {

// Takes over the group: an empty one is deleted and null comes back, so the caller must go on with
// the result and not with the pointer it passed. Null passes through.
CHierSourceNode* KeptOrDeleted(CHierSourceNode* group) {
    if (group && !group->HasChildren()) {
        delete group;
        return nullptr;
    }
    return group;
}

// The documents 1 ... count of class 'TxtD' of a window, as document nodes
// added to the group; a failure logs itself and ends that window.
template <class MakeNode>
void AddWindowDocuments(CWindow* window, long count, CHierSourceNode* group, MakeNode make) {
    // The exception is held here so that one failing window does not stop the whole group;
    // documents added before the failure stay in it.
    try {
        for (long index = 1; index <= count; ++index)
            if (auto* document = dynamic_cast<CDocument*>(window->GetDocument('TxtD', index).Get()))
                group->AddLastChild(make(document));
    } catch (const Exception& e) {
        e.Log(false);
    }
}

}  // namespace

// A window with one document appears as that document's row; one with several becomes a sub-group
// holding a row for each. Windows with one and three documents thus give a document row and a
// sub-group of three. Windows without documents are left out.
CHierSourceNode* CHierSourceList::MakeOpenWindowsGroup() {
    MAEWindowManager* windows = MAEWindowManager::Get();
    const long count = windows ? windows->CountWindows('TxW*') : 0;
    if (count == 0)
        return nullptr;
    CHierSourceNode* group = MakeGroup(kSourceGroupOpenWindows, CFSTR("OPEN_WINDOWS"));
    auto makeDocument = [this](CDocument* document) { return MakeDocumentNode(document); };
    for (long n = 1; n <= count; ++n) {
        SmartPtr<CWindow> window = windows->GetNthWindow(n, 'TxW*');
        // The result is used as a count, and a missing window counts as 0.
        const long documents = window ? window->HasDocumentOfClass('TxtD') : 0;
        if (documents == 1) {
            if (auto* document = dynamic_cast<CDocument*>(window->GetDocument('TxD*', 1).Get()))
                group->AddLastChild(MakeDocumentNode(document));
        } else if (documents > 1) {
            CHierSourceNode* sub = MakeWindowNode(window.Get(), kSourceGroupOpenWindows);
            AddWindowDocuments(window.Get(), documents, sub, makeDocument);
            // If none of the documents could be added, the empty sub-group is deleted here and the
            // window gets no row.
            if (CHierSourceNode* kept = KeptOrDeleted(sub))
                group->AddLastChild(kept);
        }
    }
    return KeptOrDeleted(group);
}

// Picks the builder by window class and builds the results browsers itself. A class it doesn't
// know gives null, the same answer as a known class without open windows.
CHierSourceNode* CHierSourceList::MakeWindowGroup(OSType windowClass) {
    if (windowClass == 'TxW*')
        return MakeOpenWindowsGroup();
    if (windowClass != 'RslW')
        return windowClass == 'DskB' ? MakeDiskBrowsersGroup() : nullptr;  // open documents: the document manager
    MAEWindowManager* windows = MAEWindowManager::Get();
    const long count = windows ? windows->CountWindows(windowClass) : 0;
    if (count == 0)
        return nullptr;
    CHierSourceNode* group = MakeGroup(kSourceGroupResultsBrowsers, CFSTR("SEARCH_RESULTS_BROWSERS"));
    for (long n = 1; n <= count; ++n)
        if (SmartPtr<CWindow> window = windows->GetNthWindow(n, windowClass))
            group->AddLastChild(MakeWindowNode(window.Get(), kSourceNodeSearchResultsBrowser));
    return KeptOrDeleted(group);
}

// One row per disk browser whose root folder can be resolved. The group is dropped if no browser
// qualifies, even though browser windows are open.
CHierSourceNode* CHierSourceList::MakeDiskBrowsersGroup() {
    MAEWindowManager* windows = MAEWindowManager::Get();
    const long count = windows ? windows->CountWindows('DskB') : 0;
    if (count == 0)
        return nullptr;
    CHierSourceNode* group = MakeGroup(kSourceGroupDiskBrowsers, CFSTR("DISK_BROWSERS"));
    for (long n = 1; n <= count; ++n) {
        auto* browser = dynamic_cast<CDiskBrowserWindow*>(windows->GetNthWindow(n, 'DskB').Get());
        auto root = Adopt(browser ? browser->CopyRootURL() : nullptr);
        FSRef ref;
        if (!root || !CFURLGetFSRef(root, &ref))
            continue;  // the volumes list and a root that is gone are no place to search
        auto* node = new CHierSourceNode(this, kSourceNodeDiskBrowser);
        FSRefPathString path(&ref, true);
        SourceNodeData& record = node->Record();
        record.name = path.CopyMenuString();
        // Name and detail share one string here, each with its own reference; a missing name makes
        // the detail the empty string.
        record.detail = Retained(record.name);
        record.location = static_cast<CFURLRef>(CFRetain(root.Get()));
        record.fsRef = ref;
        record.fsRefValid = true;
        group->AddLastChild(node);
    }
    return KeptOrDeleted(group);
}

// Unlike the window groups, this one is returned even when it has no folders. Entries that no
// longer lead to an existing item are skipped.
CHierSourceNode* CHierSourceList::MakeRecentFoldersGroup() {
    CHierSourceNode* group = MakeGroup(kSourceGroupRecentFolders, CFSTR("RECENT_FOLDERS"));
    CFArrayRef entries = gRecentItems ? gRecentItems->GetItems(CFSTR("Folder")) : nullptr;
    // The nodes wait here until they are sorted, because their order as children is the order they
    // are added in.
    std::vector<std::pair<ObjectRef<CFStringRef>, CHierSourceNode*>> folders;
    for (CFIndex i = 0; entries && i < CFArrayGetCount(entries); ++i) {
        auto entry = static_cast<CFDictionaryRef>(CFArrayGetValueAtIndex(entries, i));
        OSStatus err = noErr;
        auto url = Adopt(RecentItems::CopyEntryURL(entry, 0, &err));
        FSRef ref;
        if (!url || !CFURLGetFSRef(url, &ref))
            continue;
        auto* node = new CHierSourceNode(this, kSourceNodeFolder);
        FSRefPathString path(&ref, true);
        auto display = Adopt(CFURLCopyLastPathComponent(url));
        SourceNodeData& record = node->Record();
        // The row shows the menu form of the path and falls back to the last path component. The
        // sorting below uses the last component in both cases.
        record.name = path.CopyMenuString();
        if (!record.name)
            record.name = Retained(display);
        record.detail = Retained(display);
        record.location = static_cast<CFURLRef>(CFRetain(url));
        record.fsRef = ref;
        record.fsRefValid = true;
        node->SetRemovable(true);
        folders.emplace_back(display, node);
    }
    // Finder order of the folders' names.
    std::stable_sort(folders.begin(), folders.end(), [](const auto& a, const auto& b) {
        // Numbers compare by value and case is ignored, so "Folder 2" comes before "folder 10".
        // Equal names keep the order of the recent items, as the sort is stable.
        return CFStringCompare(a.first ? a.first.Get() : CFSTR(""), b.first ? b.first.Get() : CFSTR(""),
                               kCFCompareCaseInsensitive | kCFCompareNumerically | kCFCompareLocalized) ==
               kCFCompareLessThan;
    });
    for (auto& folder : folders)
        group->AddLastChild(folder.second);
    return group;
}

// The builders return null for a group with nothing to show, so null is accepted and adds nothing.
void CHierSourceList::AppendGroup(CHierSourceNode* group) {
    if (group)
        Root()->AddLastChildWithRows(group);
}

// The order of the calls is the order of the groups on screen. User items and open windows are
// built regardless of preferences; the other groups each have a visibility preference that
// defaults to on.
void CHierSourceList::BuildSourceTree() {
    fUserItems = MakeGroup(kSourceGroupUserItems, CFSTR("USER_ITEMS"));
    // This group stays in the list while empty, greyed out, because dropped files and unmatched
    // saved sources need a place to go.
    fUserItems->SetDisabledWhenEmpty(true);
    AppendGroup(fUserItems);
    if (Preferences()->GetBooleanWithDefault(CFSTR("VisibleSearchSources_SavedSearchSets"), true)) {
        fSavedSets = MakeGroup(kSourceGroupSavedSets, CFSTR("SAVED_SEARCH_SETS"));
        fSavedSets->SetDisabledWhenEmpty(true);
        if (SavedSourcesManager* sets = SavedSourcesManager::GetInstance())
            for (SavedSourcesEntry* entry : sets->CopyEntriesSortedByName())
                fSavedSets->AddLastChild(MakeSavedSetNode(*entry));
        AppendGroup(fSavedSets);
    }
    fOpenWindows = MakeOpenWindowsGroup();
    AppendGroup(fOpenWindows);
    if (Preferences()->GetBooleanWithDefault(CFSTR("VisibleSearchSources_OpenDocuments"), true)) {
        fOpenDocuments = MakeOpenDocumentsGroup();
        AppendGroup(fOpenDocuments);
    }
    if (Preferences()->GetBooleanWithDefault(CFSTR("VisibleSearchSources_DiskBrowsers"), true))
    {
        fDiskBrowsers = MakeDiskBrowsersGroup();
        AppendGroup(fDiskBrowsers);
    }
    if (Preferences()->GetBooleanWithDefault(CFSTR("VisibleSearchSources_RecentFolders"), true)) {
        fRecentFolders = MakeRecentFoldersGroup();
        AppendGroup(fRecentFolders);
    }
    if (Preferences()->GetBooleanWithDefault(CFSTR("VisibleSearchSources_ResultsBrowsers"), true)) {
        fResultsBrowsers = MakeResultsBrowsersGroup();
        AppendGroup(fResultsBrowsers);
    }
    // Must follow the building of the groups: a saved source that finds no row yet would be added
    // as a user item. Expansion comes last, when the rows are in place.
    RestoreCheckedSources();
    RestoreExpandedGroups();
}

// Rebuilds one group in place. The slot is a reference to the member that holds the group, so the
// new group, or null, is stored straight into it.
void CHierSourceList::ReplaceGroup(CHierSourceNode*& slot, CHierSourceNode* (CHierSourceList::*make)()) {
    // Both states go through the preferences, as the old nodes and their checks are deleted below.
    SaveExpandedGroups();
    SaveCheckedSources();
    // Read before RemoveNode, which deletes the group and with it the link to its neighbour.
    CHierSourceNode* previous = slot ? static_cast<CHierSourceNode*>(slot->GetPrevious()) : nullptr;
    if (slot)
        RemoveNode(slot);
    // RemoveNode has set the member to null by now. If the builder returns null it stays null, and
    // a later refresh that does find something puts the group last.
    slot = (this->*make)();
    if (slot) {
        if (previous)
            previous->InsertAfterWithRows(slot);
        else
            Root()->AddLastChildWithRows(slot);
    }
    RestoreCheckedSources();
    RestoreExpandedGroups();
}

void CHierSourceList::RefreshOpenWindows() { ReplaceGroup(fOpenWindows, &CHierSourceList::MakeOpenWindowsGroup); }

void CHierSourceList::RefreshOpenDocuments() {
    ReplaceGroup(fOpenDocuments, &CHierSourceList::MakeOpenDocumentsGroup);
}

void CHierSourceList::RefreshRecentFolders() {
    ReplaceGroup(fRecentFolders, &CHierSourceList::MakeRecentFoldersGroup);
}

void CHierSourceList::RefreshResultsBrowsers() {
    ReplaceGroup(fResultsBrowsers, &CHierSourceList::MakeResultsBrowsersGroup);
}

void CHierSourceList::RefreshDiskBrowsers() { ReplaceGroup(fDiskBrowsers, &CHierSourceList::MakeDiskBrowsersGroup); }

// Looks through the direct children of the groups for the window's URL, which covers results
// browser rows and text window sub-groups.
void CHierSourceList::RemoveWindowSource(CWindow* window) {
    auto url = Adopt(window ? CopyWindowURL(window) : nullptr);
    if (!url || !Root())
        return;
    for (CHierSourceNode* group = Root()->FirstChild(); group; group = group->Next())
        for (CHierSourceNode* child = group->FirstChild(); child; child = child->Next())
            if (child->RefersToURL(url)) {
                // The loop cannot go on after this: child is deleted, and its Next with it. One
                // row is removed per call.
                RemoveNode(child);
                return;
            }
}

// Use this instead of deleting a node directly. The members that point to groups are cleared
// first, so none of them is left pointing to a deleted node.
void CHierSourceList::RemoveNode(CHierSourceNode* node) {
    if (!node)
        return;
    if (node == fUserItems)
        fUserItems = nullptr;
    if (node == fSavedSets)
        fSavedSets = nullptr;
    for (CHierSourceNode** slot : {&fOpenDocuments, &fOpenWindows, &fRecentFolders, &fResultsBrowsers, &fDiskBrowsers})
        if (node == *slot)
            *slot = nullptr;
    // The cached summary may name the source that is about to go, so it has to be made again on
    // the next request.
    ForgetSourcesSummary();
    node->Delete();
}

// Walks the tree and adds a record for each checked source. With three documents, all checked,
// Open Documents gives one group record if expandWholeGroups is false, and three document records
// if it is true. With two checked, the group itself is not fully checked and two records come out
// either way.
void CHierSourceList::Collect(CHierSourceNode* node, SourceNodeDataArray& out, bool expandWholeGroups) {
    const UInt32 kind = node->GetKind();
    bool visitChildren = true;
    if (node->GetPlainKind() != kSourceNodeNone && node->GetCheckedState() == kCheckboxChecked) {
        if (!node->IsGroup()) {
            if (OSErr err = out.Adopt(node->CopyNodeData()))
                RaiseOSErr(CODE_LOCATION, err);
        } else if ((kind == kSourceGroupOpenDocuments || kind == kSourceGroupResultsBrowsers) && !expandWholeGroups) {
            if (OSErr err = out.Adopt(node->CopyNodeData()))
                RaiseOSErr(CODE_LOCATION, err);
            // The group's record stands for its children; visiting them too would list the same
            // sources twice.
            visitChildren = false;
        }
    }
    if (!visitChildren)
        return;
    // Unchecked sub-groups are skipped whole. Partly checked ones are entered, as they may hold
    // checked rows.
    for (CHierSourceNode* child = node->FirstChild(); child; child = child->Next())
        if (!child->IsGroup() || child->GetCheckedState() != kCheckboxUnchecked)
            Collect(child, out, expandWholeGroups);
}

OSStatus CHierSourceList::CollectCheckedSources(SourceNodeDataArray& out, bool expandWholeGroups) {
    out.Clear();
    if (!Root())
        return noErr;
    try {
        Collect(Root(), out, expandWholeGroups);
    } catch (const Exception& e) {
        // An error halfway leaves no partial list behind: the caller gets either the whole
        // selection or an empty array and the error code.
        out.Clear();
        return e.GetError();
    }
    return noErr;
}

// Returns +1, or null with err set. Whole groups are expanded, so what is stored are the
// individual documents and browsers and not a group whose contents will differ later.
CFArrayRef CHierSourceList::CopyCheckedSourceDictionaries(OSStatus* err) {
    SourceNodeDataArray records;
    *err = CollectCheckedSources(records, true);
    if (*err)
        return nullptr;
    CFArrayRef sources = CreateSourceDictionaryArray(records);
    if (!sources)
        *err = -4960;
    return sources;
}

void CHierSourceList::SaveCheckedSources() {
    if (!fCheckedSourcesKey)
        return;
    OSStatus err = noErr;
    // If collecting fails, nothing is written and the previously stored selection stays.
    if (auto sources = Adopt(CopyCheckedSourceDictionaries(&err)))
        Preferences()->SetArray(fCheckedSourcesKey, sources);
}

void CHierSourceList::RestoreCheckedSources() {
    if (!fCheckedSourcesKey)
        return;
    OSStatus err = noErr;
    // Without a stored array the present checks are left alone; an array that is there replaces
    // them.
    if (auto sources = Adopt(Preferences()->CopyArray(fCheckedSourcesKey, &err)))
        ApplyCheckedSources(sources);
}

namespace {

// The key of a node or record in the index of ApplyCheckedSources: its kind
// and the identity of the item its location refers to (+1; null without one).
CFStringRef CopyMatchKey(UInt32 kind, CFURLRef location) {
    auto identity = Adopt(CopyURLItemIdentity(location));
    return identity ? CFStringCreateWithFormat(nullptr, nullptr, CFSTR("%u %@"), unsigned(kind), identity.Get())
                    : nullptr;
}

}  // namespace

// Covers direct children of the groups, not documents inside a window's sub-group. An item listed
// twice keeps its first row, so a document shown under both Open Windows and Open Documents is
// found in whichever group comes first.
void CHierSourceList::IndexGroupChildren(CFMutableDictionaryRef index) {
    for (CHierSourceNode* group = Root()->FirstChild(); group; group = group->Next())
        for (CHierSourceNode* child = group->FirstChild(); child; child = child->Next())
            if (auto key = Adopt(CopyMatchKey(child->GetPlainKind(), child->Record().location)))
                if (!CFDictionaryContainsKey(index, key.Get()))
                    CFDictionarySetValue(index, key.Get(), child);
}

// Checks the row that stands for the record and returns true, or returns false so that the caller
// can add a user item. Saved sets compare by name, and match nothing while their group is hidden.
bool CHierSourceList::CheckMatching(const SourceNodeData& record, CFMutableDictionaryRef index) {
    if (record.kind == kSourceNodeSavedSearchSet) {
        for (CHierSourceNode* child = fSavedSets ? fSavedSets->FirstChild() : nullptr; child; child = child->Next())
            if (child->Record().name && record.name && CFEqual(child->Record().name, record.name)) {
                child->SetCheckedState(kCheckboxChecked);
                return true;
            }
        return false;
    }
    auto key = Adopt(CopyMatchKey(record.kind, record.location));
    auto* node = key ? static_cast<CHierSourceNode*>(const_cast<void*>(CFDictionaryGetValue(index, key.Get()))) : nullptr;
    if (!node)
        return false;
    node->SetCheckedState(kCheckboxChecked);
    return true;
}

// Makes the stored sources the whole selection: clears the checks, then checks the row of each
// record. A record without a row but with a location that still resolves becomes a user item, for
// instance the file of a document that is no longer open.
void CHierSourceList::ApplyCheckedSources(CFArrayRef sources) {
    // Keeps the many check changes below from being announced one by one. The returned value is
    // the previous setting, put back at the end so that a caller's own suppression stays in force.
    const bool suppressed = SetBroadcastsSuppressed(true);
    Root()->SetCheckedState(kCheckboxUnchecked);
    // Each group child's item identity once: a thousand sources match in one pass.
    auto index = Adopt(CFDictionaryCreateMutable(nullptr, 0, &kCFTypeDictionaryKeyCallBacks, nullptr));
    // The index holds plain node pointers without retaining them, so no node may be deleted while
    // it is in use.
    IndexGroupChildren(index);
    for (CFIndex i = 0; sources && i < CFArrayGetCount(sources); ++i) {
        auto dictionary = static_cast<CFDictionaryRef>(CFArrayGetValueAtIndex(sources, i));
        // Zeroed so that ClearSourceNodeData can run on it even if the dictionary was refused
        // before any field was filled.
        SourceNodeData record = {};
        if (!dictionary || CFGetTypeID(dictionary) != CFDictionaryGetTypeID() ||
            !SourceNodeDataFromDictionary(dictionary, &record)) {
            ClearSourceNodeData(&record);
            continue;
        }
        if (!CheckMatching(record, index) && record.location && fUserItems)
            if (CHierSourceNode* item = MakeUserItem(record.location)) {
                Insert(fUserItems, item, true);
                item->SetCheckedState(kCheckboxChecked);
                // Adds the new row to the index, so a later record of the same kind and item
                // checks this row instead of adding a second one.
                if (auto key = Adopt(CopyMatchKey(item->GetPlainKind(), item->Record().location)))
                    CFDictionarySetValue(index, key.Get(), item);
            }
        ClearSourceNodeData(&record);
    }
    if (fUserItems && fUserItems->HasChildren())
        fUserItems->Expand(false);
    SetBroadcastsSuppressed(suppressed);
    ForgetSourcesSummary();
    // One message for the whole change, with the root as the changed node. It is left out if
    // broadcasts were already suppressed on entry.
    if (!suppressed) {
        CheckboxListChange change = {this, Root()};
        BroadcastMessageWithTransientData(kMsgCheckboxListCheckedStateChanged, nullptr, &change);
    }
}

void CHierSourceList::SaveExpandedGroups() {
    if (!fExpandedGroupsKey || !Root())
        return;
    // The value is stored under the group's displayed name; fExpandedGroupsKey merely turns the
    // saving on.
    for (CHierSourceNode* group = Root()->FirstChild(); group; group = group->Next())
        if (group->IsGroup() && group->Record().name)
            Preferences()->SetBoolean(group->Record().name, group->IsExpanded());
}

// Opens groups but closes none. With no key each group is opened; with one, a group opens unless
// its stored value is false, so a group not seen before starts open.
void CHierSourceList::RestoreExpandedGroups() {
    for (CHierSourceNode* group = Root()->FirstChild(); group; group = group->Next())
        if (group->IsGroup() && (!fExpandedGroupsKey || (group->Record().name &&
                                                          Preferences()->GetBooleanWithDefault(group->Record().name, true))))
            group->Expand(false);
}

// Checks the existing row for the item, or adds a user item if there is none. User items are
// searched before recent folders and open documents, and the first match wins.
void CHierSourceList::AddOrCheckFileSource(CFURLRef item, bool uncheckOthers) {
    if (uncheckOthers)
        Root()->SetCheckedState(kCheckboxUnchecked);
    CHierSourceNode* found = nullptr;
    for (CHierSourceNode* group : {fUserItems, fRecentFolders, fOpenDocuments})
        for (CHierSourceNode* child = group ? group->FirstChild() : nullptr; child && !found; child = child->Next())
            if (child->RefersToURL(item))
                found = child;
    if (found) {
        found->SetCheckedState(kCheckboxChecked);
    } else if (fUserItems) {
        found = MakeUserItem(item);
        if (!found)
            return;
        Insert(fUserItems, found, true);
        found->SetCheckedState(kCheckboxChecked);
        fUserItems->Expand(false);
    }
    ForgetSourcesSummary();
    // A row inside a collapsed group has no position, so the list scrolls to the user items group
    // instead, or not at all without one.
    const int row = found && found->HasRow() ? found->GetRow() : fUserItems ? fUserItems->GetRow() : -1;
    if (row >= 0 && GetRecord())
        BigListScrollToRow(GetRecord(), row, 0, 2);
}

// Returns a copy (+1) of a text kept until ForgetSourcesSummary. If collecting fails the result is
// null and nothing is cached, so the next call tries again.
CFStringRef CHierSourceList::CopySourcesSummary() {
    if (!fSummary) {
        SourceNodeDataArray records;
        if (CollectCheckedSources(records, true) != noErr)
            return nullptr;
        fSummary = Adopt(static_cast<CFStringRef>(CreateSourcesSummary(records)));
    }
    return fSummary ? CFStringCreateCopy(nullptr, fSummary) : nullptr;
}

void CHierSourceList::Toggle(CHierSourceNode* node) {
    if (!node || node->IgnoresClicks())
        return;
    // Only a fully checked row is unchecked; any other state, a partly checked group included,
    // becomes checked.
    node->SetCheckedState(node->GetCheckedState() == kCheckboxChecked ? kCheckboxUnchecked : kCheckboxChecked);
    ForgetSourcesSummary();
}

// The selected nodes are gathered before the first is toggled, so changes made by toggling cannot
// affect which rows are visited.
void CHierSourceList::ToggleSelectedRows() {
    std::vector<CHierSourceNode*> selected;
    for (int row = 0; row < CountRows(); ++row)
        if (BigListIsRowSelected(GetRecord(), row))
            if (CHierSourceNode* node = SourceNodeOfRow(row))
                selected.push_back(node);
    for (CHierSourceNode* node : selected)
        Toggle(node);
}

bool CHierSourceList::HandleKeyDown(UInt16 charCode, UInt16 keyCode, UInt32 modifiers, double time) {
    switch (charCode) {
        // Enter (3) and Return (13) confirm; Escape (27), and Command-period below, dismiss.
        case 3:
        case 13:
            BroadcastSimpleMessage(kMsgSourceListConfirm);
            return true;
        case 27:
            BroadcastSimpleMessage(kMsgSourceListDismiss);
            return true;
        // Backspace (8) and forward delete (127) are used up even when nothing is selected, so
        // they don't reach the base class.
        case 8:
        case 127:
            if (CBigListItem* first = GetFirstSelectedItem())
                BroadcastMessageWithTransientData(kMsgSourceListDeletedSelection, nullptr, first);
            return true;
        case 32:
            ToggleSelectedRows();
            return true;
        case '.':
            // The mask keeps Command, Shift, Option and Control and leaves out Caps Lock. Command
            // with Caps Lock (0x500) masks to 0x100 and dismisses; Command-Shift (0x300) stays
            // 0x300 and goes to the base class.
            if ((modifiers & 0x1B00) == cmdKey) {
                BroadcastMessageWithPointer(kMsgSourceListDismiss, this);
                return true;
            }
            break;
        default:
            break;
    }
    return CCheckboxHierList::HandleKeyDown(charCode, keyCode, modifiers, time);
}

OSStatus CHierSourceList::TrackTwistClick(FloatPoint point, UInt32 modifiers, double time, bool* doubleClick,
                                          int* toggledRow) {
    // A double click on a row's text toggles the selected rows; clicks on a
    // check box are the box's own.
    const int row = GetRecord() ? BigListRowAtPoint(GetRecord(), point.v, point.h) : -1;
    auto* item = dynamic_cast<CCheckboxHierListItem*>(GetItem(row));
    // Worked out before the base class tracks the click, since tracking may open or close a group
    // and move the rows.
    const bool onCheckbox = item && [&] {
        const Rect box = item->GetCheckboxRect(BigListCalcRowFrame(GetRecord(), row));
        return point.v >= box.top && point.v < box.bottom && point.h >= box.left && point.h < box.right;
    }();
    const OSStatus status = CCheckboxHierList::TrackTwistClick(point, modifiers, time, doubleClick, toggledRow);
    // Without the check box test, a quick second click on a box would toggle the row once more on
    // top of the box's own change.
    if (doubleClick && *doubleClick && !onCheckbox)
        ToggleSelectedRows();
    return status;
}

// The whole list is the target: a drop always goes before the first row.
int CHierSourceList::GetDropRow(FloatPoint, bool* between) {
    if (between)
        *between = true;
    // Scrolls to the top so that the insertion point is visible during the drag. An empty list has
    // no row to scroll to.
    if (GetRecord() && CountRows() > 0)
        BigListScrollToRow(GetRecord(), 0, 0, 0);
    return 0;
}

OSErr CHierSourceList::ReceiveForeignDrop(DragRef drag, bool, bool optionKey, int dropRow) {
    // Row 0 is what GetDropRow reports for the whole list; other rows are refused.
    if (dropRow != 0)
        return dragNotAcceptedErr;
    UInt16 count = 0;
    if (CountDragItems(drag, &count) != noErr)
        return dragNotAcceptedErr;
    // A plain drop replaces the selection, an Option drop adds to it. The clearing happens once,
    // before the loop, which is why AddOrCheckFileSource is called with uncheckOthers false.
    if (!optionKey)
        Root()->SetCheckedState(kCheckboxUnchecked);
    // Dropping new files A, B and C handles C, then B, then A, and since each goes in first they
    // end up in the order A, B, C. Drag items count from 1, so a drag without items skips the
    // loop.
    for (UInt16 index = count; index >= 1; --index) {  // last to first: each new item goes first
        DragItemRef item = 0;
        FSRef ref;
        OSStatus status = noErr;
        // Drag items that are not files are passed over; the rest of the drop still goes through.
        if (GetDragItemReferenceNumber(drag, index, &item) != noErr || !GetDraggedFileRef(drag, item, &ref, &status))
            continue;
        if (auto url = Adopt(CFURLCreateFromFSRef(nullptr, &ref)))
            AddOrCheckFileSource(url, false);
    }
    BroadcastSimpleMessage(kMsgSourceListHandledDrop);
    return noErr;
}

// Offers the full name of a row whose text was cut off when last drawn, and returns false
// otherwise without touching the outputs. The text is +1 for the caller.
bool CHierSourceList::GetHelpTag(FloatPoint point, CFStringRef* outText, Rect* outRect) {
    const int row = BigListRowAtPoint(GetRecord(), point.v, point.h);
    auto* item = dynamic_cast<CSourceListItem*>(GetItem(row));
    if (!item || !item->WasTruncated() || !item->SourceNode() || !item->SourceNode()->Record().name)
        return false;
    *outText = item->SourceNode()->CopyName();
    *outRect = GetRowFrame(row);
    return true;
}

void CHierSourceList::ListenToMessage(CFStringRef message, TObject* object, void* param) {
    if (CFEqual(message, kMsgSavedSourceAdded) && fSavedSets && param) {
        const bool wasEmpty = !fSavedSets->HasChildren();
        // A new set goes to the end of the group; the order by name is made when the tree is
        // built.
        Insert(fSavedSets, MakeSavedSetNode(*static_cast<SavedSourcesEntry*>(param)), false);
        // Opened just for the first set, so a group the user has collapsed stays collapsed when
        // more are added.
        if (wasEmpty)
            fSavedSets->Expand(false);
    }
    CCheckboxHierList::ListenToMessage(message, object, param);
}
