#pragma once
// CFPreferences: the application's stored preferences.
//
// Each application domain is one binary property-list file named after the
// application's identifier ("<identifier>.plist") in the preferences folder
// of the places module (~/.config/quillet/, or $QUILLET_CONFIG_DIR). The
// current application is the main bundle's identifier. NSUserDefaults reads
// and writes the same domains (Foundation/NSUserDefaults.h).
//
// Values are property lists; they are kept as immutable copies. Changes stay
// in memory until the domain is synchronised. Synchronising also reads what
// another process wrote meanwhile: keys changed here win, every other key is
// taken from the file, so no process loses another's keys.
//
// Files are replaced atomically (a private temporary file in the same
// folder, flushed, renamed over the old one), mode 0600. A file that cannot
// be read as a dictionary (truncated, of another type, unreadable) gives an
// empty domain and a logged warning; before the domain is next written, the
// damaged file is moved aside as "<file>.damaged" (or ".damaged-2", ...), so
// nothing the user had is lost. An identifier that is not one plain file name
// ("", ".", "..", or holding "/") names no domain.

#include "CoreFoundation/CFBase.h"
#include "CoreFoundation/CFPropertyList.h"
#include "CoreFoundation/CFString.h"

extern const CFStringRef kCFPreferencesCurrentApplication;
extern const CFStringRef kCFPreferencesCurrentUser;
extern const CFStringRef kCFPreferencesAnyUser;
extern const CFStringRef kCFPreferencesCurrentHost;
extern const CFStringRef kCFPreferencesAnyHost;

// The stored value (+1), or null when the domain has none for the key.
// Registered defaults (NSUserDefaults::registerDefaults) are not seen here.
CFPropertyListRef CFPreferencesCopyAppValue(CFStringRef key, CFStringRef applicationID);
// Stores a copy of the value; null removes the key. A value that is not a
// property list is refused with a logged message.
void CFPreferencesSetAppValue(CFStringRef key, CFPropertyListRef value, CFStringRef applicationID);
// Writes the domain's changes and reads others' changes; false when the
// file could not be written (the changes stay pending then).
Boolean CFPreferencesAppSynchronize(CFStringRef applicationID);

// The stored value read as a boolean (a boolean, a number, or the strings
// "YES"/"NO"/"true"/"false" in any case); false, with *keyExistsAndHasValidFormat
// false, otherwise.
Boolean CFPreferencesGetAppBooleanValue(CFStringRef key, CFStringRef applicationID,
                                        Boolean* keyExistsAndHasValidFormat);
// The stored value read as an integer (a number, or a string of decimal digits).
CFIndex CFPreferencesGetAppIntegerValue(CFStringRef key, CFStringRef applicationID,
                                        Boolean* keyExistsAndHasValidFormat);
