/*
 * Carries documents between servers and the document manager by way of temporary local copies. An
 * open turns a URL or event into a location, shows a document already open for it, or else
 * downloads a copy on a worker and has the manager open that copy. The factory the manager uses
 * takes no arguments, so location, transferrer and copy path reach it through gPending, which must
 * be set around the call that opens the copy. Saving runs the other way: the document writes a
 * copy, the copy is uploaded, and a move then opens that copy as the remote document before
 * closing the original.
 */
#include "remote/RemoteDocuments.h"

#include "documents/MAEDocManager.h"
#include "foundation/ErrorAlerts.h"
#include "foundation/Exception.h"
#include "foundation/ObjectRef.h"
#include "remote/CRemoteTextDocument.h"
#include "remote/FTPConnectionSheetController.h"
#include "remote/RemoteTransfer.h"
#include "scripting/CAERecord.h"
#include "scripting/TAEServerEvent.h"
#include "windows/CWindow.h"

#include <unistd.h>

namespace {

// What the factory makes its next document of; set only for the scope of one open.
struct PendingRemoteDocument {
    // All three pointers are borrowed from whoever starts the open, and they are set together: a
    // null location means that nothing is pending and the other two must not be used.
    const RemoteLocation* location = nullptr;
    CFileTransferrer* transferrer = nullptr;
    const std::string* copyPath = nullptr;
};
PendingRemoteDocument gPending;

// Sets gPending for a scope and puts the earlier value back at its end, also when an exception
// leaves the scope. Nested opens therefore restore the outer one's values. It stores the addresses
// of its arguments, so the location and the path must be variables that outlive it, not
// temporaries.
class StPendingRemoteDocument {
public:
    StPendingRemoteDocument(const RemoteLocation& location, CFileTransferrer* transferrer,
                            const std::string& copyPath)
        : fSaved(gPending) {
        gPending = {&location, transferrer, &copyPath};
    }
    ~StPendingRemoteDocument() { gPending = fSaved; }
    // A copy would write the saved value back a second time, possibly over a newer pending open.
    StPendingRemoteDocument(const StPendingRemoteDocument&) = delete;
    StPendingRemoteDocument& operator=(const StPendingRemoteDocument&) = delete;

private:
    PendingRemoteDocument fSaved;
};

// The message quotes the display URL, which is built without the password, so it can be shown or
// sent back in a reply.
[[noreturn]] void Refuse(const RemoteLocation& location, const std::string& why) {
    auto message = Adopt(CFStringCreateWithUTF8("\u201C" + RemoteLocationDisplayURL(location) + "\u201D was not opened: " + why));
    RaiseOSErrWithMessage(CODE_LOCATION, errAEEventNotHandled, message.Get());
}

// The transferrer the event names ('CnID') while it lives and is connected to
// the location's account, else a new one for the location's protocol. An
// event cannot send a file to another server through a connection it names.
SmartPtr<CFileTransferrer> TransferrerFor(TAEServerEvent* event, const RemoteLocation& location) {
    // Stays 0 when there is no event or it has no such parameter, and 0 skips the search for a
    // live connection.
    SInt32 identifier = 0;
    if (event)
        CAERecord::Over(event->GetEvent()).GetParamPtr('CnID', &identifier, sizeof identifier, typeSInt32, nullptr,
                                                       kAEFlagQuiet | kAEFlagCoercionQuiet);
    SmartPtr<CFileTransferrer> transferrer(identifier ? CFTPClientManager::Shared().FindTransferrer(UInt32(identifier))
                                                      : nullptr);
    // A transferrer that was found but serves another protocol, host, port or user is passed over,
    // and the call goes on to make a new one.
    if (transferrer && transferrer->IsConnectedTo(location.sftp, location.host, location.port, location.user))
        return transferrer;
    return CFileTransferrer::Create(location.sftp);
}

SmartPtr<CDocument> FindOpenDocumentForLocation(const RemoteLocation& location) {
    MAEDocManager* manager = MAEDocManager::Get();
    if (!manager)
        return nullptr;
    // The wildcard offers documents of all classes, and the cast in the test drops those that are
    // not remote ones.
    return manager->FindDocument(false, typeWildCard, [&](CDocument* document) {
        auto* remote = dynamic_cast<CRemoteTextDocument*>(document);
        return remote && remote->GetLocation().SameItemAs(location);
    });
}

// Connects and fetches the file into a new temporary copy (*copyPath); a
// failure raises with the server's words and leaves no copy.
// The network work runs on a worker while the program goes on (with Stop).
void DownloadCopy(CFileTransferrer& transferrer, const RemoteLocation& location, std::string* copyPath) {
    CFileTransferClient* client = transferrer.GetClient();
    // The copy's file is created before any network work, so a disk failure raises without
    // connecting and there is nothing to remove yet.
    if (OSStatus err = MakeTemporaryFileForRemoteLocation(location, copyPath))
        RaiseOSErr(CODE_LOCATION, err);
    const std::string title = "Opening \u201C" + location.FileName() + "\u201D from " + location.host;
    const std::string copy = *copyPath;
    const OSStatus err = RunRemoteOperation(client, title, 0, [&]() -> OSStatus {
        // A failed connection ends the operation with its own status, and GetFile is not tried.
        if (OSStatus connected = transferrer.Connect(location.host, location.port, location.user, location.password))
            return connected;
        return client->GetFile(copy, location.FolderPath(), location.FileName(), -1);
    });
    // The copy goes first, because ThrowError leaves the function and the caller gets no other
    // chance to learn that the file exists.
    if (err) {
        ::unlink(copyPath->c_str());
        client->ThrowError(err);
    }
}

// The failure again, its words led by the file's URL (without a password).
[[noreturn]] void RaiseNamingTheLocation(const Exception& e, const RemoteLocation& location) {
    // The bare throw passes on the exception being handled, so this function may only be called
    // from inside a catch block. A cancel goes through unchanged and is not reworded as a failure.
    if (e.GetError() == userCanceledErr)
        throw;
    // Without an error string the message falls back to the number, as in "could not be opened.
    // Error -36."
    auto words = Adopt(e.HasErrorParam(keyErrorString) ? e.CopyErrorString() : nullptr);
    std::string message = "\u201C" + RemoteLocationDisplayURL(location) + "\u201D could not be opened.";
    if (words)
        message += " " + CFStringGetUTF8(words.Get());
    else
        message += " Error " + std::to_string(e.GetError()) + ".";
    auto text = Adopt(CFStringCreateWithUTF8(message));
    // The original error code is kept, so callers that test the code see the same one as before
    // the rewording.
    RaiseOSErrWithMessage(CODE_LOCATION, e.GetError(), text.Get());
}

// Opens (or shows) the document bound to the copy.
SmartPtr<CDocument> OpenCopy(const std::string& copyPath, TAEServerEvent* event) {
    // The copy becomes a remote document only through the factory, so callers hold an
    // StPendingRemoteDocument for this same path while they call this.
    MAEDocManager* manager = MAEDocManager::Get();
    if (!manager)
        RaiseOSErr(CODE_LOCATION, paramErr);
    auto url = Adopt(CFURLCreateFromFileSystemRepresentation(
        nullptr, reinterpret_cast<const UInt8*>(copyPath.c_str()), CFIndex(copyPath.size()), false));
    AEFileRecord file(const_cast<NSURL*>(url.Get()));
    CWindow* window = nullptr;
    SmartPtr<CDocument> document =
        manager->OpenDocument(kRemoteTextDocumentClass, &file, nullptr, event, nullptr, &window, true);
    // Only the document is wanted here, so the reference to the window that OpenDocument handed
    // back is given up.
    TObjectRelease(window);
    return document;
}

// Brings the document's first window to the front, when it has one.
void ShowDocument(CDocument* document) {
    SmartPtr<AEValue> shown = document->GetNthWindow(typeWildCard, 1);
    // The cast also gives null when the document has no window, and then nothing is selected.
    if (auto* window = dynamic_cast<CWindow*>(shown.Get()))
        window->Select();
}

}  // namespace

// Reads what the innermost StPendingRemoteDocument has set. The location is tested first because
// the copy path is dereferenced without a test of its own.
SmartPtr<CDocument> MakeRemoteTextDocument() {
    if (!gPending.location)
        return nullptr;
    return SmartPtr<CDocument>(
        CRemoteTextDocument::New(*gPending.location, gPending.transferrer, *gPending.copyPath).Get());
}

// Nothing is downloaded and no connection is made here: the document starts on the empty file that
// MakeTemporaryFileForRemoteLocation creates, with a new transferrer for later use. Each failure
// gives null instead of raising.
SmartPtr<CDocument> MakeRecoveredRemoteDocument(CFStringRef text) {
    auto url = Adopt(text ? CFURLCreateWithString(nullptr, text, nullptr) : nullptr);
    RemoteLocation location;
    if (!url || RemoteLocationFromURL(url.Get(), &location) != noErr || location.FileName().empty())
        return nullptr;
    std::string copyPath;
    if (MakeTemporaryFileForRemoteLocation(location, &copyPath) != noErr)
        return nullptr;
    // Done only once the location has proved usable. A password in the URL wins over one in the
    // keychain.
    location.password = PasswordForRemoteLocation(location);
    SmartPtr<CFileTransferrer> transferrer = CFileTransferrer::Create(location.sftp);
    return SmartPtr<CDocument>(CRemoteTextDocument::New(location, transferrer.Get(), copyPath).Get());
}

// Reports failure in two ways: problems before the upload come back as a status, while a failed
// upload raises through ThrowError with the client's words. Callers must be ready for both, as the
// completion in SaveDocumentToServer is.
OSStatus SaveDocumentToServerURL(CDocument* document, bool copy, CFURLRef url) {
    RemoteLocation location;
    if (!document || !url)
        return paramErr;
    if (OSStatus err = RemoteLocationFromURL(url, &location))
        return err;
    // The file name is empty when the path is empty or ends in a slash. The path "docs/" and a
    // document shown as "a.txt" give "docs/a.txt".
    if (location.FileName().empty()) {
        auto name = Adopt(document->CopyDisplayName());
        const std::string shown = name ? CFStringGetUTF8(name.Get()) : std::string();
        // A slash in the display name would move the upload into another folder, and "." and ".."
        // name folders, so such names are refused before anything is written.
        if (shown.empty() || shown.find('/') != std::string::npos || shown == "." || shown == "..")
            return paramErr;
        location.path += (location.path.empty() || location.path.back() == '/') ? shown : "/" + shown;
    }
    std::string copyPath;
    if (OSStatus err = MakeTemporaryFileForRemoteLocation(location, &copyPath))
        return err;
    auto copyURL = Adopt(CFURLCreateFromFileSystemRepresentation(
        nullptr, reinterpret_cast<const UInt8*>(copyPath.c_str()), CFIndex(copyPath.size()), false));
    AEFileRecord copyFile(const_cast<NSURL*>(copyURL.Get()));
    // The copy's file exists already, so a failed write has to remove it as well.
    if (!document->SaveToFile(copyFile, false)) {
        ::unlink(copyPath.c_str());
        return ioErr;
    }
    SmartPtr<CFileTransferrer> transferrer = CFileTransferrer::Create(location.sftp);
    CFileTransferClient* client = transferrer->GetClient();
    const std::string title = "Uploading \u201C" + location.FileName() + "\u201D to " + location.host;
    // Connecting and uploading both happen inside the operation, so its progress and Stop cover
    // the two together.
    OSStatus status = RunRemoteOperation(client, title, 0, [&]() -> OSStatus {
        if (OSStatus err = transferrer->Connect(location.host, location.port, location.user, location.password))
            return err;
        return client->PutFile(copyPath, location.FolderPath(), location.FileName());
    });
    // After a failure, or for Save a Copy, no document will use the local copy and it is removed.
    // After a successful move it has to stay, because the remote document is opened on it.
    if (status != noErr || copy) {
        ::unlink(copyPath.c_str());
        if (status != noErr)
            client->ThrowError(status);
        return noErr;
    }
    SmartPtr<CDocument> remote;
    {
        // The same transferrer that did the upload is handed to the new document. The braces end
        // the pending state right after the open, before the original document is closed.
        StPendingRemoteDocument pending(location, transferrer.Get(), copyPath);
        remote = OpenCopy(copyPath, nullptr);
    }
    // The original is closed only after the remote document has opened. If the open raises or
    // gives null, the user still has the original.
    if (remote && remote.Get() != document)
        if (MAEDocManager* manager = MAEDocManager::Get())
            manager->CloseDocument(document, kAESaveOptionDontSave, nullptr);  // it lives on the server now
    return noErr;
}

OSStatus SaveDocumentToServer(CDocument* document, bool copy, WindowRef parent) {
    if (!document)
        return paramErr;
    // The completion captures this reference, which keeps the document alive until the sheet ends,
    // possibly long after this function has returned.
    SmartPtr<CDocument> held(document);
    // A remote document starts from its own folder on its server.
    ObjectRef<CFURLRef> start;
    if (auto* remote = dynamic_cast<CRemoteTextDocument*>(document)) {
        // Cutting the path "a/b.txt" down to "a/" leaves the file name empty, so the document's
        // own name is used unless the user types another. The password goes along so that the
        // sheet can fill its field.
        RemoteLocation folder = remote->GetLocation();
        folder.path = folder.FolderPath();
        start = Adopt(CreateURLFromRemoteLocation(folder, true, nullptr));
    }
    return FTPConnectionSheetController::RunConnectionSheet(parent, start.Get(), [held, copy](CFURLRef url) {
        if (!url)
            return;
        // Raising the returned status here lets one handler show both kinds of failure that
        // SaveDocumentToServerURL can report.
        try {
            if (OSStatus err = SaveDocumentToServerURL(held.Get(), copy, url))
                RaiseOSErr(CODE_LOCATION, err);
        } catch (const Exception& e) {
            auto words = Adopt(e.HasErrorParam(keyErrorString) ? e.CopyErrorString() : nullptr);
            ShowErrorAlertWithException(const_cast<NSString*>(words.Get()), e.GetError(), &e);
        }
    });
}

// A URL that cannot be read gives null, just like one whose document is not open.
SmartPtr<CDocument> FindOpenDocumentForFTPURL(CFURLRef url) {
    RemoteLocation location;
    if (RemoteLocationFromURL(url, &location) != noErr)
        return nullptr;
    return FindOpenDocumentForLocation(location);
}

namespace {

SmartPtr<CDocument> OpenRemoteLocation(TAEServerEvent* event, RemoteLocation location);

// The quiet flags make a missing parameter an empty string, which LocationOfEvent relies on for
// the optional ones.
std::string TextParameter(const CAERecord& parameters, AEKeyword key) {
    auto text = Adopt(parameters.CopyCFString(key, kAEFlagQuiet | kAEFlagCoercionQuiet));
    return text ? CFStringGetUTF8(text.Get()) : std::string();
}

// The location the event's parameters name; a name that could not stand in
// a URL of that server (so not be found again) is refused.
RemoteLocation LocationOfEvent(const CAERecord& parameters) {
    RemoteLocation location;
    location.sftp = parameters.GetBoolean('SFTP', false, kAEFlagQuiet | kAEFlagCoercionQuiet);
    location.host = TextParameter(parameters, 'FTPh');
    const SInt32 port = parameters.GetSInt32('Port', 0, kAEFlagQuiet | kAEFlagCoercionQuiet);
    // A port outside 1 to 65535 becomes 0, which a URL simply leaves out: 70000 is treated as if
    // no port had been given.
    location.port = port > 0 && port < 65536 ? unsigned(port) : 0;
    location.user = TextParameter(parameters, 'ArGU');
    location.password = TextParameter(parameters, 'ArGp');
    location.path = TextParameter(parameters, 'FTPc');
    RemoteLocation check;
    auto url = Adopt(CreateURLFromRemoteLocation(location, true, nullptr));
    if (!url || RemoteLocationFromURL(url.Get(), &check) != noErr || !check.SameItemAs(location))
        RaiseOSErr(CODE_LOCATION, paramErr);
    // The keychain is asked only after the location has passed that check, and only when the event
    // brought no password.
    if (location.password.empty())
        location.password = PasswordForRemoteLocation(location);
    return location;
}

void StoreFileOfEvent(TAEServerEvent& event, const RemoteLocation& location) {
    const CAERecord& parameters = CAERecord::Over(event.GetEvent());
    auto file = Adopt(parameters.CopyCFURL(keyDirectObject, 0));
    auto path = Adopt(file ? CFURLCopyFileSystemPath(file.Get(), kCFURLPOSIXPathStyle) : nullptr);
    if (!path || location.FileName().empty())
        RaiseOSErr(CODE_LOCATION, paramErr);
    const std::string local = CFStringGetUTF8(path.Get());
    SmartPtr<CFileTransferrer> transferrer = TransferrerFor(&event, location);
    CFileTransferClient* client = transferrer->GetClient();
    const std::string title = "Uploading \u201C" + location.FileName() + "\u201D to " + location.host;
    client->ThrowError(RunRemoteOperation(client, title, 0, [&]() -> OSStatus {
        // TransferrerFor may return a connection that is already up for this account. Only a new
        // one needs to log in.
        if (!transferrer->IsConnectedTo(location.sftp, location.host, location.port, location.user))
            if (OSStatus err = transferrer->Connect(location.host, location.port, location.user, location.password))
                return err;
        return client->PutFile(local, location.FolderPath(), location.FileName());
    }));
}

}  // namespace

void HandleRemoteFileEvent(TAEServerEvent& event) {
    // Starting from 0 makes an event whose ID cannot be read end in the same refusal as an unknown
    // one.
    AEEventID id = 0;
    AEGetAttributePtr(&event.GetEvent(), keyEventIDAttr, typeType, nullptr, &id, sizeof id, nullptr);
    if (id != 'Ftch' && id != 'Stor')
        RaiseOSErr(CODE_LOCATION, errAEEventNotHandled);
    const RemoteLocation location = LocationOfEvent(CAERecord::Over(event.GetEvent()));
    if (id == 'Stor') {
        StoreFileOfEvent(event, location);
        return;
    }
    OpenRemoteLocation(&event, location);
}

SmartPtr<CDocument> OpenRemoteURLEvent(TAEServerEvent* event, CFURLRef url) {
    RemoteLocation location;
    if (OSStatus err = RemoteLocationFromURL(url, &location))
        RaiseOSErr(CODE_LOCATION, err);
    // Looked up before the open so that the location carries the password into both the download
    // and the document made from it.
    location.password = PasswordForRemoteLocation(location);
    return OpenRemoteLocation(event, location);
}

namespace {

// The order matters: a folder is refused first, then the open documents are searched, and only
// then does network work begin. The location is taken by value, so it stays valid for the whole
// open whatever the caller does with its own.
SmartPtr<CDocument> OpenRemoteLocation(TAEServerEvent* event, RemoteLocation location) {
    if (location.FileName().empty())
        Refuse(location, "folders on servers cannot be browsed in this version of Quillet.");
    if (SmartPtr<CDocument> open = FindOpenDocumentForLocation(location)) {
        ShowDocument(open.Get());
        return open;
    }
    SmartPtr<CFileTransferrer> transferrer = TransferrerFor(event, location);
    std::string copyPath;
    // Only the download's failures are reworded with the URL. What OpenCopy raises later passes
    // through as it is.
    try {
        DownloadCopy(*transferrer, location, &copyPath);
    } catch (const Exception& e) {
        RaiseNamingTheLocation(e, location);
    }
    // Declared last and so destroyed first, while the location, transferrer and path it points to
    // still exist.
    StPendingRemoteDocument pending(location, transferrer.Get(), copyPath);
    return OpenCopy(copyPath, event);
}

}  // namespace
