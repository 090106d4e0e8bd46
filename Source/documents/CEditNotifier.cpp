/*
 * Tells a client application, by Apple event, when a document it follows is changed, saved or
 * closing. AttachEditNotifier makes a notifier and hands it to the document, whose broadcasts then
 * reach ListenToMessage; the flags given at creation pick which of them become events, and
 * SendNotice builds and sends each one. The client is known by its signature, and its token goes
 * back with every notice.
 */
#include "documents/CEditNotifier.h"

#include "CoreFoundation/CFNumber.h"
#include "CoreFoundation/NSLog.h"
#include "documents/CDocument.h"
#include "foundation/BroadcastMessages.h"
#include "foundation/ObjectRef.h"
#include "scripting/ProcessUtilities.h"

namespace {

constexpr AEEventClass kModificationNoticeClass = 'MMPR';
constexpr AEEventID kModificationNoticeID = 'SMod';
constexpr AEEventClass kDocumentNoticeClass = 'Q*lt';
constexpr AEEventID kSavedNoticeID = 'FMod';
constexpr AEEventID kClosedNoticeID = 'FCls';
constexpr AEKeyword kTokenKey = 'Tokn';
constexpr AEKeyword kMovedKey = 'New?';

// An event to the process, disposed with the holder.
class StNoticeEvent {
public:
    StNoticeEvent(pid_t pid, AEEventClass eventClass, AEEventID eventID) {
        SInt32 process = SInt32(pid);
        AEAddressDesc target;
        fStatus = AECreateDesc(typeKernelProcessID, &process, sizeof process, &target);
        // The address descriptor exists only if its creation succeeded, so it is used and disposed
        // in here; a failure stays in fStatus for the caller to check.
        if (fStatus == noErr) {
            fStatus = AECreateAppleEvent(eventClass, eventID, &target, kAutoGenerateReturnID, kAnyTransactionID,
                                         &fEvent);
            AEDisposeDesc(&target);
        }
    }
    ~StNoticeEvent() { AEDisposeDesc(&fEvent); }
    StNoticeEvent(const StNoticeEvent&) = delete;
    StNoticeEvent& operator=(const StNoticeEvent&) = delete;
    OSStatus Status() const { return fStatus; }
    AppleEvent* Get() { return &fEvent; }

private:
    // Starts as a null descriptor, so the destructor can dispose it even when no event was
    // created.
    AppleEvent fEvent{typeNull, nullptr};
    OSStatus fStatus;
};

}  // namespace

CEditNotifier::CEditNotifier(CDocument* document, UInt32 flags, OSType clientSignature, const AEDesc* token)
    : fDocument(document), fFlags(flags), fClientSignature(clientSignature), fToken{typeNull, nullptr} {
    // The notifier keeps its own duplicate, which the destructor disposes; a null token leaves
    // fToken at typeNull, and notices then go without one.
    if (token && token->descriptorType != typeNull)
        AEDuplicateDesc(token, &fToken);
    document->AddListener(this);
}

CEditNotifier::~CEditNotifier() { AEDisposeDesc(&fToken); }

void CEditNotifier::ListenToMessage(CFStringRef message, TObject*, void* param) {
    // Only a change to modified counts: the broadcast that clears the flag carries another value
    // and sends nothing.
    if ((fFlags & kEditNotifyModification) && CFEqual(message, kMsgDocStateChanged) &&
        param == kCFBooleanTrue) {
        SendNotice(kModificationNoticeClass, kModificationNoticeID, nullptr);
    } else if (CFEqual(message, kMsgDocumentSaved) && param) {
        const auto* record = static_cast<const DocumentSaveRecord*>(param);
        // A first save of an untitled document gives gaveNewFile 1 and wasUntitled 1, so moved is
        // false; a titled document saved to another file gives 1 and 0, so it is true.
        bool moved = record->gaveNewFile && !record->wasUntitled;
        if ((fFlags & kEditNotifyDisplayNewLocation) && record->gaveNewFile) {
            fDocument->SetDisplayPath(Adopt(fDocument->CopyLocationString()));
        }
        if (fFlags & kEditNotifySave)
            SendNotice(kDocumentNoticeClass, kSavedNoticeID, &moved);
    } else if ((fFlags & kEditNotifyClose) && CFEqual(message, kMsgDocumentClosing)) {
        SendNotice(kDocumentNoticeClass, kClosedNoticeID, nullptr);
    }
}

OSStatus CEditNotifier::SendNotice(AEEventClass eventClass, AEEventID eventID, const bool* movedFlag) {
    // Looked up for each notice, so a client that was relaunched under a new process ID is still
    // found.
    pid_t pid = GetPIDForCreatorCode(fClientSignature);
    OSStatus status = pid == 0 ? OSStatus(procNotFound) : noErr;
    if (status == noErr) {
        StNoticeEvent event(pid, eventClass, eventID);
        status = event.Status();
        if (status == noErr && fDocument->HasFile())
            status = fDocument->GetFileRecord().PutAsFileURLParam(event.Get(), keyDirectObject);
        if (status == noErr && fToken.descriptorType != typeNull)
            status = AEPutParamDesc(event.Get(), kTokenKey, &fToken);
        // A null pointer leaves the parameter out, while a pointer to false sends an explicit
        // false.
        if (status == noErr && movedFlag) {
            Boolean moved = *movedFlag;
            status = AEPutParamPtr(event.Get(), kMovedKey, typeBoolean, &moved, sizeof moved);
        }
        if (status == noErr)
            status = AESend(event.Get(), nullptr, kAENoReply | kAENeverInteract, kAENormalPriority,
                            kAEDefaultTimeout, nullptr, nullptr);
    }
    if (status != noErr)
        NSLog(NSSTR("The edit notice could not be sent to its client (%d)."), int(status));
    fLastSendStatus = status;
    return status;
}

CEditNotifier* AttachEditNotifier(CDocument* document, UInt32 flags, OSType clientSignature, const AEDesc* token) {
    if (!document)
        return nullptr;
    // The raw pointer is taken before the move empties the unique_ptr; the document owns the
    // notifier, so callers must not delete the result.
    auto notifier = std::make_unique<CEditNotifier>(document, flags, clientSignature, token);
    CEditNotifier* result = notifier.get();
    document->AdoptEditNotifier(std::move(notifier));
    return result;
}

void HandleExternalEditorEvent(const AppleEvent*) {}
