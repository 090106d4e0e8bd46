/*
 * Scans a support subfolder of the local and the user domain into a tree of items and tells
 * listeners when that tree changes. The first scan runs on a background queue and is finished on
 * the main thread, which starts the folder watches, opens the tree to queries and broadcasts.
 * Later changes on disk mark the tree stale at once and are broadcast after a short delay; the
 * next query rescans. A rescan replaces the items, so pointers to them do not outlast it. Items
 * look up their shortcuts on first use, and how one opens depends on the modifiers.
 */
#include "app/CHierFolderTree.h"

#include "CoreFoundation/CFArray.h"
#include "CoreFoundation/CFURL.h"
#include "CoreServices/FileErrors.h"
#include "CoreServices/LaunchServicesOpen.h"
#include "Foundation/NSURL.h"
#include "app/ApplicationMain.h"
#include "app/CMenuManager.h"
#include "app/KeystrokeStorageManager.h"
#include "app/SupportFolders.h"
#include "documents/CFolderSubscription.h"
#include "foundation/BroadcastMessages.h"
#include "foundation/CFStringUtilities.h"
#include "foundation/CPrefManager.h"
#include "foundation/ErrorAlerts.h"
#include "foundation/NSURL-Extensions.h"
#include "CoreServices/Events.h"

#include <algorithm>
#include <filesystem>
#include <dirent.h>
#include <sys/stat.h>

namespace {

constexpr UInt32 kChangeTimerMessage = 'chng';
constexpr double kChangeDelay = 0.05;  // changes that come together are told once

// lstat looks at the link itself, where the stat in IsFolderPath follows it to its target. A
// failed call counts as no link.
bool IsSymbolicLink(const std::string& path) {
    struct stat info {};
    return lstat(path.c_str(), &info) == 0 && S_ISLNK(info.st_mode);
}

bool IsFolderPath(const std::string& path) {
    struct stat info {};
    return stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

// The folder's entries by name, "." and ".." left out.
std::vector<std::string> FolderEntries(const std::string& folder) {
    std::vector<std::string> names;
    // A folder that cannot be opened gives an empty list, just as an empty folder does.
    if (DIR* listing = opendir(folder.c_str())) {
        while (dirent* entry = readdir(listing))
            if (std::string name = entry->d_name; name != "." && name != "..")
                names.push_back(std::move(name));
        closedir(listing);
    }
    // readdir promises no order. The sort compares bytes, so "Zoo" comes before "apple", and a
    // prefix such as "01)" sets an item's place before it is cut from the name.
    std::sort(names.begin(), names.end());
    return names;
}

std::string WithoutExtension(const std::string& name) {
    // "a.tar.gz" gives "a.tar". A dot in first place does not start an extension, so ".b" stays
    // whole.
    const size_t dot = name.rfind('.');
    return dot == std::string::npos || dot == 0 ? name : name.substr(0, dot);
}

OSStatus OpenOnDesktop(const std::string& path) {
    auto url = Adopt(CFURLCreateFromFileSystemRepresentation(nullptr, reinterpret_cast<const UInt8*>(path.data()),
                                                             CFIndex(path.size()), IsFolderPath(path)));
    if (!url)
        return coreFoundationUnknownErr;
    return LSOpenCFURLRef(url, nullptr);
}

// Visits the item and its descendants depth first until the block answers true.
CHierFolderTreeItem* FindDepthFirst(CHierFolderTreeItem* item, const std::function<bool(CHierFolderTreeItem*)>& match) {
    // Null is allowed because a domain without a folder leaves a null root.
    if (!item)
        return nullptr;
    // A root made by Scan has an empty path: it is not offered to the block, but its children are.
    if (!item->GetPath().empty() && match(item))
        return item;
    for (const auto& child : item->GetChildren())
        if (CHierFolderTreeItem* found = FindDepthFirst(child.get(), match))
            return found;
    return nullptr;
}

}  // namespace

// --- Items ----------------------------------------------------------------------------------

CHierFolderTreeItem::CHierFolderTreeItem(CHierFolderTree* tree, SInt16 domain, std::string rootFolder,
                                         std::string path, std::string name, bool isDirectory)
    : fTree(tree), fDomain(domain), fRootFolder(std::move(rootFolder)), fPath(std::move(path)),
      fName(std::move(name)), fIsDirectory(isDirectory) {}

OSStatus CHierFolderTreeItem::GetFileRef(FSRef* out) const {
    // Roots have no path, so they get no file reference and therefore no stored shortcut.
    if (fPath.empty())
        return fnfErr;
    return _FSPathMakeRef(fPath, kFSPathMakeRefDefaultOptions, out, nullptr);
}

std::string CHierFolderTreeItem::GetDomainRootRelativePath() const {
    // The character after the root must be a slash: with root "/a/Set", "/a/Set/x/y" gives "/x/y"
    // but "/a/Set2/y" gives an empty string. So does an item reached by a link whose target lies
    // outside the root.
    if (fRootFolder.empty() || fPath.size() <= fRootFolder.size() || fPath.compare(0, fRootFolder.size(), fRootFolder) != 0 ||
        fPath[fRootFolder.size()] != '/')
        return std::string();
    return fPath.substr(fRootFolder.size());
}

bool CHierFolderTreeItem::EnumerateChildren(const std::function<void(CHierFolderTreeItem*, size_t, bool*)>& block) const {
    bool stop = false;
    for (size_t i = 0; i < fChildren.size() && !stop; ++i) {
        block(fChildren[i].get(), i, &stop);
        // A stop at the last child still counts as a full pass: with 3 children, stopping at index
        // 1 gives false and at index 2 true.
        if (stop)
            return i + 1 == fChildren.size();
    }
    return true;
}

const KeystrokeRecord& CHierFolderTreeItem::GetShortcut() {
    if (!fShortcutLoaded) {
        // Set before the lookup, so an item whose file cannot be resolved is not tried again at
        // each call.
        fShortcutLoaded = true;
        FSRef root, item;
        if (GetFileRef(&item) == noErr &&
            _FSPathMakeRef(fRootFolder, kFSPathMakeRefDefaultOptions, &root, nullptr) == noErr)
            KeystrokeStorageManager::Get()->GetKeystroke(fDomain, fTree->GetName(), root, item, &fShortcut);
    }
    return fShortcut;
}

bool CHierFolderTreeItem::SetShortcut(const KeystrokeRecord& keystroke) {
    FSRef root, item;
    // Both references must resolve first; otherwise the storage and the cached shortcut stay as
    // they were and no message goes out.
    if (GetFileRef(&item) != noErr || _FSPathMakeRef(fRootFolder, kFSPathMakeRefDefaultOptions, &root, nullptr) != noErr)
        return false;
    KeystrokeStorageManager::Get()->SetKeystroke(fDomain, fTree->GetName(), root, item, keystroke);
    // The cache is updated before the broadcast, so a listener that asks for the shortcut gets the
    // new one.
    fShortcutLoaded = true;
    fShortcut = keystroke;
    fTree->BroadcastMessageWithPointer(kMsgCHierFolderTree_NodeKeystrokeChanged, this);
    return true;
}

void CHierFolderTreeItem::ApplyShortcutToMenuItem(MenuRef menu, MenuItemIndex item) {
    CMenuManager::ApplyKeystrokeToMenuItem(menu, item, GetShortcut(), false);
}

// --- The tree -------------------------------------------------------------------------------

CHierFolderTree::CHierFolderTree(SInt16 folderNameList, SInt16 folderNameIndex, SInt16 conflictList,
                                 SInt16 conflictIndex, CFStringRef name, bool stripExtensions, bool,
                                 bool keepEmptyFolders)
    : fFolderNameList(folderNameList), fFolderNameIndex(folderNameIndex), fConflictList(conflictList),
      fConflictIndex(conflictIndex), fName(Adopt(CFStringCreateCopy(nullptr, name ? name : CFSTR("")))),
      fStripExtensions(stripExtensions), fKeepEmptyFolders(keepEmptyFolders) {
    // The tree's name is part of the key, so trees with different names keep separate settings:
    // "Tools" gives "HierFolderTree:Tools:HideLocalDomain".
    fHideLocalDomainKey = Adopt(CFStringCreateWithFormat(nullptr, nullptr, CFSTR("HierFolderTree:%@:HideLocalDomain"),
                                                         fName.Get()));
    if (CPrefManager* prefs = CPrefManager::Shared())
        fHideLocalDomain = prefs->GetBooleanWithDefault(fHideLocalDomainKey, false);
    CMenuManager::Get()->AddFolderTree(this);
    fScanGroup = dispatch_group_create();
}

void CHierFolderTree::StartFirstScan() {
    // The scan block can use the tree directly because the destructor waits for the group. The
    // block sent to the main queue is outside the group and may run after the tree has gone, so it
    // checks this weak pointer first.
    std::weak_ptr<int> life = fLife;
    dispatch_group_async(fScanGroup, dispatch_get_global_queue(DISPATCH_QUEUE_PRIORITY_DEFAULT, 0), [this, life] {
        Scan();
        dispatch_async(dispatch_get_main_queue(), [this, life] {
            if (!life.expired())
                FinishFirstScan();
        });
    });
}

// Both the queued block and WaitForScan lead here; whichever comes first does the work and the
// other returns at once.
void CHierFolderTree::FinishFirstScan() {
    if (fFirstScanDone)
        return;
    // Watched before it answers queries: a change made once the menu shows
    // the tree is never missed.
    WatchFolders(fPendingWatch);
    // Set before the broadcast, or a listener that queries the tree on the message would be turned
    // away.
    fFirstScanDone = true;
    BroadcastMessageWithPointer(kMsgCHierFolderTree_TreeChanged, this);
}

bool CHierFolderTree::WaitForScan(double seconds) {
    // 0.3 seconds becomes 300,000,000 nanoseconds. The group covers the scan but not the block
    // sent to the main queue, so a caller that holds up the main thread finishes the scan itself
    // below. After a timeout the scan goes on and the queued block finishes it.
    if (dispatch_group_wait(fScanGroup, dispatch_time(DISPATCH_TIME_NOW, int64_t(seconds * 1e9))) != 0)
        return false;
    FinishFirstScan();
    return true;
}

CHierFolderTree::~CHierFolderTree() {
    // The scan writes to this object, so nothing may be torn down until it has ended.
    dispatch_group_wait(fScanGroup, DISPATCH_TIME_FOREVER);
    dispatch_release(fScanGroup);
    CMenuManager::Get()->RemoveFolderTree(this);
    // Subscriptions go before the timer, because a change reported by one would set a new timer.
    fSubscriptions.clear();
    fChangeTimer.reset();
}

bool CHierFolderTree::ReadyForQueries() {
    // Until the first scan is finished the background thread may still be filling fRoots.
    if (!fFirstScanDone)
        return false;
    // The first query after a change pays for the rescan, in the caller's thread. The watches are
    // renewed too, since subfolders may have come or gone.
    if (fNeedsScan) {
        Scan();
        WatchFolders(fPendingWatch);
    }
    return true;
}

// The first run is off the main thread, so watching and broadcasting are left to the callers, who
// find the folder list in fPendingWatch.
void CHierFolderTree::Scan() {
    if (!fNeedsScan)
        return;
    fRoots.clear();
    std::vector<std::string> watched;
    for (SInt16 domain : {SInt16(kLocalDomain), SInt16(kUserDomain)}) {
        FSRef support, folder;
        if (FindSupportFolder(domain, domain == kUserDomain, &support) != noErr ||
            FindSupportSubfolderFromStringList(domain, fFolderNameList, fFolderNameIndex, false, &folder) != noErr) {
            // A missing folder still takes its slot: GetRoot relies on local being 0 and user 1.
            fRoots.push_back(nullptr);
            continue;
        }
        const std::string path = _FSRefGetPath(&folder);
        // The folder is kept as the root folder, while the path and name stay empty; with no name
        // the menu gives the root no section header.
        auto root = std::make_unique<CHierFolderTreeItem>(this, domain, path, std::string(), std::string(), true);
        std::vector<std::string> scanning;
        ProcessFolder(path, root.get(), scanning, watched);
        fRoots.push_back(std::move(root));
    }
    // Links can lead to one folder by several routes. Sorting puts equal paths side by side for
    // unique, so each path is watched once.
    std::sort(watched.begin(), watched.end());
    watched.erase(std::unique(watched.begin(), watched.end()), watched.end());
    fPendingWatch = std::move(watched);
    fNeedsScan = false;
}

// "01)Tools" gives "Tools", and a folder "a-***" gives "-", which ProcessFolder turns into a
// separator. The marks need something beside them: "-***" and "01)" stay as they are.
std::string CHierFolderTree::MenuItemNameFromFileName(const std::string& fileName, bool isFolder) {
    if (isFolder && fileName.size() > 4 && fileName.compare(fileName.size() - 4, 4, "-***") == 0)
        return "-";
    if (fileName.size() < 4)
        return fileName;
    if (fileName[0] != ')' && fileName[1] != ')' && fileName[2] == ')')
        return fileName.substr(3);
    return fileName;
}

// Adds the folder's entries to parent in sorted order and recurses into subfolders. The scanning
// list holds the resolved paths from the root folder down to the current one, and each return
// after the push must take its own entry off again; watched collects the folders entered.
OSStatus CHierFolderTree::ProcessFolder(const std::string& folder, CHierFolderTreeItem* parent,
                                        std::vector<std::string>& scanning, std::vector<std::string>& watched) {
    if (!parent)
        return paramErr;
    std::error_code error;
    const std::string real = std::filesystem::canonical(folder, error).string();
    if (error)
        return dirNFErr;
    scanning.push_back(real);
    watched.push_back(folder);
    for (const std::string& entry : FolderEntries(folder)) {
        if (entry.empty() || entry[0] == '.')
            continue;
        const std::string path = folder + "/" + entry;
        struct stat info {};
        if (stat(path.c_str(), &info) != 0)
            continue;  // a link that leads nowhere, or round in a loop
        // A symbolic link is this platform's alias: its item is named after
        // the link and stands for the target.
        error.clear();
        const std::string itemPath = IsSymbolicLink(path) ? std::filesystem::canonical(path, error).string() : path;
        if (error)
            continue;
        const bool isFolder = S_ISDIR(info.st_mode);
        std::string name = MenuItemNameFromFileName(entry, isFolder);
        bool descend = false;
        // A folder that IsFolderAnItem accepts becomes an item without children. It is not
        // entered, and the rule for empty folders below does not drop it.
        if (isFolder && !IsFolderAnItem(path, entry)) {
            // If /a holds a link to /a, the target is already in scanning and the link is skipped.
            // Two links to some other folder both get items, because a folder leaves the list once
            // it is done.
            const std::string target = std::filesystem::canonical(path, error).string();
            if (error || std::find(scanning.begin(), scanning.end(), target) != scanning.end())
                continue;  // a link back into a folder being scanned
            descend = true;
        } else if (!isFolder && !ShouldIncludeFile(path, entry)) {
            continue;
        }
        // Folder names are cut too: a folder "v1.2" shows as "v1".
        if (fStripExtensions && name != "-")
            if (std::string stripped = WithoutExtension(name); !stripped.empty())
                name = stripped;
        if (name == "-") {
            // The separator is a flag on the child before it, so one ahead of the first child
            // vanishes and two in a row make one.
            if (parent->HasChildren())
                parent->GetChildren().back()->SetFollowedBySeparator(true);
            continue;
        }
        auto child = std::make_unique<CHierFolderTreeItem>(this, parent->GetDomain(), parent->GetRootFolder(),
                                                           itemPath, name, isFolder);
        if (descend) {
            // The inner call leaves no entry of its own on scanning, so this level removes just
            // its own. The failure ends the scan of this root; Scan ignores the status and keeps
            // the children the root already has.
            if (OSStatus status = ProcessFolder(itemPath, child.get(), scanning, watched)) {
                scanning.pop_back();
                return status;
            }
            // A dropped empty folder stays in watched, so a file put into it later still leads to
            // a rescan.
            if (!child->HasChildren() && !fKeepEmptyFolders)
                continue;
        }
        parent->AddChild(std::move(child));
    }
    scanning.pop_back();
    return noErr;
}

bool CHierFolderTree::ShouldIncludeFile(const std::string& path, const std::string& name) {
    if (name.empty() || name[0] == '.')
        return false;
    NSString* original = nullptr;
    NSURL* url = NSURL::fileURLWithPath(NSString::stringWithUTF8String(path.c_str()), false);
    // A backup is left out just while its original lies beside it; without the original it shows.
    if (url && NSURLExtensions::isBackupFile(url, &original) && original) {
        const std::string beside = std::filesystem::path(path).parent_path() / CFStringGetUTF8((CFStringRef)original);
        struct stat info {};
        if (stat(beside.c_str(), &info) == 0)
            return false;
    }
    return true;
}

void CHierFolderTree::WatchFolders(const std::vector<std::string>& paths) {
    // The list is replaced as a whole. A path that no longer resolves is passed over, so one lost
    // folder does not keep the others from being watched.
    fSubscriptions.clear();
    for (const std::string& path : paths) {
        FSRef folder;
        if (_FSPathMakeRef(path, kFSPathMakeRefDefaultOptions, &folder, nullptr) != noErr)
            continue;
        std::unique_ptr<CFolderSubscription> subscription(CFolderSubscription::Create(
            &folder, kFolderSubscriptionWatch | kFolderSubscriptionPollWhenWatchFails, this));
        if (subscription)
            fSubscriptions.push_back(std::move(subscription));
    }
}

void CHierFolderTree::ListenToMessage(CFStringRef message, TObject*, void*) {
    if (message && CFEqual(message, kMsgFolderSubscription_FolderModified))
        NoteChangeOnDisk();
}

void CHierFolderTree::NoteChangeOnDisk() {
    // Set ahead of the timer, so a query made during the delay already rescans. With changes at 0
    // and 0.02 s, the second finds the timer pending, and one message goes out at about 0.05 s.
    fNeedsScan = true;
    if (fChangePending)
        return;
    fChangePending = true;
    fChangeTimer.reset(CTimer::NewTimer(this, kChangeTimerMessage, nullptr, kChangeDelay, false));
}

// Tells listeners without scanning; the scan waits for the next query.
void CHierFolderTree::TimerFired(CTimer*, UInt32 message, void*) {
    if (message != kChangeTimerMessage)
        return;
    fChangePending = false;  // the one-shot timer is let go at the next change or with the tree
    BroadcastMessageWithPointer(kMsgCHierFolderTree_TreeChanged, this);
}

// Counts slots, null ones included: 2 after a scan, 0 until the first scan is finished.
int CHierFolderTree::CountRoots() { return ReadyForQueries() ? int(fRoots.size()) : 0; }

CHierFolderTreeItem* CHierFolderTree::GetRoot(SInt16 domainOrIndex) {
    if (!ReadyForQueries())
        return nullptr;
    // Takes a domain constant or an index. Other negative values give null, as does a domain whose
    // folder was not found.
    if (domainOrIndex == kUserDomain)
        domainOrIndex = 1;
    else if (domainOrIndex == kLocalDomain)
        domainOrIndex = 0;
    else if (domainOrIndex < 0)
        return nullptr;
    return size_t(domainOrIndex) < fRoots.size() ? fRoots[size_t(domainOrIndex)].get() : nullptr;
}

bool CHierFolderTree::RootHasChildren(SInt16 domainOrIndex) {
    CHierFolderTreeItem* root = GetRoot(domainOrIndex);
    return root && root->HasChildren();
}

void CHierFolderTree::ForEachRoot(const std::function<void(SInt16, CHierFolderTreeItem*, bool*)>& block) {
    if (!ReadyForQueries())
        return;
    bool stop = false;
    // The block must accept a null item, since a domain without a folder is passed too.
    for (size_t i = 0; i < fRoots.size() && !stop; ++i)
        block(SInt16(i), fRoots[i].get(), &stop);
}

// Both values are written even when the result is false, which means that at least one of them is
// 0.
bool CHierFolderTree::GetConflictStringID(SInt16* list, SInt16* index) const {
    *list = fConflictList;
    *index = fConflictIndex;
    return fConflictList != 0 && fConflictIndex != 0;
}

void CHierFolderTree::SetHideLocalDomain(bool hide) {
    if (hide == fHideLocalDomain)
        return;
    // The local root stays loaded and hiding it is left to whoever shows the tree, so no rescan is
    // needed.
    fHideLocalDomain = hide;
    if (CPrefManager* prefs = CPrefManager::Shared())
        prefs->SetBoolean(fHideLocalDomainKey, hide);
    BroadcastMessageWithPointer(kMsgCHierFolderTree_NodeVisibilityChanged, this);
}

OSStatus CHierFolderTree::OpenFolder() {
    FSRef folder;
    if (OSStatus status = FindSupportSubfolderFromStringList(kUserDomain, fFolderNameList, fFolderNameIndex, true, &folder))
        return status;
    return OpenOnDesktop(_FSRefGetPath(&folder));
}

OSStatus CHierFolderTree::OpenItemAsDocument(CHierFolderTreeItem* item) {
    if (!item)
        return paramErr;
    // An empty path is that of a root, which stands for no file of its own.
    if (item->GetPath().empty())
        return coreFoundationUnknownErr;
    return SendLaunchEventToSelf({item->GetPath()});
}

// The order of the tests matters: a folder with children opens on the desktop whatever keys are
// held, and Shift wins over Option. A childless folder goes by the modifiers, as a file does. For
// a link, Shift opens the folder that holds the target, because the item's path is already
// resolved.
OSStatus CHierFolderTree::OpenItemWithModifiers(CHierFolderTreeItem* item, UInt32 modifiers) {
    // Both forms of the modifier bits are accepted: shiftKey is 0x200, and shifted by 8 it is
    // 0x20000, AppKit's Shift flag; optionKey, 0x800, gives 0x80000 in the same way.
    OSStatus status = noErr;
    if (!item)
        status = paramErr;
    else if (item->IsDirectory() && item->HasChildren())
        status = OpenOnDesktop(item->GetPath());
    else if (modifiers & (shiftKey | (shiftKey << 8)))
        status = OpenOnDesktop(std::filesystem::path(item->GetPath()).parent_path().string());
    else if (modifiers & (optionKey | (optionKey << 8)))
        status = OpenItemAsDocument(item);
    else
        status = OpenItem(item, modifiers);
    // The failure is shown here, so callers must not show the returned status again.
    ShowErrorAlert(status);
    return status;
}

// On success the caller owns the string put in name and must release it; without a match name is
// left untouched. The local root is searched first, even while it is hidden.
bool CHierFolderTree::FindItemWithKeystroke(const KeystrokeRecord& keystroke, CFStringRef* name) {
    if (!ReadyForQueries())
        return false;
    for (const auto& root : fRoots)
        if (CHierFolderTreeItem* found = FindDepthFirst(root.get(), [&](CHierFolderTreeItem* item) {
                // The test for an empty shortcut keeps an empty keystroke from matching items that
                // have none.
                return !item->GetShortcut().IsEmpty() && KeystrokeEquals(keystroke, item->GetShortcut());
            })) {
            if (name)
                *name = CFStringCreateWithCString(nullptr, found->GetName().c_str(), kCFStringEncodingUTF8);
            return true;
        }
    return false;
}

// Clears the first match alone, so a keystroke held by two items needs a second call. The result
// is also false when SetShortcut cannot resolve the item's file.
bool CHierFolderTree::ClearKeystroke(const KeystrokeRecord& keystroke) {
    if (!ReadyForQueries())
        return false;
    for (const auto& root : fRoots)
        if (CHierFolderTreeItem* found = FindDepthFirst(root.get(), [&](CHierFolderTreeItem* item) {
                return !item->GetShortcut().IsEmpty() && KeystrokeEquals(keystroke, item->GetShortcut());
            }))
            return found->SetShortcut(KeystrokeRecord());
    return false;
}

