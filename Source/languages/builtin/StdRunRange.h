#pragma once
// Message 4: widens the range of runs the host is about to recalculate after
// an edit, so that recalculation starts at a point where the scanner's state
// is known (the start of a C line, a markup construct, a here-document's
// introducer) and reaches past constructs the edit may have changed. It also
// remembers the edited run for message 6. Reads the current runs through the
// callbacks of the current message (StStdMessage).

#include "languages/XQLMInterface.h"

void StdAdjustRunRange(XQLMParamBlock* block);
