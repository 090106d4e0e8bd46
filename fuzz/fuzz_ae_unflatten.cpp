// Flattened descriptors (AEUnflattenDesc), the payload of every Apple-event
// frame another process sends. What reads is flattened again: the size must
// be what AESizeOfFlattenedDesc says, and those bytes must read back to the
// same flattened form.

#include "FuzzSupport.h"

#include "AppleEvents/AEBuild.h"
#include "AppleEvents/AEDataModel.h"
#include "AppleEvents/AETransport.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzzsupport::Initialize(false);
    return 0;
}

namespace {

// Disposes the descriptor when the scope ends.
struct StDesc {
    AEDesc desc{typeNull, nullptr};
    ~StDesc() { AEDisposeDesc(&desc); }
};

using fuzzsupport::Fail;

std::vector<UInt8> Flattened(const AEDesc& desc) {
    Size size = AESizeOfFlattenedDesc(&desc);
    std::vector<UInt8> bytes(size_t(size > 0 ? size : 0));
    Size actual = 0;
    if (AEFlattenDesc(&desc, reinterpret_cast<Ptr>(bytes.data()), size, &actual) != noErr || actual != size)
        Fail("a descriptor that was read does not flatten to its own size");
    return bytes;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    StDesc read;
    if (AEUnflattenDesc(data, Size(size), &read.desc) != noErr)
        return 0;
    std::vector<UInt8> once = Flattened(read.desc);
    StDesc again;
    if (AEUnflattenDesc(once.data(), Size(once.size()), &again.desc) != noErr)
        Fail("a flattened descriptor does not read again");
    if (Flattened(again.desc) != once)
        Fail("a descriptor flattened twice gives two forms");
    // What the transport does with a frame next: refuse in-process types,
    // and log the event (without its in-process parts).
    if (AEFindInProcessDescType(&read.desc) == 0)
        (void)AEPrintDescToString(&read.desc);
    long count = 0;
    AECountItems(&read.desc, &count);
    return 0;
}
