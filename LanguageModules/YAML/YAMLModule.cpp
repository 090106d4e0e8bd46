// The YAML language module's entry: YAMLMachO answers every message the
// host sends through the frame of the shared sources (which also recolours
// the whole text on every edit and answers the code-kind question). The run
// scanner and the fold parser live on this stack for one message.

#include "SharedSources/XQLMEntryFrame.h"
#include "YAML/YAMLParser.h"
#include "YAML/YAMLRunScanner.h"

XQLM_DECLARE_MODULE_INTERFACE();

namespace {

// The messages the frame's table leaves to the module.
OSErr DoModuleWork(UInt8 code, XQLMParamBlock& block, const XQLMCallbackBlock& callbacks) {
    switch (code) {
    case kXQLMMessageScanFunctions:
        return YAMLParser(block, callbacks).parse();
    case kXQLMMessageCalculateRuns:
        return YAMLRunScanner(block, callbacks).scan();
    default:
        return paramErr;
    }
}

}  // namespace

XQLM_PLUGIN_ENTRY OSErr YAMLMachO(XQLMParamBlock* block, const XQLMCallbackBlock* callbacks, void*) noexcept {
    return XQLMDispatch(kXQLMYAMLAnswers, block, callbacks, DoModuleWork);
}
