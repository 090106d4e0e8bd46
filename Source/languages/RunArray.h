#pragma once
// RunArray: the colouring runs of one text, XQLMRunRec records ordered by
// start. The text storage owns one through a RunArray* variable (its run
// array slot); every operation takes the address of that variable. The array
// grows in large steps (1 MiB of records for a new array, then half of what
// it holds when that is more) so that colouring a large file appends its runs
// without repeated reallocation. A run's kind is
// stored as the pointer given (run kinds are long-lived strings).
//
// Failure: appends answer false and leave the array as it was (null array,
// locked array, no memory); the other operations do nothing for arguments
// outside the array. Not thread-safe: the owner serialises access.

#include "languages/XQLMInterface.h"

#include <vector>

struct RunArray {
    std::vector<XQLMRunRec> items;
    UInt32 growthStep = 1048576;  // bytes
    SInt16 locked = 0;            // appends fail while non-zero
    bool hasBuffer = true;        // false for a copy whose buffer could not be made

    SInt32 count() const { return SInt32(items.size()); }
};

// The kinds of the zero-length records that open and close an embedded language.
extern NSString* const kXQLMEmbeddedStartRunKind;  // "com.orvane.xqlm.embedded-start"
extern NSString* const kXQLMEmbeddedEndRunKind;    // "com.orvane.xqlm.embedded-end"

void RunArrayCreate(RunArray** array);
// Frees the array and sets the variable to null (a null variable is left alone).
void RunArrayDispose(RunArray** array);
bool RunArrayAppendRun(RunArray** array, OSType language, NSString* kind, SInt32 start, SInt32 length);
// Appends count records of the source from its first index (the range must
// lie within the source); a count of 0 or less succeeds at once.
bool RunArrayAppendRunsFrom(RunArray** destination, RunArray** source, SInt32 first, SInt32 count);
void RunArrayRemoveRuns(RunArray** array, SInt32 first, SInt32 count);
// Adds delta to the start of every run from first to the end.
void RunArrayOffsetRuns(RunArray** array, SInt32 first, SInt32 delta);
// Replaces the runs [first, first + removeCount) with those of `with` (an
// overwrite in place when the counts agree); false when the array cannot take them.
bool RunArraySplice(RunArray** array, SInt32 first, SInt32 removeCount, const RunArray* with);
// A copy in *result; false (and null) for a null source. A copy whose buffer
// cannot be made is empty and refuses appends.
bool RunArrayCopy(RunArray** source, RunArray** result);
// The index of the run holding offset (binary search on starts): -1 before
// the first run or for an empty array; an embedded-start or -end marker at
// the offset gives the run after it.
SInt32 RunArrayFindRunAtOffset(RunArray** array, SInt32 offset);
