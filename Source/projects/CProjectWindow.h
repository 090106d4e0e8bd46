#pragma once
// CProjectWindow: the window of a project (class 'GrpW'): the editing window
// with the project's sidebar at its left. The sidebar lists the project's
// items (CProjectList in a CProjectListView); the editor beside it shows the
// text documents opened from it, as any editing window does (the document
// list, the navigation bar, one question about all changed documents when it
// closes).
//
// A window whose project is unsaved (no file, not in folder mode) is the
// shared editing window: its window kind is the text window's, so it counts
// among the text windows, and new text documents may join it. When its last
// text document leaves, it closes (and its project with it). A saved project
// keeps its window open without documents.
//
// The project document is attached by SetDocument; the window reads the
// project data into its list, applies this user's window state (sidebar
// width, expanded items, the documents that were open, the current one) and
// tells the project of every change to its items, so that it saves itself.
// Closing the window saves the project's state first.
//
// Life: the views belong to the view manager; the project document is held
// (counted) until it closes. Main thread only; failures raise their status.

#include "editingwindow/CTolvarEditingWindow.h"
#include "projects/CProjectDocument.h"
#include "projects/CProjectList.h"
#include "windows/CBigListView.h"

#include <vector>

class CProjectListView;

constexpr OSType kClassProjectWindow = 'GrpW';
constexpr OSType kClassTextWindow = 'TxtW';

// The commands of the sidebar (menus and the list's keys).
enum : UInt32 {
    kProjectAddItemsCommand = 'PAdd',       // the add panel: files and folders
    kProjectNewCollectionCommand = 'PNCo',  // a collection, named by the user
    kProjectAddSmartFolderCommand = 'PASm', // a saved search chosen in a panel
    kProjectRenameCommand = 'PRen',         // the selected item's own name
    kProjectRemoveCommand = 'PRmv',         // the selected items leave the project
    kProjectRevealCommand = 'PRvl',         // the selected items' folders in the file manager
    kProjectOpenCommand = 'POpn',           // the selected items open in the editor
    kProjectFindInProjectCommand = 11357,   // the multi-file search over the project's files and folders
};

class CProjectWindow : public CTolvarEditingWindow {
public:
    static SmartPtr<CWindow> New(NSObject* controller);
    CProjectWindow();

    void FinishCreate() override;
    void Finalize() override;
    float GetSidebarWidth() override;
    // The editor's part of the window: the content right of the sidebar.
    Rect GetDocumentAreaBounds() override;
    void LayoutViews() override;

    // The project shown, or empty.
    SmartPtr<CProjectDocument> GetProjectDocument() const { return fProjectDocument; }
    CProjectList* GetProjectList() const { return fList; }
    CProjectListView* GetProjectListView() const { return fListView; }
    // Text documents and worksheets, when the window shows a project or has been opened.
    bool AcceptsDocument(CDocument* document);
    bool AcceptsDocumentClass(OSType docClass);

    // --- Documents.
    // A project document becomes the window's project (paramErr when it has
    // one); a text document joins the editor.
    void SetDocument(CDocument* document) override;
    void DocumentClosed(CDocument* document) override;
    long CountDocumentsOfClass(OSType docClass) override;
    SmartPtr<MAEDocument> GetDocument(OSType docClass, long index) override;
    bool CanShowDocument(CDocument* document) override { return document != fProjectDocument.Get(); }

    // --- What the project saves (both +1, or null).
    CFDictionaryRef CopyProjectData();
    CFDictionaryRef CopyWindowState();
    void ApplyWindowState(CFDictionaryRef state);

    // --- Item actions.
    // Opens the items' files in this window's editor (folders expand); the
    // status of the first failure.
    OSStatus OpenItems(const std::vector<CProjectItemNode*>& items);
    // Asks for files and folders to add (the add panel) into the selected
    // collection or the top; userCanceledErr when none was chosen.
    OSStatus AddItemsFromPanel();
    OSStatus AddSmartFolderFromPanel();
    // Asks for a name, then makes the collection.
    OSStatus NewCollection();
    OSStatus RenameSelectedItem();
    OSStatus RemoveSelectedItems();
    OSStatus RevealSelectedItems();
    // The multi-file find window with the selected items' files and folders
    // (all of the project's without a selection) as its checked sources.
    OSStatus FindInProject();

    // --- Kind and commands.
    using CTolvarEditingWindow::GetClass;
    DescType GetClass() override { return kClassProjectWindow; }
    using CTolvarEditingWindow::GetWindowKind;
    OSType GetWindowKind() override;
    bool IsKindOfClass(DescType cls) override;
    bool AsksBeforeClosingWindow() override;
    // The project saves itself first (it is never part of the question).
    int ConfirmClose(int savingOption, AEFileRecord* file, TAEServerEvent* event) override;
    OSStatus ConfirmCloseAsync(int savingOption, AECloseCompletion completion, MAEOpenableObject* context) override;
    OSStatus GetCommandStatus(const HICommandExtended* command, UInt32 modifiers) override;
    bool ObeyCommand(UInt32 command, int* result) override;
    bool UpdateTitleForDocument(CDocument* document) override;

private:
    void SetProjectDocument(CProjectDocument* project);
    void ReadProjectIntoList();
    void NoteItemsChanged();
    void SaveProjectNow();

    SmartPtr<CProjectDocument> fProjectDocument;
    CProjectListView* fListView = nullptr;  // owned by the view manager
    CProjectList* fList = nullptr;          // owned by the list view
    float fSidebarWidth = 220;
    bool fReadingProject = false;
};

// The folder-listing settings of this user ("FileFilterMode:<login>" 0, 1 or
// 2, else the older "TextFilesOnly:<login>" and "ShowInvisibles:<login>";
// "ShowSCMData:<login>") applied to the list.
void ApplyListingSettings(CProjectList* list, CFDictionaryRef settings);

// What the sidebar's keys and clicks do: Return or a double click opens the
// selected items, Delete removes them.
class CProjectListView : public CHierListView {
public:
    CProjectListView(CProjectWindow* window);
    bool MouseDown(const FloatPoint* where, UInt32 modifiers, double when) override;
    bool HandleKeyDown(UniChar character, UInt32 keyCode, UInt32 modifiers, double when) override;

private:
    CProjectWindow* fProjectWindow;
};
