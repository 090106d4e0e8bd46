#pragma once
// DiffWindow ('DifW'): the window a comparison is shown in. For the shown
// pair it holds both documents, one text view for each side (the new side
// first: on the left, or on top in the widescreen layout), the difference
// list below them with its bar (apply to new, reload, apply to old) and, for
// a folder comparison, the source list of file pairs on the left.
//
// Selecting a difference selects it in both texts and, for a line-level
// change, compares the changed block character by character (child rows).
// Applying copies one side's text of the selected difference (or, with all
// rows selected, the whole text) over the other's: one undoable edit named
// "Apply Difference"; nothing else ever changes either side. Edits in either
// view move the rows' ranges. A file that changes on disk while compared is
// noted in the bar; Reload reads it again (when its document holds no
// unsaved changes) and compares again.
//
// In a folder comparison an item found on one side only can be copied into
// the other side's folder (never over an existing file, never outside the
// compared folders).
//
// Life: Create answers a counted reference; the window lives while it is
// open. The views belong to the view manager, the lists to their views, the
// source tree to the source list. Main thread.

#include "compare/CompareCommands.h"
#include "compare/DiffList.h"
#include "scripting/CAERecord.h"
#include "scripting/TAEServerEvent.h"
#include "foundation/BroadcastMessages.h"
#include "windows/CWindow.h"

#include <filesystem>
#include <functional>

class CButton;
class CHierListView;
class CTextDocument;
class CTextView;
class CViewResizer;
class DiffBarView;
class DiffSourceList;

// The file-system path of a file URL ("" for none).
std::filesystem::path DiffPathOfURL(CFURLRef url);


enum : UInt32 {
    kCmdApplyToNew = 10114,
    kCmdApplyToOld = 10115,
    kCmdPreviousDifference = 10118,
    kCmdNextDifference = 10119,
    kCmdReloadDifferences = 10123,
    kCmdToggleSidebar = 910,
    kCmdCopyDifferences = 'copy',       // the list's text, one line a difference
    kCmdAppendCopyDifferences = 206,
};

class DiffWindow : public CWindow {
public:
    // Not shown until Open. The tree (folder comparison) goes to the source
    // list; a two-file comparison shows its pair at once.
    static SmartPtr<DiffWindow> Create(CFURLRef newURL, CFURLRef oldURL, const AEDesc* options, DiffTree tree);
    // The front-most differences window of the pair (or, unless exactOrder,
    // of the reversed pair); not counted.
    static DiffWindow* FindForPair(CFURLRef newURL, CFURLRef oldURL, bool exactOrder);
    // The presenter the compare commands call (SetDiffWindowPresenter).
    static OSStatus Present(DiffPresentation& presentation, AEDesc* windowSpecifier);
    static void InstallPresenter();

    // Shows the pair (both null: none); the shown pair with reload compares
    // again. paramErr for half a pair.
    OSStatus ShowPair(CFURLRef newURL, CFURLRef oldURL, bool reload);
    // Reads changed files again (clean documents) and compares the shown
    // pair again; the alert sound without one.
    OSStatus Reload();
    // Applies the selected difference (all rows selected: the whole text)
    // toward the new or the old side; -128 with no row or a partial multiple
    // selection; 0 for an applied row.
    OSStatus ApplyDifference(bool toNew);
    bool SelectAdjacentDifference(int direction) { return fList && fList->SelectAdjacent(direction); }
    // Marks the node in both views and scrolls to it; a top-level row gets its
    // character-level rows.
    void ShowDifference(DiffListNode* node);
    // Copies the one-sided item of the source list into the other side's
    // folder and completes its row; the status (an existing destination
    // fails, -48).
    OSStatus CopyFileToOtherSide(DiffSourceListNode* item);
    // The files of the shown pair changed on disk since they were read.
    bool ShownPairChangedOnDisk();
    // The bar's note ("" for none).
    CFStringRef GetNote() const { return fNote.Get(); }

    CTextView* GetNewView() const { return fNewView; }
    CTextView* GetOldView() const { return fOldView; }
    // The splitter between the panes and the list.
    CViewResizer* GetListSplitter() const { return fListSplitter; }
    // The splitter right of a folder comparison's sidebar (null for two files).
    CViewResizer* GetSidebarSplitter() const { return fSidebarSplitter; }
    DiffList* GetList() const { return fList; }
    DiffSourceList* GetSourceList() const { return fSourceList; }
    CHierListView* GetListView() const { return fListView; }
    DiffBarView* GetBar() const { return fBar; }
    // The bar's buttons: apply toward the new (old) side, reload.
    CButton* GetApplyButton(bool toNew) const;
    CButton* GetReloadButton() const;
    CFURLRef GetShownNewURL() const { return fShownNewURL.Get(); }
    CFURLRef GetShownOldURL() const { return fShownOldURL.Get(); }
    bool UsesWidescreenLayout() const { return fWidescreen; }
    bool SyncsScrolling() const { return fSyncScrolling; }
    bool IsSidebarVisible() const { return fSourceListView && fSidebarVisible; }
    // Shows or hides the folder comparison's source list, the window's width following it.
    void SetSidebarVisible(bool visible);
    // 1 for the new view, 2 for the old one, 0 otherwise.
    int GetSideOfTextView(const CTextView* view) const;
    // Runs once as the window goes (the compare commands' clean-up).
    void AddDisposeAction(std::function<void()> action) { fDisposeActions.push_back(std::move(action)); }
    void HoldReply(const SmartPtr<TAEServerEvent>& request) { fHeldReply = request; }

    // --- CWindow.
    OSType GetClass() const override { return 'DifW'; }
    bool IsKindOfClass(DescType cls) override { return cls == 'DifW' || CWindow::IsKindOfClass(cls); }
    void FinishCreate() override;
    void LayoutViews() override;
    void GetMinimumSize(short* width, short* height) override;
    void SetActive(bool active) override;
    bool Close(int savingOption, TAEServerEvent* event) override;
    void Finalize() override;
    bool ListsDocumentInWindowMenu() override { return false; }
    bool HasDocument() override { return false; }
    CDocument* GetDocumentForView(CView* view) override;
    void ListenToMessage(CFStringRef message, TObject* object, void* param) override;
    // "UseWidescreenLayout", "SyncScrolling" and the sidebar's and list's shares.
    OSStatus CopyKindSettings(CFDictionaryRef* out) override;
    OSStatus ApplyKindSettings(CFDictionaryRef settings) override;
    OSStatus GetCommandStatus(const HICommandExtended* command, UInt32 modifiers) override;
    bool ObeyCommand(UInt32 command, int* result) override;
    // Scripting: 'DifO'/'CmpO', 'SySc', 'WDSC', the text views' display
    // settings; 'ctxt' 1 (new) and 2 (old); the documents.
    DescType GetPropertyData(DescType prop, CAEDesc& out, DescType desired, AEFlags flags, void* context,
                             AETypeList* requested) override;
    bool SetProperty(DescType prop, const AEDesc& value, AEFlags flags, void* context) override;
    long CountElements(DescType cls, AEFlags flags, DescType containerClass) override;
    SmartPtr<AEValue> MakeTextObject(DescType cls, long index, AEFlags flags) override;
    void SetTextViewProperty(DescType prop, const AERecord& record) override;
    long CountDocumentsOfClass(OSType docClass) override;
    long HasDocumentOfClass(OSType docClass) override { return CountDocumentsOfClass(docClass); }
    // Documents 1 (new) and 2 (old) of the shown pair.
    SmartPtr<AEValue> GetElement(long index, DescType cls, AEFlags flags, DescType containerClass = 0) override;
    SmartPtr<MAEDocument> GetDocument(OSType docClass, long index) override;

protected:
    DiffWindow(CFURLRef newURL, CFURLRef oldURL, const AEDesc* options, DiffTree tree);
    ~DiffWindow() override;

private:
    struct Side {
        ObjectRef<CFURLRef> url;
        SmartPtr<CTextDocument> document;
        bool openedHere = false;
        std::filesystem::file_time_type readTime{};
        std::uintmax_t readSize = 0;
        CTextView* view = nullptr;  // owned by the view manager
    };
    OSStatus OpenSide(Side& side, CFURLRef url, bool newSide);
    void CloseSide(Side& side, int savingOption, TAEServerEvent* event);
    void NoteFileState(Side& side);
    bool SideChangedOnDisk(const Side& side) const;
    OSStatus Compare();
    void ComputeCharacterDifferences(DiffListNode* node);
    void UpdateNote();
    void ShowSelectedSourceRow();
    bool ListHasFocus();
    // The list's descriptions to the clipboard (after what it holds with append).
    OSStatus CopyListText(bool append);
    // The save command over the focused list: a save panel, then the list's
    // text written to the chosen file.
    OSStatus SaveListText();
public:
    // The list's text (one line a difference, as copied) written to the file.
    OSStatus WriteListText(CFURLRef location) const;
private:
    // A failed copy: the bar says why, with the alert sound.
    void ShowCopyFailure(OSStatus status);
    void UpdateTitle();
    void SetWidescreen(bool widescreen);
    void SetSyncScrolling(bool sync);
    std::vector<CDocument*> Documents() const;
    // The list splitter: the top of the list for the content's height (kept
    // within its range), the splitter placed there, and a drag taken in.
    float ListTop(float height) const;
    void LayOutPanesAndList();
    void PlaceListSplitter(float listTop, float left, float width);
    void ListSplitterMoved();
    // The sidebar's width for the content's width (kept within its range) and a drag taken in.
    float SidebarWidth(float width) const;
    void SidebarSplitterMoved();

    ObjectRef<CFURLRef> fNewURL, fOldURL;          // the root pair
    ObjectRef<CFURLRef> fShownNewURL, fShownOldURL;  // the shown pair
    CAETempRecord fCompareOptions;
    DiffTree fInitialTree;
    Side fNew, fOld;
    CTextView*& fNewView = fNew.view;
    CTextView*& fOldView = fOld.view;
    DiffBarView* fBar = nullptr;
    CHierListView* fListView = nullptr;
    DiffList* fList = nullptr;
    CHierListView* fSourceListView = nullptr;
    DiffSourceList* fSourceList = nullptr;
    bool fWidescreen = false;
    bool fSyncScrolling = true;
    CViewResizer* fListSplitter = nullptr;     // owned by the view manager
    CViewResizer* fSidebarSplitter = nullptr;  // folders only; owned by the view manager
    float fSidebarWidth = 220;
    float fListProportion = 0.7f;  // the panes' share, until the splitter is dragged
    float fListHeight = 0;         // the list's height once it was dragged (0: by the share)
    bool fFollowingSplitter = false;
    bool fSidebarVisible = true;
    UInt64 fLastTextChange = 0;
    ObjectRef<CFStringRef> fNote;
    SmartPtr<TAEServerEvent> fHeldReply;
    std::vector<std::function<void()>> fDisposeActions;
};
