#pragma once
// MarkdownTextUtils: the Markdown module's break tables and skips over the
// iterator of the object that owns it (the tokenizer, the scanner or the
// parser). The main-break table says which characters make the tokenizer
// stop and look; the content-break table which ones end plain text.
// "ByIndex" operations count from the iterator's position and leave it
// where it is; the others move it. A read outside the text gives 0.

#include "languages/XQLMTextIterator.h"

#include "CoreFoundation/CFString.h"

#include <array>

class MarkdownTextUtils {
public:
    MarkdownTextUtils(const XQLMParamBlock& block, XQLMTextIterator& iterator);
    MarkdownTextUtils(const MarkdownTextUtils&) = delete;
    MarkdownTextUtils& operator=(const MarkdownTextUtils&) = delete;

    void initBreaks();
    void setMainBreak(UInt8 code) { fMainBreaks[code] = true; }
    void setContentBreak(UInt8 code) { fContentBreaks[code] = true; }
    void clearMainBreak(UInt8 code) { fMainBreaks[code] = false; }
    void clearContentBreak(UInt8 code) { fContentBreaks[code] = false; }
    bool isMainBreak(UniChar ch) const { return ch < 256 && fMainBreaks[ch]; }
    bool isContentBreak(UniChar ch) const { return ch < 256 && fContentBreaks[ch]; }

    // --- Moving operations ---------------------------------------------------
    bool skipWhitespace();
    bool skipInlineWhitespace(SInt32& count);
    bool skipLine();
    bool skipWord();
    bool skipHTMLTag(SInt32& length);
    bool skipHTMLTag() {
        SInt32 length = 0;
        return skipHTMLTag(length);
    }
    bool skipHTMLComment();

    // --- Index operations ----------------------------------------------------
    bool skipInlineWhitespaceByIndex(SInt32& index) const;
    bool skipLineByIndex(SInt32& index) const;
    bool skipLineWithMaxIndexByIndex(SInt32& index, SInt32 max) const;
    bool skipWordByIndex(SInt32& index) const;
    bool skipToCharByIndex(UniChar ch, SInt32& index, bool escapes) const;
    bool skipToCharSameLineByIndex(UniChar ch, SInt32& index) const;
    // Brackets nest at most kMaxBracketNesting deep; deeper text is no match
    // (so that a paragraph of openers is read in linear time).
    bool findMatchingCloseBracketSameParagraphByIndex(UniChar closer, SInt32& index) const;
    bool skipStringByIndex(SInt32& index) const;
    bool skipHTMLTagByIndex(SInt32& index) const;

    // --- Absolute offsets ----------------------------------------------------
    SInt32 findLineEndBeforeIndex(SInt32 index) const;
    SInt32 findLineEndAfterIndex(SInt32 index) const;

    // --- Copies --------------------------------------------------------------
    SInt32 copyCollapsedRangeToBuffer(SInt32& start, SInt32& end, UniChar* buffer, long capacity) const;
    // A new string (+1), or null when end < start or nothing was copied.
    CFStringRef createCFStringFromOffsets(SInt32& start, SInt32& end, long capacity) const;

    static constexpr SInt32 kMaxBracketNesting = 16;

private:
    SInt32 TextLength() const { return SInt32(fBlock.textLength); }
    // The index bound of the text as seen from the iterator.
    SInt32 IndexEnd() const { return TextLength() - fIterator.Offset(); }
    UniChar At(SInt32 index) const { return fIterator.CharAt(index); }

    const XQLMParamBlock& fBlock;
    XQLMTextIterator& fIterator;
    std::array<bool, 256> fMainBreaks{};
    std::array<bool, 256> fContentBreaks{};
};

namespace markdownchars {
inline bool IsBlank(UniChar c) { return c == ' ' || c == '\t'; }
inline bool IsLineBreak(UniChar c) { return c == '\n' || c == '\r'; }
}  // namespace markdownchars
