/*
 * Keeps a server file and its local copy in step: a successful write of the copy leads into an
 * upload, and the rest of the text document's work stays with the base class. AfterWrite starts
 * the upload and tracks its outcome in fLastUploadFailed, which Finalize reads when it decides
 * whether the copy can go. Upload fetches the client from the transferrer each time and connects
 * it only when needed. The location, set at construction, supplies the title, display path, script
 * record and recovery reference.
 */
#include "remote/CRemoteTextDocument.h"

#include "documents/AutoSaveRecovery.h"
#include "foundation/Exception.h"
#include "foundation/ObjectRef.h"
#include "remote/RemoteTransfer.h"
#include "scripting/CAERecord.h"

#include <new>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// An empty result, for a record without a URL or path, differs from a non-empty copy path, so
// AfterWrite treats that write as one made elsewhere.
std::string PathOfRecord(const AEFileRecord& file) {
    CFURLRef url = file.GetURL();
    auto path = Adopt(url ? CFURLCopyFileSystemPath(url, kCFURLPOSIXPathStyle) : nullptr);
    return path ? CFStringGetUTF8(path.Get()) : std::string();
}

}  // namespace

SmartPtr<CRemoteTextDocument> CRemoteTextDocument::New(const RemoteLocation& location,
                                                       CFileTransferrer* transferrer, const std::string& copyPath) {
    CRemoteTextDocument* document = new (std::nothrow) CRemoteTextDocument(location, transferrer, copyPath);
    if (!document)
        RaiseOSErr(CODE_LOCATION, memFullErr);
    // Held before the next check, so that a raise there releases the document.
    SmartPtr<CRemoteTextDocument> held(document);
    if (!held->GetTextStorage())
        RaiseOSErr(CODE_LOCATION, memFullErr);
    auto display = Adopt(CFStringCreateWithUTF8(RemoteLocationDisplayURL(location)));
    held->SetDisplayPath(display.Get());
    return held;
}

CRemoteTextDocument::CRemoteTextDocument(const RemoteLocation& location, CFileTransferrer* transferrer,
                                         const std::string& copyPath)
    : fLocation(location), fTransferrer(transferrer), fCopyPath(copyPath) {}

CRemoteTextDocument::~CRemoteTextDocument() = default;

void CRemoteTextDocument::Finalize() {
    // The flag is still false for a document that never uploaded, so its copy is deleted too.
    if (!fLastUploadFailed && !fCopyPath.empty())
        ::unlink(fCopyPath.c_str());
    if (fTransferrer && fTransferrer->GetClient()->IsConnected())
        fTransferrer->Disconnect();
    fTransferrer = nullptr;
    CZendrelTextDocument::Finalize();
}

CFStringRef CRemoteTextDocument::CopyDisplayName() {
    return CFStringCreateWithUTF8(fLocation.FileName());
}

void CRemoteTextDocument::Upload() {
    CFileTransferClient* client = fTransferrer ? fTransferrer->GetClient() : nullptr;
    if (!client)
        RaiseOSErr(CODE_LOCATION, paramErr);
    // The connection and the upload run on a worker while the program goes on (with Stop).
    const std::string title = "Saving \u201C" + fLocation.FileName() + "\u201D to " + fLocation.host;
    // The worker's lambda refers to these locals instead of the members, and the SmartPtr keeps
    // the transferrer alive meanwhile. RunRemoteOperation must not return before the lambda has
    // ended, because it captures them by reference.
    SmartPtr<CFileTransferrer> transferrer = fTransferrer;
    const RemoteLocation location = fLocation;
    const std::string copyPath = fCopyPath;
    struct stat info {};
    // A failed stat gives 0 and does not stop the upload; PutFile reports a copy it cannot open.
    const int64_t size = ::stat(copyPath.c_str(), &info) == 0 ? int64_t(info.st_size) : 0;
    client->ThrowError(RunRemoteOperation(client, title, size, [&]() -> OSStatus {
        if (!client->IsConnected())
            if (OSStatus err = transferrer->Connect(location.host, location.port, location.user, location.password))
                return err;
        return client->PutFile(copyPath, location.FolderPath(), location.FileName());
    }));
}

OSStatus CRemoteTextDocument::AfterWrite(AEFileRecord& file) {
    if (OSStatus status = CZendrelTextDocument::AfterWrite(file))
        return status;
    if (PathOfRecord(file) != fCopyPath)
        return noErr;
    // Set before the upload and cleared only once it has returned, so a raise on the way leaves it
    // true.
    fLastUploadFailed = true;
    try {
        Upload();
    } catch (...) {
        // The copy holds what was written, by this document: recorded as
        // such, a later save does not ask about "another application".
        CZendrelTextDocument::DidWriteFile(file, false);
        throw;
    }
    fLastUploadFailed = false;
    return noErr;
}

CFPropertyListRef CRemoteTextDocument::CopyFileReferenceRecord(OSStatus* err) {
    if (err)
        *err = noErr;
    return CFStringCreateWithUTF8(RemoteLocationDisplayURL(fLocation));
}

void CRemoteTextDocument::RestoreFromAutoSaveRecord(const AutoSaveRecord& record, CFStringRef identifier) {
    CZendrelTextDocument::RestoreFromAutoSaveRecord(record, identifier);
    auto url = Adopt(CFURLCreateFromFileSystemRepresentation(
        nullptr, reinterpret_cast<const UInt8*>(fCopyPath.c_str()), CFIndex(fCopyPath.size()), false));
    AEFileRecord copy(const_cast<NSURL*>(url.Get()));
    BindToFileRecord(&copy);
    CDocument::DidWriteFile(copy, false);  // the new empty copy is this document's own file
    // Set after the binding, so that the server URL is the last display path given.
    auto display = Adopt(CFStringCreateWithUTF8(RemoteLocationDisplayURL(fLocation)));
    SetDisplayPath(display.Get());
    SetDirty(true);
    SetModified(true);
}

DescType CRemoteTextDocument::GetPropertyData(DescType prop, CAEDesc& out, DescType desired, AEFlags flags,
                                              void* context, AETypeList* requested) {
    if (prop == 'FTP?')
        return out.SetBoolean(true);
    if (prop == 'FTPp') {
        CAETempRecord record;
        const auto putText = [&](AEKeyword key, const std::string& text) {
            auto string = Adopt(CFStringCreateWithUTF8(text));
            record.PutCFString(key, string.Get(), 0);
        };
        record.PutBoolean('SFTP', fLocation.sftp, 0);
        putText('FTPh', fLocation.host);
        // Port 0 and an empty user are left out of the record, so a script finds the key missing,
        // not 0 or empty text.
        if (fLocation.port)
            record.PutSInt32('Port', SInt32(fLocation.port), 0);
        if (!fLocation.user.empty())
            putText('ArGU', fLocation.user);
        putText('FTPc', fLocation.path);
        if (fTransferrer)
            record.PutSInt32('CnID', SInt32(fTransferrer->GetIdentifier()), 0);
        CAEDesc::AssignCopy(*record.Ptr(), out);
        return typeAERecord;
    }
    return CZendrelTextDocument::GetPropertyData(prop, out, desired, flags, context, requested);
}
