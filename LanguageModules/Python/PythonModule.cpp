// The Python language module's entry: PythonMachO answers every message the
// host sends, one at a time, through the frame of the shared sources. Its
// scanners and parser live on this stack for one message; the module keeps
// nothing between messages.

#include "Python/PythonParser.h"
#include "Python/PythonScanner.h"
#include "SharedSources/XQLMEntryFrame.h"

XQLM_DECLARE_MODULE_INTERFACE();

namespace {

// The messages the frame's table leaves to the module.
OSErr DoModuleWork(UInt8 code, XQLMParamBlock& block, const XQLMCallbackBlock& callbacks) {
    switch (code) {
    case kXQLMMessageScanFunctions:
        return PythonParser(block, callbacks).parse();
    case kXQLMMessageAdjustRange:
        return PythonScanner(block, callbacks).adjustRescanRange();
    case kXQLMMessageCalculateRuns:
        return PythonScanner(block, callbacks).scan();
    case kXQLMMessageFindEmbeddedEnd:
        if (block.data.findEmbeddedEnd.embeddedLanguage != 'HTML')
            return paramErr;
        return PythonScanner(block, callbacks).findEmbeddedEnd();
    default:
        return paramErr;
    }
}

}  // namespace

XQLM_PLUGIN_ENTRY OSErr PythonMachO(XQLMParamBlock* block, const XQLMCallbackBlock* callbacks, void*) noexcept {
    return XQLMDispatch(kXQLMPythonAnswers, block, callbacks, DoModuleWork);
}
