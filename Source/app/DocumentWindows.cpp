/*
 * Decides which window a document opens in and puts it there. InstallDocumentWindowPlacement hands
 * two functions to the document code: ChooseWindow, which makes an ApplicationWindowChoice for one
 * opening, and ShowReopenedDocument for recovery copies. A choice keeps its state in one
 * OpenRequest: the constructor copies what was asked, Place settles the window and puts the
 * document in it, and Show opens or selects that window. Place must therefore run before Show and
 * CopyWindow, which use the placement it leaves. The functions after the namespace find shared and
 * project windows or create new ones, and the choice is built on them.
 */
#include "app/DocumentWindows.h"

#include "documents/CDocument.h"
#include "documents/DocumentWindowPlacement.h"
#include "documents/MAEDocManager.h"
#include "foundation/Exception.h"
#include "foundation/ObjectRef.h"
#include "foundation/PreferenceQueries.h"
#include "projects/CProjectDocument.h"
#include "projects/CProjectWindow.h"
#include "scripting/AEDispatcher.h"
#include "scripting/AEValue.h"
#include "scripting/CAEObjectSpecifier.h"
#include "scripting/CAERecord.h"
#include "scripting/TAEServerEvent.h"
#include "windows/CWindow.h"
#include "windows/MAEWindowManager.h"

namespace {

constexpr OSType kAnyClass = '****';
constexpr OSType kClassWindow = 'cwin';
constexpr OSType kPlaceFrontWindow = 'FrtW';
constexpr OSType kPlaceNewWindow = 'NewW';
constexpr OSType kPlaceSeparateWindow = 'SepW';
constexpr OSType kPlaceChosenWindow = 'null';
constexpr AEFlags kQuietly = kAEFlagQuiet | kAEFlagCoercionQuiet;

MAEWindowManager& WindowManager() {
    MAEWindowManager* manager = MAEWindowManager::Get();
    if (!manager)
        TObject::NilObjectReference();
    return *manager;
}

const CAERecord& ParametersOf(const TAEServerEvent& event) { return CAERecord::Over(event.GetEvent()); }
// GetEvent gives a const event; the cast is what lets ReplacePlacementParameter write to it.
CAERecord& WritableParametersOf(TAEServerEvent& event) {
    return CAERecord::Over(const_cast<AppleEvent&>(event.GetEvent()));
}

bool IsEvent(const TAEServerEvent* event, DescType eventClass, DescType eventID) {
    return event && event->GetEventClass() == eventClass && event->GetEventID() == eventID;
}

// No event, or an event without the parameter, reads as false.
bool BooleanParameter(const TAEServerEvent* event, AEKeyword key) {
    return event && ParametersOf(*event).GetBoolean(key, false, kQuietly);
}

// The document's first window (of any class, or of the class), not counted.
CWindow* FirstWindowOf(CDocument* document, OSType windowClass = kClassWindow) {
    // The index counts from 1. The result is null when the document has no such window.
    SmartPtr<AEValue> window = document->GetNthWindow(windowClass, 1);
    return dynamic_cast<CWindow*>(window.Get());
}

bool AllowsMultipleWindows(MAEDocManager& manager, CDocument* document) {
    return manager.CanExistInMultipleWindows(document->GetClass());
}

// Brings the window to the front with the document selected in it.
void SelectDocumentWindow(CDocument* document, CWindow* window) {
    if (!window)
        return;
    window->SetSelectedDocument(document);
    window->Select();
}

// The multi-document class of a window class; 'null' for a class the window
// manager does not know.
OSType MultiDocumentClassOf(OSType windowClass) {
    try {
        return WindowManager().GetMDIDocumentClass(windowClass);
    } catch (const Exception& e) {
        // Only the unknown-class error becomes typeNull; other errors go on to the caller.
        if (e.GetError() != kWindowClassNotRegisteredErr)
            throw;
    }
    return typeNull;
}

// Everything the window choice of one opening decides on its way.
struct OpenRequest {
    MAEDocManager* manager = nullptr;
    OSType docClass = 0;
    CDocument* document = nullptr;
    // Can also be the marker kNeverReuseWindow, which the constructor turns into noReuse instead
    // of a placement.
    CWindow* window = nullptr;  // the caller's
    TAEServerEvent* event = nullptr;
    bool show = false;

    bool isPrint = false;
    bool noReuse = false;
    bool forceNew = false;
    bool existing = false;
    SmartPtr<CWindow> placement;
    // Set when a window was given or the event has an 'OpnI'; it keeps SearchForPlacement from
    // running.
    bool decided = false;
    // When true, an already open document skips PlaceExistingDocument and goes through PlaceByMode
    // like a new one.
    bool takeover = false;
    // One of the kPlace codes; PlaceByMode acts on it.
    OSType mode = kPlaceNewWindow;
    bool fromOpenEvent = false;
    // Makes PlaceByMode write a newly made window back into the event.
    bool hadPlacementParameter = false;
    bool activate = false;
    bool newWindow = false;
};

// The open event's 'OpnI' as an enumeration: where the document goes.
void ChoosePlacementByMode(MAEDocManager& manager, OpenRequest& request, OSType choice) {
    switch (choice) {
        case kPlaceFrontWindow: {
            // Stays true on the ways that end in a new window; only a usable front window clears
            // it.
            request.takeover = true;
            // The project that holds the file comes before a shared window. The shared search is
            // forced, so the preference that normally allows it is not asked.
            CWindow* found = ProjectWindowFor(request.document);
            if (!found)
                found = FindSharedWindow(manager, request.docClass, true);
            request.placement = found;
            if (!found) {
                request.mode = kPlaceNewWindow;
            } else if (found->IsDocumentModalTarget()) {
                // The placement still holds the refused window here. That does no harm, because
                // takeover is true and PlaceByMode replaces the placement with the new window.
                request.mode = kPlaceNewWindow;
            } else if (found->CountDocumentsOfClass(request.docClass) < 1 ||
                       MultiDocumentClassOf(found->GetClass()) == request.docClass) {
                // Reached when the window has no document of this class yet, or when its class
                // holds several of them. With one such document already in a window of another
                // kind, the last branch opens a new window instead. Clearing takeover lets an open
                // document that is already in this window simply be selected.
                request.mode = kPlaceFrontWindow;
                request.takeover = false;
            } else {
                request.placement = nullptr;
                request.mode = kPlaceNewWindow;
            }
            return;
        }
        case kPlaceNewWindow:
        case kPlaceSeparateWindow:
            request.takeover = true;
            request.mode = choice;
            return;
        default:
            // Unknown codes are an error, and so is kPlaceChosenWindow, which is set only inside
            // this code.
            RaiseOSErr(CODE_LOCATION, errAEWrongDataType);
    }
}

// The open event's 'OpnI' as a window's specifier.
void ChoosePlacementBySpecifier(MAEDocManager& manager, OpenRequest& request, const AEDesc& specifier) {
    SmartPtr<AEValue> value = AEValueFromSpecifier(specifier);
    SmartPtr<CWindow> window(dynamic_cast<CWindow*>(value.Get()));
    // A specifier that does not lead to a window is an error, while a window that cannot take the
    // document merely leads to a new one below.
    if (!window)
        RaiseOSErr(CODE_LOCATION, errAEWrongDataType);
    CDocument* document = request.document;
    bool usable = !window->IsDocumentModalTarget() && CanHoldDocument(window.Get(), document);
    // An empty window has no documents to show what it is for, so its class must be the one
    // registered for the document's class. A window with at least one document skips this test.
    if (usable && window->CountDocumentsOfClass(kAnyClass) < 1)
        usable = window->IsKindOfClass(manager.GetWindowClassForDocumentClass(request.docClass));
    if (usable) {
        request.placement = window;
        request.mode = kPlaceChosenWindow;
        request.takeover = false;
    } else {
        request.placement = nullptr;
        request.mode = kPlaceNewWindow;
        request.takeover = true;
    }
}

void ReadPlacementParameter(MAEDocManager& manager, OpenRequest& request) {
    CAETempDesc placement;
    if (!ParametersOf(*request.event).GetParamDesc('OpnI', placement, typeWildCard, kQuietly))
        return;
    // Set only once the parameter is known to exist; without it the function has returned and
    // Place goes on to search.
    request.decided = true;
    request.hadPlacementParameter = true;
    if (placement.GetType() == typeObjectSpecifier) {
        ChoosePlacementBySpecifier(manager, request, placement);
        return;
    }
    CAETempDesc choice;
    // The data is copied into a four-byte OSType, so any other size is refused before it is read.
    if (AECoerceDesc(placement.Ptr(), typeEnumerated, choice.Ptr()) != noErr || AEGetDescDataSize(choice.Ptr()) != 4)
        RaiseOSErr(CODE_LOCATION, errAEWrongDataType);
    OSType code = 0;
    AEGetDescData(choice.Ptr(), &code, sizeof code);
    ChoosePlacementByMode(manager, request, code);
}

// Without a decision: the project holding the file or a shared window, unless
// the request wants a window of the document's own.
void SearchForPlacement(MAEDocManager& manager, OpenRequest& request) {
    bool ownWindow = request.forceNew || request.noReuse;
    // A create event whose 'kocl' names a window class asks for a window, not just a document, so
    // no existing window is searched for.
    if (IsEvent(request.event, 'core', 'crel')) {
        OSType createdClass = ParametersOf(*request.event).GetEnum('kocl', 0, kQuietly);
        ownWindow = ownWindow || MAEWindowManager::IsWindowClass(createdClass);
    }
    if (!ownWindow) {
        CWindow* found = ProjectWindowFor(request.document);
        if (!found) {
            // Not forced, so the preference decides whether shared windows count. The shared
            // window may belong to a project, hence the check that it takes this document;
            // ProjectWindowFor has already made that check for its own result.
            CWindow* shared = FindSharedWindow(manager, request.docClass, false);
            if (shared && CanHoldDocument(shared, request.document))
                found = shared;
        }
        request.placement = found;
    }
    // A found window that is busy with a document-modal sheet is passed over for a new one.
    request.mode = request.placement && !request.placement->IsDocumentModalTarget() && !request.noReuse
                       ? kPlaceChosenWindow
                       : kPlaceNewWindow;
}

// An open document without takeover stays where it is, or joins the chosen
// window; answers false when it still needs a window.
bool PlaceExistingDocument(MAEDocManager& manager, OpenRequest& request) {
    CDocument* document = request.document;
    // A window found by SearchForPlacement leaves decided false, so it does not draw an open
    // document out of its own window. Only a window given by the caller or named by the event gets
    // here.
    if (request.decided && request.placement) {
        CWindow* placement = request.placement.Get();
        // If the window already has the document, selecting it is enough; otherwise the document
        // is put in.
        if (placement != FirstWindowOf(document) && !placement->ContainsElement(document, 0))
            placement->SetDocument(document);
        else
            placement->SetSelectedDocument(document);
        return true;
    }
    // Only a window of the class registered for the document counts. Without one the answer is
    // false, and Place goes on to PlaceByMode.
    CWindow* own = FirstWindowOf(document, manager.GetWindowClassForDocumentClass(request.docClass));
    if (!own)
        return false;
    // Recorded so that Show and CopyWindow work on the window the document already has.
    request.placement = own;
    if (request.activate && !document->Select())
        SelectDocumentWindow(document, own);
    return true;
}

// Makes the event's 'OpnI' name this window. An opening that reads the same event afterwards goes
// through ChoosePlacementBySpecifier and can join the window instead of making another. If no
// specifier can be made, the event stays as it was.
void ReplacePlacementParameter(TAEServerEvent& event, CWindow* window) {
    CAEObjectSpecifier specifier;
    if (!window->MakeSpecifier(specifier, 0, nullptr, nullptr))
        return;
    WritableParametersOf(event).PutParamDesc('OpnI', specifier, 0);
}

void PlaceByMode(MAEDocManager& manager, OpenRequest& request) {
    CDocument* document = request.document;
    switch (request.mode) {
        case kPlaceFrontWindow:
            // The window the event's choice found (checked for a sheet and for
            // the document's class) is the one; without it the front window.
            if (!request.placement)
                request.placement =
                    WindowManager().GetNthWindow(1, manager.GetWindowClassForDocumentClass(request.docClass));
            if (!request.placement)
                TObject::NilObjectReference();
            request.placement->SetDocument(document);
            break;
        case kPlaceNewWindow:
        case kPlaceSeparateWindow:
            // Created but not opened, because Show opens it later.
            request.placement = OpenWindowForDocument(manager, document, false, request.forceNew);
            request.newWindow = true;
            // A separate window is never written back, so the event keeps asking for one window
            // per document. Without an 'OpnI', the window is written back only if a shared window
            // can be found now that the new one exists.
            if (request.mode == kPlaceNewWindow && request.event &&
                (request.hadPlacementParameter || FindSharedWindow(manager, request.docClass, false)))
                ReplacePlacementParameter(*request.event, request.placement.Get());
            break;
        // Mainly kPlaceChosenWindow: the placement was settled earlier and must be there.
        default:
            if (!request.placement)
                TObject::NilObjectReference();
            request.placement->SetDocument(document);
            break;
    }
}

// The window of one MAEDocManager::OpenDocument.
class ApplicationWindowChoice : public DocumentWindowChoice {
public:
    explicit ApplicationWindowChoice(const DocumentOpenRequest& asked) {
        request.manager = asked.manager;
        request.docClass = asked.docClass;
        request.document = asked.document;
        request.window = asked.window;
        request.event = asked.event;
        request.show = asked.show;
        request.forceNew = asked.forceNew;
        request.existing = asked.existing;
        request.isPrint = IsEvent(asked.event, kCoreEventClass, kAEPrintDocuments);
        request.noReuse = asked.window == kNeverReuseWindow;
        // The marker must not be kept as if it were a window, so noReuse is worked out first.
        request.placement = request.noReuse ? nullptr : asked.window;
        // A document limited to one window stays with the one it has, even if the caller gave
        // another. Place then sees a placement, counts the choice as decided and does not read
        // 'OpnI'.
        if (request.existing && !request.manager->CanExistInMultipleWindows(request.docClass))
            request.placement = FirstWindowOf(request.document);
    }

    void Place() override {
        MAEDocManager& manager = *request.manager;
        request.decided = bool(request.placement);
        request.mode = request.placement ? kPlaceChosenWindow : kPlaceNewWindow;
        // Printing ignores 'OpnI' and the search, so without a given window it keeps the
        // new-window mode set above.
        request.fromOpenEvent = request.event && !request.isPrint;
        if (request.fromOpenEvent && !request.placement)
            ReadPlacementParameter(manager, request);
        // With an event, the window comes forward unless 'MdDa' is true. Without one, it does so
        // only when the caller gave no window and asked to show: window null and show true
        // activates, any given window does not.
        request.activate =
            request.event ? !BooleanParameter(request.event, 'MdDa') : (request.window == nullptr && request.show);
        if (!request.isPrint && !request.decided)
            SearchForPlacement(manager, request);

        SmartPtr<CWindow> searched = request.placement;
        // An open document stays put if PlaceExistingDocument finds it a window. New documents,
        // takeovers and open documents still without a window go to PlaceByMode. For example, an
        // open document with its own window and no 'OpnI' keeps that window even if the search
        // found a shared one.
        if (!(request.existing && !request.takeover && PlaceExistingDocument(manager, request))) {
            if (request.existing && !request.takeover)
                request.placement = searched;
            PlaceByMode(manager, request);
        }
    }

    void Show(bool propertiesLeft) override {
        CWindow* placement = request.placement.Get();
        if (!placement)
            TObject::NilObjectReference();
        // A window that is not open yet is opened even when nothing asked to activate it;
        // otherwise one made by Place would stay unseen.
        if (request.activate || !placement->IsOpened()) {
            if (!placement->IsOpened())
                placement->Open(propertiesLeft ? nullptr : request.event);
            SelectDocumentWindow(request.document, placement);
        }
    }

    // Retained for the caller, so the window does not depend on this choice staying alive.
    CWindow* CopyWindow() const override { return TObjectRetain(request.placement.Get()); }

private:
    OpenRequest request;
};

std::unique_ptr<DocumentWindowChoice> ChooseWindow(const DocumentOpenRequest& request) {
    return std::make_unique<ApplicationWindowChoice>(request);
}

// Reopened recovery copies go into a new window, or the window given.
CWindow* ShowReopenedDocument(CDocument* document, CWindow* window, OSStatus* err) {
    *err = noErr;
    // The caller learns of failure by status, so exceptions of this type end here as an error code
    // and a null window.
    try {
        if (window && window != kNewDocumentWindow) {
            window->ShowDocument(document, true);
            return window;
        }
        MAEDocManager* manager = MAEDocManager::Get();
        if (!manager) {
            *err = paramErr;
            return nullptr;
        }
        // A document that already has a window (the file's open document took the copy over) comes forward.
        if (CWindow* own = FirstWindowOf(document)) {
            SelectDocumentWindow(document, own);
            return own;
        }
        // Like every open document, it is in the registry.
        if (!manager->GetDocumentByID(long(document->GetUniqueID()), kAnyClass))
            manager->RegisterDocument(document);
        // Shown at once, since no separate Show step follows on this path.
        return OpenWindowForDocument(*manager, document, true, false).Get();
    } catch (const Exception& e) {
        *err = e.GetError();
        return nullptr;
    }
}

}  // namespace

void InstallDocumentWindowPlacement() {
    DocumentWindowPlacement placement;
    placement.showDocument = ShowReopenedDocument;
    placement.chooseWindow = ChooseWindow;
    SetDocumentWindowPlacement(placement);
}

// --- Windows -------------------------------------------------------------------------------------------

SmartPtr<CWindow> OpenWindowForDocument(MAEDocManager& manager, CDocument* document, bool show, bool) {
    if (!document)
        TObject::NilObjectReference();
    const OSType windowClass = manager.GetWindowClassForDocumentClass(document->GetClass());
    // A second window is allowed only for classes that can have several. This also stops a
    // takeover that asks for a new window while such a document still has its old one.
    if (document->CountWindows(kAnyClass) > 0 && !AllowsMultipleWindows(manager, document))
        RaiseOSErr(CODE_LOCATION, kSingleWindowDocumentErr);
    if (windowClass == typeNull)
        RaiseOSErr(CODE_LOCATION, memFullErr);
    SmartPtr<CWindow> window = WindowManager().CreateWindow(windowClass, nullptr);
    if (!window)
        RaiseOSErr(CODE_LOCATION, memFullErr);
    // The document goes in before the window opens, so the window never opens empty here.
    window->SetDocument(document);
    if (show)
        window->Open(nullptr);
    NoteApplicationSavedStateChanged();
    return window;
}

CWindow* FindSharedWindow(MAEDocManager& manager, OSType docClass, bool force) {
    // Force skips the preference; the event's explicit front-window choice uses it.
    if (!force && !GetDiagnosticPreference(CFSTR("NewAndOpenPrefersSharedWindow")))
        return nullptr;
    const OSType windowClass = manager.GetWindowClassForDocumentClass(docClass);
    // The window class must be one made to hold several documents of exactly this class, or there
    // is nothing to share.
    if (windowClass == typeNull || MultiDocumentClassOf(windowClass) != docClass)
        return nullptr;
    MAEWindowManager& windows = WindowManager();
    const long count = windows.CountWindows(windowClass);
    // Indexes count from 1, with 1 the front window, so the match nearest the front wins.
    for (long index = 1; index <= count; ++index) {
        SmartPtr<CWindow> window = windows.GetNthWindow(index, windowClass);
        if (!window)
            return nullptr;
        if (!window->IsSharedWindow())
            continue;
        auto* projectWindow = dynamic_cast<CProjectWindow*>(window.Get());
        SmartPtr<CProjectDocument> project = projectWindow ? projectWindow->GetProjectDocument() : nullptr;
        // A shared window outside projects is taken as it is. A project window whose project has a
        // file or is a folder is skipped, so unrelated documents do not land in it; one without
        // either must accept the class. With an unshared window first, a saved project second and
        // a plain shared window third, the third is returned.
        if (window->GetClass() != kClassProjectWindow || !projectWindow || !project ||
            (!project->HasFile() && !project->IsFolderProject() && projectWindow->AcceptsDocumentClass(docClass)))
            return window.Get();
    }
    return nullptr;
}

CWindow* ProjectWindowFor(CDocument* document) {
    // Projects are looked up by file URL, so a document without a file has none.
    if (!document || !document->HasFile())
        return nullptr;
    OSErr err = noErr;
    auto url = Adopt(document->CopyFileURL(&err));
    if (!url)
        return nullptr;
    CProjectDocument* project = FindProjectDocumentForURL(url);
    CProjectWindow* window = project ? project->GetProjectWindow() : nullptr;
    // Belonging to the project is not enough: its window must exist and accept this document.
    return window && window->AcceptsDocument(document) ? window : nullptr;
}

bool CanHoldDocument(CWindow* window, CDocument* document) {
    // The restriction is for project windows only. A null window also answers true, so callers
    // test for null themselves.
    if (!window || window->GetClass() != kClassProjectWindow)
        return true;
    auto* projectWindow = dynamic_cast<CProjectWindow*>(window);
    return projectWindow && projectWindow->AcceptsDocument(document);
}

bool MakeSharedWindowSpecifier(MAEDocManager& manager, OSType docClass, CAEObjectSpecifier& out) {
    // Not forced, so this answers false while the preference is off, as well as when no window
    // fits.
    CWindow* window = FindSharedWindow(manager, docClass, false);
    return window && window->MakeKeySpecifier(out, nullptr, 0, nullptr, nullptr);
}
