#include "VHDL/VHDLRunScanner.h"

#include "languages/CommonRunKinds.h"

#include <algorithm>

namespace {

NSString* const kComment1 = NSSTR("lm-vhdl.comment-1");
NSString* const kComment2 = NSSTR("lm-vhdl.comment-2");
NSString* const kComment3 = NSSTR("lm-vhdl.comment-3");

// The kind of a comment with `dashes` dashes after its first two (counted up to 4).
NSString* CommentKind(int dashes) {
    switch (dashes) {
    case 1:
        return kComment1;
    case 2:
        return kComment2;
    case 3:
        return kComment3;
    default:
        return runkinds::kLineComment;
    }
}

bool IsLineBreak(UniChar c) { return c == '\n' || c == '\r'; }

}  // namespace

VHDLRunScanner::VHDLRunScanner(const XQLMParamBlock& block, const XQLMCallbackBlock& callbacks)
    : fBlock(block), fCallbacks(callbacks), fIterator(block), fEnd(fIterator.End()) {}

OSErr VHDLRunScanner::scan() {
    const SInt32 requested = fBlock.data.calculateRuns.start;  // a packed field, read by value
    SInt32 codeStart = std::max<SInt32>(0, requested);
    SInt32 at = codeStart;
    while (at < fEnd) {
        const UniChar c = charAt(at);
        if (c == '"') {
            const SInt32 end = stringEnd(at);
            if (!addRun(runkinds::kCode, codeStart, at) || !addRun(runkinds::kDoubleString, at, end))
                return noErr;
            at = codeStart = end;
        } else if (c == '-' && at > 0 && charAt(at - 1) == '-' && at - 1 >= codeStart) {
            // A dash that closed a string or a comment already handed over
            // never opens a comment.
            const SInt32 start = at - 1;
            int dashes = 0;
            for (++at; at < fEnd && charAt(at) == '-'; ++at)
                dashes = std::min(dashes + 1, 4);
            const SInt32 end = commentEnd(at);
            if (!addRun(runkinds::kCode, codeStart, start) || !addRun(CommentKind(dashes), start, end))
                return noErr;
            at = codeStart = end;
        } else {
            ++at;
        }
    }
    addRun(runkinds::kCode, codeStart, fEnd);
    return noErr;
}

bool VHDLRunScanner::addRun(NSString* kind, SInt32 start, SInt32 end) {
    if (end <= start)
        return true;
    return fCallbacks.addRun(fBlock.data.calculateRuns.runLanguage, kind, start, end - start, false);
}

// Just behind the string that opens at `quote`: its closing quote, or the end of the text.
SInt32 VHDLRunScanner::stringEnd(SInt32 quote) const {
    SInt32 at = quote + 1;
    while (at < fEnd && charAt(at) != '"')
        ++at;
    return std::min(at + 1, fEnd);
}

// Just behind the line break that ends a comment, or the end of the text.
SInt32 VHDLRunScanner::commentEnd(SInt32 at) const {
    while (at < fEnd && !IsLineBreak(charAt(at)))
        ++at;
    return std::min(at + 1, fEnd);
}
