#pragma once
// Whole-file reads into CFData with one rule for failed reads, and a data
// comparison. The readers never raise: a failure is a null result and a code
// in *err — a system error as its errno value plus 100000 (no such file:
// 100002), paramErr for a null URL, coreFoundationUnknownErr (-4960) when no
// path can be made, memFullErr when the contents do not fit in memory.
// Any thread. The caller releases the data (+1).

#include "CoreFoundation/CFData.h"
#include "CoreFoundation/CFURL.h"
#include "CoreServices/FileErrors.h"  // kPOSIXErrorStatusBase

struct FSRef;

// readingOptions are accepted for the callers' sake; every read is one whole read.
CFDataRef CopyDataFromURL(CFAllocatorRef allocator, CFURLRef url, UInt32 readingOptions, OSStatus* err);
CFDataRef CopyDataFromFSRef(CFAllocatorRef allocator, const FSRef* ref, UInt32 readingOptions, OSStatus* err);
// Null first (-1, also when both are null), null second 1, the shorter first,
// else memcmp's answer.
int CompareCFData(CFDataRef a, CFDataRef b);
