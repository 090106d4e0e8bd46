// The YAML language module's run scanner and fold parser: the first byte
// places the gap, the rest (as UTF-16 units, two bytes each) is the text.
// Each input is coloured (message 5) and scanned for folds (message 3); the
// runs must cover the text in order.

#include "FuzzSupport.h"

#include "YAML/YAMLParser.h"
#include "YAML/YAMLRunScanner.h"
#include "languages/RunArray.h"
#include "languages/XQLMCallbacks.h"
#include "textengine/CFoldList.h"
#include "textengine/CLanguageModule.h"

#include <vector>

namespace {

// Builds the parameter block that both passes hand to the YAML module. The block holds only a
// pointer into the storage, so the vector must outlive it and must not be resized meanwhile. The
// length counts text units without the gap; the gap's size is whatever the storage holds beyond
// that.
XQLMParamBlock NewBlock(UInt16 message, const std::vector<UniChar>& storage, UInt32 length, UInt32 gapStart) {
    XQLMParamBlock block{};
    block.signature = kXQLMParamBlockSignature;
    block.version = kXQLMParamBlockVersion;
    block.length = kXQLMParamBlockLength;
    block.message = message;
    block.language = kYAMLLanguageCode;
    block.text = storage.data();
    block.textLength = length;
    block.gapStart = gapStart;
    block.gapLength = UInt32(storage.size()) - length;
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
    // An odd last byte is dropped: 6 input bytes give (6 - 1) / 2 = 2 units.
    const UInt32 length = UInt32((size - 1) / 2);
    // Dividing by length + 1 lets the gap also fall after the last unit: with 4 units, a first
    // byte of 7 gives 7 % 5 = 2.
    const UInt32 gapStart = length ? data[0] % (length + 1) : 0, gapLength = 3;
    std::vector<UniChar> storage(length + gapLength, 0);
    // Units from the gap on are stored 3 places later: with 4 units and the gap at 2, they land at
    // 0, 1, 5 and 6.
    for (UInt32 i = 0; i < length; ++i)
        storage[i < gapStart ? i : i + gapLength] = UniChar(data[1 + 2 * i] | (data[2 + 2 * i] << 8));

    RunArray* runs = nullptr;
    RunArrayCreate(&runs);
    {
        StCallbackScope scope(&runs, nullptr, nullptr, 0);
        XQLMParamBlock block = NewBlock(kXQLMMessageCalculateRuns, storage, length, gapStart);
        block.data.calculateRuns.runLanguage = kYAMLLanguageCode;
        YAMLRunScanner(block, *XQLMHostCallbacks()).scan();
    }
    // The end of the last run accepted. Empty text must therefore give no runs, as a run without
    // length fails too.
    SInt32 at = 0;
    for (const XQLMRunRec& run : runs->Records()) {
        if (run.start != at || run.length <= 0 || UInt32(run.start + run.length) > length)
            fuzzsupport::Fail("the runs leave a gap, overlap or pass the text");
        at = run.start + run.length;
    }
    if (UInt32(at) != length)
        fuzzsupport::Fail("the runs stop before the end of the text");
    RunArrayDispose(&runs);

    VArray<XQLMProcInfo> functions;
    XQLMTokenBuffer tokens;
    CFoldList folds;
    {
        StCallbackScope scope(nullptr, nullptr, &folds, SInt32(length));
        XQLMParamBlock block = NewBlock(kXQLMMessageScanFunctions, storage, length, gapStart);
        block.data.scanFunctions.tokens = &tokens;
        block.data.scanFunctions.functions = &functions;
        YAMLParser(block, *XQLMHostCallbacks()).parse();
    }
    if (functions.GetCount() != 0)
        fuzzsupport::Fail("a YAML document got a function-list entry");
    XQLMTokenBufferDispose(&tokens);
    return 0;
}
