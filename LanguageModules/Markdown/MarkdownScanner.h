#pragma once
// MarkdownScanner: the colouring messages of the Markdown module. Message 5
// turns the tokenizer's tokens into runs from the block's start offset, in
// one of 72 run kinds: 18 bases, each plain or "Quoted", "List" or
// "QuotedList" after the open levels. Message 4 moves the first run to
// recolour back to a run where colouring afresh gives what the whole text
// gave. Lives one message on the entry's stack; it stops adding runs as
// soon as the host answers that the old runs take over.

#include "Markdown/MarkdownTokenizer.h"

inline constexpr OSType kMarkdownLanguageCode = 'MRKD';

// The base kinds, in table order.
enum MarkdownBaseKind : SInt32 {
    kMdKindContent, kMdKindBlankLine, kMdKindListItemMarker, kMdKindQuoteMarker, kMdKindKeyword, kMdKindEmph,
    kMdKindHorizontalRule, kMdKindHtml, kMdKindInlineCode, kMdKindPre, kMdKindFenced, kMdKindFencedDelim,
    kMdKindLinkDefId, kMdKindLinkDefUrl, kMdKindLinkDefTitle, kMdKindInlineLinkText, kMdKindImageId,
    kMdKindImageAltText, kMdBaseKindCount
};

// Entry i of the ordered run-kind table (1 .. 72); the empty string for any
// other i. 1 + 4 * base + variant, variant 0 plain, 1 Quoted, 2 List,
// 3 QuotedList.
NSString* MarkdownRunKindForIndex(SInt32 index);
// The entry of a kind (compared by contents); 0 when it is none of them.
SInt32 MarkdownIndexOfRunKind(const NSString* kind);
inline constexpr SInt32 kMarkdownRunKindCount = 73;

class MarkdownScanner {
public:
    MarkdownScanner(XQLMParamBlock& block, const XQLMCallbackBlock& callbacks, const XQLMTagSet* tags);

    OSErr scan();               // message 5
    OSErr adjustRescanRange();  // message 4

private:
    MarkdownToken nextToken(bool atBlockStart);
    void rewindTokenizer(const MarkdownToken& token);
    SInt32 kindFor(MarkdownBaseKind base) const;
    void setBasicKind() { fBasicKind = kindFor(kMdKindContent); }
    void addRunAt(SInt32 kind, SInt32 start, SInt32 length);
    void addRunTo(SInt32 kind, SInt32 start, SInt32 end) { addRunAt(kind, start, end - start); }
    bool scanBase(SInt32 end);
    void scanCommonToken(const MarkdownToken& token);
    void scanCodeToken(const MarkdownToken& token);
    void scanHeader(const MarkdownToken& token);
    SInt32 scanLinkText(SInt32 at, bool image);
    void scanLinkRef(const MarkdownToken& token);
    void scanInlineLink(const MarkdownToken& token);
    void scanLinkDef(const MarkdownToken& token);
    void scanDepthForBlockquoteStart(SInt32 end);
    void scanBlockquote(const MarkdownToken& token);
    void scanList(const MarkdownToken& token);
    void scanListItem(const MarkdownToken& token);
    bool IsSafeRestart(SInt32 index) const;
    UniChar C(SInt32 at) const { return fIterator.UnitAtOffset(at); }
    SInt32 LineEnd(SInt32 at, SInt32 limit) const;

    XQLMParamBlock& fBlock;
    const XQLMCallbackBlock& fCallbacks;
    SInt32 fStartOffset;
    SInt32 fLastEnd;
    XQLMTextIterator fIterator;
    SInt32 fBasicKind = 1;
    bool fRunning = true;
    bool fHasRewound = false;
    MarkdownToken fRewound;
    MarkdownDepth fDepth;
    MarkdownTextUtils fUtils;
    MarkdownTokenizer fTokenizer;
};
