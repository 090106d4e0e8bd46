// The Verilog language module's entry: VerilogMachO answers every message the
// host sends, one at a time, through the shared entry frame and its answer
// table. Only the function list (message 3) and the colouring runs (message
// 5) do work; the module keeps nothing between messages.

#include "SharedSources/XQLMEntryFrame.h"
#include "Verilog/VerilogFunctionScanner.h"
#include "Verilog/VerilogRunScanner.h"

XQLM_DECLARE_MODULE_INTERFACE();

namespace {

// Messages 3 and 5, the only ones the answer table leaves to the module.
OSErr DoModuleWork(UInt8 code, XQLMParamBlock& block, const XQLMCallbackBlock& callbacks) {
    if (code == kXQLMMessageScanFunctions)
        return VerilogFunctionScanner(block, callbacks).scan();
    return VerilogRunScanner(block, callbacks).scan();
}

}  // namespace

XQLM_PLUGIN_ENTRY OSErr VerilogMachO(XQLMParamBlock* block, const XQLMCallbackBlock* callbacks, void*) noexcept {
    return XQLMDispatch(kXQLMVerilogAnswers, block, callbacks, DoModuleWork);
}
