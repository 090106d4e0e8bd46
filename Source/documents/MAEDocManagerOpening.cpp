// Opening documents: every way of opening a file, a new untitled document or
// a saved state ends in MAEDocManager::OpenDocument, which finds or makes the
// document, has the placement choose its window, applies what came with the
// request, answers the event and registers the document.

#include "documents/MAEDocManager.h"

#include "documents/CDocument.h"
#include "documents/DocumentWindowPlacement.h"
#include "foundation/BroadcastMessages.h"
#include "foundation/Exception.h"
#include "foundation/NSURL-Extensions.h"
#include "foundation/ObjectRef.h"
#include "scripting/AEDispatcher.h"
#include "scripting/AEValue.h"
#include "scripting/CAERecord.h"
#include "scripting/TAEDescriptor.h"
#include "scripting/TAEServerEvent.h"

namespace {

constexpr AEFlags kQuietly = kAEFlagQuiet | kAEFlagCoercionQuiet;

DocumentApplicationHooks gApplicationHooks;

CFStringRef CopyUntitledDocumentName(OSType docClass) {
    return gApplicationHooks.copyUntitledDocumentName ? gApplicationHooks.copyUntitledDocumentName(docClass)
                                                      : nullptr;
}

const CAERecord& ParametersOf(const TAEServerEvent& event) { return CAERecord::Over(event.GetEvent()); }
CAERecord& WritableParametersOf(TAEServerEvent& event) {
    return CAERecord::Over(const_cast<AppleEvent&>(event.GetEvent()));
}

bool BooleanParameter(const TAEServerEvent* event, AEKeyword key) {
    return event && ParametersOf(*event).GetBoolean(key, false, kQuietly);
}

// Everything one open request decides on its way.
struct OpenRequest {
    OSType docClass = 0;
    AEFileRecord* file = nullptr;
    AEFileRecord eventFile;
    TAEServerEvent* event = nullptr;
    AEValue* properties = nullptr;
    bool show = false;

    bool forceNew = false;
    bool hasEncoding = false;
    CAETempDesc encoding;
    SmartPtr<CDocument> document;
    bool existing = false;
    // The placement's window for the document; null without a placement.
    std::unique_ptr<DocumentWindowChoice> window;
};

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
    if (request.window)
        request.window->Show(request.properties != nullptr);
    if (request.event)
        AnswerWithDocument(*request.event, document);
}

void NoteDocumentDidOpen(CDocument* document) {
    if (gApplicationHooks.documentDidOpen)
        gApplicationHooks.documentDidOpen(document);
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
        RaiseOSErr(CODE_LOCATION, coreFoundationUnknownErr);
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
    ReadRequest(request);

    if (request.file)
        request.document = FindOpenDocument(*this, docClass, *request.file);
    request.existing = bool(request.document);
    if (!request.existing) {
        request.document = GetDocumentFactory(docClass)();
        if (!request.document)
            TObject::NilObjectReference();
        if (request.file) {
            request.document->OpenFromFile(*request.file, event);
            request.document->AddToRecentItemsForEvent(event);
        } else
            NameUntitledDocument(request.document.Get(), docClass);
    }
    CDocument* document = request.document.Get();

    if (const DocumentWindowPlacement placement = GetDocumentWindowPlacement(); placement.chooseWindow) {
        DocumentOpenRequest asked;
        asked.manager = this;
        asked.docClass = docClass;
        asked.document = document;
        asked.existing = request.existing;
        asked.window = window;
        asked.event = event;
        asked.show = show;
        asked.forceNew = request.forceNew;
        request.window = placement.chooseWindow(asked);
    }
    if (request.window)
        request.window->Place();

    if (!request.existing)
        document->BroadcastMessageWithTransientData(kMsgDocumentOpenComplete, document, event);
    document->AddWaitingEvent(event);
    if (!request.existing)
        ApplyRequestedProperties(request);
    ShowAndAnswer(request);
    if (!request.existing) {
        RegisterDocument(document);
        NoteDocumentDidOpen(document);
    }
    NoteApplicationSavedStateChanged();
    // Handed out last, so that a failure on the way leaves the caller nothing to release.
    if (outWindow)
        *outWindow = request.window ? request.window->CopyWindow() : nullptr;
    return request.document;
}

SmartPtr<CDocument> MAEDocManager::NewDocument(OSType docClass) {
    SmartPtr<CDocument> document = GetDocumentFactory(docClass)();
    if (!document)
        TObject::NilObjectReference();
    document->AddWaitingEvent(nullptr);
    RegisterDocument(document.Get());
    NoteDocumentDidOpen(document.Get());
    return document;
}
