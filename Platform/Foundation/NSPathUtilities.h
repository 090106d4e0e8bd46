#pragma once
// Foundation's standard places, through the places module (CoreServices/Folders.h).

#include "CoreFoundation/CFString.h"

// The user's home folder (autoreleased).
NSString* NSHomeDirectory();
// The user's private temporary folder, with a trailing "/" (autoreleased).
NSString* NSTemporaryDirectory();
