// What an SFTP server sends: the input read as the stream of replies (each
// packet's length bounded before room is taken), every packet's fields and
// attributes read in each protocol version's layout.

#include "FuzzSupport.h"

#include "remote/SFTPPackets.h"

#include <cstring>
#include <string>

namespace {

struct Stream {
    const uint8_t* data;
    size_t size;
    size_t position = 0;
};

int ReadFromInput(void* buffer, int length, int* got, void* context) {
    auto* stream = static_cast<Stream*>(context);
    if (length < 0 || size_t(length) > stream->size - stream->position)
        return -1;  // the server went away
    std::memcpy(buffer, stream->data + stream->position, size_t(length));
    stream->position += size_t(length);
    if (got)
        *got = length;
    return 0;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzzsupport::Initialize(false);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    Stream stream{data, size};
    SFTPTransport transport;
    transport.context = &stream;
    transport.read = ReadFromInput;
    for (uint32_t version = 0; stream.position < stream.size; version = (version + 1) % 7) {
        SFTPReplyPacket reply;
        if (ReadSFTPPacket(reply, transport) != 0)
            break;
        reply.ReadByte();
        reply.ReadUInt32();
        const uint32_t count = reply.ReadUInt32();
        for (uint32_t i = 0; i < count && !reply.IsBad(); ++i) {
            reply.ReadString();
            if (version <= 3)
                reply.ReadString();
            SFTPAttributes attributes;
            attributes.Decode(reply, version);
            uint64_t value = 0;
            attributes.GetSize(&value);
        }
        reply.ReadStatusCode();
        reply.ReadUInt64();
    }
    return 0;
}
