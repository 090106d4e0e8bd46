#include "prefs/XQPreferenceModule.h"

#include "CoreFoundation/CFBundle.h"
#include "CoreFoundation/CFArray.h"
#include "Foundation/NSUserDefaults.h"

NSDictionary* XQPreferenceModule::moduleDefaults(NSString* name, const NSDictionary* classDefaults) {
    NSString* path = name ? NSBundle::mainBundle()->pathForResource(name, NSSTR("defaults")) : nullptr;
    NSDictionary* fileDefaults = path ? NSDictionary::dictionaryWithContentsOfFile(path) : nullptr;
    if (!classDefaults)
        return fileDefaults;
    NSMutableDictionary* merged = NSMutableDictionary::dictionary();
    if (fileDefaults)
        merged->addEntriesFromDictionary(fileDefaults);
    merged->addEntriesFromDictionary(classDefaults);
    return merged;
}

void XQPreferenceModule::registerDefaults(const NSDictionary* defaults) {
    if (defaults)
        NSUserDefaults::standardUserDefaults()->registerDefaults(defaults);
}

void XQPreferenceModule::registerApplicationDefaults() {
    for (NSString* name : {NSSTR("XQApplicationPreferences"), NSSTR("XQEditorPreferences"), NSSTR("XQInvisiblePreferences"),
                           NSSTR("XQExpertPreferences"), NSSTR("XQDialogInitialStates"),
                           NSSTR("HTMLDialogPreferences")})
        registerDefaults(moduleDefaults(name));
}

void XQPreferenceModule::resetToDefaults(const NSDictionary* defaults) {
    if (!defaults)
        return;
    NSUserDefaults* userDefaults = NSUserDefaults::standardUserDefaults();
    for (auto [key, value] : *defaults) {
        (void)value;
        if (auto* name = dynamic_cast<NSString*>(key))
            userDefaults->removeObjectForKey(name);
    }
}

void StoreWrapModePreference(NSString* key, OSType mode) {
    NSInteger stored = mode == 'WrCh' ? 3 : mode == 'WrWn' ? 2 : 1;
    NSUserDefaults::standardUserDefaults()->setInteger(stored, key);
}
