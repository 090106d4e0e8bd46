#include "languages/LanguageHooks.h"

#include "foundation/CPrefManager.h"
#include "foundation/FileTypeTests.h"
#include "languages/ColorPreferenceMigrations.h"
#include "languages/CPlugInLanguageModule.h"
#include "languages/XQLanguageMap.h"
#include "textengine/CLanguageModule.h"

namespace {

NSString* LanguageName(OSType language) { return XQLanguageMap::sharedLanguageMap()->languageName(language); }

CLanguageModule* ModuleOfLanguage(OSType language) {
    return XQLanguageMap::sharedLanguageMap()->moduleForCode(language);
}

OSType LanguageOfFileName(CFStringRef name) {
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
    SetFileNameLanguageLookup(&LanguageOfFileName);
}
