#pragma once
// NSDictionary and NSMutableDictionary taking CoreFoundation keys (CFStringRef
// constants and the like) without casts. The receiver comes first; a nil
// receiver answers nil or NO.

#include "CoreFoundation/CFDictionary.h"
#include "CoreFoundation/CFString.h"

namespace NSDictionaryCFTypeKeys {

// The boolValue of the object for the key (an NSNumber or an NSString); NO
// when it is missing or of another kind.
bool boolForKey(const NSDictionary* self, const NSObject* key);
bool boolForCFTypeKey(const NSDictionary* self, CFTypeRef key);
id objectForCFTypeKey(const NSDictionary* self, CFTypeRef key);

void setObject(NSMutableDictionary* self, const NSObject* object, CFTypeRef key);
// A nil value removes the key.
void setValue(NSMutableDictionary* self, const NSObject* value, CFTypeRef key);
void removeObjectForCFTypeKey(NSMutableDictionary* self, CFTypeRef key);

}  // namespace NSDictionaryCFTypeKeys
