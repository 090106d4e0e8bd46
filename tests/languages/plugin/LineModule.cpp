// A small language module built as a real plug-in: it colours each line as
// one run ("#" lines as comments) and guesses its language from a "#!line"
// first line. Built three ways: for this host's layout, for another layout
// (LINE_MODULE_FOREIGN_LAYOUT) and without its layout record
// (LINE_MODULE_NO_LAYOUT).

#include "languages/XQLMInterface.h"

#if defined(LINE_MODULE_FOREIGN_LAYOUT)
extern "C" __attribute__((visibility("default"))) const XQLMModuleInterface XQLMModuleLayout = {
    kXQLMParamBlockSignature, 8, 546, kXQLMCallbackBlockSignature, 7, 72};
#elif !defined(LINE_MODULE_NO_LAYOUT)
XQLM_DECLARE_MODULE_INTERFACE();
#endif

namespace {

int gCalls = 0;  // how often the entry was called (a refused module never is)

UniChar UnitAt(const XQLMParamBlock* block, UInt32 i) {
    return block->text[i < block->gapStart ? i : i + block->gapLength];
}

OSErr CalculateRuns(XQLMParamBlock* block, const XQLMCallbackBlock* callbacks) {
    const UInt32 end = block->textLength;
    UInt32 start = UInt32(block->data.calculateRuns.start);
    const OSType language = block->data.calculateRuns.runLanguage;
    while (start < end) {
        UInt32 lineEnd = start;
        while (lineEnd < end && UnitAt(block, lineEnd) != '\n')
            ++lineEnd;
        if (lineEnd < end)
            ++lineEnd;
        NSString* kind = UnitAt(block, start) == '#' ? NSSTR("com.orvane.xqlm.comment") : NSSTR("com.orvane.xqlm.code");
        if (!callbacks->addRun(language, kind, SInt32(start), SInt32(lineEnd - start), false))
            break;
        start = lineEnd;
    }
    return noErr;
}

}  // namespace

extern "C" __attribute__((visibility("default"))) OSErr LineModuleMain(XQLMParamBlock* block,
                                                                       const XQLMCallbackBlock* callbacks, void*) {
    ++gCalls;
    if (XQLMCheckParamBlock(block) != noErr || XQLMCheckCallbackBlock(callbacks) != noErr)
        return paramErr;
    switch (block->message) {
    case kXQLMMessageInit:
    case kXQLMMessageDispose:
    case kXQLMMessageAdjustRange:
    case kXQLMMessageAdjustEnd:
        return noErr;
    case kXQLMMessageCalculateRuns:
        return CalculateRuns(block, callbacks);
    case kXQLMMessageGuessLanguage: {
        static const char kMark[] = "#!line";
        bool marked = block->textLength >= 6;
        for (UInt32 i = 0; marked && i < 6; ++i)
            marked = block->text[i] == UniChar(kMark[i]);
        block->data.guessLanguage.score = marked ? kXQLMCertainScore : 0;
        return noErr;
    }
    default:
        return paramErr;
    }
}

extern "C" __attribute__((visibility("default"))) int LineModuleCallCount() { return gCalls; }
