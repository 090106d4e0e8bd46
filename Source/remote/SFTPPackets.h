#pragma once
// The packets of the SSH File Transfer Protocol and the file attributes they
// carry. On the wire each packet is a big-endian uint32 length, the type
// byte, (but for INIT and VERSION) the request id, then the fields; strings
// are a uint32 length and the bytes.
//
// SFTPRequestPacket is a growing byte vector that starts with its type byte.
// SFTPReplyPacket holds one packet read from the stream and is read field by
// field; a field that runs past the end of the body reads as 0 or empty and
// marks the packet bad (IsBad), so a short or lying reply is never read past
// its end: the protocol turns a bad reply into the status "bad message".
// SFTPAttributes holds attributes in the shape of version 4 and writes and
// reads them in the layout of the server's version.
//
// Nothing here raises; the transport calls answer 0 or an error number.

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

// The byte stream the protocol talks over. Read returns only once length
// bytes arrived, or with an error.
struct SFTPTransport {
    void* context = nullptr;
    int (*write)(const void* data, int length, void* context) = nullptr;
    int (*read)(void* buffer, int length, int* got, void* context) = nullptr;
};

// The longest reply accepted; a longer one is refused before room is taken for it.
constexpr uint32_t kSFTPMaximumReplyLength = 34000;
// The status ReadSFTPPacket answers for a longer reply.
constexpr int kSFTPReplyTooLongErr = 14;

class SFTPRequestPacket {
public:
    explicit SFTPRequestPacket(uint8_t type) { AppendByte(type); }
    void AppendByte(uint8_t value) { fBytes.push_back(char(value)); }
    void AppendUInt32(uint32_t value);
    void AppendUInt64(uint64_t value);
    void AppendBytes(const void* data, size_t length);
    void AppendString(const std::string& bytes);
    const std::string& Bytes() const { return fBytes; }

private:
    std::string fBytes;
};

class SFTPReplyPacket {
public:
    // Replaces the body (the position goes to its start).
    void SetBody(std::string body);
    bool HasBody() const { return !fBody.empty(); }
    // 255 for a packet without a body.
    uint8_t ReadByte();
    uint32_t ReadUInt32();
    uint64_t ReadUInt64();
    std::string ReadString();
    // A status code; 32767 when there is none to read.
    uint32_t ReadStatusCode();
    // A field read past the end of the body.
    bool IsBad() const { return fBad; }

private:
    bool Take(size_t count, const char** bytes);
    std::string fBody;
    size_t fPosition = 0;
    bool fBad = false;
};

// Writes the length, the packet and the extra bytes (a WRITE's data).
int SendSFTPPacket(const SFTPRequestPacket& packet, const SFTPTransport& transport, int extraLength = 0,
                   const void* extraData = nullptr);
// Reads one packet into the reply.
int ReadSFTPPacket(SFTPReplyPacket& reply, const SFTPTransport& transport);

struct SFTPAccessControlEntry {
    uint32_t type = 0, flags = 0, mask = 0;
    std::string who;
};

class SFTPAttributes {
public:
    enum : uint32_t {
        kSize = 0x1,
        kUIDAndGID = 0x2,
        kPermissions = 0x4,
        kAccessTime = 0x8,
        kCreationTime = 0x10,
        kModificationTime = 0x20,
        kAccessControl = 0x40,
        kOwnerAndGroup = 0x80,
        kSubsecondTimes = 0x100,
        kExtended = 0x80000000,
    };
    enum : uint8_t { kTypeRegular = 1, kTypeDirectory = 2, kTypeSymbolicLink = 3, kTypeUnknown = 5 };

    explicit SFTPAttributes(uint8_t type = kTypeUnknown) : fType(type) {}

    void SetSize(uint64_t size);
    void SetPermissions(uint32_t permissions);
    void SetModificationTime(int64_t seconds, uint32_t nanoseconds = 0);

    uint32_t GetFlags() const { return fFlags; }
    uint8_t GetType() const { return fType; }
    bool GetSize(uint64_t* size) const;
    bool GetPermissions(uint32_t* permissions) const;
    bool GetAccessTime(int64_t* seconds) const;
    bool GetModificationTime(int64_t* seconds) const;
    size_t CountExtensions() const { return fExtensions.size(); }

    void Encode(SFTPRequestPacket& packet, uint32_t version) const;
    void Decode(SFTPReplyPacket& reply, uint32_t version);

private:
    uint32_t fFlags = 0;
    uint8_t fType;
    uint64_t fSize = 0;
    uint32_t fUID = 0, fGID = 0;
    std::string fOwner, fGroup;
    uint32_t fPermissions = 0;
    int64_t fAccessTime = 0, fCreationTime = 0, fModificationTime = 0;
    uint32_t fAccessNanoseconds = 0, fCreationNanoseconds = 0, fModificationNanoseconds = 0;
    std::vector<SFTPAccessControlEntry> fAccessControl;
    std::vector<std::pair<std::string, std::string>> fExtensions;
};
