/*
 * Pulls tokens one at a time and reports them to the host as adjoining runs in text order.
 * fLastEnd, the end of the text already reported, ties the methods together: addRun clips against
 * it, and fillCodeTo gives the gap before a coloured token, or before the end of the text, out as
 * code. Plain scalars stay unreported until a colon right behind them makes them keys or a later
 * fill takes them as code.
 */
#include "YAML/YAMLRunScanner.h"

#include "languages/CommonRunKinds.h"

extern "C" {
NSString* const kYamlRunIsKey = NSSTR("lm-yaml.key");
}

using namespace runkinds;

namespace {
// The content lines of block scalars.
NSString* const kString = NSSTR("com.orvane.xqlm.string");
}  // namespace

NSString* YAMLRunScanner::runkindsCode() { return kCode; }

YAMLRunScanner::YAMLRunScanner(XQLMParamBlock& block, const XQLMCallbackBlock& callbacks)
    : fCallbacks(callbacks),
      fStartOffset(block.message == kXQLMMessageCalculateRuns ? std::max(SInt32(block.data.calculateRuns.start), SInt32(0)) : 0),
      fLastEnd(fStartOffset),
      fIterator(block),
      fUtils(block, callbacks, fIterator),
      fTokenizer(block, callbacks, fStartOffset, SInt32(block.textLength)) {}

void YAMLRunScanner::addRun(NSString* kind, SInt32 start, SInt32 end) {
    // With fLastEnd at 10, a run 8 .. 14 goes out as 10 .. 14 and a run 6 .. 9 is dropped.
    start = std::max(start, fLastEnd);
    if (!fRunning || end <= start)
        return;
    fLastEnd = end;
    fRunning = fCallbacks.addRun(kYAMLLanguageCode, kind, start, end - start, false);
}

void YAMLRunScanner::addSingleTokenRun(const YAMLToken& token, NSString* kind) {
    if (fLastEnd < token.start)
        fillCodeTo(token.start);
    if (token.length >= 1)
        addRun(kind, token.start, token.end());
    fLastEnd = std::max(fLastEnd, token.end());
}

void YAMLRunScanner::scanBlockScalar(const YAMLToken& token) {
    fillCodeTo(token.start);
    const SInt32 end = token.end();
    // For "|2- # note" the key run is "|2-", the comment run takes the rest of the line with its
    // break, and the lines below are string.
    SInt32 header = token.start + 1;
    while (header < end && fIterator.UnitAtOffset(header) != ' ' && !fUtils.isEOLChar(fIterator.UnitAtOffset(header)))
        ++header;
    addRun(kYamlRunIsKey, token.start, header);
    SInt32 lineEnd = header;
    while (lineEnd < end && !fUtils.isEOLChar(fIterator.UnitAtOffset(lineEnd)))
        ++lineEnd;
    if (lineEnd < end)
        ++lineEnd;
    addRun(kLineComment, header, lineEnd);
    addRun(kString, lineEnd, end);
}

bool YAMLRunScanner::processCommonToken(const YAMLToken& token) {
    switch (token.type) {
    case kYamlColon: {
        // The colon is already in the history, so prevToken(1) is what stands before it. A quoted
        // key was reported when it was read, which put fLastEnd at its end, so the test below
        // leaves it alone.
        const YAMLToken key = fTokenizer.prevToken(1);
        if (key.length > 0 && key.end() > fLastEnd && key.start >= fLastEnd) {
            fillCodeTo(key.start);
            addRun(key.type == kYamlPlainScalar ? kYamlRunIsKey : kCode, key.start, key.end());
        }
        return true;
    }
    case kYamlOpenBracket:
        fOpenFlows.push_back(kYamlCloseBracket);
        return true;
    case kYamlOpenBrace:
        fOpenFlows.push_back(kYamlCloseBrace);
        return true;
    case kYamlLiteral:
    case kYamlFolded:
        scanBlockScalar(token);
        return true;
    case kYamlQuoted:
        addSingleTokenRun(token, fIterator.UnitAtOffset(token.start) == '\'' ? kSingleString : kDoubleString);
        return true;
    case kYamlComment:
    case kYamlCommentBlock:
    case kYamlMarkComment:
        addSingleTokenRun(token, kLineComment);
        return true;
    default:
        return false;
    }
}

OSErr YAMLRunScanner::scan() {
    while (fRunning) {
        const YAMLToken token = fTokenizer.nextToken(!fOpenFlows.empty());
        if (token.type == kYamlEOF) {
            fillCodeTo(token.start);
            break;
        }
        // The stack decides whether the next token is read as flow or block, so a closer pops it
        // only when it matches the innermost opener: "[a}" still waits for "]".
        if (processCommonToken(token) || fOpenFlows.empty())
            continue;
        if (token.type == kYamlComma)
            addSingleTokenRun(token, kCode);
        else if (token.type == fOpenFlows.back())
            fOpenFlows.pop_back();
    }
    return noErr;
}
