// The Markdown language module's entry: MarkdownMachO answers every message
// the host sends through the frame of the shared sources. The HTML
// block-tag set is built from the bundle's property list on the init
// message and dropped on dispose; the scanners and the parser live on this
// stack for one message.

#include "Markdown/MarkdownParser.h"
#include "Markdown/MarkdownScanner.h"
#include "SharedSources/XQLMEntryFrame.h"

XQLM_DECLARE_MODULE_INTERFACE();

XQLM_PLUGIN_ENTRY OSErr MarkdownMachO(XQLMParamBlock* block, const XQLMCallbackBlock* callbacks, void*) noexcept;

namespace {

// Written only by messages 1 and 2, which the host sends right after loading
// and before unloading the module.
std::unique_ptr<MarkdownTagSet>& TagSet() {
    static std::unique_ptr<MarkdownTagSet> tags;
    return tags;
}

OSErr LoadTags() {
    if (!TagSet())
        TagSet() = LoadMarkdownTagSet(reinterpret_cast<const void*>(&MarkdownMachO));
    return noErr;
}

OSErr ReleaseTags() {
    TagSet().reset();
    return noErr;
}

// Message 17: the given range is the answer; an empty one answers none.
OSErr EchoCompletionRange(XQLMParamBlock& block) {
    XQLMCompletionRangeData& data = block.data.completionRange;
    data.replaced = data.range.length != 0 ? data.range : XQLMRangeRec{-1, 0};
    return noErr;
}

bool IsMarkdown(const XQLMParamBlock& block) { return block.language == kMarkdownLanguageCode; }

OSErr Answer(XQLMParamBlock& block, const XQLMCallbackBlock& callbacks) {
    switch (XQLMMessageCode(block)) {
    case kXQLMMessageInit:
        return LoadTags();
    case kXQLMMessageDispose:
        return ReleaseTags();
    case kXQLMMessageScanFunctions:
        return IsMarkdown(block) ? MarkdownParser(block, callbacks, TagSet().get()).parse() : noErr;
    case kXQLMMessageAdjustRange:
        return IsMarkdown(block) ? MarkdownScanner(block, callbacks, TagSet().get()).adjustRescanRange() : noErr;
    case kXQLMMessageCalculateRuns:
        return IsMarkdown(block) ? MarkdownScanner(block, callbacks, TagSet().get()).scan() : noErr;
    case kXQLMMessageAdjustEnd:
    case kXQLMMessageWordCharacters:
    case kXQLMMessageCanSpellCheckRun:
    case kXQLMMessageRunKindIsCompletable:
    case kXQLMMessageCompletionContext:
        return noErr;
    case kXQLMMessageCompletionRange:
        return EchoCompletionRange(block);
    default:
        return paramErr;
    }
}

}  // namespace

XQLM_PLUGIN_ENTRY OSErr MarkdownMachO(XQLMParamBlock* block, const XQLMCallbackBlock* callbacks, void*) noexcept {
    return XQLMRunEntry(block, callbacks, Answer);
}
