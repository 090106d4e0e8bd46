/*
 * Turns the YAML token stream into fold ranges. parse keeps two stacks: fOpenBlocks with the
 * starts of indented blocks, and fOpenFlows with open braces and brackets. While a flow is open,
 * every token except the end of the text goes to readFlowToken, so indents and dedents leave the
 * blocks alone. Closing an element computes its range and reports it through addFold; at the end
 * of the text whatever is still open is closed, flows before blocks.
 */
#include "YAML/YAMLParser.h"

namespace {

constexpr UInt32 kFoldBlock = 1;
constexpr UInt32 kFoldBlockScalar = 7;

bool IsFoldBlank(UniChar c) { return c == ' ' || c == '\t' || c == 0x0C || c == '\r' || c == '\n'; }

}  // namespace

YAMLParser::YAMLParser(XQLMParamBlock& block, const XQLMCallbackBlock& callbacks)
    : fBlock(block),
      fCallbacks(callbacks),
      fIterator(block),
      fUtils(block, callbacks, fIterator),
      fTokenizer(block, callbacks, 0, SInt32(block.textLength)) {}

// Returns the first break at or after from, or TextLength() when there is none, and remembers the
// last search. If a search from 50 found 80, a call from 60 answers 80 at once, and a call from 30
// reads only up to 49 before it takes over 80.
SInt32 YAMLParser::NextLineBreak(SInt32 from) {
    if (from >= fBreakSearchFrom && from <= fBreakFound && fBreakSearchFrom >= 0)
        return fBreakFound;
    SInt32 found = TextLength();
    for (SInt32 p = std::max(from, SInt32(0)); p < TextLength(); ++p) {
        if (p == fBreakSearchFrom) {
            found = fBreakFound;
            break;
        }
        const UniChar c = C(p);
        if (c == '\r' || c == '\n') {
            found = p;
            break;
        }
    }
    fBreakSearchFrom = from;
    fBreakFound = found;
    return found;
}

bool YAMLParser::HasLineBreak(SInt32 from, SInt32 to) { return NextLineBreak(from) < to; }

// The callback's result is dropped, so a refused fold does not stop the parse.
void YAMLParser::addFold(SInt32 start, SInt32 length, UInt32 kind) {
    if (length > 0 && start >= 0)
        (void)fCallbacks.addFoldRange(start, length, kind);
}

void YAMLParser::parseCommonToken(const YAMLToken& token) {
    if ((token.type == kYamlLiteral || token.type == kYamlFolded) && token.lines >= 1) {
        const SInt32 s = token.start, e = token.end();
        // Leaves out the first and last character of the scalar: a token from 10 to an end of 30
        // folds 18 characters from 11. Shorter tokens would give an empty or tiny range.
        if (s + 1 < e - 2)
            addFold(s + 1, e - s - 2, kFoldBlockScalar);
    }
}

// Moves start back to just behind the preceding text and cuts trailing blank lines off the end. In
// "a:", a break, "  b: 1", a break and "c: 2", start 5 and end 9 become a fold of 7 characters
// from 2, up to and including the "1".
void YAMLParser::addTypedBlockFold(SInt32 start, SInt32 end, UInt32 kind) {
    while (start > 0 && IsFoldBlank(C(start - 1)))
        --start;
    SInt32 p = end, earliestBreak = -1;
    while (p > start) {
        const UniChar c = C(p);
        if (c == ' ' || c == '\t') {
            --p;
        } else if (c == '\r' || c == '\n') {
            earliestBreak = p;
            --p;
        } else {
            break;
        }
    }
    // newEnd is the last character inside the fold, which is why length + 1 is passed on below.
    const SInt32 newEnd = earliestBreak >= 0 ? earliestBreak - 1 : end - 1;
    SInt32 length = std::max(newEnd - start, SInt32(0));
    if (start + length >= TextLength())
        length = TextLength() - start - 1;
    if (length > 0 && HasLineBreak(start, start + length + 1))
        addFold(start, length + 1, kind);
}

// Needs an open flow. With fold false it only unwinds the stack and the mapping count.
void YAMLParser::closeFlow(bool fold) {
    const OpenFlow flow = fOpenFlows.back();
    fOpenFlows.pop_back();
    if (flow.closer == kYamlCloseBrace)
        --fOpenMappings;
    // Only mappings, and sequences inside a mapping, fold.
    const bool insideMapping = fOpenMappings > 0;
    if (!fold)
        return;
    if (flow.closer == kYamlCloseBrace) {
        const SInt32 from = flow.start + 1;
        if (flow.lastEnd > from && HasLineBreak(from, flow.lastEnd))
            addFold(from, flow.lastEnd - from, kFoldBlock);
    } else if (insideMapping) {
        addTypedBlockFold(flow.start + 1, flow.lastEnd, kFoldBlock);
    }
    // The outer flow must reach at least as far as the inner one, because at the end of the text
    // it may be closed without another token.
    if (!fOpenFlows.empty())
        fOpenFlows.back().lastEnd = flow.lastEnd;
}

void YAMLParser::readFlowToken(const YAMLToken& token) {
    const SInt32 last = token.end() - 1;
    switch (token.type) {
    case kYamlDirective:
    case kYamlDocumentMarker:
        // A directive or document marker abandons unfinished flows without folding them.
        while (!fOpenFlows.empty())
            closeFlow(false);
        return;
    case kYamlOpenBrace:
        // Must precede the push, after which back() is the new flow.
        fOpenFlows.back().lastEnd = last;
        fOpenFlows.push_back({kYamlCloseBrace, token.start, last});
        ++fOpenMappings;
        return;
    case kYamlOpenBracket:
        fOpenFlows.back().lastEnd = last;
        fOpenFlows.push_back({kYamlCloseBracket, token.start, last});
        return;
    default:
        break;
    }
    parseCommonToken(token);
    fOpenFlows.back().lastEnd = std::max(last, fOpenFlows.back().lastEnd);
    // Only the innermost flow's own closer closes it; a "]" directly inside a brace merely extends
    // lastEnd.
    if (token.type == fOpenFlows.back().closer)
        closeFlow(true);
}

OSErr YAMLParser::parse() {
    for (;;) {
        // The argument tells the tokenizer whether a flow is open, so it must be read afresh for
        // each token.
        const YAMLToken token = fTokenizer.nextToken(!fOpenFlows.empty());
        if (token.type == kYamlEOF) {
            while (!fOpenFlows.empty())
                closeFlow(true);
            while (!fOpenBlocks.empty()) {
                addTypedBlockFold(fOpenBlocks.back(), token.start - 1, kFoldBlock);
                fOpenBlocks.pop_back();
            }
            return noErr;
        }
        if (!fOpenFlows.empty()) {
            readFlowToken(token);
            continue;
        }
        switch (token.type) {
        case kYamlIndent:
            fOpenBlocks.push_back(token.start);
            break;
        case kYamlDedent:
            if (!fOpenBlocks.empty()) {
                addTypedBlockFold(fOpenBlocks.back(), token.start - 1, kFoldBlock);
                fOpenBlocks.pop_back();
            }
            break;
        // Only a brace opens a flow here; a bracket outside any flow falls to the default case.
        // The bottom of fOpenFlows is therefore a mapping.
        case kYamlOpenBrace:
            fOpenFlows.push_back({kYamlCloseBrace, token.start, token.start});
            ++fOpenMappings;
            break;
        default:
            parseCommonToken(token);
            break;
        }
    }
}
