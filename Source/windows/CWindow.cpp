/*
 * Ties a window object to its Carbon window, its views and the document it shows. A window comes
 * from a nib, from Create or from a Cocoa controller; the pointer stored as a window property
 * leads from a bare WindowRef back to the object, and a list of live objects lets documents find
 * their windows. Open takes a reference on the window itself, and Close gives it back after the
 * documents are closed or detached. The current document is retained and listened to, and its
 * messages drive the title, proxy icon and modified mark. All shared lists and broadcasters are
 * plain globals for the main thread.
 */
#include "windows/CWindow.h"

#include "windows/MAEWindowManager.h"

#include "AppKit/NSWindow.h"
#include "CoreFoundation/CFBundle.h"
#include "CoreFoundation/CFNumber.h"
#include "HIToolbox/Drag.h"
#include "HIToolbox/HIView.h"
#include "HIToolbox/HelpTags.h"
#include "HIToolbox/NibFiles.h"
#include "HIToolbox/StandardControls.h"
#include "HIToolbox/WindowAvailability.h"
#include "HIToolbox/WindowCollapse.h"
#include "HIToolbox/WindowProxies.h"
#include "Dispatch/Dispatch.h"
#include "HIToolbox/WindowProperties.h"
#include "HIToolbox/WindowSheets.h"
#include "documents/CDocument.h"
#include "documents/DocumentTextView.h"
#include "foundation/ObjectRef.h"
#include "textengine/CTextStorage.h"
#include "documents/MAEDocManager.h"
#include "CoreFoundation/NSException.h"
#include "Foundation/NSString.h"
#include "Foundation/NSUserDefaults.h"
#include "controls/DragUtilities.h"
#include "controls/NSWindow-XQExtensions.h"
#include "foundation/DrawingUtilities.h"
#include "foundation/StFlag.h"
#include "foundation/NSURL-Extensions.h"
#include "foundation/ObjectBridge.h"
#include "scripting/AEUtilities.h"
#include "scripting/CAEObjectSpecifier.h"
#include "foundation/AppIdentity.h"
#include "foundation/Backtrace.h"
#include "foundation/BroadcastMessages.h"
#include "foundation/DebugLog.h"
#include "foundation/Exception.h"
#include "foundation/PreferenceQueries.h"
#include "scripting/TAEList.h"
#include "windows/MWindowArranger.h"
#include "windows/ScreenPlacement.h"
#include "windows/WindowClassNames.h"
#include "windows/WindowPreferences.h"
#include "windows/WindowReference.h"

#include <algorithm>
#include <vector>

namespace {

// Wildcard class: ShowsDocument and CountDocumentsOfClass accept it for a window or document of
// whatever class.
constexpr OSType kAnyClass = '****';
constexpr OSType kApplicationCreator = '!Qlt';
constexpr OSType kTextFileType = 'TEXT';
#define kPrefWatchDocumentsOnDisk CFSTR("WatchDocumentsOnDisk")
#define kPrefUseEscapeKeyAsCompletionTrigger CFSTR("UseEscapeKeyAsCompletionTrigger")
#define kDefaultMoveModelessWindowsToActiveSpace CFSTR("MoveModelessWindowsToActiveSpace")


// Every window object alive, in the order made (main thread only).
std::vector<CWindow*>& LiveWindows() {
    // Made on first use, so it exists before the first window is entered, whatever the order in
    // which globals are constructed.
    static std::vector<CWindow*> windows;
    return windows;
}

// Made by the first listener that registers; until then messages go just to a window's own
// listeners.
CBroadcaster* gGlobalWindowBroadcaster = nullptr;
CBroadcaster* gDisplayChangeBroadcaster = nullptr;

// Document indexes start at 1, so the loop runs up to and including the count.
bool ShowsDocument(CWindow* window, MAEDocument* document, OSType windowClass) {
    if (windowClass != kAnyClass && !window->IsKindOfClass(windowClass))
        return false;
    const long count = window->CountDocumentsOfClass(kAnyClass);
    for (long index = 1; index <= count; ++index)
        if (window->GetDocument(kAnyClass, index).Get() == document)
            return true;
    return false;
}

// Documents find their windows among the live window objects.
long CountWindowsOfDocument(MAEDocument* document, OSType windowClass) {
    long count = 0;
    for (CWindow* window : LiveWindows())
        count += ShowsDocument(window, document, windowClass) ? 1 : 0;
    return count;
}

SmartPtr<AEValue> GetNthWindowOfDocument(MAEDocument* document, OSType windowClass, long n) {
    // The count n starts at 1 and goes down only for windows that match, in the order they were
    // made. An n of 0, or one above the number of matches, gives an empty result.
    for (CWindow* window : LiveWindows())
        if (ShowsDocument(window, document, windowClass) && --n == 0)
            return SmartPtr<AEValue>(window);
    return {};
}

// Placement code that meets a bare WindowRef finds its window through the
// window property.
void InstallGeometryLookup() {
    // The initializer of the static runs once, so each constructor may call this without
    // installing the lookup again.
    static const bool installed = [] {
        MWindowGeometry::SetLookup([](WindowRef window) -> MWindowGeometry* { return GetCWindowFromWindowRef(window); });
        return true;
    }();
    (void)installed;
}

void InstallDocumentWindowDirectory() {
    static const bool installed = [] {
        DocumentWindowDirectory directory;
        directory.countWindows = CountWindowsOfDocument;
        directory.getNthWindow = GetNthWindowOfDocument;
        SetDocumentWindowDirectory(directory);
        // Lets sheet code turn a scripting value into its window; a value of another type gives
        // null.
        SetSheetWindowResolver([](AEValue* value) { return dynamic_cast<CWindow*>(value); });
        return true;
    }();
    (void)installed;
}

// Through the document manager when there is one, so that it forgets the document.
bool CloseDocument(CDocument* document, int savingOption, TAEServerEvent* event) {
    if (MAEDocManager* manager = MAEDocManager::Get())
        return manager->CloseDocument(document, savingOption, event);
    // Held for the length of the call, because closing may drop the last other reference to the
    // document.
    SmartPtr<CDocument> held(document);
    return document->Close(savingOption, event);
}

// The closing code uses this to decide whether a document must be closed or just leaves this
// window.
bool IsInMultipleWindows(CDocument* document) { return CountWindowsOfDocument(document, kAnyClass) >= 2; }

}  // namespace

// ---------------------------------------------------------------------------
// The window property.

OSStatus SetCWindowForWindowRef(WindowRef window, CWindow* object) {
    if (!window)
        return paramErr;
    // Clearing a property that is not there counts as success, so clearing twice does no harm.
    if (!object) {
        const OSStatus status = RemoveWindowProperty(window, kCWindowPropertyCreator, kCWindowPropertyTag);
        return status == errWindowPropertyNotFound ? OSStatus(noErr) : status;
    }
    // The property holds the bare pointer and no reference. It must be cleared before the object
    // goes, which ReleaseCarbonWindow does.
    return SetWindowProperty(window, kCWindowPropertyCreator, kCWindowPropertyTag, sizeof(object), &object);
}

// Null for a window without the property, which is how windows not made through this class are
// told apart. The size is checked before the value is read as a pointer.
CWindow* GetCWindowFromWindowRef(WindowRef window) {
    if (!window)
        return nullptr;
    ByteCount size = 0;
    if (GetWindowPropertySize(window, kCWindowPropertyCreator, kCWindowPropertyTag, &size) != noErr ||
        size != sizeof(CWindow*))
        return nullptr;
    CWindow* object = nullptr;
    if (GetWindowProperty(window, kCWindowPropertyCreator, kCWindowPropertyTag, sizeof(object), nullptr, &object) !=
        noErr)
        return nullptr;
    return object;
}

// ---------------------------------------------------------------------------
// Construction.

CWindow::CWindow() : fViewManager(this) {
    InstallDocumentWindowDirectory();
    InstallGeometryLookup();
    // The destructor takes the entry out again; the document lookups walk this list and call into
    // each window.
    LiveWindows().push_back(this);
}

CWindow::CWindow(CFStringRef nibName, CFStringRef windowName, bool registerWithWindowManager, CFStringRef titleKey)
    : CWindow() {
    fRegisterWithWindowManager = registerWithWindowManager;
    IBNibRef nib = nullptr;
    // A failure does not leave the constructor: it is logged and kept in fCreationStatus, and Open
    // raises it later if there is no window.
    try {
        if (OSStatus status = CreateNibReferenceWithCFBundle(CFBundleGetMainBundle(), nibName, &nib))
            RaiseOSErr(CODE_LOCATION, status);
        if (OSStatus status = CreateWindowFromNib(nib, windowName, &windowRef))
            RaiseOSErr(CODE_LOCATION, status);
        // The property is set before the views are attached, so the object can be found from the
        // WindowRef while that happens.
        MarkWindow();
        if (OSStatus status = fViewManager.AttachToWindow())
            RaiseOSErr(CODE_LOCATION, status);
        // The title is just fetched here and set in FinishCreate. The key serves as its own
        // default, so a missing translation shows the key.
        if (titleKey)
            fPendingTitle =
                Adopt(CFBundleCopyLocalizedString(CFBundleGetMainBundle(), titleKey, titleKey, CFSTR("WindowNames")));
    } catch (const Exception& exception) {
        exception.Log(false);
        fCreationStatus = exception.GetError();
        // An exception that carries no error number must still count as a failure, as Open tests
        // for noErr.
        if (fCreationStatus == noErr)
            fCreationStatus = errInvalidWindowRef;
    }
    DisposeNibReference(nib);
}

CWindow::~CWindow() {
    RemoveWindowEventHandler();
    // A window that was never counted (made on the stack) still lets its views
    // and its Carbon window go.
    if (windowRef)
        ReleaseCarbonWindow();
    auto& windows = LiveWindows();
    // Must happen before the object is gone, or the document lookups would walk over a dead
    // window.
    windows.erase(std::remove(windows.begin(), windows.end(), this), windows.end());
}

// The floating flag, the window property and the unmodified state of a new window.
void CWindow::MarkWindow() {
    WindowClass windowClass = kDocumentWindowClass;
    // If the class cannot be read, the floating flag keeps its earlier value.
    if (GetWindowClass(windowRef, &windowClass) == noErr)
        isFloating = windowClass == kFloatingWindowClass;
    if (OSStatus status = SetCWindowForWindowRef(windowRef, this))
        RaiseOSErr(CODE_LOCATION, status);
    SetWindowModified(windowRef, false);
}

// The window of a Cocoa controller: the window object stands on the Carbon
// window under it, with a reference of its own; the controller's window
// takes its events itself.
void CWindow::AdoptControllerWindow(NSWindow* cocoa) {
    WindowRef window = cocoa->windowRef();
    if (!window)
        return;
    // This reference is balanced by ReleaseWindow in ReleaseCarbonWindow, so the controller's own
    // reference is left untouched.
    if (OSStatus status = RetainWindow(window))
        RaiseOSErr(CODE_LOCATION, status);
    windowRef = window;
    WindowClass windowClass = kDocumentWindowClass;
    if (GetWindowClass(windowRef, &windowClass) == noErr)
        isFloating = windowClass == kFloatingWindowClass;
    if (OSStatus status = SetCWindowForWindowRef(windowRef, this))
        RaiseOSErr(CODE_LOCATION, status);
    if (OSStatus status = fViewManager.AttachToWindow())
        RaiseOSErr(CODE_LOCATION, status);
}

OSStatus CWindow::Create(WindowClass windowClass, WindowAttributes attributes, const QDRect& contentBounds) {
    // A window object takes one Carbon window; a second call is refused before anything is made.
    if (windowRef)
        return paramErr;
    if (OSStatus status = CreateNewWindow(windowClass, attributes, &contentBounds, &windowRef))
        return status;
    try {
        // MarkWindow raises errors, while this method reports them as a status, so they are
        // converted here. After such a failure windowRef stays set, and the destructor releases
        // the window.
        MarkWindow();
    } catch (const Exception& exception) {
        return exception.GetError();
    }
    InstallWindowEventHandler();
    if (OSStatus status = fViewManager.AttachToWindow())
        return status;
    // Made after the first reference (whose placement found no window yet):
    // the window is placed now, as a window made at once would have been.
    if (GetRetainCount() > 0)
        PositionWindow();
    return noErr;
}

// ---------------------------------------------------------------------------
// The window broadcaster of the whole process.

void CWindow::AddGlobalWindowListener(CListener* listener) {
    // Made on demand, so a process without global listeners does no extra work for a message.
    if (!gGlobalWindowBroadcaster)
        gGlobalWindowBroadcaster = new CBroadcaster;
    gGlobalWindowBroadcaster->AddListener(listener);
}

void CWindow::RemoveGlobalWindowListener(CListener* listener) {
    if (gGlobalWindowBroadcaster)
        gGlobalWindowBroadcaster->RemoveListener(listener);
}

void CWindow::SetDisplayChangeBroadcaster(CBroadcaster* broadcaster) { gDisplayChangeBroadcaster = broadcaster; }

void CWindow::BroadcastMessage(CFStringRef message, TObject* object, void* param, SInt32 kind) {
    // The window's own listeners hear a message before the global ones.
    CBroadcaster::BroadcastMessage(message, object, param, kind, {});
    if (gGlobalWindowBroadcaster)
        gGlobalWindowBroadcaster->BroadcastMessage(message, object, param, kind, {});
}

void CWindow::Broadcast(CFStringRef message) {
    BroadcastMessage(message, static_cast<TObject*>(this), nullptr, kBroadcastParamPointer);
}

// ---------------------------------------------------------------------------
// Life.

void CWindow::Initialize() {
    // The base class goes first, since FinishCreate already uses the window as a finished object;
    // placement follows later in PostInitialize.
    MAEWindow::Initialize();
    FinishCreate();
}

void CWindow::PostInitialize() {
    MAEWindow::PostInitialize();
    PositionWindow();
}

void CWindow::Finalize() {
    // The resources go while the base object is still whole, because saving the position and
    // leaving the window manager call back into the window.
    ReleaseWindowResources();
    MAEWindow::Finalize();
}

void CWindow::FinishCreate() {
    // A Cocoa window is looked for only when there is no Carbon window yet. If adoption finds none
    // beneath it, windowRef stays null and the steps below that need it are skipped.
    if (NSWindow* cocoa = windowRef ? nullptr : GetCocoaWindow()) {
        AdoptControllerWindow(cocoa);
        if (windowRef)
            InstallHelpAndModifierHandlers();
    } else if (windowRef)
        InstallWindowEventHandler();
    if (fModelessSpaceHandling && windowRef)
        ApplyModelessSpaceHandling();
    // The application tells its windows about display changes.
    if (gDisplayChangeBroadcaster)
        gDisplayChangeBroadcaster->AddListener(this);
    // Set here and not in the constructor, then dropped so that a later call does not put the
    // first title back.
    if (fPendingTitle) {
        SetName(fPendingTitle);
        fPendingTitle.Reset();
    }
    // A failure is logged and no more; the window can be used without its default properties.
    if (OSStatus status = ApplyDefaultProperties(*this))
        DebugLogAppendFormat(kDebugLogAtOnce, CFSTR("The default properties of the window kind were not applied: %d"),
                             int(status));
    if (windowRef) {
        // The list of attribute bits ends with 0. Ordinary windows may become full screen
        // themselves, floating ones may share the Space of a full screen window.
        const int fullScreen[] = {IsNotFloating() ? kHIWindowBitFullScreenPrimary : kHIWindowBitFullScreenAuxiliary,
                                  0};
        HIWindowChangeAttributes(windowRef, fullScreen, nullptr);
    }
}

// A modeless window (find, multi-file find) joins the Space in front or every
// Space, as the user default of its kind (else the general one) says.
void CWindow::ApplyModelessSpaceHandling() {
    NSUserDefaults* defaults = NSUserDefaults::standardUserDefaults();
    auto className = Adopt(CopyWindowClassName());
    ObjectRef<CFStringRef> key(kDefaultMoveModelessWindowsToActiveSpace);
    if (className) {
        auto ofKind = Adopt(CFStringCreateWithFormat(nullptr, nullptr, CFSTR("%@_%@"),
                                                     kDefaultMoveModelessWindowsToActiveSpace, className.Get()));
        // Presence is tested, not the value, so a "false" stored for one kind of window wins over
        // a general "true".
        if (ofKind && defaults->objectForKey(reinterpret_cast<const NSString*>(ofKind.Get())))
            key = ofKind;
    }
    // The two behaviors exclude each other, so each call sets one bit and clears the other.
    if (defaults->boolForKey(reinterpret_cast<const NSString*>(key.Get())))
        HIWindowChangeAvailability(windowRef, kHIWindowMoveToActiveSpace, kHIWindowCanJoinAllSpaces);
    else
        HIWindowChangeAvailability(windowRef, kHIWindowCanJoinAllSpaces, kHIWindowMoveToActiveSpace);
}

OSStatus CWindow::ConfirmCloseAsync(int savingOption, AECloseCompletion completion, MAEOpenableObject* context) {
    // A window with a sheet on it cannot be closed; the caller gets the error instead of a
    // completion.
    if (IsDocumentModalTarget())
        RaiseOSErr(CODE_LOCATION, kCloseWithSheetErr);
    if (!fCurrentDocument)
        return MAEWindow::ConfirmCloseAsync(savingOption, completion, context);
    // The document stays open in another window, so closing this one loses nothing and needs no
    // question about saving.
    if (IsInMultipleWindows(fCurrentDocument))
        savingOption = kAESaveOptionDontSave;
    return fCurrentDocument->ConfirmCloseAsync(savingOption, completion, context);
}

// Detaches the views and lets the Carbon window go.
void CWindow::ReleaseCarbonWindow() {
    fViewManager.Detach();
    WindowRef window = windowRef;
    // Cleared before the release, so code that runs because of it finds the object without a
    // window.
    windowRef = nullptr;
    if (!IsValidWindowPtr(window))
        return;
    HMInstallWindowContentCallback(window, nullptr);
    // Others may still hold the Carbon window; without this, a lookup would return an object that
    // has let it go.
    SetCWindowForWindowRef(window, nullptr);
    ReleaseWindow(window);
}

void CWindow::UnregisterFromWindowManager() {
    if (!fRegistered)
        return;
    // Cleared before the manager is called, so a nested call for the same window returns at once.
    fRegistered = false;
    if (MAEWindowManager* manager = MAEWindowManager::Get())
        manager->WindowRemoved(this);
}

void CWindow::ReleaseWindowResources() {
    // A window disposed of while still listed leaves the list first.
    if (MAEWindowManager* manager = fRegistered ? MAEWindowManager::Get() : nullptr)
        manager->WindowRemoved(this);
    // The position is saved while the Carbon window still exists, under the key of the window's
    // kind or, without a usable key, by the custom way.
    OSType key = 0;
    if (HasPositionKey(&key)) {
        auto base = Adopt(CopyPositionKeyBase(key));
        SaveWindowPosition(base.Get());
    } else {
        SaveCustomPosition();
    }
    if (NSWindow* cocoa = GetCocoaWindow())
        cocoa->orderOut();
    // Queued rather than called, so the cursor is chosen after this window has gone from under the
    // mouse.
    if (windowRef)
        dispatch_async(dispatch_get_main_queue(), [] { UpdateCursorAtMouseLocation(); });
    fViewManager.Detach();
    // Repeats the teardown after an exception. The first failure of a registered window just
    // clears the flag; a further one gives up windowRef, so the next pass skips the Carbon part.
    // Steps already done are harmless to repeat: SetCurrentDocument, for one, returns at once when
    // the document is gone.
    for (int attempt = 0; attempt < 3; ++attempt) {
        try {
            SetCurrentDocument(nullptr);
            RemoveWindowEventHandler();
            if (windowRef)
                ReleaseCarbonWindow();
            return;
        } catch (const Exception& exception) {
            exception.Log(false);
            if (fRegistered) {
                fRegistered = false;
                continue;
            }
            // ReleaseCarbonWindow clears windowRef early, so a failure after that point ends the
            // loop here.
            if (!windowRef)
                return;
            windowRef = nullptr;
        }
    }
}

// ---------------------------------------------------------------------------
// Opening and closing.

bool CWindow::Open(TAEServerEvent* event) {
    // Opening an open window passes the event to the base class and brings the window to the
    // front.
    if (isOpen) {
        const bool result = MAEWindow::Open(event);
        Select();
        return result;
    }
    // A nested call, for example from a listener of the message below, reports success and leaves
    // the work to the outer one.
    if (isOpening)
        return true;
    // Raises the error that the nib constructor kept.
    if (!windowRef && fCreationStatus != noErr)
        RaiseOSErr(CODE_LOCATION, fCreationStatus);
    bool result = false;
    {
        // The flag is reset at the end of this block, also when an exception leaves it.
        StFlag opening(isOpening, true);
        Broadcast(kMsgWindowWillOpen);
        result = MAEWindow::Open(event);
        // Tested again, because code called since the first test may have changed the state; the
        // steps below must run once per opening, as they take a reference.
        if (result && !isOpen) {
            // A window that alone shows its text starts without undo.
            if (DocumentTextView* view = GetFocusTextView())
                if (!fCurrentDocument || !IsInMultipleWindows(fCurrentDocument))
                    if (CTextStorage* storage = view->GetTextStorage())
                        storage->ClearUndo();
            // Sent before isOpen is set: a listener finds the window still opening.
            Broadcast(kMsgWindowDidOpen);
            if (fRegisterWithWindowManager) {
                fRegistered = true;
                if (MAEWindowManager* manager = MAEWindowManager::Get())
                    manager->WindowAdded(this);
            }
            if (NSWindow* cocoa = GetCocoaWindow())
                cocoa->makeKeyAndOrderFront();
            // An open window keeps itself alive. fSelfReference records the debt, and Close pays
            // it back exactly once.
            TObjectRetain(static_cast<TObject*>(this));
            fSelfReference = true;
            isOpen = true;
        }
    }
    // After the block, because Select shows an invisible window only once isOpen is set.
    if (isOpen)
        Select();
    return result;
}

void CWindow::CloseListedDocuments(int savingOption, TAEServerEvent* event) {
    try {
        // A close that waits for one event must not be finished on behalf of another.
        if (fSuspendedEvent && fSuspendedEvent != event)
            RaiseOSErr(CODE_LOCATION, kCloseOtherEventErr);
        while (fCloseList.GetCount() > 0) {
            CDocument* document = fCloseList.GetItemAt(0);
            // A document leaves the list only after it has closed, and a refusal becomes a cancel
            // error that stops the whole close.
            if (!CloseDocument(document, savingOption, event))
                RaiseOSErr(CODE_LOCATION, userCanceledErr);
            fCloseList.RemoveItemAt(0);
            DocumentClosed(document);
        }
    } catch (...) {
        // A failed or canceled close forgets the remaining documents, so a later close does not
        // pick up a stale list or event.
        fCloseList.RemoveAllItems();
        fSuspendedEvent = nullptr;
        throw;
    }
}

// Splits the documents first: one that another window shows too is just detached, one shown only
// here is closed. With A also shown elsewhere and B only here, B is closed, then A and B are
// detached.
void CWindow::CloseShownDocuments(int savingOption) {
    SmartPtr<TAEList> documents = GetDocumentsOfClass(kAnyClass);
    if (!documents)
        RaiseOSErr(CODE_LOCATION, errAENoSuchObject);
    // Both lists hold references, so the documents outlive their closing until DocumentClosed has
    // run for them.
    std::vector<SmartPtr<CDocument>> detached, shownOnlyHere;
    const long count = documents->CountItems();
    for (long index = 1; index <= count; ++index) {
        SmartPtr<AEValue> item = documents->GetItem(index, 0, 0, nullptr);
        auto* document = dynamic_cast<CDocument*>(item.Get());
        if (!document)
            continue;
        (IsInMultipleWindows(document) ? detached : shownOnlyHere).push_back(SmartPtr<CDocument>(document));
    }
    // All closes come before the first detaching here, so a cancel raised in this loop skips the
    // detaching altogether.
    for (const SmartPtr<CDocument>& document : shownOnlyHere) {
        if (!CloseDocument(document.Get(), savingOption, nullptr))
            RaiseOSErr(CODE_LOCATION, userCanceledErr);
        detached.push_back(document);
    }
    for (const SmartPtr<CDocument>& document : detached)
        DocumentClosed(document.Get());
}

bool CWindow::Close(int savingOption, TAEServerEvent* event) {
    if (GetDiagnosticPreference(CFSTR("DebugLogCloseFromTimer")) && CTimer::IsInTimerCallback()) {
        DebugLogAppendString(kDebugLogAtOnce,
                             CFSTR("CWindow::Close() called from a timer callback. Backtrace follows..."));
        LogBacktrace();
    }
    // Keeps the window alive to the last line, since the release of the self-reference below may
    // be the last one otherwise.
    StWindowReference hold(this);
    // While set, the closing message of a document is ignored in ListenToMessage and
    // DocumentClosed sends no further close event; this method does both jobs itself.
    StFlag closing(fClosing, true);
    if (IsDocumentModalTarget())
        RaiseOSErr(CODE_LOCATION, kCloseWithSheetErr);
    // Without saving, the list of documents waiting to close is passed over, and the shown ones
    // are closed directly.
    if (savingOption != kAESaveOptionDontSave)
        CloseListedDocuments(savingOption, event);
    CloseShownDocuments(savingOption);
    if (isOpen) {
        // A document that is still attached means the step above did not finish, so the window
        // must stay.
        if (fCurrentDocument)
            RaiseOSErr(CODE_LOCATION, kCloseDocumentRemainsErr);
        // Asked a second time, as closing the documents may have brought up a sheet.
        if (IsDocumentModalTarget())
            RaiseOSErr(CODE_LOCATION, kCloseWithSheetErr);
        if (MAEWindow::Close(savingOption, event)) {
            isOpen = false;
            if (windowRef) {
                Broadcast(kMsgWindowWillClose);
                // Between the two messages the window leaves the manager and then the screen, so
                // the first one still finds it listed.
                UnregisterFromWindowManager();
                if (NSWindow* cocoa = GetCocoaWindow())
                    cocoa->orderOut();
                else
                    HideWindow(windowRef);
                Broadcast(kMsgWindowDidClose);
            }
            // Nothing else holds an open window: the reference Open took goes.
            if (fSelfReference) {
                // Cleared before the release, so a nested close cannot release the same reference
                // twice.
                fSelfReference = false;
                TObjectRelease(static_cast<TObject*>(this));
            }
        }
    }
    // A window that was not open also reports true.
    return !isOpen;
}

// ---------------------------------------------------------------------------
// Documents.

CDocument* CWindow::GetCurrentDocument() { return TObjectRetain(fCurrentDocument); }

// The view makes no difference here, as the window shows one document. The result is retained and
// the caller must release it.
CDocument* CWindow::GetDocumentForView(CView*) { return GetCurrentDocument(); }

// Zero or one in this class. Callers loop over the count, so a subclass with several documents has
// to override this and GetDocument together.
long CWindow::CountDocumentsOfClass(OSType docClass) {
    if (!fCurrentDocument)
        return 0;
    return docClass == kAnyClass || fCurrentDocument->IsKindOfClass(docClass) ? 1 : 0;
}

SmartPtr<MAEDocument> CWindow::GetDocument(OSType docClass, long index) {
    if (index != 1 || CountDocumentsOfClass(docClass) == 0)
        return {};
    return SmartPtr<MAEDocument>(fCurrentDocument);
}

SmartPtr<TAEList> CWindow::GetDocumentsOfClass(OSType docClass) {
    SmartPtr<TAEValueList> list = TAEValueList::New();
    const long count = CountDocumentsOfClass(docClass);
    for (long index = 1; index <= count; ++index) {
        SmartPtr<MAEDocument> document = GetDocument(docClass, index);
        if (dynamic_cast<CDocument*>(document.Get()))
            list->SetValueAt(-1, document.Get());
    }
    return SmartPtr<TAEList>(list.Get());
}

void CWindow::ShowDocument(CDocument* document, bool open) {
    SetCurrentDocument(document);
    if (open)
        Open(nullptr);
}

void CWindow::SetCurrentDocument(CDocument* document) {
    // Setting the same document again neither changes references nor registers the listener twice.
    if (document == fCurrentDocument)
        return;
    if (CDocument* old = fCurrentDocument) {
        // Cleared before the old document is touched, so whatever it calls back finds no current
        // document.
        fCurrentDocument = nullptr;
        old->RemoveListener(this);
        TObjectRelease(old);
    }
    fCurrentDocument = TObjectRetain(document);
    if (document)
        document->AddListener(this);
    // Also when the window shows no document any more: its proxy goes.
    if (!fOwnTitleHandling) {
        // With no document the title keeps its text, the modified mark stays as it is and the
        // proxy icon is removed.
        UpdateTitleForDocument(document);
        UpdateEditedState(document);
        UpdateProxyIcon(document);
    }
}

void CWindow::DocumentClosed(CDocument* document) {
    if (document && document == fCurrentDocument)
        SetCurrentDocument(nullptr);
    // A window that still shows another document stays as it is.
    if (CountDocumentsOfClass(kAnyClass) != 0)
        return;
    Broadcast(kMsgWindowRemovedLastDocument);
    // While the window closes, it goes anyway.
    if (fCloseWithLastDocument && !fClosing && isOpen)
        SendCloseEvent(kAESaveOptionDontSave);
}

bool CWindow::UpdateTitleForDocument(CDocument* document) {
    // A document other than the current one may not rename the window; false reports that.
    if (!document || document != fCurrentDocument)
        return false;
    if (auto name = Adopt(document->CopyDisplayName()))
        SetName(name);
    return true;
}

void CWindow::UpdateProxyIcon(CDocument* document) {
    // With no current document a null argument passes this test, which is how the old icon gets
    // removed.
    if (!windowRef || document != fCurrentDocument)
        return;
    RemoveWindowProxy(windowRef);
    if (!document)
        return;
    FSRef file;
    // A scratch document, one without a file or one whose file cannot be found gets a generic text
    // icon by creator and type, as there is no file to stand for.
    if (document->IsScratch() || !document->HasFile() || document->GetFSRef(&file) != noErr)
        SetWindowProxyCreatorAndType(windowRef, kApplicationCreator, kTextFileType, kOnSystemDisk);
    else
        HIWindowSetProxyFSRef(windowRef, &file);
}

// A document's change of content or state tells the window manager: a
// change to modified ('true') or one back to unmodified.
void CWindow::TellWindowManagerOfDocumentChange(void* param) {
    MAEWindowManager* manager = MAEWindowManager::Get();
    auto value = static_cast<CFTypeRef>(param);
    // Null is tested before CFGetTypeID, which must not be given it. Messages whose parameter is
    // not a Boolean are ignored.
    if (!manager || !value || CFGetTypeID(value) != CFBooleanGetTypeID())
        return;
    if (CFBooleanGetValue(static_cast<CFBooleanRef>(value)))
        manager->WindowChanged(this);
    else
        manager->WindowChanged2(this);
}

void CWindow::UpdateEditedState(CDocument* document) {
    if (document && document == fCurrentDocument && windowRef)
        SetWindowModified(windowRef, document->IsDirty());
}

void CWindow::WindowZoomed() {
    // Zooming marks the document as modified; one already marked is left alone.
    if (fCurrentDocument && !fCurrentDocument->IsModified())
        fCurrentDocument->SetModified(true);
}

// Null when there is no document or it has no file. The caller owns the returned URL, and the
// error code is dropped.
CFURLRef CWindow::CopyDocumentURL() {
    if (!fCurrentDocument || !fCurrentDocument->HasFile())
        return nullptr;
    OSErr err = noErr;
    return fCurrentDocument->CopyFileURL(&err);
}

void CWindow::ListenToMessage(CFStringRef message, TObject* object, void* param) {
    // Null when the sender is not a document. The title and edited-state updates ignore null and
    // foreign documents.
    auto* document = dynamic_cast<CDocument*>(object);
    // Display changes are offered to the placement code first, and a message it handles goes no
    // further.
    if (ListenToScreenConfigurationMessage(message, param))
        return;
    if (CFEqual(message, kMsgAppleAquaAntiAliasingChanged) || CFEqual(message, kMsgPEAntiAliasingChanged)) {
        if (HIViewRef content = GetContentHIView())
            HIViewSetNeedsDisplay(content, true);
    } else if (CFEqual(message, kMsgDocumentNameChanged)) {
        UpdateTitleForDocument(document);
    } else if (CFEqual(message, kMsgDocumentDiskFileChanged) || CFEqual(message, kMsgDocumentIconChanged)) {
        UpdateProxyIcon(document);
    } else if (CFEqual(message, kMsgDocContentChanged) || CFEqual(message, kMsgDocStateChanged)) {
        UpdateEditedState(document);
        TellWindowManagerOfDocumentChange(param);
    } else if (CFEqual(message, kMsgDocumentClosing)) {
        // During Close the documents are detached by Close itself, so this path serves documents
        // closed from elsewhere.
        if (!fClosing && document && CountDocumentsOfClass(kAnyClass) > 0 && ShowsDocument(this, document, kAnyClass))
            DocumentClosed(document);
    }
}

// ---------------------------------------------------------------------------
// Saving through the current document.

bool CWindow::Save(AEFileRecord* file, TAEServerEvent* event) {
    // Without a document there is nothing to save, and that counts as success, so a close can go
    // on.
    return fCurrentDocument ? fCurrentDocument->Save(file, event) : true;
}

int CWindow::ConfirmClose(int savingOption, AEFileRecord* file, TAEServerEvent* event) {
    if (fCurrentDocument)
        return fCurrentDocument->ConfirmClose(savingOption, file, event);
    // Without a document no question is asked; the answer follows from the option alone.
    return savingOption == kAESaveOptionDontSave ? kAEAnswerDontSave : kAEAnswerSave;
}

int CWindow::ResolveSaveOption(int savingOption, AEFileRecord* file, TAEServerEvent* event) {
    return fCurrentDocument ? fCurrentDocument->ResolveSaveOption(savingOption, file, event) : kAEAnswerSave;
}

int CWindow::ConfirmRevert(int option, AEFileRecord* file, TAEServerEvent* event) {
    return fCurrentDocument ? fCurrentDocument->ConfirmRevert(option, file, event) : kAEAnswerSave;
}

bool CWindow::IsDirty() { return fCurrentDocument && fCurrentDocument->IsDirty(); }

// Documents waiting in the close list count even if the current one is unchanged.
bool CWindow::NeedsSaving() { return fCloseList.GetCount() > 0 || IsDirty(); }

bool CWindow::SaveForClose(AEFileRecord* file, TAEServerEvent* event) {
    // One given file cannot take several documents, so this is refused before the first one is
    // saved.
    if (fCloseList.GetCount() > 1 && file && file->IsSet())
        RaiseOSErr(CODE_LOCATION, errAEEventFailed);
    for (SInt32 index = 0; index < fCloseList.GetCount(); ++index)
        if (!fCloseList.GetItemAt(index)->SaveForClose(file, event))
            return false;
    // The current document comes last, after the whole list has been saved; the first failure in
    // the list stops before it.
    return Save(file, event);
}

CFStringRef CWindow::CopySuggestedTitle() {
    return fCurrentDocument ? fCurrentDocument->CopySuggestedTitle() : MAEWindow::CopySuggestedTitle();
}

// ---------------------------------------------------------------------------
// Names and menu titles.

CFStringRef CWindow::CopyDisplayName() {
    CFStringRef title = nullptr;
    // The title on screen comes first; the base class's name is the fallback for an object without
    // a window or a readable title. The caller releases the result.
    if (windowRef && CopyWindowTitleAsCFString(windowRef, &title) == noErr)
        return title;
    return MAEWindow::CopyDisplayName();
}

bool CWindow::SetName(CFStringRef name) {
    if (!windowRef || !name)
        return false;
    // Read before the base class renames the window, or the comparison below would compare the new
    // name with itself.
    auto old = Adopt(CopyDisplayName());
    const bool renamed = MAEWindow::SetName(name);
    // Setting the same title again does not bother the manager.
    const bool changed = renamed && old && CFStringCompare(old, name, 0) != kCFCompareEqualTo;
    if (changed)
        if (MAEWindowManager* manager = MAEWindowManager::Get())
            manager->WindowChanged(this);
    return renamed;
}

CFStringRef CWindow::CopyTruncatedNameForWindowMenu() { return CopyDisplayName(); }

CFStringRef CWindow::CopyMenuTitle() {
    auto name = Adopt(CopyTruncatedNameForWindowMenu());
    if (!name) {
        DebugLogAppendFormat(kDebugLogAtOnce,
                             CFSTR("CWindow::CopyMenuTitle: CopyTruncatedNameForWindowMenu() returned nil for %@"),
                             Description());
        return nullptr;
    }
    // A name "Report" with the suggested title "Draft" gives "Report (Draft)"; without a
    // suggestion the name stands alone. The caller owns the string.
    auto suggested = Adopt(CopySuggestedTitle());
    return suggested ? CFStringCreateWithFormat(nullptr, nullptr, CFSTR("%@ (%@)"), name.Get(), suggested.Get())
                     : CFStringCreateWithFormat(nullptr, nullptr, CFSTR("%@"), name.Get());
}

// ---------------------------------------------------------------------------
// Window state.

// A window with a cancel button takes Escape for it, and so does one with a
// text view in front when Escape asks for completions.
bool CWindow::HandlesEscapeKey() {
    ControlRef cancel = nullptr;
    if (windowRef && GetWindowCancelButton(windowRef, &cancel) == noErr && cancel)
        return true;
    return GetWindowPreference(kPrefUseEscapeKeyAsCompletionTrigger) && GetFocusTextView();
}

// The base window takes no keys; false leaves the key to others.
bool CWindow::HandleKeyDown(UniChar, UInt32, UInt32, double) { return false; }

void CWindow::SetActive(bool active) {
    // A repeated activation passes when the window has the keyboard focus, so the manager hears of
    // it again; a repeated deactivation does not.
    if (active != fActive || (active && IsKeyWindow())) {
        fActive = active;
        // Floating windows do not become main, so neither the manager nor the listeners are told
        // about them.
        if (!isFloating) {
            if (MAEWindowManager* manager = MAEWindowManager::Get()) {
                if (active)
                    manager->WindowActivatedByKey(this);
                else
                    manager->WindowDeactivatedByKey(this);
            }
            Broadcast(active ? kMsgWindowDidBecomeMain : kMsgWindowDidResignMain);
        }
        // Another program may have changed the file while this window was in the background, so
        // coming to the front is the time to look.
        if (fActive && fCurrentDocument && GetWindowPreference(kPrefWatchDocumentsOnDisk))
            fCurrentDocument->CheckFileOnDisk();
    }
    UpdateCursorAtMouseLocation();
}

void CWindow::GetMinimumSize(short* width, short* height) {
    *width = 256;
    *height = 96;
}

void CWindow::GetMaximumSize(short* width, short* height) {
    *width = 32767;
    *height = 32767;
}

// ---------------------------------------------------------------------------
// What the placement mix-in asks of the window. The window's own operations
// are not const (subclasses override them so); the const forms forward.

OSType CWindow::GetClass() const { return const_cast<CWindow*>(this)->GetClass(); }

// The cast selects the overload that is not const. Were that one removed, this method would call
// itself without end; the same holds for the other forwards of the same name.
OSType CWindow::GetWindowKind() const { return const_cast<CWindow*>(this)->GetWindowKind(); }

bool CWindow::IsKindOf(OSType kind) const { return const_cast<CWindow*>(this)->IsKindOfClass(kind); }

SInt32 CWindow::CountWindowsOfKind() const {
    const OSType kind = GetWindowKind();
    SInt32 count = 0;
    // This window counts even before it is open: with two open windows of the kind, a new third
    // one gets 3.
    for (const CWindow* window : LiveWindows())
        if ((window == this || window->IsOpened()) && window->GetWindowKind() == kind)
            ++count;
    return count;
}

CFStringRef CWindow::CopyPositionKeyBase(OSType positionKey) const {
    // The looked-up string is retained for the caller to release, as the method's name promises;
    // null passes through.
    return static_cast<CFStringRef>(CFRetainIfNotNull(GetWindowPrefKeyBase(positionKey)));
}

CFStringRef CWindow::CopyWindowClassName() const {
    return static_cast<CFStringRef>(CFRetainIfNotNull(LookUpWindowClassName(GetWindowKind())));
}

void CWindow::GetMinimumSize(SInt16* width, SInt16* height) const {
    const_cast<CWindow*>(this)->GetMinimumSize(width, height);
}

void CWindow::GetMaximumSize(SInt16* width, SInt16* height) const {
    const_cast<CWindow*>(this)->GetMaximumSize(width, height);
}

SInt16 CWindow::GetZoomedHeight() const { return const_cast<CWindow*>(this)->GetZoomedHeight(); }

OSType CWindow::GetPositionKey() const { return const_cast<CWindow*>(this)->GetPositionKey(); }

CFDictionaryRef CWindow::CopyKindSettings() const {
    CFDictionaryRef settings = nullptr;
    const OSStatus status = const_cast<CWindow*>(this)->CopyKindSettings(&settings);
    // Takes over the reference at once, so a dictionary returned along with an error is released
    // and not leaked.
    auto held = Adopt(settings);
    return status == noErr ? held.Detach() : nullptr;
}

Rect CWindow::GetDocumentContentRect() { return GetDocumentAreaBounds(); }

bool CWindow::HasPositionKey(OSType* key) {
    *key = GetPositionKey();
    // Both 0 and 'null' mean that the kind keeps no position of its own; ReleaseWindowResources
    // then saves by the custom way.
    return *key != 0 && *key != 'null';
}

// The base class has no settings: a null dictionary with noErr is a valid answer, not a failure.
OSStatus CWindow::CopyKindSettings(CFDictionaryRef* out) {
    *out = nullptr;
    return noErr;
}

OSStatus CWindow::CopyRestorableState(CFDictionaryRef* out) {
    *out = nullptr;
    return noErr;
}

bool CWindow::IsActive() const { return windowRef && IsWindowActive(windowRef); }

// Being active is not enough; the keyboard focus must be in this window as well.
bool CWindow::IsKeyWindow() const { return IsActive() && GetUserFocusWindow() == windowRef; }

bool CWindow::IsDocumentModalTarget() const { return windowRef && HIWindowIsDocumentModalTarget(windowRef, nullptr); }

void CWindow::Show() {
    if (!windowRef)
        return;
    fShown = true;
    ShowWindow(windowRef);
}

void CWindow::Hide() {
    if (windowRef)
        HideWindow(windowRef);
}

bool CWindow::Select() {
    if (!windowRef)
        return false;
    // An unopened window is not shown by selecting it, so Open has to set isOpen before it calls
    // this.
    if (isOpen && !IsWindowVisible(windowRef))
        Show();
    SelectWindow(windowRef);
    return true;
}

void CWindow::SendBehind(CWindow* other) {
    // The global Carbon function is named with :: because this method hides it. Without another
    // window, null sends this one behind all others.
    if (windowRef)
        ::SendBehind(windowRef, other ? other->GetWindowRef() : nullptr);
}

HIViewRef CWindow::GetContentHIView() const {
    // The view manager's container is preferred; the window's standard content view serves while
    // there is none.
    if (HIViewRef container = fViewManager.GetContainer())
        return container;
    HIViewRef content = nullptr;
    if (windowRef)
        HIViewFindByID(HIViewGetRoot(windowRef), kHIViewWindowContentID, &content);
    return content;
}

Rect CWindow::GetContentBounds() const {
    HIRect bounds = {};
    if (windowRef)
        HIWindowGetBounds(windowRef, kWindowContentRgn, kHICoordSpace72DPIGlobal, &bounds);
    // Just the size is taken from the global bounds, so the result starts at 0, 0 in the window's
    // own coordinates. Without a window it is empty.
    return Rect(0, 0, float(bounds.size.height), float(bounds.size.width));
}

// Unlike the content bounds these stay in global coordinates, and a failed query gives an empty
// rectangle.
Rect CWindow::GetStructureBounds() const {
    HIRect bounds = {};
    if (!windowRef || HIWindowGetBounds(windowRef, kWindowStructureRgn, kHICoordSpace72DPIGlobal, &bounds) != noErr)
        return Rect();
    return Rect(bounds);
}

// ---------------------------------------------------------------------------
// Operations of the window menu, the palettes, drags and help tags.

DocumentTextView* CWindow::GetFocusTextView() {
    // The focus has to be settled first; the view then counts only if it is a document text view,
    // otherwise the result is null.
    if (!fViewManager.EnsureFocus())
        return nullptr;
    return dynamic_cast<DocumentTextView*>(fViewManager.GetFocusView());
}

CFArrayRef CWindow::CopyElementBridges(OSType cls) {
    CFMutableArrayRef bridges = CFArrayCreateMutable(nullptr, 0, &kCFTypeArrayCallBacks);
    // The result is used as a count here, and the documents are fetched by indexes from 1. The
    // caller releases the array.
    const long count = HasDocumentOfClass(cls);
    for (long index = 1; index <= count; ++index) {
        SmartPtr<MAEDocument> document = GetDocument(cls, index);
        if (document)
            CFArrayAppendValue(bridges, ObjectBridge::bridgeWithObject(document.Get()));
    }
    return bridges;
}

// Compares nothing: it adds the absolute URL of the current document to the drag item. A window
// without a file adds nothing and still returns noErr.
OSStatus CWindow::DocumentMatchesURL(DragRef drag, DragItemRef item) {
    auto url = Adopt(CopyDocumentURL());
    if (!url)
        return noErr;
    auto absolute = Adopt(CFURLCopyAbsoluteURL(url));
    return absolute ? AddURLFlavorsToDragItem(drag, item, absolute) : OSStatus(noErr);
}

OSStatus CWindow::Miniaturize() { return windowRef ? CollapseWindow(windowRef, true) : OSStatus(errInvalidWindowRef); }

void CWindow::SelectViaAppleEvent() {
    try {
        CAEObjectSpecifier specifier;
        if (MakeSpecifier(specifier, 0, nullptr, nullptr)) {
            // Sent with kAEDontExecute, so a script recorder sees the selection but the event does
            // not perform it; the call to Select below does.
            if (OSErr err = AESendToSelf('misc', 'slct', kAEDontExecute, nullptr, "'----':@", specifier.Ptr()))
                DebugLogAppendFormat(kDebugLogAtOnce, CFSTR("The selection of a window was not recorded: %d"),
                                     int(err));
        }
    } catch (const Exception& exception) {
        exception.Log(false);
    }
    // Reached after a failed recording too, because that must not keep the window from coming
    // forward.
    Select();
}

bool CWindow::IsValidDropURL(CFURLRef url) {
    return url && NSURLExtensions::isValidFileURL(reinterpret_cast<const NSURL*>(url), nullptr);
}

// The NSWindow is made for the length of the call and released afterwards, also when the block
// throws. The block must accept null, which it gets when there is no Carbon window, and must
// retain the window to keep it longer.
void CWindow::WithNSWindow(const std::function<void(NSWindow*)>& block) {
    NSWindow* window = windowRef ? NSWindowHIToolboxBridging::createWindowFromHIToolboxWindow(windowRef) : nullptr;
    try {
        block(window);
    } catch (...) {
        if (window)
            window->release();
        throw;
    }
    if (window)
        window->release();
}

Rect AEValueGetBoundsRect(AEValue* value) {
    if (!value)
        return Rect();
    CAETempDesc bounds;
    // A result of 0 is taken as "no bounds property" and gives an empty rectangle, the same as a
    // null value.
    if (value->GetPropertyData('pbnd', bounds, typeQDRectangle, 0, nullptr, nullptr) == 0)
        return Rect();
    return bounds.GetQDRect(0);
}
