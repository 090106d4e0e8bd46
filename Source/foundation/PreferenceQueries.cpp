#include "foundation/PreferenceQueries.h"

#include "foundation/CPrefManager.h"
#include "foundation/ObjectRef.h"

bool PreferenceStoreExists() { return CPrefManager::Shared() != nullptr; }

bool GetDiagnosticPreference(CFStringRef key) {
    CPrefManager* store = CPrefManager::Shared();
    return store && store->GetBoolean(key);
}

CFStringRef CopyStringPreference(CFStringRef key) {
    CPrefManager* store = CPrefManager::Shared();
    auto value = Adopt(store ? store->CopyValue(key) : nullptr);
    if (value && CFGetTypeID(value) == CFStringGetTypeID())
        return static_cast<CFStringRef>(value.Detach());
    return nullptr;
}
