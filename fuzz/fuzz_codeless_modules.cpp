// Codeless language modules: the input holds a module's property list (its
// length in the first two bytes, big-endian) and then a text in UTF-8. A list
// that validation accepts becomes a module, initialised as the language map
// does (keywords, delimiters and patterns compiled), which colours the text
// and lists its functions and folds; the runs must lie in order inside it.

#include "FuzzSupport.h"

#include "CoreFoundation/CFData.h"
#include "CoreFoundation/CFPropertyList.h"
#include "CoreFoundation/CFString.h"
#include "Foundation/NSURL.h"
#include "foundation/ObjectRef.h"
#include "languages/CCodelessLanguageModule.h"
#include "languages/LanguageHooks.h"
#include "languages/RunArray.h"
#include "textengine/CFoldList.h"
#include "textengine/CTextStorage.h"

#include <cstdio>
#include <cstdlib>
#include <algorithm>
#include <memory>

namespace {

using fuzzsupport::Fail;

NSDictionary* PropertyListOf(const uint8_t* bytes, size_t size) {
    auto data = Adopt(CFDataCreate(nullptr, bytes, CFIndex(size)));
    auto list = Adopt(CFPropertyListCreateWithData(nullptr, data.Get(), kCFPropertyListImmutable, nullptr, nullptr));
    if (!list || CFGetTypeID(list.Get()) != CFDictionaryGetTypeID())
        return nullptr;
    return static_cast<NSDictionary*>(const_cast<void*>(CFAutorelease(list.Detach())));
}

void CheckRuns(const RunArray* runs, SInt32 length) {
    SInt32 at = 0;
    for (const XQLMRunRec& run : runs->Records()) {
        if (run.start < at || run.length < 0 || run.start + run.length > length)
            Fail("a run out of order or outside the text");
        at = run.start + run.length;
    }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzzsupport::Initialize(true);
    InstallLanguageHooks();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    NSAutoreleasePool pool;
    fuzzsupport::InputCursor input(data, size);
    const size_t listSize = std::min<size_t>(input.TakeUInt16(), input.RestSize());
    NSDictionary* properties = PropertyListOf(input.Rest(), listSize);
    if (!properties)
        return 0;
    NSURL* location = NSURL::fileURLWithPath(NSSTR("/modules/Fuzzed.plist"), false);
    if (!CCodelessLanguageModule::ValidatePropertyList(location, properties))
        return 0;
    auto module = std::make_unique<CCodelessLanguageModule>(properties);
    module->SendInit();

    auto text = Adopt(CFStringCreateWithBytes(nullptr, input.Rest() + listSize, CFIndex(input.RestSize() - listSize),
                                              kCFStringEncodingUTF8, false));
    SmartPtr<CTextStorage> storage = CTextStorage::Create(nullptr);
    storage->SetText(text ? text.Get() : CFSTR(""));
    const SInt32 length = SInt32(storage->GetTextLength());
    RunArray* runs = nullptr;
    module->CalculateAllRuns(storage.Get(), &runs);
    if (runs)
        CheckRuns(runs, length);
    RunArrayDispose(&runs);

    VArray<XQLMProcInfo> functions;
    XQLMTokenBuffer tokens;
    CFoldList folds;
    module->ScanFunctions(storage.Get(), 7, &functions, &tokens, &folds);
    XQLMTokenBufferDispose(&tokens);
    CFoldList moreFolds;
    module->ScanFoldRanges(storage.Get(), &moreFolds);
    return 0;
}
