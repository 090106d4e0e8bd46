#pragma once
// CEditNotifier: tells the program that handed a document over for editing
// (the client, known by its signature) what becomes of it. Flags: 1 sends a
// 'MMPR'/'SMod' notice when the document becomes changed, 2 a 'Q*lt'/'FMod'
// notice after each save ('New?' true when the save moved it to another
// file), 4 a 'Q*lt'/'FCls' notice when it closes, 8 makes a new save location
// the document's display path. Each notice carries the document's file as
// '----' (when it has one) and the client's token as 'Tokn'.
//
// The client is found among the running applications by its signature
// (GetPIDForCreatorCode) and addressed by its process ID; a client that is
// not running gets no notice: the send answers procNotFound, which is logged
// and kept as the last status.

#include "AppleEvents/AESend.h"
#include "foundation/CListener.h"

class CDocument;

enum : UInt32 {
    kEditNotifyModification = 1,
    kEditNotifySave = 2,
    kEditNotifyClose = 4,
    kEditNotifyDisplayNewLocation = 8,
};

class CEditNotifier : public CListener {
public:
    // Listens to the document; the token (null for none) is copied.
    CEditNotifier(CDocument* document, UInt32 flags, OSType clientSignature, const AEDesc* token);
    ~CEditNotifier() override;

    void ListenToMessage(CFStringRef message, TObject* object, void* param) override;

    UInt32 GetFlags() const { return fFlags; }
    OSType GetClientSignature() const { return fClientSignature; }
    // The status of the last notice sent (0 before any).
    OSStatus GetLastSendStatus() const { return fLastSendStatus; }
    // Sends one notice now; answers the send's status.
    OSStatus SendNotice(AEEventClass eventClass, AEEventID eventID, const bool* movedFlag);

private:
    CDocument* fDocument;
    UInt32 fFlags;
    OSType fClientSignature;
    AEDesc fToken;
    OSStatus fLastSendStatus = noErr;
};

// Makes a notifier for the document; the document keeps it until it goes.
// Null for a null document.
CEditNotifier* AttachEditNotifier(CDocument* document, UInt32 flags, OSType clientSignature, const AEDesc* token);

// The events of the external-editor protocol (class 'KAHL'); they need no
// answer from this program, which takes them and answers 0.
void HandleExternalEditorEvent(const AppleEvent* event);
