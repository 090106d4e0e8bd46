// The Ruby language module's entry: RubyMachO answers every message the host
// sends through the frame of the shared sources. Its scanner and parser
// live on this stack for one message; the module keeps nothing between
// messages.

#include "Ruby/RubyParser.h"
#include "Ruby/RubyScanner.h"
#include "SharedSources/XQLMEntryFrame.h"

XQLM_DECLARE_MODULE_INTERFACE();

namespace {

OSErr ScanFunctions(XQLMParamBlock& block, const XQLMCallbackBlock& callbacks, SInt32 start, SInt32 end) {
    const SInt32 length = SInt32(block.text ? block.textLength : 0);
    if (start < 0)
        start = 0;
    if (end > length)
        end = length;
    if (XQLMScanRangeIsTooShort(start, end))
        return noErr;
    return RubyParser(block, callbacks, start, end).parse();
}

// The messages the frame's table leaves to the module.
OSErr DoModuleWork(UInt8 code, XQLMParamBlock& block, const XQLMCallbackBlock& callbacks) {
    switch (code) {
    case kXQLMMessageScanFunctions:
        return ScanFunctions(block, callbacks, 0, SInt32(block.textLength));
    case kXQLMMessageScanFunctionsInRange:
        return ScanFunctions(block, callbacks, block.data.scanFunctionsInRange.start,
                             block.data.scanFunctionsInRange.end);
    case kXQLMMessageAdjustRange:
        return RubyScanner(block, callbacks).adjustRescanRange();
    case kXQLMMessageCalculateRuns:
        return RubyScanner(block, callbacks).scan();
    default:
        return paramErr;
    }
}

}  // namespace

XQLM_PLUGIN_ENTRY OSErr RubyMachO(XQLMParamBlock* block, const XQLMCallbackBlock* callbacks, void*) noexcept {
    return XQLMDispatch(kXQLMRubyAnswers, block, callbacks, DoModuleWork);
}
