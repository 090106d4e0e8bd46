/*
 * Runs a window with a tree of files beside an editor. A selection change in the tree arrives as a
 * message, and a single selected file is then shown in the editor. An archive member is first
 * turned into a file on disk, and a map from that file's path to the member's URL ties the later
 * steps together: SetDocument listens to documents found in the map, and their save message leads
 * back through it to the archive. A list of open windows lets an archive be found again, and a
 * dictionary carries the window's state between sessions.
 */
#include "browser/CDiskBrowserWindow.h"

#include "browser/CFileListPanelView.h"
#include "browser/CFolderBrowserList.h"
#include "browser/QuickLookPanel.h"

#include "AppleEvents/AEDataModel.h"
#include "CoreFoundation/CFData.h"
#include "HIToolbox/MacWindows.h"
#include "HIToolbox/Menus.h"
#include "documents/CDocument.h"
#include "documents/FileReferenceRecords.h"
#include "CoreFoundation/CFNumber.h"
#include "CoreFoundation/CFArray.h"
#include "files/TarArchiveReader.h"
#include "files/ZipArchiveReader.h"
#include "files/ZipEntrySaving.h"
#include "foundation/BroadcastMessages.h"
#include "foundation/ErrorAlerts.h"
#include "scripting/CAEDesc.h"
#include "windows/CViewManager.h"
#include "windows/CViewResizer.h"
#include "windows/XQAquaStatusWindowController.h"

#include <sys/stat.h>

#include <algorithm>
#include <fstream>
#include <iterator>
#include <vector>

namespace {

// Plain pointers that own nothing: the constructor adds a window once it really exists and the
// destructor takes it out, so FindForItem meets no dead entries.
std::vector<CDiskBrowserWindow*> gOpenBrowsers;
DiskBrowserFindOpener gFindOpener = nullptr;
// Counts windows made, not windows open, so a number is not reused when a window closes. It is
// raised before use, which makes the first title "Disk Browser 1"; after 65535 it wraps to 0.
UInt16 gBrowserSequence = 0;

constexpr DescType kRootFolderProperty = 'BrRt';
constexpr AEValueKind kListedProperty = 23;
constexpr int kRootFolderSize = 255;

// stat follows symbolic links, so a link to a folder counts as a folder; a missing or empty path
// does not.
bool IsFolderPath(const std::string& path) {
    struct stat info {};
    return stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

// Answers an empty string for a null URL or a path that does not fit the buffer. Lookups in
// fMembers can rely on that, because no empty path is ever stored there.
std::string PathOfURL(CFURLRef url) {
    char path[4096] = {};
    if (!url || !CFURLGetFileSystemRepresentation(url, true, reinterpret_cast<UInt8*>(path), sizeof path))
        return {};
    return path;
}

// Resolves links and ".." so that two spellings of one file compare equal: on macOS /tmp/a.zip and
// /private/tmp/a.zip both give the latter. A path that cannot be resolved is used as it stands.
std::string Canonical(const std::string& path) {
    char resolved[PATH_MAX] = {};
    return realpath(path.c_str(), resolved) ? std::string(resolved) : path;
}

}  // namespace

void SetDiskBrowserFindOpener(DiskBrowserFindOpener opener) { gFindOpener = opener; }

bool PathIsBrowsableArchive(const std::string& path) {
    if (path.empty() || IsFolderPath(path))
        return false;
    FSRef ref{};
    if (_FSPathMakeRef(path, 0, &ref, nullptr) != noErr)
        return false;
    return FSRefIsZipArchive(&ref, nullptr) || PathIsTarArchive(path.c_str());
}

bool OpenDiskBrowserForPath(const std::string& path) {
    if (!IsFolderPath(path) && !PathIsBrowsableArchive(path))
        return false;
    return bool(CDiskBrowserWindow::OpenForItem(path));
}

SmartPtr<CDiskBrowserWindow> CDiskBrowserWindow::Create(const std::string& root) {
    SmartPtr<CDiskBrowserWindow> window(new CDiskBrowserWindow(root.empty() ? root : Canonical(root)));
    // The constructor cannot report failure, so a missing window reference is the sign of it.
    if (!window->GetWindowRef())
        return {};
    return window;
}

SmartPtr<CDiskBrowserWindow> CDiskBrowserWindow::FindForItem(const std::string& path) {
    if (path.empty() || IsFolderPath(path))
        return {};
    const std::string wanted = Canonical(path);
    // Both sides have been through Canonical, as Create does it for the stored root. The creation
    // root is compared, not the panel's present one, so a window that has since moved to another
    // root still answers for its archive.
    for (CDiskBrowserWindow* window : gOpenBrowsers)
        if (window->fCreationRoot == wanted)
            return SmartPtr<CDiskBrowserWindow>(window);
    return {};
}

SmartPtr<CDiskBrowserWindow> CDiskBrowserWindow::OpenForItem(const std::string& path) {
    SmartPtr<CDiskBrowserWindow> window = FindForItem(path);
    // Only a new window is opened; a found one is merely shown and brought forward. Folders always
    // come this way, since FindForItem answers null for them.
    if (!window) {
        window = Create(path);
        if (!window)
            return {};
        window->Open(nullptr);
    }
    window->Show();
    SelectWindow(window->GetWindowRef());
    return window;
}

CDiskBrowserWindow::CDiskBrowserWindow(const std::string& root)
    : CBrowserWindow(1, nullptr), fCreationRoot(root) {
    const QDRect bounds = {60, 80, 700, 1080};
    // Leaving here keeps a failed window out of gOpenBrowsers and uses up no number.
    if (CWindow::Create(kDocumentWindowClass, kWindowStandardDocumentAttributes, bounds) != noErr)
        return;
    ++gBrowserSequence;
    auto title = Adopt(CFStringCreateWithFormat(nullptr, nullptr, CFSTR("Disk Browser %u"), unsigned(gBrowserSequence)));
    SetBaseTitle(title);
    gOpenBrowsers.push_back(this);
}

CDiskBrowserWindow::~CDiskBrowserWindow() {
    gOpenBrowsers.erase(std::remove(gOpenBrowsers.begin(), gOpenBrowsers.end(), this), gOpenBrowsers.end());
}

CFileListView* CDiskBrowserWindow::GetListView() const { return fPanel ? fPanel->GetListView() : nullptr; }

CFolderBrowserList* CDiskBrowserWindow::GetTree() const { return fPanel ? fPanel->GetTree() : nullptr; }

// The panel's root can move away from the creation root through SetRootPath, so the creation root
// serves only until there is a panel.
std::string CDiskBrowserWindow::GetRootPath() const { return fPanel ? fPanel->GetRootPath() : fCreationRoot; }

// The caller owns the result. It is null when the root is empty, as for the volumes; an archive
// gives a file URL and not a directory one.
CFURLRef CDiskBrowserWindow::CopyRootURL() const {
    const std::string root = GetRootPath();
    if (root.empty())
        return nullptr;
    return CFURLCreateFromFileSystemRepresentation(nullptr, reinterpret_cast<const UInt8*>(root.data()),
                                                   CFIndex(root.size()), IsFolderPath(root));
}

void CDiskBrowserWindow::GetMinimumSize(short* width, short* height) {
    *width = IsEditorVisible() ? 575 : 200;
    *height = 284;
}

void CDiskBrowserWindow::FinishCreate() {
    // Once the panel exists, a further call skips the set-up below and goes straight to CWindow.
    if (!GetWindowRef() || fPanel)
        return CWindow::FinishCreate();
    CBrowserWindow::FinishCreate();
    if (CFileListView* list = GetListView())
        GetViewManager()->SetFocus(list, false);
    // The panel was null on entry, so one found here was made during the base call above.
    if (fPanel)
        fPanel->Reload(true);
    LayoutViews();
}

OSStatus CDiskBrowserWindow::GetCommandStatus(const HICommandExtended* command, UInt32 modifiers) {
    if (!command || command->commandID != kFindInDiskBrowserCommand)
        return CBrowserWindow::GetCommandStatus(command, modifiers);
    // An archive or the volumes as root leave the command disabled, because neither is a folder
    // path.
    const bool enable = gFindOpener && IsFolderPath(GetRootPath());
    // The command may come from something other than a menu; then there is no item to change and
    // the status alone is the answer.
    if (command->source.menu.menuRef)
        enable ? EnableMenuItem(command->source.menu.menuRef, command->source.menu.menuItemIndex)
               : DisableMenuItem(command->source.menu.menuRef, command->source.menu.menuItemIndex);
    return enable ? noErr : OSStatus(eventNotHandledErr);
}

bool CDiskBrowserWindow::ObeyCommand(UInt32 command, int* result) {
    if (command != kFindInDiskBrowserCommand)
        return CBrowserWindow::ObeyCommand(command, result);
    auto root = Adopt(IsFolderPath(GetRootPath()) ? CopyRootURL() : nullptr);
    // A root that is not a folder is reported before a missing opener. Either way the command
    // counts as handled, and the outcome is passed through result.
    const OSStatus status = !root ? OSStatus(dirNFErr) : gFindOpener ? gFindOpener(root) : OSStatus(unimpErr);
    if (result)
        *result = status;
    return true;
}

CView* CDiskBrowserWindow::CreateListView(const Rect&, CViewResizer* splitter, OSStatus* err) {
    *err = noErr;
    // The field is set at once because the list view and the lookups through GetListView and
    // GetTree depend on the panel. The view manager owns it from the next line on.
    fPanel = new CFileListPanelView(this, splitter, fCreationRoot);
    GetViewManager()->AddView(fPanel, nullptr, nullptr, false);
    fPanel->Layout();
    auto* listView = new CFileListView(this, fPanel);
    GetViewManager()->AddView(listView, fPanel, nullptr, true);
    listView->Layout();
    const Rect frame = listView->GetFrame();
    auto* tree = new CFolderBrowserList(Rect(frame.top + 1, frame.left + 1, frame.bottom - 1, frame.right - 1),
                                        listView->GetGraphicsDelegate());
    // On failure the panel stays with the view manager but gets no list view attached, and the
    // splitter does not receive it.
    if (OSStatus status = listView->SetList(tree, true)) {
        *err = status;
        return nullptr;
    }
    fPanel->AttachListView(listView);
    // Brings the tree's selection messages to ListenToMessage; without it the editor would not
    // follow the selection.
    tree->AddListener(this);
    listView->Layout();
    splitter->AddFirstSideView(fPanel);
    return fPanel;
}

OSStatus CDiskBrowserWindow::ShowSelectionInEditor() {
    CFolderBrowserList* tree = GetTree();
    const std::vector<CFolderBrowserNode*> nodes = tree ? tree->SelectedNodes() : std::vector<CFolderBrowserNode*>();
    // No selection, several items or a folder all lead to the placeholder: two selected files show
    // neither of them.
    if (nodes.size() != 1 || nodes[0]->IsFolder()) {
        ShowPlaceholder(CFSTR("BROWSER_NO_EDITOR"));
        return noErr;
    }
    CFolderBrowserNode* node = nodes[0];
    OSStatus status = noErr;
    // Gives the path of a real file that the editor can open. A failure shows the placeholder and
    // returns the status, while an empty path without an error returns noErr.
    const std::string path = node->MaterializeMember(&status);
    if (status != noErr || path.empty()) {
        ShowPlaceholder(CFSTR("BROWSER_NO_EDITOR"));
        return status;
    }
    auto url = Adopt(CFURLCreateFromFileSystemRepresentation(nullptr, reinterpret_cast<const UInt8*>(path.data()),
                                                             CFIndex(path.size()), false));
    if (!url || !CanShowURLInEditor(url)) {
        ShowPlaceholder(CFSTR("BROWSER_NO_EDITOR"));
        return noErr;
    }
    // Recorded before the editor is given the file, so that SetDocument finds the path in the map
    // when the document arrives.
    if (node->IsArchiveMember())
        fMembers[path] = Adopt(node->CopyURL());
    return ShowURLInEditor(url, nullptr);
}

void CDiskBrowserWindow::SetDocument(CDocument* document) {
    CBrowserWindow::SetDocument(document);
    if (!document)
        return;
    OSErr err = noErr;
    auto url = Adopt(document->CopyFileURL(&err));
    // Only documents that stand for archive members are listened to; ordinary files need nothing
    // from the window after a save.
    if (url && fMembers.count(PathOfURL(url)))
        document->AddListener(this);
}

// The selection and save messages are used up here and do not reach the base class; all others are
// passed on.
void CDiskBrowserWindow::ListenToMessage(CFStringRef message, TObject* object, void* param) {
    if (CFStringCompare(message, kMsgBigListDidChangeSelectedItems, 0) == kCFCompareEqualTo) {
        ShowSelectionInEditor();
        if (fPanel)
            UpdateQuickLookPanel(fPanel);
        return;
    }
    if (CFStringCompare(message, kMsgDocumentSaved, 0) == kCFCompareEqualTo) {
        if (auto* document = dynamic_cast<CDocument*>(object))
            SaveMemberBack(document);
        return;
    }
    CBrowserWindow::ListenToMessage(message, object, param);
}

void CDiskBrowserWindow::SaveMemberBack(CDocument* document) {
    OSErr err = noErr;
    auto url = Adopt(document->CopyFileURL(&err));
    const std::string path = PathOfURL(url);
    // The lookup uses the document's present path, so a document that now lives in some other file
    // is not in the map and leaves the archive alone.
    auto found = fMembers.find(path);
    if (found == fMembers.end())
        return;
    CFURLRef member = found->second.Get();
    // Tar members leave before anything is written, so fLastArchiveSave keeps the result of the
    // last zip save.
    if (URLIsTarballURL(member)) {
        ShowStatusBezelForMessage(CFSTR("Tar archives are not written to: the changes stay in a temporary copy."),
                                  this);
        return;
    }
    std::ifstream file(path, std::ios::binary);
    const std::string bytes{std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
    auto data = Adopt(CFDataCreate(nullptr, reinterpret_cast<const UInt8*>(bytes.data()), CFIndex(bytes.size())));
    fLastArchiveSave = file.bad() || !data ? OSStatus(ioErr) : SaveDataToZipMemberURL(member, data);
    if (fLastArchiveSave == noErr)
        return;
    // The archive was left as it was: the document still has changes to save.
    document->SetDirty(true);
    document->SetModified(true);
    auto words = Adopt(CFStringCreateWithFormat(
        nullptr, nullptr, CFSTR("The changes could not be saved into the archive (error %d); the archive is unchanged."),
        int(fLastArchiveSave)));
    ShowErrorAlertWithMessage(fLastArchiveSave, (NSString*)words.Get());
}

namespace {

ObjectRef<CFArrayRef> URLStrings(const std::vector<ObjectRef<CFURLRef>>& urls) {
    auto array = Adopt(CFArrayCreateMutable(nullptr, 0, &kCFTypeArrayCallBacks));
    for (const ObjectRef<CFURLRef>& url : urls)
        if (auto absolute = Adopt(CFURLCopyAbsoluteURL(url.Get())))
            CFArrayAppendValue(array, CFURLGetString(absolute));
    return ObjectRef<CFArrayRef>(array.Get());
}

// Takes whatever a saved dictionary holds. Null or a non-array gives an empty list, and bad items
// are dropped singly: a string URL, a number and another string URL yield two URLs.
std::vector<ObjectRef<CFURLRef>> URLsOf(CFTypeRef value) {
    std::vector<ObjectRef<CFURLRef>> urls;
    if (!value || CFGetTypeID(value) != CFArrayGetTypeID())
        return urls;
    auto array = static_cast<CFArrayRef>(value);
    for (CFIndex i = 0; i < CFArrayGetCount(array); ++i) {
        CFTypeRef item = CFArrayGetValueAtIndex(array, i);
        if (item && CFGetTypeID(item) == CFStringGetTypeID())
            if (auto url = Adopt(CFURLCreateWithString(nullptr, static_cast<CFStringRef>(item), nullptr)))
                urls.push_back(url);
    }
    return urls;
}

}  // namespace

// Returns noErr even when no state could be built, so the caller must test the dictionary for
// null. It is handed over only at the very end, and the caller then owns it.
OSStatus CDiskBrowserWindow::CopyRestorableState(CFDictionaryRef* out) {
    *out = nullptr;
    CFDictionaryRef kind = nullptr;
    if (OSStatus status = CopyKindSettings(&kind); status != noErr || !kind)
        return noErr;
    auto held = Adopt(kind);
    auto state = Adopt(CFDictionaryCreateMutableCopy(nullptr, 0, kind));
    if (!state)
        return noErr;
    const std::string root = GetRootPath();
    FSRef ref{};
    // An empty root, or one that no longer resolves, just leaves "RootDirectory" out; failing to
    // make the record for a valid one gives up the whole state.
    if (!root.empty() && _FSPathMakeRef(root, 0, &ref, nullptr) == noErr) {
        OSErr err = noErr;
        auto record = Adopt(CreateFileReferenceRecord(&ref, 0, &err));
        if (!record)
            return noErr;
        CFDictionarySetValue(state, CFSTR("RootDirectory"), record);
    }
    if (CFolderBrowserList* tree = GetTree()) {
        // Empty lists are not stored. RestoreState then reads a null value, which URLsOf turns
        // back into an empty list.
        if (auto selected = URLStrings(tree->CopySelectedURLs(3)); CFArrayGetCount(selected) > 0)
            CFDictionarySetValue(state, CFSTR("SelectedFiles"), selected);
        if (auto twisted = URLStrings(tree->CopyExpandedURLs()); CFArrayGetCount(twisted) > 0)
            CFDictionarySetValue(state, CFSTR("TwistedItems"), twisted);
    }
    if (fPanel) {
        if (CFStringRef filter = fPanel->GetCurrentFilterID())
            CFDictionarySetValue(state, CFSTR("FileFilterUniqueID"), filter);
        SInt32 mode = fPanel->GetShowMode();
        auto number = Adopt(CFNumberCreate(nullptr, kCFNumberSInt32Type, &mode));
        CFDictionarySetValue(state, CFSTR("FileFilterMode"), number);
        CFDictionarySetValue(state, CFSTR("ShowSCMData"), fPanel->GetShowSCMAdminData() ? kCFBooleanTrue : kCFBooleanFalse);
    }
    auto title = Adopt(CopyBaseTitle());
    if (!title)
        return noErr;
    CFDictionarySetValue(state, CFSTR("WindowName"), title);
    *out = state.Detach();
    return noErr;
}

OSStatus CDiskBrowserWindow::RestoreState(CFDictionaryRef state) {
    if (!state)
        return noErr;
    ApplyKindSettings(state);
    auto boolean = [&](CFStringRef key, bool fallback) {
        CFTypeRef value = CFDictionaryGetValue(state, key);
        return value && CFGetTypeID(value) == CFBooleanGetTypeID() ? CFBooleanGetValue(static_cast<CFBooleanRef>(value))
                                                                   : fallback;
    };
    // Fallback for a state without "FileFilterMode": invisible items give 2, otherwise text files
    // only gives 1, otherwise 0. With neither key present the result is 1, as text files only
    // defaults to true.
    SInt32 mode = boolean(CFSTR("ShowInvisibleItems"), false) ? 2 : boolean(CFSTR("TextFilesOnly"), true) ? 1 : 0;
    if (CFTypeRef value = CFDictionaryGetValue(state, CFSTR("FileFilterMode"));
        value && CFGetTypeID(value) == CFNumberGetTypeID())
        CFNumberGetValue(static_cast<CFNumberRef>(value), kCFNumberSInt32Type, &mode);
    if (CFTypeRef root = CFDictionaryGetValue(state, CFSTR("RootDirectory"))) {
        // The kind settings have already been applied by now; the mode, the tree and the name are
        // left untouched.
        if (CFGetTypeID(root) != CFDictionaryGetTypeID())
            return coreFoundationUnknownErr;
        FSRef ref{};
        // A reference that cannot be resolved keeps the current root. The root is set before the
        // tree is restored because the saved items belong beneath it.
        if (fPanel && ResolveFileReferenceRecord(static_cast<CFDictionaryRef>(root), 0, &ref) == noErr)
            fPanel->SetRootPath(_FSRefGetPath(&ref));
    }
    if (fPanel)
        fPanel->SetShowMode(int(mode));
    if (CFolderBrowserList* tree = GetTree()) {
        // Folders are expanded first, since a selected file inside a closed folder may have no row
        // to select yet.
        tree->RestoreExpandedURLs(URLsOf(CFDictionaryGetValue(state, CFSTR("TwistedItems"))));
        tree->SelectURLs(URLsOf(CFDictionaryGetValue(state, CFSTR("SelectedFiles"))));
    }
    if (CFTypeRef name = CFDictionaryGetValue(state, CFSTR("WindowName"));
        name && CFGetTypeID(name) == CFStringGetTypeID()) {
        auto current = Adopt(CopyBaseTitle());
        if (!current || !CFEqual(current, name))
            SetBaseTitle(static_cast<CFStringRef>(name));
    }
    return noErr;
}

AEValueKind CDiskBrowserWindow::GetPropertyInfo(DescType prop, DescType desired, DescType* outType, int* outSize,
                                                AEFlags flags, void* context) {
    if (prop != kRootFolderProperty)
        return CBrowserWindow::GetPropertyInfo(prop, desired, outType, outSize, flags, context);
    if (outType)
        *outType = 'TEXT';
    if (outSize)
        *outSize = kRootFolderSize;
    return kListedProperty;
}

DescType CDiskBrowserWindow::GetPropertyData(DescType prop, CAEDesc& out, DescType desired, AEFlags flags,
                                             void* context, AETypeList* requested) {
    if (prop != kRootFolderProperty)
        return CBrowserWindow::GetPropertyData(prop, out, desired, flags, context, requested);
    // An empty root, as for the volumes, answers typeNull and leaves the descriptor as it was.
    if (!fPanel || fPanel->GetRootPath().empty())
        return typeNull;
    auto path = Adopt(fPanel->CopyRootMenuPath());
    return out.SetCFString(path);
}

bool CDiskBrowserWindow::SetProperty(DescType prop, const AEDesc& value, AEFlags flags, void* context) {
    if (prop != kRootFolderProperty)
        return CBrowserWindow::SetProperty(prop, value, flags, context);
    CAETempDesc text;
    // Accepts any value that the Apple Event Manager can turn into UTF-8 text; others are refused
    // with false and no error is raised.
    if (AECoerceDesc(&value, typeUTF8Text, text.Ptr()) != noErr)
        return false;
    std::string path(size_t(AEGetDescDataSize(text.Ptr())), '\0');
    AEGetDescData(text.Ptr(), path.data(), Size(path.size()));
    // Empty text is refused, so a script cannot use it to switch the window to the volumes.
    if (path.empty() || !fPanel)
        return false;
    fPanel->SetRootPath(path);
    return true;
}
