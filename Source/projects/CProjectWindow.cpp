/*
 * Joins a project to an editing window: a sidebar lists the project's items beside the text
 * documents, and the project itself is held apart from those documents. SetProjectDocument is the
 * hub: it links project and window, has the items read into the list and then applies the saved
 * state, which can open documents again. In the other direction, item changes arrive through the
 * list's callback and mark a saved project dirty. Menu commands, keys and double clicks in the
 * sidebar end in the same item actions, which consult the list's selection and answer a status.
 */
#include "projects/CProjectWindow.h"

#include "AppKit/OpenPanel.h"
#include "CoreFoundation/CFNumber.h"
#include "Posix/ChildProcess.h"
#include "documents/CTextDocument.h"
#include "documents/CZendrelTextDocument.h"
#include "documents/MAEDocManager.h"
#include "find/CFindMultipleWindow.h"
#include "foundation/BroadcastMessages.h"
#include "foundation/Exception.h"
#include "foundation/ObjectRef.h"
#include "foundation/StFlag.h"
#include "CoreServices/FileErrors.h"
#include "scripting/AEFileRecord.h"
#include "windows/CViewManager.h"
#include "projects/ProjectPackage.h"
#include "windows/XQStringEntryDialogController.h"

#include <algorithm>
#include <unistd.h>

namespace {

// The Apple event wildcard. MatchesClass accepts it for any document, so the project is counted
// under it as well as under its own class.
constexpr OSType kAnyClass = '****';
constexpr OSType kClassTextDocument = 'TxtD';
constexpr OSType kClassWorksheet = 'ShlD';
constexpr float kMinimumSidebarWidth = 120;
// Virtual key codes, compared with the key code and not the character. Return and the keypad's
// Enter are separate keys, as are Delete and Forward Delete, so both of each pair are listed.
constexpr UInt16 kReturnKey = 0x24, kEnterKey = 0x4C, kDeleteKey = 0x33, kForwardDeleteKey = 0x75;

bool MatchesClass(CDocument* document, OSType docClass) {
    return docClass == kAnyClass || document->IsKindOfClass(docClass);
}

// A per-user key of the window state: "<what>:<login>".
ObjectRef<CFStringRef> StateKey(const char* what) {
    // The login in the key lets several users share one project, each with their own sidebar and
    // open documents: "SidebarWidth" for the login "guest" is stored as "SidebarWidth:guest".
    // Reading and writing must both go through here, or a stored value is not found again.
    const std::string name = std::string(what) + ":" + CurrentLoginName();
    return Adopt(CFStringCreateWithUTF8(name));
}

std::string PathOf(CFURLRef url) { return url ? _CFURLGetFileSystemPath(url) : std::string(); }

// The open document of the file, or a new one read from it, in this window.
SmartPtr<CDocument> OpenTextDocument(AEFileRecord& file, CWindow* window) {
    if (MAEDocManager* manager = MAEDocManager::Get())
        return manager->OpenDocument(kClassTextDocument, &file, window, nullptr, nullptr, nullptr, true);
    // Without a document manager the file is read straight into a new document, and the window is
    // not involved. That is one reason why callers test for an editing view afterwards and call
    // SetDocument when there is none.
    SmartPtr<CZendrelTextDocument> document = CZendrelTextDocument::New();
    document->OpenFromFile(file, nullptr);
    return SmartPtr<CDocument>(document.Get());
}


}  // namespace

SmartPtr<CWindow> CProjectWindow::New(NSObject*) {
    SmartPtr<CWindow> window(new CProjectWindow);
    if (OSStatus status = window->GetCreationStatus())
        RaiseOSErr(CODE_LOCATION, status);
    return window;
}

CProjectWindow::CProjectWindow() = default;

// The list view joins the view manager before the list is made, because the list needs the view's
// graphics delegate. If SetList fails, fList stays as it was and no callback is set, which is why
// the methods below test fList before they use it.
void CProjectWindow::FinishCreate() {
    CTolvarEditingWindow::FinishCreate();
    fListView = new CProjectListView(this);
    GetViewManager()->AddView(fListView, nullptr, nullptr, true);
    auto* list = new CProjectList(Rect(0, 0, 100, 100), fListView->GetGraphicsDelegate());
    if (fListView->SetList(list, true) == noErr) {
        fList = list;
        fList->SetOwnerWindow(this);
        // The callback holds a plain pointer to the window, so it must not outlive it; Finalize
        // clears it.
        fList->SetChangedCallback([this] { NoteItemsChanged(); });
    }
    LayoutViews();
}

// Does nothing for a folder project or one without a file. An exception is logged and goes no
// further, so a failed save does not stop the close that asked for it.
void CProjectWindow::SaveProjectNow() {
    if (fProjectDocument && fProjectDocument->HasFile() && !fProjectDocument->IsFolderProject())
        try {
            // Marked dirty even when no item has changed, so that a new sidebar width or another
            // set of open documents also counts as something to save.
            fProjectDocument->SetDirty(true);
            fProjectDocument->SaveNow();
        } catch (const Exception& e) {
            e.Log(false);
        }
}

int CProjectWindow::ConfirmClose(int savingOption, AEFileRecord* file, TAEServerEvent* event) {
    // Saved before the inherited close begins, while the documents are still in the window and can
    // be recorded as open. The save stands even if the close is then cancelled.
    SaveProjectNow();
    return CTolvarEditingWindow::ConfirmClose(savingOption, file, event);
}

OSStatus CProjectWindow::ConfirmCloseAsync(int savingOption, AECloseCompletion completion,
                                           MAEOpenableObject* context) {
    SaveProjectNow();
    return CTolvarEditingWindow::ConfirmCloseAsync(savingOption, completion, context);
}

void CProjectWindow::Finalize() {
    // The state goes into the project while the list still exists.
    if (fProjectDocument && fProjectDocument->IsDirty())
        SaveProjectNow();
    // The order matters from here on. The callback goes first, so that nothing the list reports
    // during teardown reaches the window; then the project is unlinked, and the two plain pointers
    // are cleared before the inherited Finalize runs. With fListView null, GetSidebarWidth answers
    // 0.
    if (fList)
        fList->SetChangedCallback(nullptr);
    SetProjectDocument(nullptr);
    fList = nullptr;
    fListView = nullptr;
    CTolvarEditingWindow::Finalize();
}

float CProjectWindow::GetSidebarWidth() { return fListView ? fSidebarWidth : 0; }

Rect CProjectWindow::GetDocumentAreaBounds() {
    Rect area = GetContentBounds();
    // Kept within the content: with a sidebar of 200 in content running from 0 to 150, left
    // becomes 150 and the area is empty rather than inverted.
    area.left = std::min(area.right, area.left + GetSidebarWidth());
    return area;
}

void CProjectWindow::LayoutViews() {
    if (fListView) {
        const Rect content = GetContentBounds();
        // The list ends one unit before the document area, which leaves a gap between them: with
        // the content at 0 and a sidebar of 200, the list ends at 199 and the documents start at
        // 200.
        fListView->SetFrame(Rect(content.top, content.left, content.bottom,
                                 std::min(content.right, content.left + fSidebarWidth - 1)));
    }
    CTolvarEditingWindow::LayoutViews();
}

// --- What the window takes ---------------------------------------------------------------------

bool CProjectWindow::AcceptsDocumentClass(OSType docClass) {
    return docClass == kClassTextDocument || docClass == kClassWorksheet;
}

bool CProjectWindow::AcceptsDocument(CDocument* document) {
    // A window that is not open yet takes documents only if it already has its project, as when
    // the saved state opens documents again.
    if (!document || (!IsOpened() && !fProjectDocument))
        return false;
    return document->IsKindOfClass(kClassTextDocument) || document->IsKindOfClass(kClassWorksheet);
}

// A saved project's window of clean documents closes without asking.
bool CProjectWindow::AsksBeforeClosingWindow() {
    return !(fProjectDocument && (fProjectDocument->IsFolderProject() || fProjectDocument->HasFile()));
}

// The answer changes during the window's life: until its project has a file or is a folder
// project, the window counts as a plain text window. IsKindOfClass, in contrast, says yes to the
// project class at any time.
OSType CProjectWindow::GetWindowKind() {
    if (fProjectDocument && (fProjectDocument->IsFolderProject() || fProjectDocument->HasFile()))
        return kClassProjectWindow;
    return kClassTextWindow;
}

bool CProjectWindow::IsKindOfClass(DescType cls) {
    return cls == kClassProjectWindow || CTolvarEditingWindow::IsKindOfClass(cls);
}

bool CProjectWindow::UpdateTitleForDocument(CDocument* document) {
    const bool result = CTolvarEditingWindow::UpdateTitleForDocument(document);
    // Only a project with a file puts its name into the title, as "project — document", or alone
    // when no document is shown. Otherwise the inherited title stands.
    if (!fProjectDocument || !fProjectDocument->HasFile())
        return result;
    auto project = Adopt(fProjectDocument->CopyDisplayName());
    auto shown = document ? Adopt(document->CopyDisplayName()) : ObjectRef<CFStringRef>();
    auto title = shown ? Adopt(CFStringCreateWithFormat(nullptr, nullptr, CFSTR("%@ \u2014 %@"), project.Get(),
                                                        shown.Get()))
                       : project;
    if (title)
        SetName(title);
    return result;
}

// --- Documents -----------------------------------------------------------------------------------

void CProjectWindow::SetProjectDocument(CProjectDocument* project) {
    if (project && fProjectDocument)
        RaiseOSErr(CODE_LOCATION, paramErr);
    if (fProjectDocument) {
        fProjectDocument->RemoveListener(this);
        // The project may have been given to another window by now; its link is cleared only if it
        // still points here.
        if (fProjectDocument->GetProjectWindow() == this)
            fProjectDocument->SetProjectWindow(nullptr);
        fProjectDocument = nullptr;
    }
    if (!project)
        return;
    // The member is set before ReadProjectIntoList, which reads the project from it and would
    // otherwise return at once.
    fProjectDocument = SmartPtr<CProjectDocument>(project);
    project->SetProjectWindow(this);
    project->AddListener(this);
    // A saved or folder project stays open when its last document leaves.
    SetClosesWithLastDocument(!project->IsFolderProject() && !project->HasFile());
    ReadProjectIntoList();
    UpdateTitleForDocument(GetCurrentDocumentRef().Get());
}

void CProjectWindow::ReadProjectIntoList() {
    if (!fList || !fProjectDocument)
        return;
    // While this flag is up, NoteItemsChanged ignores what the list reports, so filling the list
    // does not make a freshly read project dirty. The flag is put back when the scope ends, also
    // when a status is raised below.
    StValueChanger<bool> reading(fReadingProject, true);
    if (OSErr err = noErr; fProjectDocument->HasFile())
        if (auto url = Adopt(fProjectDocument->CopyFileURL(&err)))
            fList->SetBaseFolder(Adopt(CFURLCreateCopyDeletingLastPathComponent(nullptr, url)).Get());
    if (OSStatus status = fList->ReadProjectData(fProjectDocument->GetProjectData()))
        RaiseOSErr(CODE_LOCATION, status);
    // Comes after the items, because the expanded rows are named by item IDs that must already be
    // in the list.
    ApplyWindowState(fProjectDocument->GetSettings());
}

void CProjectWindow::NoteItemsChanged() {
    if (!fReadingProject && fProjectDocument && fProjectDocument->HasFile())
        fProjectDocument->SetDirty(true);
}

void CProjectWindow::SetDocument(CDocument* document) {
    if (!document)
        TObject::NilObjectReference();
    // A project takes its own path and never reaches the inherited SetDocument, so it is not among
    // the window's text documents. Counting and indexing below have to add it themselves.
    if (auto* project = dynamic_cast<CProjectDocument*>(document)) {
        SetProjectDocument(project);
        return;
    }
    if (!document->IsKindOfClass(kClassTextDocument) && !document->IsKindOfClass(kClassWorksheet))
        RaiseOSErr(CODE_LOCATION, errAEWrongDataType);
    CTolvarEditingWindow::SetDocument(document);
}

void CProjectWindow::DocumentClosed(CDocument* document) {
    if (!document)
        return;
    if (document == fProjectDocument.Get()) {
        // Unlinked before the broadcast, so listeners find a window that no longer has a project.
        SetProjectDocument(nullptr);
        BroadcastMessage(kMsgWindowRemovedLastDocument, this, nullptr, 0);
        // A close event is sent only to an open window that is not closing already; otherwise the
        // project's own closing during a window close would ask for a second one.
        if (!IsClosing() && IsOpened())
            SendCloseEvent(kAESaveOptionDontSave);
        return;
    }
    CTolvarEditingWindow::DocumentClosed(document);
}

long CProjectWindow::CountDocumentsOfClass(OSType docClass) {
    long count = CTolvarEditingWindow::CountDocumentsOfClass(docClass);
    if (fProjectDocument && MatchesClass(fProjectDocument.Get(), docClass))
        ++count;
    return count;
}

// The text documents of the class, then the project.
SmartPtr<MAEDocument> CProjectWindow::GetDocument(OSType docClass, long index) {
    const long count = CountDocumentsOfClass(docClass);
    // Negative indexes count from the end. With two text documents and the project under the
    // wildcard, count is 3: -1 becomes 3 and gives the project, -3 becomes 1, and -4 becomes 0,
    // which is out of range like a plain 0 and gives an empty pointer.
    if (index < 0)
        index += count + 1;
    if (index < 1 || index > count)
        return {};
    if (fProjectDocument && index == count && MatchesClass(fProjectDocument.Get(), docClass))
        return SmartPtr<MAEDocument>(fProjectDocument.Get());
    return CTolvarEditingWindow::GetDocument(docClass, index);
}

// --- State ---------------------------------------------------------------------------------------

CFDictionaryRef CProjectWindow::CopyProjectData() { return fList ? fList->CopyProjectData() : nullptr; }

// Starts from the settings as they were read and then sets this login's keys over them, so the
// entries of other users and settings unknown to this code survive a save. Answers an immutable
// copy the caller must release.
CFDictionaryRef CProjectWindow::CopyWindowState() {
    auto state = Adopt(CFDictionaryCreateMutable(nullptr, 0, &kCFTypeDictionaryKeyCallBacks,
                                                 &kCFTypeDictionaryValueCallBacks));
    if (!state)
        return nullptr;
    // What the project document applies itself is kept as it was read.
    if (CFDictionaryRef read = fProjectDocument ? fProjectDocument->GetSettings() : nullptr)
        CFDictionaryApplyFunction(
            read, [](const void* key, const void* value, void* into) {
                // The lambda captures nothing, so that it can serve as a plain C callback; the
                // target dictionary travels in the context argument.
                CFDictionarySetValue(static_cast<CFMutableDictionaryRef>(into), key, value);
            },
            state.Get());
    const SInt32 width = SInt32(fSidebarWidth);
    auto number = Adopt(CFNumberCreate(nullptr, kCFNumberSInt32Type, &width));
    CFDictionarySetValue(state, StateKey("SidebarWidth"), number);
    if (fList)
        CFDictionarySetValue(state, StateKey("ExpandedItems"), Adopt(fList->CopyExpandedItemIDs()));
    auto open = Adopt(CFArrayCreateMutable(nullptr, 0, &kCFTypeArrayCallBacks));
    // Display order is kept, so reopening goes through the documents in the same sequence. A
    // document that gives no file URL, such as one never saved, is left out.
    for (const MDInfo& record : GetDocumentsInDisplayOrder()) {
        OSErr err = noErr;
        if (auto url = Adopt(record.document->CopyFileURL(&err)))
            CFArrayAppendValue(open, CFURLGetString(url));
    }
    CFDictionarySetValue(state, StateKey("OpenDocuments"), open);
    if (SmartPtr<CDocument> current = GetCurrentDocumentRef()) {
        OSErr err = noErr;
        if (auto url = Adopt(current->CopyFileURL(&err)))
            CFDictionarySetValue(state, StateKey("CurrentDocument"), CFURLGetString(url));
    }
    return CFDictionaryCreateCopy(nullptr, state);
}

namespace {

// A boolean or number of the settings, by its per-user key; -1 when absent.
int SettingValue(CFDictionaryRef settings, const char* what) {
    CFTypeRef value = CFDictionaryGetValue(settings, StateKey(what));
    if (value && CFGetTypeID(value) == CFBooleanGetTypeID())
        return CFBooleanGetValue(static_cast<CFBooleanRef>(value)) ? 1 : 0;
    SInt32 number = -1;
    if (value && CFGetTypeID(value) == CFNumberGetTypeID())
        CFNumberGetValue(static_cast<CFNumberRef>(value), kCFNumberSInt32Type, &number);
    // A value of another type also ends up here as -1, so callers can tell "not set" from an
    // explicit false, which is 0.
    return number;
}

}  // namespace

// The listing settings: "FileFilterMode", else the older "TextFilesOnly" and
// "ShowInvisibles"; "ShowSCMData".
void ApplyListingSettings(CProjectList* list, CFDictionaryRef settings) {
    int mode = SettingValue(settings, "FileFilterMode");
    // The older pair is read only when the newer key gives nothing usable. If both older settings
    // are 1, "ShowInvisibles" wins, because it is applied last.
    if (mode < 0) {
        mode = SettingValue(settings, "TextFilesOnly") == 1 ? kListTextFilesOnly : kListVisibleFiles;
        if (SettingValue(settings, "ShowInvisibles") == 1)
            mode = kListAllFiles;
    }
    // The number comes from stored data, so it is checked before the cast: 2 is kept, while 7
    // falls back to the visible files.
    list->SetFilterMode(mode >= kListVisibleFiles && mode <= kListAllFiles ? ProjectFileFilterMode(mode)
                                                                          : kListVisibleFiles);
    list->SetShowsVersionControlFolders(SettingValue(settings, "ShowSCMData") == 1);
}

// Each part is optional, and a missing or mistyped width does not hold back the rest. The listing
// settings go in before any row is expanded, because folder rows are listed on expansion and
// depend on the filter.
void CProjectWindow::ApplyWindowState(CFDictionaryRef state) {
    if (!state)
        return;
    if (fList)
        ApplyListingSettings(fList, state);
    if (auto width = static_cast<CFNumberRef>(CFDictionaryGetValue(state, StateKey("SidebarWidth")));
        width && CFGetTypeID(width) == CFNumberGetTypeID()) {
        SInt32 value = 0;
        CFNumberGetValue(width, kCFNumberSInt32Type, &value);
        // A stored width of 80 becomes 120, so the sidebar cannot come back too narrow to use.
        // There is no upper limit here; the layout cuts the width to the content.
        fSidebarWidth = std::max(kMinimumSidebarWidth, float(value));
        LayoutViews();
    }
    if (fList)
        fList->ExpandItemIDs(static_cast<CFArrayRef>(CFDictionaryGetValue(state, StateKey("ExpandedItems"))));
    auto open = static_cast<CFArrayRef>(CFDictionaryGetValue(state, StateKey("OpenDocuments")));
    auto current = static_cast<CFStringRef>(CFDictionaryGetValue(state, StateKey("CurrentDocument")));
    // Without a usable list of documents there is nothing to reopen or select, but the sidebar has
    // been restored by now.
    if (!open || CFGetTypeID(open) != CFArrayGetTypeID())
        return;
    std::vector<CProjectItemNode*> none;
    CDocument* toSelect = nullptr;
    for (CFIndex i = 0, n = CFArrayGetCount(open); i < n; ++i) {
        auto string = static_cast<CFStringRef>(CFArrayGetValueAtIndex(open, i));
        if (CFGetTypeID(string) != CFStringGetTypeID())
            continue;
        auto url = Adopt(CFURLCreateWithString(nullptr, string, nullptr));
        AEFileRecord file((NSURL*)url.Get());
        try {
            SmartPtr<CDocument> document = OpenTextDocument(file, this);
            // The document may already have its editing view in this window after opening; it is
            // put in only when it has none, so that it is not added twice.
            if (document && GetEditingTextView(document.Get()) == nullptr)
                SetDocument(document.Get());
            if (document && current && CFEqual(current, string))
                toSelect = document.Get();
        } catch (const Exception& e) {
            e.Log(false);  // a document gone since is not reopened
        }
    }
    // Selected once, after the loop, so that documents opened later cannot take the selection away
    // again. If the recorded current document was not reopened, the selection is left alone.
    if (toSelect)
        SetSelectedDocument(toSelect);
}

// --- Item actions --------------------------------------------------------------------------------

OSStatus CProjectWindow::OpenItems(const std::vector<CProjectItemNode*>& items) {
    OSStatus first = noErr;
    for (CProjectItemNode* item : items) {
        const ProjectItemKind kind = item->GetKind();
        if (kind == ProjectItemKind::folder || kind == ProjectItemKind::collection ||
            kind == ProjectItemKind::smartFolder) {
            if (item->HasRow())
                item->IsExpanded() ? item->Collapse(false) : item->Expand(false);
            continue;
        }
        CFURLRef url = item->GetURL();
        if (!url || !item->IsAvailable()) {
            if (!first)
                first = fnfErr;
            continue;
        }
        AEFileRecord file((NSURL*)url);
        try {
            SmartPtr<CDocument> document = OpenTextDocument(file, this);
            if (document && !GetEditingTextView(document.Get()))
                SetDocument(document.Get());
            if (document)
                SetSelectedDocument(document.Get());
        } catch (const Exception& e) {
            if (!first)
                first = e.GetError();
        }
    }
    return first;
}

namespace {

// New items go into a collection only when it is the sole selected row. Anything else gives null,
// which the list takes as the top level.
CProjectItemNode* SelectedCollection(CProjectList* list) {
    std::vector<CProjectItemNode*> selected = list->GetSelectedItems();
    return selected.size() == 1 && selected[0]->GetKind() == ProjectItemKind::collection ? selected[0] : nullptr;
}

}  // namespace

OSStatus CProjectWindow::AddItemsFromPanel() {
    if (!fList)
        return paramErr;
    std::vector<std::string> paths;
    if (!RunFileOpenPanel(PathOf(fList->GetBaseFolder()), &paths) || paths.empty())
        return userCanceledErr;
    // Looked up once, after the panel has closed, so that all chosen files go into the same
    // collection.
    CProjectItemNode* into = SelectedCollection(fList);
    OSStatus first = noErr;
    for (const std::string& path : paths) {
        auto url = Adopt(NewFileURL(path, false));
        OSStatus status = noErr;
        fList->AddFileItem(url, into, &status);
        // The loop goes on after a failure, so the answer can be an error although other files
        // were added.
        if (status && !first)
            first = status;
    }
    return first;
}

OSStatus CProjectWindow::AddSmartFolderFromPanel() {
    if (!fList)
        return paramErr;
    std::vector<std::string> paths;
    if (!RunFileOpenPanel(PathOf(fList->GetBaseFolder()), &paths) || paths.empty())
        return userCanceledErr;
    // Only the first chosen file is used, since a smart folder stands for a single saved search.
    auto url = Adopt(NewFileURL(paths.front(), false));
    OSStatus status = noErr;
    fList->AddSmartFolder(url, SelectedCollection(fList), &status);
    return status;
}

namespace {

// The name the user types, or null when cancelled (+1).
CFStringRef CopyEnteredName(CFStringRef prompt, CFStringRef button, CFStringRef initial) {
    ObjectRef<CFStringRef> entered;
    auto* controller = XQStringEntryDialogController::stringEntryDialogController(prompt, button, initial, nullptr);
    if (!controller)
        return nullptr;
    controller->runModal([&](CFStringRef text) {
        // Empty text is treated like a cancel. The string is held by a reference of its own,
        // because it is needed after the dialog's callback has returned; Detach then passes that
        // reference to the caller.
        if (text && CFStringGetLength(text) > 0)
            entered = ObjectRef<CFStringRef>(text);
    });
    return entered.Detach();
}

}  // namespace

OSStatus CProjectWindow::NewCollection() {
    if (!fList)
        return paramErr;
    auto name = Adopt(CopyEnteredName(CFSTR("Name of the new collection:"), CFSTR("Create"), CFSTR("Collection")));
    if (!name)
        return userCanceledErr;
    OSStatus status = noErr;
    CProjectItemNode* made = fList->AddCollection(name, SelectedCollection(fList), &status);
    // The new node may have no list item, and then there is no row to select.
    if (made && made->GetItem())
        made->GetItem()->SelectOnly();
    return status;
}

OSStatus CProjectWindow::RenameSelectedItem() {
    std::vector<CProjectItemNode*> selected = fList ? fList->GetSelectedItems() : std::vector<CProjectItemNode*>();
    // Needs exactly one persistent item. Rows listed beneath a folder have no item dictionary to
    // keep a name in.
    if (selected.size() != 1 || !selected[0]->IsPersistent())
        return paramErr;
    auto shown = Adopt(selected[0]->CopyDisplayName());
    auto name = Adopt(CopyEnteredName(CFSTR("New name of the item:"), CFSTR("Rename"), shown));
    if (!name)
        return userCanceledErr;
    return selected[0]->SetUserName(name);
}

OSStatus CProjectWindow::RemoveSelectedItems() {
    if (!fList)
        return paramErr;
    // RemoveItems skips transient rows, so a selection made up only of those removes nothing and
    // gives paramErr, as does an empty selection.
    return fList->RemoveItems(fList->GetSelectedItems()) > 0 ? OSStatus(noErr) : OSStatus(paramErr);
}

// Each item's folder is shown in the desktop's file manager (a child process, no shell).
OSStatus CProjectWindow::RevealSelectedItems() {
    if (!fList)
        return paramErr;
    OSStatus first = noErr;
    for (CProjectItemNode* item : fList->GetSelectedItems()) {
        CFURLRef url = item->GetURL();
        if (!url || !item->IsAvailable()) {
            first = first ? first : OSStatus(fnfErr);
            continue;
        }
        std::string folder = PathOf(url);
        // A folder is shown itself, any other item by the folder it lies in: /work/a/b.txt gives
        // /work/a. A package counts as an item here, so its parent is shown.
        if (item->GetKind() != ProjectItemKind::folder)
            folder = folder.substr(0, folder.rfind('/'));
        ChildProcess opener({"xdg-open", "--", folder});
        // The program is named without a path, so it has to be looked up in PATH.
        opener.SetSearchesPath(true);
        // Launch answers an errno value, which is shifted into the status range so that it cannot
        // be confused with a file error.
        if (int error = opener.Launch(); error && !first)
            first = kPOSIXErrorStatusBase + error;
    }
    return first;
}

OSStatus CProjectWindow::FindInProject() {
    if (!fList)
        return paramErr;
    std::vector<CProjectItemNode*> items = fList->GetSelectedItems();
    // With nothing selected the whole project is searched. Collections add no source of their own,
    // but this walk also visits the items inside them.
    if (items.empty())
        fList->ForEachItem([&](CProjectItemNode* node) { items.push_back(node); });
    auto sources = Adopt(CFArrayCreateMutable(nullptr, 0, &kCFTypeArrayCallBacks));
    for (CProjectItemNode* item : items) {
        const ProjectItemKind kind = item->GetKind();
        // Collections, smart folders and remote items are passed over, and the availability test
        // keeps files that have gone missing out of the array.
        if ((kind == ProjectItemKind::file || kind == ProjectItemKind::folder || kind == ProjectItemKind::package) &&
            item->IsAvailable())
            CFArrayAppendValue(sources, item->GetURL());
    }
    CFindMultipleWindow* find = CFindMultipleWindow::ShowWithSources(sources);  // +1
    if (!find)
        return memFullErr;
    if (find->IsOpened() || find->Open(nullptr))
        find->Select();
    // Gives up the reference that ShowWithSources returned; the window is not used after this.
    TObjectRelease(find);
    return noErr;
}

// --- Commands ------------------------------------------------------------------------------------

OSStatus CProjectWindow::GetCommandStatus(const HICommandExtended* command, UInt32 modifiers) {
    // Without a list none of the project commands can apply, so the inherited window answers.
    if (!command || !fList)
        return CTolvarEditingWindow::GetCommandStatus(command, modifiers);
    const size_t selected = fList->GetSelectedItems().size();
    bool enabled = true;
    switch (command->commandID) {
    case kProjectAddItemsCommand:
    case kProjectNewCollectionCommand:
    case kProjectAddSmartFolderCommand:
    case kProjectFindInProjectCommand:
        break;
    case kProjectRenameCommand:
        // This looks only at the number of rows. A single transient row enables the command, and
        // RenameSelectedItem then refuses it with paramErr.
        enabled = selected == 1;
        break;
    case kProjectRemoveCommand:
    case kProjectRevealCommand:
    case kProjectOpenCommand:
        enabled = selected > 0;
        break;
    default:
        return CTolvarEditingWindow::GetCommandStatus(command, modifiers);
    }
    // The menu fields of the command are meaningful only when it came from a menu. A disabled
    // command still answers noErr, since that says the command is known, not that it is enabled.
    if (command->attributes & kHICommandFromMenu)
        enabled ? EnableMenuItem(command->source.menu.menuRef, command->source.menu.menuItemIndex)
                : DisableMenuItem(command->source.menu.menuRef, command->source.menu.menuItemIndex);
    return noErr;
}

// Answers true for each project command, even when it failed or the user cancelled; the outcome is
// passed through result if the caller gave one. The actions test for the list themselves, so a
// command that arrives without a menu check ends in paramErr.
bool CProjectWindow::ObeyCommand(UInt32 command, int* result) {
    OSStatus status = noErr;
    switch (command) {
    case kProjectAddItemsCommand:
        status = AddItemsFromPanel();
        break;
    case kProjectNewCollectionCommand:
        status = NewCollection();
        break;
    case kProjectAddSmartFolderCommand:
        status = AddSmartFolderFromPanel();
        break;
    case kProjectRenameCommand:
        status = RenameSelectedItem();
        break;
    case kProjectRemoveCommand:
        status = RemoveSelectedItems();
        break;
    case kProjectRevealCommand:
        status = RevealSelectedItems();
        break;
    case kProjectOpenCommand:
        status = fList ? OpenItems(fList->GetSelectedItems()) : OSStatus(paramErr);
        break;
    case kProjectFindInProjectCommand:
        status = FindInProject();
        break;
    default:
        return CTolvarEditingWindow::ObeyCommand(command, result);
    }
    if (result)
        *result = int(status);
    return true;
}

// --- The sidebar's view --------------------------------------------------------------------------

CProjectListView::CProjectListView(CProjectWindow* window)
    : CHierListView(window, CBigListView::kThemeFrameWithFocus), fProjectWindow(window) {}

bool CProjectListView::MouseDown(const FloatPoint* where, UInt32 modifiers, double when) {
    // The inherited handling comes first, because it updates the selection and the click state
    // that the next lines read.
    const bool handled = CHierListView::MouseDown(where, modifiers, when);
    if (WasDoubleClick())
        if (CProjectList* list = fProjectWindow->GetProjectList())
            fProjectWindow->OpenItems(list->GetSelectedItems());
    return handled;
}

bool CProjectListView::HandleKeyDown(UniChar character, UInt32 keyCode, UInt32 modifiers, double when) {
    CProjectList* list = fProjectWindow->GetProjectList();
    // These keys count as handled whatever the action answers, so they do not travel on even if
    // nothing is selected. Without a list they take the inherited path.
    if (list && (keyCode == kReturnKey || keyCode == kEnterKey)) {
        fProjectWindow->OpenItems(list->GetSelectedItems());
        return true;
    }
    if (list && (keyCode == kDeleteKey || keyCode == kForwardDeleteKey)) {
        fProjectWindow->RemoveSelectedItems();
        return true;
    }
    return CHierListView::HandleKeyDown(character, keyCode, modifiers, when);
}
