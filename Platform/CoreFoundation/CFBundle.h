#pragma once
// CFBundle / NSBundle: the application's identity (its Info.plist) and its
// resources.
//
// The application is not a bundle folder here: its parts are spread over the
// install prefix as the system's layout asks, and the main bundle maps the
// folders of a bundle's Contents onto them:
//
//   Contents/Info.plist      share/quillet/Info.plist
//   Contents/Resources       share/quillet/
//   Contents/Helpers         lib/quillet/helpers/
//   Contents/PlugIns         lib/quillet/plugins/
//   Contents/SharedSupport   share/quillet/SharedSupport/
//   Contents/MacOS           the folder of the executable (bin/)
//   anything else            lib/quillet/
//
// Run from the build tree, the same places are the source tree's Resources/
// folder and the build folder's tools/ and plugins/; resources that the build
// generates (the compiled scripting dictionary) are found in the build
// folder's Resources/ after those of the source tree. The environment can
// point each elsewhere: QUILLET_RESOURCES_DIR (with its Info.plist, if it has
// one), QUILLET_INFO_PLIST, QUILLET_HELPERS_DIR, QUILLET_PLUGINS_DIR.
//
// Other bundles (plug-ins) are real bundle folders with a Contents folder.
//
// Localized string tables are XML property lists "<table>.plist" in
// Resources/English.lproj (or en.lproj, Base.lproj) or in Resources itself.

#include "CoreFoundation/CFDictionary.h"
#include "CoreFoundation/CFError.h"
#include "CoreFoundation/CFString.h"
#include "CoreFoundation/CFURL.h"

#include <memory>
#include <string>

class NSBundle;
using CFBundleRef = NSBundle*;

extern const CFStringRef kCFBundleInfoDictionaryVersionKey;
extern const CFStringRef kCFBundleExecutableKey;
extern const CFStringRef kCFBundleIdentifierKey;
extern const CFStringRef kCFBundleVersionKey;
extern const CFStringRef kCFBundleDevelopmentRegionKey;
extern const CFStringRef kCFBundleNameKey;

class NSBundle : public NSObject {
public:
    // Where the bundle's parts are.
    struct Layout {
        std::string bundlePath;
        std::string infoPlistPath;
        std::string resourcesPath;
        std::string executableFolder;
        std::string executablePath;
        std::string helpersPath;
        std::string plugInsPath;
        std::string sharedSupportPath;
        std::string supportFilesPath;  // everything else of "Contents"
        // Resources made by the build (the main bundle in the build tree
        // only), searched after the resources folder; empty for none.
        std::string generatedResourcesPath;
    };

    explicit NSBundle(Layout layout);

    static CFTypeID TypeID();
    CFTypeID typeID() const override;
    CFStringRef copyDescription() const override;
    const char* className() const override { return "NSBundle"; }

    // The application's bundle (made once, kept for the process).
    static NSBundle* mainBundle();
    // A bundle folder; nil when there is none at the path (autoreleased).
    static NSBundle* bundleWithPath(NSString* path);

    NSString* bundleIdentifier() const;
    NSString* bundlePath() const;
    NSURL* bundleURL() const;
    NSString* resourcePath() const;
    NSURL* resourceURL() const;
    NSString* executablePath() const;
    NSString* builtInPlugInsPath() const;
    NSString* sharedSupportPath() const;
    NSString* developmentLocalization() const;

    // A resource by name and type (or extension) in the Resources folder or
    // one of its subfolders; localized folders are searched after it.
    NSString* pathForResource(NSString* name, NSString* type) const;
    NSString* pathForResource(NSString* name, NSString* type, NSString* directory) const;
    NSURL* URLForResource(NSString* name, NSString* extension) const;
    NSURL* URLForResource(NSString* name, NSString* extension, NSString* subdirectory) const;
    NSString* pathForAuxiliaryExecutable(NSString* executableName) const;

    // The Info.plist (not retained), or nil when it could not be read.
    NSDictionary* infoDictionary() const;
    // The Info.plist value (not retained), or nil.
    NSObject* objectForInfoDictionaryKey(NSString* key) const;
    // The table's string for the key; else `value` when it is not empty; else the key (autoreleased).
    NSString* localizedStringForKey(NSString* key, NSString* value, NSString* tableName) const;

    // Ours: the path of an item named relative to the bundle's Contents
    // folder ("Contents/Helpers/x" or "Helpers/x"), mapped as described above.
    NSString* pathForContentsItem(NSString* contentsRelativePath) const;

    const Layout& layout() const { return fLayout; }

    struct Impl;
    Impl& impl() const { return *fImpl; }

protected:
    ~NSBundle() override;

private:
    Layout fLayout;
    std::unique_ptr<Impl> fImpl;
};

CFTypeID CFBundleGetTypeID();
CFBundleRef CFBundleGetMainBundle();
// A bundle for a bundle folder (+1), or null when the folder does not exist.
CFBundleRef CFBundleCreate(CFAllocatorRef alloc, CFURLRef bundleURL);

CFStringRef CFBundleGetIdentifier(CFBundleRef bundle);
// The Info.plist as a dictionary (not retained; null when unreadable).
CFDictionaryRef CFBundleGetInfoDictionary(CFBundleRef bundle);
// The Info.plist value (not retained), or null.
CFTypeRef CFBundleGetValueForInfoDictionaryKey(CFBundleRef bundle, CFStringRef key);
CFStringRef CFBundleGetDevelopmentRegion(CFBundleRef bundle);
// The "vers" form of CFBundleVersion ("1.2.3b4" -> 0x01236004); 0 when the
// version is missing or not of that form.
UInt32 CFBundleGetVersionNumber(CFBundleRef bundle);
// The same for a text (ours; for tests and the version functions).
UInt32 _CFBundleVersionNumberFromString(CFStringRef version);

CFURLRef CFBundleCopyBundleURL(CFBundleRef bundle);
CFURLRef CFBundleCopyResourcesDirectoryURL(CFBundleRef bundle);
CFURLRef CFBundleCopySupportFilesDirectoryURL(CFBundleRef bundle);
CFURLRef CFBundleCopyBuiltInPlugInsURL(CFBundleRef bundle);
CFURLRef CFBundleCopySharedSupportURL(CFBundleRef bundle);
CFURLRef CFBundleCopyExecutableURL(CFBundleRef bundle);
// A helper tool: in the helpers folder, then beside the executable.
CFURLRef CFBundleCopyAuxiliaryExecutableURL(CFBundleRef bundle, CFStringRef executableName);
// A resource (null when it does not exist). The type may be null or empty
// when the name carries its extension.
CFURLRef CFBundleCopyResourceURL(CFBundleRef bundle, CFStringRef resourceName, CFStringRef resourceType,
                                 CFStringRef subDirName);
// The string for the key in the table ("Localizable" when null); else `value`
// when it is not empty; else the key. +1.
CFStringRef CFBundleCopyLocalizedString(CFBundleRef bundle, CFStringRef key, CFStringRef value, CFStringRef tableName);

#define CFCopyLocalizedString(key, comment) CFBundleCopyLocalizedString(CFBundleGetMainBundle(), (key), (key), nullptr)
#define CFCopyLocalizedStringFromTable(key, table, comment) \
    CFBundleCopyLocalizedString(CFBundleGetMainBundle(), (key), (key), (table))

// The bundle's executable (a shared object), loaded on first use and kept
// loaded for the process. False when it cannot be loaded; the loader's reason
// is then in _CFBundleCopyLoadErrorDescription (+1, null when none).
Boolean CFBundleLoadExecutable(CFBundleRef bundle);
// The same; a refused bundle (below) answers false and, with an error
// pointer, the filter's error (+1) there.
Boolean CFBundleLoadExecutableAndReturnError(CFBundleRef bundle, CFErrorRef* error);
CFStringRef _CFBundleCopyLoadErrorDescription(CFBundleRef bundle);
// Ours: the filter every load of a bundle's executable asks first, from any
// thread (the loader is ours, so this is where code from unwanted places is
// kept out). It answers true to refuse the bundle, and may then make an
// error (+1) for the caller. Null: every bundle loads.
using CFBundleLoadFilter = bool (*)(CFBundleRef bundle, CFErrorRef* outError);
void _CFBundleSetLoadFilter(CFBundleLoadFilter filter);
// An exported function or data symbol of the executable (loading it first);
// null when the executable cannot be loaded or does not export the name.
void* CFBundleGetFunctionPointerForName(CFBundleRef bundle, CFStringRef functionName);
void* CFBundleGetDataPointerForName(CFBundleRef bundle, CFStringRef symbolName);

// Ours: the URL of an item named relative to the bundle's Contents folder
// (see NSBundle::pathForContentsItem); null when the bundle is null.
CFURLRef _CFBundleCopyContentsItemURL(CFBundleRef bundle, CFStringRef contentsRelativePath);
