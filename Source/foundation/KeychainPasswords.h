#pragma once
// Passwords of remote servers and other secrets, kept in the user's keychain
// (never in the program's own files): find, store or update an internet
// password; store, find or delete a generic password. Names and passwords go
// to the keychain as UTF-8. Statuses: the keychain's own where one occurs,
// paramErr for a missing argument, coreFoundationUnknownErr when a text cannot be converted. Nothing
// is thrown. The calls may wait for the keychain to ask the user.

#include "CoreFoundation/CFString.h"
#include "Security/SecKeychain.h"

// The password (+1) of the server and account, or null with the status.
// item (when given) gets the item (+1) on success.
CFStringRef CopyInternetPassword(CFStringRef server, CFStringRef account, UInt16 port, SecProtocolType protocol,
                                 SecKeychainItemRef* item, OSStatus* err);
// Stores the password, or updates the stored one when it differs (an equal
// one is not written again). userCanceledErr for an empty password.
OSStatus SetInternetPassword(CFStringRef server, CFStringRef account, UInt16 port, SecProtocolType protocol,
                             CFStringRef password);
// Stores a generic password; one of the same service and account is replaced.
OSStatus SetGenericPassword(CFStringRef label, CFStringRef description, CFStringRef account, CFStringRef service,
                            CFStringRef password);
// The password (+1); the empty string with errSecItemNotFound when there is none.
CFStringRef CopyGenericPassword(CFStringRef service, CFStringRef account, OSStatus* err);
OSStatus DeleteGenericPassword(CFStringRef service, CFStringRef account);
