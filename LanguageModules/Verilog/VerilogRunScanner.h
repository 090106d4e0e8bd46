#pragma once
// VerilogRunScanner: the colouring runs of the Verilog module (message 5),
// from the block's start offset to the end of the text: code, "/*" block
// comments, "//" line comments (their kind chosen by the count of further
// slashes modulo 4) and identifiers that begin a word with a one-letter type
// prefix ("r_", "w_", "i_", "o_"). Stops as soon as the host answers that its
// old runs take over. Lives one message on the entry's stack.

#include "languages/XQLMTextIterator.h"

class VerilogRunScanner {
public:
    VerilogRunScanner(const XQLMParamBlock& block, const XQLMCallbackBlock& callbacks);

    OSErr scan();

private:
    // Adds [start, end) of the kind when not empty; false once the host says stop.
    bool addRun(NSString* kind, SInt32 start, SInt32 end);
    SInt32 blockCommentEnd(SInt32 star) const;
    SInt32 lineEnd(SInt32 at) const;
    UniChar charAt(SInt32 at) const { return fIterator.UnitAtOffset(at); }

    const XQLMParamBlock& fBlock;
    const XQLMCallbackBlock& fCallbacks;
    XQLMTextIterator fIterator;
    SInt32 fEnd;
};
