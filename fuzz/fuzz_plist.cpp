// Property lists in either form (XML and binary), as CFPropertyListCreateWithData
// reads them from files, preferences and the pasteboard. What it accepts is
// written back in both forms, and each form must read again.

#include "FuzzSupport.h"

#include "CoreFoundation/CFData.h"
#include "CoreFoundation/CFPropertyList.h"
#include "foundation/ObjectRef.h"

#include <cstdio>
#include <cstdlib>

// Makes one round trip per input: the bytes are parsed into a mutable list, the list is
// deep-copied, then WrittenAs serialises it once per format and each result is parsed again. Input
// that does not parse ends the run quietly, while output that does not parse aborts, which the
// fuzzer reports as a crash.
extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzzsupport::Initialize(false);
    return 0;
}

namespace {

ObjectRef<CFDataRef> WrittenAs(CFPropertyListRef list, CFPropertyListFormat format) {
    CFErrorRef error = nullptr;
    auto data = Adopt(CFPropertyListCreateData(kCFAllocatorDefault, list, format, 0, &error));
    // An error handed back through the out parameter belongs to the caller, so it is adopted here
    // and released on return.
    auto heldError = Adopt(error);
    return data;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    NSAutoreleasePool pool;
    auto bytes = Adopt(CFDataCreate(kCFAllocatorDefault, data, CFIndex(size)));
    CFPropertyListFormat format = 0;
    CFErrorRef error = nullptr;
    auto list = Adopt(CFPropertyListCreateWithData(kCFAllocatorDefault, bytes, kCFPropertyListMutableContainersAndLeaves,
                                                   &format, &error));
    // Adopted before the early return below, so that the error of a rejected input is released
    // too.
    auto heldError = Adopt(error);
    if (!list)
        return 0;
    auto copy = Adopt(CFPropertyListCreateDeepCopy(kCFAllocatorDefault, list, kCFPropertyListImmutable));
    if (auto xml = WrittenAs(list, kCFPropertyListXMLFormat_v1_0)) {
        auto again = Adopt(CFPropertyListCreateWithData(kCFAllocatorDefault, xml, kCFPropertyListImmutable,
                                                        nullptr, nullptr));
        if (!again) {
            std::fprintf(stderr, "fuzz: an XML property list written here does not read again\n");
            std::abort();
        }
    }
    // A null result skips the check: only data that was actually written has to read again.
    if (auto binary = WrittenAs(list, kCFPropertyListBinaryFormat_v1_0)) {
        auto again = Adopt(CFPropertyListCreateWithData(kCFAllocatorDefault, binary, kCFPropertyListImmutable,
                                                        nullptr, nullptr));
        if (!again) {
            std::fprintf(stderr, "fuzz: a binary property list written here does not read again\n");
            std::abort();
        }
    }
    return 0;
}
