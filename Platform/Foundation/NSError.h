/*
 * Declares the error domain names and user-info keys as extern constants, defined once in
 * NSError.cpp, plus an alias for domain strings. The alias is no distinct type: the compiler
 * accepts any NSString* for it.
 */
#pragma once
// NSError: the class lives with CFError; here are Foundation's names.

#include "CoreFoundation/CFError.h"
#include "CoreFoundation/CFString.h"
#include "Foundation/NSDictionary.h"

using NSErrorDomain = NSString*;

extern NSString* const NSPOSIXErrorDomain;
extern NSString* const NSOSStatusErrorDomain;
extern NSString* const NSMachErrorDomain;
extern NSString* const NSCocoaErrorDomain;

extern NSString* const NSLocalizedDescriptionKey;
extern NSString* const NSLocalizedFailureReasonErrorKey;
extern NSString* const NSLocalizedRecoverySuggestionErrorKey;
extern NSString* const NSUnderlyingErrorKey;
extern NSString* const NSURLErrorKey;
extern NSString* const NSFilePathErrorKey;
