#pragma once
// HIObject: toolbox objects of registered classes. A subclass is registered
// with a base class ("com.apple.hiobject", "com.apple.hiview" or another
// registered class) and a class handler. HIObjectCreate builds the base
// object, then sends each subclass, base-most first, 'hiob' 1 (construct)
// with the new object in 'hioi'; the handler answers its instance data by
// storing it back into 'hioi' as typeVoidPtr, which becomes the user data of
// every later call. Then the object gets the initialize event ('hiob' 2),
// which a subclass passes on to its base with CallNextEventHandler. When the
// last reference goes, each subclass, most derived first, gets 'hiob' 3
// (destruct). Objects belong to the CF family (CFRetain/CFRelease).

#include "HIToolbox/CarbonEvents.h"

struct OpaqueHIObjectClassRef;
using HIObjectClassRef = OpaqueHIObjectClassRef*;

#define kHIObjectClassID CFSTR("com.apple.hiobject")
#define kHIViewClassID CFSTR("com.apple.hiview")

enum : OSStatus {
    hiObjectClassExistsErr = -22080,
    hiObjectClassHasInstancesErr = -22081,
};

// paramErr for a null class ID or an unknown base; hiObjectClassExistsErr when
// the class ID is taken.
OSStatus HIObjectRegisterSubclass(CFStringRef classID, CFStringRef baseClassID, OptionBits options,
                                  EventHandlerUPP constructProc, ItemCount numEvents, const EventTypeSpec* eventList,
                                  void* constructData, HIObjectClassRef* outClassRef);
// hiObjectClassHasInstancesErr while objects of the class live.
OSStatus HIObjectUnregisterClass(HIObjectClassRef classRef);
// A new object (+1) of the class; paramErr for an unknown class; a construct or
// initialize error is answered and the object is not made.
OSStatus HIObjectCreate(CFStringRef classID, EventRef initEvent, HIObjectRef* outObject);
// A new (+1) string, or null.
CFStringRef HIObjectCopyClassID(HIObjectRef object);
Boolean HIObjectIsOfClass(HIObjectRef object, CFStringRef classID);
// Sends 'hiob' 5 to the object and its classes.
void HIObjectPrintDebugInfo(HIObjectRef object);
