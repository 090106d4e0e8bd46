#pragma once
// An in-place sort of a plain array of fixed-size elements that gathers the
// duplicates behind the distinct elements.

#include "CoreFoundation/CFBase.h"

// Negative, 0 or positive for less, equal and greater (as for qsort).
using SortUniqueCompareProc = int (*)(const void* a, const void* b);

// Sorts the count elements of elementSize bytes at base and answers d: the
// first d elements are then the distinct elements in ascending order, the
// remaining count - d the duplicates, in no particular order (callers remove
// them). Which of two equal elements stays among the distinct ones is not
// defined. A heap sort: no recursion, no memory beyond one element (only for
// sizes other than 1, 2, 4, 8, 12 and 16 bytes). *err is 0, or memFullErr when that
// element cannot be had; the array is then left as it was and count is
// answered. `unused` is not read (callers pass 0).
UInt32 SortUniqueElements(void* base, UInt32 count, UInt32 elementSize, SortUniqueCompareProc compare, void* unused,
                          OSStatus* err);
