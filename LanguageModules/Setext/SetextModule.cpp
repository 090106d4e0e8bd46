// The Setext language module's entry: SetextMachO answers every message the
// host sends, one at a time, through the shared entry frame and its answer
// table. It colours nothing; message 3 lists the headings (and folds their
// sections) of a text handed over without a gap. Nothing is kept between
// messages.

#include "Setext/SetextHeadingScanner.h"
#include "SharedSources/XQLMEntryFrame.h"

XQLM_DECLARE_MODULE_INTERFACE();

namespace {

// Message 3, the only one the answer table leaves to the module.
OSErr ScanHeadings(UInt8, XQLMParamBlock& block, const XQLMCallbackBlock& callbacks) {
    if (block.gapLength != 0)
        return paramErr;
    if (OSErr err = callbacks.resetTokenBuffer(block.data.scanFunctions.tokens))
        return err;
    if (OSErr err = callbacks.resetProcList(block.data.scanFunctions.functions))
        return err;
    return SetextHeadingScanner(block, callbacks).scan();
}

}  // namespace

XQLM_PLUGIN_ENTRY OSErr SetextMachO(XQLMParamBlock* block, const XQLMCallbackBlock* callbacks, void*) noexcept {
    return XQLMDispatch(kXQLMSetextAnswers, block, callbacks, ScanHeadings);
}
