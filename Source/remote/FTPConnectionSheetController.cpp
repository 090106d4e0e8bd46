/*
 * Asks for a server, account and path, and hands the caller's completion the matching URL, or
 * null. RunConnectionSheet makes the controller, SetUpDialog fills the controls, and Finish
 * answers once for both the sheet and the panel. In between, Fields is the common form: ReadFields
 * and ShowFields move it to and from the controls, CreateURLFromFields and FieldsFromURL to and
 * from a URL. Changes to the server, port, user or protocol also start a delayed password lookup,
 * which fAlive and fLookupGeneration keep from running too late or too often.
 */
#include "remote/FTPConnectionSheetController.h"

#include "Dispatch/Dispatch.h"
#include "HIToolbox/HIView.h"
#include "foundation/KeychainPasswords.h"

#include <cstdlib>

namespace {

using Self = FTPConnectionSheetController;

std::string Text(CFStringRef string) { return string ? CFStringGetUTF8(string) : std::string(); }

ObjectRef<CFStringRef> String(const std::string& text) { return Adopt(CFStringCreateWithUTF8(text)); }

// The host as typed, without anything after a ":" (SplitHostAndPort's host).
std::string HostPart(const std::string& typed) {
    const size_t first = typed.find_first_not_of(" \t");
    // A text of blanks alone gives npos, with which substr would throw. "  files :2121" is first
    // trimmed to "files :2121", then cut to "files ", and the loop below removes the last blank.
    const std::string trimmed = first == std::string::npos ? std::string() : typed.substr(first);
    const size_t colon = trimmed.find(':');
    std::string host = colon == std::string::npos ? trimmed : trimmed.substr(0, colon);
    while (!host.empty() && (host.back() == ' ' || host.back() == '\t'))
        host.pop_back();
    return host;
}

unsigned PortValue(const std::string& text) {
    // strtol stops at the first character that is no digit, so "2121x" gives 2121. Empty text,
    // "abc", "0" and "70000" all give 0, which means no usable port.
    const long value = std::strtol(text.c_str(), nullptr, 10);
    return value > 0 && value < 65536 ? unsigned(value) : 0;
}

}  // namespace

// The caller owns the returned URL. It is null without a host, or when the URL cannot be made or
// read back.
CFURLRef FTPConnectionSheetController::CreateURLFromFields(const Fields& fields) {
    RemoteLocation location;
    location.sftp = fields.sftp;
    location.host = HostPart(fields.host);
    if (location.host.empty())
        return nullptr;
    const unsigned port = PortValue(fields.port);
    // 0 stands for the protocol's default port, so a default typed out and a port left empty give
    // the same location. FieldsFromURL turns 0 back into the number.
    location.port = port == DefaultPort(fields.sftp) ? 0 : port;
    location.user = fields.user;
    location.password = fields.password;
    location.path = fields.path;
    OSStatus err = noErr;
    CFURLRef url = CreateURLFromRemoteLocation(location, true, &err);
    RemoteLocation check;  // a URL that would not read back as this server is no answer
    if (url && RemoteLocationFromURL(url, &check) != noErr) {
        CFRelease(url);
        return nullptr;
    }
    return url;
}

FTPConnectionSheetController::Fields FTPConnectionSheetController::FieldsFromURL(CFURLRef url) {
    Fields fields;
    RemoteLocation location;
    // A null or unreadable URL gives the empty default fields.
    if (!url || RemoteLocationFromURL(url, &location) != noErr)
        return fields;
    fields.sftp = location.sftp;
    fields.host = location.host;
    fields.port = std::to_string(location.port ? location.port : DefaultPort(location.sftp));
    fields.user = location.user;
    fields.password = PasswordForRemoteLocation(location);  // never asks
    fields.path = location.path;
    return fields;
}

OSStatus FTPConnectionSheetController::RunConnectionSheet(WindowRef parent, CFURLRef initialLocation,
                                                          Completion completion) {
    // Created with kXTNibDialogDeleteWhenDone, the controller is not deleted here, and nothing may
    // use the pointer once the dialog has ended. The answer comes through the completion; the
    // returned status only tells how the dialog ran.
    auto* controller = new Self(initialLocation, std::move(completion), parent != nullptr);
    return parent ? controller->BeginSheet(parent) : controller->RunModal();
}

FTPConnectionSheetController::FTPConnectionSheetController(CFURLRef initialLocation, Completion completion,
                                                           bool sheet)
    : XTNibDialogController(CFSTR("FTPConnect"), sheet ? CFSTR("Sheet") : CFSTR("Panel"),
                            kXTNibDialogDeleteWhenDone),
      fInitialLocation(initialLocation),
      fCompletion(std::move(completion)),
      fAlive(std::make_shared<bool>(true)) {}

OSStatus FTPConnectionSheetController::SetUpDialog(XTNibDialog* dialog) {
    fDialog = dialog;
    if (!dialog->GetControl(kSignature, kHostID) || !dialog->GetControl(kSignature, kPasswordID))
        return errUnknownControl;
    // These three fields, with the protocol, decide which password is looked up; the path and the
    // password itself do not.
    for (SInt32 id : {kHostID, kPortID, kUserID})
        InstallTextChangedHandler(kSignature, id);
    // Without a starting URL the dialog begins as plain FTP with that protocol's port.
    Fields initial;
    initial.port = std::to_string(DefaultPort(false));
    ShowFields(fInitialLocation ? FieldsFromURL(fInitialLocation.Get()) : initial);
    // Called by hand so that the button and the note fit the first values before the user changes
    // anything.
    FieldsChanged();
    return noErr;
}

FTPConnectionSheetController::Fields FTPConnectionSheetController::ReadFields() const {
    Fields fields;
    if (!fDialog)
        return fields;
    // Each copied string is adopted by a temporary that lives to the end of the statement, so Text
    // has made its own copy before the release.
    fields.host = Text(Adopt(fDialog->CopyControlCFString(kSignature, kHostID)).Get());
    fields.port = Text(Adopt(fDialog->CopyControlCFString(kSignature, kPortID)).Get());
    fields.user = Text(Adopt(fDialog->CopyControlCFString(kSignature, kUserID)).Get());
    fields.password = Text(Adopt(fDialog->CopyPasswordCFString(kSignature, kPasswordID)).Get());
    fields.path = Text(Adopt(fDialog->CopyControlCFString(kSignature, kPathID)).Get());
    ControlRef sftp = fDialog->GetControl(kSignature, kSFTPID);
    fields.sftp = sftp && GetControl32BitValue(sftp) != 0;
    return fields;
}

void FTPConnectionSheetController::ShowFields(const Fields& fields) {
    fDialog->SetControlCFString(kSignature, kHostID, String(fields.host).Get());
    fDialog->SetControlCFString(kSignature, kPortID, String(fields.port).Get());
    fDialog->SetControlCFString(kSignature, kUserID, String(fields.user).Get());
    fDialog->SetPasswordCFString(kSignature, kPasswordID, String(fields.password).Get());
    fDialog->SetControlCFString(kSignature, kPathID, String(fields.path).Get());
    if (ControlRef sftp = fDialog->GetControl(kSignature, kSFTPID))
        SetControl32BitValue(sftp, fields.sftp ? 1 : 0);
    // Remembered because ProtocolChanged needs the protocol the port field was filled for, and the
    // control then shows only the new one.
    fShownSFTP = fields.sftp;
}

// The OK button follows the server field; the note follows the protocol.
void FTPConnectionSheetController::FieldsChanged() {
    const Fields fields = ReadFields();
    fDialog->SetControlEnabled(kSignature, kConnectButtonID, !HostPart(fields.host).empty());
    fDialog->SetControlVisible(kSignature, kUnencryptedNoteID, !fields.sftp);
}

void FTPConnectionSheetController::ProtocolChanged() {
    Fields fields = ReadFields();
    if (fields.sftp == fShownSFTP)
        return;
    const unsigned port = PortValue(fields.port);
    // A port that was the old protocol's default changes to the new default, while one the user
    // chose, such as 2121, stays. fShownSFTP must be updated only after this comparison.
    const unsigned kept = port == DefaultPort(fShownSFTP) ? DefaultPort(fields.sftp) : port;
    fShownSFTP = fields.sftp;
    fDialog->SetControlCFString(kSignature, kPortID, String(std::to_string(kept)).Get());
}

OSStatus FTPConnectionSheetController::HandleCommand(XTNibDialog* dialog, HICommand* command) {
    if (command && command->commandID == kSFTPCommand) {
        // The port is settled first, since the lookup reads it from the field.
        ProtocolChanged();
        FieldsChanged();
        StartKeychainLookup();
        return noErr;
    }
    return XTNibDialogController::HandleCommand(dialog, command);
}

void FTPConnectionSheetController::ControlEvent(XTNibDialog*, OSType signature, SInt32 id, ControlRef) {
    if (signature != kSignature || !fDialog)
        return;
    FieldsChanged();
    if (id == kHostID || id == kPortID || id == kUserID)
        StartKeychainLookup();
}

// A burst of typing looks the password up once, kKeychainLookupDelay after the last key.
void FTPConnectionSheetController::StartKeychainLookup() {
    // Three quick keys give generations 1, 2 and 3. When the first two blocks run, the counter
    // already stands at 3, so they do nothing and only the third looks up.
    const unsigned generation = ++fLookupGeneration;
    std::weak_ptr<bool> alive = fAlive;
    dispatch_after(dispatch_time(DISPATCH_TIME_NOW, int64_t(kKeychainLookupDelay * 1e9)), dispatch_get_main_queue(),
                   [this, alive, generation] {
                       // The weak pointer is tested first, because the other two tests read
                       // members through this, which may be gone by then.
                       if (alive.lock() && generation == fLookupGeneration && fDialog)
                           DoKeychainLookup();
                   });
}

void FTPConnectionSheetController::DoKeychainLookup() {
    const Fields fields = ReadFields();
    RemoteLocation location;
    location.sftp = fields.sftp;
    location.host = HostPart(fields.host);
    location.user = fields.user;
    const unsigned port = PortValue(fields.port);
    location.port = port == DefaultPort(fields.sftp) ? 0 : port;
    // Without both a host and a user there is no account to look for, and an anonymous one needs
    // no stored password.
    if (location.host.empty() || location.user.empty() || IsAnonymousRemoteLocation(location))
        return;
    const std::string password = PasswordForRemoteLocation(location);
    // Finding nothing leaves what the user typed; a password found replaces it.
    if (!password.empty())
        fDialog->SetPasswordCFString(kSignature, kPasswordID, String(password).Get());
}

OSStatus FTPConnectionSheetController::ModalDialogEnded(XTNibDialog*, HICommand* command) {
    Finish(command);
    return noErr;
}

OSStatus FTPConnectionSheetController::SheetEnded(XTNibDialog*, HICommand* command) {
    Finish(command);
    return noErr;
}

void FTPConnectionSheetController::Finish(HICommand* command) {
    // Moved out first, so the completion can run only once.
    Completion completion = std::move(fCompletion);
    fCompletion = nullptr;
    ObjectRef<CFURLRef> url;
    // The fields must be read while fDialog is still set, for ReadFields gives empty fields
    // without it. Any command other than OK leaves url null.
    if (command && command->commandID == kHICommandOK)
        url = Adopt(CreateURLFromFields(ReadFields()));
    *fAlive = false;
    // Replacing the pointer drops the last owner of the old flag, so the weak pointers of lookups
    // still waiting expire at once, even while the controller exists.
    fAlive = std::make_shared<bool>(false);
    fDialog = nullptr;
    if (completion)
        completion(url.Get());
}
