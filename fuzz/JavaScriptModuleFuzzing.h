#pragma once
// What the two fuzz targets of the JavaScript module share: the input as a
// gapped text (its first byte picks the gap, the rest is UTF-16 units, two
// bytes each), coloured from the start (message 5), coloured again from an
// offset inside it as a recolouring after an edit does (the old runs kept
// before it), and scanned for functions and folds (message 3). The runs must
// lie in order inside the text, the entries inside it too.

#include "JavaScript/JSFunctionScanner.h"
#include "JavaScript/JSONParser.h"
#include "JavaScript/JSONScanner.h"
#include "JavaScript/JSRunScanner.h"
#include "languages/RunArray.h"
#include "languages/XQLMCallbacks.h"
#include "textengine/CFoldList.h"
#include "textengine/CLanguageModule.h"

#include <cstdlib>
#include <vector>

namespace jsfuzzing {

inline XQLMParamBlock Block(UInt16 message, OSType language, const std::vector<UniChar>& storage, UInt32 length,
                            UInt32 gapStart, UInt32 gapLength) {
    XQLMParamBlock block{};
    block.signature = kXQLMParamBlockSignature;
    block.version = kXQLMParamBlockVersion;
    block.length = kXQLMParamBlockLength;
    block.message = message;
    block.language = language;
    block.text = storage.data();
    block.textLength = length;
    block.gapStart = gapStart;
    block.gapLength = gapLength;
    return block;
}

inline void CheckRuns(const RunArray* runs, UInt32 length) {
    SInt32 at = 0;
    for (const XQLMRunRec& run : runs->Records()) {
        if (run.start < at || run.length < 0 || UInt32(run.start + run.length) > length)
            std::abort();
        at = run.start + run.length;
    }
}

inline OSErr Colour(XQLMParamBlock& block, const XQLMCallbackBlock& callbacks) {
    if (block.language == 'JSON')
        return JSONScanner(block, callbacks).scan();
    return JSRunScanner(block, callbacks).scan();
}

inline void Run(OSType language, const uint8_t* data, size_t size) {
    if (size < 2)
        return;
    const UInt32 length = UInt32((size - 2) / 2);
    const UInt32 gapStart = length ? data[0] % (length + 1) : 0, gapLength = 3;
    std::vector<UniChar> storage(length + gapLength, 0);
    for (UInt32 i = 0; i < length; ++i)
        storage[i < gapStart ? i : i + gapLength] = UniChar(data[2 + 2 * i] | (data[3 + 2 * i] << 8));
    const XQLMCallbackBlock& callbacks = *XQLMHostCallbacks();

    RunArray* runs = nullptr;
    RunArrayCreate(&runs);
    {
        StCallbackScope scope(&runs, nullptr, nullptr, 0);
        XQLMParamBlock block = Block(kXQLMMessageCalculateRuns, language, storage, length, gapStart, gapLength);
        block.data.calculateRuns.runLanguage = language;
        Colour(block, callbacks);
    }
    CheckRuns(runs, length);
    // The range widening of an edit at a run the input picks (message 4).
    const SInt32 count = runs->count();
    if (language == 'JSON' && count > 0) {
        RunArray* current = runs;
        StCallbackScope scope(&current, nullptr, nullptr, 0);
        XQLMParamBlock block = Block(kXQLMMessageAdjustRange, language, storage, length, gapStart, gapLength);
        const SInt32 edited = SInt32(data[1]) % count;
        block.data.adjustRange.firstRun = edited;
        block.data.adjustRange.endRun = edited + 1 < count ? edited + 1 : count;
        block.data.adjustRange.editRun = edited;
        block.data.adjustRange.editRunRecord = runs->at(edited);
        block.data.adjustRange.editRunRecord.length += SInt32(data[0] % 5) - 2;
        JSONScanner(block, callbacks).adjustRescanRange();
        const SInt32 first = block.data.adjustRange.firstRun, end = block.data.adjustRange.endRun;
        if (first < 0 || first > edited || end > count || end < first)
            std::abort();
    }
    // Again from an offset inside the text, the runs before it kept.
    if (count > 1) {
        const SInt32 spliceAt = SInt32(data[1]) % count;
        RunArray* fresh = nullptr;
        RunArrayCreate(&fresh);
        {
            StCallbackScope scope(&runs, fresh, spliceAt, count, 0);
            XQLMParamBlock block = Block(kXQLMMessageCalculateRuns, language, storage, length, gapStart, gapLength);
            block.data.calculateRuns.runLanguage = language;
            block.data.calculateRuns.start = runs->at(spliceAt).start;
            Colour(block, callbacks);
        }
        CheckRuns(fresh, length);
        RunArrayDispose(&fresh);
    }
    RunArrayDispose(&runs);

    VArray<XQLMProcInfo> functions;
    XQLMTokenBuffer tokens;
    CFoldList folds;
    {
        StCallbackScope scope(nullptr, nullptr, &folds, SInt32(length));
        XQLMParamBlock block = Block(kXQLMMessageScanFunctions, language, storage, length, gapStart, gapLength);
        block.data.scanFunctions.tokens = &tokens;
        block.data.scanFunctions.functions = &functions;
        block.data.scanFunctions.options = 7;
        if (language == 'JSON')
            JSONParser(block, callbacks).parse();
        else
            JSFunctionScanner(block, callbacks, 0, SInt32(length)).scan();
    }
    for (SInt32 i = 0; i < functions.GetCount(); ++i) {
        XQLMProcInfo entry{};
        functions.FetchItemAt(i, &entry);
        if (entry.end > length || entry.selectionEnd > length || entry.selectionStart > entry.selectionEnd)
            std::abort();
    }
    XQLMTokenBufferDispose(&tokens);
}

}  // namespace jsfuzzing
