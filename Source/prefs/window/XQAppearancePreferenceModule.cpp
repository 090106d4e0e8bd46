/*
 * Keeps the sidebar choice of the Appearance pane in the preference store and leaves the list font
 * to the base class, whose helpers also supply the class record's defaults and its check of the
 * stored font.
 */
#include "prefs/window/XQAppearancePreferenceModule.h"

#include "foundation/CPrefManager.h"

namespace {

XQPreferenceModule* MakeAppearanceModule(NSDictionary* configuration) {
    return new XQAppearancePreferenceModule(configuration);
}

NSDictionary* AppearanceDefaults() { return XQFontPreferenceModule::ClassDefaults(XQFontPreferenceModule::AppearanceKind()); }
void AppearanceInitialize() { XQFontPreferenceModule::ValidateStoredFont(XQFontPreferenceModule::AppearanceKind().fontKey); }

}  // namespace

const XQPreferenceModuleClass& XQAppearancePreferenceModule::Class() {
    static const XQPreferenceModuleClass kClass = {"XQAppearancePreferenceModule", AppearanceDefaults,
                                                   AppearanceInitialize, MakeAppearanceModule};
    return kClass;
}

NSInteger XQAppearancePreferenceModule::StoredSidebarMode() {
    CPrefManager* prefs = CPrefManager::Shared();
    // Without a store the answer is the same as with both booleans false.
    if (!prefs)
        return 2;
    if (prefs->GetBoolean(CFSTR("AutoShowFileList")))
        return 0;
    return prefs->GetBoolean(CFSTR("AlwaysShowFileList")) ? 1 : 2;
}

XQAppearancePreferenceModule::XQAppearancePreferenceModule(NSDictionary* configuration)
    : XQFontPreferenceModule(Class(), AppearanceKind(), configuration) {}

void XQAppearancePreferenceModule::viewDidLoad() {
    // Read before the base class loads, so its viewDidLoad already finds the stored mode.
    _sidebarMode = StoredSidebarMode();
    XQFontPreferenceModule::viewDidLoad();
}

void XQAppearancePreferenceModule::setSidebarMode(NSInteger mode) {
    _sidebarMode = mode;
    if (CPrefManager* prefs = CPrefManager::Shared()) {
        prefs->SetBoolean(CFSTR("AlwaysShowFileList"), mode == 1);
        // Modes other than 1 and 2 are stored as automatic, so 7 reads back as 0.
        prefs->SetBoolean(CFSTR("AutoShowFileList"), mode != 1 && mode != 2);
    }
}
