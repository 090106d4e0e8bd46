#pragma once
// CDiskBrowserWindow ('DskB'): a folder, an archive (zip, tar, tar.gz,
// tar.bz2) or the mounted volumes as a tree at the left, and the selected
// file in the embedded editor at the right. Folders always get a new window;
// an archive brings back the window already open on it.
//
// An archive member shown or opened is extracted to a private temporary file
// first. When the document of a zip member is saved, its bytes are saved
// back into the archive (SaveDataToZipMemberURL: a new archive renamed over
// the old); when that fails the document stays modified, the archive is left
// as it was and an alert tells why. Tar members are shown read-only in
// spirit: their saves stay in the temporary copy, and the window says so.
//
// Life: Create answers a counted reference; the window lives while it is
// open; the panel and the list belong to its view manager. Main thread.

#include "browser/CBrowserWindow.h"
#include "foundation/ObjectRef.h"

#include <map>
#include <string>

class CFileListPanelView;

// "Find in Disk Browser" (command 11357): the multi-file find window with the
// browser's root folder as its source. The find layer above installs who opens it.
enum : UInt32 { kFindInDiskBrowserCommand = 11357 };
using DiskBrowserFindOpener = OSStatus (*)(CFURLRef rootFolder);
void SetDiskBrowserFindOpener(DiskBrowserFindOpener opener);
class CFileListView;
class CFolderBrowserList;

class CDiskBrowserWindow : public CBrowserWindow {
public:
    // root: a folder or archive path; "" for the volumes. Null when the
    // window could not be made.
    static SmartPtr<CDiskBrowserWindow> Create(const std::string& root);
    // The open window whose creation root is this archive (not for folders), or null.
    static SmartPtr<CDiskBrowserWindow> FindForItem(const std::string& path);
    // Create, or FindForItem for an archive; shown and selected.
    static SmartPtr<CDiskBrowserWindow> OpenForItem(const std::string& path);

    CFileListPanelView* GetPanel() const { return fPanel; }
    CFileListView* GetListView() const;
    CFolderBrowserList* GetTree() const;
    const std::string& GetCreationRoot() const { return fCreationRoot; }
    // The panel's root, or "".
    std::string GetRootPath() const;
    CFURLRef CopyRootURL() const;
    // The last save of a zip member's document: noErr, or why it failed.
    OSStatus GetLastArchiveSaveStatus() const { return fLastArchiveSave; }

    DescType GetClass() override { return 'DskB'; }
    bool IsKindOfClass(DescType cls) override { return cls == 'DskB' || CBrowserWindow::IsKindOfClass(cls); }
    void GetMinimumSize(short* width, short* height) override;
    using CBrowserWindow::GetMinimumSize;
    void FinishCreate() override;
    OSStatus GetCommandStatus(const HICommandExtended* command, UInt32 modifiers) override;
    bool ObeyCommand(UInt32 command, int* result) override;
    void ListenToMessage(CFStringRef message, TObject* object, void* param) override;
    void SetDocument(CDocument* document) override;
    // The kind settings plus "RootDirectory" (a file reference record),
    // "SelectedFiles" and "TwistedItems" (URL strings), "FileFilterMode",
    // "ShowSCMData", "FileFilterUniqueID" and "WindowName"; RestoreState
    // applies them (expanded items before selected ones; -4960 for a
    // "RootDirectory" that is not a dictionary; other odd values are passed over).
    OSStatus CopyRestorableState(CFDictionaryRef* out) override;
    OSStatus RestoreState(CFDictionaryRef state) override;
    AEValueKind GetPropertyInfo(DescType prop, DescType desired, DescType* outType, int* outSize, AEFlags flags,
                                void* context) override;
    DescType GetPropertyData(DescType prop, CAEDesc& out, DescType desired, AEFlags flags, void* context,
                             AETypeList* requested) override;
    bool SetProperty(DescType prop, const AEDesc& value, AEFlags flags, void* context) override;

protected:
    explicit CDiskBrowserWindow(const std::string& root);
    ~CDiskBrowserWindow() override;

    CView* CreateListView(const Rect& listFrame, CViewResizer* splitter, OSStatus* err) override;
    OSStatus ShowSelectionInEditor() override;

private:
    void SaveMemberBack(CDocument* document);

    std::string fCreationRoot;
    CFileListPanelView* fPanel = nullptr;  // owned by the view manager
    // The temporary file of a zip member shown or opened -> its member URL.
    std::map<std::string, ObjectRef<CFURLRef>> fMembers;
    OSStatus fLastArchiveSave = noErr;
};

// Opens the path as a disk browser when it names a folder or an archive
// (zip, tar and compressed tar); false for anything else. Raises nothing.
bool OpenDiskBrowserForPath(const std::string& path);
// Whether the path names an archive the disk browser shows.
bool PathIsBrowsableArchive(const std::string& path);
