/*
 * Runs file operations on an SFTP server through an ssh command and a protocol object that talks
 * over its transport, and turns their results into OSStatus values with failure text. Connect
 * opens the pair and counts its users; the operations call Ready first, which reopens a connection
 * that ended while still in use. Results that matter go through Checked, which may drop the pair,
 * so fProtocol has to be tested again after a failure. Names are resolved against
 * fRememberedDirectory, which outlives a reconnect. Uploads are written under a fresh name, listed
 * in fLeftovers until it is renamed or removed.
 */
#include "remote/CSFTPClient.h"

#include "CoreFoundation/ModalAnswers.h"
#include "CoreServices/FileErrors.h"
#include "Dispatch/Dispatch.h"
#include "Foundation/NSURL.h"
#include "foundation/KeychainPasswords.h"
#include "scripting/ProcessUtilities.h"
#include "Posix/StFileDescriptor.h"
#include "foundation/CPrefManager.h"
#include "remote/RandomNames.h"
#include "foundation/Exception.h"
#include "remote/SFTPCommand.h"
#include "remote/SFTPProtocol.h"

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <new>
#include <regex>
#include <unistd.h>

namespace {

// Seconds without a byte moved before a request gives up, when the
// preference "SFTPConnectionTimeout" says nothing.
constexpr double kDefaultTimeOut = 60;
// Seconds between 1 January 1970 and 1 January 2001.
constexpr double kSecondsFrom1970To2001 = 978307200.0;
// Requests in flight at once for a transfer (each kSFTPMaximumReadLength bytes).
constexpr uint32_t kPipelinedChunks = 16;

double ConnectionTimeOut() {
    const CPrefManager* prefs = CPrefManager::Shared();
    // Without preferences, or with a value of 0 or less, the default applies.
    const SInt16 seconds = prefs ? prefs->GetShort(CFSTR("SFTPConnectionTimeout")) : 0;
    return seconds > 0 ? seconds : kDefaultTimeOut;
}

// The last line ssh wrote that says something (its "Permission denied ...").
std::string LastWords(const std::string& errorText) {
    // For "a\nb\r\n" the end is 2 and the line feed before it is at 1, so one character from 2 is
    // returned: "b". Without an earlier line feed the text is taken from its start.
    size_t end = errorText.find_last_not_of("\r\n ");
    if (end == std::string::npos)
        return {};
    const size_t start = errorText.rfind('\n', end);
    return errorText.substr(start == std::string::npos ? 0 : start + 1, end + 1 - (start == std::string::npos ? 0 : start + 1));
}

StFileDescriptor OpenLocalFile(const std::string& path, int flags) {
    return StFileDescriptor(::open(path.c_str(), flags | O_CLOEXEC));
}

// Reads errno, so it has to be called before anything else can change it.
OSStatus ErrnoStatus() { return kPOSIXErrorStatusBase + errno; }

// ssh refused a changed host key: the user may open the known_hosts file at
// the offending line (ssh's "Offending ... key in <file>:<line>") to mend it.
// Asked on the main thread, without holding up the connection's thread.
void OfferToEditKnownHosts(const std::string& errorText) {
    std::smatch found;
    static const std::regex offending("Offending.*? key in (.+):(\\d+)", std::regex::icase);
    std::string path;
    SInt32 line = 0;
    if (std::regex_search(errorText, found, offending)) {
        path = found[1].str();
        line = SInt32(std::atoi(found[2].str().c_str()));
    }
    // Path and line are captured by value, because the block runs after this function has
    // returned.
    dispatch_async(dispatch_get_main_queue(), [path, line] {
        ModalQuestion question;
        question.title = "Host key verification failed";
        question.informativeText =
            "The host key has changed for the remote host. Do you want to edit the \u201Cknown_hosts\u201D file now?";
        question.buttons = {"Edit", "Cancel"};
        question.cancelButton = 1;
        if (AskModalQuestion(question) != 0 || path.empty())
            return;
        auto text = Adopt(CFStringCreateWithUTF8(path));
        NSURL* file = NSURL::fileURLWithPath(const_cast<NSString*>(text.Get()), false);
        NSArray* files = file ? NSArray::arrayWithObject(file) : nullptr;
        if (files)
            SendOpenDocumentsEventToSelf(files, false, line);
    });
}

// Keeps a password the user typed for the account in the keychain, once the login worked.
void StoreTypedPassword(const std::string& host, const std::string& user, unsigned port, const std::string& typed) {
    if (typed.empty() || user.empty())
        return;
    auto server = Adopt(CFStringCreateWithUTF8(host));
    auto account = Adopt(CFStringCreateWithUTF8(user));
    auto password = Adopt(CFStringCreateWithUTF8(typed));
    if (server && account && password)
        SetInternetPassword(server.Get(), account.Get(), UInt16(port), kSecProtocolTypeSSH, password.Get());
}

}  // namespace

SmartPtr<CSFTPClient> CSFTPClient::New() {
    CSFTPClient* client = new (std::nothrow) CSFTPClient;
    if (!client)
        RaiseOSErr(CODE_LOCATION, memFullErr);
    return SmartPtr<CSFTPClient>(client);
}

CSFTPClient::~CSFTPClient() = default;

void CSFTPClient::Finalize() {
    CloseConnection();
    CFileTransferClient::Finalize();
}

// Ends the connection whatever the use count is. The protocol goes before the command whose
// transport it uses. The password is overwritten before it is cleared, since clear alone only
// resets the length. Host, user, remembered directory and leftovers stay.
void CSFTPClient::CloseConnection() {
    fProtocol.reset();
    fCommand.reset();
    fUseCount = 0;
    std::fill(fPassword.begin(), fPassword.end(), '\0');
    fPassword.clear();
}

OSStatus CSFTPClient::StatusForProtocolResult(int result) const {
    if (result == kSFTPStatusNoConnection || result == kSFTPStatusConnectionLost) {
        const int transport = fProtocol ? fProtocol->GetLastTransportError() : 0;
        // A transport error other than 0 and 255 says more than the bare loss of the connection,
        // so it replaces the result.
        if (transport != 0 && transport != 255)
            return transport;
    }
    // Server results are shifted into their own range, so 4 becomes kSFTPServerStatusBase + 4; 0
    // and results outside 1 to 13 pass unchanged.
    if (result >= 1 && result <= 13)
        return kSFTPServerStatusBase + result;
    return result;
}

// Maps a protocol result and cleans up after it. A lost connection drops the pair but keeps the
// use count and password, so that Ready can open it again. Success leaves the failure text as it
// was; other plain errors empty it, so old words are not shown with a new status.
OSStatus CSFTPClient::Checked(int result) {
    const OSStatus status = StatusForProtocolResult(result);
    if (status == kSFTPConnectionLostErr || status == kSFTPHostKeyChangedErr || status == userCanceledErr) {
        // Read now, because the command that holds the text is released below.
        const std::string words = fCommand ? LastWords(fCommand->GetErrorText()) : std::string();
        if (status == kSFTPHostKeyChangedErr && fCommand)
            OfferToEditKnownHosts(fCommand->GetErrorText());
        SetFailureText(words.empty() ? std::string() : "The SFTP connection to " + fHost + " ended: " + words);
        // The next operation opens the connection again.
        fProtocol.reset();
        fCommand.reset();
    } else if (status == kSFTPTimedOutErr) {
        SetFailureText("The SFTP server " + fHost + " did not answer in time.");
        // Gives up one use. With a count of 1 this closes the connection and wipes the password,
        // so Ready will not reopen it and a new Connect is needed. While Connect is still opening,
        // the count is 0 and this does nothing; Open then drops the pair itself.
        Disconnect();
    } else if (status != noErr) {
        SetFailureText({});
    }
    return status;
}

OSStatus CSFTPClient::Connect(const std::string& host, unsigned port, const std::string& user,
                              const std::string& password) {
    // A connection in use is shared: the arguments are not looked at, and this call needs its own
    // Disconnect.
    if (fUseCount > 0) {
        ++fUseCount;
        return noErr;
    }
    SetFailureText({});
    // Stored before Open, which takes no arguments and reads these members, now and when Ready
    // opens the connection again.
    fHost = host;
    fPort = port;
    fUser = user;
    fPassword = password;
    if (OSStatus status = Open()) {
        CloseConnection();
        return status;
    }
    fRememberedDirectory = fProtocol->GetWorkingDirectory();
    fUseCount = 1;
    const std::string typed = fCommand->TypedPassword();
    if (!typed.empty()) {
        fPassword = typed;  // for opening the connection again
        StoreTypedPassword(fHost, fUser, fPort, typed);
    }
    return noErr;
}

// Starts ssh and then the protocol on its transport. On failure both are released, so outside this
// method a non-null fProtocol means that the protocol was initialized. The use count is left to
// the callers.
OSStatus CSFTPClient::Open() {
    fCommand = std::make_unique<SFTPCommand>();
    fCommand->SetTimeOut(ConnectionTimeOut());
    fCommand->SetStopFlag(&fStopRequested);
    OSStatus status = fCommand->Start(fHost, fPort, fUser, fPassword);
    if (status == paramErr)
        SetFailureText("\u201C" + fHost + "\u201D cannot be used as the name of an SFTP server.");
    if (status == noErr) {
        fProtocol = std::make_unique<SFTPProtocol>(fCommand->Transport());
        status = Checked(fProtocol->Initialize());
    }
    if (status != noErr) {
        fProtocol.reset();
        fCommand.reset();
    }
    return status;
}

// Called before an operation touches fProtocol. It returns the given status when nobody is
// connected, so each caller chooses its own error for that case. When the count is above 0 but the
// pair is gone, it opens a new one without changing the count.
OSStatus CSFTPClient::Ready(OSStatus withoutConnection) {
    // ssh may have ended since the last operation; dropping the pair here makes the next step
    // reopen it.
    if (fUseCount > 0 && fCommand && fCommand->HasEnded()) {
        fProtocol.reset();
        fCommand.reset();
    }
    if (fUseCount > 0 && !fProtocol) {
        if (OSStatus status = Open())
            return status;
        // A new login does not know the earlier directory. A failure here is not reported;
        // JoinRemotePath still builds its paths from the remembered directory.
        if (!fRememberedDirectory.empty())
            fProtocol->ChangeDirectory(fRememberedDirectory);
        RemoveLeftovers();
    }
    return fProtocol ? noErr : withoutConnection;
}

OSStatus CSFTPClient::CloseHandle(std::string& handle) {
    // A time-out on the way may have closed the connection already.
    return fProtocol ? Checked(fProtocol->Close(handle)) : noErr;
}

OSStatus CSFTPClient::Disconnect() {
    // A call without a matching Connect does nothing, so the count does not go below 0.
    if (fUseCount > 0 && --fUseCount == 0)
        CloseConnection();
    return noErr;
}

// An empty directory stands for the remembered one. With "/srv" or "/srv/" the name "a.txt"
// becomes "/srv/a.txt", while "/etc/a" and "~/a" are returned as they are.
std::string CSFTPClient::JoinRemotePath(const std::string& directory, const std::string& name) const {
    const std::string& folder = directory.empty() ? fRememberedDirectory : directory;
    if (name.empty() || name.front() == '/' || name.front() == '~' || folder.empty())
        return name;
    return folder.back() == '/' ? folder + name : folder + "/" + name;
}

OSStatus CSFTPClient::ChangeDirectory(const std::string& path) {
    if (OSStatus err = Ready(kSFTPNoConnectionErr))
        return err;
    std::string answer;
    if (OSStatus status = Checked(fProtocol->RealPath(path, answer)))
        return status;
    if (OSStatus status = Checked(fProtocol->ChangeDirectory(answer)))
        return status;
    // Remembered only after both requests succeeded, so a failed change leaves the old directory
    // in force.
    fRememberedDirectory = answer;
    return noErr;
}

OSStatus CSFTPClient::GetCurrentDirectory(std::string* directory, bool refresh) {
    if (!directory)
        return paramErr;
    directory->clear();
    // A remembered directory is answered without a connection; only an empty one or a refresh asks
    // the server.
    if (fRememberedDirectory.empty() || refresh) {
        if (OSStatus err = Ready(kSFTPNoConnectionErr))
            return err;
        std::string answer;
        if (OSStatus status = Checked(fProtocol->RealPath(".", answer)))
            return status;
        fRememberedDirectory = answer;
    }
    if (fRememberedDirectory.empty())
        return kSFTPNoWorkingDirectoryErr;
    *directory = fRememberedDirectory;
    return noErr;
}

OSStatus CSFTPClient::GetFile(const std::string& localPath, const std::string& directory, const std::string& name,
                              int64_t) {
    if (localPath.empty() || name.empty())
        return paramErr;
    if (OSStatus err = Ready(memFullErr))
        return err;
    // There is no O_CREAT, so the local file has to exist already. It is emptied before the remote
    // file is opened.
    StFileDescriptor local = OpenLocalFile(localPath, O_WRONLY | O_TRUNC);
    if (!local.IsOpen())
        return ErrnoStatus();
    std::string handle;
    const std::string path = JoinRemotePath(directory, name);
    if (OSStatus status = Checked(fProtocol->Open(handle, path, kSFTPOpenRead, SFTPAttributes(SFTPAttributes::kTypeRegular))))
        return status;
    uint64_t offset = 0;
    OSStatus status = noErr;
    ResetByteCount();
    // Windows of pipelined reads until one finds the end right at its offset.
    std::vector<std::string> chunks;
    for (;;) {
        bool atEnd = false;
        if ((status = Checked(fProtocol->ReadChunks(handle, offset, kPipelinedChunks, chunks, &atEnd))) != noErr)
            break;
        // The chunks in order, up to the first short one: the next window starts right after it.
        uint64_t moved = 0;
        // If two full chunks are followed by one of 100 bytes, moved is two full lengths plus 100.
        // Chunks after the short one are dropped, because their offsets assumed it was full, and
        // are read again in the next window.
        for (const std::string& chunk : chunks) {
            // Tested before the write, so no byte beyond the limit reaches the local file.
            if (int64_t(offset + moved + chunk.size()) > fDownloadLimit) {
                status = TooLarge("a file");
                break;
            }
            if (::write(local.Get(), chunk.data(), chunk.size()) != ssize_t(chunk.size())) {
                status = ErrnoStatus();
                break;
            }
            moved += chunk.size();
            if (chunk.size() < kSFTPMaximumReadLength)
                break;
        }
        if (status != noErr)
            break;
        if (moved == 0) {
            // A server that answers with nothing, and no end, is not sending the file.
            if (!atEnd)
                status = StatusForProtocolResult(kSFTPStatusBadMessage);
            break;
        }
        offset += moved;
        CountBytes(int64_t(moved));
    }
    // The handle is closed after a failure too, but its status counts only when nothing failed
    // before it.
    const OSStatus closed = CloseHandle(handle);
    // Lets disk errors that surface late fail the download instead of passing as success.
    if (status == noErr && ::fsync(local.Get()) != 0)
        status = ErrnoStatus();
    return status ? status : closed;
}

// Writes a window of chunks at a time, pipelined.
OSStatus CSFTPClient::WriteLocalFileTo(int localFile, const std::string& handle) {
    std::vector<char> buffer(size_t(kPipelinedChunks) * kSFTPMaximumReadLength);
    uint64_t offset = 0;
    for (;;) {
        size_t filled = 0;
        // A read may return less than asked, so the window is filled in a loop until it is full or
        // the file ends.
        while (filled < buffer.size()) {
            const ssize_t n = ::read(localFile, buffer.data() + filled, buffer.size() - filled);
            if (n < 0 && errno == EINTR)
                continue;
            if (n < 0)
                return ErrnoStatus();
            if (n == 0)
                break;
            filled += size_t(n);
        }
        // Reached at the end of the file, and at once for an empty one, which leaves an empty
        // remote file.
        if (filled == 0)
            return noErr;
        std::vector<std::pair<const char*, uint32_t>> pieces;
        // The pieces point into the buffer, which must stay unchanged until WriteChunks returns.
        // Two full lengths plus 10 bytes make three pieces, the last of 10.
        for (size_t at = 0; at < filled; at += kSFTPMaximumReadLength)
            pieces.emplace_back(buffer.data() + at, uint32_t(std::min<size_t>(kSFTPMaximumReadLength, filled - at)));
        if (OSStatus status = Checked(fProtocol->WriteChunks(handle, offset, pieces)))
            return status;
        offset += filled;
        CountBytes(int64_t(filled));
    }
}

OSStatus CSFTPClient::PutFile(const std::string& localPath, const std::string& directory, const std::string& name) {
    if (localPath.empty() || name.empty())
        return paramErr;
    if (OSStatus err = Ready(memFullErr))
        return err;
    // Ready does this only after reopening, so it is repeated here for a connection that stayed
    // open.
    RemoveLeftovers();
    const std::string target = JoinRemotePath(directory, name);
    StFileDescriptor local = OpenLocalFile(localPath, O_RDONLY);
    if (!local.IsOpen())
        return ErrnoStatus();
    SFTPAttributes existing;
    uint32_t permissions = 0644;
    // Not passed through Checked, since a missing target is normal for a new file. Any failed Stat
    // counts as missing, and the permissions stay 0644.
    const bool targetExists = fProtocol->Stat(target, SFTPAttributes::kPermissions, existing, true) == kSFTPStatusOK;
    if (targetExists)
        existing.GetPermissions(&permissions);
    const std::string fresh = FreshNameBeside(target);
    SFTPAttributes attributes(SFTPAttributes::kTypeRegular);
    // The mask drops the file type bits: 0100644 becomes 0644.
    attributes.SetPermissions(permissions & 07777);
    std::string handle;
    // Exclusive creation fails if the fresh name is already taken, so no other file is
    // overwritten.
    if (OSStatus status = Checked(fProtocol->Open(handle, fresh, kSFTPOpenWriteCreateExclusive, attributes)))
        return status;
    fLeftovers.push_back(fresh);  // until it is renamed or removed
    OSStatus status = WriteLocalFileTo(local.Get(), handle);
    const OSStatus closed = CloseHandle(handle);
    if (status == noErr)
        status = closed;
    if (status == noErr && fProtocol) {
        // Set again by name, because a server may apply its umask to the mode given at creation.
        // The result is ignored, so a refusal does not fail the upload.
        SFTPAttributes mode(SFTPAttributes::kTypeRegular);
        mode.SetPermissions(permissions & 07777);
        fProtocol->SetStat(fresh, mode);
    }
    if (status == noErr)
        status = fProtocol ? ReplaceWith(fresh, target, targetExists) : OSStatus(kSFTPConnectionLostErr);
    // The name now belongs to nothing of ours; left in the list, it would be removed on the server
    // later.
    if (status == noErr)
        std::erase(fLeftovers, fresh);
    // After a failure this removes the partial file at once if the connection still stands;
    // otherwise its name waits for the next one.
    RemoveLeftovers();
    return status;
}

// Puts the uploaded file in the target's place so that the server always
// holds the old or the new file whole: in one step where the server can
// replace a file by renaming ("posix-rename@openssh.com"), else by moving the
// old file aside first, renaming the new one and only then removing the old.
OSStatus CSFTPClient::ReplaceWith(const std::string& fresh, const std::string& target, bool targetExists) {
    if (fProtocol->HasExtension("posix-rename@openssh.com")) {
        const int result = fProtocol->PosixRename(fresh, target);
        // A refusal is not reported here but falls through to the plain renames below.
        if (result == kSFTPStatusOK || !fProtocol)
            return Checked(result);
    }
    if (!targetExists)
        return Checked(fProtocol->Rename(fresh, target));
    const std::string aside = FreshNameBeside(target);
    if (OSStatus status = Checked(fProtocol->Rename(target, aside)))
        return status;
    if (OSStatus status = fProtocol ? Checked(fProtocol->Rename(fresh, target)) : OSStatus(kSFTPConnectionLostErr)) {
        if (fProtocol)
            fProtocol->Rename(aside, target);  // the old file back in its place
        return status;
    }
    // The new file is already in place, so a failure to remove the old one does not fail the
    // upload.
    if (fProtocol)
        fProtocol->Remove(aside);
    return noErr;
}

// Removes the partial uploads of earlier failures (those whose removal the
// broken connection kept from happening); names the server does not know go too.
void CSFTPClient::RemoveLeftovers() {
    std::vector<std::string> kept;
    for (const std::string& leftover : fLeftovers) {
        if (!fProtocol) {
            kept.push_back(leftover);
            continue;
        }
        // The raw result is used, because Checked could replace the failure text of the operation
        // being cleaned up after.
        const int result = fProtocol->Remove(leftover);
        if (result != kSFTPStatusOK && result != kSFTPStatusNoSuchFile)
            kept.push_back(leftover);
    }
    fLeftovers = std::move(kept);
}

OSStatus CSFTPClient::ListDirectory(const std::string& path, bool showHidden, std::vector<FTPItemRecord>* items) {
    if (!items)
        return paramErr;
    if (OSStatus err = Ready(memFullErr))
        return err;
    const bool showParent = CPrefManager::Shared() && CPrefManager::Shared()->GetBoolean(CFSTR("FTPShowParentDir"));
    std::string folder = path;
    if (folder.empty())
        if (OSStatus status = GetCurrentDirectory(&folder, false))
            return status;
    // Set by the callback, so that a listing cut short at the limit can be told from other results
    // of ReadDirectory.
    bool tooMany = false;
    const auto add = [&](const std::string& name, const std::string&, const SFTPAttributes& attributes) {
        if (items->size() >= kMaximumListingEntries) {
            tooMany = true;
            return 1;
        }
        if (!IsUsableListedName(name))
            return 0;
        // Names with a leading dot need showHidden, and "." and ".." need showParent as well. With
        // showHidden alone, ".profile" is listed and ".." is not.
        if (!name.empty() && name.front() == '.' && (!showHidden || (!showParent && (name == "." || name == ".."))))
            return 0;
        if (IsHiddenFromListings(name))
            return 0;
        FTPItemRecord item;
        item.name = name;
        uint32_t mode = 0;
        const bool hasMode = attributes.GetPermissions(&mode);
        // Keeps the nine access bits and sets the top four: 0x81A4 becomes 0xF1A4. The file type
        // is lost here and goes into the kind instead.
        if (hasMode)
            item.permissions = uint16_t((mode & 0x1FF) | 0xF000);
        switch (attributes.GetType()) {
        case SFTPAttributes::kTypeRegular: item.kind = FTPItemRecord::kFile; break;
        case SFTPAttributes::kTypeDirectory: item.kind = FTPItemRecord::kDirectory; break;
        case SFTPAttributes::kTypeSymbolicLink: item.kind = FTPItemRecord::kSymbolicLink; break;
        case SFTPAttributes::kTypeUnknown:
            // Without a stated type the top bits of the mode decide: 0x81A4 gives 0x8000, a file,
            // and 0x41ED gives 0x4000, a directory.
            item.kind = !hasMode                     ? FTPItemRecord::kUnknown
                        : (mode & 0xF000) == 0x8000 ? FTPItemRecord::kFile
                        : (mode & 0xF000) == 0xA000 ? FTPItemRecord::kSymbolicLink
                        : (mode & 0xF000) == 0x4000 ? FTPItemRecord::kDirectory
                                                    : FTPItemRecord::kUnknown;
            break;
        default: item.kind = FTPItemRecord::kUnknown;
        }
        uint64_t size = 0;
        // A size of -1 means that the server sent none.
        item.size = attributes.GetSize(&size) ? int64_t(size) : -1;
        int64_t modified = 0;
        // Unix seconds become seconds since 2001: 978307260 gives 60.
        if (attributes.GetModificationTime(&modified))
            item.date = double(modified) - kSecondsFrom1970To2001;
        items->push_back(std::move(item));
        return 0;
    };
    const int result = fProtocol->ReadDirectory(folder, add);
    // Comes before the result is checked, and empties the list so that a partial listing is not
    // taken for a whole one.
    if (tooMany) {
        items->clear();
        return TooLarge("a listing");
    }
    return Checked(result);
}

OSStatus CSFTPClient::DeleteFile(const std::string& name) {
    if (OSStatus err = Ready(memFullErr))
        return err;
    return Checked(fProtocol->Remove(JoinRemotePath({}, name)));
}

OSStatus CSFTPClient::Rename(const std::string& oldName, const std::string& newName) {
    if (OSStatus err = Ready(memFullErr))
        return err;
    if (oldName.empty())
        return paramErr;
    // JoinRemotePath would pass such a name through unchanged, so the item would not be renamed
    // relative to the remembered directory.
    if (newName.empty() || newName.front() == '/' || newName.front() == '~')
        return kSFTPBadRenameTargetErr;
    return Checked(fProtocol->Rename(JoinRemotePath({}, oldName), JoinRemotePath({}, newName)));
}

OSStatus CSFTPClient::SetPermissions(const std::string& name, int mode) {
    if (OSStatus err = Ready(memFullErr))
        return err;
    SFTPAttributes attributes(SFTPAttributes::kTypeRegular);
    // The mode is sent as given, without the mask that PutFile applies.
    attributes.SetPermissions(uint32_t(mode));
    return Checked(fProtocol->SetStat(JoinRemotePath({}, name), attributes));
}

OSStatus CSFTPClient::MakeDirectory(const std::string& name) {
    if (OSStatus err = Ready(memFullErr))
        return err;
    return Checked(fProtocol->MakeDirectory(JoinRemotePath({}, name), SFTPAttributes(SFTPAttributes::kTypeDirectory)));
}

// SFTP removes files and directories by separate requests, so DeleteFile cannot stand in for this.
OSStatus CSFTPClient::RemoveDirectory(const std::string& name) {
    if (OSStatus err = Ready(memFullErr))
        return err;
    return Checked(fProtocol->RemoveDirectory(JoinRemotePath({}, name)));
}
