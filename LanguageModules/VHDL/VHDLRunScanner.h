#pragma once
// VHDLRunScanner: the colouring runs of the VHDL module (message 5), from the
// block's start offset to the end of the text: code, double-quoted strings
// (to the next quote, across lines) and "--" comments to the end of their
// line, the comment's kind chosen by the number of dashes after the first two
// (none or four and more: a line comment; one to three: the module's own
// comment kinds). Stops as soon as the host answers that its old runs take
// over. Lives one message on the entry's stack.

#include "languages/XQLMTextIterator.h"

class VHDLRunScanner {
public:
    VHDLRunScanner(const XQLMParamBlock& block, const XQLMCallbackBlock& callbacks);

    OSErr scan();

private:
    // Adds [start, end) of the kind when not empty; false once the host says stop.
    bool addRun(NSString* kind, SInt32 start, SInt32 end);
    SInt32 stringEnd(SInt32 quote) const;
    SInt32 commentEnd(SInt32 afterDashes) const;
    UniChar charAt(SInt32 at) const { return fIterator.UnitAtOffset(at); }

    const XQLMParamBlock& fBlock;
    const XQLMCallbackBlock& fCallbacks;
    XQLMTextIterator fIterator;
    SInt32 fEnd;
};
