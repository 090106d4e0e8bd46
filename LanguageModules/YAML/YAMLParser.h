#pragma once
// YAMLParser: the folds of the YAML module (message 3; YAML documents get no
// function-list entries). Indented blocks fold from the end of the line
// that opens them to their last non-blank line, block scalars over their
// header and content, flow mappings (and flow sequences inside them) that
// span lines between their brackets. Open blocks and flows are kept on
// stacks, so nesting costs no recursion. Lives one message.

#include "YAML/YAMLTokenizer.h"

class YAMLParser {
public:
    YAMLParser(XQLMParamBlock& block, const XQLMCallbackBlock& callbacks);
    OSErr parse();

private:
    struct OpenFlow {
        YamlTokenType closer;  // "}" or "]"
        SInt32 start;          // the opening bracket
        SInt32 lastEnd;        // the last character read inside it
    };
    void parseCommonToken(const YAMLToken& token);
    void readFlowToken(const YAMLToken& token);
    void closeFlow(bool fold);
    void addTypedBlockFold(SInt32 start, SInt32 end, UInt32 kind);
    void addFold(SInt32 start, SInt32 length, UInt32 kind);
    // Whether from .. to (exclusive) holds a CR or LF. The search is
    // remembered: the folds of nested flows ask from ever earlier starts.
    bool HasLineBreak(SInt32 from, SInt32 to);
    SInt32 NextLineBreak(SInt32 from);
    UniChar C(SInt32 at) const { return fIterator.UnitAtOffset(at); }
    SInt32 TextLength() const { return SInt32(fBlock.textLength); }

    XQLMParamBlock& fBlock;
    const XQLMCallbackBlock& fCallbacks;
    std::vector<SInt32> fOpenBlocks;  // the starts of the indent tokens
    std::vector<OpenFlow> fOpenFlows;
    SInt32 fOpenMappings = 0;  // of fOpenFlows
    SInt32 fBreakSearchFrom = -1;
    SInt32 fBreakFound = -1;
    XQLMTextIterator fIterator;
    YAMLTextUtils fUtils;
    YAMLTokenizer fTokenizer;
};
