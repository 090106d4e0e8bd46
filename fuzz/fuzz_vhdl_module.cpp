// The VHDL module's scanners on any text: the runs from the start and from
// an offset inside the text, and the function list (HDLModuleFuzzing.h says
// what must hold).

#include "HDLModuleFuzzing.h"
#include "VHDL/VHDLFunctionScanner.h"
#include "VHDL/VHDLRunScanner.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzzsupport::Initialize(false);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const hdlfuzz::Text text = hdlfuzz::TextOf(data, size, true);
    hdlfuzz::CheckRuns<VHDLRunScanner>(text, 0);
    hdlfuzz::CheckRuns<VHDLRunScanner>(text, SInt32(text.restart));
    hdlfuzz::CheckFunctions<VHDLFunctionScanner>(text);
    return 0;
}
