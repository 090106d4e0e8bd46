#pragma once
// PEView: one pane showing a text record. What the text part of the engine
// reads of it: its record and the top-line hint. The pane layer adds the rest.

#include "CoreFoundation/CFBase.h"

class PESelection;
struct PERec;

struct PEView {
    PERec* record = nullptr;  // the record shown

    // The top-line hint: the top display line, its start offset and its hard line.
    SInt32 topLine = 0;
    SInt32 topOffset = 0;
    SInt32 topHardLine = 0;

    // The pane's selection as the text storage uses it (set by the pane layer).
    PESelection* selection = nullptr;
};
