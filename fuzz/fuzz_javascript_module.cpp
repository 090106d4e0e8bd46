// The JavaScript module on JavaScript and ActionScript text (the second byte
// of the input also picks the language); see JavaScriptModuleFuzzing.h.

#include "FuzzSupport.h"
#include "JavaScriptModuleFuzzing.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzzsupport::Initialize(false);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size >= 2)
        jsfuzzing::Run(data[1] & 0x80 ? 'AScr' : 'JScr', data, size);
    return 0;
}
