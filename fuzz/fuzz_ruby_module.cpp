// The Ruby language module's scanners: the input (as UTF-16 units, two bytes
// each, after one byte that places the gap) is coloured (message 5), its
// runs widened for a rescan from the middle (message 4) and scanned for
// functions (message 3) through the host's own callbacks. The runs must lie
// in order inside the text and every entry inside it.

#include "FuzzSupport.h"

#include "Ruby/RubyParser.h"
#include "Ruby/RubyScanner.h"
#include "languages/RunArray.h"
#include "languages/XQLMCallbacks.h"
#include "textengine/CFoldList.h"
#include "textengine/CLanguageModule.h"

#include <cstdlib>
#include <vector>

namespace {

// Drives the scanners over a gap buffer built from the input. The first pass fills a RunArray
// through the host callbacks and the second starts from those same runs, so their order matters;
// the function pass needs no runs and collects into its own list, token buffer and folds. Each
// pass gets a fresh block from NewBlock over the same storage, and a StCallbackScope around the
// call. A result outside its bounds aborts.
XQLMParamBlock NewBlock(UInt16 message, const std::vector<UniChar>& storage, UInt32 length, UInt32 gapStart,
                        UInt32 gapLength) {
    XQLMParamBlock block{};
    block.signature = kXQLMParamBlockSignature;
    block.version = kXQLMParamBlockVersion;
    block.length = kXQLMParamBlockLength;
    block.message = message;
    block.language = 'Ruby';
    block.text = storage.data();
    block.textLength = length;
    block.gapStart = gapStart;
    block.gapLength = gapLength;
    return block;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzzsupport::Initialize(false);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1)
        return 0;
    const UInt32 length = UInt32((size - 1) / 2);
    // The modulus is length + 1 so that the gap can also sit after the last unit: with 4 units, a
    // first byte of 9 gives 9 % 5 = 4.
    const UInt32 gapStart = length ? data[0] % (length + 1) : 0, gapLength = 3;
    std::vector<UniChar> storage(length + gapLength, 0xFFFF);
    // Units from gapStart on are stored past the gap: with gapStart 2, unit 1 stays at index 1 and
    // unit 2 goes to index 5. Indexes 2 to 4 keep the 0xFFFF fill. An odd last byte is dropped.
    for (UInt32 i = 0; i < length; ++i)
        storage[i < gapStart ? i : i + gapLength] = UniChar(data[1 + 2 * i] | (data[2 + 2 * i] << 8));

    RunArray* runs = nullptr;
    RunArrayCreate(&runs);
    {
        StCallbackScope scope(&runs, nullptr, nullptr, 0);
        XQLMParamBlock block = NewBlock(kXQLMMessageCalculateRuns, storage, length, gapStart, gapLength);
        block.data.calculateRuns.runLanguage = 'Ruby';
        RubyScanner(block, *XQLMHostCallbacks()).scan();
    }
    SInt32 at = 0;
    for (const XQLMRunRec& run : runs->Records()) {
        // Runs may leave space between them but not overlap; since at begins at 0, a negative
        // start fails too.
        if (run.start < at || run.length < 0 || UInt32(run.start + run.length) > length)
            std::abort();
        at = run.start + run.length;
    }
    if (runs->count() > 0) {
        StCallbackScope scope(&runs, nullptr, nullptr, 0);
        XQLMParamBlock block = NewBlock(kXQLMMessageAdjustRange, storage, length, gapStart, gapLength);
        // Both ends name the same middle run, so the range starts out empty.
        block.data.adjustRange.firstRun = runs->count() / 2;
        block.data.adjustRange.endRun = runs->count() / 2;
        block.data.adjustRange.editRun = -1;
        RubyScanner(block, *XQLMHostCallbacks()).adjustRescanRange();
        const SInt32 first = block.data.adjustRange.firstRun, end = block.data.adjustRange.endRun;
        // The start may only move back and the end may drop by one at most: with 5 runs, both
        // begin at 2, first must end in 0 to 2 and end in 1 to 5.
        if (first < 0 || first > runs->count() / 2 || end < runs->count() / 2 - 1 || end > runs->count())
            std::abort();
    }
    RunArrayDispose(&runs);

    VArray<XQLMProcInfo> functions;
    XQLMTokenBuffer tokens;
    CFoldList folds;
    {
        StCallbackScope scope(nullptr, nullptr, &folds, SInt32(length));
        XQLMParamBlock block = NewBlock(kXQLMMessageScanFunctions, storage, length, gapStart, gapLength);
        block.data.scanFunctions.tokens = &tokens;
        block.data.scanFunctions.functions = &functions;
        RubyParser(block, *XQLMHostCallbacks(), 0, SInt32(length)).parse();
    }
    for (SInt32 i = 0; i < functions.GetCount(); ++i) {
        XQLMProcInfo entry{};
        functions.FetchItemAt(i, &entry);
        // An end equal to length passes, as the end is exclusive.
        if (entry.start > entry.end || entry.end > length || entry.selectionStart > entry.selectionEnd)
            std::abort();
    }
    XQLMTokenBufferDispose(&tokens);
    return 0;
}
