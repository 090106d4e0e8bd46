#pragma once
// Foundation's standard places, through the places module (CoreServices/Folders.h).

#include "CoreFoundation/CFArray.h"
#include "CoreFoundation/CFString.h"

// The user's home folder (autoreleased).
NSString* NSHomeDirectory();
// The user's private temporary folder, with a trailing "/" (autoreleased).
NSString* NSTemporaryDirectory();

using NSSearchPathDirectory = NSUInteger;
enum : NSSearchPathDirectory {
    NSLibraryDirectory = 5,
    NSUserDirectory = 7,
    NSCachesDirectory = 13,
    NSApplicationSupportDirectory = 14,
};

using NSSearchPathDomainMask = NSUInteger;
enum : NSSearchPathDomainMask {
    NSUserDomainMask = 1,
    NSLocalDomainMask = 2,
    NSNetworkDomainMask = 4,
    NSSystemDomainMask = 8,
    NSAllDomainsMask = 0x0ffff,
};

// The folders of the kind in the domains asked for, the user's first
// (autoreleased). There is no network or system domain of our own here, so
// those add nothing. Without expandTilde the user's folders start with "~".
NSArray* NSSearchPathForDirectoriesInDomains(NSSearchPathDirectory directory, NSSearchPathDomainMask domainMask,
                                             bool expandTilde);
