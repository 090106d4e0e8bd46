// The SFTP packets and protocol against a scripted server: the bytes each
// request puts on the wire and what each reply is taken as.

#include "remote/SFTPProtocol.h"

#include <gtest/gtest.h>

#include <cstring>
#include <deque>

namespace {

// A server that records what it was sent and answers from a queue of packets.
class ScriptedServer {
public:
    // The transport carries this object's address as its context, so a ScriptedServer must stay
    // where it was built for as long as a protocol uses it.
    ScriptedServer() {
        fTransport.context = this;
        fTransport.write = [](const void* data, int length, void* context) {
            static_cast<ScriptedServer*>(context)->fSent.append(static_cast<const char*>(data), size_t(length));
            return 0;
        };
        fTransport.read = [](void* buffer, int length, int* got, void* context) {
            auto* server = static_cast<ScriptedServer*>(context);
            // When fewer bytes are queued than asked for, the read fails with 7 instead of
            // waiting, so a script that is too short ends in a failed check and not in a hang.
            if (server->fReplies.size() < size_t(length))
                return 7;
            std::memcpy(buffer, server->fReplies.data(), size_t(length));
            server->fReplies.erase(0, size_t(length));
            *got = length;
            return 0;
        };
    }
    // Queues a reply packet: type, id (unless negative), then the body bytes.
    void Reply(uint8_t type, int64_t id, const std::string& body = {}) {
        // The type byte comes first and the id second; a negative id leaves the field out, as in
        // the VERSION reply, which has none.
        SFTPRequestPacket packet(type);
        if (id >= 0)
            packet.AppendUInt32(uint32_t(id));
        packet.AppendBytes(body.data(), body.size());
        // The length goes in front, high byte first, and does not count itself. Status(2, 4) has a
        // 12-byte body, so the packet is 1 + 4 + 12 = 17 bytes and the prefix is 00 00 00 11.
        const uint32_t length = uint32_t(packet.Bytes().size());
        for (int shift = 24; shift >= 0; shift -= 8)
            fReplies.push_back(char(length >> shift));
        fReplies += packet.Bytes();
    }
    // STATUS is type 101: the code, then an empty message and an empty language tag.
    void Status(int64_t id, uint32_t code) { Reply(101, id, UInt32(code) + String("") + String("")); }
    // NAME is type 104: a count of one, the name, its long form, and attributes whose zero flags
    // mean that no field follows.
    void Name(int64_t id, const std::string& name) { Reply(104, id, UInt32(1) + String(name) + String(name) + UInt32(0)); }
    static std::string UInt32(uint32_t value) {
        SFTPRequestPacket packet(0);
        // Uses the code's own packet writer with a dummy type, then drops that type byte to leave
        // the four bytes of the number.
        packet.AppendUInt32(value);
        return packet.Bytes().substr(1);
    }
    static std::string String(const std::string& text) { return UInt32(uint32_t(text.size())) + text; }

    const SFTPTransport& Transport() const { return fTransport; }
    // Empties the record, so the next check sees only requests sent after this call.
    std::string TakeSent() { return std::exchange(fSent, {}); }

private:
    SFTPTransport fTransport;
    std::string fSent, fReplies;
};

// A protocol past its first exchange with a server of the version, home /home/u.
struct Connected {
    explicit Connected(uint32_t version) : protocol(server.Transport()) {
        // The replies to INIT and to the REALPATH that asks for the home folder must be queued
        // before Initialize reads them. The second uses up id 1, so a test's first own request has
        // id 2, and its scripted replies must count from there.
        server.Reply(2, -1, ScriptedServer::UInt32(version));
        server.Name(1, "/home/u");
        EXPECT_EQ(protocol.Initialize(), 0);
        server.TakeSent();
    }
    // Declared before the protocol because members are built in this order and the protocol's
    // constructor takes the server's transport.
    ScriptedServer server;
    SFTPProtocol protocol;
};

TEST(SFTPProtocol, InitOffersVersionFourAndRequestIdsCountFromOne) {
    ScriptedServer server;
    SFTPProtocol protocol(server.Transport());
    // An extension is a pair of strings after the version number: its name and its data, here "1".
    server.Reply(2, -1, ScriptedServer::UInt32(3) + ScriptedServer::String("posix-rename@openssh.com") +
                            ScriptedServer::String("1"));
    server.Name(1, "/home/u");
    ASSERT_EQ(protocol.Initialize(), 0);
    const std::string sent = server.TakeSent();
    // Length 5, type 1 (INIT), version 4. The explicit size keeps the zero bytes, at which a plain
    // literal would end.
    EXPECT_EQ(sent.substr(0, 9), std::string("\0\0\0\5\1\0\0\0\4", 9));
    // Length 9 is type 1 + id 4 + string length 4, so the path asked for is empty.
    EXPECT_EQ(sent.substr(9, 9), std::string("\0\0\0\x09\x10\0\0\0\1", 9));  // REALPATH, id 1
    // The server's lower version wins over the 4 that was offered.
    EXPECT_EQ(protocol.GetVersion(), 3u);
    EXPECT_TRUE(protocol.HasExtension("posix-rename@openssh.com"));
    EXPECT_EQ(protocol.GetWorkingDirectory(), "/home/u");
}

TEST(SFTPProtocol, ResolvesHomeAndRelativePaths) {
    Connected c(3);
    struct Case {
        const char* path;
        const char* resolved;
    };
    // An empty path is joined like any relative one and keeps the slash, while "~" alone gives the
    // folder without it.
    for (const Case& each : {Case{"docs", "/home/u/docs"}, Case{"/etc", "/etc"}, Case{"~/x", "/home/u/x"},
                             Case{"~", "/home/u"}, Case{"", "/home/u/"}})
        EXPECT_EQ(c.protocol.ResolvePath(each.path), each.resolved) << each.path;
    // Id 2 is still free here, since resolving a path sends no request. Changing the folder sends
    // one, and the name in the reply becomes the new base.
    c.server.Name(2, "/");
    ASSERT_EQ(c.protocol.ChangeDirectory("/"), 0);
    // A base of "/" must not lead to "//docs".
    EXPECT_EQ(c.protocol.ResolvePath("docs"), "/docs");
}

TEST(SFTPProtocol, ReadsAreCutTo32768AndALongerAnswerIsABadMessage) {
    Connected c(3);
    char buffer[40000];
    uint32_t got = 0;
    c.server.Reply(103, 2, ScriptedServer::String("abc"));
    ASSERT_EQ(c.protocol.Read("h", 0, 100000, buffer, got), 0);
    EXPECT_EQ(got, 3u);
    const std::string sent = c.server.TakeSent();
    // The length is the last field of a READ request, so the final four bytes show that 100,000
    // was cut to 32,768; the 40,000-byte buffer has room for that.
    EXPECT_EQ(sent.substr(sent.size() - 4), ScriptedServer::UInt32(32768));
    c.server.Reply(103, 3, ScriptedServer::String("abcdef"));
    // Six bytes in answer to a request for four are refused; accepting them could overrun a
    // caller's buffer.
    EXPECT_EQ(c.protocol.Read("h", 0, 4, buffer, got), kSFTPStatusBadMessage);
    // No reply is queued for the empty handle: the status has to come from the protocol itself.
    EXPECT_EQ(c.protocol.Read("", 0, 4, buffer, got), kSFTPStatusNoHandle);
}

TEST(SFTPProtocol, RepliesThatDoNotFitAreRefused) {
    Connected c(3);
    SFTPAttributes attributes;
    // Flag 0x1 announces a size of eight bytes, but only two follow.
    c.server.Reply(105, 2, ScriptedServer::UInt32(0x1) + std::string("\0\0", 2));  // size cut short
    EXPECT_EQ(c.protocol.Stat("f", 0, attributes, true), kSFTPStatusBadMessage);
    // Each call uses up one id even when its reply is refused, so the three calls to Remove have
    // ids 3, 4 and 5.
    c.server.Status(9, 0);  // another request's id
    EXPECT_EQ(c.protocol.Remove("f"), kSFTPStatusFailure);
    c.server.Reply(102, 4, ScriptedServer::String("handle"));  // HANDLE where STATUS belongs
    EXPECT_EQ(c.protocol.Remove("f"), kSFTPStatusBadMessage);
    c.server.Status(5, 2);
    EXPECT_EQ(c.protocol.Remove("f"), kSFTPStatusNoSuchFile);
}

TEST(SFTPProtocol, AListingEndsAtEndOfFileAndClosesItsHandle) {
    Connected c(3);
    // The script answers the opening with a handle (id 2), the first read with one name (3), the
    // second with status 1, end of file (4), and the close with success (5). The end of file is
    // the normal finish, so the whole call returns 0.
    c.server.Reply(102, 2, ScriptedServer::String("dir"));
    c.server.Reply(104, 3, ScriptedServer::UInt32(1) + ScriptedServer::String("a.txt") +
                               ScriptedServer::String("-rw-r--r-- a.txt") + ScriptedServer::UInt32(0));
    c.server.Status(4, 1);
    c.server.Status(5, 0);
    std::vector<std::string> names;
    EXPECT_EQ(c.protocol.ReadDirectory("docs", [&](const std::string& name, const std::string&, const SFTPAttributes&) {
        names.push_back(name);
        return 0;
    }), 0);
    EXPECT_EQ(names, std::vector<std::string>{"a.txt"});
    const std::string sent = c.server.TakeSent();
    // A CLOSE of "dir" ends with its type, a 4-byte id, a 4-byte string length and 3 letters,
    // which puts the type byte 12 from the end.
    EXPECT_EQ(sent[sent.size() - 4 - 4 - 3 - 1], char(4));  // the last request is CLOSE of "dir"
}

TEST(SFTPProtocol, RenameNeedsVersionTwo) {
    Connected c(1);
    EXPECT_EQ(c.protocol.Rename("a", "b"), kSFTPStatusUnsupported);
    // The refusal comes before anything reaches the server.
    EXPECT_TRUE(c.server.TakeSent().empty());
    EXPECT_EQ(c.protocol.PosixRename("a", "b"), kSFTPStatusUnsupported);
}

TEST(SFTPAttributes, VersionThreeTimesAndTheLayoutOfEachVersion) {
    SFTPReplyPacket reply;
    // 0xD is 0x1 + 0x4 + 0x8: size, permissions and times. The body has them in that order: eight
    // zero bytes, the mode, then access time 10 and modification time 20.
    reply.SetBody(ScriptedServer::UInt32(0xD) + std::string(8, '\0') + ScriptedServer::UInt32(0100644) +
                  ScriptedServer::UInt32(10) + ScriptedServer::UInt32(20));
    SFTPAttributes decoded;
    decoded.Decode(reply, 3);
    EXPECT_FALSE(reply.IsBad());
    // Version 3 has one flag for both times, while version 4 has a separate 0x20 for modification.
    // Decoding adds it, and 0x0D becomes 0x2D.
    EXPECT_EQ(decoded.GetFlags(), 0x2Du);
    int64_t modified = 0;
    ASSERT_TRUE(decoded.GetModificationTime(&modified));
    EXPECT_EQ(modified, 20);

    SFTPAttributes permissions(SFTPAttributes::kTypeRegular);
    permissions.SetPermissions(0644);
    SFTPRequestPacket three(0), four(0);
    permissions.Encode(three, 3);
    permissions.Encode(four, 4);
    EXPECT_EQ(three.Bytes().substr(1), ScriptedServer::UInt32(4) + ScriptedServer::UInt32(0644));
    // Version 4 puts a type byte, 1 for a regular file, between the flags and the fields; version
    // 3 has no such byte.
    EXPECT_EQ(four.Bytes().substr(1), ScriptedServer::UInt32(4) + "\1" + ScriptedServer::UInt32(0644));
}

TEST(SFTPPackets, ARepliesLengthIsBoundedBeforeAnyRoomIsTaken) {
    ScriptedServer server;
    // The body alone is as long as a whole reply may be; the type and id make the announced length
    // 5 bytes too long.
    server.Reply(101, 1, std::string(kSFTPMaximumReplyLength, 'x'));
    SFTPReplyPacket reply;
    EXPECT_EQ(ReadSFTPPacket(reply, server.Transport()), kSFTPReplyTooLongErr);
}

}  // namespace

namespace {

// Pipelined reads: the replies may come in any order; the end of the file,
// a short chunk and a reply to a request never made are told apart.
TEST(SFTPProtocol, PipelinedReadsTakeRepliesInAnyOrder) {
    Connected c(3);  // the next request ids are 2, 3, 4
    const std::string full(kSFTPMaximumReadLength, 'a');
    // The replies arrive for ids 4, 3 and 2, but each chunk goes to the place of its request: the
    // last reply fills chunks[0].
    c.server.Reply(103, 4, ScriptedServer::String(""));
    c.server.Status(3, 1);  // end of file
    c.server.Reply(103, 2, ScriptedServer::String(full));
    std::vector<std::string> chunks;
    bool atEnd = false;
    ASSERT_EQ(c.protocol.ReadChunks("h", 0, 3, chunks, &atEnd), 0);
    ASSERT_EQ(chunks.size(), 3u);
    EXPECT_EQ(chunks[0], full);
    EXPECT_TRUE(chunks[1].empty());
    EXPECT_TRUE(atEnd);

    c.server.Reply(103, 9, ScriptedServer::String("x"));  // answers no request of this window (5, 6)
    // 5 is SFTP's status for a bad message.
    EXPECT_EQ(c.protocol.ReadChunks("h", 0, 2, chunks, &atEnd), 5);

    Connected w(3);
    // Ids 2 and 3 are the two writes. The second one's success arrives first and must not hide the
    // failure, status 4, of the first.
    w.server.Status(3, 0);
    w.server.Status(2, 4);  // the first write failed
    const std::string data = "abc";
    EXPECT_EQ(w.protocol.WriteChunks("h", 0, {{data.data(), 3}, {data.data(), 3}}), 4);
}

}  // namespace
