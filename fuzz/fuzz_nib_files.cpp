// Nib files read at run time: the input is a window's Designer file, put in
// a nib of a bundle of its own; the window is made from it (every child
// becoming a view), its views looked up, and the window released.

#include "FuzzSupport.h"

#include "CoreFoundation/CFBundle.h"
#include "CoreFoundation/CFURL.h"
#include "HIToolbox/HIView.h"
#include "HIToolbox/NibFiles.h"
#include "Runtime/PlatformRuntime.h"
#include "foundation/ObjectRef.h"

#include <filesystem>
#include <string>

namespace {

const std::string& BundleFolder() {
    static const std::string folder = fuzzsupport::TemporaryFolder() + "/files/Fuzz.bundle";
    return folder;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzzsupport::Initialize(true);
    std::filesystem::create_directories(BundleFolder() + "/Fuzz.nib");
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    NSAutoreleasePool pool;
    fuzzsupport::WriteTemporaryFile("Fuzz.bundle/Fuzz.nib/Window.ui", data, size);
    const std::string& folder = BundleFolder();
    auto url = Adopt(CFURLCreateFromFileSystemRepresentation(nullptr, reinterpret_cast<const UInt8*>(folder.data()),
                                                             CFIndex(folder.size()), true));
    auto bundle = Adopt(CFBundleCreate(nullptr, url.Get()));
    IBNibRef nib = nullptr;
    if (!bundle || CreateNibReferenceWithCFBundle(bundle.Get(), CFSTR("Fuzz"), &nib) != noErr)
        return 0;
    WindowRef window = nullptr;
    if (CreateWindowFromNib(nib, CFSTR("Window"), &window) == noErr && window) {
        HIViewRef content = nullptr;
        HIViewFindByID(HIViewGetRoot(window), kHIViewWindowContentID, &content);
        const ControlID probe = {'test', 1};
        HIViewRef view = nullptr;
        HIViewFindByID(HIViewGetRoot(window), probe, &view);
        ReleaseWindow(window);
    }
    DisposeNibReference(nib);
    // The widgets go on the next turn of the loop.
    StPlatformRuntime::runOnce(0);
    return 0;
}
