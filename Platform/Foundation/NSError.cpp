/*
 * Defines the strings that name error domains and the keys of an error's user info. A key's text
 * can differ from its constant's name: NSURLErrorKey holds "NSURL", so look entries up through the
 * constants.
 */
#include "Foundation/NSError.h"

NSString* const NSPOSIXErrorDomain = NSSTR("NSPOSIXErrorDomain");
NSString* const NSOSStatusErrorDomain = NSSTR("NSOSStatusErrorDomain");
NSString* const NSMachErrorDomain = NSSTR("NSMachErrorDomain");
NSString* const NSCocoaErrorDomain = NSSTR("NSCocoaErrorDomain");

NSString* const NSLocalizedDescriptionKey = NSSTR("NSLocalizedDescription");
NSString* const NSLocalizedFailureReasonErrorKey = NSSTR("NSLocalizedFailureReason");
NSString* const NSLocalizedRecoverySuggestionErrorKey = NSSTR("NSLocalizedRecoverySuggestion");
NSString* const NSUnderlyingErrorKey = NSSTR("NSUnderlyingError");
NSString* const NSURLErrorKey = NSSTR("NSURL");
NSString* const NSFilePathErrorKey = NSSTR("NSFilePath");
