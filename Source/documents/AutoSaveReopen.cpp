#include "documents/AutoSaveReopen.h"

#include "documents/CZendrelTextDocument.h"
#include "documents/MAEDocManager.h"
#include "foundation/Exception.h"
#include "foundation/ObjectRef.h"

#include <new>

namespace {

// A new, empty document of the class the record names; null for a class
// this program does not know.
SmartPtr<CDocument> NewDocumentOfType(CFStringRef type) {
    if (!type)
        return nullptr;
    if (CFStringCompare(type, CFSTR("CZendrelTextDocument"), 0) == kCFCompareEqualTo)
        return CZendrelTextDocument::New();
    if (CFStringCompare(type, CFSTR("CTextDocument"), 0) == kCFCompareEqualTo)
        return CTextDocument::New();
    return nullptr;
}

// The document identifier a recovery file is named after (+1): its name
// without ".autosave".
CFStringRef CopyIdentifierOfFile(CFURLRef file) {
    auto stripped = Adopt(CFURLCreateCopyDeletingPathExtension(nullptr, file));
    if (!stripped)
        return nullptr;
    return CFURLCopyLastPathComponent(stripped);
}

constexpr OSType kEveryDocumentClass = 'docu';

// The copy's record and the identifier it is named after; raises what stops the read.
ObjectRef<CFStringRef> ReadCopy(CFURLRef file, AutoSaveRecord* record) {
    if (!file)
        RaiseOSErr(CODE_LOCATION, paramErr);
    if (OSStatus status = ReadAutoSaveRecoveryFile(file, record))
        RaiseOSErr(CODE_LOCATION, status);
    return Adopt(CopyIdentifierOfFile(file));
}

// Another registered document bound to the file the document was restored to; null when there is none.
SmartPtr<CDocument> OtherDocumentOfFile(CDocument* document) {
    MAEDocManager* manager = MAEDocManager::Get();
    if (!manager || !document->HasFile())
        return {};
    ObjectRef<CFURLRef> url = Adopt(document->CopyFileURL(nullptr));
    SmartPtr<CDocument> open = url ? manager->LookUpDocumentForURL(url, kEveryDocumentClass) : SmartPtr<CDocument>();
    return open.Get() == document ? SmartPtr<CDocument>() : open;
}

}  // namespace

namespace {

AutoSaveRemoteDocumentMaker gRemoteDocumentMaker = nullptr;

// The document of a copy whose location is a server's URL, when one can be made.
SmartPtr<CDocument> NewRemoteDocument(const AutoSaveRecord& record) {
    CFTypeRef location = record.location.Get();
    if (!gRemoteDocumentMaker || !location || CFGetTypeID(location) != CFStringGetTypeID() ||
        CFEqual(location, kAutoSaveUnsavedLocation))
        return nullptr;
    return gRemoteDocumentMaker(static_cast<CFStringRef>(location));
}

}  // namespace

void SetAutoSaveRemoteDocumentMaker(AutoSaveRemoteDocumentMaker maker) { gRemoteDocumentMaker = maker; }

SmartPtr<CDocument> ReopenAutoSaveRecoveryFile(CFURLRef file) {
    AutoSaveRecord record;
    ObjectRef<CFStringRef> identifier = ReadCopy(file, &record);
    SmartPtr<CDocument> document = NewRemoteDocument(record);
    if (!document)
        document = NewDocumentOfType(record.documentType);
    if (!document)
        RaiseOSErr(CODE_LOCATION, errAEWrongDataType);
    document->RestoreFromAutoSaveRecord(record, identifier);
    // One file, one document: an unchanged open document of the file takes the copy over; beside a
    // changed one the copy comes back untitled, so that neither save overwrites the other.
    if (SmartPtr<CDocument> open = OtherDocumentOfFile(document.Get())) {
        if (open->IsDirty()) {
            document->MakeUntitled();
            if (record.displayName)
                document->SetUntitledName(record.displayName);
        } else {
            open->RestoreFromAutoSaveRecord(record, identifier);
            return open;
        }
    }
    return document;
}

CWindow* ReopenAutoSavedDocument(NSURL* file, CWindow* window, OSStatus* err, SmartPtr<CDocument>* outDocument) {
    OSStatus status = noErr;
    CWindow* shownIn = nullptr;
    try {
        SmartPtr<CDocument> document = ReopenAutoSaveRecoveryFile((CFURLRef)file);
        const DocumentWindowPlacement placement = GetDocumentWindowPlacement();
        if (placement.showDocument)
            shownIn = placement.showDocument(document, window ? window : kNewDocumentWindow, &status);
        if (outDocument)
            *outDocument = document;
    } catch (const Exception& e) {
        status = e.GetError();
    } catch (const std::bad_alloc&) {
        status = memFullErr;
    }
    if (err)
        *err = status;
    return shownIn;
}
