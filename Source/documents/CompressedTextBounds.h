#pragma once
// How far the program lets a compressed text file grow as it is inflated
// for a document: past a bound (a size, or a ratio to the compressed bytes)
// the user is asked whether to go on; past what memory can hold the file is
// refused at once, in words that name it and say why.

#include "CoreFoundation/CFString.h"
#include "CoreFoundation/CFURL.h"

struct CompressedTextLimits {
    SInt64 askPast;      // bytes of text
    double askRatio;     // to the compressed bytes
    SInt64 ratioFrom;    // bytes of text before the ratio counts
    SInt64 refusePast;   // bytes of text
};

// The limits in use: a question past 512 MB of text, or past 100 times the
// compressed bytes once there are 64 MB; refused past half the physical
// memory (a character takes two bytes) or the largest text a document
// holds (2 GB), whichever is less. Adjustable (tests).
CompressedTextLimits& CompressedTextFileLimits();

// Asks whether to open the file, whose text reaches `expanded` bytes from
// `compressed`: "Open" (true) or "Cancel". Main thread; on another thread,
// with nobody to ask, true.
bool AskToOpenLargeExpansion(CFURLRef file, SInt64 expanded, SInt64 compressed);

// The words of a refusal of the file past `limit` bytes of text (+1).
CFStringRef CopyPastMemoryRefusal(CFURLRef file, SInt64 limit);
