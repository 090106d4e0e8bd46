// The Markdown language module's entry: MarkdownMachO answers every message
// the host sends through the frame of the shared sources, which also keeps
// the HTML block-tag set of the bundle from the init message to dispose.
// The scanner and the parser live on this stack for one message, holding
// their own reference to the tag set.

#include "Markdown/MarkdownParser.h"
#include "Markdown/MarkdownScanner.h"
#include "SharedSources/XQLMEntryFrame.h"

XQLM_DECLARE_MODULE_INTERFACE();

namespace {

// The messages the frame's table leaves to the module (for 'MRKD' only).
OSErr DoModuleWork(UInt8 code, XQLMParamBlock& block, const XQLMCallbackBlock& callbacks) {
    const std::shared_ptr<const XQLMTagSet> tags = XQLMCurrentHTMLBlockTags();
    switch (code) {
    case kXQLMMessageScanFunctions:
        return MarkdownParser(block, callbacks, tags.get()).parse();
    case kXQLMMessageAdjustRange:
        return MarkdownScanner(block, callbacks, tags.get()).adjustRescanRange();
    case kXQLMMessageCalculateRuns:
        return MarkdownScanner(block, callbacks, tags.get()).scan();
    default:
        return paramErr;
    }
}

}  // namespace

XQLM_PLUGIN_ENTRY OSErr MarkdownMachO(XQLMParamBlock* block, const XQLMCallbackBlock* callbacks, void*) noexcept {
    return XQLMDispatch(kXQLMMarkdownAnswers, block, callbacks, DoModuleWork);
}
