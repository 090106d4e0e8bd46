#pragma once
// CWindow: the base of every window of the program. It wraps one Carbon
// window (made from a nib, or by a subclass), owns the view manager of the
// window's views, keeps the window's current document and the documents that
// close together with it, and tells listeners about its life: it broadcasts
// to its own listeners and then to the one process-wide window broadcaster.
//
// The window is a counted object: the first retain runs FinishCreate and
// PositionWindow, the last release ReleaseWindowResources. Its placement
// (saved positions, cascading, zooming, full screen) is MWindowGeometry's;
// the window supplies what the mix-in asks for. Every Carbon window
// of a CWindow carries the window property '!Qlt'/'Ins*' holding the CWindow
// pointer (pointer-sized), so anything that starts from a WindowRef finds it.

#include "CoreFoundation/CFArray.h"
#include "CoreFoundation/CFDictionary.h"
#include "HIToolbox/Drag.h"
#include "HIToolbox/Menus.h"
#include "HIToolbox/CarbonEvents.h"
#include "HIToolbox/Drag.h"
#include "HIToolbox/HelpTags.h"
#include "HIToolbox/MacWindows.h"
#include "controls/XTStandardSheetDelegate.h"
#include "foundation/CBroadcaster.h"
#include "foundation/CListener.h"
#include "foundation/CTimer.h"
#include "foundation/ObjectRef.h"
#include "foundation/Rect.h"
#include "foundation/VArray.h"
#include "scripting/MAEWindow.h"
#include "windows/CViewManager.h"
#include "windows/MWindowGeometry.h"

#include <functional>

class CDocument;
class DocumentTextView;
class CPrinter;
class MFrontTextView;
class CAEObjectSpecifier;
struct AEObjectSpec;
class CView;
class TAEList;
class NSWindow;

// The 'pbnd' property of a scripting value as a rectangle (all zero for null).
Rect AEValueGetBoundsRect(AEValue* value);

// The window property that names a window's CWindow.
constexpr PropertyCreator kCWindowPropertyCreator = '!Qlt';
constexpr PropertyTag kCWindowPropertyTag = 'Ins*';

// Sets the property (or removes it for a null window object); the status.
OSStatus SetCWindowForWindowRef(WindowRef window, CWindow* object);
// The window object of a Carbon window, or null (also for a null window or a
// property of another size).
CWindow* GetCWindowFromWindowRef(WindowRef window);

// Close statuses.
enum : OSStatus {
    kCloseWithSheetErr = 13402,         // a sheet is attached
    kCloseOtherEventErr = 13211,        // another Apple event is suspended on the window
    kCloseDocumentRemainsErr = 13212,   // a document is still shown after closing them
};

class CWindow : public MAEWindow,
                public CBroadcaster,
                public CListener,
                public XTStandardSheetDelegate,
                public CTimerTarget,
                public MWindowGeometry {
public:
    // From the window of the nib file; a failing step is logged and leaves the
    // window without a WindowRef. titleKey looks the title up in "WindowNames".
    CWindow(CFStringRef nibName, CFStringRef windowName, bool registerWithWindowManager, CFStringRef titleKey);
    // Without a window yet: a subclass makes it (Create) or FinishCreate finds it.
    CWindow();
    ~CWindow() override;

    // Makes the Carbon window (content bounds global) for a window built
    // without a nib, marks it and attaches the views; the status. A window
    // already referenced (initialized before it had a Carbon window) is
    // placed then.
    OSStatus Create(WindowClass windowClass, WindowAttributes attributes, const QDRect& contentBounds);

    // --- Process-wide window broadcaster.
    static void AddGlobalWindowListener(CListener* listener);
    static void RemoveGlobalWindowListener(CListener* listener);
    // The broadcaster of display changes each window listens to from its
    // creation on (the application installs itself; not owned; null: none).
    static void SetDisplayChangeBroadcaster(CBroadcaster* broadcaster);

    // --- TObject.
    void Initialize() override;
    void PostInitialize() override;
    void Finalize() override;

    // --- Window operations.
    virtual void FinishCreate();
    virtual bool HandlesEscapeKey();
    virtual bool HandleKeyDown(UniChar character, UInt32 keyCode, UInt32 modifiers, double when);
    virtual void SetActive(bool active);
    virtual bool HasDocument() { return fCurrentDocument != nullptr; }
    virtual void GetMinimumSize(short* width, short* height);
    virtual void GetMaximumSize(short* width, short* height);
    virtual short GetZoomedHeight() { return 32767; }
    using MWindowGeometry::GetZoomedHeight;
    // The placement reads the title bar as a float; MAEWindow::GetTitleBarHeight answers scripts.
    using MWindowGeometry::GetTitleBarHeight;
    virtual void BroadcastMessage(CFStringRef message, TObject* object, void* param, SInt32 kind);
    virtual OSType GetWindowKind() { return GetClass(); }
    virtual OSType GetPositionKey() { return 0; }
    using MWindowGeometry::GetPositionKey;
    virtual Rect GetDocumentContentRect();
    virtual Rect GetDocumentAreaBounds() { return Rect(); }
    virtual CView* GetDocumentMainView() { return nullptr; }
    // Retained (+1) or null.
    virtual CDocument* GetCurrentDocument();
    virtual CDocument* GetDocumentForView(CView* view);
    virtual void SetDocument(CDocument* document) { ShowDocument(document, false); }
    virtual void DocumentClosed(CDocument* document);
    virtual void ShowDocument(CDocument* document, bool open);
    virtual void SetCurrentDocument(CDocument* document);
    virtual void SetSelectedDocument(void*) {}
    virtual void WindowZoomed();
    virtual bool HasPositionKey(OSType* key);
    void ListenToMessage(CFStringRef message, TObject* object, void* param) override;
    void SheetFinished(OSType button, UInt32 sheetKind, void* data) override;
    // +1 or null.
    virtual CFStringRef CopyTruncatedNameForWindowMenu();
    virtual CFStringRef CopyMenuTitle();
    virtual bool ListsDocumentInWindowMenu() { return fCurrentDocument != nullptr; }
    virtual bool CanShowDocument(CDocument*) { return true; }
    // Project windows list their documents as children in the Window menu.
    bool ListsDocumentsAsMenuChildren() const { return fDocumentsAsMenuChildren; }
    // A window that shows several documents in a list and can take more (the
    // document manager's shared-window lookup considers only such windows).
    bool IsSharedWindow() const { return fSharedWindow; }
    virtual bool UpdateTitleForDocument(CDocument* document);
    virtual void UpdateProxyIcon(CDocument* document);
    virtual void UpdateEditedState(CDocument* document);
    virtual OSStatus CopyKindSettings(CFDictionaryRef* out);
    OSStatus ApplyKindSettings(CFDictionaryRef) override { return noErr; }
    virtual OSStatus CopyRestorableState(CFDictionaryRef* out);
    virtual OSStatus RestoreState(CFDictionaryRef) { return noErr; }
    virtual void LayoutViews() { fViewManager.LayoutViews(); }
    virtual void SaveCustomPosition() {}
    virtual bool RestoreCustomPosition() { return false; }
    virtual bool IsNotFloating() { return !isFloating; }

    // --- What the placement mix-in asks of the window.
    WindowRef GetWindowRef() const override { return windowRef; }
    using MAEWindow::GetClass;
    OSType GetClass() const override;
    OSType GetWindowKind() const override;
    bool IsKindOf(OSType kind) const override;
    bool IsFloating() const override { return isFloating; }
    bool IsOpen() const override { return isOpen; }
    bool HasController() const override { return windowController != nullptr; }
    // The open windows of this window's kind, this one counted while it is
    // being placed.
    SInt32 CountWindowsOfKind() const override;
    // The application's names of the kind (windows/WindowClassNames.h); null
    // for a kind it has not named, so that such a window saves and restores
    // nothing under those names.
    CFStringRef CopyPositionKeyBase(OSType positionKey) const override;
    CFStringRef CopyWindowClassName() const override;
    // The const forms the mix-in calls, forwarded to the window's own.
    void GetMinimumSize(SInt16* width, SInt16* height) const override;
    void GetMaximumSize(SInt16* width, SInt16* height) const override;
    SInt16 GetZoomedHeight() const override;
    OSType GetPositionKey() const override;
    CFDictionaryRef CopyKindSettings() const override;
    Rect GetBounds() override { return MWindowGeometry::GetBounds(); }
    Rect GetBounds() const override { return MWindowGeometry::GetBounds(); }
    bool IsZoomed() override { return MWindowGeometry::IsZoomed(); }
    bool IsZoomed() const override { return MWindowGeometry::IsZoomed(); }
    bool SetZoomed(bool zoomOut) override { return MWindowGeometry::SetZoomed(zoomOut); }

    // --- Carbon events: the guarded callback and the dispatcher.
    static OSStatus EventHandler(EventHandlerCallRef call, EventRef event, void* userData);
    virtual OSStatus HandleEvent(EventHandlerCallRef call, EventRef event);

    // --- Openable object and window overrides.
    OSStatus ConfirmCloseAsync(int savingOption, AECloseCompletion completion, MAEOpenableObject* context) override;
    bool Open(TAEServerEvent* event) override;
    bool Close(int savingOption, TAEServerEvent* event) override;
    bool Save(AEFileRecord* file, TAEServerEvent* event) override;
    int ConfirmClose(int savingOption, AEFileRecord* file, TAEServerEvent* event) override;
    int ResolveSaveOption(int savingOption, AEFileRecord* file, TAEServerEvent* event) override;
    int ConfirmRevert(int option, AEFileRecord* file, TAEServerEvent* event) override;
    bool IsDirty() override;
    CFStringRef CopyDisplayName() override;
    CFStringRef CopySuggestedTitle() override;
    bool SetName(CFStringRef name) override;
    bool NeedsSaving() override;
    bool SaveForClose(AEFileRecord* file, TAEServerEvent* event) override;
    bool Select() override;
    void Show() override;
    void Hide() override;
    long CountDocumentsOfClass(OSType docClass) override;
    SmartPtr<MAEDocument> GetDocument(OSType docClass, long index) override;

    // --- Scripting: properties, text and document elements, naming.
    bool IsKindOfClass(DescType cls) override;
    AEValueKind GetPropertyInfo(DescType prop, DescType desired, DescType* outType, int* outSize, AEFlags flags,
                                void* context) override;
    DescType GetPropertyData(DescType prop, CAEDesc& out, DescType desired, AEFlags flags, void* context,
                             AETypeList* requested) override;
    bool SetProperty(DescType prop, const AEDesc& value, AEFlags flags, void* context) override;
    long CountElements(DescType cls, AEFlags flags, DescType containerClass) override;
    bool MakeKeySpecifier(CAEObjectSpecifier& inout, const AEObjectSpec* key, AEFlags flags, void* context,
                          AEValue* via) override;
    bool SetBounds(const Rect& bounds) override;
    SmartPtr<AEValue> GetElement(long index, DescType cls, AEFlags flags, DescType containerClass = 0) override;
    int ResolveIndexKey(long index, AEResolveState& state, AEFlags flags, AEResolveState* location,
                        TAEServerEvent* event) override;
    int HandleEvent(TAEServerEvent& event, AEResolveState& target, AEFlags flags, AEResolveState* location) override;
    // 1 when the current document is of the class, else 0.
    virtual long HasDocumentOfClass(OSType docClass);
    // The whole text ('ctxt', 1) or an element of the current document's
    // text; null under kAEFlagQuiet when there is none, else errAENoSuchObject.
    virtual SmartPtr<AEValue> MakeTextObject(DescType cls, long index, AEFlags flags);
    // The whole text of the focus text view, else of the current document.
    SmartPtr<AEValue> GetTextObject(AEFlags flags);
    // Hands a display setting ({property: value}) to the front text view;
    // a window without text views raises errAENoSuchObject.
    virtual void SetTextViewProperty(DescType prop, const AERecord& record);

    // --- Window base: operations the window menu, the palettes, drags and
    // help tags use.
    // One object bridge (+1 array) per document 1 ... HasDocumentOfClass(cls).
    virtual CFArrayRef CopyElementBridges(OSType cls);
    // The current document's file URL as URL flavours of the drag item; 0
    // without a document or file.
    virtual OSStatus DocumentMatchesURL(DragRef drag, DragItemRef item);
    virtual NSObject* GetQuickLookDataSource() { return nullptr; }
    // The focus view (focused first when none is) when it is a text view
    // showing a document's text, else null.
    virtual DocumentTextView* GetFocusTextView();
    using MWindowGeometry::GetFocusTextView;
    // Puts the window away in the Dock's place (collapses it); the status.
    OSStatus Miniaturize();
    // Brings the window forward, telling a script recorder through 'misc'/'slct'.
    void SelectViaAppleEvent();
    // Closes as the close box does: the current document asks whether to
    // save first (a sheet already up only beeps; other failures are shown).
    void CloseWithQuestion();
    // Whether the URL names a file that exists and may be dropped.
    bool IsValidDropURL(CFURLRef url);
    // Runs the block with the Cocoa window over this window (nil without one).
    void WithNSWindow(const std::function<void(NSWindow*)>& block);

    // --- Scripting: the rest of the element and event protocol.
    // 'ADoc' and 'docu' are the current document, 'ctxt' the text, 'pusl'
    // and 'sele' the selection; the rest as any value's.
    SmartPtr<AEValue> GetProperty(DescType prop, AEFlags flags, void* context, AETypeList* requested) override;
    bool SetPropertyPtr(DescType prop, const void* data, Size size, DescType type, AEFlags flags,
                        void* context) override;
    int ResolveAllElements(AEResolveState& state, AEFlags flags, AEResolveState* location,
                           TAEServerEvent* event) override;
    int ResolveRange(const CAEObjectSpecifier& start, const CAEObjectSpecifier& stop, AEResolveState& state,
                     AEFlags flags, AEResolveState* location, TAEServerEvent* event) override;
    int InsertAtLocation(AEResolveState& target, AEResolveState& location, AEFlags flags,
                         TAEServerEvent* event) override;
    int Delete(AEResolveState& target, AEFlags flags, TAEServerEvent* event, AEResolveState* location) override;
    // Setting the window itself sets its contents.
    int HandleSetData(TAEServerEvent& event, AEResolveState& target) override;
    // Saving and reverting a window act on its one document; a window with
    // several documents refuses them (errAEEventNotHandled).
    int HandleSaveEvent(TAEServerEvent& event, AEResolveState& target) override;
    // The current document's own file, when it has one.
    void ChooseDefaultSaveFile(TAEServerEvent* event, AEFileRecord& out) override;
    int HandleRevertEvent(TAEServerEvent& event, AEResolveState& target) override;
    // The selection object of the focus view, or null.
    SmartPtr<AEValue> GetSelection() override;
    // A text object (class and index) over the document's text: through the
    // document's text view when the window shows one, else over the
    // document's text storage; null under kAEFlagQuiet when there is no
    // text, else errAENoSuchObject. Classes other than the text classes raise errAENoSuchObject.
    virtual SmartPtr<AEValue> MakeTextObjectForDocument(CDocument* document, DescType cls, long index,
                                                        AEFlags flags);
    // The text view that shows the document in this window; none in the base.
    virtual DocumentTextView* GetTextViewForDocument(CDocument*) { return nullptr; }
    // Takes over every property of the value (none for null); the undo of
    // the window's text starts afresh.
    void SetAllPropertiesFrom(AEValue* value);

    // --- The documents of the class (1 to CountDocumentsOfClass), as a list.
    SmartPtr<TAEList> GetDocumentsOfClass(OSType docClass);

    // --- State the views and other windows read.
    CViewManager* GetViewManager() { return &fViewManager; }
    virtual bool IsCocoaControlled() const { return windowController != nullptr; }
    bool IsActive() const;
    bool IsKeyWindow() const;
    // True while Open runs, and for a window that has not been shown yet.
    bool IsOpening() const { return isOpening || !fShown; }
    bool IsOpened() const { return isOpen; }
    bool IsClosing() const { return fClosing; }
    bool IsRegistered() const { return fRegistered; }
    bool IsDocumentModalTarget() const;
    HIViewRef GetContentHIView() const;
    Rect GetContentBounds() const;
    Rect GetStructureBounds() const;
    void SendBehind(CWindow* other);
    bool ClosesWithLastDocument() const { return fCloseWithLastDocument; }
    void SetClosesWithLastDocument(bool closes) { fCloseWithLastDocument = closes; }
    // +1 or null: the current document's file.
    CFURLRef CopyDocumentURL();
    // Why the nib constructor could not make the window (0 when it did, or
    // for the constructor without nib); Open raises it.
    OSStatus GetCreationStatus() const { return fCreationStatus; }

protected:
    // Documents closed together with the window (subclasses fill it).
    VArray<CDocument*>& GetCloseList() { return fCloseList; }
    void SetOwnTitleHandling(bool own) { fOwnTitleHandling = own; }
    void SetSuspendedEvent(TAEServerEvent* event) { fSuspendedEvent = event; }
    void SetModelessSpaceHandling(bool on) { fModelessSpaceHandling = on; }
    void SetSharedWindow(bool shared) { fSharedWindow = shared; }
    void SetListsDocumentsAsMenuChildren(bool lists) { fDocumentsAsMenuChildren = lists; }

private:
    // 'pALL': the font settings first, then the rest of the record.
    bool SetAllPropertiesRecord(const AEDesc& value, AEFlags flags, void* context);
    bool IsFirstWindowOfItsClass();
    bool IsTargetOfSetData(const AEResolveState& target);
    void AdoptControllerWindow(NSWindow* cocoa);
    void ApplyModelessSpaceHandling();
    void TellWindowManagerOfDocumentChange(void* param);
    // Whether another document window of the framework has this title
    // (compared without case); *err tells why a title could not be read.
    bool HasTitleOfAnotherDocumentWindow(OSStatus* err);
    void Broadcast(CFStringRef message);
    void MarkWindow();
    void InstallWindowEventHandler();
    void RemoveWindowEventHandler();
    void ReleaseCarbonWindow();
    // Tells the window manager the window is gone from its list (once).
    void UnregisterFromWindowManager();
    void ReleaseWindowResources();
    void CloseListedDocuments(int savingOption, TAEServerEvent* event);
    void CloseShownDocuments(int savingOption);

    ObjectRef<CFStringRef> fPendingTitle;
    EventHandlerRef fWindowEventHandler = nullptr;
    CViewManager fViewManager;
    CDocument* fCurrentDocument = nullptr;
    bool fRegisterWithWindowManager = false;
    bool fRegistered = false;
    bool fZoomCommandsAllowed = true;
    bool fDocumentsAsMenuChildren = false;
    bool fCloseWithLastDocument = true;
    bool fOwnTitleHandling = false;
    bool fActive = false;
    bool fClosing = false;
    VArray<CDocument*> fCloseList;
    TAEServerEvent* fSuspendedEvent = nullptr;
    bool fModelessSpaceHandling = false;
    bool fSharedWindow = false;
    bool fShown = false;
    bool fSelfReference = false;  // the reference an opened window holds on itself
    OSStatus fCreationStatus = noErr;

    // -----------------------------------------------------------------------
    // Events and commands (CWindowEvents.cpp, CWindowCommands.cpp).
public:
    // The help-tag content callback of every Carbon window of a CWindow.
    static OSStatus HelpContentCallback(WindowRef window, Point globalMouse, HMContentRequest request,
                                        HMContentProvidedType* outContentProvided, HMHelpContentRec* ioHelpContent);
    // Option held over a view with a help tag shows tags at once; installed
    // once per process on the event dispatcher target.
    static OSStatus ModifierKeyHandler(EventHandlerCallRef call, EventRef event, void* userData);
    // A raw key event: the window's HandleKeyDown, else its views'.
    static bool DispatchKeyDown(CWindow* window, EventRef event);
    // Zooms every zoomable window of the class ('cwin' or 'FWin') after
    // recording the change for a script recorder.
    static void ZoomAllWindows(OSType windowClass, bool zoomOut, bool maximal);

    // The command hooks the menu manager calls; what the window does not
    // know goes to its views.
    virtual OSStatus GetCommandStatus(const HICommandExtended* command, UInt32 modifiers);
    virtual bool ObeyCommand(UInt32 command, int* result);
    // Prints the document's view ('aevt'/'pdoc' and the print commands).
    bool Print(TAEServerEvent* event) override;

    // What the events and commands ask of the window.
    // The printer part that prints the document (or, for null, the window's
    // focus), as the printing installed finds it (WindowPrinting.h); null
    // when there is none or nothing can be printed.
    virtual CPrinter* GetPrinter(CDocument* document);
    // The front text view: the focus view when it is a text view, else null.
    virtual MFrontTextView* GetFrontTextView();
    // The help tag of the view under the point (content coordinates).
    virtual bool GetHelpTagContentAt(FloatPoint where, CFStringRef* mainText, CFStringRef* extendedText, Rect* area,
                                     short* side);
    virtual bool HasHelpTagAt(FloatPoint where);
    // The menu for a click on the title's path (+1 into *out, or null).
    virtual OSStatus CopyExtraState(MenuRef* out);
    // Adds to the drag of the proxy icon; false when nothing was added.
    virtual bool ApplyExtraState(DragRef drag);

private:
    OSStatus HandleCommandProcess(EventRef event);
    OSStatus HandleRawKey(EventRef event);
    OSStatus HandleTextInput(EventHandlerCallRef call, EventRef event);
    OSStatus HandleClickActivation(EventHandlerCallRef call, EventRef event);
    void RememberUserState(EventRef event);
    void RecordBoundsChange();
    OSStatus HandleCursorChange(EventHandlerCallRef call, EventRef event);
    static void CloseQuestionAnswered(int answer, MAEOpenableObject* context);
    void CloseAllLater();
    OSStatus HandlePathSelect(EventRef event);
    OSStatus HandleSizeRequest(EventRef event, UInt32 kind);
    OSStatus HandleConstrain(EventRef event);
    OSStatus HandleStandardState(EventRef event);
    OSStatus HandleProxyEndDrag(EventRef event);
    OSStatus HandleToolbarButton(EventRef event);
    void InstallHelpAndModifierHandlers();
    bool UpdateCommandStatus(UInt32 command, const HICommandExtended* record, UInt32 modifiers, bool* enable);
    void PrintFromCommand(UInt32 command);
    void PageSetup();
    void AskToMoveToTrash();
    void MoveDocumentToTrash();
    void SaveACopy();
    static void SaveACopyChosen(int answer, const AEFileRecord* file, const AERecord* options, void* context);
    void OpenDocumentFolder();
    void SaveDefaultWindow();
    void ZoomFromCommand(UInt32 command);
    void SetDefaultWindowItemText(const HICommandExtended* command);
};
