#include "languages/LanguageHooks.h"

#include "CoreFoundation/CFNumber.h"
#include "foundation/CPrefManager.h"
#include "foundation/FileTypeTests.h"
#include "languages/ColorPreferenceMigrations.h"
#include "languages/SyntaxColouring.h"
#include "languages/CPlugInLanguageModule.h"
#include "languages/XQLanguageMap.h"
#include "textengine/CLanguageModule.h"

#include <algorithm>
#include <map>
#include <memory>
#include <mutex>

namespace {

NSString* LanguageName(OSType language) { return XQLanguageMap::sharedLanguageMap()->languageName(language); }

// Grep patterns, the shell worksheet and commit messages are coloured by the
// built-in module's own scanners but are no languages a user chooses, so the
// map does not list them; each gets a module of its own on first use.
CLanguageModule* ScannerOnlyModule(OSType language) {
    static const OSType kScannerOnly[] = {'GrpS', 'GrpR', 'ShWk', 'GitC'};
    if (std::find(std::begin(kScannerOnly), std::end(kScannerOnly), language) == std::end(kScannerOnly))
        return nullptr;
    static std::mutex guard;
    static std::map<OSType, std::unique_ptr<CPlugInLanguageModule>> modules;
    std::lock_guard<std::mutex> lock(guard);
    std::unique_ptr<CPlugInLanguageModule>& module = modules[language];
    if (!module) {
        NSMutableDictionary* properties = NSMutableDictionary::dictionary();
        properties->setObject(NSStringFourCharCode::stringWithFourCharCode(language), kXQLMLanguageCode);
        properties->setObject(NSNumber::numberWithBool(true), NSSTR("XQLMColorsSyntax"));
        properties->setObject(NSNumber::numberWithBool(true), NSSTR("XQLMIsCaseSensitive"));
        module = std::make_unique<CPlugInLanguageModule>(language, XQLanguageMap::BuiltInLanguageEntry(), properties);
    }
    return module.get();
}

CLanguageModule* ModuleOfLanguage(OSType language) {
    if (CLanguageModule* module = XQLanguageMap::sharedLanguageMap()->moduleForCode(language))
        return module;
    return ScannerOnlyModule(language);
}

OSType MappedLanguageOfFileName(CFStringRef name) {
    return XQLanguageMap::sharedLanguageMap()->languageCodeForFileName(const_cast<NSString*>(name));
}

void MigrateColors(CPrefManager&) {
    MigrateColorPreferencesToRunKinds();
    ConvertOldColorSchemeFiles();
}

}  // namespace

void InstallLanguageHooks() {
    CPrefManager::SetLanguageNameProvider(&LanguageName);
    CPrefManager::SetMigrationHook(&MigrateColors);
    SetLanguageModuleResolver(&ModuleOfLanguage);
    SetFileNameLanguageLookup(&MappedLanguageOfFileName);
    InstallSyntaxColouringForNewStorages();
}
