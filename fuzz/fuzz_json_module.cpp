// The JavaScript module on JSON text; see JavaScriptModuleFuzzing.h.

#include "FuzzSupport.h"
#include "JavaScriptModuleFuzzing.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzzsupport::Initialize(false);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    jsfuzzing::Run('JSON', data, size);
    return 0;
}
