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
// Threads: a client is used by one thread at a time: the main thread, or the
// worker a RemoteTransfer runs it on while the main thread goes on. Only
// RequestStop and BytesMoved may be called from another thread meanwhile.
// Every wait on the server is bounded in time; a stop request ends the
// operation at its next wait with userCanceledErr (and the connection,
// which the next operation opens again).
//
// Bounds: no reply, listing or download may grow past its limit (below); one
// that does fails with kFileTransferTooLargeErr and a failure text saying so.
//
// Every operation returns when the work is
// done and answers a status (0, userCanceledErr, paramErr, fnfErr,
// memFullErr, or the client's own); the text of the last failure, when the
// server or the transport said more than the status, is GetFailureText (it
// never holds a password). ThrowError raises a status as the program's
// standard exception, with that text as its message.

#include "foundation/CBroadcaster.h"
#include "foundation/SmartPtr.h"
#include "foundation/TObject.h"

#include <atomic>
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
// Whether a listed name can stand for an item of the folder: not empty, no
// "/" or NUL (so no listed name can point into another folder).
bool IsUsableListedName(const std::string& name);

enum : OSStatus {
    kFileTransferTooLargeErr = 22430,  // a reply, listing or download past its limit
};

// The largest listing, in entries and (for the text of an FTP listing) bytes.
constexpr size_t kMaximumListingEntries = 1000000;
constexpr size_t kMaximumListingBytes = 256u << 20;
// The largest download unless the client is told otherwise (SetDownloadLimit).
constexpr int64_t kDefaultDownloadLimit = int64_t(2) << 30;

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

    // Any thread: asks the running operation to stop; ClearStop makes the
    // client usable again (RunRemoteOperation does that before each operation).
    void RequestStop() { fStopRequested = true; }
    bool StopRequested() const { return fStopRequested; }
    void ClearStop() { fStopRequested = false; }
    // Any thread: bytes moved by the running transfer so far.
    int64_t BytesMoved() const { return fBytesMoved; }
    void SetDownloadLimit(int64_t bytes) { fDownloadLimit = bytes; }
    int64_t DownloadLimit() const { return fDownloadLimit; }

    bool IsConnected() const { return fUseCount > 0; }
    int GetUseCount() const { return fUseCount; }
    const std::string& GetFailureText() const { return fFailureText; }

protected:
    CFileTransferClient() = default;
    ~CFileTransferClient() override = default;
    void SetFailureText(std::string text) { fFailureText = std::move(text); }
    // The status and failure text of a limit passed.
    OSStatus TooLarge(const std::string& what);
    void CountBytes(int64_t bytes) { fBytesMoved += bytes; }
    void ResetByteCount() { fBytesMoved = 0; }

    int16_t fUseCount = 0;
    std::atomic<bool> fStopRequested{false};
    std::atomic<int64_t> fBytesMoved{0};
    int64_t fDownloadLimit = kDefaultDownloadLimit;

private:
    std::string fFailureText;
};
