/*
 * Looks up one boolean in the shared preference manager, tolerating its absence.
 */
#include "windows/WindowPreferences.h"

#include "foundation/CPrefManager.h"

bool GetWindowPreference(CFStringRef key) {
    CPrefManager* prefs = CPrefManager::Shared();
    return prefs && prefs->GetBoolean(key);
}
