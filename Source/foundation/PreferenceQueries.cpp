#include "foundation/PreferenceQueries.h"

#include "foundation/CPrefManager.h"

bool PreferenceStoreExists() { return CPrefManager::Shared() != nullptr; }

bool GetDiagnosticPreference(CFStringRef key) {
    CPrefManager* store = CPrefManager::Shared();
    return store && store->GetBoolean(key);
}
