#pragma once
// The list side of a disk browser:
//   CFileListPanelView  the root (a folder, a zip or tar archive, or none for
//                       the mounted volumes), the listing rules (show mode,
//                       source-control folders, a saved file filter), a header
//                       strip with the root's name and a bottom bar with the
//                       filter pop-up and the editor toggle.
//   CFileListView       the outline view of the tree: Return and Enter open,
//                       Command-Up goes to the parent folder, Command-Down into
//                       a folder or archive, a double click opens, and the
//                       contextual menu (Open, Copy Path, Copy Full Path, Copy
//                       Name, Copy URL, New Disk Browser Here, New Folder).
// The listing rules: ".DS_Store" never; source-control folders (".git",
// ".svn", ".hg", ".bzr", "CVS") only when shown; in show mode 2 everything
// else; otherwise no name beginning with "."; in show mode 1 only files that
// look like text (by name, then by their first bytes); a chosen saved filter
// decides for files and archives.
//
// Life: the window's view manager owns both views; the list view owns the
// tree. Main thread.

#include "browser/CFolderBrowserList.h"
#include "browser/FileFilterMenuHelper.h"
#include "browser/QuickLookPanel.h"
#include "files/CFileFilter.h"
#include "foundation/CListener.h"
#include "windows/CBigListView.h"
#include "windows/CView.h"

#include <memory>
#include <string>

class CBrowserWindow;
class CButton;
class CFileListPanelView;
class CSquarePopupButton;
class CViewResizer;

// Commands of the contextual menu.
enum : UInt32 {
    kFileListOpenCommand = 'FLop',
    kFileListCopyPathCommand = 'FLcp',
    kFileListCopyFullPathCommand = 'FLcf',
    kFileListCopyNameCommand = 'FLcn',
    kFileListCopyURLCommand = 'FLcu',
    kFileListNewBrowserCommand = 'FLnb',
    kFileListNewFolderCommand = 'FLnf',
};

// Who opens a new disk browser on a folder (the window layer above installs it).
using DiskBrowserOpener = void (*)(const std::string& path);
void SetDiskBrowserOpener(DiskBrowserOpener opener);

class CFileListView : public CHierListView {
public:
    CFileListView(CWindow* window, CFileListPanelView* panel);

    CFolderBrowserList* GetTree() const { return dynamic_cast<CFolderBrowserList*>(fList); }
    void Layout() override;
    bool MouseDown(const FloatPoint* where, UInt32 modifiers, double when) override;
    bool HandleKeyDown(UniChar character, UInt32 keyCode, UInt32 modifiers, double when) override;
    OSStatus AddContextualMenuItems(MenuRef menu) override;
    OSStatus GetCommandStatus(const HICommandExtended* command, UInt32 modifiers, bool windowIsUserFocus) override;
    bool ObeyCommand(UInt32 command, int* result) override;
    bool TakesContextClickAnywhere() override { return true; }

    // Opens the selection: one folder or archive becomes the root (unless
    // alwaysOpen); files go to the editor's documents ('odoc' to ourselves).
    OSStatus OpenSelection(bool alwaysOpen);
    // The selection's paths (or names, or URLs) one a line, to the clipboard.
    OSStatus CopySelectionText(UInt32 command);
    // A new folder "untitled folder" (numbered when taken) in the selected
    // folder or the root; it is selected after the listing.
    OSStatus MakeNewFolder();

private:
    CFileListPanelView* fPanel;
};

// The panel is its window's preview source: the selected items (an archive
// member from a private copy), or the root without a selection.
class CFileListPanelView : public CView, public CListener, public FileFilterMenuHelper, public QLDataSource {
public:
    static constexpr float kHeaderHeight = 16, kBarHeight = 20;

    CFileListPanelView(CBrowserWindow* window, CViewResizer* splitter, const std::string& root);
    ~CFileListPanelView() override;

    void AttachListView(CFileListView* listView);
    CFileListView* GetListView() const { return fListView; }
    CFolderBrowserList* GetTree() const { return fListView ? fListView->GetTree() : nullptr; }

    // "" for the volumes.
    const std::string& GetRootPath() const { return fRoot; }
    bool RootIsArchive() const;
    // Re-roots the list (now) or only re-reads it (newRoot false).
    void SetRootPath(const std::string& root);
    void Reload(bool newRoot);
    // The root's path with "~" for the home folder; "Computer" without a root.
    CFStringRef CopyRootMenuPath() const;
    // The listing rules for one item of a folder.
    bool IncludeItem(const std::string& path, const std::string& name, bool isFolder);

    CSquarePopupButton* GetFilterButton() const { return fFilterButton; }
    CButton* GetEditorToggle() const { return fToggleButton; }

    // QLDataSource.
    long CountPreviewItems() override;
    CFURLRef CopyPreviewItem(long index) override;

    // FileFilterMenuHelper.
    CFStringRef GetCurrentFilterID() override { return fFilterID.Get(); }
    void SetFilter(CFStringRef uniqueID, CFDictionaryRef filter) override;
    int GetShowMode() override { return fShowMode; }
    void SetShowMode(int mode) override;
    bool GetShowSCMAdminData() override { return fShowSCM; }
    void SetShowSCMAdminData(bool show) override;

    // CView.
    void Draw(CGContextRef context) override;
    void Layout() override;
    void GetWidthLimits(short* outMin, short* outMax) override;
    void GetHeightLimits(short* outMin, short* outMax) override;
    void ListenToMessage(CFStringRef message, TObject* object, void* param) override;

    // The last archive problem told (an archive that could not be listed or
    // members left out), or null.
    CFStringRef GetLastProblem() const { return fLastProblem.Get(); }
    // A path made or chosen that the next listing selects.
    void SelectAfterListing(const std::string& path) { fPendingSelection = path; }

private:
    static void ToggleClicked(CButton* button, UInt32 modifiers, SInt32 value, void* refcon);
    void ListRoot();

    CBrowserWindow* fBrowser;
    CViewResizer* fSplitter;
    CFileListView* fListView = nullptr;
    std::string fRoot;
    int fShowMode = 1;
    bool fShowSCM = false;
    ObjectRef<CFStringRef> fFilterID;
    std::unique_ptr<CFileFilter> fFilter;
    std::unique_ptr<CFolderSubscription> fSubscription;
    std::string fPendingSelection;
    ObjectRef<CFStringRef> fLastProblem;
    CSquarePopupButton* fFilterButton = nullptr;
    CButton* fToggleButton = nullptr;
};
