/*
 * Builds, frames and parses SFTP packets and converts file attributes to and from their wire form.
 * A request grows by the append calls and SendSFTPPacket puts the length before it; ReadSFTPPacket
 * fills a reply, whose fields Take cuts from the body while moving one shared position forward.
 * Fields carry no tags, so they must be read in the order they were written, and Encode and Decode
 * must change together. Both choose between two layouts by the protocol version, with 4 as the
 * border.
 */
#include "remote/SFTPPackets.h"

#include <cstring>

// The highest byte goes first: 0x00010203 is appended as 00 01 02 03.
void SFTPRequestPacket::AppendUInt32(uint32_t value) {
    for (int shift = 24; shift >= 0; shift -= 8)
        AppendByte(uint8_t(value >> shift));
}

void SFTPRequestPacket::AppendUInt64(uint64_t value) {
    AppendUInt32(uint32_t(value >> 32));
    AppendUInt32(uint32_t(value));
}

void SFTPRequestPacket::AppendBytes(const void* data, size_t length) {
    fBytes.append(static_cast<const char*>(data), length);
}

void SFTPRequestPacket::AppendString(const std::string& bytes) {
    AppendUInt32(uint32_t(bytes.size()));
    fBytes += bytes;
}

void SFTPReplyPacket::SetBody(std::string body) {
    fBody = std::move(body);
    fPosition = 0;
    fBad = false;
}

// fPosition never passes the body's size, so the subtraction cannot wrap. With 2 bytes left, a
// call for 4 fails and moves to the end, so that later fields do not pick up the leftovers. An
// empty body fails without being marked bad, which keeps a missing reply apart from a damaged one.
// The pointer handed out holds only until the body is replaced.
bool SFTPReplyPacket::Take(size_t count, const char** bytes) {
    if (fBody.size() - fPosition < count) {
        fBad = fBad || HasBody();
        fPosition = fBody.size();
        return false;
    }
    *bytes = fBody.data() + fPosition;
    fPosition += count;
    return true;
}

uint8_t SFTPReplyPacket::ReadByte() {
    const char* bytes = nullptr;
    if (!HasBody())
        return 255;
    return Take(1, &bytes) ? uint8_t(bytes[0]) : 0;
}

uint32_t SFTPReplyPacket::ReadUInt32() {
    const char* bytes = nullptr;
    if (!Take(4, &bytes))
        return 0;
    uint32_t value = 0;
    for (int i = 0; i < 4; ++i)
        value = value << 8 | uint8_t(bytes[i]);
    return value;
}

// The high half is read in its own statement because C++ does not fix which operand of | is
// evaluated first; in one expression the halves could be swapped.
uint64_t SFTPReplyPacket::ReadUInt64() {
    const uint64_t high = ReadUInt32();
    return high << 32 | ReadUInt32();
}

// An unreadable length counts as 0 and gives an empty string; one beyond the rest of the body
// fails in Take before a string of that size is made.
std::string SFTPReplyPacket::ReadString() {
    const uint32_t length = ReadUInt32();
    const char* bytes = nullptr;
    if (!Take(length, &bytes))
        return {};
    return std::string(bytes, length);
}

// HasBody is tested too because reading from an empty body does not set the bad mark; the 0 it
// yields is the protocol's code for success.
uint32_t SFTPReplyPacket::ReadStatusCode() {
    const uint32_t code = ReadUInt32();
    return IsBad() || !HasBody() ? 32767 : code;
}

int SendSFTPPacket(const SFTPRequestPacket& packet, const SFTPTransport& transport, int extraLength,
                   const void* extraData) {
    if (!transport.write)
        return -50;  // paramErr
    const std::string& bytes = packet.Bytes();
    const bool hasExtra = extraData && extraLength > 0;
    std::string frame;
    // The length counts the packet and the extra bytes but not its own four: 9 packet bytes with
    // 100 of data give 109, sent as 00 00 00 6D, and a first write of 13 bytes. The data follows
    // in a second write without being copied into the frame.
    const uint32_t total = uint32_t(bytes.size()) + uint32_t(hasExtra ? extraLength : 0);
    for (int shift = 24; shift >= 0; shift -= 8)
        frame.push_back(char(total >> shift));
    frame += bytes;
    if (int err = transport.write(frame.data(), int(frame.size()), transport.context))
        return err;
    return hasExtra ? transport.write(extraData, extraLength, transport.context) : 0;
}

int ReadSFTPPacket(SFTPReplyPacket& reply, const SFTPTransport& transport) {
    // Emptied first, so that a failure below leaves no fields of an earlier reply to be read.
    reply.SetBody({});
    if (!transport.read)
        return -50;  // paramErr
    unsigned char header[4];
    int got = 0;
    if (int err = transport.read(header, 4, &got, transport.context))
        return err;
    const uint32_t length = uint32_t(header[0]) << 24 | uint32_t(header[1]) << 16 | uint32_t(header[2]) << 8 | header[3];
    if (length > kSFTPMaximumReplyLength)
        return kSFTPReplyTooLongErr;
    std::string body(length, '\0');
    if (length > 0)
        if (int err = transport.read(body.data(), int(length), &got, transport.context))
            return err;
    reply.SetBody(std::move(body));
    return 0;
}

void SFTPAttributes::SetSize(uint64_t size) {
    fSize = size;
    fFlags |= kSize;
}

void SFTPAttributes::SetPermissions(uint32_t permissions) {
    fPermissions = permissions;
    fFlags |= kPermissions;
}

void SFTPAttributes::SetModificationTime(int64_t seconds, uint32_t nanoseconds) {
    fModificationTime = seconds;
    fFlags |= kModificationTime;
    // Only 1 to 999999999 raises the subsecond flag, which covers all the times of a packet: in
    // the modern layout each then takes 12 bytes instead of 8.
    if (nanoseconds >= 1 && nanoseconds <= 999999999) {
        fModificationNanoseconds = nanoseconds;
        fFlags |= kSubsecondTimes;
    }
}

bool SFTPAttributes::GetSize(uint64_t* size) const {
    if (!(fFlags & kSize))
        return false;
    *size = fSize;
    return true;
}

bool SFTPAttributes::GetPermissions(uint32_t* permissions) const {
    if (!(fFlags & kPermissions))
        return false;
    *permissions = fPermissions;
    return true;
}

bool SFTPAttributes::GetAccessTime(int64_t* seconds) const {
    if (!(fFlags & kAccessTime))
        return false;
    *seconds = fAccessTime;
    return true;
}

bool SFTPAttributes::GetModificationTime(int64_t* seconds) const {
    if (!(fFlags & kModificationTime))
        return false;
    *seconds = fModificationTime;
    return true;
}

void SFTPAttributes::Encode(SFTPRequestPacket& packet, uint32_t version) const {
    const bool modern = version >= 4;
    // Fields the layout lacks are masked out before the flag word is written, since the reader
    // learns from that word alone which fields follow. The tests below therefore use flags, not
    // fFlags.
    const uint32_t flags =
        modern ? fFlags & ~kUIDAndGID
               : fFlags & ~(kCreationTime | kModificationTime | kAccessControl | kOwnerAndGroup | kSubsecondTimes);
    packet.AppendUInt32(flags);
    if (modern)
        packet.AppendByte(fType);
    if (flags & kSize)
        packet.AppendUInt64(fSize);
    if (flags & kUIDAndGID) {
        packet.AppendUInt32(fUID);
        packet.AppendUInt32(fGID);
    }
    if (flags & kOwnerAndGroup) {
        packet.AppendString(fOwner);
        packet.AppendString(fGroup);
    }
    if (flags & kPermissions)
        packet.AppendUInt32(fPermissions);
    const auto appendTime = [&](int64_t seconds, uint32_t nanoseconds) {
        packet.AppendUInt64(uint64_t(seconds));
        if (flags & kSubsecondTimes)
            packet.AppendUInt32(nanoseconds);
    };
    // Before version 4 this one flag stands for a pair of 32-bit times, access first, then
    // modification.
    if (flags & kAccessTime) {
        if (modern)
            appendTime(fAccessTime, fAccessNanoseconds);
        else {
            packet.AppendUInt32(uint32_t(fAccessTime));
            packet.AppendUInt32(uint32_t(fModificationTime));
        }
    }
    if (flags & kCreationTime)
        appendTime(fCreationTime, fCreationNanoseconds);
    if (flags & kModificationTime)
        appendTime(fModificationTime, fModificationNanoseconds);
    if (flags & kAccessControl) {
        packet.AppendUInt32(uint32_t(fAccessControl.size()));
        for (const SFTPAccessControlEntry& entry : fAccessControl) {
            packet.AppendUInt32(entry.type);
            packet.AppendUInt32(entry.flags);
            packet.AppendUInt32(entry.mask);
            packet.AppendString(entry.who);
        }
    }
    if (flags & kExtended) {
        packet.AppendUInt32(uint32_t(fExtensions.size()));
        for (const auto& [type, data] : fExtensions) {
            packet.AppendString(type);
            packet.AppendString(data);
        }
    }
}

void SFTPAttributes::Decode(SFTPReplyPacket& reply, uint32_t version) {
    const bool modern = version >= 4;
    fFlags = reply.ReadUInt32();
    // The older layout has no type byte, so fType keeps the value it had.
    if (modern)
        fType = reply.ReadByte();
    if (fFlags & kSize)
        fSize = reply.ReadUInt64();
    if (!modern && (fFlags & kUIDAndGID)) {
        fUID = reply.ReadUInt32();
        fGID = reply.ReadUInt32();
    }
    if (modern && (fFlags & kOwnerAndGroup)) {
        fOwner = reply.ReadString();
        fGroup = reply.ReadString();
    }
    if (fFlags & kPermissions)
        fPermissions = reply.ReadUInt32();
    const auto readTime = [&](int64_t* seconds, uint32_t* nanoseconds) {
        *seconds = int64_t(reply.ReadUInt64());
        if (fFlags & kSubsecondTimes)
            *nanoseconds = reply.ReadUInt32();
    };
    if (fFlags & kAccessTime) {
        if (modern)
            readTime(&fAccessTime, &fAccessNanoseconds);
        else {
            fAccessTime = reply.ReadUInt32();
            fModificationTime = reply.ReadUInt32();
            // The second time came under the access-time flag; marking it here lets
            // GetModificationTime answer for the older layout as well.
            fFlags |= kModificationTime;
        }
    }
    if (modern && (fFlags & kCreationTime))
        readTime(&fCreationTime, &fCreationNanoseconds);
    if (modern && (fFlags & kModificationTime))
        readTime(&fModificationTime, &fModificationNanoseconds);
    if (modern && (fFlags & kAccessControl)) {
        const uint32_t count = reply.ReadUInt32();
        // The count is the server's word and may be as high as 4294967295, so IsBad ends the loop
        // once the body runs out. The entry being read at that point is still added, with 0 or
        // empty for what was missing.
        for (uint32_t i = 0; i < count && !reply.IsBad(); ++i) {
            SFTPAccessControlEntry entry;
            entry.type = reply.ReadUInt32();
            entry.flags = reply.ReadUInt32();
            entry.mask = reply.ReadUInt32();
            entry.who = reply.ReadString();
            fAccessControl.push_back(std::move(entry));
        }
    }
    if (fFlags & kExtended) {
        const uint32_t count = reply.ReadUInt32();
        // Each pair takes at least 8 bytes, the lengths of two empty strings, so the body's size
        // bounds this loop in the same way.
        for (uint32_t i = 0; i < count && !reply.IsBad(); ++i) {
            std::string type = reply.ReadString();
            std::string data = reply.ReadString();
            fExtensions.emplace_back(std::move(type), std::move(data));
        }
    }
}
