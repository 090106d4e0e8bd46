#include "languages/builtin/EmbeddedModules.h"

#include "languages/CPlugInLanguageModule.h"
#include "languages/XQLanguageMap.h"
#include "languages/builtin/ScannerState.h"

#include <map>

namespace {

// Targets being forwarded to right now: a request that reaches the built-in
// module again for the same target has no other module to go to.
std::map<OSType, int>& ForwardsInProgress() {
    static std::map<OSType, int> inProgress;
    return inProgress;
}

CPlugInLanguageModule* TargetModule(OSType target) {
    static std::map<OSType, CPlugInLanguageModule*> found;
    auto it = found.find(target);
    if (it == found.end())
        it = found.emplace(target, XQLanguageMap::sharedLanguageMap()->moduleForCode(target)).first;
    return it->second;
}

}  // namespace

OSErr ForwardToEmbeddedModule(OSType target, XQLMParamBlock* block) {
    CPlugInLanguageModule* module = TargetModule(target);
    int& depth = ForwardsInProgress()[target];
    if (!module || depth > 0)
        return kXQLMNoModuleForLanguageErr;
    ++depth;
    OSErr result = noErr;
    try {
        result = module->Dispatch(block);
    } catch (...) {
        --depth;
        throw;
    }
    --depth;
    return result;
}

OSErr ForwardFunctionScan(OSType target, XQLMParamBlock* block) {
    ScannerState& scanner = CurrentScanner();
    // The target module fills the host's list itself; the scanner's own
    // staging must not trim it afterwards.
    VArray<XQLMProcInfo>* list = scanner.functions;
    ForwardToEmbeddedModule(target, block);
    scanner.entryCount = list ? list->GetCount() : 0;
    scanner.functions = nullptr;
    scanner.tokens = nullptr;
    return noErr;
}
