#pragma once
// CollationKeySort: orders a line table by its lines' keys under Unicode
// collation, on several threads. Each key's collation key is made once (a
// collator per thread), the table is then sorted by those keys, equal keys
// by line position; the order is the one a comparison with UCCompareText
// gives, and total.
//
// Life: one call; the caller keeps the text and the key buffer unchanged
// until it returns. Any thread: a main-thread caller's progress sheet is kept
// alive by the calling thread while the workers run.
//
// Failure: the collator's status (its keys cannot be made), userCanceledErr
// after a cancel, memFullErr; the table is then as it came.

#include "CoreServices/UnicodeUtilities.h"
#include "transforms/LineKeyTable.h"

#include <vector>

class LineCommandProgress;

// When sameKeyAsPrevious is given it gets one flag per element of the sorted
// table: its key collates equal to the key of the element before it.
OSErr SortLineTableByCollationKeys(LineKeyTable& table, const UniChar* text, const LineKeyBuffer* keys,
                                   UCCollateOptions options, LineCommandProgress& progress,
                                   std::vector<bool>* sameKeyAsPrevious = nullptr);
