// The built-in language module: the first byte picks a language, the rest
// (as UTF-16 units, two bytes each) is its text, with the gap at a place the
// second byte picks. Each input is coloured (message 5) and scanned for
// functions (message 3); the runs must lie in order inside the text.

#include "FuzzSupport.h"

#include "languages/RunArray.h"
#include "languages/XQLMCallbacks.h"
#include "languages/builtin/StdLanguageModuleEntry.h"
#include "textengine/CFoldList.h"
#include "textengine/CLanguageModule.h"

#include <cstdlib>
#include <vector>

namespace {

const OSType kLanguages[] = {'C   ', 'C++ ', 'ObjC', 'ObC+', 'Rez ', 'Pasc', 'VScr', 'Fort', 'F90 ', 'Tcl ',
                             'Perl', 'P4  ', 'HTML', 'XML ', 'JSP ', 'RHTM', 'PHTM', 'PHP ', 'VBSc'};

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzzsupport::Initialize(false);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 2)
        return 0;
    const OSType language = kLanguages[data[0] % (sizeof kLanguages / sizeof kLanguages[0])];
    const UInt32 length = UInt32((size - 2) / 2);
    const UInt32 gapStart = length ? data[1] % (length + 1) : 0, gapLength = 3;
    std::vector<UniChar> storage(length + gapLength, 0);
    for (UInt32 i = 0; i < length; ++i)
        storage[i < gapStart ? i : i + gapLength] = UniChar(data[2 + 2 * i] | (data[3 + 2 * i] << 8));

    RunArray* runs = nullptr;
    RunArrayCreate(&runs);
    {
        StCallbackScope scope(&runs, nullptr, nullptr, 0);
        XQLMParamBlock block = NewBuiltInParamBlock(kXQLMMessageCalculateRuns, language, storage.data(), length, gapStart, gapLength);
        block.data.calculateRuns.runLanguage = language;
        StdLanguageModuleEntry(&block, XQLMHostCallbacks(), nullptr);
    }
    SInt32 at = 0;
    for (const XQLMRunRec& run : runs->Records()) {
        if (run.start < at || run.length < 0 || UInt32(run.start + run.length) > length)
            std::abort();
        at = run.start + run.length;
    }
    RunArrayDispose(&runs);

    VArray<XQLMProcInfo> functions;
    XQLMTokenBuffer tokens;
    CFoldList folds;
    {
        StCallbackScope scope(nullptr, nullptr, &folds, SInt32(length));
        XQLMParamBlock block = NewBuiltInParamBlock(kXQLMMessageScanFunctions, language, storage.data(), length, gapStart, gapLength);
        block.data.scanFunctions.tokens = &tokens;
        block.data.scanFunctions.functions = &functions;
        StdLanguageModuleEntry(&block, XQLMHostCallbacks(), nullptr);
    }
    XQLMTokenBufferDispose(&tokens);
    return 0;
}
