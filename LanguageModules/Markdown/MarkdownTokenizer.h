#pragma once
// MarkdownTokenizer: cuts the gapped document text of a Markdown message
// into block tokens (headers, rules, code, link definitions, list and quote
// openings and closings) and inline tokens (emphasis, inline code, links,
// HTML, plain content). Nesting lives in the owner's MarkdownDepth, which
// the owner updates on list and quote openings and closings; the tokenizer
// only compares each new line with it. Lives one message, owned by the
// colouring scanner or the outline parser.
//
// Bounds that keep every input linear: lists and quotes nest at most
// kMaxMarkdownDepth levels (a deeper marker is plain text); brackets of a
// link text nest at most 16 deep; the closers an emphasis opener looks for
// are remembered across openers of one paragraph; an owner that does not
// take up a zero-length opening or closing gets the rest of the line as
// content, so the tokenizer always moves on; a line of rule marks is read
// once for all its marks.

#include "SharedSources/XQLMEntryFrame.h"
#include "Markdown/MarkdownTextUtils.h"
#include "SharedSources/History.h"

#include <string>
#include <vector>

enum MarkdownTokenType : SInt32 {
    kMdNone = 0,
    kMdBOF = -2,
    kMdEOF = -1,
    kMdContent = 2,
    kMdEmphasis = 3,
    kMdHtml = 4,
    kMdInlineCode = 5,
    kMdCode = 6,
    kMdFenced = 7,
    kMdRule = 9,
    kMdAtxHeader = 10,
    kMdSetextHeader = 11,
    kMdLinkDef = 12,
    kMdLinkDefTitled = 13,
    kMdRefLink = 14,
    kMdInlineLink = 15,
    kMdInlineLinkTitled = 16,
    kMdRefImage = 17,
    kMdInlineImage = 18,
    kMdInlineImageTitled = 19,
    kMdListOpen = 21,
    kMdListClose = 22,
    kMdListItem = 23,
    kMdQuoteOpen = 25,
    kMdQuoteClose = 26,
};

struct MarkdownToken {
    SInt32 start = 0;
    SInt32 length = 0;
    MarkdownTokenType type = kMdNone;
    SInt32 lines = 0;  // 2 for a setext header
    SInt32 extra = 0;  // headers: after the "#" marks; a setext header's text line end
    SInt8 level = 0;   // headers

    MarkdownToken() = default;
    MarkdownToken(MarkdownTokenType type, SInt32 start, SInt32 length) : start(start), length(length), type(type) {}
    MarkdownTokenType getType() const { return type; }
    SInt32 countLines() const { return lines; }
    SInt32 getExtra() const { return extra; }
    void setExtra(SInt32 value) { extra = value; }
    SInt32 end() const { return start + length; }
};

// The open list ("L") and quote ("Q") levels, innermost last.
struct MarkdownDepth {
    SInt32 listLevels = 0;
    SInt32 quoteLevels = 0;
    std::string levels;

    void push(char level) {
        levels.push_back(level);
        (level == 'L' ? listLevels : quoteLevels) += 1;
    }
    void pop() {
        if (levels.empty())
            return;
        (levels.back() == 'L' ? listLevels : quoteLevels) -= 1;
        levels.pop_back();
    }
};

inline constexpr size_t kMaxMarkdownDepth = 100;

class MarkdownTokenizer {
public:
    // The whole text.
    MarkdownTokenizer(const XQLMParamBlock& block, const XQLMCallbackBlock& callbacks, const XQLMTagSet* tags,
                      MarkdownDepth& depth);
    // start .. end, from start.
    MarkdownTokenizer(const XQLMParamBlock& block, const XQLMCallbackBlock& callbacks, const XQLMTagSet* tags,
                      MarkdownDepth& depth, SInt32 start, SInt32 end);

    // The next token; good until the next call. atBlockStart makes the
    // position count as a line start (the first token after a quote opening).
    const MarkdownToken& nextToken(bool atBlockStart);
    bool inList() const { return !fDepth.levels.empty() && fDepth.levels.back() == 'L'; }
    MarkdownToken getDepthCloseToken() const;
    bool prevTokenAllowsListStartAfterNewLine() const;
    bool tagIsBlockTag(const UniChar* name, size_t length) const { return fTags && fTags->Contains(name, length); }
    MarkdownTextUtils& textUtils() { return fUtils; }

private:
    SInt32 Pos() const { return fIterator.Offset(); }
    void SetPos(SInt32 at) { fIterator.SetOffset(at); }
    UniChar C(SInt32 at) const { return at < fEnd ? fIterator.UnitAtOffset(at) : 0; }
    bool AtLineStart(SInt32 at) const { return at == 0 || markdownchars::IsLineBreak(C(at - 1)); }
    SInt32 AfterLineBreak(SInt32 at) const;
    SInt32 LineEnd(SInt32 at) const;
    SInt32 BlankColumns(SInt32 at, SInt32 startColumn, SInt32* count) const;
    bool canOpenLevel() const { return fDepth.levels.size() < kMaxMarkdownDepth; }

    MarkdownToken findNextToken(bool atBlockStart);
    MarkdownToken Produce(MarkdownTokenType type, SInt32 start, SInt32 end);
    bool lineMatchesDepth(SInt32 lineStart, SInt32& prefixLength, SInt32& levelsMatched) const;
    SInt32 skipAnythingToDepth(SInt32 lineStart) const;
    bool skipBlankLines(SInt32& count, SInt32& lastLineEnd);
    bool isHorizontalRule(SInt32 at, SInt32& length) const;
    bool isSetextHeader(SInt32 at, SInt32* textLineEnd, SInt32* end, SInt8* level) const;
    bool isUListItemStart(SInt32 at) const;
    bool isOListItemStart(SInt32 at) const;
    bool linkDefEnd(SInt32 at, SInt32* end, bool* titled) const;
    bool linkEnd(SInt32 at, SInt32* end, MarkdownTokenType* type) const;
    bool emphasisEnd(SInt32 at, SInt32* end);
    SInt32 inlineCodeEnd(SInt32 at) const;
    bool htmlEnd(SInt32 at, SInt32* end) const;
    SInt32 htmlBlockEnd(SInt32 at, SInt32 tagEnd) const;
    SInt32 fencedEnd(SInt32 at) const;
    MarkdownToken getListItemStartToken(SInt32 at);
    MarkdownToken getAtxHeaderToken(SInt32 at);
    MarkdownToken getContentToken(SInt32 at, SInt32 lead);
    enum class LineEndVerdict { EndBefore, EndAfter, Continue };
    LineEndVerdict contentAtLineEnd(SInt32 lineBreak, SInt32* next);

    // The closers of one delimiter character found so far in a paragraph.
    struct EmphasisScan {
        UniChar delimiter = 0;
        SInt32 from = -1, scannedTo = -1;
        bool complete = false, sawBreak = false, onlyBlanks = false;
        std::vector<SInt32> singles, doubles;
    };
    void ContinueEmphasisScan(bool wantDouble, SInt32 from);
    // The marks of the horizontal-rule candidate read last.
    struct RuleScan {
        UniChar mark = 0;
        std::vector<SInt32> marks;
        SInt32 end = 0;
        bool endsLine = false;
    };

    const XQLMParamBlock& fBlock;
    const XQLMCallbackBlock& fCallbacks;
    XQLMTextIterator fIterator;
    SInt32 fEnd;
    MarkdownTextUtils fUtils;
    const XQLMTagSet* fTags;
    MarkdownDepth& fDepth;
    History<MarkdownToken> fHistory{32};
    EmphasisScan fEmphasis;
    mutable RuleScan fRuleScan;
    SInt32 fStalledAt = -1;
    SInt32 fStallCount = 0;
};
