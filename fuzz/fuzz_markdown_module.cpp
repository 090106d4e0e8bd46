// The Markdown language module's scanner and parser: the first byte places
// the gap, the rest (as UTF-16 units, two bytes each) is the text. Each
// input is coloured (message 5), its first run moved for a recolouring
// (message 4) and scanned for headers and folds (message 3), with an HTML
// block-tag set; the runs must lie in order inside the text.

#include "FuzzSupport.h"

#include "Markdown/MarkdownParser.h"
#include "Markdown/MarkdownScanner.h"
#include "languages/RunArray.h"
#include "languages/XQLMCallbacks.h"
#include "textengine/CFoldList.h"
#include "textengine/CLanguageModule.h"

#include <cstdlib>
#include <vector>

namespace {

// The block keeps a bare pointer into the storage, so the vector must outlive it and must not be
// resized meanwhile. The gap length is whatever the storage holds beyond the text, so length may
// not exceed the storage size.
XQLMParamBlock NewBlock(UInt16 message, const std::vector<UniChar>& storage, UInt32 length, UInt32 gapStart) {
    XQLMParamBlock block{};
    block.signature = kXQLMParamBlockSignature;
    block.version = kXQLMParamBlockVersion;
    block.length = kXQLMParamBlockLength;
    block.message = message;
    block.language = kMarkdownLanguageCode;
    block.text = storage.data();
    block.textLength = length;
    block.gapStart = gapStart;
    block.gapLength = UInt32(storage.size()) - length;
    return block;
}

// Built on the first call and kept for the whole process, so the address handed to the scanner and
// parser stays valid.
const XQLMTagSet& Tags() {
    static const XQLMTagSet tags = [] {
        XQLMTagSet set;
        for (const char16_t* name : {u"div", u"p", u"pre", u"table", u"blockquote"})
            set.Add(reinterpret_cast<const UniChar*>(name), std::char_traits<char16_t>::length(name));
        return set;
    }();
    return tags;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzzsupport::Initialize(false);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1)
        return 0;
    // An odd trailing byte is dropped: 6 input bytes leave 5 after the first, which make 2 units.
    const UInt32 length = UInt32((size - 1) / 2);
    // The modulus is length + 1 so that the gap can also fall after the last unit: with 4 units, a
    // first byte of 9 gives 9 % 5 = 4.
    const UInt32 gapStart = length ? data[0] % (length + 1) : 0, gapLength = 3;
    std::vector<UniChar> storage(length + gapLength, 0);
    // Units from the gap onwards move up by its length. With 4 units and the gap at 2, units 0 and
    // 1 stay put, while 2 and 3 land at 5 and 6.
    for (UInt32 i = 0; i < length; ++i)
        storage[i < gapStart ? i : i + gapLength] = UniChar(data[1 + 2 * i] | (data[2 + 2 * i] << 8));

    RunArray* runs = nullptr;
    RunArrayCreate(&runs);
    {
        StCallbackScope scope(&runs, nullptr, nullptr, 0);
        XQLMParamBlock block = NewBlock(kXQLMMessageCalculateRuns, storage, length, gapStart);
        block.data.calculateRuns.runLanguage = kMarkdownLanguageCode;
        MarkdownScanner(block, *XQLMHostCallbacks(), &Tags()).scan();
    }
    // Holds the end of the previous run. After a run covering 0 to 5, a start of 4 fails but 7
    // passes, since uncovered text between runs is allowed.
    SInt32 at = 0;
    for (const XQLMRunRec& run : runs->Records()) {
        if (run.start < at || run.length < 0 || UInt32(run.start + run.length) > length)
            fuzzsupport::Fail("a run outside the text or out of order");
        at = run.start + run.length;
    }
    {
        StCallbackScope scope(&runs, nullptr, nullptr, 0);
        XQLMParamBlock block = NewBlock(kXQLMMessageAdjustRange, storage, length, gapStart);
        // Restarts from the middle, so 5 runs give a first run of 2 and an end of 5.
        block.data.adjustRange.firstRun = runs->count() / 2;
        block.data.adjustRange.endRun = runs->count();
        MarkdownScanner(block, *XQLMHostCallbacks(), &Tags()).adjustRescanRange();
        // The restart may move back as far as run 0 but forward by one at most: with 5 runs, 0 to
        // 3 pass.
        if (block.data.adjustRange.firstRun < 0 || block.data.adjustRange.firstRun > runs->count() / 2 + 1)
            fuzzsupport::Fail("the restart run lies outside the runs");
    }
    RunArrayDispose(&runs);

    VArray<XQLMProcInfo> functions;
    XQLMTokenBuffer tokens;
    CFoldList folds;
    {
        StCallbackScope scope(nullptr, nullptr, &folds, SInt32(length));
        XQLMParamBlock block = NewBlock(kXQLMMessageScanFunctions, storage, length, gapStart);
        block.data.scanFunctions.tokens = &tokens;
        block.data.scanFunctions.functions = &functions;
        MarkdownParser(block, *XQLMHostCallbacks(), &Tags()).parse();
    }
    XQLMTokenBufferDispose(&tokens);
    return 0;
}
