// The VHDL language module's entry: VHDLMachO answers every message the
// host sends, one at a time, through the shared entry frame and its answer
// table. Only the function list (message 3) and the colouring runs (message
// 5) do work; the module keeps nothing between messages.

#include "SharedSources/XQLMEntryFrame.h"
#include "VHDL/VHDLFunctionScanner.h"
#include "VHDL/VHDLRunScanner.h"

XQLM_DECLARE_MODULE_INTERFACE();

namespace {

// Messages 3 and 5, the only ones the answer table leaves to the module.
OSErr DoModuleWork(UInt8 code, XQLMParamBlock& block, const XQLMCallbackBlock& callbacks) {
    if (code == kXQLMMessageScanFunctions)
        return VHDLFunctionScanner(block, callbacks).scan();
    return VHDLRunScanner(block, callbacks).scan();
}

}  // namespace

XQLM_PLUGIN_ENTRY OSErr VHDLMachO(XQLMParamBlock* block, const XQLMCallbackBlock* callbacks, void*) noexcept {
    return XQLMDispatch(kXQLMVHDLAnswers, block, callbacks, DoModuleWork);
}
