#pragma once
// Where in the source a failure was raised.

#include "CoreFoundation/CFString.h"

struct LocationInCode {
    UInt32 line;
    const char* sourcePath;  // may be null

    // A new string "path, line n".
    CFStringRef CopyDescription() const;
    // The last component of the source path (null when there is none).
    const char* FileName() const;
};

// The location of the line it is written on.
#define CODE_LOCATION (LocationInCode{static_cast<UInt32>(__LINE__), __FILE__})
