// The Python language module's entry: PythonMachO answers every message the
// host sends, one at a time, through the frame of the shared sources. Its
// scanners and parser live on this stack for one message; the module keeps
// nothing between messages.

#include "Python/PythonParser.h"
#include "Python/PythonScanner.h"
#include "SharedSources/XQLMEntryFrame.h"

XQLM_DECLARE_MODULE_INTERFACE();

namespace {

// The run kinds whose text is spell-checked.
NSString* const kSpellCheckedKinds[] = {
    NSSTR("com.orvane.xqlm.double-string"), NSSTR("com.orvane.xqlm.line-comment"),
    NSSTR("com.orvane.xqlm.single-string"), NSSTR("com.orvane.xqlm.block-comment"),
    NSSTR("com.orvane.xqlm.Pyth.triple-string"),
};
constexpr UInt32 kSpellCheckRunFlag = 0x20;

OSErr GuessLanguage(XQLMParamBlock& block) {
    if (TextHasShebangForInterpreter(block, "python") || TextHasShebangForInterpreter(block, "python3"))
        block.data.guessLanguage.score = kXQLMCertainScore;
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
    case kXQLMMessageAdjustEnd:
    case kXQLMMessageWordCharacters:
    case kXQLMMessageEscapeCharacter:
    case kXQLMMessageRunKindIsCompletable:
        return noErr;
    case kXQLMMessageScanFunctions:
        return PythonParser(block, callbacks).parse();
    case kXQLMMessageAdjustRange:
        return PythonScanner(block, callbacks).adjustRescanRange();
    case kXQLMMessageCalculateRuns:
        return PythonScanner(block, callbacks).scan();
    case kXQLMMessageGuessLanguage:
        return GuessLanguage(block);
    case kXQLMMessageCanSpellCheckRun:
        return CanSpellCheckRun(block);
    case kXQLMMessageFindEmbeddedEnd:
        if (block.data.findEmbeddedEnd.embeddedLanguage != 'HTML')
            return paramErr;
        return PythonScanner(block, callbacks).findEmbeddedEnd();
    case kXQLMMessageCompletionRange:
        return EchoCompletionRange(block);
    case kXQLMMessageCompletionContext:
        return FilterSpellCheckRun(block);
    default:
        return paramErr;
    }
}

}  // namespace

XQLM_PLUGIN_ENTRY OSErr PythonMachO(XQLMParamBlock* block, const XQLMCallbackBlock* callbacks, void*) noexcept {
    return XQLMRunEntry(block, callbacks, Answer);
}
