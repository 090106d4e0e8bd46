// The JavaScript module's entry: JavaScriptMachO answers every message the
// host sends for JavaScript ('JScr'), ActionScript ('AScr') and JSON
// ('JSON'), one at a time, through the frame of the shared sources (which
// checks that both blocks are of this layout). Its scanners and parsers live
// on this stack for one message; besides the constant run-kind sets the
// module keeps nothing between messages.

#include "JavaScript/JSFunctionScanner.h"
#include "JavaScript/JSONParser.h"
#include "JavaScript/JSONScanner.h"
#include "JavaScript/JSRunKinds.h"
#include "JavaScript/JSRunScanner.h"
#include "SharedSources/XQLMEntryFrame.h"

XQLM_DECLARE_MODULE_INTERFACE();

namespace {

// The run kinds whose text is spell-checked.
NSString* const kSpellCheckedKinds[] = {
    NSSTR("com.orvane.xqlm.double-string"), NSSTR("com.orvane.xqlm.line-comment"),
    NSSTR("com.orvane.xqlm.single-string"), NSSTR("com.orvane.xqlm.block-comment"),
    NSSTR("lm-javascript.regexp"),
};
constexpr UInt32 kSpellCheckRunFlag = 0x20;
constexpr SInt32 kShortestScannedText = 4;

bool IsJSON(const XQLMParamBlock& block) { return block.language == kJSONLanguageCode; }

// Messages 3 and 14: JSON's parser, or the function scanner over the range
// when it holds at least four characters. Whatever they report, the answer
// is 0.
OSErr ScanFunctions(XQLMParamBlock& block, const XQLMCallbackBlock& callbacks, SInt32 start, SInt32 end) {
    if (IsJSON(block)) {
        (void)JSONParser(block, callbacks).parse();
        return noErr;
    }
    if (start + kShortestScannedText > end)
        return noErr;
    (void)JSFunctionScanner(block, callbacks, start, end).scan();
    return noErr;
}

OSErr CalculateRuns(XQLMParamBlock& block, const XQLMCallbackBlock& callbacks) {
    if (IsJSON(block))
        return JSONScanner(block, callbacks).scan();
    return JSRunScanner(block, callbacks).scan();
}

// Message 7: "$" is a word character.
OSErr WordCharacters(XQLMParamBlock& block) {
    block.data.wordCharacters.table[UInt8('$')] = 'a';
    return noErr;
}

// Message 17: the given range is the answer; an empty one answers none.
OSErr EchoCompletionRange(XQLMParamBlock& block) {
    XQLMCompletionRangeData& data = block.data.completionRange;
    data.replaced = data.range.length != 0 ? data.range : XQLMRangeRec{-1, 0};
    return noErr;
}

OSErr FilterSpellCheckRun(XQLMParamBlock& block) {
    XQLMCompletionContextData& data = block.data.completionContext;
    if (!XQLMRunKindIsOneOf(data.run.kind, kSpellCheckedKinds))
        data.flags &= ~kSpellCheckRunFlag;
    return noErr;
}

OSErr CanSpellCheckRun(XQLMParamBlock& block) {
    XQLMCanSpellCheckRunData& data = block.data.canSpellCheckRun;
    data.check = XQLMRunKindIsOneOf(data.runKind, kSpellCheckedKinds) ? 1 : 0;
    return noErr;
}

OSErr Answer(XQLMParamBlock& block, const XQLMCallbackBlock& callbacks) {
    switch (XQLMMessageCode(block)) {
    case kXQLMMessageInit:
    case kXQLMMessageDispose:
    case kXQLMMessageScanFoldRanges:
    case kXQLMMessageRunKindIsCompletable:
        return noErr;
    case kXQLMMessageScanFunctions:
        return ScanFunctions(block, callbacks, 0, SInt32(block.textLength));
    case kXQLMMessageScanFunctionsInRange:
        return ScanFunctions(block, callbacks, block.data.scanFunctionsInRange.start,
                             block.data.scanFunctionsInRange.end);
    case kXQLMMessageAdjustRange:
        return IsJSON(block) ? JSONScanner(block, callbacks).adjustRescanRange() : noErr;
    case kXQLMMessageCalculateRuns:
        return CalculateRuns(block, callbacks);
    case kXQLMMessageAdjustEnd:
    case kXQLMMessageEscapeCharacter:
        return kXQLMMessageRefused;
    case kXQLMMessageWordCharacters:
        return WordCharacters(block);
    case kXQLMMessageCanSpellCheckRun:
        return CanSpellCheckRun(block);
    case kXQLMMessageCompletionRange:
        return EchoCompletionRange(block);
    case kXQLMMessageCompletionContext:
        return FilterSpellCheckRun(block);
    default:
        return paramErr;
    }
}

}  // namespace

XQLM_PLUGIN_ENTRY OSErr JavaScriptMachO(XQLMParamBlock* block, const XQLMCallbackBlock* callbacks, void*) noexcept {
    return XQLMRunEntry(block, callbacks, Answer);
}
