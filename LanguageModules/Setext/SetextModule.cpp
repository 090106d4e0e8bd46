// The Setext language module's entry: SetextMachO answers every message the
// host sends, one at a time, through the frame of the shared sources. It
// colours nothing; message 3 lists the headings (and folds their sections)
// of a text handed over without a gap. Nothing is kept between messages.

#include "Setext/SetextHeadingScanner.h"
#include "SharedSources/XQLMEntryFrame.h"

XQLM_DECLARE_MODULE_INTERFACE();

namespace {

OSErr ScanHeadings(XQLMParamBlock& block, const XQLMCallbackBlock& callbacks) {
    if (block.gapLength != 0)
        return paramErr;
    if (OSErr err = callbacks.resetTokenBuffer(block.data.scanFunctions.tokens))
        return err;
    if (OSErr err = callbacks.resetProcList(block.data.scanFunctions.functions))
        return err;
    return SetextHeadingScanner(block, callbacks).scan();
}

OSErr Answer(XQLMParamBlock& block, const XQLMCallbackBlock& callbacks) {
    switch (XQLMMessageCode(block)) {
    case kXQLMMessageInit:
    case kXQLMMessageDispose:
        return noErr;
    case kXQLMMessageScanFunctions:
        return ScanHeadings(block, callbacks);
    case kXQLMMessageAdjustRange:
    case kXQLMMessageCalculateRuns:
    case kXQLMMessageAdjustEnd:
    case kXQLMMessageWordCharacters:
    case kXQLMMessageEscapeCharacter:
        return kXQLMMessageRefused;
    default:
        return paramErr;
    }
}

}  // namespace

XQLM_PLUGIN_ENTRY OSErr SetextMachO(XQLMParamBlock* block, const XQLMCallbackBlock* callbacks, void*) noexcept {
    return XQLMRunEntry(block, callbacks, Answer);
}
