/*
 * Shows a project's items as a tree of rows, keeps that tree editable, and converts it to and from
 * the project data dictionary. Reading turns the nested ID list plus the flat item dictionary into
 * nodes; writing walks the same nodes back into those two structures. A node with an item
 * dictionary belongs to the project, while a node with just a URL is a row produced by expanding a
 * folder or a saved search and is dropped on collapse. Edits such as inserting, renaming, moving
 * and removing report themselves through NoteChanged, but loading does not. The end of the code
 * reads saved searches and runs them by walking the disk.
 */
#include "projects/CProjectList.h"

#include "CoreFoundation/CFNumber.h"
#include "CoreFoundation/CFPropertyList.h"
#include "CoreFoundation/CFUUID.h"
#include "CoreServices/FileErrors.h"
#include "Graphics/NSFont.h"
#include "HIToolbox/HITheme.h"
#include "controls/BigListRec.h"
#include "controls/DragUtilities.h"
#include "documents/CFolderSubscription.h"
#include "files/CFileLocator.h"
#include "foundation/BroadcastMessages.h"
#include "foundation/NSURL-Extensions.h"
#include "foundation/StFlag.h"
#include "projects/ProjectPackage.h"

#include <algorithm>
#include <cstring>
#include <dirent.h>
#include <fnmatch.h>
#include <regex>
#include <strings.h>
#include <sys/stat.h>

namespace {

constexpr float kRowHeight = 18;
// The rows dragged inside the list (sender-only: the list itself).
constexpr OSType kProjectNodeFlavor = 'PrjN';
constexpr UInt32 kRefreshMessage = 1;
constexpr double kRefreshDelay = 0.05;

// These keys are part of the saved project data, so changing a string makes existing items
// unreadable. The last one holds a boolean that tells whether the stored name was chosen by the
// user.
const CFStringRef kItemTypeKey = CFSTR("ItemType");
const CFStringRef kItemNameKey = CFSTR("ItemName");
const CFStringRef kItemDataKey = CFSTR("ItemData");
const CFStringRef kUserNameKey = CFSTR("UserOverrideItemName");

struct KindName {
    ProjectItemKind kind;
    CFStringRef name;
};
// Read in both directions, by ProjectItemKindOf when loading and by ProjectItemTypeName when
// saving, so one entry keeps the two in step. The kind none has no entry.
const KindName kKindNames[] = {
    {ProjectItemKind::file, CFSTR("FileReference")},         {ProjectItemKind::folder, CFSTR("FolderReference")},
    {ProjectItemKind::package, CFSTR("PackageReference")},   {ProjectItemKind::smartFolder, CFSTR("SmartFolder")},
    {ProjectItemKind::collection, CFSTR("StaticCollection")}, {ProjectItemKind::remote, CFSTR("RemoteResource")},
    {ProjectItemKind::openDocument, CFSTR("OpenDocument")},
};

// A null URL becomes an empty path, which the callers treat as a place that does not exist.
std::string PathOf(CFURLRef url) { return url ? _CFURLGetFileSystemPath(url) : std::string(); }

// The caller owns the returned string and adopts it; the result is null when no UUID could be
// made.
CFStringRef NewUUIDString() {
    auto uuid = Adopt(CFUUIDCreate(nullptr));
    return uuid ? CFUUIDCreateString(nullptr, uuid) : nullptr;
}

CFDictionaryRef NewItemDictionary(ProjectItemKind kind, CFStringRef name, CFTypeRef data) {
    const void* keys[] = {kItemTypeKey, kItemNameKey, kItemDataKey};
    const void* values[] = {ProjectItemTypeName(kind), name, data};
    return CFDictionaryCreate(nullptr, keys, values, 3, &kCFTypeDictionaryKeyCallBacks,
                              &kCFTypeDictionaryValueCallBacks);
}

// Decides by the extension after the last dot, ignoring case, without looking at the disk.
// "Notes.RTFD" is a package; "/a.app/b" is not, because the text after its last dot is "app/b".
bool IsPackageFolder(const std::string& path) {
    static const char* const kPackageExtensions[] = {"xqprojectd", "app", "bundle", "framework",
                                                     "plugin",     "xcodeproj", "rtfd"};
    const size_t dot = path.rfind('.');
    if (dot == std::string::npos)
        return false;
    const std::string extension = path.substr(dot + 1);
    return std::any_of(std::begin(kPackageExtensions), std::end(kPackageExtensions),
                       [&](const char* known) { return strcasecmp(known, extension.c_str()) == 0; });
}

bool IsVersionControlFolder(const std::string& name) {
    return name == ".git" || name == ".svn" || name == ".hg" || name == "CVS" || name == ".bzr";
}

// Names compared as the sidebar sorts them: case-insensitively, digits as numbers.
bool ListsBefore(const std::string& a, const std::string& b) {
    // Both names are walked in step, and a run of digits on both sides is compared as one number.
    // For "file2" and "file10" the letters match, then "2" is shorter than "10", so "file2" comes
    // first.
    size_t i = 0, j = 0;
    while (i < a.size() && j < b.size()) {
        if (isdigit(static_cast<unsigned char>(a[i])) && isdigit(static_cast<unsigned char>(b[j]))) {
            size_t ei = i, ej = j;
            while (ei < a.size() && isdigit(static_cast<unsigned char>(a[ei])))
                ++ei;
            while (ej < b.size() && isdigit(static_cast<unsigned char>(b[ej])))
                ++ej;
            const std::string na = a.substr(i, ei - i), nb = b.substr(j, ej - j);
            // Leading zeros are cut so that the length of what remains orders the numbers, with no
            // conversion that could overflow. A run of zeros alone becomes empty and sorts below
            // any other number; "01" and "1" count as equal and the comparison goes on behind
            // them.
            const auto trim = [](const std::string& s) { return s.substr(std::min(s.find_first_not_of('0'), s.size())); };
            const std::string ta = trim(na), tb = trim(nb);
            if (ta.size() != tb.size())
                return ta.size() < tb.size();
            if (ta != tb)
                return ta < tb;
            i = ei;
            j = ej;
            continue;
        }
        const int ca = tolower(static_cast<unsigned char>(a[i])), cb = tolower(static_cast<unsigned char>(b[j]));
        if (ca != cb)
            return ca < cb;
        ++i;
        ++j;
    }
    // Everything compared so far was equal, so the name with less text left comes first. Two names
    // used up together give false both ways, as std::sort needs for equivalent elements.
    return a.size() - i < b.size() - j;
}

// A file counts as text when its first 512 bytes hold no zero byte. An empty file therefore
// passes, while UTF-16 text with plain Latin letters does not; a file that cannot be opened is not
// text.
bool LooksLikeTextFile(const std::string& path) {
    FILE* file = fopen(path.c_str(), "rb");
    if (!file)
        return false;
    char head[512];
    const size_t length = fread(head, 1, sizeof head, file);
    fclose(file);
    return std::memchr(head, 0, length) == nullptr;
}

void DrawRowText(CFStringRef text, const HIRect& box, CGContextRef context, bool selected, bool missing) {
    HIThemeTextInfo info;
    info.fontID = kThemeSpecifiedFontID;
    info.font = NSFont::systemFontOfSize(NSFont::smallSystemFontSize());
    info.truncationPosition = kHIThemeTextTruncationEnd;
    info.truncationMaxLines = 1;
    // Selection is tested first, so a selected row is drawn in white even when its item is
    // missing.
    if (selected)
        HIThemeSetTextFill(kThemeTextColorWhite, nullptr, context, kHIThemeOrientationNormal);
    else if (missing)
        CGContextSetRGBFillColor(context, 0.8, 0, 0, 1);
    else
        CGContextSetRGBFillColor(context, 0, 0, 0, 1);
    HIThemeDrawTextBox(text, &box, &info, context, kHIThemeOrientationNormal);
}

// A row of the sidebar: a small folder or page mark, then the name (red when the item is gone).
class CProjectListItem : public CHierListItem {
public:
    CProjectListItem(CProjectList* list, CProjectItemNode* node) : CHierListItem(list, node), fItem(node) {}
    void Draw(Rect& rowRect, HIShapeRef update, CGContextRef context) override {
        CHierListItem::Draw(rowRect, update, context);
        if (!context)
            return;
        // Taken after the base class has drawn, because that call receives the rectangle by
        // reference and may change it.
        const Rect row = rowRect;
        const float left = float(row.left) + 2;
        const bool container = fItem->IsContainer();
        CGContextSetRGBFillColor(context, container ? 0.35 : 0.6, container ? 0.55 : 0.6, container ? 0.85 : 0.6, 1);
        CGContextFillRect(context, CGRectMake(left, row.top + 4, container ? 12 : 9, 10));
        if (auto name = Adopt(fItem->CopyDisplayName()))
            DrawRowText(name, CGRectMake(left + 16, row.top + 2, std::max(0.f, float(row.right) - left - 18), 14),
                        context, IsSelected(), !fItem->IsAvailable());
    }
    // The copied name is kept in fMatchText because the caller gets a reference it does not own.
    // It stays valid until the next call replaces it or the row goes away.
    CFStringRef GetMatchText() override {
        fMatchText = Adopt(fItem->CopyDisplayName());
        return fMatchText;
    }

private:
    CProjectItemNode* fItem;
    ObjectRef<CFStringRef> fMatchText;
};

}  // namespace

// A null value, a value that is not a string and an unknown name all give none, so callers may
// pass whatever a dictionary lookup returned.
ProjectItemKind ProjectItemKindOf(CFStringRef itemType) {
    if (itemType && CFGetTypeID(itemType) == CFStringGetTypeID())
        for (const KindName& entry : kKindNames)
            if (CFEqual(entry.name, itemType))
                return entry.kind;
    return ProjectItemKind::none;
}

CFStringRef ProjectItemTypeName(ProjectItemKind kind) {
    for (const KindName& entry : kKindNames)
        if (entry.kind == kind)
            return entry.name;
    return CFSTR("");
}

// --- Nodes ---------------------------------------------------------------------------------------

CProjectItemNode::CProjectItemNode(CProjectList* list, CFStringRef itemID, CFDictionaryRef item)
    : CHierNode(list, true), fItemID(itemID), fItem(item) {
    // The root node is created without an item and skips this step, keeping what the base
    // constructor was given. A package is not a container: it shows as a single row although it is
    // a folder on disk.
    if (item) {
        const ProjectItemKind kind = GetKind();
        SetContainer(kind == ProjectItemKind::folder || kind == ProjectItemKind::collection ||
                     kind == ProjectItemKind::smartFolder);
    }
}

// The URL is final here, so fResolved starts out true and GetURL never looks for a dictionary to
// resolve.
CProjectItemNode::CProjectItemNode(CProjectList* list, CFURLRef url, bool isFolder)
    : CHierNode(list, isFolder), fURL(url), fResolved(true), fIsFolder(isFolder) {}

// The timer and the subscription were both created with this node as their receiver, so they end
// before the rest of the node is taken apart.
CProjectItemNode::~CProjectItemNode() {
    fRefreshTimer.reset();
    fSubscription.reset();
}

// Makes a second node for the same content, without its children. A project item gets a fresh ID,
// since IDs are the keys of the saved item dictionary and two nodes sharing one would overwrite
// each other there; a listed row has no ID and copies just its URL.
CHierNode* CProjectItemNode::NewNode() {
    if (!fItem)
        return new CProjectItemNode(List(), fURL.Get(), fIsFolder);
    auto id = Adopt(NewUUIDString());
    return new CProjectItemNode(List(), id.Get(), fItem.Get());
}

CHierListItem* CProjectItemNode::NewListItem() {
    auto* item = new CProjectListItem(List(), this);
    item->SetTwistState(!IsContainer() ? CTwistListItem::kNoTwist
                        : IsExpanded() ? CTwistListItem::kTwistExpanded
                                       : CTwistListItem::kTwistCollapsed,
                        false);
    return item;
}

CProjectList* CProjectItemNode::List() const { return static_cast<CProjectList*>(GetList()); }

ProjectItemKind CProjectItemNode::GetKind() const {
    // Without a dictionary the kind follows from the flag set when the folder was listed.
    if (!fItem)
        return fIsFolder ? ProjectItemKind::folder : ProjectItemKind::file;
    return ProjectItemKindOf(static_cast<CFStringRef>(CFDictionaryGetValue(fItem, kItemTypeKey)));
}

CFURLRef CProjectItemNode::GetURL() {
    if (fResolved)
        return fURL;
    // Set before the attempt, so a failure is remembered too: a locator that did not resolve
    // leaves a null URL, and later calls return it without searching again.
    fResolved = true;
    if (!fItem)
        return nullptr;
    CFTypeRef data = CFDictionaryGetValue(fItem, kItemDataKey);
    switch (GetKind()) {
    case ProjectItemKind::file:
    case ProjectItemKind::folder:
    case ProjectItemKind::package:
    case ProjectItemKind::smartFolder:
        // The locator is resolved against the list's base folder, so the base folder has to be set
        // before the first call that needs this URL.
        if (data && IsValidFileLocator(data)) {
            NSURL* found = ResolveFileLocator((NSDictionary*)data, (NSURL*)List()->GetBaseFolder(), 0);
            fURL = (CFURLRef)found;
        }
        break;
    case ProjectItemKind::remote:
    case ProjectItemKind::openDocument:
        if (data && CFGetTypeID(data) == CFStringGetTypeID())
            fURL = Adopt(CFURLCreateWithString(nullptr, static_cast<CFStringRef>(data), nullptr));
        break;
    default:
        break;
    }
    return fURL;
}

// The stored name wins when the user chose it, for collections and remote items, and when no URL
// can be found. Otherwise the name comes from the resolved URL: an item stored as "a.txt" whose
// locator now leads to "b.txt" shows "b.txt". The caller releases the result.
CFStringRef CProjectItemNode::CopyDisplayName() {
    if (fItem) {
        auto name = static_cast<CFStringRef>(CFDictionaryGetValue(fItem, kItemNameKey));
        auto own = CFDictionaryGetValue(fItem, kUserNameKey);
        const bool userName = own && CFGetTypeID(own) == CFBooleanGetTypeID() && CFBooleanGetValue((CFBooleanRef)own);
        if (name && CFGetTypeID(name) == CFStringGetTypeID() &&
            (userName || GetKind() == ProjectItemKind::collection || GetKind() == ProjectItemKind::remote ||
             !GetURL()))
            return CFStringCreateCopy(nullptr, name);
    }
    if (CFURLRef url = GetURL())
        return CFURLCopyLastPathComponent(url);
    return CFSTR("");
}

// Looks at the disk on each call, so a file deleted after its URL was resolved is noticed. Since
// stat follows links, a link whose target is gone counts as unavailable. Kinds not tied to a local
// file are reported as available.
bool CProjectItemNode::IsAvailable() {
    switch (GetKind()) {
    case ProjectItemKind::file:
    case ProjectItemKind::folder:
    case ProjectItemKind::package:
    case ProjectItemKind::smartFolder: {
        struct stat info;
        return GetURL() && stat(PathOf(GetURL()).c_str(), &info) == 0;
    }
    default:
        return true;
    }
}

OSErr CProjectItemNode::SetUserName(CFStringRef name) {
    if (!name)
        return paramErr;
    // A row listed from a folder has no dictionary that could hold a name.
    if (!fItem)
        return -4960;
    // The dictionary is replaced by a changed copy, not edited in place, because others may still
    // hold the old one, for example project data returned earlier by CopyProjectData.
    auto changed = Adopt(CFDictionaryCreateMutableCopy(nullptr, 0, fItem));
    CFDictionarySetValue(changed, kItemNameKey, name);
    CFDictionarySetValue(changed, kUserNameKey, kCFBooleanTrue);
    fItem = ObjectRef<CFDictionaryRef>(changed.Get());
    RedrawRow();
    List()->NoteChanged();
    return noErr;
}

// --- Folder rows ---------------------------------------------------------------------------------

void CProjectItemNode::Expand(bool recursive) {
    const ProjectItemKind kind = GetKind();
    // Folder contents are not stored in the project but listed anew at each expansion. This
    // happens before the base class expands, so the children are there when it does. A
    // collection's children are project items, so they are left alone.
    if (!IsExpanded() && (kind == ProjectItemKind::folder || kind == ProjectItemKind::smartFolder)) {
        DeleteChildren();
        if (kind == ProjectItemKind::folder)
            AddListedChildren();
        else
            AddSmartFolderResults();
        Watch();
    }
    CHierNode::Expand(recursive);
}

void CProjectItemNode::Collapse(bool recursive) {
    // The base class collapses first, while the children still exist.
    CHierNode::Collapse(recursive);
    const ProjectItemKind kind = GetKind();
    if (kind == ProjectItemKind::folder || kind == ProjectItemKind::smartFolder) {
        // A collapsed folder keeps no subscription, no pending refresh and no children. Walks over
        // the tree such as FindItemForURL therefore meet a folder's files only while it is
        // expanded.
        fSubscription.reset();
        fRefreshTimer.reset();
        DeleteChildren();
    }
}

void CProjectItemNode::AddListedChildren() {
    // An item whose URL did not resolve gives an empty path and, like a folder that cannot be
    // opened, ends up with no children and no error.
    const std::string folder = PathOf(GetURL());
    DIR* directory = folder.empty() ? nullptr : opendir(folder.c_str());
    if (!directory)
        return;
    struct Entry {
        std::string name;
        bool isFolder;
    };
    std::vector<Entry> entries;
    const ProjectFileFilterMode mode = List()->GetFilterMode();
    while (dirent* entry = readdir(directory)) {
        const std::string name = entry->d_name;
        if (name == "." || name == "..")
            continue;
        const bool versionControl = IsVersionControlFolder(name);
        // Two separate rules apply. A version control folder such as ".git" depends on its own
        // setting alone, even when all files are listed; another dot name such as ".profile"
        // depends on the filter mode alone.
        if (versionControl ? !List()->ShowsVersionControlFolders() : mode != kListAllFiles && name[0] == '.')
            continue;
        const std::string path = folder + "/" + name;
        struct stat info;
        // Since stat follows links, a link to a folder is listed as a folder, and a link without a
        // target is left out.
        if (stat(path.c_str(), &info) != 0)
            continue;
        // A package is listed like a file, so it gets no twist and cannot be opened into its
        // contents here.
        const bool isFolder = S_ISDIR(info.st_mode) && !IsPackageFolder(name);
        if (mode == kListTextFilesOnly && !isFolder && !LooksLikeTextFile(path))
            continue;
        entries.push_back({name, isFolder});
    }
    closedir(directory);
    // readdir gives no useful order, so the entries are gathered and sorted before nodes are made
    // from them.
    std::sort(entries.begin(), entries.end(), [](const Entry& a, const Entry& b) { return ListsBefore(a.name, b.name); });
    for (const Entry& entry : entries) {
        auto url = Adopt(NewFileURL(folder + "/" + entry.name, entry.isFolder));
        if (url)
            AddLastChild(new CProjectItemNode(List(), url.Get(), entry.isFolder));
    }
}

void CProjectItemNode::AddSmartFolderResults() {
    std::string query;
    std::vector<std::string> scopes;
    if (!ReadSavedSearch(PathOf(GetURL()), &query, &scopes))
        return;
    // The limit of 20000 counts the directory entries examined, not the matches. On a large scope
    // the rows can therefore be incomplete.
    for (const std::string& path : RunSavedSearch(query, scopes, 20000))
        if (auto url = Adopt(NewFileURL(path, false)))
            AddLastChild(new CProjectItemNode(List(), url.Get(), false));
}

void CProjectItemNode::Watch() {
    // At most one subscription exists per node. Smart folders get none, so their results change
    // when they are collapsed and expanded again.
    if (fSubscription || GetKind() != ProjectItemKind::folder)
        return;
    FSRef folder;
    if (!GetURL() || !CFURLGetFSRef(GetURL(), &folder))
        return;
    fSubscription.reset(CFolderSubscription::Create(
        &folder, kFolderSubscriptionWatch | kFolderSubscriptionPollWhenWatchFails, this));
}

void CProjectItemNode::ListenToMessage(CFStringRef message, TObject*, void* param) {
    // The sender is recognised by comparing the parameter with this node's own subscription, so
    // news about other folders is ignored.
    if (!fSubscription || param != fSubscription.get() || !CFEqual(message, kMsgFolderSubscription_FolderModified))
        return;
    // While a timer is pending, further changes start no second one and do not postpone it, so a
    // burst of changes leads to one new listing.
    if (!fRefreshTimer)
        fRefreshTimer.reset(CTimer::NewTimer(this, kRefreshMessage, nullptr, kRefreshDelay, false));
}

void CProjectItemNode::TimerFired(CTimer*, UInt32 message, void*) {
    if (message != kRefreshMessage)
        return;
    // Cleared before the refresh, because ListenToMessage starts no new timer while this one is
    // set.
    fRefreshTimer.reset();
    Refresh();
}

// The rows again, with those that were expanded or selected (by path) as they were.
void CProjectItemNode::Refresh() {
    // The folder may have been collapsed since the change was reported; then there is nothing to
    // update, and the next expansion lists it anew.
    if (!IsExpanded())
        return;
    // State is remembered by path because the nodes themselves are deleted and replaced below.
    // Direct children are recorded; one that was renamed in the meantime matches no path and comes
    // back collapsed and unselected.
    std::vector<std::string> expanded, selected;
    for (CProjectItemNode* child = GetFirstChildItem(); child; child = child->GetNextItem()) {
        if (child->IsExpanded())
            expanded.push_back(PathOf(child->GetURL()));
        if (child->GetItem() && child->GetItem()->IsSelected())
            selected.push_back(PathOf(child->GetURL()));
    }
    CProjectList* list = List();
    StBigListUpdate batch(list->GetRecord());
    // Collapsing drops the rows and the watch; expanding lists the folder again and watches it.
    Collapse(false);
    Expand(false);
    for (CProjectItemNode* child = GetFirstChildItem(); child; child = child->GetNextItem()) {
        const std::string path = PathOf(child->GetURL());
        if (std::find(expanded.begin(), expanded.end(), path) != expanded.end())
            child->Expand(false);
        if (child->GetItem() && std::find(selected.begin(), selected.end(), path) != selected.end())
            child->GetItem()->SetSelected(true);
    }
}

// --- The list ------------------------------------------------------------------------------------

CProjectList::CProjectList(Rect bounds, BigListGraphicsDelegate* delegate)
    : CHierList(bounds, delegate, true, kRowHeight, false, true, kProjectNodeFlavor) {
    SetAllowsDropBetween(true);
}

// The root has neither ID nor dictionary and is never saved itself, as walks begin with its
// children. The second nullptr does not convert implicitly to bool, so this picks the constructor
// for project items, not the one for listed rows.
CHierNode* CProjectList::CreateRootNode() { return new CProjectItemNode(this, nullptr, nullptr); }

// Adds the node as a project change, at the top level when no parent is given. Loading uses
// AppendNode directly, so that reading a project does not mark it as changed.
CProjectItemNode* CProjectList::Insert(CProjectItemNode* node, CProjectItemNode* parent) {
    CProjectItemNode* into = parent ? parent : GetRootItem();
    if (!into)
        return nullptr;
    AppendNode(node, into);
    NoteChanged();
    return node;
}

namespace {

// The kinds whose data UpgradeFileItem checks and rebuilds. Smart folders also carry a locator but
// are not among them, so they pass through an upgrade unchanged.
bool IsFileItemKind(ProjectItemKind kind) {
    return kind == ProjectItemKind::file || kind == ProjectItemKind::folder || kind == ProjectItemKind::package;
}

}  // namespace

// Items of version 3 or older: a locator without a relative path is rebuilt
// relative to the base folder (as it was when it does not resolve); an older
// file reference record becomes a locator of its "FileURLString".
OSStatus CProjectList::UpgradeFileItem(CFDictionaryRef item, ObjectRef<CFDictionaryRef>* out) const {
    *out = ObjectRef<CFDictionaryRef>(item);
    // The result was preset to the item as read, so each early return with noErr means that it is
    // kept unchanged.
    if (!IsFileItemKind(ProjectItemKindOf(static_cast<CFStringRef>(CFDictionaryGetValue(item, kItemTypeKey)))))
        return noErr;
    auto data = static_cast<CFDictionaryRef>(CFDictionaryGetValue(item, kItemDataKey));
    // An error here goes up through AppendTree and ends the whole read, unlike a locator that
    // merely does not resolve, which is kept and shown as missing.
    if (!data || CFGetTypeID(data) != CFDictionaryGetTypeID())
        return fnfErr;
    CFURLRef file = nullptr;
    if (IsValidFileLocator(data)) {
        if (FileLocatorHasRelativePath(data))
            return noErr;
        file = (CFURLRef)ResolveFileLocator((NSDictionary*)data, (NSURL*)fBaseFolder.Get(), 0);
        if (!file)
            return noErr;
    }
    // Owns the URL made from the older record until the end of the method; the plain pointer in
    // file merely borrows it.
    ObjectRef<CFURLRef> fromRecord;
    if (!file) {
        auto text = static_cast<CFStringRef>(CFDictionaryGetValue(data, CFSTR("FileURLString")));
        if (!text || CFGetTypeID(text) != CFStringGetTypeID() ||
            !(fromRecord = Adopt(CFURLCreateWithString(nullptr, text, nullptr))))
            return fnfErr;
        file = fromRecord;
    }
    NSDictionary* locator = CreateFileLocatorDictionary(file, fBaseFolder);
    if (!locator)
        return fnfErr;
    // Only the data entry is exchanged, so the name, the kind and a name set by the user survive
    // the upgrade.
    auto upgraded = Adopt(CFDictionaryCreateMutableCopy(nullptr, 0, item));
    CFDictionarySetValue(upgraded, kItemDataKey, (CFDictionaryRef)locator);
    *out = ObjectRef<CFDictionaryRef>(upgraded.Get());
    return noErr;
}

// Each element of the tree is either a string, the ID of a single item, or a dictionary describing
// a collection with its own nested tree. Both look up their item in the one flat dictionary,
// whatever their depth. Elements of other types are skipped, but an ID without a matching
// dictionary means damaged data. Nodes added before an error stay in the list.
OSStatus CProjectList::AppendTree(CFArrayRef tree, CFDictionaryRef items, CProjectItemNode* parent) {
    for (CFIndex i = 0, n = CFArrayGetCount(tree); i < n; ++i) {
        CFTypeRef element = CFArrayGetValueAtIndex(tree, i);
        if (CFGetTypeID(element) == CFStringGetTypeID()) {
            auto item = static_cast<CFDictionaryRef>(CFDictionaryGetValue(items, element));
            if (!item || CFGetTypeID(item) != CFDictionaryGetTypeID())
                return kDamagedProjectDataErr;
            ObjectRef<CFDictionaryRef> read(item);
            if (fUpgradingItems)
                if (OSStatus status = UpgradeFileItem(item, &read))
                    return status;
            AppendNode(new CProjectItemNode(this, static_cast<CFStringRef>(element), read), parent);
        } else if (CFGetTypeID(element) == CFDictionaryGetTypeID()) {
            auto collection = static_cast<CFDictionaryRef>(element);
            auto id = static_cast<CFStringRef>(CFDictionaryGetValue(collection, CFSTR("CollectionID")));
            auto children = static_cast<CFArrayRef>(CFDictionaryGetValue(collection, CFSTR("CollectionItems")));
            auto item = id ? static_cast<CFDictionaryRef>(CFDictionaryGetValue(items, id)) : nullptr;
            if (!item || CFGetTypeID(item) != CFDictionaryGetTypeID() || !children ||
                CFGetTypeID(children) != CFArrayGetTypeID())
                return kDamagedProjectDataErr;
            // The children are read before the collection joins its parent.
            auto* node = new CProjectItemNode(this, id, item);
            OSStatus status = AppendTree(children, items, node);
            // The node joins its parent before the status is examined, so a failure among the
            // children does not leave it outside the tree.
            AppendNode(node, parent);
            if (status)
                return status;
        }
    }
    return noErr;
}

OSStatus CProjectList::ReadProjectData(CFDictionaryRef data) {
    CProjectItemNode* root = GetRootItem();
    if (!root)
        return paramErr;
    StBigListUpdate batch(GetRecord());
    // The old items go first, whatever comes after. Null data thus empties the list, and damaged
    // data leaves it empty or partly filled, so the caller has to heed the status.
    while (auto* child = root->GetFirstChildItem())
        child->Delete();
    if (!data)
        return noErr;
    // The items may be stored under either of two keys; the second is consulted when the first is
    // absent.
    auto items = static_cast<CFDictionaryRef>(CFDictionaryGetValue(data, CFSTR("ProjectItems")));
    if (!items)
        items = static_cast<CFDictionaryRef>(CFDictionaryGetValue(data, CFSTR("FileGroupItems")));
    // A missing hierarchy is accepted and gives an empty list, while one of the wrong type counts
    // as damage. A missing item dictionary is damage in either case.
    auto tree = static_cast<CFArrayRef>(CFDictionaryGetValue(data, CFSTR("HierarchyData")));
    if (!items || CFGetTypeID(items) != CFDictionaryGetTypeID() || (tree && CFGetTypeID(tree) != CFArrayGetTypeID()))
        return kDamagedProjectDataErr;
    // Data without a usable version number keeps 0 and is treated like the oldest format. Versions
    // up to 3 have their items upgraded by AppendTree; version 4 is taken as it stands.
    SInt32 version = 0;
    if (auto number = CFDictionaryGetValue(data, CFSTR("com.orvane.DocumentFormatVersion"));
        number && CFGetTypeID(number) == CFNumberGetTypeID())
        CFNumberGetValue(static_cast<CFNumberRef>(number), kCFNumberSInt32Type, &version);
    StValueChanger<bool> upgrading(fUpgradingItems, version <= 3);
    return tree ? AppendTree(tree, items, root) : OSStatus(noErr);
}

namespace {

// The reverse of AppendTree. With a collection C holding file F, followed by file G, the items
// become C, F and G side by side, and the tree becomes a dictionary with CollectionID C and
// CollectionItems [F], then the string G.
void AppendHierarchy(CProjectItemNode* parent, CFMutableArrayRef tree, CFMutableDictionaryRef items) {
    for (CProjectItemNode* node = parent->GetFirstChildItem(); node; node = node->GetNextItem()) {
        // Rows listed from folders and open documents exist just for the display and are left out
        // of the saved data.
        if (!node->IsPersistent() || node->GetKind() == ProjectItemKind::openDocument)
            continue;
        CFDictionarySetValue(items, node->GetItemID(), node->GetItemDictionary());
        // Recursion happens for collections alone. The children of an expanded folder are found
        // again on disk, so the folder's ID is enough.
        if (node->GetKind() != ProjectItemKind::collection) {
            CFArrayAppendValue(tree, node->GetItemID());
            continue;
        }
        auto children = Adopt(CFArrayCreateMutable(nullptr, 0, &kCFTypeArrayCallBacks));
        AppendHierarchy(node, children, items);
        const void* keys[] = {CFSTR("CollectionID"), CFSTR("CollectionItems")};
        const void* values[] = {node->GetItemID(), children.Get()};
        auto element = Adopt(CFDictionaryCreate(nullptr, keys, values, 2, &kCFTypeDictionaryKeyCallBacks,
                                                &kCFTypeDictionaryValueCallBacks));
        CFArrayAppendValue(tree, element);
    }
}

}  // namespace

// The caller owns the result, which is null when there is no root or the containers could not be
// made. The current format version is written whatever version was read, which fits because older
// items were upgraded on reading.
CFDictionaryRef CProjectList::CopyProjectData() const {
    auto items = Adopt(CFDictionaryCreateMutable(nullptr, 0, &kCFTypeDictionaryKeyCallBacks,
                                                 &kCFTypeDictionaryValueCallBacks));
    auto tree = Adopt(CFArrayCreateMutable(nullptr, 0, &kCFTypeArrayCallBacks));
    if (!items || !tree || !GetRootItem())
        return nullptr;
    AppendHierarchy(GetRootItem(), tree, items);
    const SInt32 version = kProjectFormatVersion;
    auto number = Adopt(CFNumberCreate(nullptr, kCFNumberSInt32Type, &version));
    const void* keys[] = {CFSTR("com.orvane.DocumentType"), CFSTR("com.orvane.DocumentFormatVersion"),
                          CFSTR("ProjectItems"), CFSTR("HierarchyData")};
    const void* values[] = {CFSTR("Project"), number.Get(), items.Get(), tree.Get()};
    return CFDictionaryCreate(nullptr, keys, values, 4, &kCFTypeDictionaryKeyCallBacks,
                              &kCFTypeDictionaryValueCallBacks);
}

CProjectItemNode* CProjectList::AddFileItem(CFURLRef url, CProjectItemNode* parent, OSStatus* status) {
    *status = noErr;
    struct stat info;
    const std::string path = PathOf(url);
    // Adding requires the item to exist now, since its kind is taken from the disk. A link gets
    // the kind of its target.
    if (path.empty() || stat(path.c_str(), &info) != 0) {
        *status = fnfErr;
        return nullptr;
    }
    const ProjectItemKind kind = !S_ISDIR(info.st_mode) ? ProjectItemKind::file
                                 : IsPackageFolder(path) ? ProjectItemKind::package
                                                         : ProjectItemKind::folder;
    // Rebuilt from the path so that the URL's folder form follows what is on disk, not how the
    // caller happened to write it. Packages get a folder URL here.
    auto fileURL = Adopt(NewFileURL(path, kind != ProjectItemKind::file));
    NSDictionary* locator = CreateFileLocatorDictionary(fileURL, fBaseFolder);
    auto name = Adopt(CFURLCopyLastPathComponent(fileURL));
    auto item = Adopt(NewItemDictionary(kind, name, (CFDictionaryRef)locator));
    auto id = Adopt(NewUUIDString());
    if (!locator || !item || !id) {
        *status = memFullErr;
        return nullptr;
    }
    return Insert(new CProjectItemNode(this, id, item), parent);
}

CProjectItemNode* CProjectList::AddCollection(CFStringRef name, CProjectItemNode* parent, OSStatus* status) {
    *status = noErr;
    // A collection's data is an empty array and stays so: its members are recorded in the
    // hierarchy, not in the item.
    auto empty = Adopt(CFArrayCreate(nullptr, nullptr, 0, &kCFTypeArrayCallBacks));
    auto item = Adopt(NewItemDictionary(ProjectItemKind::collection, name, empty.Get()));
    auto id = Adopt(NewUUIDString());
    if (!name || !item || !id) {
        *status = name ? memFullErr : paramErr;
        return nullptr;
    }
    return Insert(new CProjectItemNode(this, id, item), parent);
}

CProjectItemNode* CProjectList::AddSmartFolder(CFURLRef searchFile, CProjectItemNode* parent, OSStatus* status) {
    *status = noErr;
    std::string query;
    std::vector<std::string> scopes;
    // The search is read here merely to check that the file is a saved search; the query is not
    // kept. The item stores a locator of the file, so each expansion reads the query afresh and
    // picks up later edits.
    if (!ReadSavedSearch(PathOf(searchFile), &query, &scopes)) {
        *status = paramErr;
        return nullptr;
    }
    NSDictionary* locator = CreateFileLocatorDictionary(searchFile, fBaseFolder);
    auto name = Adopt(CFURLCopyLastPathComponent(searchFile));
    auto item = Adopt(NewItemDictionary(ProjectItemKind::smartFolder, name, (CFDictionaryRef)locator));
    auto id = Adopt(NewUUIDString());
    if (!locator || !item || !id) {
        *status = memFullErr;
        return nullptr;
    }
    return Insert(new CProjectItemNode(this, id, item), parent);
}

int CProjectList::RemoveItems(const std::vector<CProjectItemNode*>& nodes) {
    int removed = 0;
    StBigListUpdate batch(GetRecord());
    for (CProjectItemNode* node : nodes) {
        // A row listed from a folder is not the project's to remove; it is skipped and not
        // counted.
        if (!node->IsPersistent())
            continue;
        node->Delete();
        ++removed;
    }
    // Reported once for the whole batch, and not at all when nothing was removed.
    if (removed)
        NoteChanged();
    return removed;
}

OSStatus CProjectList::MoveItem(CProjectItemNode* node, CProjectItemNode* collection) {
    if (!node || !node->IsPersistent() || (collection && collection->GetKind() != ProjectItemKind::collection))
        return paramErr;
    // Walks from the target up to the root. Meeting the node on the way means the target is the
    // node itself or lies inside it, and the move would cut that branch off from the tree.
    for (CHierNode* above = collection; above; above = above->GetParentNode())
        if (above == node)
            return paramErr;
    // The node goes with its rows to the collection's end, keeping its ID.
    auto* moved = new CProjectItemNode(this, node->GetItemID(), node->GetItemDictionary());
    StBigListUpdate batch(GetRecord());
    // Each child is unlinked before it joins the new node, so deleting the old node afterwards
    // does not take the children with it.
    while (CProjectItemNode* child = node->GetFirstChildItem()) {
        child->Unlink();
        moved->AddLastChild(child);
    }
    // The caller's pointer is of no use from here on. The item lives on in a new node, which can
    // be found by its unchanged ID.
    node->Delete();
    AppendNode(moved, collection ? collection : GetRootItem());
    NoteChanged();
    return noErr;
}

std::vector<CProjectItemNode*> CProjectList::GetSelectedItems() const {
    std::vector<CProjectItemNode*> selected;
    // Goes by rows, so the result is in display order and holds nothing from inside collapsed
    // items.
    for (int row = 0, n = CountRows(); row < n; ++row)
        if (CProjectItemNode* node = GetItemOfRow(row); node && node->GetItem() && node->GetItem()->IsSelected())
            selected.push_back(node);
    return selected;
}

void CProjectList::ForEachItem(const std::function<void(CProjectItemNode*)>& block) const {
    // Visits a parent before its children and also descends through rows that are not project
    // items. The walk goes on from each node after the block returns, so the block must not delete
    // or move it.
    std::function<void(CProjectItemNode*)> walk = [&](CProjectItemNode* parent) {
        for (CProjectItemNode* node = parent->GetFirstChildItem(); node; node = node->GetNextItem()) {
            if (node->IsPersistent())
                block(node);
            walk(node);
        }
    };
    if (GetRootItem())
        walk(GetRootItem());
}

namespace {

// A URL's text without a folder's final slash, for comparing places.
std::string PlaceText(CFURLRef url) {
    CFURLRef absolute = url ? CFURLCopyAbsoluteURL(url) : nullptr;
    std::string text = absolute ? CFStringGetUTF8(CFURLGetString(absolute)) : std::string();
    if (absolute)
        CFRelease(absolute);
    while (text.size() > 1 && text.back() == '/')
        text.pop_back();
    return text;
}

}  // namespace

CProjectItemNode* CProjectList::FindItemForURL(CFURLRef url) const {
    const std::string wanted = PlaceText(url);
    CProjectItemNode* found = nullptr;
    std::function<void(CProjectItemNode*)> walk = [&](CProjectItemNode* parent) {
        // Depth first in list order, and the test of found ends the loops at all levels, so the
        // first match wins. A null URL gives an empty text, which matches nothing. Comparing may
        // resolve locators that have not been needed so far.
        for (CProjectItemNode* node = parent->GetFirstChildItem(); node && !found; node = node->GetNextItem()) {
            if (!wanted.empty() && node->GetURL() && PlaceText(node->GetURL()) == wanted)
                found = node;
            else
                walk(node);
        }
    };
    if (GetRootItem())
        walk(GetRootItem());
    return found;
}

// Listed subfolders have no lasting ID, so their expansion is not recorded. The caller releases
// the array.
CFArrayRef CProjectList::CopyExpandedItemIDs() const {
    CFMutableArrayRef ids = CFArrayCreateMutable(nullptr, 0, &kCFTypeArrayCallBacks);
    ForEachItem([&](CProjectItemNode* node) {
        if (node->IsExpanded())
            CFArrayAppendValue(ids, node->GetItemID());
    });
    return ids;
}

void CProjectList::ExpandItemIDs(CFArrayRef ids) {
    if (!ids || CFGetTypeID(ids) != CFArrayGetTypeID())
        return;
    // Gathered first and expanded afterwards, because expanding deletes and adds children in the
    // very tree that ForEachItem is walking.
    std::vector<CProjectItemNode*> nodes;
    ForEachItem([&](CProjectItemNode* node) {
        if (CFArrayContainsValue(ids, CFRangeMake(0, CFArrayGetCount(ids)), node->GetItemID()))
            nodes.push_back(node);
    });
    // Parents precede their children in this list. A nested item thus has its row by the time it
    // is reached if the items around it were expanded too; one inside a collapsed collection is
    // passed over.
    for (CProjectItemNode* node : nodes)
        if (node->HasRow())
            node->Expand(false);
}

OSErr CProjectList::ReceiveForeignDrop(DragRef drag, bool, bool, int row) {
    UInt16 count = 0;
    if (CountDragItems(drag, &count) != noErr)
        return dragNotAcceptedErr;
    CProjectItemNode* target = row >= 0 ? GetItemOfRow(row) : nullptr;
    // A drop on a collection goes into it; a drop on another row or on empty space goes to the end
    // of the top level.
    CProjectItemNode* into = target && target->GetKind() == ProjectItemKind::collection ? target : nullptr;
    bool added = false;
    for (UInt16 index = 1; index <= count; ++index) {
        DragItemRef item = 0;
        FSRef ref;
        OSStatus status = noErr;
        // Dragged items that are not files are skipped without failing the drop.
        if (GetDragItemReferenceNumber(drag, index, &item) != noErr || !GetDraggedFileRef(drag, item, &ref, &status))
            continue;
        if (auto url = Adopt(CFURLCreateFromFSRef(nullptr, &ref)))
            added |= AddFileItem(url, into, &status) != nullptr;
    }
    // One added file is enough for success, even when others could not be added.
    return added ? OSErr(noErr) : OSErr(dragNotAcceptedErr);
}

OSErr CProjectList::ReceiveInternalDrop(CBigList* source, int row, bool sameList, bool copy) {
    if (!sameList || source != this)
        return dragNotAcceptedErr;
    CProjectItemNode* target = row >= 0 ? GetItemOfRow(row) : nullptr;
    CProjectItemNode* into = target && target->GetKind() == ProjectItemKind::collection ? target : nullptr;
    // The dragged nodes are copied out before ClearDragged, since they are chained through the
    // nodes' own fNextDragged links. Rows listed from a folder are left out because MoveItem
    // refuses them.
    std::vector<CProjectItemNode*> dragged;
    for (CHierNode* node = GetDraggedNodes(); node; node = node->fNextDragged)
        if (auto* item = dynamic_cast<CProjectItemNode*>(node); item && item->IsPersistent())
            dragged.push_back(item);
    ClearDragged();
    (void)copy;
    // A refused move, such as a collection dropped on itself, leaves that item in place and the
    // others still move. The items are appended one by one, so they keep their dragged order.
    for (CProjectItemNode* node : dragged)
        MoveItem(node, into);
    return noErr;
}

// --- Saved searches ------------------------------------------------------------------------------

bool ReadSavedSearch(const std::string& path, std::string* rawQuery, std::vector<std::string>* scopes) {
    auto search = Adopt(static_cast<CFDictionaryRef>(
        _CFPropertyListCreateFromFilePathOfType(path, kCFPropertyListImmutable, CFDictionaryGetTypeID())));
    if (!search)
        return false;
    // The query is required, and without it both outputs stay untouched. The scopes are optional;
    // when there are none the search succeeds in reading but RunSavedSearch has no folder to walk
    // and finds nothing.
    auto query = static_cast<CFStringRef>(CFDictionaryGetValue(search, CFSTR("RawQuery")));
    if (!query || CFGetTypeID(query) != CFStringGetTypeID())
        return false;
    *rawQuery = CFStringGetUTF8(query);
    scopes->clear();
    auto criteria = static_cast<CFDictionaryRef>(CFDictionaryGetValue(search, CFSTR("SearchCriteria")));
    auto paths = criteria && CFGetTypeID(criteria) == CFDictionaryGetTypeID()
                     ? static_cast<CFArrayRef>(CFDictionaryGetValue(criteria, CFSTR("FXScopeArrayOfPaths")))
                     : nullptr;
    if (paths && CFGetTypeID(paths) == CFArrayGetTypeID())
        for (CFIndex i = 0, n = CFArrayGetCount(paths); i < n; ++i)
            if (auto scope = static_cast<CFStringRef>(CFArrayGetValueAtIndex(paths, i));
                CFGetTypeID(scope) == CFStringGetTypeID())
                scopes->push_back(CFStringGetUTF8(scope));
    return true;
}

namespace {

// One comparison of a query: a name attribute against a pattern.
struct NameTest {
    std::string pattern;
    bool caseInsensitive = false;
    bool negated = false;
};

// The query as alternatives of conjunctions; false for a form this reader does not know.
bool ParseQuery(const std::string& query, std::vector<std::vector<NameTest>>* alternatives) {
    // Matches one comparison at the start of the remaining text. Either attribute is later tested
    // against the file name. Of the letters after the quoted pattern only c has an effect; d and w
    // are accepted and ignored.
    static const std::regex kTest(
        R"re(^\s*\(?\s*(kMDItemFSName|kMDItemDisplayName)\s*(==|!=)\s*"((?:[^"\\]|\\.)*)"([cdw]*)\s*\)?\s*)re");
    // Consumed from the front, one comparison and one operator per round. With A, B and C as
    // comparisons, "A || B && C" yields the alternatives [A] and [B, C], so && binds more tightly
    // than ||. A dangling operator fails, because the next round finds no comparison.
    std::string rest = query;
    std::vector<NameTest> conjunction;
    while (true) {
        std::smatch match;
        if (!std::regex_search(rest, match, kTest))
            return false;
        NameTest test;
        // Backslashes stay in the pattern, as fnmatch reads them as escapes itself.
        test.pattern = match[3].str();
        test.negated = match[2].str() == "!=";
        test.caseInsensitive = match[4].str().find('c') != std::string::npos;
        conjunction.push_back(test);
        rest = match.suffix().str();
        const size_t start = rest.find_first_not_of(" \t");
        if (start == std::string::npos)
            break;
        rest = rest.substr(start);
        if (rest.rfind("&&", 0) == 0) {
            rest = rest.substr(2);
        } else if (rest.rfind("||", 0) == 0) {
            alternatives->push_back(std::move(conjunction));
            // A moved-from vector has no specified content, so it is emptied before it collects
            // the next alternative.
            conjunction.clear();
            rest = rest.substr(2);
        } else {
            // Alternatives gathered so far remain in the output, so a caller must not use them
            // after false.
            return false;
        }
    }
    alternatives->push_back(std::move(conjunction));
    return true;
}

bool Matches(const std::vector<std::vector<NameTest>>& alternatives, const char* name) {
    for (const auto& conjunction : alternatives) {
        bool all = true;
        for (const NameTest& test : conjunction) {
            const bool hit = fnmatch(test.pattern.c_str(), name, test.caseInsensitive ? FNM_CASEFOLD : 0) == 0;
            // A test fails when a plain one does not match or a negated one does: for != "a*" the
            // name "abc" is a hit, equals negated, and rules the conjunction out.
            if (hit == test.negated) {
                all = false;
                break;
            }
        }
        if (all)
            return true;
    }
    return false;
}

}  // namespace

std::vector<std::string> RunSavedSearch(const std::string& rawQuery, const std::vector<std::string>& scopes,
                                        size_t limit) {
    std::vector<std::string> found;
    std::vector<std::vector<NameTest>> alternatives;
    // A query this reader does not understand gives no results, not an error.
    if (!ParseQuery(rawQuery, &alternatives))
        return found;
    size_t examined = 0;
    // The list is used as a stack, so the scopes are put in backwards to have the first one walked
    // first. This matters when the limit ends the walk early.
    std::vector<std::string> pending(scopes.rbegin(), scopes.rend());
    while (!pending.empty() && examined < limit) {
        const std::string folder = pending.back();
        pending.pop_back();
        DIR* directory = opendir(folder.c_str());
        if (!directory)
            continue;
        while (dirent* entry = readdir(directory)) {
            // Each entry counts, including "." and "..", hidden names and folders, so the limit
            // bounds the work done. The break leaves just the inner loop, so the directory is
            // still closed.
            if (++examined > limit)
                break;
            const std::string name = entry->d_name;
            if (name == "." || name == ".." || name[0] == '.')
                continue;
            const std::string path = folder + "/" + name;
            struct stat info;
            if (lstat(path.c_str(), &info) != 0 || S_ISLNK(info.st_mode))
                continue;  // links are not followed: the walk stays inside the scope
            // Folders are walked but never reported as matches, even when their names fit;
            // packages are treated like other folders here.
            if (S_ISDIR(info.st_mode))
                pending.push_back(path);
            else if (Matches(alternatives, name.c_str()))
                found.push_back(path);
        }
        closedir(directory);
    }
    // Whole paths are compared, so the results are grouped by folder rather than by file name.
    std::sort(found.begin(), found.end(), ListsBefore);
    return found;
}
