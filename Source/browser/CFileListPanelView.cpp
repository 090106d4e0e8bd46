/*
 * Runs the list side of a disk browser window: it decides what the list shows and carries out the
 * list's keys, double clicks and menu commands. A change of root, filter or show mode is stored in
 * the panel first and then goes through Reload, which lists the root again. While disk folders are
 * being listed the tree calls back into the panel's IncludeItem, so the rules must be in place
 * before a listing starts. The list view keeps no root of its own: it asks the panel for the root
 * and the tree for the selection. The tree can be missing, so it is tested before use.
 */
#include "browser/CFileListPanelView.h"

#include "browser/CBrowserWindow.h"

#include "AppleEvents/AEDataModel.h"
#include "HIToolbox/HITheme.h"
#include "HIToolbox/KeyModifiers.h"
#include "HIToolbox/Menus.h"
#include "documents/CFolderSubscription.h"
#include "files/FileFilterFormat.h"
#include "files/TarArchiveReader.h"
#include "files/ZipArchiveReader.h"
#include "foundation/CPrefManager.h"
#include "foundation/FileTypeTests.h"
#include "scripting/AEUtilities.h"
#include "textview/CClipboardManager.h"
#include "windows/CButton.h"
#include "windows/CViewResizer.h"
#include "windows/XQAquaStatusWindowController.h"
#include "scripting/CAEDesc.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <strings.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <cstring>
#include <fstream>

namespace {

// Null until SetDiskBrowserOpener is called; while it is null the New Disk Browser Here command
// stays disabled.
std::atomic<DiskBrowserOpener> gOpener{nullptr};

// The characters a Mac keyboard sends for the up and down arrows, Return and the keypad's Enter.
// They are compared with the typed character, not with the key code.
constexpr UniChar kUpArrow = 30, kDownArrow = 31, kReturn = 13, kEnter = 3;

bool IsFolderPath(const std::string& path) {
    // stat follows links, so a link to a folder counts as a folder. A path that can't be read
    // counts as none.
    struct stat info {};
    return stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

// Asks the file itself, unlike HasArchiveName, so it suits a single path such as the root and not
// a whole listing.
bool IsArchivePath(const std::string& path) {
    if (path.empty() || IsFolderPath(path))
        return false;
    FSRef ref{};
    if (_FSPathMakeRef(path, 0, &ref, nullptr) != noErr)
        return false;
    return FSRefIsZipArchive(&ref, nullptr) || PathIsTarArchive(path.c_str());
}

// Archives by name (what a listing of many files can afford to ask).
bool HasArchiveName(const std::string& name) {
    // Compares the end of the name, ignoring case, so "Data.TAR.GZ" matches. The length test comes
    // first, as a shorter name would put the pointer before its start.
    for (const char* suffix : {".zip", ".epub", ".jar", ".tar", ".tgz", ".tbz", ".tar.gz", ".tar.bz2"})
        if (name.size() >= std::strlen(suffix) &&
            strcasecmp(name.c_str() + name.size() - std::strlen(suffix), suffix) == 0)
            return true;
    return false;
}

bool IsSCMFolderName(const std::string& name) {
    return name == ".git" || name == ".svn" || name == ".hg" || name == ".bzr" || name == "CVS";
}

// "/a/b/c" gives "/a/b", "/a" gives "/", and "/" gives the empty string, which SetRootPath takes
// as the list of volumes.
std::string ParentOf(const std::string& path) {
    const size_t slash = path.find_last_of('/');
    if (slash == std::string::npos || path == "/")
        return {};
    return slash == 0 ? std::string("/") : path.substr(0, slash);
}

// The mounted volumes: the root and what is mounted under the usual places.
std::vector<std::string> VolumePaths() {
    // The root is put in before the mounts are read, so the list is never empty even when that
    // file can't be opened.
    std::vector<std::string> paths = {"/"};
    std::ifstream mounts("/proc/self/mounts");
    std::string device, point, rest;
    // Takes the device and the mount point, then swallows the rest of the line so that the next
    // round starts at the next mount.
    while (mounts >> device >> point && std::getline(mounts, rest))
        if (point.rfind("/media/", 0) == 0 || point.rfind("/mnt/", 0) == 0 || point.rfind("/run/media/", 0) == 0)
            paths.push_back(point);
    return paths;
}

ObjectRef<CFStringRef> StringOfPath(const std::string& path) {
    CFStringRef text = CFStringCreateWithBytes(nullptr, reinterpret_cast<const UInt8*>(path.data()),
                                               CFIndex(path.size()), kCFStringEncodingUTF8, false);
    // Bytes that are not valid UTF-8 are read as Latin-1, which has a character for every byte, so
    // such a path still gives text.
    if (!text)
        text = CFStringCreateWithBytes(nullptr, reinterpret_cast<const UInt8*>(path.data()), CFIndex(path.size()),
                                       kCFStringEncodingISOLatin1, false);
    return Adopt(text);
}

ObjectRef<CFStringRef> TildePath(const std::string& path) {
    const char* home = std::getenv("HOME");
    // The home folder must end at a path boundary: with HOME as "/home/me", "/home/me/x" becomes
    // "~/x" but "/home/menu" stays whole.
    if (home && *home && path.rfind(home, 0) == 0 && (path.size() == std::strlen(home) || path[std::strlen(home)] == '/'))
        return StringOfPath("~" + path.substr(std::strlen(home)));
    return StringOfPath(path);
}

OSStatus AppendMenuCommand(MenuRef menu, const char* title, UInt32 command) {
    auto text = Adopt(CFStringCreateWithCString(nullptr, title, kCFStringEncodingUTF8));
    // The command ID travels with the item, so GetCommandStatus and ObeyCommand don't depend on
    // its place in the menu.
    return AppendMenuItemTextWithCFString(menu, text, 0, command, nullptr);
}

}  // namespace

void SetDiskBrowserOpener(DiskBrowserOpener opener) { gOpener.store(opener); }

// --- CFileListView ---------------------------------------------------------------------------

CFileListView::CFileListView(CWindow* window, CFileListPanelView* panel)
    : CHierListView(window, kThemeFrameWithFocus), fPanel(panel) {}

void CFileListView::Layout() {
    const Rect panel = fPanel->GetFrame();
    // Fills the panel between header and bar: in a panel from 0 to 400 the list runs from 17 to
    // 380, one unit being left free under the header.
    const Rect frame(panel.top + CFileListPanelView::kHeaderHeight + 1, panel.left, panel.bottom - CFileListPanelView::kBarHeight,
                     panel.right);
    if (!(frame == GetFrame()))
        SetFrame(frame);
    CHierListView::Layout();
}

bool CFileListView::MouseDown(const FloatPoint* where, UInt32 modifiers, double when) {
    // The base class goes first, so the selection is already the one this click made when it is
    // opened.
    const bool handled = CHierListView::MouseDown(where, modifiers, when);
    if (handled && WasDoubleClick()) {
        // Cleared before opening, because opening may replace the whole list and the flag must not
        // linger for a later click.
        fDoubleClick = false;
        OpenSelection(false);
    }
    return handled;
}

// Takes only the keys that act on the browser, and only with a tree. Plain arrows and typed
// letters go on to the base class.
bool CFileListView::HandleKeyDown(UniChar character, UInt32 keyCode, UInt32 modifiers, double when) {
    CFolderBrowserList* tree = GetTree();
    if (tree && (modifiers & cmdKey) && character == kUpArrow) {
        // For an archive as root this is the folder that holds it. From "/" it is the empty
        // string, so the volumes appear, and there Command-Up stays where it is.
        const std::string parent = ParentOf(fPanel->GetRootPath());
        fPanel->SetRootPath(parent);
        return true;
    }
    if (tree && (modifiers & cmdKey) && character == kDownArrow) {
        OpenSelection(false);
        return true;
    }
    if (tree && character == ' ') {
        // The panel itself is handed over as the preview's source, so the preview asks it for the
        // selected items.
        ToggleQuickLookPanel(fPanel);
        return true;
    }
    if (tree && (character == kReturn || character == kEnter)) {
        OpenSelection(false);
        return true;
    }
    return CHierListView::HandleKeyDown(character, keyCode, modifiers, when);
}

// Either moves the root into a single folder or archive, or gathers the selected files into one
// list and sends that as a single open event.
OSStatus CFileListView::OpenSelection(bool alwaysOpen) {
    CFolderBrowserList* tree = GetTree();
    if (!tree)
        return paramErr;
    const std::vector<CFolderBrowserNode*> nodes = tree->SelectedNodes();
    // A member's node carries the path of its archive, not one of its own, so a folder inside an
    // archive can't become the root.
    if (!alwaysOpen && nodes.size() == 1 && !nodes[0]->IsArchiveMember() &&
        (nodes[0]->IsFolder() || nodes[0]->IsArchiveTop())) {
        fPanel->SetRootPath(nodes[0]->GetPath());
        return noErr;
    }
    CAETempDesc files;
    OSStatus status = AECreateList(nullptr, 0, false, files.Ptr());
    long count = 0;
    for (CFolderBrowserNode* node : nodes) {
        // An archive's top row counts as a folder in the tree but is a file on disk, so it is
        // passed on while real folders and folders inside archives are skipped.
        if (node->IsFolder() && !node->IsArchiveTop())
            continue;
        OSStatus extracted = noErr;
        // A member of an archive is extracted here. The first failure ends the whole command
        // before anything is sent, even for the files already gathered.
        const std::string path = node->MaterializeMember(&extracted);
        if (extracted != noErr)
            return extracted;
        auto url = Adopt(CFURLCreateFromFileSystemRepresentation(nullptr, reinterpret_cast<const UInt8*>(path.data()),
                                                                 CFIndex(path.size()), false));
        const std::string text = url ? CFStringGetUTF8(CFURLGetString(url)) : std::string();
        if (status == noErr && !text.empty()) {
            status = AEPutPtr(files.Ptr(), 0, typeFileURL, text.data(), Size(text.size()));
            ++count;
        }
    }
    // A selection of folders only ends here with noErr and no event.
    if (status != noErr || count == 0)
        return status;
    // The list goes in as the direct object, so all files arrive in one 'odoc' event.
    return AESendToSelf('aevt', 'odoc', kAENormalPriority, nullptr, "'----': @", files.Ptr());
}

OSStatus CFileListView::CopySelectionText(UInt32 command) {
    CFolderBrowserList* tree = GetTree();
    if (!tree)
        return paramErr;
    auto text = Adopt(CFStringCreateMutable(nullptr, 0));
    const std::vector<CFolderBrowserNode*> nodes = tree->SelectedNodes();
    for (CFolderBrowserNode* node : nodes) {
        // The break is put before an item, and only once there is text, so the result neither
        // begins nor ends with an extra line.
        if (CFStringGetLength(text) > 0)
            CFStringAppend(text, CFSTR("\n"));
        if (command == kFileListCopyNameCommand && node->GetName()) {
            CFStringAppend(text, node->GetName());
        } else if (command == kFileListCopyURLCommand || node->IsArchiveMember()) {
            // Archive members come here for the path commands too, since they have no path of
            // their own on disk.
            if (auto url = Adopt(node->CopyURL()))
                CFStringAppend(text, CFURLGetString(url));
        } else {
            // Copy Path shortens the home folder to "~"; Copy Full Path keeps every component.
            auto path = command == kFileListCopyPathCommand ? TildePath(node->GetPath()) : StringOfPath(node->GetPath());
            if (path)
                CFStringAppend(text, path);
        }
    }
    if (CClipboardManager* clipboards = CClipboardManager::Shared())
        return clipboards->PutText(false, text);
    return CClipboardManager::PutTextOnShared(text) ? OSStatus(noErr) : OSStatus(paramErr);
}

// The place is the selected folder, or the folder holding the selected file, or else the root. An
// archive or one of its members doesn't count as a place, so the root is used then.
OSStatus CFileListView::MakeNewFolder() {
    CFolderBrowserList* tree = GetTree();
    std::string where = fPanel->GetRootPath();
    if (tree) {
        const std::vector<CFolderBrowserNode*> nodes = tree->SelectedNodes();
        if (nodes.size() == 1 && nodes[0]->Kind() == FolderItemKind::kPlain)
            where = nodes[0]->IsFolder() ? nodes[0]->GetPath() : ParentOf(nodes[0]->GetPath());
    }
    // Stops here when the root is the volumes list or an archive, as neither is a folder on disk.
    if (where.empty() || !IsFolderPath(where))
        return dirNFErr;
    // Tries "untitled folder", then "untitled folder 2" up to 999. mkdir itself reports a taken
    // name, so there is no gap between a test and the making.
    for (int number = 1; number < 1000; ++number) {
        const std::string name = number == 1 ? "untitled folder" : "untitled folder " + std::to_string(number);
        const std::string path = where + "/" + name;
        if (mkdir(path.c_str(), 0777) == 0) {
            // Must be set before Reload, which selects this path once and then forgets it.
            fPanel->SelectAfterListing(path);
            fPanel->Reload(false);
            return noErr;
        }
        // Only a taken name is worth another number; a read-only folder, for example, would refuse
        // all of them.
        if (errno != EEXIST)
            return ioErr;
    }
    return dupFNErr;
}

OSStatus CFileListView::AddContextualMenuItems(MenuRef menu) {
    const struct {
        const char* title;
        UInt32 command;
    } items[] = {
        {"Open", kFileListOpenCommand},
        {"Copy Path", kFileListCopyPathCommand},
        {"Copy Full Path", kFileListCopyFullPathCommand},
        {"Copy Name", kFileListCopyNameCommand},
        {"Copy URL", kFileListCopyURLCommand},
        {"New Disk Browser Here", kFileListNewBrowserCommand},
        {"New Folder", kFileListNewFolderCommand},
    };
    for (const auto& item : items)
        if (OSStatus status = AppendMenuCommand(menu, item.title, item.command))
            return status;
    return noErr;
}

OSStatus CFileListView::GetCommandStatus(const HICommandExtended* command, UInt32 modifiers, bool windowIsUserFocus) {
    // A null command becomes 0, which matches no case here, so it goes to the base class and is
    // not read further down.
    const UInt32 id = command ? command->commandID : 0;
    bool enable = false;
    CFolderBrowserList* tree = GetTree();
    const size_t selected = tree ? tree->SelectedNodes().size() : 0;
    switch (id) {
        case kFileListOpenCommand:
        case kFileListCopyPathCommand:
        case kFileListCopyFullPathCommand:
        case kFileListCopyNameCommand:
        case kFileListCopyURLCommand:
            enable = selected > 0;
            break;
        case kFileListNewBrowserCommand:
            // The count is tested first: one selected node means there is a tree and an element 0
            // to look at.
            enable = selected == 1 && gOpener.load() && tree->SelectedNodes()[0]->Kind() == FolderItemKind::kPlain &&
                     tree->SelectedNodes()[0]->IsFolder();
            break;
        case kFileListNewFolderCommand:
            // Looks at the root only. MakeNewFolder makes its own check of the chosen folder when
            // it runs.
            enable = !fPanel->RootIsArchive() && !fPanel->GetRootPath().empty();
            break;
        default:
            return CHierListView::GetCommandStatus(command, modifiers, windowIsUserFocus);
    }
    // The item is changed only when the command came with a menu; otherwise the return value alone
    // tells the state.
    if (command->source.menu.menuRef)
        enable ? EnableMenuItem(command->source.menu.menuRef, command->source.menu.menuItemIndex)
               : DisableMenuItem(command->source.menu.menuRef, command->source.menu.menuItemIndex);
    return enable ? noErr : OSStatus(eventNotHandledErr);
}

// True means that the command was taken, not that it worked; the outcome goes to result when the
// caller gave one.
bool CFileListView::ObeyCommand(UInt32 command, int* result) {
    OSStatus status = noErr;
    switch (command) {
        case kFileListOpenCommand:
            status = OpenSelection(true);
            break;
        case kFileListCopyPathCommand:
        case kFileListCopyFullPathCommand:
        case kFileListCopyNameCommand:
        case kFileListCopyURLCommand:
            status = CopySelectionText(command);
            break;
        case kFileListNewBrowserCommand:
            if (CFolderBrowserList* tree = GetTree(); tree && gOpener.load())
                for (CFolderBrowserNode* node : tree->SelectedNodes())
                    gOpener.load()(node->GetPath());
            break;
        case kFileListNewFolderCommand:
            status = MakeNewFolder();
            break;
        default:
            return CHierListView::ObeyCommand(command, result);
    }
    if (result)
        *result = status;
    return true;
}

// --- CFileListPanelView ----------------------------------------------------------------------

CFileListPanelView::CFileListPanelView(CBrowserWindow* window, CViewResizer* splitter, const std::string& root)
    : CView(window),
      FileFilterMenuHelper(kOptionShowGroup | kOptionManageItem),
      fBrowser(window),
      fSplitter(splitter),
      fRoot(root) {
    if (CPrefManager* prefs = CPrefManager::Shared()) {
        fShowMode = prefs->GetShort(CFSTR("DiskBrowser_FileFilterMode"));
        fShowSCM = prefs->GetBoolean(CFSTR("DiskBrowser_ShowSCMData"));
    }
    // A stored mode outside 0 to 2 falls back to 1, so the rest of the code can count on that
    // range.
    if (fShowMode < 0 || fShowMode > 2)
        fShowMode = 1;
    // Frames are top, left, bottom, right. The button is 32 wide and the toggle 72, from 40 to
    // 112; Layout keeps these offsets and moves both to the panel's bottom.
    const QDRect filterFrame = {0, 0, short(kBarHeight), 32};
    fFilterButton = new CSquarePopupButton(this, &filterFrame, nullptr, CFSTR("FilterPopUp"), nullptr, 0, this);
    AttachPopupButton(fFilterButton->GetControl());
    const QDRect toggleFrame = {0, 40, short(kBarHeight), 112};
    // The panel goes along as the refcon, which is how the static ToggleClicked finds its way back
    // to it.
    fToggleButton = new CButton(kButtonKindPush, kButtonOptionSmall, 0, 0, &toggleFrame, this, &ToggleClicked, 0, this);
    auto title = Adopt(CFStringCreateWithCString(nullptr, "Editor", kCFStringEncodingUTF8));
    fToggleButton->SetTitle(title);
}

// The preview may still have this panel as its source, and must let go of it before the object is
// gone.
CFileListPanelView::~CFileListPanelView() { ForgetQuickLookDataSource(this); }

long CFileListPanelView::CountPreviewItems() {
    CFolderBrowserList* tree = GetTree();
    const size_t selected = tree ? tree->SelectedNodes().size() : 0;
    // Never less than 1: without a selection the root is the one item, and CopyPreviewItem(0)
    // answers with it.
    return long(std::max<size_t>(selected, 1));
}

// The caller owns the URL. Null comes back when a member can't be extracted, or when nothing is
// selected and the root is the volumes list.
CFURLRef CFileListPanelView::CopyPreviewItem(long index) {
    CFolderBrowserList* tree = GetTree();
    const std::vector<CFolderBrowserNode*> nodes = tree ? tree->SelectedNodes() : std::vector<CFolderBrowserNode*>();
    std::string path = fRoot;
    if (index >= 0 && size_t(index) < nodes.size()) {
        OSStatus status = noErr;
        path = nodes[size_t(index)]->MaterializeMember(&status);
        if (status != noErr)
            return nullptr;
    }
    if (path.empty())
        return nullptr;
    return CFURLCreateFromFileSystemRepresentation(nullptr, reinterpret_cast<const UInt8*>(path.data()),
                                                   CFIndex(path.size()), IsFolderPath(path));
}

void CFileListPanelView::ToggleClicked(CButton*, UInt32, SInt32, void* refcon) {
    auto* panel = static_cast<CFileListPanelView*>(refcon);
    panel->fBrowser->ToggleEmbeddedEditor();
}

void CFileListPanelView::AttachListView(CFileListView* listView) {
    fListView = listView;
    if (CFolderBrowserList* tree = GetTree()) {
        // The tree calls this for every entry of a folder it reads, so it must be set before the
        // first listing. It holds the panel's bare pointer, so the panel has to be there whenever
        // the tree lists.
        tree->SetItemFilter([this](const std::string& path, const std::string& name, bool isFolder) {
            return IncludeItem(path, name, isFolder);
        });
        // The tree needs the mode as well, because it sifts archive members itself without asking
        // IncludeItem.
        tree->SetShowMode(fShowMode);
    }
}

bool CFileListPanelView::RootIsArchive() const { return IsArchivePath(fRoot); }

// The caller releases the string; it serves both as the window's title and as the header text.
CFStringRef CFileListPanelView::CopyRootMenuPath() const {
    if (fRoot.empty())
        return CFStringCreateWithCString(nullptr, "Computer", kCFStringEncodingUTF8);
    return TildePath(fRoot).Detach();
}

// The order of the tests matters: the first that decides ends the matter, from fixed names to the
// saved filter.
bool CFileListPanelView::IncludeItem(const std::string& path, const std::string& name, bool isFolder) {
    if (name == ".DS_Store" || name == "Icon\r")
        return false;
    // Answered before the rule on dots, so ".git" can show in mode 1 and can stay hidden in mode
    // 2.
    if (isFolder && IsSCMFolderName(name))
        return fShowSCM;
    if (fShowMode != 2 && !name.empty() && name[0] == '.')
        return false;
    if (!isFolder) {
        auto text = StringOfPath(name);
        // Cheapest tests first: the name, then archive endings, and the file's contents only when
        // both fail.
        if (fShowMode == 1 && !(text && FileNameIsText(text)) && !HasArchiveName(name)) {
            // Contents are looked at only when the preference asks for it.
            CPrefManager* prefs = CPrefManager::Shared();
            const bool sniff = prefs && prefs->GetBoolean(CFSTR("InspectTextFileContentsForListFiltering"));
            FSRef ref{};
            if (!sniff || _FSPathMakeRef(path, 0, &ref, nullptr) != noErr || !FSRefLooksLikeTextWithInfo(&ref, true))
                return false;
        }
        // Folders never reach the filter, so one without matching files still shows and can be
        // opened.
        if (fFilter) {
            auto url = Adopt(CFURLCreateFromFileSystemRepresentation(
                nullptr, reinterpret_cast<const UInt8*>(path.data()), CFIndex(path.size()), false));
            FileFilterItem item(*fFilter, url.Get());
            bool matched = true;
            // Only a clear no hides the file; when the match itself fails, the file stays in the
            // list.
            if (fFilter->MatchItem(&item, &matched) == noErr && !matched)
                return false;
        }
    }
    return true;
}

void CFileListPanelView::SetFilter(CFStringRef uniqueID, CFDictionaryRef filter) {
    fFilterID = uniqueID;
    // The old filter goes first, so a null dictionary, or one that can't be turned into a filter,
    // leaves none in force.
    fFilter.reset();
    if (filter) {
        AERecord record{};
        if (FileFilterRecordFromDictionary(filter, &record) == noErr) {
            auto compiled = std::make_unique<CFileFilter>();
            if (compiled->SetFromRecord(&record) == noErr)
                fFilter = std::move(compiled);
        }
        // Runs whether or not the conversion worked; the record started out zeroed.
        AEDisposeDesc(&record);
    }
    Reload(false);
}

void CFileListPanelView::SetShowMode(int mode) {
    if (mode < 0 || mode > 2 || mode == fShowMode)
        return;
    fShowMode = mode;
    if (CPrefManager* prefs = CPrefManager::Shared())
        prefs->SetShort(CFSTR("DiskBrowser_FileFilterMode"), SInt16(mode));
    // Has to come before Reload, since archive members are picked by the tree's own copy of the
    // mode.
    if (CFolderBrowserList* tree = GetTree())
        tree->SetShowMode(mode);
    Reload(false);
}

void CFileListPanelView::SetShowSCMAdminData(bool show) {
    if (show == fShowSCM)
        return;
    fShowSCM = show;
    if (CPrefManager* prefs = CPrefManager::Shared())
        prefs->SetBoolean(CFSTR("DiskBrowser_ShowSCMData"), show);
    Reload(false);
}

void CFileListPanelView::SetRootPath(const std::string& root) {
    fRoot = root;
    Reload(true);
}

void CFileListPanelView::ListRoot() {
    CFolderBrowserList* tree = GetTree();
    if (!tree)
        return;
    std::vector<std::string> paths;
    // No root lists the volumes as items, a folder lists its contents, and anything else becomes a
    // single item, which SetRootItems expands at once.
    if (fRoot.empty()) {
        paths = VolumePaths();
    } else if (IsFolderPath(fRoot)) {
        tree->SetRootFolder(fRoot);
        return;
    } else if (!fRoot.empty()) {
        paths.push_back(fRoot);  // an archive: one item, expanded
    }
    tree->SetRootItems(paths);
}

// With newRoot the watch and the title are renewed and the list starts fresh; without it the same
// root is read again, with selection and open folders kept.
void CFileListPanelView::Reload(bool newRoot) {
    CFolderBrowserList* tree = GetTree();
    if (!tree)
        return;
    if (newRoot) {
        // Dropped before the test below, so that nothing of the old root is watched when the new
        // one is an archive or the volumes.
        fSubscription.reset();
        FSRef ref{};
        if (IsFolderPath(fRoot) && _FSPathMakeRef(fRoot, 0, &ref, nullptr) == noErr)
            fSubscription.reset(CFolderSubscription::Create(
                &ref, kFolderSubscriptionWatch | kFolderSubscriptionPollWhenWatchFails, this));
        auto menuPath = Adopt(CopyRootMenuPath());
        fBrowser->SetBaseTitle(menuPath);
    }
    // Taken before ListRoot, which deletes the nodes, and kept as URLs because these outlive them.
    // The 3 asks for both files (1) and folders (2).
    const auto selected = newRoot ? std::vector<ObjectRef<CFURLRef>>() : tree->CopySelectedURLs(3);
    const auto expanded = newRoot ? std::vector<ObjectRef<CFURLRef>>() : tree->CopyExpandedURLs();
    {
        // Joins the row changes of this block into one update, which ends with the block.
        StBigListUpdate batch(tree->GetRecord());
        ListRoot();
        // Folders are opened before anything is selected, since only items that have a row can be
        // selected.
        tree->RestoreExpandedURLs(expanded);
        // A path from SelectAfterListing takes the place of the old selection, for this one
        // listing.
        if (!fPendingSelection.empty()) {
            auto url = Adopt(CFURLCreateFromFileSystemRepresentation(
                nullptr, reinterpret_cast<const UInt8*>(fPendingSelection.data()), CFIndex(fPendingSelection.size()),
                true));
            tree->SelectURLs({url});
            fPendingSelection.clear();
        } else {
            tree->SelectURLs(selected);
        }
    }
    // The call also empties the tree's message, so a problem is told once; the copy in
    // fLastProblem stays for later questions.
    if (auto problem = Adopt(tree->CopyArchiveProblem())) {
        ShowStatusBezelForMessage(problem, fBrowser);
        fLastProblem = problem;
    }
    tree->InvalidateAll();
    Invalidate();
}

void CFileListPanelView::ListenToMessage(CFStringRef message, TObject*, void*) {
    if (CFStringCompare(message, CFSTR("FolderSubscription_FolderModified"), 0) == kCFCompareEqualTo) {
        CFolderBrowserList* tree = GetTree();
        // A reload deletes the nodes a click may still be working on, so the message is passed
        // over during one.
        if (tree && !tree->IsTrackingClick())
            Reload(false);
    }
}

void CFileListPanelView::Draw(CGContextRef context) {
    const Rect frame = GetFrame();
    CGContextSetRGBFillColor(context, 0.93f, 0.93f, 0.93f, 1);
    CGContextFillRect(context, CGRectMake(frame.left, frame.top, frame.right - frame.left, kHeaderHeight));
    CGContextFillRect(context, CGRectMake(frame.left, frame.bottom - kBarHeight, frame.right - frame.left, kBarHeight));
    auto name = Adopt(CopyRootMenuPath());
    HIThemeTextInfo info;
    info.fontID = kThemeSmallSystemFont;
    // Cutting in the middle keeps both the start of the path and the last folder's name readable.
    info.truncationPosition = kHIThemeTextTruncationMiddle;
    info.truncationMaxLines = 1;
    const HIRect box = CGRectMake(frame.left + 6, frame.top + 1, frame.right - frame.left - 12, kHeaderHeight - 1);
    CGContextSetRGBFillColor(context, 0.1f, 0.1f, 0.1f, 1);
    HIThemeDrawTextBox(name, &box, &info, context, kHIThemeOrientationNormal);
}

void CFileListPanelView::Layout() {
    // The panel takes its own frame first, as the buttons and the list below are placed from it.
    // The list view comes last and reads the new frame.
    if (fBrowser)
        if (const Rect area = fBrowser->GetListAreaBounds(); !(area == GetFrame()))
            SetFrame(area);
    const Rect frame = GetFrame();
    const short bottom = short(frame.bottom), top = short(frame.bottom - kBarHeight);
    const short left = short(frame.left);
    if (fFilterButton)
        fFilterButton->SetFrame(Rect(top, left, bottom, left + 32));
    if (fToggleButton)
        fToggleButton->SetFrame(Rect(top, left + 40, bottom, left + 112));
    if (fListView)
        fListView->Layout();
}

void CFileListPanelView::GetWidthLimits(short* outMin, short* outMax) {
    *outMin = 150;
    *outMax = 32767;
}

void CFileListPanelView::GetHeightLimits(short* outMin, short* outMax) {
    *outMin = 106;
    *outMax = 32767;
}
