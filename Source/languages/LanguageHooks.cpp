#include "languages/LanguageHooks.h"

#include "foundation/CPrefManager.h"
#include "languages/ColorPreferenceMigrations.h"
#include "languages/XQLanguageMap.h"

namespace {

NSString* LanguageName(OSType language) { return XQLanguageMap::sharedLanguageMap()->languageName(language); }

void MigrateColors(CPrefManager&) {
    MigrateColorPreferencesToRunKinds();
    ConvertOldColorSchemeFiles();
}

}  // namespace

void InstallLanguageHooks() {
    CPrefManager::SetLanguageNameProvider(&LanguageName);
    CPrefManager::SetMigrationHook(&MigrateColors);
}
