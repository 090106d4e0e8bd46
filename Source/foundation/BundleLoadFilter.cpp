#include "foundation/BundleLoadFilter.h"

#include "Foundation/NSPathUtilities.h"
#include "foundation/NSString-XQExtensions.h"
#include "foundation/ObjectRef.h"

namespace {

// Relative to each Library folder; some end in "/", some do not.
constexpr const char* kRefusedPlaces[] = {
    "Application Support/SIMBL/Plugins/", "ColorPickers/RCWebColorPicker", "QuickTime/",
    "Contextual Menu Items/",            "Input Managers/",               "InputManagers/",
    "ScriptingAdditions/EasySIMBL",      "ScriptingAdditions/SIMBL",      "ScriptingAdditions/FinderPopOsax",
    "Internet Plug-Ins/Flash Player",    "Internet Plug-Ins/Silverlight",
};

CFErrorRef CreateRefusalError(CFBundleRef bundle) {
    CFStringRef identifier = CFBundleGetIdentifier(bundle);
    ObjectRef<CFURLRef> url = Adopt(CFBundleCopyBundleURL(bundle));
    ObjectRef<CFStringRef> path = Adopt(url ? CFURLCopyFileSystemPath(url.Get(), kCFURLPOSIXPathStyle) : nullptr);
    ObjectRef<CFMutableDictionaryRef> info = Adopt(
        CFDictionaryCreateMutable(nullptr, 0, &kCFTypeDictionaryKeyCallBacks, &kCFTypeDictionaryValueCallBacks));
    if (path)
        CFDictionarySetValue(info.Get(), CFSTR("path"), path.Get());
    if (url)
        CFDictionarySetValue(info.Get(), CFSTR("url"), url.Get());
    if (identifier)
        CFDictionarySetValue(info.Get(), CFSTR("identifier"), identifier);
    return CFErrorCreate(nullptr, identifier ? identifier : CFSTR(""), kRefusedBundleErrorCode, info.Get());
}

bool RefuseBundle(CFBundleRef bundle, CFErrorRef* outError) {
    ObjectRef<CFURLRef> url = Adopt(bundle ? CFBundleCopyBundleURL(bundle) : nullptr);
    ObjectRef<CFStringRef> path = Adopt(url ? CFURLCopyFileSystemPath(url.Get(), kCFURLPOSIXPathStyle) : nullptr);
    if (!IsRefusedBundlePath(path ? CFStringGetUTF8(path.Get()) : std::string()))
        return false;
    if (outError)
        *outError = CreateRefusalError(bundle);
    return true;
}

}  // namespace

bool IsRefusedBundlePath(const std::string& path) {
    if (path.empty())
        return false;
    NSString* bundlePath = NSString::stringWithUTF8String(path.c_str());
    NSArray* libraries = NSSearchPathForDirectoriesInDomains(
        NSLibraryDirectory, NSSearchPathDomainMask(NSUserDomainMask | NSLocalDomainMask | NSNetworkDomainMask), true);
    for (NSString* library : NSArrayItems<NSString>(libraries)) {
        for (const char* place : kRefusedPlaces) {
            NSString* refused = library->stringByAppendingPathComponent(NSString::stringWithUTF8String(place));
            if (XQExtensions::hasCaseInsensitivePrefix(bundlePath, refused))
                return true;
        }
    }
    return false;
}

bool InstallBundleLoadPatch() {
    static const bool installed = (_CFBundleSetLoadFilter(RefuseBundle), true);
    return installed;
}
