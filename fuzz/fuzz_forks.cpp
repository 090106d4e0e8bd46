// Resource forks and AppleDouble companions. The first byte chooses what the
// rest of the input is: even, a whole AppleDouble companion "._item" (its
// header and entries read by the fork opener); odd, a resource fork, which
// goes into a well-formed companion. Either way the fork is opened, read by
// position, and searched for a few resources by the one-resource reader.

#include "FuzzSupport.h"

#include "CoreFoundation/CFData.h"
#include "CoreServices/Files.h"
#include "foundation/ResourceForkReader.h"

#include <string>
#include <vector>

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzzsupport::Initialize(false);
    // The item whose companion the inputs are.
    static const uint8_t nothing = 0;
    fuzzsupport::WriteTemporaryFile("item", &nothing, 0);
    return 0;
}

namespace {

void PutBigEndian32(std::vector<uint8_t>& out, uint32_t value) {
    for (int shift = 24; shift >= 0; shift -= 8)
        out.push_back(uint8_t(value >> shift));
}

// An AppleDouble companion (version 2) whose one entry is the resource fork.
std::vector<uint8_t> CompanionHolding(const uint8_t* fork, size_t size) {
    std::vector<uint8_t> out;
    PutBigEndian32(out, 0x00051607);
    PutBigEndian32(out, 0x00020000);
    out.resize(out.size() + 16, 0);
    out.push_back(0);
    out.push_back(1);  // one entry
    PutBigEndian32(out, 2);  // the resource fork
    PutBigEndian32(out, 26 + 12);
    PutBigEndian32(out, uint32_t(size));
    out.insert(out.end(), fork, fork + size);
    return out;
}

void ReadByPosition(FSIORefNum fork, UInt64 size) {
    uint8_t buffer[512];
    for (UInt64 offset : {UInt64(0), size / 2, size > 16 ? size - 16 : 0, size, size + 1}) {
        ByteCount got = 0;
        FSReadFork(fork, fsFromStart, SInt64(offset), sizeof buffer, buffer, &got);
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    NSAutoreleasePool pool;
    fuzzsupport::InputCursor input(data, size);
    const bool wholeCompanion = (input.TakeByte() & 1) == 0;
    const ResType type = (ResType(input.TakeUInt16()) << 16) | input.TakeUInt16();
    const ResID id = ResID(input.TakeUInt16());
    if (wholeCompanion) {
        fuzzsupport::WriteTemporaryFile("._item", input.Rest(), input.RestSize());
    } else {
        std::vector<uint8_t> companion = CompanionHolding(input.Rest(), input.RestSize());
        fuzzsupport::WriteTemporaryFile("._item", companion.data(), companion.size());
    }
    const std::string item = fuzzsupport::TemporaryFolder() + "/files/item";
    FSRef ref;
    if (FSPathMakeRef(reinterpret_cast<const UInt8*>(item.c_str()), &ref, nullptr) != noErr)
        return 0;
    FSIORefNum fork = 0;
    UInt64 forkSize = 0;
    if (OpenResourceForkForReading(&ref, &fork, &forkSize) != noErr)
        return 0;
    ReadByPosition(fork, forkSize);
    CopyResourceFromFork(fork, forkSize, type, id, false);
    CopyResourceFromFork(fork, kUnknownForkSize, type, id, true);
    FSCloseFork(fork);
    return 0;
}
