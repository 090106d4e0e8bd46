#pragma once
// XQPreferenceModule: the class side of the preference modules that the rest
// of the program relies on: the factory defaults of a module (the bundle
// resource "<name>.defaults", a property-list dictionary of preference key to
// value) and their registration with the user defaults.
//
// A module class may add defaults of its own over its file's; it passes them
// as `classDefaults` (the base class has none).

#include "CoreFoundation/CFDictionary.h"

class XQPreferenceModule {
public:
    // The resource's entries, then the class's over them (autoreleased); nil
    // when neither exists. A resource that is not a dictionary counts as missing.
    static NSDictionary* moduleDefaults(NSString* name, const NSDictionary* classDefaults = nullptr);
    // Adds the dictionary to the user defaults' registration domain; nil is ignored.
    static void registerDefaults(const NSDictionary* defaults);
    // Removes every key of the dictionary from the user's own defaults, so that
    // the registered value shows again; nil is ignored.
    static void resetToDefaults(const NSDictionary* defaults);
    // Registers the defaults of the application's own modules
    // (XQInvisiblePreferences, XQExpertPreferences, XQDialogInitialStates,
    // HTMLDialogPreferences). The application does it at start-up, before it
    // makes the preference store; a missing resource registers nothing.
    static void registerApplicationDefaults();
};

// Stores the integer form of a wrap mode under the key: 3 for 'WrCh', 2 for
// 'WrWn', 1 for any other code.
void StoreWrapModePreference(NSString* key, OSType mode);
