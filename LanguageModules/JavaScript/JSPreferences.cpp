/*
 * Reads yes-or-no settings of the running application through one helper, to which each public
 * function supplies its key and default.
 */
#include "JavaScript/JSPreferences.h"

#include "CoreFoundation/CFPreferences.h"

namespace {

bool BooleanPreference(CFStringRef key, bool byDefault) {
    Boolean valid = false;
    const Boolean value = CFPreferencesGetAppBooleanValue(key, kCFPreferencesCurrentApplication, &valid);
    // valid tells a stored false from a missing or unusable value; only the latter gives the
    // default.
    return valid ? value != 0 : byDefault;
}

}  // namespace

bool prefsAllowAnonymousFunctions(OSType language) {
    return BooleanPreference(language == 'JScr' ? CFSTR("ShowAnonymousFunctions_JavaScript")
                                                : CFSTR("ShowAnonymousFunctions_ActionScript"),
                             true);
}

bool prefsAllowPrototypeObjectExtend() { return BooleanPreference(CFSTR("AllowPrototypeObjectExtend_JavaScript"), false); }
