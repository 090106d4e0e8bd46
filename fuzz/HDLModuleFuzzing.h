#pragma once
// What the fuzz targets of the VHDL, Verilog and Setext modules share: the
// input as UTF-16 text (two bytes a unit) with a gap at a place its first
// byte picks, scanned through the host's own callbacks. The runs of message
// 5 (from the start and from an offset the second byte picks) must lie in
// order inside the text; every entry of message 3 and its name must lie
// inside the text and the token buffer.

#include "FuzzSupport.h"

#include "languages/RunArray.h"
#include "languages/XQLMCallbacks.h"
#include "textengine/CFoldList.h"
#include "textengine/CLanguageModule.h"

#include <vector>

namespace hdlfuzz {

struct Text {
    std::vector<UniChar> storage;
    UInt32 length = 0;
    UInt32 gapStart = 0;
    UInt32 gapLength = 0;
    UInt32 restart = 0;  // the second start offset of the runs
};

inline Text TextOf(const uint8_t* data, size_t size, bool withGap) {
    Text text;
    if (size < 2)
        return text;
    text.length = UInt32((size - 2) / 2);
    text.gapLength = withGap ? 5 : 0;
    text.gapStart = withGap && text.length ? data[0] % (text.length + 1) : 0;
    text.restart = text.length ? data[1] % (text.length + 1) : 0;
    text.storage.assign(text.length + text.gapLength, UniChar('#'));
    for (UInt32 i = 0; i < text.length; ++i)
        text.storage[i < text.gapStart ? i : i + text.gapLength] = UniChar(data[2 + 2 * i] | (data[3 + 2 * i] << 8));
    return text;
}

inline XQLMParamBlock BlockOf(const Text& text, UInt16 message) {
    XQLMParamBlock block{};
    block.signature = kXQLMParamBlockSignature;
    block.version = kXQLMParamBlockVersion;
    block.length = kXQLMParamBlockLength;
    block.message = message;
    block.language = 'fuzz';
    block.text = text.storage.data();
    block.textLength = text.length;
    block.gapStart = text.gapStart;
    block.gapLength = text.gapLength;
    return block;
}

// Runs the scanner (made from a block and the callbacks, answering scan())
// for message 5 from `start`.
template <typename Scanner>
void CheckRuns(const Text& text, SInt32 start) {
    RunArray* runs = nullptr;
    RunArrayCreate(&runs);
    {
        StCallbackScope scope(&runs, nullptr, nullptr, 0);
        XQLMParamBlock block = BlockOf(text, kXQLMMessageCalculateRuns);
        block.data.calculateRuns.start = start;
        block.data.calculateRuns.runLanguage = 'fuzz';
        if (Scanner(block, *XQLMHostCallbacks()).scan() != noErr)
            fuzzsupport::Fail("the runs failed");
    }
    SInt32 at = start;
    for (const XQLMRunRec& run : runs->Records()) {
        if (run.start < at || run.length <= 0 || SInt64(run.start) + run.length > SInt64(text.length))
            fuzzsupport::Fail("a run out of order or outside the text");
        at = run.start + run.length;
    }
    if (at != SInt32(text.length))
        fuzzsupport::Fail("the runs end before the text");
    RunArrayDispose(&runs);
}

// Runs the scanner for message 3 (`reset` first, as the entry does for Setext).
template <typename Scanner>
void CheckFunctions(const Text& text, bool reset = false) {
    VArray<XQLMProcInfo> functions;
    XQLMTokenBuffer tokens;
    CFoldList folds;
    {
        StCallbackScope scope(nullptr, nullptr, &folds, SInt32(text.length));
        XQLMParamBlock block = BlockOf(text, kXQLMMessageScanFunctions);
        block.data.scanFunctions.tokens = &tokens;
        block.data.scanFunctions.functions = &functions;
        block.data.scanFunctions.options = 7;
        const XQLMCallbackBlock& callbacks = *XQLMHostCallbacks();
        if (reset) {
            callbacks.resetTokenBuffer(&tokens);
            callbacks.resetProcList(&functions);
        }
        Scanner(block, callbacks).scan();
    }
    for (SInt32 i = 0; i < functions.GetCount(); ++i) {
        XQLMProcInfo entry{};
        functions.FetchItemAt(i, &entry);
        if (entry.start > entry.end || entry.end > text.length || entry.selectionEnd > text.length ||
            2 * (SInt64(entry.nameOffset) + entry.nameLength) > SInt64(tokens.usedSize))
            fuzzsupport::Fail("an entry outside the text or the token buffer");
    }
    for (SInt32 i = 0; i < folds.Count(); ++i) {
        SInt32 start = 0, end = 0;
        UInt32 kind = 0;
        if (folds.GetFold(i, &start, &end, &kind) && (start < 0 || end > SInt32(text.length) || start > end))
            fuzzsupport::Fail("a fold outside the text");
    }
    XQLMTokenBufferDispose(&tokens);
}

}  // namespace hdlfuzz
