/*
 * Turns file operations into SFTP request packets and their replies into status numbers. An
 * operation resolves its paths, starts a packet with Begin, which stamps the next request id, and
 * passes it to a helper chosen by the reply it expects; the helper sends it and reads that reply.
 * ReadChunks and WriteChunks instead send a run of requests and match the replies by id through
 * ReceiveOneOf. Initialize has to come first, since the version, extensions and folders it learns
 * shape later requests.
 */
#include "remote/SFTPProtocol.h"

#include <algorithm>

namespace {

enum : uint8_t {
    kInit = 1, kVersion = 2, kOpen = 3, kClose = 4, kRead = 5, kWrite = 6, kLStat = 7, kSetStat = 9,
    kOpenDir = 11, kReadDir = 12, kRemove = 13, kMakeDir = 14, kRemoveDir = 15, kRealPath = 16, kStat = 17,
    kRename = 18, kExtended = 200,
    kStatusReply = 101, kHandleReply = 102, kDataReply = 103, kNameReply = 104, kAttributesReply = 105,
};

constexpr uint32_t kOfferedVersion = 4;

// Adds a slash only where one is missing: "/srv" and "a" give "/srv/a", "/" and "etc" give "/etc".
// An empty folder leaves rest alone, so a relative path does not become absolute.
std::string JoinPath(const std::string& folder, const std::string& rest) {
    if (folder.empty() || folder.back() == '/')
        return folder + rest;
    return folder + "/" + rest;
}

}  // namespace

SFTPProtocol::~SFTPProtocol() {
    if (fState != kFresh)
        Reset();
}

// Sends nothing to the server. Emptying the folders matters to a later Initialize, because
// ResolvePath passes "" through untouched only while fWorkingDirectory is empty.
void SFTPProtocol::Reset() {
    fWorkingDirectory.clear();
    fHomeDirectory.clear();
    fState = kFresh;
}

bool SFTPProtocol::HasExtension(const std::string& name) const {
    return std::find(fExtensions.begin(), fExtensions.end(), name) != fExtensions.end();
}

// Works on the text alone and leaves "." and ".." to the server. With home "/home/u" and working
// folder "/srv", "~/x" becomes "/home/u/x" and "x" becomes "/srv/x". "~bob" matches neither tilde
// test and is joined like any relative name, giving "/srv/~bob".
std::string SFTPProtocol::ResolvePath(const std::string& path) const {
    if (path == "~" || path == "~/")
        return fHomeDirectory;
    if (path.size() > 2 && path.compare(0, 2, "~/") == 0)
        return JoinPath(fHomeDirectory, path.substr(2));
    if (fWorkingDirectory.empty() || (!path.empty() && path.front() == '/'))
        return path;
    return JoinPath(fWorkingDirectory, path);
}

int SFTPProtocol::Initialize() {
    // INIT and VERSION carry a version number where other packets carry a request id, so this
    // exchange bypasses Begin and Receive.
    SFTPRequestPacket init(kInit);
    init.AppendUInt32(kOfferedVersion);
    if ((fLastTransportError = SendSFTPPacket(init, fTransport)) != 0)
        return kSFTPStatusNoConnection;
    SFTPReplyPacket reply;
    if ((fLastTransportError = ReadSFTPPacket(reply, fTransport)) != 0)
        return kSFTPStatusNoConnection;
    if (reply.ReadByte() != kVersion)
        return kSFTPStatusBadMessage;
    fServerVersion = reply.ReadUInt32();
    if (reply.IsBad())
        return kSFTPStatusBadMessage;
    fExtensions.clear();
    // The extension pairs run to the end of the packet without a count, so reading past the end is
    // the normal way out and the incomplete pair is dropped. The value is read though not kept, or
    // the next name would be taken from the wrong place.
    while (!reply.IsBad()) {
        std::string name = reply.ReadString();
        reply.ReadString();
        if (reply.IsBad() || name.empty())
            break;
        fExtensions.push_back(std::move(name));
    }
    fState = kInitialized;
    // A local copy, so a failed REALPATH leaves both folders as they were.
    std::string home;
    if (int status = RealPath("", home))
        return status;
    fHomeDirectory = home;
    fWorkingDirectory = home;
    return kSFTPStatusOK;
}

SFTPRequestPacket SFTPProtocol::Begin(uint8_t type) {
    SFTPRequestPacket packet(type);
    packet.AppendUInt32(uint32_t(++fRequestID));
    return packet;
}

int SFTPProtocol::Send(const SFTPRequestPacket& packet, int extraLength, const void* extraData) {
    fLastTransportError = SendSFTPPacket(packet, fTransport, extraLength, extraData);
    return fLastTransportError ? kSFTPStatusConnectionLost : kSFTPStatusOK;
}

// Fits only when the request begun last is the one outstanding. A STATUS reply is folded into
// *status and returned as type 0, so type 0 with status 0 is the server's plain OK. For another
// type the reply is left just behind the id, where the body starts.
uint8_t SFTPProtocol::Receive(SFTPReplyPacket& reply, int* status) {
    *status = kSFTPStatusOK;
    if ((fLastTransportError = ReadSFTPPacket(reply, fTransport)) != 0) {
        *status = kSFTPStatusConnectionLost;
        return 0;
    }
    const uint8_t type = reply.ReadByte();
    const uint32_t id = reply.ReadUInt32();
    if (reply.IsBad()) {
        *status = kSFTPStatusBadMessage;
        return 0;
    }
    if (id != uint32_t(fRequestID)) {
        *status = kSFTPStatusFailure;
        return 0;
    }
    if (type == kStatusReply) {
        *status = int(reply.ReadStatusCode());
        return 0;
    }
    return type;
}

int SFTPProtocol::StatusRequest(const SFTPRequestPacket& packet, int extraLength, const void* extraData) {
    if (int status = Send(packet, extraLength, extraData))
        return status;
    SFTPReplyPacket reply;
    int status = 0;
    // A non-zero type is a well-formed reply of another kind, such as HANDLE. Type 0 covers a
    // STATUS reply and a failed receive alike, and status holds the outcome of either.
    if (Receive(reply, &status) != 0)
        return kSFTPStatusBadMessage;
    return status;
}

int SFTPProtocol::Ask(const SFTPRequestPacket& packet, uint8_t expected, SFTPReplyPacket& reply) {
    if (int status = Send(packet))
        return status;
    int status = 0;
    const uint8_t type = Receive(reply, &status);
    if (status)
        return status;
    // A STATUS of OK where a handle or data was due arrives as type 0 with status 0. It fails this
    // comparison, so callers do not read a body that is not there.
    return type == expected ? kSFTPStatusOK : kSFTPStatusBadMessage;
}

int SFTPProtocol::HandleRequest(const SFTPRequestPacket& packet, std::string& handle) {
    SFTPReplyPacket reply;
    if (int status = Ask(packet, kHandleReply, reply))
        return status;
    handle = reply.ReadString();
    return reply.IsBad() ? kSFTPStatusBadMessage : kSFTPStatusOK;
}

int SFTPProtocol::NameRequest(const SFTPRequestPacket& packet, std::string& name) {
    SFTPReplyPacket reply;
    if (int status = Ask(packet, kNameReply, reply))
        return status;
    const uint32_t count = reply.ReadUInt32();
    std::string first = reply.ReadString();
    if (reply.IsBad() || count == 0)
        return kSFTPStatusBadMessage;
    name = std::move(first);
    return kSFTPStatusOK;
}

int SFTPProtocol::AttributesRequest(const SFTPRequestPacket& packet, SFTPAttributes& attributes) {
    SFTPReplyPacket reply;
    if (int status = Ask(packet, kAttributesReply, reply))
        return status;
    // The attribute layout differs between protocol versions, hence the server's version. Decoding
    // fills the caller's object directly, so its contents count only when the result is 0.
    attributes.Decode(reply, fServerVersion);
    return reply.IsBad() ? kSFTPStatusBadMessage : kSFTPStatusOK;
}

int SFTPProtocol::RealPath(const std::string& path, std::string& result) {
    SFTPRequestPacket packet = Begin(kRealPath);
    packet.AppendString(ResolvePath(path));
    return NameRequest(packet, result);
}

// An empty path goes home without asking the server. Otherwise the server's answer is stored, not
// the text given, so later relative paths build on a resolved folder.
int SFTPProtocol::ChangeDirectory(const std::string& path) {
    if (path.empty()) {
        fWorkingDirectory = fHomeDirectory;
        return kSFTPStatusOK;
    }
    std::string answer;
    if (int status = RealPath(path, answer))
        return status;
    fWorkingDirectory = answer;
    return kSFTPStatusOK;
}

int SFTPProtocol::Open(std::string& handle, const std::string& path, uint32_t flags,
                       const SFTPAttributes& attributes) {
    SFTPRequestPacket packet = Begin(kOpen);
    packet.AppendString(ResolvePath(path));
    packet.AppendUInt32(flags);
    attributes.Encode(packet, fServerVersion);
    return HandleRequest(packet, handle);
}

// The buffer needs room for the smaller of length and 32768 bytes. A call for 100000 bytes asks
// for 32768, so a caller wanting more repeats with the offset advanced by got.
int SFTPProtocol::Read(const std::string& handle, uint64_t offset, uint32_t length, void* buffer, uint32_t& got) {
    got = 0;
    if (handle.empty())
        return kSFTPStatusNoHandle;
    length = std::min(length, kSFTPMaximumReadLength);
    SFTPRequestPacket packet = Begin(kRead);
    packet.AppendString(handle);
    packet.AppendUInt64(offset);
    packet.AppendUInt32(length);
    SFTPReplyPacket reply;
    if (int status = Ask(packet, kDataReply, reply))
        return status;
    const std::string data = reply.ReadString();
    // More than was asked for is a lying server, not data.
    if (reply.IsBad() || data.size() > length)
        return kSFTPStatusBadMessage;
    std::copy(data.begin(), data.end(), static_cast<char*>(buffer));
    got = uint32_t(data.size());
    return kSFTPStatusOK;
}

// The unsigned subtraction tests both ends of the id range at once. With first 11 and count 4, id
// 13 gives index 2, id 15 gives 4 and is refused, and id 10 wraps to 4294967295 and is refused
// too. Unlike Receive, it leaves the code of a STATUS reply for the caller to read.
uint8_t SFTPProtocol::ReceiveOneOf(int32_t first, uint32_t count, SFTPReplyPacket& reply, uint32_t* index,
                                   int* status) {
    *status = kSFTPStatusOK;
    *index = count;
    if ((fLastTransportError = ReadSFTPPacket(reply, fTransport)) != 0) {
        *status = kSFTPStatusConnectionLost;
        return 0;
    }
    const uint8_t type = reply.ReadByte();
    const uint32_t id = reply.ReadUInt32();
    if (reply.IsBad() || id - uint32_t(first) >= count) {
        *status = kSFTPStatusBadMessage;
        return 0;
    }
    *index = id - uint32_t(first);
    return type;
}

int SFTPProtocol::ReadChunks(const std::string& handle, uint64_t offset, uint32_t count,
                             std::vector<std::string>& chunks, bool* atEnd) {
    chunks.assign(count, std::string());
    *atEnd = false;
    if (handle.empty())
        return kSFTPStatusNoHandle;
    // Begin hands out consecutive ids, so request i has the id first + i. No other request may
    // start on this object until the last reply is in.
    const int32_t first = fRequestID + 1;
    for (uint32_t i = 0; i < count; ++i) {
        SFTPRequestPacket packet = Begin(kRead);
        packet.AppendString(handle);
        // Widened before multiplying: at i = 131072 a 32-bit product would wrap to 0. The offsets
        // are fixed in advance, so a chunk that comes back short leaves a gap before the next one.
        packet.AppendUInt64(offset + uint64_t(i) * kSFTPMaximumReadLength);
        packet.AppendUInt32(kSFTPMaximumReadLength);
        if (int status = Send(packet))
            return status;
    }
    std::vector<bool> answered(count, false);
    int result = kSFTPStatusOK;
    for (uint32_t n = 0; n < count; ++n) {
        SFTPReplyPacket reply;
        uint32_t index = 0;
        int status = kSFTPStatusOK;
        const uint8_t type = ReceiveOneOf(first, count, reply, &index, &status);
        if (status == kSFTPStatusConnectionLost)
            return status;
        // The status test must come first: for a refused id, index equals count and
        // answered[index] would lie outside the vector.
        if (status != kSFTPStatusOK || answered[index]) {
            return kSFTPStatusBadMessage;  // out of step: the connection cannot go on
        }
        answered[index] = true;
        if (type == kStatusReply) {
            // End of file is not a failure here, since a run may reach beyond the end. OK is
            // refused because a READ has to bring data. The loop goes on after an error code to
            // collect the replies still due.
            const int code = int(reply.ReadStatusCode());
            if (code == kSFTPStatusEOF)
                *atEnd = true;
            else if (result == kSFTPStatusOK)
                result = code == kSFTPStatusOK ? kSFTPStatusBadMessage : code;
        } else if (type == kDataReply) {
            chunks[index] = reply.ReadString();
            // More than was asked for is a lying server, not data.
            if ((reply.IsBad() || chunks[index].size() > kSFTPMaximumReadLength) && result == kSFTPStatusOK)
                result = kSFTPStatusBadMessage;
        } else if (result == kSFTPStatusOK) {
            result = kSFTPStatusBadMessage;
        }
    }
    return result;
}

// Pieces are laid end to end: from offset 1000, pieces of 300 and 500 bytes go to 1000 and 1300. A
// refused piece does not stop the others, so after an error any part of the range may have been
// written.
int SFTPProtocol::WriteChunks(const std::string& handle, uint64_t offset,
                              const std::vector<std::pair<const char*, uint32_t>>& pieces) {
    if (handle.empty())
        return kSFTPStatusNoHandle;
    const int32_t first = fRequestID + 1;
    for (const auto& [data, length] : pieces) {
        SFTPRequestPacket packet = Begin(kWrite);
        packet.AppendString(handle);
        packet.AppendUInt64(offset);
        // Only the length goes into the packet; the bytes follow from the caller's memory as extra
        // data.
        packet.AppendUInt32(length);
        if (int status = Send(packet, int(length), data))
            return status;
        offset += length;
    }
    const uint32_t count = uint32_t(pieces.size());
    std::vector<bool> answered(count, false);
    int result = kSFTPStatusOK;
    for (uint32_t n = 0; n < count; ++n) {
        SFTPReplyPacket reply;
        uint32_t index = 0;
        int status = kSFTPStatusOK;
        const uint8_t type = ReceiveOneOf(first, count, reply, &index, &status);
        if (status == kSFTPStatusConnectionLost)
            return status;
        if (status != kSFTPStatusOK || answered[index] || type != kStatusReply)
            return kSFTPStatusBadMessage;
        answered[index] = true;
        const int code = int(reply.ReadStatusCode());
        if (code != kSFTPStatusOK && result == kSFTPStatusOK)
            result = code;
    }
    return result;
}

int SFTPProtocol::Write(const std::string& handle, uint64_t offset, uint32_t length, const void* data) {
    if (handle.empty())
        return kSFTPStatusNoHandle;
    SFTPRequestPacket packet = Begin(kWrite);
    packet.AppendString(handle);
    packet.AppendUInt64(offset);
    packet.AppendUInt32(length);
    return StatusRequest(packet, int(length), data);
}

int SFTPProtocol::Close(std::string& handle) {
    if (handle.empty())
        return kSFTPStatusNoHandle;
    SFTPRequestPacket packet = Begin(kClose);
    packet.AppendString(handle);
    // Must follow AppendString, which still needs the handle. A second Close then returns
    // kSFTPStatusNoHandle without sending anything.
    handle.clear();
    return StatusRequest(packet);
}

int SFTPProtocol::Remove(const std::string& path) {
    SFTPRequestPacket packet = Begin(kRemove);
    packet.AppendString(ResolvePath(path));
    return StatusRequest(packet);
}

int SFTPProtocol::Rename(const std::string& oldPath, const std::string& newPath) {
    if (fServerVersion < 2)
        return kSFTPStatusUnsupported;
    SFTPRequestPacket packet = Begin(kRename);
    packet.AppendString(ResolvePath(oldPath));
    packet.AppendString(ResolvePath(newPath));
    return StatusRequest(packet);
}

int SFTPProtocol::PosixRename(const std::string& oldPath, const std::string& newPath) {
    static const std::string kName = "posix-rename@openssh.com";
    if (!HasExtension(kName))
        return kSFTPStatusUnsupported;
    SFTPRequestPacket packet = Begin(kExtended);
    packet.AppendString(kName);
    packet.AppendString(ResolvePath(oldPath));
    packet.AppendString(ResolvePath(newPath));
    return StatusRequest(packet);
}

int SFTPProtocol::Stat(const std::string& path, uint32_t flags, SFTPAttributes& attributes, bool follow) {
    SFTPRequestPacket packet = Begin(follow ? kStat : kLStat);
    packet.AppendString(ResolvePath(path));
    // Servers before version 4 do not expect this field, so for them flags has no effect.
    if (fServerVersion >= 4)
        packet.AppendUInt32(flags);
    return AttributesRequest(packet, attributes);
}

int SFTPProtocol::SetStat(const std::string& path, const SFTPAttributes& attributes) {
    SFTPRequestPacket packet = Begin(kSetStat);
    packet.AppendString(ResolvePath(path));
    attributes.Encode(packet, fServerVersion);
    return StatusRequest(packet);
}

int SFTPProtocol::MakeDirectory(const std::string& path, const SFTPAttributes& attributes) {
    SFTPRequestPacket packet = Begin(kMakeDir);
    packet.AppendString(ResolvePath(path));
    attributes.Encode(packet, fServerVersion);
    return StatusRequest(packet);
}

int SFTPProtocol::RemoveDirectory(const std::string& path) {
    SFTPRequestPacket packet = Begin(kRemoveDir);
    packet.AppendString(ResolvePath(path));
    return StatusRequest(packet);
}

// Opens the folder, asks for batches of names until the server reports end of file, then closes
// the handle. Entries reach the callback as they are decoded, so those delivered before a failure
// are not taken back. A non-zero answer from the callback ends the listing with status 4.
int SFTPProtocol::ReadDirectory(const std::string& path, const EntryCallback& callback) {
    SFTPRequestPacket open = Begin(kOpenDir);
    open.AppendString(ResolvePath(path));
    std::string handle;
    if (int status = HandleRequest(open, handle))
        return status;
    int result = kSFTPStatusOK;
    while (result == kSFTPStatusOK) {
        SFTPRequestPacket next = Begin(kReadDir);
        next.AppendString(handle);
        SFTPReplyPacket reply;
        if ((result = Ask(next, kNameReply, reply)) != 0)
            break;
        const uint32_t count = reply.ReadUInt32();
        for (uint32_t i = 0; i < count && result == kSFTPStatusOK; ++i) {
            const std::string name = reply.ReadString();
            // The long name sits between name and attributes up to version 3; reading it for a
            // later version would shift all that follows.
            const std::string longName = fServerVersion <= 3 ? reply.ReadString() : std::string();
            SFTPAttributes attributes;
            attributes.Decode(reply, fServerVersion);
            if (reply.IsBad())
                result = kSFTPStatusBadMessage;
            else if (callback(name, longName, attributes) != 0)
                result = kSFTPStatusFailure;
        }
    }
    if (result == kSFTPStatusEOF)
        result = kSFTPStatusOK;
    // Reached however the loop ended. Its status is dropped, so the caller sees the result of the
    // listing itself.
    Close(handle);
    return result;
}
