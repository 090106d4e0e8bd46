#include "languages/LanguageHooks.h"

#include "foundation/CPrefManager.h"
#include "languages/ColorPreferenceMigrations.h"
#include "languages/CPlugInLanguageModule.h"
#include "languages/XQLanguageMap.h"
#include "textengine/CLanguageModule.h"

namespace {

NSString* LanguageName(OSType language) { return XQLanguageMap::sharedLanguageMap()->languageName(language); }

CLanguageModule* ModuleOfLanguage(OSType language) {
    return XQLanguageMap::sharedLanguageMap()->moduleForCode(language);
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
}
