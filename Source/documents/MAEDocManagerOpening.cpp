// Opening documents: every way of opening a file, a new untitled document or
// a saved state ends in MAEDocManager::OpenDocument, which finds or makes the
// document, chooses its window, applies what came with the request, answers
// the event and registers the document.

#include "documents/MAEDocManager.h"

#include "CoreServices/Files.h"
#include "documents/CDocument.h"
#include "foundation/BroadcastMessages.h"
#include "foundation/Exception.h"
#include "foundation/NSURL-Extensions.h"
#include "foundation/ObjectRef.h"
#include "foundation/PreferenceQueries.h"
#include "pipeline/AttachmentScripts.h"
#include "projects/CProjectDocument.h"
#include "projects/CProjectWindow.h"
#include "scripting/AEDispatcher.h"
#include "scripting/AEValue.h"
#include "scripting/CAEObjectSpecifier.h"
#include "scripting/CAERecord.h"
#include "scripting/MAEWindowManager.h"
#include "scripting/TAEDescriptor.h"
#include "scripting/TAEServerEvent.h"
#include "windows/CWindow.h"

namespace {

constexpr OSType kAnyClass = '****';
constexpr OSType kClassWindow = 'cwin';
constexpr OSType kAnyTextDocumentClass = 'TxD*';
constexpr OSType kPlaceFrontWindow = 'FrtW';
constexpr OSType kPlaceNewWindow = 'NewW';
constexpr OSType kPlaceSeparateWindow = 'SepW';
constexpr OSType kPlaceChosenWindow = 'null';
constexpr AEFlags kQuietly = kAEFlagQuiet | kAEFlagCoercionQuiet;

constexpr OSStatus kSingleWindowDocumentErr = 13216;
constexpr OSStatus kNoWindowErr = -108;
constexpr OSStatus kNoNameErr = -4960;
constexpr OSStatus kWrongPlacementErr = -1703;
constexpr OSStatus kWindowClassNotRegistered = 11103;

DocumentApplicationHooks gApplicationHooks;

CFStringRef CopyUntitledDocumentName(OSType docClass) {
    return gApplicationHooks.copyUntitledDocumentName ? gApplicationHooks.copyUntitledDocumentName(docClass)
                                                      : nullptr;
}

MAEWindowManager& WindowManager() {
    MAEWindowManager* manager = MAEWindowManager::Get();
    if (!manager)
        TObject::NilObjectReference();
    return *manager;
}

const CAERecord& ParametersOf(const TAEServerEvent& event) { return CAERecord::Over(event.GetEvent()); }
CAERecord& WritableParametersOf(TAEServerEvent& event) {
    return CAERecord::Over(const_cast<AppleEvent&>(event.GetEvent()));
}

bool IsEvent(const TAEServerEvent* event, DescType eventClass, DescType eventID) {
    return event && event->GetEventClass() == eventClass && event->GetEventID() == eventID;
}

bool BooleanParameter(const TAEServerEvent* event, AEKeyword key) {
    return event && ParametersOf(*event).GetBoolean(key, false, kQuietly);
}

// The document's first window (of any class, or of the class), not counted.
CWindow* FirstWindowOf(CDocument* document, OSType windowClass = kClassWindow) {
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
        if (e.GetError() != kWindowClassNotRegistered)
            throw;
    }
    return typeNull;
}

// Everything one open request decides on its way.
struct OpenRequest {
    OSType docClass = 0;
    AEFileRecord* file = nullptr;
    AEFileRecord eventFile;
    TAEServerEvent* event = nullptr;
    AEValue* properties = nullptr;
    bool show = false;

    bool isPrint = false;
    bool noReuse = false;
    bool forceNew = false;
    bool hasEncoding = false;
    CAETempDesc encoding;
    SmartPtr<CDocument> document;
    bool existing = false;
    SmartPtr<CWindow> placement;
    bool decided = false;
    bool takeover = false;
    OSType mode = kPlaceNewWindow;
    bool fromOpenEvent = false;
    bool hadPlacementParameter = false;
    bool activate = false;
    bool newWindow = false;
};

// The open event's 'OpnI' as an enumeration: where the document goes.
void ChoosePlacementByMode(MAEDocManager& manager, OpenRequest& request, OSType choice) {
    switch (choice) {
        case kPlaceFrontWindow: {
            request.takeover = true;
            CWindow* found = manager.ProjectWindowFor(request.document.Get());
            if (!found)
                found = manager.FindSharedWindow(request.docClass, true);
            request.placement = found;
            if (!found) {
                request.mode = kPlaceNewWindow;
            } else if (found->IsDocumentModalTarget()) {
                request.mode = kPlaceNewWindow;
            } else if (found->CountDocumentsOfClass(request.docClass) < 1 ||
                       MultiDocumentClassOf(found->GetClass()) == request.docClass) {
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
            RaiseOSErr(CODE_LOCATION, kWrongPlacementErr);
    }
}

// The open event's 'OpnI' as a window's specifier.
void ChoosePlacementBySpecifier(MAEDocManager& manager, OpenRequest& request, const AEDesc& specifier) {
    SmartPtr<AEValue> value = AEValueFromSpecifier(specifier);
    SmartPtr<CWindow> window(dynamic_cast<CWindow*>(value.Get()));
    if (!window)
        RaiseOSErr(CODE_LOCATION, kWrongPlacementErr);
    CDocument* document = request.document.Get();
    bool usable = !window->IsDocumentModalTarget() && manager.CanHoldDocument(window.Get(), document);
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
    request.decided = true;
    request.hadPlacementParameter = true;
    if (placement.GetType() == typeObjectSpecifier) {
        ChoosePlacementBySpecifier(manager, request, placement);
        return;
    }
    CAETempDesc choice;
    if (AECoerceDesc(placement.Ptr(), typeEnumerated, choice.Ptr()) != noErr || AEGetDescDataSize(choice.Ptr()) != 4)
        RaiseOSErr(CODE_LOCATION, kWrongPlacementErr);
    OSType code = 0;
    AEGetDescData(choice.Ptr(), &code, sizeof code);
    ChoosePlacementByMode(manager, request, code);
}

// Without a decision: the project holding the file or a shared window, unless
// the request wants a window of the document's own.
void SearchForPlacement(MAEDocManager& manager, OpenRequest& request) {
    bool ownWindow = request.forceNew || request.noReuse;
    if (IsEvent(request.event, 'core', 'crel')) {
        OSType createdClass = ParametersOf(*request.event).GetEnum('kocl', 0, kQuietly);
        ownWindow = ownWindow || MAEWindowManager::IsWindowClass(createdClass);
    }
    if (!ownWindow) {
        CWindow* found = manager.ProjectWindowFor(request.document.Get());
        if (!found) {
            CWindow* shared = manager.FindSharedWindow(request.docClass, false);
            if (shared && manager.CanHoldDocument(shared, request.document.Get()))
                found = shared;
        }
        request.placement = found;
    }
    request.mode = request.placement && !request.placement->IsDocumentModalTarget() && !request.noReuse
                       ? kPlaceChosenWindow
                       : kPlaceNewWindow;
}

// An open document without takeover stays where it is, or joins the chosen
// window; answers false when it still needs a window.
bool PlaceExistingDocument(MAEDocManager& manager, OpenRequest& request) {
    CDocument* document = request.document.Get();
    if (request.decided && request.placement) {
        CWindow* placement = request.placement.Get();
        if (placement != FirstWindowOf(document) && !placement->ContainsElement(document, 0))
            placement->SetDocument(document);
        else
            placement->SetSelectedDocument(document);
        return true;
    }
    CWindow* own = FirstWindowOf(document, manager.GetWindowClassForDocumentClass(request.docClass));
    if (!own)
        return false;
    request.placement = own;
    if (request.activate && !document->Select())
        SelectDocumentWindow(document, own);
    return true;
}

void ReplacePlacementParameter(TAEServerEvent& event, CWindow* window) {
    CAEObjectSpecifier specifier;
    if (!window->MakeSpecifier(specifier, 0, nullptr, nullptr))
        return;
    WritableParametersOf(event).PutParamDesc('OpnI', specifier, 0);
}

void PlaceByMode(MAEDocManager& manager, OpenRequest& request) {
    CDocument* document = request.document.Get();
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
            request.placement = manager.OpenWindowForDocument(document, false, request.forceNew);
            request.newWindow = true;
            if (request.mode == kPlaceNewWindow && request.event &&
                (request.hadPlacementParameter || manager.FindSharedWindow(request.docClass, false)))
                ReplacePlacementParameter(*request.event, request.placement.Get());
            break;
        default:
            if (!request.placement)
                TObject::NilObjectReference();
            request.placement->SetDocument(document);
            break;
    }
}

// The record of properties that came with the request, the 'prdt' of the
// event, 'ACln' and the text encoding, for a new document.
void ApplyRequestedProperties(OpenRequest& request) {
    CDocument* document = request.document.Get();
    bool applied = document->ApplyPropertyRecord(request.properties);
    if (request.event) {
        CAETempDesc record;
        if (ParametersOf(*request.event).GetParamDesc('prdt', record, typeWildCard, kQuietly)) {
            SmartPtr<TAEDescriptor> value = TAEDescriptor::New(record.Ptr(), false, kAEFlagFromScript);
            if (document->ApplyPropertyRecord(value.Get())) {
                WritableParametersOf(*request.event).DeleteParam('prdt', kQuietly);
                applied = true;
            }
        }
        if (BooleanParameter(request.event, 'ACln'))
            document->SetDirty(false);
    }
    if (applied)
        request.properties = nullptr;
    if (request.hasEncoding) {
        try {
            document->SetProperty('ptxe', request.encoding, kAEFlagFromScript, nullptr);
        } catch (const Exception& e) {
            e.LogAlways();
        }
    }
}

void AnswerWithDocument(TAEServerEvent& event, CDocument* document) {
    event.SetResultValue(document, 17);
    event.SetReplyType(typeObjectSpecifier, 0);
}

void ShowAndAnswer(OpenRequest& request) {
    CDocument* document = request.document.Get();
    const bool privately = BooleanParameter(request.event, 'PrpD');
    if (!request.event && !request.show)
        return;
    if (request.event && (privately || !request.show)) {
        AnswerWithDocument(*request.event, document);
        return;
    }
    CWindow* placement = request.placement.Get();
    if (!placement)
        TObject::NilObjectReference();
    if (request.activate || !placement->IsOpened()) {
        if (!placement->IsOpened())
            placement->Open(request.properties ? nullptr : request.event);
        SelectDocumentWindow(document, placement);
    }
    if (request.event)
        AnswerWithDocument(*request.event, document);
}

void RunDidOpenScript(CDocument* document) {
    OSStatus err = noErr;
    RunAttachmentScript(document, CFSTR("documentDidOpen"), nullptr, &err, nullptr);
}

}  // namespace

void SetDocumentApplicationHooks(const DocumentApplicationHooks& hooks) { gApplicationHooks = hooks; }

void NoteApplicationSavedStateChanged() {
    if (gApplicationHooks.noteSavedStateChanged)
        gApplicationHooks.noteSavedStateChanged();
}

// --- Finding and making the document ------------------------------------------------------------

namespace {

SmartPtr<CDocument> FindOpenDocument(MAEDocManager& manager, OSType docClass, AEFileRecord& file) {
    NSURL* url = file.GetURL();
    if (!url)
        return {};
    if (NSURLExtensions::isValidFileURL(url, nullptr))
        return manager.LookUpDocumentForURL((CFURLRef)url, docClass);
    return manager.FindDocument(false, docClass, [url](CDocument* document) {
        NSURL* own = document->GetFileRecord().GetURL();
        return own && NSURLExtensions::isEqualToURL(own, url);
    });
}

void NameUntitledDocument(CDocument* document, OSType docClass) {
    auto name = Adopt(CopyUntitledDocumentName(docClass));
    if (!name)
        RaiseOSErr(CODE_LOCATION, kNoNameErr);
    if (!document->SetName(name))
        document->SetUntitledName(name);
}

void ReadRequest(OpenRequest& request) {
    TAEServerEvent* event = request.event;
    if (!event)
        return;
    const CAERecord& parameters = ParametersOf(*event);
    if (!request.file && parameters.HasKey('kfil')) {
        AEGetFileParameter(event->GetEvent(), request.eventFile);
        if (request.eventFile.IsSet())
            request.file = &request.eventFile;
    }
    if (request.file)
        request.hasEncoding = parameters.GetParamDesc('ptxe', request.encoding, typeWildCard, kQuietly) != 0;
    request.forceNew = parameters.GetBoolean('!MDI', false, kQuietly);
}

}  // namespace

SmartPtr<CDocument> MAEDocManager::OpenDocument(OSType docClass, AEFileRecord* file, CWindow* window,
                                                TAEServerEvent* event, AEValue* properties, CWindow** outWindow,
                                                bool show) {
    OpenRequest request;
    request.docClass = docClass;
    request.file = file;
    request.event = event;
    request.properties = properties;
    request.show = show;
    request.isPrint = IsEvent(event, kCoreEventClass, kAEPrintDocuments);
    request.noReuse = window == kNeverReuseWindow;
    request.placement = request.noReuse ? nullptr : window;
    ReadRequest(request);

    if (request.file)
        request.document = FindOpenDocument(*this, docClass, *request.file);
    request.existing = bool(request.document);
    if (request.existing && !CanExistInMultipleWindows(docClass))
        request.placement = FirstWindowOf(request.document.Get());
    if (!request.existing) {
        request.document = GetDocumentFactory(docClass)();
        if (!request.document)
            TObject::NilObjectReference();
        if (request.file)
            request.document->OpenFromFile(*request.file, event);
        else
            NameUntitledDocument(request.document.Get(), docClass);
    }
    CDocument* document = request.document.Get();

    request.decided = bool(request.placement);
    request.mode = request.placement ? kPlaceChosenWindow : kPlaceNewWindow;
    request.fromOpenEvent = event && !request.isPrint;
    if (request.fromOpenEvent && !request.placement)
        ReadPlacementParameter(*this, request);
    request.activate = event ? !BooleanParameter(event, 'MdDa') : (window == nullptr && show);
    if (!request.isPrint && !request.decided)
        SearchForPlacement(*this, request);

    SmartPtr<CWindow> searched = request.placement;
    if (!(request.existing && !request.takeover && PlaceExistingDocument(*this, request))) {
        if (request.existing && !request.takeover)
            request.placement = searched;
        PlaceByMode(*this, request);
    }

    if (!request.existing)
        document->BroadcastMessageWithTransientData(kMsgDocumentOpenComplete, document, event);
    document->AddWaitingEvent(event);
    if (!request.existing)
        ApplyRequestedProperties(request);
    ShowAndAnswer(request);
    if (!request.existing) {
        RegisterDocument(document);
        RunDidOpenScript(document);
    }
    NoteApplicationSavedStateChanged();
    // Handed out last, so that a failure on the way leaves the caller nothing to release.
    if (outWindow)
        *outWindow = TObjectRetain(request.placement.Get());
    return request.document;
}

SmartPtr<CDocument> MAEDocManager::NewDocument(OSType docClass) {
    SmartPtr<CDocument> document = GetDocumentFactory(docClass)();
    if (!document)
        TObject::NilObjectReference();
    document->AddWaitingEvent(nullptr);
    RegisterDocument(document.Get());
    RunDidOpenScript(document.Get());
    return document;
}

// --- Windows -------------------------------------------------------------------------------------------

SmartPtr<CWindow> MAEDocManager::OpenWindowForDocument(CDocument* document, bool show, bool forceNewWindow) {
    if (!document)
        TObject::NilObjectReference();
    const OSType windowClass = GetWindowClassForDocumentClass(document->GetClass());
    if (document->CountWindows(kAnyClass) > 0 && !AllowsMultipleWindows(*this, document))
        RaiseOSErr(CODE_LOCATION, kSingleWindowDocumentErr);
    SmartPtr<CWindow> window;
    if (document->IsPrivate() || forceNewWindow || !document->IsKindOfClass(kAnyTextDocumentClass)) {
        if (windowClass == typeNull)
            RaiseOSErr(CODE_LOCATION, kNoWindowErr);
        window = WindowManager().CreateWindow(windowClass, nullptr);
    } else {
        // A text document gets a new project window of its own, over the home folder.
        CWindow* projectWindow = nullptr;
        SmartPtr<CDocument> project =
            OpenDocument(kClassProjectDocument, nullptr, nullptr, nullptr, nullptr, &projectWindow, false);
        window = projectWindow;
        TObjectRelease(projectWindow);
        FSRef home;
        if (OSErr err = FSFindFolder(kUserDomain, kCurrentUserFolderType, true, &home))
            RaiseOSErr(CODE_LOCATION, err);
        if (auto* projectDocument = dynamic_cast<CProjectDocument*>(project.Get()))
            projectDocument->SetRootFolder(&home, false);
    }
    if (!window)
        RaiseOSErr(CODE_LOCATION, kNoWindowErr);
    window->SetDocument(document);
    if (show)
        window->Open(nullptr);
    NoteApplicationSavedStateChanged();
    return window;
}

CWindow* MAEDocManager::FindSharedWindow(OSType docClass, bool force) {
    if (!force && !GetDiagnosticPreference(CFSTR("NewAndOpenPrefersSharedWindow")))
        return nullptr;
    const OSType windowClass = GetWindowClassForDocumentClass(docClass);
    if (windowClass == typeNull || MultiDocumentClassOf(windowClass) != docClass)
        return nullptr;
    MAEWindowManager& windows = WindowManager();
    const long count = windows.CountWindows(windowClass);
    for (long index = 1; index <= count; ++index) {
        SmartPtr<CWindow> window = windows.GetNthWindow(index, windowClass);
        if (!window)
            return nullptr;
        if (!window->IsSharedWindow())
            continue;
        auto* projectWindow = dynamic_cast<CProjectWindow*>(window.Get());
        SmartPtr<CProjectDocument> project = projectWindow ? projectWindow->GetProjectDocument() : nullptr;
        if (window->GetClass() != kClassProjectWindow || !projectWindow || !project ||
            (!project->HasFile() && !project->IsFolderProject() && projectWindow->AcceptsDocumentClass(docClass)))
            return window.Get();
    }
    return nullptr;
}

CWindow* MAEDocManager::ProjectWindowFor(CDocument* document) {
    if (!document || !document->HasFile())
        return nullptr;
    OSErr err = noErr;
    auto url = Adopt(document->CopyFileURL(&err));
    if (!url)
        return nullptr;
    CProjectDocument* project = FindProjectDocumentForURL(url);
    CProjectWindow* window = project ? project->GetProjectWindow() : nullptr;
    return window && window->AcceptsDocument(document) ? window : nullptr;
}

bool MAEDocManager::CanHoldDocument(CWindow* window, CDocument* document) {
    if (!window || window->GetClass() != kClassProjectWindow)
        return true;
    auto* projectWindow = dynamic_cast<CProjectWindow*>(window);
    return projectWindow && projectWindow->AcceptsDocument(document);
}

bool MAEDocManager::MakeSharedWindowSpecifier(OSType docClass, CAEObjectSpecifier& out) {
    CWindow* window = FindSharedWindow(docClass, false);
    return window && window->MakeKeySpecifier(out, nullptr, 0, nullptr, nullptr);
}
