/*
 * Defines the module's own run kinds once, as constant strings with C linkage, so that all users
 * share the same objects and can compare kinds by address.
 */
#include "JavaScript/JSRunKinds.h"

extern "C" {
NSString* const kJsXQLMRegExp = NSSTR("lm-javascript.regexp");
NSString* const kJsRunIsError = NSSTR("lm-javascript.error");
NSString* const kJsRunIsBlockOpen = NSSTR("lm-javascript.block-open");
NSString* const kJsRunIsBlockClose = NSSTR("lm-javascript.block-close");
NSString* const kJsRunIsArrayOpen = NSSTR("lm-javascript.array-open");
NSString* const kJsRunIsArrayClose = NSSTR("lm-javascript.array-close");
NSString* const kJsRunIsColon = NSSTR("lm-javascript.colon");
NSString* const kJsRunIsComma = NSSTR("lm-javascript.comma");
}
