#pragma once
// YAMLTextUtils: YAML's rules on the shared text utilities: its break
// characters, whole-word matching, the collapsing of a range into a short
// name, and the skips the tokenizer needs: spaces, blank lines, quoted
// strings and block scalars. Works on its owner's iterator; lives one
// message.

#include "SharedSources/XQLMTextUtils.h"

class YAMLTextUtils final : public XQLMTextUtils {
public:
    YAMLTextUtils(const XQLMParamBlock& block, const XQLMCallbackBlock& callbacks, XQLMTextIterator& iterator);

    bool skipWord() override;
    bool skipWordByIndex(SInt32& index) override;
    bool matchWord(const char* word) override { return MatchWord(word, false); }
    bool imatchWord(const char* word) override { return MatchWord(word, true); }
    bool skipDelimitedStringByIndex(SInt32& index) override;
    void initBreaks() override;

    bool skipSpaces(SInt32& count);
    bool skipLine();
    bool skipBlankLines(SInt32& count);
    SInt32 rightTrimByIndex(SInt32 start, SInt32 end) const;
    void skipDoubleQuotedString();
    void skipSingleQuotedString(SInt32 width);
    // From the "|" or ">" indicator over the header line and the content
    // lines indented past width; lines counts the header and the content.
    bool skipBlockLiteralOrFolded(SInt32 width, SInt32& lines);

private:
    bool MatchWord(const char* word, bool fold) const;
    UniChar At(SInt32 offset) const { return fIterator.UnitAtOffset(offset); }
    bool IsBreakAt(SInt32 offset) const { return offset >= TextLength() || isEOLChar(At(offset)); }
    SInt32 LeadingSpaces(SInt32 lineStart) const;
};
