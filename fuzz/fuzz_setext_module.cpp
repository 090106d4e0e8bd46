// The Setext module's heading scan on any text without a gap (the entry
// refuses the others); HDLModuleFuzzing.h says what must hold.

#include "HDLModuleFuzzing.h"
#include "Setext/SetextHeadingScanner.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzzsupport::Initialize(false);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    hdlfuzz::CheckFunctions<SetextHeadingScanner>(hdlfuzz::TextOf(data, size, false), true);
    return 0;
}
