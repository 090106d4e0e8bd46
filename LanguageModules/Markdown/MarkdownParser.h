#pragma once
// MarkdownParser: the function list and folds of the Markdown module
// (message 3). Every header is an entry of kind "0" + level; header
// sections, lists, block quotes and fenced code blocks fold. Sections do
// not nest: any header ends the section before it. Lives one message on the
// entry's stack.

#include "Markdown/MarkdownTokenizer.h"

class MarkdownParser {
public:
    MarkdownParser(XQLMParamBlock& block, const XQLMCallbackBlock& callbacks, const XQLMTagSet* tags);
    OSErr parse();

private:
    MarkdownToken nextToken(bool atBlockStart);
    void rewindTokenizer(const MarkdownToken& token);
    void parseSection(const MarkdownToken& header);
    bool parseHeader(const MarkdownToken& header, SInt32& nameStart, SInt32& nameEnd);
    void parseList(const MarkdownToken& opening);
    void parseBlockquote(const MarkdownToken& opening);
    void parseListItem();
    void parseFencedCodeblock(const MarkdownToken& token);
    OSErr buildAndCommitFuncEntry(CFStringRef name, SInt32 start, SInt32 end, SInt32 selStart, SInt32 selEnd,
                                  SInt32 firstChar, UInt32 kind, UInt32 flags);
    OSErr addFoldRange(SInt32 start, SInt32 length, UInt32 kind, bool trim);
    UniChar C(SInt32 at) const { return fIterator.UnitAtOffset(at); }
    SInt32 TextLength() const { return SInt32(fBlock.textLength); }

    XQLMParamBlock& fBlock;
    const XQLMCallbackBlock& fCallbacks;
    XQLMTextIterator fIterator;
    SInt32 fIndentLevel = 0;
    bool fHasRewound = false;
    MarkdownToken fRewound;
    MarkdownDepth fDepth;
    MarkdownTextUtils fUtils;
    MarkdownTokenizer fTokenizer;
};
