#pragma once
// CTolvarEditingWindow: the multi-document text window ('TxtW'). It holds
// any number of open text documents and shows one of them, the current
// document; each document has a text view of its own (CEditingTextView),
// all of them in the window's text area, only the current one visible. When
// no document is current a placeholder covers the area.
//
// The document list is kept in the order the documents were last shown, the
// current one first (MDInfo records: the document, counted, its view and the
// time it was added). The display order (names compared case-insensitively
// and numerically, then locations, then the time added) orders the
// documents menu and, with "SurfNextPreviousInDisplayOrder", Previous and
// Next. Observers hear "TolvarEditingWindowWillChangeDocumentList" and
// "...DidChangeDocumentList" once around each change (nested changes count),
// "...WillRemoveDocument" before a document leaves and
// "...DidSelectDocument" (null for none) when the current document changes.
//
// Closing the window closes its documents: with two or more, the window asks
// once about all changed documents (or, when none changed, whether to close a
// window holding several), and saves those chosen before they close.
//
// Life: New makes the window with its Carbon window and view tree (one
// counted reference, FinishCreate run); the document manager then adds
// documents with SetDocument. The views belong to the window's view manager.
// Failure: SetDocument raises (memFullErr when no view could be made) and
// leaves the window as it was. Main thread only.

#include "editingwindow/CDocumentNavigationMenuHost.h"
#include "editingwindow/CNavbarDocumentPopupWidget.h"
#include "editingwindow/MNavigationBarHost.h"
#include "editingwindow/MQuickFindViewHost.h"
#include "foundation/SmartPtr.h"
#include "textview/CTextWindow.h"

#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

class CEditingTextView;
class CEditorPlaceholderView;
class CTextStatusItemBar;
class CTextContainerView;
class CView;
class CViewResizer;

constexpr OSType kTolvarEditingWindowClass = 'TxtW';

// Who makes another window showing a document (the application's placement
// installs it): the new window, not counted by the caller, or null. Without
// it the window commands that need one are disabled.
using DocumentWindowMaker = CWindow* (*)(CDocument* document);
void SetDocumentWindowMaker(DocumentWindowMaker maker);

// Whether the path names a regular file of the user's inside the program's
// own temporary folder (the only files an open request may have removed).
bool IsProgramTemporaryFile(const std::string& path);

// What the remote files make of a document's connection record: its URL
// (+1), with or without the password, or null. Until one is installed a
// remote document's drag and folder commands do nothing.
class CAERecord;
using RemoteURLMaker = std::function<CFURLRef(const CAERecord& connection, bool withPassword)>;
void SetRemoteURLMaker(RemoteURLMaker maker);

// The command of the title path menu's folder items.
constexpr UInt32 kOpenRemoteFolderCommand = 11409;
// The title path menu of a remote path (+1): one item for each piece of the
// path from the last to the first, each with kOpenRemoteFolderCommand, then
// the host without a command.
MenuRef NewRemotePathMenu(const std::string& path, const std::string& host);
// The folder the title path menu's item names (1-based; pieceCount is the
// number of path items): item 1 and items past the pieces give the whole
// path; for /a/b/c.txt item 2 is /a/b/ and item 3 /a/.
std::string RemoteFolderOfPathMenuItem(const std::string& path, int pieceCount, int item);

// Tells the user that a command needs what this version does not have yet
// (the feature's name in the message).
void ShowCommandNotAvailable(CFStringRef feature);

class CTolvarEditingWindow : public CDocumentNavigationMenuHost,
                             public CTextWindow,
                             public MNavigationBarHost,
                             public MNavbarDocumentSource,
                             public MQuickFindViewHost {
public:
    // One record of the document list.
    struct MDInfo {
        SmartPtr<CDocument> document;
        CEditingTextView* textView = nullptr;  // owned by the view tree
        double addedTime = 0;
    };

    // The factory of the window class: a new window with its views (counted).
    static SmartPtr<CWindow> New(NSObject* controller);
    CTolvarEditingWindow();
    ~CTolvarEditingWindow() override;

    // --- Creation, views and gestures (CTolvarEditingWindow.cpp).
    void FinishCreate() override;
    bool Open(TAEServerEvent* event) override;
    void Finalize() override;
    // The splitter a derived window puts beside the text; none here.
    virtual CViewResizer* CreateSideLayout() { return nullptr; }
    // The width a derived window keeps at the left of the content for its
    // sidebar: the text, its bars and the placeholder lie to its right.
    virtual float GetSidebarWidth() { return 0; }
    // A new text view over the document's text (not yet in the view tree);
    // null with *error when it cannot be made.
    virtual CEditingTextView* NewTextView(OSErr* error, CDocument* document);
    // The view the quick-find bar searches: the current text view.
    CTextView* GetSearchTextView() override { return GetTextView(); }
    // A swipe ('gest' event with a 'swip' direction): previous or next
    // document. eventNotHandledErr for other events and a missing direction.
    OSStatus HandleGesture(EventRef event);
    void GetMinimumSize(short* width, short* height) override;
    void GetMaximumSize(short* width, short* height) override;
    using CTextWindow::GetMinimumSize;
    using CTextWindow::GetMaximumSize;
    Rect GetDocumentAreaBounds() override { return GetContentBounds(); }
    // Where the text views and the placeholder lie: the content less the
    // navigation bar and the quick-find bar while they are shown.
    Rect GetTextAreaBounds();
    CView* GetQuickFindBarView() const { return fQuickFindBar; }
    CEditorPlaceholderView* GetPlaceholderView() const { return fPlaceholder; }
    void LayoutViews() override;

    // --- The document list (CTolvarEditingWindowDocuments.cpp).
    void SetDocument(CDocument* document) override;
    void ShowDocumentRecord(const MDInfo& record, size_t index);
    void SetSelectedDocument(void* document) override;
    void SetCurrentDocument(CDocument* document) override;
    void DocumentClosed(CDocument* document) override;
    // Moves the document from the editing window that shows it into this one.
    void ShowDocument(CDocument* document, bool select) override;
    std::vector<MDInfo> GetDocumentsInDisplayOrder() const;
    const std::vector<MDInfo>& GetDocumentRecords() const { return fDocuments; }
    SmartPtr<CDocument> GetCurrentDocumentRef();
    // The current text view, or null.
    CTextView* GetTextView() const;
    DocumentTextView* GetFocusTextView() override;
    using CTextWindow::GetFocusTextView;
    CDocument* GetDocumentForView(CView* view) override;
    DocumentTextView* GetTextViewForDocument(CDocument* document) override;
    CEditingTextView* GetEditingTextView(CDocument* document) const;
    // The document of the list with the unique ID, or null (not counted).
    CDocument* FindDocumentByID(UInt32 uniqueID) const;
    bool UpdateTitleForDocument(CDocument* document) override;
    void UpdateProxyIcon(CDocument* document) override;
    void UpdateEditedState(CDocument* document) override;
    void UpdateWindowModified();
    void TimerFired(CTimer* timer, UInt32 message, void* data) override;
    // The title, proxy icon and modified mark of the current document now,
    // when their update is still pending.
    void FlushTitleUpdate();
    // The title, brought up to date first.
    CFStringRef CopyDisplayName() override;
    void BeginDocumentListChange();
    void EndDocumentListChange();
    void NoteDocumentListChanged();
    void BroadcastDocumentMessage(CDocument* document);
    void BroadcastDocumentListMessage(CDocument* document);
    // Shows the document chosen from a documents menu (errAENoSuchObject,
    // shown, for one not in the list).
    void SelectDocumentFromMenu(CDocument* document);

    // --- What the navigation bar asks of its window (MNavbarDocumentSource).
    CWindow* GetNavbarWindow() override { return this; }
    CDocument* GetNavbarCurrentDocument() override;
    OSStatus SelectDocumentFromMenu(UInt32 documentID) override;
    bool HasPendingTitleUpdate() const { return fTitleTimer != nullptr; }
    // Whether added documents are shown (false while adding quietly).
    void SetAddingQuietly(bool quietly) { fAddingQuietly = quietly; }

    // --- Navigation between documents (CTolvarEditingWindowNavigation.cpp).
    bool CanGoToPreviousDocument() override;
    bool CanGoToNextDocument() override;
    void GoToPreviousDocument() override;
    void GoToNextDocument() override;
    MenuRef CopyDocumentsMenu() override;
    MenuItemIndex GetCurrentDocumentMenuItem() override;
    // The help tag of a documents-menu item: the location of its document
    // with the home folder as "~" (+1), or null.
    CFStringRef CopyDocumentsMenuItemHelpTag(MenuRef menu, MenuItemIndex item);
    // The document a documents-menu item stands for, when it is still in the
    // list (not counted), else null.
    CDocument* GetDocumentOfMenuItem(MenuRef menu, MenuItemIndex item) const;

    // --- Close confirmation (CTolvarEditingWindowClosing.cpp).
    int ConfirmClose(int savingOption, AEFileRecord* file, TAEServerEvent* event) override;
    OSStatus ConfirmCloseAsync(int savingOption, AECloseCompletion completion, MAEOpenableObject* context) override;
    int ResolveSaveOption(int savingOption, AEFileRecord* file, TAEServerEvent* event) override;
    bool SaveForClose(AEFileRecord* file, TAEServerEvent* event) override;
    bool IsDirty() override;
    void CloseSheetAnswered(int answer) override;
    OSErr ClearDocumentArray();
    // out := the changed documents shown only here, in list order; the
    // status of the array.
    OSErr CollectDirtyDocuments(VArray<CDocument*>& out) const;
    // The names of the documents, for the close question (+1).
    CFStringRef CopyDocumentListText();
    // Whether closing a clean window of several documents asks first.
    virtual bool AsksBeforeClosingWindow() { return true; }

    // --- Scripting (CTolvarEditingWindowScripting.cpp).
    long HasDocumentOfClass(OSType docClass) override;
    long CountDocumentsOfClass(OSType docClass) override { return HasDocumentOfClass(docClass); }
    SmartPtr<MAEDocument> GetDocument(OSType docClass, long index) override;
    SmartPtr<AEValue> GetElement(long index, DescType cls, AEFlags flags, DescType containerClass = 0) override;
    AEValueKind GetPropertyInfo(DescType prop, DescType desired, DescType* outType, int* outSize, AEFlags flags,
                                void* context) override;
    DescType GetPropertyData(DescType prop, CAEDesc& out, DescType desired, AEFlags flags, void* context,
                             AETypeList* requested) override;
    bool SetProperty(DescType prop, const AEDesc& value, AEFlags flags, void* context) override;
    int ResolveKeyForm(AEResolveState& state, AEFlags flags, AEResolveState* location,
                       TAEServerEvent* event) override;
    int InsertAtLocation(AEResolveState& target, AEResolveState& location, AEFlags flags,
                         TAEServerEvent* event) override;
    int Delete(AEResolveState& target, AEFlags flags, TAEServerEvent* event, AEResolveState* location) override;
    int HandleEvent(TAEServerEvent& event, AEResolveState& target, AEFlags flags, AEResolveState* location) override;
    using CTextWindow::HandleEvent;
    SmartPtr<CDocument> MakeDocumentHere(DescType cls, TAEServerEvent& event);
    // Whether the window shows its navigation bar (the 'NavB' property and the
    // Show/Hide Navigation Bar command), apart from what the bar's switches want.
    bool IsNavigationBarVisible() const;
    bool IsNavigationBarVisible() override { return std::as_const(*this).IsNavigationBarVisible(); }
    void SetNavigationBarVisible(bool visible);

    // --- Commands and messages (CTolvarEditingWindowCommands.cpp).
    OSStatus GetCommandStatus(const HICommandExtended* command, UInt32 modifiers) override;
    bool ObeyCommand(UInt32 command, int* result) override;
    void ListenToMessage(CFStringRef message, TObject* object, void* param) override;
    bool IsUserFocusWindow() const;
    bool CanMoveDocumentToNewWindow();
    bool CanOpenDocumentInAdditionalWindow();
    // The current document in a new window of the installed maker; with
    // move it leaves this window. False when no window was made.
    bool OpenCurrentDocumentInNewWindow(bool move);
    // The open event's requests for a new untitled document of the window
    // (CTolvarEditingWindowOpenParameters.cpp); failures are shown, not raised.
    void ApplyOpenParameters(CDocument* document, TAEServerEvent* event);

    // --- A document on a server (CTolvarEditingWindowRemote.cpp); a local
    // document keeps the frame's behaviour.
    // Whether the document says it lives on a server ('FTP?').
    static bool IsRemoteDocument(CDocument* document);
    OSStatus CopyExtraState(MenuRef* out) override;
    bool ApplyExtraState(DragRef drag) override;
    OSStatus DocumentMatchesURL(DragRef drag, DragItemRef item) override;
    // The folder of the title path menu's item, opened through the
    // application's URL handling; failures are shown.
    void OpenRemoteFolderFromPathMenu(MenuRef menu, MenuItemIndex item);
    // Becoming the active window makes the current view its document's
    // active view (the view the panels and the navigation bar follow).
    void SetActive(bool active) override;

private:
    friend class CEditingTextView;
    void AddNavigationBarItems();
    void AddStatusBarItems(CEditingTextView* view);
    CView* MakeNavigationBarView();
    CView* MakeQuickFindBarView();
    void WireDocument(const MDInfo& record);
    void UnwireDocument(const MDInfo& record);
    void ApplyDisplayFlags(CEditingTextView* view);
    void RemoveRecordAt(size_t index);
    // The record's view becomes its document's active view.
    static void MakeActiveView(const MDInfo& record);
    // A view that leaves the window stops being its document's active view:
    // the view of the front-most other window showing the document takes
    // over, else none.
    void ForgetActiveView(const MDInfo& record);
    void RemoveStatusBarOf(CEditingTextView* view);
    void LayoutNavigationBarItems();
    long IndexOfDocument(CDocument* document) const;
    void ClearCurrentDocumentQuietly();
    // CWindow hears only its current document; this window hears all of its.
    void ListenToEveryDocument();
    void ReleaseDocumentsMenu();
    void GoToAdjacentDocument(bool next);
    void SpreadDisplayProperty(DescType prop, const AEDesc& value);
    void BroadcastStatusItemVisibility(DescType prop);
    // Whether to close a window of several clean documents: kAEAnswerCancel
    // or kAEAnswerDontSave.
    int AskToCloseWindowOfDocuments(TAEServerEvent* event);
    // The documents that close with the window := those of the list.
    void SetSaveOnCloseList(const VArray<CDocument*>& documents);
    // The common start of the three confirmations: the dirty documents into
    // out (raises 13402 while a sheet is attached, unless only checking).
    void StartConfirmation(int savingOption, VArray<CDocument*>& out);

    std::vector<MDInfo> fDocuments;
    bool fAddingQuietly = false;
    bool fKeepFocus = false;
    struct MenuRelease {
        void operator()(MenuRef menu) const { ReleaseMenu(menu); }
    };
    std::unique_ptr<OpaqueMenuRef, MenuRelease> fDocumentsMenu;  // the cached documents menu
    bool fMenuMarksStale = false;
    VArray<CDocument*> fDirtyDocuments;  // scratch of the asynchronous close question
    std::unique_ptr<CTimer> fTitleTimer;  // the pending title update
    SInt16 fChangeDepth = 0;
    CViewResizer* fSideLayout = nullptr;
    CTextContainerView* fTextContainer = nullptr;
    CEditorPlaceholderView* fPlaceholder = nullptr;
    std::vector<std::unique_ptr<CTextStatusItemBar>> fStatusBars;  // one for each document's view
    CView* fNavigationBar = nullptr;
    CView* fQuickFindBar = nullptr;
    bool fNavigationBarVisible = true;
    bool fShowLineNumbers = false;
    bool fShowGutter = false;
    bool fShowTabStops = false;
    bool fShowPageGuide = false;
};
