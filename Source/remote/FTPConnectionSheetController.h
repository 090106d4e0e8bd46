#pragma once
// FTPConnectionSheetController: the sheet (or, without a parent window, the
// application-modal panel) in which the user names a server: server, port,
// user, password, SFTP and a path on the server (nib "FTPConnect",
// signature 'FTPc'). Its OK button ("Connect") is enabled only while the
// server field holds text. While FTP is chosen the sheet says that FTP sends
// the password and the files unencrypted.
//
// Filling: from the initial location (its password from the URL, the
// anonymous convention or the keychain, never asked for). As the user types
// the server, port or user, or switches protocol, the keychain's password for
// that account is looked up 0.15 s after the last change and fills the
// password field. Switching protocol turns the default port into the other
// protocol's default (21 FTP, 22 SFTP) and keeps any other port.
//
// Result: the completion gets one ftp or sftp URL holding everything,
// the password included (kept in memory only: the caller connects with it and
// stores it in the keychain or drops it), or null when the user cancelled.
// Connecting is the caller's business.
//
// Life: made by RunConnectionSheet, deletes itself after its dialog ended.
// Main thread.

#include "CoreFoundation/CFURL.h"
#include "remote/RemoteLocation.h"
#include "windows/XTNibDialogController.h"

#include <functional>

class FTPConnectionSheetController : public XTNibDialogController {
public:
    using Completion = std::function<void(CFURLRef url)>;  // null: cancelled; valid for the call

    enum : OSType { kSignature = 'FTPc', kSFTPCommand = 'SFTP' };
    enum : SInt32 {
        kHostID = 1, kPortID = 2, kUserID = 3, kPasswordID = 4, kSFTPID = 5, kPathID = 6,
        kConnectButtonID = 7, kCancelButtonID = 8, kUnencryptedNoteID = 9,
    };
    static constexpr double kKeychainLookupDelay = 0.15;

    // As a sheet on the parent, or application-modally without one (then it
    // returns once the completion has run). The run's status.
    static OSStatus RunConnectionSheet(WindowRef parent, CFURLRef initialLocation, Completion completion);

    // What the fields say, as the URL they make (with the password), or null.
    struct Fields {
        std::string host, port, user, password, path;
        bool sftp = false;
    };
    static CFURLRef CreateURLFromFields(const Fields& fields);
    static Fields FieldsFromURL(CFURLRef url);
    static unsigned DefaultPort(bool sftp) { return sftp ? 22 : 21; }

private:
    FTPConnectionSheetController(CFURLRef initialLocation, Completion completion, bool sheet);
    OSStatus SetUpDialog(XTNibDialog* dialog) override;
    OSStatus HandleCommand(XTNibDialog* dialog, HICommand* command) override;
    void ControlEvent(XTNibDialog* dialog, OSType signature, SInt32 id, ControlRef control) override;
    OSStatus ModalDialogEnded(XTNibDialog* dialog, HICommand* command) override;
    OSStatus SheetEnded(XTNibDialog* dialog, HICommand* command) override;

    Fields ReadFields() const;
    void ShowFields(const Fields& fields);
    void FieldsChanged();
    void ProtocolChanged();
    void StartKeychainLookup();
    void DoKeychainLookup();
    void Finish(HICommand* command);

    ObjectRef<CFURLRef> fInitialLocation;
    Completion fCompletion;
    XTNibDialog* fDialog = nullptr;  // while it runs
    bool fShownSFTP = false;         // the protocol the port field was last set for
    unsigned fLookupGeneration = 0;  // the latest change; a lookup for an older one is dropped
    std::shared_ptr<bool> fAlive;    // false once the controller is gone (a lookup may still be queued)
};
