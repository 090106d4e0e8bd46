#pragma once
// SFTPProtocol: the SSH File Transfer Protocol (version 3 framing; version 4
// offered) spoken over an SFTPTransport. One request is in flight at a time;
// each carries the next request id and its reply must carry the same id.
// The object keeps the server's version and extensions, the working and the
// home folder of the server side, and resolves "~" and relative paths itself
// before it sends them.
//
// Every operation answers a status: 0, a server status code (1 end of file,
// 2 no such file, 3 permission denied, 4 failure, 5 bad message, 6 no
// connection, 7 connection lost, 8 unsupported), or one of its own: 4 a reply
// id that differs, 5 a reply of another type or one that is cut short, 6
// INIT or VERSION could not be sent or read, 7 any other send or receive
// failed (the transport's code is then GetLastTransportError), 8 an
// operation the server's version lacks, 9 a handle-based request without a
// handle, 32767 a STATUS reply without its code. The object survives every
// failure; its owner decides whether to disconnect.

#include "remote/SFTPPackets.h"

#include <functional>
#include <string>
#include <vector>

enum : int {
    kSFTPStatusOK = 0,
    kSFTPStatusEOF = 1,
    kSFTPStatusNoSuchFile = 2,
    kSFTPStatusPermissionDenied = 3,
    kSFTPStatusFailure = 4,
    kSFTPStatusBadMessage = 5,
    kSFTPStatusNoConnection = 6,
    kSFTPStatusConnectionLost = 7,
    kSFTPStatusUnsupported = 8,
    kSFTPStatusNoHandle = 9,
    kSFTPStatusUnreadable = 32767,
};

// The open flags the client uses.
enum : uint32_t { kSFTPOpenRead = 0x1, kSFTPOpenWriteCreateTruncate = 0x1A, kSFTPOpenWriteCreateExclusive = 0x2A };

// The most bytes one READ asks for.
constexpr uint32_t kSFTPMaximumReadLength = 32768;

class SFTPProtocol {
public:
    // One directory entry: its name, its long name (empty from servers of
    // version 4 on) and its attributes; non-zero stops the listing.
    using EntryCallback = std::function<int(const std::string& name, const std::string& longName,
                                            const SFTPAttributes& attributes)>;

    explicit SFTPProtocol(const SFTPTransport& transport) : fTransport(transport) {}
    ~SFTPProtocol();
    SFTPProtocol(const SFTPProtocol&) = delete;
    SFTPProtocol& operator=(const SFTPProtocol&) = delete;

    // INIT and VERSION, then the home folder (REALPATH of ""), which becomes the working folder.
    int Initialize();
    void Reset();
    bool IsInitialized() const { return fState == kInitialized; }
    uint32_t GetVersion() const { return fServerVersion; }
    int GetLastTransportError() const { return fLastTransportError; }
    const std::string& GetWorkingDirectory() const { return fWorkingDirectory; }
    const std::string& GetHomeDirectory() const { return fHomeDirectory; }
    // Whether the server's VERSION named the extension (with any version text).
    bool HasExtension(const std::string& name) const;

    std::string ResolvePath(const std::string& path) const;

    int RealPath(const std::string& path, std::string& result);
    int ChangeDirectory(const std::string& path);
    int Open(std::string& handle, const std::string& path, uint32_t flags, const SFTPAttributes& attributes);
    // At most kSFTPMaximumReadLength bytes; *got is what came (0 with status 1 at the end).
    int Read(const std::string& handle, uint64_t offset, uint32_t length, void* buffer, uint32_t& got);
    int Write(const std::string& handle, uint64_t offset, uint32_t length, const void* data);
    // Reads pipelined: `count` requests of kSFTPMaximumReadLength bytes each from
    // the offset on, sent before any reply is read (in whatever order they
    // come). chunks[i] is what came for request i (empty at the end of the
    // file, *atEnd then true). Every reply is read even after a failure, so
    // the connection stays in step; the first failure is the result.
    int ReadChunks(const std::string& handle, uint64_t offset, uint32_t count, std::vector<std::string>& chunks,
                   bool* atEnd);
    // Writes the pieces pipelined, one after the other from the offset on.
    int WriteChunks(const std::string& handle, uint64_t offset, const std::vector<std::pair<const char*, uint32_t>>& pieces);
    // The handle is emptied whatever the reply.
    int Close(std::string& handle);
    int Remove(const std::string& path);
    int Rename(const std::string& oldPath, const std::string& newPath);
    // The rename that replaces an existing target in one step
    // ("posix-rename@openssh.com"); 8 when the server does not offer it.
    int PosixRename(const std::string& oldPath, const std::string& newPath);
    int Stat(const std::string& path, uint32_t flags, SFTPAttributes& attributes, bool follow);
    int SetStat(const std::string& path, const SFTPAttributes& attributes);
    int MakeDirectory(const std::string& path, const SFTPAttributes& attributes);
    int RemoveDirectory(const std::string& path);
    int ReadDirectory(const std::string& path, const EntryCallback& callback);

private:
    enum State { kFresh = 0, kInitialized = 2 };

    // Sends the packet with the next id (already appended by Begin).
    SFTPRequestPacket Begin(uint8_t type);
    int Send(const SFTPRequestPacket& packet, int extraLength = 0, const void* extraData = nullptr);
    // Reads the reply to the last request: its type, or a status on failure
    // (*status then set; the type is 0).
    uint8_t Receive(SFTPReplyPacket& reply, int* status);
    // Sends the request and reads its reply, which must be of the expected
    // type: 0, or the status that took its place.
    int Ask(const SFTPRequestPacket& packet, uint8_t expected, SFTPReplyPacket& reply);
    // A request answered by STATUS alone.
    int StatusRequest(const SFTPRequestPacket& packet, int extraLength = 0, const void* extraData = nullptr);
    // A request answered by HANDLE.
    int HandleRequest(const SFTPRequestPacket& packet, std::string& handle);
    // A request answered by NAME; the first name.
    int NameRequest(const SFTPRequestPacket& packet, std::string& name);
    int AttributesRequest(const SFTPRequestPacket& packet, SFTPAttributes& attributes);
    // Reads one reply to one of the `count` requests sent from the id `first`
    // on: its index (count when it answers none), its type (0 on failure).
    uint8_t ReceiveOneOf(int32_t first, uint32_t count, SFTPReplyPacket& reply, uint32_t* index, int* status);

    SFTPTransport fTransport;
    int32_t fRequestID = 0;
    uint32_t fServerVersion = 0;
    State fState = kFresh;
    int fLastTransportError = 0;
    std::string fWorkingDirectory;
    std::string fHomeDirectory;
    std::vector<std::string> fExtensions;
};
