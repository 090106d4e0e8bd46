#pragma once
// CFileTransferClient: one connection to a file server, whatever its
// protocol. The remote-document code and the dialogs talk to a server only
// through these operations; CSFTPClient is the SFTP one.
//
// Connections are counted: the first Connect opens the connection, each
// further Connect adds a use, each Disconnect takes one away and the last
// one closes it. Paths are "/"-separated UTF-8; a name is taken relative to
// the directory argument, or (for the single-name operations) to the
// remembered working directory.
//
// Every operation is called on the main thread, returns when the work is
// done and answers a status (0, userCanceledErr, paramErr, fnfErr,
// memFullErr, or the client's own); the text of the last failure, when the
// server or the transport said more than the status, is GetFailureText (it
// never holds a password). ThrowError raises a status as the program's
// standard exception, with that text as its message.

#include "foundation/CBroadcaster.h"
#include "foundation/SmartPtr.h"
#include "foundation/TObject.h"

#include <cstdint>
#include <string>
#include <vector>

// One entry of a directory listing.
struct FTPItemRecord {
    enum Kind : int { kDirectory = 1, kFile = 3, kSymbolicLink = 4, kUnknown = -1 };
    int kind = kUnknown;
    double date = 0;       // seconds since 1 January 2001 GMT; 0 unknown
    int64_t size = -1;     // -1 unknown
    uint16_t permissions = 0;
    uint32_t itemFlags = 0;
    std::string name;
};

// Whether a listing leaves the name out (project files and file groups).
bool IsHiddenFromListings(const std::string& name);

class CFileTransferClient : public TObject, public CBroadcaster {
public:
    virtual bool IsSFTP() const { return false; }
    virtual OSStatus Connect(const std::string& host, unsigned port, const std::string& user,
                             const std::string& password) = 0;
    virtual OSStatus Disconnect() = 0;
    virtual OSStatus ChangeDirectory(const std::string& path) = 0;
    virtual OSStatus GetCurrentDirectory(std::string* directory, bool refresh) = 0;
    // Uploads the local file's bytes under the name in the directory (empty: the current one).
    virtual OSStatus PutFile(const std::string& localPath, const std::string& directory, const std::string& name) = 0;
    // Downloads into the local file, which must exist and is overwritten.
    virtual OSStatus GetFile(const std::string& localPath, const std::string& directory, const std::string& name,
                             int64_t expectedSize) = 0;
    virtual OSStatus ListDirectory(const std::string& path, bool showHidden, std::vector<FTPItemRecord>* items) = 0;
    virtual OSStatus DeleteFile(const std::string& name) = 0;
    virtual OSStatus Rename(const std::string& oldName, const std::string& newName) = 0;
    virtual OSStatus SetPermissions(const std::string& name, int mode) = 0;
    virtual OSStatus MakeDirectory(const std::string& name) = 0;
    virtual OSStatus RemoveDirectory(const std::string& name) = 0;
    // 0 returns; any other status is raised with the failure text.
    virtual void ThrowError(OSStatus status);

    bool IsConnected() const { return fUseCount > 0; }
    int GetUseCount() const { return fUseCount; }
    const std::string& GetFailureText() const { return fFailureText; }

protected:
    CFileTransferClient() = default;
    ~CFileTransferClient() override = default;
    void SetFailureText(std::string text) { fFailureText = std::move(text); }

    int16_t fUseCount = 0;

private:
    std::string fFailureText;
};
