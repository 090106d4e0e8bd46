#include "Verilog/VerilogRunScanner.h"

#include "SharedSources/XQLMTextUtils.h"
#include "languages/CommonRunKinds.h"

#include <algorithm>

namespace {

NSString* const kComment1 = NSSTR("lm-verilog-hdl.comment-1");
NSString* const kComment2 = NSSTR("lm-verilog-hdl.comment-2");
NSString* const kComment3 = NSSTR("lm-verilog-hdl.comment-3");
NSString* const kRegister = NSSTR("lm-verilog-hdl.register-type");
NSString* const kWire = NSSTR("lm-verilog-hdl.wire-type");
NSString* const kInput = NSSTR("lm-verilog-hdl.input-type");
NSString* const kOutput = NSSTR("lm-verilog-hdl.output-type");

// The kind of a line comment with `count` further slashes (modulo 4).
NSString* LineCommentKind(int count) {
    NSString* const kinds[] = {runkinds::kLineComment, kComment1, kComment2, kComment3};
    return kinds[count & 3];
}

// The kind of an identifier with the type prefix letter, or null.
NSString* TypedIdentifierKind(UniChar letter) {
    switch (letter) {
    case 'r':
        return kRegister;
    case 'w':
        return kWire;
    case 'i':
        return kInput;
    case 'o':
        return kOutput;
    default:
        return nullptr;
    }
}

}  // namespace

VerilogRunScanner::VerilogRunScanner(const XQLMParamBlock& block, const XQLMCallbackBlock& callbacks)
    : fBlock(block), fCallbacks(callbacks), fIterator(block), fEnd(fIterator.End()) {}

OSErr VerilogRunScanner::scan() {
    const SInt32 requested = fBlock.data.calculateRuns.start;  // a packed field, read by value
    SInt32 codeStart = std::max<SInt32>(0, requested);
    SInt32 at = codeStart;
    while (at < fEnd) {
        const UniChar c = charAt(at);
        // What opens a run here begins one character back; a character that
        // ended a run already handed over never begins another.
        const SInt32 start = at - 1;
        const bool opens = at > 0 && start >= codeStart;
        const UniChar before = charAt(start);
        SInt32 end = -1;
        NSString* kind = nullptr;
        if (opens && c == '*' && before == '/') {
            end = blockCommentEnd(at);
            kind = runkinds::kBlockComment;
        } else if (opens && c == '/' && before == '/') {
            int count = 0;
            for (end = at + 1; end < fEnd && charAt(end) == '/'; ++end)
                count = (count + 1) & 3;
            end = lineEnd(end);
            kind = LineCommentKind(count);
        } else if (opens && c == '_' && (kind = TypedIdentifierKind(before)) &&
                   !xqlmchars::IsAlnum(charAt(start - 1))) {
            for (end = at + 1; end < fEnd && xqlmchars::IsAlnum(charAt(end)); ++end) {
            }
        } else {
            kind = nullptr;
            ++at;
            continue;
        }
        if (!addRun(runkinds::kCode, codeStart, start) || !addRun(kind, start, end))
            return noErr;
        at = codeStart = end;
    }
    addRun(runkinds::kCode, codeStart, fEnd);
    return noErr;
}

bool VerilogRunScanner::addRun(NSString* kind, SInt32 start, SInt32 end) {
    if (end <= start)
        return true;
    return fCallbacks.addRun(fBlock.data.calculateRuns.runLanguage, kind, start, end - start, false);
}

// Just behind the "/" after a "*" that closes the comment whose opening "*"
// is at `star` (that "*" counts), or the end of the text.
SInt32 VerilogRunScanner::blockCommentEnd(SInt32 star) const {
    for (SInt32 at = star + 1; at < fEnd; ++at)
        if (charAt(at) == '/' && charAt(at - 1) == '*')
            return at + 1;
    return fEnd;
}

// Just behind the line break at or after `at`, or the end of the text.
SInt32 VerilogRunScanner::lineEnd(SInt32 at) const {
    while (at < fEnd && !xqlmchars::IsLineBreak(charAt(at)))
        ++at;
    return std::min(at + 1, fEnd);
}
