#pragma once
// CSFTPClient: the SFTP client. Each connection is one SFTPCommand (the ssh
// child) and one SFTPProtocol speaking through it. The client keeps a copy
// of the server's working directory, turns the protocol's statuses into the
// program's (server status n is 22800 + n; the transport's own codes, such
// as kSFTPConnectionLostErr or kSFTPTimedOutErr, pass unchanged) and keeps
// what ssh said on standard error as the failure text of a failed connection.
// While it is in use, a connection that ended (ssh gone, the server closed
// it) is opened again by the next operation, with the same account.
//
// Downloads read to the end of the file whatever size was expected, so a
// file that grew since it was listed is never cut short (up to the client's
// download limit). Uploads go to a fresh name beside the target, carrying the
// target's permissions, and are renamed over it in one step
// ("posix-rename@openssh.com"); a server without that rename has the old file
// moved aside first, then the new one renamed and the old one removed. Either
// way the old or the new file is whole on the server at every moment. A
// partial copy is removed at once, or, when the connection broke, as soon as
// the client is connected again.
//
// Life: a TObject held by SmartPtr; Finalize ends the connection. Used on
// the main thread only.

#include "remote/CFileTransferClient.h"

#include <memory>

class SFTPCommand;
class SFTPProtocol;

enum : OSStatus {
    kSFTPServerStatusBase = 22800,  // plus the server's status code
    kSFTPNoConnectionErr = 22806,
    kSFTPBadRenameTargetErr = 22818,  // a new name that is empty or starts with "/" or "~"
    kSFTPNoWorkingDirectoryErr = 10003,
};

class CSFTPClient : public CFileTransferClient {
public:
    static SmartPtr<CSFTPClient> New();

    bool IsSFTP() const override { return true; }
    OSStatus Connect(const std::string& host, unsigned port, const std::string& user,
                     const std::string& password) override;
    OSStatus Disconnect() override;
    OSStatus ChangeDirectory(const std::string& path) override;
    OSStatus GetCurrentDirectory(std::string* directory, bool refresh) override;
    OSStatus PutFile(const std::string& localPath, const std::string& directory, const std::string& name) override;
    OSStatus GetFile(const std::string& localPath, const std::string& directory, const std::string& name,
                     int64_t expectedSize) override;
    OSStatus ListDirectory(const std::string& path, bool showHidden, std::vector<FTPItemRecord>* items) override;
    OSStatus DeleteFile(const std::string& name) override;
    OSStatus Rename(const std::string& oldName, const std::string& newName) override;
    OSStatus SetPermissions(const std::string& name, int mode) override;
    OSStatus MakeDirectory(const std::string& name) override;
    OSStatus RemoveDirectory(const std::string& name) override;

    // The program's status for a protocol status (0 stays 0).
    OSStatus StatusForProtocolResult(int result) const;
    // The directory (empty: the remembered one) and the name joined; a name
    // starting with "/" or "~" is the path itself.
    std::string JoinRemotePath(const std::string& directory, const std::string& name) const;

protected:
    CSFTPClient() = default;
    ~CSFTPClient() override;
    void Finalize() override;

private:
    void CloseConnection();
    // Starts ssh and the protocol with the kept account; both stay empty on failure.
    OSStatus Open();
    // While in use, opens the connection again when it ended; the status for
    // an operation without one (withoutConnection when not in use).
    OSStatus Ready(OSStatus withoutConnection);
    // The program's status for the protocol result; notes ssh's words when the connection went.
    OSStatus Checked(int result);
    OSStatus ReplaceWith(const std::string& fresh, const std::string& target, bool targetExists);
    void RemoveLeftovers();
    OSStatus WriteLocalFileTo(int localFile, const std::string& handle);
    // Closes the remote handle (nothing when the connection went meanwhile).
    OSStatus CloseHandle(std::string& handle);

    std::unique_ptr<SFTPCommand> fCommand;
    std::unique_ptr<SFTPProtocol> fProtocol;
    std::string fRememberedDirectory;
    std::string fHost, fUser;
    std::string fPassword;  // in memory only, for opening the connection again; wiped when it closes
    unsigned fPort = 0;
    std::vector<std::string> fLeftovers;  // partial uploads not yet removed from the server
};
