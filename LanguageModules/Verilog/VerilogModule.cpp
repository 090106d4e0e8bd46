// The Verilog language module's entry: VerilogMachO answers every message the host
// sends, one at a time, through the frame of the shared sources. Only the
// function list (message 3) and the colouring runs (message 5) do work; the
// module keeps nothing between messages.

#include "SharedSources/XQLMEntryFrame.h"
#include "Verilog/VerilogFunctionScanner.h"
#include "Verilog/VerilogRunScanner.h"

XQLM_DECLARE_MODULE_INTERFACE();

namespace {

OSErr Answer(XQLMParamBlock& block, const XQLMCallbackBlock& callbacks) {
    switch (XQLMMessageCode(block)) {
    case kXQLMMessageInit:
    case kXQLMMessageDispose:
    case kXQLMMessageAdjustRange:
    case kXQLMMessageAdjustEnd:
    case kXQLMMessageWordCharacters:
    case kXQLMMessageEscapeCharacter:
        return noErr;
    case kXQLMMessageScanFunctions:
        return VerilogFunctionScanner(block, callbacks).scan();
    case kXQLMMessageCalculateRuns:
        return VerilogRunScanner(block, callbacks).scan();
    default:
        return paramErr;
    }
}

}  // namespace

XQLM_PLUGIN_ENTRY OSErr VerilogMachO(XQLMParamBlock* block, const XQLMCallbackBlock* callbacks, void*) noexcept {
    return XQLMRunEntry(block, callbacks, Answer);
}
