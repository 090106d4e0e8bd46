/*
 * Keeps a project's data and window state in memory, reads them from a project file and writes
 * them back, saving by itself soon after a change. Opening creates a missing package, reads it,
 * and converts an older format once the user agrees. While a project window exists its list is the
 * authority: a save first takes fresh data from it, and scripting requests for items start at its
 * root. Becoming dirty starts a one-shot timer, whose firing leads through SaveNow to the ordinary
 * Save; fSaveNow marks a save that must happen even where the usual conditions would skip it.
 */
#include "projects/CProjectDocument.h"

#include "CoreServices/Files.h"
#include "CoreFoundation/CFNumber.h"
#include "documents/MAEDocManager.h"
#include "foundation/BroadcastMessages.h"
#include "foundation/Exception.h"
#include "foundation/NSURL-Extensions.h"
#include "foundation/ObjectRef.h"
#include "projects/AEProjectItem.h"
#include "projects/CProjectWindow.h"
#include "scripting/AEObjectModelCodes.h"
#include "scripting/AEObjectSpecifierLevel.h"
#include "scripting/AEResolveState.h"
#include "projects/ProjectPackage.h"
#include "AppleEvents/AEEventHandlers.h"
#include "AppleEvents/AESend.h"
#include "CoreFoundation/ModalAnswers.h"
#include "CoreServices/FileErrors.h"

#include <cerrno>
#include <cstdio>
#include <unistd.h>

#include <new>
#include <sys/stat.h>

namespace {

constexpr OSType kProjectFileType = 'Qprj';

std::string PathOfFile(const AEFileRecord& file) { return _CFURLGetFileSystemPath((CFURLRef)file.GetURL()); }

// Turns a status code into the exception the document's callers expect; noErr passes through.
void RaiseOnFailure(OSStatus status) {
    if (status != noErr)
        RaiseOSErr(CODE_LOCATION, status);
}

// The name an element of "HierarchyData" is shown under: its item's
// "ItemName" (a collection's through its "CollectionID"); empty when unknown.
std::string NameOfTreeElement(CFTypeRef element, CFDictionaryRef items) {
    // An element is either an item ID string or a dictionary for a collection, whose ID is under
    // "CollectionID". For an element "A1" the name is items["A1"]["ItemName"].
    if (element && CFGetTypeID(element) == CFDictionaryGetTypeID())
        element = CFDictionaryGetValue(static_cast<CFDictionaryRef>(element), CFSTR("CollectionID"));
    // CFGetTypeID must not be given null, so each lookup is tested for null before its type. The
    // data comes from a file and may hold other types.
    if (!element || CFGetTypeID(element) != CFStringGetTypeID())
        return {};
    auto item = static_cast<CFDictionaryRef>(CFDictionaryGetValue(items, element));
    if (!item || CFGetTypeID(item) != CFDictionaryGetTypeID())
        return {};
    auto name = static_cast<CFStringRef>(CFDictionaryGetValue(item, CFSTR("ItemName")));
    return name && CFGetTypeID(name) == CFStringGetTypeID() ? CFStringGetUTF8(name) : std::string();
}

}  // namespace

SmartPtr<CProjectDocument> CProjectDocument::New() {
    // The nothrow form returns null on failure, which is then raised as memFullErr like other
    // errors here.
    CProjectDocument* document = new (std::nothrow) CProjectDocument();
    if (!document)
        RaiseOSErr(CODE_LOCATION, memFullErr);
    return SmartPtr<CProjectDocument>(document);
}

SmartPtr<CDocument> NewProjectDocument() { return SmartPtr<CDocument>(CProjectDocument::New().Get()); }

// Stored as a package, and kept out of the recovery copies: projects keep themselves.
CProjectDocument::CProjectDocument() : CDocument(kProjectFileType, true, true) {}

CProjectDocument::~CProjectDocument() = default;

void CProjectDocument::ClearRootFolder() {
    fRootFolder.Reset();
    fFolderMode = false;
}

void CProjectDocument::SetRootFolder(const FSRef* folder, bool folderMode) {
    // A null or invalid folder leaves url empty, which makes this call clear the root folder.
    auto url = Adopt(folder && FSIsFSRefValid(folder) ? CFURLCreateFromFSRef(nullptr, folder) : nullptr);
    // Clearing first also turns folder mode off, so the early return below cannot leave folder
    // mode on without a folder.
    ClearRootFolder();
    if (!url) {
        BroadcastMessageWithObject(kMsgDocumentNameChanged, this);
        return;
    }
    fRootFolder = std::move(url);
    fFolderMode = folderMode;
    // Sent after both fields are set, because CopyDisplayName takes the name from them in folder
    // mode.
    BroadcastMessageWithObject(kMsgDocumentNameChanged, this);
}

OSStatus CProjectDocument::AddItemURL(CFURLRef url, bool isFolder) {
    if (!url)
        return paramErr;
    // Duplicates are not looked for; a URL added twice is held twice, which does not change what
    // ProjectContainsURL answers.
    fItems.push_back(Item{url, isFolder});
    return noErr;
}

// Looks in the window's list first, then in the URLs added by AddItemURL. A null URL gives false
// with paramErr; "not found" gives false with noErr, so err tells the two apart. err may be null.
bool CProjectDocument::ProjectContainsURL(CFURLRef url, OSErr* err) const {
    if (err)
        *err = noErr;
    if (!url) {
        if (err)
            *err = paramErr;
        return false;
    }
    auto* wanted = reinterpret_cast<const NSURL*>(url);
    const NSURL* parent = NSURLExtensions::parentURL(wanted);
    if (CProjectList* list = fProjectWindow ? fProjectWindow->GetProjectList() : nullptr) {
        bool found = false;
        list->ForEachItem([&](CProjectItemNode* node) {
            auto* itemURL = reinterpret_cast<const NSURL*>(node->GetURL());
            // The callback has no way to stop the walk, so once found is set the remaining nodes
            // are skipped. Without this test a later node that does not match would set found back
            // to false.
            if (found || !itemURL)
                return;
            found = NSURLExtensions::isEqualToURL(itemURL, wanted) ||
                    (node->GetKind() == ProjectItemKind::folder && parent &&
                     NSURLExtensions::isEqualToURL(itemURL, parent));
        });
        if (found)
            return true;
    }
    for (const Item& item : fItems) {
        auto* itemURL = reinterpret_cast<const NSURL*>(item.url.Get());
        if (NSURLExtensions::isEqualToURL(itemURL, wanted))
            return true;
        if (item.isFolder && parent && NSURLExtensions::isEqualToURL(itemURL, parent))
            return true;
    }
    return false;
}

// --- Files ---------------------------------------------------------------------------------------

// A place where nothing is yet becomes a new package at once; the read then
// finds it like any other. An older project is converted after the question.
void CProjectDocument::OpenFromFile(AEFileRecord& file, TAEServerEvent* event) {
    const std::string path = PathOfFile(file);
    if (path.empty())
        RaiseOSErr(CODE_LOCATION, paramErr);
    struct stat info;
    // lstat does not follow links, so a symbolic link with a missing target counts as something
    // already there and no package is created over it.
    if (lstat(path.c_str(), &info) != 0)
        RaiseOnFailure(CreateProjectPackage(path));
    CDocument::OpenFromFile(file, event);
    // fOlderFormat is set by ReadFileContents, so it can be tested only after the base class has
    // opened the file.
    if (HasFile() && fOlderFormat)
        ConvertOlderFormat(path, event);
}

void CProjectDocument::ConvertOlderFormat(const std::string& path, TAEServerEvent*) {
    // Both the permission to interact and the user's consent come before any change, so a refusal
    // leaves the document's data and the file as they were.
    if (AEInteractWithUser(kNoTimeOut, nullptr, nullptr) != noErr)
        RaiseOSErr(CODE_LOCATION, noUserInteractionAllowed);
    if (!AskToUpdateFormat(!fSingleFile))
        RaiseOSErr(CODE_LOCATION, userCanceledErr);
    if (fSingleFile) {
        // The single file stays as it was; the first save makes the package beside it.
        auto packageURL = Adopt(NewFileURL(ConvertedPackagePath(path), true));
        auto name = Adopt(CFURLCopyLastPathComponent(packageURL));
        MakeUntitled();
        SetUntitledName(name);
        SetPendingSaveURL(packageURL);
    } else {
        // The copy must succeed before the save is requested; a failure raises here, and the old
        // project is not overwritten without a backup.
        RaiseOnFailure(CopyProjectAside(path, nullptr));
        fSaveNow = true;
    }
    // What is written from now on is of the current format, with or without a window.
    if (fProjectData) {
        // The dictionary is edited in a mutable copy, and fProjectData keeps the old contents
        // until the end.
        auto current = Adopt(CFDictionaryCreateMutableCopy(nullptr, 0, fProjectData));
        const SInt32 version = kProjectFormatVersion;
        auto number = Adopt(CFNumberCreate(nullptr, kCFNumberSInt32Type, &version));
        CFDictionarySetValue(current, CFSTR("com.orvane.DocumentFormatVersion"), number);
        CFDictionaryRemoveValue(current, CFSTR("DocumentMetadata"));
        CFDictionaryRemoveValue(current, CFSTR("FileGroupItems"));
        // The old items move to the new key unless it is already present. They are read from
        // fProjectData because the copy has just lost "FileGroupItems".
        if (!CFDictionaryContainsKey(current, CFSTR("ProjectItems")))
            if (auto items = CFDictionaryGetValue(fProjectData, CFSTR("FileGroupItems")))
                CFDictionarySetValue(current, CFSTR("ProjectItems"), items);
        fProjectData = ObjectRef<CFDictionaryRef>(current.Get());
    }
    // The format flags are cleared last, since fSingleFile chose the branch above.
    fOlderFormat = false;
    fVersionFromPackage = false;
    fSingleFile = false;
    SetDirty(true);
    if (fSaveNow)
        StartSaveTimer(true);
}

bool CProjectDocument::AskToUpdateFormat(bool package) {
    auto name = Adopt(CopyDisplayName());
    const std::string shown = name ? CFStringGetUTF8(name) : std::string();
    ModalQuestion question;
    question.kind = ModalQuestion::Kind::alert;
    question.title = "The project \u201C" + shown + "\u201D was made by an older version and must be updated.";
    question.informativeText =
        package ? "A copy of the project is kept beside it, with \u201C-backup\u201D after its name, before it is updated."
                : "The project will be saved as a new project package beside the old file, which is left as it is.";
    question.buttons = {"Update", "Cancel"};
    question.defaultButton = 0;
    question.cancelButton = 1;
    // The answer is compared with the index of "Update" in the buttons, so the order of the two
    // buttons matters.
    return AskModalQuestion(question) == 0;
}

void CProjectDocument::ReadFileContents(const AEFileRecord& file) {
    ProjectPackageContents contents;
    // Everything is read into a local first. If reading fails this raises, and the members keep
    // their previous values.
    RaiseOnFailure(ReadProjectFile(PathOfFile(file), &contents));
    // A package without project data gets an empty dictionary, so the code after this has
    // something to edit and write.
    fProjectData = contents.projectData ? std::move(contents.projectData) : Adopt(CreateEmptyProjectData());
    fSettings = std::move(contents.settings);
    fOlderFormat = contents.olderFormat;
    fVersionFromPackage = contents.versionFromPackage;
    fSingleFile = contents.singleFile;
}

// The window's list and state are what is saved; without a window, what was read.
OSStatus CProjectDocument::WriteToFile(AEFileRecord& file) {
    if (fProjectWindow) {
        // If the window gives no project data, the data held before is kept. The window state has
        // no such fallback and is replaced by whatever is returned.
        if (auto data = Adopt(fProjectWindow->CopyProjectData()))
            fProjectData = std::move(data);
        fSettings = Adopt(fProjectWindow->CopyWindowState());
    }
    return CDocument::WriteToFile(file);
}

OSStatus CProjectDocument::WriteDataFork(AEFileRecord& file) {
    return WriteProjectData(PathOfFile(file), fProjectData);
}

// A failure to write this user's settings does not fail the save.
OSStatus CProjectDocument::AfterWrite(AEFileRecord& file) {
    const std::string path = PathOfFile(file);
    // The status is not looked at, so the settings cannot turn a finished save into a failed one.
    WriteProjectSettings(path, fSettings);
    for (const char* member : {kScratchpadMemberName, kWorksheetMemberName}) {
        const std::string memberPath = path + "/" + member;
        // Missing members are created empty and existing ones left alone. The "x" mode makes fopen
        // fail if the file has appeared since the access test, so its text is not truncated. A
        // failed creation is ignored.
        if (access(memberPath.c_str(), F_OK) != 0)
            if (FILE* created = fopen(memberPath.c_str(), "wx"))
                fclose(created);
    }
    return noErr;
}

void CProjectDocument::NoteFileSaved(const DocumentSaveRecord& record) {
    CDocument::NoteFileSaved(record);
    // The forced save has been met; from here SaveNow goes by its usual conditions again.
    fSaveNow = false;
}

// --- Saving by itself ------------------------------------------------------------------------

bool CProjectDocument::SetDirty(bool dirty) {
    const bool result = CDocument::SetDirty(dirty);
    // Asks IsDirty instead of trusting the argument, so the timer follows the state the base class
    // settled on. A pending forced save keeps its timer even when the document is clean.
    if (IsDirty())
        StartSaveTimer(false);
    else if (!fSaveNow)
        StopSaveTimer();
    return result;
}

void CProjectDocument::StartSaveTimer(bool immediately) {
    // A timer already running is left alone, so steady editing does not keep pushing the save
    // back. A project in folder mode or without a file is not saved by timer.
    if (fFolderMode || !HasFile() || fSaveTimer)
        return;
    fSaveTimer.reset(CTimer::NewIdleTimer(this, 0, nullptr, immediately ? 0.0 : 1.0, false));
}

void CProjectDocument::StopSaveTimer() { fSaveTimer.reset(); }

void CProjectDocument::IdleTimerFired(CTimer*, EventLoopIdleTimerMessage, UInt32, void*) {
    // The spent timer must go first: StartSaveTimer does nothing while fSaveTimer is set, so the
    // postponement below would be lost.
    StopSaveTimer();
    // Without a window, or while the window is a document modal target, the save is put off by
    // another timer.
    if (!fProjectWindow || fProjectWindow->IsDocumentModalTarget()) {
        StartSaveTimer(false);
        return;
    }
    try {
        SaveNow();
    } catch (Exception& e) {
        e.Display();
    }
}

OSStatus CProjectDocument::SaveNow() {
    // fSaveNow overrides all three conditions. Without it, folder mode, a missing file or a clean
    // document means there is nothing to do, reported as noErr.
    if (!fSaveNow && (fFolderMode || !HasFile() || !IsDirty()))
        return noErr;
    OSStatus status = noErr;
    try {
        Save(nullptr, nullptr);
    } catch (const Exception& e) {
        status = e.GetError();
    }
    // Cleared after a failure too, so a forced save is attempted once and does not stay pending.
    fSaveNow = false;
    // These codes mean the file, its folder or its volume is gone. The flag is set before the
    // alert so it appears once; other failures are reported through the returned status alone.
    if ((status == fnfErr || status == dirNFErr || status == nsvErr ||
         status == kPOSIXErrorStatusBase + ENOENT) && !fCantSaveAlertShown) {
        fCantSaveAlertShown = true;
        ShowCantSaveAlert();
    }
    return status;
}

void CProjectDocument::ShowCantSaveAlert() {
    ModalQuestion question;
    question.kind = ModalQuestion::Kind::sheet;
    question.title = "Can\u2019t save project";
    question.informativeText = "Quillet will keep trying to save the project, but will not repeat this alert.";
    question.buttons = {"OK"};
    AskModalQuestion(question);
}

std::vector<std::string> CProjectDocument::CopyListedItemNames() const {
    std::vector<std::string> names;
    if (!fProjectData)
        return names;
    auto items = static_cast<CFDictionaryRef>(CFDictionaryGetValue(fProjectData, CFSTR("ProjectItems")));
    auto tree = static_cast<CFArrayRef>(CFDictionaryGetValue(fProjectData, CFSTR("HierarchyData")));
    // Both values are checked for presence and type before use; a project lacking either yields an
    // empty list.
    if (!items || CFGetTypeID(items) != CFDictionaryGetTypeID() || !tree || CFGetTypeID(tree) != CFArrayGetTypeID())
        return names;
    // Lists the top level in the order of "HierarchyData" without going into collections. Elements
    // with no known name are left out, so the result may be shorter than the tree.
    for (CFIndex i = 0, n = CFArrayGetCount(tree); i < n; ++i)
        if (std::string name = NameOfTreeElement(CFArrayGetValueAtIndex(tree, i), items); !name.empty())
            names.push_back(std::move(name));
    return names;
}

bool CProjectDocument::IsKindOfClass(DescType cls) {
    return cls == kClassProjectDocument || CDocument::IsKindOfClass(cls);
}

DescType CProjectDocument::GetClass() { return kClassProjectDocument; }

CFStringRef CProjectDocument::CopyDisplayName() {
    // In folder mode the project goes by its root folder's last path component; if that gives
    // none, the base name is used. The caller owns the returned string.
    if (fFolderMode && fRootFolder)
        if (CFStringRef name = CFURLCopyLastPathComponent(fRootFolder))
            return name;
    return CDocument::CopyDisplayName();
}

// --- Scripting: the items of the project ----------------------------------------------------

namespace {

// Does not return null: a document with no window, list or root raises errAENoSuchObject, so the
// callers below can use the result directly.
CProjectItemNode* ItemsRoot(CProjectWindow* window) {
    CProjectList* list = window ? window->GetProjectList() : nullptr;
    if (!list || !list->GetRootItem())
        RaiseOSErr(CODE_LOCATION, errAENoSuchObject);
    return list->GetRootItem();
}

}  // namespace

long CProjectDocument::CountElements(DescType cls, AEFlags flags, DescType containerClass) {
    if (!IsProjectItemClass(cls))
        return CDocument::CountElements(cls, flags, containerClass);
    long count = 0;
    // Counts the root's direct children, the same nodes that ProjectItemAt numbers from 1 in
    // GetElement.
    for (CProjectItemNode* item = ItemsRoot(fProjectWindow)->GetFirstChildItem(); item; item = item->GetNextItem())
        ++count;
    return count;
}

SmartPtr<AEValue> CProjectDocument::GetElement(long index, DescType cls, AEFlags flags, DescType containerClass) {
    if (!IsProjectItemClass(cls))
        return CDocument::GetElement(index, cls, flags, containerClass);
    return ProjectItemAt(ItemsRoot(fProjectWindow), index, flags);
}

int CProjectDocument::ResolveKeyForm(AEResolveState& state, AEFlags flags, AEResolveState* location,
                                     TAEServerEvent* event) {
    // Other key forms for project items, and other classes, go to the base class. The form is
    // tested first, so they get there without needing a window.
    if (IsProjectItemClass(state.key.desiredClass) &&
        (state.key.keyForm == formName || state.key.keyForm == formUniqueID))
        return ResolveProjectItemKey(ItemsRoot(fProjectWindow), state, false);
    return CDocument::ResolveKeyForm(state, flags, location, event);
}

int CProjectDocument::ResolveIndexKey(long index, AEResolveState& state, AEFlags flags, AEResolveState* location,
                                      TAEServerEvent* event) {
    if (!IsProjectItemClass(state.key.desiredClass))
        return CDocument::ResolveIndexKey(index, state, flags, location, event);
    SmartPtr<AEValue> item = ProjectItemAt(ItemsRoot(fProjectWindow), index, flags);
    // Reached with an empty item only for quiet requests; otherwise a bad index has already
    // raised.
    if (!item)
        return kAEValueStatusNoSuchObject;
    return state.SetValue(item.Get(), kAEKindObject | kAEKindSingle);
}

CProjectDocument* FindProjectDocumentForURL(CFURLRef url) {
    MAEDocManager* manager = MAEDocManager::Get();
    if (!manager || !url)
        return nullptr;
    try {
        // The first project that contains the URL wins. The cast inside the test guards against a
        // document of another type, which counts as no match.
        CDocument* found = manager->FindFirstDocument(kClassProjectDocument, [url](CDocument* document) {
            auto* project = dynamic_cast<CProjectDocument*>(document);
            return project && project->ProjectContainsURL(url, nullptr);
        });
        return dynamic_cast<CProjectDocument*>(found);
    } catch (const Exception& e) {
        // An exception during the search is logged and treated as "no project found", so callers
        // have only null to test for.
        e.LogAlways();
    }
    return nullptr;
}
