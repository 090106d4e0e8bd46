#include "documents/AutoSaveReopen.h"

#include "documents/CZendrelTextDocument.h"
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

}  // namespace

SmartPtr<CDocument> ReopenAutoSaveRecoveryFile(CFURLRef file) {
    if (!file)
        RaiseOSErr(CODE_LOCATION, paramErr);
    AutoSaveRecord record;
    if (OSStatus status = ReadAutoSaveRecoveryFile(file, &record))
        RaiseOSErr(CODE_LOCATION, status);
    SmartPtr<CDocument> document = NewDocumentOfType(record.documentType);
    if (!document)
        RaiseOSErr(CODE_LOCATION, errAEWrongDataType);
    document->RestoreFromAutoSaveRecord(record, Adopt(CopyIdentifierOfFile(file)));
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
