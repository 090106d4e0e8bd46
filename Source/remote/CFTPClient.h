#pragma once
// CFTPClient: the FTP client (RFC 959) over plain sockets: one control
// connection, and a passive data connection (EPSV, else PASV) for each
// listing and transfer, always in image type.
//
// Login: the user and password given to Connect; an anonymous login (no
// user, "ftp" or "anonymous") sends "anonymous" and, without a password,
// "guest@". The password is sent to the server and kept in memory for the
// life of the connection only; it is never logged. FTP itself carries it in
// the clear, as it carries the files.
//
// Nothing from outside changes what a command does: a name or path holding
// CR, LF or NUL is refused (paramErr) before anything is sent. A server
// reply of class 4 or 5 fails the operation with 22000 plus the reply's
// number (550 gives 22550), its text the failure text; a connection that
// breaks or stays silent longer than the time-out ("FTPConnectionTimeout",
// seconds) fails with kFTPConnectionLostErr and closes the connection; while
// the client is in use, the next operation logs in again and returns to the
// folder it was in.
//
// Uploads go to a fresh name beside the target and are renamed over it
// (RNFR/RNTO; where the server will not rename onto an existing name, the
// old file is moved aside first and removed last), so the old or the new
// file is whole on the server at every moment; the target's permissions, as
// its listing shows them, are given to the new file ("SITE CHMOD") where the
// server allows it. A partial copy is removed at once or after the next
// login. Downloads read to the end (up to the download limit); each reply is
// read within one time-out, however slowly its lines come.
//
// Life: a TObject held by SmartPtr; Finalize sends QUIT and closes. Main
// thread only; every operation blocks until it is done.

#include "Posix/StFileDescriptor.h"

#include <chrono>
#include <functional>
#include "remote/CFileTransferClient.h"

enum : OSStatus {
    kFTPReplyStatusBase = 22000,     // plus the number of a refusing reply
    kFTPConnectionLostErr = 22421,   // the control or data connection broke or timed out
};

class CFTPClient : public CFileTransferClient {
public:
    static SmartPtr<CFTPClient> New();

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

    // The directory (empty: the remembered one) and the name joined.
    std::string JoinRemotePath(const std::string& directory, const std::string& name) const;

protected:
    CFTPClient() = default;
    ~CFTPClient() override;
    void Finalize() override;

private:
    struct Reply {
        int code = 0;
        std::string text;
    };
    // Sends the command (refusing CR, LF and NUL) and reads its reply.
    OSStatus Command(const std::string& command, const std::string& argument, Reply* reply);
    // The command, which must be answered with a reply of class 2 (or 3 when allowed).
    OSStatus Expect(const std::string& command, const std::string& argument, bool intermediateAllowed = false);
    OSStatus ReadReply(Reply* reply);
    OSStatus ReadLine(std::string* line, std::chrono::steady_clock::time_point deadline);
    OSStatus TooLongReply();
    std::chrono::steady_clock::time_point Deadline() const;
    OSStatus ReplaceWith(const std::string& fresh, const std::string& target, bool targetExists);
    void RemoveLeftovers();
    OSStatus SendAll(int descriptor, const char* data, size_t length);
    OSStatus Refused(const Reply& reply);
    OSStatus Lost();
    // Opens a passive data connection.
    OSStatus OpenDataConnection(StFileDescriptor* data);
    // Runs a data command: opens the connection, sends the command, then
    // moves the bytes (into *received, or from the local file) and reads the end reply.
    OSStatus Transfer(const std::string& command, const std::string& argument, std::string* received,
                      int localFile, int localOutput);
    OSStatus CloseConnection();
    // Opens the control connection and logs in with the kept account.
    OSStatus LogIn();
    // While in use, logs in again (and returns to the remembered folder) when
    // the connection was lost; kFTPConnectionLostErr when not in use.
    OSStatus Ready();
    // Whether the server closed the control connection (or is closing it) since the last reply.
    bool ControlConnectionEnded() const;
    // The permissions the listing of the path shows; 0xFFFF when it shows no one entry.
    uint16_t ListedMode(const std::string& path);
    // Gives the file the permissions (SITE CHMOD); whether it has them now.
    bool GaveMode(const std::string& path, uint16_t mode);

    StFileDescriptor fControl;
    std::string fPending;  // bytes read past the last reply line
    std::string fHost, fUser;
    std::string fPassword;  // in memory only, for logging in again; wiped when the connection closes
    unsigned fPort = 0;
    std::string fRememberedDirectory;
    double fTimeOut = 30;
    std::vector<std::string> fLeftovers;  // partial uploads not yet removed from the server
};

// One reply of the server: its number and its text (every line of a multi-line one).
struct FTPReply {
    int code = 0;
    std::string text;
};
// The most a reply may hold, all its lines together.
constexpr size_t kMaximumReplyBytes = 64u << 10;
// Reads one reply through the line source (which answers 0 and the next line
// without its line break, or a status that ends the read): kFTPConnectionLostErr
// for a line that starts no reply, kFileTransferTooLargeErr past kMaximumReplyBytes.
OSStatus ReadFTPReply(const std::function<OSStatus(std::string* line)>& nextLine, FTPReply* reply);
// The port of a "229 ... (|||port|)" or "227 ... (h1,h2,h3,h4,p1,p2)" reply; 0 when there is none that is a port.
unsigned FTPPassivePort(int code, const std::string& text);
// The quoted directory of a "257" reply ("" stands for one '"'); empty when none.
std::string FTPQuotedDirectory(const std::string& text);

// The entries of a Unix "ls -l" listing (lines that are not entries are skipped).
std::vector<FTPItemRecord> ParseFTPListing(const std::string& listing, bool showHidden, bool showParent);
