#include "foundation/PreferenceQueries.h"

bool PreferenceStoreExists() { return false; }

bool GetDiagnosticPreference(CFStringRef) { return false; }

CFStringRef CopyStringPreference(CFStringRef) { return nullptr; }
